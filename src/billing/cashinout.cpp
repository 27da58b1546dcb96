/*
 * Edits the keypad text of a cash slip amount, lists the VAT rates and turns a filled form into a
 * booked and printed slip. saveEinAus tests amount, kind and subject in that order, and
 * bookEinAusBon runs only when they pass. Printing comes last because the receipt needs the number
 * the booking returns, so a printer failure leaves the booking standing. Nothing is kept between
 * calls; the outcome travels in EinAusSaveResult.
 */
#include "billing/cashinout.h"

#include "core/convert.h"
#include "core/numbertext.h"
#include "core/database.h"
#include "core/language.h"
#include "printing/receiptnumbers.h"
#include "printing/templatereceipts.h"

#include <QSqlQuery>

QString einAusKeyText(const QString& field, const QString& key) {
    if (key == QLatin1String(",")) return field.isEmpty() ? QStringLiteral("0,") : field + QLatin1Char(',');
    return field + key;
}

QString einAusBackText(const QString& field) {
    return field.isEmpty() ? field : field.left(field.size() - 1);
}

std::optional<double> einAusAmount(const QString& text) {
    return parseTypedAmount(text);
}

QList<EinAusRate> einAusRates() {
    // The zero entry goes in before the query runs, so the list has an entry to select even when
    // the query fails.
    QList<EinAusRate> rates{{QStringLiteral("0"), 0}};
    QSqlQuery q(objConn());
    if (q.exec(QStringLiteral("SELECT Tax FROM tbl_Tax ORDER BY ID")))
        while (q.next()) {
            const double rate = q.value(0).toDouble();
            // Halves go to the even neighbour: a rate of 5.5 carries 6, one of 4.5 carries 4.
            rates.append({plainNumberText(rate), int(vbRound(rate, 0))});
        }
    return rates;
}

EinAusKind einAusKindOf(const QString& caption) {
    if (caption == getLangText(QStringLiteral("0485"))) return EinAusKind::Deposit;
    if (caption == QLatin1String("Entnahme")) return EinAusKind::Withdrawal;
    return EinAusKind::None;
}

EinAusSaveResult saveEinAus(const QString& caption, const QString& amountText, const QString& rateText,
                            const QString& subject, const QString& operatorId) {
    EinAusSaveResult r;
    // Set before the tests so that the early returns carry a text; a refused subject or a failed
    // booking replaces it.
    r.message = getLangText(QStringLiteral("0483")) + QLatin1Char(' ') + caption + QLatin1Char(' ') +
                getLangText(QStringLiteral("0484"));
    const std::optional<double> amount = amountText.isEmpty() ? std::nullopt : einAusAmount(amountText);
    if (!amount) {
        r.invalidAmount = true;
        return r;
    }
    const EinAusKind kind = einAusKindOf(caption);
    if (kind == EinAusKind::None) return r;
    // The subject is kept nowhere but on the slip: what the printer cannot
    // print as typed is refused before anything is booked.
    if (auto refusal = windows1252Refusal(QStringLiteral("Verwendungszweck"), subject)) {
        r.refusedSubject = true;
        r.message = *refusal;
        return r;
    }
    CashSlipBooking slip;
    slip.withdrawal = kind == EinAusKind::Withdrawal;
    slip.amount = *amount;
    // A rate text that parses to no number is booked as 0.
    slip.taxRate = int(vbRound(parseNumber(rateText).value_or(0.0), 0));
    slip.operatorId = operatorId;
    r.booking = bookEinAusBon(slip);
    if (!r.booking.ok) {
        r.message =
            QStringLiteral("Die Buchung ist fehlgeschlagen, es wurde nichts gespeichert: ") + r.booking.error;
        return r;
    }
    r.booked = true;
    EinAusBonValues receipt;
    receipt.belegNr = r.booking.rechnungsnr;
    receipt.withdrawal = slip.withdrawal ? 1 : 0;
    receipt.amount = *amount;
    receipt.taxRate = slip.taxRate;
    receipt.subject = subject;
    receipt.operatorId = operatorId;
    r.printed = printEinAusBon(receipt);
    // Appended, not replaced: booked stays true, so the caller does not treat an unprinted slip as
    // unsaved.
    if (r.printed.failed())
        r.message += QStringLiteral("\nDer Beleg wurde nicht gedruckt: ") + r.printed.error;
    return r;
}

#pragma once

#include "billing/billbooking.h"
#include "printing/rawprint.h"

#include <QList>
#include <QString>

// Cash deposits ("Einlage") and withdrawals ("Entnahme") of the cash-function
// screen (panel pbF3): the keypad of the amount field, the VAT-rate list, and
// saving, which books the cash slip and prints its receipt.

// The amount field after one key of the keypad: "1".."9", "0" and "00"
// append; "," appends "," or, on an empty field, "0,".
QString einAusKeyText(const QString& field, const QString& key);
// The back key: the last character of a non-empty field goes.
QString einAusBackText(const QString& field);

// The amount as typed when it is a plain amount ("12,50", "-3"; see
// parseTypedAmount): several commas, an exponent, more than two decimals,
// more than 9.999.999,99, an empty or another text are none.
std::optional<double> einAusAmount(const QString& text);

// The entries of comboTax: "0" (item data 0), then each rate of tbl_Tax in
// ID order with the rate as a whole number (halves to even) as item data.
struct EinAusRate {
    QString text;
    int wholeRate = 0;
};
QList<EinAusRate> einAusRates();

// The kind a caption names: language text 0485 a deposit, "Entnahme" a
// withdrawal, anything else none.
enum class EinAusKind { None, Deposit, Withdrawal };
EinAusKind einAusKindOf(const QString& caption);

struct EinAusSaveResult {
    bool invalidAmount = false;  // mark the amount field (&HC0C0FF)
    bool refusedSubject = false; // the subject holds what the slip cannot print; nothing booked
    bool booked = false;
    BookingResult booking; // when booked (or when the booking failed: its error)
    PrintResult printed;   // the receipt
    QString message;       // 0483 caption 0484, shown in every case
};

// Saving (cmdEinAusSave): with a numeric amount and a known kind, books the
// cash slip under a new number and prints its receipt.  The rate is the
// chosen comboTax text rounded to a whole number (halves to even).  A
// subject with characters the slip printer cannot print (windows1252Refusal)
// books nothing; `message` names them.
EinAusSaveResult saveEinAus(const QString& caption, const QString& amountText, const QString& rateText,
                            const QString& subject, const QString& operatorId);

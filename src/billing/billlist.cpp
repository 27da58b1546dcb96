/*
 * Reads stored bills from tbl_bestellungen and their lines from tbl_vwaren and turns them into
 * rows of display text, a detail text and reprints. A row of billListRows carries the bill's ID in
 * its first cell; loadBillDetail takes such an ID or a typed number, and the lines it returns have
 * the cell order that reprintShownBill passes on to printRechnung. Nothing is kept between calls,
 * so every lookup asks the database again. A failed query looks the same to the caller as one
 * without a result: an empty value, zero, false or the placeholder row.
 */
#include "billing/billlist.h"

#include "billing/billloader.h"
#include "core/convert.h"
#include "core/numbertext.h"
#include "core/database.h"
#include "core/journal.h"
#include "core/language.h"
#include "core/lookups_master.h"
#include "core/lookups_staff.h"
#include "core/settings.h"
#include "core/sqldialect.h"
#include "printing/receiptnumbers.h"
#include "printing/receipts.h"

#include <QSqlQuery>
#include <QVariant>

namespace {

QString text(const QVariant& v) {
    return v.isNull() ? QString() : v.toString();
}

// An ID typed or taken from a row, or nullopt when the trimmed text is not a whole number, so
// callers can tell "no number" from ID 0.
std::optional<qint64> idOf(const QString& text) {
    bool ok = false;
    const qint64 id = text.trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(id) : std::nullopt;
}

// The fallback is read as UTF-8 and shows whenever the language lookup gives an empty text, so a
// label never loses its caption.
QString langOr(const char* code, const char* fallback) {
    const QString t = getLangText(QString::fromLatin1(code));
    return t.isEmpty() ? QString::fromUtf8(fallback) : t;
}

} // namespace

LineList billListRows(const QDate& from, const QDate& to, qint64 staffId) {
    LineList rows;
    QSqlDatabase db = objConn();
    QString sql = QStringLiteral("SELECT ID, Rechnungsnr, Datum, Summe, Cashmode, BStorno, Artikel "
                                 "FROM tbl_bestellungen WHERE Eingabe = 0 AND Ausgabe = 0");
    // Filled in the same order in which the conditions add their question marks, because the
    // binding is by position. A new condition must append its value in the same step.
    QVariantList values;
    if (staffId != 1) {
        sql += QStringLiteral(" AND PersonalID = ?");
        values << staffId;
    }
    if (from.isValid()) {
        sql += QStringLiteral(" AND Datum >= ?");
        values << sql::dateValue(db, QDateTime(from, QTime(0, 0, 0)));
    }
    if (to.isValid()) {
        sql += QStringLiteral(" AND Datum <= ?");
        // The end day counts in full: a range from 01.03. to 01.03. covers 00:00:00 to 23:59:59 of
        // that day. The stamps of bookingTime carry whole seconds, so none of them falls between
        // this bound and midnight.
        values << sql::dateValue(db, QDateTime(to, QTime(23, 59, 59)));
    }
    sql += QStringLiteral(" ORDER BY ID");
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (q.prepare(sql)) {
        for (const QVariant& v : values)
            q.addBindValue(v);
        if (q.exec()) {
            while (q.next()) {
                // Either sign is enough: a nonzero BStorno, or the Artikel text "Storno". A NULL
                // BStorno reads as 0.
                const bool cancelled = q.value(5).toInt() != 0 || text(q.value(6)) == QLatin1String("Storno");
                rows.append(LineRow{q.value(0).toString(), text(q.value(1)),
                                    formatDateText(sql::readDate(q.value(2)).date()),
                                    formatAmount(q.value(3).toDouble()), text(q.value(4)),
                                    cancelled ? QStringLiteral("1") : QStringLiteral("0")});
            }
        }
    }
    // Also reached when the query fails. The empty first cell is what isPlaceholderRow recognises,
    // so a real row must always carry its ID there.
    if (rows.isEmpty())
        rows.append(LineRow{QString(), QStringLiteral("Keine "), QStringLiteral("Daten"), QString(), QString(),
                            QString()});
    return rows;
}

bool isPlaceholderRow(const LineRow& row) {
    return lineCell(row, billListCol::Id).isEmpty();
}

// One line whose cell 9 reads exactly "False" is enough for a no. A bill without any lines counts
// as fully cancelled, so callers that care must check for an empty list themselves.
bool BillDetail::allLinesCancelled() const {
    for (const LineRow& l : lines)
        if (lineCell(l, billLineCol::Storno) == QLatin1String("False")) return false;
    return true;
}

QString billNotFoundText(const QString& typedNumber) {
    return langOr("0534", "Rechnung Nr.") + QLatin1Char(' ') + typedNumber + QStringLiteral("\n ") +
           langOr("0535", "wurde nicht gefunden.");
}

// Fetches the head record first and its lines only when that was found, then builds the label from
// both the record and the operator's login. A blank key returns at once with an empty label, while
// an unknown one gets the "not found" text.
BillDetail loadBillDetail(const QString& key, bool byNumber, const QString& operatorId) {
    BillDetail d;
    if (key.trimmed().isEmpty()) return d;
    QSqlQuery q(objConn());
    q.setForwardOnly(true);
    // Every step runs on its own: what fails stays empty.
    if (byNumber) {
        q.prepare(QStringLiteral("SELECT ID, Rechnungsnr, Datum, Summe, Cashmode, TischText FROM tbl_bestellungen "
                                 "WHERE Rechnungsnr = ? ORDER BY ID"));
        q.addBindValue(key.trimmed());
    } else {
        q.prepare(QStringLiteral("SELECT ID, Rechnungsnr, Datum, Summe, Cashmode, TischText FROM tbl_bestellungen "
                                 "WHERE ID = ?"));
        // A key that is not a number is searched as ID -1 instead of ending the call, so it takes
        // the same path to the "not found" label.
        q.addBindValue(idOf(key).value_or(-1));
    }
    if (q.exec() && q.next()) {
        d.found = true;
        d.id = q.value(0).toString();
        d.rechnungsnr = text(q.value(1));
        d.datum = sql::readDate(q.value(2));
        d.summe = q.value(3).toDouble();
        d.cashmode = text(q.value(4));
        d.tischText = text(q.value(5));
    }
    // Ends the first result before the line query starts; all its values are already copied into
    // d.
    q.finish();
    if (d.found) {
        QSqlQuery l(objConn());
        l.setForwardOnly(true);
        l.prepare(QStringLiteral("SELECT ID, PLU, PRODNAME, ProdVol, ProdPrice, ProdTax, CatID, Storno, mode "
                                 "FROM tbl_vwaren WHERE BonNr = ? AND PRODNAME IS NOT NULL ORDER BY ID"));
        // Uses the ID of the record found, not the key, since after a search by number the key is
        // a Rechnungsnr and BonNr refers to the ID.
        l.addBindValue(d.id.toLongLong());
        if (l.exec()) {
            while (l.next()) {
                const double price = l.value(4).toDouble();
                const double vol = l.value(3).toDouble();
                const QString id = l.value(0).toString();
                // Thirteen cells in billLineCol order. Quantity 2 at 3.50 gives a line value of 7
                // in cell 5 and the unit price in cell 7. A NULL quantity leaves cell 4 empty, but
                // counts as 0 in the line value.
                d.lines.append(LineRow{id, text(l.value(1)), QString(), text(l.value(2)),
                                       l.value(3).isNull() ? QString() : plainNumberText(vol),
                                       formatAmount(price * vol), plainNumberText(l.value(5).toDouble()),
                                       formatAmount(price), l.value(6).toString(),
                                       l.value(7).toInt() != 0 ? QStringLiteral("True") : QStringLiteral("False"),
                                       l.value(8).toString(), d.cashmode, id});
            }
        }
        pumpMessages();
        // The operator by name, as the screen's operator label shows them.
        const QString login = getPersonalLogin(operatorId.trimmed().toLongLong());
        // Without a login name the operator ID appears as it was passed in.
        const QString operatorText = login.isEmpty() ? operatorId : login;
        d.label = langOr("0522", "Rechnung:") + QLatin1Char(' ') + d.rechnungsnr + QLatin1Char('\n') +
                  langOr("0523", "Datum:") + QLatin1Char(' ') + formatDateText(d.datum.date()) +
                  QLatin1Char(' ') + langOr("0524", "Uhrzeit:") + QLatin1Char(' ') +
                  d.datum.toString(QStringLiteral("HH:mm:ss")) + QLatin1Char('\n') +
                  langOr("0157", "Bediener:") + QLatin1Char(' ') + operatorText + QLatin1Char('\n') +
                  langOr("0525", "Summe:") + QLatin1Char(' ') + formatAmount(d.summe) + QLatin1Char('\n') +
                  langOr("0526", "Zahlungsart:") + QLatin1Char(' ') + d.cashmode + QLatin1Char('\n') +
                  d.tischText;
    } else {
        d.label = langOr("0527", "Keine Rechnung") + QStringLiteral(" \n ") + langOr("0528", "gefunden.");
    }
    return d;
}

// The second pattern accepts days and months without a leading zero, as in "5.3.2024". A day that
// does not exist, such as "31.02.2024", fits neither and gives an invalid date.
QDate parseFieldDate(const QString& text) {
    const QString t = text.trimmed();
    for (const char* f : {"dd.MM.yyyy", "d.M.yyyy"}) {
        const QDate d = QDate::fromString(t, QString::fromLatin1(f));
        if (d.isValid()) return d;
    }
    return {};
}

// Each empty field becomes today separately. With today at 05.03.2024, an empty start and the end
// "01.03.2024" give a range that runs backwards, so ok stays false; from and to are filled in even
// then. Equal dates are a valid range of one day.
BillSearchRange billSearchRange(const QString& fromText, const QString& toText, const QDate& today) {
    BillSearchRange r;
    r.from = fromText.trimmed().isEmpty() ? today : parseFieldDate(fromText);
    r.to = toText.trimmed().isEmpty() ? today : parseFieldDate(toText);
    r.ok = r.from.isValid() && r.to.isValid() && r.to >= r.from;
    return r;
}

double getOrderSum(qint64 orderNumber) {
    QSqlQuery q(objConn());
    q.prepare(QStringLiteral("SELECT SUM(tpProdVol * tpProdPrice) FROM tbl_temp WHERE tpBonID = ?"));
    q.addBindValue(orderNumber);
    // SUM over no lines still returns one row holding NULL, which reads as 0. An order without
    // lines and a failed query therefore give the same total.
    if (!q.exec() || !q.next()) return 0;
    return q.value(0).toDouble();
}

QString getRechnungsnrById(const QString& billId) {
    const std::optional<qint64> id = idOf(billId);
    if (!id) return {};
    QSqlQuery q(objConn());
    q.prepare(QStringLiteral("SELECT Rechnungsnr FROM tbl_bestellungen WHERE ID = ?"));
    q.addBindValue(*id);
    if (!q.exec() || !q.next()) return {};
    return text(q.value(0));
}

bool isBonClosed(const QString& billId) {
    const std::optional<qint64> id = idOf(billId);
    if (!id) return false;
    QSqlQuery q(objConn());
    q.prepare(QStringLiteral("SELECT Zabschlag FROM tbl_bestellungen WHERE ID = ?"));
    q.addBindValue(*id);
    // NULL, an unknown bill and a failed query all count as not closed; of the stored values only
    // "0" does.
    if (!q.exec() || !q.next() || q.value(0).isNull()) return false;
    return q.value(0).toString().trimmed() != QLatin1String("0");
}

PrintResult reprintShownBill(const QString& billId, const LineList& shownLines, int variant) {
    // The shown lines must not be empty even when combining, although the combined print then
    // reads its lines from the database and ignores their content.
    if (shownLines.isEmpty() || billId.trimmed().isEmpty()) return PrintResult::notConfigured();
    const bool combine =
        readSetting(QStringLiteral("GLOBAL"), QStringLiteral("CombineRechnung")) == QLatin1String("1");
    const LineList lines = combine ? loadCombinedRechnung(billId) : shownLines;
    // Any variant other than 2 prints as 1.
    return printRechnung(billId, variant == 2 ? 2 : 1, lines, QStringLiteral("RechnungPrint"), 1);
}

PrintResult reprintLastBill() {
    const QString id = getLastBonID();
    if (id.isEmpty()) return PrintResult::notConfigured();
    // AsStored keeps the sign of the prices, and PosScreen makes the loader fill the mode cell.
    // The loader drops cancelled lines itself, so no filter is needed here.
    const LineList lines = loadRechnungLines(id, BillLoadMode::AsStored, LoaderOwner::PosScreen);
    return printRechnung(id, 1, lines, QStringLiteral("RechnungPrint"), 0);
}

/*
 * Hands out consecutive receipt numbers that are kept as digit texts. A draw takes the largest
 * usable value from tbl_BonNr, or failing that the largest from tbl_bestellungen, or failing that
 * "00000", counts it up as text and writes the result back. Reading and writing belong in one
 * transaction: nextRechnungsnr opens its own, the other callers bring theirs.
 */
#include "billing/billnumber.h"

#include "billing/billingdb.h"
#include "core/database.h"

#include <QSqlQuery>
#include <QStringList>

// Adds one from the right with a carry: in "00199" both nines turn to 0 and the 1 becomes 2,
// giving "00200". Only a text without any other digit than 9 leaves the loop and gets a leading 1.
QString incrementBonNumber(const QString& last) {
    QString digits = last;
    for (int i = digits.size() - 1; i >= 0; --i) {
        if (digits[i] != QLatin1Char('9')) {
            digits[i] = QChar(digits[i].unicode() + 1);
            return digits;
        }
        digits[i] = QLatin1Char('0');
    }
    return QLatin1Char('1') + digits;
}

bool isBonNumber(const QString& text) {
    if (text.isEmpty()) return false;
    for (QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    return true;
}

namespace {

// Compares two receipt numbers by value.  Stored numbers are texts, and the
// text maximum would put "99999" above "100000".
bool bonNumberLess(const QString& a, const QString& b) {
    // The last digit is always kept, so "000" becomes "0" and not an empty text. Without leading
    // zeros the longer text is the larger number, and texts of equal length compare correctly as
    // text.
    auto significant = [](const QString& s) {
        int i = 0;
        while (i < s.size() - 1 && s[i] == QLatin1Char('0'))
            ++i;
        return s.mid(i);
    };
    const QString x = significant(a), y = significant(b);
    if (x.size() != y.size()) return x.size() < y.size();
    if (x != y) return x < y;
    return a.size() < b.size(); // the same value: the wider form keeps its width
}

QString greatestNumber(QSqlQuery& q) {
    QString best;
    while (q.next()) {
        const QString v = q.value(0).toString().trimmed();
        if (!isBonNumber(v)) continue;
        if (best.isEmpty() || bonNumberLess(best, v)) best = v;
    }
    return best;
}

} // namespace

QSqlQuery prepareRechnungsnrUpdate(QSqlDatabase& db) {
    return prepareBooking(db, QStringLiteral("UPDATE tbl_BonNr SET BonNr = ?"));
}

QString drawNextRechnungsnr(QSqlDatabase& db) {
    QSqlQuery none;
    return drawNextRechnungsnr(db, none);
}

QString drawNextRechnungsnr(QSqlDatabase& db, QSqlQuery& preparedUpdate) {
    bool counterRowSet = false;
    QString last;
    {
        QSqlQuery q = runBooking(db, QStringLiteral("SELECT BonNr FROM tbl_BonNr"));
        while (q.next()) {
            // A row holding NULL does not count as a counter row, so the new number is then
            // inserted instead of updated.
            if (q.value(0).isNull()) continue;
            counterRowSet = true;
            const QString v = q.value(0).toString().trimmed();
            if (isBonNumber(v) && (last.isEmpty() || bonNumberLess(last, v))) last = v;
        }
    }
    // An empty counter (a fresh database, or the first-use reset that also
    // deletes every bill) continues after the highest bill booked.
    if (last.isEmpty()) {
        QSqlQuery q = runBooking(db, QStringLiteral("SELECT Rechnungsnr FROM tbl_bestellungen"));
        last = greatestNumber(q);
    }
    if (last.isEmpty()) last = QStringLiteral("00000");
    const QString next = incrementBonNumber(last);

    // The one-argument overload passes a default query whose text is empty, which selects a
    // statement prepared here.
    const bool prepared = !preparedUpdate.lastQuery().isEmpty();
    QSqlQuery own;
    if (!counterRowSet)
        own = prepareBooking(db, QStringLiteral("INSERT INTO tbl_BonNr (BonNr) VALUES (?)"));
    else if (!prepared)
        own = prepareRechnungsnrUpdate(db);
    QSqlQuery& w = counterRowSet && prepared ? preparedUpdate : own;
    w.addBindValue(next);
    execBooking(w);
    return next;
}

QString nextRechnungsnr() {
    QSqlDatabase db = objConn();
    try {
        BookingTransaction tx(db);
        const QString number = drawNextRechnungsnr(db);
        tx.commit();
        return number;
    } catch (const BookingError&) {
        return QString();
    }
}

/*
 * Holds a cash count as one typed text per denomination and stores it as the row that waits for
 * the next closing. Keys change the field last selected by open() or choose(). The texts become
 * numbers only when the total, the refusal or the stored counts are asked for, so typing itself is
 * not checked. The database functions take plain count arrays and work independently of the
 * object.
 */
#include "closing/cashcount.h"

#include "closing/zclosing.h"
#include "closing/zreport.h"
#include "core/convert.h"
#include "core/database.h"
#include "core/sqldialect.h"

#include <QSqlError>
#include <QSqlQuery>

#include <limits>

// The index ties these columns to the captions below and to kCashDenominations: index 3 is z50 and
// "50,00". A change of order must be made in all of them.
const char* const kCashCountColumns[kCashDenominationCount] = {"z500", "z200", "z100", "z50",  "z20",
                                                               "z10",  "z5",   "z2",   "z1",   "z05",
                                                               "z02",  "z01",  "z005", "z002", "z001"};
const char* const kCashCountCaptions[kCashDenominationCount] = {
    "500,00", "200,00", "100,00", "50,00", "20,00", "10,00", "5,00", "2,00",
    "1,00",   "0,50",   "0,20",   "0,10",  "0,05",  "0,02",  "0,01"};

CashCount::CashCount() {
    m_texts.fill(QStringLiteral("0"));
}

void CashCount::setText(int index, const QString& text) {
    if (index < 0 || index >= kCashDenominationCount) return;
    m_texts[std::size_t(index)] = text;
}

// A lone "0" is blanked so that typing starts on an empty field; a count already entered stays and
// is extended.
void CashCount::open() {
    m_current = 0;
    if (m_texts[0] == QLatin1String("0")) m_texts[0].clear();
}

// The field being left gets its "0" back before the new one is blanked. In this order, choosing
// the current field again still ends with it blank. An index out of range changes nothing.
void CashCount::choose(int index) {
    if (index < 0 || index >= kCashDenominationCount) return;
    QString& left = m_texts[std::size_t(m_current)];
    if (left.isEmpty()) left = QStringLiteral("0");
    m_current = index;
    QString& chosen = m_texts[std::size_t(m_current)];
    if (chosen == QLatin1String("0")) chosen.clear();
}

// A "0" is replaced, which avoids leading zeros: "0" then "5" gives "5", and "12" then "5" gives
// "125". The length is not limited here; refusal() reports a number that is too large.
void CashCount::enterDigit(const QString& key) {
    QString& t = m_texts[std::size_t(m_current)];
    if (t.trimmed() == QLatin1String("0"))
        t = key;
    else
        t += key;
}

// The last digit falls back to "0" instead of an empty text: "12", "1", "0".
void CashCount::back() {
    QString& t = m_texts[std::size_t(m_current)];
    if (t.size() >= 2)
        t.chop(1);
    else
        t = QStringLiteral("0");
}

void CashCount::clear() {
    m_texts[std::size_t(m_current)] = QStringLiteral("0");
}

namespace {
// A count as typed: empty is none; otherwise a whole number by the rule of
// every typed number, within the 32-bit column.
std::optional<qint64> typedCount(const QString& text, QString* refusal = nullptr) {
    if (text.trimmed().isEmpty()) return 0;
    return parseTypedWholeNumber(text, 0, std::numeric_limits<qint32>::max(), refusal);
}
} // namespace

// A field that holds no valid count adds 0, so the sum alone does not reveal a typing error;
// refusal() does. Two notes of 100 and three coins of 0,50 give 201.5.
double CashCount::total() const {
    double sum = 0;
    for (int i = 0; i < kCashDenominationCount; ++i)
        sum += double(typedCount(m_texts[std::size_t(i)]).value_or(0)) * kCashDenominations[i];
    return sum;
}

// Names the first bad field in column order, with its caption in front of the reason; empty when
// every field can be read.
QString CashCount::refusal() const {
    for (int i = 0; i < kCashDenominationCount; ++i) {
        QString why;
        if (!typedCount(m_texts[std::size_t(i)], &why))
            return QStringLiteral("%1: %2").arg(QString::fromLatin1(kCashCountCaptions[i]), why);
    }
    return {};
}

QString CashCount::totalText() const {
    return formatAmount(total());
}

// Reading the shown text back drops binary remainders, so comparisons use the amount the user
// sees: 3 × 0.1 as a double is slightly more than 0.3.
double CashCount::totalAsShown() const {
    return parseNumber(totalText()).value_or(0.0);
}

// Invalid texts become 0 here as well, so refusal() has to be asked first if they must not be
// stored as nothing counted.
std::array<qint64, kCashDenominationCount> CashCount::storedCounts() const {
    std::array<qint64, kCashDenominationCount> counts{};
    for (int i = 0; i < kCashDenominationCount; ++i) {
        counts[std::size_t(i)] = typedCount(m_texts[std::size_t(i)]).value_or(0);
    }
    return counts;
}

bool discardPendingCashCount(QString* error) {
    return sql::exec(objConn(), QStringLiteral("DELETE FROM TBL_ZPROTOKOLL WHERE zZNr = ?"),
                     {kPendingClosing}, error);
}

bool savePendingCashCount(const std::array<qint64, kCashDenominationCount>& counts, QString* error) {
    // The three lists grow together, so each value is bound to the column at its position. Column
    // names cannot be bound and are put into the text from the constant table.
    QStringList columns{QStringLiteral("zZNr")};
    QStringList marks{QStringLiteral("?")};
    QVariantList values{kPendingClosing};
    for (int i = 0; i < kCashDenominationCount; ++i) {
        columns << QString::fromLatin1(kCashCountColumns[i]);
        marks << QStringLiteral("?");
        values << counts[std::size_t(i)];
    }
    // The new count replaces a pending one in the same step, so at most one
    // count waits for the closing even when two terminals count at once.
    QSqlDatabase db = objConn();
    sql::NumberTransaction tx(db, {QStringLiteral("TBL_ZPROTOKOLL")});
    if (!tx.isActive()) {
        if (error) *error = tx.error();
        return false;
    }
    // Both statements share the transaction, and a failure of either returns before the commit;
    // `error` then comes from the statement that failed.
    if (!sql::exec(db, QStringLiteral("DELETE FROM TBL_ZPROTOKOLL WHERE zZNr = ?"), {kPendingClosing},
                   error) ||
        !sql::exec(db,
                   QStringLiteral("INSERT INTO TBL_ZPROTOKOLL (%1) VALUES (%2)")
                       .arg(columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
                   values, error))
        return false;
    if (!tx.commit()) {
        if (error) *error = tx.error();
        return false;
    }
    return true;
}

// A missing row and a failed query both give false and leave `counts` as the caller filled it. A
// NULL column reads as 0, and should several rows match, the last one read wins.
bool readCashCount(qint64 closingNumber, std::array<qint64, kCashDenominationCount>* counts) {
    QStringList columns;
    for (const char* c : kCashCountColumns)
        columns << QString::fromLatin1(c);
    QSqlQuery q(objConn());
    q.prepare(QStringLiteral("SELECT %1 FROM TBL_ZPROTOKOLL WHERE zZNr = ?")
                  .arg(columns.join(QStringLiteral(", "))));
    q.addBindValue(closingNumber);
    bool found = false;
    if (q.exec())
        while (q.next()) {
            found = true;
            for (int i = 0; i < kCashDenominationCount; ++i)
                (*counts)[std::size_t(i)] = q.value(i).toLongLong();
        }
    return found;
}

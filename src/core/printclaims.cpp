#include "core/printclaims.h"

#include "core/journal.h"
#include "core/orderlocks.h"
#include "core/programstate.h"
#include "core/serverclock.h"
#include "core/sqldialect.h"
#include "core/sqlread.h"

#include <QMap>
#include <QRandomGenerator>
#include <QSqlRecord>
#include <QStringList>
#include <limits>
#include <set>

namespace printflag {

bool isToPrint(const QString& flagText) {
    const QString t = flagText.trimmed();
    return t.isEmpty() || t == QLatin1String("0") || t == QLatin1String("3");
}

bool isPrintAgain(const QString& flagText) {
    return flagText.trimmed() == QLatin1String("3");
}

bool mayHaveBeenPrinted(const QString& flagText) {
    const QString t = flagText.trimmed();
    return !t.isEmpty() && t != QLatin1String("0");
}

QString toPrintCondition(const QString& column) {
    return QStringLiteral("COALESCE(%1, 0) IN (%2, %3)").arg(column).arg(NotPrinted).arg(PrintAgain);
}

} // namespace printflag

namespace {

const QString kRecordPrefix = QStringLiteral("Druckanspruch ");

// The claims this process holds (a print of it under way).
std::set<qint64>& heldMarks() {
    static std::set<qint64> marks;
    return marks;
}

QString recordName(qint64 mark) {
    return kRecordPrefix + QString::number(mark);
}

// The claim of a flag value: the even mark of its pair.
qint64 claimOf(qint64 value) {
    return value % 2 == 0 ? value : value + 1;
}

struct ClaimRecord {
    qint64 mark = 0;
    QString column;
    int terminal = 0;
    qint64 at = 0; // server clock, ms
};

// Every claim record; a value that cannot be read counts as a claim of
// nobody at time 0 (stale).
bool readClaimRecords(const QSqlDatabase& db, QList<ClaimRecord>* records, QString* error) {
    QList<QSqlRecord> rows;
    if (!sql::select(db, QStringLiteral("SELECT Setting, Value FROM TBL_CONFIG WHERE Setting LIKE ?"),
                     {kRecordPrefix + QLatin1Char('%')}, &rows, error))
        return false;
    for (const QSqlRecord& r : std::as_const(rows)) {
        ClaimRecord c;
        bool ok = false;
        c.mark = r.value(0).toString().mid(kRecordPrefix.size()).trimmed().toLongLong(&ok);
        if (!ok || c.mark >= 0) continue;
        const QStringList parts = r.value(1).toString().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        c.column = parts.value(0);
        c.terminal = parts.value(1).toInt();
        c.at = parts.value(2).toLongLong();
        records->append(c);
    }
    return true;
}

// Turns the lines of `mark`'s pair on `column` to `value` (an SQL expression
// that may use the column and tpMode), wherever they are: a few rounds, each
// locking the orders that hold them (a unit may move into an order a round
// did not lock).  The claim's record goes in the first round.  `lines`
// counts the lines changed.
QString resolveClaim(const QSqlDatabase& db, const QString& column, qint64 mark, const QString& value,
                     int* lines = nullptr) {
    bool recordGone = false;
    for (int round = 0; round < 5; ++round) {
        sql::WriteTransaction tx(db);
        if (!tx.isActive()) return tx.error();
        QString error;
        QList<qint64> orders;
        {
            QList<QSqlRecord> rows;
            if (!sql::select(
                    db,
                    QStringLiteral("SELECT DISTINCT tpBonID FROM tbl_temp WHERE %1 IN (?, ?)").arg(column),
                    {mark, mark - 1}, &rows, &error))
                return error;
            for (const QSqlRecord& r : std::as_const(rows))
                orders << r.value(0).toLongLong();
        }
        if (!orders.isEmpty() && !lockOrders(db, orders, &error)) return error;
        if (!recordGone && !sql::exec(db, QStringLiteral("DELETE FROM TBL_CONFIG WHERE Setting = ?"),
                                      {recordName(mark)}, &error))
            return error;
        if (!orders.isEmpty()) {
            QStringList marks;
            QVariantList values{mark, mark - 1};
            for (qint64 order : std::as_const(orders)) {
                marks << QStringLiteral("?");
                values << order;
            }
            int changed = 0;
            if (!sql::exec(
                    db,
                    QStringLiteral("UPDATE tbl_temp SET %1 = %2 WHERE %1 IN (?, ?) AND tpBonID IN (%3)")
                        .arg(column, value, marks.join(QStringLiteral(", "))),
                    values, &error, &changed))
                return error;
            if (lines) *lines += changed;
        }
        if (!tx.commit()) return tx.error();
        recordGone = true;
        if (orders.isEmpty()) break;
    }
    return QString();
}

} // namespace

QString PrintClaim::claimAssignment() const {
    return QStringLiteral(
               "%1 = CASE WHEN COALESCE(%1, 0) = %2 THEN CAST(? AS INTEGER) ELSE CAST(? AS INTEGER) END")
        .arg(column)
        .arg(printflag::PrintAgain);
}

QVariantList PrintClaim::claimValues() const {
    return {mark - 1, mark};
}

PrintClaim newPrintClaim(const QString& column) {
    PrintClaim c;
    c.column = column;
    // Even, negative and within the column's 32 bits.
    c.mark = -2 * qint64(QRandomGenerator::global()->bounded(1, std::numeric_limits<int>::max() / 2 - 1));
    return c;
}

bool recordPrintClaim(const QSqlDatabase& db, const PrintClaim& claim, QString* error) {
    const std::optional<qint64> now = sql::serverClockMs(db);
    if (!now) {
        if (error) *error = QStringLiteral("Die Uhr der Datenbank kann nicht gelesen werden.");
        return false;
    }
    if (!sql::exec(
            db, QStringLiteral("INSERT INTO TBL_CONFIG (Setting, Value) VALUES (?, ?)"),
            {recordName(claim.mark), QStringLiteral("%1 %2 %3").arg(claim.column).arg(intKassenID).arg(*now)},
            error))
        return false;
    heldMarks().insert(claim.mark);
    return true;
}

void forgetPrintClaim(const PrintClaim& claim) {
    heldMarks().erase(claim.mark);
}

QString settlePrintClaim(const QSqlDatabase& db, const PrintClaim& claim, const QSet<int>& failedModes) {
    if (claim.mark == 0) return QString();
    QStringList failed;
    for (int mode : failedModes)
        failed << QString::number(mode);
    // A failed line is what it was before: to be printed, or printed again.
    const QString before = QStringLiteral("CASE WHEN %1 = %2 THEN %3 ELSE %4 END")
                               .arg(claim.column)
                               .arg(claim.mark)
                               .arg(printflag::NotPrinted)
                               .arg(printflag::PrintAgain);
    const QString value = failed.isEmpty() ? QString::number(printflag::Printed)
                                           : QStringLiteral("CASE WHEN tpMode IN (%1) THEN %2 ELSE %3 END")
                                                 .arg(failed.join(QLatin1Char(',')), before)
                                                 .arg(printflag::Printed);
    const QString error =
        sql::retryOnConflict([&] { return resolveClaim(db, claim.column, claim.mark, value); },
                             [](const QString& e) { return e; });
    // Settled, or left to the release of stale claims (which may run in this
    // very process now that it no longer holds it).
    heldMarks().erase(claim.mark);
    return error;
}

bool takeOverPrintClaims(const QSqlDatabase& db, const PrintClaim& into, qint64 bonNr, int mode, int terminal,
                         int* lines, QString* error) {
    *lines = 0;
    sql::WriteTransaction tx(db);
    if (!tx.isActive()) {
        *error = tx.error();
        return false;
    }
    if (!lockOrders(db, {bonNr}, error)) return false;
    QList<ClaimRecord> records;
    if (!readClaimRecords(db, &records, error)) return false;
    bool recorded = false;
    for (const ClaimRecord& c : std::as_const(records)) {
        if (c.terminal != terminal || c.column != into.column) continue;
        int taken = 0;
        if (!sql::exec(db,
                       QStringLiteral("UPDATE tbl_temp SET %1 = CASE WHEN %1 = ? THEN CAST(? AS INTEGER) "
                                      "ELSE CAST(? AS INTEGER) "
                                      "END WHERE %1 IN (?, ?) "
                                      "AND tpBonID = ? AND tpMode = ?")
                           .arg(into.column),
                       {c.mark - 1, into.mark - 1, into.mark, c.mark, c.mark - 1, bonNr, mode}, error,
                       &taken))
            return false;
        if (taken == 0) continue;
        *lines += taken;
        if (!recorded && !recordPrintClaim(db, into, error)) return false;
        recorded = true;
        // The terminal's claim goes when none of its lines is left.
        const QVariant left = sql::scalar(
            db, QStringLiteral("SELECT COUNT(*) FROM tbl_temp WHERE %1 IN (?, ?)").arg(into.column),
            {c.mark, c.mark - 1}, error);
        if (!left.isValid()) return false;
        if (left.toLongLong() == 0 &&
            !sql::exec(db, QStringLiteral("DELETE FROM TBL_CONFIG WHERE Setting = ?"), {recordName(c.mark)},
                       error))
            return false;
    }
    if (!tx.commit()) {
        *error = tx.error();
        forgetPrintClaim(into);
        return false;
    }
    return true;
}

int staleClaimMs() {
    // Longer than the slowest print of a Saldo: every document with its
    // pauses and the printers' time limit (at most a minute).
    return 5 * 60 * 1000;
}

QString releaseStalePrintClaims(const QSqlDatabase& db, int* released) {
    if (released) *released = 0;
    QString error;
    // The marks first, then the records: a claim committed in between has
    // its record, so a mark without one is a claim nothing will settle.
    QMap<qint64, QString> marks; // claim -> column
    for (const QString& column : {kTicketFlag, kTalonFlag}) {
        QList<QSqlRecord> rows;
        if (!sql::select(db, QStringLiteral("SELECT DISTINCT %1 FROM tbl_temp WHERE %1 < 0").arg(column), {},
                         &rows, &error))
            return error;
        for (const QSqlRecord& r : std::as_const(rows))
            marks.insert(claimOf(r.value(0).toLongLong()), column);
    }
    QList<ClaimRecord> records;
    if (!readClaimRecords(db, &records, &error)) return error;
    const std::optional<qint64> now = sql::serverClockMs(db);
    if (!now) return QStringLiteral("Die Uhr der Datenbank kann nicht gelesen werden.");

    struct Stale {
        qint64 mark;
        QString column;
        QString whose;
    };
    QList<Stale> stale;
    QSet<qint64> known;
    for (const ClaimRecord& c : std::as_const(records)) {
        known.insert(c.mark);
        const bool ownGone = c.terminal == intKassenID && heldMarks().count(c.mark) == 0;
        if (ownGone || *now - c.at > staleClaimMs())
            stale.append({c.mark, c.column == kTalonFlag ? kTalonFlag : kTicketFlag,
                          QStringLiteral("Terminal %1").arg(c.terminal)});
    }
    for (auto it = marks.cbegin(); it != marks.cend(); ++it)
        if (!known.contains(it.key())) stale.append({it.key(), it.value(), QStringLiteral("ohne Vermerk")});

    for (const Stale& s : std::as_const(stale)) {
        int lines = 0;
        error = sql::retryOnConflict(
            [&] {
                lines = 0;
                return resolveClaim(db, s.column, s.mark, QString::number(printflag::PrintAgain), &lines);
            },
            [](const QString& e) { return e; });
        if (!error.isEmpty()) return error;
        if (released) *released += lines;
        if (lines > 0)
            writeJournal(
                QStringLiteral("Unterbrochener Druck (%1, %2): %3 Zeilen werden noch einmal gedruckt")
                    .arg(s.column == kTalonFlag ? QStringLiteral("Talons") : QStringLiteral("Bons"), s.whose)
                    .arg(lines));
    }
    return QString();
}

/*
 * Lists the open orders of one operator, settles who is to take them and moves them to that person
 * in the database. The three list functions share readRows, which binds the operator number and
 * leaves the column texts to a callback. handoverTarget turns the panel's choice into an operator
 * id with a status, and handOverOrders writes nothing unless that status is Ok. The write locks
 * the orders first, then changes their tbl_tische rows and lines in one transaction, which is run
 * again after a conflict.
 */
#include "pos/tablehandover.h"

#include "core/language.h"
#include "core/lookups_orders.h"
#include "core/lookups_staff.h"
#include "core/orderlocks.h"
#include "core/sqldialect.h"
#include "core/sqlread.h"
#include "pos/loginrules.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

namespace {

// Text that is no whole number gives 0 instead of an error; blanks around the digits do no harm.
qint64 number(const QString& id) {
    return id.trimmed().toLongLong();
}

// Reads the rows of `statement` (first columns ID and BonNr) and lets
// `texts` give each row's column texts after the running number.
template <typename Texts>
QList<HandoverRow> readRows(const QSqlDatabase& db, const QString& statement, const QString& operatorId,
                            Texts texts) {
    QList<HandoverRow> out;
    QSqlQuery query(db);
    // A failed read gives the same empty list as an operator without orders; the caller gets no
    // error text.
    if (!sql::run(query, statement, {number(operatorId)})) return out;
    // Read whole first: the texts look up names on the same connection.
    const QList<QSqlRecord> rows = sql::readAll(query);
    for (const QSqlRecord& q : rows) {
        HandoverRow r;
        r.rowId = q.value(0).toLongLong();
        r.bonNr = q.value(1).toLongLong();
        // The size before the append is used, so the running numbers start at 1 and have no gaps.
        r.texts << QString::number(out.size() + 1) << texts(q);
        out << r;
    }
    return out;
}

} // namespace

QList<HandoverRow> listOwnTables(const QSqlDatabase& db, const QString& operatorId) {
    return readRows(
        db,
        QStringLiteral("SELECT ID, BonNr, TischNr FROM tbl_tische WHERE PersonalID = ? AND BonNr <> 0 "
                       "AND TischNr <> 0 AND settMode = 1 ORDER BY TischNr, ID"),
        operatorId, [](const QSqlRecord& q) {
            const qint64 tisch = q.value(2).toLongLong();
            // A table without a name falls back to the translated word and its number, so the
            // column is not left blank.
            const QString name = getTischNameOrEmpty(tisch);
            return QStringList{name.isEmpty() ? QStringLiteral(" ") + getLangText(QStringLiteral("0497")) +
                                                    QStringLiteral(" ") + QString::number(tisch)
                                              : name};
        });
}

QList<HandoverRow> listOwnOrders(const QSqlDatabase& db, const QString& operatorId) {
    return readRows(
        db,
        QStringLiteral("SELECT ID, BonNr, settMode, TischAlias FROM tbl_tische WHERE PersonalID = ? "
                       "AND settMode <> 1 ORDER BY Datum, ID"),
        operatorId, [](const QSqlRecord& q) {
            // Mode 1 is already kept out by the statement, so everything that is neither 2 nor 3
            // gets text 0503.
            const int mode = q.value(2).toInt();
            const QString kind = getLangText(mode == 2   ? QStringLiteral("0501")
                                             : mode == 3 ? QStringLiteral("0502")
                                                         : QStringLiteral("0503"));
            return QStringList{kind + QStringLiteral(" ") + QString::number(q.value(3).toLongLong())};
        });
}

// Filters on neither settMode nor BonNr, so rows without an order number are listed too. They
// carry bonNr 0, and handOverOnce then finds them by rowId.
QList<HandoverRow> listOwnLevelOrders(const QSqlDatabase& db, const QString& operatorId) {
    return readRows(db,
                    QStringLiteral("SELECT ID, BonNr, EbeneID, TischNr FROM tbl_tische WHERE PersonalID = ? "
                                   "ORDER BY Datum, ID"),
                    operatorId, [](const QSqlRecord& q) {
                        return QStringList{getEbeneName(q.value(2).toLongLong()),
                                           getEbeneTischName(q.value(3).toLongLong())};
                    });
}

DropDownList handoverUserEntries(const QSqlDatabase& db, const QString& operatorId) {
    DropDownList list;
    list.add(QStringLiteral(" -- auswählen -- "));
    // tbl_personal is keyed by the bare staff id, while the operator id also carries the terminal,
    // so that part has to come off before the operator can be left out.
    const qint64 own = stripKassenPrefix(number(operatorId)).toLongLong();
    QSqlQuery q(db);
    if (sql::run(q,
                 QStringLiteral(
                     "SELECT PersonalID, Username FROM tbl_personal WHERE aktiv <> 0 AND PersonalID <> ? "
                     "ORDER BY PersonalID"),
                 {own})) {
        while (q.next())
            list.add(q.value(1).toString(), q.value(0).toInt());
    }
    return list;
}

HandoverTarget handoverTarget(const QSqlDatabase& db, const HandoverChoice& c) {
    HandoverTarget t;
    // With another terminal chosen at the main till only the typed id counts; userData is not
    // looked at, even if a waiter is selected there.
    if (c.mainTill && c.kasseData > 0) {
        const QString typed = c.typedStaff.trimmed();
        if (typed.isEmpty()) {
            t.status = HandoverTarget::TypedIdMissing;
            return t;
        }
        bool ok = false;
        const qint64 staff = typed.toLongLong(&ok);
        // Text that is no number, or an id below 1, skips the query and leaves an invalid
        // QVariant, which is refused below just like a count of 0.
        const QVariant active =
            ok && staff > 0
                ? sql::scalar(db,
                              QStringLiteral("SELECT COUNT(*) FROM tbl_personal WHERE PersonalID = ? "
                                             "AND aktiv <> 0"),
                              {staff})
                : QVariant();
        if (!active.isValid() || active.toLongLong() == 0) {
            t.status = HandoverTarget::TypedIdRefused;
            return t;
        }
        t.status = HandoverTarget::Ok;
        // The id is built from the parsed number, not from the typed text, so "007" gives the same
        // operator as "7".
        t.operatorId = operatorIdFor(c.kasseData, QString::number(staff));
        t.kassenId = c.kasseData;
        return t;
    }
    if (c.userData <= 0) return t;
    t.status = HandoverTarget::Ok;
    // kassenId of the target stays 0 here, which tells handOverOnce to leave the terminal of the
    // orders alone.
    t.operatorId = operatorIdFor(c.kassenId, QString::number(c.userData));
    return t;
}

namespace {

HandoverResult handOverOnce(const QSqlDatabase& db, const QList<HandoverRow>& rows, const QString& operatorId,
                            const HandoverTarget& target) {
    HandoverResult result;
    const qint64 to = number(target.operatorId);
    sql::WriteTransaction tx(db);
    // Every failure leaves through here: the changes are undone first, then the text goes into the
    // result, where handOverOrders hands it to the retry check.
    auto fail = [&](const QString& text) {
        tx.rollback();
        result.error = text;
        return result;
    };
    if (!tx.isActive()) return fail(tx.error());
    QString error;
    // The orders first, by ascending number, then their rows and lines: the
    // order every terminal locks in.
    QList<qint64> orders;
    for (const HandoverRow& r : rows)
        orders << r.bonNr;
    if (!lockOrders(db, orders, &error)) return fail(error);
    for (const HandoverRow& r : rows) {
        // A reservation has no order number; "BonNr = 0" would take every
        // reservation of the house along.
        const QString where = r.bonNr != 0 ? QStringLiteral("BonNr = ?") : QStringLiteral("ID = ?");
        const QVariant key = r.bonNr != 0 ? r.bonNr : r.rowId;
        // KassenID is only part of the statement when the orders move to another terminal. With a
        // key by BonNr, every tbl_tische row of that order is changed, not just the listed one.
        const bool rowOk =
            target.kassenId > 0
                ? sql::exec(
                      db, QStringLiteral("UPDATE tbl_tische SET PersonalID = ?, KassenID = ? WHERE ") + where,
                      {to, target.kassenId, key}, &error)
                : sql::exec(db, QStringLiteral("UPDATE tbl_tische SET PersonalID = ? WHERE ") + where,
                            {to, key}, &error);
        if (!rowOk) return fail(error);
        // PersonalID above takes the parsed number, tpKellnerID the trimmed text of the operator
        // id. Rows without an order number are left out, as there is no tpBonID to match.
        if (r.bonNr != 0 &&
            !sql::exec(
                db,
                QStringLiteral("UPDATE tbl_temp SET tpKellnerID = ? WHERE tpBonID = ? AND tpKellnerID = ?"),
                {target.operatorId.trimmed(), r.bonNr, operatorId.trimmed()}, &error))
            return fail(error);
    }
    if (!tx.commit()) return fail(tx.error());
    result.ok = true;
    // Counts the rows handed in, reservations included.
    result.orders = int(rows.size());
    return result;
}

} // namespace

HandoverResult handOverOrders(const QSqlDatabase& db, const QList<HandoverRow>& rows,
                              const QString& operatorId, const HandoverTarget& target) {
    // An unusable target or an empty list gives ok = false with an empty error, unlike a database
    // failure, which brings its text.
    if (target.status != HandoverTarget::Ok || rows.isEmpty()) return HandoverResult();
    return sql::retryOnConflict([&] { return handOverOnce(db, rows, operatorId, target); },
                                [](const HandoverResult& r) { return r.error; });
}

bool handoverAvailable() {
    return !currentLoginContext().autoLogin();
}

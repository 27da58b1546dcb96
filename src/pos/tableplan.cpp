/*
 * Keeps the table plan in step with tbl_tische: it reads who holds each table, works out colours,
 * texts and positions, and opens, takes over and frees orders. TischContext carries the
 * connection, the terminal, the operator and the callbacks through these calls. Openings go
 * through inOrderTransaction, so that looking for a free number or an existing order and inserting
 * the row form one step. Other terminals get their message only after the change has been
 * committed. Most reads go through execBound, which can repeat a statement after a lost
 * connection.
 */
#include "pos/tableplan.h"

#include "core/convert.h"
#include "core/database.h"
#include "core/orderlocks.h"
#include "core/programstate.h"
#include "core/settings.h"
#include "core/sqldialect.h"
#include "pos/posservices.h"
#include "pos/posstate.h"

#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// The fallback is used when the setting is no number and also when the number cannot be converted
// to a whole one.
qint64 colourSetting(const QString& key, qint64 fallback) {
    const auto value = parseNumber(readSetting("GLOBAL", key));
    if (!value) return fallback;
    const auto whole = vbCLng(*value);
    return whole ? *whole : fallback;
}

// A null column counts as 0, which the callers take as no order, no holder or no terminal.
qint64 toInt64(const QVariant& v) {
    return v.isNull() ? 0 : v.toLongLong();
}

QString sqlErrorText(const QSqlError& e) {
    // A statement on a closed connection has no code: the text stands alone.
    if (e.nativeErrorCode().trimmed().isEmpty()) return sql::errorText(e);
    return e.nativeErrorCode() + " : " + sql::errorText(e);
}

// Runs `work` inside one transaction that keeps other terminals from drawing
// numbers or opening orders at the same time (SQLite's write lock, a lock on
// tbl_tische on a server; plain reads go on).
bool inOrderTransaction(const QSqlDatabase& db, const std::function<bool(QString*)>& work, QString* error) {
    sql::NumberTransaction tx(db, {QStringLiteral("tbl_tische")});
    if (!tx.isActive()) {
        if (error) *error = tx.error();
        return false;
    }
    // `work` has already put its own text into `error`, so nothing is added here.
    if (!work(error)) return false; // rolled back by tx
    if (!tx.commit()) {
        if (error) *error = tx.error();
        return false;
    }
    return true;
}

// The connection a query runs on.
QSqlDatabase connectionOf(const QSqlQuery& q) {
    for (const QString& name : QSqlDatabase::connectionNames()) {
        // The false keeps the lookup from opening a closed connection. The driver object
        // identifies the connection, because a QSqlQuery does not give its name.
        QSqlDatabase db = QSqlDatabase::database(name, false);
        if (db.driver() == q.driver()) return db;
    }
    return {};
}

// A statement on `q`; a connection lost since the last step (a server
// restarted) is opened again and a read runs once more on it.
bool execBound(QSqlQuery& q, const QString& sql, const QVariantList& values, QString* error) {
    // Two runs at most: the second one only after the connection has been regained. Values are
    // bound anew each time because the query object has been replaced.
    for (int attempt = 0;; ++attempt) {
        bool ok = q.prepare(sql);
        if (ok) {
            for (const QVariant& v : values)
                q.addBindValue(v);
            ok = q.exec();
        }
        if (ok) return true;
        const QSqlError failure = q.lastError();
        const QSqlDatabase db = connectionOf(q);
        if (attempt == 0 && db.isValid()) {
            // Lets go of the old statement before the connection may be reopened. The error and
            // the connection were copied out first, since both are read from `q`.
            q = QSqlQuery();
            if (sql::regainsAfter(db, failure, sql)) {
                q = QSqlQuery(db);
                continue;
            }
            // Leaves the caller with a query on the same connection even after a failure, so that
            // it can go on using `q` for another statement.
            q = QSqlQuery(db);
        }
        if (error) *error = sqlErrorText(failure);
        return false;
    }
}

// Without a network or without a callback the message is silently dropped, so callers need not
// check either.
void send(const TischContext& ctx, const QStringList& fields) {
    if (ctx.isNetworked() && ctx.sendTerminalMessage) ctx.sendTerminalMessage(fields);
}

// The taken numbers of one query, for the first-free search.
QSet<qint64> readNumbers(const QSqlDatabase& db, const QString& sql, const QVariantList& values, bool* ok,
                         QString* error) {
    // Callers must look at `ok` before using the set: an empty one after a failed read would make
    // every number seem free.
    QSet<qint64> numbers;
    QSqlQuery q(db);
    *ok = execBound(q, sql, values, error);
    while (*ok && q.next())
        numbers.insert(toInt64(q.value(0)));
    return numbers;
}

// Inserts the row of a new order with a fresh alias; inside the caller's transaction.
bool insertOrderRow(const TischContext& ctx, qint64 tischNr, qint64 bonNr, int orderMode, int* alias,
                    QString* error) {
    bool ok = false;
    // Aliases are counted per order mode across all terminals, and gaps are filled: with 1, 2 and
    // 4 taken the new order gets 3. The read has to share the transaction with the insert, or two
    // terminals could pick the same alias.
    const QSet<qint64> aliases =
        readNumbers(ctx.db, "SELECT TischAlias FROM tbl_tische WHERE settMode = ?", {orderMode}, &ok, error);
    if (!ok) return false;
    *alias = firstFreeNumber([&](int n) { return aliases.contains(n); });
    QSqlQuery q(ctx.db);
    // The row starts with aktive = 0, while countOwnOrders and readParkingOrders ask for aktive =
    // 1, so they pass over the order until that column is set.
    return execBound(q,
                     "INSERT INTO tbl_tische (EbeneID, TischNr, PersonalID, BonNr, Datum, settMode, aktive, "
                     "TischAlias, KassenID) VALUES (?, ?, ?, ?, ?, ?, 0, ?, ?)",
                     {ctx.ebeneID.trimmed().toLongLong(), tischNr, ctx.operatorNumber(), bonNr,
                      sql::dateValue(ctx.db, QDateTime::currentDateTime()), orderMode, *alias, ctx.kassenID},
                     error);
}

// The first field tells the messages apart: "1" for an opened order, "2" for a freed one in
// announceTischFreed, "38" for a takeover in takeOverTisch.
void announceOpened(const TischContext& ctx, const OpenedOrder& order) {
    send(ctx, {"1", QString::number(ctx.kassenID), ctx.ebeneID, QString::number(order.tischNr),
               QString::number(order.bonNr), ctx.kellnerID, QString::number(order.alias)});
}

} // namespace

TischContext currentTischContext() {
    TischContext ctx;
    ctx.db = objConn();
    ctx.kassenID = intKassenID;
    ctx.kassenStatus = intKassenStatus;
    ctx.kellnerID = strKellnerID;
    ctx.tischFree = intTischFree != 0;
    // The level is bound as a number in the statements but sent as text in the messages; "0" makes
    // both agree when no level is set.
    ctx.ebeneID = strEbeneID.isEmpty() ? QStringLiteral("0") : strEbeneID;
    ctx.sendTerminalMessage = posServices().sendTerminalMessage;
    ctx.writeOpenTablesSnapshot = posServices().writeOpenTablesSnapshot;
    return ctx;
}

// --- Colours --------------------------------------------------------------

TischColours readTischColours() {
    // Each colour is passed as its own fallback, so a missing setting keeps the default of a fresh
    // TischColours.
    TischColours c;
    c.actUser = colourSetting("TColorActUser", c.actUser);
    c.otherUser = colourSetting("TColorOtherUser", c.otherUser);
    c.otherKasse = colourSetting("TColorOtherKasse", c.otherKasse);
    c.free = colourSetting("TColorFree", c.free);
    return c;
}

TischLabelState tischLabelState(int tischNr, int holderKassenID, qint64 holderPersonalID,
                                const TischContext& ctx, const TischColours& colours,
                                const std::function<QString(qint64)>& loginOf) {
    TischLabelState s;
    // A table that may not be served gets 0 in place of its number; selectTischAction does nothing
    // for a tag of 0.
    const int mayServe = ctx.tischFree ? tischNr : 0;
    // The terminal is checked before the operator, so a table held at another terminal shows as
    // OtherKasse even if the same operator number holds it.
    if (holderKassenID != 0 && holderKassenID != ctx.kassenID) {
        s = {TischHolder::OtherKasse, colours.otherKasse, " Kasse: " + QString::number(holderKassenID),
             mayServe};
    } else if (holderPersonalID == ctx.operatorNumber()) {
        // The operator's own table; an unknown operator id never matches a
        // free table because a free table has no holder (0).
        s = holderPersonalID != 0 ? TischLabelState{TischHolder::ActUser, colours.actUser, QString(), tischNr}
                                  : TischLabelState{TischHolder::Free, colours.free, QString(), tischNr};
    } else if (holderPersonalID != 0) {
        s = {TischHolder::OtherUser, colours.otherUser,
             " Bediener: " + (loginOf ? loginOf(holderPersonalID) : QString()), mayServe};
    } else {
        s = {TischHolder::Free, colours.free, QString(), tischNr};
    }
    return s;
}

// --- Captions -------------------------------------------------------------

QMap<int, QString> readTischNames(const QSqlDatabase& db, int tischMenge) {
    QMap<int, QString> names;
    QSqlQuery q(db);
    // A failed read gives an empty map and no error.
    if (!execBound(q, "SELECT t_Nr, t_name FROM tbl_tisch_settings WHERE t_Nr <= ? ORDER BY t_Nr",
                   {tischMenge}, nullptr))
        return names;
    while (q.next()) {
        const int nr = q.value(0).toInt();
        // If a number occurs twice, the row read last replaces the earlier name.
        if (nr >= 0) names.insert(nr, q.value(1).toString());
    }
    return names;
}

QString tischCaption(int tischNr, const QString& name) {
    return name.isEmpty() ? " Tisch " + QString::number(tischNr) : name;
}

// Keeps only the text before the first line break, so repeated updates replace the second line
// instead of piling up: "A\r\nold" with "new" becomes "A\r\nnew".
QString tischLabelText(const QString& currentCaption, const QString& line2) {
    const int cut = currentCaption.indexOf(kCrLf);
    return (cut < 0 ? currentCaption : currentCaption.left(cut)) + kCrLf + line2;
}

// --- Refresh --------------------------------------------------------------

bool hasComingReservation(const QList<TischReservation>& reservations, const QDateTime& now) {
    for (const TischReservation& r : reservations) {
        // A missing date is set to `now`, and since only later times count, it can never make a
        // reservation coming by itself. A running one still counts through its end: from 18:00 to
        // 20:00 it is reported at 19:00, but no longer at 20:00.
        const QDateTime von = r.von.isValid() ? r.von : now;
        const QDateTime bis = r.bis.isValid() ? r.bis : now;
        if (von > now || bis > now) return true;
    }
    return false;
}

std::optional<QList<TischPlanCell>> readTischPlan(const QSqlDatabase& db, int tischMenge) {
    // Table n sits at index n - 1, and tables without a row keep an untouched cell. A failed read
    // returns nullopt instead, so that it cannot be mistaken for a plan with every table free.
    QList<TischPlanCell> cells(qMax(0, tischMenge));
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!execBound(q,
                   "SELECT TischNr, BonNr, PersonalID, KassenID, ReservVon, ReservBis, ReservName "
                   "FROM tbl_tische WHERE TischNr >= 1 AND TischNr <= ? ORDER BY ID",
                   {tischMenge}, nullptr))
        return std::nullopt;
    while (q.next()) {
        const qint64 nr = toInt64(q.value(0));
        if (nr < 1 || nr > tischMenge) continue;
        TischPlanCell& cell = cells[int(nr - 1)];
        // A table can have several rows. One with an order number sets the holder, and with more
        // than one the highest ID wins; rows without a number are collected as reservations beside
        // it.
        if (toInt64(q.value(1)) != 0) {
            cell.personalID = toInt64(q.value(2));
            cell.kassenID = int(toInt64(q.value(3)));
        } else {
            cell.reservations.append(
                {sql::readDate(q.value(4)), sql::readDate(q.value(5)), q.value(6).toString()});
        }
    }
    return cells;
}

// --- Geometry -------------------------------------------------------------

QRect tischLabelRect(int index, int cols, int rows, int panelWidth, int panelHeight) {
    // Keeps the divisions here and in the position below from dividing by zero.
    cols = qMax(1, cols);
    rows = qMax(1, rows);
    // Each label takes its size plus a gap of 45. A panel 3060 wide and 2060 high with 4 columns
    // and 4 rows gives w = 3000 / 4 - 45 = 705 and h = 2000 / 4 - 45 = 455; index 5 is then column
    // 1, row 1, at x = 750 + 45 = 795 and y = 500 + 45 = 545.
    const int h = int(vbRound(double(panelHeight - 60) / rows - 45));
    const int w = int(vbRound(double(panelWidth - 60) / cols - 45));
    return QRect((w + 45) * (index % cols) + 45, (h + 45) * (index / cols) + 45, w, h);
}

QPoint reservIconPos(const QRect& labelRect) {
    // left() + width() is the true right edge; QRect::right() would be one less.
    return QPoint(labelRect.left() + labelRect.width() - 330, labelRect.top() + 30);
}

QRect parkingBadgeRect(int index, int panelWidth) {
    // Five badges to a row. For a panel width of 5180, w is 5000 / 5 - 30 = 970, and index 6 lands
    // at x = 45 + 1030 = 1075, y = 630 + 45 = 675.
    const int w = int(vbRound(double(panelWidth - 180) / 5 - 30));
    return QRect(45 + (w + 60) * (index % 5), 630 * (index / 5) + 45, w, 580);
}

// --- Order numbers --------------------------------------------------------

qint64 orderNumber(int kassenID, int kind, int n) {
    // The number is made by writing the digits one after the other, not by adding: terminal 2,
    // kind 3 and n = 15 give 2315.
    if (n < 1) return 0;
    bool ok = false;
    const qint64 number =
        (QString::number(kassenID) + QString::number(kind) + QString::number(n)).toLongLong(&ok);
    // Anything beyond a signed 32-bit integer becomes 0, which newParkingOrder treats as a number
    // it cannot use.
    return ok && number > 0 && number <= std::numeric_limits<qint32>::max() ? number : 0;
}

int firstFreeNumber(const std::function<bool(int)>& taken) {
    // Searches upwards, so the lowest gap is reused first; 0 means that all numbers from 1 to 1000
    // are taken.
    for (int n = 1; n <= 1000; ++n)
        if (!taken(n)) return n;
    return 0;
}

// --- Opening and freeing orders -------------------------------------------

bool openTischWithin(const TischContext& ctx, qint64 tischNr, qint64 bonNr, int orderMode, OpenedOrder& order,
                     QString* error) {
    // Must run inside a transaction that keeps other terminals out, as openTisch provides.
    // Otherwise two of them could both find the table free and each insert an order.
    order.tischNr = tischNr;
    order.orderMode = orderMode;
    QSqlQuery q(ctx.db);
    if (!execBound(q,
                   "SELECT BonNr, TischAlias FROM tbl_tische WHERE TischNr = ? AND EbeneID = ? "
                   "AND BonNr <> 0 ORDER BY ID",
                   {tischNr, ctx.ebeneID.trimmed().toLongLong()}, error))
        return false;
    if (q.next()) { // opened a moment ago, here or on another terminal: book into that order
        // The order found keeps its own number and alias; the `bonNr` passed in goes unused, and
        // `created` is not set.
        order.bonNr = toInt64(q.value(0));
        order.alias = int(toInt64(q.value(1)));
        return true;
    }
    // Ends the read before the insert uses the same connection.
    q.finish();
    order.bonNr = bonNr;
    order.created = insertOrderRow(ctx, tischNr, bonNr, orderMode, &order.alias, error);
    return order.created;
}

// openTischWithin sends nothing, so a caller with a transaction of its own announces the order
// through this after its commit, as openTisch does.
void announceTischOpened(const TischContext& ctx, const OpenedOrder& order) {
    announceOpened(ctx, order);
}

OpenedOrder openTisch(const TischContext& ctx, qint64 tischNr, qint64 bonNr, int orderMode) {
    OpenedOrder order;
    const bool ok = inOrderTransaction(
        ctx.db, [&](QString* error) { return openTischWithin(ctx, tischNr, bonNr, orderMode, order, error); },
        &order.error);
    if (!ok) {
        // The number may have been filled in before the insert or the commit failed, so it is
        // cleared to keep anyone from booking into an order that does not exist.
        order.bonNr = 0;
        return order;
    }
    // An order that was already open is not announced a second time.
    if (order.created) announceOpened(ctx, order);
    return order;
}

OpenedOrder newParkingOrder(const TischContext& ctx, int orderMode) {
    OpenedOrder order;
    order.orderMode = orderMode;
    const bool ok = inOrderTransaction(
        ctx.db,
        [&](QString* error) {
            bool read = false;
            // Looks at the numbers of every terminal and mode, as the new number must not match
            // any order in the table.
            const QSet<qint64> used = readNumbers(
                ctx.db, "SELECT DISTINCT BonNr FROM tbl_tische WHERE BonNr <> 0", {}, &read, error);
            if (!read) return false;
            // A number that orderNumber rejects counts as taken, so the search passes over it and
            // ends with 0 when nothing usable is left.
            const int n = firstFreeNumber([&](int n) {
                const qint64 number = orderNumber(ctx.kassenID, orderMode, n);
                return number == 0 || used.contains(number);
            });
            // Returning true ends the transaction without an error, so a full range shows up as
            // bonNr 0 with an empty error text.
            if (n == 0) return true; // every number of this kind is open: no order
            order.bonNr = orderNumber(ctx.kassenID, orderMode, n);
            // These orders belong to no table, so the order number also fills the table number.
            order.tischNr = order.bonNr;
            order.created = insertOrderRow(ctx, order.tischNr, order.bonNr, orderMode, &order.alias, error);
            return order.created;
        },
        &order.error);
    if (!ok || !order.created) {
        order.bonNr = order.tischNr = 0;
        return order;
    }
    announceOpened(ctx, order);
    return order;
}

void announceTischFreed(const TischContext& ctx, qint64 bonNr, qint64 tischNr) {
    send(ctx, {"2", QString::number(ctx.kassenID), ctx.ebeneID, QString::number(tischNr),
               QString::number(bonNr), ctx.kellnerID});
}

// The return value only tells whether the check could be carried out. Whether the row went is in
// `removed`, which is set to false before anything can fail, and other terminals are told only in
// that case.
bool freeTisch(const TischContext& ctx, qint64 bonNr, qint64 tischNr, bool* removed) {
    bool gone = false;
    if (removed) *removed = false;
    if (bonNr <= 0) return false;
    if (!removeEmptyOrderTable(ctx.db, bonNr, &gone)) return false;
    if (removed) *removed = gone;
    if (gone) announceTischFreed(ctx, bonNr, tischNr);
    return true;
}

// False covers both a database failure and an order whose row stayed. Only a terminal with
// kassenStatus 1 writes the snapshot, and the lines are counted only if no row was removed.
bool removeEmptyTisch(const TischContext& ctx, qint64 bonNr) {
    bool removed = false;
    if (!removeEmptyOrderTable(ctx.db, bonNr, &removed, nullptr, ctx.kassenID)) return false;
    // The snapshot follows an order found empty, whosever row it was.
    if (ctx.kassenStatus == 1 && ctx.writeOpenTablesSnapshot &&
        (removed ||
         !sql::scalar(ctx.db, "SELECT COUNT(*) FROM tbl_temp WHERE tpBonID = ?", {bonNr}).toLongLong()))
        ctx.writeOpenTablesSnapshot();
    return removed;
}

// --- Lookups of the plan --------------------------------------------------

std::optional<int> countOwnOrders(const TischContext& ctx, int settMode, QString* error) {
    // nullopt means the count could not be read, which is not the same as 0 orders.
    QSqlQuery q(ctx.db);
    if (!execBound(q, "SELECT COUNT(*) FROM tbl_tische WHERE aktive = 1 AND settMode = ? AND PersonalID = ?",
                   {settMode, ctx.operatorNumber()}, error) ||
        !q.next())
        return std::nullopt;
    return q.value(0).toInt();
}

int getTischKassenID(const QSqlDatabase& db, const QString& ebeneID, qint64 tischNr) {
    QSqlQuery q(db);
    // 0 stands for no row, no terminal and a failed read alike; selectTischAction takes each of
    // them as not held elsewhere. With several rows the lowest ID decides.
    if (!execBound(q, "SELECT KassenID FROM tbl_tische WHERE EbeneID = ? AND TischNr = ? ORDER BY ID",
                   {ebeneID.trimmed().toLongLong(), tischNr}, nullptr) ||
        !q.next())
        return 0;
    return int(toInt64(q.value(0)));
}

qint64 getTischBonNr(const QSqlDatabase& db, qint64 tischNr) {
    QSqlQuery q(db);
    // Searches all levels, unlike openTischWithin, which also matches EbeneID.
    if (!execBound(q, "SELECT BonNr FROM tbl_tische WHERE TischNr = ? AND BonNr <> 0 ORDER BY ID", {tischNr},
                   nullptr) ||
        !q.next())
        return 0;
    return toInt64(q.value(0));
}

QList<ParkingOrder> readParkingOrders(const TischContext& ctx, int settMode) {
    QList<ParkingOrder> orders;
    QSqlQuery q(ctx.db);
    if (!execBound(
            q,
            "SELECT t.BonNr, t.KundenRabatt, t.TischAlias, "
            "(SELECT SUM(l.tpProdVol * l.tpProdPrice) FROM tbl_temp l WHERE l.tpBonID = t.BonNr) "
            "FROM tbl_tische t WHERE t.settMode = ? AND t.aktive = 1 AND t.PersonalID = ? ORDER BY t.ID",
            {settMode, ctx.operatorNumber()}, nullptr))
        return orders;
    while (q.next()) {
        ParkingOrder o;
        o.bonNr = toInt64(q.value(0));
        const double rabatt = q.value(1).isNull() ? 0 : q.value(1).toDouble();
        o.alias = int(toInt64(q.value(2)));
        // SUM over no lines is null, so an order without lines totals 0.
        const double sum = q.value(3).isNull() ? 0 : q.value(3).toDouble();
        // KundenRabatt is a percentage: a sum of 40.00 with 10 gives 36.00.
        o.total = sum - sum * rabatt / 100;
        orders.append(o);
    }
    return orders;
}

QString parkingOrderCaption(int settMode, int alias) {
    return (settMode == CounterOrder ? "Tresenverkauf " : "außer Haus  ") + QString::number(alias);
}

ParkingButtonState parkingButtonState(int count, int maxOrder) {
    ParkingButtonState s;
    // With no orders the defaults of ParkingButtonState stand, and `maxOrder` is not consulted.
    if (count <= 0) return s;
    s.badgeVisible = true;
    s.allOrdersEnabled = true;
    // The limit itself is already full: with maxOrder 10, the button is on at 9 orders and off at
    // 10.
    s.newOrderEnabled = count < maxOrder;
    return s;
}

QString parkingBadgeText(int settMode, const ParkingOrder& order) {
    return (settMode == CounterOrder ? " Tresen " : " Bestellung ") + QString::number(order.alias) + kCrLf +
           " Gesamt: " + formatAmount(order.total);
}

// --- Selecting a table ----------------------------------------------------

SelectTischAction selectTischAction(const TischContext& ctx, int tag) {
    if (tag == 0) return SelectTischAction::Nothing;
    // Other terminals skip the lookup and open the table directly. Here a takeover is asked for
    // only when another terminal holds the table; an unheld one (0) or one's own opens at once.
    if (ctx.kassenStatus == 1) {
        const int holder = getTischKassenID(ctx.db, ctx.ebeneID, tag);
        if (holder != 0 && holder != ctx.kassenID) return SelectTischAction::AskTakeover;
    }
    return SelectTischAction::Open;
}

bool takeOverTisch(const TischContext& ctx, qint64 tischNr, QString* error) {
    // The lambda reports success as an empty text, and the second one passes that text to the
    // retry check. One number stands for both table and order, matched against TischNr in
    // tbl_tische and tpBonID in tbl_temp, so the two must be equal for the lines to follow.
    const QString failure = sql::retryOnConflict(
        [&] {
            // The order first, then tbl_tische and the lines: the order
            // every terminal locks in.
            QString text;
            sql::WriteTransaction tx(ctx.db);
            if (!tx.isActive()) return tx.error();
            // The chain stops at the first step that fails, leaving that step's message in `text`.
            QSqlQuery q(ctx.db);
            if (!lockOrders(ctx.db, {tischNr}, &text, true) ||
                !execBound(q, "UPDATE tbl_tische SET KassenID = ?, PersonalID = ? WHERE TischNr = ?",
                           {ctx.kassenID, ctx.operatorNumber(), tischNr}, &text) ||
                !execBound(q, "UPDATE tbl_temp SET tpKellnerID = ? WHERE tpBonID = ?",
                           {ctx.kellnerID, tischNr}, &text))
                return text;
            if (!tx.commit()) return tx.error();
            return QString();
        },
        [](const QString& text) { return text; });
    const bool ok = failure.isEmpty();
    if (!ok && error) *error = failure;
    // Sent after the retries are over, so a run that was rolled back is never announced.
    if (ok) send(ctx, {"38", QString::number(tischNr), ctx.kellnerID, QString::number(ctx.kassenID)});
    return ok;
}

TischOrderInfo readTischOrderInfo(const TischContext& ctx, qint64 tischNr) {
    TischOrderInfo info;
    QSqlQuery q(ctx.db);
    if (execBound(q, "SELECT t_name FROM tbl_tisch_settings WHERE t_Nr = ?", {tischNr}, nullptr) && q.next())
        info.caption = q.value(0).toString();
    // Covers a table without a settings row, one with an empty name and a failed read.
    if (info.caption.isEmpty()) info.caption = "Tisch: " + QString::number(tischNr);
    if (execBound(
            q,
            "SELECT KundenNr, KundenRabatt FROM tbl_tische WHERE TischNr = ? AND EbeneID = ? AND BonNr <> 0 "
            "ORDER BY ID",
            {tischNr, ctx.ebeneID.trimmed().toLongLong()}, nullptr) &&
        q.next()) {
        // Only a row with an order number gets here, so a table that is merely reserved does not
        // count as occupied.
        info.belegt = true;
        info.kundenNr = toInt64(q.value(0));
        info.kundenRabatt = q.value(1).isNull() ? 0 : q.value(1).toDouble();
    }
    return info;
}

QPair<QString, QString> tischDisplayLines(const QString& label, double total, const QString& caption,
                                          int lineWidth) {
    const QString amount = formatAmount(total);
    // With lineWidth 20, a label of 5 and an amount of 5 characters there are 20 - 5 - 5 + 1 = 11
    // blanks. If the texts are too long the blanks drop to 0 and nothing is cut.
    const int blanks = qMax(0, lineWidth - int(label.size()) - int(amount.size()) + 1);
    // The caption, unlike the first line, is cut to the width as well as padded, which is what the
    // final true asks for.
    return {label + QString(blanks, ' ') + amount, caption.leftJustified(qMax(0, lineWidth), ' ', true)};
}

/*
 * Applies seat, course, cancellation and happy-hour changes to the rows of tbl_temp. The key
 * handlers alter only the shared OrderEntryState and report through moveLine whether the touched
 * line should take the new value; the setters store it. prepareDelete copies a line's name,
 * quantity and price into the state, and removeCancelledLine later reads them from there, so it
 * has to run first. On an order terminal a cancellation and a price change also send a message,
 * once their database work has succeeded.
 */
#include "pos/lineedit.h"

#include "core/convert.h"
#include "core/journal.h"
#include "core/lookups_orders.h"
#include "core/lookups_staff.h"
#include "core/orderlocks.h"
#include "core/printclaims.h"
#include "core/sqldialect.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <cmath>

namespace {

using sql::run;

// Surrounding blanks are accepted, but empty text or "12a" gives no value, so callers stop before
// they touch the database.
std::optional<qint64> idOf(const QString& text) {
    bool ok = false;
    const qint64 id = text.trimmed().toLongLong(&ok);
    if (!ok) return std::nullopt;
    return id;
}

void send(const OrderContext& ctx, const QStringList& fields) {
    if (ctx.isOrderTerminal() && ctx.sendTerminalMessage) ctx.sendTerminalMessage(fields);
}

} // namespace

// The course text, the selected line and the cancellation fields keep their values.
void OrderEntryState::resetForLoad() {
    intLineSent = 0;
    strGangOn = QStringLiteral("0");
    strNumInput.clear();
    menge.clear();
    strSitz.clear();
    intKeyTarget = 0;
}

// strGangOn goes back to "0" even when the course is kept, so the next press of the course key
// sets a course instead of clearing the old one.
void OrderEntryState::resetForOrder(bool keepCourse) {
    strNumInput.clear();
    menge.clear();
    strSitz.clear();
    strGangOn = QStringLiteral("0");
    if (!keepCourse) strGang.clear();
}

// --- Seat and course ------------------------------------------------------------

KeyEffect pressSeatKey(OrderEntryState& state) {
    KeyEffect e;
    state.intKeyTarget = 0;
    // The digits are moved, not copied: 4 and the key give seat "4", the caption "4 Sitz" and an
    // empty input. A second press without digits therefore empties the seat again.
    state.strSitz = state.strNumInput;
    state.strNumInput.clear();
    e.caption = state.strSitz + QStringLiteral(" Sitz");
    // A stored line moves only if there is a seat, a touched item and a line ID; emptying the seat
    // leaves stored lines as they are.
    e.moveLine = !state.strSitz.isEmpty() && !state.strClickedLine.isEmpty() &&
                 !state.strHiddenTempProd.trimmed().isEmpty();
    return e;
}

KeyEffect pressCourseKey(OrderEntryState& state) {
    KeyEffect e;
    state.intKeyTarget = 0;
    // Only "1" counts as on; the empty string set here and the "0" of the resets both mean off.
    // Digits typed before switching off stay in strNumInput, so with 2 typed the first press
    // clears the old course and the second sets course 2.
    if (state.strGangOn == QLatin1String("1")) {
        state.strGangOn.clear();
        state.strGang.clear();
        e.caption = QStringLiteral("Gang");
        e.switchedOff = true;
        return e;
    }
    state.strGangOn = QStringLiteral("1");
    state.strGang = state.strNumInput;
    state.strNumInput.clear();
    e.caption = state.strGang + QStringLiteral(" Gang");
    // Without digits the key still switches on, with an empty course, but no line is moved.
    e.moveLine = !state.strGang.isEmpty() && !state.strClickedLine.isEmpty() &&
                 !state.strHiddenTempProd.trimmed().isEmpty();
    return e;
}

// The number of rows changed is not looked at, so true does not prove that the line still exists.
bool setLineSeat(const QSqlDatabase& db, const QString& lineId, const QString& seat) {
    const std::optional<qint64> id = idOf(lineId);
    if (!id) return false;
    QSqlQuery q(db);
    return run(q, QStringLiteral("UPDATE tbl_temp SET tpSitzplatz = ? WHERE ID = ?"), {seat, *id});
}

bool setLineCourse(const QSqlDatabase& db, const QString& lineId, const QString& course) {
    const std::optional<qint64> id = idOf(lineId);
    if (!id) return false;
    QSqlQuery q(db);
    return run(q, QStringLiteral("UPDATE tbl_temp SET tpGang = ? WHERE ID = ?"), {course, *id});
}

// An unusable ID or a failed query also returns the empty text; "0" stands for a row whose column
// is NULL.
QString lineTerminalId(const QSqlDatabase& db, const QString& lineId) {
    const std::optional<qint64> id = idOf(lineId);
    if (!id) return {};
    QSqlQuery q(db);
    if (!run(q, QStringLiteral("SELECT tpTerminalID FROM tbl_temp WHERE ID = ?"), {*id}) || !q.next())
        return {};
    return q.value(0).isNull() ? QStringLiteral("0") : q.value(0).toString();
}

// --- Deleting a line ----------------------------------------------------------------

DeleteRequest prepareDelete(OrderEntryState& state, const OrderListItem& item) {
    DeleteRequest r;
    // These are the texts of the list item, kept because the later steps get the state and not the
    // item. They are turned into numbers only in removeCancelledLine.
    state.strStornoArtikel = item.col(wareCol::Name);
    state.strStornoMenge = item.col(wareCol::Menge);
    state.strStornoPreis = item.col(wareCol::Preis);
    // Printed, being printed, or printed by a print that was interrupted:
    // the kitchen may have it.
    state.intLineSent = printflag::mayHaveBeenPrinted(item.col(wareCol::BestellPrint)) ? 1 : 0;
    r.sent = state.intLineSent == 1;
    r.right = r.sent ? 12 : 11;
    r.adminAction = r.sent ? QStringLiteral("10") : QStringLiteral("9");
    // Stays pending in the state until a successful cancellation clears it.
    state.strAdminAction = r.adminAction;
    state.intZutatMode = vbCInt(item.col(wareCol::Mode)).value_or(0);
    return r;
}

QStringList cancelMessageFields(const OrderContext& ctx, const OrderEntryState& state,
                                const QString& terminalId, int afterSaldo) {
    const QString mode = QString::number(state.intZutatMode);
    // The fields are told apart by position alone, twelve in all, with the mode standing both
    // eighth and tenth. The order must not change.
    return {QStringLiteral("4"),
            ctx.kellnerID,
            terminalId,
            QString::number(ctx.bonNr),
            QStringLiteral("Storno-Bestellung"),
            state.strStornoArtikel,
            state.strStornoMenge,
            mode,
            ctx.tischCaption,
            mode,
            QString::number(ctx.kassenID),
            QString::number(afterSaldo)};
}

// Writes no monitoring row and sends no message. Both statements also test the order number, so a
// line ID belonging to another order removes nothing.
bool deleteOrderLine(const OrderContext& ctx, OrderEntryState& state) {
    const std::optional<qint64> id = idOf(state.strHiddenTempProd);
    if (!id) return false;
    // The line and the lines that hang on it go together or not at all.
    sql::WriteTransaction tx(ctx.db);
    if (!tx.isActive()) return false;
    QSqlQuery q(ctx.db);
    const bool ok =
        run(q, QStringLiteral("DELETE FROM tbl_temp WHERE ID = ? AND tpBonID = ?"), {*id, ctx.bonNr}) &&
        run(q, QStringLiteral("DELETE FROM tbl_temp WHERE tpKeyID = ? AND tpBonID = ?"), {*id, ctx.bonNr});
    if (!ok || !tx.commit()) return false;
    // The selection and the journal are touched only after the commit, so a failed delete leaves
    // them as they were.
    state.intWareIndex = 0;
    writeJournal(QStringLiteral("Sofort Storno Artikel: ") + QString::number(*id));
    return true;
}

// Checks and deletes inside one transaction, then does the journal, message and table callback
// outside it. Any result but Cancelled returns before those later steps, with the selection and
// the pending action unchanged.
DeleteStep removeCancelledLine(const OrderContext& ctx, OrderEntryState& state, MonitoringEntry entry,
                               int /*orderLineCount*/, const CancelServices& services, bool kitchenSlip) {
    state.strCancelRefusal.clear();
    if (state.strHiddenTempProd.trimmed().isEmpty()) return DeleteStep::Nothing;
    const std::optional<qint64> id = idOf(state.strHiddenTempProd);
    if (!id) return DeleteStep::Failed;
    // Mode 1 lifts the test for unsent lines in the DELETE, picks the journal wording and allows
    // the "1" at the end of message 4.
    const bool afterSaldo = entry.mode == 1;
    entry.description = state.strStornoArtikel;
    entry.price = parseNumber(state.strStornoPreis).value_or(0);
    entry.quantity = parseNumber(state.strStornoMenge).value_or(0);

    // The line's text and terminal id are read while the line still exists.
    const QString lineText = getLineText(state.strHiddenTempProd);
    const QString terminalId = lineTerminalId(ctx.db, state.strHiddenTempProd);

    // The monitoring row, the line and the lines that hang on it go together
    // or not at all; a line that another terminal paid, moved or cancelled
    // meanwhile (gone, or holding fewer units than the cancellation names)
    // stops it with nothing written.  The order is locked first, as every
    // terminal locks it, and its table row goes in the same transaction when
    // no line of it is left, whatever this screen still shows.
    bool tableRemoved = false;
    // The first function may run more than once, so it contains only work that a rollback undoes,
    // and journal and message wait until it is over. The second one hands out the error text for
    // Failed alone; AskReason and LineChanged are decisions, not database errors, and give an
    // empty text.
    const DeleteStep stored = sql::retryOnConflict(
        [&]() -> DeleteStep {
            // Removes the reason left by an earlier attempt, so that a later success does not
            // carry it.
            state.strCancelRefusal.clear();
            QString error;
            OrderTableRemoval removal(ctx.db);
            sql::WriteTransaction tx(ctx.db);
            if (!tx.isActive()) {
                state.strCancelRefusal = tx.error();
                return DeleteStep::Failed;
            }
            auto failed = [&](const QString& text) {
                state.strCancelRefusal = text;
                return DeleteStep::Failed;
            };
            if (!lockOrders(ctx.db, {ctx.bonNr}, &error)) return failed(error);
            // The immediate cancellation takes only a line the kitchen has
            // not got: whether it was sent is decided here, not by the list on
            // screen (another terminal's Saldo may have sent it a moment ago,
            // or be printing it now).
            const qint64 units = qint64(std::ceil(entry.quantity));
            // Units are rounded up, so a quantity of 1.5 asks for 2. The print test applies only
            // to the immediate cancellation, and a NULL flag counts as not sent.
            const QString unsentOnly =
                afterSaldo ? QString() : QStringLiteral(" AND COALESCE(tpBestellPrint, 0) = 0");
            int removed = 0;
            // The conditions sit in the DELETE itself, so test and removal are one step. For 2
            // units a row holding 3 passes and a row holding 1 does not; a row with zero or
            // negative volume passes whatever the units.
            if (!sql::exec(ctx.db,
                           QStringLiteral("DELETE FROM tbl_temp WHERE ID = ? AND tpBonID = ? AND "
                                          "(COALESCE(tpProdVol, 0) >= ? OR COALESCE(tpProdVol, 0) <= 0)") +
                               unsentOnly,
                           {*id, ctx.bonNr, units}, &error, &removed))
                return failed(error);
            // No row matched, so the line is read again to learn which condition failed. In mode 1
            // that leaves a missing row or too few units.
            if (removed != 1) {
                QSqlQuery line(ctx.db);
                if (!run(line,
                         QStringLiteral(
                             "SELECT COALESCE(tpProdVol, 0), COALESCE(tpBestellPrint, 0) FROM tbl_temp "
                             "WHERE ID = ? AND tpBonID = ?"),
                         {*id, ctx.bonNr}, &error))
                    return failed(error);
                const bool exists = line.next();
                const qint64 open = exists ? line.value(0).toLongLong() : 0;
                const bool sent = exists && line.value(1).toLongLong() != 0;
                // Ends the SELECT before the transaction is left; its values were copied above.
                line.finish();
                // Sent is the answer only when the quantity would have passed. A line that is both
                // sent and short, say 1 open of 2, is reported as LineChanged.
                if (exists && sent && (open >= units || open <= 0)) {
                    state.strCancelRefusal =
                        QStringLiteral("Die Position %1 wurde inzwischen an die Küche gesendet. Sie wird mit "
                                       "Grund storniert, die Küche erhält den Storno-Bon.")
                            .arg(state.strStornoArtikel);
                    return DeleteStep::AskReason;
                }
                state.strCancelRefusal =
                    exists ? QStringLiteral("Von der Position %1 sind nur noch %2 offen.")
                                 .arg(state.strStornoArtikel)
                                 .arg(open)
                           : QStringLiteral("Die Position %1 gehört nicht mehr zu dieser Bestellung.")
                                 .arg(state.strStornoArtikel);
                return DeleteStep::LineChanged;
            }
            // Runs only after the main line was deleted; the dependent lines go whatever their own
            // print flag says.
            if (!sql::exec(ctx.db, QStringLiteral("DELETE FROM tbl_temp WHERE tpKeyID = ? AND tpBonID = ?"),
                           {*id, ctx.bonNr}, &error))
                return failed(error);
            QString monitoringError;
            // A supplied callback replaces the built-in row. If it fails, monitoringError stays
            // empty and the refusal carries no text.
            const bool written = services.writeMonitoring ? services.writeMonitoring(entry)
                                                          : writeMonitoringRow(ctx, entry, &monitoringError);
            if (!written) return failed(monitoringError);
            // Has to come after both deletes, because it depends on which lines of the order are
            // left.
            if (!removal.removeOrderTableWhenEmpty(ctx.bonNr, &tableRemoved, &error)) return failed(error);
            if (!tx.commit()) return failed(tx.error());
            return DeleteStep::Cancelled;
        },
        [&state](DeleteStep step) {
            return step == DeleteStep::Failed ? state.strCancelRefusal : QString();
        });
    // A refusal or a failure keeps its reason in strCancelRefusal.
    if (stored != DeleteStep::Cancelled) return stored;
    // The cancellation is committed from here on; nothing below can undo it or change the result.
    state.intWareIndex = 0;

    writeJournal(
        (afterSaldo ? QStringLiteral("Storno nach Saldo: ") : QStringLiteral("Sofort Storno Artikel: ")) +
        lineText + QStringLiteral("; Bestellung ") + ctx.tischCaption);
    // The terminal id was read before the row vanished. An immediate cancellation ends in "0"
    // although kitchenSlip defaults to true, because both conditions must hold.
    send(ctx, cancelMessageFields(ctx, state, terminalId, afterSaldo && kitchenSlip ? 1 : 0));
    writeJournal(QStringLiteral("Sofort Storno Artikel: ") + QString::number(*id));
    if (tableRemoved && services.freeTisch) services.freeTisch();
    state.strAdminAction.clear();
    return DeleteStep::Cancelled;
}

// Mode 2 is what limits the shared routine to unsent lines; name, price and quantity are filled in
// there from the state.
DeleteStep cancelLineNow(const OrderContext& ctx, OrderEntryState& state, int orderLineCount,
                         const CancelServices& services) {
    MonitoringEntry m;
    m.mode = 2;
    return removeCancelledLine(ctx, state, m, orderLineCount, services);
}

// Uses the connection of ctx, so a call from removeCancelledLine belongs to its open transaction.
// The values are bound in the order of the column list, and an operator id that is not a number is
// taken as 0.
bool writeMonitoringRow(const OrderContext& ctx, const MonitoringEntry& entry, QString* error) {
    QSqlQuery q(ctx.db);
    return run(
        q,
        QStringLiteral("INSERT INTO TBL_MONITORING (M_USER, M_DATUM, M_MODE, M_DESCR, KassenID, StornoText, "
                       "StornoID, StornoPreis, StornoMenge) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        {stripKassenPrefix(ctx.kellnerID.trimmed().toLongLong()), sql::dateValue(ctx.db, ctx.currentTime()),
         entry.mode, entry.description, ctx.kassenID, entry.reasonText, entry.reasonId, entry.price,
         entry.quantity},
        error);
}

// --- Happy-hour price by hand --------------------------------------------------------

HHPriceResult setHHPrice(const OrderContext& ctx, const QString& lineId) {
    HHPriceResult r;
    if (ctx.linkMissing()) {
        r.noLink = true;
        return r;
    }
    const std::optional<qint64> id = idOf(lineId);
    // No open order or no usable line ID: changed stays false and error stays empty, as it also
    // does when the line or its article is not found.
    if (ctx.bonNr == 0 || !id) return r;

    QSqlQuery q(ctx.db);
    if (!run(q, QStringLiteral("SELECT tpPLU FROM tbl_temp WHERE ID = ? AND tpBonID = ?"), {*id, ctx.bonNr},
             &r.error) ||
        !q.next())
        return r;
    const QString plu = q.value(0).toString();
    // If several articles share the PLU, the one with the lowest ID supplies the prices.
    if (!run(q,
             QStringLiteral("SELECT Price, PriceHH, CatID FROM tbl_artikel WHERE ") +
                 sql::textEquals(ctx.db, QStringLiteral("PLU"), QStringLiteral("?")) +
                 QStringLiteral(" ORDER BY ID") + sql::limit(ctx.db, 1),
             {plu}, &r.error) ||
        !q.next())
        return r;
    const double price = q.value(0).toDouble();
    const double priceHH = q.value(1).isNull() ? 0 : q.value(1).toDouble();
    const int catId = q.value(2).toInt();
    // The rule is looked up by category and by the weekday of the context's clock. Without a rule
    // the discount is 0, and the price is still calculated and stored.
    const std::optional<HappyHourRule> rule =
        readHappyHourRule(ctx.db, catId, weekdayNumber(ctx.currentTime().date()));
    r.rabatt = rule ? rule->rabatt : 0;
    r.price = happyHourPrice(price, priceHH, r.rabatt);
    // The result becomes both the current and the alternative price and the line's discount is set
    // to 0, so the row holds the final price with no discount beside it.
    if (!run(q,
             QStringLiteral("UPDATE tbl_temp SET tpProdPrice = ?, tpHHRabatt = 0, tpProdAltPrice = ? "
                            "WHERE ID = ? AND tpBonID = ?"),
             {r.price, r.price, *id, ctx.bonNr}, &r.error))
        return r;
    r.changed = true;
    const QString priceText = plainNumberText(r.price);
    // Reached only after the update succeeded. Unlike the row, the message carries the discount of
    // the rule, between two copies of the new price.
    send(ctx, {QStringLiteral("36"), lineTerminalId(ctx.db, lineId), QString::number(ctx.bonNr), priceText,
               QString::number(r.rabatt), priceText});
    return r;
}

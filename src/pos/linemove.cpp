#include "pos/linemove.h"

#include "core/convert.h"
#include "core/journal.h"
#include "core/orderlocks.h"
#include "core/sqldialect.h"
#include "pos/splittgrid.h"
#include "pos/terminalmessages.h"

#include <QHash>
#include <QSqlQuery>
#include <QVariant>

namespace {

// The columns a moved unit takes over from its line; quantity and order are
// its own, and the line id of the terminal messages and the customer number
// stay with the source.
const QString kCopiedColumns = QStringLiteral(
    "tpProdID, tpPLU, tpKellnerID, tpProdName, tpProdPrice, tpProdTax, tpDate, tpCatID, tpHHRabatt, tpMode, "
    "tpKeyID, tpStorno, tpBestellMode, tpBestellPrint, tpBestellTalonPrint, tpKundenRabatt, tpZutaten, "
    "tpBeilage, tpSitzplatz, tpProdAltPrice, tpZutatenText, tpGang, tpProdTax2");

// Lines that make a row of the grid: the ingredient and side-dish rows of
// the lines are not counted.
const QString kUnitLines = QStringLiteral("tpPLU <> 'ZT' AND tpPLU <> 'BL'");

struct Writer {
    QSqlDatabase db;
    QString error;
    bool exec(const QString& statement, const QVariantList& values, int* rows = nullptr) {
        return sql::exec(db, statement, values, &error, rows);
    }
};

// Opens the target order by copying the source order's row (one copy per row
// of that order number), unless the table has its order already.  The move
// holds the target order's lock and tbl_tische against other writers, so the
// row counted here stays, or stays missing, until the move ends.
bool openTargetOrder(Writer& w, const LineMoveRequest& r) {
    const qint64 t = r.targetTischNr;
    const QVariant there =
        sql::scalar(w.db, QStringLiteral("SELECT COUNT(*) FROM tbl_tische WHERE TischNr = ? AND BonNr = ?"),
                    {t, t}, &w.error);
    if (!there.isValid()) return false;
    if (there.toLongLong() > 0) return true;

    QSqlQuery q(w.db);
    if (!sql::run(
            q,
            QStringLiteral("SELECT PersonalID, ReservVon, ReservBis, ReservName, Datum, ReservKID, KundenNr, "
                           "KundenRabatt, aktive, KassenID FROM tbl_tische WHERE BonNr = ? ORDER BY ID"),
            {r.sourceBonNr}, &w.error))
        return false;
    QList<QVariantList> copies;
    while (q.next()) {
        QVariantList v{r.targetEbeneId, t, t};
        for (int c = 0; c < 10; ++c)
            v << q.value(c);
        copies << v;
    }
    q.finish();
    for (const QVariantList& v : copies) {
        if (!w.exec(QStringLiteral(
                        "INSERT INTO tbl_tische (EbeneID, TischNr, BonNr, settMode, PersonalID, ReservVon, "
                        "ReservBis, ReservName, Datum, ReservKID, KundenNr, KundenRabatt, aktive, "
                        "KassenID) VALUES (?, ?, ?, 1, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                    v))
            return false;
    }
    return true;
}

// Why a line cannot give the units a move takes: gone, or fewer units open.
QString lineChangedText(Writer& w, const LineMoveRequest& r, qint64 lineId) {
    const QVariant vol = sql::scalar(
        w.db, QStringLiteral("SELECT COALESCE(tpProdVol, 0) FROM tbl_temp WHERE ID = ? AND tpBonID = ?"),
        {lineId, r.sourceBonNr});
    if (!vol.isValid())
        return QStringLiteral("Die Position %1 gehört nicht mehr zu dieser Bestellung.").arg(lineId);
    return QStringLiteral("Von der Position %1 sind nur noch %2 offen.").arg(lineId).arg(vol.toLongLong());
}

// Every line still holds all the units the move takes from it, checked
// before anything is written; the no-op update keeps the rows locked on a
// server until the move ends.
bool unitsStillOpen(Writer& w, const LineMoveRequest& r) {
    QList<qint64> ids;
    QHash<qint64, qint64> units;
    for (const MovedUnit& u : r.units) {
        if (!units.contains(u.lineId)) ids << u.lineId;
        units[u.lineId] += u.quantity;
    }
    for (qint64 id : std::as_const(ids)) {
        int rows = 0;
        if (!w.exec(
                QStringLiteral("UPDATE tbl_temp SET tpProdVol = tpProdVol WHERE ID = ? AND tpBonID = ? AND "
                               "(COALESCE(tpProdVol, 0) >= ? OR COALESCE(tpProdVol, 0) <= 0)"),
                {id, r.sourceBonNr, units.value(id)}, &rows))
            return false;
        if (rows != 1) {
            w.error = lineChangedText(w, r, id);
            return false;
        }
    }
    return true;
}

// One unit: a copy of its line on the target, the source line reduced, and
// its dependent lines removed once it has nothing left.
bool moveUnit(Writer& w, const LineMoveRequest& r, const MovedUnit& u) {
    // Only units still open move: a line that another till paid, moved or
    // cancelled meanwhile (gone, or holding fewer units) stops the move.  A
    // line without a positive quantity (free text) moves whole.
    const QString open = QStringLiteral("ID = ? AND tpBonID = ? AND (COALESCE(tpProdVol, 0) >= ? OR "
                                        "COALESCE(tpProdVol, 0) <= 0)");
    int copied = 0;
    if (!w.exec(QStringLiteral("INSERT INTO tbl_temp (%1, tpProdVol, tpBonID) SELECT %1, CAST(? AS INTEGER), "
                               "CAST(? AS INTEGER) FROM tbl_temp WHERE %2")
                    .arg(kCopiedColumns, open),
                {u.quantity, r.targetTischNr, u.lineId, r.sourceBonNr, u.quantity}, &copied))
        return false;
    int reduced = 0;
    if (copied == 1 && !w.exec(QStringLiteral("UPDATE tbl_temp SET tpProdVol = tpProdVol - ? WHERE ") + open,
                               {u.quantity, u.lineId, r.sourceBonNr, u.quantity}, &reduced))
        return false;
    if (copied != 1 || reduced != 1) {
        w.error = lineChangedText(w, r, u.lineId);
        return false;
    }
    const QVariant left =
        sql::scalar(w.db, QStringLiteral("SELECT tpProdVol FROM tbl_temp WHERE ID = ? AND tpBonID = ?"),
                    {u.lineId, r.sourceBonNr}, &w.error);
    if (!left.isValid()) return false;
    // An emptied line goes at once, so that a further unit of it finds
    // nothing to take.
    if (left.isNull() || left.toDouble() <= 0)
        return w.exec(QStringLiteral("DELETE FROM tbl_temp WHERE tpBonID = ? AND (ID = ? OR tpKeyID = ?)"),
                      {r.sourceBonNr, u.lineId, u.lineId});
    return true;
}

// The move's one transaction.  Both orders are locked first (by ascending
// number, as every terminal locks them), then tbl_tische for the target's
// opening, then the lines.  The source's table row goes in it when its last
// line left.
LineMoveResult writeMove(const TischContext& ctx, const LineMoveRequest& r) {
    LineMoveResult result;
    Writer w{ctx.db, {}};
    OrderTableRemoval removal(ctx.db);
    sql::WriteTransaction tx(ctx.db);
    auto fail = [&](const QString& text) {
        tx.rollback();
        result.status = LineMoveResult::Failed;
        result.error = text;
        return result;
    };
    if (!tx.isActive()) return fail(tx.error());
    if (!lockOrders(ctx.db, {r.sourceBonNr, r.targetTischNr}, &w.error, true)) return fail(w.error);
    if (!unitsStillOpen(w, r)) return fail(w.error);
    if (!openTargetOrder(w, r)) return fail(w.error);
    QVariantList handled;
    for (const MovedUnit& u : r.units) {
        if (!moveUnit(w, r, u)) return fail(w.error);
        if (!handled.contains(u.lineId)) handled << u.lineId;
    }
    QStringList marks;
    for (int i = 0; i < handled.size(); ++i)
        marks << QStringLiteral("?");
    if (!w.exec(QStringLiteral("DELETE FROM tbl_temp WHERE tpBonID = ? AND tpProdVol <= 0 AND ID IN (%1)")
                    .arg(marks.join(QStringLiteral(", "))),
                QVariantList{r.sourceBonNr} + handled))
        return fail(w.error);
    if (!removal.removeOrderTableWhenEmpty(r.sourceBonNr, &result.sourceEmpty, &w.error))
        return fail(w.error);
    if (!tx.commit()) return fail(tx.error());
    result.status = LineMoveResult::Moved;
    return result;
}

} // namespace

QList<MovedUnit> markedUnits(const SplittGrid& grid) {
    QList<MovedUnit> units;
    for (int row = 0; row < grid.rowCount(); ++row) {
        if (!grid.isMarked(row)) continue;
        bool ok = false;
        const qint64 id = grid.cell(row, splitgrid::Id).toLongLong(&ok);
        if (!ok) continue;
        // A free text shows no quantity and moves with 0.
        int quantity = 0;
        if (const auto q = parseNumber(grid.cell(row, splitgrid::Anzahl))) quantity = vbCInt(*q).value_or(0);
        units << MovedUnit{id, quantity};
    }
    return units;
}

LineMoveResult moveLinesToTisch(const TischContext& ctx, const LineMoveRequest& r) {
    LineMoveResult result;
    if (r.targetTischNr <= 0) {
        result.status = LineMoveResult::NoTarget;
        return result;
    }
    if (r.units.isEmpty()) {
        result.status = LineMoveResult::NothingMarked;
        return result;
    }

    const LineMoveResult stored = sql::retryOnConflict([&] { return writeMove(ctx, r); },
                                                       [](const LineMoveResult& m) { return m.error; });
    if (stored.status != LineMoveResult::Moved) return stored;
    result.sourceEmpty = stored.sourceEmpty;
    result.status = LineMoveResult::Moved;

    writeJournal(QStringLiteral("Bestellung umsetzen"));
    if (ctx.isNetworked() && ctx.sendTerminalMessage) {
        ctx.sendTerminalMessage(termmsg::linesMoved(r.sourceTischNr));
        ctx.sendTerminalMessage(termmsg::linesMoved(r.targetTischNr));
    }
    if (ctx.kassenStatus == 1 && ctx.writeOpenTablesSnapshot) ctx.writeOpenTablesSnapshot();
    return result;
}

void writeMoveDialogBonNr(const QSqlDatabase& db, qint64 bonNr) {
    sql::exec(db, QStringLiteral("UPDATE tbl_BonNr_temp SET tpBonNr = ?"), {bonNr});
}

bool OrderSplittSession::load(const QSqlDatabase& db, qint64 bonNr, double kRabatt, QString* error) {
    const bool ok = grid.load(db, bonNr, false, kRabatt, error);
    // The grid starts on its first row below the header.
    currentRow = grid.rowCount() > 0 ? 0 : -1;
    return ok;
}

void OrderSplittSession::pressRow(int row, int col) {
    if (row < 0 || row >= grid.rowCount()) return;
    currentRow = row;
    if (col == splitgrid::Mark) grid.toggleLineMark(row);
}

void OrderSplittSession::keyToggle(int row) {
    if (row < 0 || row >= grid.rowCount()) return;
    currentRow = row;
    // Sub rows stay unmarked: they carry no line of their own.
    grid.toggleLineMark(row);
}

void OrderSplittSession::selectAll() {
    grid.setAllMarked(!allSelected);
    allSelected = !allSelected;
}

void OrderSplittSession::sortBy(int col) {
    grid.sortSplittGrid(col);
    currentRow = -1;
}

OrderSplittSession::Check OrderSplittSession::check(qint64 targetTischNr) const {
    if (targetTischNr <= 0) return Check::NoTarget;
    if (currentRow < 0) return Check::HeaderRow;
    if (grid.markedCount() == 0) return Check::NothingMarked;
    return Check::Ready;
}

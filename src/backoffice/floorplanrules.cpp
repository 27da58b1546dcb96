/*
 * Writes levels and their tables to the database and computes the plan's geometry without touching
 * a widget. New rows are inserted with a public number of 0 and then given their own key as
 * number, both in one transaction. Table rows point to their level through E_ID, which holds the
 * level's E_OID. The geometry functions take and return plain values, so a dragged, resized or
 * series-built table reaches the database only when the caller hands it to saveTische.
 */
#include "backoffice/floorplanrules.h"

#include "core/convert.h"
#include "core/sqldialect.h"

#include <QSqlQuery>
#include <QVariant>
#include <cmath>

namespace {

// A text column of a level: "" rather than NULL when nothing was chosen
// (no picture, no font), as the other programs reading the plan expect.
QString levelText(const QString& text) {
    // Qt binds a null QString as SQL NULL, while an empty one that is not null is stored as "".
    return text.isNull() ? QStringLiteral("") : text;
}

// The order must match the first eight columns of the three statements that use it, in
// insertEbene, updateEbene and saveTische. Each caller appends its remaining values behind these.
QVariantList detailValues(const EbeneDetails& d) {
    return {levelText(d.name), levelText(d.farbe),    levelText(d.bild), d.taxMode, d.mode,
            levelText(d.text), levelText(d.personal), d.bildMode};
}

// A count typed into a series field: a whole number by the rule of every
// typed number ("1.000" is ambiguous), else nullopt.
std::optional<int> wholeNumber(const QString& text) {
    // Negative numbers are let through on purpose of the caller's own test: buildSeries asks for
    // at least 1 in columns and rows and at least 0 in the spacing.
    const auto n = parseTypedWholeNumber(text, -100000, 100000);
    if (!n) return std::nullopt;
    return int(*n);
}

// Inserts one row and gives its key: RETURNING on a server, the driver's
// last id on the embedded file (the key columns here are not named ID).
bool insertKeyed(const QSqlDatabase& db, const QString& statement, const QVariantList& values, QVariant* id,
                 QString* error, const QString& keyColumn) {
    // The RETURNING clause below is appended to the statement text, so a statement passed here
    // must end with its VALUES list.
    if (sql::backend(db) != sql::Backend::PostgreSQL) return sql::insertRow(db, statement, values, id, error);
    QSqlQuery q(db);
    if (!sql::run(q, statement + QStringLiteral(" RETURNING ") + keyColumn, values, error)) return false;
    *id = q.next() ? q.value(0) : QVariant();
    // Success with an invalid id is possible when no row came back. Both callers check for that
    // and look the key up themselves.
    return true;
}

} // namespace

// --- Levels -------------------------------------------------------------------

int CountEbenen(const QSqlDatabase& db) {
    QString error;
    const QVariant v =
        sql::scalar(db, QStringLiteral("SELECT COUNT(E_OID) AS CountEbene FROM TBL_TISCH_EBENE"), {}, &error);
    // The error text decides, so an empty table gives 0 and a failed query gives -1.
    return error.isEmpty() ? v.toInt() : -1;
}

qint64 getMaxEbeneID(const QSqlDatabase& db) {
    // MAX over an empty table is NULL, which converts to 0.
    return sql::scalar(db, QStringLiteral("SELECT MAX(E_OID) AS EBENEID FROM TBL_TISCH_EBENE")).toLongLong();
}

// The key is known only after the insert, so the row starts with E_OID 0 and a second statement
// copies the key: a row that gets E_ID 7 ends with E_OID 7. The transaction keeps other
// connections from seeing the row in between.
std::optional<qint64> insertEbene(const QSqlDatabase& db, const EbeneDetails& d, int sort, QString* error) {
    sql::WriteTransaction tx(db);
    if (!tx.isActive()) {
        if (error) *error = tx.error();
        return std::nullopt;
    }
    QVariant id;
    if (!insertKeyed(
            db,
            QStringLiteral("INSERT INTO TBL_TISCH_EBENE (E_NAME, E_FARBE, E_BILD, E_TAXMODE, E_MODE, "
                           "E_TEXT, E_PERSONAL, E_BILDMODE, E_SORT, E_WIDTH, E_HEIGHT, E_OID) "
                           "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0)"),
            detailValues(d) + QVariantList{sort, d.width, d.height}, &id, error, QStringLiteral("E_ID")))
        return std::nullopt;
    // The new row's public id is its own key; rows of other terminals are not touched.
    if (!id.isValid())
        id = sql::scalar(db, QStringLiteral("SELECT MAX(E_ID) FROM TBL_TISCH_EBENE WHERE E_OID = 0"));
    if (!sql::exec(db, QStringLiteral("UPDATE TBL_TISCH_EBENE SET E_OID = E_ID WHERE E_ID = ?"), {id}, error))
        return std::nullopt;
    if (!tx.commit()) {
        if (error) *error = tx.error();
        return std::nullopt;
    }
    return id.toLongLong();
}

bool updateEbene(const QSqlDatabase& db, qint64 oid, const EbeneDetails& d, QString* error) {
    int rows = 0;
    if (!sql::exec(
            db,
            QStringLiteral("UPDATE TBL_TISCH_EBENE SET E_NAME = ?, E_FARBE = ?, E_BILD = ?, E_TAXMODE = ?, "
                           "E_MODE = ?, E_TEXT = ?, E_PERSONAL = ?, E_BILDMODE = ?, E_WIDTH = ?, "
                           "E_HEIGHT = ? WHERE E_OID = ?"),
            detailValues(d) + QVariantList{d.width, d.height, oid}, error, &rows))
        return false;
    // An UPDATE that matches nothing is no database error, so the row count has to reveal a level
    // deleted in the meantime.
    if (rows == 0 && error) *error = QStringLiteral("Die Ebene gibt es nicht mehr.");
    return rows > 0;
}

// Both deletes share one transaction, so a level cannot vanish while its tables stay behind. A
// level that is already gone still counts as success, because the row count is not looked at.
bool deleteEbene(const QSqlDatabase& db, qint64 oid, QString* error) {
    sql::WriteTransaction tx(db);
    if (!tx.isActive()) {
        if (error) *error = tx.error();
        return false;
    }
    if (!sql::exec(db, QStringLiteral("DELETE FROM TBL_TISCH_EBENE WHERE E_OID = ?"), {oid}, error) ||
        !sql::exec(db, QStringLiteral("DELETE FROM TBL_EBENE_DETAILS WHERE E_ID = ?"), {oid}, error))
        return false;
    if (!tx.commit()) {
        if (error) *error = tx.error();
        return false;
    }
    return true;
}

bool renumberEbeneSort(const QSqlDatabase& db, const QList<qint64>& oids) {
    bool ok = true;
    // One failure does not stop the loop: the exec stands left of `&& ok` and therefore runs for
    // each level. The result is false once one of them failed.
    for (int i = 0; i < oids.size(); ++i)
        ok = sql::exec(db, QStringLiteral("UPDATE TBL_TISCH_EBENE SET E_SORT = ? WHERE E_OID = ?"),
                       {i, oids[i]}) &&
             ok;
    return ok;
}

// Writes list positions, not the stored E_SORT values. With oids 5, 8, 9, k = 0 and step = 1,
// level 8 gets 0 and level 5 gets 1. The other levels are not written, so their E_SORT must
// already equal their list positions.
bool moveEbene(const QSqlDatabase& db, const QList<qint64>& oids, int k, int step) {
    const int other = k + step;
    if (k < 0 || k >= oids.size() || other < 0 || other >= oids.size()) return false;
    const QString update = QStringLiteral("UPDATE TBL_TISCH_EBENE SET E_SORT = ? WHERE E_OID = ?");
    const bool first = sql::exec(db, update, {k, oids[other]});
    const bool second = sql::exec(db, update, {other, oids[k]});
    return first && second;
}

int TischRowExists(const QSqlDatabase& db, qint64 ebeneId, const QString& tischNr) {
    if (tischNr.trimmed().isEmpty()) return 0;
    const QVariant n = sql::scalar(
        db, QStringLiteral("SELECT COUNT(*) FROM TBL_EBENE_DETAILS WHERE E_ID = ? AND ED_OID = ?"),
        {ebeneId, tischNr.trimmed().toLongLong()});
    return n.toLongLong() > 0 ? -1 : 0;
}

// --- Plan save ------------------------------------------------------------------

bool hasUnnamedVisibleTisch(const QList<PlanTisch>& tables) {
    // Hidden tables may be unnamed, since their rows are deleted and not written.
    for (const PlanTisch& t : tables)
        if (t.visible && t.name.isEmpty()) return true;
    return false;
}

// There is no transaction around the whole save: each table stands alone, so one failure leaves
// the others stored and is reported in failedTables. `tables` is replaced only at the end, which
// keeps the indices in `removed` valid for the list as the caller passed it.
PlanSaveResult saveTische(const QSqlDatabase& db, qint64 ebeneId, const EbeneDetails& level, int sort,
                          QList<PlanTisch>& tables) {
    PlanSaveResult result;
    int rows = 0;
    if (!sql::exec(
            db,
            QStringLiteral("UPDATE TBL_TISCH_EBENE SET E_NAME = ?, E_FARBE = ?, E_BILD = ?, E_TAXMODE = ?, "
                           "E_MODE = ?, E_TEXT = ?, E_PERSONAL = ?, E_BILDMODE = ?, E_SORT = ? "
                           "WHERE E_OID = ?"),
            detailValues(level) + QVariantList{sort, ebeneId}, &result.error, &rows))
        return result;
    if (rows == 0) {
        result.error = QStringLiteral("Die Ebene gibt es nicht mehr.");
        return result;
    }
    result.levelWritten = true;

    // An unnamed table is reported by its place. Later failures add their names but do not replace
    // the first reason.
    const auto failed = [&](const PlanTisch& t, const QString& reason) {
        result.failedTables.append(t.name.isEmpty() ? ebeneGeometryText(t.rect) : t.name);
        if (result.error.isEmpty()) result.error = reason;
    };
    QList<PlanTisch> kept;
    for (int i = 0; i < tables.size(); ++i) {
        // A reference, so that the number assigned below also lands in the copy appended to
        // `kept`.
        PlanTisch& t = tables[i];
        QString error;
        if (!t.visible) {
            // A table with number 0 was never stored; deleting it needs no statement and it simply
            // leaves the list.
            if (t.tischNr != 0 &&
                !sql::exec(db, QStringLiteral("DELETE FROM TBL_EBENE_DETAILS WHERE E_ID = ? AND ED_OID = ?"),
                           {ebeneId, t.tischNr}, &error)) {
                failed(t, error);
                kept.append(t); // tried again at the next save
            } else {
                result.removed.append(i);
            }
            continue;
        }
        const QString geometry = ebeneGeometryText(t.rect);
        // A numbered table whose row has disappeared falls through to the insert and comes back
        // under a new number.
        if (t.tischNr != 0 && TischRowExists(db, ebeneId, QString::number(t.tischNr))) {
            if (!sql::exec(db,
                           QStringLiteral("UPDATE TBL_EBENE_DETAILS SET E_ID = ?, ED_TEXT = ?, ED_NAME = ?, "
                                          "ED_FARBE = ? WHERE E_ID = ? AND ED_OID = ?"),
                           {ebeneId, geometry, t.name, t.colour, ebeneId, t.tischNr}, &error))
                failed(t, error);
            // Kept even when the update failed, so the next save writes it again.
            kept.append(t);
            continue;
        }
        // Declared outside the condition because tx.error() is needed in the failure branch.
        sql::WriteTransaction tx(db);
        QVariant id;
        const bool inserted =
            tx.isActive() &&
            insertKeyed(
                db,
                QStringLiteral("INSERT INTO TBL_EBENE_DETAILS (E_ID, ED_TEXT, ED_NAME, ED_FARBE, ED_OID) "
                               "VALUES (?, ?, ?, ?, 0)"),
                {ebeneId, geometry, t.name, t.colour}, &id, &error, QStringLiteral("ED_ID"));
        if (inserted && !id.isValid())
            id = sql::scalar(db, QStringLiteral("SELECT MAX(ED_ID) FROM TBL_EBENE_DETAILS WHERE ED_OID = 0"));
        // Only the new row gets its number: rows that came from elsewhere keep theirs.
        if (inserted &&
            sql::exec(db, QStringLiteral("UPDATE TBL_EBENE_DETAILS SET ED_OID = ED_ID WHERE ED_ID = ?"), {id},
                      &error) &&
            tx.commit()) {
            // Set only after the commit. A new table that failed keeps 0 and is inserted again at
            // the next save.
            t.tischNr = id.toLongLong();
        } else {
            // An empty statement error means that starting or committing the transaction failed,
            // so its own text is used.
            failed(t, error.isEmpty() ? tx.error() : error);
        }
        kept.append(t);
    }
    tables = kept;
    return result;
}

// --- Geometry -------------------------------------------------------------------

QSizeF planAreaSize(int screenMode, const QSizeF& page, int pageWidthPx, int screenWidthPx) {
    // Scales the margins with the screen in automatic mode only. A 1920 pixel screen gives 1.875,
    // so a page of 28800 x 16200 twips and 1920 pixels yields 28800 - 1510 - 3796.875 = 23493.125
    // wide and 16200 - 1080 - 450 = 14670 high.
    double c = screenWidthPx > 1024 ? screenWidthPx / 1024.0 : 1;
    double w = 0;
    double h = 0;
    // The fixed modes ignore the page and the screen. Mode 1 always ends at 8555 x 7830, mode 2 at
    // 11905 x 10330.
    if (screenMode == 1) {
        c = 1;
        w = 10580;
        h = 8070;
    } else if (screenMode == 2) {
        c = 1;
        w = 13930;
        h = 10570;
    } else {
        h = page.height() - 1080;
        w = page.width() - (pageWidthPx <= 1280 ? 1480 : 1510);
    }
    return QSizeF(qMax(0.0, w - 2025 * c), qMax(0.0, h - 240 * c));
}

int getFreeTischIndex(int count) {
    // Counts 0 and 1 both give 1, 200 gives 200 and 201 gives 0.
    const int index = qMax(1, count);
    return index <= kMaxTischIndex ? index : 0;
}

// `t` must be the rectangle at the moment of the press, because the whole way since then is added
// to it on each call.
QRectF dragTisch(const QRectF& t, const QPointF& press, const QPointF& now, const QSizeF& plan) {
    double left = std::round(t.left() + (now.x() - press.x()));
    double top = std::round(t.top() + (now.y() - press.y()));
    // The minimum is taken first and the maximum last, so a table wider than the plan lands at 0
    // and not at a negative place. A table 1455 wide in a plan of 8555 stops at 7100.
    left = qMax(0.0, qMin(left, plan.width() - t.width()));
    top = qMax(0.0, qMin(top, plan.height() - t.height()));
    return QRectF(left, top, t.width(), t.height());
}

// Shrinking stops at the minimum, so 160 becomes 150 and not 145. An unknown direction returns the
// table unchanged.
QRectF resizeTisch(const QRectF& t, int direction) {
    QRectF r = t;
    switch (direction) {
    case 1:
        r.setHeight(qMax(kMinTischSize, t.height() - 15));
        break;
    case 2:
        r.setWidth(t.width() + 15);
        break;
    case 3:
        r.setHeight(t.height() + 15);
        break;
    case 4:
        r.setWidth(qMax(kMinTischSize, t.width() - 15));
        break;
    default:
        break;
    }
    return r;
}

// The handles lie outside the table with a gap of `p`, so coordinates can be negative. For a table
// of 1455 x 975 at 0,0, handles of 90 x 90 and p = 15, left is -105, right is 1470 and middleX is
// 682.5.
QList<QPointF> sizeHandlePlaces(const QRectF& t, const QSizeF& h, double p) {
    const double left = t.left() - p - h.width();
    const double right = t.left() + t.width() + p;
    const double middleX = t.left() + (t.width() - h.width()) / 2;
    const double top = t.top() - p - h.height();
    const double middleY = t.top() + (t.height() - h.height()) / 2;
    const double bottom = t.top() + t.height() + p;
    return {{left, top},      {left, middleY}, {left, bottom}, {right, top},
            {right, middleY}, {right, bottom}, {middleX, top}, {middleX, bottom}};
}

SeriesResult buildSeries(const SeriesInput& in, const QSizeF& plan, qint64 colour) {
    SeriesResult r;
    const auto cols = wholeNumber(in.columns);
    const auto rows = wholeNumber(in.rows);
    // The three flags are set before the first return, so several wrong fields can be marked at
    // once.
    r.columnsBad = !cols || *cols < 1;
    r.rowsBad = !rows || *rows < 1;
    const auto spacing = in.spacing.trimmed().isEmpty() ? std::optional<int>(45) : wholeNumber(in.spacing);
    r.spacingBad = !spacing || *spacing < 0;
    if (r.columnsBad || r.rowsBad || r.spacingBad) return r;
    // Multiplied as qint64, because two large typed counts would overflow an int before the limit
    // is checked.
    if (qint64(*cols) * *rows > kMaxTischIndex) {
        r.columnsBad = r.rowsBad = true;
        return r;
    }
    const double d = *spacing;
    // The first cell starts at `d`, and 1.3 times the spacing stays free at the far edge. For a
    // plan 8555 wide, 4 columns and spacing 45, the cell is (8555 - 58.5) / 4 - 45, rounded to
    // 2079; the last one ends at 8496.
    const double e = 1.3 * d;
    const double w = vbRound((plan.width() - e) / *cols - d);
    const double h = vbRound((plan.height() - e) / *rows - d);
    if (w < 1 || h < 1) {
        // No room for cells of that many columns or rows.
        r.columnsBad = w < 1;
        r.rowsBad = h < 1;
        return r;
    }
    // Fills row by row. With 4 columns, i = 5 is the second column of the second row and its name
    // ends in 6. tischNr stays 0, so saveTische inserts these tables as new.
    for (int i = 0; i < *cols * *rows; ++i) {
        PlanTisch t;
        t.rect = QRectF(d + (d + w) * (i % *cols), d + (d + h) * (i / *cols), w, h);
        t.name = in.name + QLatin1Char(' ') + QString::number(i + 1);
        t.colour = colour;
        r.tables.append(t);
    }
    return r;
}

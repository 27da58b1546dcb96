#pragma once

// Rules of the floor-plan editor (of_frmTischEbene): the writes of level and
// table rows, the order of the levels, and the geometry of the plan area
// (its size, new tables, series, dragging, sizing, the handles).  Geometry
// is kept in twips as model values and only turned into pixels to place a
// widget.  The reading of rows and the text forms live in pos/floorlevels.h.

#include "pos/floorlevels.h"

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QSqlDatabase>
#include <QString>
#include <optional>

// --- Levels -----------------------------------------------------------------

// What a level save writes (the level details and the values the page holds).
struct EbeneDetails {
    QString name;
    int taxMode = 0;  // ComboTModus
    int mode = 0;     // ComboTStart
    QString farbe;    // "" with a picture on the level save
    QString bild;     // picture path
    int bildMode = 0; // CheckBild
    QString text;     // level font spec
    QString personal; // level staff list
    double width = 0; // plan area size at the save
    double height = 0;
};

// Number of level rows; -1 on a database error.
int CountEbenen(const QSqlDatabase& db);
// Largest E_OID, 0 for none or on an error.
qint64 getMaxEbeneID(const QSqlDatabase& db);

// Appends a level with E_SORT = `sort` and E_OID = its own E_ID; the new
// level id, or nullopt (the reason in `error`).
std::optional<qint64> insertEbene(const QSqlDatabase& db, const EbeneDetails& d, int sort, QString* error);
// Updates the level's details, E_WIDTH and E_HEIGHT included; E_SORT stays.
// false when the row could not be written or no longer exists.
bool updateEbene(const QSqlDatabase& db, qint64 oid, const EbeneDetails& d, QString* error);
// Deletes the level and all its tables (open orders and bills naming it stay).
bool deleteEbene(const QSqlDatabase& db, qint64 oid, QString* error);
// Sets E_SORT of each level to its place in `oidsInButtonOrder`.
bool renumberEbeneSort(const QSqlDatabase& db, const QList<qint64>& oidsInButtonOrder);
// Moves the level at button index k one place down (+1) or up (-1): the two
// levels swap their E_SORT.  false when there is no such neighbour.
bool moveEbene(const QSqlDatabase& db, const QList<qint64>& oidsInButtonOrder, int k, int step);
// -1 when the level has a table row with that number, else 0 (also for "").
int TischRowExists(const QSqlDatabase& db, qint64 ebeneId, const QString& tischNr);

// --- Plan save --------------------------------------------------------------

// One table button of the plan area.
struct PlanTisch {
    qint64 tischNr = 0; // ED_OID; 0 for a table not saved yet
    QRectF rect;        // twips: left, top, width, height
    QString name;
    qint64 colour = 12632256;
    bool visible = true; // false: deleted on the plan, its row goes at the save
};

// True when a visible table has no caption (the plan save is refused).
bool hasUnnamedVisibleTisch(const QList<PlanTisch>& tables);

struct PlanSaveResult {
    bool levelWritten = false;
    QStringList failedTables; // names (or places) of tables that could not be written
    QString error;            // the first database reason
    QList<int> removed;       // indices (before the save) of deleted tables that left the list
    bool ok() const { return levelWritten && failedTables.isEmpty(); }
};

// The plan save of one level: the level row (without E_WIDTH/E_HEIGHT; E_SORT
// = `sort`; E_FARBE = the colour button's colour), then every table in
// order: a hidden one's row deleted, a visible one updated when its row
// exists, else appended with ED_OID = ED_ID.  A new table's number is
// written back into `tables`, and deleted tables leave the list, so a second
// save without reloading stores nothing twice.  When the level row cannot be
// written nothing else is.
PlanSaveResult saveTische(const QSqlDatabase& db, qint64 ebeneId, const EbeneDetails& level, int sort,
                          QList<PlanTisch>& tables);

// --- Plan area geometry -------------------------------------------------------

// The plan area for a screen mode (PROGRAMM/screenresolution: 0 automatic,
// 1 800 x 600, 2 1024 x 768), the page size in twips and the screen width in
// pixels.
QSizeF planAreaSize(int screenMode, const QSizeF& pageTwips, int pageWidthPx, int screenWidthPx);

// The new single table: 1455 x 975 at 0,0.
inline constexpr double kNewTischWidth = 1455;
inline constexpr double kNewTischHeight = 975;
// Single tables take the indices 1 to 200.
inline constexpr int kMaxTischIndex = 200;
// The smallest width and height the arrows leave a table.
inline constexpr double kMinTischSize = 150;
// The index for a new single table among `count` buttons (deleted ones keep
// their index until the save); 0 when all of 1..200 are taken.
int getFreeTischIndex(int count);

// A dragged table: moved by the mouse's way since the press, in whole
// twips, kept inside the plan.
QRectF dragTisch(const QRectF& table, const QPointF& pressTwips, const QPointF& nowTwips, const QSizeF& plan);

// One arrow step: 1 height − 15, 2 width + 15, 3 height + 15, 4 width − 15;
// the top-left corner stays, never below kMinTischSize.
QRectF resizeTisch(const QRectF& table, int direction);

// The eight handles (top-left corners, twips) around a table: 0 top-left,
// 1 middle-left, 2 bottom-left, 3 top-right, 4 middle-right, 5 bottom-right,
// 6 top-middle, 7 bottom-middle; `pixel` is one pixel in twips.
QList<QPointF> sizeHandlePlaces(const QRectF& table, const QSizeF& handle, double pixel);

// A series of tables: columns, rows and spacing as typed.
struct SeriesInput {
    QString columns;
    QString rows;
    QString spacing; // "" for 45
    QString name;
};
struct SeriesResult {
    bool columnsBad = false; // mark the field
    bool rowsBad = false;
    bool spacingBad = false;
    QList<PlanTisch> tables; // empty when not built
};
// Columns and rows must be whole numbers above 0 (at most 200 tables in
// all); the spacing a whole number of 0 or more.  Cells fill the plan.
SeriesResult buildSeries(const SeriesInput& in, const QSizeF& plan, qint64 colour);

#pragma once

// Floor levels of the table plan: the level rows (TBL_TISCH_EBENE) and the
// tables placed on them (TBL_EBENE_DETAILS), as the floor-plan editor of the
// back office writes them and the POS screen draws them.  The text forms of
// the rows (table geometry, level font, staff list), who may use a level,
// the scaling of a designed plan into the screen's frame and the holder rule
// of a level table live here once, for both sides.
//
// Units: places and sizes are twips of the plan as it was designed; colours
// are stored colour numbers (red in the low byte).

#include "pos/tableplan.h"

#include <QFont>
#include <QList>
#include <QMap>
#include <QRectF>
#include <QSizeF>
#include <QSqlDatabase>
#include <QString>
#include <functional>
#include <optional>

// The separator of the geometry and font texts.
inline constexpr const char* kEbeneFieldSeparator = "|#|";

// One TBL_TISCH_EBENE row.
struct EbeneRow {
    qint64 eId = 0;    // E_ID, the row key
    qint64 oid = 0;    // E_OID, the level id everything else names
    QString name;      // E_NAME
    int sort = 0;      // E_SORT
    int taxMode = 0;   // E_TAXMODE: 0 in house, 1 takeaway
    int mode = 0;      // E_MODE: 0 food screen, 1 drinks screen
    QString farbe;     // E_FARBE as text, "" for none
    QString bild;      // E_BILD, "" for none
    int bildMode = 0;  // E_BILDMODE: 1 stretched over the plan, else own size
    QString text;      // E_TEXT: the level font spec, "" for none
    QString personal;  // E_PERSONAL: staff ids joined by ", "
    double width = 0;  // E_WIDTH: plan width when designed
    double height = 0; // E_HEIGHT
};

// One TBL_EBENE_DETAILS row.
struct EbeneTischRow {
    qint64 edId = 0;    // ED_ID, the row key
    qint64 oid = 0;     // ED_OID, the table number
    qint64 ebeneId = 0; // E_ID: the E_OID of its level
    QString geometry;   // ED_TEXT
    QString name;       // ED_NAME
    QString farbe;      // ED_FARBE as text, "" for none
};

// --- Reading ----------------------------------------------------------------

// Every level in button order (E_SORT, then E_ID); nullopt on a database
// error (its text in `error`).
std::optional<QList<EbeneRow>> readEbenen(const QSqlDatabase& db, QString* error = nullptr);
// The level whose E_OID is `oid`; nullopt when there is none or on an error.
std::optional<EbeneRow> readEbene(const QSqlDatabase& db, qint64 oid);
// The tables of a level in the order they were stored (ED_ID); nullopt on an error.
std::optional<QList<EbeneTischRow>> readEbeneTische(const QSqlDatabase& db, qint64 ebeneId,
                                                    QString* error = nullptr);
// A colour column as a number; nullopt for "" / NULL / no number.
std::optional<qint64> ebeneColour(const QString& text);

// --- Table geometry (ED_TEXT) -----------------------------------------------

// top|#|left|#|height|#|width, whole twips.
QString ebeneGeometryText(const QRectF& twips);
// The four numbers back (decimal comma or point accepted); nullopt when a
// field is missing or not a number.
std::optional<QRectF> parseEbeneGeometry(const QString& text);

// --- Level font (E_TEXT) ----------------------------------------------------

struct EbeneFont {
    QString name;
    double size = 0; // points as chosen; drawn rounded (halves to even)
    bool bold = false;
    bool italic = false;
    bool strikeout = false;
    bool underline = false;
    qint64 colour = 0;
    int pointSize() const;
};
// A truth value of a stored font text.  Written as "True" / "False"; read from those,
// the German words "Wahr" / "Falsch" (any case) and numbers (0 false, any
// other true).  nullopt for anything else.
std::optional<bool> parseEbeneTruth(const QString& text);
QString ebeneTruthText(bool value);
// The seven fields joined by "|#|"; the size with a decimal comma when it
// is not whole.
QString ebeneFontSpec(const EbeneFont& font);
// nullopt for an empty spec and for one that is not complete (fewer than
// seven fields, a size or colour that is no number, a truth value not
// understood): such a level draws its tables in the font they have.
std::optional<EbeneFont> parseEbeneFont(const QString& spec);
// `base` with the stored font's name, size and flags.
QFont applyEbeneFont(const QFont& base, const EbeneFont& font);
// The stored font of a chosen font and text colour.
EbeneFont ebeneFontOf(const QFont& font, qint64 colour);

// --- Staff access (E_PERSONAL) ----------------------------------------------

// The list split at "," with each part trimmed; empty parts dropped.
QStringList ebenePersonalParts(const QString& list);
// The ids joined by ", " in the given order; "" for none.
QString joinEbenePersonal(const QList<qint64>& ids);
// True when `staffId` is one of the list's ids (a whole part, never a
// substring: "11, 12" does not name staff member 1).
bool ebeneOffersStaff(const QString& list, qint64 staffId);
// The levels a staff member may use, in button order; errors give none.
QList<EbeneRow> ebenenForStaff(const QSqlDatabase& db, qint64 staffId);

// --- Scaling ----------------------------------------------------------------

struct EbeneScale {
    double x = 1;
    double y = 1;
};
// The frame's size over the designed size, per axis; 1 where the designed
// size is not positive or the factor would be 0.
EbeneScale ebeneScale(const QSizeF& frameTwips, double designedWidth, double designedHeight);
QRectF scaleEbeneRect(const QRectF& designed, const EbeneScale& scale);

// --- Holder rule ------------------------------------------------------------

// Who holds a level table: the first tbl_tische row of that level and table
// (reservations included), 0 / 0 for none.
struct EbeneHolder {
    int kassenID = 0;
    qint64 personalID = 0;
};
// The holders of every table of a level in one statement; nullopt on an error.
std::optional<QMap<qint64, EbeneHolder>> readEbeneHolders(const QSqlDatabase& db, qint64 ebeneId);
// PersonalID of the first tbl_tische row of that level and table; 0 when none.
qint64 getTischPersonalID(const QSqlDatabase& db, const QString& ebeneID, qint64 tischNr);

struct EbeneTischState {
    std::optional<qint64> colour; // nullopt: the table keeps its own colour
    QString caption;              // the table name, CR LF and who holds it when held
    bool enabled = true;
    bool hand = false; // the hand pointer
};
// The holder rule, first match wins: another terminal, a waiter of this
// terminal, this terminal without waiter, free.  `otherKasseColour` is
// GLOBAL/TColorOtherUser; `waiterColour` gives a waiter's table colour
// (getTischColor; nullopt keeps the table's colour) and `waiterName` the
// user name (both asked only for a table held on this terminal).
EbeneTischState ebeneTischState(const QString& caption, const EbeneHolder& holder, const TischContext& ctx,
                                qint64 otherKasseColour,
                                const std::function<std::optional<qint64>(qint64)>& waiterColour,
                                const std::function<QString(qint64)>& waiterName);

// --- Level buttons of the POS -----------------------------------------------

// Button k of n level buttons in a column of the given size (twips): left
// 120, width = column width − 240, height the smaller of that width and
// (column height − 150) / n − 120, stacked 120 apart from top 120.
QRectF ebeneButtonRect(int k, int n, const QSizeF& columnTwips);

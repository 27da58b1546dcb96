/*
 * Reads floor levels, their tables and the tables' holders with SELECTs, and converts the texts
 * stored for geometry, font, colour and staff into values, for the first two also back. Readers of
 * rows take NULL or an unreadable number as 0, while the parsers give nullopt, so that a caller
 * can tell a bad text from a real value. For the screen, the scale fits a level's rectangles to
 * its frame, and ebeneTischState turns a table's holder and the terminal's context into caption,
 * colour and what the operator may do.
 */
#include "pos/floorlevels.h"

#include "core/convert.h"
#include "core/sqldialect.h"

#include <QRegularExpression>
#include <QSqlQuery>
#include <QVariant>
#include <cmath>

namespace {

const QString kSep = QString::fromLatin1(kEbeneFieldSeparator);
const QString kCrLf = QStringLiteral("\r\n");

QString textOf(const QVariant& v) {
    return v.isNull() ? QString() : v.toString();
}

// Reads the value as text first, so a number kept in a text column works too. A fraction is
// rounded, halves away from zero: 2.5 gives 3.
qint64 numberOf(const QVariant& v) {
    if (v.isNull()) return 0;
    const auto n = parseNumber(v.toString());
    return n ? qint64(std::llround(*n)) : 0;
}

double realOf(const QVariant& v) {
    if (v.isNull()) return 0;
    return parseNumber(v.toString()).value_or(0);
}

// ebeneFrom reads these columns by position, 0 to 12; a change here has to be made there as well.
const char* const kEbeneColumns =
    "E_ID, E_OID, E_NAME, E_SORT, E_TAXMODE, E_MODE, E_FARBE, E_BILD, E_BILDMODE, "
    "E_TEXT, E_PERSONAL, E_WIDTH, E_HEIGHT";

// The query must stand on a row. The colour is trimmed and stays text, since it may be no number;
// ebeneColour decides that.
EbeneRow ebeneFrom(const QSqlQuery& q) {
    EbeneRow r;
    r.eId = numberOf(q.value(0));
    r.oid = numberOf(q.value(1));
    r.name = textOf(q.value(2));
    r.sort = int(numberOf(q.value(3)));
    r.taxMode = int(numberOf(q.value(4)));
    r.mode = int(numberOf(q.value(5)));
    r.farbe = textOf(q.value(6)).trimmed();
    r.bild = textOf(q.value(7));
    r.bildMode = int(numberOf(q.value(8)));
    r.text = textOf(q.value(9));
    r.personal = textOf(q.value(10));
    r.width = realOf(q.value(11));
    r.height = realOf(q.value(12));
    return r;
}

// A size as a stored font text writes it: whole, or with a decimal comma.
QString sizeText(double size) {
    // 9.5 is written as "9.50", loses its trailing zero and becomes "9,5"; 8.25 becomes "8,25"; 12
    // takes the whole-number way and stays "12".
    if (size == std::floor(size)) return QString::number(qint64(size));
    return QString::number(size, 'f', 2).remove(QRegularExpression(QStringLiteral("0+$"))).replace('.', ',');
}

} // namespace

// --- Reading ------------------------------------------------------------------

std::optional<QList<EbeneRow>> readEbenen(const QSqlDatabase& db, QString* error) {
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // Levels with the same E_SORT are put in order by E_ID, so the list does not change from one
    // read to the next.
    if (!sql::run(q,
                  (QStringLiteral("SELECT %1 FROM TBL_TISCH_EBENE ORDER BY ") +
                   sql::nullsSmallest(QStringLiteral("E_SORT")) + QStringLiteral(", E_ID"))
                      .arg(QLatin1String(kEbeneColumns)),
                  {}, error))
        return std::nullopt;
    QList<EbeneRow> rows;
    while (q.next())
        rows.append(ebeneFrom(q));
    return rows;
}

// Looks for E_OID, not E_ID; if several rows carry it, the lowest E_ID wins. A failed query and an
// unknown level both give nullopt.
std::optional<EbeneRow> readEbene(const QSqlDatabase& db, qint64 oid) {
    QSqlQuery q(db);
    if (!sql::run(q,
                  QStringLiteral("SELECT %1 FROM TBL_TISCH_EBENE WHERE E_OID = ? ORDER BY E_ID")
                      .arg(QLatin1String(kEbeneColumns)),
                  {oid}) ||
        !q.next())
        return std::nullopt;
    return ebeneFrom(q);
}

// `ebeneId` is compared with E_ID of the table rows. A level without tables gives an empty list, a
// failed query nullopt.
std::optional<QList<EbeneTischRow>> readEbeneTische(const QSqlDatabase& db, qint64 ebeneId, QString* error) {
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!sql::run(
            q,
            QStringLiteral("SELECT ED_ID, ED_OID, E_ID, ED_TEXT, ED_NAME, ED_FARBE FROM TBL_EBENE_DETAILS "
                           "WHERE E_ID = ? ORDER BY ED_ID"),
            {ebeneId}, error))
        return std::nullopt;
    QList<EbeneTischRow> rows;
    while (q.next()) {
        EbeneTischRow r;
        r.edId = numberOf(q.value(0));
        r.oid = numberOf(q.value(1));
        r.ebeneId = numberOf(q.value(2));
        r.geometry = textOf(q.value(3));
        r.name = textOf(q.value(4));
        r.farbe = textOf(q.value(5)).trimmed();
        rows.append(r);
    }
    return rows;
}

std::optional<qint64> ebeneColour(const QString& text) {
    const auto n = parseNumber(text.trimmed());
    // A negative number is no colour here, so the caller gets nullopt just as for text that is no
    // number.
    if (!n || *n < 0) return std::nullopt;
    return qint64(std::llround(*n));
}

// --- Geometry -------------------------------------------------------------------

QString ebeneGeometryText(const QRectF& r) {
    // Stored as top, left, height, width, not in the x, y, width, height order of QRectF: a
    // rectangle at x 10, y 20, 100 wide and 50 high gives the numbers 20, 10, 50, 100.
    const auto whole = [](double v) { return QString::number(qint64(std::llround(v))); };
    return QStringList{whole(r.top()), whole(r.left()), whole(r.height()), whole(r.width())}.join(kSep);
}

std::optional<QRectF> parseEbeneGeometry(const QString& text) {
    const QStringList f = text.split(kSep);
    // Fields after the fourth are ignored, but a text with fewer, or with one of the four
    // unreadable, gives no rectangle at all.
    if (f.size() < 4) return std::nullopt;
    double v[4];
    for (int i = 0; i < 4; ++i) {
        const auto n = parseNumber(f[i]);
        if (!n) return std::nullopt;
        v[i] = *n;
    }
    // Undoes the stored order: 20, 10, 50, 100 becomes x 10, y 20, width 100, height 50.
    return QRectF(v[1], v[0], v[3], v[2]);
}

// --- Font -----------------------------------------------------------------------

int EbeneFont::pointSize() const {
    // A size vbCInt cannot convert counts as 0, which applyEbeneFont takes as no size given.
    return vbCInt(size).value_or(0);
}

// Takes the English and German words in any case, and numbers, where anything but 0 is true, so -1
// is true. Other text, the empty one included, is left to the caller as nullopt.
std::optional<bool> parseEbeneTruth(const QString& text) {
    const QString t = text.trimmed().toLower();
    if (t == QLatin1String("true") || t == QLatin1String("wahr")) return true;
    if (t == QLatin1String("false") || t == QLatin1String("falsch")) return false;
    if (const auto n = parseNumber(t)) return *n != 0;
    return std::nullopt;
}

QString ebeneTruthText(bool value) {
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

// Strikeout comes before underline. parseEbeneFont reads the seven fields by position, so both
// must change together.
QString ebeneFontSpec(const EbeneFont& f) {
    return QStringList{f.name,
                       sizeText(f.size),
                       ebeneTruthText(f.bold),
                       ebeneTruthText(f.italic),
                       ebeneTruthText(f.strikeout),
                       ebeneTruthText(f.underline),
                       QString::number(f.colour)}
        .join(kSep);
}

std::optional<EbeneFont> parseEbeneFont(const QString& spec) {
    if (spec.trimmed().isEmpty()) return std::nullopt;
    const QStringList f = spec.split(kSep);
    if (f.size() < 7) return std::nullopt;
    EbeneFont font;
    font.name = f[0];
    const auto size = parseNumber(f[1]);
    const auto bold = parseEbeneTruth(f[2]);
    const auto italic = parseEbeneTruth(f[3]);
    const auto strike = parseEbeneTruth(f[4]);
    const auto under = parseEbeneTruth(f[5]);
    const auto colour = ebeneColour(f[6]);
    // All or nothing: one unreadable field drops the whole font, so that no half-read mixture is
    // shown.
    if (!size || !bold || !italic || !strike || !under || !colour) return std::nullopt;
    font.size = *size;
    font.bold = *bold;
    font.italic = *italic;
    font.strikeout = *strike;
    font.underline = *under;
    font.colour = *colour;
    return font;
}

// An empty name or a size not above 0 keeps that of `base`, but the four styles are overwritten,
// off as well as on. QFont has no colour, so the caller has to apply spec.colour itself.
QFont applyEbeneFont(const QFont& base, const EbeneFont& spec) {
    QFont f = base;
    if (!spec.name.isEmpty()) f.setFamily(spec.name);
    if (spec.pointSize() > 0) f.setPointSize(spec.pointSize());
    f.setBold(spec.bold);
    f.setItalic(spec.italic);
    f.setStrikeOut(spec.strikeout);
    f.setUnderline(spec.underline);
    return f;
}

EbeneFont ebeneFontOf(const QFont& font, qint64 colour) {
    EbeneFont f;
    f.name = font.family();
    // A font sized in pixels has -1 for both point sizes; the -1 is then stored, and
    // applyEbeneFont keeps the base size for it.
    f.size = font.pointSizeF() > 0 ? font.pointSizeF() : font.pointSize();
    f.bold = font.bold();
    f.italic = font.italic();
    f.strikeout = font.strikeOut();
    f.underline = font.underline();
    f.colour = colour;
    return f;
}

// --- Staff access -----------------------------------------------------------------

QStringList ebenePersonalParts(const QString& list) {
    // Blanks and empty parts drop out: " 3, ,7" gives "3" and "7".
    QStringList parts;
    for (const QString& p : list.split(QLatin1Char(','))) {
        const QString t = p.trimmed();
        if (!t.isEmpty()) parts.append(t);
    }
    return parts;
}

QString joinEbenePersonal(const QList<qint64>& ids) {
    QStringList parts;
    for (qint64 id : ids)
        parts.append(QString::number(id));
    return parts.join(QStringLiteral(", "));
}

// Compares numbers and not texts, so "07" offers the level to 7 and "17" does not. Parts that are
// no number are passed over, and an empty list offers the level to nobody.
bool ebeneOffersStaff(const QString& list, qint64 staffId) {
    for (const QString& part : ebenePersonalParts(list)) {
        bool ok = false;
        const qint64 id = part.toLongLong(&ok);
        if (ok && id == staffId) return true;
    }
    return false;
}

QList<EbeneRow> ebenenForStaff(const QSqlDatabase& db, qint64 staffId) {
    QList<EbeneRow> offered;
    // When the levels cannot be read, the result is an empty list, the same as for a waiter who is
    // offered none.
    for (const EbeneRow& r : readEbenen(db).value_or(QList<EbeneRow>()))
        if (ebeneOffersStaff(r.personal, staffId)) offered.append(r);
    return offered;
}

// --- Scaling ------------------------------------------------------------------------

EbeneScale ebeneScale(const QSizeF& frame, double designedWidth, double designedHeight) {
    EbeneScale s;
    // A frame 800 wide for a level designed 1600 wide gives 0.5. A designed size of 0 or less is
    // not divided by, and the axis keeps the default of EbeneScale.
    if (designedWidth > 0) s.x = frame.width() / designedWidth;
    if (designedHeight > 0) s.y = frame.height() / designedHeight;
    // A frame that has no size yet would give the factor 0 and shrink each table to nothing; 1
    // shows them as designed.
    if (s.x == 0) s.x = 1;
    if (s.y == 0) s.y = 1;
    return s;
}

QRectF scaleEbeneRect(const QRectF& r, const EbeneScale& s) {
    return QRectF(r.left() * s.x, r.top() * s.y, r.width() * s.x, r.height() * s.y);
}

// --- Holder rule --------------------------------------------------------------------

std::optional<QMap<qint64, EbeneHolder>> readEbeneHolders(const QSqlDatabase& db, qint64 ebeneId) {
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // ORDER BY ID is part of the rule: the loop keeps the first row of each table, so the row with
    // the lowest ID names the holder. Tables without a row are missing from the map.
    if (!sql::run(q,
                  QStringLiteral("SELECT TischNr, KassenID, PersonalID FROM tbl_tische WHERE EbeneID = ? "
                                 "ORDER BY ID"),
                  {ebeneId}))
        return std::nullopt;
    QMap<qint64, EbeneHolder> holders;
    while (q.next()) {
        const qint64 tisch = numberOf(q.value(0));
        if (holders.contains(tisch)) continue; // the first row decides
        holders.insert(tisch, EbeneHolder{int(numberOf(q.value(1))), numberOf(q.value(2))});
    }
    return holders;
}

// Follows the same first-row rule as readEbeneHolders. 0 stands for no row, a failed query and a
// row without a waiter alike. A level text that is no whole number is searched as 0.
qint64 getTischPersonalID(const QSqlDatabase& db, const QString& ebeneID, qint64 tischNr) {
    QSqlQuery q(db);
    if (!sql::run(
            q,
            QStringLiteral("SELECT PersonalID FROM tbl_tische WHERE EbeneID = ? AND TischNr = ? ORDER BY ID"),
            {ebeneID.trimmed().toLongLong(), tischNr}) ||
        !q.next())
        return 0;
    return numberOf(q.value(0));
}

// The cases are tried in order: held by another terminal, held here by a waiter, held here without
// one, free. A kassenID of 0 in the holder means that no terminal has the table.
EbeneTischState ebeneTischState(const QString& caption, const EbeneHolder& h, const TischContext& ctx,
                                qint64 otherKasseColour,
                                const std::function<std::optional<qint64>(qint64)>& waiterColour,
                                const std::function<QString(qint64)>& waiterName) {
    EbeneTischState s;
    s.caption = caption;
    if (h.kassenID != 0 && h.kassenID != ctx.kassenID) {
        s.colour = otherKasseColour;
        s.caption = caption + kCrLf + QStringLiteral(" Kasse: ") + QString::number(h.kassenID);
        // Another terminal's table can be pressed only with tischFree, and even then shows no
        // hand.
        s.enabled = ctx.tischFree;
        s.hand = false;
    } else if (h.kassenID == ctx.kassenID && h.personalID != 0) {
        // Both callbacks may be empty; the table then has no waiter colour, and the second line of
        // its caption stays blank.
        s.colour = waiterColour ? waiterColour(h.personalID) : std::nullopt;
        s.caption = caption + kCrLf + (waiterName ? waiterName(h.personalID) : QString());
        // The waiter's own table is open to them; a colleague's only with tischFree.
        s.enabled = h.personalID == ctx.operatorNumber() || ctx.tischFree;
        s.hand = s.enabled;
    } else if (h.kassenID == ctx.kassenID) {
        s.enabled = true;
        s.hand = false;
    } else {
        s.enabled = true;
        s.hand = true;
    }
    return s;
}

// --- Level buttons ------------------------------------------------------------------

QRectF ebeneButtonRect(int k, int n, const QSizeF& column) {
    // Leaves 120 at either side. The height shares out what the column has, but is never more than
    // the width, so few buttons are square. A column of 1440 by 3150 with 5 buttons gives width
    // 1200 and height 3000 / 5 - 120 = 480; button 2 starts at 120 + 600 * 2 = 1320. Without
    // buttons the square height avoids a division by zero.
    const double b = column.width() - 240;
    const double c = n <= 0 ? b : qMin(b, (column.height() - 150) / n - 120);
    return QRectF(120, 120 + (c + 120) * k, b, c);
}

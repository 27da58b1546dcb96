/*
 * Expands the stored lines of one order into grid rows that can be marked singly, one row per
 * unit, and totals them. Loading reads the order lines first, then looks up their ingredients and
 * writes each unit followed by its ingredient and side-dish rows, with a discount row last if one
 * applies. Marking and counting work on unit rows alone and tell them from the others by the kind
 * in the Plu column. Sorting reorders the same rows and remembers its column and direction between
 * calls.
 */
#include "pos/splittgrid.h"

#include "core/convert.h"
#include "core/numbertext.h"
#include "printing/receiptnumbers.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <algorithm>

namespace {

QString textOf(const QVariant& v) {
    return v.isNull() ? QString() : v.toString();
}

// Numbers of number columns as the grid shows them ("7,7", "2").
QString numberTextOf(const QVariant& v, const QString& whenNull = QString()) {
    // NULL is caught before the conversion, which would read it as 0 and hide that the column was
    // empty.
    if (v.isNull()) return whenNull;
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok ? plainNumberText(d) : v.toString();
}

// Each column exists from the start, so later writes by column index stay in range.
GridRow emptyRow() {
    return GridRow(splitgrid::Count);
}

GridRow markerRow(const QString& kind, const QString& text) {
    GridRow r = emptyRow();
    r[splitgrid::Plu] = kind;
    r[splitgrid::Name] = text;
    return r;
}

// Rows of these kinds carry an ingredient, a side dish or the discount, not a unit of the order.
bool isMarkerKind(const QString& plu) {
    return plu == QLatin1String("ZT") || plu == QLatin1String("BL") || plu == QLatin1String("KRT");
}

// The generic sort of the grid: two numbers compare as numbers, anything
// else as text.
int compareCells(const QString& a, const QString& b) {
    const auto na = parseNumber(a);
    const auto nb = parseNumber(b);
    if (na && nb) return *na < *nb ? -1 : (*na > *nb ? 1 : 0);
    return QString::compare(a, b, Qt::CaseInsensitive);
}

} // namespace

// Unusable entries are skipped without stopping the rest, and order and duplicates are kept. "12a,
// 7B,x,15" yields (a, 12) and (b, 7): x is too short and 15 does not end in a letter.
QList<IngredientCode> parseIngredientCodes(const QString& codes) {
    QList<IngredientCode> out;
    for (const QString& raw : codes.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        // A line stores each code as the id followed by its letter ("12a").
        const QString item = raw.trimmed();
        if (item.size() < 2) continue;
        const QChar letter = item.back().toLower();
        if (letter != QLatin1Char('a') && letter != QLatin1Char('b') && letter != QLatin1Char('c')) continue;
        const QString digits = item.chopped(1);
        // Checking each character rejects signed ids such as "-3a", which toLongLong alone would
        // accept.
        if (!std::all_of(digits.cbegin(), digits.cend(), [](QChar ch) { return ch.isDigit(); })) continue;
        bool ok = false;
        const qint64 id = digits.toLongLong(&ok);
        if (!ok) continue; // only whole ids ever reach the database
        out.append({letter, id});
    }
    return out;
}

// Code a puts "ohne" before the name and b puts "extra"; c leaves the name as it is.
QString ingredientRowText(QChar letter, const QString& name) {
    if (letter == QLatin1Char('a')) return QStringLiteral("ohne ") + name;
    if (letter == QLatin1Char('b')) return QStringLiteral("extra ") + name;
    return name;
}

SplittGrid::SplittGrid() : headers(defaultHeaders()) {}

// Columns without a caption here keep an empty header.
QStringList SplittGrid::defaultHeaders() {
    QStringList h(splitgrid::Count);
    h[splitgrid::Sitz] = QStringLiteral("Sitz");
    h[splitgrid::Gang] = QStringLiteral("Gang");
    h[splitgrid::Name] = QStringLiteral("Artikel");
    h[splitgrid::Anzahl] = QStringLiteral("Anz.");
    h[splitgrid::Preis] = QStringLiteral("Preis");
    return h;
}

// A bad column needs no check of its own, since value() answers it with an empty string.
QString SplittGrid::cell(int row, int col) const {
    if (row < 0 || row >= rows.size()) return QString();
    return rows.at(row).value(col);
}

// Positions outside the grid are ignored, and sumGesamt is not recalculated after a write.
void SplittGrid::setCell(int row, int col, const QString& text) {
    if (row < 0 || row >= rows.size() || col < 0 || col >= splitgrid::Count) return;
    rows[row][col] = text;
}

// The range check here lets isMarked and toggleLineMark index the row without testing it again.
bool SplittGrid::isItemRow(int row) const {
    return row >= 0 && row < rows.size() && !isMarkerKind(rows.at(row).at(splitgrid::Plu));
}

bool SplittGrid::isMarked(int row) const {
    return isItemRow(row) && rows.at(row).at(splitgrid::Mark) == kMarkedGlyph;
}

int SplittGrid::itemRowCount() const {
    int n = 0;
    for (int r = 0; r < rows.size(); ++r)
        n += isItemRow(r) ? 1 : 0;
    return n;
}

int SplittGrid::markedCount() const {
    int n = 0;
    for (int r = 0; r < rows.size(); ++r)
        n += isMarked(r) ? 1 : 0;
    return n;
}

// Replaces the rows and the total. If the query fails, it returns false with no rows and a total
// of 0, and stores the database text when error is given.
bool SplittGrid::load(const QSqlDatabase& db, qint64 bonNr, bool preMark, double kRabatt, QString* error) {
    sumGesamt = 0;
    rows.clear();

    // NULL courses and seats sort first on every backend, as they did in the
    // original database; the id keeps lines booked in the same second apart.
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral(
        "SELECT ID, tpPLU, tpSitzplatz, tpGang, tpProdName, tpProdPrice, tpProdTax, tpProdTax2, tpCatID, "
        "tpHHRabatt, tpMode, tpBestellPrint, tpBestellTalonPrint, tpProdVol, tpBeilage, tpZutaten, "
        "tpZutatenText, tpTerminalID FROM tbl_temp WHERE tpBonID = ? AND tpPLU <> 'ZT' AND tpPLU <> 'BL' "
        "ORDER BY COALESCE(tpGang, ''), COALESCE(tpSitzplatz, ''), tpDate, ID"));
    q.addBindValue(bonNr);
    if (!q.exec()) {
        if (error) *error = q.lastError().text();
        return false;
    }

    struct Line {
        GridRow unit;
        int units = 1;
        double price = 0;
        QString zutaten;
        QString beilage;
    };
    QList<Line> lines;
    while (q.next()) {
        Line l;
        GridRow& r = l.unit;
        r = emptyRow();
        // The value indexes follow the column order of the SELECT, so a column inserted in its
        // middle shifts those after it.
        const QString plu = textOf(q.value(1));
        const bool freeText = plu == QLatin1String("FRTEXT");
        l.price = q.value(5).toDouble();
        r[splitgrid::Id] = textOf(q.value(0));
        r[splitgrid::Mark] = preMark ? kMarkedGlyph : kUnmarkedGlyph;
        r[splitgrid::Plu] = plu;
        r[splitgrid::Sitz] = textOf(q.value(2));
        r[splitgrid::Gang] = textOf(q.value(3));
        r[splitgrid::Name] = textOf(q.value(4));
        // Free text shows neither quantity nor price, but it still counts as an item row and can
        // be marked.
        r[splitgrid::Anzahl] = freeText ? QString() : QStringLiteral("1");
        r[splitgrid::Preis] = freeText ? QString() : formatAmount(l.price);
        // The order entry keeps the in-house rate in tpProdTax and the
        // takeaway rate in tpProdTax2; the grid and the bill lines hold them
        // by meaning, so that the booking picks the rate of the house mode.
        r[splitgrid::TaxOut] = numberTextOf(q.value(7), QStringLiteral("0"));
        r[splitgrid::Value] = formatAmount(l.price * 1);
        r[splitgrid::CatId] = numberTextOf(q.value(8));
        r[splitgrid::HHRabatt] = numberTextOf(q.value(9));
        r[splitgrid::Mode] = numberTextOf(q.value(10));
        r[splitgrid::Sent] = numberTextOf(q.value(11));
        r[splitgrid::TalonSent] = numberTextOf(q.value(12));
        r[splitgrid::LineVol] = numberTextOf(q.value(13));
        r[splitgrid::Beilage] = textOf(q.value(14));
        r[splitgrid::Zutaten] = textOf(q.value(15));
        r[splitgrid::ZutatenText] = textOf(q.value(16));
        r[splitgrid::TaxIn] = numberTextOf(q.value(6), QStringLiteral("0"));
        r[splitgrid::TerminalId] = numberTextOf(q.value(17), QStringLiteral("0"));
        // The volume decides how many rows the line becomes: 3 gives three, 0.2 rounds to 0 and is
        // lifted to one, and NULL, zero or a negative volume keeps the default of one. LineVol
        // holds the volume before rounding.
        if (!q.value(13).isNull()) {
            const double vol = q.value(13).toDouble();
            if (vol > 0) l.units = qMax(1, int(vbRound(vol, 0)));
        }
        l.zutaten = r[splitgrid::Zutaten];
        l.beilage = r[splitgrid::Beilage];
        lines.append(l);
    }
    // The result is released before the ingredient queries run on the same connection, as some
    // drivers cannot serve two open results at once.
    q.finish();

    // Summed in cents, each unit as its row shows it: the total equals the
    // rows to the cent whatever their number and size.
    qint64 sumCents = 0;
    for (const Line& l : lines) {
        // The ingredient rows of the line: the names found, in id order, each
        // with the text of its code (the last matching code wins).
        QList<GridRow> ingredientRows;
        if (!l.zutaten.isEmpty()) {
            const QList<IngredientCode> codes = parseIngredientCodes(l.zutaten);
            if (!codes.isEmpty()) {
                QStringList marks;
                // One placeholder per code keeps the ids out of the SQL text; the binding loop
                // below must add exactly as many values.
                for (int i = 0; i < codes.size(); ++i)
                    marks << QStringLiteral("?");
                QSqlQuery z(db);
                z.setForwardOnly(true);
                z.prepare(QStringLiteral("SELECT ID, Zutaten FROM tbl_zutaten WHERE ID IN (%1) ORDER BY ID")
                              .arg(marks.join(QStringLiteral(", "))));
                for (const IngredientCode& c : codes)
                    z.addBindValue(c.id);
                // If this lookup fails or finds no name, the line just has no ingredient rows and
                // loading continues.
                if (z.exec()) {
                    while (z.next()) {
                        const qint64 id = z.value(0).toLongLong();
                        QString text;
                        // With the codes 12a,12b the loop ends on b, so the one row for id 12
                        // reads "extra".
                        for (const IngredientCode& c : codes)
                            if (c.id == id) text = ingredientRowText(c.letter, textOf(z.value(1)));
                        ingredientRows << markerRow(QStringLiteral("ZT"), text);
                    }
                }
            }
        }
        // A line with volume 2, price 7.70, one ingredient and a side dish becomes six rows: unit,
        // ingredient and side dish, twice over. The sum grows by 770 cents per unit, 1540 in all.
        // Both unit rows carry the same Id, so an Id does not identify a single row.
        for (int u = 0; u < l.units; ++u) {
            rows << l.unit;
            sumCents += amountCents(l.price);
            rows << ingredientRows;
            if (!l.beilage.isEmpty())
                rows << markerRow(QStringLiteral("BL"), QStringLiteral("BL: ") + l.beilage);
        }
    }

    sumGesamt = centsAmount(sumCents);
    // An order without item rows gets no discount row. For 10 percent on 15.40, c is 1.54: the row
    // shows it as a negative amount and the total drops to 13.86.
    if (kRabatt > 0 && itemRowCount() > 0) {
        const double c = sumGesamt / 100.0 * kRabatt;
        GridRow k = markerRow(QStringLiteral("KRT"),
                              QStringLiteral("K-Rabatt ") + plainNumberText(kRabatt) + QLatin1Char('%'));
        k[splitgrid::Anzahl] = QStringLiteral("1");
        k[splitgrid::Preis] = formatAmount(-c);
        k[splitgrid::Value] = formatAmount(-c);
        // The range follows the numeric order of the columns, so moving a column into or out of it
        // changes what is filled with 1.
        for (int col = splitgrid::Mode; col <= splitgrid::Zutaten; ++col)
            k[col] = QStringLiteral("1");
        rows << k;
        sumGesamt -= c;
    }
    return true;
}

bool SplittGrid::toggleLineMark(int row) {
    if (!isItemRow(row)) return false;
    // Whatever is not the unmarked glyph becomes it, so a blank mark turns into unmarked first.
    rows[row][splitgrid::Mark] = rows[row][splitgrid::Mark] != kUnmarkedGlyph ? kUnmarkedGlyph : kMarkedGlyph;
    return true;
}

// Marker rows are passed over and keep their blank mark.
void SplittGrid::setAllMarked(bool marked) {
    for (int r = 0; r < rows.size(); ++r)
        if (isItemRow(r)) rows[r][splitgrid::Mark] = marked ? kMarkedGlyph : kUnmarkedGlyph;
}

void SplittGrid::sortSplittGrid(int col) {
    if (col < 0 || col >= splitgrid::Count) return;
    // Sorting the same column again flips between ascending (1) and descending (2); another column
    // starts ascending.
    sortOrder = (col == sortCol && sortOrder == 1) ? 2 : 1;
    const bool descending = sortOrder == 2;
    std::stable_sort(rows.begin(), rows.end(), [&](const GridRow& a, const GridRow& b) {
        const int c = compareCells(a.at(col), b.at(col));
        // Equal cells must compare false in both directions, as stable_sort requires; they then
        // keep their previous order, so sorting by one column and then another leaves the first
        // order within equal values.
        return descending ? c > 0 : c < 0;
    });
    // The old sign must go before sortCol changes and the new one is added. On a repeated sort
    // both steps hit the same header, turning "> Preis" into "Preis" and then "< Preis".
    QString& old = headers[sortCol];
    if (old.startsWith(QLatin1String("> ")) || old.startsWith(QLatin1String("< "))) old = old.mid(2);
    sortCol = col;
    headers[col] = (descending ? QStringLiteral("< ") : QStringLiteral("> ")) + headers[col];
}

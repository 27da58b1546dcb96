/*
 * Reads one article's sold lines, sums them by hour or by day and draws them as horizontal bars.
 * readSalesChart fills the slots, layoutSalesChart turns them into rectangles, lines and texts,
 * and both painters only read that layout from a SalesChartDrawing, so screen and print show the
 * same figures at different offsets. The number from salesChartRow is at once the slot index and
 * the row label. The painter handed in must already be scaled to twips.
 */
#include "reports/salescharts.h"

#include "core/convert.h"
#include "core/language.h"
#include "core/numbertext.h"
#include "core/sqldialect.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace {

// Bars start 500 before the first grid line at 740, so one grid step is a tenth of the scale: 240
// + 5000 meets the tenth line at 740 + 500 x 9 = 5240.
constexpr double kBarLeft = 240;
constexpr double kBarHeight = 200;
constexpr double kBarFullWidth = 5000; // a value equal to the scale top ends on the last grid line
constexpr double kScaleLabelWidth = 495;
constexpr double kLabelHeight = 255;
constexpr qint64 kBarColour = 0x00C000;
constexpr qint64 kGridColour = 0xC0C0C0;
constexpr qint64 kScaleColour = 0x808080;
constexpr qint64 kPrintedBarColour = 0x00FF00;

// Label fonts in twips of the painter: the window's 8.25 point and the
// titles' 9.75 point.
QFont labelFont() {
    QFont f;
    // A point is 20 twips, so 8.25 x 20 = 165. A pixel size follows the painter's own unit; a
    // point size would bring in the device resolution as well.
    f.setPixelSize(165);
    return f;
}
QFont titleFont() {
    QFont f;
    f.setPixelSize(195);
    return f;
}

// The distance from the panel's top to the chart area on screen; the print uses its own fixed
// offsets instead.
double areaTop(SalesChartKind kind) {
    return kind == SalesChartKind::Hour ? 700 : 840;
}

void drawLabel(QPainter& p, const QRectF& r, const QString& text, Qt::Alignment align, qint64 colour = 0) {
    p.setPen(colorFromRgbNumber(colour));
    p.drawText(r, int(align | Qt::AlignVCenter | Qt::TextDontClip), text);
}

// Text whose top left corner stands at (x, y), as the picture print writes it.
void printText(QPainter& p, double x, double y, const QString& text, qint64 colour = 0) {
    p.setPen(colorFromRgbNumber(colour));
    // The rectangle is merely large enough to anchor the top left corner; the text is not wrapped
    // to a label's width.
    p.drawText(QRectF(x, y, 20000, 1000), int(Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip), text);
}

} // namespace

int salesChartRows(SalesChartKind kind) {
    return kind == SalesChartKind::Hour ? 24 : 31;
}

int salesChartPitch(SalesChartKind kind) {
    return kind == SalesChartKind::Hour ? 260 : 220;
}

double salesChartAreaHeight(SalesChartKind kind) {
    return kind == SalesChartKind::Hour ? 6600 : 7200;
}

int salesChartRow(SalesChartKind kind, const QDateTime& booked) {
    // A null booking time has hour -1 and day 0, so it gives row 0 in both kinds, which add()
    // drops.
    return kind == SalesChartKind::Hour ? booked.time().hour() + 1 : booked.date().day();
}

void SalesChartSlots::add(SalesChartKind kind, const QDateTime& booked, double price, double qty) {
    const int row = salesChartRow(kind, booked);
    // The slots may have been built for the other kind: day 31 offered to the 25 hour slots is
    // dropped here instead of being written out of range.
    if (row < 1 || row >= value.size()) return;
    value[row] += qty * price;
    quantity[row] += qty;
}

SalesChartData readSalesChart(const QSqlDatabase& db, SalesChartKind kind, const QString& plu,
                              const SalesStatsFilter& filter) {
    SalesChartData d;
    d.sums = SalesChartSlots(kind);
    QString statement = QStringLiteral(
        "SELECT v.Date, v.ProdPrice, v.ProdVol FROM tbl_vwaren v WHERE v.Storno = 0 AND v.PLU = ?");
    // The PLU comes first because its placeholder stands before those that lineSelection adds.
    QVariantList values{plu};
    statement += lineSelection(db, filter.from, filter.to, filter.staffId, values);
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!sql::run(q, statement, values, &d.error)) return d;
    while (q.next()) {
        const QDateTime booked = sql::readDate(q.value(0));
        if (booked.isValid()) d.sums.add(kind, booked, q.value(1).toDouble(), q.value(2).toDouble());
    }
    // next() returns false at the end and on a failure alike. After a failure the sums hold only
    // part of the lines, so they are emptied and ok stays false.
    if (q.lastError().isValid()) {
        d.error = sql::errorText(q.lastError());
        d.sums = SalesChartSlots(kind);
        return d;
    }
    d.ok = true;
    return d;
}

// The comparison is strict: 99.5 gives 100, but exactly 100 gives 1000. The 1e9 limit also ends
// the loop for a larger maximum.
double salesChartScaleTop(double maximum) {
    double top = 10;
    while (top < 1e9 && !(top > maximum))
        top *= 10;
    return top;
}

SalesChartLayout layoutSalesChart(SalesChartKind kind, const SalesChartSlots& sums) {
    SalesChartLayout l;
    // Starting at 0 keeps negative sums out of the scale; with no sales the top is 10.
    double maximum = 0;
    for (int i = 1; i < sums.value.size(); ++i)
        maximum = qMax(maximum, sums.value[i]);
    l.scaleTop = salesChartScaleTop(maximum);
    // The lines end just below the last bar: hour row 24 ends at 260 x 24 + 59 + 200 = 6499, and
    // the line at 6500.
    const double bottom = salesChartAreaHeight(kind) - 100;
    for (int i = 0; i < 10; ++i) {
        const double x = 740 + 500 * i;
        l.grid << QLineF(x, 220, x, bottom);
        l.scaleRects << QRectF(x - kScaleLabelWidth, 0, kScaleLabelWidth, kLabelHeight);
        l.scaleTexts << plainNumberText(l.scaleTop / 10 * (i + 1));
    }
    l.currencyRect = QRectF(0, 0, 500, kLabelHeight);
    const int pitch = salesChartPitch(kind);
    for (int i = 1; i <= salesChartRows(kind); ++i) {
        SalesChartRow row;
        row.number = i;
        const double top = pitch * i + 59;
        // In the day chart the bar stands one twip below its label, in the hour chart level with
        // it.
        const double barTop = kind == SalesChartKind::Hour ? 260.0 * i + 59 : 220.0 * i + 60;
        row.rowLabel = QRectF(0, top, 200, kLabelHeight);
        // Slots with fewer entries than the chart has rows give 0 for the missing ones.
        const double value = i < sums.value.size() ? sums.value[i] : 0;
        if (value > 0) {
            // Beyond the last power of ten the bar stops at the last line.
            const double width = qMin(value / l.scaleTop * kBarFullWidth, kBarFullWidth);
            row.bar = QRectF(kBarLeft, barTop, width, kBarHeight);
            // The text starts 60 after the bar's end: 45.50 on a scale of 100 gives a width of
            // 2275, so the bar ends at 240 + 2275 = 2515 and the text starts at 2575.
            row.valueLabel = QRectF(width + 300, top, 2000, kLabelHeight);
            row.valueText = formatAmount(value) + QLatin1Char('(') + plainNumberText(sums.quantity[i]) +
                            QLatin1Char(')');
            row.valueShown = true;
        } else {
            row.bar = QRectF(kBarLeft, barTop, 0, kBarHeight);
            row.valueLabel = QRectF(300, top, 200, kLabelHeight);
        }
        l.rows << row;
    }
    return l;
}

void paintSalesChartPanel(QPainter& p, const SalesChartDrawing& d, double panelWidth) {
    // A title longer than the panel takes a smaller font rather than being cut.
    auto line = [&](double top, const QString& text) {
        QFont f = titleFont();
        const double room = panelWidth - 180;
        const double needed = QFontMetricsF(f).horizontalAdvance(text);
        // Shrinks in proportion: with room for 4000 and 5000 needed, 195 becomes 156. Below 90 it
        // does not go, so a very long text can still run past the edge.
        if (needed > room && room > 0) f.setPixelSize(qMax(90, int(f.pixelSize() * room / needed)));
        p.setFont(f);
        drawLabel(p, QRectF(120, top, panelWidth - 120, kLabelHeight), text, Qt::AlignLeft);
    };
    line(0, d.title);
    line(300, d.article);
    if (!d.areaShown) return;
    // From here the layout's area coordinates apply; restore() gives the caller its origin, pen
    // and font back.
    p.save();
    p.translate(0, areaTop(d.kind));
    QPen grid(colorFromRgbNumber(kGridColour));
    grid.setWidthF(15);
    p.setPen(grid);
    for (const QLineF& line : d.layout.grid)
        p.drawLine(line);
    p.setFont(labelFont());
    for (int i = 0; i < d.layout.scaleRects.size(); ++i)
        drawLabel(p, d.layout.scaleRects[i], d.layout.scaleTexts[i], Qt::AlignRight, kScaleColour);
    drawLabel(p, d.layout.currencyRect, d.currency, Qt::AlignLeft, kScaleColour);
    for (const SalesChartRow& row : d.layout.rows) {
        drawLabel(p, row.rowLabel, QString::number(row.number), Qt::AlignRight);
        if (row.bar.width() > 0) p.fillRect(row.bar, colorFromRgbNumber(kBarColour));
        if (row.valueShown) drawLabel(p, row.valueLabel, row.valueText, Qt::AlignLeft);
    }
    p.restore();
}

void paintSalesChartImage(QPainter& p, const SalesChartDrawing& d, const QSizeF& panelSize) {
    p.save();
    // The white ground is larger than the panel by the 300 and 800 that the elements are shifted.
    p.fillRect(QRectF(0, 0, panelSize.width() + 300, panelSize.height() + 800), Qt::white);
    p.setFont(labelFont());
    for (const SalesChartRow& row : d.layout.rows)
        printText(p, row.rowLabel.left() + 300, row.rowLabel.top() + 740, QString::number(row.number));
    QPen grid(colorFromRgbNumber(kScaleColour));
    grid.setWidthF(10);
    p.setPen(grid);
    for (const QLineF& line : d.layout.grid)
        p.drawLine(line.translated(300, 800));
    for (const SalesChartRow& row : d.layout.rows)
        if (row.valueShown) printText(p, row.valueLabel.left() + 300, row.valueLabel.top() + 740, row.valueText);
    // A scale rectangle starts 495 before its line at x, so the text starts at x + 45, while the
    // printed line stands at x + 300.
    for (int i = 0; i < d.layout.scaleRects.size(); ++i)
        printText(p, d.layout.scaleRects[i].left() + 540, d.layout.scaleRects[i].top() + 800, d.layout.scaleTexts[i],
                  kScaleColour);
    printText(p, d.layout.currencyRect.left() + 300, d.layout.currencyRect.top() + 800, d.currency, kScaleColour);
    // Every bar, also an empty one (a thin mark at the start of its row).
    const QColor green = colorFromRgbNumber(kPrintedBarColour);
    for (const SalesChartRow& row : d.layout.rows) {
        const QRectF r = row.bar.translated(300, 740);
        if (r.width() > 0)
            p.fillRect(r, green);
        else {
            QPen mark(green);
            mark.setWidthF(10);
            p.setPen(mark);
            p.drawLine(r.topLeft(), r.bottomLeft());
        }
    }
    p.setFont(titleFont());
    printText(p, 120 + 300, 0, d.title);
    printText(p, 120 + 300, 300, d.article);
    p.restore();
}

QString salesChartTitle(SalesChartKind kind, bool monthly, const QString& monthName, const QString& year,
                        const QString& from, const QString& to) {
    const QChar b(QLatin1Char(' '));
    const bool hour = kind == SalesChartKind::Hour;
    if (monthly) return getLangText(hour ? QStringLiteral("0424") : QStringLiteral("0425")) + b + monthName + b + year;
    return getLangText(hour ? QStringLiteral("0422") : QStringLiteral("0423")) + b + from + b +
           getLangText(QStringLiteral("0426")) + b + to;
}

QString salesChartArticleLine(const QStringList& row, const QString& currency) {
    // The row has the column order of salesStatsHeaders: 1 name, 2 quantity, 3 value, 4 share.
    // value() gives an empty text for a column the row lacks.
    return row.value(2) + QStringLiteral(" x ") + row.value(1) + QStringLiteral(" - ") + row.value(3) +
           QLatin1Char(' ') + currency + QStringLiteral(", Anteil: ") + row.value(4) + QLatin1Char('%');
}

#pragma once

#include "reports/salesstatistics.h"

#include <QDateTime>
#include <QLineF>
#include <QList>
#include <QRectF>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVector>

class QPainter;

// The bar charts of one article's sales: per hour of the day (24 rows) or
// per day of the month (31 rows).  Places are twips, inside the chart area
// unless said otherwise.

enum class SalesChartKind { Hour, Day };

int salesChartRows(SalesChartKind kind);     // 24, 31
int salesChartPitch(SalesChartKind kind);    // 260, 220
double salesChartAreaHeight(SalesChartKind kind); // 6600, 7200
// The row of a booking time: hour + 1 (00:15 is row 1, 23:59 row 24), or
// the day of the month.
int salesChartRow(SalesChartKind kind, const QDateTime& booked);

// The sums of one drawing; index 0 is never filled.
struct SalesChartSlots {
    QVector<double> value;
    QVector<double> quantity;
    explicit SalesChartSlots(SalesChartKind kind = SalesChartKind::Hour)
        : value(salesChartRows(kind) + 1, 0.0), quantity(salesChartRows(kind) + 1, 0.0) {}
    void add(SalesChartKind kind, const QDateTime& booked, double price, double qty);
};

// The uncancelled lines of one PLU within the filter, summed per row.
struct SalesChartData {
    bool ok = false;
    QString error;
    SalesChartSlots sums;
};
SalesChartData readSalesChart(const QSqlDatabase& db, SalesChartKind kind, const QString& plu,
                              const SalesStatsFilter& filter);

// The smallest power of ten from 10 upward that is greater than `maximum`,
// at most 1,000,000,000.
double salesChartScaleTop(double maximum);

struct SalesChartRow {
    int number = 0;      // 1..24 or 1..31
    QRectF bar;          // width 0 when the value is 0 or below
    QRectF rowLabel;     // the number, right-aligned
    QRectF valueLabel;
    QString valueText;   // "45,50(13)"
    bool valueShown = false;
};
struct SalesChartLayout {
    double scaleTop = 10;
    QList<QLineF> grid;          // 10 vertical lines, x = 740 + 500 i
    QList<QRectF> scaleRects;    // right edge on the line
    QStringList scaleTexts;      // top / 10 x (i + 1)
    QRectF currencyRect;
    QList<SalesChartRow> rows;
};
SalesChartLayout layoutSalesChart(SalesChartKind kind, const SalesChartSlots& sums);

// What a chart panel shows.
struct SalesChartDrawing {
    SalesChartKind kind = SalesChartKind::Hour;
    QString title;
    QString article;
    QString currency;
    bool areaShown = false;
    SalesChartLayout layout;
};

// The panel on screen: the painter works in twips of the panel; title and
// article line at the top, the chart area below (when shown).
void paintSalesChartPanel(QPainter& p, const SalesChartDrawing& d, double panelWidth);
// The printed picture: the same elements at the offsets of the chart print
// (texts of the area 740 lower and 300 to the right, lines and the scale
// 800 lower), on white, `panelSize` being the panel's size.
void paintSalesChartImage(QPainter& p, const SalesChartDrawing& d, const QSizeF& panelSize);

// The panel's title: monthly "<0424|0425> <month> <year>", else
// "<0422|0423> <from> <0426> <to>".
QString salesChartTitle(SalesChartKind kind, bool monthly, const QString& monthName, const QString& year,
                        const QString& from, const QString& to);
// The article line of a list row: "12 x Pils - 38,40 CHF, Anteil: 2,532%".
QString salesChartArticleLine(const QStringList& row, const QString& currency);

/*
 * Loads the lines of one bill from tbl_vwaren as rows of twelve text cells, either one row per
 * stored line or with equal lines added up. Both forms put name, quantity, line value, tax rate
 * and unit price in cells 3 to 7, and the column functions give the titles and widths for the same
 * positions. The combined form also turns a line's ingredient codes into names through
 * ingredientTexts and places them as extra rows below their article. Neither loader changes the
 * database.
 */
#include "billing/billloader.h"

#include "core/convert.h"
#include "core/database.h"
#include "core/journal.h"
#include "core/language.h"
#include "core/numbertext.h"
#include "core/settings.h"
#include "core/sqlread.h"
#include "printing/receiptnumbers.h"

#include <QMap>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

namespace {

// Cells 0 to 11. The loaders write by fixed index up to 10 and the titles and widths use the same
// count, so a smaller value would put those writes out of range.
constexpr int kColumns = 12;

// tbl_vwaren.BonNr is an integer column: a numeric id binds as a number.
QVariant billIdValue(const QString& bonId) {
    bool ok = false;
    const qlonglong id = bonId.trimmed().toLongLong(&ok);
    return ok ? QVariant(id) : QVariant(bonId.trimmed());
}

LineRow emptyRow() {
    return LineRow(kColumns);
}

QString quantityText(const QVariant& v) {
    return v.isNull() ? QString() : plainNumberText(v.toDouble());
}

} // namespace

// A blank ID returns no rows and leaves the error empty; a failed query returns no rows with the
// error set. Only the error text tells a failure from a bill without lines.
LineList loadRechnungLines(const QString& bonId, BillLoadMode mode, LoaderOwner owner, QString* error) {
    LineList rows;
    if (error) error->clear();
    if (bonId.trimmed().isEmpty()) return rows;
    QSqlQuery q(objConn());
    q.setForwardOnly(true);
    bool ok =
        q.prepare(QStringLiteral("SELECT ID, PLU, PRODNAME, ProdVol, ProdPrice, ProdTax, CatID, mode, Storno "
                                 "FROM tbl_vwaren WHERE BonNr = ? ORDER BY ID"));
    q.addBindValue(billIdValue(bonId));
    // After a failed prepare the exec is skipped, so lastError still holds the reason from the
    // prepare.
    if (!ok || !q.exec()) {
        if (error) *error = q.lastError().text();
        return rows;
    }
    while (q.next()) {
        // Leaves out lines without a name and cancelled ones.
        if (q.value(2).isNull() || q.value(8).toInt() != 0) continue;
        const QString plu = q.value(1).toString();
        double price = q.value(4).toDouble();
        // Only the price changes sign and the quantity stays as stored: 2 at 3.50 gives -7 as line
        // value and -3.5 as unit price.
        if (mode == BillLoadMode::Negated) price = -price;
        const double vol = q.value(3).toDouble();
        LineRow row = emptyRow();
        row[0] = q.value(0).toString();
        row[1] = plu;
        row[3] = q.value(2).toString();
        // Rows with the PLU "ZT" are ingredient lines and show no quantity; a price of zero
        // likewise leaves the value cell empty.
        row[4] = plu == QLatin1String("ZT") ? QString() : quantityText(q.value(3));
        row[5] = price == 0.0 ? QString() : formatAmount(price * vol);
        row[6] = plainNumberText(q.value(5).toDouble());
        row[7] = plainNumberText(price);
        row[8] = q.value(6).toString();
        if (owner == LoaderOwner::PosScreen) {
            bool numeric = false;
            const int m = q.value(7).toString().trimmed().toInt(&numeric);
            // A mode that is empty or not a number becomes "0". For the other owner the cell stays
            // empty.
            row[10] = QString::number(numeric ? m : 0);
        }
        rows.append(row);
    }
    pumpMessages();
    return rows;
}

// Turns a list such as "12a,15b" into names in two passes: the letters are stripped to get the IDs
// 12 and 15 for the query, then each record found is matched against the original items to choose
// its prefix. The texts come back in ID order, not in the order of the list, and IDs without a
// record are left out.
QStringList ingredientTexts(const QString& zutaten) {
    QStringList texts;
    if (zutaten.trimmed().isEmpty()) return texts;
    QStringList items;
    for (const QString& item : zutaten.split(QLatin1Char(',')))
        items << QString(item).remove(QLatin1Char(' ')).trimmed();

    QString stripped = zutaten;
    stripped.remove(QLatin1Char('a')).remove(QLatin1Char('b')).remove(QLatin1Char('c'));
    QList<qlonglong> ids;
    for (const QString& part : stripped.split(QLatin1Char(','))) {
        bool ok = false;
        const qlonglong id = part.trimmed().toLongLong(&ok);
        // An ID given twice is queried once. Parts that are not a number after the stripping are
        // dropped.
        if (ok && !ids.contains(id)) ids << id;
    }
    // An empty IN list is not valid SQL on every database, so the query is not built without an
    // ID.
    if (ids.isEmpty()) return texts;

    QStringList marks;
    for (int i = 0; i < ids.size(); ++i)
        marks << QStringLiteral("?");
    QSqlQuery q(objConn());
    q.setForwardOnly(true);
    if (!q.prepare(QStringLiteral("SELECT ID, Zutaten FROM tbl_zutaten WHERE ID IN (%1) ORDER BY ID")
                       .arg(marks.join(QStringLiteral(", ")))))
        return texts;
    for (qlonglong id : ids)
        q.addBindValue(id);
    if (!q.exec()) return texts;
    while (q.next()) {
        const QString id = q.value(0).toString();
        QString prefix;
        // There is no break, so the last matching item decides: "12a,12b" gives one text with
        // "extra ". An item without a letter matches none of the cases and leaves the name bare.
        for (const QString& item : items) {
            if (item == id + QLatin1Char('a'))
                prefix = QStringLiteral("ohne ");
            else if (item == id + QLatin1Char('b'))
                prefix = QStringLiteral("extra ");
            else if (item == id + QLatin1Char('c'))
                prefix = QString();
        }
        texts << prefix + q.value(1).toString();
    }
    return texts;
}

// Walks the sorted lines once, holding one open group: a line that agrees with it adds its
// quantity, any other line writes the group out and starts the next. Quantities 2 and 1 of the
// same article at 3.50 become one row with 3 and 10.50. The ORDER BY is essential, as only
// neighbouring lines are compared.
LineList loadCombinedRechnung(const QString& bonId) {
    LineList rows;
    const int zutatenPrint = readSettingInt(QStringLiteral("GLOBAL"), QStringLiteral("ZutatenPrint"), 1);
    // Read whole: each group's ingredient names are looked up while the
    // groups are formed.
    QList<QSqlRecord> lines;
    if (!sql::select(
            objConn(),
            QStringLiteral("SELECT ID, PLU, PRODNAME, ProdPrice, vZutaten, vBeilage, ProdVol, ProdTax, CatID "
                           "FROM tbl_vwaren WHERE BonNr = ? "
                           "ORDER BY PLU, PRODNAME, ProdPrice, vZutaten, vBeilage, ID"),
            {billIdValue(bonId)}, &lines))
        return rows;

    struct Group {
        QVariant id, plu, name, price, zutaten, beilage, tax, cat;
        double quantity = 0;
    };
    // A missing value agrees with nothing, so such a row stays a group of its own.
    auto agrees = [](const QVariant& a, const QVariant& b) {
        return !a.isNull() && !b.isNull() && a.toString() == b.toString();
    };
    // Writes one group as an article row, followed by its "ZT" ingredient rows and its "BL" row.
    // Those extra rows carry only the mark and the text, and appear only while ZutatenPrint is 1,
    // which is also the default.
    auto flush = [&](const Group& g) {
        LineRow row = emptyRow();
        const double price = g.price.toDouble();
        // The ID is that of the group's first line, the lowest one, because ID comes last in the
        // sorting.
        row[0] = g.id.toString();
        row[1] = g.plu.toString();
        row[3] = g.name.toString();
        row[4] = plainNumberText(g.quantity);
        row[5] = price == 0.0 ? QString() : formatAmount(price * g.quantity);
        row[6] = plainNumberText(g.tax.toDouble());
        row[7] = plainNumberText(price);
        row[8] = g.cat.toString();
        rows.append(row);
        if (zutatenPrint != 1) return;
        if (!g.zutaten.toString().isEmpty()) {
            for (const QString& text : ingredientTexts(g.zutaten.toString())) {
                LineRow z = emptyRow();
                z[1] = QStringLiteral("ZT");
                z[3] = text;
                rows.append(z);
            }
        }
        if (!g.beilage.toString().isEmpty()) {
            LineRow b = emptyRow();
            b[1] = QStringLiteral("BL");
            b[3] = QStringLiteral("BL: ") + g.beilage.toString();
            rows.append(b);
        }
    };

    bool open = false;
    Group g;
    for (const QSqlRecord& q : std::as_const(lines)) {
        const QVariant plu = q.value(1), name = q.value(2), price = q.value(3), zutaten = q.value(4),
                       beilage = q.value(5);
        if (open && agrees(g.plu, plu) && agrees(g.name, name) && agrees(g.price, price) &&
            agrees(g.zutaten, zutaten) && agrees(g.beilage, beilage)) {
            g.quantity += q.value(6).toDouble();
            continue;
        }
        if (open) flush(g);
        g = Group{q.value(0),           plu, name, price, zutaten, beilage, q.value(7), q.value(8),
                  q.value(6).toDouble()};
        open = true;
    }
    // The last group has no following line to trigger its output, so it is written here; without
    // lines nothing is open.
    if (open) flush(g);
    pumpMessages();
    return rows;
}

// Only columns 3 to 5 get a title and a width; the others keep width 0. The payment dialog uses
// fixed titles, any other owner takes them from the language texts.
LoaderColumns plainLoaderColumns(LoaderOwner owner) {
    LoaderColumns c;
    for (int i = 0; i < kColumns; ++i) {
        c.titles << QString();
        c.widths << 0;
    }
    if (owner == LoaderOwner::PaymentDialog) {
        c.titles[3] = QStringLiteral("Artikel");
        c.titles[4] = QStringLiteral("Anz.");
        c.titles[5] = QStringLiteral("Preis");
    } else {
        c.titles[3] = getLangText(QStringLiteral("0510"));
        c.titles[4] = getLangText(QStringLiteral("0511"));
        c.titles[5] = getLangText(QStringLiteral("0512"));
    }
    c.widths[3] = 3100;
    c.widths[4] = 800;
    c.widths[5] = 900;
    return c;
}

// Keeps the titles of the POS screen and gives the name column more room, 4350 instead of 3100.
LoaderColumns combinedLoaderColumns() {
    LoaderColumns c = plainLoaderColumns(LoaderOwner::PosScreen);
    c.widths[3] = 4350;
    c.widths[4] = 700;
    c.widths[5] = 900;
    return c;
}

/*
 * Lists the open orders in tbl_tische, rebuilds an order's bill lines from tbl_temp and closes
 * orders as paid cash bills. A row from listOpenOrders goes to closeOpenOrder, which reads the
 * lines afresh through openOrderLines, fills a BillBooking and hands it to the caller's booker or
 * to bookRechnung. The row is only a snapshot, so lines and amounts may have moved on since it was
 * listed. deleteOpenOrder is a separate path that drops an order without a bill.
 */
#include "billing/openorders.h"

#include "billing/billingdb.h"

#include "core/convert.h"
#include "core/language.h"
#include "core/lookups_orders.h"
#include "core/numbertext.h"
#include "core/orderlocks.h"
#include "core/settings.h"
#include "core/sqldialect.h"
#include "pos/orderlist.h"
#include "printing/receiptnumbers.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace {

QString textOf(const QVariant& v) {
    return v.isNull() ? QString() : v.toString();
}

// A missing rate becomes "0" instead of an empty cell, so the rate cells 6 and 17 of an order line
// hold a number.
QString rateTextOf(const QVariant& v) {
    return v.isNull() ? QStringLiteral("0") : plainNumberText(v.toDouble());
}

} // namespace

// The || binds tighter than the ?:, so 2 needs both a setting of "1" and a settMode other than 3.
// Setting "1" with settMode 2 gives 2; "1" with settMode 3, or an empty setting, gives 1.
int OpenOrderRow::taxMode(const QString& aktImHaus) const {
    return aktImHaus != QLatin1String("1") || settMode == 3 ? 1 : 2;
}

QList<OpenOrderRow> listOpenOrders(const QSqlDatabase& db, int kassenId, bool floorMode, QString* error) {
    OpenOrderSelection selection;
    selection.kassenId = kassenId;
    selection.floorMode = floorMode;
    return listOpenOrders(db, selection, error);
}

// Reads all rows first and fills in names and sums in a second pass. An empty list can mean a
// failed query as well as no open orders, so callers need `error` to tell them apart.
QList<OpenOrderRow> listOpenOrders(const QSqlDatabase& db, const OpenOrderSelection& selection, QString* error) {
    QList<OpenOrderRow> rows;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    QString sql =
        QStringLiteral("SELECT BonNr, EbeneID, TischNr, settMode, PersonalID, KundenNr, KundenRabatt, "
                       "KassenID FROM tbl_tische WHERE BonNr <> 0");
    if (selection.activeOnly) sql += QStringLiteral(" AND aktive = 1");
    QVariantList values;
    // Till number 0 drops the filter and lists the orders of every till.
    if (selection.kassenId != 0) {
        sql += QStringLiteral(" AND KassenID = ?");
        values << selection.kassenId;
    }
    if (!sql::run(q, sql, values, error)) return rows;
    while (q.next()) {
        OpenOrderRow r;
        r.bonNr = q.value(0).toLongLong();
        r.ebeneId = q.value(1).toLongLong();
        r.tischNr = q.value(2).toLongLong();
        r.settMode = q.value(3).toInt();
        r.personalId = textOf(q.value(4));
        r.kundenNr = q.value(5).toLongLong();
        // A stored discount counts only together with a customer: KundenRabatt 10 with KundenNr 0
        // is read as 0.
        r.kundenRabatt = r.kundenNr != 0 ? q.value(6).toDouble() : 0;
        r.kassenId = q.value(7).toInt();
        rows << r;
    }
    q.finish();
    int running = 0;
    for (OpenOrderRow& r : rows) {
        r.running = ++running;
        // Modes 2 and 3 name the order by its mode even when it has a table. Table 5 with settMode
        // 2 shows text 0566 and no table name, but with tableBeforeMode it shows "Tische" and the
        // table's name. floorMode overrides both.
        const bool byMode = !selection.tableBeforeMode && (r.settMode == 2 || r.settMode == 3);
        if (selection.floorMode) {
            r.area = getEbeneName(r.ebeneId);
            r.table = getEbeneTischName(r.tischNr);
        } else if (r.tischNr != 0 && !byMode) {
            r.area = QStringLiteral("Tische");
            r.table = getTischName(r.tischNr);
        } else if (r.settMode == 2) {
            r.area = getLangText(QStringLiteral("0566"));
        } else if (r.settMode == 3) {
            r.area = getLangText(QStringLiteral("0567"));
        } else {
            // Only table number 0 gets here, since other numbers with these modes took the
            // "Tische" branch.
            r.area = QString::number(r.tischNr);
        }
        r.amount = getBonSumme(r.bonNr);
    }
    return rows;
}

// Returns rows of 18 cells: each order line, followed by its ingredient and side dish texts, and
// at the end the customer discount. A failed query gives an empty list, just like an order without
// lines or discount.
LineList openOrderLines(const QSqlDatabase& db, qint64 bonNr, double discount) {
    LineList lines;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // Stored ZT and BL rows are skipped because the text rows are built again below from tpZutaten
    // and tpBeilage; reading both would list them twice.
    if (!sql::run(q,
                  QStringLiteral("SELECT ID, tpPLU, tpSitzplatz, tpProdName, tpProdVol, tpProdPrice, tpProdTax, "
                                 "tpCatID, tpHHRabatt, tpMode, tpBestellPrint, tpBestellTalonPrint, tpBeilage, "
                                 "tpZutaten, tpZutatenText, tpProdTax2 FROM tbl_temp WHERE tpBonID = ? "
                                 "AND tpPLU <> 'ZT' AND tpPLU <> 'BL' ORDER BY tpDate, ID"),
                  {bonNr}))
        return lines;
    struct Line {
        LineRow row;
        QString zutaten, beilage;
    };
    QList<Line> read;
    double sum = 0;
    while (q.next()) {
        LineRow r(18);
        const QString plu = textOf(q.value(1));
        // Free text shows no quantity or total in cells 4 and 5, yet cell 13 keeps the quantity
        // and its price still counts towards the discount base.
        const bool freeText = plu == QLatin1String("FRTEXT");
        const double vol = q.value(4).toDouble();
        const double price = q.value(5).toDouble();
        r[0] = textOf(q.value(0));
        r[1] = plu;
        r[2] = textOf(q.value(2));
        r[3] = textOf(q.value(3));
        r[4] = freeText ? QString() : textOf(q.value(4));
        r[5] = freeText ? QString() : formatAmount(price * vol);
        // The order entry keeps the in-house rate in tpProdTax and the
        // takeaway rate in tpProdTax2; the bill lines hold them by meaning
        // (6 takeaway, 17 in house), as the booking reads them.
        r[6] = rateTextOf(q.value(15));
        r[7] = formatAmount(price);
        r[8] = textOf(q.value(7));
        r[9] = textOf(q.value(8));
        r[10] = textOf(q.value(9));
        r[11] = textOf(q.value(10));
        r[12] = textOf(q.value(11));
        r[13] = textOf(q.value(4));
        r[14] = textOf(q.value(12));
        r[15] = textOf(q.value(13));
        r[16] = textOf(q.value(14));
        r[17] = rateTextOf(q.value(6));
        sum += price * vol;
        read << Line{r, r[15], r[14]};
    }
    q.finish();
    for (const Line& l : read) {
        lines << l.row;
        // Text rows leave cell 0 empty, which is how holdsOrderLine tells them from real order
        // lines.
        auto textRow = [&lines](const QString& text) {
            LineRow t(18);
            t[1] = QStringLiteral("ZT");
            t[3] = text;
            lines << t;
        };
        if (!l.zutaten.isEmpty()) {
            const auto ingredients = readIngredients(db, ingredientIds(l.zutaten));
            for (const QString& name : ingredientLineNames(l.zutaten, ingredients))
                textRow(name);
        }
        if (!l.beilage.isEmpty()) textRow(QStringLiteral("BL: ") + l.beilage);
    }
    // A sum of 50 with a discount of 10 gives a KRT row of minus 5. The row is added even when no
    // line was read, so a list that is not empty does not prove there is something to bill.
    if (discount > 0) {
        LineRow k(18);
        const QString amount = formatAmount(-(sum / 100 * discount));
        k[1] = QStringLiteral("KRT");
        k[3] = QStringLiteral("K-Rabatt ") + plainNumberText(discount) + QLatin1Char('%');
        k[4] = QStringLiteral("1");
        k[5] = amount;
        k[7] = amount;
        // Cells 14 and 15 hold side dish and ingredients in order lines; this row is added after
        // the loop above, so its "1" there creates no text rows.
        for (int c = 10; c <= 15; ++c)
            k[c] = QStringLiteral("1");
        lines << k;
    }
    return lines;
}

bool deleteOpenOrder(const QSqlDatabase& db, qint64 bonNr) {
    // Numbers up to 0 count as done, and rows stored under them stay untouched.
    if (bonNr <= 0) return true;
    sql::NumberTransaction tx(db);
    if (!tx.isActive()) return false;
    // The order is locked inside the transaction before either delete, and the commit is reached
    // only when both tables were cleared.
    if (!lockOrders(db, {bonNr}, nullptr)) return false;
    if (!sql::exec(db, QStringLiteral("DELETE FROM tbl_tische WHERE BonNr = ?"), {bonNr})) return false;
    if (!sql::exec(db, QStringLiteral("DELETE FROM tbl_temp WHERE tpBonID = ?"), {bonNr})) return false;
    return tx.commit();
}

bool mayCloseOpenOrders(const QString& operatorId, int kassenId) {
    // The operator must be the till number followed by 81: till 1 accepts "181", till 12 accepts
    // "1281".
    return operatorId.trimmed() == QString::number(kassenId) + QStringLiteral("81");
}

namespace {

bool holdsOrderLine(const LineList& lines) {
    for (const LineRow& row : lines) {
        bool isLine = false;
        lineCell(row, 0).trimmed().toLongLong(&isLine);
        if (isLine) return true;
    }
    return false;
}

// No line to bill: the order's empty table row goes (unless a line came
// meanwhile), in a transaction of its own.
BookingResult removeEmptyOrder(QSqlDatabase& db, qint64 bonNr, bool& removed) {
    BookingResult r;
    // Only the error text is filled in; the caller judges the outcome by it and by `removed`.
    removeEmptyOrderTable(db, bonNr, &removed, &r.error);
    return r;
}

} // namespace

OpenOrderClosing closeOpenOrder(const QSqlDatabase& db, const OpenOrderRow& order, const OpenOrderBooker& book) {
    OpenOrderClosing out;
    out.bonNr = order.bonNr;
    QSqlDatabase conn = db;
    const int settMode = getTischSettMode(order.bonNr);
    // A booking refused because a line changed meanwhile stored nothing: the
    // lines still open are read again and booked.
    constexpr int kAttempts = 3;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        BillBooking b;
        b.lines = openOrderLines(db, order.bonNr, order.kundenRabatt);
        if (!holdsOrderLine(b.lines)) {
            out.nothingToBill = true;
            out.booking = removeEmptyOrder(conn, order.bonNr, out.deleted);
            // A failed removal must not be reported as an order that simply had nothing to bill.
            if (!out.booking.error.isEmpty()) out.nothingToBill = false;
            return out;
        }
        // The bill counts for the order's waiter, whichever terminal closes
        // it: the booking reads the waiter from the order's row.
        b.operatorId = order.personalId;
        b.operatorKassenId = order.kassenId;
        b.waiterOfOrder = true;
        b.bezahlt = true;
        b.cashmode = QStringLiteral("Bar");
        b.taxMode = order.taxMode(readSetting(QStringLiteral("GLOBAL"), QStringLiteral("AktImHaus")));
        b.kundenRabatt = order.kundenRabatt;
        b.trinkgeld = 0;
        b.tischText = order.tableText();
        b.ebeneId = order.ebeneId;
        b.tischId = order.tischNr;
        b.tischMode = settMode;
        b.gastMenge = 1;
        b.kundenId = order.kundenNr;
        // The booking takes the billed units out of this order and, when no
        // line is left, its table row, all in its own transaction.
        b.orderNumber = order.bonNr;
        b.removeEmptyOrderTable = true;
        out.booking = book ? book(b) : bookRechnung(b);
        // An order that still has lines after the booking keeps its table row and is not reported
        // as deleted.
        out.deleted = out.booking.ok && out.booking.orderTableRemoved;
        if (out.booking.status != BookingResult::LinesChanged) break;
    }
    return out;
}

// Stops at the first failure, so the result can be shorter than `orders`: if the third of five
// fails, three entries come back and the first two stay closed.
QList<OpenOrderClosing> closeAllOpenOrders(const QSqlDatabase& db, const QList<OpenOrderRow>& orders,
                                           const OpenOrderBooker& book) {
    QList<OpenOrderClosing> out;
    for (const OpenOrderRow& order : orders) {
        out << closeOpenOrder(db, order, book);
        if (out.last().failed()) break;
    }
    return out;
}

QString openOrderFailedText(const OpenOrderRow& order, const QString& error) {
    QString name = order.tableText();
    if (order.table.isEmpty()) name = order.area;
    // Passing all texts in one arg call keeps a "%1" inside a table name or error from being
    // replaced in turn.
    return QStringLiteral("Die Bestellung %1 (%2) wurde nicht abgeschlossen und bleibt offen:\n%3")
        .arg(QString::number(order.bonNr), name, error);
}

QString openOrderEmptyText(const OpenOrderRow& order) {
    QString name = order.tableText();
    if (order.table.isEmpty()) name = order.area;
    return QStringLiteral("Die Bestellung %1 (%2) hat keine offene Position mehr; es wurde kein Bon gebucht.")
        .arg(QString::number(order.bonNr), name);
}

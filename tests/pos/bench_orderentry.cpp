#include "core/database.h"
#include "core/sqldialect.h"
#include "dbfixture.h"
#include "pos/orderentrypanel.h"
#include "pos/touchbutton.h"

#include <QElapsedTimer>
#include <QTreeWidget>
#include <QtTest>
#include <algorithm>

// Booking latency on the embedded database with a menu of 500 articles: from
// the touch on an article key to the refreshed order list, as the screen
// runs it.  Reports the median and the 90th percentile; no assertion on time.
class BenchOrderEntry : public QObject {
    Q_OBJECT
private slots:
    void keyPressToListUpdated();
};

void BenchOrderEntry::keyPressToListUpdated() {
    TestDatabase db(TestBackend::SQLite);
    QVERIFY2(db.ok(), qPrintable(db.error()));
    QSqlDatabase conn = objConn();
    // 500 articles: 25 articles in each of the 20 food categories.
    QVERIFY(conn.transaction());
    for (int i = 0; i < 500; ++i) {
        QVERIFY(sql::exec(
            conn,
            "INSERT INTO tbl_artikel (oID, PLU, ProdName, Price, PriceHH, ProdTax, ProdTax2, CatID, "
            "SortID, Beilage) VALUES (?, ?, ?, ?, 0, 7.7, 2.5, ?, ?, 0)",
            {10000 + i, QString("B%1").arg(i), QString("Artikel %1").arg(i), 3.5 + (i % 20), 1 + i / 25,
             100 + i % 25}));
    }
    QVERIFY(sql::exec(conn, "INSERT INTO tbl_happyhour (CatID, Wochentag, Zeitvon, Zeitbis, Rabatt) "
                            "VALUES (4, 1, '17:00', '19:00', 25)"));
    QVERIFY(conn.commit());

    OrderEntryPanel panel;
    panel.applyLayout(computePosScreenLayout(PosLayoutInput{}), 4, 5, 4, 5, 0);
    panel.setOrderColumns(1.0);
    qint64 table = 1;
    panel.host.context = [&] {
        OrderContext ctx;
        ctx.db = objConn();
        ctx.kellnerID = "181";
        ctx.bonNr = ctx.tischNr = table;
        ctx.tischCaption = QString("Tisch: %1").arg(table);
        return ctx;
    };
    panel.resize(1024, 768);
    panel.show();
    panel.showProductScreen(1);

    QList<double> ms;
    QElapsedTimer timer;
    for (int press = 0; press < 200; ++press) {
        table = 1 + press / 20; // orders of 20 lines, as a busy table has
        panel.pressCategoryKey(1 + press % 19);
        TouchButton* key = panel.articleKeys().value(1 + press % 15);
        QVERIFY(key && !key->text().isEmpty());
        timer.start();
        key->click();
        ms << timer.nsecsElapsed() / 1e6;
        QCOMPARE(panel.LvWare()->topLevelItemCount(), press % 20 + 1);
    }
    std::sort(ms.begin(), ms.end());
    const double median = (ms[99] + ms[100]) / 2;
    qInfo("booking latency (key press to list updated), 200 presses, 500 articles, SQLite: median %.2f ms, "
          "90th percentile %.2f ms, max %.2f ms",
          median, ms[179], ms.last());
}

QTEST_MAIN(BenchOrderEntry)
#include "bench_orderentry.moc"

// How long one refresh of the table plan takes: 200 tables, 100 of them open
// with 2,000 lines between them, some reserved.  Reports the median.

#include "pos/tableplanpanel.h"
#include "testsupport.h"

#include "core/settings.h"
#include "tischtestdb.h"

#include <QElapsedTimer>
#include <QTest>
#include <algorithm>

class BenchTablePlanRefresh : public QObject {
    Q_OBJECT
private slots:
    void refresh();
};

void BenchTablePlanRefresh::refresh() {
    KASSE_TISCH_DB(t, TestBackend::SQLite);
    setSetting("GLOBAL", "TischMenge", "200");
    // One transaction around the setup spares a separate commit for each of the more than 2,000
    // inserts.
    QVERIFY(t.db().transaction());
    for (int n = 1; n <= 100; ++n) {
        // Every third order gets 2 here, so 33 of the 100 differ from the panel's kassenID of 1.
        // For n = 3 the numbers are 6, and 20 + 80 + 3 = 103.
        const int kasse = n % 3 == 0 ? 2 : 1;
        t.addOrder(n * 2, n * 2, 1, kasse * 10 + 8 * 10 + n % 4, kasse);
        for (int l = 0; l < 20; ++l)
            t.addLine(n * 2, 1, 2.5);
    }
    // Steps of 7 give 29 reservations, from 1 to 197. They fall in turn on odd numbers, which have
    // no order, and even ones, which have.
    for (int n = 1; n <= 200; n += 7)
        t.addReservation(n, QDateTime::currentDateTime().addDays(1), QDateTime(), "Gast");
    QVERIFY(t.db().commit());
    QCOMPARE(t.count("SELECT COUNT(*) FROM tbl_temp"), qint64(2000));

    TablePlanPanel panel([&] {
        TischContext ctx;
        ctx.db = t.db();
        ctx.kassenID = 1;
        ctx.kassenStatus = 1;
        ctx.kellnerID = "181";
        return ctx;
    });
    PosLayoutInput screen;
    screen.screenWidthPx = 1280;
    screen.screenHeightPx = 1024;
    const PosScreenLayout layout = computePosScreenLayout(screen);
    // Only the size of the work area is used; its rectangle starts at 0,0.
    panel.applyTablePlanLayout(QRectF(QPointF(0, 0), layout.work.size()), layout.tablePlan);
    panel.createLabels(200, 60, 10, 20);
    panel.setTischCaptions();
    // This first layout runs before the timer, so one-time work stays out of the measured rounds.
    panel.layoutTischButtons(0);

    QList<qint64> times;
    QElapsedTimer timer;
    for (int i = 0; i < 51; ++i) {
        timer.start();
        panel.layoutTischButtons(0);
        times.append(timer.nsecsElapsed());
    }
    std::sort(times.begin(), times.end());
    // With 51 sorted times, index 25 is the exact middle; dividing by 1e6 turns nanoseconds into
    // milliseconds.
    const double median = times[times.size() / 2] / 1e6;
    qInfo("table plan refresh, 200 tables, 2000 open lines: median %.2f ms (min %.2f, max %.2f)", median,
          times.first() / 1e6, times.last() / 1e6);
}

QTEST_MAIN(BenchTablePlanRefresh)
#include "bench_tableplan_refresh.moc"

/*
 * Measures how long the event loop stands still while printing waits for devices that never
 * answer. Both benchmarks share one SQLite fixture and two hanging printers, set up once in
 * initTestCase. Each hands a step to measure(), which runs it on the timer's own thread and
 * records the gaps between ticks. The steps also check that printing really failed, since a
 * printer that answered would make the figures meaningless.
 */
#include "billing/billbooking.h"
#include "billing/billprint.h"
#include "billingfixture.h"
#include "core/database.h"
#include "core/defaults.h"
#include "core/language.h"
#include "core/settings.h"
#include "hangingprinter.h"
#include "pos/orderlist.h"
#include "pos/saldo.h"
#include "printing/rawprint.h"
#include "testsupport.h"

#include <QElapsedTimer>
#include <QTimer>
#include <QtTest>
#include <algorithm>
#include <functional>

// How long the screen stops while printers never complete their connection:
// the longest gap between two ticks of a 16 ms timer of the screen's thread
// during a Saldo whose kitchen and counter printers hang, and during a bill
// (booking and receipt) whose receipt printer hangs.  Reports the median of
// five runs beside the time the whole step took; no assertion on time.
class BenchDeviceWait : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void saldoWithTwoDeadPrinters();
    void billWithDeadReceiptPrinter();

private:
    void measure(const char* what, const std::function<void(int run)>& step);
    std::unique_ptr<BillingFixture> m_fx;
    HangingPrinter m_kitchen, m_counter;
};

namespace {

constexpr int kRuns = 5;

// Keeps the longest distance between two ticks. Ticks at 16, 32 and 532 ms, for example, leave
// longest at 500.
struct Gaps {
    QElapsedTimer clock;
    qint64 last = 0;
    qint64 longest = 0;
    void tick() {
        const qint64 now = clock.elapsed();
        longest = std::max(longest, now - last);
        last = now;
    }
};

// Takes the list by value, so sorting leaves the caller's order alone. The list must not be empty;
// an even count gives the mean of the two middle values.
double median(QList<double> v) {
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

} // namespace

void BenchDeviceWait::initTestCase() {
    m_fx = std::make_unique<BillingFixture>(TestBackend::SQLite);
    QVERIFY2(m_fx->db().ok(), qPrintable(m_fx->db().error()));
    QVERIFY(m_kitchen.ok() && m_counter.ok());
    // The defaults are written first so that the printer settings below replace them.
    writeDefaultSettings();
    strLanguage = "german";
    setSetting("DRUCKER", "KuechenPrint", "2");
    setSetting("DRUCKER", "ThekePrint", "3");
    setSetting("DRUCKER", "RechnungPrint", "1");
    setSetting("DRUCKER", "KuechenPrinter", m_kitchen.printerName());
    setSetting("DRUCKER", "ThekePrinter", m_counter.printerName());
    // The receipt shares the hanging device of the kitchen, so two devices serve all three printer
    // settings.
    setSetting("DRUCKER", "BonPrinter", m_kitchen.printerName());
    setSetting("DRUCKER", "CopyRechnungPrint", "0");
    setSetting("GLOBAL", "SaldoBon", "1");
    setReceiptCopyPause(0);
}

void BenchDeviceWait::measure(const char* what, const std::function<void(int run)>& step) {
    QList<double> gaps, totals;
    for (int run = 0; run < kRuns; ++run) {
        Gaps g;
        QTimer timer;
        // The lambda refers to g, which is declared before the timer and therefore outlives it.
        connect(&timer, &QTimer::timeout, this, [&g] { g.tick(); });
        g.clock.start();
        // The timer fires only while the step lets events run. A step that blocks for 3000 ms
        // produces no ticks at all, and the closing tick then records the whole 3000 ms as one
        // gap.
        timer.start(16);
        step(run);
        g.tick(); // a stop at the end of the step counts as well
        timer.stop();
        gaps << double(g.longest);
        totals << double(g.clock.elapsed());
    }
    qInfo("%s (time limit %d ms, %d runs): longest gap between 16 ms ticks median %.0f ms (max %.0f ms), "
          "whole step median %.0f ms",
          what, printTimeoutMs(), kRuns, median(gaps), *std::max_element(gaps.begin(), gaps.end()),
          median(totals));
}

void BenchDeviceWait::saldoWithTwoDeadPrinters() {
    measure("Saldo, kitchen and counter printer hang", [this](int run) {
        // Runs use orders 100 to 104, so none of them picks up the lines of an earlier run.
        const qint64 order = 100 + run;
        // The two lines differ in tpCatID and tpMode so that one Saldo has something to send to
        // each printer; the expected two failures depend on it.
        m_fx->exec("INSERT INTO tbl_temp (tpBonID, tpPLU, tpProdName, tpProdPrice, tpProdVol, tpKellnerID, "
                   "tpCatID, tpMode, tpBestellPrint, tpBestellTalonPrint) "
                   "VALUES (?, 'P1', 'Suppe', 6.5, 1, '182', 1, 1, 0, 0), "
                   "(?, 'P2', 'Bier', 5.0, 1, '182', 21, 2, 0, 0)",
                   {order, order});
        SaldoContext ctx;
        ctx.db = objConn();
        ctx.bonNr = order;
        ctx.kellnerID = "182";
        ctx.tableCaption = QString("Tisch %1").arg(order);
        ctx.items = readOrderList(objConn(), OrderListQuery{order, "182", 0, 0, "Kundenrabatt"})->items;
        const SaldoOutcome out = sendSaldo(ctx);
        QCOMPARE(out.failures.size(), 2);
    });
}

void BenchDeviceWait::billWithDeadReceiptPrinter() {
    measure("bill booked and printed, receipt printer hangs", [](int) {
        BillBooking b;
        b.lines << unitRow("2201", "Lagerbier 5dl", "6,50", "7,7")
                << unitRow("0101", "Tagessuppe", "8,50", "2,5");
        b.operatorId = "182";
        b.cashmode = "Bar";
        b.tischText = "Tisch 5";
        b.tischId = 5;
        // Booking must succeed although the printer hangs; only the receipt printed afterwards may
        // report a failure.
        const BookingResult r = bookRechnung(b);
        QVERIFY2(r.ok, qPrintable(r.error));
        const BillPrintOutcome printed = printBookedBill(QString::number(r.billId), r.rechnungsnr, 1);
        QVERIFY(printed.receipt.failed());
    });
}

QTEST_MAIN(BenchDeviceWait)
#include "bench_devicewait.moc"

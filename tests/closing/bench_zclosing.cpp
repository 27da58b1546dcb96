/*
 * Fills a new database with generated bills and lines in each round, then times one Z closing and,
 * separately, building its report again from the stored data. The order is fixed: the closing
 * needs open bills, and the report needs closing number 1. Row counts and the total are checked
 * around the timings, so that a round which closed too little fails instead of looking fast. The
 * times themselves are only printed, not compared with a limit.
 */
#include "closing/zclosing.h"
#include "closing/zreport.h"
#include "closingfixture.h"
#include "core/database.h"

#include <QElapsedTimer>

#include <QtTest>

#include <algorithm>

// The Z closing over a year of data on the embedded database: 100,000 bills
// of two terminals with 800,000 lines, none closed yet.  Reported in seconds
// as the median of three rounds (target: well under 5 s for the whole closing with its report and print).

class bench_zclosing : public QObject {
    Q_OBJECT
private slots:
    void yearOfBills();
};

namespace {

constexpr int kBills = 100000;
constexpr int kLinesPerBill = 8;
constexpr int kRounds = 3;

// Takes its own copy, so sorting leaves the caller's rounds in their order. The list must not be
// empty; an even count gives the upper of the two middle values, 3 for 1, 2, 3, 4.
double median(QList<double> v) {
    std::sort(v.begin(), v.end());
    return v.at(v.size() / 2);
}

} // namespace

// Each round closes a freshly written year, since the closing stamps its bills.
void bench_zclosing::yearOfBills() {
    QList<double> closing, report;
    for (int round = 0; round < kRounds; ++round) {
        KASSE_CLOSING_FIXTURE(fx, TestBackend::SQLite);
        QElapsedTimer fill;
        fill.start();
        fx.exec("BEGIN");
        // Bill i is dated i * 300 s after the start, so 100,000 bills span about 347 days. arg()
        // fills only the lowest-numbered marker, %1; a second arg() would take the %06 of printf
        // for its own.
        fx.exec(
            QStringLiteral(
                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                "INSERT INTO tbl_bestellungen (ID, Rechnungsnr, PersonalID, Datum, Artikel, Summe, Cashmode, "
                "Zabschlag, Eingabe, Ausgabe, GastMenge, Trinkgeld, KassenID, Bezahlt) "
                "SELECT i, printf('%06d', i), 1, datetime('2025-12-01 10:00:00', '+' || (i * 300) || ' "
                "seconds'), "
                "CASE WHEN i % 97 = 0 THEN 'Storno' ELSE ' ' END, 40, "
                "CASE WHEN i % 3 = 0 THEN 'EC-Karte' ELSE 'Bar' END, '0', 0, 0, 2, i % 5, 1 + i % 2, -1 FROM "
                "n")
                .arg(kBills));
        fx.exec(QStringLiteral(
                    "WITH RECURSIVE k(j) AS (SELECT 1 UNION ALL SELECT j + 1 FROM k WHERE j < %1) "
                    "INSERT INTO tbl_vwaren (BonNr, PLU, ProdName, ProdPrice, ProdTax, ProdVol, Date, CatID, "
                    "Mode, "
                    "StornoID, KellnerID, KassenID) "
                    "SELECT b.ID, printf('%04d', (b.ID * j) % 40), 'Artikel', 3.5 + ((b.ID * j) % 40) * 0.5, "
                    "CASE WHEN j % 2 = 0 THEN 7.7 ELSE 2.5 END, 1 + j % 3, b.Datum, 1 + (b.ID * j) % 3 + 20 "
                    "* (j % "
                    "2), "
                    "1 + j % 2, CASE WHEN b.Artikel = 'Storno' THEN 1 ELSE 0 END, '1', b.KassenID "
                    "FROM tbl_bestellungen b CROSS JOIN k")
                    .arg(kLinesPerBill));
        fx.exec("COMMIT");
        QCOMPARE(fx.count("tbl_vwaren"), kBills * kLinesPerBill);
        if (round == 0)
            qInfo("fixture: %d bills / %d lines written in %.2f s", kBills, kBills * kLinesPerBill,
                  fill.elapsed() / 1000.0);

        ZClosingRequest request;
        request.operatorId = "181";
        QElapsedTimer timer;
        timer.start();
        const ZClosingResult r = createZAbschlag(request);
        closing << timer.elapsed() / 1000.0;
        QVERIFY2(r.ok, qPrintable(r.error));
        QVERIFY(r.printed.ok());
        // The database is new in each round, so the closing gets number 1; it has to stamp the
        // cancelled bills too.
        QCOMPARE(fx.count("tbl_bestellungen", "Zabschlag = '1'"), kBills);
        QVERIFY(r.sums.totalSum > 0);

        QElapsedTimer reportTimer;
        reportTimer.start();
        int flag = 1;
        const ReportRows rows = buildZReportView("1", ZReportVariant::BackOffice, &flag);
        report << reportTimer.elapsed() / 1000.0;
        QVERIFY(rows.size() > 50);
    }
    qInfo("Z closing over %d bills / %d lines (store, stamp, report, print): median %.2f s of %d rounds "
          "(min %.2f, max %.2f); report alone: median %.2f s",
          kBills, kBills * kLinesPerBill, median(closing), kRounds,
          *std::min_element(closing.begin(), closing.end()),
          *std::max_element(closing.begin(), closing.end()), median(report));
}

QTEST_MAIN(bench_zclosing)
#include "bench_zclosing.moc"

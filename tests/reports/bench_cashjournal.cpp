#include "../billing/billingfixture.h"
#include "core/database.h"
#include "core/defaults.h"
#include "core/sqldialect.h"
#include "reports/cashjournal.h"
#include "reports/staffbilling.h"

#include <QElapsedTimer>
#include <QSqlQuery>
#include <QtTest>

#include <algorithm>

// The cash journal, the monthly turnover and the staff settlement over a
// year on the embedded database: 100,000 bills of two terminals (two VAT
// rates, storno bills, deposits) with 800,000 lines.  Medians of three rounds
// in seconds, each beside one hand-written aggregate over the same rows.
// Targets: the first screen of journal rows within 0.5 s; the sums within 3x
// of the aggregate, the staff settlement within 2x.

class bench_cashjournal : public QObject {
    Q_OBJECT
private slots:
    void yearOfLines();
};

namespace {

constexpr int kBills = 100000;
constexpr int kRounds = 3;

double median(QList<double> v) {
    std::sort(v.begin(), v.end());
    return v.at(v.size() / 2);
}

template <typename F>
double seconds(F f) {
    QElapsedTimer t;
    t.start();
    f();
    return t.nsecsElapsed() / 1e9;
}

} // namespace

void bench_cashjournal::yearOfLines() {
    KASSE_BILLING_FIXTURE(fx, TestBackend::SQLite);
    writeDefaultSettings();
    // One bill every 315 seconds through 2025; every 97th a storno bill,
    // every 251st a deposit; terminals and staff alternate.
    fx.exec("BEGIN");
    fx.exec(QStringLiteral(
                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                "INSERT INTO tbl_bestellungen (ID, Rechnungsnr, PersonalID, Datum, Artikel, Summe, Cashmode, "
                "Zabschlag, Eingabe, Ausgabe, GastMenge, KassenID) "
                "SELECT i, printf('%06d', i), 1 + i % 2, datetime('2025-01-01 08:00:00', '+' || (i * 315) || "
                "' seconds'), CASE WHEN i % 97 = 0 THEN 'Storno' ELSE ' ' END, 40, "
                "CASE WHEN i % 3 = 0 THEN 'EC-Karte' ELSE 'Bar' END, '0', CASE WHEN i % 251 = 0 THEN 1 ELSE 0 "
                "END, 0, 2, 1 + i % 2 FROM n")
                .arg(kBills));
    fx.exec("WITH RECURSIVE k(j) AS (SELECT 1 UNION ALL SELECT j + 1 FROM k WHERE j < 8) "
            "INSERT INTO tbl_vwaren (BonNr, PLU, ProdName, ProdPrice, ProdTax, ProdVol, Date, CatID, Mode, Storno, "
            "KellnerID, KassenID) "
            "SELECT b.ID, printf('%04d', (b.ID * j) % 40), 'Artikel', 3.5 + ((b.ID * j) % 40) * 0.5, "
            "CASE WHEN j % 2 = 0 THEN 7.7 ELSE 2.5 END, 1 + j % 3, b.Datum, 1 + (b.ID * j) % 3, 1 + j % 2, "
            "CASE WHEN b.Artikel = 'Storno' THEN 1 ELSE 0 END, '1', b.KassenID FROM tbl_bestellungen b, k");
    fx.exec("COMMIT");
    QCOMPARE(fx.count("tbl_vwaren"), kBills * 8);

    const QSqlDatabase db = objConn();
    const QDateTime from(QDate(2025, 1, 1), QTime(0, 0));
    const QDateTime to(QDate(2025, 12, 31), QTime(23, 59, 59));
    const QString aggregate = QStringLiteral(
        "SELECT SUM(v.ProdVol * v.ProdPrice), COUNT(*) FROM tbl_bestellungen b INNER JOIN tbl_vwaren v ON "
        "b.ID = v.BonNr INNER JOIN tbl_personal p ON p.PersonalID = b.PersonalID WHERE b.Datum >= ? AND "
        "b.Datum <= ?");
    // The month's turnover shows its sums per category, VAT rate, payment
    // method, mode and storno, with each line's VAT rounded on its own and the
    // deposits and withdrawals apart: the same sums written by hand in one
    // statement.
    const QString monthAggregate = QStringLiteral(
        "SELECT v.CatID, v.ProdTax, v.Storno, v.Mode, b.Cashmode, b.Eingabe, b.Ausgabe, "
        "SUM(v.ProdVol * v.ProdPrice), SUM(ROUND(v.ProdVol * v.ProdPrice * v.ProdTax / (100 + v.ProdTax), 3)), "
        "SUM(v.ProdVol), COUNT(*) FROM tbl_bestellungen b INNER JOIN tbl_vwaren v ON b.ID = v.BonNr "
        "WHERE b.Datum >= ? AND b.Datum < ? GROUP BY v.CatID, v.ProdTax, v.Storno, v.Mode, b.Cashmode, "
        "b.Eingabe, b.Ausgabe");
    // The staff settlement's sums by hand: per category, rate, storno, mode,
    // payment method, deposit and withdrawal, each line's VAT rounded on its
    // own, with the PLUs it counts apart summed on the side; and the bills
    // with their guests.
    const QString staffAggregate = QStringLiteral(
        "SELECT v.CatID, v.ProdTax, v.Storno, v.Mode, b.Cashmode, b.Eingabe, b.Ausgabe, "
        "SUM(v.ProdVol * v.ProdPrice), SUM(ROUND(v.ProdVol * v.ProdPrice * v.ProdTax / (100 + v.ProdTax), 3)), "
        "SUM(v.ProdVol), COUNT(*), SUM(CASE WHEN v.PLU = 'ART' THEN v.ProdVol * v.ProdPrice END), "
        "SUM(CASE WHEN v.PLU = 'ZWRT' THEN v.ProdVol * v.ProdPrice END), "
        "SUM(CASE WHEN v.PLU = 'KRT' THEN v.ProdVol * v.ProdPrice END) "
        "FROM tbl_bestellungen b INNER JOIN tbl_vwaren v ON b.ID = v.BonNr "
        "WHERE b.Datum >= ? AND b.Datum < ? GROUP BY v.CatID, v.ProdTax, v.Storno, v.Mode, b.Cashmode, "
        "b.Eingabe, b.Ausgabe ORDER BY v.CatID");
    const QString staffBills = QStringLiteral(
        "SELECT COUNT(*), SUM(COALESCE(GastMenge, 1)) FROM tbl_bestellungen WHERE Datum >= ? AND Datum < ? "
        "AND Artikel <> 'Storno' AND Eingabe = 0 AND Ausgabe = 0");
    const QDateTime yearStart(QDate(2025, 1, 1), QTime(0, 0));
    const QDateTime yearEnd(QDate(2026, 1, 1), QTime(0, 0));
    QList<double> firstScreen, sums, handYear, month, handMonth, plainMonth, staff, handStaff;
    for (int round = 0; round < kRounds; ++round) {
        CashJournalModel model(CashJournalPlace::BackOffice);
        firstScreen << seconds([&] { QVERIFY(model.query(from, to, 0, 0, "ASC")); });
        QVERIFY(model.count() > 0);
        CashJournalTotals totals;
        sums << seconds([&] { totals = cashJournalTotals(db, from, to, 0); });
        QVariant hand;
        handYear << seconds([&] {
            hand = sql::scalar(db, aggregate, {sql::dateValue(db, from), sql::dateValue(db, to)});
        });
        QVERIFY(totals.ok());
        QVERIFY(qAbs(totals.gross - hand.toDouble()) < 0.01);
        MonthTurnoverView view;
        month << seconds([&] { view = buildMonthTurnoverView(db, QDate(2025, 3, 1), true); });
        QVERIFY(view.ok());
        handMonth << seconds([&] {
            QSqlQuery q(db);
            q.setForwardOnly(true);
            QVERIFY(q.prepare(monthAggregate));
            q.addBindValue(sql::dateValue(db, QDateTime(QDate(2025, 3, 1), QTime(0, 0))));
            q.addBindValue(sql::dateValue(db, QDateTime(QDate(2025, 4, 1), QTime(0, 0))));
            QVERIFY(q.exec());
            while (q.next()) {
            }
        });
        plainMonth << seconds([&] {
            sql::scalar(db, aggregate,
                        {sql::dateValue(db, QDateTime(QDate(2025, 3, 1), QTime(0, 0))),
                         sql::dateValue(db, QDateTime(QDate(2025, 3, 31), QTime(23, 59, 59)))});
        });
        StaffBillingView settlement;
        staff << seconds([&] {
            settlement = buildStaffBillingView(db, "01.01.2025 00:00:00", "01.01.2026 00:00:00", "0", "Alle");
        });
        QVERIFY2(settlement.ok(), qPrintable(settlement.error));
        QVERIFY(settlement.categories.size() > 10);
        handStaff << seconds([&] {
            QSqlQuery q(db);
            q.setForwardOnly(true);
            for (const QString& statement : {staffAggregate, staffBills}) {
                QVERIFY(q.prepare(statement));
                q.addBindValue(sql::dateValue(db, yearStart));
                q.addBindValue(sql::dateValue(db, yearEnd));
                QVERIFY(q.exec());
                while (q.next()) {
                }
            }
        });
    }
    qInfo("cash journal over %d lines: first screen median %.3f s (target 0.5 s); totals median %.3f s beside "
          "the aggregate %.3f s (%.1fx, target 3x)",
          kBills * 8, median(firstScreen), median(sums), median(handYear), median(sums) / median(handYear));
    qInfo("monthly turnover of March: median %.3f s beside the aggregate of its sums %.3f s (%.1fx, target 3x); "
          "a plain sum of the month's lines takes %.3f s",
          median(month), median(handMonth), median(month) / median(handMonth), median(plainMonth));
    qInfo("staff settlement over the year (%d bills): median %.3f s beside the aggregate of its sums %.3f s "
          "(%.1fx, target 2x)",
          kBills, median(staff), median(handStaff), median(staff) / median(handStaff));
}

QTEST_MAIN(bench_cashjournal)
#include "bench_cashjournal.moc"

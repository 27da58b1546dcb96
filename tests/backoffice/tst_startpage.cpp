/*
 * Checks the calculations behind the start page without building the page itself: week number,
 * header text, the narrow or wide choice, chart scaling and the two turnover queries. The plain
 * functions are driven by tables from their _data methods. The two database tests run once per
 * backend, insert their own rows through execOnMain and hand the connection from objConn() to the
 * function under test, so each expected figure can be worked out from the rows listed in the same
 * method. initTestCase sets the shared strLanguage before the first test, and headerLine expects
 * German text.
 */
#include "backoffice/startpage.h"
#include "core/database.h"
#include "core/programstate.h"
#include "core/sqldialect.h"
#include "dbfixture.h"
#include "startpagefixture.h"

#include <QLocale>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

namespace {} // namespace

class tst_StartPage : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { strLanguage = QStringLiteral("german"); }
    void weekNumber_data();
    void weekNumber();
    void headerLine();
    void layoutSwitch_data();
    void layoutSwitch();
    void chartScale_data();
    void chartScale();
    void fiveDays_data() { backends(); }
    void fiveDays();
    void staffChart_data() { backends(); }
    void staffChart();

private:
    // Shared _data body for the database tests: one row per entry of testBackends(), so a backend
    // added there is covered by both tests. The column has to be added before the first row, and
    // its name must match the QFETCH variable.
    void backends() {
        QTest::addColumn<TestBackend>("backend");
        for (TestBackend b : testBackends())
            QTest::newRow(backendLabel(b).toUtf8().constData()) << b;
    }
};

// Weeks begin on Sunday and 1 January is always in week 1; the ISO week is
// given for the days where the two differ.
void tst_StartPage::weekNumber_data() {
    // The expected weeks follow from counting the days before the date, adding the weekday of 1
    // January (Sunday = 0), dividing by 7 and adding 1. For 14.12.2026 that is 347 + 4 = 351, 351
    // / 7 = 50, so week 51. Saturday 31.12.2022 gives 364 + 6 = 370, 370 / 7 = 52, so week 53; a
    // year starting late in the week reaches 53 easily.
    QTest::addColumn<QDate>("day");
    QTest::addColumn<int>("week");
    QTest::newRow("Thu 1.1.2026") << QDate(2026, 1, 1) << 1;
    QTest::newRow("Sat 3.1.2026") << QDate(2026, 1, 3) << 1;
    QTest::newRow("Sun 4.1.2026 (ISO 1)") << QDate(2026, 1, 4) << 2;
    QTest::newRow("Mon 14.12.2026") << QDate(2026, 12, 14) << 51;
    QTest::newRow("Sun 1.1.2023 (ISO 52)") << QDate(2023, 1, 1) << 1;
    QTest::newRow("Sat 1.1.2022 (ISO 52)") << QDate(2022, 1, 1) << 1;
    QTest::newRow("Sun 2.1.2022 (ISO 52)") << QDate(2022, 1, 2) << 2;
    QTest::newRow("Sat 31.12.2022 (ISO 52)") << QDate(2022, 12, 31) << 53;
    QTest::newRow("Sun 3.1.2021 (ISO 53)") << QDate(2021, 1, 3) << 2;
    QTest::newRow("Mon 30.12.2024 (ISO 1)") << QDate(2024, 12, 30) << 53;
    QTest::newRow("Sat 28.12.2024 (leap year)") << QDate(2024, 12, 28) << 52;
}

void tst_StartPage::weekNumber() {
    QFETCH(QDate, day);
    QFETCH(int, week);
    QCOMPARE(startPageWeekNumber(day), week);
}

void tst_StartPage::headerLine() {
    TempProgramFolder folder(TempProgramFolder::CopyOfStaged); // the language file
    // The weekday name in the middle is compared only when the system language is C; under other
    // locales just the date at the start and the week at the end are pinned.
    const QString text = startPageHeaderText(QDateTime(QDate(2026, 12, 14), QTime(23, 11, 25)));
    QVERIFY2(text.startsWith(QStringLiteral("14.12.2026  23:11:25, ")), qPrintable(text));
    QVERIFY2(text.endsWith(QStringLiteral(", 51. Kalenderwoche")), qPrintable(text));
    if (QLocale::system().language() == QLocale::C)
        QCOMPARE(text, QStringLiteral("14.12.2026  23:11:25, Montag, 51. Kalenderwoche"));
}

void tst_StartPage::layoutSwitch_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("narrow");
    // The limit itself belongs to the narrow side: 1024 is still narrow and 1025 is the first wide
    // width.
    QTest::newRow("800") << 800 << true;
    QTest::newRow("1024") << 1024 << true;
    QTest::newRow("1025") << 1025 << false;
}

void tst_StartPage::layoutSwitch() {
    QFETCH(int, width);
    QFETCH(bool, narrow);
    QCOMPARE(startPageIsNarrow(width), narrow);
}

// Lines of the last days on 10.03.2026: which count in which row and column.
void tst_StartPage::fiveDays() {
    QFETCH(TestBackend, backend);
    KASSE_TEST_DATABASE(db, backend);
    const QSqlDatabase c = objConn();
    struct L {
        int day; // of March
        const char* time;
        const char* plu;
        double price;
        int qty, mode, storno;
    };
    // Each line sits on one edge of the query: first and last second of a day, first day of the
    // window, one second before it, and the PLU codes that are no turnover. The amounts are chosen
    // so that a wrongly counted line shows up in the sums.
    const QList<L> lines = {
        {10, "09:00:00", "100", 10.0, 2, 1, 0}, // today, kitchen
        {10, "23:59:59", "200", 3.0, 1, 2, 0},  // today, counter
        {10, "12:00:00", "GS", 5.0, 1, 0, 0},   // vouchers sold count (total only)
        {9, "12:00:00", "100", 4.0, 1, 1, 0},
        {6, "00:00:00", "200", 7.0, 1, 2, 0},    // four days back: the first row
        {5, "00:00:00", "100", 100.0, 1, 1, 0},  // exactly five days back: read, in no row
        {4, "23:59:59", "100", 100.0, 1, 1, 0},  // before the window
        {10, "10:00:00", "100", 50.0, 1, 1, 1},  // cancelled ...
        {10, "10:05:00", "100", -50.0, 1, 1, 0}, // ... and taken off by its storno line, once
        {10, "10:00:00", "KRT", -1.0, 1, 0, 0},
        {10, "10:00:00", "ART", 9.0, 1, 0, 0},
        {10, "10:00:00", "ZWRT", 9.0, 1, 0, 0},
        {10, "10:00:00", "STO", 9.0, 1, 0, 0},
        {10, "10:00:00", "STR", 9.0, 1, 0, 0},
        {10, "10:00:00", "", 9.0, 1, 0, 0},
    };
    int id = 1;
    for (const L& l : lines)
        QVERIFY(execOnMain(
            "INSERT INTO tbl_vwaren (ID, BonNr, PLU, ProdName, ProdPrice, ProdVol, Mode, Storno, Date) "
            "VALUES (?, 1, ?, 'x', ?, ?, ?, ?, ?)",
            {id++, QString::fromLatin1(l.plu), l.price, l.qty, l.mode, l.storno,
             sql::dateValue(c, QDateTime(QDate(2026, 3, l.day),
                                         QTime::fromString(QString::fromLatin1(l.time), "HH:mm:ss")))}));
    const FiveDayTurnover t = fiveDayTurnover(c, QDate(2026, 3, 10));
    QVERIFY2(t.ok(), qPrintable(t.error));
    // Row 0 is four days back (6 March) and row 4 is today; the columns are total, Mode 1 and Mode
    // 2. Today's total is 10 x 2 + 3 + 5 = 28, the voucher with Mode 0 appearing in no other
    // column. The cancelled 50 and its -50 line both count and cancel out; skipping the cancelled
    // one would give -22.
    const FiveDayGrid expected = {{{7, 0, 7}, {0, 0, 0}, {0, 0, 0}, {4, 4, 0}, {28, 20, 3}}};
    // qFuzzyCompare works relative to the size of its operands and is useless against 0, so 1 is
    // added to both sides for the empty cells.
    for (int r = 0; r < 5; ++r)
        for (int col = 0; col < 3; ++col)
            QVERIFY2(qFuzzyCompare(1 + t.grid[r][col], 1 + expected[r][col]),
                     qPrintable(QStringLiteral("row %1 column %2: %3").arg(r).arg(col).arg(t.grid[r][col])));
}

// Active staff only, the lines of their open bills of the period: a storno
// bill takes its lines off the one who booked it; cash bills and closed
// bills do not count.
void tst_StartPage::staffChart() {
    QFETCH(TestBackend, backend);
    KASSE_TEST_DATABASE(db, backend);
    const QSqlDatabase c = objConn();
    // Staff rows already in the database would add rows to the result, so the table is emptied
    // first.
    QVERIFY(execOnMain("DELETE FROM tbl_personal"));
    QVERIFY(execOnMain(
        "INSERT INTO tbl_personal (PersonalID, Login, aktiv) VALUES (1, 'Anna', 1), (2, 'Bert', 0), "
        "(3, 'Cleo', 1)"));
    struct B {
        int staff;
        const char* time;
        const char* artikel;
        int eingabe;
        const char* zabschlag;
        QList<double> lines;
    };
    // Only the first three bills count. Anna gets 8.5 + 4.0 + 7.5 = 20 and Cleo -7.5 from the
    // storno bill. The others each stand for one exclusion: a cash deposit (Eingabe 1), a closed
    // bill (Zabschlag 4), the end time, an inactive member, a bill without lines and one before
    // the start.
    const QList<B> bills = {
        {1, "10:00:00", "", 0, "0", {8.5, 4.0}},
        {1, "11:00:00", "", 0, "0", {7.5}},
        {3, "11:30:00", "Storno", 0, "0", {-7.5}},
        {1, "12:00:00", "Einlage", 1, "0", {50.0}},
        {1, "09:00:00", "", 0, "4", {99.0}},
        {1, "14:00:00", "", 0, "0", {99.0}}, // at the end: excluded
        {2, "10:00:00", "", 0, "0", {30.0}},
        {3, "10:00:00", "", 0, "0", {}},
        {3, "08:00:00", "", 0, "0", {99.0}}, // before the start
    };
    int id = 1;
    int lineId = 1;
    for (const B& b : bills) {
        double sum = 0;
        for (double v : b.lines)
            sum += v;
        QVERIFY(execOnMain(
            "INSERT INTO tbl_bestellungen (ID, PersonalID, Datum, Artikel, Eingabe, Ausgabe, Zabschlag, "
            "Summe) VALUES (?, ?, ?, ?, ?, 0, ?, ?)",
            {id, b.staff,
             sql::dateValue(c, QDateTime(QDate(2026, 3, 10),
                                         QTime::fromString(QString::fromLatin1(b.time), "HH:mm:ss"))),
             QString::fromLatin1(b.artikel), b.eingabe, QString::fromLatin1(b.zabschlag), sum}));
        // The lines refer to their bill through id, so id may only be raised after they are
        // written.
        for (double v : b.lines)
            QVERIFY(execOnMain(
                "INSERT INTO tbl_vwaren (ID, BonNr, PLU, ProdName, ProdPrice, ProdVol, Mode, Storno) "
                "VALUES (?, ?, '100', 'x', ?, 1, 1, 0)",
                {lineId++, id, v}));
        ++id;
    }
    const StaffTurnover t = staffTurnover(c, QDateTime(QDate(2026, 3, 10), QTime(9, 0)),
                                          QDateTime(QDate(2026, 3, 10), QTime(14, 0)));
    QVERIFY2(t.ok(), qPrintable(t.error));
    // Bert is missing because he is inactive, although his bill lies within the period.
    QCOMPARE(t.rows.size(), 2);
    QCOMPARE(t.rows[0].login, QStringLiteral("Anna"));
    QCOMPARE(t.rows[0].turnover, 20.0);
    QCOMPARE(t.rows[1].personalId, 3);
    QCOMPARE(t.rows[1].turnover, -7.5);
}

void tst_StartPage::chartScale_data() {
    QTest::addColumn<double>("top");
    QTest::addColumn<double>("step");
    QTest::addColumn<int>("steps");
    QTest::newRow("empty chart") << 0.0 << 1.0 << 1;
    QTest::newRow("below one") << 0.5 << 1.0 << 1;
    QTest::newRow("3,50") << 3.5 << 1.0 << 5;
    QTest::newRow("4,50 needs steps of 2") << 4.5 << 2.0 << 3;
    // Three steps of 500 reach 1500, so a bar of exactly 1000 does not end at the top of the
    // scale.
    QTest::newRow("1.000,00") << 1000.0 << 500.0 << 3;
    QTest::newRow("1.273,50") << 1273.5 << 500.0 << 3;
    QTest::newRow("86,00") << 86.0 << 20.0 << 5;
}

void tst_StartPage::chartScale() {
    QFETCH(double, top);
    QFETCH(double, step);
    QFETCH(int, steps);
    const ChartScale scale = dashboardChartScale(top);
    QCOMPARE(scale.step, step);
    QCOMPARE(scale.steps, steps);
    // The highest bar and its value fit under the scale.
    QVERIFY(scale.top() >= top);
}

// The Q_OBJECT class is defined in this .cpp, so its moc output has to be included after it;
// otherwise the meta-object is undefined at link time.
QTEST_MAIN(tst_StartPage)
#include "tst_startpage.moc"

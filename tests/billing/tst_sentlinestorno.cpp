#include "billing/sentlinestorno.h"
#include "billingfixture.h"
#include "core/database.h"
#include "core/defaults.h"
#include "core/msgbox.h"
#include "core/programstate.h"
#include "core/settings.h"
#include "hangingprinter.h"
#include "inprocesslink.h"
#include "pos/posservices.h"
#include "pos/tableplan.h"
#include "pos/terminallinkscreen.h"
#include "testsupport.h"

#include <QFile>
#include <QtTest>

// "Storno nach Saldo": an order line already sent, cancelled with a reason.

namespace {

// Table 7's order as a till of `kassenStatus` shows it, and its soup line
// selected for the cancellation.
OrderContext table7(int kassenId, int kassenStatus) {
    OrderContext ctx;
    ctx.db = objConn();
    ctx.kassenID = kassenId;
    ctx.kassenStatus = kassenStatus;
    ctx.kellnerID = "181";
    ctx.bonNr = 7;
    ctx.tischNr = 7;
    ctx.tischCaption = "Tisch 7";
    return ctx;
}

OrderEntryState soupSelected(qint64 line) {
    OrderEntryState state;
    state.strHiddenTempProd = QString::number(line);
    state.strStornoArtikel = "Tagessuppe";
    state.strStornoMenge = "2";
    state.strStornoPreis = "8,50";
    state.intZutatMode = 1;
    return state;
}

} // namespace

class TestSentLineStorno : public QObject {
    Q_OBJECT
private slots:
    void cancelSentLine_data();
    void cancelSentLine();
    void failingSlipPrinter_data();
    void failingSlipPrinter();
    void orderTerminalWords_data();
    void orderTerminalWords();
};

void TestSentLineStorno::cancelSentLine_data() {
    QTest::addColumn<TestBackend>("backend");
    QTest::addColumn<int>("kassenStatus");
    QTest::addColumn<bool>("lastLine");
    QTest::addColumn<int>("slipAnswer"); // 1 "ja", 2 "nein"
    QTest::addColumn<bool>("linkUp");    // an order terminal can tell its main till
    for (TestBackend b : testBackends()) {
        KASSE_BACKEND_ROW(b, "single till, last line, slip") << 0 << true << 1 << false;
        KASSE_BACKEND_ROW(b, "order terminal, last line") << 2 << true << 2 << true;
        KASSE_BACKEND_ROW(b, "order terminal, another line stays") << 2 << false << 2 << true;
        KASSE_BACKEND_ROW(b, "order terminal, slip at the main till") << 2 << false << 1 << true;
        // The main till cannot be told: the terminal prints the slip on its
        // own kitchen printer and says so.
        KASSE_BACKEND_ROW(b, "order terminal, link down, slip printed here") << 2 << false << 1 << false;
    }
}

void TestSentLineStorno::cancelSentLine() {
    QFETCH(TestBackend, backend);
    QFETCH(int, kassenStatus);
    QFETCH(bool, lastLine);
    QFETCH(int, slipAnswer);
    QFETCH(bool, linkUp);
    KASSE_BILLING_FIXTURE(fx, backend);
    posServices().mainTillReachable = [linkUp] { return linkUp; };
    const auto restore = qScopeGuard([] { posServices().mainTillReachable = nullptr; });
    writeDefaultSettings();
    setSetting("DRUCKER", "KuechenPrinter", "file:kueche.bin");
    setSetting("DRUCKER", "KuechenPrint", "2");
    intKassenID = 1;

    fx.exec("INSERT INTO tbl_tische (BonNr, TischNr, EbeneID, PersonalID, settMode, KassenID) "
            "VALUES (7, 7, 0, 181, 1, 1)");
    const qint64 line = fx.addOrderLine(7, "0101", "Tagessuppe", 8.5, 2, 7.7, 2.5);
    fx.addOrderLine(7, "ZT", "ohne Zwiebeln", 0, 1, 7.7, 2.5, line);
    if (!lastLine) fx.addOrderLine(7, "0102", "Gemischter Salat", 9.5, 1, 7.7, 2.5);
    fx.exec("UPDATE tbl_temp SET tpBestellPrint = 1, tpTerminalID = 55 WHERE ID = ?", {line});

    QList<QStringList> sent;
    OrderContext ctx = table7(1, kassenStatus);
    ctx.sendTerminalMessage = [&sent](const QStringList& fields) { sent << fields; };
    OrderEntryState state = soupSelected(line);
    CancelServices services;
    services.freeTisch = [&ctx] { announceTischFreed(ctx.tischContext(), ctx.bonNr, ctx.tischNr); };

    MsgBoxAnswerer answers({slipAnswer});
    const DeleteStep step = stornoSentOrderLine(ctx, state, {2, "Gast hat storniert"}, lastLine ? 1 : 2, services);
    QCOMPARE(step, DeleteStep::Cancelled);
    // An order terminal leaves the slip to the main till (message 4 below)
    // while it can tell it.
    const bool printedHere = slipAnswer == 1 && (kassenStatus != 2 || !linkUp);
    const bool saidHere = printedHere && kassenStatus == 2;
    QCOMPARE(answers.prompts().size(), saidHere ? 2 : 1);
    QCOMPARE(answers.prompts().first(), QString("Storno-Bon drucken?"));
    if (saidHere)
        QCOMPARE(answers.prompts().last(), QString("WARNUNG!\r\n\r\nKeine Verbindung mit Hauptkasse.\r\n"
                                                   "Der Storno-Bon wurde hier gedruckt."));
    const QByteArray slip = fx.folder().readFile("kueche.bin");
    QCOMPARE(slip.contains("Tagessuppe"), printedHere);
    QCOMPARE(slip.contains("Tisch 7"), printedHere);

    // The line and its ingredient line are gone; the table only with the last line.
    QCOMPARE(fx.count("tbl_temp", "tpBonID = 7"), lastLine ? 0 : 1);
    QCOMPARE(fx.count("tbl_tische", "BonNr = 7"), lastLine ? 0 : 1);
    QCOMPARE(fx.count("TBL_MONITORING"), 1);
    QCOMPARE(fx.scalar("SELECT M_MODE FROM TBL_MONITORING").toInt(), 1);
    QCOMPARE(fx.scalar("SELECT M_DESCR FROM TBL_MONITORING").toString(), QString("Tagessuppe"));
    QCOMPARE(fx.scalar("SELECT StornoText FROM TBL_MONITORING").toString(), QString("Gast hat storniert"));
    QCOMPARE(fx.scalar("SELECT StornoID FROM TBL_MONITORING").toInt(), 2);
    QCOMPARE(fx.scalar("SELECT StornoPreis FROM TBL_MONITORING").toDouble(), 8.5);
    QCOMPARE(fx.scalar("SELECT StornoMenge FROM TBL_MONITORING").toDouble(), 2.0);
    QCOMPARE(fx.scalar("SELECT M_USER FROM TBL_MONITORING").toString(), QString("1"));
    const QStringList audit = fx.journalLines("Storno nach Saldo: %");
    QCOMPARE(audit.size(), 1);
    QVERIFY(audit[0].startsWith("Storno nach Saldo: Tagessuppe"));
    QVERIFY(audit[0].endsWith("; Bestellung Tisch 7"));

    // Order terminal: message 4 (last field 1: the main till prints the
    // slip; 0: none wanted), then 2 when the table was freed.
    QStringList types;
    for (const QStringList& m : sent)
        types << m.value(0);
    if (kassenStatus == 2) {
        QCOMPARE(types, lastLine ? (QStringList{"4", "2"}) : (QStringList{"4"}));
        QCOMPARE(sent[0], (QStringList{"4", "181", "55", "7", "Storno-Bestellung", "Tagessuppe", "2", "1",
                                       "Tisch 7", "1", "1", slipAnswer == 1 && linkUp ? "1" : "0"}));
    } else {
        QVERIFY(!types.contains("4"));
    }
}

void TestSentLineStorno::failingSlipPrinter_data() {
    QTest::addColumn<int>("kassenStatus");
    QTest::addColumn<QString>("fault");
    for (int status : {0, 1})
        for (const char* fault : {"missing folder", "connection never completes"})
            QTest::addRow("%s, %s", status == 0 ? "single till" : "main till", fault)
                << status << QString(fault);
}

// The slip's printer fails at the till that cancels: the line is cancelled
// all the same, and the till says that the kitchen has no slip.
void TestSentLineStorno::failingSlipPrinter() {
    QFETCH(int, kassenStatus);
    QFETCH(QString, fault);
    KASSE_BILLING_FIXTURE(fx, TestBackend::SQLite);
    writeDefaultSettings();
    QVERIFY(writeSetting("DRUCKER", "PrinterTimeout", "300"));
    HangingPrinter hanging;
    QVERIFY(hanging.ok());
    QVERIFY(writeSetting("DRUCKER", "KuechenPrinter",
                         fault == "missing folder" ? QString("file:kein/ordner/kueche.bin")
                                                   : hanging.printerName()));
    QVERIFY(writeSetting("DRUCKER", "KuechenPrint", "2"));
    intKassenID = 1;
    fx.exec("INSERT INTO tbl_tische (BonNr, TischNr, EbeneID, PersonalID, settMode, KassenID) "
            "VALUES (7, 7, 0, 181, 1, 1)");
    const qint64 line = fx.addOrderLine(7, "0101", "Tagessuppe", 8.5, 2, 7.7, 2.5);
    fx.addOrderLine(7, "0102", "Gemischter Salat", 9.5, 1, 7.7, 2.5);
    fx.exec("UPDATE tbl_temp SET tpBestellPrint = 1 WHERE ID = ?", {line});

    const OrderContext ctx = table7(1, kassenStatus);
    OrderEntryState state = soupSelected(line);
    MsgBoxAnswerer answers({1});
    QCOMPARE(stornoSentOrderLine(ctx, state, {2, "Gast hat storniert"}, 2, CancelServices()),
             DeleteStep::Cancelled);
    QCOMPARE(fx.count("tbl_temp", "ID = ?", {line}), 0);
    QCOMPARE(answers.prompts().size(), 2);
    QVERIFY2(answers.prompts().last().startsWith(
                 "Der Artikel wurde storniert, aber der Storno-Bon wurde nicht gedruckt:\r\n"),
             qPrintable(answers.prompts().last()));
    QVERIFY(answers.prompts().last().size() > 75); // with the printer's reason
    QCOMPARE(fx.journalLines("Storno-Bon nicht gedruckt: %").size(), 1);
}

void TestSentLineStorno::orderTerminalWords_data() {
    QTest::addColumn<QString>("mainTill"); // "none", "prints", "printer fails"
    QTest::addColumn<bool>("lineSent");
    QTest::addColumn<int>("slipAnswer"); // 1 "ja", 2 "nein", 0 not asked
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<int>("slips"); // printed (here or at the main till)
    const QString asked = "Storno-Bon drucken?";
    QTest::newRow("link down, unsent line") << "none" << false << 0 << QStringList() << 0;
    QTest::newRow("link down, sent line, no slip") << "none" << true << 2 << QStringList{asked} << 0;
    QTest::newRow("link down, sent line, slip")
        << "none" << true << 1
        << QStringList{asked, "WARNUNG!\r\n\r\nKeine Verbindung mit Hauptkasse.\r\nDer Storno-Bon wurde hier "
                              "gedruckt."}
        << 1;
    QTest::newRow("main till prints the slip") << "prints" << true << 1 << QStringList{asked} << 1;
    QTest::newRow("main till's printer fails")
        << "printer fails" << true << 1
        << QStringList{asked, "WARNUNG!\r\n\r\nDie Hauptkasse hat den Storno-Bon nicht gedruckt.\r\nDer "
                              "Storno-Bon wurde hier gedruckt."}
        << 1;
}

// A line cancelled on an order terminal, through its real link and
// companion: with the main till out of reach, or reached with a printer that
// fails.  Each case says exactly one true thing, and never "Wiederholen sie
// den Vorgang" for a cancellation that happened (a waiter who repeats it
// cancels another unit).
void TestSentLineStorno::orderTerminalWords() {
    QFETCH(QString, mainTill);
    QFETCH(bool, lineSent);
    QFETCH(int, slipAnswer);
    QFETCH(QStringList, boxes);
    QFETCH(int, slips);
    KASSE_BILLING_FIXTURE(fx, TestBackend::SQLite);
    writeDefaultSettings();
    QVERIFY(writeSetting("DRUCKER", "KuechenPrinter", "file:kueche.bin"));
    QVERIFY(writeSetting("DRUCKER", "KuechenPrint", "2"));
    posServices().mainTillReachable = [] { return mainTillReachable(); };
    const auto restore = qScopeGuard([] { posServices().mainTillReachable = nullptr; });
    inprocesslink::Tills tills;
    if (mainTill == "printer fails")
        tills.mainTillPrinters = {{"KuechenPrinter", "file:kein/ordner/kueche.bin"}};
    QVERIFY(tills.start(mainTill != "none"));

    fx.exec("INSERT INTO tbl_tische (BonNr, TischNr, EbeneID, PersonalID, settMode, KassenID) "
            "VALUES (7, 7, 0, 181, 1, 2)");
    const qint64 line = fx.addOrderLine(7, "0101", "Tagessuppe", 8.5, 2, 7.7, 2.5);
    fx.addOrderLine(7, "0102", "Gemischter Salat", 9.5, 1, 7.7, 2.5);
    fx.exec("UPDATE tbl_temp SET tpBestellPrint = ?, tpTerminalID = ID WHERE ID = ?",
            {lineSent ? 1 : 0, line});
    OrderContext ctx = table7(2, 2);
    ctx.hauptkasseOnline = blnHauptkasseOnline;
    ctx.sendTerminalMessage = [](const QStringList& fields) { sendOnTerminalLink(fields); };
    OrderEntryState state = soupSelected(line);

    MsgBoxAnswerer answers({slipAnswer, 1, 1});
    const DeleteStep step =
        lineSent ? stornoSentOrderLine(ctx, state, {2, "Gast hat storniert"}, 2, CancelServices())
                 : cancelLineNow(ctx, state, 2, CancelServices());
    QCOMPARE(step, DeleteStep::Cancelled);
    QCOMPARE(fx.count("tbl_temp", "ID = ?", {line}), 0);
    // Whatever word is still to come comes within this time.
    QTest::qWait(200);
    QTRY_COMPARE_WITH_TIMEOUT(answers.prompts().size(), int(boxes.size()), 3000);
    QTest::qWait(500);
    QCOMPARE(answers.prompts(), boxes);
    QCOMPARE(fx.folder().readFile("kueche.bin").count("Tagessuppe"), slips);
}

QTEST_MAIN(TestSentLineStorno)
#include "tst_sentlinestorno.moc"

/*
 * Checks which handlers a command word runs, in which order, and whether the box it came from is
 * to be emptied. dispatch_data() gives the word, the start screen and the expected calls;
 * dispatch() fills the handlers with recorders that write to one log and compares that log with
 * the row. Nothing here needs an application object.
 */
#include "pos/commandwords.h"

#include <QtTest>

class TestCommandWords : public QObject {
    Q_OBJECT
private slots:
    void dispatch_data();
    void dispatch();
};

void TestCommandWords::dispatch_data() {
    QTest::addColumn<QString>("word");
    QTest::addColumn<int>("programStart");
    // Handler names in call order, joined by blanks; an empty text means that no handler may run.
    QTest::addColumn<QString>("calls");
    QTest::addColumn<bool>("emptyBox");

    QTest::newRow("start refills the list") << "start" << 1 << "refill disableEdit" << true;
    QTest::newRow("startmenu also pumps") << "startmenu" << 1 << "refill disableEdit pump" << true;
    QTest::newRow("tisch: table plan") << "tisch" << 1 << "tischplan" << true;
    QTest::newRow("tisch: unknown start screen shows the plan") << "tisch" << 0 << "tischplan" << true;
    QTest::newRow("tisch: counter order") << "tisch" << 2 << "theke" << true;
    QTest::newRow("tisch: takeaway order") << "tisch" << 3 << "ausserhaus" << true;
    // Start screen 2 sends "tisch" to the counter order, yet "reset" ignores it.
    QTest::newRow("reset always shows the plan") << "reset" << 2 << "tischplan" << true;
    QTest::newRow("logoff leaves the box alone") << "logoff" << 1 << "logoff" << false;
    QTest::newRow("zabrechnung waits, then the cash summary")
        << "zabrechnung" << 1 << "pump wait1000 cashSummary repaint" << true;
    QTest::newRow("case matters") << "Start" << 1 << "" << true;
    QTest::newRow("blanks matter") << " reset" << 1 << "" << true;
    QTest::newRow("unknown word") << "print" << 1 << "" << true;
    QTest::newRow("the emptied box does nothing") << "" << 1 << "" << true;
}

void TestCommandWords::dispatch() {
    QFETCH(QString, word);
    QFETCH(int, programStart);
    QFETCH(QString, calls);
    QFETCH(bool, emptyBox);

    QStringList log;
    // The inner lambda outlives the call of rec, so it copies name; log is held by reference and
    // lives until the end of the test.
    auto rec = [&log](const char* name) { return [&log, name] { log << QString::fromLatin1(name); }; };
    PosCommandHandlers h;
    h.refillOrderList = rec("refill");
    h.disableArtikelEdit = rec("disableEdit");
    h.pumpMessages = rec("pump");
    // Not logged, so asking for the start screen leaves no trace in the expected calls.
    h.programStart = [programStart] { return programStart; };
    h.startThekeOrder = rec("theke");
    h.startAusserHausOrder = rec("ausserhaus");
    h.showTischplan = rec("tischplan");
    h.logoff = rec("logoff");
    h.wait = [&log](int ms) { log << QStringLiteral("wait%1").arg(ms); };
    h.showCashSummary = rec("cashSummary");
    h.repaint = rec("repaint");

    QCOMPARE(handleRestartCommand(word, h), emptyBox);
    QCOMPARE(log.join(QLatin1Char(' ')), calls);
    // Words known to the parser run at least one handler in this table, so an empty call list must
    // go with None; a known word must also survive the way to its enum value and back.
    QCOMPARE(parsePosCommand(word) != PosCommand::None, !calls.isEmpty());
    if (!calls.isEmpty()) QCOMPARE(posCommandWord(parsePosCommand(word)), word);
}

QTEST_APPLESS_MAIN(TestCommandWords)
#include "tst_commandwords.moc"

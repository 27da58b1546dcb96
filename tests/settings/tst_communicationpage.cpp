/*
 * Drives the settings page of_frmKommunikation against a test database and checks what it shows,
 * stores and refuses. Each test opens its own TestDatabase, and most build the page on a FakeHost
 * and call its slots directly while a MsgBoxAnswerer answers and records the message boxes. Six
 * setting strings travel in one fixed order between storeRole, stored and the expected rows of the
 * data tables. The master-data test also opens a TerminalLink and plays its peer over a local
 * socket. Global state such as the link, the splash and the cursor is put back in cleanup, which
 * therefore has to run after failed tests too.
 */
#include "backoffice/officepages.h"
#include "core/database.h"
#include "core/frmsetup.h"
#include "core/msgbox.h"
#include "core/programstate.h"
#include "core/settings.h"
#include "core/sqldialect.h"
#include "dbfixture.h"
#include "fakeofficehost.h"
#include "pos/poswindows.h"
#include "pos/terminallink.h"
#include "pos/terminallinkscreen.h"
#include "pos/terminalmessages.h"
#include "settings/of_frmKommunikation.h"
#include "settings/settingsinstall.h"
#include "settings/settingspages.h"
#include "settings/terminalsettings.h"
#include "testsupport.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTcpSocket>
#include <QtTest>

// The terminal communication page: the role's settings and the running
// terminal number, the refused numbers, the devices of a main till on every
// backend, and "Stammdaten aktualisieren" over a real link.

namespace {

struct Settings {
    QString status, id, hauptKasse, ip, port, netzwerk;
};
// Aggregate initialisation fills the members by position, so the reads have to stay in the order
// of the struct. Swapping two would compile, since all six are strings.
Settings stored() {
    return {readSetting("GLOBAL", "KassenStatus"),   readSetting("GLOBAL", "KassenID"),
            readSetting("PROGRAMM", "HauptKasseID"), readSetting("PROGRAMM", "TerminalIP"),
            readSetting("PROGRAMM", "TerminalPort"), readSetting("GLOBAL", "DBNetzwerk")};
}
// As a list the six values go through one QCOMPARE, which reports the index of the first
// difference.
QStringList asList(const Settings& s) {
    return {s.status, s.id, s.hauptKasse, s.ip, s.port, s.netzwerk};
}

// Writes the settings directly, past the checks of the page, so a test can also store values that
// the page itself would refuse. The list needs six entries, as they are read by index.
void storeRole(const QStringList& s) {
    setSetting("GLOBAL", "KassenStatus", s[0]);
    setSetting("GLOBAL", "KassenID", s[1]);
    setSetting("PROGRAMM", "HauptKasseID", s[2]);
    setSetting("PROGRAMM", "TerminalIP", s[3]);
    setSetting("PROGRAMM", "TerminalPort", s[4]);
    setSetting("GLOBAL", "DBNetzwerk", s[5]);
}

// The page's refusal mark is recognised by this colour in the style sheet of the box. If the page
// changes the colour, this has to follow, or the tests for unmarked boxes would pass without
// checking anything.
bool isRefused(QLineEdit* box) {
    return box->styleSheet().contains("#FFC0C0");
}

// Reads the devices from the database and not from the grid, so a comparison proves what was
// stored. A device without a name appears as "2:".
QStringList deviceRows() {
    QStringList rows;
    for (const TerminalDevice& d : readTerminalDevices(objConn()))
        rows << d.number + ":" + d.name;
    return rows;
}

// Gives ports from 21000 to 49999 that depend on the process id, so test processes running side by
// side seldom meet. Process id 1000 gives 32000 for offset 0 and 32001 for offset 1. The factor 11
// leaves room for offsets 0 to 10 before the next process id begins.
quint16 freePort(int offset) {
    return quint16(21000 + (QCoreApplication::applicationPid() * 11 + offset) % 29000);
}

// A companion stand-in linked to an order terminal's link.
struct LinkedPeer {
    QTcpSocket socket;
    // Has to be replaced by a session made from the exchanged challenge and response before
    // message() or send() is used.
    termmsg::LinkSession session; // once the key check went through
    // Keeps its bytes between calls, because TCP may deliver a frame in pieces or several frames
    // at once.
    termmsg::FrameReader reader;
    // Polls with qWait so that the event loop keeps running: the link under test lives in the same
    // thread and could not answer during a blocking wait. Returns whatever has arrived, possibly
    // part of a frame, or an empty array once the time is up.
    QByteArray readSome(int ms = 3000) {
        QElapsedTimer t;
        t.start();
        while (socket.bytesAvailable() == 0 && t.elapsed() < ms)
            QTest::qWait(10);
        return socket.readAll();
    }
    // The next message of the terminal (a sealed frame).
    QByteArray message(int ms = 3000) {
        // Looks for a buffered frame before it checks the clock, so a frame that is already
        // complete is returned even when time has run out. Reading in slices of 50 ms keeps the
        // overrun small. The result is empty on timeout and "<broken>" for a frame the session
        // cannot open, so the two failures can be told apart.
        QElapsedTimer t;
        t.start();
        for (;;) {
            if (auto f = reader.next()) return session.open(*f).value_or("<broken>");
            if (t.elapsed() > ms) return {};
            reader.add(readSome(50));
        }
    }
    void send(const QByteArray& message) {
        // The text is sealed by the session first; flush then hands the bytes to the system
        // without waiting for the next turn of the event loop.
        socket.write(session.seal(message));
        socket.flush();
    }
};

} // namespace

// Qt Test runs a test function once for each row of its _data function, with init and cleanup
// around every row, so no row sees the database or the boxes of another.
class TestCommunicationPage : public QObject {
    Q_OBJECT
private slots:
    // The program as main() wires it.
    void initTestCase() { installSettings(); }
    void init();
    void cleanup();
    void loadShowsTheRole_data();
    void loadShowsTheRole();
    void saveWritesTheRole_data();
    void saveWritesTheRole();
    void refusedNumbers_data();
    void refusedNumbers();
    void refusalsThatNeedWords_data();
    void refusalsThatNeedWords();
    void devices_data();
    void devices();
    void masterDataUpdate_data();
    void masterDataUpdate();
    void officeButtonWindow();

private:
    // Created by the test, since the backend can differ by row, and held here so that it outlives
    // the page, which is a local of the test function.
    std::unique_ptr<TestDatabase> m_db;
    // Has no prepared answers and is present from init until the database is gone. Tests that
    // expect a box add an answerer of their own.
    std::unique_ptr<MsgBoxAnswerer> m_anyBox;
};

void TestCommunicationPage::init() {
    m_anyBox = std::make_unique<MsgBoxAnswerer>();
}

// Runs after failed tests too, because QVERIFY and QCOMPARE only return from the test function.
// The database goes near the end, so that nothing taken down before it finds its connection
// closed.
void TestCommunicationPage::cleanup() {
    setTerminalLink(nullptr);
    frmSetup::closeSplash();
    // Override cursors form a stack and each restore removes one, hence the loop until none is
    // left.
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
    // Objects given to deleteLater are destroyed here, while the database is still open, instead
    // of in a later test.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_db.reset();
    m_anyBox.reset();
}

// The labels are compared character by character: the order terminal has no colon after "ID", the
// single till and the unknown role have one.
void TestCommunicationPage::loadShowsTheRole_data() {
    QTest::addColumn<QString>("status");
    QTest::addColumn<int>("role");
    QTest::addColumn<QString>("enabledBoxes"); // number, main-till number, port, address
    QTest::addColumn<QString>("label");
    QTest::addColumn<bool>("grid");
    QTest::addColumn<bool>("update");
    QTest::addColumn<bool>("network");
    QTest::newRow("single till") << "0" << 0 << "0000"
                                 << "Terminal - ID:" << false << false << true;
    QTest::newRow("main till") << "1" << 1 << "1000"
                               << "Kassen - ID" << true << false << false;
    QTest::newRow("order terminal") << "2" << 2 << "1111"
                                    << "Terminal - ID" << false << true << false;
    // With a status outside 0 to 2 no role is chosen (-1). All four boxes are open as on an order
    // terminal, but grid, update key and network box stay hidden.
    QTest::newRow("unknown role") << "7" << -1 << "1111"
                                  << "Terminal - ID:" << false << false << false;
}

void TestCommunicationPage::loadShowsTheRole() {
    QFETCH(QString, status);
    QFETCH(int, role);
    QFETCH(QString, enabledBoxes);
    QFETCH(QString, label);
    QFETCH(bool, grid);
    QFETCH(bool, update);
    QFETCH(bool, network);
    m_db = std::make_unique<TestDatabase>(TestBackend::SQLite);
    QVERIFY2(m_db->ok(), qPrintable(m_db->error()));
    // The network flag is "1" in every row, so the check box of the single till can only be ticked
    // if it was really loaded.
    storeRole({status, "4", "1", "10.0.0.5", "1040", "1"});
    FakeHost host;
    of_frmKommunikation page(&host);
    // isVisible() is false for every child of a window that is not shown, so the visibility checks
    // below need this.
    page.show();
    QCOMPARE(page.chosenRole(), role);
    QCOMPARE(page.txtKassenID->text(), QString("4"));
    QCOMPARE(page.txtKasseIP->text(), QString("10.0.0.5"));
    const QList<QLineEdit*> boxes{page.txtKassenID, page.txtHKasseID, page.txtKassePort, page.txtKasseIP};
    // Builds one digit per box in the order of the list: a main till, where only its own number
    // can be edited, gives "1000".
    QString enabled;
    for (QLineEdit* b : boxes)
        enabled += b->isEnabled() ? '1' : '0';
    QCOMPARE(enabled, enabledBoxes);
    QCOMPARE(page.lblKassenID->text(), label);
    QCOMPARE(page.lvZeichen->isVisible(), grid);
    QCOMPARE(page.cmdUpdate->isVisible(), update);
    QCOMPARE(page.CheckNetzwerk->isVisible(), network);
    if (network) QVERIFY(page.CheckNetzwerk->isChecked());
    QCOMPARE(host.area, QString(" Kommunikation"));

    // A role click changes boxes and grid, never "Stammdaten aktualisieren".
    page.OptionKasse_Click(1);
    QVERIFY(page.txtKassenID->isEnabled());
    QVERIFY(!page.txtKasseIP->isEnabled());
    QVERIFY(page.lvZeichen->isVisible());
    QVERIFY(page.cmdZNew->isEnabled());
    QVERIFY(!page.cmdZSave->isEnabled());
    // The key follows the stored role and not the clicked one: with status 2 stored it stays
    // visible although role 1 was just chosen.
    QCOMPARE(page.cmdUpdate->isVisible(), update);
    page.OptionKasse_Click(2);
    QVERIFY(!page.lvZeichen->isVisible());
    QVERIFY(page.txtKasseIP->isEnabled());
}

void TestCommunicationPage::saveWritesTheRole_data() {
    QTest::addColumn<int>("role");
    QTest::addColumn<QStringList>("typed"); // number, main-till number, address, port
    QTest::addColumn<bool>("network");
    QTest::addColumn<QStringList>("expected"); // status, id, main till, address, port, network
    QTest::addColumn<int>("runningId");
    QTest::newRow("single till writes the fixed values")
        << 0 << QStringList{"7", "3", "10.1.1.1", "2000"} << true
        << QStringList{"0", "1", "1", "127.0.0.1", "1035", "1"} << 1;
    QTest::newRow("single till without network database")
        << 0 << QStringList{"7", "3", "10.1.1.1", "2000"} << false
        << QStringList{"0", "1", "1", "127.0.0.1", "1035", "0"} << 1;
    QTest::newRow("main till writes the boxes as loaded")
        << 1 << QStringList{"5", "1", "192.168.1.20", "1035"} << true
        << QStringList{"1", "5", "1", "192.168.1.20", "1035", "0"} << 5;
    QTest::newRow("main till with a port above 32767")
        << 1 << QStringList{"1", "1", "127.0.0.1", "40000"} << false
        << QStringList{"1", "1", "1", "127.0.0.1", "40000", "0"} << 1;
    QTest::newRow("order terminal, highest port")
        << 2 << QStringList{"2", "1", "192.168.1.10", "65535"} << false
        << QStringList{"2", "2", "1", "192.168.1.10", "65535", "0"} << 2;
    // The blanks are removed before storing, and the running number becomes 12 as well.
    QTest::newRow("order terminal, number with blanks")
        << 2 << QStringList{" 12 ", "1", "192.168.1.10", "4000"} << false
        << QStringList{"2", "12", "1", "192.168.1.10", "4000", "0"} << 12;
}

void TestCommunicationPage::saveWritesTheRole() {
    QFETCH(int, role);
    QFETCH(QStringList, typed);
    QFETCH(bool, network);
    QFETCH(QStringList, expected);
    QFETCH(int, runningId);
    m_db = std::make_unique<TestDatabase>(TestBackend::SQLite);
    QVERIFY2(m_db->ok(), qPrintable(m_db->error()));
    // No row expects 9, so the checks on the running values pass only if saving really assigns
    // them.
    intKassenID = 9;
    intKassenStatus = 9;
    FakeHost host;
    of_frmKommunikation page(&host);
    // The role is clicked before the texts are set, so whatever the click does to the boxes cannot
    // overwrite them. setText also works on boxes the role has disabled.
    page.OptionKasse_Click(role);
    page.txtKassenID->setText(typed[0]);
    page.txtHKasseID->setText(typed[1]);
    page.txtKasseIP->setText(typed[2]);
    page.txtKassePort->setText(typed[3]);
    page.CheckNetzwerk->setChecked(network);
    // Created after the page, so the one prompt expected below is that of the save.
    MsgBoxAnswerer answers({1});
    page.cmdSave_Click();
    QCOMPARE(asList(stored()), expected);
    QCOMPARE(intKassenID, runningId);
    QCOMPARE(strKassenID, QString::number(runningId));
    QCOMPARE(intKassenStatus, role);
    QCOMPARE(answers.prompts(), QStringList{"Ihre Daten wurden erfolgreich gespeichert!"});
    QCOMPARE(journalActions().last(), QString("Einstellungen - Kommunikation-Einstellungen speichern"));
}

// Exactly one box is wrong in each row, and numberRefused says which. 40000 is refused as a
// terminal number although saveWritesTheRole accepts it as a port; 65536 is one above the highest
// port. The port rows use role 2, because a main till cannot edit its port box.
void TestCommunicationPage::refusedNumbers_data() {
    QTest::addColumn<int>("role");
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("port");
    QTest::addColumn<bool>("numberRefused");
    QTest::newRow("empty number") << 1 << ""
                                  << "1035" << true;
    QTest::newRow("letters") << 2 << "abc"
                             << "1035" << true;
    QTest::newRow("fraction") << 2 << "1,5"
                              << "1035" << true;
    QTest::newRow("zero") << 1 << "0"
                          << "1035" << true;
    QTest::newRow("beyond the terminal range") << 2 << "40000"
                                               << "1035" << true;
    QTest::newRow("port that is no number") << 2 << "3"
                                            << "x1" << false;
    QTest::newRow("port beyond the TCP ports") << 2 << "3"
                                               << "65536" << false;
    QTest::newRow("port zero") << 2 << "3"
                               << "0" << false;
}

void TestCommunicationPage::refusedNumbers() {
    QFETCH(int, role);
    QFETCH(QString, number);
    QFETCH(QString, port);
    QFETCH(bool, numberRefused);
    m_db = std::make_unique<TestDatabase>(TestBackend::SQLite);
    QVERIFY2(m_db->ok(), qPrintable(m_db->error()));
    // Nothing is stored by the test first, so this is what a new test database holds. A refused
    // save has to leave it, the running number and the journal alone.
    const QStringList before = asList(stored());
    const int journalBefore = journalActions().size();
    intKassenID = 1;
    FakeHost host;
    of_frmKommunikation page(&host);
    page.show();
    page.OptionKasse_Click(role);
    page.txtKassenID->setText(number);
    page.txtKassePort->setText(port);
    MsgBoxAnswerer answers;
    page.cmdSave_Click();
    QCOMPARE(asList(stored()), before);
    QCOMPARE(intKassenID, 1);
    // The coloured box is the whole answer here: no message box may open.
    QVERIFY(answers.calls().isEmpty());
    QCOMPARE(journalActions().size(), journalBefore);
    // Both boxes are checked, so marking the right one together with the wrong one also fails.
    QCOMPARE(isRefused(page.txtKassenID), numberRefused);
    QCOMPARE(isRefused(page.txtKassePort), !numberRefused);
    // Typing in the box takes the mark away.
    if (numberRefused) {
        page.txtKassenID->setFocus();
        // A key press emits textEdited, which setText does not, so this is real typing for the
        // page.
        QTest::keyClick(page.txtKassenID, Qt::Key_1);
        QVERIFY(!isRefused(page.txtKassenID));
    }
}

// Where the page cannot show what is wrong in a box the owner can change, it
// says why nothing was saved instead of being silent or claiming success.
void TestCommunicationPage::refusalsThatNeedWords_data() {
    // On a main till the port box is disabled, so a mark there would point at something the owner
    // cannot change. With status 7 no role is chosen at all. Both need a sentence, of which "said"
    // is the part that differs.
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("said");
    QTest::newRow("main till with a stored port that is none") << "1"
                                                               << "70000"
                                                               << "„70000“ ist keine Portnummer";
    QTest::newRow("stored role outside the three") << "7"
                                                   << "1035"
                                                   << "Einzelkasse, Hauptkasse oder Bestellterminal";
}

void TestCommunicationPage::refusalsThatNeedWords() {
    QFETCH(QString, status);
    QFETCH(QString, port);
    QFETCH(QString, said);
    m_db = std::make_unique<TestDatabase>(TestBackend::SQLite);
    QVERIFY2(m_db->ok(), qPrintable(m_db->error()));
    storeRole({status, "4", "1", "10.0.0.5", port, "0"});
    const QStringList before = asList(stored());
    const int journalBefore = journalActions().size();
    FakeHost host;
    of_frmKommunikation page(&host);
    page.show();
    MsgBoxAnswerer answers({1});
    page.cmdSave_Click();
    QCOMPARE(asList(stored()), before);
    QCOMPARE(journalActions().size(), journalBefore);
    // Has to come before the accesses by index below, which need one recorded call.
    QCOMPARE(answers.calls().size(), 1);
    QVERIFY2(answers.calls()[0].prompt.startsWith("Es wurde nichts gespeichert"),
             qPrintable(answers.prompts()[0]));
    QVERIFY2(answers.calls()[0].prompt.contains(said), qPrintable(answers.prompts()[0]));
}

void TestCommunicationPage::devices_data() {
    QTest::addColumn<TestBackend>("backend");
    for (TestBackend b : testBackends())
        QTest::newRow(backendLabel(b).toUtf8().constData()) << b;
}

// The steps build on each other: device 2 and then 3 are added, 3 gets a time, 2 is renamed and 3
// deleted. A step moved or removed changes the rows the later ones expect.
void TestCommunicationPage::devices() {
    QFETCH(TestBackend, backend);
    m_db = std::make_unique<TestDatabase>(backend);
    // Asked before ok(), so a backend that is not available here counts as skipped and not as
    // failed.
    if (m_db->skipped()) QSKIP(qPrintable(m_db->skipReason()));
    QVERIFY2(m_db->ok(), qPrintable(m_db->error()));
    // The empty grid checked first requires a table without rows, whatever the test database was
    // created with.
    QVERIFY(sql::exec(objConn(), "DELETE FROM TBL_TERMINALE"));
    storeRole({"1", "1", "1", "127.0.0.1", "1035", "0"});
    FakeHost host;
    of_frmKommunikation page(&host);
    page.show();

    // Empty: one row "keine", which opens nothing.
    QCOMPARE(page.lvZeichen->rowCount(), 1);
    QCOMPARE(page.lvZeichen->item(0, 2)->text(), QString("keine"));
    // Rows count from 1 here but from 0 in item(): editTerminalRow(1, ...) opens what item(0, ...)
    // shows. An openTid() of 0 means that no device is open.
    page.editTerminalRow(1, 1);
    QCOMPARE(page.openTid(), 0);
    QVERIFY(!page.txtNewZ->isVisible());
    QVERIFY(!page.cmdZSave->isEnabled());

    // A new device; a name of blanks is stored empty, the number plainly.
    page.cmdZNew_Click();
    QVERIFY(page.txtNewZ->isVisible());
    // A device that is not stored yet cannot be deleted.
    QVERIFY(!page.cmdZDelete->isEnabled());
    page.txtNewZ->setText("x");
    MsgBoxAnswerer refused;
    page.cmdZSave_Click();
    QCOMPARE(refused.prompts(), QStringList{"Korrigieren Sie bitte die Kassennummer!"});
    QVERIFY(deviceRows().isEmpty());
    // The refused entry is still open, so it is corrected in place without another cmdZNew_Click.
    // " 02" is stored as "2", without the blank and the leading zero.
    page.txtNewZ->setText(" 02");
    page.txtNewZC->setText("   ");
    page.cmdZSave_Click();
    QCOMPARE(deviceRows(), QStringList{"2:"});
    QCOMPARE(page.lvZeichen->item(0, 1)->text(), QString("2"));
    QVERIFY(!page.txtNewZ->isVisible());
    page.cmdZNew_Click();
    page.txtNewZ->setText("3");
    page.txtNewZC->setText("Bar oben");
    page.cmdZSave_Click();
    QCOMPARE(deviceRows(), (QStringList{"2:", "3:Bar oben"}));

    // The synchronisation time the main till notes shows in its column.
    QVERIFY(sql::exec(objConn(), "UPDATE TBL_TERMINALE SET UP_DATUM = ? WHERE t_Nr = '3'",
                      {sql::dateValue(objConn(), QDateTime(QDate(2026, 12, 1), QTime(9, 30)))}));
    // The UPDATE went past the page, so the grid has to be filled again before it can show the
    // time.
    page.setZCView();
    QCOMPARE(page.lvZeichen->item(1, 3)->text(), QString("01.12.2026 09:30:00"));

    // Editing the first row.
    page.editTerminalRow(1, 2);
    QVERIFY(page.openTid() != 0);
    QCOMPARE(page.txtNewZ->text(), QString("2"));
    QVERIFY(page.cmdZDelete->isEnabled());
    page.txtNewZC->setText("Terrasse");
    page.cmdZSave_Click();
    QCOMPARE(deviceRows(), (QStringList{"2:Terrasse", "3:Bar oben"}));

    // Deleting: "abbrechen" keeps the row, "ja" removes it.
    page.editTerminalRow(2, 1);
    // Answers are button positions counted from 1: with "ja" and "abbrechen", 2 cancels and 1
    // deletes.
    MsgBoxAnswerer cancel({2});
    page.cmdZDelete_Click();
    QCOMPARE(cancel.calls().first().buttons, (QStringList{"ja", "abbrechen"}));
    QCOMPARE(deviceRows().size(), 2);
    page.editTerminalRow(2, 1);
    MsgBoxAnswerer yes({1});
    page.cmdZDelete_Click();
    QCOMPARE(deviceRows(), QStringList{"2:Terrasse"});
    const QStringList j = journalActions();
    QVERIFY(j.contains("Einstellungen - Terminal Bar oben speichern."));
    // The two blanks come from the empty name of the first device, which stands between the words.
    QVERIFY(j.contains("Einstellungen - Terminal  speichern."));
    QCOMPARE(j.last(), QString("Einstellungen - Terminal löschen"));
}

// "nein" and "unlinked" end before a request is sent. The other three share the request and differ
// in when it is answered: in time, not at all, or after the page has given up.
void TestCommunicationPage::masterDataUpdate_data() {
    QTest::addColumn<QString>("case_");
    QTest::newRow("answered with dnup") << "dnup";
    QTest::newRow("no answer in time") << "timeout";
    QTest::newRow("answer after the wait ended") << "late";
    QTest::newRow("question answered nein") << "nein";
    QTest::newRow("no main till linked") << "unlinked";
}

void TestCommunicationPage::masterDataUpdate() {
    QFETCH(QString, case_);
    m_db = std::make_unique<TestDatabase>(TestBackend::SQLite);
    QVERIFY2(m_db->ok(), qPrintable(m_db->error()));
    storeRole({"2", "3", "1", "127.0.0.1", "1035", "0"});
    // These two running values and the operator id below reappear in the request: 3 and 381 are
    // its second and third part.
    intKassenID = 3;
    intKassenStatus = 2;
    strKellnerID = "381";
    // Keeps the rows without an answer short. In the "dnup" row everything from the click to the
    // peer's answer has to fit into these 300 ms.
    setMasterDataWaitMs(300);

    // Declared outside the block because the socket and session are needed until the end of the
    // test. In the "unlinked" row it stays unconnected.
    LinkedPeer peer;
    if (case_ != "unlinked") {
        TerminalLink::Config c;
        c.kassenId = 3;
        c.kassenStatus = 2;
        c.tcpPort = freePort(0);
        c.udpPort = freePort(1);
        c.udpRemotePort = freePort(2);
        c.key = "test-key";
        auto* link = new TerminalLink(c);
        QVERIFY2(link->open(), qPrintable(link->error()));
        setTerminalLink(link);
        // The POS screen's handler of the link, which says "Update
        // erfolgreich beendet." on the answer it waits for.
        if (case_ == "late") actOnTerminalLink(link);
        peer.socket.connectToHost(QHostAddress::LocalHost, c.tcpPort);
        QVERIFY(peer.socket.waitForConnected(3000));
        const QByteArray challenge = peer.readSome();
        QVERIFY(challenge.startsWith("LINK?"));
        // The response is computed from the received challenge and the common key. Both byte
        // arrays are needed again below, for the check of the link's accept and for the session
        // keys, so they have to be kept exactly as exchanged.
        const QByteArray response = termmsg::challengeResponse(termmsg::LinkKind::Pos, challenge, c.key);
        peer.socket.write(response);
        // Runs the event loop until the link has read the response and accepted the peer.
        QTRY_VERIFY(link->isPeerAccepted());
        QVERIFY(termmsg::checkAccept(termmsg::LinkKind::Pos, challenge, response, peer.readSome(), c.key));
        // The peer is the Connector because it opened the TCP connection; the link holds the other
        // side.
        peer.session = termmsg::LinkSession(termmsg::LinkKind::Pos, termmsg::LinkSession::Side::Connector,
                                            challenge, response, c.key);
    }

    FakeHost host;
    of_frmKommunikation page(&host);
    page.show();
    QVERIFY(page.cmdUpdate->isVisible());
    // The first answer is for the question, the second for a message that may follow, such as the
    // one about the missing connection.
    MsgBoxAnswerer answers({case_ == "nein" ? 2 : 1, 1});
    page.cmdUpdate_Click();
    QCOMPARE(answers.calls().first().prompt, QString("Stammdaten aktualisieren?"));
    QCOMPARE(answers.calls().first().title.trimmed(), QString("WARNUNG!"));
    if (case_ == "nein" || case_ == "unlinked") {
        QVERIFY(!page.waitingForMasterData());
        QVERIFY(page.isEnabled());
        QVERIFY(!frmSetup::current());
        if (case_ == "unlinked")
            QVERIFY(answers.calls().last().prompt.contains("Keine Verbindung mit Hauptkasse."));
        else
            QVERIFY(peer.readSome(200).isEmpty());
        return;
    }
    // Type, terminal number and operator id, joined by 0xB0.
    const termmsg::Envelope asked = termmsg::openEnvelope(peer.message());
    QVERIFY(asked.request.has_value());
    // The literal is split because a hex escape takes every hex digit that follows: "\xB03" would
    // be read as one escape and not as the separator and a 3.
    QCOMPARE(asked.message, QByteArray("778\xB0"
                                       "3\xB0"
                                       "381"));
    // cmdUpdate_Click has already returned while the request is open. Until it ends the page is
    // locked, the splash shows and the cursor is overridden; the last three checks of the test and
    // isEnabled() see all of that undone.
    QVERIFY(page.waitingForMasterData());
    QVERIFY(!page.isEnabled());
    QVERIFY(frmSetup::current());
    QVERIFY(QApplication::overrideCursor());
    if (case_ == "dnup") {
        // The answer names the request it answers.
        peer.send(termmsg::requestMark(*asked.request) + "dnup");
        QTRY_VERIFY(page.isEnabled());
        // Only the question was asked: the page adds no box of its own after a good answer.
        QVERIFY(answers.calls().size() == 1);
    } else {
        // No answer is sent in these rows, so the page is enabled again only when its own wait has
        // run out.
        QTRY_VERIFY(page.isEnabled());
        QVERIFY(answers.calls().last().prompt.startsWith("Die Hauptkasse hat nicht geantwortet."));
    }
    if (case_ == "late") {
        // The request was given up on: its answer is written down, and the
        // page's "nicht aktualisiert" is not contradicted.
        const int boxes = int(answers.calls().size());
        peer.send(termmsg::requestMark(*asked.request) + "dnup");
        // There is no event to wait for, since the expected result is that nothing happens. The
        // pause gives the link time to deliver the answer.
        QTest::qWait(300);
        QCOMPARE(answers.calls().size(), boxes);
        QVERIFY(!answers.prompts().contains("Update erfolgreich beendet."));
    }
    QVERIFY(!page.waitingForMasterData());
    QVERIFY(!frmSetup::current());
    QVERIFY(!QApplication::overrideCursor());
}

void TestCommunicationPage::officeButtonWindow() {
    // The POS screen's office button of an order terminal opens this page
    // through the window registry, as a window of its own with a way back.
    m_db = std::make_unique<TestDatabase>(TestBackend::SQLite);
    QVERIFY2(m_db->ok(), qPrintable(m_db->error()));
    QVERIFY(hasPosWindow(poswindows::CommunicationSettings));
    QWidget* w = createPosWindow(poswindows::CommunicationSettings);
    QVERIFY(qobject_cast<of_frmKommunikation*>(w));
    auto* close = w->findChild<QPushButton*>("cmdClose");
    QVERIFY(close);
    // Turns null when the window is destroyed, which is how the test learns that closing also
    // deletes it.
    QPointer<QWidget> guard(w);
    w->show();
    close->click();
    // A deferred delete is not carried out by itself here, as control has not gone back to an
    // event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!guard);
    // In the back office the page has no such key.
    registerSettingsPages();
    FakeHost host;
    // Created without a parent, so the scoped pointer owns the page. It is declared after the host
    // and so destroyed before it.
    QScopedPointer<QWidget> page(createOfficePage(OfficePage::Communication, host, nullptr));
    QVERIFY(qobject_cast<of_frmKommunikation*>(page.data()));
    QVERIFY(!page->findChild<QPushButton*>("cmdClose"));
}

QTEST_MAIN(TestCommunicationPage)
#include "tst_communicationpage.moc"

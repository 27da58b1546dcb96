// Bills of an order terminal while things go wrong, on the shipped programs:
// the real `kasse` and `palvenor` of the release-style build as main till on
// a private PostgreSQL server, and an order terminal (this test, with the
// release companion) that settles its orders through the payment rules and
// waits for the answer as the POS screen does.  At each step of a bill a
// companion is killed, the main till is stopped for longer than the bill's
// deadline, or a table it needs stays locked that long.  Afterwards no
// program has crashed, what the terminal said (booked as bill N, or not
// booked) is what the database holds, and no unit is billed twice.
#include "billing/billinginstall.h"
#include "billing/paymentsession.h"
#include "billingfixture.h"
#include "core/database.h"
#include "core/msgbox.h"
#include "core/programstate.h"
#include "core/settings.h"
#include "linktestsupport.h"
#include "pos/terminallink.h"
#include "pos/terminallinkscreen.h"
#include "pos/terminalmessages.h"
#include "testsupport.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QtTest>

#include <csignal>
#include <sys/types.h>

namespace {

using namespace linktest;

const QString kKey = QStringLiteral("Schlüssel des Hauses");
constexpr int kBillWaitSeconds = 3; // the main till's deadline is 2 s

enum class Step { Sent, Forwarded, Booking, Committing, Answered };
enum class Fault { KillTerminalCompanion, KillTillCompanion, StopTill, HoldLock };

bool copyFile(const QString& from, const QString& to) {
    QDir().mkpath(QFileInfo(to).absolutePath());
    QFile::remove(to);
    return QFile::copy(from, to) && QFile::setPermissions(to, QFile(from).permissions());
}

// The companion that process `parent` started.
qint64 companionOf(qint64 parent) {
    const QStringList entries = QDir("/proc").entryList(QDir::Dirs);
    for (const QString& e : entries) {
        QFile stat("/proc/" + e + "/stat");
        if (!stat.open(QIODevice::ReadOnly)) continue;
        const QByteArray line = stat.readAll();
        const int close = int(line.lastIndexOf(')'));
        if (close < 0 || !line.contains("(palvenor)")) continue;
        const QList<QByteArray> rest = line.mid(close + 2).split(' ');
        if (rest.size() > 1 && rest.at(1).toLongLong() == parent) return e.toLongLong();
    }
    return 0;
}

// A second connection that holds a lock the main till runs into.
struct Locker {
    QSqlDatabase db;
    bool held = false;
    Locker() {
        db = QSqlDatabase::cloneDatabase(objConn(), QStringLiteral("locker"));
        db.open();
    }
    ~Locker() {
        release();
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("locker"));
    }
    bool hold(const QString& statement) {
        QSqlQuery q(db);
        held = q.exec("BEGIN") && q.exec(statement);
        if (held)
            while (q.next()) {
            }
        return held;
    }
    void release() {
        if (!held) return;
        QSqlQuery(db).exec("COMMIT");
        held = false;
    }
};

} // namespace

class TestShippedBillFaults : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void faultDuringBill_data();
    void faultDuringBill();
    void delayDuringBill_data();
    void delayDuringBill();
    void laterLookStillAgrees();

private:
    // A table of its own: two soups and a beer.
    qint64 newTable();
    // Settles the whole table as this order terminal's payment dialog does.
    void settle(qint64 table);
    // What the database holds for `table` equals what the terminal said.
    void agrees(qint64 table, const QString& word);

    std::unique_ptr<BillingFixture> fx;
    QTemporaryDir mainTill;
    QTemporaryDir terminal3; // a second order terminal's program folder
    QProcess till;
    TerminalLink* link = nullptr;
    QTimer watch;
    // The main till and the two order terminals: numbers whose link ports
    // are free (a till on this machine keeps 4512 to 4514).
    std::vector<std::unique_ptr<QTcpServer>> tillOfThisMachine;
    int mainNr = 0;
    int terminalNr = 0;
    int terminal3Nr = 0;
    QString op; // staff member 2 at this order terminal
    int nextTable = 10;
    QMap<qint64, bool> said; // table -> the terminal said "booked"
};

void TestShippedBillFaults::initTestCase() {
    const QString release = qEnvironmentVariable("KASSE_RELEASE_PROGRAM_DIR");
    QVERIFY2(QFileInfo(release + "/kasse").isExecutable() && QFileInfo(release + "/palvenor").isExecutable(),
             qPrintable("no release-style build in " + release + ": build the odr preset (./test.sh does)"));
    fx = std::make_unique<BillingFixture>(TestBackend::PostgreSQL);
    if (fx->db().skipped()) QSKIP("skipped: no PostgreSQL");
    QVERIFY2(fx->db().ok(), qPrintable(fx->db().error()));
    const quint16 port = freePort();
    QVERIFY(port != 0);
    tillOfThisMachine = holdProductLinkPorts();
    mainNr = freeTerminalNumbers(3);
    QVERIFY(mainNr != 0);
    terminalNr = mainNr + 1;
    terminal3Nr = mainNr + 2;
    op = QString::number(terminalNr) + "82";
    setSetting("PROGRAMM", "BillWaitSeconds", QString::number(kBillWaitSeconds));

    // The main till in a copy of the release folder, printing into files.
    setSetting("DRUCKER", "BonPrinter", "file:data/bon.bin");
    setSetting("DRUCKER", "CopyRechnungPrint", "0");
    setSetting("GLOBAL", "BedienerName", "1");
    // The main till's companion gives up on an answer after 4 s.
    setSetting("PROGRAMM", "LinkAnswerSeconds", "4");
    setTerminal(mainNr, 1, port, kKey);
    QVERIFY(mainTill.isValid());
    QVERIFY(copyFolder(release, mainTill.path()));
    QVERIFY(copyFile(fx->folder().file("data/config.ini"), mainTill.filePath("data/config.ini")));
    QVERIFY(copyFile(fx->folder().file("data/protokol.posdb"), mainTill.filePath("data/protokol.posdb")));

    // A second order terminal with its own companion.
    setSetting("DRUCKER", "BonPrinter", "file:data/nie.bin");
    setTerminal(terminal3Nr, 2, port, kKey);
    QVERIFY(terminal3.isValid());
    QVERIFY(copyFile(fx->folder().file("data/config.ini"), terminal3.filePath("data/config.ini")));
    QVERIFY(copyFile(release + "/palvenor", terminal3.filePath("palvenor")));
    fx->exec("INSERT INTO TBL_TERMINALE (t_Nr, t_name) VALUES (?, 'Bestellterminal 3')",
             {QString::number(terminal3Nr)});

    // This order terminal, known to the main till.
    setTerminal(terminalNr, 2, port, kKey);
    QVERIFY(copyFile(release + "/palvenor", fx->folder().path() + "/palvenor"));
    intKassenID = terminalNr;
    intKassenStatus = 2;
    strTerminalIP = "127.0.0.1";
    fx->exec("INSERT INTO TBL_TERMINALE (t_Nr, t_name) VALUES (?, 'Bestellterminal 2')",
             {QString::number(terminalNr)});
    installBilling();

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("POS_PROGRAM_DIR", mainTill.path());
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("KASSE_SMOKE", "report");
    env.insert("KASSE_SMOKE_PASSWORD", "1111");
    till.setProcessEnvironment(env);
    till.setProgram(mainTill.filePath("kasse"));
    till.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    till.start();
    QVERIFY(till.waitForStarted());
    QByteArray out;
    for (int i = 0; i < 1200 && !out.contains("window: "); ++i) {
        till.waitForReadyRead(100);
        out += till.readAllStandardOutput();
    }
    QVERIFY2(out.contains("window: Login\n"), out.constData());

    link = new TerminalLink(TerminalLink::configFromSettings());
    setTerminalLink(link);
    actOnTerminalLink(link);
    QVERIFY2(link->open(), qPrintable(link->error()));
    blnHauptkasseOnline = false; // until the companion says "Coon"
    QVERIFY(link->startCompanion());
    // The POS screen's watch: a companion that ended is started again.
    connect(&watch, &QTimer::timeout, this, [this] {
        if (link->watch() == TerminalLink::WatchResult::LinkDown) blnHauptkasseOnline = false;
    });
    watch.start(333);
}

void TestShippedBillFaults::cleanupTestCase() {
    watch.stop();
    if (link) {
        link->endCompanion();
        setTerminalLink(nullptr);
        link = nullptr;
    }
    // Still running after all of it: a crash would have ended it.
    QCOMPARE(till.state(), QProcess::Running);
    till.kill(); // its companion ends with the link to it
    till.waitForFinished(5000);
}

void TestShippedBillFaults::faultDuringBill_data() {
    QTest::addColumn<int>("step");
    QTest::addColumn<int>("fault");
    QTest::addColumn<QString>("expected"); // "booked", "open", or "" when it depends on timing
    const QList<std::pair<Fault, QString>> faults{{Fault::KillTerminalCompanion, "kill terminal's companion"},
                                                  {Fault::KillTillCompanion, "kill main till's companion"},
                                                  {Fault::StopTill, "stop main till"},
                                                  {Fault::HoldLock, "lock held past deadline"}};
    const QList<std::pair<Step, QString>> steps{{Step::Sent, "sent"},
                                                {Step::Forwarded, "forwarded"},
                                                {Step::Booking, "booking"},
                                                {Step::Committing, "committing"},
                                                {Step::Answered, "answered"}};
    for (const auto& [step, stepName] : steps)
        for (const auto& [fault, faultName] : faults) {
            // A lock holds the main till at one of the three middle steps.
            const bool locked = step == Step::Forwarded || step == Step::Booking || step == Step::Committing;
            if (fault == Fault::HoldLock && !locked) continue;
            QString expected;
            if (step == Step::Answered) expected = "booked";
            // Held before its deadline, the main till books nothing after it ...
            else if (locked && (fault == Fault::StopTill || fault == Fault::HoldLock))
                expected = "open";
            // ... and goes on booking when only a companion ends.
            else if (locked)
                expected = "booked";
            QTest::newRow(qPrintable(stepName + ": " + faultName)) << int(step) << int(fault) << expected;
        }
}

void TestShippedBillFaults::faultDuringBill() {
    QFETCH(int, step);
    QFETCH(int, fault);
    QFETCH(QString, expected);
    QTRY_VERIFY2_WITH_TIMEOUT(link->isPeerAccepted() && blnHauptkasseOnline, "the link never came up", 30000);
    QCOMPARE(till.state(), QProcess::Running);

    // A table of its own: two soups and a beer.
    const qint64 table = nextTable++;
    fx->exec("INSERT INTO tbl_tische (BonNr, TischNr, EbeneID, PersonalID, settMode, aktive, KassenID) "
             "VALUES (?, ?, 0, ?, 1, 1, ?)",
             {table, table, op.toLongLong(), terminalNr});
    fx->addOrderLine(table, "0101", "Tagessuppe", 8.5, 2, 7.7, 2.5);
    fx->addOrderLine(table, "2201", "Lagerbier", 6.5, 1, 7.7, 2.5);
    fx->exec("UPDATE tbl_temp SET tpTerminalID = ID, tpKellnerID = ? WHERE tpBonID = ?", {op, table});

    // Where the main till is to stop: reading whether the terminal is known,
    // drawing the bill number, or its last statement before COMMIT.
    Locker locker;
    QVERIFY(locker.db.isOpen());
    if (Step(step) == Step::Forwarded)
        QVERIFY(locker.hold("LOCK TABLE tbl_terminale IN ACCESS EXCLUSIVE MODE"));
    if (Step(step) == Step::Booking) QVERIFY(locker.hold("LOCK TABLE tbl_bonnr IN ACCESS EXCLUSIVE MODE"));
    if (Step(step) == Step::Committing) {
        fx->addOrderLine(0, "9999", "Sperrzeile", 0, 1, 0, 0);
        QVERIFY(locker.hold("SELECT ID FROM tbl_temp WHERE tpBonID = 0 FOR UPDATE"));
    }

    MsgBoxAnswerer answers(QList<int>(20, 1));
    {
        PaymentContext c;
        c.order.db = objConn();
        c.order.kassenID = terminalNr;
        c.order.kassenStatus = 2;
        c.order.kellnerID = op;
        c.order.bonNr = table;
        c.order.tischNr = table;
        c.order.tischCaption = QString("Tisch %1").arg(table);
        PaymentSession s(c);
        QVERIFY(s.load());
        QCOMPARE(s.grid.markedCount(), 3);
        QCOMPARE(int(s.settleButton(1).status), int(SettleStatus::SentToMainTill));
    }
    QVERIFY(waitingForMainTill());
    if (locker.held)
        QTRY_VERIFY2_WITH_TIMEOUT(fx->scalar("SELECT COUNT(*) FROM pg_locks WHERE NOT granted").toInt() > 0,
                                  "the main till never reached the lock", 20000);
    if (Step(step) == Step::Answered) QTRY_VERIFY_WITH_TIMEOUT(!waitingForMainTill(), 30000);

    const int pastDeadline = kBillWaitSeconds * 1000 + 1000;
    switch (Fault(fault)) {
    case Fault::KillTerminalCompanion:
    case Fault::KillTillCompanion: {
        const qint64 pid = Fault(fault) == Fault::KillTerminalCompanion ? link->companionPid()
                                                                        : companionOf(till.processId());
        QVERIFY(pid > 0);
        ::kill(pid_t(pid), SIGKILL);
        blnHauptkasseOnline = false;
        QTest::qWait(300);
        locker.release();
        break;
    }
    case Fault::StopTill:
        ::kill(pid_t(till.processId()), SIGSTOP);
        locker.release();
        QTest::qWait(pastDeadline);
        ::kill(pid_t(till.processId()), SIGCONT);
        break;
    case Fault::HoldLock:
        QTest::qWait(pastDeadline);
        locker.release();
        break;
    }

    QTRY_VERIFY_WITH_TIMEOUT(!waitingForMainTill(), 30000);
    QTest::qWait(500); // whatever the main till still does comes now
    QCOMPARE(till.state(), QProcess::Running);

    // What the terminal said: a box after reading the bill back, or none
    // when "bnok" came.
    QString word;
    for (const QString& p : answers.prompts())
        if (p.contains("gebucht") || p.startsWith("FEHLER!")) word = p;
    const QRegularExpression bookedAs("als Bon (\\S+) gebucht");
    const bool saidBooked = word.isEmpty() || bookedAs.match(word).hasMatch();
    const QString saidNumber = bookedAs.match(word).captured(1);
    said.insert(table, saidBooked);

    const QVariantList bills =
        fx->column("SELECT Rechnungsnr FROM tbl_bestellungen WHERE tischID = ?", {table});
    const double open =
        fx->scalar("SELECT COALESCE(SUM(tpProdVol), 0) FROM tbl_temp WHERE tpBonID = ?", {table}).toDouble();
    const QString what = QString("terminal said: %1; bills: %2; open units: %3")
                             .arg(word.isEmpty() ? QString("bnok") : word)
                             .arg(bills.size())
                             .arg(open);
    QVERIFY2(bills.size() <= 1, qPrintable(what));
    if (saidBooked) {
        QVERIFY2(bills.size() == 1 && open == 0, qPrintable(what));
        if (!saidNumber.isEmpty()) QCOMPARE(saidNumber, bills.first().toString().remove('.'));
    } else {
        QVERIFY2(bills.isEmpty() && open == 3, qPrintable(what));
    }
    if (!expected.isEmpty()) QVERIFY2(saidBooked == (expected == "booked"), qPrintable(what));
}

qint64 TestShippedBillFaults::newTable() {
    const qint64 table = nextTable++;
    fx->exec("INSERT INTO tbl_tische (BonNr, TischNr, EbeneID, PersonalID, settMode, aktive, KassenID) "
             "VALUES (?, ?, 0, ?, 1, 1, ?)",
             {table, table, op.toLongLong(), terminalNr});
    fx->addOrderLine(table, "0101", "Tagessuppe", 8.5, 2, 7.7, 2.5);
    fx->addOrderLine(table, "2201", "Lagerbier", 6.5, 1, 7.7, 2.5);
    fx->exec("UPDATE tbl_temp SET tpTerminalID = ID, tpKellnerID = ? WHERE tpBonID = ?", {op, table});
    return table;
}

void TestShippedBillFaults::settle(qint64 table) {
    PaymentContext c;
    c.order.db = objConn();
    c.order.kassenID = terminalNr;
    c.order.kassenStatus = 2;
    c.order.kellnerID = op;
    c.order.bonNr = table;
    c.order.tischNr = table;
    c.order.tischCaption = QString("Tisch %1").arg(table);
    PaymentSession s(c);
    QVERIFY(s.load());
    QCOMPARE(int(s.settleButton(1).status), int(SettleStatus::SentToMainTill));
}

// `word`: the terminal's last box for the bill ("" when "bnok" ended the wait).
void TestShippedBillFaults::agrees(qint64 table, const QString& word) {
    const QRegularExpression bookedAs("als Bon (\\S+) gebucht");
    const bool saidBooked = word.isEmpty() || bookedAs.match(word).hasMatch();
    said.insert(table, saidBooked);
    const QVariantList bills =
        fx->column("SELECT Rechnungsnr FROM tbl_bestellungen WHERE tischID = ?", {table});
    const double open =
        fx->scalar("SELECT COALESCE(SUM(tpProdVol), 0) FROM tbl_temp WHERE tpBonID = ?", {table}).toDouble();
    const QString what = QString("table %1: terminal said: %2; bills: %3; open units: %4")
                             .arg(table)
                             .arg(word.isEmpty() ? QString("bnok") : word)
                             .arg(bills.size())
                             .arg(open);
    QVERIFY2(bills.size() <= 1, qPrintable(what));
    if (saidBooked) {
        QVERIFY2(bills.size() == 1 && open == 0, qPrintable(what));
        const QString number = bookedAs.match(word).captured(1);
        if (!number.isEmpty()) QCOMPARE(number, bills.first().toString().remove('.'));
    } else {
        QVERIFY2(bills.isEmpty() && open == 3, qPrintable(what));
    }
}

void TestShippedBillFaults::delayDuringBill_data() {
    QTest::addColumn<QString>("delay");
    QTest::addColumn<QString>("expected"); // what the terminal says of the (last) bill
    QTest::newRow("bill held in the terminal's companion, box answered before it comes")
        << "terminal companion"
        << "open";
    QTest::newRow("bill held in the terminal's companion, box open while it comes")
        << "terminal companion, box open"
        << "open";
    QTest::newRow("bill held in the main till's companion") << "till companion"
                                                            << "open";
    QTest::newRow("answer held in the terminal's companion past the next bill") << "answer held"
                                                                                << "booked";
    QTest::newRow("main till paused past the answer time-out, then a bill of this terminal")
        << "till paused, same terminal"
        << "booked";
    QTest::newRow("main till paused past the answer time-out, then a bill of another terminal")
        << "till paused, other terminal"
        << "booked";
    QTest::newRow("this terminal paused while its answer arrives") << "terminal paused"
                                                                   << "booked";
}

// Delay as a fault: a frame held between the tills past the terminal's
// wait, an answer held past the next request, the main till or this
// terminal paused.  No program crashes, no bill is booked after the
// terminal said "nicht gebucht", and what every terminal says is what the
// database holds.
void TestShippedBillFaults::delayDuringBill() {
    QFETCH(QString, delay);
    QFETCH(QString, expected);
    QTRY_VERIFY2_WITH_TIMEOUT(link->isPeerAccepted() && blnHauptkasseOnline, "the link never came up", 30000);
    QCOMPARE(till.state(), QProcess::Running);
    const int pastWait = kBillWaitSeconds * 1000 + 1500;
    const qint64 table = newTable();
    auto prompts = std::make_unique<MsgBoxAnswerer>(QList<int>(20, 1));
    QStringList words; // boxes shown for real
    QString lastWord;  // of the table checked last
    qint64 lastTable = table;

    if (delay.startsWith("terminal companion") || delay == "till companion") {
        const qint64 holder =
            delay == "till companion" ? companionOf(till.processId()) : link->companionPid();
        QVERIFY(holder > 0);
        ::kill(pid_t(holder), SIGSTOP);
        auto resume = qScopeGuard([holder] { ::kill(pid_t(holder), SIGCONT); });
        if (delay.endsWith("box open")) {
            // The box "nicht gebucht" stays open while the bill arrives late
            // and the main till answers it.
            prompts.reset();
            QTimer poll;
            connect(&poll, &QTimer::timeout, this, [&] {
                auto* box = qobject_cast<MsgBoxForm*>(QApplication::activeModalWidget());
                if (!box || poll.property("seen").toBool()) return;
                poll.setProperty("seen", true);
                words << box->messageLabel()->text();
                ::kill(pid_t(holder), SIGCONT);
                QTimer::singleShot(3000, box, [box] { box->button(0)->click(); });
            });
            poll.start(50);
            settle(table);
            QTRY_VERIFY_WITH_TIMEOUT(!waitingForMainTill() && !QApplication::activeModalWidget(), 30000);
            QVERIFY(!words.isEmpty());
            lastWord = words.last();
        } else {
            settle(table);
            QTRY_VERIFY_WITH_TIMEOUT(!waitingForMainTill(), pastWait + 10000);
            QVERIFY(!prompts->prompts().isEmpty());
            lastWord = prompts->prompts().last();
            ::kill(pid_t(holder), SIGCONT);
        }
        // The held bill goes on now: the main till books nothing of it.
        QTest::qWait(3000);
    } else if (delay == "answer held") {
        // The main till waits at a lock, then refuses bill A (a line of it
        // went meanwhile) while this terminal's companion holds the answer.
        fx->exec("UPDATE tbl_temp SET tpProdVol = 1 WHERE tpBonID = ? AND tpPLU = '0101'", {table});
        Locker locker;
        QVERIFY(locker.hold("LOCK TABLE tbl_terminale IN ACCESS EXCLUSIVE MODE"));
        {
            PaymentContext c;
            c.order.db = objConn();
            c.order.kassenID = terminalNr;
            c.order.kassenStatus = 2;
            c.order.kellnerID = op;
            c.order.bonNr = table;
            c.order.tischNr = table;
            PaymentSession s(c);
            QVERIFY(s.load());
            fx->exec("DELETE FROM tbl_temp WHERE tpBonID = ? AND tpPLU = '2201'", {table});
            QCOMPARE(int(s.settleButton(1).status), int(SettleStatus::SentToMainTill));
        }
        QTRY_VERIFY2_WITH_TIMEOUT(fx->scalar("SELECT COUNT(*) FROM pg_locks WHERE NOT granted").toInt() > 0,
                                  "the main till never reached the lock", 20000);
        const qint64 holder = link->companionPid();
        ::kill(pid_t(holder), SIGSTOP);
        auto resume = qScopeGuard([holder] { ::kill(pid_t(holder), SIGCONT); });
        locker.release();
        QTRY_VERIFY_WITH_TIMEOUT(!waitingForMainTill(), pastWait + 10000);
        QVERIFY(prompts->prompts().last().startsWith("FEHLER!"));
        QCOMPARE(fx->count("tbl_bestellungen", "tischID = ?", {table}), 0);
        // Bill B goes out while A's "berr" is still held.
        const int before = int(prompts->prompts().size());
        lastTable = newTable();
        settle(lastTable);
        ::kill(pid_t(holder), SIGCONT);
        QTRY_VERIFY_WITH_TIMEOUT(!waitingForMainTill(), pastWait + 10000);
        QTest::qWait(500);
        // Nothing more was said: "bnok" ended B's wait, A's "berr" nothing.
        QCOMPARE(int(prompts->prompts().size()), before);
        lastWord.clear();
    } else if (delay.startsWith("till paused")) {
        ::kill(pid_t(till.processId()), SIGSTOP);
        auto resume = qScopeGuard([this] { ::kill(pid_t(till.processId()), SIGCONT); });
        settle(table);
        // The main till's companion answers "berr" at the bill's deadline.
        QTRY_VERIFY_WITH_TIMEOUT(!waitingForMainTill(), pastWait + 10000);
        agrees(table, prompts->prompts().last());
        QVERIFY(prompts->prompts().last().startsWith("FEHLER!"));
        // Past the companion's answer time-out (4 s) the next bill goes on.
        QTest::qWait(4500);
        const int before = int(prompts->prompts().size());
        if (delay.endsWith("same terminal")) {
            lastTable = newTable();
            settle(lastTable);
            QTest::qWait(200);
            ::kill(pid_t(till.processId()), SIGCONT);
            QTRY_VERIFY_WITH_TIMEOUT(!waitingForMainTill(), pastWait + 10000);
            QTest::qWait(500);
            QCOMPARE(int(prompts->prompts().size()), before);
            lastWord.clear();
        } else {
            // The second order terminal bills its own table over its own companion.
            lastTable = newTable();
            fx->exec("UPDATE tbl_tische SET KassenID = ? WHERE BonNr = ?", {terminal3Nr, lastTable});
            TerminalLink::Config c3 = link->config();
            c3.kassenId = terminal3Nr;
            c3.tcpPort = termmsg::linkPort(terminal3Nr);
            c3.udpPort = 0;
            c3.companionPath = terminal3.filePath("palvenor");
            c3.companionArguments = {"--program-dir", terminal3.path()};
            TerminalLink link3(c3);
            Replies replies3(link3);
            QVERIFY2(link3.open(), qPrintable(link3.error()));
            QVERIFY(link3.startCompanion());
            QVERIFY(replies3.waitFor("Coon"));
            QStringList bill = orderTerminalBill(lastTable, QString("Tisch %1").arg(lastTable), "Tagessuppe",
                                                 2, true, 1, terminalNr);
            bill[16] = QString::number(terminal3Nr);
            const quint64 request = link3.sendRequest(bill);
            QVERIFY(request != 0);
            QTest::qWait(200);
            ::kill(pid_t(till.processId()), SIGCONT);
            // The second order terminal hears the answer to its own bill, never A's.
            QVERIFY(replies3.waitFor(termmsg::requestMark(request) + "bnok"));
            QTest::qWait(500);
            for (const QByteArray& r : std::as_const(replies3.seen))
                QVERIFY2(!r.contains("berr"), r.constData());
            link3.endCompanion();
            lastWord.clear();
            QCOMPARE(int(prompts->prompts().size()), before);
        }
    } else if (delay == "terminal paused") {
        // The main till books while this terminal does nothing: its wait's
        // end and the answer come at the same moment.
        settle(table);
        QThread::msleep(pastWait);
        QTRY_VERIFY_WITH_TIMEOUT(!waitingForMainTill(), 10000);
        QTest::qWait(1500);
        const QStringList p = prompts->prompts();
        lastWord = p.isEmpty() ? QString() : p.last();
    }

    QTest::qWait(500);
    QCOMPARE(till.state(), QProcess::Running);
    agrees(lastTable, lastWord);
    QCOMPARE(said.value(lastTable), expected == "booked");
    if (lastTable != table) QCOMPARE(fx->count("tbl_bestellungen", "tischID = ?", {table}), 0);
}

// Long after the faults, the database still holds what the terminal said.
void TestShippedBillFaults::laterLookStillAgrees() {
    QVERIFY(!said.isEmpty());
    QTest::qWait(kBillWaitSeconds * 1000);
    for (auto it = said.cbegin(); it != said.cend(); ++it)
        QCOMPARE(fx->count("tbl_bestellungen", "tischID = ?", {it.key()}), it.value() ? 1 : 0);
    QCOMPARE(till.state(), QProcess::Running);
}

QTEST_MAIN(TestShippedBillFaults)
#include "tst_shippedbillfaults.moc"

#include "billing/paymentsession.h"
#include "billingfixture.h"
#include "core/database.h"
#include "core/defaults.h"
#include "core/msgbox.h"
#include "core/programfolder.h"
#include "core/programstate.h"
#include "core/settings.h"
#include "linktestsupport.h"
#include "pos/terminallink.h"
#include "pos/terminalmessages.h"
#include "testsupport.h"

#include <QDir>
#include <QDirIterator>
#include <QProcess>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

#include <csignal>
#include <sys/types.h>

// A main till and an order terminal on one PostgreSQL database, each in a
// program folder of its own with its companion program, linked over
// loopback: the main till (a process of its own) prints and books what the
// order terminal (this test) sends.

namespace {

using namespace linktest;

const QString kKey = QStringLiteral("Schlüssel der Probe");

} // namespace

class TestTerminalNetwork : public QObject {
    Q_OBJECT
private slots:
    void mainTillAndOrderTerminal();
};

void TestTerminalNetwork::mainTillAndOrderTerminal() {
    KASSE_BILLING_FIXTURE(fx, TestBackend::PostgreSQL);
    const QString terminalFolder = fx.folder().path();
    QTemporaryDir mainTill;
    QVERIFY(mainTill.isValid());
    const quint16 port = freePort();
    // The main till and this terminal by numbers whose link ports are free:
    // a till on this machine keeps 4512 to 4514 meanwhile.
    const auto tillOfThisMachine = holdProductLinkPorts();
    const int mainNr = freeTerminalNumbers(2);
    QVERIFY(mainNr != 0);
    const int terminalNr = mainNr + 1;
    const QString op = QString::number(terminalNr) + "82"; // staff member 2 at this terminal

    // The main till: its own folder, printers writing into files there.
    setSetting("DRUCKER", "BonPrinter", "file:data/bon.bin");
    setSetting("DRUCKER", "KuechenPrint", "2");
    setSetting("DRUCKER", "ThekePrint", "2");
    setSetting("DRUCKER", "KuechenPrinter", "file:data/kueche.bin");
    setTerminal(mainNr, 1, port, kKey);
    QVERIFY(copyFolder(terminalFolder, mainTill.path()));
    QVERIFY(QFileInfo(mainTill.filePath("palvenor")).isExecutable());

    // This order terminal: the next number, in the test's folder, printing nothing itself.
    setSetting("DRUCKER", "BonPrinter", "file:data/nie.bin");
    setSetting("DRUCKER", "KuechenPrinter", "file:data/nie.bin");
    setTerminal(terminalNr, 2, port, kKey);
    intKassenID = terminalNr;
    intKassenStatus = 2;
    strTerminalIP = "127.0.0.1";

    QProcess till;
    till.setProgram(QCoreApplication::applicationDirPath() + "/linktill_worker");
    till.setArguments({"--program-dir", mainTill.path()});
    till.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    till.start();
    QVERIFY(till.waitForStarted());
    QByteArray said;
    auto tillSaid = [&till, &said](const QByteArray& what, int ms = 20000) {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms) {
            said += till.readAllStandardOutput();
            const int at = int(said.indexOf(what));
            if (at >= 0) {
                const int end = int(said.indexOf('\n', at));
                if (end > at) {
                    const QByteArray line = said.mid(at, end - at);
                    said.remove(0, end + 1);
                    return line;
                }
            }
            QTest::qWait(20);
        }
        return QByteArray();
    };
    QVERIFY2(!tillSaid("ready").isEmpty(), said.constData());
    const QByteArray firstCompanion = tillSaid("companion ");
    QVERIFY(!firstCompanion.isEmpty());

    TerminalLink link(TerminalLink::configFromSettings());
    Replies replies(link);
    QVERIFY2(link.open(), qPrintable(link.error()));
    QVERIFY(link.startCompanion());
    QVERIFY(replies.waitFor("Coon"));

    // Table 5 of this terminal: three soups and a beer booked here.
    fx.exec("INSERT INTO tbl_tische (BonNr, TischNr, EbeneID, PersonalID, settMode, aktive, KassenID) "
            "VALUES (5, 5, 0, ?, 1, 1, ?)",
            {op.toLongLong(), terminalNr});
    const qint64 soup = fx.addOrderLine(5, "0101", "Tagessuppe", 8.5, 3, 7.7, 2.5);
    fx.addOrderLine(5, "2201", "Lagerbier", 6.5, 1, 7.7, 2.5);
    fx.exec("UPDATE tbl_temp SET tpTerminalID = ID, tpKellnerID = ?", {op});

    // Not yet known to the main till: "next", and nothing printed until it
    // is registered.
    const QStringList saldo = termmsg::saldo(5, op, "Tisch 5", terminalNr);
    QVERIFY(link.send(saldo));
    QVERIFY(replies.waitFor("next"));
    QVERIFY(link.send(termmsg::registerTerminal(terminalNr, op)));
    QVERIFY(replies.waitFor("Coon"));
    QVERIFY(link.send(saldo));
    const QString kitchen = mainTill.filePath("data/kueche.bin");
    QTRY_VERIFY_WITH_TIMEOUT(QFile(kitchen).size() > 0 && fx.count("tbl_temp", "tpBestellPrint = 1") == 2,
                             20000);
    QFile tickets(kitchen);
    QVERIFY(tickets.open(QIODevice::ReadOnly));
    QVERIFY(tickets.readAll().contains("Tagessuppe"));
    QVERIFY(!QFile::exists(fx.folder().file("data/nie.bin")));

    // Two of the three soups, then the rest: each bill is booked and printed
    // at the main till; the second frees the table.
    auto billOf = [terminalNr](int soups, bool beer) {
        return orderTerminalBill(5, "Tisch 5", "Tagessuppe", soups, beer, 1, terminalNr);
    };
    QVERIFY(link.send(billOf(2, false)));
    QVERIFY(replies.waitFor("bnok"));
    QCOMPARE(fx.count("tbl_bestellungen"), 1);
    QCOMPARE(fx.scalar("SELECT tpProdVol FROM tbl_temp WHERE ID = ?", {soup}).toInt(), 1);
    QFile receipt(mainTill.filePath("data/bon.bin"));
    QVERIFY(receipt.open(QIODevice::ReadOnly));
    const QByteArray printed = receipt.readAll();
    QVERIFY2(printed.contains("Tagessuppe"), printed.toHex().constData());
    receipt.close();
    QCOMPARE(fx.count("tbl_tische", "BonNr = 5"), 1);
    QVERIFY(link.send(billOf(1, true)));
    QVERIFY(replies.waitFor("bnok"));
    QCOMPARE(fx.count("tbl_bestellungen"), 2);
    QCOMPARE(fx.count("tbl_temp", "tpBonID = 5"), 0);
    QCOMPARE(fx.count("tbl_tische", "BonNr = 5"), 0);

    // The main till's companion stops: "Noon", and a bill on this terminal
    // only shows the no-link warning; the main till starts its companion
    // again and the link comes back.
    const qint64 pid = firstCompanion.mid(10).trimmed().toLongLong();
    QVERIFY(pid > 0);
    ::kill(pid_t(pid), SIGKILL);
    QVERIFY(replies.waitFor("Noon"));
    fx.exec("INSERT INTO tbl_tische (BonNr, TischNr, EbeneID, PersonalID, settMode, aktive, KassenID) "
            "VALUES (6, 6, 0, ?, 1, 1, ?)",
            {op.toLongLong(), terminalNr});
    fx.addOrderLine(6, "0101", "Tagessuppe", 8.5, 1, 7.7, 2.5);
    {
        PaymentContext c;
        c.order.db = objConn();
        c.order.kassenID = terminalNr;
        c.order.kassenStatus = 2;
        c.order.hauptkasseOnline = false; // as "Noon" set it
        c.order.kellnerID = op;
        c.order.bonNr = 6;
        c.order.tischNr = 6;
        PaymentSession s(c);
        QVERIFY(s.load());
        MsgBoxAnswerer answers({1});
        QCOMPARE(int(s.settleButton(1).status), int(SettleStatus::LinkMissing));
        QCOMPARE(answers.prompts(), QStringList({"WARNUNG!\r\n\r\nKeine Verbindung mit Hauptkasse."}));
    }
    QVERIFY(!tillSaid("companion ").isEmpty());
    QVERIFY(replies.waitFor("Coon"));

    // A peer with another key is refused at the main till's companion.
    QTcpSocket stranger;
    stranger.connectToHost(QHostAddress::LocalHost, port);
    QVERIFY(stranger.waitForConnected(5000));
    termmsg::FrameReader reader;
    std::optional<QByteArray> challenge;
    for (int i = 0; i < 250 && !challenge; ++i) {
        QTest::qWait(20);
        reader.add(stranger.readAll());
        challenge = reader.next();
    }
    QVERIFY(challenge.has_value());
    stranger.write(
        termmsg::frame(termmsg::challengeResponse(termmsg::LinkKind::Companions, *challenge, "falsch")));
    QTRY_VERIFY_WITH_TIMEOUT(stranger.state() == QAbstractSocket::UnconnectedState, 5000);
    reader.add(stranger.readAll());
    QVERIFY(!reader.next().has_value()); // no proof of the main till
    // The order terminal stays linked meanwhile.
    QVERIFY(link.send(termmsg::connectCheck(terminalNr, op)));
    QVERIFY(replies.waitFor("Coon"));

    link.endCompanion();
    till.terminate();
    QVERIFY(till.waitForFinished(5000));
}

QTEST_MAIN(TestTerminalNetwork)
#include "tst_terminalnetwork.moc"

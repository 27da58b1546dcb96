// The shipped programs linked as a restaurant links them: the real `kasse`
// and `palvenor` of the release-style static build (the odr preset) as main
// till, on a private PostgreSQL server with file printers, and an order
// terminal whose link port is this test, speaking through the real companion
// of that build.  The main till answers only after a staff login, as at the
// till; its message boxes are answered by the program's smoke hook.
#include "billingfixture.h"
#include "core/settings.h"
#include "linktestsupport.h"
#include "pos/terminallink.h"
#include "pos/terminalmessages.h"
#include "testsupport.h"

#include <QDir>
#include <QDirIterator>
#include <QProcess>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QtTest>

namespace {

using namespace linktest;

const QString kKey = QStringLiteral("Schlüssel des Hauses");

// The program folder of the release-style build (CMake passes it in).
QString releaseProgramFolder() {
    return qEnvironmentVariable("KASSE_RELEASE_PROGRAM_DIR");
}

bool copyFile(const QString& from, const QString& to) {
    QDir().mkpath(QFileInfo(to).absolutePath());
    QFile::remove(to);
    if (!QFile::copy(from, to)) return false;
    return QFile::setPermissions(to, QFile(from).permissions());
}

QByteArray fileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestShippedLink : public QObject {
    Q_OBJECT
private slots:
    void orderTerminalAndMainTill();
};

void TestShippedLink::orderTerminalAndMainTill() {
    const QString release = releaseProgramFolder();
    QVERIFY2(QFileInfo(release + "/kasse").isExecutable() && QFileInfo(release + "/palvenor").isExecutable(),
             qPrintable("no release-style build in " + release + ": build the odr preset (./test.sh does)"));
    KASSE_BILLING_FIXTURE(fx, TestBackend::PostgreSQL);
    const QString terminalFolder = fx.folder().path();
    const quint16 port = freePort();
    QVERIFY(port != 0);
    // The main till and the order terminal by numbers whose link ports are
    // free: a till on this machine keeps 4512 to 4514 meanwhile.
    const auto tillOfThisMachine = holdProductLinkPorts();
    const int mainNr = freeTerminalNumbers(2);
    QVERIFY(mainNr != 0);
    const int terminalNr = mainNr + 1;
    const QString terminalText = QString::number(terminalNr);
    const QString op = terminalText + "82"; // staff member 2 at the order terminal

    // The main till: a copy of the release program folder with these settings
    // and audit log, its printers writing into files there.
    setSetting("DRUCKER", "BonPrinter", "file:data/bon.bin");
    setSetting("DRUCKER", "CopyRechnungPrint", "0");
    setSetting("DRUCKER", "KuechenPrint", "2");
    setSetting("DRUCKER", "ThekePrint", "2");
    setSetting("DRUCKER", "KuechenPrinter", "file:data/kueche.bin");
    setSetting("GLOBAL", "BedienerName", "1");
    setTerminal(mainNr, 1, port, kKey);
    QTemporaryDir mainTill;
    QVERIFY(mainTill.isValid());
    QVERIFY(copyFolder(release, mainTill.path()));
    QVERIFY(copyFile(fx.folder().file("data/config.ini"), mainTill.filePath("data/config.ini")));
    QVERIFY(copyFile(fx.folder().file("data/protokol.posdb"), mainTill.filePath("data/protokol.posdb")));

    // The order terminal: the next number, in the test's folder with the release
    // companion, printing nothing itself.
    setSetting("DRUCKER", "BonPrinter", "file:data/nie.bin");
    setSetting("DRUCKER", "KuechenPrinter", "file:data/nie.bin");
    setTerminal(terminalNr, 2, port, kKey);
    QVERIFY(copyFile(release + "/palvenor", terminalFolder + "/palvenor"));
    intKassenID = terminalNr;
    intKassenStatus = 2;
    strTerminalIP = "127.0.0.1";

    QProcess till;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("POS_PROGRAM_DIR", mainTill.path());
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("KASSE_SMOKE", "report");
    env.insert("KASSE_SMOKE_PASSWORD", "1111"); // staff member 2, "Service"
    till.setProcessEnvironment(env);
    till.setProgram(mainTill.filePath("kasse"));
    till.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    till.start();
    QVERIFY(till.waitForStarted());
    auto stopTill = qScopeGuard([&till] {
        till.kill(); // its companion ends with the link to it
        till.waitForFinished(5000);
    });
    QByteArray said;
    for (int i = 0; i < 1200 && !said.contains("window: "); ++i) {
        till.waitForReadyRead(100);
        said += till.readAllStandardOutput();
    }
    QVERIFY2(said.contains("window: Login\n"), said.constData());

    TerminalLink link(TerminalLink::configFromSettings());
    Replies replies(link, 60000);
    QVERIFY2(link.open(), qPrintable(link.error()));
    QVERIFY(link.startCompanion());
    auto stopCompanion = qScopeGuard([&link] { link.endCompanion(); });
    QVERIFY2(replies.waitFor("Coon"), "the main till's companion never linked");

    // Table 5 of the order terminal: two soups and a beer, booked there.
    fx.exec("INSERT INTO tbl_tische (BonNr, TischNr, EbeneID, PersonalID, settMode, aktive, KassenID) "
            "VALUES (5, 5, 0, ?, 1, 1, ?)",
            {op.toLongLong(), terminalNr});
    const qint64 soup = fx.addOrderLine(5, "0101", "Tagessuppe", 8.5, 2, 7.7, 2.5);
    fx.addOrderLine(5, "2201", "Lagerbier", 6.5, 1, 7.7, 2.5);
    const qint64 schnitzel = fx.addOrderLine(5, "0301", "Wiener Schnitzel", 16.5, 1, 7.7, 2.5);
    fx.exec("UPDATE tbl_temp SET tpTerminalID = ID, tpKellnerID = ?", {op});

    // Unknown to the main till: "next", nothing printed; once registered the
    // Saldo prints the kitchen ticket at the main till.
    const QStringList saldo = termmsg::saldo(5, op, "Tisch 5", terminalNr);
    QVERIFY(link.send(saldo));
    QVERIFY(replies.waitFor("next"));
    QCOMPARE(fx.count("TBL_TERMINALE"), 0);
    QVERIFY(link.send(termmsg::registerTerminal(terminalNr, op)));
    QTRY_COMPARE_WITH_TIMEOUT(fx.count("TBL_TERMINALE", "t_Nr = ?", {terminalText}), 1, 60000);
    QVERIFY(link.send(saldo));
    const QString kitchen = mainTill.filePath("data/kueche.bin");
    QTRY_VERIFY_WITH_TIMEOUT(fx.count("tbl_temp", "tpBestellPrint = 1") == 3, 60000);
    QTRY_VERIFY_WITH_TIMEOUT(fileBytes(kitchen).contains("Tagessuppe"), 60000);
    QVERIFY(fileBytes(kitchen).contains("Wiener Schnitzel"));
    QVERIFY(!fileBytes(kitchen).contains("Storno"));

    // The schnitzel, already in the kitchen, is cancelled on the order
    // terminal with the slip wanted: the slip comes out where its ticket did.
    fx.exec("DELETE FROM tbl_temp WHERE ID = ?", {schnitzel});
    QVERIFY(link.send({"4", op, QString::number(schnitzel), "5", "Storno-Bestellung", "Wiener Schnitzel", "1",
                       "1", "Tisch 5", "1", terminalText, "1"}));
    QTRY_VERIFY_WITH_TIMEOUT(fileBytes(kitchen).contains("Storno"), 60000);
    QCOMPARE(fileBytes(kitchen).count("Wiener Schnitzel"), 2);
    QVERIFY(!QFile::exists(fx.folder().file("data/nie.bin")));

    // One of the two soups: booked and printed at the main till under the
    // order terminal's staff member; then the rest frees the table.
    auto billOf = [terminalNr](int soups, bool beer) {
        return orderTerminalBill(5, "Tisch 5", "Tagessuppe", soups, beer, 1, terminalNr);
    };
    QVERIFY(link.send(billOf(1, false)));
    QVERIFY(replies.waitFor("bnok"));
    QCOMPARE(fx.count("tbl_bestellungen"), 1);
    QCOMPARE(fx.scalar("SELECT tpProdVol FROM tbl_temp WHERE ID = ?", {soup}).toInt(), 1);
    QCOMPARE(fx.count("tbl_tische", "BonNr = 5"), 1);
    const QString bills = mainTill.filePath("data/bon.bin");
    QTRY_VERIFY_WITH_TIMEOUT(fileBytes(bills).contains("Tagessuppe"), 60000);
    QVERIFY2(fileBytes(bills).contains("Bediener: Service"), fileBytes(bills).constData());
    QVERIFY(link.send(billOf(1, true)));
    QVERIFY(replies.waitFor("bnok"));
    QCOMPARE(fx.count("tbl_bestellungen"), 2);
    QCOMPARE(fx.count("tbl_temp", "tpBonID = 5"), 0);
    QCOMPARE(fx.count("tbl_tische", "BonNr = 5"), 0);
    QTRY_VERIFY_WITH_TIMEOUT(fileBytes(bills).contains("Lagerbier"), 60000);
}

QTEST_MAIN(TestShippedLink)
#include "tst_shippedlink.moc"

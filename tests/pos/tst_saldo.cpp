/*
 * Follows a Saldo from the stored order to the printed bytes: lines are written into the database,
 * context() reads them back, and sendSaldo() prints them to files in the program's data folder
 * that stand in for printers. The tests then compare the bytes, the lines marked as sent, the
 * ticket numbers and the message for the operator. init() gives each run a fresh database, the
 * basic settings and no leftover printer files. A test then changes settings and adds lines first,
 * calls context() next and sends last.
 */
#include "core/database.h"
#include "core/defaults.h"
#include "core/programfolder.h"
#include "core/programstate.h"
#include "core/settings.h"
#include "hangingprinter.h"
#include "orderentryfixture.h"
#include "pgserver.h"
#include "pos/saldo.h"
#include "readonlyfile.h"
#include "testsupport.h"

#include <QElapsedTimer>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QtTest>
#include <memory>

#include <QTcpServer>

using namespace oefix;

// "Saldo" on a fixture order of table 5 (order number 5): the ticket bytes
// against golden files, the ticket numbers, the marking of the lines, a
// printer that does not answer, and the merged ticket lists.
class TestSaldo : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase() { releaseOrderDatabase(); }
    void init();

    // QtTest runs the slots in the order declared here, so this one comes first although its body
    // stands at the end of the file.
    void lockedOrderIsSaidWithinTheTimeOut();
    void goldenTickets_data();
    void goldenTickets();
    void stornoSlip();
    void numberingAcrossTwoSends();
    void failedPrinterKeepsLinesUnsent_data();
    void failedPrinterKeepsLinesUnsent();
    void unmarkedLinesAreReported_data();
    void unmarkedLinesAreReported();
    void deadPrintersCostOneTimeLimit_data();
    void deadPrintersCostOneTimeLimit();
    void pausesLetTheScreenRun();
    void mergedLists_data();
    void mergedLists();
};

namespace {

const QString kCaption = QStringLiteral("Tisch 5");

// The columns of a tbl_temp row that the tests vary. A mode of 1 goes to the kitchen and 2 to the
// counter; printed is 1 for a line that an earlier Saldo has sent.
struct Line {
    QString name;
    double price;
    int vol;
    int mode;
    QString gang;
    QString sitz;
    // IDs from tbl_zutaten, each with a letter, separated by commas: "12a" comes out as "ohne
    // Zwiebeln" and "15b" as "extra Käse".
    QString zutaten;
    QString beilage;
    int printed;
};

} // namespace
// The macro has to stand outside any namespace, so the unnamed one is closed before it and opened
// again after it. QTest::addColumn() needs it for the QList<Line> column in mergedLists_data().
Q_DECLARE_METATYPE(Line)
namespace {

// Writes the line to order 5 with tpKellnerID 181, the same two values context() reads the order
// by. The price fills tpProdPrice and tpProdAltPrice alike, and the talon mark starts at 0.
void addLine(const Line& l) {
    exec(
        "INSERT INTO tbl_temp (tpBonID, tpProdID, tpPLU, tpProdName, tpProdPrice, tpProdAltPrice, tpProdTax, "
        "tpProdTax2, tpProdVol, tpDate, tpKellnerID, tpCatID, tpHHRabatt, tpMode, tpBestellMode, tpGang, "
        "tpSitzplatz, tpZutaten, tpBeilage, tpBestellPrint, tpBestellTalonPrint) "
        "VALUES (5, 1, 'P1', ?, ?, ?, 7.7, 2.5, ?, '2024-01-02 12:00:00', '181', 3, 0, ?, 1, ?, ?, ?, ?, ?, "
        "0)",
        {l.name, l.price, l.price, l.vol, l.mode, l.gang, l.sitz, l.zutaten, l.beilage, l.printed});
}

// Two soups and a schnitzel without onions in course 1, a dessert in course
// 2, two beers and a water at the counter, and one soup already sent.
void addFixtureOrder() {
    exec("INSERT INTO tbl_zutaten (ID, Zutaten) VALUES (12, 'Zwiebeln')");
    addLine({"Suppe", 6.5, 1, 1, "1", "", "", "", 0});
    addLine({"Suppe", 6.5, 1, 1, "1", "", "", "", 0});
    addLine({"Schnitzel Wiener Art mit Pommes frites und Salat", 24.0, 1, 1, "1", "2", "12a", "Reis", 0});
    addLine({"Dessert", 9.0, 1, 1, "2", "", "", "", 0});
    // One line with quantity 2, so the counter has two lines, not three, and sentCount(2) ends at
    // 2.
    addLine({"Bier", 5.0, 2, 2, "", "", "", "", 0});
    addLine({"Wasser", 3.5, 1, 2, "", "", "", "", 0});
    // Because of this line sentCount(1) starts at 1 and reaches 5 once the other four kitchen
    // lines are sent.
    addLine({"Suppe", 6.5, 1, 1, "1", "", "", "", 1});
}

void setSettings(const QString& section, const QStringList& assignments) {
    for (const QString& a : assignments) {
        // Splits at the first '=', so the value may contain further ones. Each assignment needs at
        // least one.
        const qsizetype eq = a.indexOf('=');
        setSetting(section, a.left(eq), a.mid(eq + 1));
    }
}

// Reads the order and GangVisible at the moment of the call, so lines and settings must be in
// place before it, and each further Saldo needs a new context to see what the last one marked. The
// pause only notes its length, if a list is given, and returns at once; that list has to outlive
// the context.
SaldoContext context(QList<int>* pauses = nullptr) {
    SaldoContext ctx;
    ctx.db = objConn();
    ctx.bonNr = 5;
    ctx.kellnerID = "181";
    ctx.tableCaption = kCaption;
    ctx.gangVisible = readSetting("GLOBAL", "GangVisible") == "0" ? 0 : 1;
    ctx.items = readOrderList(objConn(), OrderListQuery{5, "181", 0, 0, "Kundenrabatt"})->items;
    ctx.pause = [pauses](int ms) {
        if (pauses) pauses->append(ms);
    };
    return ctx;
}

QString programFile(const QString& name) {
    return programFolder() + "/data/" + name;
}

// A missing file gives an empty array, which the tests take as "nothing printed". Removing the
// file lets the next read show the output of the next Saldo alone.
QByteArray readAndRemove(const QString& name) {
    QFile f(programFile(name));
    if (!f.open(QIODevice::ReadOnly)) return QByteArray();
    const QByteArray bytes = f.readAll();
    f.close();
    f.remove();
    return bytes;
}

QString goldenPath(const QString& name) {
    return sourceFolder() + "/tests/pos/golden/" + name;
}

// Compares with the golden file; KASSE_UPDATE_GOLDEN=1 writes it instead.
void compareGolden(const QByteArray& bytes, const QString& golden) {
    // A check that fails in here ends only this helper, not the calling test, which goes on but is
    // counted as failed.
    QFile f(goldenPath(golden));
    if (qEnvironmentVariableIsSet("KASSE_UPDATE_GOLDEN")) {
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return;
    }
    QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(golden));
    const QByteArray expected = f.readAll();
    // The dump shows all bytes in hex, since the message of QCOMPARE shortens long arrays.
    if (bytes != expected)
        qWarning().noquote() << "got" << bytes.toHex(' ') << "\nexpected" << expected.toHex(' ');
    QCOMPARE(bytes, expected);
}

qint64 sentCount(int mode) {
    return count("SELECT COUNT(*) FROM tbl_temp WHERE tpBonID = 5 AND tpMode = ? AND tpBestellPrint = 1",
                 {mode});
}

// A local port where nothing listens.
quint16 closedPort() {
    QTcpServer server;
    server.listen(QHostAddress::LocalHost);
    // Has to be read while the server still listens; after close() it is 0. listen() without a
    // port number takes a free one.
    const quint16 port = server.serverPort();
    server.close();
    return port;
}

// The printers and ticket settings of the tests.
void applySaldoSettings() {
    // The kitchen prints on printer 2 and the counter on printer 3, the numbers the failure
    // messages name. Their cutter, font, line feed and paper settings differ, so a ticket made
    // with the other printer's set would not match its golden file. Copies are off until a test
    // turns one on.
    setSettings("DRUCKER", {"KuechenPrint=2",
                            "ThekePrint=3",
                            "CopyKuechenPrint=0",
                            "CopyKuechenPrint2=0",
                            "CopyThekePrint=0",
                            "KuechenPrinter=file:data/kueche.bin",
                            "ThekePrinter=file:data/theke.bin",
                            "KuechenPrinter2=file:data/kueche2.bin",
                            "KPInitializes=(27)(64)",
                            "KPCutter=(29)(86)(1)",
                            "KPFont=(0)",
                            "KPTitleFont=(16)",
                            "KPLinefeed=(10)",
                            "KPPaper=58",
                            "KPLogoVorne=0",
                            "TPInitializes=(27)(64)",
                            "TPCutter=(29)(86)(66)(0)",
                            "TPFont=(1)",
                            "TPTitleFont=(48)",
                            "TPLinefeed=(13)(10)",
                            "TPPaper=76",
                            "TPLogoVorne=1",
                            "TPLogoModusVorne=0"});
    // Bonnummer holds the last number used, so 0 makes the first ticket number 1.
    setSettings("GLOBAL", {"SaldoBon=1", "SaldoTalon=0", "CombineOrder=1", "GangVisible=1", "Bonnummer=0",
                           "SaldoPreis=0", "smCurrency=CHF", "BedienerName=0", "StandardTax=7,7"});
    setSettings("BON", {"BonInhaltFont=0",
                        "BonFormulaOne=(Menge)(3)(x)(Artikel)(23)()(Preis)(7)()(Summe)(8)()()()()",
                        "BonFormulaMany=(Menge)(3)(x)(Artikel)(30)()()()()()()()()()()"
                        "()()()(Preis)(12)()(Summe)(8)()()()()()()()"});
    // A test can leave output unread, as goldenTickets() reads only one printer's file; without
    // this the next test would take those bytes for its own.
    for (const char* f : {"kueche.bin", "theke.bin", "kueche2.bin"})
        QFile::remove(programFile(f));
}

} // namespace

void TestSaldo::initTestCase() {
    setMachineLocale("C");
    strLanguage = "german";
    // A ticket that shows the time would differ from its golden file on each run with the real
    // clock.
    setTicketClock([] { return QDateTime(QDate(2024, 1, 2), QTime(12, 34)); });
}

void TestSaldo::init() {
    ORDER_TEST_DATABASE(TestBackend::SQLite);
    QVERIFY(ensureConfigFile());
    applySaldoSettings();
}

void TestSaldo::goldenTickets_data() {
    QTest::addColumn<QStringList>("settings"); // GLOBAL keys
    QTest::addColumn<QString>("printerFile");
    QTest::addColumn<QString>("golden");
    QTest::addColumn<QByteArray>("lang"); // the machine's LANG
    // Without a locale (C) the program's German; a German machine the same.
    QTest::newRow("kitchen ticket by course, LANG=C") << QStringList() << "kueche.bin"
                                                      << "kitchen_ticket.bin" << QByteArray("C");
    QTest::newRow("kitchen ticket by course, LANG=de_DE.UTF-8")
        << QStringList() << "kueche.bin"
        << "kitchen_ticket.bin" << QByteArray("de_DE.UTF-8");
    QTest::newRow("counter ticket with prices") << QStringList{"SaldoPreis=1", "GangVisible=0"} << "theke.bin"
                                                << "counter_ticket_prices.bin" << QByteArray("C");
    QTest::newRow("kitchen talons without a ticket")
        << QStringList{"SaldoBon=0", "SaldoTalon=1"} << "kueche.bin"
        << "talons.bin" << QByteArray("C");
}

void TestSaldo::goldenTickets() {
    QFETCH(QStringList, settings);
    QFETCH(QString, printerFile);
    QFETCH(QString, golden);
    QFETCH(QByteArray, lang);
    setMachineLocale(lang);
    // The locale holds for the whole process. The guard resets it even when a check leaves the
    // function early, so the next row does not inherit it.
    auto restore = qScopeGuard([] { setMachineLocale("C"); });
    setSettings("GLOBAL", settings);
    addFixtureOrder();
    const SaldoOutcome out = sendSaldo(context());
    QVERIFY2(out.failures.isEmpty(), qPrintable(out.message()));
    compareGolden(readAndRemove(printerFile), golden);
}

void TestSaldo::stornoSlip() {
    // Needs no stored order, as the texts are passed in. The last argument selects the printer: 1
    // is the kitchen, as in Line::mode, and 4 has no printer here.
    const PrintResult r = printArtikelStornoBon("Storno-Bestellung", "Schnitzel Wiener Art mit Pommes frites",
                                                "1", "181", "", "", kCaption, 1);
    QVERIFY2(r.ok(), qPrintable(r.error));
    compareGolden(readAndRemove("kueche.bin"), "storno_slip.bin");
    // A kind without a printer prints nothing and says so quietly.
    QCOMPARE(printArtikelStornoBon("Storno-Bestellung", "Bier", "2", "181", "", "", kCaption, 4).status,
             PrintResult::NotConfigured);
}

void TestSaldo::numberingAcrossTwoSends() {
    addFixtureOrder();
    SaldoOutcome first = sendSaldo(context());
    // The kitchen draws its number before the counter: 0 + 1 = 1, then 2, and Bonnummer keeps 2 as
    // the last one used.
    QCOMPARE(first.kitchenNumber, QString("1"));
    QCOMPARE(first.counterNumber, QString("2"));
    QCOMPARE(readSetting("GLOBAL", "Bonnummer"), QString("2"));
    QCOMPARE(count("SELECT COUNT(*) FROM tbl_temp WHERE tpBonID = 5 AND tpBestellPrint = 0"), 0);
    readAndRemove("kueche.bin");
    readAndRemove("theke.bin");

    // A dish booked afterwards goes out alone with the next number; the
    // counter has nothing new and uses no number.
    addLine({"Kaffee Creme", 4.5, 1, 1, "3", "", "", "", 0});
    const SaldoOutcome second = sendSaldo(context());
    QCOMPARE(second.kitchenNumber, QString("3"));
    QCOMPARE(second.counterNumber, QString());
    QCOMPARE(readSetting("GLOBAL", "Bonnummer"), QString("3"));
    const QByteArray kitchen = readAndRemove("kueche.bin");
    QVERIFY(kitchen.contains("Nr. 3"));
    QVERIFY(kitchen.contains("Kaffee Creme"));
    QVERIFY(!kitchen.contains("Suppe"));
    QVERIFY(readAndRemove("theke.bin").isEmpty());
    QVERIFY(auditLines().contains("Saldo drücken: Tisch 5"));
}

void TestSaldo::failedPrinterKeepsLinesUnsent_data() {
    QTest::addColumn<QString>("fault");
    QTest::newRow("closed port") << "closed";
    QTest::newRow("connection never completes") << "hanging";
    QTest::newRow("read-only file") << "read-only";
}

void TestSaldo::failedPrinterKeepsLinesUnsent() {
    QFETCH(QString, fault);
    addFixtureOrder();
    HangingPrinter hanging;
    std::unique_ptr<ReadOnlyFile> readOnly;
    QString deadPrinter = QString("socket://127.0.0.1:%1").arg(closedPort());
    QString device = "127.0.0.1";
    if (fault == "hanging") {
        QVERIFY(hanging.ok());
        deadPrinter = hanging.printerName();
        device = QString("127.0.0.1:%1").arg(hanging.port());
    } else if (fault == "read-only") {
        // init() has removed this file, and it must exist before it can be made read-only.
        QFile f(programFile("kueche.bin"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        readOnly = std::make_unique<ReadOnlyFile>(f.fileName());
        if (!readOnly->ok()) QSKIP("this file system cannot make a file read-only for this user");
        deadPrinter = "file:data/kueche.bin";
        device = "kueche.bin";
    }
    // Only the kitchen printer is replaced. The counter still prints, which the checks on
    // theke.bin and sentCount(2) rely on. The 800 ms bound the wait for the connection that never
    // completes.
    setSettings("DRUCKER", {"KuechenPrinter=" + deadPrinter, "PrinterTimeout=800"});
    const SaldoOutcome failed = sendSaldo(context());
    // Must be lifted before the second Saldo, which prints to kueche.bin in each row.
    readOnly.reset();
    QCOMPARE(failed.failures.size(), 1);
    QVERIFY2(failed.message().contains("Küchendrucker (Drucker 2)"), qPrintable(failed.message()));
    QVERIFY2(failed.message().contains(device), qPrintable(failed.message()));
    QVERIFY(failed.message().contains("nächsten Saldo"));
    QCOMPARE(sentCount(1), 1); // only the soup sent before
    QCOMPARE(sentCount(2), 2); // the counter ticket went out
    // The failed ticket uses up the number it drew: kitchen 1, counter 2. The repeat therefore
    // gets 3, and 1 is not given out again.
    QCOMPARE(failed.kitchenNumber, QString("1"));
    QCOMPARE(readSetting("GLOBAL", "Bonnummer"), QString("2"));
    QVERIFY(!readAndRemove("theke.bin").isEmpty());

    // The printer is back: the next Saldo prints the kitchen lines only.
    setSettings("DRUCKER", {"KuechenPrinter=file:data/kueche.bin"});
    const SaldoOutcome again = sendSaldo(context());
    QVERIFY(again.failures.isEmpty());
    QCOMPARE(again.kitchenNumber, QString("3"));
    QCOMPARE(again.counterNumber, QString());
    const QByteArray kitchen = readAndRemove("kueche.bin");
    // The soup that was sent before the first Saldo must not join in; with it the ticket would say
    // 3.
    QVERIFY(kitchen.contains(" 2 x Suppe"));
    QVERIFY(kitchen.contains("Dessert"));
    QVERIFY(readAndRemove("theke.bin").isEmpty());
    QCOMPARE(sentCount(1), 5);
}

void TestSaldo::unmarkedLinesAreReported_data() {
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("mend");
    QTest::addColumn<QString>("reason"); // part of what the database said
    // query_only stops writes on the connection but not reads, so the order can still be read and
    // printed while the marking fails.
    QTest::newRow("read-only database") << "PRAGMA query_only = ON" << "PRAGMA query_only = OFF"
                                        << "schreibgeschützt";
    // The fourth line of the order cannot be marked: none of them is.
    QTest::newRow("one line refused")
        << "CREATE TRIGGER refuse_mark BEFORE UPDATE ON tbl_temp WHEN NEW.tpProdName = 'Dessert' "
           "BEGIN SELECT RAISE(ABORT, 'injected fault'); END"
        << "DROP TRIGGER refuse_mark" << "injected fault";
}

// The tickets print but their lines cannot be marked as sent: the operator
// is told (they print again at the next Saldo), and no line of the order is
// marked while others are not.
void TestSaldo::unmarkedLinesAreReported() {
    QFETCH(QString, fault);
    QFETCH(QString, mend);
    QFETCH(QString, reason);
    addFixtureOrder();
    exec(fault);
    auto mendFault = qScopeGuard([&] { exec(mend); });
    const SaldoOutcome out = sendSaldo(context());
    // mend runs by hand on the next line; a second run by the guard would try to drop a trigger
    // that is already gone.
    mendFault.dismiss();
    exec(mend);
    // The printers worked, so the trouble has to appear in markFailure and not among the failures.
    QVERIFY(out.failures.isEmpty());
    QVERIFY2(out.markFailure.startsWith("Die gedruckten Zeilen wurden nicht als gedruckt vermerkt.\n"),
             qPrintable(out.markFailure));
    QVERIFY2(out.markFailure.contains(reason), qPrintable(out.markFailure));
    QVERIFY2(out.message().contains(out.markFailure), qPrintable(out.message()));
    QVERIFY(out.message().contains("beim nächsten Saldo werden diese Zeilen noch einmal gedruckt"));
    QVERIFY(!readAndRemove("kueche.bin").isEmpty());
    QVERIFY(!readAndRemove("theke.bin").isEmpty());
    QCOMPARE(sentCount(1), 1); // only the soup sent before
    // The refused Dessert is a kitchen line, yet the counter lines stay unmarked too: the marking
    // covers the whole order or nothing.
    QCOMPARE(sentCount(2), 0);

    // The database takes writes again: the next Saldo sends and marks them.
    const SaldoOutcome again = sendSaldo(context());
    QVERIFY2(again.message().isEmpty(), qPrintable(again.message()));
    QCOMPARE(sentCount(1), 5);
    QCOMPARE(sentCount(2), 2);
}

void TestSaldo::deadPrintersCostOneTimeLimit_data() {
    QTest::addColumn<bool>("talons");
    QTest::newRow("kitchen and counter tickets") << false;
    QTest::newRow("tickets and talons") << true;
}

// The kitchen and the counter printer are switched off: their documents wait
// together, and a talon behind a failed ticket fails with it.
void TestSaldo::deadPrintersCostOneTimeLimit() {
    QFETCH(bool, talons);
    addFixtureOrder();
    HangingPrinter kitchen, counter;
    QVERIFY(kitchen.ok() && counter.ok());
    setSettings("DRUCKER", {"KuechenPrinter=" + kitchen.printerName(),
                            "ThekePrinter=" + counter.printerName(), "PrinterTimeout=1500"});
    setSettings("GLOBAL", {talons ? "SaldoTalon=1" : "SaldoTalon=0"});
    const int limit = printTimeoutMs();
    QElapsedTimer clock;
    clock.start();
    const SaldoOutcome out = sendSaldo(context());
    const qint64 took = clock.elapsed();
    // One failure for each document: the kitchen and the counter ticket, and two more when talons
    // are on.
    QCOMPARE(out.failures.size(), talons ? 4 : 2);
    QVERIFY(out.failures[0].startsWith("Küchendrucker (Drucker 2) hat den Küchenbon nicht gedruckt"));
    QVERIFY(out.failures[0].contains(QString::number(kitchen.port())));
    QVERIFY(out.failures[1].startsWith("Thekendrucker (Drucker 3) hat den Thekenbon nicht gedruckt"));
    QVERIFY(out.failures[1].contains(QString::number(counter.port())));
    QCOMPARE(sentCount(1), 1);
    QCOMPARE(sentCount(2), 0);
    QCOMPARE(count("SELECT COUNT(*) FROM tbl_temp WHERE tpBonID = 5 AND tpBestellTalonPrint = 1"), 0);
    // With a limit of 1500 ms the bound is 1500 * 17 / 10 = 2550 ms: one wait fits, while two in a
    // row would take 3000 ms.
    QVERIFY2(took < limit * 17 / 10, qPrintable(QString("%1 ms for a limit of %2 ms").arg(took).arg(limit)));
}

void TestSaldo::pausesLetTheScreenRun() {
    addFixtureOrder();
    setSettings("DRUCKER", {"CopyKuechenPrint=4"});
    QList<int> pauses;
    SaldoContext ctx = context(&pauses);
    QVERIFY(sendSaldo(ctx).failures.isEmpty());
    QCOMPARE(pauses, (QList<int>{1000, 1000})); // around the copy of the kitchen ticket
    // The copy goes to the second kitchen printer with its own command set.
    const QByteArray copy = readAndRemove("kueche2.bin");
    // The text looked for starts after the umlaut of "Küchenbon", so the check does not depend on
    // how the ticket encodes that letter.
    QVERIFY(copy.contains("chenbon Nr. 1"));
    QVERIFY(copy.contains(" 2 x Suppe"));
    QVERIFY(readAndRemove("kueche.bin").contains("chenbon Nr. 1"));

    // The real pause runs the screen's timers while it waits.
    int ticks = 0;
    QTimer timer;
    connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    // A timer with interval 0 fires whenever the event loop runs, so ticks would stay 0 if
    // saldoPause() slept without handling events.
    timer.start(0);
    saldoPause(50);
    QVERIFY(ticks > 0);
}

void TestSaldo::mergedLists_data() {
    QTest::addColumn<bool>("byGang");
    QTest::addColumn<QList<Line>>("lines");
    QTest::addColumn<QStringList>("rows"); // "name|quantity|total|course|mode"
    // The total is 3,50 + 3,50 = 7,00. The empty field before the mode is the course, which these
    // lines do not have.
    QTest::newRow("same article twice merges")
        << false << QList<Line>{{"A", 3.5, 1, 1, "", "1", "", "", 0}, {"A", 3.5, 1, 1, "", "1", "", "", 0}}
        << QStringList{"A|2|7,00||1"};
    QTest::newRow("another price stays apart, cheaper first")
        << false << QList<Line>{{"A", 3.5, 1, 1, "", "1", "", "", 0}, {"A", 3.0, 1, 1, "", "1", "", "", 0}}
        << QStringList{"A|1|3,00||1", "A|1|3,50||1"};
    QTest::newRow("kitchen and counter lines never merge")
        << false
        << QList<Line>{{"Wasser", 3.5, 1, 1, "", "", "", "", 0}, {"Wasser", 3.5, 1, 2, "", "", "", "", 0}}
        << QStringList{"Wasser|1|3,50||1", "Wasser|1|3,50||2"};
    // Rows come out by course, so the line entered second is first. The course "x" turns into an
    // empty one and goes last, and a price of 0 gives an empty total.
    QTest::newRow("courses stay apart, non-numeric course empty")
        << true
        << QList<Line>{{"A", 2, 1, 1, "2", "", "", "", 0},
                       {"A", 2, 1, 1, "1", "", "", "", 0},
                       {"B", 0, 1, 1, "x", "", "", "", 0}}
        << QStringList{"A|1|2,00|1|1", "A|1|2,00|2|1", "B|1|||1"};
    QTest::newRow("seats merge only as neighbours")
        << false
        << QList<Line>{{"A", 1, 1, 1, "", "1", "", "", 0},
                       {"B", 1, 1, 1, "", "1", "", "", 0},
                       {"A", 1, 1, 1, "", "2", "", "", 0}}
        << QStringList{"A|1|1,00||1", "B|1|1,00||1", "A|1|1,00||1"};
    // The ingredients come out as 12, then 15, although entered as "15b,12a". C has printed set to
    // 1, so it is not in the list.
    QTest::newRow("ingredients and side dish follow their line")
        << false
        << QList<Line>{{"A", 1, 1, 1, "", "", "15b,12a", "Reis", 0}, {"C", 1, 1, 1, "", "", "", "", 1}}
        << QStringList{"A|1|1,00||1", "ohne Zwiebeln|||", "extra Käse|||", "BL: Reis|||"};
}

void TestSaldo::mergedLists() {
    QFETCH(bool, byGang);
    QFETCH(QList<Line>, lines);
    QFETCH(QStringList, rows);
    exec("INSERT INTO tbl_zutaten (ID, Zutaten) VALUES (12, 'Zwiebeln')");
    exec("INSERT INTO tbl_zutaten (ID, Zutaten) VALUES (15, 'Käse')");
    for (const Line& l : lines)
        addLine(l);
    TicketListQuery query;
    query.bonNr = 5;
    const TicketList list =
        byGang ? buildTicketListByGang(objConn(), query) : buildTicketListBySitz(objConn(), query);
    QStringList got;
    for (const TicketRow& r : list.rows) {
        // Columns 4, 5, 6 and 3 hold name, quantity, total and course. Rows with ZT or BL in
        // column 1 are the ingredients and the side dish below a line; column 11, the mode, is
        // left off for them, so their text has three bars instead of four.
        QStringList parts{r[4], r[5], r[6], r[3]};
        if (r[1] != "ZT" && r[1] != "BL") parts << r[11];
        got << parts.join('|');
    }
    QCOMPARE(got, rows);
}

QTEST_MAIN(TestSaldo)
#include "tst_saldo.moc"

// Another session holds the order (its table row, as a till does while it
// sends or books it) for half a minute while Saldo is pressed.  Saldo waits
// no longer than the program's lock time-out, prints nothing (the lines
// might print twice), marks nothing, and says it in the program's words;
// once the order is free, Saldo sends it.
void TestSaldo::lockedOrderIsSaidWithinTheTimeOut() {
    // The test locks a single row with FOR UPDATE, which SQLite does not offer, so it is skipped
    // where there is no PostgreSQL server.
    KASSE_SKIP_WITHOUT_PG();
    // Takes the place of the SQLite database that init() has just opened, so settings and order
    // are set up again after it.
    ORDER_TEST_DATABASE(TestBackend::PostgreSQL);
    QVERIFY(ensureConfigFile());
    applySaldoSettings();
    addFixtureOrder();
    // This is the row the other session locks; addFixtureOrder() does not write one to tbl_tische.
    exec("INSERT INTO tbl_tische (BonNr, TischNr, EbeneID, PersonalID, settMode, aktive, KassenID) "
         "VALUES (5, 5, 0, 181, 1, 1, 1)");
    // A second connection is a session of its own; a lock held by the program's own session would
    // not make Saldo wait.
    QSqlDatabase holder = QSqlDatabase::cloneDatabase(objConn(), QStringLiteral("holder"));
    // Qt wants no handle left in use at removeDatabase(), so holder is closed and cleared first.
    // The query hold is declared later and is therefore destroyed before this guard runs.
    auto closeHolder = qScopeGuard([&holder] {
        holder.close();
        holder = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("holder"));
    });
    QVERIFY(holder.open());
    QSqlQuery hold(holder);
    // The server ends the holder's session after 30 s: a wait without an
    // end would last that long.
    QVERIFY(hold.exec("SET idle_in_transaction_session_timeout = '30s'"));
    QVERIFY(hold.exec("BEGIN"));
    QVERIFY(hold.exec("SELECT ID FROM tbl_tische WHERE BonNr = 5 FOR UPDATE"));

    QElapsedTimer waited;
    waited.start();
    const SaldoOutcome out = sendSaldo(context());
    // The bound lies far below the 30 s after which the server would free the row, so Saldo has to
    // give up by itself.
    QVERIFY2(waited.elapsed() < 6000, qPrintable(QString::number(waited.elapsed())));
    QVERIFY2(
        out.message().startsWith("Es wurde nichts gedruckt.\r\nEine andere Kasse oder ein anderes Programm "
                                 "hält diese Daten gerade gesperrt"),
        qPrintable(out.message()));
    // Fragments of the server's own error text and table names must not reach the operator.
    for (const char* foreign : {"lock", "timeout", "canceling", "tbl_"})
        QVERIFY2(!out.message().contains(QString::fromLatin1(foreign)), qPrintable(out.message()));
    QVERIFY(readAndRemove("kueche.bin").isEmpty());
    QVERIFY(readAndRemove("theke.bin").isEmpty());
    QCOMPARE(sentCount(1), 1); // only the soup sent before
    QCOMPARE(sentCount(2), 0);

    // Ends the transaction and with it the row lock, so the next Saldo can go through.
    QVERIFY(hold.exec("ROLLBACK"));
    const SaldoOutcome again = sendSaldo(context());
    QVERIFY2(again.message().isEmpty(), qPrintable(again.message()));
    QVERIFY(!readAndRemove("kueche.bin").isEmpty());
    QCOMPARE(sentCount(1), 5);
    QCOMPARE(sentCount(2), 2);
}

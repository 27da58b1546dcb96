#include "billing/billprint.h"
#include "billing/handedbill.h"
#include "billing/interimbill.h"
#include "billing/maintillinbox.h"
#include "billing/paymentsession.h"
#include "billingfixture.h"
#include "core/database.h"
#include "core/defaults.h"
#include "core/msgbox.h"
#include "core/programstate.h"
#include "core/serverclock.h"
#include "core/settings.h"
#include "hangingprinter.h"
#include "inprocesslink.h"
#include "mutation.h"
#include "pgserver.h"
#include "pos/terminalmessages.h"
#include "saldoorder.h"
#include "testsupport.h"

#include <QRandomGenerator>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QtTest>

// The main till's answers to the messages of an order terminal: bills booked
// and printed here, "Saldo", separate tickets and interim bills printed on
// this till's printers, unknown terminals, registration, and malformed input.

namespace {

// Main till 1 with its printers writing into files; order terminal 2 is
// known; order 5 of terminal 2 is open on table 5 with three soups and a beer.
struct Inbox {
    BillingFixture fx;
    MainTillInbox inbox;
    qint64 soup = 0;
    qint64 beer = 0;
    explicit Inbox(TestBackend backend) : fx(backend) {
        if (fx.db().skipped() || !fx.db().ok()) return;
        writeDefaultSettings();
        strLanguage = "german";
        intKassenID = 1;
        intKassenStatus = 1;
        setReceiptCopyPause(0);
        for (const char* kv :
             {"BonPrinter=file:data/bon.bin", "KuechenPrint=2", "KuechenPrinter=file:data/kueche.bin",
              "ThekePrint=2", "CopyKuechenPrint=0", "CopyThekePrint=0", "CopyRechnungPrint=0"}) {
            const QString a = QString::fromLatin1(kv);
            setSetting("DRUCKER", a.section('=', 0, 0), a.section('=', 1));
        }
        fx.exec("INSERT INTO tbl_tische (BonNr, TischNr, EbeneID, PersonalID, settMode, aktive, KassenID) "
                "VALUES (5, 5, 0, 282, 1, 1, 2)");
        soup = fx.addOrderLine(5, "0101", "Tagessuppe", 8.5, 3, 7.7, 2.5);
        beer = fx.addOrderLine(5, "2201", "Lagerbier", 6.5, 1, 7.7, 2.5);
        fx.exec("UPDATE tbl_temp SET tpTerminalID = ID, tpKellnerID = '282'");
        fx.exec("UPDATE tbl_temp SET tpMode = 2 WHERE ID = ?", {beer});
        fx.exec("INSERT INTO TBL_TERMINALE (t_Nr, t_name) VALUES ('2', 'Terrasse')");
        inbox.db = objConn();
        inbox.kassenId = 1;
        inbox.pause = [](int) {};
        inbox.talonFlagWaitMs = 0;
    }
    QByteArray answer(const QStringList& fields) {
        return handleMainTillMessage(inbox, termmsg::encode(fields));
    }
    QByteArray take(const QString& file) {
        const QByteArray bytes = fx.folder().readFile(file);
        QFile::remove(fx.folder().file(file));
        return bytes;
    }
    // Order terminal 2's payment dialog, every unit marked, asks for the
    // talons of `kind`: the "56" it sends (empty when it sent none).
    QStringList terminalAsksTalons(int kind) {
        struct Recording : MainTillHandoff {
            QList<QStringList> sent;
            bool send(const QStringList& fields) override {
                sent << fields;
                return true;
            }
        } link;
        MainTillHandoff* before = mainTillHandoff();
        setMainTillHandoff(&link);
        intKassenID = 2;
        PaymentSession s(paymentAt(2));
        s.refill(true);
        const TalonOutcome asked = s.printTalons(kind);
        intKassenID = 1;
        setMainTillHandoff(before);
        if (asked.status != TalonStatus::SentToMainTill) return {};
        return link.sent.value(0);
    }
    // The payment dialog of order 5 at terminal `terminal` (1: this main till).
    static PaymentContext paymentAt(int terminal) {
        PaymentContext c;
        c.order.db = objConn();
        c.order.kassenID = terminal;
        c.order.kassenStatus = terminal == 1 ? 1 : 2;
        c.order.kellnerID = QStringLiteral("282");
        c.order.bonNr = 5;
        c.order.tischNr = 5;
        c.order.tischCaption = QStringLiteral("Tisch 5");
        return c;
    }
    QStringList billMessage(int units, bool withBeer, int printMode = 1) {
        return orderTerminalBill(5, "Tisch 5\r\nTerrasse", "Tagessuppe", units, withBeer, printMode);
    }
};

#define KASSE_INBOX(var, backend)                                                                            \
    Inbox var(backend);                                                                                      \
    if (var.fx.db().skipped()) QSKIP("skipped: no PostgreSQL");                                              \
    QVERIFY2(var.fx.db().ok(), qPrintable(var.fx.db().error()))

} // namespace

class TestMainTillInbox : public QObject {
    Q_OBJECT
private slots:
    void bill_data();
    void bill();
    void refusedBill_data();
    void refusedBill();
    void terminals_data();
    void terminals();
    void saldoTalonsInterim_data();
    void saldoTalonsInterim();
    void talonsAcrossTills_data();
    void talonsAcrossTills();
    void failingTalonPrinter_data();
    void failingTalonPrinter();
    void cancellationSlip_data();
    void cancellationSlip();
    void failingPrinter_data();
    void failingPrinter();
    void terminalSaysIt_data();
    void terminalSaysIt();
    void messageTerminal_data();
    void messageTerminal();
    void mutatedMessages();
    void readBack_data();
    void readBack();
    void twoTerminals_data();
    void twoTerminals();
    void textsAsStored_data();
    void textsAsStored();
    void serverRestartUnderAnIdleMainTill_data();
    void serverRestartUnderAnIdleMainTill();
    void terminalReadBackEndsAtItsDeadline_data();
    void terminalReadBackEndsAtItsDeadline();
};

void TestMainTillInbox::bill_data() {
    backendRows();
}

// Two of three soups, then the rest with the beer: each bill is booked under
// a number of this till and printed on its bill printer; the table stays
// until nothing is left, then it is freed.
void TestMainTillInbox::bill() {
    QFETCH(TestBackend, backend);
    KASSE_INBOX(t, backend);
    // Within its deadlines, as the companion hands it on.
    const auto serverNow = sql::serverClockMs(objConn());
    QVERIFY(serverNow.has_value());
    const QByteArray first = termmsg::dueMark(termmsg::monotonicMs() + 60000) +
                             termmsg::untilMark(*serverNow + 60000) +
                             termmsg::encode(t.billMessage(2, false));
    QCOMPARE(handleMainTillMessage(t.inbox, first), QByteArray("bnok"));
    QCOMPARE(t.fx.count("tbl_bestellungen"), 1);
    QCOMPARE(t.fx.scalar("SELECT Summe FROM tbl_bestellungen").toDouble(), 17.0);
    QCOMPARE(t.fx.scalar("SELECT Trinkgeld FROM tbl_bestellungen").toDouble(), 1.5);
    QCOMPARE(t.fx.scalar("SELECT KassenID FROM tbl_bestellungen").toInt(), 1);
    // Operator 282 is staff member 2 of terminal 2: the bill holds and names him.
    QCOMPARE(t.fx.scalar("SELECT PersonalID FROM tbl_bestellungen").toInt(), 2);
    QCOMPARE(t.fx.scalar("SELECT tpProdVol FROM tbl_temp WHERE ID = ?", {t.soup}).toInt(), 1);
    QCOMPARE(t.fx.count("tbl_tische", "BonNr = 5"), 1);
    const QByteArray receipt = t.take("data/bon.bin");
    QVERIFY(receipt.contains("Tagessuppe"));
    QVERIFY(!receipt.contains("Lagerbier"));
    QVERIFY2(receipt.contains("Bediener: Service"), receipt.constData());

    QCOMPARE(t.answer(t.billMessage(1, true, 0)), QByteArray("bnok"));
    QCOMPARE(t.fx.count("tbl_bestellungen"), 2);
    QCOMPARE(t.fx.count("tbl_temp", "tpBonID = 5"), 0);
    QCOMPARE(t.fx.count("tbl_tische", "BonNr = 5"), 0);
    QVERIFY(t.take("data/bon.bin").isEmpty()); // "nicht drucken"
    const QVariantList numbers = t.fx.column("SELECT Rechnungsnr FROM tbl_bestellungen ORDER BY ID");
    QCOMPARE(numbers.at(1).toLongLong(), numbers.at(0).toLongLong() + 1);
}

void TestMainTillInbox::refusedBill_data() {
    QTest::addColumn<TestBackend>("backend");
    QTest::addColumn<int>("field"); // -1: a fault in the booking; 100: a deadline that has passed
    QTest::addColumn<QString>("value");
    QTest::addColumn<QByteArray>("reply");
    for (TestBackend b : testBackends()) {
        KASSE_BACKEND_ROW(b, "unknown terminal") << 16 << "3" << QByteArray("next");
        KASSE_BACKEND_ROW(b, "line not open") << 1 << "999" << QByteArray("berr");
        KASSE_BACKEND_ROW(b, "line id not a number") << 1 << "1;DELETE FROM tbl_temp" << QByteArray("berr");
        KASSE_BACKEND_ROW(b, "more units than the line holds") << 1 << "1,1,1,1" << QByteArray("berr");
        KASSE_BACKEND_ROW(b, "marked rows without line id") << 19 << "3" << QByteArray("berr");
        KASSE_BACKEND_ROW(b, "print choice unknown") << 18 << "7" << QByteArray("berr");
        KASSE_BACKEND_ROW(b, "cash no amount") << 6 << "zehn" << QByteArray("berr");
        KASSE_BACKEND_ROW(b, "field missing") << 22 << "" << QByteArray("berr");
        KASSE_BACKEND_ROW(b, "terminal no number") << 16 << "zwei" << QByteArray("berr");
        KASSE_BACKEND_ROW(b, "database refuses the bill") << -1 << "" << QByteArray("berr");
        // The terminal has been told "berr" by the companion already.
        KASSE_BACKEND_ROW(b, "deadline passed") << 100 << "" << QByteArray("berr");
        // The order terminal's own deadline on the server's clock has passed,
        // however fresh the companion's is.
        KASSE_BACKEND_ROW(b, "terminal's deadline passed on the server's clock")
            << 102 << "" << QByteArray("berr");
        // The bill numbers stay locked past the deadline: the booking waits
        // no longer than that.
        if (b != TestBackend::SQLite)
            KASSE_BACKEND_ROW(b, "numbers locked past the deadline") << 101 << "" << QByteArray("berr");
    }
}

// A bill the main till cannot book as sent gets "berr" (or "next" from an
// unknown terminal) and leaves everything as it was.
void TestMainTillInbox::refusedBill() {
    QFETCH(TestBackend, backend);
    QFETCH(int, field);
    QFETCH(QString, value);
    QFETCH(QByteArray, reply);
    KASSE_INBOX(t, backend);
    QStringList m = t.billMessage(2, false);
    if (field == 22)
        m.removeLast();
    else if (field == 1 && value == "1,1,1,1")
        m[1] = QStringList(4, QString::number(t.soup)).join(',');
    else if (field >= 0 && field < m.size())
        m[field] = value;
    if (field == 1 && value == "1,1,1,1") m[19] = "4";
    if (field == -1) t.fx.injectFault("tbl_vwaren", "INSERT", "1 = 1");
    QByteArray chunk = termmsg::encode(m);
    if (field == 100) chunk.prepend(termmsg::dueMark(termmsg::monotonicMs() - 1));
    if (field == 102) {
        const auto now = sql::serverClockMs(objConn());
        QVERIFY(now.has_value());
        chunk.prepend(termmsg::dueMark(termmsg::monotonicMs() + 60000) + termmsg::untilMark(*now - 1));
    }
    QSqlDatabase locker;
    auto unlock = qScopeGuard([&locker] {
        if (!locker.isOpen()) return;
        QSqlQuery(locker).exec("COMMIT");
        locker.close();
    });
    if (field == 101) {
        locker = QSqlDatabase::cloneDatabase(objConn(), "locker");
        QVERIFY(locker.open());
        QSqlQuery q(locker);
        QVERIFY(q.exec("BEGIN") && q.exec("LOCK TABLE tbl_bonnr IN ACCESS EXCLUSIVE MODE"));
        chunk.prepend(termmsg::dueMark(termmsg::monotonicMs() + 300));
    }
    QCOMPARE(handleMainTillMessage(t.inbox, chunk), reply);
    QCOMPARE(t.fx.count("tbl_bestellungen"), 0);
    QCOMPARE(t.fx.count("tbl_vwaren"), 0);
    QCOMPARE(t.fx.scalar("SELECT tpProdVol FROM tbl_temp WHERE ID = ?", {t.soup}).toInt(), 3);
    QCOMPARE(t.fx.count("tbl_tische", "BonNr = 5"), 1);
    QVERIFY(t.take("data/bon.bin").isEmpty());
}

void TestMainTillInbox::terminals_data() {
    backendRows();
}

// A terminal the main till does not know gets "next" until it registers
// with 772; the connection check answers "Coon", the master-data request
// "dnup" with the time noted; other messages are only acknowledged.
void TestMainTillInbox::terminals() {
    QFETCH(TestBackend, backend);
    KASSE_INBOX(t, backend);
    QCOMPARE(t.answer(termmsg::connectCheck(3, "381")), QByteArray("next"));
    QCOMPARE(t.answer(termmsg::masterDataUpdate(3, "381")), QByteArray("next"));
    QCOMPARE(t.answer(termmsg::registerTerminal(3, "381")), QByteArray("Coon"));
    QCOMPARE(t.answer(termmsg::registerTerminal(3, "381")), QByteArray("Coon"));
    QCOMPARE(t.fx.count("TBL_TERMINALE", "t_Nr = '3'"), 1);
    QCOMPARE(t.fx.scalar("SELECT t_name FROM TBL_TERMINALE WHERE t_Nr = '3'").toString(),
             QString("Bestellterminal 3"));
    QCOMPARE(t.answer(termmsg::connectCheck(3, "381")), QByteArray("Coon"));
    QVERIFY(t.fx.scalar("SELECT UP_DATUM FROM TBL_TERMINALE WHERE t_Nr = '3'").isNull());
    QCOMPARE(t.answer(termmsg::masterDataUpdate(3, "381")), QByteArray("dnup"));
    QVERIFY(!t.fx.scalar("SELECT UP_DATUM FROM TBL_TERMINALE WHERE t_Nr = '3'").isNull());
    QCOMPARE(t.answer(termmsg::linesMoved(5)), kMainTillDone);
    QCOMPARE(handleMainTillMessage(t.inbox, termmsg::leaveMessage(3)), kMainTillDone);
    // A message the till cannot use is answered "berr": its terminal says so.
    QCOMPARE(t.answer(termmsg::registerTerminal(0, "381")), QByteArray("berr"));
    QCOMPARE(t.fx.count("TBL_TERMINALE"), 2);
}

void TestMainTillInbox::saldoTalonsInterim_data() {
    backendRows();
}

// "Saldo" of the terminal's order prints its tickets here and marks the
// lines sent; "56" prints one talon per flagged unit of the kind, once; "8"
// prints the interim bill and books nothing.
void TestMainTillInbox::saldoTalonsInterim() {
    QFETCH(TestBackend, backend);
    KASSE_INBOX(t, backend);
    QCOMPARE(t.answer(termmsg::saldo(5, "282", "Tisch 5", 2)), kMainTillDone);
    const QByteArray tickets = t.take("data/kueche.bin");
    QVERIFY(tickets.contains("Tagessuppe"));
    QVERIFY(tickets.contains("Lagerbier"));
    QCOMPARE(t.fx.count("tbl_temp", "tpBonID = 5 AND tpBestellPrint = 1"), 2);
    QCOMPARE(t.answer(termmsg::saldo(5, "282", "Tisch 5", 2)), kMainTillDone);
    QVERIFY(t.take("data/kueche.bin").isEmpty()); // nothing left unsent

    // The terminal claims the soups for talons and sends "56".
    const QStringList talons = t.terminalAsksTalons(1);
    QCOMPARE(talons, QStringList({"56", "5", "282", "Tisch 5", "1", "2"}));
    QCOMPARE(t.answer(talons), kMainTillDone);
    const QByteArray printed = t.take("data/kueche.bin");
    QCOMPARE(printed.count("Tagessuppe"), 3);
    QVERIFY(!printed.contains("Lagerbier"));
    QCOMPARE(t.fx.scalar("SELECT tpBestellTalonPrint FROM tbl_temp WHERE ID = ?", {t.soup}).toInt(), 1);
    QCOMPARE(t.answer(talons), kMainTillDone);
    QVERIFY(t.take("data/kueche.bin").isEmpty());

    InterimBillContext interim;
    interim.kassenID = 2;
    interim.bonNr = 5;
    interim.kellnerID = "282";
    interim.tableCaption = "Tisch 5";
    QCOMPARE(t.answer(interimBillMessage(interim)), kMainTillDone);
    const QByteArray bill = t.take("data/bon.bin");
    QVERIFY(bill.contains("Zwischenrechnung"));
    QVERIFY(bill.contains("Tagessuppe"));
    QCOMPARE(t.fx.count("tbl_bestellungen"), 0);
    QCOMPARE(t.fx.count("tbl_temp", "tpBonID = 5"), 2);
}

void TestMainTillInbox::talonsAcrossTills_data() {
    QTest::addColumn<TestBackend>("backend");
    QTest::addColumn<QString>("mainTill"); // how the main till printed its talons
    for (TestBackend b : testBackends()) {
        KASSE_BACKEND_ROW(b, "payment dialog") << "payment";
        KASSE_BACKEND_ROW(b, "Saldo talons") << "saldo";
    }
}

// The main till prints talons for the soups; then a schnitzel is booked
// and the order terminal asks for the talons of the order: the main till
// prints the schnitzel, not the soups a second time.  A talon is printed
// once, whichever till printed it.
void TestMainTillInbox::talonsAcrossTills() {
    QFETCH(TestBackend, backend);
    QFETCH(QString, mainTill);
    KASSE_INBOX(t, backend);
    if (mainTill == "payment") {
        PaymentSession s(Inbox::paymentAt(1));
        QVERIFY(s.refill(true));
        QCOMPARE(int(s.printTalons(1).status), int(TalonStatus::Printed));
    } else {
        setSetting("GLOBAL", "SaldoBon", "0");
        setSetting("GLOBAL", "SaldoTalon", "1");
        QCOMPARE(t.answer(termmsg::saldo(5, "282", "Tisch 5", 2)), kMainTillDone);
    }
    QVERIFY(t.take("data/kueche.bin").contains("Tagessuppe"));
    const qint64 schnitzel = t.fx.addOrderLine(5, "0201", "Wiener Schnitzel", 32.0, 1, 7.7, 2.5);

    const QStringList talons = t.terminalAsksTalons(1);
    QCOMPARE(talons.value(0), QString("56"));
    QCOMPARE(t.answer(talons), kMainTillDone);
    const QByteArray printed = t.take("data/kueche.bin");
    QCOMPARE(printed.count("Wiener Schnitzel"), 1);
    QVERIFY2(!printed.contains("Tagessuppe"), printed.constData());
    QCOMPARE(t.fx.scalar("SELECT tpBestellTalonPrint FROM tbl_temp WHERE ID = ?", {schnitzel}).toInt(), 1);
    QCOMPARE(t.fx.scalar("SELECT tpBestellTalonPrint FROM tbl_temp WHERE ID = ?", {t.soup}).toInt(), 1);
    QCOMPARE(t.fx.count("TBL_CONFIG", "Setting LIKE 'Druckanspruch %'"), 0);
}

void TestMainTillInbox::failingTalonPrinter_data() {
    QTest::addColumn<TestBackend>("backend");
    QTest::addColumn<QString>("where");
    for (TestBackend b : testBackends()) {
        KASSE_BACKEND_ROW(b, "payment dialog of the main till") << "payment";
        KASSE_BACKEND_ROW(b, "main till for an order terminal") << "terminal";
        KASSE_BACKEND_ROW(b, "Saldo talons") << "saldo";
    }
}

// The kitchen printer writes into a folder that is not there: the talons
// are not printed, the one who asked hears it (a box, "berr" to the
// terminal, the Saldo's message), and the soups keep no talon; once the
// printer works, the same request prints them.
void TestMainTillInbox::failingTalonPrinter() {
    QFETCH(TestBackend, backend);
    QFETCH(QString, where);
    KASSE_INBOX(t, backend);
    setSetting("GLOBAL", "SaldoBon", "0");
    setSetting("GLOBAL", "SaldoTalon", "1");
    setSetting("DRUCKER", "KuechenPrinter", "file:nichtda/kueche.bin");
    auto ask = [&]() -> QString {
        if (where == "payment") {
            MsgBoxAnswerer boxes;
            PaymentSession s(Inbox::paymentAt(1));
            s.refill(true);
            const TalonOutcome o = s.printTalons(1);
            return o.status == TalonStatus::Printed ? QString() : boxes.prompts().join(' ');
        }
        if (where == "terminal") {
            const QByteArray answer = t.answer(t.terminalAsksTalons(1));
            if (answer == kMainTillDone) return QString();
            return termmsg::reply(answer) == termmsg::Reply::Berr ? QString("berr")
                                                                  : QString::fromLatin1(answer);
        }
        return sendSaldo(saldoOf(objConn(), 5, "282")).message();
    };
    const QString said = ask();
    QVERIFY2(where == "terminal" ? said == "berr" : said.contains("nicht gedruckt"), qPrintable(said));
    QCOMPARE(t.fx.scalar("SELECT tpBestellTalonPrint FROM tbl_temp WHERE ID = ?", {t.soup}).toInt(), 0);
    QCOMPARE(t.fx.count("TBL_CONFIG", "Setting LIKE 'Druckanspruch %'"), 0);

    setSetting("DRUCKER", "KuechenPrinter", "file:data/kueche.bin");
    QCOMPARE(ask(), QString());
    QCOMPARE(t.take("data/kueche.bin").count("Tagessuppe"), where == "saldo" ? 1 : 3);
    QCOMPARE(t.fx.scalar("SELECT tpBestellTalonPrint FROM tbl_temp WHERE ID = ?", {t.soup}).toInt(), 1);
}

void TestMainTillInbox::cancellationSlip_data() {
    QTest::addColumn<TestBackend>("backend");
    QTest::addColumn<int>("field"); // of message 4 changed, -1 none
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("printed");
    // The slip is read from the message alone: one database is enough.
    const TestBackend b = TestBackend::SQLite;
    KASSE_BACKEND_ROW(b, "sent line, slip wanted") << -1 << "" << true;
    KASSE_BACKEND_ROW(b, "no slip wanted or never sent") << 11 << "0" << false;
    KASSE_BACKEND_ROW(b, "kind no number") << 7 << "x" << false;
    KASSE_BACKEND_ROW(b, "kind unknown") << 7 << "9" << false;
    KASSE_BACKEND_ROW(b, "flag unknown") << 11 << "2" << false;
    KASSE_BACKEND_ROW(b, "field missing") << 12 << "" << false;
}

// A sent line cancelled on the order terminal: the kitchen hears of it from
// this till, where its ticket was printed, and only when the slip was asked
// for.  Every message 4 is acknowledged and changes nothing in the database.
void TestMainTillInbox::cancellationSlip() {
    QFETCH(TestBackend, backend);
    QFETCH(int, field);
    QFETCH(QString, value);
    QFETCH(bool, printed);
    KASSE_INBOX(t, backend);
    QStringList m{
        "4", "282", QString::number(t.soup), "5", "Storno-Bestellung", "Tagessuppe", "2", "1", "Tisch 5", "1",
        "2", "1"};
    if (field == 12)
        m.removeLast();
    else if (field >= 0)
        m[field] = value;
    // A message 4 the till cannot read is answered "berr", so that the
    // terminal prints the slip itself.
    const bool readable = field < 0 || (field == 11 && value == "0");
    QCOMPARE(t.answer(m), readable ? kMainTillDone : QByteArray("berr"));
    const QByteArray slip = t.take("data/kueche.bin");
    QCOMPARE(slip.contains("Storno"), printed);
    QCOMPARE(slip.contains(" 2 x Tagessuppe"), printed);
    QCOMPARE(slip.contains("Tisch 5"), printed);
    QVERIFY(t.take("data/bon.bin").isEmpty());
    QCOMPARE(t.fx.count("tbl_temp", "tpBonID = 5"), 2);
    QCOMPARE(t.fx.count("tbl_tische", "BonNr = 5"), 1);
}

void TestMainTillInbox::failingPrinter_data() {
    QTest::addColumn<TestBackend>("backend");
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("message"); // 4 slip, 7 Saldo, 6 bill, 8 interim bill
    QTest::addColumn<QByteArray>("answer");
    // What the till does is read from the print result alone: one database is enough.
    const TestBackend b = TestBackend::SQLite;
    for (const char* fault : {"missing folder", "connection never completes"}) {
        for (const auto& [message, answer] :
             {std::pair<const char*, const char*>{"4", "berr"}, {"7", "berr"}, {"6", "bnnp"}, {"8", "berr"}})
            QTest::addRow("%s, message %s", fault, message)
                << b << QString(fault) << QString(message) << QByteArray(answer);
    }
}

// The till's printers fail: the order terminal hears it instead of the
// "done" it keeps to itself (so it prints the slip itself or says what did
// not print), a bill stays booked ("bnnp" instead of "bnok"), and what did
// not print stays to be printed again.
void TestMainTillInbox::failingPrinter() {
    QFETCH(TestBackend, backend);
    QFETCH(QString, fault);
    QFETCH(QString, message);
    QFETCH(QByteArray, answer);
    KASSE_INBOX(t, backend);
    QVERIFY(writeSetting("DRUCKER", "PrinterTimeout", "300"));
    HangingPrinter hanging;
    QVERIFY(hanging.ok());
    const QString printer =
        fault == "missing folder" ? "file:kein/ordner/drucker.bin" : hanging.printerName();
    QVERIFY(writeSetting("DRUCKER", "KuechenPrinter", printer));
    QVERIFY(writeSetting("DRUCKER", "BonPrinter", printer));

    QStringList m;
    if (message == "4")
        m = {"4",
             "282",
             QString::number(t.soup),
             "5",
             "Storno-Bestellung",
             "Tagessuppe",
             "2",
             "1",
             "Tisch 5",
             "1",
             "2",
             "1"};
    else if (message == "7")
        m = termmsg::saldo(5, "282", "Tisch 5", 2);
    else if (message == "6")
        m = t.billMessage(2, false);
    else {
        InterimBillContext interim;
        interim.kassenID = 2;
        interim.bonNr = 5;
        interim.kellnerID = "282";
        interim.tableCaption = "Tisch 5";
        m = interimBillMessage(interim);
    }
    QCOMPARE(t.answer(m), answer);
    // The bill is booked all the same and can be printed again from the bill
    // list; the Saldo leaves its lines unsent for the next one.
    QCOMPARE(t.fx.count("tbl_bestellungen"), message == "6" ? 1 : 0);
    QCOMPARE(t.fx.count("tbl_temp", "tpBonID = 5 AND tpBestellPrint = 1"), 0);
    QCOMPARE(t.fx.count("tbl_tische", "BonNr = 5"), 1);
    QVERIFY(!t.fx.journalLines("Hauptkasse: %nicht gedruckt%").isEmpty());
}

void TestMainTillInbox::terminalSaysIt_data() {
    QTest::addColumn<QString>("message"); // 7 Saldo, 8 interim bill, 6 bill
    QTest::addColumn<bool>("printerFails");
    QTest::addColumn<QString>("box"); // "" none
    for (const char* message : {"7", "8", "6"})
        QTest::addRow("message %s, printed", message) << QString(message) << false << QString();
    QTest::newRow("message 7, printer fails")
        << "7" << true
        << "FEHLER!\r\n\r\nDie Bestellung Tisch 5 wurde an der Hauptkasse nicht gedruckt.\r\nIhre Zeilen "
           "bleiben offen und werden beim nächsten Saldo gedruckt.";
    QTest::newRow("message 8, printer fails")
        << "8" << true
        << "FEHLER!\r\n\r\nDie Zwischenrechnung Tisch 5 wurde an der Hauptkasse nicht gedruckt.";
    QTest::newRow("message 6, printer fails") << "6" << true << billNotPrintedAtMainTillText();
}

// The order terminal's Saldo, interim bill and bill, printed by a main till
// (through the real links and companions) whose printers fail: the terminal
// says what did not print, instead of nothing.
void TestMainTillInbox::terminalSaysIt() {
    QFETCH(QString, message);
    QFETCH(bool, printerFails);
    QFETCH(QString, box);
    KASSE_INBOX(t, TestBackend::SQLite);
    inprocesslink::Tills tills;
    if (printerFails)
        tills.mainTillPrinters = {{"KuechenPrinter", "file:kein/ordner/kueche.bin"},
                                  {"BonPrinter", "file:kein/ordner/bon.bin"}};
    QVERIFY(tills.start(true));
    MsgBoxAnswerer answers;
    if (message == "7") {
        QVERIFY(sendOnTerminalLink(termmsg::saldo(5, "282", "Tisch 5", 2)));
    } else if (message == "8") {
        InterimBillContext interim;
        interim.kassenID = 2;
        interim.bonNr = 5;
        interim.kellnerID = "282";
        interim.tableCaption = "Tisch 5";
        QVERIFY(sendOnTerminalLink(interimBillMessage(interim)));
    } else {
        QVERIFY(sendBillOnTerminalLink(t.billMessage(2, false), nullptr, nullptr, std::nullopt));
        QTRY_VERIFY_WITH_TIMEOUT(!waitingForMainTill(), 5000);
        QCOMPARE(t.fx.count("tbl_bestellungen"), 1);
    }
    if (!box.isEmpty()) QTRY_VERIFY_WITH_TIMEOUT(!answers.prompts().isEmpty(), 5000);
    QTest::qWait(300);
    QCOMPARE(answers.prompts(), box.isEmpty() ? QStringList() : QStringList{box});
}

void TestMainTillInbox::messageTerminal_data() {
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<int>("terminal");
    QTest::newRow("0") << termmsg::connectCheck(4, "481") << 4;
    QTest::newRow("7") << termmsg::saldo(5, "481", "Tisch 5", 4) << 4;
    QTest::newRow("56") << QStringList{"56", "5", "481", "Tisch 5", "1", "4"} << 4;
    QTest::newRow("772") << termmsg::registerTerminal(4, "481") << 4;
    QTest::newRow("778") << termmsg::masterDataUpdate(4, "481") << 4;
    QTest::newRow("9 carries none") << termmsg::linesMoved(4) << 0;
    QTest::newRow("negative") << termmsg::connectCheck(-4, "481") << 0;
    QTest::newRow("7 short") << QStringList{"7", "5"} << 0;
}

void TestMainTillInbox::messageTerminal() {
    QFETCH(QStringList, fields);
    QFETCH(int, terminal);
    QCOMPARE(::messageTerminal(fields), terminal);
}

// 100,000 random and mutated messages through the readers: no crash, and a
// bill is read only when it is whole.  A share of them also goes through the
// whole handler on a database: every answer is one of the replies, and no
// more bills are booked than were answered "bnok".
void TestMainTillInbox::mutatedMessages() {
    KASSE_INBOX(t, TestBackend::SQLite);
    setSetting("DRUCKER", "BonPrinter", "");
    setSetting("DRUCKER", "KuechenPrinter", "");
    const QList<QByteArray> seeds{termmsg::encode(t.billMessage(1, false)),
                                  termmsg::encode(t.billMessage(3, true)),
                                  termmsg::encode(termmsg::saldo(5, "282", "Tisch 5", 2)),
                                  termmsg::encode({"56", "5", "282", "Tisch 5", "1", "2"}),
                                  termmsg::encode(termmsg::registerTerminal(2, "282")),
                                  termmsg::leaveMessage(2)};
    const QList<QByteArray> answers{"bnok", "berr", "next", "dnup", "Coon", kMainTillDone};
    QRandomGenerator rng(4512);
    int booked = 0;
    for (int i = 0; i < 100000; ++i) {
        const QByteArray in = randomOrMutated(rng, i, seeds);
        const QStringList fields = termmsg::decode(in);
        const auto parsed = parseBillMessage(fields);
        if (parsed) {
            QCOMPARE(fields.size(), 22);
            QCOMPARE(parsed->lineIds.size(), fields.at(19).toInt());
        }
        const int terminal = ::messageTerminal(fields);
        QVERIFY(terminal >= 0);
        if (i % 50 != 1) continue;
        const QByteArray out = handleMainTillMessage(t.inbox, in);
        QVERIFY2(answers.contains(out), in.toHex().constData());
        if (out == "bnok") ++booked;
    }
    QCOMPARE(t.fx.count("tbl_bestellungen"), booked);
}

void TestMainTillInbox::readBack_data() {
    QTest::addColumn<TestBackend>("backend");
    QTest::addColumn<QString>("meanwhile");
    QTest::addColumn<int>("state");
    using S = HandedBillState;
    for (TestBackend b : testBackends()) {
        KASSE_BACKEND_ROW(b, "never reached the main till") << "" << int(S::Open);
        KASSE_BACKEND_ROW(b, "booked, answer lost") << "booked" << int(S::Booked);
        KASSE_BACKEND_ROW(b, "refused past its deadline") << "late" << int(S::Open);
        KASSE_BACKEND_ROW(b, "a soup paid elsewhere") << "paid elsewhere" << int(S::NotBooked);
        KASSE_BACKEND_ROW(b, "the beer cancelled, then the rest booked")
            << "bill without beer" << int(S::NotBooked);
        // Another request billed the same units for the same table and
        // waiter: that bill is not this one.
        KASSE_BACKEND_ROW(b, "the same units billed by another request")
            << "other request" << int(S::NotBooked);
        // A booking holds the lines and has not ended: nothing can be said yet.
        if (b != TestBackend::SQLite)
            KASSE_BACKEND_ROW(b, "main till booking right now") << "booking" << int(S::Undecided);
    }
}

// What an order terminal reads back when the main till's answer to its bill
// (two soups) does not come: the bill the main till booked for it, or its
// units still open, or neither.
void TestMainTillInbox::readBack() {
    QFETCH(TestBackend, backend);
    QFETCH(QString, meanwhile);
    QFETCH(int, state);
    KASSE_INBOX(t, backend);
    PaymentContext c;
    c.order.db = objConn();
    c.order.kassenID = 2;
    c.order.kassenStatus = 2;
    c.order.kellnerID = "282";
    c.order.bonNr = 5;
    c.order.tischNr = 5;
    c.splittMode = 2;
    PaymentSession s(c);
    QVERIFY(s.load());
    for (int r = 0, n = 0; r < s.grid.rowCount(); ++r)
        if (s.grid.isItemRow(r) && s.grid.cell(r, paygrid::Name) == "Tagessuppe" && n++ < 2)
            s.grid.toggleLineMark(r);
    const HandedBill handed = handedBillOf(c.order, s.grid.collectMarkedLines(0, "K-Rabatt"));
    QCOMPARE(handed.units.value(t.soup), 2.0);

    QSqlDatabase other;
    auto end = qScopeGuard([&other] {
        if (other.isOpen()) QSqlQuery(other).exec("ROLLBACK");
    });
    // The bill went out as request 77 of terminal 2.
    const QByteArray sent = termmsg::requestMark(77) + termmsg::encode(t.billMessage(2, false));
    if (meanwhile == "booked") QCOMPARE(handleMainTillMessage(t.inbox, sent), QByteArray("bnok"));
    if (meanwhile == "late")
        QCOMPARE(handleMainTillMessage(t.inbox, termmsg::dueMark(termmsg::monotonicMs() - 1) + sent),
                 QByteArray("berr"));
    if (meanwhile == "other request")
        QCOMPARE(handleMainTillMessage(t.inbox,
                                       termmsg::requestMark(78) + termmsg::encode(t.billMessage(2, false))),
                 QByteArray("bnok"));
    if (meanwhile == "paid elsewhere") t.fx.exec("UPDATE tbl_temp SET tpProdVol = 2 WHERE ID = ?", {t.soup});
    if (meanwhile == "bill without beer") {
        t.fx.exec("DELETE FROM tbl_temp WHERE ID = ?", {t.beer});
        QCOMPARE(t.answer(t.billMessage(3, false)), QByteArray("bnok"));
    }
    if (meanwhile == "booking") {
        other = QSqlDatabase::cloneDatabase(objConn(), "booking");
        QVERIFY(other.open());
        QSqlQuery q(other);
        QVERIFY(q.exec("BEGIN"));
        QVERIFY(q.exec(QString("UPDATE tbl_temp SET tpProdVol = 1 WHERE ID = %1").arg(t.soup)));
    }
    // Read back as the terminal does once its wait is over: withdrawn unless booked.
    const HandedBillState got = readBackHandedBill(handed, 77, true, 200);
    QCOMPARE(int(got.kind), state);
    if (got.kind == HandedBillState::Booked)
        QCOMPARE(got.rechnungsnr, t.fx.scalar("SELECT Rechnungsnr FROM tbl_bestellungen").toString());
    QVERIFY(!handedBillText(got, true).contains("%"));
    if (got.kind == HandedBillState::Undecided) return;
    // The same answer when asked again ...
    QCOMPARE(int(readBackHandedBill(handed, 77, true, 200).kind), state);
    if (got.kind == HandedBillState::Booked) return;
    // ... and the bill, arriving now, is booked by no till.
    const qint64 bills = t.fx.count("tbl_bestellungen");
    if (meanwhile != "paid elsewhere") t.fx.exec("UPDATE tbl_temp SET tpProdVol = 3 WHERE ID = ?", {t.soup});
    QCOMPARE(handleMainTillMessage(t.inbox, sent), QByteArray("berr"));
    QCOMPARE(t.fx.count("tbl_bestellungen"), bills);
}

void TestMainTillInbox::twoTerminals_data() {
    backendRows();
}

// Two order terminals bill the same two soups of table 5 for the same
// waiter at the same moment, each as its request 10: the main till books
// the first and refuses the second, and each terminal reads back exactly
// what became of its own bill.
void TestMainTillInbox::twoTerminals() {
    QFETCH(TestBackend, backend);
    KASSE_INBOX(t, backend);
    t.fx.exec("INSERT INTO TBL_TERMINALE (t_Nr, t_name) VALUES ('3', 'Bar')");
    QList<HandedBill> handed;
    QList<QByteArray> sent;
    for (int terminal : {2, 3}) {
        PaymentContext c;
        c.order.db = objConn();
        c.order.kassenID = terminal;
        c.order.kassenStatus = 2;
        c.order.kellnerID = "282";
        c.order.bonNr = 5;
        c.order.tischNr = 5;
        c.order.tischCaption = "Tisch 5";
        c.splittMode = 2;
        PaymentSession s(c);
        QVERIFY(s.load());
        for (int r = 0, n = 0; r < s.grid.rowCount(); ++r)
            if (s.grid.isItemRow(r) && s.grid.cell(r, paygrid::Name) == "Tagessuppe" && n++ < 2)
                s.grid.toggleLineMark(r);
        const LineList lines = s.grid.collectMarkedLines(0, "K-Rabatt");
        handed << handedBillOf(c.order, lines);
        sent << termmsg::requestMark(10) + termmsg::encode(s.billMessage(lines, true, "Bar", 0, 1, 1));
    }
    QCOMPARE(handleMainTillMessage(t.inbox, sent[0]), QByteArray("bnok"));
    QCOMPARE(handleMainTillMessage(t.inbox, sent[1]), QByteArray("berr"));
    const HandedBillState first = readBackHandedBill(handed[0], 10, true, 200);
    const HandedBillState second = readBackHandedBill(handed[1], 10, true, 200);
    QCOMPARE(int(first.kind), int(HandedBillState::Booked));
    QCOMPARE(first.rechnungsnr, t.fx.scalar("SELECT Rechnungsnr FROM tbl_bestellungen").toString());
    QCOMPARE(int(second.kind), int(HandedBillState::NotBooked));
    QCOMPARE(t.fx.count("tbl_bestellungen"), 1);
}

void TestMainTillInbox::textsAsStored_data() {
    QTest::addColumn<TestBackend>("backend");
    QTest::addColumn<QString>("customer");
    QTest::addColumn<QString>("caption");
    for (TestBackend b : testBackends()) {
        KASSE_BACKEND_ROW(b, "beyond Windows-1252") << "Yıldız Şahin"
                                                    << "Terrasse ☀";
        KASSE_BACKEND_ROW(b, "the separator and the escape") << "Am 52° Nord\\o"
                                                             << "Bar 5° Ost";
    }
}

// A bill from an order terminal keeps its texts exactly as one booked at
// the main till: the link carries what the database holds.
void TestMainTillInbox::textsAsStored() {
    QFETCH(TestBackend, backend);
    QFETCH(QString, customer);
    QFETCH(QString, caption);
    KASSE_INBOX(t, backend);
    QStringList m = orderTerminalBill(5, caption, "Tagessuppe", 1, false);
    m[9] = customer;
    QCOMPARE(t.answer(m), QByteArray("bnok"));
    QCOMPARE(t.fx.scalar("SELECT KundenText FROM tbl_bestellungen").toString(), customer);
    QCOMPARE(t.fx.scalar("SELECT TischText FROM tbl_bestellungen").toString(), caption);
}

QTEST_MAIN(TestMainTillInbox)
#include "tst_maintillinbox.moc"

void TestMainTillInbox::serverRestartUnderAnIdleMainTill_data() {
    QTest::addColumn<bool>("back"); // the server is back before the terminal's messages come
    QTest::newRow("postgresql: restarted") << true;
    QTest::newRow("postgresql: still away") << false;
}

// The database server restarts under an idle main till, then its known
// terminal 2 checks the link, sends a Saldo, a bill, and terminal 3 asks to
// be registered.  With the server back every message is carried out (the
// till's connection is opened again first): never "next" for a registered
// terminal.  With the server still away every message is answered "berr"
// (the terminal says it was not done, or reads its bill back), never
// "next" nor a bare "done"; nothing is booked, and the terminal's read-back
// says that nothing can be known yet rather than "not booked".
void TestMainTillInbox::serverRestartUnderAnIdleMainTill() {
    QFETCH(bool, back);
    KASSE_SKIP_WITHOUT_PG();
    KASSE_INBOX(t, TestBackend::PostgreSQL);
    const QSqlDatabase db = objConn();
    const HandedBill handed = [&] {
        PaymentContext c;
        c.order.db = db;
        c.order.kassenID = 2;
        c.order.kassenStatus = 2;
        c.order.kellnerID = "282";
        c.order.bonNr = 5;
        c.order.tischNr = 5;
        c.splittMode = 2;
        PaymentSession s(c);
        s.load();
        for (int r = 0, n = 0; r < s.grid.rowCount(); ++r)
            if (s.grid.isItemRow(r) && s.grid.cell(r, paygrid::Name) == "Tagessuppe" && n++ < 2)
                s.grid.toggleLineMark(r);
        return handedBillOf(c.order, s.grid.collectMarkedLines(0, "K-Rabatt"));
    }();
    QCOMPARE(handed.units.value(t.soup), 2.0);
    const QByteArray bill = termmsg::requestMark(91) + termmsg::dueMark(termmsg::monotonicMs() + 60000) +
                            termmsg::encode(t.billMessage(2, false));

    QVERIFY(PgServer::shared().pause());
    auto resume = qScopeGuard([] { PgServer::shared().resume(); });
    if (back) {
        QVERIFY(PgServer::shared().resume());
        resume.dismiss();
    }
    const QByteArray word = back ? QByteArray() : QByteArray("berr");
    QCOMPARE(t.answer(termmsg::connectCheck(2, "282")), back ? QByteArray("Coon") : word);
    QCOMPARE(t.answer(termmsg::saldo(5, "282", "Tisch 5", 2)), back ? kMainTillDone : word);
    QCOMPARE(t.take("data/kueche.bin").contains("Tagessuppe"), back);
    QCOMPARE(handleMainTillMessage(t.inbox, bill), back ? QByteArray("bnok") : word);
    QCOMPARE(t.answer(termmsg::registerTerminal(3, "381")), back ? QByteArray("Coon") : word);
    const HandedBillState readBack = readBackHandedBill(handed, 91, true, 200);
    QCOMPARE(int(readBack.kind), int(back ? HandedBillState::Booked : HandedBillState::Unreadable));
    if (back) return;

    QVERIFY(!handedBillText(readBack, true).contains(QStringLiteral("nicht gebucht")));
    QVERIFY(PgServer::shared().resume());
    resume.dismiss();
    QTest::qWait(1100); // the next attempt to open the connection is due
    // The terminal, asking again, gets its bill withdrawn and the true
    // answer; nothing was booked or registered.
    QCOMPARE(int(readBackHandedBill(handed, 91, true, 200).kind), int(HandedBillState::Open));
    QCOMPARE(t.fx.count("tbl_bestellungen"), 0);
    QCOMPARE(t.fx.count("TBL_TERMINALE", "t_Nr = '3'"), 0);
    QCOMPARE(handleMainTillMessage(t.inbox, bill), QByteArray("berr"));
    QCOMPARE(t.fx.count("tbl_bestellungen"), 0);
    QCOMPARE(t.answer(termmsg::connectCheck(2, "282")), QByteArray("Coon"));
}

void TestMainTillInbox::terminalReadBackEndsAtItsDeadline_data() {
    QTest::addColumn<int>("backAfterMs"); // the server starts again this long after the bill (0: never)
    QTest::newRow("postgresql: server away past the deadline") << 0;
    QTest::newRow("postgresql: server back within the deadline") << 1500;
}

// Order terminal 2 hands a bill of two soups to its main till while the
// database server is away: the main till answers "berr" and the terminal
// reads the bill back on its own connection, every second.  With the server
// away the read-back ends at its deadline (PROGRAMM/BillReadBackSeconds,
// 2 s here) with the words that nobody can tell yet whether the bill was
// booked (never "nicht gebucht"), and the terminal waits no more.  With the
// server back in time the read-back opens the connection again, withdraws
// the bill and asks to repeat it (the main till refused it); nothing is
// booked.
void TestMainTillInbox::terminalReadBackEndsAtItsDeadline() {
    QFETCH(int, backAfterMs);
    KASSE_SKIP_WITHOUT_PG();
    KASSE_INBOX(t, TestBackend::PostgreSQL);
    const HandedBill handed = [&] {
        PaymentContext c;
        c.order.db = objConn();
        c.order.kassenID = 2;
        c.order.kassenStatus = 2;
        c.order.kellnerID = "282";
        c.order.bonNr = 5;
        c.order.tischNr = 5;
        c.splittMode = 2;
        PaymentSession s(c);
        s.load();
        for (int r = 0, n = 0; r < s.grid.rowCount(); ++r)
            if (s.grid.isItemRow(r) && s.grid.cell(r, paygrid::Name) == "Tagessuppe" && n++ < 2)
                s.grid.toggleLineMark(r);
        return handedBillOf(c.order, s.grid.collectMarkedLines(0, "K-Rabatt"));
    }();
    QCOMPARE(handed.units.value(t.soup), 2.0);
    QVERIFY(writeSetting("PROGRAMM", "BillWaitSeconds", "5"));
    QVERIFY(writeSetting("PROGRAMM", "BillReadBackSeconds", backAfterMs > 0 ? "20" : "2"));
    inprocesslink::Tills tills;
    QVERIFY(tills.start(true));

    int reads = 0;
    QList<HandedBillState::Kind> kinds;
    const HandedBillReadBack readBack = [&](quint64 request, bool withdraw) {
        ++reads;
        const HandedBillState state = readBackHandedBill(handed, request, withdraw, 200);
        kinds << state.kind;
        return state;
    };
    QVERIFY(PgServer::shared().pause());
    auto resume = qScopeGuard([] { PgServer::shared().resume(); });
    MsgBoxAnswerer answers;
    QElapsedTimer clock;
    clock.start();
    QVERIFY(sendBillOnTerminalLink(t.billMessage(2, false), readBack));
    if (backAfterMs > 0) {
        QTest::qWait(backAfterMs);
        QVERIFY(PgServer::shared().resume());
        resume.dismiss();
    }
    QTRY_VERIFY_WITH_TIMEOUT(!waitingForMainTill(), 20000);
    const qint64 waited = clock.elapsed();
    QCOMPARE(answers.calls().size(), 1);
    QVERIFY(reads >= 2); // asked again, not given up at the first failure
    QVERIFY(kinds.contains(HandedBillState::Unreadable));
    if (backAfterMs == 0) {
        QCOMPARE(answers.calls().first().prompt, handedBillText({HandedBillState::Unreadable, {}}, false));
        QVERIFY(!answers.calls().first().prompt.contains("nicht gebucht"));
        QVERIFY2(waited >= 2000 && waited < 9000, qPrintable(QString::number(waited)));
        QVERIFY(PgServer::shared().resume());
        resume.dismiss();
    } else {
        QCOMPARE(kinds.last(), HandedBillState::Open);
        // Refused ("berr") and withdrawn: the terminal's word for a bill not
        // booked that may be sent again.
        QCOMPARE(answers.calls().first().prompt, QString("FEHLER!\r\n\r\nWiederholen sie den Vorgang"));
        QVERIFY2(waited < 15000, qPrintable(QString::number(waited)));
    }
    QTest::qWait(1100); // the next attempt to open the connection is due
    QVERIFY(databaseReachable(objConn()));
    QCOMPARE(t.fx.count("tbl_bestellungen"), 0);
}

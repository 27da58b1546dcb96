#include "billingfixture.h"
#include "core/database.h"
#include "core/defaults.h"
#include "core/ini.h"
#include "core/printclaims.h"
#include "core/programstate.h"
#include "core/settings.h"
#include "hangingprinter.h"
#include "pgserver.h"
#include "saldoorder.h"
#include "testsupport.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QScopeGuard>
#include <QtTest>

// A print that claimed its lines and never came back: the till killed while
// its kitchen printer does not answer (a Saldo's tickets or talons, the
// payment dialog's talons), or its server restarted during the print.  The
// lines must not stay claimed for good: the start-up of that till, or a
// later print at another till once the claim is old, gives them back, and
// the next Saldo or talon prints every unit once, marked as a repeat.
class TestInterruptedPrints : public QObject {
    Q_OBJECT
private slots:
    void killedAfterClaim_data();
    void killedAfterClaim();
    void serverRestartDuringSaldo();
};

namespace {

// Table 5: two soups on one line and a schnitzel, both for the kitchen.
void layOrder(BillingFixture& fx) {
    fx.exec("INSERT INTO tbl_tische (EbeneID, TischNr, BonNr, settMode, PersonalID, KassenID, aktive) "
            "VALUES (0, 5, 5, 1, 182, 2, 1)");
    fx.addOrderLine(5, "0101", "Tagessuppe", 8.5, 2, 7.7, 2.5);
    fx.addOrderLine(5, "0201", "Wiener Schnitzel", 32.0, 1, 7.7, 2.5);
}

void setTerminalSetting(const QString& folder, const QString& section, const QString& key,
                        const QString& value) {
    clsINI config;
    config.setFilename(folder + "/data/config.ini");
    config.setValue(section, key, value);
    QVERIFY(config.UpdateFile());
}

struct Terminal {
    std::shared_ptr<QTemporaryDir> folder;
    int number = 0;
    QString errors; // of the last job run

    QProcess* start(const QString& job) {
        auto* p = new QProcess;
        p->setProgram(QCoreApplication::applicationDirPath() + "/print_worker");
        p->setArguments({folder->path(), QString::number(number), job, "5"});
        p->start();
        return p;
    }
    // Runs a job to its end: its result line.
    QString run(const QString& job) {
        std::unique_ptr<QProcess> p(start(job));
        if (!p->waitForFinished(60000)) {
            p->kill();
            p->waitForFinished();
            return "TIMEOUT";
        }
        errors = QString::fromUtf8(p->readAllStandardError());
        return QString::fromUtf8(p->readAllStandardOutput()).trimmed();
    }
    QByteArray printed() const {
        QFile f(folder->path() + "/data/kueche.bin");
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    void set(const QString& section, const QString& key, const QString& value) {
        setTerminalSetting(folder->path(), section, key, value);
    }
};

} // namespace

void TestInterruptedPrints::killedAfterClaim_data() {
    QTest::addColumn<TestBackend>("backend");
    QTest::addColumn<QString>("job");      // the print that is killed, at terminal 2
    QTest::addColumn<int>("nextTerminal"); // 2: the same till started again; 3: another till
    QTest::addColumn<QString>("next");     // the print that follows there
    for (TestBackend b : testBackends()) {
        if (b == TestBackend::OdbcPostgreSQL) continue;
        KASSE_BACKEND_ROW(b, "Saldo tickets, the till started again, Saldo") << "saldo" << 2 << "saldo";
        KASSE_BACKEND_ROW(b, "Saldo tickets, Saldo at another till") << "saldo" << 3 << "saldo";
        KASSE_BACKEND_ROW(b, "Saldo talons, the till started again, Saldo")
            << "saldotalon" << 2 << "saldotalon";
        KASSE_BACKEND_ROW(b, "payment talons, the till started again, Talon") << "talon" << 2 << "talon";
        KASSE_BACKEND_ROW(b, "payment talons, Saldo talons at another till") << "talon" << 3 << "saldotalon";
    }
}

// Terminal 2 prints for table 5 on a kitchen printer that does not answer
// and is killed (SIGKILL) once its lines are claimed.  Then either terminal 2
// starts again and prints, or terminal 3 prints: at once it leaves the fresh
// claim alone (terminal 2 may still be printing), once the claim is older
// than its deadline it prints.  Each unit is printed once, marked
// "Wiederholung", and a further print has nothing left.
void TestInterruptedPrints::killedAfterClaim() {
    QFETCH(TestBackend, backend);
    QFETCH(QString, job);
    QFETCH(int, nextTerminal);
    QFETCH(QString, next);
    KASSE_BILLING_FIXTURE(fx, backend);
    writeDefaultSettings();
    layOrder(fx);
    HangingPrinter hanging;
    QVERIFY(hanging.ok());
    setSetting("DRUCKER", "KuechenPrint", "2");
    setSetting("DRUCKER", "KuechenPrinter", hanging.printerName());
    setSetting("DRUCKER", "PrinterTimeout", "60000");
    for (const char* key : {"CopyKuechenPrint", "CopyKuechenPrint2", "CopyThekePrint"})
        setSetting("DRUCKER", key, "0");
    setSetting("GLOBAL", "CombineOrder", "1");
    Terminal killed{terminalFolder(fx, 2), 2, {}};
    Terminal after{nextTerminal == 2 ? killed.folder : terminalFolder(fx, 3), nextTerminal, {}};
    QVERIFY(killed.folder && after.folder);
    // The talons' column words come from the language file.
    for (Terminal* t : {&killed, &after}) {
        QDir().mkpath(t->folder->path() + "/language");
        QFile::copy(fx.folder().file("language/german.lng"), t->folder->path() + "/language/german.lng");
    }
    auto saldoKind = [](Terminal& t, const QString& what) {
        t.set("GLOBAL", "SaldoBon", what == "saldotalon" ? "0" : "1");
        t.set("GLOBAL", "SaldoTalon", what == "saldotalon" ? "1" : "0");
    };
    saldoKind(killed, job);
    const QString flag = job == "saldo" ? kTicketFlag : kTalonFlag;

    // Killed once the claim is stored.
    {
        std::unique_ptr<QProcess> p(killed.start(job == "talon" ? "talon" : "saldo"));
        QElapsedTimer waited;
        waited.start();
        while (fx.count("tbl_temp", flag + " < 0") < 2 && waited.elapsed() < 20000)
            QTest::qWait(20);
        p->kill();
        p->waitForFinished();
        QVERIFY2(waited.elapsed() < 20000, qPrintable(p->readAllStandardOutput()));
    }
    QCOMPARE(fx.count("tbl_temp", flag + " < 0"), 2);

    // The printer answers from now on.
    for (Terminal* t : {&killed, &after}) {
        t->set("DRUCKER", "KuechenPrinter", "file:data/kueche.bin");
        t->set("DRUCKER", "PrinterTimeout", "3000");
    }
    saldoKind(after, next);
    const QString nextJob = next == "talon" ? "talon" : "saldo";
    if (nextTerminal == killed.number) {
        QCOMPARE(after.run("start"), QString("RELEASED 2"));
    } else {
        // A fresh claim of another till is left alone.
        after.run(nextJob);
        QVERIFY(after.printed().isEmpty());
        QCOMPARE(fx.count("tbl_temp", flag + " < 0"), 2);
        // An hour later it is stale.
        const QString record =
            fx.scalar("SELECT Value FROM TBL_CONFIG WHERE Setting LIKE 'Druckanspruch %'").toString();
        QStringList parts = record.split(' ');
        QCOMPARE(parts.size(), 3);
        parts[2] = QString::number(parts[2].toLongLong() - 3600 * 1000);
        fx.exec("UPDATE TBL_CONFIG SET Value = ? WHERE Setting LIKE 'Druckanspruch %'", {parts.join(' ')});
    }
    const QString result = after.run(nextJob);
    const QByteArray printed = after.printed();
    // A ticket has a row for the two soups, a Saldo's talons a talon for each
    // line, the payment dialog's a talon for each unit.
    const bool tickets = next == "saldo";
    const int soups = next == "talon" ? 2 : 1;
    QVERIFY2(printed.count("Tagessuppe") == soups, qPrintable(result + "\n" + after.errors + "\n" + printed));
    QCOMPARE(printed.count("Wiener Schnitzel"), 1);
    QCOMPARE(printed.count("Wiederholung"), soups + 1);
    const QString printedFlag = tickets ? kTicketFlag : kTalonFlag;
    QCOMPARE(fx.count("tbl_temp", printedFlag + " = 1"), 2);
    QCOMPARE(fx.count("tbl_temp", kTicketFlag + " < 0 OR " + kTalonFlag + " < 0"), 0);
    QCOMPARE(fx.count("TBL_CONFIG", "Setting LIKE 'Druckanspruch %'"), 0);

    // Nothing is left to print.
    after.run(nextJob);
    QCOMPARE(after.printed(), printed);
}

// PostgreSQL: the server restarts while the kitchen prints.  The screen says
// the lines will be printed again at the next Saldo, and so they are, once,
// marked as a repeat.
void TestInterruptedPrints::serverRestartDuringSaldo() {
    KASSE_BILLING_FIXTURE(fx, TestBackend::PostgreSQL);
    layOrder(fx);
    setSetting("GLOBAL", "SaldoBon", "1");
    setSetting("GLOBAL", "SaldoTalon", "0");
    setSetting("GLOBAL", "CombineOrder", "1");
    setSetting("DRUCKER", "KuechenPrint", "2");
    for (const char* key : {"CopyKuechenPrint", "CopyKuechenPrint2", "CopyThekePrint"})
        setSetting("DRUCKER", key, "0");
    auto resume = qScopeGuard([] { PgServer::shared().resume(); });

    bool restart = true;
    QList<TicketRow> printed;
    auto saldo = [&] {
        SaldoContext ctx = saldoOf(objConn(), 5, "182");
        ctx.printers.bestellBon = [&](const QString&, const QList<TicketRow>& rows, const QString&,
                                      const QString&, int kind, const QString&, int, int) {
            for (const TicketRow& row : rows)
                if (row.value(11) == QString::number(kind) && (row.value(12) == "0" || row.value(12) == "3"))
                    printed << row;
            if (restart) {
                PgServer::shared().pause();
                PgServer::shared().resume();
                restart = false;
            }
            return PendingPrint(PrintResult::done());
        };
        return sendSaldo(ctx);
    };
    const SaldoOutcome first = saldo();
    QCOMPARE(printed.size(), 2);
    resume.dismiss();
    // The settling finds the connection gone, opens it again and settles:
    // the screen says nothing went wrong, and the database agrees.
    QVERIFY2(first.message().isEmpty(), qPrintable(first.message()));
    QCOMPARE(fx.count("tbl_temp", "tpBestellPrint = 1"), 2);
    QCOMPARE(fx.count("tbl_temp", "tpBestellPrint < 0"), 0);
    QCOMPARE(fx.count("TBL_CONFIG", "Setting LIKE 'Druckanspruch%'"), 0);

    // The next Saldo prints nothing again.
    printed.clear();
    const SaldoOutcome second = saldo();
    QVERIFY2(second.message().isEmpty(), qPrintable(second.message()));
    QVERIFY(printed.isEmpty());
}

QTEST_MAIN(TestInterruptedPrints)
#include "tst_interruptedprints.moc"

#include "closing/zclosing.h"
#include "closingfixture.h"
#include "core/database.h"
#include "core/ini.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

// Terminals that close and book at the same time, each its own process with
// its own connection to one database.

namespace {

struct Terminal {
    std::shared_ptr<QTemporaryDir> dir;
    std::shared_ptr<QProcess> process;
};

// A program folder for terminal `n` pointing at the fixture's database.
std::shared_ptr<QTemporaryDir> terminalFolder(ClosingFixture& fx, TestBackend backend, int n) {
    auto dir = std::make_shared<QTemporaryDir>();
    QDir().mkpath(dir->path() + "/data");
    QFile::copy(fx.folder().file("data/config.ini"), dir->path() + "/data/config.ini");
    QFile::copy(fx.folder().file("data/protokol.posdb"), dir->path() + "/data/protokol.posdb");
    clsINI config;
    config.setFilename(dir->path() + "/data/config.ini");
    if (backend == TestBackend::SQLite)
        config.setValue("GLOBAL", "DBPath", fx.folder().file("data/db_source.mdb"));
    config.setValue("GLOBAL", "KassenID", QString::number(n));
    if (!config.UpdateFile()) qFatal("config.ini: %s", qPrintable(config.errorString()));
    return dir;
}

Terminal start(const QString& program, const std::shared_ptr<QTemporaryDir>& dir, const QStringList& args) {
    Terminal t{dir, std::make_shared<QProcess>()};
    t.process->setProgram(program);
    t.process->setArguments(QStringList{dir->path()} + args);
    t.process->start();
    return t;
}

QStringList finish(Terminal& t) {
    if (!t.process->waitForFinished(180000)) return {"FAILED timeout"};
    return QString::fromUtf8(t.process->readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
}

} // namespace

class tst_closingconcurrency : public QObject {
    Q_OBJECT
private slots:
    void billBookedDuringClosingsLandsInOneClosing_data() { backendRows(); }
    void billBookedDuringClosingsLandsInOneClosing();
    void secondTerminalClosingAtOnceIsRefused_data() { backendRows(); }
    void secondTerminalClosingAtOnceIsRefused();
};

void tst_closingconcurrency::billBookedDuringClosingsLandsInOneClosing() {
    QFETCH(TestBackend, backend);
    KASSE_CLOSING_FIXTURE(fx, backend);
    constexpr int kBills = 40;
    // Terminal 2 books bills of 21,50 as fast as it can while terminal 1
    // closes again and again.
    Terminal booking = start(BOOKING_WORKER, terminalFolder(fx, backend, 2), {"2", QString::number(kBills)});
    Terminal closing = start(CLOSING_WORKER, terminalFolder(fx, backend, 1), {"1", "-", "8", "150"});
    const QStringList booked = finish(booking);
    const QStringList closed = finish(closing);
    QCOMPARE(booked.size(), kBills);
    for (const QString& line : booked)
        QVERIFY2(!line.startsWith("FAILED"), qPrintable(line));
    // A closing may be refused while the bookings hold the database; none fails.
    for (const QString& line : closed)
        QVERIFY2(!line.startsWith("FAILED"), qPrintable(line));

    // A last closing takes what came after the others.
    ZClosingRequest last;
    last.operatorId = "181";
    QSqlDatabase db = objConn();
    QVERIFY(createZAbschlagOn(db, last, QDateTime::currentDateTime().addSecs(2)).ok);

    // Every bill is in exactly one closing, and each closing summed exactly
    // the bills it stamped.
    QCOMPARE(fx.count("tbl_bestellungen", "Zabschlag = '0'"), 0);
    QCOMPARE(fx.scalar("SELECT SUM(MengeRechnung) FROM tbl_zabschlag").toInt(), kBills);
    const QVariantList numbers = fx.column("SELECT Nr FROM tbl_zabschlag ORDER BY ID");
    for (const QVariant& nr : numbers) {
        const int bills = fx.scalar("SELECT MengeRechnung FROM tbl_zabschlag WHERE Nr = ?", {nr}).toInt();
        const double total = fx.scalar("SELECT TotalSum FROM tbl_zabschlag WHERE Nr = ?", {nr}).toDouble();
        QCOMPARE(fx.count("tbl_bestellungen", "Zabschlag = ?", {nr.toString()}), bills);
        QCOMPARE(total, 21.5 * bills);
    }
}

void tst_closingconcurrency::secondTerminalClosingAtOnceIsRefused() {
    QFETCH(TestBackend, backend);
    KASSE_CLOSING_FIXTURE(fx, backend);
    fx.bookFixtureDay();
    // Both terminals showed the period with no closing stored and start now.
    Terminal one = start(CLOSING_WORKER, terminalFolder(fx, backend, 1), {"1", "0", "1", "0"});
    Terminal two = start(CLOSING_WORKER, terminalFolder(fx, backend, 2), {"2", "0", "1", "0"});
    const QStringList out = finish(one) + finish(two);
    QCOMPARE(out.size(), 2);
    QCOMPARE(out.filter(QRegularExpression("^OK 1 2 44.70$")).size(), 1);
    QCOMPARE(out.filter(QRegularExpression("^REFUSED ")).size(), 1);
    QCOMPARE(fx.count("tbl_zabschlag"), 1);
    QCOMPARE(fx.count("tbl_bestellungen", "Zabschlag = '1'"), 5);
}

QTEST_MAIN(tst_closingconcurrency)
#include "tst_closingconcurrency.moc"

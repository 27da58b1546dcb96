#include "billingfixture.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

// Several terminals on one embedded file: whole order cycles (open a table,
// book lines, move one, settle, free the tables, cash slips) from four
// processes at once.  A terminal that finds the file busy waits for it; no
// step may fail with "database is locked" or as a lost connection.
class TestSharedFile : public QObject {
    Q_OBJECT
private slots:
    void fourTerminals();
};

void TestSharedFile::fourTerminals() {
    KASSE_BILLING_FIXTURE(fx, TestBackend::SQLite);
    constexpr int kTerminals = 4;
    constexpr int kCycles = 60;
    QList<std::shared_ptr<QTemporaryDir>> folders;
    QList<std::shared_ptr<QProcess>> workers;
    for (int terminal = 1; terminal <= kTerminals; ++terminal) {
        folders << terminalFolder(fx, terminal);
        QVERIFY(folders.last());
        auto p = std::make_shared<QProcess>();
        p->setProgram(QCoreApplication::applicationDirPath() + "/consume_worker");
        p->setArguments(
            {folders.last()->path(), QString::number(terminal), "cycles", QString::number(kCycles)});
        workers << p;
    }
    for (auto& p : workers)
        p->start();
    QStringList failures;
    for (auto& p : workers) {
        QVERIFY(p->waitForFinished(600000));
        const QString out = QString::fromUtf8(p->readAllStandardOutput());
        for (const QString& line : out.split('\n', Qt::SkipEmptyParts))
            if (line.startsWith("FAILED")) failures << line;
        QVERIFY2(out.contains("DONE"), qPrintable(out + p->readAllStandardError()));
    }
    QVERIFY2(failures.isEmpty(),
             qPrintable(QString("%1 failures:\n").arg(failures.size()) + failures.mid(0, 20).join('\n')));
    // Every cycle billed its units in two bills and left nothing open.
    QCOMPARE(fx.count("tbl_bestellungen", "Artikel <> 'Einlage'"), kTerminals * kCycles * 2);
    QCOMPARE(fx.count("tbl_temp"), 0);
}

QTEST_MAIN(TestSharedFile)
#include "tst_sharedfile.moc"

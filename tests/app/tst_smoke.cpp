// The real program on a fresh copy of the program folder.
#include "testsupport.h"

#include <QProcess>
#include <QtTest>

class TestSmoke : public QObject {
    Q_OBJECT
private slots:
    void firstStartShowsTheLogin();
    void secondInstanceEnds();
};

namespace {
QString program() {
    return stagedProgramFolder() + "/kasse";
}

void prepare(QProcess& p, const TempProgramFolder& folder, const QString& mode) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("POS_PROGRAM_DIR", folder.path());
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("KASSE_SMOKE", mode);
    p.setProcessEnvironment(env);
    p.setProgram(program());
}

// Waits (with a generous safety limit, not a timing check) for a line.
bool waitForLine(QProcess& p, const QByteArray& line, QByteArray& seen) {
    for (int i = 0; i < 600 && !seen.contains(line); ++i) {
        if (p.state() == QProcess::NotRunning) break;
        p.waitForReadyRead(100);
        seen += p.readAllStandardOutput();
    }
    seen += p.readAllStandardOutput();
    return seen.contains(line);
}
} // namespace

void TestSmoke::firstStartShowsTheLogin() {
    TempProgramFolder folder(TempProgramFolder::CopyOfStaged);
    QFile::remove(folder.file("data/protokol.posdb"));
    QProcess p;
    prepare(p, folder, "quit");
    p.start();
    QVERIFY(p.waitForFinished(120000));
    const QByteArray out = p.readAllStandardOutput();
    QCOMPARE(p.exitCode(), 0);
    QVERIFY2(out.contains("window: Login\n"), out.constData());
    // The staff login with its touch pads, not the stand-in of the start-up.
    QVERIFY2(out.contains("window class: Login\n"), out.constData());
    QVERIFY2(!out.contains("message:"), out.constData());
    const QByteArray settings = folder.readFile("data/config.ini");
    QVERIFY(settings.contains("[GLOBAL]"));
    QVERIFY(settings.contains("Language=german"));
    QVERIFY(settings.contains("Version=3.4.13"));
    QVERIFY(QFile::exists(folder.file("data/protokol.posdb")));
    // The lock goes with the program.
    QVERIFY(!QFile::exists(folder.file("data/kasse.lock")));
}

void TestSmoke::secondInstanceEnds() {
    TempProgramFolder folder(TempProgramFolder::CopyOfStaged);
    QProcess first;
    prepare(first, folder, "report");
    first.start();
    QByteArray seen;
    QVERIFY2(waitForLine(first, "window: Login\n", seen), seen.constData());

    // A printer that closes its end while the program writes to it never
    // ends the program.
    QVERIFY(ignoresBrokenPipes(first.processId()));

    QProcess second;
    prepare(second, folder, "quit");
    second.start();
    QVERIFY(second.waitForFinished(120000));
    const QByteArray out = second.readAllStandardOutput();
    QCOMPARE(second.exitCode(), 2);
    QVERIFY2(out.contains("message: Das Programm ist bereits gestartet.\n"), out.constData());
    QVERIFY2(out.contains("window: \n"), out.constData());

    QCOMPARE(first.state(), QProcess::Running); // the first is unaffected
    first.kill();
    first.waitForFinished();
}

QTEST_MAIN(TestSmoke)
#include "tst_smoke.moc"

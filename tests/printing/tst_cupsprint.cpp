// Prints through a real CUPS server: a private cupsd on loopback with a raw
// queue whose device is a socket this test listens on.  The system's own
// CUPS is never used.
#include "printing/rawprint.h"
#include "testsupport.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

#include <cups/cups.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

static quint16 freePort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

static QString findTool(const QString& name) {
    return QStandardPaths::findExecutable(name, {"/usr/sbin", "/sbin", "/usr/bin", "/bin"});
}

class TestCupsPrint : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void missingServerIsReported();
    void rawJobArrivesUnchanged();
    void unknownAndStoppedQueuesAreReported();

private:
    bool runAdmin(const QString& tool, const QStringList& args);
    QTemporaryDir m_dir;
    QProcess m_cupsd;
    quint16 m_cupsPort = 0;
    QTcpServer m_printer;
    QByteArray m_received;
    int m_connections = 0;
    QString m_skip;
};

void TestCupsPrint::initTestCase() {
    const QString cupsd = findTool("cupsd");
    if (cupsd.isEmpty() || findTool("lpadmin").isEmpty()) {
        m_skip = "cupsd or lpadmin is not installed (package cups): the CUPS print path is not tested";
        return;
    }
    const passwd* lp = getpwnam("lp");
    if (geteuid() != 0 || !lp) {
        m_skip = "a private cupsd needs root and the user lp: the CUPS print path is not tested";
        return;
    }
    QVERIFY(m_dir.isValid());
    QVERIFY(m_printer.listen(QHostAddress::LocalHost, 0));
    connect(&m_printer, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* s = m_printer.nextPendingConnection()) {
            ++m_connections;
            connect(s, &QTcpSocket::readyRead, this, [this, s] { m_received += s->readAll(); });
        }
    });

    const QString d = m_dir.path();
    m_cupsPort = freePort();
    for (const char* sub : {"spool", "spool/tmp", "cache", "state", "tmp", "log"})
        QVERIFY(QDir().mkpath(d + "/" + sub));
    auto write = [&](const QString& name, const QString& text) {
        QFile f(d + "/" + name);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(text.toUtf8());
    };
    write("cupsd.conf", QString("Listen 127.0.0.1:%1\n"
                                "DefaultAuthType None\nLogLevel warn\nBrowsing Off\n"
                                "<Location />\nOrder allow,deny\nAllow all\n</Location>\n"
                                "<Policy default>\n<Limit All>\nOrder deny,allow\n</Limit>\n</Policy>\n")
                            .arg(m_cupsPort));
    write("cups-files.conf",
          QString("ServerRoot %1\nRequestRoot %1/spool\nCacheDir %1/cache\nStateDir %1/state\n"
                  "TempDir %1/tmp\nAccessLog %1/log/access_log\nErrorLog %1/log/error_log\n"
                  "PageLog %1/log/page_log\nPrintcap %1/printcap\nUser lp\nGroup lp\n")
              .arg(d));
    // cupsd drops to lp: the folder must be its own.
    for (const QString& p : {d, d + "/spool", d + "/spool/tmp", d + "/cache", d + "/state", d + "/tmp",
                             d + "/log", d + "/cupsd.conf", d + "/cups-files.conf"}) {
        QCOMPARE(::chown(QFile::encodeName(p).constData(), lp->pw_uid, lp->pw_gid), 0);
    }
    QCOMPARE(::chmod(QFile::encodeName(d).constData(), 0755), 0);

    m_cupsd.setProcessChannelMode(QProcess::MergedChannels);
    m_cupsd.start(cupsd, {"-f", "-c", d + "/cupsd.conf", "-s", d + "/cups-files.conf"});
    QVERIFY2(m_cupsd.waitForStarted(), qPrintable(m_cupsd.errorString()));
    // Wait until the server answers on its port.
    bool up = false;
    for (int i = 0; i < 200 && !up && m_cupsd.state() == QProcess::Running; ++i) {
        QTcpSocket probe;
        probe.connectToHost(QHostAddress::LocalHost, m_cupsPort);
        up = probe.waitForConnected(100);
        if (!up) QTest::qWait(100);
    }
    QVERIFY2(up, qPrintable("cupsd did not start: " + m_cupsd.readAll()));

    cupsSetServer(QString("127.0.0.1:%1").arg(m_cupsPort).toUtf8().constData());
    QVERIFY(runAdmin("lpadmin", {"-p", "KasseBon", "-E", "-v",
                                 QString("socket://127.0.0.1:%1").arg(m_printer.serverPort()), "-m", "raw"}));
}

void TestCupsPrint::cleanupTestCase() {
    cupsSetServer(nullptr);
    if (m_cupsd.state() != QProcess::NotRunning) {
        m_cupsd.terminate();
        if (!m_cupsd.waitForFinished(10000)) m_cupsd.kill();
        m_cupsd.waitForFinished();
    }
}

bool TestCupsPrint::runAdmin(const QString& tool, const QStringList& args) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("CUPS_SERVER", QString("127.0.0.1:%1").arg(m_cupsPort));
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(findTool(tool), args);
    if (!p.waitForFinished(30000)) return false;
    if (p.exitCode() != 0) qWarning() << tool << args << p.readAll();
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

void TestCupsPrint::missingServerIsReported() {
    cupsSetServer(QString("127.0.0.1:%1").arg(freePort()).toUtf8().constData());
    const PrintResult r = sendRawPrintJob("KasseBon", "Bon", 2000);
    cupsSetServer(m_cupsPort ? QString("127.0.0.1:%1").arg(m_cupsPort).toUtf8().constData() : nullptr);
    QVERIFY(r.failed());
    QVERIFY2(r.error.contains("CUPS"), qPrintable(r.error));
}

void TestCupsPrint::rawJobArrivesUnchanged() {
    if (!m_skip.isEmpty()) QSKIP(qPrintable(m_skip));
    QByteArray job("\x1b@\x1b=\x01", 5);
    for (int i = 0; i < 256; ++i)
        job += char(i);
    job += "Gr\x81\xe1"
           "e\n\x1dVB";
    job += '\0';
    const PrintResult r = sendRawPrintJob("KasseBon", job);
    QVERIFY2(r.ok(), qPrintable(r.error));
    QTRY_COMPARE_WITH_TIMEOUT(m_received, job, 60000);
    QCOMPARE(m_connections, 1);
}

void TestCupsPrint::unknownAndStoppedQueuesAreReported() {
    if (!m_skip.isEmpty()) QSKIP(qPrintable(m_skip));
    PrintResult r = sendRawPrintJob("KasseFehlt", "Bon");
    QVERIFY(r.failed());
    QVERIFY2(r.error.contains("nicht eingerichtet"), qPrintable(r.error));

    QVERIFY(runAdmin("cupsdisable", {"KasseBon"}));
    r = sendRawPrintJob("KasseBon", "Bon");
    QVERIFY(r.failed());
    QVERIFY2(r.error.contains("angehalten"), qPrintable(r.error));
    QVERIFY(runAdmin("cupsenable", {"KasseBon"}));
}

QTEST_GUILESS_MAIN(TestCupsPrint)
#include "tst_cupsprint.moc"

/*
 * Runs a throwaway cupsd for one test. start() picks a free loopback port, writes both
 * configuration files into the temporary folder, gives the folder to lp and polls the port until a
 * connection succeeds. server() and runAdmin() build on that port, so queues can be added only
 * after start() returned true. The destructor ends the process before the folder member goes.
 */
#include "privatecupsd.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString findTool(const QString& name) {
    // Names the system folders itself because a PATH without the sbin folders would miss cupsd and
    // lpadmin. Empty when the tool is found in none of them, which skipReason() tests for.
    return QStandardPaths::findExecutable(name, {"/usr/sbin", "/sbin", "/usr/bin", "/bin"});
}

// Port 0 lets the system choose an unused port; the probe closes on return, so cupsd can bind the
// same number.
quint16 freePort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

} // namespace

PrivateCupsd::~PrivateCupsd() {
    if (m_cupsd.state() != QProcess::NotRunning) {
        m_cupsd.terminate();
        // A cupsd that ignores SIGTERM for 10 s is killed; the wait after it makes sure that the
        // process is gone before its folder is deleted.
        if (!m_cupsd.waitForFinished(10000)) m_cupsd.kill();
        m_cupsd.waitForFinished();
    }
}

QString PrivateCupsd::skipReason() const {
    if (findTool("cupsd").isEmpty() || findTool("lpadmin").isEmpty())
        return "cupsd or lpadmin is not installed (package cups)";
    if (geteuid() != 0 || !getpwnam("lp")) return "a private cupsd needs root and the user lp";
    return QString();
}

QString PrivateCupsd::server() const {
    return QString("127.0.0.1:%1").arg(m_port);
}

bool PrivateCupsd::start(QString* error) {
    const passwd* lp = getpwnam("lp");
    if (!m_dir.isValid() || !lp) {
        *error = "no temporary folder or no user lp";
        return false;
    }
    const QString d = m_dir.path();
    m_port = freePort();
    for (const char* sub : {"spool", "spool/tmp", "cache", "state", "tmp", "log"})
        QDir().mkpath(d + "/" + sub);
    auto write = [&](const QString& name, const QString& text) {
        QFile f(d + "/" + name);
        return f.open(QIODevice::WriteOnly) && f.write(text.toUtf8()) >= 0;
    };
    bool ok =
        write("cupsd.conf", QString("Listen 127.0.0.1:%1\n"
                                    "DefaultAuthType None\nLogLevel warn\nBrowsing Off\n"
                                    "<Location />\nOrder allow,deny\nAllow all\n</Location>\n"
                                    "<Policy default>\n<Limit All>\nOrder deny,allow\n</Limit>\n</Policy>\n")
                                .arg(m_port));
    // One arg() call replaces every %1, so all of these paths end up below the temporary folder.
    ok = ok && write("cups-files.conf",
                     QString("ServerRoot %1\nRequestRoot %1/spool\nCacheDir %1/cache\nStateDir %1/state\n"
                             "TempDir %1/tmp\nAccessLog %1/log/access_log\nErrorLog %1/log/error_log\n"
                             "PageLog %1/log/page_log\nPrintcap %1/printcap\nUser lp\nGroup lp\n")
                         .arg(d));
    // cupsd drops to lp: the folder must be its own.
    for (const QString& p : {d, d + "/spool", d + "/spool/tmp", d + "/cache", d + "/state", d + "/tmp",
                             d + "/log", d + "/cupsd.conf", d + "/cups-files.conf"})
        ok = ok && ::chown(QFile::encodeName(p).constData(), lp->pw_uid, lp->pw_gid) == 0;
    // QTemporaryDir creates its folder for the owner alone; 0755 lets other users enter it too.
    ok = ok && ::chmod(QFile::encodeName(d).constData(), 0755) == 0;
    if (!ok) {
        *error = "the server's folder could not be prepared";
        return false;
    }
    m_cupsd.setProcessChannelMode(QProcess::MergedChannels);
    m_cupsd.start(findTool("cupsd"), {"-f", "-c", d + "/cupsd.conf", "-s", d + "/cups-files.conf"});
    if (!m_cupsd.waitForStarted()) {
        *error = m_cupsd.errorString();
        return false;
    }
    // Wait until the server answers on its port.
    for (int i = 0; i < 200 && m_cupsd.state() == QProcess::Running; ++i) {
        // A round takes 100 to 200 ms, so 200 rounds wait 20 to 40 s; a cupsd that exits ends the
        // loop early and its output becomes the error.
        QTcpSocket probe;
        probe.connectToHost(QHostAddress::LocalHost, m_port);
        if (probe.waitForConnected(100)) return true;
        QThread::msleep(100);
    }
    *error = "cupsd did not start: " + QString::fromLocal8Bit(m_cupsd.readAll());
    return false;
}

bool PrivateCupsd::runAdmin(const QString& tool, const QStringList& args) const {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The CUPS tools take their server from this variable; set for the child only, it leaves the
    // test's own environment alone.
    env.insert("CUPS_SERVER", server());
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(findTool(tool), args);
    // False here also covers a tool that could not be started, for instance because findTool()
    // returned an empty path.
    if (!p.waitForFinished(30000)) return false;
    if (p.exitCode() != 0) qWarning() << tool << args << p.readAll();
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

bool PrivateCupsd::addRawQueue(const QString& name, quint16 devicePort) const {
    // -E must follow -p: there it enables the queue and lets it accept jobs, while before -p it
    // would ask for encryption.
    return runAdmin("lpadmin",
                    {"-p", name, "-E", "-v", QString("socket://127.0.0.1:%1").arg(devicePort), "-m", "raw"});
}

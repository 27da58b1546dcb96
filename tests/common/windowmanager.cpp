/*
 * Lets a test run under a real window manager by starting its own executable again inside a
 * private X server. Xvfb starts first and reports its display number, openbox and then the child
 * join that display, and all three are stopped in reverse order. An environment variable marks the
 * child, which is how underWindowManager() tells the two runs apart. The child uses
 * waitForFrameOnScreen() to check where its framed window ended up.
 */
#include "windowmanager.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QScreen>
#include <QStandardPaths>
#include <QTest>
#include <QThread>
#include <QWidget>

namespace {

// Stops a helper process of the run (the X server, the window manager).
void stop(QProcess& p) {
    if (p.state() == QProcess::NotRunning) return;
    // Asks first and kills after 3 s, so a hanging helper delays the run by about 6 s at most.
    p.terminate();
    if (!p.waitForFinished(3000)) {
        p.kill();
        p.waitForFinished(3000);
    }
}

} // namespace

bool underWindowManager() {
    return qEnvironmentVariableIsSet("KASSE_TEST_UNDER_WM");
}

// An empty result means passed or skipped, so the caller has to look at `skipped` first. The test
// function must test underWindowManager() before calling this, or each child would start another.
QString runUnderWindowManager(QSize screen, const QString& testFunction, bool* skipped) {
    *skipped = false;
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    const QString openbox = QStandardPaths::findExecutable(QStringLiteral("openbox"));
    if (xvfb.isEmpty() || openbox.isEmpty()) {
        *skipped = true;
        return QString();
    }
    // The server picks a free display and writes its number to stdout.
    QProcess server;
    server.start(xvfb,
                 {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                  QStringLiteral("0"), QStringLiteral("%1x%2x24").arg(screen.width()).arg(screen.height()),
                  QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    if (!server.waitForStarted(5000)) return QStringLiteral("Xvfb did not start");
    QByteArray number;
    // The number can arrive in pieces, such as "1" and then "2\n"; only the newline shows that it
    // is complete. Gives up after 10 s.
    for (QDeadlineTimer t(10000); !number.contains('\n') && !t.hasExpired();)
        if (server.waitForReadyRead(200)) number += server.readAllStandardOutput();
    if (!number.contains('\n')) {
        stop(server);
        return QStringLiteral("Xvfb gave no display number");
    }
    const QString display = QLatin1Char(':') + QString::fromLatin1(number.trimmed());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display);
    QProcess wm;
    wm.setProcessEnvironment(env);
    wm.start(openbox, {QStringLiteral("--sm-disable")});
    if (!wm.waitForStarted(5000)) {
        stop(server);
        return QStringLiteral("openbox did not start");
    }
    QThread::msleep(800); // openbox takes the screen before the first window maps
    // Added after openbox got its copy of the environment, so these two reach the child only.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("KASSE_TEST_UNDER_WM"), QStringLiteral("1"));
    QProcess child;
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {testFunction});
    // After 120 s the child counts as hanging; its output so far is read before it is stopped and
    // goes into the message.
    const bool finished = child.waitForFinished(120000);
    const QString output = QString::fromLocal8Bit(child.readAll());
    stop(child);
    stop(wm);
    stop(server);
    if (!finished) return QStringLiteral("the run under the window manager did not end:\n") + output;
    if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) return output;
    return QString();
}

QString waitForFrameOnScreen(QWidget* window) {
    // The wait handles events, without which the window would never be exposed or framed.
    if (!QTest::qWaitForWindowExposed(window)) return QStringLiteral("the window was not shown");
    // The window manager's frame around it.
    if (!QTest::qWaitFor([window] { return window->frameGeometry().top() < window->geometry().top(); }, 5000))
        return QStringLiteral("no frame around the window");
    // The window manager may move the window after framing it, so the position gets 3 s to settle
    // before it is reported as wrong.
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    if (QTest::qWaitFor([&] { return area.contains(window->frameGeometry()); }, 3000)) return QString();
    const QRect f = window->frameGeometry();
    return QStringLiteral("frame %1,%2 %3x%4 on a screen %5x%6")
        .arg(f.x())
        .arg(f.y())
        .arg(f.width())
        .arg(f.height())
        .arg(area.width())
        .arg(area.height());
}

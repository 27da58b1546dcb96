#pragma once

// Pieces the tests of a main till and an order terminal share: ports,
// program folders of their own, the terminal settings and the replies that
// reach a TerminalLink.  Header-only: only tests that link the POS library
// include it.

#include "core/settings.h"
#include "pos/terminallink.h"
#include "testsupport.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTest>

namespace linktest {

// A free port the settings can hold (they read it as a 16-bit number).
inline quint16 freePort() {
    for (int i = 0; i < 200; ++i) {
        const auto port = quint16(20000 + QRandomGenerator::global()->bounded(12000));
        QTcpServer s;
        if (s.listen(QHostAddress::LocalHost, port)) return port;
    }
    return 0;
}

// Copies a program folder with its files' modes; the lock of a running
// program is left behind.
inline bool copyFolder(const QString& from, const QString& to) {
    QDirIterator it(from, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString relative = QDir(from).relativeFilePath(file);
        if (relative == QLatin1String("data/kasse.lock")) continue;
        const QString target = to + QLatin1Char('/') + relative;
        QDir().mkpath(QFileInfo(target).absolutePath());
        QFile::remove(target);
        if (!QFile::copy(file, target)) return false;
        QFile::setPermissions(target, QFile(file).permissions());
    }
    return true;
}

// The current settings file as terminal `kassenId` in role `kassenStatus`,
// its main till's companion on loopback at `mainTillPort`.
inline void setTerminal(int kassenId, int kassenStatus, quint16 mainTillPort, const QString& key) {
    setSetting("GLOBAL", "KassenID", QString::number(kassenId));
    setSetting("GLOBAL", "KassenStatus", QString::number(kassenStatus));
    setSetting("PROGRAMM", "TerminalIP", "127.0.0.1");
    setSetting("PROGRAMM", "TerminalPort", QString::number(mainTillPort));
    setSetting("PROGRAMM", "LinkKey", key);
    if (!saveSettingsFile()) qFatal("setTerminal: %s", qPrintable(settingsWriteError()));
}

// The replies that reached a terminal, in order.
struct Replies {
    QList<QByteArray> seen;
    int limitMs;
    // The limit only stops a test that hangs.
    explicit Replies(TerminalLink& link, int limitMs = 20000) : limitMs(limitMs) {
        QObject::connect(&link, &TerminalLink::received, [this](const QByteArray& c) { seen << c; });
    }
    bool waitFor(const QByteArray& reply) {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < limitMs) {
            for (int i = 0; i < seen.size(); ++i)
                // As sent, or after the marks in front (the request it answers).
                if (seen.at(i).startsWith(reply) ||
                    termmsg::openEnvelope(seen.at(i)).message.startsWith(reply)) {
                    seen.removeAt(i);
                    return true;
                }
            QTest::qWait(20);
        }
        return false;
    }
};

} // namespace linktest

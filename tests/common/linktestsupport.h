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

#include <memory>
#include <vector>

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

// The first of `count` terminal numbers in a row whose link ports (4511 +
// number) are free on loopback: a till running on this machine (terminals
// 1 to 3 on 4512 to 4514) or another test run keeps its own.  The ports lie
// below those freePort() gives, so the two never meet.  0 when none is found.
inline int freeTerminalNumbers(int count) {
    for (int attempt = 0; attempt < 200; ++attempt) {
        const int first = 20 + QRandomGenerator::global()->bounded(15000 - count);
        bool free = true;
        for (int k = 0; k < count && free; ++k) {
            QTcpServer s;
            free = s.listen(QHostAddress::LocalHost, quint16(4511 + first + k));
        }
        if (free) return first;
    }
    return 0;
}

// Stands in for a till running on this machine: holds the link ports of
// terminals 1 to 3 (4512 to 4514) where nobody holds them yet, for as long
// as the returned servers live.
inline std::vector<std::unique_ptr<QTcpServer>> holdProductLinkPorts() {
    std::vector<std::unique_ptr<QTcpServer>> held;
    for (int terminal = 1; terminal <= 3; ++terminal) {
        auto s = std::make_unique<QTcpServer>();
        if (s->listen(QHostAddress::LocalHost, quint16(4511 + terminal))) held.push_back(std::move(s));
    }
    return held;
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

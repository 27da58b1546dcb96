#pragma once

// A serial cable for tests: socat joins two pseudo terminals, A (the port the
// code under test opens) and B (the device at the other end).
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

#include <fcntl.h>
#include <unistd.h>

class PtyPair {
public:
    static bool available() { return !QStandardPaths::findExecutable("socat").isEmpty(); }

    explicit PtyPair(const QString& folder) : a(folder + "/ttyA"), b(folder + "/ttyB") {
        m_socat.start(QStandardPaths::findExecutable("socat"),
                      {"pty,raw,echo=0,link=" + a, "pty,raw,echo=0,link=" + b});
    }
    ~PtyPair() {
        if (m_holdA >= 0) ::close(m_holdA);
        if (m_b >= 0) ::close(m_b);
        if (m_socat.state() != QProcess::NotRunning) {
            m_socat.terminate();
            m_socat.waitForFinished();
        }
    }
    // Waits for both ends; keeps A open once more so that the code under test
    // closing its port does not end socat.
    bool waitReady() {
        if (!m_socat.waitForStarted()) return false;
        for (int i = 0; i < 200 && !(QFileInfo::exists(a) && QFileInfo::exists(b)); ++i)
            QTest::qWait(50);
        m_holdA = ::open(QFile::encodeName(a).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        m_b = ::open(QFile::encodeName(b).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        return m_holdA >= 0 && m_b >= 0;
    }
    // Everything that arrived at B so far (accumulated).
    QByteArray receivedAtB() {
        char buf[512];
        ssize_t n;
        while ((n = ::read(m_b, buf, sizeof buf)) > 0)
            m_received.append(buf, n);
        return m_received;
    }
    void clearReceived() { m_received.clear(); }
    bool sendFromB(const QByteArray& bytes) {
        return ::write(m_b, bytes.constData(), size_t(bytes.size())) == bytes.size();
    }

    const QString a;
    const QString b;

private:
    QProcess m_socat;
    int m_holdA = -1;
    int m_b = -1;
    QByteArray m_received;
};

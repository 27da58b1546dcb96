#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// A CUPS server of the test's own: cupsd on a loopback port with its files in
// a temporary folder, run as the user lp.  The machine's printing is never
// touched.  skipReason() says why it cannot run here (no cups package, not
// root, no user lp).
class PrivateCupsd {
public:
    PrivateCupsd() = default;
    ~PrivateCupsd();
    PrivateCupsd(const PrivateCupsd&) = delete;
    PrivateCupsd& operator=(const PrivateCupsd&) = delete;

    // Starts the server; false with `error` set when it did not come up.
    bool start(QString* error);
    QString skipReason() const;
    quint16 port() const { return m_port; }
    // "127.0.0.1:PORT"
    QString server() const;
    // Runs lpadmin, cupsenable, ... against this server.
    bool runAdmin(const QString& tool, const QStringList& args) const;
    // A raw queue whose device is socket://127.0.0.1:`devicePort`.
    bool addRawQueue(const QString& name, quint16 devicePort) const;

private:
    QTemporaryDir m_dir;
    QProcess m_cupsd;
    quint16 m_port = 0;
};

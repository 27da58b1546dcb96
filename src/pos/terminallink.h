#pragma once

#include "pos/terminalmessages.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUdpSocket>

// The POS side of the terminal link (SckTCP and SckUDP of the POS screen):
// the link port 4511 + terminal number where the companion program connects,
// the answer to discovery requests, the companion program itself and the
// watch of the link.
//
// One peer at a time: a new connection replaces the old one.  A peer counts
// only once it has proved that it holds the link key of the settings
// (PROGRAMM/LinkKey): the terminal sends a challenge and checks the keyed
// hash that comes back.  Until then nothing is sent to it and nothing it
// sends is acted on.  Without a key the link is not opened at all.
class TerminalLink : public QObject {
    Q_OBJECT
public:
    struct Config {
        int kassenId = 1;
        int kassenStatus = 0; // 1 main till, 2 order terminal
        QHostAddress listenAddress = QHostAddress::LocalHost;
        QHostAddress discoveryPeer = QHostAddress::LocalHost; // strTerminalIP
        quint16 tcpPort = 4512;
        quint16 udpPort = 4111;
        quint16 udpRemotePort = 4112;
        QByteArray key;        // PROGRAMM/LinkKey
        QString companionPath; // absolute path of the companion program
        QStringList companionArguments;
        int companionGraceMs = 5000; // a fresh copy may take this long to connect
        int authTimeoutMs = 5000;    // a peer that does not answer the challenge goes
    };
    // The configuration of this terminal from its settings and program folder.
    static Config configFromSettings();

    explicit TerminalLink(Config config, QObject* parent = nullptr);
    ~TerminalLink() override;

    // Listens on the link port and binds the discovery port; false with the
    // reason in error() (no key, port taken).
    bool open();
    void close();
    QString error() const { return m_error; }
    const Config& config() const { return m_config; }

    enum class State { Closed, Listening, Connected, Other };
    State state() const;
    bool isPeerAccepted() const { return m_accepted; }

    // Sends one message (type first) to the accepted peer; false when there
    // is none or the write failed (nothing is queued or repeated).
    bool send(const QStringList& fields);
    bool sendRaw(const QByteArray& bytes);
    // "HIS " + terminal number, when the link is not closed.
    bool sendLeave();

    // The companion program: started when no copy of ours runs; ended by id.
    bool startCompanion();
    void endCompanion();
    bool companionRunning() const;
    // The process id of the running copy; 0 when none runs.
    qint64 companionPid() const;

    // One tick of the link watch: what is to be done is reported by the
    // result; the companion is started or ended here.
    enum class WatchResult { Nothing, EndedCompanion, LinkDown };
    WatchResult watch();

signals:
    // A chunk from the accepted peer (the reply handler reads it).
    void received(const QByteArray& chunk);
    void peerAccepted();
    // A peer was refused (wrong key, no answer in time); `why` says so.
    void peerRefused(const QString& why);
    void peerLost();

private:
    void acceptPending();
    void readPeer();
    void readDiscovery();
    void dropPeer(const QString& why);
    bool listen();

    Config m_config;
    QTcpServer m_server;
    QUdpSocket m_udp;
    QPointer<QTcpSocket> m_peer;
    QByteArray m_challenge;
    QByteArray m_pending; // bytes of the peer before it was accepted
    bool m_accepted = false;
    QString m_error;
    QProcess* m_companion = nullptr;
    QElapsedTimer m_companionStarted;
    QElapsedTimer m_authStarted;
};

// Logs what a peer sent that was refused (the audit log and the debug log).
void logRefusedPeerInput(const QString& what, const QByteArray& bytes);

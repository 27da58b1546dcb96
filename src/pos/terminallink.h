#pragma once

#include "pos/terminalmessages.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUdpSocket>

#include <functional>

// What strangers sent that was refused (unknown datagrams, connections that
// do not prove the key), written at a bounded rate so that a flood neither
// fills the audit log nor its export: the first refusal of an address in a
// window is written at once, the others of that window as one line with
// their count when it ends.  Only the first kMaxAddresses addresses of a
// window get lines of their own; the rest share one.
class RefusalLog : public QObject {
    Q_OBJECT
public:
    using Writer = std::function<void(const QString& line)>;
    static constexpr int kMaxAddresses = 8;
    explicit RefusalLog(Writer writer, int windowMs = 60000, QObject* parent = nullptr);
    ~RefusalLog() override;
    void refused(const QString& address, const QString& what);
    // Writes the counts of the window now (the program ends).
    void flush();

private:
    struct Entry {
        QString what;
        int more = 0;
    };
    Writer m_write;
    int m_windowMs;
    QMap<QString, Entry> m_window;
    QTimer m_timer;
};

// The POS side of the terminal link (SckTCP and SckUDP of the POS screen):
// the link port 4511 + terminal number where the companion program connects,
// the answer to discovery requests, the companion program itself and the
// watch of the link.
//
// One linked peer at a time.  A peer counts only once it has proved that it
// holds the link key of the settings (PROGRAMM/LinkKey), and this terminal
// proves it to the peer in turn (termmsg::challengeResponse).  Until then
// nothing is sent to it and nothing it sends is acted on; after that every
// message in either direction is a sealed frame (termmsg::LinkSession), and
// a frame that fails its check ends the link.  A newcomer takes
// the place of the linked peer only once it has proved the key: a stranger
// cannot cut the link.  Connections that have not proved it are few
// (kMaxUnproven, the oldest makes room) and closed after authTimeoutMs.
// Without a key the link is not opened at all.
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
        int refusalLogWindowMs = 60000;
    };
    static constexpr int kMaxUnproven = 4;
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
    bool isPeerAccepted() const { return m_peer != nullptr; }
    // Connections still to prove the key.
    int unprovenCount() const { return int(m_candidates.size()); }

    // Sends one message (type first) to the accepted peer as one sealed
    // frame; false when there is none or the write failed (nothing is queued
    // or repeated).
    bool send(const QStringList& fields) { return sendRequest(fields) != 0; }
    // The same, as a request of this terminal: an id of its own goes in
    // front (termmsg::requestMark) and the answer names it.  The id; 0 when
    // nothing was sent.  Ids grow and start from the clock, so a restarted
    // terminal does not reuse the ids of its earlier requests.
    // `marks` (termmsg marks) go between the id and the message.
    quint64 sendRequest(const QStringList& fields, const QByteArray& marks = QByteArray());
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
    // A message from the accepted peer, one per frame (the reply handler
    // reads it).  It and peerLost come from the event loop, never from
    // inside a socket's signal, and in the order they happened: their
    // handlers may wait.
    void received(const QByteArray& chunk);
    void peerAccepted();
    // A peer was refused (wrong key, no answer in time); `why` says so.
    void peerRefused(const QString& why);
    void peerLost();

private:
    // A connection that has not proved the key yet.
    struct Candidate {
        QPointer<QTcpSocket> socket;
        QByteArray challenge;
        QByteArray pending; // what it sent so far
    };
    void acceptPending();
    void readCandidate(QTcpSocket* socket);
    void refuseCandidate(QTcpSocket* socket, const QString& what, const QString& why);
    void removeCandidate(QTcpSocket* socket);
    void readPeer();
    void readDiscovery();
    void dropPeer();
    bool listen();
    // Runs `what` from the event loop once the current signal has returned.
    void later(std::function<void()> what);

    Config m_config;
    QTcpServer m_server;
    QUdpSocket m_udp;
    QPointer<QTcpSocket> m_peer; // the linked peer, proven
    termmsg::FrameReader m_peerReader;
    termmsg::LinkSession m_peerSession;
    QList<Candidate> m_candidates;
    QString m_error;
    quint64 m_nextRequest = 0;
    QProcess* m_companion = nullptr;
    QElapsedTimer m_companionStarted;
    RefusalLog m_refusals;
};

// Logs what the linked peer sent that was refused (the audit log and the
// debug log); strangers go through RefusalLog.
void logRefusedPeerInput(const QString& what, const QByteArray& bytes);

#pragma once

#include "pos/terminallink.h"
#include "pos/terminalmessages.h"

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

// The companion program of a networked terminal.  It connects to the link
// port of its own terminal; the two prove the link key to each other before
// anything else passes (termmsg::challengeResponse), and every frame after
// that is sealed (termmsg::LinkSession), on this link as on the one between
// the companions.  A frame that fails its check closes the link it came on.
//
// Order terminal: links to the main till's companion (the address and port
// of the settings), where both prove the key as well, forwards every message
// of its terminal as one frame and passes each reply back in a write of its
// own; "Coon" and "Noon" tell the terminal when that link comes and goes.
// A bill, a slip, a Saldo, talons or an interim bill sent while there is no
// link is answered "berr" at once.  Once its terminal is gone it hands on
// nothing more, not even what it still held: nobody waits for its answer.
//
// Main till: listens for the companions of the order terminals, queues the
// messages of those that proved the key and hands them to its terminal one
// at a time, each under a number of its own (termmsg::handOnMark); the
// terminal answers each one under that number, and the answer goes back to
// the sender under the id of its request (the acknowledgement "done" stays
// here).  An answer under another number (to a message given up on after
// answerTimeoutMs) is logged and dropped, never taken for the answer to the
// message handed on since.  A bill not answered before its deadline
// (billDeadlineMs after it came, shorter than the order terminal's own
// wait) is answered "berr" and carries that deadline to the terminal, which
// then books nothing; the order terminal itself withdraws a bill it gave up
// on in the shared database, so no late copy is booked either.
//
// Connections that have not proved the key within handshakeTimeoutMs are
// closed, and only maxUnproven of them are kept (the oldest makes room).
class Companion : public QObject {
    Q_OBJECT
public:
    struct Config {
        int kassenId = 0;
        int kassenStatus = 0; // 1 main till, 2 order terminal
        QByteArray key;
        QHostAddress posAddress = QHostAddress::LocalHost;
        quint16 posPort = 0;
        QHostAddress mainTillAddress = QHostAddress::LocalHost; // order terminal: where the main till listens
        QHostAddress listenAddress = QHostAddress::LocalHost;   // main till: where it listens
        quint16 mainTillPort = 0;
        int answerTimeoutMs = 120000; // the longest a main till's answer may take
        int billDeadlineMs = 25000;   // main till: the longest a bill may wait for its answer
        int handshakeTimeoutMs = 5000;
        int maxUnproven = 8;
        int retryMs = 1000; // order terminal: the next try to reach the main till
        int refusalLogWindowMs = 60000;
    };
    explicit Companion(Config config, QObject* parent = nullptr);
    ~Companion() override;
    // Starts; false with the reason on stderr.
    bool start();

    // Main till: the connections of order terminals, proven or not.
    int terminalCount(bool proven) const;

signals:
    void finished(int code);

private:
    struct Peer {
        QPointer<QTcpSocket> socket;
        termmsg::FrameReader reader;
        QByteArray challenge;
        bool accepted = false;
        termmsg::LinkSession session;
    };
    struct Pending {
        QPointer<QTcpSocket> from;
        QByteArray message;   // as the order terminal sent it, its request mark in front
        qint64 due = 0;       // bills: the deadline (termmsg::monotonicMs); 0 for the rest
        quint64 handedOn = 0; // the number it was handed to the till under
    };

    void readPos();
    void posMessage(const QByteArray& message);
    void posGone();
    void posBroken(const QString& what);
    void writePos(const QByteArray& bytes);
    // Order terminal.
    void connectMainTill();
    void readMainTill();
    void mainTillGone();
    void setLinkUp(bool up);
    // Main till.
    void acceptTerminal();
    void readTerminal(QTcpSocket* socket);
    void terminalGone(QTcpSocket* socket);
    void refuseTerminal(QTcpSocket* socket, const QString& what);
    Peer* peerOf(const QTcpSocket* socket) const;
    void writeTerminal(QTcpSocket* to, const QByteArray& message);
    void handOnNext();
    void answerTimedOut();
    void checkDeadlines();
    void answerBerr(const Pending& p);
    // Main till: the till ended; every sender still waiting for word of what
    // it handed on hears "berr".
    void answerUndone();
    // Order terminal: whether the own terminal has closed its end (what it
    // sent before is then handed on no more).
    bool posClosed();

    Config m_config;
    bool m_done = false;
    RefusalLog m_refusals;
    QTcpSocket m_pos;
    bool m_posAccepted = false;
    QByteArray m_posPending;
    QByteArray m_posChallenge;
    QByteArray m_posResponse;
    termmsg::FrameReader m_posReader;
    termmsg::LinkSession m_posSession;
    QTimer m_posHandshake;
    // Order terminal.
    QTcpSocket m_mainTill;
    termmsg::FrameReader m_mainTillReader;
    bool m_mainTillProving = false;
    QByteArray m_mainTillChallenge;
    QByteArray m_mainTillResponse;
    termmsg::LinkSession m_mainTillSession;
    int m_linkUp = -1; // unknown at first
    QTimer m_retry;
    QTimer m_mainTillHandshake;
    // Main till.
    QTcpServer m_server;
    QList<Peer*> m_peers;
    QList<Pending> m_queue;
    bool m_waiting = false;
    QPointer<QTcpSocket> m_answerTo; // cleared once the sender has its answer
    Pending m_handedOn;
    quint64 m_lastHandedOn = 0;
    QTimer m_answerTimer;
    QTimer m_deadlineTimer;
};

// The configuration of the terminal whose program folder holds the settings.
Companion::Config companionConfigFromSettings();

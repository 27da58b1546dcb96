#pragma once

#include "pos/terminalmessages.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

// The companion program of a networked terminal.  It connects to the link
// port of its own terminal and proves the link key there.
//
// Order terminal: links to the main till's companion (the address and port
// of the settings), proves the key there as well, forwards every message of
// its terminal as one frame and passes each reply back in a write of its
// own; "Coon" and "Noon" tell the terminal when that link comes and goes.
// A bill sent while there is no link is answered "berr" at once.
//
// Main till: listens for the companions of the order terminals (each must
// prove the key), queues their messages and hands them to its terminal one
// at a time; the terminal answers each one, and the answer goes back to the
// sender (the acknowledgement "done" stays here).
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
    };
    explicit Companion(Config config, QObject* parent = nullptr);
    // Starts; false with the reason on stderr.
    bool start();

signals:
    void finished(int code);

private:
    struct Peer {
        QPointer<QTcpSocket> socket;
        termmsg::FrameReader reader;
        QByteArray challenge; // main till: the challenge it must answer
        bool accepted = false;
    };
    struct Pending {
        QPointer<QTcpSocket> from;
        QByteArray message;
    };

    void readPos();
    void posGone();
    void writePos(const QByteArray& bytes);
    // Order terminal.
    void connectMainTill();
    void readMainTill();
    void mainTillGone();
    void setLinkUp(bool up);
    // Main till.
    void acceptTerminal();
    void readTerminal(QTcpSocket* socket);
    void handOnNext();
    void answerTimedOut();

    Config m_config;
    QTcpSocket m_pos;
    bool m_posAccepted = false;
    QByteArray m_posPending;
    // Order terminal.
    QTcpSocket m_mainTill;
    termmsg::FrameReader m_mainTillReader;
    bool m_mainTillProving = false;
    QByteArray m_mainTillPending;
    int m_linkUp = -1; // unknown at first
    QTimer m_retry;
    // Main till.
    QTcpServer m_server;
    QList<Peer*> m_peers;
    QList<Pending> m_queue;
    bool m_waiting = false;
    QPointer<QTcpSocket> m_answerTo;
    QByteArray m_pending; // the message handed on
    QTimer m_answerTimer;
};

// The configuration of the terminal whose program folder holds the settings.
Companion::Config companionConfigFromSettings();

#include "pos/terminallink.h"

#include "core/journal.h"
#include "core/programfolder.h"
#include "core/programstate.h"
#include "core/settings.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QNetworkDatagram>
#include <QNetworkInterface>

namespace {

QString programSetting(const char* key) {
    return readSetting(QStringLiteral("PROGRAMM"), QString::fromLatin1(key)).trimmed();
}

// The largest chunk a peer may leave before it has proved the key.
constexpr int kMaxPendingBytes = 256;

} // namespace

void logRefusedPeerInput(const QString& what, const QByteArray& bytes) {
    const QString shown = QString::fromLatin1(bytes.left(64).toHex());
    qWarning().noquote() << "Terminal-Verbindung:" << what << shown;
    writeJournal(QStringLiteral("Terminal-Verbindung: ") + what);
}

TerminalLink::Config TerminalLink::configFromSettings() {
    Config c;
    c.kassenId = intKassenID;
    c.kassenStatus = intKassenStatus;
    c.tcpPort = termmsg::linkPort(intKassenID);
    // The link listens on this machine only unless the settings name an address.
    const QString address = programSetting("LinkAddress");
    if (!address.isEmpty()) c.listenAddress = QHostAddress(address);
    c.discoveryPeer = QHostAddress(strTerminalIP.isEmpty() ? QStringLiteral("127.0.0.1") : strTerminalIP);
    c.key = readSetting(QStringLiteral("PROGRAMM"), QStringLiteral("LinkKey")).toUtf8();
    c.companionPath = QDir(programFolder()).absoluteFilePath(QStringLiteral("palvenor"));
    c.companionArguments = {QStringLiteral("--program-dir"), programFolder()};
    return c;
}

TerminalLink::TerminalLink(Config config, QObject* parent) : QObject(parent), m_config(std::move(config)) {
    connect(&m_server, &QTcpServer::newConnection, this, &TerminalLink::acceptPending);
    connect(&m_udp, &QUdpSocket::readyRead, this, &TerminalLink::readDiscovery);
}

TerminalLink::~TerminalLink() {
    close();
    endCompanion();
}

bool TerminalLink::listen() {
    if (m_server.isListening()) return true;
    if (!m_server.listen(m_config.listenAddress, m_config.tcpPort)) {
        m_error = QStringLiteral("Der Verbindungsport %1 kann nicht geöffnet werden: %2")
                      .arg(m_config.tcpPort)
                      .arg(m_server.errorString());
        return false;
    }
    return true;
}

bool TerminalLink::open() {
    m_error.clear();
    if (m_config.key.isEmpty()) {
        m_error = QStringLiteral("Kein Verbindungsschlüssel eingerichtet (PROGRAMM/LinkKey): "
                                 "ohne ihn nimmt diese Kasse keine Verbindung an.");
        return false;
    }
    m_udp.close();
    if (m_config.udpPort != 0 && !m_udp.bind(m_config.listenAddress, m_config.udpPort, QUdpSocket::ShareAddress))
        qWarning().noquote() << "Terminal-Verbindung: Suchport" << m_config.udpPort << m_udp.errorString();
    return listen();
}

void TerminalLink::close() {
    dropPeer(QString());
    m_server.close();
    m_udp.close();
}

TerminalLink::State TerminalLink::state() const {
    if (m_peer && m_accepted && m_peer->state() == QAbstractSocket::ConnectedState) return State::Connected;
    if (m_peer) return State::Other; // a peer still proving the key
    if (m_server.isListening()) return State::Listening;
    return m_config.key.isEmpty() ? State::Closed : State::Other;
}

void TerminalLink::acceptPending() {
    while (QTcpSocket* next = m_server.nextPendingConnection()) {
        // A new peer replaces the one before.
        dropPeer(QString());
        m_peer = next;
        m_accepted = false;
        m_pending.clear();
        connect(next, &QTcpSocket::readyRead, this, &TerminalLink::readPeer);
        connect(next, &QTcpSocket::disconnected, this, [this, next] {
            if (m_peer != next) return;
            const bool was = m_accepted;
            m_peer = nullptr;
            m_accepted = false;
            next->deleteLater();
            if (was) emit peerLost();
        });
        m_challenge = termmsg::newChallenge();
        m_authStarted.start();
        next->write(m_challenge);
        next->flush();
    }
}

void TerminalLink::dropPeer(const QString& why) {
    if (!m_peer) return;
    QTcpSocket* old = m_peer;
    const bool was = m_accepted;
    m_peer = nullptr;
    m_accepted = false;
    old->disconnect(this);
    old->abort();
    old->deleteLater();
    if (!why.isEmpty()) emit peerRefused(why);
    if (was) emit peerLost();
}

void TerminalLink::readPeer() {
    if (!m_peer) return;
    const QByteArray chunk = m_peer->readAll();
    if (m_accepted) {
        emit received(chunk);
        return;
    }
    m_pending += chunk;
    const int expected = int(termmsg::challengeResponse(m_challenge, m_config.key).size());
    if (m_pending.size() < expected && m_pending.size() <= kMaxPendingBytes) return;
    const QByteArray answer = m_pending.left(expected);
    const QByteArray rest = m_pending.mid(expected);
    m_pending.clear();
    if (!termmsg::checkResponse(m_challenge, answer, m_config.key)) {
        logRefusedPeerInput(QStringLiteral("Gegenstelle ohne gültigen Schlüssel abgewiesen"), answer);
        dropPeer(QStringLiteral("Die Gegenstelle hat den Verbindungsschlüssel nicht bewiesen."));
        return;
    }
    m_accepted = true;
    m_peer->write("LINK+");
    m_peer->flush();
    emit peerAccepted();
    if (!rest.isEmpty()) emit received(rest);
}

void TerminalLink::readDiscovery() {
    while (m_udp.hasPendingDatagrams()) {
        const QNetworkDatagram d = m_udp.receiveDatagram(512);
        QString local = m_udp.localAddress().toString();
        if (m_udp.localAddress().isNull() || m_udp.localAddress() == QHostAddress::AnyIPv4 ||
            m_udp.localAddress() == QHostAddress::Any)
            local = d.destinationAddress().toString();
        const auto answer = termmsg::discoveryAnswer(d.data(), local, m_config.tcpPort);
        if (!answer) {
            logRefusedPeerInput(QStringLiteral("unbekannte Suchanfrage verworfen"), d.data());
            continue;
        }
        // Answered to the terminal address of the settings, never to the sender.
        m_udp.writeDatagram(*answer, m_config.discoveryPeer, m_config.udpRemotePort);
    }
}

bool TerminalLink::sendRaw(const QByteArray& bytes) {
    if (!m_peer || !m_accepted || m_peer->state() != QAbstractSocket::ConnectedState) return false;
    const qint64 n = m_peer->write(bytes);
    m_peer->flush();
    return n == bytes.size();
}

bool TerminalLink::send(const QStringList& fields) {
    return sendRaw(termmsg::encode(fields));
}

bool TerminalLink::sendLeave() {
    return sendRaw(termmsg::leaveMessage(m_config.kassenId));
}

bool TerminalLink::companionRunning() const {
    return m_companion && m_companion->state() != QProcess::NotRunning;
}

qint64 TerminalLink::companionPid() const {
    return companionRunning() ? m_companion->processId() : 0;
}

bool TerminalLink::startCompanion() {
    if (companionRunning()) return false;
    const QFileInfo program(m_config.companionPath);
    if (!program.isAbsolute() || !program.isExecutable()) return false;
    if (m_companion) m_companion->deleteLater();
    m_companion = new QProcess(this);
    m_companion->setProgram(program.absoluteFilePath());
    m_companion->setArguments(m_config.companionArguments);
    m_companion->setProcessChannelMode(QProcess::ForwardedChannels);
    m_companion->start();
    m_companionStarted.start();
    return m_companion->waitForStarted(3000);
}

void TerminalLink::endCompanion() {
    if (!companionRunning()) return;
    // Only the copy this terminal started, by its id.
    m_companion->terminate();
    if (!m_companion->waitForFinished(2000)) {
        m_companion->kill();
        m_companion->waitForFinished(1000);
    }
}

TerminalLink::WatchResult TerminalLink::watch() {
    if (m_config.kassenStatus == 0) return WatchResult::Nothing;
    // A peer that does not prove the key in time makes room for another.
    if (m_peer && !m_accepted && m_authStarted.isValid() && m_authStarted.elapsed() > m_config.authTimeoutMs) {
        logRefusedPeerInput(QStringLiteral("Gegenstelle hat den Schlüssel nicht rechtzeitig bewiesen"), m_pending);
        dropPeer(QStringLiteral("Die Gegenstelle hat den Verbindungsschlüssel nicht rechtzeitig bewiesen."));
    }
    switch (state()) {
    case State::Connected:
        return WatchResult::Nothing;
    case State::Listening:
        if (m_config.kassenStatus == 1 && companionRunning() &&
            m_companionStarted.elapsed() > m_config.companionGraceMs) {
            endCompanion();
            return WatchResult::EndedCompanion;
        }
        // A copy that has ended is started again; never a second beside it.
        if (!companionRunning()) startCompanion();
        return WatchResult::Nothing;
    case State::Closed:
        return WatchResult::Nothing;
    case State::Other:
        break;
    }
    if (m_peer) return WatchResult::Nothing; // still proving the key
    // The port is not listening (an error): listen again, then the companion.
    listen();
    startCompanion();
    return WatchResult::LinkDown;
}

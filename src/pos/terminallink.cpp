/*
 * Runs the till's end of the link to its companion program: TCP for the messages, UDP for
 * discovery and a child process for the companion. A new connection becomes a candidate and gets a
 * challenge; a valid answer turns it into the linked peer, whose frames are opened by the session
 * and handed on as received(). open() has to come first, as the constructor only wires signals.
 * watch() is meant to be called repeatedly and acts on what state() reports. Refusals on the way
 * go through RefusalLog, which counts repeats per address before it writes.
 */
#include "pos/terminallink.h"

#include "core/journal.h"
#include "core/programfolder.h"
#include "core/programstate.h"
#include "core/settings.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QNetworkDatagram>
#include <QNetworkInterface>
#include <QTimer>

#include <algorithm>

namespace {

QString programSetting(const char* key) {
    return readSetting(QStringLiteral("PROGRAMM"), QString::fromLatin1(key)).trimmed();
}

} // namespace

// The journal gets only the description; the debug log also gets the first 64 bytes as hex, at
// most 128 digits, so control characters in the input cannot break up the line.
void logRefusedPeerInput(const QString& what, const QByteArray& bytes) {
    const QString shown = QString::fromLatin1(bytes.left(64).toHex());
    qWarning().noquote() << "Terminal-Verbindung:" << what << shown;
    writeJournal(QStringLiteral("Terminal-Verbindung: ") + what);
}

// A window of zero or less is raised to 1 ms. The timer is single-shot, so nothing runs while no
// input is refused; refused() starts it again.
RefusalLog::RefusalLog(Writer writer, int windowMs, QObject* parent)
    : QObject(parent), m_write(std::move(writer)), m_windowMs(qMax(1, windowMs)) {
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &RefusalLog::flush);
}

// Calls the writer when repeats are still uncounted, so whatever the writer uses must outlive this
// object.
RefusalLog::~RefusalLog() {
    flush();
}

void RefusalLog::refused(const QString& address, const QString& what) {
    // Started by the first refusal of a window and not restarted by later ones; otherwise a steady
    // stream would keep putting off the summary.
    if (!m_timer.isActive()) m_timer.start(m_windowMs);
    auto it = m_window.find(address);
    // The empty key collects the overflow. With eight addresses in the map, a ninth finds no
    // entry, is stored under the empty key and written as "weitere Absender"; a tenth finds that
    // entry and only raises its count. The map so holds nine entries at most.
    if (it == m_window.end() && m_window.size() >= kMaxAddresses) it = m_window.find(QString());
    if (it != m_window.end()) {
        ++it->more;
        return;
    }
    const QString key = m_window.size() >= kMaxAddresses ? QString() : address;
    m_window.insert(key, Entry{what, 0});
    m_write(QStringLiteral("%1 (%2)").arg(what, key.isEmpty() ? QStringLiteral("weitere Absender") : key));
}

// Runs from the timer, from the destructor or by a direct call, hence the stop. Clearing the map
// opens a new window, in which each address is written at once again.
void RefusalLog::flush() {
    m_timer.stop();
    for (auto it = m_window.cbegin(); it != m_window.cend(); ++it) {
        // The first refusal was already written by refused(), so an entry without repeats has
        // nothing to add.
        if (it->more == 0) continue;
        m_write(QStringLiteral("weitere abgewiesene Eingaben von %1: %2 in %3 s")
                    .arg(it.key().isEmpty() ? QStringLiteral("weiteren Absendern") : it.key())
                    .arg(it->more)
                    .arg((m_windowMs + 999) / 1000));
    }
    m_window.clear();
}

// Reads the global terminal number, status and peer address as they are now, so they must be
// loaded before this call; later changes do not reach the returned copy.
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

TerminalLink::TerminalLink(Config config, QObject* parent)
    : QObject(parent), m_config(std::move(config)),
      m_refusals(
          [](const QString& line) {
              qWarning().noquote() << "Terminal-Verbindung:" << line;
              writeJournal(QStringLiteral("Terminal-Verbindung: ") + line);
          },
          m_config.refusalLogWindowMs) {
    connect(&m_server, &QTcpServer::newConnection, this, &TerminalLink::acceptPending);
    connect(&m_udp, &QUdpSocket::readyRead, this, &TerminalLink::readDiscovery);
}

// close() queues peerLost when a peer was linked, but Qt discards calls queued for an object that
// is destroyed, so no handler sees it from here. Ending the companion can block for up to about
// three seconds.
TerminalLink::~TerminalLink() {
    close();
    endCompanion();
}

// Does nothing when already listening, so both open() and each tick of watch() can call it. A
// failure leaves its reason in m_error.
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
    // A bound socket cannot be bound again, so it is closed first; this lets open() be called
    // repeatedly.
    m_udp.close();
    // A failed bind is only logged: discovery is then missing, but the TCP link can still open.
    // Port 0 switches discovery off.
    if (m_config.udpPort != 0 && !m_udp.bind(m_config.listenAddress, m_config.udpPort, QUdpSocket::ShareAddress))
        qWarning().noquote() << "Terminal-Verbindung: Suchport" << m_config.udpPort << m_udp.errorString();
    return listen();
}

void TerminalLink::close() {
    // Ends even if a socket is already gone: its QPointer is then null, and
    // removeCandidate(nullptr) matches that entry and takes it out.
    while (!m_candidates.isEmpty())
        removeCandidate(m_candidates.first().socket);
    dropPeer();
    m_server.close();
    m_udp.close();
}

// The order of the tests matters, since the server goes on listening while a peer is connected.
// Without a listening server, a missing key means Closed, which watch() leaves alone, and an
// existing key means Other, which it tries to repair.
TerminalLink::State TerminalLink::state() const {
    if (m_peer && m_peer->state() == QAbstractSocket::ConnectedState) return State::Connected;
    if (m_server.isListening()) return State::Listening;
    return m_config.key.isEmpty() ? State::Closed : State::Other;
}

// One newConnection signal may stand for several waiting connections, so the queue is emptied.
// With four candidates waiting, a fifth pushes out the first in the list, which is the oldest
// because new ones are appended.
void TerminalLink::acceptPending() {
    while (QTcpSocket* next = m_server.nextPendingConnection()) {
        // The linked peer stays until a newcomer has proved the key; the
        // oldest of too many newcomers makes room.
        if (m_candidates.size() >= kMaxUnproven)
            refuseCandidate(
                m_candidates.first().socket,
                QStringLiteral("Gegenstelle hat den Schlüssel nicht bewiesen (zu viele Verbindungen)"),
                QStringLiteral("Zu viele Verbindungen ohne Verbindungsschlüssel."));
        Candidate c;
        c.socket = next;
        c.challenge = termmsg::newChallenge();
        m_candidates << c;
        connect(next, &QTcpSocket::readyRead, this, [this, next] { readCandidate(next); });
        connect(next, &QTcpSocket::disconnected, this, [this, next] { removeCandidate(next); });
        // The socket is the timer's context, so the timeout lapses when the socket is deleted. If
        // the peer has proved the key by then, it is no longer a candidate and refuseCandidate()
        // returns without effect.
        QTimer::singleShot(m_config.authTimeoutMs, next, [this, next] {
            refuseCandidate(
                next, QStringLiteral("Gegenstelle hat den Schlüssel nicht rechtzeitig bewiesen"),
                QStringLiteral("Die Gegenstelle hat den Verbindungsschlüssel nicht rechtzeitig bewiesen."));
        });
        next->write(c.challenge);
        next->flush();
    }
}

void TerminalLink::removeCandidate(QTcpSocket* socket) {
    for (int i = 0; i < m_candidates.size(); ++i) {
        if (m_candidates.at(i).socket != socket) continue;
        // The entry goes before the socket is touched. Disconnecting our handlers before abort()
        // keeps its disconnected signal from calling back in here, and deleteLater() is needed
        // because this may run inside one of the socket's own signals.
        m_candidates.removeAt(i);
        if (socket) {
            socket->disconnect(this);
            socket->abort();
            socket->deleteLater();
        }
        return;
    }
}

// The address is read before removeCandidate() aborts the socket, and peerRefused is emitted last,
// so its handlers find the candidate list already updated.
void TerminalLink::refuseCandidate(QTcpSocket* socket, const QString& what, const QString& why) {
    const bool isCandidate = std::any_of(m_candidates.cbegin(), m_candidates.cend(),
                                         [socket](const Candidate& c) { return c.socket == socket; });
    if (!socket || !isCandidate) return;
    m_refusals.refused(socket->peerAddress().toString(), what);
    removeCandidate(socket);
    emit peerRefused(why);
}

void TerminalLink::readCandidate(QTcpSocket* socket) {
    int at = -1;
    for (int i = 0; i < m_candidates.size() && at < 0; ++i)
        if (m_candidates.at(i).socket == socket) at = i;
    if (at < 0) return;
    Candidate& c = m_candidates[at];
    // TCP may deliver the answer in pieces, so they are gathered until kResponseBytes have come.
    c.pending += socket->readAll();
    if (c.pending.size() < termmsg::kResponseBytes) return;
    // Copied because c refers into m_candidates and dangles once the entry is removed below, while
    // the session still needs the challenge.
    const QByteArray challenge = c.challenge;
    const QByteArray answer = c.pending.left(termmsg::kResponseBytes);
    const QByteArray rest = c.pending.mid(termmsg::kResponseBytes);
    const QByteArray accept =
        termmsg::acceptResponse(termmsg::LinkKind::Pos, c.challenge, answer, m_config.key);
    // Nothing may come before this terminal has proved the key in turn.
    if (accept.isEmpty() || !rest.isEmpty()) {
        refuseCandidate(socket, QStringLiteral("Gegenstelle ohne gültigen Schlüssel abgewiesen"),
                        QStringLiteral("Die Gegenstelle hat den Verbindungsschlüssel nicht bewiesen."));
        return;
    }
    // Leaving the list and dropping the candidate handlers comes first; otherwise readyRead would
    // also reach readCandidate(), and a disconnect removeCandidate().
    m_candidates.removeAt(at);
    socket->disconnect(this);
    // Proven: it takes the place of the linked peer.
    dropPeer();
    m_peer = socket;
    // Reader and session start afresh, so half a frame left by the previous peer cannot mix with
    // the new one's bytes.
    m_peerReader = termmsg::FrameReader();
    m_peerSession = termmsg::LinkSession(termmsg::LinkKind::Pos, termmsg::LinkSession::Side::Listener,
                                         challenge, answer, m_config.key);
    connect(socket, &QTcpSocket::readyRead, this, &TerminalLink::readPeer);
    connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
        if (m_peer != socket) return;
        m_peer = nullptr;
        socket->disconnect(this);
        socket->deleteLater();
        later([this] { emit peerLost(); });
    });
    // The proof goes out unsealed and before peerAccepted, so anything a handler sends in response
    // follows it on the wire.
    socket->write(accept);
    socket->flush();
    emit peerAccepted();
}

// Clears m_peer before aborting, so state() and sendRaw() already see no peer. Without a peer it
// does nothing and no peerLost is queued.
void TerminalLink::dropPeer() {
    if (!m_peer) return;
    QTcpSocket* old = m_peer;
    m_peer = nullptr;
    old->disconnect(this);
    old->abort();
    old->deleteLater();
    later([this] { emit peerLost(); });
}

// Queued calls run in the order they were posted, which keeps messages ahead of the peerLost that
// follows them.
void TerminalLink::later(std::function<void()> what) {
    QMetaObject::invokeMethod(this, std::move(what), Qt::QueuedConnection);
}

void TerminalLink::readPeer() {
    const QPointer<QTcpSocket> peer = m_peer;
    if (!peer) return;
    bool ok = m_peerReader.add(peer->readAll());
    // One read may hold several frames: two and a half give two messages, and the half waits in
    // m_peerReader. Messages opened before a bad frame are already queued and are still delivered,
    // ahead of peerLost.
    while (ok && peer == m_peer) {
        const auto f = m_peerReader.next();
        if (!f) break;
        const auto message = m_peerSession.open(*f);
        if (!message) {
            ok = false;
            break;
        }
        // Handled once the socket's signal has returned: a handler may wait
        // (printing, a message box) while this socket ends and goes.
        later([this, m = *message] { emit received(m); });
    }
    // Whatever fails its check ends the link: the companion links afresh.
    if (!ok && peer && peer == m_peer) {
        m_refusals.refused(peer->peerAddress().toString(),
                           QStringLiteral("Nachricht der Gegenstelle mit ungültigem Siegel verworfen"));
        dropPeer();
    }
}

void TerminalLink::readDiscovery() {
    while (m_udp.hasPendingDatagrams()) {
        const QNetworkDatagram d = m_udp.receiveDatagram(512);
        QString local = m_udp.localAddress().toString();
        // Bound to all interfaces, the socket has no address of its own to name, so the answer
        // carries the address the request was sent to.
        if (m_udp.localAddress().isNull() || m_udp.localAddress() == QHostAddress::AnyIPv4 ||
            m_udp.localAddress() == QHostAddress::Any)
            local = d.destinationAddress().toString();
        const auto answer = termmsg::discoveryAnswer(d.data(), local, m_config.tcpPort);
        if (!answer) {
            m_refusals.refused(d.senderAddress().toString(),
                               QStringLiteral("unbekannte Suchanfrage verworfen"));
            continue;
        }
        // Answered to the terminal address of the settings, never to the sender.
        m_udp.writeDatagram(*answer, m_config.discoveryPeer, m_config.udpRemotePort);
    }
}

bool TerminalLink::sendRaw(const QByteArray& bytes) {
    if (!m_peer || m_peer->state() != QAbstractSocket::ConnectedState) return false;
    const QByteArray sealed = m_peerSession.seal(bytes);
    const qint64 n = m_peer->write(sealed);
    m_peer->flush();
    // True means the whole frame was taken over for sending, not that the peer has received it.
    return n == sealed.size();
}

quint64 TerminalLink::sendRequest(const QStringList& fields, const QByteArray& marks) {
    // The shift leaves room for 256 ids per millisecond: a clock of 1000 ms gives 256000, so the
    // first id is 256001. An id is used up even if sending fails.
    if (m_nextRequest == 0) m_nextRequest = quint64(QDateTime::currentMSecsSinceEpoch()) << 8;
    const quint64 id = ++m_nextRequest;
    return sendRaw(termmsg::requestMark(id) + marks + termmsg::encode(fields)) ? id : 0;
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

// Also returns false when a copy is already running. It blocks for up to three seconds until the
// process has started.
bool TerminalLink::startCompanion() {
    if (companionRunning()) return false;
    const QFileInfo program(m_config.companionPath);
    // An absolute path is required so that neither the working directory nor the search path
    // decides which program runs.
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

// Asks first and kills after two seconds. The QProcess object is kept; the next startCompanion()
// replaces it.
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
    switch (state()) {
    case State::Connected:
        return WatchResult::Nothing;
    case State::Listening:
        // On the main till, a companion that runs but has not connected within the grace time is
        // ended here, and the next tick that finds the port listening starts a new one. With 5000
        // ms, a tick at 6000 ms ends it. With any other status it is left running.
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
    // The port is not listening (an error): listen again, then the companion.
    listen();
    startCompanion();
    // Reports that the link was found down, even if listen() has just succeeded; the next tick
    // then sees Listening.
    return WatchResult::LinkDown;
}

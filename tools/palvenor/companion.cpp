#include "companion.h"

#include "core/portnumber.h"
#include "core/settings.h"

#include <QTextStream>

#include <cerrno>
#include <sys/socket.h>

namespace {

using termmsg::LinkKind;

void say(const QString& text) {
    QTextStream(stderr) << "palvenor: " << text << '\n';
}

bool isBill(const QByteArray& message) {
    return termmsg::isBillMessage(message);
}

// What an order terminal waits to hear of when the main till cannot be
// reached or ends before it has done it: a bill, a cancellation slip it
// asked the main till to print (a cancellation without one is done on the
// terminal already), a Saldo, talons, an interim bill.
bool wantsWord(const QByteArray& message) {
    const QByteArray m = termmsg::openEnvelope(message).message;
    const qsizetype end = m.indexOf(termmsg::kSeparator);
    const QByteArray type = end < 0 ? m : m.left(end);
    if (type == "4") return termmsg::decode(m).value(11) == QLatin1String("1");
    return type == "6" || type == "7" || type == "8" || type == "56";
}

// The answer to a request, under the request's id when it has one.
QByteArray answerTo(const QByteArray& request, const QByteArray& answer) {
    const auto id = termmsg::openEnvelope(request).request;
    return id ? termmsg::requestMark(*id) + answer : answer;
}

QString setting(const char* section, const char* key) {
    return readSetting(QString::fromLatin1(section), QString::fromLatin1(key)).trimmed();
}

} // namespace

Companion::Config companionConfigFromSettings() {
    Companion::Config c;
    c.kassenId = setting("GLOBAL", "KassenID").toInt();
    c.kassenStatus = setting("GLOBAL", "KassenStatus").toInt();
    c.key = readSetting(QStringLiteral("PROGRAMM"), QStringLiteral("LinkKey")).toUtf8();
    const QString own = setting("PROGRAMM", "LinkAddress");
    if (!own.isEmpty()) c.posAddress = c.listenAddress = QHostAddress(own);
    c.posPort = termmsg::linkPort(c.kassenId);
    const QString mainTill = setting("PROGRAMM", "TerminalIP");
    if (!mainTill.isEmpty()) c.mainTillAddress = QHostAddress(mainTill);
    // Not cut to 16 bits: a port beyond 65535 is none (0), never another one.
    c.mainTillPort = quint16(parsePortNumber(setting("PROGRAMM", "TerminalPort")).value_or(0));
    // The order terminals wait as long as this till's own setting says (the
    // same on every terminal of the restaurant).
    const int billWaitS =
        qBound(1, readSettingInt(QStringLiteral("PROGRAMM"), QStringLiteral("BillWaitSeconds"), 30), 3600);
    c.billDeadlineMs = termmsg::mainTillBillDeadlineMs(billWaitS * 1000);
    // How long the main till may take to answer a message before its sender
    // hears "berr" (a bill) and the next message is handed on.
    c.answerTimeoutMs =
        qBound(1, readSettingInt(QStringLiteral("PROGRAMM"), QStringLiteral("LinkAnswerSeconds"), 120),
               3600) *
        1000;
    return c;
}

Companion::Companion(Config config, QObject* parent)
    : QObject(parent), m_config(std::move(config)),
      m_refusals([](const QString& line) { say(line); }, m_config.refusalLogWindowMs) {
    connect(&m_pos, &QTcpSocket::readyRead, this, &Companion::readPos);
    connect(&m_pos, &QTcpSocket::disconnected, this, &Companion::posGone);
    connect(&m_pos, &QTcpSocket::errorOccurred, this, [this] {
        if (m_pos.state() != QAbstractSocket::ConnectedState) posGone();
    });
    m_posHandshake.setSingleShot(true);
    connect(&m_posHandshake, &QTimer::timeout, this, [this] {
        if (m_posAccepted || m_done) return;
        say(QStringLiteral("die Kasse hat den Schlüssel nicht rechtzeitig bewiesen"));
        m_done = true;
        emit finished(1);
    });
    m_retry.setSingleShot(true);
    connect(&m_retry, &QTimer::timeout, this, &Companion::connectMainTill);
    connect(&m_mainTill, &QTcpSocket::readyRead, this, &Companion::readMainTill);
    connect(&m_mainTill, &QTcpSocket::disconnected, this, &Companion::mainTillGone);
    connect(&m_mainTill, &QTcpSocket::errorOccurred, this, [this] {
        if (m_mainTill.state() != QAbstractSocket::ConnectedState) mainTillGone();
    });
    m_mainTillHandshake.setSingleShot(true);
    connect(&m_mainTillHandshake, &QTimer::timeout, this, [this] {
        if (!m_mainTillProving) return;
        m_refusals.refused(m_config.mainTillAddress.toString(),
                           QStringLiteral("die Hauptkasse hat den Schlüssel nicht rechtzeitig bewiesen"));
        mainTillGone();
    });
    m_answerTimer.setSingleShot(true);
    connect(&m_answerTimer, &QTimer::timeout, this, &Companion::answerTimedOut);
    m_deadlineTimer.setInterval(100);
    connect(&m_deadlineTimer, &QTimer::timeout, this, &Companion::handOnNext);
    connect(&m_server, &QTcpServer::newConnection, this, &Companion::acceptTerminal);
}

Companion::~Companion() {
    // Nothing may reach back into this object while its members go: the
    // sockets report their end while they are destroyed.
    m_done = true;
    m_pos.disconnect(this);
    m_mainTill.disconnect(this);
    m_server.disconnect(this);
    for (Peer* p : std::as_const(m_peers)) {
        if (p->socket) {
            p->socket->disconnect(this);
            delete p->socket.data();
        }
        delete p;
    }
    m_peers.clear();
    m_server.close();
    m_mainTill.abort();
    m_pos.abort();
}

bool Companion::start() {
    if (m_config.key.isEmpty()) {
        say(QStringLiteral("kein Verbindungsschlüssel (PROGRAMM/LinkKey) eingerichtet"));
        return false;
    }
    if (m_config.kassenStatus != 1 && m_config.kassenStatus != 2) {
        say(QStringLiteral("diese Kasse ist weder Hauptkasse noch Bestellterminal"));
        return false;
    }
    if (m_config.mainTillPort == 0) {
        say(QStringLiteral("kein Port der Hauptkasse (PROGRAMM/TerminalPort) eingerichtet"));
        return false;
    }
    if (m_config.kassenStatus == 1 && !m_server.listen(m_config.listenAddress, m_config.mainTillPort)) {
        say(QStringLiteral("Port %1 nicht verfügbar: %2")
                .arg(m_config.mainTillPort)
                .arg(m_server.errorString()));
        return false;
    }
    m_pos.connectToHost(m_config.posAddress, m_config.posPort);
    m_posHandshake.start(m_config.handshakeTimeoutMs);
    if (m_config.kassenStatus == 2) connectMainTill();
    return true;
}

int Companion::terminalCount(bool proven) const {
    int n = 0;
    for (const Peer* p : m_peers)
        if (p->accepted == proven) ++n;
    return n;
}

// --- The own terminal -----------------------------------------------------------------------

void Companion::writePos(const QByteArray& message) {
    if (!m_posAccepted || m_done) return;
    m_pos.write(m_posSession.seal(message));
    m_pos.flush();
}

// A frame of the terminal that fails its check: the link ends here (the
// terminal starts a fresh copy).
void Companion::posBroken(const QString& what) {
    if (m_done) return;
    m_refusals.refused(m_config.posAddress.toString(), what);
    m_done = true;
    m_pos.abort();
    emit finished(1);
}

bool Companion::posClosed() {
    const qintptr fd = m_pos.socketDescriptor();
    if (fd < 0) return m_pos.state() != QAbstractSocket::ConnectedState;
    char c = 0;
    const ssize_t n = ::recv(int(fd), &c, 1, MSG_PEEK | MSG_DONTWAIT);
    return n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR);
}

void Companion::posGone() {
    // Reported once, however the end shows (closed, then an error).
    if (m_done) return;
    // A main till that ended leaves undone what its terminals handed on:
    // each sender still waiting hears "berr" (its terminal prints the slip
    // itself or says what was not done), before the link goes with this copy.
    if (m_config.kassenStatus == 1) answerUndone();
    m_done = true;
    // Nothing this copy still holds for the main till goes on.
    m_mainTill.abort();
    // The terminal starts a fresh copy when it wants one.
    say(QStringLiteral("Verbindung zur Kasse beendet"));
    emit finished(0);
}

void Companion::readPos() {
    QByteArray chunk = m_pos.readAll();
    if (m_done) return;
    if (!m_posAccepted) {
        m_posPending += chunk;
        if (m_posChallenge.isEmpty()) {
            if (m_posPending.size() < termmsg::kChallengeBytes) return;
            m_posChallenge = m_posPending.left(termmsg::kChallengeBytes);
            m_posPending.remove(0, termmsg::kChallengeBytes);
            m_posResponse = termmsg::challengeResponse(LinkKind::Pos, m_posChallenge, m_config.key);
            if (m_posResponse.isEmpty()) {
                say(QStringLiteral("unerwartete Begrüßung der Kasse"));
                m_done = true;
                emit finished(1);
                return;
            }
            m_pos.write(m_posResponse);
            m_pos.flush();
        }
        if (m_posPending.size() < termmsg::kAcceptBytes) return;
        if (!termmsg::checkAccept(LinkKind::Pos, m_posChallenge, m_posResponse,
                                  m_posPending.left(termmsg::kAcceptBytes), m_config.key)) {
            say(QStringLiteral("die Kasse hat den Schlüssel nicht bewiesen"));
            m_done = true;
            emit finished(1);
            return;
        }
        chunk = m_posPending.mid(termmsg::kAcceptBytes);
        m_posPending.clear();
        m_posSession = termmsg::LinkSession(LinkKind::Pos, termmsg::LinkSession::Side::Connector,
                                            m_posChallenge, m_posResponse, m_config.key);
        m_posAccepted = true;
        m_posHandshake.stop();
        if (m_config.kassenStatus == 2 && m_linkUp >= 0) writePos(m_linkUp ? "Coon" : "Noon");
        if (m_config.kassenStatus == 1) handOnNext();
    }
    if (!m_posReader.add(chunk)) {
        posBroken(QStringLiteral("ungültige Daten der Kasse"));
        return;
    }
    // The terminal went while this copy was held (stopped, or the machine
    // busy): what it sent is handed on no more, nobody waits for its answer.
    if (m_config.kassenStatus == 2 && posClosed()) {
        say(QStringLiteral("die Kasse ist beendet: ihre letzten Nachrichten werden nicht weitergegeben"));
        posGone();
        return;
    }
    while (auto f = m_posReader.next()) {
        const auto message = m_posSession.open(*f);
        if (!message) {
            posBroken(QStringLiteral("Nachricht der Kasse mit ungültigem Siegel verworfen"));
            return;
        }
        posMessage(*message);
        if (m_done) return;
    }
}

void Companion::posMessage(const QByteArray& message) {
    if (m_config.kassenStatus == 2) {
        if (m_linkUp == 1) {
            m_mainTill.write(m_mainTillSession.seal(message));
            m_mainTill.flush();
        } else if (wantsWord(message)) {
            // Nothing was booked or printed.
            writePos(answerTo(message, termmsg::replyText(termmsg::Reply::Berr)));
        }
        return;
    }
    // Main till: the answer to the message handed on, under its number (its
    // own messages, 1, 2, 9, 38 and HIS, carry none and need nothing here).
    const termmsg::Envelope e = termmsg::openEnvelope(message);
    if (!e.handedOn) return;
    const QByteArray answer = termmsg::mainTillAnswer(e.message);
    if (answer.isEmpty()) return;
    if (!m_waiting || *e.handedOn != m_handedOn.handedOn) {
        // Its sender has had "berr" and the next message may be on its way:
        // this answer is nobody's.
        say(QStringLiteral("Antwort der Kasse auf die Nachricht %1 kam zu spät und wird verworfen (%2)")
                .arg(*e.handedOn)
                .arg(QString::fromLatin1(answer)));
        return;
    }
    m_answerTimer.stop();
    m_waiting = false;
    // A sender told "berr" at the deadline has had its answer.
    if (answer != "done") writeTerminal(m_answerTo, answerTo(m_handedOn.message, answer));
    m_answerTo = nullptr;
    handOnNext();
}

// --- Order terminal: the link to the main till -------------------------------------------------

void Companion::setLinkUp(bool up) {
    if (m_linkUp == int(up)) return;
    m_linkUp = up ? 1 : 0;
    writePos(up ? "Coon" : "Noon");
}

void Companion::connectMainTill() {
    if (m_done || m_mainTill.state() != QAbstractSocket::UnconnectedState) return;
    m_mainTillReader = termmsg::FrameReader();
    m_mainTillProving = true;
    m_mainTillChallenge.clear();
    m_mainTillResponse.clear();
    m_mainTillSession = termmsg::LinkSession();
    m_mainTill.connectToHost(m_config.mainTillAddress, m_config.mainTillPort);
    m_mainTillHandshake.start(m_config.handshakeTimeoutMs);
}

void Companion::mainTillGone() {
    m_mainTillHandshake.stop();
    m_mainTillProving = false;
    m_mainTill.abort();
    setLinkUp(false);
    if (!m_done && !m_retry.isActive()) m_retry.start(m_config.retryMs);
}

void Companion::readMainTill() {
    if (!m_mainTillReader.add(m_mainTill.readAll())) {
        m_refusals.refused(m_config.mainTillAddress.toString(),
                           QStringLiteral("ungültige Daten der Hauptkasse"));
        mainTillGone();
        return;
    }
    while (auto f = m_mainTillReader.next()) {
        if (m_mainTillProving) {
            // First its challenge, then its proof: nothing passes before the
            // main till has proved the key as well.
            if (m_mainTillChallenge.isEmpty()) {
                m_mainTillResponse = termmsg::challengeResponse(LinkKind::Companions, *f, m_config.key);
                if (m_mainTillResponse.isEmpty()) {
                    m_refusals.refused(m_config.mainTillAddress.toString(),
                                       QStringLiteral("unerwartete Begrüßung der Hauptkasse"));
                    mainTillGone();
                    return;
                }
                m_mainTillChallenge = *f;
                m_mainTill.write(termmsg::frame(m_mainTillResponse));
                m_mainTill.flush();
                continue;
            }
            if (!termmsg::checkAccept(LinkKind::Companions, m_mainTillChallenge, m_mainTillResponse, *f,
                                      m_config.key)) {
                m_refusals.refused(m_config.mainTillAddress.toString(),
                                   QStringLiteral("Hauptkasse ohne gültigen Schlüssel abgewiesen"));
                mainTillGone();
                return;
            }
            m_mainTillSession =
                termmsg::LinkSession(LinkKind::Companions, termmsg::LinkSession::Side::Connector,
                                     m_mainTillChallenge, m_mainTillResponse, m_config.key);
            m_mainTillProving = false;
            m_mainTillHandshake.stop();
            setLinkUp(true);
            continue;
        }
        const auto reply = m_mainTillSession.open(*f);
        if (!reply) {
            m_refusals.refused(m_config.mainTillAddress.toString(),
                               QStringLiteral("Nachricht der Hauptkasse mit ungültigem Siegel verworfen"));
            mainTillGone();
            return;
        }
        writePos(*reply); // one reply per frame
    }
}

// --- Main till: the order terminals --------------------------------------------------------------

void Companion::acceptTerminal() {
    while (QTcpSocket* s = m_server.nextPendingConnection()) {
        if (terminalCount(false) >= m_config.maxUnproven) {
            QTcpSocket* oldest = nullptr;
            for (const Peer* p : std::as_const(m_peers))
                if (!p->accepted && !oldest) oldest = p->socket;
            refuseTerminal(oldest, QStringLiteral("zu viele Verbindungen ohne Schlüssel"));
        }
        auto* peer = new Peer;
        peer->socket = s;
        peer->challenge = termmsg::newChallenge();
        m_peers << peer;
        connect(s, &QTcpSocket::readyRead, this, [this, s] { readTerminal(s); });
        connect(s, &QTcpSocket::disconnected, this, [this, s] { terminalGone(s); });
        QTimer::singleShot(m_config.handshakeTimeoutMs, s, [this, s] {
            bool proving = false;
            for (const Peer* p : std::as_const(m_peers))
                if (p->socket == s && !p->accepted) proving = true;
            if (proving)
                refuseTerminal(
                    s, QStringLiteral("Bestellterminal hat den Schlüssel nicht rechtzeitig bewiesen"));
        });
        s->write(termmsg::frame(peer->challenge));
        s->flush();
    }
}

void Companion::terminalGone(QTcpSocket* socket) {
    for (int i = 0; i < m_peers.size(); ++i)
        if (m_peers[i]->socket == socket) delete m_peers.takeAt(i--);
    // Nobody waits for what that terminal had queued.
    for (int i = 0; i < m_queue.size(); ++i)
        if (m_queue[i].from == socket || !m_queue[i].from) m_queue.removeAt(i--);
    if (socket) {
        socket->disconnect(this);
        socket->deleteLater();
    }
}

void Companion::refuseTerminal(QTcpSocket* socket, const QString& what) {
    if (!socket) return;
    m_refusals.refused(socket->peerAddress().toString(), what);
    terminalGone(socket);
    socket->abort();
}

Companion::Peer* Companion::peerOf(const QTcpSocket* socket) const {
    for (Peer* p : m_peers)
        if (socket && p->socket == socket) return p;
    return nullptr;
}

void Companion::writeTerminal(QTcpSocket* to, const QByteArray& message) {
    Peer* peer = peerOf(to);
    if (!peer || !peer->accepted) return;
    to->write(peer->session.seal(message));
    to->flush();
}

void Companion::readTerminal(QTcpSocket* socket) {
    Peer* peer = peerOf(socket);
    if (!peer) return;
    if (!peer->reader.add(socket->readAll())) {
        refuseTerminal(socket, QStringLiteral("ungültige Daten eines Bestellterminals"));
        return;
    }
    while (auto f = peer->reader.next()) {
        if (!peer->accepted) {
            const QByteArray accept =
                termmsg::acceptResponse(LinkKind::Companions, peer->challenge, *f, m_config.key);
            if (accept.isEmpty()) {
                refuseTerminal(socket, QStringLiteral("Bestellterminal ohne gültigen Schlüssel abgewiesen"));
                return;
            }
            peer->accepted = true;
            peer->session = termmsg::LinkSession(LinkKind::Companions, termmsg::LinkSession::Side::Listener,
                                                 peer->challenge, *f, m_config.key);
            socket->write(termmsg::frame(accept));
            socket->flush();
            continue;
        }
        const auto message = peer->session.open(*f);
        if (!message) {
            // Whatever that connection queued goes with it.
            refuseTerminal(
                socket, QStringLiteral("Nachricht eines Bestellterminals mit ungültigem Siegel verworfen"));
            handOnNext();
            return;
        }
        Pending p{socket, *message, 0, 0};
        if (m_done) {
            // The till has ended: nothing more is handed on.
            if (wantsWord(*message)) answerBerr(p);
            continue;
        }
        if (isBill(*message)) p.due = termmsg::monotonicMs() + m_config.billDeadlineMs;
        m_queue.append(p);
    }
    handOnNext();
}

void Companion::answerBerr(const Pending& p) {
    writeTerminal(p.from, answerTo(p.message, termmsg::replyText(termmsg::Reply::Berr)));
}

void Companion::handOnNext() {
    checkDeadlines();
    while (!m_waiting && m_posAccepted && !m_queue.isEmpty()) {
        Pending next = m_queue.takeFirst();
        if (!next.from) continue;
        next.handedOn = ++m_lastHandedOn;
        m_waiting = true;
        m_answerTo = next.from;
        m_handedOn = next;
        // A bill carries its deadline: past it, the till books nothing.
        termmsg::Envelope e = termmsg::openEnvelope(next.message);
        e.handedOn = next.handedOn;
        if (next.due != 0) e.due = next.due;
        writePos(termmsg::sealEnvelope(e));
        m_answerTimer.start(m_config.answerTimeoutMs);
    }
    if (!m_waiting && m_queue.isEmpty())
        m_deadlineTimer.stop();
    else if (!m_deadlineTimer.isActive())
        m_deadlineTimer.start();
}

// Bills whose deadline has passed are answered "berr" now, whether they
// still wait here or the till has them (its late answer then goes nowhere).
void Companion::checkDeadlines() {
    const qint64 now = termmsg::monotonicMs();
    for (int i = 0; i < m_queue.size(); ++i) {
        if (m_queue[i].due == 0 || m_queue[i].due > now) continue;
        say(QStringLiteral("Rechnung nicht rechtzeitig an die Kasse übergeben"));
        answerBerr(m_queue.takeAt(i--));
    }
    if (m_waiting && m_answerTo && m_handedOn.due != 0 && m_handedOn.due <= now) {
        say(QStringLiteral("die Kasse hat die Rechnung nicht rechtzeitig gebucht"));
        answerBerr(m_handedOn);
        m_answerTo = nullptr;
    }
}

void Companion::answerUndone() {
    QList<Pending> undone;
    if (m_waiting && m_answerTo) undone << m_handedOn;
    undone << m_queue;
    m_queue.clear();
    m_waiting = false;
    m_answerTo = nullptr;
    for (const Pending& p : std::as_const(undone)) {
        if (!p.from || !wantsWord(p.message)) continue;
        say(QStringLiteral("die Kasse ist beendet: eine Nachricht wird mit \"berr\" beantwortet"));
        answerBerr(p);
    }
    // The answers go out before the program ends.
    for (const Peer* peer : std::as_const(m_peers))
        if (peer->socket && peer->socket->bytesToWrite() > 0) peer->socket->waitForBytesWritten(1000);
}

void Companion::answerTimedOut() {
    say(QStringLiteral("die Kasse hat nicht geantwortet"));
    m_waiting = false;
    if (m_answerTo && isBill(m_handedOn.message)) answerBerr(m_handedOn);
    m_answerTo = nullptr;
    handOnNext();
}

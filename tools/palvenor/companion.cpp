#include "companion.h"

#include "core/settings.h"

#include <QTextStream>

namespace {

const QByteArray kAccepted = QByteArrayLiteral("LINK+");

void say(const QString& text) {
    QTextStream(stderr) << "palvenor: " << text << '\n';
}

bool isBill(const QByteArray& message) {
    return message.startsWith(QByteArray("6") + termmsg::kSeparator);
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
    c.mainTillPort = quint16(setting("PROGRAMM", "TerminalPort").toUInt());
    return c;
}

Companion::Companion(Config config, QObject* parent) : QObject(parent), m_config(std::move(config)) {
    connect(&m_pos, &QTcpSocket::readyRead, this, &Companion::readPos);
    connect(&m_pos, &QTcpSocket::disconnected, this, &Companion::posGone);
    connect(&m_pos, &QTcpSocket::errorOccurred, this, [this] {
        if (m_pos.state() != QAbstractSocket::ConnectedState) posGone();
    });
    m_retry.setSingleShot(true);
    m_retry.setInterval(1000);
    connect(&m_retry, &QTimer::timeout, this, &Companion::connectMainTill);
    connect(&m_mainTill, &QTcpSocket::readyRead, this, &Companion::readMainTill);
    connect(&m_mainTill, &QTcpSocket::disconnected, this, &Companion::mainTillGone);
    connect(&m_mainTill, &QTcpSocket::errorOccurred, this, [this] {
        if (m_mainTill.state() != QAbstractSocket::ConnectedState) mainTillGone();
    });
    m_answerTimer.setSingleShot(true);
    connect(&m_answerTimer, &QTimer::timeout, this, &Companion::answerTimedOut);
    connect(&m_server, &QTcpServer::newConnection, this, &Companion::acceptTerminal);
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
        say(QStringLiteral("Port %1 nicht verfügbar: %2").arg(m_config.mainTillPort).arg(m_server.errorString()));
        return false;
    }
    m_pos.connectToHost(m_config.posAddress, m_config.posPort);
    if (m_config.kassenStatus == 2) connectMainTill();
    return true;
}

// --- The own terminal -----------------------------------------------------------------------

void Companion::writePos(const QByteArray& bytes) {
    if (!m_posAccepted) return;
    m_pos.write(bytes);
    m_pos.flush();
}

void Companion::posGone() {
    // The terminal starts a fresh copy when it wants one.
    say(QStringLiteral("Verbindung zur Kasse beendet"));
    emit finished(0);
}

void Companion::readPos() {
    QByteArray chunk = m_pos.readAll();
    if (!m_posAccepted) {
        m_posPending += chunk;
        const int challengeSize = 5 + 32;
        if (m_posPending.size() < challengeSize) return;
        if (!m_posPending.startsWith("LINK?")) {
            say(QStringLiteral("unerwartete Begrüßung der Kasse"));
            emit finished(1);
            return;
        }
        const QByteArray challenge = m_posPending.left(challengeSize);
        if (!m_posPending.mid(challengeSize).startsWith(kAccepted)) {
            if (m_posPending.size() == challengeSize) {
                m_pos.write(termmsg::challengeResponse(challenge, m_config.key));
                m_pos.flush();
            }
            if (m_posPending.size() < challengeSize + kAccepted.size()) return;
            say(QStringLiteral("die Kasse hat den Schlüssel nicht angenommen"));
            emit finished(1);
            return;
        }
        chunk = m_posPending.mid(challengeSize + kAccepted.size());
        m_posPending.clear();
        m_posAccepted = true;
        if (m_config.kassenStatus == 2 && m_linkUp >= 0) writePos(m_linkUp ? "Coon" : "Noon");
        if (m_config.kassenStatus == 1) handOnNext();
        if (chunk.isEmpty()) return;
    }
    if (m_config.kassenStatus == 2) {
        if (m_linkUp == 1) {
            m_mainTill.write(termmsg::frame(chunk));
            m_mainTill.flush();
        } else if (isBill(chunk)) {
            writePos(termmsg::replyText(termmsg::Reply::Berr)); // nothing was booked
        }
        return;
    }
    // Main till: the answer to the message handed on (its own messages, 1,
    // 2, 9, 38 and HIS, need nothing here).
    const QByteArray answer = termmsg::mainTillAnswer(chunk);
    if (answer.isEmpty() || !m_waiting) return;
    m_answerTimer.stop();
    m_waiting = false;
    if (answer != "done" && m_answerTo) {
        m_answerTo->write(termmsg::frame(answer));
        m_answerTo->flush();
    }
    handOnNext();
}

// --- Order terminal: the link to the main till -------------------------------------------------

void Companion::setLinkUp(bool up) {
    if (m_linkUp == int(up)) return;
    m_linkUp = up ? 1 : 0;
    writePos(up ? "Coon" : "Noon");
}

void Companion::connectMainTill() {
    if (m_mainTill.state() != QAbstractSocket::UnconnectedState) return;
    m_mainTillReader = termmsg::FrameReader();
    m_mainTillProving = true;
    m_mainTill.connectToHost(m_config.mainTillAddress, m_config.mainTillPort);
}

void Companion::mainTillGone() {
    m_mainTill.abort();
    setLinkUp(false);
    if (!m_retry.isActive()) m_retry.start();
}

void Companion::readMainTill() {
    if (!m_mainTillReader.add(m_mainTill.readAll())) {
        say(QStringLiteral("ungültige Daten der Hauptkasse"));
        mainTillGone();
        return;
    }
    while (auto f = m_mainTillReader.next()) {
        if (m_mainTillProving) {
            if (f->startsWith("LINK?")) {
                m_mainTill.write(termmsg::frame(termmsg::challengeResponse(*f, m_config.key)));
                m_mainTill.flush();
            } else if (*f == kAccepted) {
                m_mainTillProving = false;
                setLinkUp(true);
            }
            continue;
        }
        writePos(*f); // one reply per write
    }
}

// --- Main till: the order terminals --------------------------------------------------------------

void Companion::acceptTerminal() {
    while (QTcpSocket* s = m_server.nextPendingConnection()) {
        auto* peer = new Peer;
        peer->socket = s;
        peer->challenge = termmsg::newChallenge();
        m_peers << peer;
        connect(s, &QTcpSocket::readyRead, this, [this, s] { readTerminal(s); });
        connect(s, &QTcpSocket::disconnected, this, [this, s] {
            for (int i = 0; i < m_peers.size(); ++i)
                if (m_peers[i]->socket == s) delete m_peers.takeAt(i--);
            // Nobody waits for what that terminal had queued.
            for (int i = 0; i < m_queue.size(); ++i)
                if (m_queue[i].from == s || !m_queue[i].from) m_queue.removeAt(i--);
            s->deleteLater();
        });
        s->write(termmsg::frame(peer->challenge));
        s->flush();
    }
}

void Companion::readTerminal(QTcpSocket* socket) {
    Peer* peer = nullptr;
    for (Peer* p : std::as_const(m_peers))
        if (p->socket == socket) peer = p;
    if (!peer) return;
    if (!peer->reader.add(socket->readAll())) {
        say(QStringLiteral("ungültige Daten eines Bestellterminals"));
        socket->abort();
        return;
    }
    while (auto f = peer->reader.next()) {
        if (!peer->accepted) {
            if (!termmsg::checkResponse(peer->challenge, *f, m_config.key)) {
                say(QStringLiteral("Bestellterminal ohne gültigen Schlüssel abgewiesen"));
                socket->abort();
                return;
            }
            peer->accepted = true;
            socket->write(termmsg::frame(kAccepted));
            socket->flush();
            continue;
        }
        m_queue.append({socket, *f});
    }
    handOnNext();
}

void Companion::handOnNext() {
    if (m_waiting || !m_posAccepted) return;
    while (!m_queue.isEmpty()) {
        const Pending next = m_queue.takeFirst();
        if (!next.from) continue;
        m_waiting = true;
        m_answerTo = next.from;
        m_pending = next.message;
        m_pos.write(next.message);
        m_pos.flush();
        m_answerTimer.start(m_config.answerTimeoutMs);
        return;
    }
}

void Companion::answerTimedOut() {
    say(QStringLiteral("die Kasse hat nicht geantwortet"));
    m_waiting = false;
    if (isBill(m_pending) && m_answerTo) {
        m_answerTo->write(termmsg::frame(termmsg::replyText(termmsg::Reply::Berr)));
        m_answerTo->flush();
    }
    handOnNext();
}

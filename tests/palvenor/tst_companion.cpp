#include "companion.h"
#include "pos/terminallink.h"
#include "pos/terminalmessages.h"
#include "testsupport.h"

#include "core/programfolder.h"
#include "core/settings.h"

#include <QProcess>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

#include <algorithm>
#include <memory>

// The companion program in both roles against the real link of its
// terminal: the main till and the terminal prove the key to each other, a
// fake main till or a stranger gets nothing, a relay in the middle can
// neither speak on its own nor change or replay what it passes on, a bill
// the main till answers too late is answered "berr" and never "bnok", and a
// companion starts, links and stops again and again without touching freed
// memory.

namespace {

using termmsg::LinkKind;

const QByteArray kKey = "Schlüssel der Probe";

quint16 freePort() {
    QTcpServer s;
    s.listen(QHostAddress::LocalHost, 0);
    return s.serverPort();
}

bool waitUntil(const std::function<bool()>& done, int ms = 5000) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms)
        QTest::qWait(10);
    return done();
}

// A bill as the companions see it: message 6 (the main till reads the rest).
QByteArray billMessage() {
    return termmsg::encode({"6",       "12,13", "5", "281", "-1", "Bar", "",  "2", "0", "",  "0",
                            "Tisch 5", "0",     "5", "1",   "",   "2",   "0", "1", "2", "2", "1"});
}

// A main till's answer to what its companion handed on (`handedOn`): under
// the number the companion gave it.
QByteArray answerTo(const QByteArray& handedOn, const QByteArray& answer) {
    const auto n = termmsg::openEnvelope(handedOn).handedOn;
    return n ? termmsg::handOnMark(*n) + answer : answer;
}

// What was handed on without the marks in front.
QByteArray bare(const QByteArray& chunk) {
    return termmsg::openEnvelope(chunk).message;
}

// The POS end of a terminal: the real link, with what reached it.
struct Pos {
    std::unique_ptr<TerminalLink> link;
    QList<QByteArray> got;
    Pos(int kassenStatus, quint16 port) {
        TerminalLink::Config c;
        c.kassenId = kassenStatus == 1 ? 1 : 2;
        c.kassenStatus = kassenStatus;
        c.tcpPort = port;
        c.udpPort = 0;
        c.key = kKey;
        c.authTimeoutMs = 2000;
        link = std::make_unique<TerminalLink>(c);
        QObject::connect(link.get(), &TerminalLink::received,
                         [this](const QByteArray& chunk) { got << chunk; });
    }
    bool saw(const QByteArray& start) const {
        return std::any_of(got.cbegin(), got.cend(),
                           [&start](const QByteArray& c) { return c.startsWith(start); });
    }
};

Companion::Config companionConfig(int kassenStatus, quint16 posPort, quint16 tillPort) {
    Companion::Config c;
    c.kassenId = kassenStatus == 1 ? 1 : 2;
    c.kassenStatus = kassenStatus;
    c.key = kKey;
    c.posPort = posPort;
    c.mainTillPort = tillPort;
    c.handshakeTimeoutMs = 500;
    c.retryMs = 100;
    c.maxUnproven = 3;
    return c;
}

// A peer on the link between companions, speaking frames: plain ones for
// the key check, sealed ones once `session` is open.
struct FramePeer {
    std::unique_ptr<QTcpSocket> socket = std::make_unique<QTcpSocket>();
    termmsg::FrameReader reader;
    termmsg::LinkSession session;
    QList<QByteArray> frames;
    QList<QByteArray> read(int ms = 0) {
        if (ms > 0) QTest::qWait(ms);
        reader.add(socket->readAll());
        while (auto f = reader.next())
            frames << (session.isOpen() ? session.open(*f).value_or("<broken>") : *f);
        return frames;
    }
    std::optional<QByteArray> next(int ms = 3000) {
        waitUntil([this] { return !read().isEmpty(); }, ms);
        if (frames.isEmpty()) return std::nullopt;
        return frames.takeFirst();
    }
    void send(const QByteArray& payload) {
        socket->write(session.isOpen() ? session.seal(payload) : termmsg::frame(payload));
        socket->flush();
    }
};

// An order terminal's companion as a test drives it: connects to the main
// till's and answers its challenge (with `key`, as `kind`).
bool linkAsOrderTerminal(FramePeer& p, quint16 port, const QByteArray& key = kKey,
                         LinkKind kind = LinkKind::Companions) {
    p.socket->connectToHost(QHostAddress::LocalHost, port);
    if (!p.socket->waitForConnected(3000)) return false;
    const auto challenge = p.next();
    if (!challenge) return false;
    const QByteArray response = termmsg::challengeResponse(kind, *challenge, key);
    p.send(response);
    const auto accept = p.next(1000);
    if (!accept || !termmsg::checkAccept(LinkKind::Companions, *challenge, response, *accept, kKey))
        return false;
    p.session = termmsg::LinkSession(LinkKind::Companions, termmsg::LinkSession::Side::Connector, *challenge,
                                     response, kKey);
    return true;
}

} // namespace

class TestCompanion : public QObject {
    Q_OBJECT
private slots:
    void fakeMainTill_data();
    void fakeMainTill();
    void strangersAtMainTill();
    void relayInTheMiddle_data();
    void relayInTheMiddle();
    void posProvesKey_data();
    void posProvesKey();
    void lateBill_data();
    void lateBill();
    void answerAfterTimeOut();
    void degreeSignInEveryField_data();
    void degreeSignInEveryField();
    void nothingAfterItsTerminalWent();
    void mainTillEndsWithWorkHandedOn();
    void startLinkStop_data();
    void startLinkStop();
    void programStartLinkStop();
    void mainTillPortFromSettings_data();
    void mainTillPortFromSettings();
};

// The main till's port as stored: any TCP port, and nothing (0, the
// companion refuses to start) for what is none, never a port cut to 16 bits.
void TestCompanion::mainTillPortFromSettings_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("port");
    QTest::newRow("above 32767") << "40000" << 40000;
    QTest::newRow("highest") << "65535" << 65535;
    QTest::newRow("beyond the TCP ports") << "70000" << 0;
    QTest::newRow("no number") << "x1" << 0;
}

void TestCompanion::mainTillPortFromSettings() {
    QFETCH(QString, stored);
    QFETCH(int, port);
    TempProgramFolder folder;
    QVERIFY(QDir(folder.path()).mkpath("data"));
    setProgramFolder(folder.path());
    loadSettingsFile();
    setSetting("PROGRAMM", "TerminalPort", stored);
    QCOMPARE(int(companionConfigFromSettings().mainTillPort), port);
}

void TestCompanion::fakeMainTill_data() {
    QTest::addColumn<QString>("mainTill");
    QTest::addColumn<bool>("linked");
    QTest::newRow("holds the key") << "key" << true;
    QTest::newRow("bare LINK+") << "bare" << false;
    QTest::newRow("proof with another key") << "wrong key" << false;
    QTest::newRow("terminal's own proof sent back") << "reflected" << false;
    QTest::newRow("no challenge") << "silent" << false;
}

// An order terminal links only to a main till that proves the key: a fake
// one receives none of its messages, and what it sends never reaches the
// terminal, so its "bnok" cannot clear an order.
void TestCompanion::fakeMainTill() {
    QFETCH(QString, mainTill);
    QFETCH(bool, linked);
    QTcpServer fake;
    QVERIFY(fake.listen(QHostAddress::LocalHost, 0));
    QList<QByteArray> received; // what the fake got after the key check
    std::vector<std::unique_ptr<FramePeer>> conns;
    connect(&fake, &QTcpServer::newConnection, this, [&] {
        while (QTcpSocket* s = fake.nextPendingConnection()) {
            auto p = std::make_unique<FramePeer>();
            p->socket.reset(s);
            s->setParent(nullptr);
            FramePeer* peer = p.get();
            conns.push_back(std::move(p));
            if (mainTill == "silent") continue;
            const QByteArray challenge = termmsg::newChallenge();
            peer->send(challenge);
            connect(s, &QTcpSocket::readyRead, this, [&, peer, challenge] {
                for (const QByteArray& f : peer->read()) {
                    if (!f.startsWith("LINK!")) {
                        received << f;
                        continue;
                    }
                    QByteArray accept;
                    if (mainTill == "key")
                        accept = termmsg::acceptResponse(LinkKind::Companions, challenge, f, kKey);
                    if (mainTill == "bare") accept = "LINK+";
                    if (mainTill == "wrong key")
                        accept = termmsg::acceptResponse(LinkKind::Companions, challenge,
                                                         termmsg::challengeResponse(LinkKind::Companions,
                                                                                    challenge, "falsch",
                                                                                    f.mid(5, 32)),
                                                         "falsch");
                    if (mainTill == "reflected") accept = "LINK+" + f.mid(37);
                    peer->send(accept);
                    if (mainTill == "key")
                        peer->session = termmsg::LinkSession(
                            LinkKind::Companions, termmsg::LinkSession::Side::Listener, challenge, f, kKey);
                    peer->send("bnok");
                }
                peer->frames.clear();
            });
        }
    });
    const quint16 posPort = freePort();
    Pos pos(2, posPort);
    QVERIFY2(pos.link->open(), qPrintable(pos.link->error()));
    Companion companion(companionConfig(2, posPort, fake.serverPort()));
    QVERIFY(companion.start());
    QVERIFY(waitUntil([&] { return pos.link->isPeerAccepted(); }));
    if (linked) {
        QVERIFY(waitUntil([&] { return pos.saw("Coon"); }));
        QVERIFY(pos.link->send(termmsg::saldo(5, "281", "Tisch 5", 2)));
        QVERIFY(waitUntil([&] { return !received.isEmpty(); }));
        QCOMPARE(bare(received.first()), termmsg::encode(termmsg::saldo(5, "281", "Tisch 5", 2)));
        return;
    }
    QVERIFY(waitUntil([&] { return pos.saw("Noon"); }));
    // A bill without a proven main till is refused at once, and nothing of
    // it leaves this machine.
    QVERIFY(pos.link->sendRaw(billMessage()));
    QVERIFY(waitUntil([&] { return pos.saw("berr"); }));
    QTest::qWait(800); // several tries of the companion
    QVERIFY(conns.size() >= 2);
    QCOMPARE(received, QList<QByteArray>());
    QVERIFY(!pos.saw("Coon"));
    QVERIFY(!pos.saw("bnok"));
}

// Strangers at the main till's companion: they are few at a time, closed
// when their time to prove the key is over, and the linked order terminal
// goes on being served meanwhile.
void TestCompanion::strangersAtMainTill() {
    const quint16 posPort = freePort();
    const quint16 tillPort = freePort();
    Pos pos(1, posPort);
    QVERIFY2(pos.link->open(), qPrintable(pos.link->error()));
    Companion::Config c = companionConfig(1, posPort, tillPort);
    Companion companion(c);
    QVERIFY(companion.start());
    QVERIFY(waitUntil([&] { return pos.link->isPeerAccepted(); }));
    FramePeer terminal;
    QVERIFY(linkAsOrderTerminal(terminal, tillPort));

    std::vector<std::unique_ptr<FramePeer>> strangers;
    for (int i = 0; i < c.maxUnproven + 3; ++i) {
        strangers.push_back(std::make_unique<FramePeer>());
        strangers.back()->socket->connectToHost(QHostAddress::LocalHost, tillPort);
        QVERIFY(strangers.back()->socket->waitForConnected(3000));
        QTest::qWait(20);
        QVERIFY(companion.terminalCount(false) <= c.maxUnproven);
    }
    FramePeer wrongKey, otherLink;
    QVERIFY(!linkAsOrderTerminal(wrongKey, tillPort, "falsch"));
    QVERIFY(!linkAsOrderTerminal(otherLink, tillPort, kKey, LinkKind::Pos));
    QCOMPARE(companion.terminalCount(true), 1);

    terminal.send(termmsg::encode(termmsg::connectCheck(2, "281")));
    QVERIFY(waitUntil([&] { return !pos.got.isEmpty(); }));
    QCOMPARE(bare(pos.got.first()), termmsg::encode(termmsg::connectCheck(2, "281")));
    QVERIFY(pos.link->sendRaw(answerTo(pos.got.first(), "Coon")));
    QCOMPARE(terminal.next().value_or(QByteArray()), QByteArray("Coon"));

    for (const auto& s : strangers)
        QVERIFY(waitUntil([&] { return s->socket->state() == QAbstractSocket::UnconnectedState; }));
    QVERIFY(waitUntil([&] { return wrongKey.socket->state() == QAbstractSocket::UnconnectedState; }));
    QCOMPARE(companion.terminalCount(false), 0);
    QCOMPARE(companion.terminalCount(true), 1);
}

void TestCompanion::relayInTheMiddle_data() {
    QTest::addColumn<QString>("relay");
    QTest::addColumn<int>("reachesTill"); // how often the terminal's message reaches the main till
    QTest::newRow("passes everything on") << "faithful" << 1;
    QTest::newRow("own bill, unsealed") << "own unsealed" << 0;
    QTest::newRow("own bill, made-up seal") << "own sealed" << 0;
    QTest::newRow("terminal's message, one byte flipped") << "flip" << 0;
    QTest::newRow("terminal's message, replayed") << "replay" << 1;
}

// Someone in the middle (where the order terminal looks for its main till)
// passes the real key check between the real companions through, then
// speaks on his own: the main till's companion takes nothing of his, closes
// the connection and hands nothing to its till.  A relay that passes every
// frame on unchanged is no more than a longer wire.
void TestCompanion::relayInTheMiddle() {
    QFETCH(QString, relay);
    QFETCH(int, reachesTill);
    const quint16 tillPos = freePort();
    const quint16 terminalPos = freePort();
    const quint16 tillPort = freePort();
    Pos till(1, tillPos);
    Pos terminal(2, terminalPos);
    QVERIFY(till.link->open());
    QVERIFY(terminal.link->open());
    Companion tillCompanion(companionConfig(1, tillPos, tillPort));
    QVERIFY(tillCompanion.start());
    QVERIFY(waitUntil([&] { return till.link->isPeerAccepted(); }));

    // The relay: the order terminal's companion reaches it in place of the
    // main till's, and it opens its own connection to the real one.
    QTcpServer middle;
    QVERIFY(middle.listen(QHostAddress::LocalHost, 0));
    std::unique_ptr<QTcpSocket> toTerminal;
    QTcpSocket toTill;
    termmsg::FrameReader fromTerminal, fromTill;
    int tillFrames = 0;     // the challenge and the proof of the main till's companion
    int terminalFrames = 0; // the terminal's answer, then its sealed messages
    QByteArray terminalMessage;
    connect(&middle, &QTcpServer::newConnection, this, [&] {
        while (QTcpSocket* s = middle.nextPendingConnection()) {
            if (toTerminal) {
                delete s; // later tries of the terminal's companion
                continue;
            }
            toTerminal.reset(s);
            s->setParent(nullptr);
            toTill.connectToHost(QHostAddress::LocalHost, tillPort);
            connect(s, &QTcpSocket::readyRead, this, [&] {
                fromTerminal.add(toTerminal->readAll());
                while (auto f = fromTerminal.next()) {
                    QByteArray bytes = termmsg::frame(*f);
                    if (++terminalFrames == 2) {
                        terminalMessage = bytes;
                        // The first byte of the message, behind length and sequence number.
                        if (relay == "flip") bytes[12] = char(bytes[12] ^ 0x20);
                    }
                    toTill.write(bytes);
                }
            });
        }
    });
    connect(&toTill, &QTcpSocket::readyRead, this, [&] {
        fromTill.add(toTill.readAll());
        while (auto f = fromTill.next()) {
            if (toTerminal) toTerminal->write(termmsg::frame(*f));
            if (++tillFrames != 2) continue;
            // The key check went through: the main till's companion takes
            // this connection for the order terminal's now.
            if (relay == "own unsealed") toTill.write(termmsg::frame(billMessage()));
            if (relay == "own sealed") {
                QByteArray sealed = QByteArray(8, '\0') + billMessage() + QByteArray(32, '\x5a');
                toTill.write(termmsg::frame(sealed));
            }
        }
    });
    Companion terminalCompanion(companionConfig(2, terminalPos, middle.serverPort()));
    QVERIFY(terminalCompanion.start());
    QVERIFY(waitUntil([&] { return tillFrames >= 2; }));
    QVERIFY(waitUntil([&] { return terminal.saw("Coon"); }));
    const QByteArray message = termmsg::encode(termmsg::connectCheck(2, "281"));
    QVERIFY(terminal.link->send(termmsg::connectCheck(2, "281")));
    if (reachesTill > 0) {
        QVERIFY(waitUntil([&] { return till.got.size() >= 1; }));
        QCOMPARE(bare(till.got.first()), message);
    }
    if (relay == "faithful") {
        QVERIFY(till.link->sendRaw(answerTo(till.got.first(), "Coon")));
        QTest::qWait(300);
        QCOMPARE(tillCompanion.terminalCount(true), 1);
        QCOMPARE(toTill.state(), QAbstractSocket::ConnectedState);
        QCOMPARE(till.got.size(), 1);
        QVERIFY(terminal.saw("REQ "));
        return;
    }
    if (relay == "replay") {
        QVERIFY(!terminalMessage.isEmpty());
        toTill.write(terminalMessage);
    }
    QVERIFY(waitUntil([&] { return toTill.state() == QAbstractSocket::UnconnectedState; }));
    QTest::qWait(300);
    QCOMPARE(tillCompanion.terminalCount(true), 0);
    QCOMPARE(till.got.size(), reachesTill);
    for (const QByteArray& got : std::as_const(till.got))
        QCOMPARE(bare(got), message);
}

void TestCompanion::posProvesKey_data() {
    QTest::addColumn<QString>("pos");
    QTest::addColumn<int>("exitCode"); // -1: keeps running
    QTest::newRow("holds the key") << "key" << -1;
    QTest::newRow("bare LINK+") << "bare" << 1;
    QTest::newRow("proof with another key") << "wrong key" << 1;
    QTest::newRow("no challenge") << "silent" << 1;
}

// The companion takes its terminal for one only once it has proved the key.
void TestCompanion::posProvesKey() {
    QFETCH(QString, pos);
    QFETCH(int, exitCode);
    QTcpServer fake;
    QVERIFY(fake.listen(QHostAddress::LocalHost, 0));
    std::unique_ptr<QTcpSocket> conn;
    const QByteArray challenge = termmsg::newChallenge();
    connect(&fake, &QTcpServer::newConnection, this, [&] {
        conn.reset(fake.nextPendingConnection());
        conn->setParent(nullptr);
        if (pos != "silent") conn->write(challenge);
    });
    Companion companion(companionConfig(2, fake.serverPort(), freePort()));
    QSignalSpy finished(&companion, &Companion::finished);
    QVERIFY(companion.start());
    QVERIFY(waitUntil(
        [&] { return conn && (pos == "silent" || conn->bytesAvailable() >= termmsg::kResponseBytes); }));
    if (pos != "silent") {
        const QByteArray response = conn->readAll();
        QVERIFY(termmsg::checkResponse(LinkKind::Pos, challenge, response, kKey));
        QByteArray accept;
        if (pos == "key") accept = termmsg::acceptResponse(LinkKind::Pos, challenge, response, kKey);
        if (pos == "bare") accept = "LINK+";
        if (pos == "wrong key")
            accept = termmsg::acceptResponse(
                LinkKind::Pos, challenge,
                termmsg::challengeResponse(LinkKind::Pos, challenge, "falsch", response.mid(5, 32)),
                "falsch");
        termmsg::LinkSession session(LinkKind::Pos, termmsg::LinkSession::Side::Listener, challenge, response,
                                     kKey);
        conn->write(accept + session.seal(termmsg::encode(termmsg::linesMoved(3))));
        conn->flush();
    }
    if (exitCode < 0) {
        QTest::qWait(800);
        QCOMPARE(finished.size(), 0);
        return;
    }
    QVERIFY(waitUntil([&] { return finished.size() > 0; }));
    QTest::qWait(100);
    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished.first().first().toInt(), exitCode);
}

void TestCompanion::lateBill_data() {
    QTest::addColumn<int>("answerAfterMs");
    QTest::addColumn<QByteArray>("reply");
    QTest::newRow("in time") << 0 << QByteArray("bnok");
    QTest::newRow("too late") << 900 << QByteArray("berr");
}

// A main till slower than the bill's deadline: the order terminal hears
// "berr" in time and never "bnok", the bill that waited behind it is not
// handed on, and the till got the deadline with the bill (it books nothing
// past it).  The next message is served as usual.
void TestCompanion::lateBill() {
    QFETCH(int, answerAfterMs);
    QFETCH(QByteArray, reply);
    const quint16 posPort = freePort();
    const quint16 tillPort = freePort();
    Pos pos(1, posPort);
    QVERIFY(pos.link->open());
    Companion::Config c = companionConfig(1, posPort, tillPort);
    c.billDeadlineMs = 400;
    Companion companion(c);
    QVERIFY(companion.start());
    QVERIFY(waitUntil([&] { return pos.link->isPeerAccepted(); }));
    FramePeer terminal;
    QVERIFY(linkAsOrderTerminal(terminal, tillPort));

    const QByteArray bill = billMessage();
    const qint64 sent = termmsg::monotonicMs();
    terminal.send(termmsg::requestMark(1) + bill);
    terminal.send(termmsg::requestMark(2) + bill);
    QVERIFY(waitUntil([&] { return !pos.got.isEmpty(); }));
    const QByteArray first = pos.got.takeFirst();
    const termmsg::Envelope e = termmsg::openEnvelope(first);
    QVERIFY(e.due.has_value());
    QVERIFY(*e.due >= sent + c.billDeadlineMs && *e.due <= termmsg::monotonicMs() + c.billDeadlineMs);
    QCOMPARE(e.request.value_or(0), quint64(1));
    QCOMPARE(e.message, bill);
    QTest::qWait(answerAfterMs);
    QVERIFY(pos.link->sendRaw(answerTo(first, "bnok")));
    if (reply == "berr") {
        // Both "berr", each naming its bill: the one behind it passed its
        // deadline waiting and was never handed on.
        QList<QByteArray> answers{terminal.next().value_or(QByteArray()),
                                  terminal.next().value_or(QByteArray())};
        std::sort(answers.begin(), answers.end());
        QCOMPARE(answers,
                 QList<QByteArray>({termmsg::requestMark(1) + "berr", termmsg::requestMark(2) + "berr"}));
        QTest::qWait(200);
        QCOMPARE(pos.got, QList<QByteArray>());
        QCOMPARE(terminal.read(), QList<QByteArray>());
    } else {
        // Every answer names the request it answers.
        QCOMPARE(terminal.next().value_or(QByteArray()), termmsg::requestMark(1) + "bnok");
        QVERIFY(waitUntil([&] { return !pos.got.isEmpty(); }));
        const QByteArray second = pos.got.takeFirst();
        QVERIFY(pos.link->sendRaw(answerTo(second, "bnok")));
        QCOMPARE(terminal.next().value_or(QByteArray()), termmsg::requestMark(2) + "bnok");
    }
    terminal.send(termmsg::encode(termmsg::connectCheck(2, "281")));
    QVERIFY(waitUntil([&] { return !pos.got.isEmpty(); }));
    QCOMPARE(bare(pos.got.first()), termmsg::encode(termmsg::connectCheck(2, "281")));
    QVERIFY(pos.link->sendRaw(answerTo(pos.got.takeFirst(), "Coon")));
    QCOMPARE(terminal.next().value_or(QByteArray()), QByteArray("Coon"));
}

// The main till answers a message after its companion gave up on it and
// handed on the next one: that answer is nobody's.  The sender of the next
// message hears the answer to its own, and only that.
void TestCompanion::answerAfterTimeOut() {
    const quint16 posPort = freePort();
    const quint16 tillPort = freePort();
    Pos pos(1, posPort);
    QVERIFY(pos.link->open());
    Companion::Config c = companionConfig(1, posPort, tillPort);
    c.answerTimeoutMs = 300;
    Companion companion(c);
    QVERIFY(companion.start());
    QVERIFY(waitUntil([&] { return pos.link->isPeerAccepted(); }));
    FramePeer terminal2, terminal3;
    QVERIFY(linkAsOrderTerminal(terminal2, tillPort));
    QVERIFY(linkAsOrderTerminal(terminal3, tillPort));

    terminal2.send(termmsg::requestMark(1) + billMessage()); // bill A
    QVERIFY(waitUntil([&] { return pos.got.size() == 1; }));
    const QByteArray a = pos.got.takeFirst();
    QCOMPARE(terminal2.next(2000).value_or(QByteArray()), termmsg::requestMark(1) + "berr");
    terminal3.send(termmsg::requestMark(7) + billMessage()); // bill B
    QVERIFY(waitUntil([&] { return pos.got.size() == 1; }));
    const QByteArray b = pos.got.takeFirst();
    QCOMPARE(termmsg::openEnvelope(b).request.value_or(0), quint64(7));
    // The till wakes up and answers A, then B.
    QVERIFY(pos.link->sendRaw(answerTo(a, "berr")));
    QTest::qWait(200);
    QCOMPARE(terminal3.read(), QList<QByteArray>());
    QCOMPARE(terminal2.read(), QList<QByteArray>());
    QVERIFY(pos.link->sendRaw(answerTo(b, "bnok")));
    QCOMPARE(terminal3.next().value_or(QByteArray()), termmsg::requestMark(7) + "bnok");
    QCOMPARE(terminal2.read(), QList<QByteArray>());
}

void TestCompanion::degreeSignInEveryField_data() {
    QTest::addColumn<QStringList>("fields");
    // Every message an order terminal sends, with its fields as the senders fill them.
    const QStringList types{"0",  "1",  "2",  "3",  "4",  "6",  "7",  "8",   "9",   "32",
                            "33", "34", "35", "36", "37", "38", "56", "772", "778", "779"};
    const QStringList bill = termmsg::decode(billMessage());
    for (const QString& type : types) {
        const int count = type == "6" ? int(bill.size()) : type == "3" ? 27 : type == "4" ? 12 : 6;
        QStringList fields{type};
        for (int i = 1; i < count; ++i)
            fields << QString("Feld %1: 5° Ost \\o Yıldız ☀").arg(i);
        QTest::newRow(qPrintable("message " + type)) << fields;
    }
}

// A "°" (the field separator) and the escape in every field of every
// message, through the two companions to the main till: it reads the same
// fields the terminal sent, whatever characters they hold.
void TestCompanion::degreeSignInEveryField() {
    QFETCH(QStringList, fields);
    const quint16 tillPos = freePort();
    const quint16 terminalPos = freePort();
    const quint16 tillPort = freePort();
    Pos till(1, tillPos);
    Pos terminal(2, terminalPos);
    QVERIFY(till.link->open());
    QVERIFY(terminal.link->open());
    Companion tillCompanion(companionConfig(1, tillPos, tillPort));
    Companion terminalCompanion(companionConfig(2, terminalPos, tillPort));
    QVERIFY(tillCompanion.start());
    QVERIFY(terminalCompanion.start());
    QVERIFY(waitUntil([&] { return terminal.saw("Coon"); }));
    const quint64 request = terminal.link->sendRequest(fields);
    QVERIFY(request != 0);
    QVERIFY(waitUntil([&] { return !till.got.isEmpty(); }));
    const termmsg::Envelope e = termmsg::openEnvelope(till.got.first());
    QCOMPARE(e.request.value_or(0), request);
    QCOMPARE(termmsg::readMessage(e.message).value_or(QStringList()), fields);
    // The answer goes back under the request's id.
    QVERIFY(till.link->sendRaw(answerTo(till.got.first(), "berr")));
    QVERIFY(waitUntil([&] { return terminal.saw(termmsg::requestMark(request) + "berr"); }));
}

// An order terminal that sends a bill and is gone before its companion
// read it: the companion hands nothing of it on.
void TestCompanion::nothingAfterItsTerminalWent() {
    const quint16 tillPos = freePort();
    const quint16 terminalPos = freePort();
    const quint16 tillPort = freePort();
    Pos till(1, tillPos);
    auto terminal = std::make_unique<Pos>(2, terminalPos);
    QVERIFY(till.link->open());
    QVERIFY(terminal->link->open());
    Companion tillCompanion(companionConfig(1, tillPos, tillPort));
    Companion terminalCompanion(companionConfig(2, terminalPos, tillPort));
    QSignalSpy ended(&terminalCompanion, &Companion::finished);
    QVERIFY(tillCompanion.start());
    QVERIFY(terminalCompanion.start());
    QVERIFY(waitUntil([&] { return terminal->saw("Coon"); }));
    // Sent and gone before the companion's turn comes.
    QVERIFY(terminal->link->sendRaw(termmsg::requestMark(1) + billMessage()));
    terminal.reset();
    QVERIFY(waitUntil([&] { return ended.size() > 0; }));
    QTest::qWait(300);
    QCOMPARE(till.got, QList<QByteArray>());
}

// The main till ends while it prints a slip an order terminal handed on and
// more wait behind it: every sender that waits for word of its slip, Saldo
// or interim bill hears "berr" (its terminal prints the slip itself or says
// what was not done) before the link goes; a cancellation that asked the
// main till for nothing hears nothing.
void TestCompanion::mainTillEndsWithWorkHandedOn() {
    const quint16 posPort = freePort();
    const quint16 tillPort = freePort();
    auto pos = std::make_unique<Pos>(1, posPort);
    QVERIFY(pos->link->open());
    Companion companion(companionConfig(1, posPort, tillPort));
    QSignalSpy ended(&companion, &Companion::finished);
    QVERIFY(companion.start());
    QVERIFY(waitUntil([&] { return pos->link->isPeerAccepted(); }));
    FramePeer terminal;
    QVERIFY(linkAsOrderTerminal(terminal, tillPort));

    QStringList slip{"4",       "281", "12", "5", "Storno-Bestellung", "Tagessuppe", "1", "1",
                     "Tisch 5", "1",   "2",  "1"};
    QStringList noSlip = slip;
    noSlip[11] = "0";
    terminal.send(termmsg::requestMark(1) + termmsg::encode(slip));
    terminal.send(termmsg::requestMark(2) + termmsg::encode(noSlip));
    terminal.send(termmsg::requestMark(3) + termmsg::encode(termmsg::saldo(5, "281", "Tisch 5", 2)));
    QVERIFY(waitUntil([&] { return !pos->got.isEmpty(); }));
    QCOMPARE(termmsg::openEnvelope(pos->got.first()).request.value_or(0), quint64(1));
    QTest::qWait(200); // the two others wait behind it
    // The till ends before it answers.
    pos.reset();
    QVERIFY(waitUntil([&] { return ended.size() > 0; }));
    QList<QByteArray> answers;
    while (auto a = terminal.next(1000))
        answers << *a;
    QCOMPARE(answers,
             (QList<QByteArray>{termmsg::requestMark(1) + "berr", termmsg::requestMark(3) + "berr"}));
}

void TestCompanion::startLinkStop_data() {
    QTest::addColumn<QString>("order");
    QTest::newRow("terminals end first") << "pos first";
    QTest::newRow("companions end first") << "companions first";
    QTest::newRow("main till's companion first") << "main till first";
}

// A main till's companion and an order terminal's, each with its terminal,
// link and end again and again; every end is reported once.
void TestCompanion::startLinkStop() {
    QFETCH(QString, order);
    for (int round = 0; round < 6; ++round) {
        const quint16 tillPos = freePort();
        const quint16 terminalPos = freePort();
        const quint16 tillPort = freePort();
        auto till = std::make_unique<Pos>(1, tillPos);
        auto terminal = std::make_unique<Pos>(2, terminalPos);
        QVERIFY(till->link->open());
        QVERIFY(terminal->link->open());
        auto tillCompanion = std::make_unique<Companion>(companionConfig(1, tillPos, tillPort));
        auto terminalCompanion = std::make_unique<Companion>(companionConfig(2, terminalPos, tillPort));
        QSignalSpy tillEnded(tillCompanion.get(), &Companion::finished);
        QSignalSpy terminalEnded(terminalCompanion.get(), &Companion::finished);
        QVERIFY(tillCompanion->start());
        QVERIFY(terminalCompanion->start());
        QVERIFY(waitUntil([&] { return terminal->saw("Coon"); }));
        QVERIFY(terminal->link->send(termmsg::connectCheck(2, "281")));
        QVERIFY(waitUntil([&] { return !till->got.isEmpty(); }));
        if (order == "pos first") {
            till.reset();
            terminal.reset();
            QVERIFY(waitUntil([&] { return tillEnded.size() > 0 && terminalEnded.size() > 0; }));
            QTest::qWait(50);
            QCOMPARE(tillEnded.size(), 1);
            QCOMPARE(terminalEnded.size(), 1);
        } else if (order == "main till first") {
            tillCompanion.reset();
            QVERIFY(waitUntil([&] { return terminal->saw("Noon"); }));
        }
        tillCompanion.reset();
        terminalCompanion.reset();
        QTest::qWait(20);
    }
}

// The program itself as main till's companion: started, linked with an
// order terminal and ended by its terminal, each time cleanly.
void TestCompanion::programStartLinkStop() {
    const QString program = stagedProgramFolder() + "/palvenor";
    QVERIFY(QFileInfo(program).isExecutable());
    for (int round = 0; round < 4; ++round) {
        TempProgramFolder folder;
        QVERIFY(QDir(folder.path()).mkpath("data"));
        setProgramFolder(folder.path());
        loadSettingsFile();
        // A terminal number whose link port is free.
        const int kassenId = freePort() - 4511;
        const quint16 tillPort = freePort();
        setSetting("GLOBAL", "KassenID", QString::number(kassenId));
        setSetting("GLOBAL", "KassenStatus", "1");
        setSetting("PROGRAMM", "TerminalPort", QString::number(tillPort));
        setSetting("PROGRAMM", "LinkKey", QString::fromUtf8(kKey));
        TerminalLink::Config tc;
        tc.kassenId = kassenId;
        tc.kassenStatus = 1;
        tc.tcpPort = termmsg::linkPort(kassenId);
        tc.udpPort = 0;
        tc.key = kKey;
        tc.companionPath = program;
        tc.companionArguments = {"--program-dir", folder.path()};
        auto till = std::make_unique<TerminalLink>(tc);
        QVERIFY2(till->open(), qPrintable(till->error()));
        QVERIFY(till->startCompanion());
        const quint16 terminalPos = freePort();
        Pos terminal(2, terminalPos);
        QVERIFY(terminal.link->open());
        Companion terminalCompanion(companionConfig(2, terminalPos, tillPort));
        QVERIFY(terminalCompanion.start());
        QVERIFY(waitUntil([&] { return terminal.saw("Coon"); }, 10000));
        // The terminal ends: its companion follows on its own.
        QProcess* process = till->findChild<QProcess*>();
        QVERIFY(process);
        // A peer that goes while the program writes to it never ends it.
        QVERIFY(ignoresBrokenPipes(process->processId()));
        QSignalSpy ended(process, &QProcess::finished);
        till->close();
        QVERIFY(waitUntil([&] { return ended.size() > 0; }, 10000));
        QCOMPARE(process->exitStatus(), QProcess::NormalExit);
        QCOMPARE(process->exitCode(), 0);
    }
}

QTEST_MAIN(TestCompanion)
#include "tst_companion.moc"

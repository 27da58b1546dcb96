#include "core/convert.h"
#include "pos/terminallink.h"
#include "pos/terminalmessages.h"
#include "mutation.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QUdpSocket>
#include <QtTest>

// The terminal link on loopback: the message bytes, the replies, the
// discovery answer, the link key check, a second peer, and random input to
// every reader of what a peer sends.

namespace {

quint16 freePort(int offset) {
    // Ports of this test run only, so parallel runs do not meet.
    return quint16(20000 + (QCoreApplication::applicationPid() * 7 + offset) % 30000);
}

TerminalLink::Config config(const QByteArray& key, int offset) {
    TerminalLink::Config c;
    c.kassenId = 2;
    c.kassenStatus = 2;
    c.tcpPort = freePort(offset);
    c.udpPort = freePort(offset + 1);
    c.udpRemotePort = freePort(offset + 2);
    c.key = key;
    c.companionPath = QString(); // no companion in these tests
    c.authTimeoutMs = 300;
    return c;
}

// A companion stand-in: connects and answers the challenge with `key`.
struct Peer {
    QTcpSocket socket;
    QByteArray got;
    bool connectTo(quint16 port) {
        socket.connectToHost(QHostAddress::LocalHost, port);
        return socket.waitForConnected(3000);
    }
    QByteArray readSome(int ms = 3000) {
        QElapsedTimer t;
        t.start();
        while (socket.bytesAvailable() == 0 && t.elapsed() < ms)
            QTest::qWait(10);
        return socket.readAll();
    }
    void prove(const QByteArray& key) {
        const QByteArray challenge = readSome();
        QVERIFY(challenge.startsWith("LINK?"));
        socket.write(termmsg::challengeResponse(challenge, key));
        socket.flush();
    }
};

} // namespace

class TestTerminalLink : public QObject {
    Q_OBJECT
private slots:
    void messageBytes_data();
    void messageBytes();
    void replies_data();
    void replies();
    void discovery_data();
    void discovery();
    void discoveryOnLoopback();
    void keyedLink_data();
    void keyedLink();
    void secondPeerReplacesFirst();
    void noKeyNoLink();
    void frames();
    void mainTillAnswers_data();
    void mainTillAnswers();
    void mutatedInput();
};

void TestTerminalLink::messageBytes_data() {
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("0 connection check") << termmsg::connectCheck(2, "281") << QByteArray("0\xB0" "2\xB0" "281");
    QTest::newRow("1 table opened") << termmsg::tischOpened(2, "0", 5, 5, "281", 3)
                                    << QByteArray("1\xB0" "2\xB0" "0\xB0" "5\xB0" "5\xB0" "281\xB0" "3");
    QTest::newRow("2 table freed") << termmsg::tischFreed(1, "3", 7, 7, "181")
                                   << QByteArray("2\xB0" "1\xB0" "3\xB0" "7\xB0" "7\xB0" "181");
    QTest::newRow("7 saldo, umlaut in Windows-1252") << termmsg::saldo(5, "281", "Tisch Ü", 2)
                                                      << QByteArray("7\xB0" "5\xB0" "281\xB0" "Tisch \xDC\xB0" "2");
    QTest::newRow("9 lines moved") << termmsg::linesMoved(9) << QByteArray("9\xB0" "9");
    QTest::newRow("772") << termmsg::registerTerminal(2, "281") << QByteArray("772\xB0" "2\xB0" "281");
    QTest::newRow("778") << termmsg::masterDataUpdate(2, "281") << QByteArray("778\xB0" "2\xB0" "281");
    QTest::newRow("779") << termmsg::refreshOrders(2, "281") << QByteArray("779\xB0" "2\xB0" "281");
    QTest::newRow("number with comma") << QStringList{"36", termmsg::number(3.5), termmsg::number(10), termmsg::number(-0.25)}
                                       << QByteArray("36\xB0" "3,5\xB0" "10\xB0" "-0,25");
}

void TestTerminalLink::messageBytes() {
    QFETCH(QStringList, fields);
    QFETCH(QByteArray, bytes);
    QCOMPARE(termmsg::encode(fields), bytes);
    QCOMPARE(termmsg::decode(bytes), fields);
    QCOMPARE(termmsg::leaveMessage(12), QByteArray("HIS 12"));
    // A "°" inside a text splits the field at the receiver.
    QCOMPARE(termmsg::decode(termmsg::encode({"7", "Tisch 5°A"})).size(), 3);
}

void TestTerminalLink::replies_data() {
    QTest::addColumn<QByteArray>("chunk");
    QTest::addColumn<int>("reply");
    using R = termmsg::Reply;
    QTest::newRow("Coon") << QByteArray("Coon") << int(R::Coon);
    QTest::newRow("Noon") << QByteArray("Noon") << int(R::Noon);
    QTest::newRow("berr") << QByteArray("berr") << int(R::Berr);
    QTest::newRow("bnok with more") << QByteArray("bnok1234") << int(R::Bnok);
    QTest::newRow("two in one chunk: the first") << QByteArray("bnokCoon") << int(R::Bnok);
    QTest::newRow("next") << QByteArray("next") << int(R::Next);
    QTest::newRow("dnup") << QByteArray("dnup") << int(R::Dnup);
    QTest::newRow("ackt") << QByteArray("ackt") << int(R::Ackt);
    QTest::newRow("three characters") << QByteArray("bno") << int(R::None);
    QTest::newRow("case matters") << QByteArray("BNOK") << int(R::None);
    QTest::newRow("unknown") << QByteArray("hello") << int(R::None);
}

void TestTerminalLink::replies() {
    QFETCH(QByteArray, chunk);
    QFETCH(int, reply);
    QCOMPARE(int(termmsg::reply(chunk)), reply);
}

void TestTerminalLink::discovery_data() {
    QTest::addColumn<QByteArray>("datagram");
    QTest::addColumn<QByteArray>("answer");
    QTest::newRow("exact") << QByteArray("CLIENT|What's your IP ?") << QByteArray("SERVER|127.0.0.1,4514");
    QTest::newRow("lower case") << QByteArray("client|what's your ip ?") << QByteArray();
    QTest::newRow("no blank before ?") << QByteArray("CLIENT|What's your IP?") << QByteArray();
    QTest::newRow("empty") << QByteArray() << QByteArray();
}

void TestTerminalLink::discovery() {
    QFETCH(QByteArray, datagram);
    QFETCH(QByteArray, answer);
    const auto got = termmsg::discoveryAnswer(datagram, "127.0.0.1", termmsg::linkPort(3));
    QCOMPARE(got.value_or(QByteArray()), answer);
}

// A request on the discovery port is answered to TerminalIP on the answer port.
void TestTerminalLink::discoveryOnLoopback() {
    TerminalLink::Config c = config("k", 10);
    TerminalLink link(c);
    QVERIFY2(link.open(), qPrintable(link.error()));
    QUdpSocket answers;
    QVERIFY(answers.bind(QHostAddress::LocalHost, c.udpRemotePort));
    QUdpSocket asker;
    asker.writeDatagram("CLIENT|What's your IP ?", QHostAddress::LocalHost, c.udpPort);
    QTRY_VERIFY_WITH_TIMEOUT(answers.hasPendingDatagrams(), 3000);
    QByteArray got(int(answers.pendingDatagramSize()), 0);
    answers.readDatagram(got.data(), got.size());
    QCOMPARE(got, QByteArray("SERVER|127.0.0.1,") + QByteArray::number(c.tcpPort));
    asker.writeDatagram("CLIENT|what's your IP ?", QHostAddress::LocalHost, c.udpPort);
    QTest::qWait(200);
    QVERIFY(!answers.hasPendingDatagrams());
}

void TestTerminalLink::keyedLink_data() {
    QTest::addColumn<QByteArray>("peerKey");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("right key") << QByteArray("geheim") << true;
    QTest::newRow("wrong key") << QByteArray("falsch") << false;
    QTest::newRow("no answer") << QByteArray() << false;
}

// Only a peer that proves the key gets messages and is heard; a refused one
// is cut off and the terminal says why.
void TestTerminalLink::keyedLink() {
    QFETCH(QByteArray, peerKey);
    QFETCH(bool, accepted);
    TerminalLink link(config("geheim", 20));
    QVERIFY2(link.open(), qPrintable(link.error()));
    QCOMPARE(link.state(), TerminalLink::State::Listening);
    QSignalSpy ok(&link, &TerminalLink::peerAccepted);
    QSignalSpy refused(&link, &TerminalLink::peerRefused);
    QSignalSpy received(&link, &TerminalLink::received);
    Peer peer;
    QVERIFY(peer.connectTo(link.config().tcpPort));
    if (peerKey.isEmpty()) {
        peer.readSome();
        QTest::qWait(400);
        link.watch(); // the time to prove the key is over
    } else {
        peer.prove(peerKey);
    }
    if (accepted) {
        QTRY_COMPARE_WITH_TIMEOUT(ok.size(), 1, 3000);
        QCOMPARE(peer.readSome(), QByteArray("LINK+"));
        QCOMPARE(link.state(), TerminalLink::State::Connected);
        QVERIFY(link.send(termmsg::saldo(5, "281", "Tisch 5", 2)));
        QCOMPARE(peer.readSome(), termmsg::encode(termmsg::saldo(5, "281", "Tisch 5", 2)));
        // Two messages sent back to back may reach the peer as one chunk.
        QVERIFY(link.send(termmsg::linesMoved(7)));
        QVERIFY(link.send(termmsg::linesMoved(9)));
        QByteArray both;
        QTRY_VERIFY_WITH_TIMEOUT((both += peer.socket.readAll()).size() >= 6, 3000);
        QCOMPARE(both, QByteArray("9\xB0" "79\xB0" "9"));
        peer.socket.write("bnok");
        QTRY_COMPARE_WITH_TIMEOUT(received.size(), 1, 3000);
        QCOMPARE(received.first().first().toByteArray(), QByteArray("bnok"));
        QVERIFY(link.sendLeave());
        QCOMPARE(peer.readSome(), QByteArray("HIS 2"));
    } else {
        QTRY_COMPARE_WITH_TIMEOUT(refused.size(), 1, 3000);
        QVERIFY(!refused.first().first().toString().isEmpty());
        QVERIFY(!link.send(termmsg::linesMoved(7)));
        QTRY_VERIFY_WITH_TIMEOUT(peer.socket.state() == QAbstractSocket::UnconnectedState, 3000);
        QCOMPARE(received.size(), 0);
        QCOMPARE(link.state(), TerminalLink::State::Listening);
    }
}

void TestTerminalLink::secondPeerReplacesFirst() {
    TerminalLink link(config("k", 30));
    QVERIFY(link.open());
    QSignalSpy ok(&link, &TerminalLink::peerAccepted);
    Peer first;
    QVERIFY(first.connectTo(link.config().tcpPort));
    first.prove("k");
    QTRY_COMPARE_WITH_TIMEOUT(ok.size(), 1, 3000);
    first.readSome();
    Peer second;
    QVERIFY(second.connectTo(link.config().tcpPort));
    second.prove("k");
    QTRY_COMPARE_WITH_TIMEOUT(ok.size(), 2, 3000);
    second.readSome();
    QTRY_VERIFY_WITH_TIMEOUT(first.socket.state() == QAbstractSocket::UnconnectedState, 3000);
    QVERIFY(link.send(termmsg::linesMoved(1)));
    QCOMPARE(second.readSome(), QByteArray("9\xB0" "1"));
}

// Without a key the link does not open, and says why; the watch leaves it.
void TestTerminalLink::noKeyNoLink() {
    TerminalLink link(config(QByteArray(), 40));
    QVERIFY(!link.open());
    QVERIFY(link.error().contains("LinkKey"));
    QCOMPARE(link.state(), TerminalLink::State::Closed);
    QCOMPARE(link.watch(), TerminalLink::WatchResult::Nothing);
    QVERIFY(!link.sendLeave());
    QTcpSocket probe;
    probe.connectToHost(QHostAddress::LocalHost, link.config().tcpPort);
    QVERIFY(!probe.waitForConnected(300));
}

// Frames between two companions: whole messages however the bytes arrive,
// and a length beyond the limit ends the peer.
void TestTerminalLink::frames() {
    const QList<QByteArray> sent{termmsg::encode({"6", "1,2", "5"}), QByteArray(), "bnok",
                                 QByteArray(termmsg::kMaxFrameBytes, 'x')};
    QByteArray wire;
    for (const QByteArray& m : sent)
        wire += termmsg::frame(m);
    QCOMPARE(termmsg::frame("bnok"), QByteArray("\0\0\0\4bnok", 8));
    termmsg::FrameReader reader;
    QList<QByteArray> got;
    for (int i = 0; i < wire.size(); i += 7) {
        QVERIFY(reader.add(wire.mid(i, 7)));
        while (auto f = reader.next())
            got << *f;
    }
    QCOMPARE(got, sent);
    termmsg::FrameReader tooLong;
    QVERIFY(!tooLong.add(termmsg::frame(QByteArray(termmsg::kMaxFrameBytes + 1, 'x')).left(4)));
    QVERIFY(!tooLong.next().has_value());
    QVERIFY(!tooLong.add("more"));
}

void TestTerminalLink::mainTillAnswers_data() {
    QTest::addColumn<QByteArray>("chunk");
    QTest::addColumn<QByteArray>("answer");
    QTest::newRow("bill booked") << QByteArray("bnok") << QByteArray("bnok");
    QTest::newRow("acknowledged") << QByteArray("done") << QByteArray("done");
    QTest::newRow("answer before a message of the till") << QByteArray("berr2\xb0" "1\xb0" "0") << QByteArray("berr");
    QTest::newRow("message of the till before the answer")
        << termmsg::encode(termmsg::tischFreed(1, "0", 5, 5, "181")) + "next" << QByteArray("next");
    QTest::newRow("message of the till only") << termmsg::encode(termmsg::tischFreed(1, "0", 5, 5, "181"))
                                              << QByteArray();
    QTest::newRow("leave message") << termmsg::leaveMessage(1) << QByteArray();
    QTest::newRow("reply of an order terminal") << QByteArray("ackt") << QByteArray();
    QTest::newRow("short") << QByteArray("don") << QByteArray();
}

// What a main till's companion takes for the answer to the message it
// handed on.
void TestTerminalLink::mainTillAnswers() {
    QFETCH(QByteArray, chunk);
    QFETCH(QByteArray, answer);
    QCOMPARE(termmsg::mainTillAnswer(chunk), answer);
}

// Random and mutated input to every reader of what a peer sends: nothing
// crashes, and nothing malformed is taken for a reply, a request or a key.
void TestTerminalLink::mutatedInput() {
    QRandomGenerator rng(4511);
    const QList<QByteArray> seeds{"bnok", "Coon", "CLIENT|What's your IP ?", termmsg::encode({"6", "1,2", "5"}),
                                  termmsg::newChallenge(), termmsg::frame("bnok") + termmsg::frame("done")};
    const QByteArray challenge = termmsg::newChallenge();
    int replies = 0;
    for (int i = 0; i < 100000; ++i) {
        const QByteArray b = randomOrMutated(rng, i, seeds);
        const termmsg::Reply r = termmsg::reply(b);
        if (r != termmsg::Reply::None) {
            ++replies;
            QCOMPARE(termmsg::replyText(r), b.left(4));
        }
        const auto answer = termmsg::discoveryAnswer(b, "127.0.0.1", 4512);
        QCOMPARE(answer.has_value(), b == termmsg::kDiscoveryRequest);
        QVERIFY(!termmsg::checkResponse(challenge, b, "k"));
        termmsg::FrameReader frames;
        if (frames.add(b))
            while (auto f = frames.next())
                QVERIFY(f->size() <= termmsg::kMaxFrameBytes);
        const QByteArray tillAnswer = termmsg::mainTillAnswer(b);
        QVERIFY(tillAnswer.isEmpty() || b.startsWith(tillAnswer) || b.endsWith(tillAnswer));
        const QStringList fields = termmsg::decode(b);
        QCOMPARE(fields.size(), b.isEmpty() ? 0 : int(b.count(termmsg::kSeparator)) + 1);
    }
    QVERIFY(replies > 0);
}

QTEST_MAIN(TestTerminalLink)
#include "tst_terminallink.moc"

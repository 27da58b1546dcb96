/*
 * Runs the terminal link against a hand-made peer on loopback, and tests the message functions
 * beneath it directly from tables. A link test opens the link on calculated ports, connects a
 * Peer, lets it answer the challenge and check the terminal's proof, and then exchanges sealed
 * frames with it. That order is fixed, because the peer's session is built from the challenge and
 * its own answer, and both ends then expect the frames in sequence. Link and peer share one
 * thread, so waiting has to keep the event loop running. The last test feeds random bytes to the
 * same readers that the tables check with chosen ones.
 */
#include "core/convert.h"
#include "core/msgbox.h"
#include "core/programstate.h"
#include "dbfixture.h"
#include "mutation.h"
#include "pos/terminallink.h"
#include "pos/terminallinkscreen.h"
#include "pos/terminalmessages.h"

#include <QApplication>
#include <QTimer>

#include <QCoreApplication>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QUdpSocket>
#include <QtTest>

// The terminal link on loopback: the message bytes, the replies, the
// discovery answer, the link key check both ways, the sealed frames after
// it, strangers that cannot cut a proven link, the bounded log of refused input, and random input to
// every reader of what a peer sends.

namespace {

// Keeps the port between 20000 and 49999: process 1000 with offset 20 gives 7020 and so port
// 27020. The same offset gives the same port for the whole run, so two links that are open
// together need different offsets.
quint16 freePort(int offset) {
    // Ports of this test run only, so parallel runs do not meet.
    return quint16(20000 + (QCoreApplication::applicationPid() * 7 + offset) % 30000);
}

// Takes three ports in a row, so the offsets passed in must lie at least three apart; the tests
// use steps of ten. The terminal number 2 set here comes back in the leave message as HIS 2.
TerminalLink::Config config(const QByteArray& key, int offset) {
    TerminalLink::Config c;
    c.kassenId = 2;
    c.kassenStatus = 2;
    c.tcpPort = freePort(offset);
    c.udpPort = freePort(offset + 1);
    c.udpRemotePort = freePort(offset + 2);
    c.key = key;
    c.companionPath = QString(); // no companion in these tests
    // Short, so that a silent peer is refused quickly. keyedLink() waits 400 ms to be past this
    // limit.
    c.authTimeoutMs = 300;
    return c;
}

// A companion stand-in: connects, answers the challenge with `key`, checks
// the terminal's proof and then speaks sealed frames.
struct Peer {
    QTcpSocket socket;
    // The challenge and the answer to it are kept after the handshake, because checking the
    // terminal's proof and setting up the session both need exactly these bytes.
    QByteArray challenge;
    QByteArray response;
    // Usable only after terminalProved() returned true; until then it belongs to no connection, so
    // send() and message() must wait for that.
    termmsg::LinkSession session;
    termmsg::FrameReader reader;
    bool connectTo(quint16 port) {
        socket.connectToHost(QHostAddress::LocalHost, port);
        return socket.waitForConnected(3000);
    }
    // Waits with qWait() because the link under test lives in this thread and can send only while
    // events are processed. When the time runs out it returns whatever has arrived, which may be
    // fewer bytes than asked for.
    QByteArray readSome(int ms = 3000, int atLeast = 1) {
        QElapsedTimer t;
        t.start();
        while (socket.bytesAvailable() < atLeast && t.elapsed() < ms)
            QTest::qWait(10);
        return socket.read(qMax<qint64>(atLeast, socket.bytesAvailable()));
    }
    // Waits for the complete challenge before answering, since the proof covers all of it. A wrong
    // key or another link kind gives a well-formed answer with a proof that does not fit, which is
    // how the tests play a stranger.
    void prove(const QByteArray& key, termmsg::LinkKind kind = termmsg::LinkKind::Pos) {
        challenge = readSome(3000, termmsg::kChallengeBytes);
        QVERIFY(challenge.startsWith("LINK?"));
        response = termmsg::challengeResponse(kind, challenge, key);
        socket.write(response);
        socket.flush();
    }
    // Whether the terminal proved the key in turn.
    bool terminalProved(const QByteArray& key) {
        QElapsedTimer t;
        t.start();
        while (socket.bytesAvailable() < termmsg::kAcceptBytes && t.elapsed() < 3000)
            QTest::qWait(10);
        // Reads just the bytes of the proof and leaves the rest in the socket. A sealed frame may
        // follow directly behind it, and that one belongs to the frame reader.
        if (!termmsg::checkAccept(termmsg::LinkKind::Pos, challenge, response,
                                  socket.read(termmsg::kAcceptBytes), key))
            return false;
        // The peer takes the connector's side and the terminal the listener's. The side matters: a
        // frame sealed by the terminal is not accepted when it is sent back to it.
        session = termmsg::LinkSession(termmsg::LinkKind::Pos, termmsg::LinkSession::Side::Connector,
                                       challenge, response, key);
        return true;
    }
    // Sealing uses up a sequence number, so each sealed frame must be sent, and in the order of
    // sealing. The skip row of sealedFrames() breaks this rule on purpose.
    void send(const QByteArray& message) {
        socket.write(session.seal(message));
        socket.flush();
    }
    // The next message of the terminal; empty when none came or it failed
    // its check.
    QByteArray message(int ms = 3000) {
        QElapsedTimer t;
        t.start();
        // Looks for a buffered frame before reading the socket, so two messages that arrive
        // together come out in two calls. A frame that fails its check is returned as the text
        // <broken>, while running out of time returns an empty array.
        for (;;) {
            if (auto f = reader.next()) return session.open(*f).value_or("<broken>");
            if (t.elapsed() > ms) return {};
            if (socket.bytesAvailable() == 0) QTest::qWait(10);
            reader.add(socket.readAll());
        }
    }
};

} // namespace

// There is no init or cleanup, so each test builds its own link and peers. A test that changes the
// program's global state has to put back what later ones depend on.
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
    void handshake_data();
    void handshake();
    void strangerKeepsLink_data();
    void strangerKeepsLink();
    void provenNewcomerReplacesPeer();
    void sealedFrames_data();
    void sealedFrames();
    void refusalLog_data();
    void refusalLog();
    void refusedInputBounded();
    void noKeyNoLink();
    void frames();
    void repliesWaitForTheBox_data();
    void repliesWaitForTheBox();
    void unreadableMessages_data();
    void unreadableMessages();
    void mainTillAnswers_data();
    void mainTillAnswers();
    void mutatedInput();
};

// Fields are joined by the byte B0. The expected bytes are written in pieces because a C++ hex
// escape takes every hex digit that follows: in one piece, B0 followed by 281 would be read as a
// single, too large number.
void TestTerminalLink::messageBytes_data() {
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("0 connection check") << termmsg::connectCheck(2, "281") << QByteArray("0\xB0" "2\xB0" "281");
    QTest::newRow("1 table opened") << termmsg::tischOpened(2, "0", 5, 5, "281", 3)
                                    << QByteArray("1\xB0" "2\xB0" "0\xB0" "5\xB0" "5\xB0" "281\xB0" "3");
    QTest::newRow("2 table freed") << termmsg::tischFreed(1, "3", 7, 7, "181")
                                   << QByteArray("2\xB0" "1\xB0" "3\xB0" "7\xB0" "7\xB0" "181");
    QTest::newRow("7 saldo, umlaut in UTF-8") << termmsg::saldo(5, "281", "Tisch Ü", 2)
                                              << QByteArray("7\xB0"
                                                            "5\xB0"
                                                            "281\xB0"
                                                            "Tisch \xC3\x9C\xB0"
                                                            "2");
    // The separator inside a field (a "°", a byte of "İ" in UTF-8) and the
    // escape byte itself are escaped; the message keeps its fields.
    QTest::newRow("7 saldo, degree sign in the caption") << termmsg::saldo(5, "281", "Bar 5° Ost", 2)
                                                         << QByteArray("7\xB0"
                                                                       "5\xB0"
                                                                       "281\xB0"
                                                                       "Bar 5\xC2\\o Ost\xB0"
                                                                       "2");
    // A backslash is doubled and a separator byte becomes backslash and o. The field that already
    // reads backslash o therefore becomes two backslashes and o, which keeps it apart from an
    // escaped separator. The letter İ is C4 B0 in UTF-8, so its second byte is escaped as well.
    QTest::newRow("backslashes and a Turkish İ") << QStringList{"8", "C:\\", "İ", "\\o"}
                                                 << QByteArray("8\xB0"
                                                               "C:\\\\\xB0"
                                                               "\xC4\\o\xB0"
                                                               "\\\\o");
    // Three fields always give two separators, even when fields are empty, so the receiver gets
    // back the same number of fields.
    QTest::newRow("empty fields") << QStringList{"6", "", ""} << QByteArray("6\xB0\xB0");
    QTest::newRow("9 lines moved") << termmsg::linesMoved(9) << QByteArray("9\xB0" "9");
    QTest::newRow("772") << termmsg::registerTerminal(2, "281") << QByteArray("772\xB0" "2\xB0" "281");
    QTest::newRow("778") << termmsg::masterDataUpdate(2, "281") << QByteArray("778\xB0" "2\xB0" "281");
    QTest::newRow("779") << termmsg::refreshOrders(2, "281") << QByteArray("779\xB0" "2\xB0" "281");
    // Numbers are written with a decimal comma and without needless decimals: 10 stays 10, and 3.5
    // becomes 3,5.
    QTest::newRow("number with comma") << QStringList{"36", termmsg::number(3.5), termmsg::number(10), termmsg::number(-0.25)}
                                       << QByteArray("36\xB0" "3,5\xB0" "10\xB0" "-0,25");
}

// Checks both directions for each row, since a message must decode to exactly the fields it was
// made from.
void TestTerminalLink::messageBytes() {
    QFETCH(QStringList, fields);
    QFETCH(QByteArray, bytes);
    QCOMPARE(termmsg::encode(fields), bytes);
    QCOMPARE(termmsg::decode(bytes), fields);
    QCOMPARE(termmsg::leaveMessage(12), QByteArray("HIS 12"));
    // Marks in front change nothing of the message.
    termmsg::Envelope e = termmsg::openEnvelope(termmsg::handOnMark(3) + termmsg::dueMark(-5) +
                                                termmsg::requestMark(77) + bytes);
    // The fallback 0 differs from each value expected here, so a mark that was not recognised
    // fails the comparison.
    QCOMPARE(e.handedOn.value_or(0), quint64(3));
    QCOMPARE(e.due.value_or(0), qint64(-5));
    QCOMPARE(e.request.value_or(0), quint64(77));
    QCOMPARE(e.message, bytes);
    // Writing the envelope again and opening it must give the same message, as marks are added in
    // front and do not touch its bytes.
    QCOMPARE(termmsg::openEnvelope(termmsg::sealEnvelope(e)).message, bytes);
}

// Noon is the reply that does change the state, so it shows that the waiting reply is handled in
// the end. The late bnok carries request number 42, which no one here has sent.
void TestTerminalLink::repliesWaitForTheBox_data() {
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("online");
    QTest::newRow("link lost") << QByteArray("Noon") << false;
    // An answer to a bill nobody waits for: nothing changes, even after the box.
    QTest::newRow("late answer to a bill") << termmsg::requestMark(42) + "bnok" << true;
}

// An order terminal handles nothing of the link inside a message box's
// loop (a reply may end the window the box belongs to): the reply waits
// until the box is closed.
void TestTerminalLink::repliesWaitForTheBox() {
    QFETCH(QByteArray, reply);
    QFETCH(bool, online);
    intKassenStatus = 2;
    blnHauptkasseOnline = true;
    bool duringBox = false;
    // MsgCstm2 does not return until the box is closed, so the reply has to come from a timer
    // started beforehand, which fires inside the box's own event loop.
    QTimer::singleShot(20, [&] {
        QVERIFY(QApplication::activeModalWidget());
        receiveOnTerminalLink(reply);
        // Leaves the program time to handle the reply too early. If it did, the flag would already
        // be false here in the Noon row.
        QTest::qWait(300);
        duringBox = blnHauptkasseOnline;
        QApplication::activeModalWidget()->close();
    });
    MsgCstm2("Ein Kasten", "Titel", 2, 1, false, {"Ok"});
    QVERIFY(duringBox);
    QTRY_COMPARE(blnHauptkasseOnline, online);
    // In the row where the flag stays true, the comparison above passes at once. The extra wait
    // gives a late change time to show before the second comparison.
    QTest::qWait(300);
    QCOMPARE(blnHauptkasseOnline, online);
    // Ends the order terminal role, so that the tests after this one do not run with it.
    intKassenStatus = 0;
}

// What cannot be read is refused whole, never guessed at.
void TestTerminalLink::unreadableMessages_data() {
    // The two known escapes are the doubled backslash and backslash o, so backslash 1 and a
    // backslash at the very end mean nothing. DC alone is Ü in Windows-1252 but not valid UTF-8,
    // and C3 is the first half of a two-byte character.
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("unknown escape") << QByteArray("7\xB0"
                                                  "5\xB0"
                                                  "28\\1");
    QTest::newRow("escape at the end") << QByteArray("7\xB0"
                                                     "5\\");
    QTest::newRow("Windows-1252, not UTF-8") << QByteArray("7\xB0"
                                                           "Tisch \xDC");
    QTest::newRow("half a character") << QByteArray("7\xB0"
                                                    "\xC3");
}

void TestTerminalLink::unreadableMessages() {
    QFETCH(QByteArray, bytes);
    QVERIFY(!termmsg::readMessage(bytes).has_value());
    QVERIFY(termmsg::decode(bytes).isEmpty());
}

// The first four bytes decide, and what follows them is ignored: bnok1234 is read as bnok, and
// bnokCoon too, without reporting the Coon. Fewer than four bytes, or other letter case, is no
// reply.
void TestTerminalLink::replies_data() {
    QTest::addColumn<QByteArray>("chunk");
    QTest::addColumn<int>("reply");
    using R = termmsg::Reply;
    QTest::newRow("Coon") << QByteArray("Coon") << int(R::Coon);
    QTest::newRow("Noon") << QByteArray("Noon") << int(R::Noon);
    QTest::newRow("berr") << QByteArray("berr") << int(R::Berr);
    QTest::newRow("bnok with more") << QByteArray("bnok1234") << int(R::Bnok);
    QTest::newRow("bnnp: booked, receipt not printed") << QByteArray("bnnp") << int(R::BnokNotPrinted);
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
    // The answer joins the address and the link port; linkPort(3) gives the 4514 expected here.
    QTest::newRow("exact") << QByteArray("CLIENT|What's your IP ?") << QByteArray("SERVER|127.0.0.1,4514");
    QTest::newRow("lower case") << QByteArray("client|what's your ip ?") << QByteArray();
    QTest::newRow("no blank before ?") << QByteArray("CLIENT|What's your IP?") << QByteArray();
    QTest::newRow("empty") << QByteArray() << QByteArray();
}

void TestTerminalLink::discovery() {
    QFETCH(QByteArray, datagram);
    QFETCH(QByteArray, answer);
    // The request has to match byte for byte. A datagram without an answer gives no value, which
    // the fallback below turns into the empty array of the table.
    const auto got = termmsg::discoveryAnswer(datagram, "127.0.0.1", termmsg::linkPort(3));
    QCOMPARE(got.value_or(QByteArray()), answer);
}

// A request on the discovery port is answered to TerminalIP on the answer port.
void TestTerminalLink::discoveryOnLoopback() {
    TerminalLink::Config c = config("k", 10);
    TerminalLink link(c);
    QVERIFY2(link.open(), qPrintable(link.error()));
    QUdpSocket answers;
    // The answer goes to a fixed port and not back to the asker's socket, so that port must be
    // bound before the question is sent.
    QVERIFY(answers.bind(QHostAddress::LocalHost, c.udpRemotePort));
    QUdpSocket asker;
    asker.writeDatagram("CLIENT|What's your IP ?", QHostAddress::LocalHost, c.udpPort);
    QTRY_VERIFY_WITH_TIMEOUT(answers.hasPendingDatagrams(), 3000);
    QByteArray got(int(answers.pendingDatagramSize()), 0);
    answers.readDatagram(got.data(), got.size());
    QCOMPARE(got, QByteArray("SERVER|127.0.0.1,") + QByteArray::number(c.tcpPort));
    asker.writeDatagram("CLIENT|what's your IP ?", QHostAddress::LocalHost, c.udpPort);
    // An answer that must not come can only be waited for. The good request before it shows that
    // the link was answering at all.
    QTest::qWait(200);
    QVERIFY(!answers.hasPendingDatagrams());
}

// A row without a peer key stands for a peer that takes the challenge and says nothing.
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
    // All spies are set up before the peer connects, so that neither an early acceptance nor an
    // early refusal is missed.
    QSignalSpy ok(&link, &TerminalLink::peerAccepted);
    QSignalSpy refused(&link, &TerminalLink::peerRefused);
    QSignalSpy received(&link, &TerminalLink::received);
    Peer peer;
    QVERIFY(peer.connectTo(link.config().tcpPort));
    if (peerKey.isEmpty()) {
        peer.readSome();
        // 400 ms is more than the 300 ms allowed by config(), so the watch() that follows finds
        // the peer overdue and refuses it.
        QTest::qWait(400);
        link.watch(); // the time to prove the key is over
    } else {
        peer.prove(peerKey);
    }
    if (accepted) {
        QTRY_COMPARE_WITH_TIMEOUT(ok.size(), 1, 3000);
        QVERIFY(peer.terminalProved("geheim"));
        QCOMPARE(link.state(), TerminalLink::State::Connected);
        QVERIFY(link.send(termmsg::saldo(5, "281", "Tisch 5", 2)));
        // What arrives may carry marks in front, so the envelope is opened before the message is
        // compared.
        QCOMPARE(termmsg::openEnvelope(peer.message()).message,
                 termmsg::encode(termmsg::saldo(5, "281", "Tisch 5", 2)));
        // Two messages sent back to back stay two, in both directions.
        QVERIFY(link.send(termmsg::linesMoved(7)));
        QVERIFY(link.send(termmsg::linesMoved(9)));
        QCOMPARE(termmsg::openEnvelope(peer.message()).message, QByteArray("9\xB0"
                                                                           "7"));
        QCOMPARE(termmsg::openEnvelope(peer.message()).message, QByteArray("9\xB0"
                                                                           "9"));
        peer.send("bnok");
        peer.send("Coon");
        QTRY_COMPARE_WITH_TIMEOUT(received.size(), 2, 3000);
        QCOMPARE(received.first().first().toByteArray(), QByteArray("bnok"));
        QCOMPARE(received.last().first().toByteArray(), QByteArray("Coon"));
        QVERIFY(link.sendLeave());
        // The leave message goes through the sealed connection like the others and names the
        // terminal, number 2 from config().
        QCOMPARE(termmsg::openEnvelope(peer.message()).message, QByteArray("HIS 2"));
    } else {
        QTRY_COMPARE_WITH_TIMEOUT(refused.size(), 1, 3000);
        QVERIFY(!refused.first().first().toString().isEmpty());
        // With no proven peer, send() reports failure. A refusal does not close the port: the link
        // is listening again and can take the next peer.
        QVERIFY(!link.send(termmsg::linesMoved(7)));
        QTRY_VERIFY_WITH_TIMEOUT(peer.socket.state() == QAbstractSocket::UnconnectedState, 3000);
        QCOMPARE(received.size(), 0);
        QCOMPARE(link.state(), TerminalLink::State::Listening);
    }
}

// A challenge is LINK? and 32 hex digits. An answer is LINK!, the connector's own 32-character
// nonce and the proof. Each forged row gets one part of this wrong and leaves the rest as good as
// possible, so it fails for that one reason.
void TestTerminalLink::handshake_data() {
    using termmsg::LinkKind;
    QTest::addColumn<int>("checkedAs");     // the link kind the listener checks for
    QTest::addColumn<QByteArray>("forged"); // what the connector sends; empty: an honest answer
    QTest::addColumn<bool>("accepted");
    const QByteArray key = "geheim";
    // handshake() repeats this key and challenge, and the forged answers are worked out from them
    // here. Change them in both places, or rows would be refused for the wrong reason.
    const QByteArray challenge = "LINK?00112233445566778899aabbccddeeff";
    const QByteArray other = "LINK?ffeeddccbbaa99887766554433221100";
    const QByteArray honest = termmsg::challengeResponse(LinkKind::Pos, challenge, key);
    QTest::newRow("honest") << int(LinkKind::Pos) << QByteArray() << true;
    QTest::newRow("answer to another challenge")
        << int(LinkKind::Pos) << termmsg::challengeResponse(LinkKind::Pos, other, key) << false;
    // Made with the right key and the right challenge. It fails only because the kind of link goes
    // into the proof, so an answer from one kind of link is useless on the other.
    QTest::newRow("answer of the other kind of link")
        << int(LinkKind::Pos) << termmsg::challengeResponse(LinkKind::Companions, challenge, key) << false;
    QTest::newRow("wrong key") << int(LinkKind::Pos)
                               << termmsg::challengeResponse(LinkKind::Pos, challenge, "x") << false;
    // The listener's own proof sent back as an answer proves nothing.
    const QByteArray accept = termmsg::acceptResponse(LinkKind::Pos, challenge, honest, key);
    // Both proofs have their five-character prefix cut off, which leaves the listener's proof in
    // the shape of an answer. The two ends therefore must not prove themselves in the same way.
    QTest::newRow("listener's proof reflected")
        << int(LinkKind::Pos) << QByteArray("LINK!" + challenge.mid(5) + accept.mid(5)) << false;
    // The proof itself is computed correctly here, but the connector's nonce is the listener's
    // own. Such an answer is refused although the key is right.
    QTest::newRow("our nonce echoed")
        << int(LinkKind::Pos) << termmsg::challengeResponse(LinkKind::Pos, challenge, key, challenge.mid(5))
        << false;
    // Position 37 is where the proof begins, after 5 characters of prefix and 32 of nonce. The old
    // proof behind a new nonce must fail, so the proof has to cover the nonce.
    QTest::newRow("nonce swapped, proof kept")
        << int(LinkKind::Pos) << QByteArray("LINK!" + QByteArray(32, 'a') + honest.mid(37)) << false;
}

// Both ends prove the key, each proof only for its end of one connection.
void TestTerminalLink::handshake() {
    using termmsg::LinkKind;
    QFETCH(int, checkedAs);
    QFETCH(QByteArray, forged);
    QFETCH(bool, accepted);
    const QByteArray key = "geheim";
    const QByteArray challenge = "LINK?00112233445566778899aabbccddeeff";
    const auto kind = LinkKind(checkedAs);
    const QByteArray response = forged.isEmpty() ? termmsg::challengeResponse(kind, challenge, key) : forged;
    QCOMPARE(termmsg::checkResponse(kind, challenge, response, key), accepted);
    // acceptResponse() gives an empty result for an answer that does not pass, so the listener
    // never hands its own proof to a connector that has not proven the key.
    const QByteArray accept = termmsg::acceptResponse(kind, challenge, response, key);
    QCOMPARE(accept.isEmpty(), !accepted);
    if (!accepted) return;
    QCOMPARE(response.size(), termmsg::kResponseBytes);
    QCOMPARE(accept.size(), termmsg::kAcceptBytes);
    QVERIFY(termmsg::checkAccept(kind, challenge, response, accept, key));
    // The listener's proof is worth nothing for another key, link or connection.
    QVERIFY(!termmsg::checkAccept(kind, challenge, response, accept, "x"));
    QVERIFY(!termmsg::checkAccept(LinkKind::Companions, challenge, response, accept, key));
    // The same key, kind and challenge, but a newly made answer with another nonce. The listener's
    // proof fits only the one answer it was made for.
    QVERIFY(!termmsg::checkAccept(kind, challenge, termmsg::challengeResponse(kind, challenge, key), accept,
                                  key));
    // Each answer draws a nonce of its own.
    QVERIFY(termmsg::challengeResponse(kind, challenge, key) !=
            termmsg::challengeResponse(kind, challenge, key));
}

// The last row opens three connections more than the link keeps unproven, to reach the limit while
// a proven peer is connected.
void TestTerminalLink::strangerKeepsLink_data() {
    QTest::addColumn<QString>("stranger");
    QTest::addColumn<int>("connections");
    QTest::newRow("silent") << "silent" << 1;
    QTest::newRow("wrong key") << "wrong key" << 1;
    QTest::newRow("proof of the other link") << "other link" << 1;
    QTest::newRow("more than the limit, silent") << "silent" << TerminalLink::kMaxUnproven + 3;
}

// A linked companion stays linked whatever strangers do on the port; they
// are closed once the time to prove the key is over, and only a few are
// kept meanwhile.
void TestTerminalLink::strangerKeepsLink() {
    QFETCH(QString, stranger);
    QFETCH(int, connections);
    TerminalLink link(config("k", 50));
    QVERIFY(link.open());
    QSignalSpy lost(&link, &TerminalLink::peerLost);
    Peer linked;
    QVERIFY(linked.connectTo(link.config().tcpPort));
    linked.prove("k");
    QVERIFY(linked.terminalProved("k"));
    // The peer has to be linked before the strangers arrive, since the test is about keeping a
    // proven link.
    QTRY_VERIFY_WITH_TIMEOUT(link.isPeerAccepted(), 3000);

    std::vector<std::unique_ptr<Peer>> strangers;
    for (int i = 0; i < connections; ++i) {
        strangers.push_back(std::make_unique<Peer>());
        QVERIFY(strangers.back()->connectTo(link.config().tcpPort));
        if (stranger == "wrong key") strangers.back()->prove("falsch");
        if (stranger == "other link") strangers.back()->prove("k", termmsg::LinkKind::Companions);
        // A silent stranger must show up in the count. One that sent a false proof may already
        // have been closed, so for those rows the condition holds at once.
        QTRY_VERIFY_WITH_TIMEOUT(link.unprovenCount() > 0 || stranger != "silent", 3000);
        // Checked after each connection, so the limit must hold while the strangers are arriving
        // and not only at the end.
        QVERIFY(link.unprovenCount() <= TerminalLink::kMaxUnproven);
    }
    // Still the linked peer's: messages reach it, and its replies are heard.
    QSignalSpy received(&link, &TerminalLink::received);
    QVERIFY(link.send(termmsg::linesMoved(4)));
    QCOMPARE(termmsg::openEnvelope(linked.message()).message, QByteArray("9\xB0"
                                                                         "4"));
    linked.send("bnok");
    QTRY_COMPARE_WITH_TIMEOUT(received.size(), 1, 3000);
    for (const auto& s : strangers) {
        // The test does not call watch() here, so the link has to end the overdue connections on
        // its own.
        QTRY_VERIFY_WITH_TIMEOUT(s->socket.state() == QAbstractSocket::UnconnectedState, 3000);
        // Nothing but the challenge ever reached a stranger.
        QVERIFY(!s->socket.readAll().contains("9\xB0"));
    }
    QCOMPARE(link.unprovenCount(), 0);
    // The linked peer must not be reported lost at any point, not even for a moment during the
    // strangers' attempts.
    QCOMPARE(lost.size(), 0);
    QCOMPARE(link.state(), TerminalLink::State::Connected);
}

// A newcomer that proves the key takes the place of the linked peer.
void TestTerminalLink::provenNewcomerReplacesPeer() {
    // The first peer completes its handshake before the second connects, so the second acceptance
    // is a real replacement. The first connection is then closed, and the next message must reach
    // the second peer.
    TerminalLink link(config("k", 30));
    QVERIFY(link.open());
    QSignalSpy ok(&link, &TerminalLink::peerAccepted);
    Peer first;
    QVERIFY(first.connectTo(link.config().tcpPort));
    first.prove("k");
    QTRY_COMPARE_WITH_TIMEOUT(ok.size(), 1, 3000);
    QVERIFY(first.terminalProved("k"));
    Peer second;
    QVERIFY(second.connectTo(link.config().tcpPort));
    second.prove("k");
    QTRY_COMPARE_WITH_TIMEOUT(ok.size(), 2, 3000);
    QVERIFY(second.terminalProved("k"));
    QTRY_VERIFY_WITH_TIMEOUT(first.socket.state() == QAbstractSocket::UnconnectedState, 3000);
    QVERIFY(link.send(termmsg::linesMoved(1)));
    QCOMPARE(termmsg::openEnvelope(second.message()).message, QByteArray("9\xB0"
                                                                         "1"));
}

// Only the first row keeps the link. Each other row spoils one property of the frame, and a single
// bad frame is enough to end the connection.
void TestTerminalLink::sealedFrames_data() {
    QTest::addColumn<QString>("frame"); // what the companion sends after a good "bnok"
    QTest::addColumn<bool>("kept");
    QTest::newRow("next sealed frame") << "good" << true;
    QTest::newRow("one byte of the message flipped") << "flip message" << false;
    QTest::newRow("one byte of the sequence number flipped") << "flip sequence" << false;
    QTest::newRow("one byte of the MAC flipped") << "flip mac" << false;
    QTest::newRow("last frame again") << "replay" << false;
    QTest::newRow("a frame skipped") << "skip" << false;
    QTest::newRow("unsealed frame") << "unsealed" << false;
    QTest::newRow("the terminal's own frame sent back") << "reflected" << false;
    QTest::newRow("sealed with another key") << "other key" << false;
}

// After the key check only the companion's next sealed frame is heard: a
// frame changed, replayed, skipped or sealed by anyone else is dropped, the
// link ends and the refusal is logged.
void TestTerminalLink::sealedFrames() {
    QFETCH(QString, frame);
    QFETCH(bool, kept);
    TerminalLink link(config("k", 60));
    QVERIFY(link.open());
    QSignalSpy received(&link, &TerminalLink::received);
    QSignalSpy lost(&link, &TerminalLink::peerLost);
    Peer peer;
    QVERIFY(peer.connectTo(link.config().tcpPort));
    peer.prove("k");
    QVERIFY(peer.terminalProved("k"));
    QTRY_VERIFY_WITH_TIMEOUT(link.isPeerAccepted(), 3000);
    // Kept for the replay row. Once the terminal has accepted it, the same bytes no longer carry
    // the sequence number it expects.
    const QByteArray first = peer.session.seal("bnok");
    peer.socket.write(first);
    QTRY_COMPARE_WITH_TIMEOUT(received.size(), 1, 3000);

    QVERIFY(link.send(termmsg::linesMoved(4)));
    QByteArray own;
    // Collects the terminal's own sealed frame for the reflected row. The condition is evaluated
    // again on each try, so the bytes add up until some of the frame beyond its first 8 bytes is
    // there.
    QTRY_VERIFY_WITH_TIMEOUT((own += peer.socket.readAll()).size() > 8, 3000);
    // The frame that should come second. The rows below change it or put another in its place.
    QByteArray next = peer.session.seal("Coon");
    // A sealed frame begins with 4 bytes of length, then 8 of sequence number, then the message,
    // with the MAC at the end. Byte 12 is therefore the first letter of Coon, and byte 11 the last
    // byte of the sequence number.
    const int length = 4;
    if (frame == "flip message") next[length + 8] = char(next[length + 8] ^ 0x01);
    if (frame == "flip sequence") next[length + 7] = char(next[length + 7] ^ 0x01);
    if (frame == "flip mac") next[next.size() - 1] = char(next[next.size() - 1] ^ 0x80);
    if (frame == "replay") next = first;
    // Seals once more and drops the frame made above, so the terminal gets the third frame while
    // it is waiting for the second.
    if (frame == "skip") next = peer.session.seal("Coon");
    if (frame == "unsealed") next = termmsg::frame("Coon");
    if (frame == "reflected") next = own;
    if (frame == "other key") {
        termmsg::LinkSession other(termmsg::LinkKind::Pos, termmsg::LinkSession::Side::Connector,
                                   peer.challenge, peer.response, "x");
        // Uses up the first sequence number, so that the next frame has the expected one and only
        // the key is wrong.
        other.seal("bnok");
        next = other.seal("Coon");
    }
    // Has to be announced before the frame is sent. It also makes the log line compulsory, because
    // Qt Test fails a test whose announced message does not appear.
    if (!kept)
        QTest::ignoreMessage(
            QtWarningMsg,
            QRegularExpression("Terminal-Verbindung: .*ungültigem Siegel verworfen \\(.*127.0.0.1\\)"));
    peer.socket.write(next);
    peer.socket.flush();
    if (kept) {
        QTRY_COMPARE_WITH_TIMEOUT(received.size(), 2, 3000);
        QCOMPARE(received.last().first().toByteArray(), QByteArray("Coon"));
        QVERIFY(link.isPeerAccepted());
        return;
    }
    QTRY_VERIFY_WITH_TIMEOUT(peer.socket.state() == QAbstractSocket::UnconnectedState, 3000);
    // The loss is reported once and the bad frame is not passed on: the count stays at the one
    // good bnok.
    QCOMPARE(lost.size(), 1);
    QCOMPARE(received.size(), 1);
    QVERIFY(!link.isPeerAccepted());
    QVERIFY(!link.send(termmsg::linesMoved(5)));
    QCOMPARE(link.state(), TerminalLink::State::Listening);
}

// The first refusal of an address is written at once and the repeats as one count when the window
// ends. 200 from one address give 1 line and then 2; 50 from each of two addresses give 2 lines
// and then 4.
void TestTerminalLink::refusalLog_data() {
    QTest::addColumn<QStringList>("senders"); // one refusal each, in one window
    QTest::addColumn<int>("linesAtOnce");
    QTest::addColumn<int>("linesAfterWindow");
    QTest::newRow("one refusal") << QStringList{"10.0.0.1"} << 1 << 1;
    QTest::newRow("200 from one address") << QStringList(200, "10.0.0.1") << 1 << 2;
    QStringList two;
    for (int i = 0; i < 50; ++i)
        two << "10.0.0.1"
            << "10.0.0.2";
    QTest::newRow("two addresses") << two << 2 << 4;
    QStringList many;
    for (int i = 0; i < 100; ++i)
        many << QString("10.0.1.%1").arg(i);
    // Eight addresses of their own, the rest on one shared line.
    QTest::newRow("100 addresses") << many << RefusalLog::kMaxAddresses + 1 << RefusalLog::kMaxAddresses + 2;
}

// One line per address and window, then its count; a new window starts afresh.
void TestTerminalLink::refusalLog() {
    QFETCH(QStringList, senders);
    QFETCH(int, linesAtOnce);
    QFETCH(int, linesAfterWindow);
    QStringList lines;
    // The window is 200 ms here, so the test can wait for its end. The lines go to a list and not
    // to the audit log.
    RefusalLog log([&lines](const QString& l) { lines << l; }, 200);
    for (const QString& s : senders)
        log.refused(s, "Suchanfrage verworfen");
    QCOMPARE(lines.size(), linesAtOnce);
    QVERIFY(lines.first().contains(senders.first()));
    QTRY_COMPARE_WITH_TIMEOUT(lines.size(), linesAfterWindow, 3000);
    // The first refusal has its own line, so the count is one lower: 199 for the 200 from one
    // address. The window of 200 ms appears as 1 s in the text.
    if (senders.count(senders.first()) > 1)
        QVERIFY2(lines.join('\n').contains(
                     QString("%1: %2 in 1 s").arg(senders.first()).arg(senders.count(senders.first()) - 1)),
                 qPrintable(lines.join('\n')));
    // Longer than the window, so the refusal that follows falls into a new one and must again be
    // written at once.
    QTest::qWait(300);
    log.refused(senders.first(), "Suchanfrage verworfen");
    QCOMPARE(lines.size(), linesAfterWindow + 1);
}

// Refused input of strangers reaches the audit log at a bounded rate: 200
// unknown datagrams and 20 wrong keys make a few rows, not 220.
void TestTerminalLink::refusedInputBounded() {
    // The audit rows are read back from the database, so one has to be there before the link
    // refuses anything.
    KASSE_TEST_DATABASE(db, TestBackend::SQLite);
    TerminalLink::Config c = config("k", 60);
    // Rows that are already in the journal are skipped by position, so only those of this link are
    // counted.
    const int before = int(journalActions().size());
    {
        // The link has a block of its own because its end matters: destroying it closes the
        // refusal window and writes the count checked below.
        TerminalLink link(c);
        QVERIFY(link.open());
        QUdpSocket asker;
        for (int i = 0; i < 200; ++i) {
            asker.writeDatagram("CLIENT|hello " + QByteArray::number(i), QHostAddress::LocalHost, c.udpPort);
            // The link reads its datagrams in this same thread, so it needs a turn now and then
            // while the 200 are sent.
            if (i % 20 == 0) QTest::qWait(5);
        }
        for (int i = 0; i < 20; ++i) {
            Peer stranger;
            QVERIFY(stranger.connectTo(c.tcpPort));
            stranger.prove("falsch");
            // Each stranger must be closed before the next connects, so the wrong keys are refused
            // one by one and do not run into the limit for unproven connections.
            QTRY_VERIFY_WITH_TIMEOUT(stranger.socket.state() == QAbstractSocket::UnconnectedState, 3000);
        }
        QTest::qWait(100);
        const QStringList rows = journalActions().mid(before);
        // The wrong keys come from the same address as the datagrams and within the same window,
        // so they get no row of their own and only raise the count.
        QVERIFY2(rows == QStringList{"Terminal-Verbindung: unbekannte Suchanfrage verworfen (127.0.0.1)"},
                 qPrintable(rows.join('\n')));
    }
    // The count comes when the window ends, here with the link.
    const QStringList rows = journalActions().mid(before);
    // Two rows in all: the first refusal and the count. The number is matched only as digits,
    // because UDP does not promise that all datagrams arrive.
    QCOMPARE(rows.size(), 2);
    QVERIFY2(rows.last().contains(QRegularExpression("127\\.0\\.0\\.1: \\d+ in 60 s$")),
             qPrintable(rows.last()));
}

// Without a key the link does not open, and says why; the watch leaves it.
void TestTerminalLink::noKeyNoLink() {
    // A link without a key must not listen at all. The error names the setting to fill in, and
    // watch() does not try to open the link again.
    TerminalLink link(config(QByteArray(), 40));
    QVERIFY(!link.open());
    QVERIFY(link.error().contains("LinkKey"));
    QCOMPARE(link.state(), TerminalLink::State::Closed);
    QCOMPARE(link.watch(), TerminalLink::WatchResult::Nothing);
    QVERIFY(!link.sendLeave());
    QTcpSocket probe;
    // Asks the port itself as well, so the test does not depend only on the state the link
    // reports.
    probe.connectToHost(QHostAddress::LocalHost, link.config().tcpPort);
    QVERIFY(!probe.waitForConnected(300));
}

// Frames between two companions: whole messages however the bytes arrive,
// and a length beyond the limit ends the peer.
void TestTerminalLink::frames() {
    // Includes the two extremes, an empty message and one of exactly the largest size allowed;
    // both must pass.
    const QList<QByteArray> sent{termmsg::encode({"6", "1,2", "5"}), QByteArray(), "bnok",
                                 QByteArray(termmsg::kMaxFrameBytes, 'x')};
    QByteArray wire;
    for (const QByteArray& m : sent)
        wire += termmsg::frame(m);
    // The length comes first, in four bytes with the highest first. The size 8 is given because
    // the text contains zero bytes, at which it would otherwise end.
    QCOMPARE(termmsg::frame("bnok"), QByteArray("\0\0\0\4bnok", 8));
    termmsg::FrameReader reader;
    QList<QByteArray> got;
    // Pieces of 7 bytes do not line up with the frames, so lengths and messages are cut. The first
    // message has 7 bytes and its frame 11, so the first piece holds the length and 3 bytes of the
    // message.
    for (int i = 0; i < wire.size(); i += 7) {
        QVERIFY(reader.add(wire.mid(i, 7)));
        // One piece can finish one frame and bring the start of the next, so the reader is emptied
        // after each piece.
        while (auto f = reader.next())
            got << *f;
    }
    QCOMPARE(got, sent);
    termmsg::FrameReader tooLong;
    // Only the four length bytes are passed in: the reader must refuse on the announced length,
    // before any of the message is stored. It then stays refused, whatever is added.
    QVERIFY(!tooLong.add(termmsg::frame(QByteArray(termmsg::kMaxFrameBytes + 1, 'x')).left(4)));
    QVERIFY(!tooLong.next().has_value());
    QVERIFY(!tooLong.add("more"));
}

// An answer may be joined to a message of the till in one chunk, so it is recognised at the start
// (berr, then a message) and at the end (a message, then next). Replies that only an order
// terminal gives, such as ackt, do not count.
void TestTerminalLink::mainTillAnswers_data() {
    QTest::addColumn<QByteArray>("chunk");
    QTest::addColumn<QByteArray>("answer");
    QTest::newRow("bill booked") << QByteArray("bnok") << QByteArray("bnok");
    QTest::newRow("bill booked, receipt not printed") << QByteArray("bnnp") << QByteArray("bnnp");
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
    // A fixed seed gives the same inputs on each run, so a failure can be repeated.
    QRandomGenerator rng(4511);
    // Well-formed examples to start from. Changed slightly, they get further into the readers than
    // purely random bytes would.
    const QList<QByteArray> seeds{"bnok",
                                  "Coon",
                                  "CLIENT|What's your IP ?",
                                  termmsg::encode({"6", "1,2", "5"}),
                                  termmsg::requestMark(7) + termmsg::encode({"7", "5°", "Ü\\"}),
                                  termmsg::newChallenge(),
                                  termmsg::frame("bnok") + termmsg::frame("done")};
    const QByteArray challenge = termmsg::newChallenge();
    const QByteArray response = termmsg::challengeResponse(termmsg::LinkKind::Pos, challenge, "k");
    int replies = 0;
    for (int i = 0; i < 100000; ++i) {
        const QByteArray b = randomOrMutated(rng, i, seeds);
        const termmsg::Reply r = termmsg::reply(b);
        if (r != termmsg::Reply::None) {
            ++replies;
            // A reply may be recognised only if its text really is the first four bytes of the
            // input.
            QCOMPARE(termmsg::replyText(r), b.left(4));
        }
        const auto answer = termmsg::discoveryAnswer(b, "127.0.0.1", 4512);
        // Tests both directions: an unchanged request must be answered, and anything else must
        // not.
        QCOMPARE(answer.has_value(), b == termmsg::kDiscoveryRequest);
        QVERIFY(!termmsg::checkResponse(termmsg::LinkKind::Pos, challenge, b, "k"));
        // The input is used as the answer and as the proof together, and below as the proof for a
        // genuine answer, so neither can pass for the terminal's proof.
        QVERIFY(!termmsg::checkAccept(termmsg::LinkKind::Pos, challenge, b, b, "k"));
        QVERIFY(!termmsg::checkAccept(termmsg::LinkKind::Pos, challenge,
                                      termmsg::challengeResponse(termmsg::LinkKind::Pos, challenge, "k"), b,
                                      "k"));
        // Nothing but the peer's own next frame opens a session.
        termmsg::LinkSession session(termmsg::LinkKind::Pos, termmsg::LinkSession::Side::Listener, challenge,
                                     response, "k");
        // The session is new in each round, so it is always waiting for its first frame. The input
        // is tried whole and without its first four bytes, the length that the frame reader takes
        // off.
        QVERIFY(!session.open(b).has_value());
        QVERIFY(!session.open(b.mid(4)).has_value());
        termmsg::FrameReader frames;
        if (frames.add(b))
            while (auto f = frames.next())
                QVERIFY(f->size() <= termmsg::kMaxFrameBytes);
        const QByteArray tillAnswer = termmsg::mainTillAnswer(b);
        // The answer has to be a piece of the input, at its start or its end, as in the chunks of
        // mainTillAnswers().
        QVERIFY(tillAnswer.isEmpty() || b.startsWith(tillAnswer) || b.endsWith(tillAnswer));
        // What reads as a message is written back byte for byte the same.
        if (const auto fields = termmsg::readMessage(b)) {
            // A separator inside a field is escaped, so the plain ones can be counted: two of them
            // mean three fields. Empty input is the exception, with no fields at all.
            QCOMPARE(fields->size(), b.isEmpty() ? 0 : int(b.count(termmsg::kSeparator)) + 1);
            QCOMPARE(termmsg::encode(*fields), b);
        }
        const termmsg::Envelope e = termmsg::openEnvelope(b);
        // Marks may be taken off the front only, so the message that remains is always the end of
        // the input.
        QVERIFY(b.endsWith(e.message));
    }
    // Makes sure that the loop met real replies; otherwise the check on their text could pass
    // without ever having run.
    QVERIFY(replies > 0);
}

QTEST_MAIN(TestTerminalLink)
#include "tst_terminallink.moc"

#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

// The texts of the terminal link: messages to the companion program, the
// replies an order terminal acts on, the discovery answer and the link key
// check.  Pure functions; the sockets live in terminallink.h.
//
// A message is its fields joined by the byte 0xB0 ("°" in Windows-1252), the
// type first; numbers that may be fractional are written as a German system
// writes them (decimal comma, no grouping, no trailing zeros).  Both ends of
// the link are ours, so a field carries its text as the database holds it
// (UTF-8), and inside a field the byte 0xB0 (a "°", or a byte of another
// character in UTF-8) and the escape byte "\" are escaped as "\o" and "\\":
// a "°" in a table's name never splits its field.
namespace termmsg {

inline constexpr char kSeparator = char(0xB0);
inline constexpr char kEscape = '\\';

QByteArray encode(const QStringList& fields);
// The fields of one received message; empty for an empty chunk.  A field
// with a broken escape or that is no UTF-8 makes the whole message
// unreadable: nullopt from readMessage, empty from decode.
std::optional<QStringList> readMessage(const QByteArray& bytes);
QStringList decode(const QByteArray& bytes);
// Whether a message (after its marks) is a bill, message "6".
bool isBillMessage(const QByteArray& bytes);
// A number as the messages write it: 3.5 -> "3,5", 2.0 -> "2", -0.5 -> "-0,5".
QString number(double value);

// The leave message: "HIS " and the terminal number, without separator.
QByteArray leaveMessage(int kassenId);

// The catalogue (type first; fields as the senders fill them).
QStringList connectCheck(int kassenId, const QString& operatorId);                       // 0
QStringList tischOpened(int kassenId, const QString& ebene, qint64 tisch, qint64 order,
                        const QString& operatorId, int alias);                           // 1
QStringList tischFreed(int kassenId, const QString& ebene, qint64 tisch, qint64 order,
                       const QString& operatorId);                                       // 2
QStringList saldo(qint64 order, const QString& operatorId, const QString& caption, int kassenId); // 7
QStringList linesMoved(qint64 tisch);                                                    // 9
// The options of a line saved: its line id, its order, the new price, the
// codes (tpZutaten) and the prices (tpZutatenText) as stored.
QStringList lineIngredients(const QString& lineId, qint64 order, double price, const QString& codes,
                            const QString& prices);                                      // 32
// The side dish of a line just booked: the order, the line's own ID on this
// terminal and the side dish's name.
QStringList lineSideDish(qint64 order, const QString& localLineId, const QString& name); // 37
QStringList registerTerminal(int kassenId, const QString& operatorId);                   // 772
QStringList masterDataUpdate(int kassenId, const QString& operatorId);                   // 778
QStringList refreshOrders(int kassenId, const QString& operatorId);                      // 779

// The replies an order terminal understands, by their first four characters.
// "bnnp": the bill is booked, but its receipt did not print at the main till
// (it is printed again from the bill list there).
enum class Reply { None, Coon, Noon, Berr, Bnok, BnokNotPrinted, Next, Dnup, Ackt };
// The reply of a received chunk: its first four characters decide (a chunk
// of two replies acts as the first); three characters or less, or any other
// text, give None.
Reply reply(const QByteArray& chunk);
QByteArray replyText(Reply r);

// Discovery: the request text and the answer "SERVER|<address>,<port>"; no
// answer (nullopt) for anything but the exact request.
inline const QByteArray kDiscoveryRequest = QByteArrayLiteral("CLIENT|What's your IP ?");
std::optional<QByteArray> discoveryAnswer(const QByteArray& datagram, const QString& localAddress, quint16 tcpPort);

// The link key check, proved by both ends before anything else passes.  The
// end that listens sends its nonce; the end that connects answers with a
// nonce of its own and its proof; the listening end checks it and confirms
// with its own proof, which the connecting end checks in turn.
//   listener  -> connector: "LINK?" + 32 hex digits (nonce L)
//   connector -> listener:  "LINK!" + 32 hex digits (nonce C) + 64 hex digits (proof)
//   listener  -> connector: "LINK+" + 64 hex digits (proof)
// A proof is the HMAC-SHA256 under the key of the proving end's name and both
// nonces, so it is good for that end of that one connection only: never for
// the other direction, the other kind of link or another connection.
enum class LinkKind {
    Pos,        // a terminal (listening) and its companion program
    Companions, // the main till's companion (listening) and an order terminal's
};
inline constexpr int kChallengeBytes = 5 + 32;
inline constexpr int kResponseBytes = 5 + 32 + 64;
inline constexpr int kAcceptBytes = 5 + 64;
QByteArray newChallenge();
// The connector's answer; empty when the challenge is not one.  `nonce` (32
// hex digits) is drawn fresh when empty.
QByteArray challengeResponse(LinkKind kind, const QByteArray& challenge, const QByteArray& key,
                             QByteArray nonce = QByteArray());
bool checkResponse(LinkKind kind, const QByteArray& challenge, const QByteArray& response,
                   const QByteArray& key);
// The listener's confirmation of a response it has checked.
QByteArray acceptResponse(LinkKind kind, const QByteArray& challenge, const QByteArray& response,
                          const QByteArray& key);
bool checkAccept(LinkKind kind, const QByteArray& challenge, const QByteArray& response,
                 const QByteArray& accept, const QByteArray& key);

// The links carry frames: four bytes of length (big-endian) and what
// follows, so that messages that arrive together are still taken one by
// one.  Between two companion programs the key check itself is framed; on a
// terminal's own link only what follows it (LinkSession).
inline constexpr int kMaxFrameBytes = 64 * 1024;
QByteArray frame(const QByteArray& payload);
// Collects the bytes of one peer and hands out whole frames.
class FrameReader {
public:
    // Adds bytes; false when the peer sent a length beyond kMaxFrameBytes
    // (the peer is then to be dropped).
    bool add(const QByteArray& bytes);
    // The next whole frame, if one is there.
    std::optional<QByteArray> next();

private:
    QByteArray m_buffer;
    bool m_broken = false;
};

// Once both ends have proved the key, every frame of the link is sealed,
// so that nobody in the middle can add, change, replay or reorder one: a
// relay that passed the key check through holds no session key, and its own
// frames are refused.  Each direction has a session key of its own,
// HMAC-SHA256 under the link key of "session", the sending end's name and
// both nonces of the key check; a sealed frame is
//   length (4 bytes) | sequence number (8 bytes) | message | MAC (32 bytes)
// with the length of all that follows it, the sequence numbers counting
// from 0 in each direction and the MAC the HMAC-SHA256 under the session key
// of the sequence number and the message.  A frame that fails its check
// breaks the session: the link is to be closed.
class LinkSession {
public:
    enum class Side { Listener, Connector };
    static constexpr int kSealBytes = 8 + 32;
    LinkSession() = default;
    // The session of the connection whose key check went with `challenge`
    // and `response` (both checked), as end `side` of a link of `kind`.
    LinkSession(LinkKind kind, Side side, const QByteArray& challenge, const QByteArray& response,
                const QByteArray& key);
    bool isOpen() const { return !m_sendKey.isEmpty() && !m_broken; }
    // The sealed frame of a message, ready for the wire (with its length).
    QByteArray seal(const QByteArray& message);
    // The message of a received frame (its bytes after the length);
    // nullopt when the frame is not the peer's next one.
    std::optional<QByteArray> open(const QByteArray& sealed);

private:
    QByteArray m_sendKey;
    QByteArray m_receiveKey;
    quint64 m_sent = 0;
    quint64 m_received = 0;
    bool m_broken = false;
};

// What a main till's screen answered, as its companion reads it: the reply
// word at the start of the chunk or, when a message of the till itself came
// first, at its end ("bnok", "bnnp", "berr", "next", "dnup", "Coon" or "done");
// empty when the chunk holds none.
QByteArray mainTillAnswer(const QByteArray& chunk);

// Marks the tills put in front of a message, each one line "WORD number\n":
//   "REQ <id>"  an order terminal's request, named by an id of that terminal;
//               every answer to it carries the same mark back.
//   "ASK <n>"   what a main till's companion hands its till, numbered by the
//               companion; the till's answer carries the same mark back, so
//               that an answer to a request the companion has given up on
//               is never taken for the answer to the next one.
//   "DUE <ms>"  the deadline of a bill (below).
//   "END <ms>"  the order terminal's deadline for its bill on the database
//               server's clock (sql::serverClockMs), which every till
//               shares: drawn when the bill is sent, checked by the main
//               till when it books, however late the bill arrives.
// Marks come first, in any order; the message follows unchanged.
struct Envelope {
    std::optional<quint64> request;  // REQ
    std::optional<quint64> handedOn; // ASK
    std::optional<qint64> due;       // DUE
    std::optional<qint64> until;     // END
    QByteArray message;
};
Envelope openEnvelope(const QByteArray& chunk);
QByteArray requestMark(quint64 id);
QByteArray handOnMark(quint64 n);
QByteArray untilMark(qint64 serverMs);
// The envelope again, marks first (the ones it has).
QByteArray sealEnvelope(const Envelope& e);

// A main till's companion puts the deadline of a bill in front of it when it
// hands it on: "DUE " + the deadline on this machine's monotonic clock in
// milliseconds (monotonicMs) + "\n".  By then the order terminal has been
// told "berr", so the till books nothing later.
qint64 monotonicMs();
// The longest a main till's companion lets a bill wait for the till's answer:
// short of the order terminal's own wait (PROGRAMM/BillWaitSeconds) by a
// margin for the way back, so that its "berr" is the one the terminal shows.
int mainTillBillDeadlineMs(int billWaitMs);
QByteArray dueMark(qint64 deadlineMs);
// Takes the mark off the front of a chunk; nullopt when it has none.
std::optional<qint64> takeDueMark(QByteArray& chunk);

// The port of a terminal's link: 4511 + terminal number.
inline quint16 linkPort(int kassenId) {
    return quint16(4511 + kassenId);
}

} // namespace termmsg

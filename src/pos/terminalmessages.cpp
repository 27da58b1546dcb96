/*
 * Builds and reads the byte format that the tills and their companions exchange. A field list
 * becomes a message through encode, may be given envelope marks such as REQ or END at its front,
 * and travels in frames with a length in front. A link starts with a handshake: newChallenge,
 * challengeResponse, acceptResponse, then checkAccept, both ends proving that they hold the same
 * key. LinkSession takes its two keys from that handshake and numbers and authenticates the
 * messages, so sealed frames must be opened in the order they were sealed.
 */
#include "pos/terminalmessages.h"

#include "core/convert.h"
#include "core/numbertext.h"
#include "printing/receiptnumbers.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>

#include <type_traits>

namespace termmsg {

// Escaping keeps a raw separator out of the fields, so readMessage can split first and unescape
// afterwards. A list with one empty field encodes to no bytes and reads back as an empty list.
QByteArray encode(const QStringList& fields) {
    QByteArray out;
    for (int i = 0; i < fields.size(); ++i) {
        if (i > 0) out += kSeparator;
        for (const char c : fields.at(i).toUtf8()) {
            if (c == kSeparator)
                out += QByteArrayLiteral("\\o");
            else if (c == kEscape)
                out += QByteArrayLiteral("\\\\");
            else
                out += c;
        }
    }
    return out;
}

// Refuses the whole message if one field is malformed, so a caller never acts on half of it. Empty
// input is valid and gives an empty list, which is different from nullopt.
std::optional<QStringList> readMessage(const QByteArray& bytes) {
    if (bytes.isEmpty()) return QStringList();
    QStringList fields;
    for (const QByteArray& part : bytes.split(kSeparator)) {
        QByteArray field;
        field.reserve(part.size());
        for (qsizetype i = 0; i < part.size(); ++i) {
            if (part.at(i) != kEscape) {
                field += part.at(i);
                continue;
            }
            // An escape at the very end of a field has no partner; the zero byte stands in for it
            // and leads to the refusal below.
            const char next = i + 1 < part.size() ? part.at(i + 1) : '\0';
            if (next == 'o')
                field += kSeparator;
            else if (next == kEscape)
                field += kEscape;
            else
                return std::nullopt;
            ++i;
        }
        // Invalid bytes decode to replacement characters, so encoding the text again no longer
        // gives the same bytes.
        const QString text = QString::fromUtf8(field);
        // Not UTF-8: nothing of it is guessed.
        if (text.toUtf8() != field) return std::nullopt;
        fields << text;
    }
    return fields;
}

// A refused message and an empty one look the same here; use readMessage where the difference
// matters.
QStringList decode(const QByteArray& bytes) {
    return readMessage(bytes).value_or(QStringList());
}

// The marks are taken off first, as a bill may arrive behind REQ or END. The separator belongs to
// the test: without it a type such as 61 would pass as well.
bool isBillMessage(const QByteArray& bytes) {
    return openEnvelope(bytes).message.startsWith(QByteArray("6") + kSeparator);
}

QString number(double value) {
    return plainNumberText(value);
}

// Plain text with a space, not an encoded field list: till 3 sends "HIS 3".
QByteArray leaveMessage(int kassenId) {
    return QByteArrayLiteral("HIS ") + QByteArray::number(kassenId);
}

QStringList connectCheck(int kassenId, const QString& operatorId) {
    return {QStringLiteral("0"), QString::number(kassenId), operatorId};
}

QStringList tischOpened(int kassenId, const QString& ebene, qint64 tisch, qint64 order, const QString& operatorId,
                        int alias) {
    return {QStringLiteral("1"), QString::number(kassenId), ebene, QString::number(tisch), QString::number(order),
            operatorId, QString::number(alias)};
}

QStringList tischFreed(int kassenId, const QString& ebene, qint64 tisch, qint64 order, const QString& operatorId) {
    return {QStringLiteral("2"), QString::number(kassenId), ebene, QString::number(tisch), QString::number(order),
            operatorId};
}

// Unlike the neighbouring messages the till number comes last. The caption must stay at index 3,
// where the order terminal reads it to name an order that was not printed.
QStringList saldo(qint64 order, const QString& operatorId, const QString& caption, int kassenId) {
    return {QStringLiteral("7"), QString::number(order), operatorId, caption, QString::number(kassenId)};
}

QStringList linesMoved(qint64 tisch) {
    return {QStringLiteral("9"), QString::number(tisch)};
}

QStringList lineIngredients(const QString& lineId, qint64 order, double price, const QString& codes,
                            const QString& prices) {
    return {QStringLiteral("32"), lineId, QString::number(order), number(price), codes, prices};
}

QStringList lineSideDish(qint64 order, const QString& localLineId, const QString& name) {
    return {QStringLiteral("37"), QString::number(order), localLineId, name};
}

QStringList registerTerminal(int kassenId, const QString& operatorId) {
    return {QStringLiteral("772"), QString::number(kassenId), operatorId};
}

QStringList masterDataUpdate(int kassenId, const QString& operatorId) {
    return {QStringLiteral("778"), QString::number(kassenId), operatorId};
}

QStringList refreshOrders(int kassenId, const QString& operatorId) {
    return {QStringLiteral("779"), QString::number(kassenId), operatorId};
}

// Expects a message without its envelope: with a REQ mark still in front the result is None. Only
// the first four bytes count, with upper and lower case distinguished, and what follows them is
// ignored.
Reply reply(const QByteArray& chunk) {
    if (chunk.size() <= 3) return Reply::None;
    const QByteArray head = chunk.left(4);
    if (head == "Coon") return Reply::Coon;
    if (head == "Noon") return Reply::Noon;
    if (head == "berr") return Reply::Berr;
    if (head == "bnok") return Reply::Bnok;
    if (head == "bnnp") return Reply::BnokNotPrinted;
    if (head == "next") return Reply::Next;
    if (head == "dnup") return Reply::Dnup;
    if (head == "ackt") return Reply::Ackt;
    return Reply::None;
}

// The reverse of reply(); None has no word and gives an empty array.
QByteArray replyText(Reply r) {
    switch (r) {
    case Reply::Coon:
        return "Coon";
    case Reply::Noon:
        return "Noon";
    case Reply::Berr:
        return "berr";
    case Reply::Bnok:
        return "bnok";
    case Reply::BnokNotPrinted:
        return "bnnp";
    case Reply::Next:
        return "next";
    case Reply::Dnup:
        return "dnup";
    case Reply::Ackt:
        return "ackt";
    case Reply::None:
        break;
    }
    return {};
}

// The datagram must equal the request exactly; anything else gets no answer. The address and the
// port are separated by a comma.
std::optional<QByteArray> discoveryAnswer(const QByteArray& datagram, const QString& localAddress, quint16 tcpPort) {
    if (datagram != kDiscoveryRequest) return std::nullopt;
    return QByteArrayLiteral("SERVER|") + localAddress.toLatin1() + ',' + QByteArray::number(tcpPort);
}

namespace {

QByteArray randomHex16() {
    QByteArray nonce(16, Qt::Uninitialized);
    for (char& c : nonce)
        c = char(QRandomGenerator::system()->bounded(256));
    return nonce.toHex();
}

// Upper case is refused too: toHex writes lower case, so each nonce has just one accepted
// spelling.
bool isLowerHex(const QByteArray& text, int size) {
    if (text.size() != size) return false;
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

// Compared in constant time: the answer must not leak how much was right.
bool sameBytes(const QByteArray& a, const QByteArray& b) {
    // Only the contents are compared without an early exit; a different length returns at once.
    if (a.size() != b.size()) return false;
    unsigned char diff = 0;
    for (int i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a.at(i) ^ b.at(i));
    return diff == 0;
}

// The role in the handshake, not "this side" and "other side": both programs must compute a proof
// with the same value.
enum class End { Listener, Connector };

// These names are part of the MAC input on both ends. Changing one on one side only makes every
// handshake of that link kind fail.
QByteArray endName(LinkKind kind, End end) {
    switch (kind) {
    case LinkKind::Pos:
        return end == End::Listener ? "kasse" : "palvenor";
    case LinkKind::Companions:
        return end == End::Listener ? "hauptkasse" : "bestellterminal";
    }
    return {};
}

// HMAC-SHA256 as 64 hex characters. Both nonces go in, so a proof fits one handshake only, and the
// end's name keeps a connector's proof from passing as a listener's.
QByteArray proof(LinkKind kind, End end, const QByteArray& listenerNonce, const QByteArray& connectorNonce,
                 const QByteArray& key) {
    return QMessageAuthenticationCode::hash(endName(kind, end) + '|' + listenerNonce + '|' + connectorNonce,
                                            key, QCryptographicHash::Sha256)
        .toHex();
}

// The nonce of a challenge; empty when it is none.
QByteArray challengeNonce(const QByteArray& challenge) {
    // "LINK?" takes 5 characters and the nonce 32, 37 together.
    if (challenge.size() != kChallengeBytes || !challenge.startsWith("LINK?")) return {};
    const QByteArray nonce = challenge.mid(5);
    return isLowerHex(nonce, 32) ? nonce : QByteArray();
}

} // namespace

QByteArray newChallenge() {
    return QByteArrayLiteral("LINK?") + randomHex16();
}

// The connector's step. The result is "LINK!", 32 characters of nonce and 64 of proof, 101 in all;
// it is empty for a malformed challenge or an empty key.
QByteArray challengeResponse(LinkKind kind, const QByteArray& challenge, const QByteArray& key,
                             QByteArray nonce) {
    const QByteArray listenerNonce = challengeNonce(challenge);
    if (listenerNonce.isEmpty() || key.isEmpty()) return {};
    // A nonce given by the caller is used only if it is well formed; otherwise, as when it is left
    // empty, a random one is drawn.
    if (!isLowerHex(nonce, 32)) nonce = randomHex16();
    return QByteArrayLiteral("LINK!") + nonce + proof(kind, End::Connector, listenerNonce, nonce, key);
}

// The listener's check, made against the challenge it sent. The nonce lies at 5 to 36 and the
// proof starts at 37.
bool checkResponse(LinkKind kind, const QByteArray& challenge, const QByteArray& response,
                   const QByteArray& key) {
    const QByteArray listenerNonce = challengeNonce(challenge);
    if (key.isEmpty() || listenerNonce.isEmpty() || response.size() != kResponseBytes ||
        !response.startsWith("LINK!"))
        return false;
    const QByteArray connectorNonce = response.mid(5, 32);
    // The other end's nonce must be its own: an echo of ours proves nothing.
    if (!isLowerHex(connectorNonce, 32) || connectorNonce == listenerNonce) return false;
    return sameBytes(response.mid(37), proof(kind, End::Connector, listenerNonce, connectorNonce, key));
}

// The listener's own proof, given only after the connector's has passed. That check also
// guarantees that both nonces can be cut out by position here.
QByteArray acceptResponse(LinkKind kind, const QByteArray& challenge, const QByteArray& response,
                          const QByteArray& key) {
    if (!checkResponse(kind, challenge, response, key)) return {};
    return QByteArrayLiteral("LINK+") +
           proof(kind, End::Listener, challenge.mid(5), response.mid(5, 32), key);
}

// The connector's check of the listener, and the last step of the handshake. It needs the response
// exactly as it was sent, since its nonce is part of the proof.
bool checkAccept(LinkKind kind, const QByteArray& challenge, const QByteArray& response,
                 const QByteArray& accept, const QByteArray& key) {
    const QByteArray listenerNonce = challengeNonce(challenge);
    if (key.isEmpty() || listenerNonce.isEmpty() || response.size() != kResponseBytes ||
        accept.size() != kAcceptBytes || !accept.startsWith("LINK+"))
        return false;
    return sameBytes(accept.mid(5), proof(kind, End::Listener, listenerNonce, response.mid(5, 32), key));
}

namespace {

// The "session|" prefix keeps these keys apart from the proofs, which use the same key and nonces.
// Each direction gets its own key, so a frame sent back to its sender does not verify.
QByteArray sessionKey(LinkKind kind, End sender, const QByteArray& listenerNonce,
                      const QByteArray& connectorNonce, const QByteArray& key) {
    return QMessageAuthenticationCode::hash(QByteArrayLiteral("session|") + endName(kind, sender) + '|' +
                                                listenerNonce + '|' + connectorNonce,
                                            key, QCryptographicHash::Sha256);
}

// Highest byte first, at a fixed width of 8: 258 gives six zero bytes, then 1 and 2.
QByteArray sequenceBytes(quint64 n) {
    QByteArray out(8, Qt::Uninitialized);
    for (int i = 7; i >= 0; --i, n >>= 8)
        out[i] = char(n & 0xff);
    return out;
}

// The sequence always has 8 bytes, so the border between number and message is unambiguous without
// a separator.
QByteArray frameMac(const QByteArray& sessionKey, const QByteArray& sequence, const QByteArray& message) {
    QMessageAuthenticationCode mac(QCryptographicHash::Sha256, sessionKey);
    mac.addData(sequence);
    mac.addData(message);
    return mac.result();
}

} // namespace

// Looks at the form of challenge and response but verifies no proof, so the handshake must have
// been checked before. On malformed input it returns without deriving keys.
LinkSession::LinkSession(LinkKind kind, Side side, const QByteArray& challenge, const QByteArray& response,
                         const QByteArray& key) {
    const QByteArray listenerNonce = challengeNonce(challenge);
    if (key.isEmpty() || listenerNonce.isEmpty() || response.size() != kResponseBytes) return;
    const QByteArray connectorNonce = response.mid(5, 32);
    const QByteArray listenerKey = sessionKey(kind, End::Listener, listenerNonce, connectorNonce, key);
    const QByteArray connectorKey = sessionKey(kind, End::Connector, listenerNonce, connectorNonce, key);
    // Crosswise: what one side sends with is what the other receives with.
    m_sendKey = side == Side::Listener ? listenerKey : connectorKey;
    m_receiveKey = side == Side::Listener ? connectorKey : listenerKey;
}

// Each call uses up a number, so a sealed message that is dropped or sent out of order makes the
// receiver's open() fail.
QByteArray LinkSession::seal(const QByteArray& message) {
    if (!isOpen()) return {};
    const QByteArray sequence = sequenceBytes(m_sent++);
    return frame(sequence + message + frameMac(m_sendKey, sequence, message));
}

// Takes a frame's payload without its length prefix: 8 bytes of number, the message, 32 bytes of
// MAC. An empty message is therefore 40 bytes long. Any failure marks the session as broken, not
// just the one frame.
std::optional<QByteArray> LinkSession::open(const QByteArray& sealed) {
    if (!isOpen() || sealed.size() < kSealBytes) {
        m_broken = true;
        return std::nullopt;
    }
    const QByteArray sequence = sealed.left(8);
    const QByteArray message = sealed.mid(8, sealed.size() - kSealBytes);
    // The MAC first, then the number: a replayed or reordered frame carries
    // a good MAC and an old or early number.
    if (!sameBytes(sealed.right(32), frameMac(m_receiveKey, sequence, message)) ||
        sequence != sequenceBytes(m_received)) {
        m_broken = true;
        return std::nullopt;
    }
    ++m_received;
    return message;
}

namespace {

// "WORD number\n" at the front of `chunk`: its number, and the chunk after it.
template <class T> std::optional<T> takeMark(QByteArray& chunk, const char* word) {
    // From "REQ 17\nbnok" it takes 17 and leaves "bnok". Whenever it returns nullopt the chunk is
    // unchanged, so the caller can try another word on it.
    const QByteArray head = QByteArray(word) + ' ';
    if (!chunk.startsWith(head)) return std::nullopt;
    const qsizetype end = chunk.indexOf('\n');
    // The line end must come early, so a newline further back in a message does not count as the
    // end of a mark.
    if (end < 0 || end > 32) return std::nullopt;
    bool ok = false;
    const QByteArray digits = chunk.mid(head.size(), end - head.size());
    T value{};
    if constexpr (std::is_same_v<T, quint64>)
        value = digits.toULongLong(&ok);
    else
        value = digits.toLongLong(&ok);
    if (!ok) return std::nullopt;
    chunk.remove(0, end + 1);
    return value;
}

} // namespace

// Marks are accepted in any order, hence the further round after each one found. Each kind is
// taken once; a second REQ stays in the message, as does a mark whose number cannot be read.
Envelope openEnvelope(const QByteArray& chunk) {
    Envelope e;
    e.message = chunk;
    for (bool more = true; more;) {
        more = false;
        if (!e.request)
            if ((e.request = takeMark<quint64>(e.message, "REQ"))) more = true;
        if (!e.handedOn)
            if ((e.handedOn = takeMark<quint64>(e.message, "ASK"))) more = true;
        if (!e.due)
            if ((e.due = takeMark<qint64>(e.message, "DUE"))) more = true;
        if (!e.until)
            if ((e.until = takeMark<qint64>(e.message, "END"))) more = true;
    }
    return e;
}

QByteArray requestMark(quint64 id) {
    return QByteArrayLiteral("REQ ") + QByteArray::number(id) + '\n';
}

QByteArray handOnMark(quint64 n) {
    return QByteArrayLiteral("ASK ") + QByteArray::number(n) + '\n';
}

QByteArray untilMark(qint64 serverMs) {
    return QByteArrayLiteral("END ") + QByteArray::number(serverMs) + '\n';
}

// Writes the marks in a fixed order whatever order they came in. DUE comes before REQ and END
// because takeDueMark looks only at the very front; an ASK mark has to be removed before that.
QByteArray sealEnvelope(const Envelope& e) {
    QByteArray out;
    if (e.handedOn) out += handOnMark(*e.handedOn);
    if (e.due) out += dueMark(*e.due);
    if (e.request) out += requestMark(*e.request);
    if (e.until) out += untilMark(*e.until);
    return out + e.message;
}

// Changing the date or time does not move these values, but they mean nothing on another machine.
qint64 monotonicMs() {
    // The clock is the system's monotonic clock, shared by the till and its companion.
    return QDeadlineTimer::current().deadline();
}

// The main till's limit ends before the terminal stops waiting, leaving time for the answer to
// arrive. A wait of 30000 gives 25000; below 15000 a third is taken off instead, so 6000 gives
// 4000.
int mainTillBillDeadlineMs(int billWaitMs) {
    return billWaitMs - qMin(5000, billWaitMs / 3);
}

QByteArray dueMark(qint64 deadlineMs) {
    return QByteArrayLiteral("DUE ") + QByteArray::number(deadlineMs) + '\n';
}

std::optional<qint64> takeDueMark(QByteArray& chunk) {
    if (!chunk.startsWith("DUE ")) return std::nullopt;
    const qsizetype end = chunk.indexOf('\n');
    // The longest qint64 has 20 characters with its sign; after the 4 of "DUE " the line end is at
    // 24 at the latest.
    if (end < 0 || end > 24) return std::nullopt;
    bool ok = false;
    const qint64 due = chunk.mid(4, end - 4).toLongLong(&ok);
    if (!ok) return std::nullopt;
    chunk.remove(0, end + 1);
    return due;
}

// The length is written highest byte first and does not count its own 4 bytes: a payload of 300
// bytes starts with 0, 0, 1, 44.
QByteArray frame(const QByteArray& payload) {
    QByteArray out(4, Qt::Uninitialized);
    const quint32 n = quint32(payload.size());
    out[0] = char(n >> 24);
    out[1] = char(n >> 16);
    out[2] = char(n >> 8);
    out[3] = char(n);
    return out + payload;
}

namespace {
// The caller makes sure that 4 bytes are there. The casts to quint8 matter where char is signed: a
// byte from 128 up would otherwise fill the higher bits with ones.
quint32 frameLength(const QByteArray& b) {
    return (quint32(quint8(b[0])) << 24) | (quint32(quint8(b[1])) << 16) | (quint32(quint8(b[2])) << 8) |
           quint32(quint8(b[3]));
}
} // namespace

bool FrameReader::add(const QByteArray& bytes) {
    if (m_broken) return false;
    m_buffer += bytes;
    // Checked on the announced length, before the payload has arrived, so an oversized frame is
    // not collected first. After that the reader stays broken, since the start of a next frame can
    // no longer be found.
    if (m_buffer.size() >= 4 && frameLength(m_buffer) > quint32(kMaxFrameBytes)) {
        m_broken = true;
        m_buffer.clear();
    }
    return !m_broken;
}

// One add() may bring several frames or part of one, so call this until it gives nullopt. A frame
// without payload gives an empty array, not nullopt. If the following frame is too long, this
// payload is still returned and the next call gives nothing.
std::optional<QByteArray> FrameReader::next() {
    if (m_broken || m_buffer.size() < 4) return std::nullopt;
    const quint32 n = frameLength(m_buffer);
    if (m_buffer.size() < qsizetype(4 + n)) return std::nullopt;
    QByteArray payload = m_buffer.mid(4, n);
    m_buffer.remove(0, 4 + n);
    add(QByteArray()); // the next frame's length is checked as soon as it is there
    return payload;
}

// Gives back only the word itself, looked for at the front and then at the end: "REQ 17\nbnok"
// yields "bnok". "Noon" and "ackt" are not in the list and yield nothing, while "done" counts here
// although reply() does not know it.
QByteArray mainTillAnswer(const QByteArray& chunk) {
    static const QList<QByteArray> words{"bnok", "bnnp", "berr", "next", "dnup", "Coon", "done"};
    const QByteArray head = chunk.left(4);
    if (words.contains(head)) return head;
    const QByteArray tail = chunk.right(4);
    if (chunk.size() > 4 && words.contains(tail)) return tail;
    return {};
}

} // namespace termmsg

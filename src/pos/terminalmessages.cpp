#include "pos/terminalmessages.h"

#include "core/convert.h"
#include "core/numbertext.h"
#include "printing/receiptnumbers.h"

#include <QCryptographicHash>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>

namespace termmsg {

QByteArray encode(const QStringList& fields) {
    QByteArray out;
    for (int i = 0; i < fields.size(); ++i) {
        if (i > 0) out += kSeparator;
        out += toWindows1252(fields.at(i));
    }
    return out;
}

QStringList decode(const QByteArray& bytes) {
    if (bytes.isEmpty()) return {};
    QStringList fields;
    for (const QByteArray& part : bytes.split(kSeparator))
        fields << fromWindows1252(part);
    return fields;
}

QString number(double value) {
    return plainNumberText(value);
}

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

Reply reply(const QByteArray& chunk) {
    if (chunk.size() <= 3) return Reply::None;
    const QByteArray head = chunk.left(4);
    if (head == "Coon") return Reply::Coon;
    if (head == "Noon") return Reply::Noon;
    if (head == "berr") return Reply::Berr;
    if (head == "bnok") return Reply::Bnok;
    if (head == "next") return Reply::Next;
    if (head == "dnup") return Reply::Dnup;
    if (head == "ackt") return Reply::Ackt;
    return Reply::None;
}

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

std::optional<QByteArray> discoveryAnswer(const QByteArray& datagram, const QString& localAddress, quint16 tcpPort) {
    if (datagram != kDiscoveryRequest) return std::nullopt;
    return QByteArrayLiteral("SERVER|") + localAddress.toLatin1() + ',' + QByteArray::number(tcpPort);
}

QByteArray newChallenge() {
    QByteArray nonce(16, Qt::Uninitialized);
    for (char& c : nonce)
        c = char(QRandomGenerator::system()->bounded(256));
    return QByteArrayLiteral("LINK?") + nonce.toHex();
}

QByteArray challengeResponse(const QByteArray& challenge, const QByteArray& key) {
    return QByteArrayLiteral("LINK!") +
           QMessageAuthenticationCode::hash(challenge, key, QCryptographicHash::Sha256).toHex();
}

bool checkResponse(const QByteArray& challenge, const QByteArray& response, const QByteArray& key) {
    if (key.isEmpty() || !challenge.startsWith("LINK?")) return false;
    const QByteArray expected = challengeResponse(challenge, key);
    if (response.size() != expected.size()) return false;
    // Compare in constant time: the answer must not leak how much was right.
    unsigned char diff = 0;
    for (int i = 0; i < expected.size(); ++i)
        diff |= static_cast<unsigned char>(expected.at(i) ^ response.at(i));
    return diff == 0;
}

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
quint32 frameLength(const QByteArray& b) {
    return (quint32(quint8(b[0])) << 24) | (quint32(quint8(b[1])) << 16) | (quint32(quint8(b[2])) << 8) |
           quint32(quint8(b[3]));
}
} // namespace

bool FrameReader::add(const QByteArray& bytes) {
    if (m_broken) return false;
    m_buffer += bytes;
    if (m_buffer.size() >= 4 && frameLength(m_buffer) > quint32(kMaxFrameBytes)) {
        m_broken = true;
        m_buffer.clear();
    }
    return !m_broken;
}

std::optional<QByteArray> FrameReader::next() {
    if (m_broken || m_buffer.size() < 4) return std::nullopt;
    const quint32 n = frameLength(m_buffer);
    if (m_buffer.size() < qsizetype(4 + n)) return std::nullopt;
    QByteArray payload = m_buffer.mid(4, n);
    m_buffer.remove(0, 4 + n);
    add(QByteArray()); // the next frame's length is checked as soon as it is there
    return payload;
}

QByteArray mainTillAnswer(const QByteArray& chunk) {
    static const QList<QByteArray> words{"bnok", "berr", "next", "dnup", "Coon", "done"};
    const QByteArray head = chunk.left(4);
    if (words.contains(head)) return head;
    const QByteArray tail = chunk.right(4);
    if (chunk.size() > 4 && words.contains(tail)) return tail;
    return {};
}

} // namespace termmsg

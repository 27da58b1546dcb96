/*
 * Zeroes typed secrets in place and keeps only an HMAC-SHA-256 digest of one for later comparison,
 * keyed with 32 random bytes that last until the program ends.
 */
#include "pos/secrettext.h"

#include <QLineEdit>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <algorithm>

void wipeText(QString& text) {
    // Literals live in read-only memory and hold nothing typed.
    if (!text.isEmpty() && text.data_ptr().isMutable()) {
        // The cast reaches the shared buffer itself; a non-const access would detach first and
        // zero a fresh copy, leaving the typed characters behind.
        QChar* p = const_cast<QChar*>(text.constData());
        std::fill(p, p + text.size(), QChar());
    }
    text.clear();
}

void wipePasswordField(QLineEdit* field) {
    if (!field) return;
    QString text = field->text();
    wipeText(text);
    field->clear();
}

namespace {

const QByteArray& runKey() {
    static const QByteArray key = [] {
        QByteArray k(32, Qt::Uninitialized);
        QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(k.data()), k.size() / 4);
        return k;
    }();
    return key;
}

QByteArray digestOf(const QString& text) {
    return QMessageAuthenticationCode::hash(text.toUtf8(), runKey(), QCryptographicHash::Sha256);
}

} // namespace

void RememberedSecret::remember(const QString& text) {
    if (text.isEmpty())
        m_digest.clear();
    else
        m_digest = digestOf(text);
}

// An empty text never matches, not even when nothing is remembered.
bool RememberedSecret::matches(const QString& text) const {
    return !m_digest.isEmpty() && !text.isEmpty() && digestOf(text) == m_digest;
}

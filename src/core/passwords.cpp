/*
 * Turns a typed password into a salted PBKDF2 text and checks a typed one against the stored
 * value. Hashing and checking share derive(), so both fold case alike. The check reads salt and
 * iteration count from the stored text, so a hash made with another count still verifies.
 */
#include "core/passwords.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QStringList>

namespace {
const QString kScheme = QStringLiteral("pbkdf2-sha256");
constexpr int kIterations = 800;
constexpr int kSaltBytes = 16;
constexpr int kKeyBytes = 32;

// Changing the case folding or kKeyBytes makes existing hashes fail, because verifyPassword
// derives the key again and compares it whole.
QByteArray derive(const QString& plain, const QByteArray& salt, int iterations) {
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, plain.toLower().toUtf8(), salt,
                                              iterations, kKeyBytes);
}

// Goes through every byte instead of stopping at the first difference, so the time taken does not
// show where two equally long keys part.
bool sameBytes(const QByteArray& a, const QByteArray& b) {
    if (a.size() != b.size()) return false;
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}
} // namespace

int passwordHashIterations() {
    return kIterations;
}

QString hashPassword(const QString& plain) {
    QByteArray salt(kSaltBytes, Qt::Uninitialized);
    QRandomGenerator::system()->generate(salt.begin(), salt.end());
    const QByteArray key = derive(plain, salt, kIterations);
    return QStringLiteral("%1$%2$%3$%4")
        .arg(kScheme)
        .arg(kIterations)
        .arg(QString::fromLatin1(salt.toBase64()), QString::fromLatin1(key.toBase64()));
}

bool isPasswordHash(const QString& stored) {
    const QStringList parts = stored.split('$');
    if (parts.size() != 4 || parts[0] != kScheme) return false;
    bool ok = false;
    const int n = parts[1].toInt(&ok);
    return ok && n > 0 && !parts[2].isEmpty() && !parts[3].isEmpty();
}

bool verifyPassword(const QString& plain, const QString& stored) {
    if (stored.isEmpty()) return false;
    if (!isPasswordHash(stored)) return plain.compare(stored, Qt::CaseInsensitive) == 0;
    const QStringList parts = stored.split('$');
    const int iterations = parts[1].toInt();
    const QByteArray salt = QByteArray::fromBase64(parts[2].toLatin1());
    const QByteArray expected = QByteArray::fromBase64(parts[3].toLatin1());
    // The upper bound keeps a damaged count from holding up the login.
    if (salt.isEmpty() || expected.isEmpty() || iterations > 1000000) return false;
    return sameBytes(derive(plain, salt, iterations), expected);
}

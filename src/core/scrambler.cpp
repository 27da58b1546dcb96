/*
 * Turns text into Windows-1252 codes, mixes them with their neighbours in four keyed passes and
 * writes three digits per character; the other direction undoes the passes. The stamp functions
 * assemble a plain text, pick the key of their purpose and scramble it, so equal input and key
 * give an equal stamp. Changing the passes, the constants or the assembled texts makes stored
 * stamps and passwords stop matching.
 */
#include "core/scrambler.h"

#include "core/convert.h"
#include "core/settings.h"

#include <QVector>

namespace {
// Per-pass constants of the key derivation.
constexpr int kPassFactor[4] = {37, 53, 71, 97};
constexpr int kPassOffset[4] = {11, 29, 43, 59};

// Stays in 0..255 even for a negative key, where % leaves a negative remainder. Key 23 in pass 0:
// 23 * 37 + 11 = 862, and 862 % 256 = 94.
int multiplier(int key, int pass) {
    int m = (key * kPassFactor[pass] + kPassOffset[pass]) % 256;
    if (m < 0) m += 256;
    return m;
}

QVector<int> codesOf(const QString& text) {
    QVector<int> c;
    c.reserve(text.size());
    for (const QChar ch : text) {
        const int code = windows1252Code(ch);
        c.push_back(code < 0 ? '?' : code);
    }
    return c;
}

QString textOf(const QVector<int>& codes) {
    QByteArray b;
    b.reserve(codes.size());
    for (int c : codes) b.append(char(c & 0xFF));
    return fromWindows1252(b);
}

// XOR undoes itself, so the same call with the same neighbours and m gives `self` back. For 65,
// 66, 66 and m = 94: 65 ^ 66 ^ 60 = 63, and 63 mixed again gives 65.
int mix(int self, int neighbour, int multiplied, int m) { return (self ^ neighbour ^ ((multiplied * m) % 256)) & 0xFF; }
} // namespace

QString decimalCodeText(const QString& text, int direction) {
    if (direction == kScramble) {
        QString out;
        out.reserve(text.size() * 3);
        for (const QChar ch : text) {
            int code = windows1252Code(ch);
            if (code < 0) code = '?';
            out += QStringLiteral("%1").arg(code, 3, 10, QLatin1Char('0'));
        }
        return out;
    }
    QByteArray b;
    for (int i = 0; i < text.size(); i += 3) {
        // A group that is no number counts as 0, and one above 255 keeps its low byte (300 gives
        // 44).
        const int v = text.mid(i, 3).toInt();
        b.append(char(v & 0xFF));
    }
    return fromWindows1252(b);
}

QString scrambleText(const QString& text, int key, int direction) {
    if (text.isEmpty()) return {};
    int m[4];
    for (int p = 0; p < 4; ++p) m[p] = multiplier(key, p);

    if (direction == kScramble) {
        // Each pass reads the neighbours on the side it came from, so the loop directions are part
        // of the result. "AB" with key 23 is long enough for the first two passes only: 65, 66
        // becomes 65, 221, then 252, 221, written as "252221".
        QVector<int> c = codesOf(text);
        const int n = int(c.size());
        // Positions below are 0-based: pass 1 runs over 2..n of the 1-based list.
        for (int i = 1; i < n; ++i) c[i] = mix(c[i], c[i - 1], c[i - 1], m[0]);
        for (int i = n - 2; i >= 0; --i) c[i] = mix(c[i], c[i + 1], c[i + 1], m[1]);
        for (int i = 2; i < n; ++i) c[i] = mix(c[i], c[i - 2], c[i - 1], m[2]);
        for (int i = n - 3; i >= 0; --i) c[i] = mix(c[i], c[i + 2], c[i + 1], m[3]);
        // The mixed codes travel through a QString here, so windows1252Code must give back each
        // byte value that fromWindows1252 turned into a character; otherwise the digits could not
        // be undone.
        return decimalCodeText(textOf(c), kScramble);
    }

    // Last pass first and each loop in the opposite direction, so that every code meets the same
    // neighbour values as when it was mixed.
    QVector<int> c = codesOf(decimalCodeText(text, kUnscramble));
    const int n = int(c.size());
    for (int i = 0; i <= n - 3; ++i) c[i] = mix(c[i], c[i + 2], c[i + 1], m[3]);
    for (int i = n - 1; i >= 2; --i) c[i] = mix(c[i], c[i - 2], c[i - 1], m[2]);
    for (int i = 0; i <= n - 2; ++i) c[i] = mix(c[i], c[i + 1], c[i + 1], m[1]);
    for (int i = n - 1; i >= 1; --i) c[i] = mix(c[i], c[i - 1], c[i - 1], m[0]);
    return textOf(c);
}

QString scrambleKeySettingName(ScrambleKey role) {
    switch (role) {
    case ScrambleKey::DatabasePassword: return QStringLiteral("DBPass");
    case ScrambleKey::Journal: return QStringLiteral("Journal");
    case ScrambleKey::Identity: return QStringLiteral("Identity");
    case ScrambleKey::Bill: return QStringLiteral("Bill");
    case ScrambleKey::Closing: return QStringLiteral("Closing");
    case ScrambleKey::Staff: return QStringLiteral("Staff");
    case ScrambleKey::Category: return QStringLiteral("Category");
    case ScrambleKey::Customer: return QStringLiteral("Customer");
    case ScrambleKey::MasterData: return QStringLiteral("MasterData");
    }
    return {};
}

namespace {
int builtInKey(ScrambleKey role) {
    switch (role) {
    case ScrambleKey::DatabasePassword: return 117;
    case ScrambleKey::Journal: return 23;
    case ScrambleKey::Identity: return 61;
    case ScrambleKey::Bill: return 89;
    case ScrambleKey::Closing: return 41;
    case ScrambleKey::Staff: return 73;
    case ScrambleKey::Category: return 19;
    case ScrambleKey::Customer: return 97;
    case ScrambleKey::MasterData: return 53;
    }
    return 1;
}
} // namespace

// The setting wins when vbCLng can read it; otherwise the built-in key holds.
int scrambleKey(ScrambleKey role) {
    const QString stored = readSetting(QStringLiteral("SCHLUESSEL"), scrambleKeySettingName(role));
    if (!stored.isEmpty()) {
        if (const auto v = vbCLng(stored)) return *v;
    }
    return builtInKey(role);
}

// Plain addition without a carry into the minutes: "05032024140759" plus 8 gives 5032024140767.
QString timeNumberPlus(const QDateTime& t, qint64 add) {
    // Read as a number, so the leading zero of the day is lost.
    const qint64 n = compactDateTimeText(t).toLongLong() + add;
    return QString::number(n);
}

QString journalStamp(const QDateTime& now, const QString& action) {
    return scrambleText(timeNumberPlus(now, action.size()), scrambleKey(ScrambleKey::Journal), kScramble);
}

// The time stays text here, so the day keeps its leading zero, unlike in timeNumberPlus.
QString billStamp(const QDateTime& bookedAt, const QString& billNumber) {
    return scrambleText(compactDateTimeText(bookedAt) + billNumber, scrambleKey(ScrambleKey::Bill), kScramble);
}

QString soldLineStamp(const QString& name, double price) {
    return scrambleText(name.left(50) + formatAmount(price), scrambleKey(ScrambleKey::Bill), kScramble);
}

QString closingStamp(const QDateTime& now, qint64 closingNumber) {
    return scrambleText(timeNumberPlus(now, closingNumber), scrambleKey(ScrambleKey::Closing), kScramble);
}

QString customerStamp(const QString& customerNumber) {
    return scrambleText(customerNumber, scrambleKey(ScrambleKey::Customer), kScramble);
}

QString staffStamp(const QString& login) { return scrambleText(login, scrambleKey(ScrambleKey::Staff), kScramble); }

QString categoryStamp(const QString& name) {
    return scrambleText(name, scrambleKey(ScrambleKey::Category), kScramble);
}

// The whole name goes in, while soldLineStamp cuts it at 50 characters and uses the Bill key.
QString masterDataStamp(const QString& name, double price) {
    return scrambleText(name + formatAmount(price), scrambleKey(ScrambleKey::MasterData), kScramble);
}

QString ingredientStamp(const QString& name) {
    return scrambleText(name, scrambleKey(ScrambleKey::MasterData), kScramble);
}

#pragma once

#include <QByteArray>
#include <QString>

class QLineEdit;

// Overwrites the characters of a text where they lie (every copy sharing the
// buffer sees zeros), then empties it.  Used for typed passwords once they
// have been checked, so they do not linger in memory.
void wipeText(QString& text);

// Wipes and empties a password field.
void wipePasswordField(QLineEdit* field);

// A password the program must recognise again later (the waiter lock compares
// the typed code with the login password) without keeping it: only a keyed
// digest is held, under a key drawn once per program run.  Comparison is
// exact, as the lock compares.
class RememberedSecret {
public:
    RememberedSecret() = default;
    explicit RememberedSecret(const QString& text) { remember(text); }
    void remember(const QString& text);
    bool matches(const QString& text) const;
    // Nothing remembered (a login without password, or after a log-off).
    bool isEmpty() const { return m_digest.isEmpty(); }
    void clear() { m_digest.clear(); }

private:
    QByteArray m_digest;
};

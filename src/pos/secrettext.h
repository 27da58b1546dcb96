#pragma once

#include <QString>

class QLineEdit;

// Overwrites the characters of a text where they lie (every copy sharing the
// buffer sees zeros), then empties it.  Used for typed passwords once they
// have been checked, so they do not linger in memory.
void wipeText(QString& text);

// Wipes and empties a password field.
void wipePasswordField(QLineEdit* field);

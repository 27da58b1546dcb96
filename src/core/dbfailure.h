#pragma once

#include <QString>

class QWidget;

// What the screens say when the main database fails them.  A server that
// stopped or a file that cannot be written must never leave a key without a
// word: each step either works or tells why not.

// Whether the main connection is gone (not open, or a probe fails: a server
// stopped or restarted, or the embedded file removed, renamed or emptied).
bool databaseConnectionLost();

// The message for a step on the main database that failed with `reason`:
// with the connection gone, the program's "no connection" text (language
// codes 0044 and 0045) followed by the reason; else `what` (what was not
// done) followed by the reason.
QString databaseFailureText(const QString& what, const QString& reason);

// Before a step of the POS screen that works on the main database: keeps a
// live connection, opens a lost one again (the server is back), and when
// that fails shows the "no connection" text with the driver's reason and
// returns false.
bool ensureDatabaseConnection(QWidget* parent = nullptr);

// The same without a word: for a step nobody started (a plan that reads
// itself again once the server is back).  A connection had again makes the
// next loss said again.
bool reconnectDatabaseQuietly();

// Shows databaseFailureText in an error box.  One box at a time, and one
// "no connection" box per loss: a refresh that fails again while the server
// is still away adds none (ensureDatabaseConnection always says).
void reportDatabaseFailure(const QString& what, const QString& reason, QWidget* parent = nullptr);

// The same for a step a person started (a key, a password): always says,
// one box per press.  With the connection back by now (opened again here),
// `what` and that the step may simply be repeated; without it the "no
// connection" text.  Never the driver's words.
void sayDatabaseFailure(const QString& what, const QString& reason, QWidget* parent = nullptr);

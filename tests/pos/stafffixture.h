#pragma once

#include <QList>
#include <QString>

// Staff rows for the login and POS screen tests, written with hashed
// passwords into the open main database:
//   1  "Chef"  password "chef1", Status 1, inactive, every right
//   15 "Anna"  password "anna",  Status 0, no right
//   16 "Dora"  password "anna",  Status 0 (same password as Anna, higher id)
//   17 "Bert"  password "bert",  Status 1 (starts in the back office), right 7 (Office)
//   18 "Carl"  password "carl",  Status 0, inactive
//   19 "Kasse" password "kasse", Status 0, right 6 (Einlage/Entnahme) and 2 (Z-Abschlag)
//   20 "Emil"  password "emil",  Status 1 without the Office right
// Returns an error text, empty on success.
QString writeTestStaff();

// The audit lines written so far (Aktion, oldest first).
QStringList journalLines();

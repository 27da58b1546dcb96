#pragma once

#include <QDateTime>
#include <QString>

// The program's reversible text scrambler.  It keeps database passwords in the
// settings file unreadable at a glance and makes the integrity stamps
// (Checkprotocol) of stored rows.  The output is three decimal digits per
// character.  Not encryption: it only shows when a row was altered by hand.

constexpr int kScramble = -1;
constexpr int kUnscramble = 0;

QString scrambleText(const QString& text, int key, int direction);
QString decimalCodeText(const QString& text, int direction);

// One key per purpose.  The built-in values can be replaced through settings
// of the section SCHLUESSEL; stored stamps and passwords must be read back
// with the same value, so an installation never changes them once in use.
enum class ScrambleKey {
    DatabasePassword, // GLOBAL/DBPass, GLOBAL/DBODBCPass, GLOBAL/DBProtokolPass
    Journal,          // TBL_AUSWERTUNG
    Identity,         // database identity token
    Bill,             // tbl_bestellungen, tbl_vwaren
    Closing,          // tbl_zabschlag
    Staff,            // tbl_personal
    Category,         // tbl_kategorien
    Customer,         // TBL_KUNDEN
    MasterData,       // articles, ingredients, side dishes, payment methods, imported articles
};
int scrambleKey(ScrambleKey role);
QString scrambleKeySettingName(ScrambleKey role);

// Integrity stamps ---------------------------------------------------------

// Audit line: the time as "ddmmyyyyhhnnss" read as a number, plus the length
// of the action text.
QString journalStamp(const QDateTime& now, const QString& action);
// Bill header (also storno bills and cash slips): the time as
// "ddmmyyyyhhnnss" followed directly by the bill number.
QString billStamp(const QDateTime& bookedAt, const QString& billNumber);
// Sold line: the first 50 characters of the name followed by the price in
// the amount format ("Pils3,50").
QString soldLineStamp(const QString& name, double price);
// Z closing: the time as "ddmmyyyyhhnnss" read as a number, plus the closing number.
QString closingStamp(const QDateTime& now, qint64 closingNumber);
QString customerStamp(const QString& customerNumber);
QString staffStamp(const QString& login);
QString categoryStamp(const QString& name);
// Articles, payment methods: the name followed by the price in the amount format.
QString masterDataStamp(const QString& name, double price);
QString ingredientStamp(const QString& name);
// The plain value of a time-based stamp: "ddmmyyyyhhnnss" as a number plus `add`.
QString timeNumberPlus(const QDateTime& t, qint64 add);

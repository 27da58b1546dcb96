#pragma once

#include "core/storedtext.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>

// The sold lines of a set of bills, read grouped: lines that agree in every
// column the closing and its report look at are one group with their count,
// so a year of lines is summed from a few thousand rows.  Each group stands
// for `count` lines, summed one after the other as the lines would be.

// Yes/no flags of a bill as stored; an empty (NULL) flag fails every test on
// it, so such a line is neither a sale nor a deposit nor a withdrawal.
enum class Flag { Unknown, No, Yes };
Flag flagOf(const QVariant& v);

struct LineGroup {
    // Columns of the bill.
    QVariant artikel; // "Storno" on storno bills; may be NULL
    Flag eingabe = Flag::Unknown;
    Flag ausgabe = Flag::Unknown;
    QString cashmode;
    // Columns of the line.
    double vol = 0;
    double price = 0;
    double tax = 0;
    QString plu;
    qint64 catId = 0;
    QVariant stornoId; // NULL when none
    qint64 mode = 0;
    qint64 count = 0;

    // Stored names compare without regard to case ("BAR" is cash).
    bool isStornoBill() const { return sameStoredText(artikel.toString(), QStringLiteral("Storno")); }
    bool isNotStornoBill() const { return !artikel.isNull() && !isStornoBill(); }
    // A sale line: its bill is neither a deposit nor a withdrawal.
    bool isSale() const { return eingabe == Flag::No && ausgabe == Flag::No; }
    bool isDeposit() const { return eingabe == Flag::Yes; }
    bool isWithdrawal() const { return ausgabe == Flag::Yes; }
    bool isCash() const { return sameStoredText(cashmode, QStringLiteral("Bar")); }
    // Line value ProdVol × ProdPrice and its VAT rounded to three decimals.
    double value() const { return vol * price; }
    double vat() const;
};

// The VAT in a gross value: value − 100 × value / (100 + rate), to three
// decimals with halves to even.
double lineVat(double value, double rate);

// The line groups of the bills that `billCondition` (on alias b, with its
// bound `values`) selects, lines with a name only, in ascending CatID.
// false with the database's error text when the query fails.
bool readLineGroups(const QSqlDatabase& db, const QString& billCondition, const QVariantList& values,
                    QList<LineGroup>* groups, QString* error);

#pragma once

#include "printing/rawprint.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

// Receipts laid out by the user: a template file with bracketed placeholders
// is filled with the values of one event and printed below the header of all
// documents (data/allbeleg_header.ini).

// The values of one cash deposit or withdrawal receipt.
struct EinAusBonValues {
    QString belegNr;    // the receipt number it was booked under
    int withdrawal = 0; // 0 deposit, any other value withdrawal
    double amount = 0;  // as entered (positive for a normal entry)
    int taxRate = 0;    // whole-number VAT rate
    QString subject;    // Verwendungszweck
    QString operatorId; // terminal number, "8", staff id
    QDateTime at = QDateTime::currentDateTime();
};

// The template with every placeholder replaced, in the fixed order
// [PersonalName], [EinAusSum], [EinAusMwst], [EinAusBetreff], [BelegNr],
// [Datum], [Zeit], [Waerung] (so a subject that contains "[Datum]" shows the
// date there).  `staffName` and `currency` are passed in so that the rule can
// be checked without a database.
QString fillEinAusTemplate(const QString& templ, const EinAusBonValues& v, const QString& staffName,
                           const QString& currency);

// The bytes of the cash receipt on the slot of DRUCKER/RechnungPrint (built,
// not sent).  Empty when that key names no slot 1..3.
QByteArray einAusBonBytes(const EinAusBonValues& v);

// printEinAusBon: builds and sends the cash receipt.  The booking never
// depends on it; the result tells the caller whether it reached the printer.
PrintResult printEinAusBon(const EinAusBonValues& v);

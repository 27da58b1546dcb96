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

// The values of a stored closing for the closing template receipt.
struct ZAbschlagVorlageValues {
    QString nr;
    qint64 mengeRechnung = 0;
    qint64 mengeWare = 0;
    double totalSum = 0;
    double totalMwSt = 0;
    QString datumVon; // as passed
    QDateTime datumBis;
    QString personalId; // operator id (terminal prefix stripped for the name)
    QString wgAbrechnung;
    QString mwstAbrechnung;
    qint64 stornoWaren = 0;
    double stornoSum = 0;
    double stornoMwSt = 0;
    qint64 mengeEingabe = 0;
    double summeEingabe = 0;
    qint64 mengeAusgabe = 0;
    double summeAusgabe = 0;
    double totalSumBar = 0;
    double totalMwStBar = 0;
    double totalSumEC = 0;
    double totalMwStEC = 0;
    double kundenRabatt = 0;
    QString umsatzAbrechnung;
    QDateTime at = QDateTime::currentDateTime();
};

// The closing template (GLOBAL/ZabschlagFile) with its placeholders replaced
// in their fixed order; amounts in the amount format, the cancelled sums, the
// withdrawals and the discounts with the sign turned.
QString fillZAbschlagTemplate(const QString& templ, const ZAbschlagVorlageValues& v, const QString& staffName,
                              const QString& currency);
// The bytes of the closing template receipt on the slot of
// DRUCKER/BerichtPrint (built, not sent); empty when that key names no slot.
QByteArray zAbschlagVorlageBytes(const ZAbschlagVorlageValues& v);
// printZAbschlagVorlage: builds and sends it.
PrintResult printZAbschlagVorlage(const ZAbschlagVorlageValues& v);

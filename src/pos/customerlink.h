#pragma once

// The customer of an open order: finding a customer in the customer box,
// what its details frame shows, linking the customer and its discount to the
// order (opening the order when it has no row yet) and removing the link
// again.  The box (frmKunden) and the POS customer button call these; tests
// call them directly on a database of their own.

#include "pos/tableplan.h"

#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <optional>

// One row of the box's result list.
struct KundenHit {
    qint64 oKID = 0;
    QString text; // company and name joined by a blank, else the customer number
};

// The list text of a customer: company and name joined by a blank (either
// alone when the other is empty), the customer number when both are empty.
QString kundenListText(const QString& firma, const QString& name, const QString& nummer);
// The name a reservation takes: the company, else the name, else the number.
QString kundenDisplayName(const QString& firma, const QString& name, const QString& nummer);

// searchKunden: "*" lists every customer by oKID; any other text the
// customers whose number, card, company or name contains it (the text is
// bound and matched as it stands, case ignored), by ID.  Empty text: no
// rows.  nullopt when the database refused.
std::optional<QList<KundenHit>> searchKunden(const QSqlDatabase& db, const QString& text);

// What the details frame shows of one customer (showKunde).
struct KundenDetails {
    qint64 oKID = 0;
    QString displayName; // company, else name, else number
    QString kundenNr;    // lblKNr: "Kunden-Nr.: " and the number
    QString info;        // lblKInfo: birthday, bills, last bill, turnover; each line begins with CR LF
    QString adresse;     // lblKAdresse: company, name, street, postcode and town
    QString comment;     // lblComment
    double rabatt = 0;   // KRabatt; 0 hides the discount box and its toggle
};
// nullopt when no customer has that oKID (or the database refused).
std::optional<KundenDetails> readKundenDetails(const QSqlDatabase& db, qint64 oKID);

// The discount a link stores: the typed percent when the toggle is on ("10",
// "7,5"), 0 when the toggle is off or the field empty.  nullopt with the
// reason for anything else (parseTypedNumber's rule) and for a number
// outside 0..100, which would make the bill negative or dearer: the box asks
// for a correction.
std::optional<double> linkDiscount(const QString& typed, bool toggleOn, QString* refusal = nullptr);

// The order the box links to and who links it.
struct CustomerLinkTarget {
    TischContext tisch;         // db, terminal, operator, level, link
    qint64 bonNr = 0;           // lngBonNr
    qint64 tischNr = 0;         // intTischNr
    int orderMode = TableOrder; // intOrderMode
    // The screen showed lines of the order (the payment dialog always does):
    // an order found without a line was paid or closed at another terminal
    // meanwhile, and the link refuses instead of opening the table again.
    bool hadLines = false;
};

struct CustomerLinkResult {
    bool ok = false;
    QString error;       // why nothing was stored
    bool opened = false; // the order's row was written by this link
    QStringList message; // message 33 as sent (order terminal only)
    QString journal;     // the audit line written
};

// linkKundeToOrder for the POS screen and the payment dialog: opens the
// order when it has no row yet, stores customer and discount in the
// order's row and the customer in every line of the order, writes the audit
// line "Kunde mit <kundenNr> (Rabatt: <d>%) zur Bestellung <bonNr>
// verknüpft" with the discount as stored, and on an order terminal sends
// message 33 (order, discount, customer).  One transaction, the order locked
// first: what it finds there decides.  An order that lost its lines
// (`hadLines`) or whose table holds another order now is refused in words.
// Nothing is stored, journalled or sent when it refuses or a write fails.
CustomerLinkResult linkKundeToOrder(const CustomerLinkTarget& target, qint64 oKID, double rabatt,
                                    const QString& kundenNr);

// The POS customer button on an order with a customer, answered "ja": the
// order's row loses customer and discount, the audit line "Kunde entfernt:
// BonNr = n" is written.  The lines keep their customer; no message is
// sent.  False when the database refused (nothing journalled then).
bool removeKundeFromOrder(const QSqlDatabase& db, qint64 bonNr, QString* error = nullptr);

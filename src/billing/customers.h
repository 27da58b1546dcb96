#pragma once

#include "core/convert.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>

// The rules of a customer (TBL_KUNDEN) shared by the back office's customer
// editor and the POS customer box: number generator, uniqueness of number and
// card, creating, changing and deleting a customer, the birthday built from a
// German month name and the discount typed with a decimal comma.  All
// statements run on objConn() with bound values.
namespace customers {

// The longest texts the fields take.
constexpr int kNumberLength = 50;
constexpr int kNameLength = 99;
constexpr int kStreetLength = 99;
constexpr int kPostcodeLength = 12;
constexpr int kTownLength = 80;
constexpr int kCardLength = 50;
constexpr int kDiscountLength = 3;
constexpr int kRemarkLength = 255;

// A customer as stored.
struct Customer {
    qint64 id = 0;       // ID
    qint64 oKID = 0;     // the public id bills and orders refer to
    QString number;      // KNummer
    QString salutation;  // KFirma ("Herr", "Frau", "Firma" or typed)
    QString name;        // KName
    QString street;      // KStrasse
    QString postcode;    // KPLZ
    QString town;        // KOrt
    QString card;        // KKarte
    double discount = 0; // KRabatt, percent
    QString remark;      // KComment
    QDateTime created;   // KDatum
    QDate birthday;      // KGeburtstag; invalid when none is stored
};

// What an editor holds when "speichern" is pressed.  The texts as typed;
// `birthday` is set only while the birthday box is ticked and the chosen
// day exists in that month (birthdayFromParts).
struct CustomerFields {
    QString number;
    QString salutation;
    QString name;
    QString street;
    QString postcode;
    QString town;
    QString card;
    QString discountText;
    QString remark;
    std::optional<QDate> birthday;
};

// The customer with that public id; nullopt when there is none or the query
// fails.
std::optional<Customer> loadCustomer(qint64 oKID);

// The proposal of the number generator: the first number above
// GLOBAL/DefaultKundenNr that no customer has.
QString nextCustomerNumber();
// Whether any customer has this number or card number (compared without
// regard to case, as the database of the till always did).
bool numberInUse(const QString& number);
bool cardInUse(const QString& card);

// The typed discount: a number from 0 to 100 as parseTypedNumber reads it;
// nullopt with the reason for an empty field, anything else or a value
// outside that range.
std::optional<double> parseDiscount(const QString& text, QString* refusal = nullptr);
// The editors' message when the typed discount is refused, with the reason.
QString discountRefusedText(const QString& typed);

// The German month names, January first (what the month selectors show).
QStringList germanMonthNames();
// The date "day. Monthname year"; nullopt when the month name is unknown or
// the month has no such day (31 February).
std::optional<QDate> birthdayFromParts(int day, const QString& monthName, int year);

struct SaveOptions {
    // The back-office page stamps the row (Checkprotocol from the number)
    // and writes the audit line; the administration area does neither.
    bool writeStamp = true;
    bool writeJournal = true;
};

struct SaveResult {
    enum Outcome {
        Inserted,
        Updated,
        MissingNumber, // a new customer without a number
        NumberInUse,   // a new customer with a number another customer has
        CardInUse,     // a new customer with a card another customer has
        NotFound,      // a change of a customer that no longer exists
        BadDiscount,   // a discount typed that is no number from 0 to 100: nothing saved
        Failed,        // the database refused the statement
    };
    Outcome outcome = Failed;
    qint64 oKID = 0; // the saved customer's public id
    QString error;   // the database's message of Failed
    bool saved() const { return outcome == Inserted || outcome == Updated; }
};

// A new customer: number required, number and card unique (tested and
// inserted inside one transaction, so two terminals cannot both take a
// number), empty texts not written, discount 0 when the field is empty (a
// text that is no number from 0 to 100 saves nothing: BadDiscount), created now, public id
// set from the row counter.  Audit line "Kunden speichern: " and the number,
// only when the row was stored.
SaveResult insertCustomer(const CustomerFields& fields, const SaveOptions& options = {});
// A change of the customer `oKID`: non-empty texts only (an emptied field
// keeps its value), the remark always, the discount only when the field is
// not empty (what is no number from 0 to 100 saves nothing: BadDiscount), the birthday only
// when given.  Number and card are not tested for uniqueness.  Audit line
// "Kunden ändern: " and the number, only when the row was changed.
SaveResult updateCustomer(qint64 oKID, const CustomerFields& fields, const SaveOptions& options = {});
// The editor's "speichern": insert when `okidText` is empty, else update.
SaveResult saveCustomer(const QString& okidText, const CustomerFields& fields,
                        const SaveOptions& options = {});

struct DeleteResult {
    enum Outcome { Deleted, NothingLoaded, Failed };
    Outcome outcome = Failed;
    QString error;
    QString importFile;  // the file the statement was appended to (order terminal), else empty
    QString importError; // the row is gone but the line could not be written
};

// The statement that deletes a customer, as an order terminal passes it on
// to the main till in its import file.
QString deleteStatement(qint64 oKID);
// <GLOBAL/ImportPath>/<KassenID>-import (ImportPath empty: "backupdata" below
// the program folder).
QString importFilePath();
// Deletes the customer `oKID` (no audit line).  On an order terminal
// (terminal role 2) the delete statement is then appended as one line to
// importFilePath().  Nothing is appended when the delete failed.
DeleteResult deleteCustomer(qint64 oKID, int kassenStatus);
DeleteResult deleteCustomer(const QString& okidText, int kassenStatus);

// The texts of a customer that bills and slips print, as (field name, text)
// for the check of characters outside Windows-1252 where they are typed.
QList<TypedText> printedCustomerTexts(const CustomerFields& fields);

} // namespace customers

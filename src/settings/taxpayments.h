#pragma once

#include <optional>

// The VAT rates (tbl_Tax), the standard rate (GLOBAL/StandardTax) and the
// payment methods (TBL_ZAHLUNG) that the tax and payment page keeps.  The
// payment dialog offers the active methods; bills, receipts and closings
// group their VAT by the rates.

#include <QList>
#include <QSqlDatabase>
#include <QString>

struct TaxRateRow {
    qint64 id = 0;
    QString tax;   // the rate as the list shows it ("7,7")
    QString bez;   // "" when NULL
    QString descr; // "" when NULL
};

// Every rate in ID order.
QList<TaxRateRow> readTaxRates(const QSqlDatabase& db);

// A rate may be saved when it is a number (decimal comma or point) and the
// designation is not empty (a designation of blanks passes and is stored as
// NULL).
bool taxRateInputValid(const QString& tax, const QString& bez);

struct TaxSaveResult {
    bool saved = false;
    QString message; // language text 0390 when refused, the database error when it failed
};
// Inserts a rate (idText blank) or updates the rate of that id, then writes
// the journal line "<0391> <rate> <0392>".
TaxSaveResult saveTaxRate(const QSqlDatabase& db, const QString& idText, const QString& tax,
                          const QString& bez, const QString& descr);

// The rate with ID 1 cannot be deleted.
bool taxRateDeletable(const QString& idText);
// Deletes the rate (journal line "Einstellungen - MwSt.-Satz <rate> löschen").
// False for ID 1, a blank id or a database error.  Articles with the rate are
// left as they are.
bool deleteTaxRate(const QSqlDatabase& db, const QString& idText, const QString& taxText);

// GLOBAL/StandardTax as typed.  nullopt when stored, else the message that
// says it was not saved.
[[nodiscard]] std::optional<QString> writeStandardTax(const QString& text);

struct PaymentMethodRow {
    qint64 zmid = 0;
    QString name;
    QString text;
    int aktiv = 0;
    int message = 0;
    int drawer = 0;
};

// Every method in ZMID order.
QList<PaymentMethodRow> readPaymentMethods(const QSqlDatabase& db);
// "aktiv" for ZMAKTIV 1, else "inaktiv".
QString paymentStatusText(int aktiv);

// The integrity stamp of a method: its first ten characters, scrambled with
// the master-data key.
QString paymentMethodStamp(const QString& name);

struct PaymentMethodInput {
    qint64 zmid = 0; // 0: a new method
    QString name;    // cut to 24 characters
    QString text;    // cut to 255 characters
    bool activeIfNew = true;
    bool message = false;
    bool drawer = true;
};
// Stores the method (a new one with ZMAKTIV from activeIfNew; an existing
// one keeps its status), renews its stamp and writes the journal line
// "Einstellungen - Zahlungsmethode '<name>' speichern".  The ZMID stored,
// 0 on a database error.
qint64 savePaymentMethod(const QSqlDatabase& db, const PaymentMethodInput& input);

// Switches ZMAKTIV of the method at once (1 -> 0, anything else -> 1); no
// journal line.  The new status, or -1 on a database error or an unknown id.
int togglePaymentMethodActive(const QSqlDatabase& db, qint64 zmid);

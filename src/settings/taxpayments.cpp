/*
 * Reads and changes the VAT rates and the payment methods, each with its own rules for what may be
 * stored. Rates travel as text from the page and become numbers on the way to the database; their
 * ids come as text too, and a blank one means a new rate. Payment methods use a numeric id
 * instead, with 0 for a new one. Status is set when a method is added and afterwards changed only
 * by togglePaymentMethodActive. A list that cannot be read comes back empty, just like an empty
 * table.
 */
#include "settings/taxpayments.h"

#include "core/convert.h"
#include "core/numbertext.h"
#include "core/journal.h"
#include "core/language.h"
#include "core/scrambler.h"
#include "core/settings.h"
#include "printing/receiptnumbers.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace {

QString textOf(const QVariant& v) {
    return v.isNull() ? QString() : v.toString();
}

// Gives a null that still carries the string type, so the column becomes NULL rather than a text
// of blanks. Other text is kept as typed, outer blanks included.
QVariant textOrNull(const QString& text) {
    return text.trimmed().isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(text);
}

// Keeps "not a number" apart from the number 0, which toLongLong alone would return for both.
std::optional<qint64> idOf(const QString& idText) {
    bool ok = false;
    const qint64 id = idText.trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(id) : std::nullopt;
}

// NULL counts as 0, so a method without a stored status shows as inactive.
int flagOf(const QVariant& v) {
    return v.isNull() ? 0 : v.toInt();
}

} // namespace

QList<TaxRateRow> readTaxRates(const QSqlDatabase& db) {
    QList<TaxRateRow> rows;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT ID, Tax, bez, Descr FROM tbl_Tax ORDER BY ID"))) return rows;
    while (q.next()) {
        TaxRateRow r;
        r.id = q.value(0).toLongLong();
        // Goes through a number, so the text in the list depends on the value and not on how the
        // database writes it.
        r.tax = q.value(1).isNull() ? QString() : plainNumberText(q.value(1).toDouble());
        r.bez = textOf(q.value(2));
        r.descr = textOf(q.value(3));
        rows.append(r);
    }
    return rows;
}

// The limits 0 and 100 are the same ones saveTaxRate parses with; change them in both places,
// because saveTaxRate relies on this check.
bool taxRateInputValid(const QString& tax, const QString& bez) {
    return !tax.isEmpty() && parseTypedNumberIn(tax, 0, 100).has_value() && !bez.isEmpty();
}

TaxSaveResult saveTaxRate(const QSqlDatabase& db, const QString& idText, const QString& tax,
                          const QString& bez, const QString& descr) {
    TaxSaveResult result;
    if (!taxRateInputValid(tax, bez)) {
        result.message = getLangText(QStringLiteral("0390"));
        return result;
    }
    // The column holds a number; the rate typed with a comma is that number.
    const double rate = *parseTypedNumberIn(tax, 0, 100);
    QSqlQuery q(db);
    if (idText.trimmed().isEmpty()) {
        q.prepare(QStringLiteral("INSERT INTO tbl_Tax (Tax, bez, Descr) VALUES (?, ?, ?)"));
        q.addBindValue(rate);
        q.addBindValue(textOrNull(bez));
        q.addBindValue(textOrNull(descr));
    } else {
        // An id that is filled in but is no number stops here with a message; treating it as blank
        // would add a second rate instead of changing the one meant.
        const auto id = idOf(idText);
        if (!id) {
            result.message = QStringLiteral("Ungültige ID des Steuersatzes: %1").arg(idText);
            return result;
        }
        q.prepare(QStringLiteral("UPDATE tbl_Tax SET Tax = ?, bez = ?, Descr = ? WHERE ID = ?"));
        q.addBindValue(rate);
        q.addBindValue(textOrNull(bez));
        q.addBindValue(textOrNull(descr));
        q.addBindValue(*id);
    }
    result.saved = q.exec();
    if (!result.saved) result.message = q.lastError().text();
    writeJournal(getLangText(QStringLiteral("0391")) + QLatin1Char(' ') + tax + QLatin1Char(' ') +
                 getLangText(QStringLiteral("0392")));
    return result;
}

bool taxRateDeletable(const QString& idText) {
    return idText != QLatin1String("1");
}

bool deleteTaxRate(const QSqlDatabase& db, const QString& idText, const QString& taxText) {
    if (!taxRateDeletable(idText) || idText.trimmed().isEmpty()) return false;
    const auto id = idOf(idText);
    if (!id) return false;
    writeJournal(QStringLiteral("Einstellungen - MwSt.-Satz ") + taxText + QStringLiteral(" löschen"));
    QSqlQuery q(db);
    q.prepare(QStringLiteral("DELETE FROM tbl_Tax WHERE ID = ?"));
    q.addBindValue(*id);
    // True says that the statement ran; an id without a row also gives true.
    return q.exec();
}

// The result is the opposite of a success flag: a value means failure and holds the text to show,
// with the reason on its second line.
std::optional<QString> writeStandardTax(const QString& text) {
    if (auto error = writeSettingOrSay(QStringLiteral("GLOBAL"), QStringLiteral("StandardTax"), text))
        return QStringLiteral("Der Standard-Steuersatz wurde nicht gespeichert.\r\n") + *error;
    return std::nullopt;
}

QList<PaymentMethodRow> readPaymentMethods(const QSqlDatabase& db) {
    QList<PaymentMethodRow> rows;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral(
            "SELECT ZMID, ZMNAME, ZMTEXT, ZMAKTIV, ZMMESSAGE, ZMDRAWER FROM TBL_ZAHLUNG ORDER BY ZMID")))
        return rows;
    while (q.next()) {
        PaymentMethodRow r;
        r.zmid = q.value(0).toLongLong();
        r.name = textOf(q.value(1));
        r.text = textOf(q.value(2));
        r.aktiv = flagOf(q.value(3));
        r.message = flagOf(q.value(4));
        r.drawer = flagOf(q.value(5));
        rows.append(r);
    }
    return rows;
}

// Only 1 is active, the same test that togglePaymentMethodActive uses to choose the next status.
QString paymentStatusText(int aktiv) {
    return aktiv == 1 ? QStringLiteral("aktiv") : QStringLiteral("inaktiv");
}

// Names that agree in their first ten characters get the same stamp, so a change from the eleventh
// character on leaves it as it was.
QString paymentMethodStamp(const QString& name) {
    return scrambleText(name.left(10), scrambleKey(ScrambleKey::MasterData), kScramble);
}

// Both ways end in the same journal line, which is reached only when a row was written. The stamp
// is bound along with the name in either statement, so the two cannot drift apart through this
// function.
qint64 savePaymentMethod(const QSqlDatabase& db, const PaymentMethodInput& input) {
    // The cut name is used for the row, the stamp and the journal line, so all three agree.
    const QString name = input.name.left(24);
    const QString text = input.text.left(255);
    QSqlQuery q(db);
    qint64 id = input.zmid;
    if (id == 0) {
        q.prepare(QStringLiteral("INSERT INTO TBL_ZAHLUNG (ZMNAME, ZMTEXT, ZMAKTIV, ZMMESSAGE, ZMDRAWER, "
                                 "Checkprotocol) VALUES (?, ?, ?, ?, ?, ?)"));
        q.addBindValue(name);
        q.addBindValue(text);
        q.addBindValue(input.activeIfNew ? 1 : 0);
        q.addBindValue(input.message ? 1 : 0);
        q.addBindValue(input.drawer ? 1 : 0);
        q.addBindValue(paymentMethodStamp(name));
        if (!q.exec()) return 0;
        id = q.lastInsertId().toLongLong();
    } else {
        q.prepare(
            QStringLiteral("UPDATE TBL_ZAHLUNG SET ZMNAME = ?, ZMTEXT = ?, ZMMESSAGE = ?, ZMDRAWER = ?, "
                           "Checkprotocol = ? WHERE ZMID = ?"));
        q.addBindValue(name);
        q.addBindValue(text);
        q.addBindValue(input.message ? 1 : 0);
        q.addBindValue(input.drawer ? 1 : 0);
        q.addBindValue(paymentMethodStamp(name));
        q.addBindValue(id);
        // An UPDATE that matches no row is no error for the database, so the row count is tested
        // too; an unknown id returns 0 and leaves no journal line.
        if (!q.exec() || q.numRowsAffected() < 1) return 0;
    }
    writeJournal(QStringLiteral("Einstellungen - Zahlungsmethode '") + name + QStringLiteral("' speichern"));
    return id;
}

// Reads the stored status first, so the switch starts from the database and not from what a list
// still shows.
int togglePaymentMethodActive(const QSqlDatabase& db, qint64 zmid) {
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT ZMAKTIV FROM TBL_ZAHLUNG WHERE ZMID = ?"));
    q.addBindValue(zmid);
    if (!q.exec() || !q.next()) return -1;
    // NULL and values other than 1 become 1, so the first switch of such a method makes it active.
    const int next = flagOf(q.value(0)) == 1 ? 0 : 1;
    QSqlQuery u(db);
    u.prepare(QStringLiteral("UPDATE TBL_ZAHLUNG SET ZMAKTIV = ? WHERE ZMID = ?"));
    u.addBindValue(next);
    u.addBindValue(zmid);
    return u.exec() ? next : -1;
}

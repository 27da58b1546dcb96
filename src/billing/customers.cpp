/*
 * Loads, creates, changes and deletes rows of TBL_KUNDEN and checks what was typed before it gets
 * there. saveCustomer picks insertCustomer or updateCustomer by whether a public id is given. Both
 * test the discount first, build column and value lists in step and report through SaveResult,
 * whose outcome starts as Failed, so an early return after a database error needs to set only the
 * error text. Journal lines are written after the row is stored. deleteCustomer also passes the
 * deletion on through an import file when the terminal role is 2.
 */
#include "billing/customers.h"

#include "billing/billingdb.h"

#include "core/convert.h"
#include "core/database.h"
#include "core/filehelpers.h"
#include "core/journal.h"
#include "core/lookups_master.h"
#include "core/programfolder.h"
#include "core/programstate.h"
#include "core/scrambler.h"
#include "core/settings.h"
#include "core/sqldialect.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlQuery>
#include <QVariant>
#include <algorithm>
#include <cmath>

namespace customers {

namespace {

const char* const kMonthNames[12] = {"Januar", "Februar", "März",      "April",   "Mai",      "Juni",
                                     "Juli",   "August",  "September", "Oktober", "November", "Dezember"};

QString textOf(const QVariant& v) {
    return v.isNull() ? QString() : v.toString();
}

QVariant birthdayValue(const QSqlDatabase& db, const QDate& date) {
    return sql::dateValue(db, QDateTime(date, QTime(0, 0)));
}

} // namespace

std::optional<Customer> loadCustomer(qint64 oKID) {
    QSqlQuery q(objConn());
    // Should several rows share a public id, ORDER BY ID makes the one with the lowest ID win.
    if (!sql::run(
            q,
            QStringLiteral("SELECT ID, oKID, KNummer, KFirma, KName, KStrasse, KPLZ, KOrt, KKarte, KRabatt, "
                           "KComment, KDatum, KGeburtstag FROM TBL_KUNDEN WHERE oKID = ? ORDER BY ID"),
            {oKID}) ||
        !q.next())
        return std::nullopt;
    Customer c;
    c.id = q.value(0).toLongLong();
    c.oKID = q.value(1).toLongLong();
    c.number = textOf(q.value(2));
    c.salutation = textOf(q.value(3));
    c.name = textOf(q.value(4));
    c.street = textOf(q.value(5));
    c.postcode = textOf(q.value(6));
    c.town = textOf(q.value(7));
    c.card = textOf(q.value(8));
    c.discount = q.value(9).toDouble();
    c.remark = textOf(q.value(10));
    c.created = sql::readDate(q.value(11));
    c.birthday = sql::readDate(q.value(12)).date();
    return c;
}

QString nextCustomerNumber() {
    return newKundenNummer();
}

// The second argument of countKunden selects what is compared: 1 for the customer number here, 2
// for the card in cardInUse.
bool numberInUse(const QString& number) {
    return countKunden(number, 1) > 0;
}

bool cardInUse(const QString& card) {
    return countKunden(card, 2) > 0;
}

std::optional<double> parseDiscount(const QString& text, QString* refusal) {
    // A discount above 100 % or below 0 would turn the bill negative or
    // raise it.
    return parseTypedNumberIn(text, 0, 100, refusal);
}

QString discountRefusedText(const QString& typed) {
    QString reason;
    // Parsed again only for the reason; the value is dropped. The text is meant for input that
    // parseDiscount has already refused.
    parseDiscount(typed, &reason);
    return QStringLiteral("Rabatt (%): %1\r\nDer Rabatt muss eine Zahl zwischen 0 und 100 sein; der Kunde "
                          "wurde nicht gespeichert.")
        .arg(reason);
}

namespace {
// Typed text that is no discount: saving it as 0 (or keeping the old one)
// would hide a typing error that changes every bill of the customer.  An
// empty field is no discount (0 for a new customer, the old one kept).
bool discountRefused(const QString& text) {
    return !text.trimmed().isEmpty() && !parseDiscount(text);
}
} // namespace

QStringList germanMonthNames() {
    QStringList names;
    for (const char* name : kMonthNames)
        names << QString::fromUtf8(name);
    return names;
}

std::optional<QDate> birthdayFromParts(int day, const QString& monthName, int year) {
    const QStringList names = germanMonthNames();
    // 0 stands for "no month matched", since the matches are stored as index + 1: "März" is index
    // 2 and becomes 3. Case and surrounding blanks do not matter.
    int month = 0;
    for (int i = 0; i < names.size(); ++i)
        if (names[i].compare(monthName.trimmed(), Qt::CaseInsensitive) == 0) month = i + 1;
    if (month == 0) return std::nullopt;
    // QDate accepts impossible parts and reports them through isValid, which is how 29 February of
    // a common year is caught.
    const QDate date(year, month, day);
    if (!date.isValid()) return std::nullopt;
    return date;
}

SaveResult insertCustomer(const CustomerFields& fields, const SaveOptions& options) {
    SaveResult result;
    // Number and card are trimmed before they are compared and stored, so a trailing blank cannot
    // make a taken number look new.
    const QString number = fields.number.trimmed();
    const QString card = fields.card.trimmed();
    if (number.isEmpty()) {
        result.outcome = SaveResult::MissingNumber;
        return result;
    }
    if (discountRefused(fields.discountText)) {
        result.outcome = SaveResult::BadDiscount;
        return result;
    }
    QSqlDatabase db = objConn();
    // The test and the insert run in one transaction that other terminals'
    // inserts wait for, so a number or card is never given twice.
    sql::NumberTransaction tx(db, {QStringLiteral("TBL_KUNDEN")});
    if (!tx.isActive()) {
        result.error = tx.error();
        return result;
    }
    if (numberInUse(number)) {
        result.outcome = SaveResult::NumberInUse;
        return result;
    }
    // An empty card is not tested, so any number of customers may have none.
    if (!card.isEmpty() && cardInUse(card)) {
        result.outcome = SaveResult::CardInUse;
        return result;
    }

    QStringList columns;
    QVariantList values;
    // Skipping an empty text leaves its column out of the statement altogether, so the row gets
    // the column's default there. Column and value are added together because the placeholders are
    // bound by position.
    auto addText = [&](const char* column, const QString& text) {
        if (text.isEmpty()) return;
        columns << QString::fromLatin1(column);
        values << text;
    };
    addText("KNummer", number);
    addText("KFirma", fields.salutation);
    addText("KName", fields.name);
    addText("KStrasse", fields.street);
    addText("KPLZ", fields.postcode);
    addText("KOrt", fields.town);
    addText("KKarte", card);
    addText("KComment", fields.remark);
    // oKID is inserted as 0 and filled by the publicIdUpdate statement below, because the row
    // counter it comes from exists only after the insert.
    columns << QStringLiteral("KRabatt") << QStringLiteral("KDatum") << QStringLiteral("oKID");
    values << numberValue(parseDiscount(fields.discountText).value_or(0))
           << sql::dateValue(db, QDateTime::currentDateTime()) << 0;
    if (fields.birthday) {
        columns << QStringLiteral("KGeburtstag");
        values << birthdayValue(db, *fields.birthday);
    }
    if (options.writeStamp) {
        columns << QStringLiteral("Checkprotocol");
        values << customerStamp(number);
    }
    // One placeholder per column: the count depends on which texts, birthday and stamp were added
    // above.
    QStringList marks;
    for (int i = 0; i < columns.size(); ++i)
        marks << QStringLiteral("?");
    QVariant id;
    // Insert and public id update belong together. If either fails, the function returns before
    // the commit with the outcome still Failed.
    if (!sql::insertRow(db,
                        QStringLiteral("INSERT INTO TBL_KUNDEN (%1) VALUES (%2)")
                            .arg(columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
                        values, &id, &result.error) ||
        !sql::exec(
            db,
            sql::publicIdUpdate(QStringLiteral("TBL_KUNDEN"), QStringLiteral("oKID"), QStringLiteral("ID")),
            {}, &result.error))
        return result;
    // When the insert reports no id, the highest ID is the new row's, because this runs inside the
    // transaction that other terminals' inserts wait for. After the commit the answer could be
    // another terminal's customer.
    if (!id.isValid())
        id = sql::scalar(db, QStringLiteral("SELECT MAX(ID) FROM TBL_KUNDEN"), {}, &result.error);
    if (!tx.commit()) {
        result.error = tx.error();
        return result;
    }
    result.outcome = SaveResult::Inserted;
    result.oKID = id.toLongLong();
    // Written after the commit, so the journal does not name a customer whose insert was given up.
    if (options.writeJournal) writeJournal(QStringLiteral("Kunden speichern: ") + number);
    return result;
}

// Changes the row with a single statement built from the fields that hold something. No
// transaction is opened, as there is no number test that would have to stay true until the write.
SaveResult updateCustomer(qint64 oKID, const CustomerFields& fields, const SaveOptions& options) {
    SaveResult result;
    if (discountRefused(fields.discountText)) {
        result.outcome = SaveResult::BadDiscount;
        return result;
    }
    QSqlDatabase db = objConn();
    QStringList assignments;
    QVariantList values;
    auto setText = [&](const char* column, const QString& text) {
        if (text.isEmpty()) return;
        assignments << QString::fromLatin1(column) + QStringLiteral(" = ?");
        values << text;
    };
    setText("KNummer", fields.number);
    setText("KFirma", fields.salutation);
    setText("KName", fields.name);
    setText("KStrasse", fields.street);
    setText("KPLZ", fields.postcode);
    setText("KOrt", fields.town);
    setText("KKarte", fields.card);
    // An empty field parses to nothing and keeps the stored discount, while a typed "0" is a value
    // and sets it to 0.
    if (const std::optional<double> discount = parseDiscount(fields.discountText)) {
        assignments << QStringLiteral("KRabatt = ?");
        values << numberValue(*discount);
    }
    // The remark is the one text that can be emptied.
    assignments << QStringLiteral("KComment = ?");
    values << fields.remark;
    if (fields.birthday) {
        assignments << QStringLiteral("KGeburtstag = ?");
        values << birthdayValue(db, *fields.birthday);
    }
    if (options.writeStamp) {
        assignments << QStringLiteral("Checkprotocol = ?");
        values << customerStamp(fields.number);
    }
    // The id has to be the last value, since its placeholder stands in the WHERE clause behind all
    // assignments.
    values << oKID;
    int changed = 0;
    if (!sql::exec(db,
                   QStringLiteral("UPDATE TBL_KUNDEN SET %1 WHERE oKID = ?")
                       .arg(assignments.join(QStringLiteral(", "))),
                   values, &result.error, &changed))
        return result;
    if (changed < 1) {
        result.outcome = SaveResult::NotFound;
        return result;
    }
    result.outcome = SaveResult::Updated;
    result.oKID = oKID;
    if (options.writeJournal) writeJournal(QStringLiteral("Kunden ändern: ") + fields.number);
    return result;
}

SaveResult saveCustomer(const QString& okidText, const CustomerFields& fields, const SaveOptions& options) {
    const QString text = okidText.trimmed();
    if (text.isEmpty()) return insertCustomer(fields, options);
    bool ok = false;
    const qint64 oKID = text.toLongLong(&ok);
    // An id text that is no number cannot name a row, so it is reported as NotFound and not taken
    // for a new customer.
    if (!ok) {
        SaveResult result;
        result.outcome = SaveResult::NotFound;
        return result;
    }
    return updateCustomer(oKID, fields, options);
}

QString deleteStatement(qint64 oKID) {
    return QStringLiteral("DELETE FROM TBL_KUNDEN WHERE oKID = %1").arg(oKID);
}

QString importFilePath() {
    QString folder = readSetting(QStringLiteral("GLOBAL"), QStringLiteral("ImportPath")).trimmed();
    if (folder.isEmpty()) folder = QStringLiteral("backupdata");
    QString kassenId = readSetting(QStringLiteral("GLOBAL"), QStringLiteral("KassenID")).trimmed();
    // The setting wins over intKassenID; with 3 as the number the file is called "3-import".
    if (kassenId.isEmpty()) kassenId = QString::number(intKassenID);
    return QDir(appPath(folder)).filePath(kassenId + QStringLiteral("-import"));
}

DeleteResult deleteCustomer(qint64 oKID, int kassenStatus) {
    DeleteResult result;
    // Public ids in use are above 0. Rows carry 0 only between the insert and the id update, so 0
    // must not reach the DELETE.
    if (oKID <= 0) {
        result.outcome = DeleteResult::NothingLoaded;
        return result;
    }
    const QString statement = deleteStatement(oKID);
    // The public id is a number of our own making, so the statement is the
    // same text the main till runs from the import file.
    if (!sql::exec(objConn(), QStringLiteral("DELETE FROM TBL_KUNDEN WHERE oKID = ?"), {oKID}, &result.error))
        return result;
    if (kassenStatus == 2) {
        result.importFile = importFilePath();
        // The folder may not exist yet on this terminal. A failure here is not tested; the append
        // below then reports it.
        QDir().mkpath(QFileInfo(result.importFile).absolutePath());
        // Customer numbers for the main till: the owner's alone.
        if (const FileWriteResult w = appendLineToFile(statement, result.importFile, {.ownerOnly = true}); !w)
            result.importError =
                QStringLiteral("Die Löschung konnte nicht in die Datei %1 geschrieben werden; "
                               "die Hauptkasse erfährt nichts davon.\r\n%2")
                    .arg(QDir::toNativeSeparators(result.importFile), w.error());
    }
    // The outcome is Deleted even when the import line could not be written, since the row is
    // gone; importError carries that second result.
    result.outcome = DeleteResult::Deleted;
    return result;
}

DeleteResult deleteCustomer(const QString& okidText, int kassenStatus) {
    bool ok = false;
    const qint64 oKID = okidText.trimmed().toLongLong(&ok);
    // Text that is no number becomes 0, which the other overload answers with NothingLoaded.
    return deleteCustomer(ok ? oKID : 0, kassenStatus);
}

QList<TypedText> printedCustomerTexts(const CustomerFields& f) {
    return {{QStringLiteral("Kundennummer"), f.number},
            {QStringLiteral("Firma"), f.salutation},
            {QStringLiteral("Name"), f.name},
            {QStringLiteral("Strasse"), f.street},
            {QStringLiteral("PLZ"), f.postcode},
            {QStringLiteral("Ort"), f.town},
            {QStringLiteral("Karte"), f.card},
            {QStringLiteral("Bemerkung"), f.remark, LineBreaks::Allowed}};
}

} // namespace customers

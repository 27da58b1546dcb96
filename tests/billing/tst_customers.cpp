/*
 * Runs the customer functions against a database on each backend and checks three places where an
 * effect can show: the stored row, the audit lines in the journal and the order terminal's import
 * file. The `_data` slots of the database tests cross their cases with `testBackends()`, so every
 * rule is checked the same way on each backend. The tests set up their own fixture and count on
 * TBL_KUNDEN starting empty, since they compare absolute row counts. Rows put in by plain SQL
 * leave no audit line, so the lines counted at the end come from the functions under test.
 * Birthday and discount parsing need no database and run on plain values.
 */
#include "billing/customers.h"
#include "billingfixture.h"
#include "core/database.h"
#include "core/scrambler.h"
#include "core/settings.h"
#include "core/sqldialect.h"
#include "testsupport.h"

#include <QFile>
#include <QSqlQuery>
#include <QtTest>

using namespace customers;

// The customer rules on the shipped database (SQLite and PostgreSQL):
// number generator, creating, changing and deleting with their audit lines,
// refusals, the order terminal's import file, birthday and discount input.
class TestCustomers : public QObject {
    Q_OBJECT
private slots:
    // Qt Test finds the rows for a slot by its name plus `_data`, so the two must be renamed
    // together.
    void numberGenerator_data();
    void numberGenerator();
    void createChangeDelete_data();
    void createChangeDelete();
    void refusedNewCustomer_data();
    void refusedNewCustomer();
    void updateKeepsEmptiedFields_data();
    void updateKeepsEmptiedFields();
    void failedStatementsWriteNoAuditLine_data();
    void failedStatementsWriteNoAuditLine();
    void orderTerminalDeleteAppendsImportLine_data();
    void orderTerminalDeleteAppendsImportLine();
    void birthday_data();
    void birthday();
    void discount_data();
    void discount();
    void discountOnSave_data();
    void discountOnSave();
};

namespace {

// A customer with every field filled except, by default, the card. The tests compare against these
// values literally, for example "7,5" here and 7.5 after loading, so a change here has to be
// carried through to them.
CustomerFields fieldsOf(const QString& number, const QString& card = QString()) {
    CustomerFields f;
    f.number = number;
    f.salutation = QStringLiteral("Herr");
    f.name = QStringLiteral("Brandt");
    f.street = QStringLiteral("Lindenweg 3");
    f.postcode = QStringLiteral("10115");
    f.town = QStringLiteral("Berlin");
    f.card = card;
    f.discountText = QStringLiteral("7,5");
    f.remark = QStringLiteral("Stammgast");
    f.birthday = QDate(1980, 5, 17);
    return f;
}

// Puts a customer in by SQL, past the checks and the audit line of `insertCustomer`. That lets a
// test prepare used numbers and cards without changing the count of audit lines.
void addCustomer(BillingFixture& fx, const QString& number, const QString& card = QString()) {
    // An empty card goes in as a typed NULL, so the row holds no card rather than an empty text.
    fx.exec(QStringLiteral("INSERT INTO TBL_KUNDEN (KNummer, KKarte, oKID) VALUES (?, ?, 0)"),
            {number, card.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(card)});
    // A second statement is needed because the row's ID is not among the inserted values and is
    // known only once the row exists; until then oKID is 0.
    fx.exec(sql::publicIdUpdate(QStringLiteral("TBL_KUNDEN"), QStringLiteral("oKID"), QStringLiteral("ID")));
}

// The pattern covers both texts the tests expect, "Kunden speichern: ..." and "Kunden ändern:
// ...", so comparing the whole list also catches a line too many.
QStringList customerLines(BillingFixture& fx) {
    return fx.journalLines(QStringLiteral("Kunden %"));
}

// Reads the import file as Latin-1 with CRLF line ends. A file that can't be opened gives an empty
// list, the same as an empty file.
QStringList fileLines(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    QStringList lines = QString::fromLatin1(f.readAll()).split(QStringLiteral("\r\n"));
    // "a\r\nb\r\n" splits into "a", "b" and an empty rest; the rest is no line and is dropped.
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return lines;
}

} // namespace

void TestCustomers::numberGenerator_data() {
    QTest::addColumn<TestBackend>("backend");
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QStringList>("taken");
    QTest::addColumn<QString>("expected");
    for (TestBackend b : testBackends()) {
        // Without a start number in the settings, the first number given is 10002.
        QTest::newRow(rowName(b, "empty table")) << b << QString() << QStringList() << "10002";
        QTest::newRow(rowName(b, "used numbers skipped"))
            << b << QString() << QStringList{"10002", "10003"} << "10004";
        // The number after the last numeric one entered, 10003, would be 10004, which is already
        // taken, so 10005 is expected. The text "abc" must not upset the search.
        QTest::newRow(rowName(b, "hand-typed number in a gap skipped"))
            << b << QString() << QStringList{"10002", "10004", "10003", "abc"} << "10005";
        // 500 itself is free here and still not expected: numbering begins after the start number,
        // 501 is taken, so 502 comes out.
        QTest::newRow(rowName(b, "own start number")) << b << "500" << QStringList{"501"} << "502";
    }
}

void TestCustomers::numberGenerator() {
    QFETCH(TestBackend, backend);
    QFETCH(QString, setting);
    QFETCH(QStringList, taken);
    QFETCH(QString, expected);
    KASSE_BILLING_FIXTURE(fx, backend);
    // Written only for rows that bring a value, so the others run on the default, and before
    // `nextCustomerNumber` is asked.
    if (!setting.isEmpty()) setSetting(QStringLiteral("GLOBAL"), QStringLiteral("DefaultKundenNr"), setting);
    for (const QString& number : taken)
        addCustomer(fx, number);
    QCOMPARE(nextCustomerNumber(), expected);
}

void TestCustomers::createChangeDelete_data() {
    QTest::addColumn<TestBackend>("backend");
    QTest::addColumn<bool>("page"); // back-office page: stamp and audit lines; panel: neither
    for (TestBackend b : testBackends()) {
        QTest::newRow(rowName(b, "back-office page")) << b << true;
        QTest::newRow(rowName(b, "administration panel")) << b << false;
    }
}

// Takes one customer through its whole life by way of `saveCustomer` and `deleteCustomer`, which
// get the key as text: empty for a new customer, the oKID for an existing one.
void TestCustomers::createChangeDelete() {
    QFETCH(TestBackend, backend);
    QFETCH(bool, page);
    KASSE_BILLING_FIXTURE(fx, backend);
    // Stamp and audit line are switched together here; a mix of the two is not covered by this
    // test.
    const SaveOptions options{page, page};
    // A bystander that a change or delete reaching too many rows would hit.
    addCustomer(fx, QStringLiteral("9000"));

    const SaveResult created =
        saveCustomer(QString(), fieldsOf(QStringLiteral("10002"), QStringLiteral("K-77")), options);
    QCOMPARE(created.outcome, SaveResult::Inserted);
    const std::optional<Customer> c = loadCustomer(created.oKID);
    QVERIFY(c);
    // The key used from here on to load, change and delete is the row's own ID.
    QCOMPARE(c->oKID, c->id);
    QCOMPARE(c->number, QStringLiteral("10002"));
    QCOMPARE(c->salutation, QStringLiteral("Herr"));
    QCOMPARE(c->name, QStringLiteral("Brandt"));
    QCOMPARE(c->street, QStringLiteral("Lindenweg 3"));
    QCOMPARE(c->postcode, QStringLiteral("10115"));
    QCOMPARE(c->town, QStringLiteral("Berlin"));
    QCOMPARE(c->card, QStringLiteral("K-77"));
    QCOMPARE(c->discount, 7.5);
    QCOMPARE(c->remark, QStringLiteral("Stammgast"));
    QCOMPARE(c->birthday, QDate(1980, 5, 17));
    // The saved time and the test's clock are read at different moments, so up to a minute either
    // way is accepted.
    QVERIFY(qAbs(c->created.secsTo(QDateTime::currentDateTime())) < 60);
    // Read straight from the table. NULL and empty text both count as no stamp, which is what the
    // panel rows expect.
    const QVariant stamp =
        fx.scalar(QStringLiteral("SELECT Checkprotocol FROM TBL_KUNDEN WHERE oKID = ?"), {created.oKID});
    QCOMPARE(stamp.isNull() || stamp.toString().isEmpty(), !page);
    if (page) QCOMPARE(stamp.toString(), customerStamp(QStringLiteral("10002")));

    // The number changes as well, so that stamp and audit line can be seen to follow the new
    // number, 10002-B, and not the old one.
    CustomerFields changed = fieldsOf(QStringLiteral("10002-B"));
    changed.name = QStringLiteral("Brandt-Nowak");
    changed.discountText = QStringLiteral("10");
    const SaveResult updated = saveCustomer(QString::number(created.oKID), changed, options);
    QCOMPARE(updated.outcome, SaveResult::Updated);
    QCOMPARE(loadCustomer(created.oKID)->name, QStringLiteral("Brandt-Nowak"));
    QCOMPARE(loadCustomer(created.oKID)->discount, 10.0);
    if (page)
        QCOMPARE(
            fx.scalar(QStringLiteral("SELECT Checkprotocol FROM TBL_KUNDEN WHERE oKID = ?"), {created.oKID})
                .toString(),
            customerStamp(QStringLiteral("10002-B")));

    // With status 0 nothing is passed on to another till, so the result names no import file.
    const DeleteResult deleted = deleteCustomer(QString::number(created.oKID), 0);
    QCOMPARE(deleted.outcome, DeleteResult::Deleted);
    QVERIFY(deleted.importFile.isEmpty());
    QVERIFY(!loadCustomer(created.oKID));
    QCOMPARE(fx.count(QStringLiteral("TBL_KUNDEN")), 1); // the other customer stays

    // The journal text carries the number as saved at that moment, so the second line shows
    // 10002-B. The panel leaves the list empty.
    const QStringList expected = page ? QStringList{QStringLiteral("Kunden speichern: 10002"),
                                                    QStringLiteral("Kunden ändern: 10002-B")}
                                      : QStringList();
    QCOMPARE(customerLines(fx), expected); // deleting writes no audit line
    // An empty key means no customer is loaded, which is an outcome of its own and not a failure.
    QCOMPARE(deleteCustomer(QString(), 0).outcome, DeleteResult::NothingLoaded);
}

void TestCustomers::refusedNewCustomer_data() {
    QTest::addColumn<TestBackend>("backend");
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("card");
    QTest::addColumn<int>("outcome");
    for (TestBackend b : testBackends()) {
        // Two blanks count as no number at all.
        QTest::newRow(rowName(b, "no number")) << b << "  "
                                               << "" << int(SaveResult::MissingNumber);
        QTest::newRow(rowName(b, "number in use")) << b << "10002"
                                                   << "" << int(SaveResult::NumberInUse);
        // The stored number is "A-1"; the typed "a-1" must match it on each backend, whatever the
        // database's own rule for upper and lower case.
        QTest::newRow(rowName(b, "number in use, other case")) << b << "a-1"
                                                               << "" << int(SaveResult::NumberInUse);
        // 10009 is free, so the refusal can only come from card C-5, which customer 10002 holds.
        QTest::newRow(rowName(b, "card in use")) << b << "10009"
                                                 << "C-5" << int(SaveResult::CardInUse);
        // An empty card is never a duplicate: "A-1" has none either, and the new customer is still
        // stored.
        QTest::newRow(rowName(b, "free number, no card")) << b << "10009"
                                                          << "" << int(SaveResult::Inserted);
    }
}

void TestCustomers::refusedNewCustomer() {
    QFETCH(TestBackend, backend);
    QFETCH(QString, number);
    QFETCH(QString, card);
    QFETCH(int, outcome);
    KASSE_BILLING_FIXTURE(fx, backend);
    addCustomer(fx, QStringLiteral("10002"), QStringLiteral("C-5"));
    addCustomer(fx, QStringLiteral("A-1"));
    const SaveResult result = insertCustomer(fieldsOf(number, card));
    QCOMPARE(int(result.outcome), outcome);
    const bool stored = outcome == SaveResult::Inserted;
    // Two rows were put in beforehand, so 3 means stored and 2 means refused. The single audit
    // line below can only come from the insert, as `addCustomer` writes none.
    QCOMPARE(fx.count(QStringLiteral("TBL_KUNDEN")), stored ? 3 : 2);
    QCOMPARE(customerLines(fx).size(), stored ? 1 : 0);
}

void TestCustomers::updateKeepsEmptiedFields_data() {
    QTest::addColumn<TestBackend>("backend");
    for (TestBackend b : testBackends())
        QTest::newRow(rowName(b, "emptied fields")) << b;
}

void TestCustomers::updateKeepsEmptiedFields() {
    QFETCH(TestBackend, backend);
    KASSE_BILLING_FIXTURE(fx, backend);
    // Holds the number that the update below takes over. A number in use stops only a new
    // customer, as `refusedNewCustomer` shows, not a change.
    addCustomer(fx, QStringLiteral("10003"));
    const SaveResult created = insertCustomer(fieldsOf(QStringLiteral("10002"), QStringLiteral("K-1")));
    QCOMPARE(created.outcome, SaveResult::Inserted);

    // Street, name, card and discount emptied, the birthday box unticked, the
    // number changed to another customer's: the emptied texts, discount and
    // birthday stay, the remark is cleared, the number is taken.
    CustomerFields f;
    // Nothing but the number gets a value, so the update has to tell a field left empty from one
    // to be overwritten. The remark is the exception: empty there means cleared.
    f.number = QStringLiteral("10003");
    f.discountText = QString();
    const SaveResult updated = updateCustomer(created.oKID, f);
    QCOMPARE(updated.outcome, SaveResult::Updated);
    const Customer c = *loadCustomer(created.oKID);
    QCOMPARE(c.number, QStringLiteral("10003"));
    QCOMPARE(c.name, QStringLiteral("Brandt"));
    QCOMPARE(c.street, QStringLiteral("Lindenweg 3"));
    QCOMPARE(c.card, QStringLiteral("K-1"));
    QCOMPARE(c.discount, 7.5);
    QCOMPARE(c.birthday, QDate(1980, 5, 17));
    QCOMPARE(c.remark, QString());

    // A new customer without discount and birthday.
    CustomerFields plain;
    plain.number = QStringLiteral("10004");
    // A blank counts like an empty field: no discount, stored as 0, and no refusal.
    plain.discountText = QStringLiteral(" ");
    const SaveResult second = insertCustomer(plain);
    QCOMPARE(second.outcome, SaveResult::Inserted);
    QCOMPARE(loadCustomer(second.oKID)->discount, 0.0);
    QVERIFY(!loadCustomer(second.oKID)->birthday.isValid());
    QVERIFY(second.oKID != created.oKID);

    // A customer deleted meanwhile: nothing changed, no audit line.
    QCOMPARE(updateCustomer(second.oKID + 100, plain).outcome, SaveResult::NotFound);
    // The three lines are the insert of 10002, its change to 10003 and the insert of 10004.
    // Neither `addCustomer` nor the update that found no row adds one.
    QCOMPARE(customerLines(fx).size(), 3);
}

void TestCustomers::failedStatementsWriteNoAuditLine_data() {
    QTest::addColumn<TestBackend>("backend");
    QTest::addColumn<QString>("event");
    for (TestBackend b : testBackends()) {
        QTest::newRow(rowName(b, "insert refused")) << b << "INSERT";
        QTest::newRow(rowName(b, "update refused")) << b << "UPDATE";
        QTest::newRow(rowName(b, "delete refused")) << b << "DELETE";
    }
}

void TestCustomers::failedStatementsWriteNoAuditLine() {
    QFETCH(TestBackend, backend);
    QFETCH(QString, event);
    KASSE_BILLING_FIXTURE(fx, backend);
    // Has to be stored before the fault is set, or the INSERT case would already fail here. Its
    // own audit line is part of `before`.
    const SaveResult existing = insertCustomer(fieldsOf(QStringLiteral("10002")));
    QCOMPARE(existing.outcome, SaveResult::Inserted);
    const QStringList before = customerLines(fx);
    // An INSERT has no OLD row to refer to, so its condition is simply true; for the other two,
    // every existing row meets OLD.ID > 0.
    fx.injectFault(QStringLiteral("TBL_KUNDEN"), event, event == "INSERT" ? "1 = 1" : "OLD.ID > 0");

    if (event == "INSERT") {
        const SaveResult r = insertCustomer(fieldsOf(QStringLiteral("10003")));
        QCOMPARE(r.outcome, SaveResult::Failed);
        QVERIFY(r.error.contains("injected fault"));
    } else if (event == "UPDATE") {
        const SaveResult r = updateCustomer(existing.oKID, fieldsOf(QStringLiteral("10003")));
        QCOMPARE(r.outcome, SaveResult::Failed);
        QVERIFY(r.error.contains("injected fault"));
    } else {
        // Status 2 is the one that writes an import line after a delete, so this shows that the
        // line depends on the delete having worked.
        const DeleteResult r = deleteCustomer(existing.oKID, 2);
        QCOMPARE(r.outcome, DeleteResult::Failed);
        QVERIFY(r.error.contains("injected fault"));
        QVERIFY(!QFile::exists(importFilePath())); // nothing passed on to the main till
    }
    fx.removeFault(QStringLiteral("TBL_KUNDEN"));
    QCOMPARE(customerLines(fx), before);
    QCOMPARE(fx.count(QStringLiteral("TBL_KUNDEN")), 1);
    // The refused update tried to set 10003, so finding 10002 shows that the row kept its old
    // number.
    QCOMPARE(loadCustomer(existing.oKID)->number, QStringLiteral("10002"));
}

void TestCustomers::orderTerminalDeleteAppendsImportLine_data() {
    QTest::addColumn<TestBackend>("backend");
    QTest::addColumn<int>("kassenStatus");
    QTest::addColumn<QString>("importPath"); // "" keeps the default setting
    for (TestBackend b : testBackends()) {
        QTest::newRow(rowName(b, "single till")) << b << 0 << QString();
        QTest::newRow(rowName(b, "main till")) << b << 1 << QString();
        QTest::newRow(rowName(b, "order terminal")) << b << 2 << QString();
        // The path is relative and written with a backslash. It must end up below the fixture's
        // folder with forward slashes, and the folder must be made when the first line is written.
        QTest::newRow(rowName(b, "order terminal, folder not there yet")) << b << 2 << "exchange\\out";
    }
}

void TestCustomers::orderTerminalDeleteAppendsImportLine() {
    QFETCH(TestBackend, backend);
    QFETCH(int, kassenStatus);
    QFETCH(QString, importPath);
    KASSE_BILLING_FIXTURE(fx, backend);
    setSetting(QStringLiteral("GLOBAL"), QStringLiteral("KassenID"), QStringLiteral("3"));
    if (!importPath.isEmpty()) setSetting(QStringLiteral("GLOBAL"), QStringLiteral("ImportPath"), importPath);
    // Asked for only after both settings are written, as the file name starts with the KassenID,
    // 3, and the folder comes from ImportPath.
    const QString file = importFilePath();
    QVERIFY(file.endsWith(QStringLiteral("/3-import")));
    if (importPath.isEmpty())
        QCOMPARE(file, fx.folder().path() + QStringLiteral("/backupdata/3-import"));
    else
        QCOMPARE(file, fx.folder().path() + QStringLiteral("/exchange/out/3-import"));

    const qint64 first = insertCustomer(fieldsOf(QStringLiteral("10002"))).oKID;
    const qint64 second = insertCustomer(fieldsOf(QStringLiteral("10003"))).oKID;
    QCOMPARE(deleteCustomer(first, kassenStatus).outcome, DeleteResult::Deleted);
    QCOMPARE(deleteCustomer(second, kassenStatus).outcome, DeleteResult::Deleted);
    QCOMPARE(fx.count(QStringLiteral("TBL_KUNDEN")), 0);
    // Only the order terminal passes deletes on; a single till and the main till must leave no
    // file behind.
    if (kassenStatus != 2) {
        QVERIFY(!QFile::exists(file));
        return;
    }
    // Two deletes must give two lines in the order they were made, so the file is appended to and
    // not written anew. As `fileLines` splits at CRLF only, other line ends would fail the
    // comparison too.
    const QStringList expected = {deleteStatement(first), deleteStatement(second)};
    QCOMPARE(fileLines(file), expected);
    // The comparison above uses `deleteStatement` on one side, so this line pins its text to a
    // literal.
    QCOMPARE(expected.first(), QStringLiteral("DELETE FROM TBL_KUNDEN WHERE oKID = %1").arg(first));

    // The line runs as it stands on the main till's database.
    addCustomer(fx, QStringLiteral("10009"));
    // The table was emptied above, so the query without a condition can only find the customer
    // just added.
    const qint64 again = fx.scalar(QStringLiteral("SELECT oKID FROM TBL_KUNDEN")).toLongLong();
    fx.exec(deleteStatement(again));
    QCOMPARE(fx.count(QStringLiteral("TBL_KUNDEN")), 0);
}

void TestCustomers::birthday_data() {
    QTest::addColumn<int>("day");
    QTest::addColumn<QString>("month");
    QTest::addColumn<int>("year");
    QTest::addColumn<QDate>("expected"); // invalid: not stored
    QTest::newRow("plain") << 17 << "Mai" << 1980 << QDate(1980, 5, 17);
    QTest::newRow("umlaut") << 1 << "März" << 1975 << QDate(1975, 3, 1);
    QTest::newRow("last of December") << 31 << "Dezember" << 1999 << QDate(1999, 12, 31);
    // 2000 is divisible by 400 and therefore a leap year; 2001 in the next row is not, so the same
    // day and month give no date.
    QTest::newRow("leap day") << 29 << "Februar" << 2000 << QDate(2000, 2, 29);
    QTest::newRow("no leap day") << 29 << "Februar" << 2001 << QDate();
    QTest::newRow("31 February") << 31 << "Februar" << 1990 << QDate();
    QTest::newRow("31 April") << 31 << "April" << 1990 << QDate();
    // Month names are matched in German only, whatever the language of the machine.
    QTest::newRow("English name") << 3 << "March" << 1990 << QDate();
}

void TestCustomers::birthday() {
    QFETCH(int, day);
    QFETCH(QString, month);
    QFETCH(int, year);
    QFETCH(QDate, expected);
    QCOMPARE(germanMonthNames().size(), 12);
    const std::optional<QDate> date = birthdayFromParts(day, month, year);
    // No value is turned into an invalid QDate, which is how the table writes a birthday that is
    // not stored.
    QCOMPARE(date.value_or(QDate()), expected);
}

void TestCustomers::discount_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("expected"); // -1: no number
    QTest::newRow("comma") << "7,5" << 7.5;
    QTest::newRow("point") << "7.5" << 7.5;
    QTest::newRow("whole") << "10" << 10.0;
    QTest::newRow("hundred") << "100" << 100.0;
    QTest::newRow("zero") << "0" << 0.0;
    QTest::newRow("empty") << "" << -1.0;
    QTest::newRow("letters") << "abc" << -1.0;
    // In German writing this is ten thousand, yet with the point read as a decimal sign it would
    // become 10. It is refused rather than taken for either, although "7.5" is accepted.
    QTest::newRow("grouped thousands") << "10.000" << -1.0;
    // NaN compares false with both limits, so a test for "below 0 or above 100" alone would let it
    // through.
    QTest::newRow("not a number") << "NaN" << -1.0;
    QTest::newRow("over 100") << "150" << -1.0;
    QTest::newRow("negative") << "-5" << -1.0;
}

void TestCustomers::discount() {
    QFETCH(QString, text);
    QFETCH(double, expected);
    // -1 can stand for "no value" because no valid discount is negative. It also tells a refused
    // "-5" from one that was read as -5.
    QCOMPARE(parseDiscount(text).value_or(-1.0), expected);
}

void TestCustomers::discountOnSave_data() {
    QTest::addColumn<TestBackend>("backend");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("saved");
    QTest::addColumn<double>("inserted"); // KRabatt of the new customer
    QTest::addColumn<double>("updated");  // KRabatt of the changed one (7,5 before)
    for (TestBackend b : testBackends()) {
        // In refused rows the `inserted` column is only a filler, as it is compared only when the
        // customer was saved; `updated` is 7.5 because the old discount must remain.
        QTest::newRow(rowName(b, "150 is refused")) << b << "150" << false << 0.0 << 7.5;
        QTest::newRow(rowName(b, "-5 is refused")) << b << "-5" << false << 0.0 << 7.5;
        // Just over the limit, with a comma: the fraction must not be cut off to make 100.
        QTest::newRow(rowName(b, "100,5 is refused")) << b << "100,5" << false << 0.0 << 7.5;
        QTest::newRow(rowName(b, "100 is stored")) << b << "100" << true << 100.0 << 100.0;
        // A typed 0 is a value and replaces the 7,5; an empty field in the next row leaves it.
        QTest::newRow(rowName(b, "0 is stored")) << b << "0" << true << 0.0 << 0.0;
        QTest::newRow(rowName(b, "empty: 0, the old one kept")) << b << "" << true << 0.0 << 7.5;
        QTest::newRow(rowName(b, "letters are refused")) << b << "ab" << false << 0.0 << 7.5;
        QTest::newRow(rowName(b, "10.000 is refused, not 10")) << b << "10.000" << false << 0.0 << 7.5;
    }
}

// A discount typed that is no number from 0 to 100 saves nothing, new or
// changed, and the editors say why; an empty field is no discount.
void TestCustomers::discountOnSave() {
    QFETCH(TestBackend, backend);
    QFETCH(QString, text);
    QFETCH(bool, saved);
    QFETCH(double, inserted);
    QFETCH(double, updated);
    KASSE_BILLING_FIXTURE(fx, backend);
    const SaveResult created = insertCustomer(fieldsOf(QStringLiteral("10002")));
    QCOMPARE(created.outcome, SaveResult::Inserted);

    // The same text goes through both ways of saving, first with a new customer and then with a
    // change to the existing one.
    CustomerFields fresh = fieldsOf(QStringLiteral("10005"));
    fresh.discountText = text;
    const SaveResult added = insertCustomer(fresh);
    QCOMPARE(added.outcome, saved ? SaveResult::Inserted : SaveResult::BadDiscount);
    QCOMPARE(fx.count(QStringLiteral("TBL_KUNDEN")), saved ? 2 : 1);
    if (saved) QCOMPARE(loadCustomer(added.oKID)->discount, inserted);

    // Name and remark differ from what is stored, so that a refused discount can be seen to hold
    // back the whole change: after a refusal the name is still Brandt and the remark still
    // Stammgast, while a saved change gives Krause and clears the remark.
    CustomerFields changed;
    changed.number = QStringLiteral("10002");
    changed.name = QStringLiteral("Krause");
    changed.discountText = text;
    QCOMPARE(updateCustomer(created.oKID, changed).outcome, saved ? SaveResult::Updated : SaveResult::BadDiscount);
    const Customer c = *loadCustomer(created.oKID);
    QCOMPARE(c.discount, updated);
    QCOMPARE(c.name, saved ? QStringLiteral("Krause") : QStringLiteral("Brandt"));
    QCOMPARE(c.remark, saved ? QString() : QStringLiteral("Stammgast"));
    // Three lines are the first insert, the new customer and the change; after a refusal only the
    // first insert has left one.
    QCOMPARE(customerLines(fx).size(), saved ? 3 : 1);
    // The reason is taken from `parseDiscount` itself, so the test fixes the text around it but
    // not its wording. The percent sign in "Rabatt (%)" is followed by a bracket and not a digit,
    // so `arg` leaves it alone.
    if (!saved)
        QCOMPARE(
            discountRefusedText(text),
            QStringLiteral("Rabatt (%): %1\r\nDer Rabatt muss eine Zahl zwischen 0 und 100 sein; der Kunde "
                           "wurde nicht gespeichert.")
                .arg([&] {
                    QString why;
                    parseDiscount(text, &why);
                    return why;
                }()));
}

// Supplies `main` and the application object. The moc include after it is needed because the
// Q_OBJECT class is declared in a .cpp file and not in a header.
QTEST_MAIN(TestCustomers)
#include "tst_customers.moc"

/*
 * Checks which screen a typed password leads to, which operator number and journal text result,
 * and whether the password box is emptied. Each routing row fills a LoginContext, hands it to
 * decideLogin with a finder that counts its calls, and compares the LoginDecision. The finder
 * searches the staff written by writeTestStaff into a database that is kept while the backend
 * stays the same. The automatic login is checked on the context alone, without a database.
 */
#include "dbfixture.h"
#include "pos/loginrules.h"
#include "pos/posinstall.h"
#include "stafffixture.h"

#include <QtTest>

class TestLogin : public QObject {
    Q_OBJECT
private slots:
    // The program as main() wires it.
    void initTestCase() { installPos(); }
    void routing_data();
    void routing();
    void automaticLogin_data();
    void automaticLogin();
    void cleanupTestCase();

private:
    // One database per backend for all rows (the look-up only reads): the
    // rows come grouped by backend, so a new one is made when it changes.
    TestDatabase* database(TestBackend backend);
    // Empty until the first routing row asks for a database; from then on it owns the current one.
    std::unique_ptr<TestDatabase> m_db;
};

// The returned pointer is not owned by the caller and is valid only until a row with another
// backend arrives.
TestDatabase* TestLogin::database(TestBackend backend) {
    if (!m_db || m_db->backend() != backend) {
        // Closes the old database before the new one is made; the assignment alone would build the
        // second while the first still exists.
        m_db.reset();
        m_db = std::make_unique<TestDatabase>(backend);
        if (!m_db->skipped() && m_db->ok()) {
            const QString error = writeTestStaff();
            // A failure here is only a warning, so it shows up as rows that find no staff member.
            if (!error.isEmpty()) qWarning("%s", qPrintable(error));
        }
    }
    return m_db.get();
}

void TestLogin::cleanupTestCase() {
    // Removes the last database now instead of at the destruction of the test object.
    m_db.reset();
}

void TestLogin::routing_data() {
    QTest::addColumn<TestBackend>("backend");
    QTest::addColumn<int>("kassenId");
    QTest::addColumn<int>("kassenStatus");
    QTest::addColumn<int>("operationStatus");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("route");
    QTest::addColumn<QString>("operatorId");
    QTest::addColumn<QString>("journal");
    QTest::addColumn<bool>("clearBox");

    // The route is kept as an int, so its column and QCOMPARE need no metatype for the enum.
    const int refused = int(LoginRoute::Refused), pos = int(LoginRoute::PosScreen),
              splash = int(LoginRoute::PosScreenAfterSplash), office = int(LoginRoute::BackOffice);
    for (TestBackend b : testBackends()) {
        // The operator number is the terminal, an 8 and the staff ID in a row: 1, 8 and 15 give
        // 1815.
        QTest::newRow(rowName(b, "status 0 opens the POS screen; a shared password finds the lower id"))
            << b << 1 << 0 << 0 << "anna" << pos << "1815"
            << "anmelden Bediener 1815" << false;
        QTest::newRow(rowName(b, "terminal 2, staff 15: operator 2815"))
            << b << 2 << 1 << 0 << "anna" << pos << "2815"
            << "anmelden Bediener 2815" << false;
        QTest::newRow(rowName(b, "capitals match the stored password"))
            << b << 1 << 0 << 0 << "ANNA" << pos << "1815"
            << "anmelden Bediener 1815" << false;
        // Staff 17 has status 1. The same password leads to the back office on till status 0 and
        // 1, but to the POS screen after the splash on status 2.
        QTest::newRow(rowName(b, "status 1 on a single till opens the back office"))
            << b << 1 << 0 << 0 << "bert" << office << "1817"
            << "anmelden Bediener 1817" << false;
        QTest::newRow(rowName(b, "status 1 on a main till opens the back office"))
            << b << 1 << 1 << 0 << "bert" << office << "1817"
            << "anmelden Bediener 1817" << false;
        QTest::newRow(rowName(b, "status 1 without the Office right opens the POS screen"))
            << b << 1 << 0 << 0 << "emil" << pos << "1820"
            << "anmelden Bediener 1820" << false;
        QTest::newRow(rowName(b, "status 1 on an order terminal opens the POS after the splash"))
            << b << 3 << 2 << 0 << "bert" << splash << "3817"
            << "anmelden Bediener 3817" << false;
        // One character too many must fail: the stored password has to match as a whole, not as a
        // beginning.
        QTest::newRow(rowName(b, "wrong password: refused, box emptied, nothing written"))
            << b << 1 << 0 << 0 << "anna1" << refused << ""
            << "" << true;
        QTest::newRow(rowName(b, "inactive staff member refused"))
            << b << 1 << 0 << 0 << "carl" << refused << ""
            << "" << true;
        QTest::newRow(rowName(b, "inactive staff member 1 refused outside single-operator mode"))
            << b << 1 << 0 << 0 << "chef1" << refused << ""
            << "" << true;
        // Blanks count as no entry, so there is no look-up and no reason to empty the box.
        QTest::newRow(rowName(b, "blanks only: refused without a look-up, box kept"))
            << b << 1 << 0 << 0 << "   " << refused << ""
            << "" << false;
        QTest::newRow(rowName(b, "empty password")) << b << 1 << 0 << 0 << "" << refused << ""
                                                    << "" << false;
        // Trimming only decides whether anything was typed. The look-up gets the text with its
        // blank, finds nobody, and the box is emptied.
        QTest::newRow(rowName(b, "password with blanks is not trimmed"))
            << b << 1 << 0 << 0 << " anna" << refused << ""
            << "" << true;
        // The password refused two groups above as inactive is accepted here, because operation
        // status 1 looks for staff 1 alone and ignores the inactive mark.
        QTest::newRow(rowName(b, "single-operator mode: staff 1 even when inactive, POS after the splash"))
            << b << 1 << 0 << 1 << "chef1" << splash << "181"
            << "anmelden Bediener 181" << false;
        QTest::newRow(rowName(b, "single-operator mode: nobody else"))
            << b << 1 << 0 << 1 << "anna" << refused << ""
            << "" << true;
    }
}

void TestLogin::routing() {
    QFETCH(TestBackend, backend);
    QFETCH(int, kassenId);
    QFETCH(int, kassenStatus);
    QFETCH(int, operationStatus);
    QFETCH(QString, typed);
    QFETCH(int, route);
    QFETCH(QString, operatorId);
    QFETCH(QString, journal);
    QFETCH(bool, clearBox);
    TestDatabase* db = database(backend);
    // Asked before ok(), so that a machine without PostgreSQL reports a skipped row and not a
    // failed one.
    if (db->skipped()) QSKIP("skipped: no PostgreSQL");
    QVERIFY2(db->ok(), qPrintable(db->error()));

    LoginContext c;
    c.kassenId = kassenId;
    c.kassenStatus = kassenStatus;
    c.operationStatus = operationStatus;
    // 1 means that a password is wanted; with 0, operation status 1 would count as an automatic
    // login.
    c.operationLogin = 1;
    int lookups = 0;
    // Wraps the real look-up only to count it, which shows whether decideLogin went to the staff
    // table at all.
    const StaffFinder finder = [&lookups](const QString& t, bool single) {
        ++lookups;
        return findLoginStaff(t, single);
    };
    const LoginDecision d = decideLogin(typed, c, finder);
    QCOMPARE(int(d.route), route);
    QCOMPARE(d.operatorId, operatorId);
    QCOMPARE(d.journalText, journal);
    QCOMPARE(d.clearPasswordBox, clearBox);
    // One look-up for a real entry, even if it is refused, and none for blanks.
    QCOMPARE(lookups, typed.trimmed().isEmpty() ? 0 : 1);
    // Nothing of the typed text ends up in what the login writes.
    if (!typed.trimmed().isEmpty())
        QVERIFY(!d.journalText.contains(typed, Qt::CaseInsensitive) || d.journalText.isEmpty());
}

void TestLogin::automaticLogin_data() {
    QTest::addColumn<int>("operationStatus");
    QTest::addColumn<int>("operationLogin");
    QTest::addColumn<bool>("automatic");
    // Both values must fit: operation status exactly 1 and login 0. The other rows change one of
    // them at a time or use another mode number.
    QTest::newRow("single-operator mode without password") << 1 << 0 << true;
    QTest::newRow("single-operator mode with password") << 1 << 1 << false;
    QTest::newRow("normal mode ignores the login switch") << 0 << 0 << false;
    QTest::newRow("other mode number") << 2 << 0 << false;
}

void TestLogin::automaticLogin() {
    QFETCH(int, operationStatus);
    QFETCH(int, operationLogin);
    QFETCH(bool, automatic);
    LoginContext c;
    c.operationStatus = operationStatus;
    c.operationLogin = operationLogin;
    QCOMPARE(c.autoLogin(), automatic);
    // The number for staff 1 at a terminal: terminal 1 gives "1" + "81", terminal 12 gives "1281".
    // It has the same form as operatorIdFor, where 2 and "15" give "2815".
    QCOMPARE(pseudoOperatorId(1), QStringLiteral("181"));
    QCOMPARE(pseudoOperatorId(12), QStringLiteral("1281"));
    QCOMPARE(operatorIdFor(2, QStringLiteral("15")), QStringLiteral("2815"));
}

QTEST_MAIN(TestLogin)
#include "tst_login.moc"

/*
 * Checks that a typed password matches a stored one without regard to case, whether the stored one
 * is hashed or plain text, and that hashes are salted. Rows marked #hash: are hashed while the
 * test runs, since a salted hash differs each time and can't stand in the table.
 */
#include "core/passwords.h"

#include <QtTest>

class TestPasswords : public QObject {
    Q_OBJECT
private slots:
    void verify_data();
    void verify();
    void saltedHashes();
};

void TestPasswords::verify_data() {
    QTest::addColumn<QString>("stored"); // "#hash:x" stores hashPassword(x)
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("match");
    QTest::newRow("same password") << "#hash:1234"
                                   << "1234" << true;
    QTest::newRow("case is ignored") << "#hash:Geheim"
                                     << "gEHEIM" << true;
    QTest::newRow("umlauts, case ignored") << "#hash:Küche"
                                           << "KÜCHE" << true;
    QTest::newRow("wrong password") << "#hash:1234"
                                    << "12345" << false;
    QTest::newRow("empty typed") << "#hash:1234"
                                 << "" << false;
    QTest::newRow("row written by hand in plain text") << "Chef"
                                                       << "chef" << true;
    QTest::newRow("plain text, wrong") << "Chef"
                                       << "Chef1" << false;
    // Plain text is accepted as a stored value, so without a rule of its own an empty row would
    // match an empty input.
    QTest::newRow("empty stored never matches") << ""
                                                << "" << false;
    QTest::newRow("tampered hash") << "pbkdf2-sha256$800$AAAA$AAAA"
                                   << "1234" << false;
}

void TestPasswords::verify() {
    QFETCH(QString, stored);
    QFETCH(QString, typed);
    QFETCH(bool, match);
    // mid(6) drops the marker: "#hash:1234" becomes hashPassword("1234").
    if (stored.startsWith("#hash:")) stored = hashPassword(stored.mid(6));
    QCOMPARE(verifyPassword(typed, stored), match);
}

void TestPasswords::saltedHashes() {
    const QString a = hashPassword("1234"), b = hashPassword("1234");
    QVERIFY(a != b);
    QVERIFY(isPasswordHash(a));
    QVERIFY(!a.contains("1234"));
    QVERIFY(!isPasswordHash("1234"));
    // The parts of a hash are joined by $, and the one at index 1 is the iteration count, like the
    // 800 in the "tampered hash" row.
    QCOMPARE(a.section('$', 1, 1).toInt(), passwordHashIterations());
}

QTEST_GUILESS_MAIN(TestPasswords)
#include "tst_passwords.moc"

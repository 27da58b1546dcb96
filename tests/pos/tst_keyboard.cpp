#include "pos/keyboardkeys.h"
#include "pos/secrettext.h"

#include <QLineEdit>
#include <QtTest>

class TestKeyboard : public QObject {
    Q_OBJECT
private slots:
    void posKeys_data();
    void posKeys();
    void loginKeys_data();
    void loginKeys();
    void typesIntoField_data();
    void typesIntoField();
    void wipesPassword();
};

void TestKeyboard::posKeys_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("plain");
    QTest::addColumn<QString>("shifted");
    QTest::newRow("1") << 0 << "1"
                       << "1"
                       << "1";
    QTest::newRow("0") << 9 << "0"
                       << "0"
                       << "0";
    QTest::newRow("sharp s") << 10 << "\u00DF"
                             << "\u00DF"
                             << "\u00DF";
    QTest::newRow("q") << 11 << "q"
                       << "q"
                       << "Q";
    QTest::newRow("z (German layout)") << 16 << "z"
                                       << "z"
                                       << "Z";
    QTest::newRow("u umlaut") << 21 << "\u00FC"
                              << "\u00FC"
                              << "\u00DC";
    QTest::newRow("a") << 22 << "a"
                       << "a"
                       << "A";
    QTest::newRow("o umlaut") << 31 << "\u00F6"
                              << "\u00F6"
                              << "\u00D6";
    QTest::newRow("a umlaut") << 32 << "\u00E4"
                              << "\u00E4"
                              << "\u00C4";
    QTest::newRow("y") << 33 << "y"
                       << "y"
                       << "Y";
    QTest::newRow("m") << 39 << "m"
                       << "m"
                       << "M";
    QTest::newRow("comma") << 40 << ","
                           << ","
                           << ";";
    QTest::newRow("point") << 41 << "."
                           << "."
                           << ":";
    QTest::newRow("minus") << 42 << "-"
                           << "-"
                           << "-";
    QTest::newRow("plus") << 43 << "+"
                          << "+"
                          << "+";
    QTest::newRow("outside") << 44 << ""
                             << ""
                             << "";
}

void TestKeyboard::posKeys() {
    QFETCH(int, index);
    QFETCH(QString, caption);
    QFETCH(QString, plain);
    QFETCH(QString, shifted);
    QCOMPARE(posKeyboardCaption(index), caption);
    QCOMPARE(posKeyboardText(index, false), plain);
    QCOMPARE(posKeyboardText(index, true), shifted);
}

void TestKeyboard::loginKeys_data() {
    QTest::addColumn<bool>("letters");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("plain");
    QTest::addColumn<QString>("shifted");
    QTest::newRow("digit 1") << false << 0 << "1"
                             << "1"
                             << "1";
    QTest::newRow("plus") << false << 3 << "+"
                          << "+"
                          << "+";
    QTest::newRow("minus") << false << 7 << "-"
                           << "-"
                           << "-";
    QTest::newRow("star") << false << 11 << "*"
                          << "*"
                          << "*";
    QTest::newRow("zero") << false << 12 << "0"
                          << "0"
                          << "0";
    QTest::newRow("comma") << false << 13 << ","
                           << ","
                           << ";";
    QTest::newRow("point") << false << 14 << "."
                           << "."
                           << ":";
    QTest::newRow("slash") << false << 15 << "/"
                           << "/"
                           << "/";
    QTest::newRow("Q") << true << 0 << "Q"
                       << "q"
                       << "Q";
    QTest::newRow("Z") << true << 5 << "Z"
                       << "z"
                       << "Z";
    QTest::newRow("U umlaut") << true << 19 << "\u00DC"
                              << "\u00FC"
                              << "\u00DC";
    QTest::newRow("Y") << true << 20 << "Y"
                       << "y"
                       << "Y";
    QTest::newRow("O umlaut") << true << 27 << "\u00D6"
                              << "\u00F6"
                              << "\u00D6";
    QTest::newRow("A umlaut") << true << 28 << "\u00C4"
                              << "\u00E4"
                              << "\u00C4";
    QTest::newRow("sharp s in both states") << true << 29 << "\u00DF"
                                            << "\u00DF"
                                            << "\u00DF";
}

void TestKeyboard::loginKeys() {
    QFETCH(bool, letters);
    QFETCH(int, index);
    QFETCH(QString, caption);
    QFETCH(QString, plain);
    QFETCH(QString, shifted);
    QCOMPARE(letters ? loginLetterCaption(index) : loginDigitCaption(index), caption);
    QCOMPARE(letters ? loginLetterText(index, false) : loginDigitText(index, false), plain);
    QCOMPARE(letters ? loginLetterText(index, true) : loginDigitText(index, true), shifted);
}

void TestKeyboard::typesIntoField_data() {
    QTest::addColumn<bool>("password");
    QTest::addColumn<QString>("text");
    QTest::newRow("plus arrives as a plus") << false << "2+3";
    QTest::newRow("umlauts and sharp s") << false << "\u00C4pfel Stra\u00DFe";
    QTest::newRow("into a masked field") << true << "Geheim1,";
}

void TestKeyboard::typesIntoField() {
    QFETCH(bool, password);
    QFETCH(QString, text);
    QLineEdit field;
    if (password) field.setEchoMode(QLineEdit::Password);
    field.setText(QStringLiteral(">"));
    typeTextInto(&field, text);
    QCOMPARE(field.text(), QStringLiteral(">") + text);
    typeTextInto(nullptr, text); // no target: nothing happens
}

void TestKeyboard::wipesPassword() {
    QLineEdit field;
    field.setEchoMode(QLineEdit::Password);
    typeTextInto(&field, QStringLiteral("geheim"));
    QString copy = field.text();
    const QString shared = copy; // shares the buffer
    wipeText(copy);
    QVERIFY(copy.isEmpty());
    QVERIFY(!shared.contains(QStringLiteral("geheim")));
    wipePasswordField(&field);
    QVERIFY(field.text().isEmpty());
    QString literal = QStringLiteral("literal");
    wipeText(literal); // read-only data is left alone, only the handle emptied
    QVERIFY(literal.isEmpty());
}

QTEST_MAIN(TestKeyboard)
#include "tst_keyboard.moc"

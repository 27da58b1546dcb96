/*
 * Checks the on-screen keyboards of the till from the single key up to the whole panel. Data
 * tables fix which text a key index gives with and without shift, for the POS keyboard and for the
 * two key blocks of the login. Further tests type into line edits, wipe typed passwords from
 * memory and compare a remembered secret. The last test plays short scripts of touches on a real
 * PosKeyboard and compares its fields afterwards; the scripts name keys by the index from the
 * first table, so a changed key order breaks both.
 */
#include "pos/keyboardkeys.h"
#include "pos/poskeyboard.h"
#include "pos/secrettext.h"
#include "pos/touchbutton.h"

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
    void remembersWithoutKeeping();
    void posKeyboard_data();
    void posKeyboard();
};

// The index runs along the rows of a German keyboard: digits from 0, sharp s at 10, the row of q
// from 11, the row of a from 22, the row of y from 33 and the signs from 40 to 43. The rows here
// pick the ends of these ranges and the keys where the layout is special.
void TestKeyboard::posKeys_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("plain");
    QTest::addColumn<QString>("shifted");
    QTest::newRow("1") << 0 << "1"
                       << "1"
                       << "1";
    // Zero follows nine, so index 9 is "0" and the digit n from 1 to 9 sits at n - 1.
    QTest::newRow("0") << 9 << "0"
                       << "0"
                       << "0";
    // Shift leaves sharp s as it is. Ordinary upper-casing would turn it into the two letters SS.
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
    // Shift gives comma and point their second signs, while minus and plus stay the same.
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
    // 43 is the last key. An index beyond it gives empty text for caption and typing alike, not a
    // failure.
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

// The login has two blocks of keys with an index of their own; letters chooses the block that a
// row is about.
void TestKeyboard::loginKeys_data() {
    QTest::addColumn<bool>("letters");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("plain");
    QTest::addColumn<QString>("shifted");
    QTest::newRow("digit 1") << false << 0 << "1"
                             << "1"
                             << "1";
    // In the digit block the signs take every fourth place, 3, 7, 11 and 15, so the digits do not
    // run on without gaps.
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
    // The captions here are capitals even while shift is up and the key types a small letter; the
    // POS keyboard shows small letters instead.
    QTest::newRow("Q") << true << 0 << "Q"
                       << "q"
                       << "Q";
    QTest::newRow("Z") << true << 5 << "Z"
                       << "z"
                       << "Z";
    // The umlauts do not have the places of the POS keyboard: U umlaut is 19 here and 21 there, so
    // an index must not be carried from one to the other.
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
    // The sign already in the field shows that typing adds to the text and does not replace it.
    field.setText(QStringLiteral(">"));
    typeTextInto(&field, text);
    // text() returns the real characters for a masked field too, so one comparison serves both
    // echo modes.
    QCOMPARE(field.text(), QStringLiteral(">") + text);
    typeTextInto(nullptr, text); // no target: nothing happens
}

void TestKeyboard::wipesPassword() {
    QLineEdit field;
    field.setEchoMode(QLineEdit::Password);
    typeTextInto(&field, QStringLiteral("geheim"));
    QString copy = field.text();
    // QString shares its buffer on copying. This second handle makes it possible to look at the
    // memory after the first one has been wiped.
    const QString shared = copy; // shares the buffer
    wipeText(copy);
    QVERIFY(copy.isEmpty());
    // Emptying copy alone would leave the password readable through shared. The characters
    // themselves must have been overwritten, without a private copy being made first.
    QVERIFY(!shared.contains(QStringLiteral("geheim")));
    wipePasswordField(&field);
    QVERIFY(field.text().isEmpty());
    QString literal = QStringLiteral("literal");
    wipeText(literal); // read-only data is left alone, only the handle emptied
    QVERIFY(literal.isEmpty());
}

void TestKeyboard::remembersWithoutKeeping() {
    RememberedSecret s;
    QVERIFY(s.isEmpty());
    // With nothing remembered there is no match at all, not even with empty text; otherwise an
    // empty entry would count as correct.
    QVERIFY(!s.matches(QString()));
    s.remember(QStringLiteral("Anna1"));
    QVERIFY(s.matches(QStringLiteral("Anna1")));
    QVERIFY(!s.matches(QStringLiteral("anna1"))); // the lock compares exactly
    QVERIFY(!s.matches(QString()));
    s.clear();
    // After clear the former secret no longer matches.
    QVERIFY(!s.matches(QStringLiteral("Anna1")));
    s.remember(QString()); // a login without password remembers nothing
    QVERIFY(s.isEmpty());
}

// Scripts of touches on the keyboard panel:
//   field:NAME  choose the target field (strFocusField)
//   key:I       character key I      shift  toggle the shift key
//   space mal geteilt clear back        the function keys
void TestKeyboard::posKeyboard_data() {
    QTest::addColumn<QString>("script");
    QTest::addColumn<QStringList>("expected"); // txtWare, txtMenge, txtPreis, txtFreeText

    // Key 22 is a and key 33 is y, and without a chosen field they land in txtWare.
    QTest::newRow("no field chosen types into the article name")
        << "key:22 key:33" << QStringList{"ay", "", "", ""};
    // Shift is a toggle: it holds for A and P, keys 22 and 20, and the second shift step releases
    // it before the last a.
    QTest::newRow("shift stays down for the next letter")
        << "field:txtWare shift key:22 key:20 shift key:22" << QStringList{"APa", "", "", ""};
    // Key numbers are one below their digit: key 1 types 2 and key 2 types 3, which gives 2+3*3.
    QTest::newRow("plus and times into the quantity")
        << "field:txtMenge key:1 key:43 key:2 mal key:2" << QStringList{"", "2+3*3", "", ""};
    // The keys type 3, comma, 5 and 0, and back takes the 0 away again: "3,50" becomes "3,5".
    QTest::newRow("price with comma, back removes the last character")
        << "field:txtPreis key:2 key:40 key:4 key:9 back" << QStringList{"", "", "3,5", ""};
    QTest::newRow("clear empties only the chosen field")
        << "field:txtWare key:11 field:txtMenge key:0 clear" << QStringList{"q", "", "", ""};
    // Space and the division key do write into the free text, so q, a blank and a slash remain
    // after clear and back.
    QTest::newRow("free text: clear and back change nothing")
        << "field:txtFreeText key:11 space geteilt clear back" << QStringList{"", "", "", "q /"};
    QTest::newRow("back on an empty field") << "field:txtPreis back" << QStringList{"", "", "", ""};
    QTest::newRow("unknown field name types into the article name")
        << "field:txtOther key:0" << QStringList{"1", "", "", ""};
}

void TestKeyboard::posKeyboard() {
    QFETCH(QString, script);
    QFETCH(QStringList, expected);
    QWidget window;
    auto* keyboard = new PosKeyboard(&window);
    auto* freeText = new QLineEdit(&window);
    // The free text field lies outside the keyboard and has to be handed over before a script can
    // choose it.
    keyboard->setFreeTextField(freeText);
    PosLayoutInput in;
    // The keys get their places from the computed screen layout. This must come before the first
    // click, which is aimed at the middle of a key.
    keyboard->applyLayout(computePosScreenLayout(in).keyboard, 18, 14);
    window.show();
    for (const QString& step : script.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        // Takes what follows the colon, a field name or a key number; for steps without a colon it
        // is empty and not used.
        const QString arg = step.section(QLatin1Char(':'), 1);
        if (step.startsWith(QLatin1String("field:")))
            keyboard->setFocusField(arg);
        else if (step.startsWith(QLatin1String("key:")))
            QTest::mouseClick(keyboard->key(arg.toInt()), Qt::LeftButton);
        else if (step == QLatin1String("shift"))
            keyboard->setShiftDown(!keyboard->shiftDown());
        else if (step == QLatin1String("space"))
            keyboard->pressSpace();
        else if (step == QLatin1String("mal"))
            keyboard->pressMal();
        else if (step == QLatin1String("geteilt"))
            keyboard->pressGeteilt();
        else if (step == QLatin1String("clear"))
            keyboard->pressClear();
        else if (step == QLatin1String("back"))
            keyboard->pressBack();
    }
    // The same order as in the expected lists: article name, quantity, price, free text. All four
    // are compared, so text that strays into a wrong field is noticed too.
    const QStringList actual{keyboard->txtWare()->text(), keyboard->txtMenge()->text(),
                             keyboard->txtPreis()->text(), freeText->text()};
    QCOMPARE(actual, expected);
}

QTEST_MAIN(TestKeyboard)
#include "tst_keyboard.moc"

/*
 * Pins the text scrambling and the stamps built on it to known values. Plain codes come first,
 * then round trips over many keys and lengths, then the stamps, which are unscrambled again with
 * the key of their kind so that the readable text inside can be compared.
 */
#include "core/scrambler.h"
#include "core/settings.h"
#include "testsupport.h"

#include <QRandomGenerator>
#include <QtTest>

class TestScrambler : public QObject {
    Q_OBJECT
private slots:
    void decimalCodes();
    void roundTripAnyTextAndKey();
    void scrambledDiffersFromPlainCodes();
    void journalStampValue();
    void stampsSeparateSameSecond();
    void keyFromSettings();
};

void TestScrambler::decimalCodes() {
    QCOMPARE(decimalCodeText("AB", kScramble), QString("065066"));
    QCOMPARE(decimalCodeText("065066", kUnscramble), QString("AB"));
    // The last group may be short: 065 gives A, the remaining 06 is read as the number 6.
    QCOMPARE(decimalCodeText("06506", kUnscramble), QString("A\x06"));
    // The euro sign has code 128 as in Windows-1252, not its Unicode value.
    QCOMPARE(decimalCodeText(QString::fromUtf8("€"), kScramble), QString("128"));
}

void TestScrambler::roundTripAnyTextAndKey() {
    TempProgramFolder folder;
    QRandomGenerator rng(4711);
    for (int len : {0, 1, 2, 3, 4, 5, 17, 300}) {
        for (int key : {0, 1, 23, 117, 255, 1000, -7}) {
            QString text;
            for (int i = 0; i < len; ++i) text += QChar(char16_t(rng.bounded(32, 256)));
            text.replace(QChar(0x7F), 'x');
            // 128 to 159 are replaced because the code page gives those numbers to other
            // characters, as 128 to the euro sign, so such a character might not come back.
            for (int i = 0; i < text.size(); ++i)
                if (text[i].unicode() >= 0x80 && text[i].unicode() < 0xA0) text[i] = 'y';
            const QString s = scrambleText(text, key, kScramble);
            QCOMPARE(s.size(), text.size() * 3);
            for (QChar c : s) QVERIFY(c.isDigit());
            QCOMPARE(scrambleText(s, key, kUnscramble), text);
        }
    }
}

void TestScrambler::scrambledDiffersFromPlainCodes() {
    TempProgramFolder folder;
    const QString pw = "geheim";
    QVERIFY(scrambleText(pw, 117, kScramble) != decimalCodeText(pw, kScramble));
    QVERIFY(scrambleText(pw, 117, kScramble) != scrambleText(pw, 118, kScramble));
    // One character is only turned into its digits.
    QCOMPARE(scrambleText("A", 117, kScramble), QString("065"));
}

void TestScrambler::journalStampValue() {
    TempProgramFolder folder;
    const QDateTime t(QDate(2026, 3, 5), QTime(9, 7, 1));
    // "05032026090701" read as a number loses the day's leading zero; + 16 characters.
    QCOMPARE(timeNumberPlus(t, QString("Programm beenden").size()), QString("5032026090717"));
    const QString stamp = journalStamp(t, "Programm beenden");
    QCOMPARE(scrambleText(stamp, scrambleKey(ScrambleKey::Journal), kUnscramble), QString("5032026090717"));
}

void TestScrambler::stampsSeparateSameSecond() {
    TempProgramFolder folder;
    const QDateTime t(QDate(2026, 12, 15), QTime(18, 0, 0));
    // Same second, lengths 3 and 4: the numbers end in 03 and 04.
    QVERIFY(journalStamp(t, "abc") != journalStamp(t, "abcd"));
    QCOMPARE(scrambleText(soldLineStamp("Pils", 3.5), scrambleKey(ScrambleKey::Bill), kUnscramble),
             QString("Pils3,50"));
    // The bill number is appended as text, not added: 15122026180000 followed by 00042 keeps its
    // zeros.
    QCOMPARE(scrambleText(billStamp(t, "00042"), scrambleKey(ScrambleKey::Bill), kUnscramble),
             QString("1512202618000000042"));
}

void TestScrambler::keyFromSettings() {
    TempProgramFolder folder;
    const int builtIn = scrambleKey(ScrambleKey::Bill);
    QVERIFY(writeSetting("SCHLUESSEL", "Bill", "5"));
    QCOMPARE(scrambleKey(ScrambleKey::Bill), 5);
    // An empty entry counts as no entry, so the key noted before the first write applies again.
    QVERIFY(writeSetting("SCHLUESSEL", "Bill", ""));
    QCOMPARE(scrambleKey(ScrambleKey::Bill), builtIn);
}

QTEST_GUILESS_MAIN(TestScrambler)
#include "tst_scrambler.moc"

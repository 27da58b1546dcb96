/*
 * Checks how a receipt line is laid out from a formula, a string of bracketed tokens read in
 * threes as field, width and suffix. lines() tests whole lines, columns() a single column and
 * tokens() the reading of one token, all without settings files; the last two tests read and write
 * settings in a temporary program folder. A field is recognised by its language word, so the words
 * have to match those in the formula. Expected texts are exact, blanks included.
 */
#include "core/defaults.h"
#include "core/programstate.h"
#include "core/settings.h"
#include "printing/bonformula.h"
#include "testsupport.h"

#include <QtTest>

namespace {
// The words the German language file gives the field texts.
BonFieldWords germanWords() {
    // value() returns an empty string for any code outside these six, so a lookup under a wrong
    // code shows up as a field that is not recognised.
    const QHash<QString, QString> texts = {{"0553", "PLU"},   {"0554", "Artikel"}, {"0555", "Preis"},
                                           {"0556", "MwSt."}, {"0557", "Menge"},   {"0558", "Summe"}};
    return BonFieldWords::fromLanguage([&](const QString& code) { return texts.value(code); });
}

// Fifteen tokens make five columns, the last one empty here. The article column prints one wider
// than its number, so a line has 3 + 24 + 7 + 7 = 41 characters.
const QString kOne = "(Menge)(3)(x)(Artikel)(23)()(Preis)(7)()(Summe)(7)()()()()";
// A two-line formula has 30 tokens, 15 for each printed line. The second half is empty here, so no
// second line appears.
const QString kMany = kOne + "()()()()()()()()()()()()()()()";

// PLU, seat, name, quantity, amount 5 (line value), tax, amount 7 (unit price)
BonLineRow row(const QString& plu, const QString& name, const QString& quantity, const QString& amount5,
               const QString& tax, const QString& amount7) {
    // The seat stays empty and the last five fields are fixed, as no row here varies them.
    return {plu, "", name, quantity, amount5, tax, amount7, "3", "0", "1", "0", "0"};
}
} // namespace

class TestBonFormula : public QObject {
    Q_OBJECT
private slots:
    void lines_data();
    void lines();
    void columns_data();
    void columns();
    void tokens_data();
    void tokens();
    void defaultFormulasFromSettings();
    void layoutProfiles();
};

// valid false stands for a line that formatBonLine() gives no result for; expected is then not
// compared. Amounts are printed with two decimals, so "24,5" in a row becomes "24,50".
void TestBonFormula::lines_data() {
    QTest::addColumn<QString>("one");
    QTest::addColumn<QString>("many");
    QTest::addColumn<BonLineRow>("line");
    QTest::addColumn<QString>("taxOverride");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("expected");

    QTest::newRow("one Pils") << kOne << kMany << row("12", "Pils", "1", "3,50", "7,7", "3,50") << "" << true
                              << " 1x Pils                      3,50   3,50";
    QTest::newRow("two use the two-line formula")
        << kOne << kMany << row("12", "Pils", "2", "7,00", "7,7", "3,50") << "" << true
        << " 2x Pils                      3,50   7,00";
    QTest::newRow("quantity 12") << kOne << kMany << row("12", "Pils", "12", "42,00", "7,7", "3,50") << ""
                                 << true << "12x Pils                      3,50  42,00";
    // "123x" is one character too wide for 3, so the suffix is lost and the digits stay.
    QTest::newRow("quantity cut from the right")
        << kOne << kMany << row("12", "Pils", "123", "430,50", "7,7", "3,50") << "" << true
        << "123 Pils                      3,50 430,50";
    QTest::newRow("long name cut") << kOne << kMany
                                   << row("7", "Schweinsbratwurst mit Rösti und Zwiebeln", "1", "24,5", "7,7",
                                          "24,5")
                                   << "" << true << " 1x Schweinsbratwurst mit R  24,50  24,50";
    // 1234,5 is formatted as "1.234,50", eight characters for a width of 7. The last one is
    // dropped, and with no blank left the two amounts touch.
    QTest::newRow("amount keeps its first characters")
        << kOne << kMany << row("9", "Magnum", "1", "1234,5", "7,7", "1234,5") << "" << true
        << " 1x Magnum                 1.234,51.234,5";
    // The name contains the words for price, sum and quantity. It must come out unchanged, which
    // would fail if field words were replaced in text that already holds the name. Its 23
    // characters also just fill the column.
    QTest::newRow("name holding field words")
        << kOne << kMany << row("5", "Preiselbeer-Summe Menge", "1", "4,2", "7,7", "4,2") << "" << true
        << " 1x Preiselbeer-Summe Menge   4,20   4,20";
    QTest::newRow("negative quantity of a storno")
        << kOne << kMany << row("12", "Pils", "-3", "-10,5", "7,7", "3,5") << "" << true
        << "-3x Pils                      3,50 -10,50";
    // The quantity prints as blank, not as "0", but the suffix is still set: two blanks and "x".
    QTest::newRow("empty quantity counts as 0")
        << kOne << kMany << row("KRT", "Rabatt 10%", "", "-2", "7,7", "-2") << "" << true
        << "  x Rabatt 10%               -2,00  -2,00";

    // Which formula: the one-line formula shows "St.", the two-line one "x" and a second line.
    const QString one = "(Menge)(6)( St.)(Artikel)(8)()()()()()()()()()()";
    const QString many = "(Menge)(3)(x)(Artikel)(8)()()()()()()()()()()"
                         "()(3)()(Preis)(8)(/St)()()()()()()()()()";
    const QString manyBlank = "(Menge)(3)(x)(Artikel)(8)()()()()()()()()()()()(4)()()()()()()()()()()()()()";
    QTest::newRow("1 one line") << one << many << row("1", "Cola", "1", "4,5", "7,7", "4,5") << "" << true
                                << "  1St. Cola    ";
    // Halves round to the even number: 1,5 and 2,5 both become 2 and take the two-line formula,
    // while 0,5 becomes 0 and takes the one-line formula. Rounding only chooses the formula; the
    // column still prints "1,5". In the second line three blanks from the empty field come before
    // " 4,50/St", which is 8 wide.
    QTest::newRow("1,5 rounds to 2") << one << many << row("1", "Cola", "1,5", "6,75", "7,7", "4,5") << ""
                                     << true << "1,5 Cola    \r\n    4,50/St";
    QTest::newRow("2,5 rounds to 2") << one << many << row("1", "Cola", "2,5", "11,25", "7,7", "4,5") << ""
                                     << true << "2,5 Cola    \r\n    4,50/St";
    QTest::newRow("0,5 rounds to 0") << one << many << row("1", "Cola", "0,5", "2,25", "7,7", "4,5") << ""
                                     << true << "0,5St. Cola    ";
    // The second line consists of four blanks only. They are added straight after the first line,
    // with no line break.
    QTest::newRow("blank second line joins without break")
        << one << manyBlank << row("1", "Cola", "3", "13,5", "7,7", "4,5") << "" << true
        << " 3x Cola        ";

    // Tax rate, PLU and fixed text columns.
    const QString taxOne = "(PLU)(5)()(MwSt.)(5)(%)(Stk)(4)()(Artikel)()()()()()";
    QTest::newRow("tax of the line") << taxOne << kMany << row("4711", "Cola", "1", "4,5", "7,7", "4,5") << ""
                                     << true << " 4711 7,7% Stk ";
    QTest::newRow("document tax override") << taxOne << kMany << row("4711", "Cola", "1", "4,5", "7,7", "4,5")
                                           << "2,5" << true << " 4711 2,5% Stk ";
    // The PLU "FREE" is not printed: its column stays blank at 5 wide. The zero rate is blank too,
    // but its "%" suffix remains, giving nine blanks before the sign.
    QTest::newRow("rate 0 prints empty")
        << taxOne << kMany << row("FREE", "Wasser", "1", "0", "0", "0") << "" << true << "         % Stk ";
    QTest::newRow("ingredient shows no marker")
        << taxOne << kMany << row("ZT", "Zwiebeln", "1", "0", "7,7", "0") << "" << true << "      7,7% Stk ";

    // Lines the document leaves out.
    QTest::newRow("too few tokens") << "(Menge)(3)(x)(Artikel)(23)()(Preis)(7)()(Summe)(7)()()" << kMany
                                    << row("1", "Cola", "1", "4,5", "7,7", "4,5") << "" << false << "";
    // The quantity is 2, so this row uses the two-line formula, which has only 15 of its 30
    // tokens.
    QTest::newRow("two-line formula too short")
        << kOne << kOne << row("1", "Cola", "2", "9", "7,7", "4,5") << "" << false << "";
    QTest::newRow("quantity not a number")
        << kOne << kMany << row("1", "Cola", "viel", "4,5", "7,7", "4,5") << "" << false << "";
    QTest::newRow("width not a number")
        << "(Menge)(drei)(x)(Artikel)(23)()(Preis)(7)()(Summe)(7)()()()()" << kMany
        << row("1", "Cola", "1", "4,5", "7,7", "4,5") << "" << false << "";
}

void TestBonFormula::lines() {
    QFETCH(QString, one);
    QFETCH(QString, many);
    QFETCH(BonLineRow, line);
    QFETCH(QString, taxOverride);
    QFETCH(bool, valid);
    QFETCH(QString, expected);
    const auto out = formatBonLine(line, taxOverride, {one, many}, germanWords());
    QCOMPARE(out.has_value(), valid);
    // QCOMPARE above has already left the function if out is empty while valid is true, so the
    // dereference has a value.
    if (valid) QCOMPARE(*out, expected);
}

void TestBonFormula::columns_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("width");
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QString>("quantity");
    QTest::addColumn<bool>("languageWords");
    QTest::addColumn<QString>("expected");
    QTest::newRow("12x") << "Menge"
                         << "3"
                         << "x"
                         << "12" << true << "12x";
    QTest::newRow("blank 1x") << "Menge"
                              << "3"
                              << "x"
                              << "1" << true << " 1x";
    QTest::newRow("blank suffix ignored") << "Menge"
                                          << "3"
                                          << "  "
                                          << "1" << true << "  1";
    QTest::newRow("empty width article") << "Artikel"
                                         << "0"
                                         << ""
                                         << "1" << true << " ";
    QTest::newRow("article left-aligned one wider") << "Artikel"
                                                    << "6"
                                                    << ""
                                                    << "1" << true << " Pils  ";
    // Without language words "Menge" is not known as a field. It is printed as fixed text, and
    // with its suffix "Mengex" fills the 6 characters exactly.
    QTest::newRow("no language words") << "Menge"
                                       << "6"
                                       << "x"
                                       << "1" << false << "Mengex";
}

void TestBonFormula::columns() {
    QFETCH(QString, field);
    QFETCH(QString, width);
    QFETCH(QString, suffix);
    QFETCH(QString, quantity);
    QFETCH(bool, languageWords);
    QFETCH(QString, expected);
    const BonFieldWords words = languageWords ? germanWords() : BonFieldWords();
    // The other values of the row are fixed. The result is compared as an optional, so a column
    // without a result fails instead of being dereferenced.
    const auto out =
        formatBonColumn(field, width, suffix, row("1", "Pils", quantity, "3,5", "7,7", "3,5"), "", words);
    QCOMPARE(out, std::optional<QString>(expected));
}

// A token arrives with its opening bracket but without the closing one. kind "int" turns an empty
// token into "0", which is why an empty width works; the empty kind trims a field name, and "text"
// may stay empty.
void TestBonFormula::tokens_data() {
    QTest::addColumn<QString>("token");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("expected");
    QTest::newRow("width") << "(23"
                           << "int"
                           << "23";
    QTest::newRow("empty width") << "("
                                 << "int"
                                 << "0";
    QTest::newRow("field with blanks") << "( Artikel "
                                       << ""
                                       << "Artikel";
    QTest::newRow("empty suffix") << "("
                                  << "text"
                                  << "";
}

void TestBonFormula::tokens() {
    QFETCH(QString, token);
    QFETCH(QString, kind);
    QFETCH(QString, expected);
    QCOMPARE(readFormulaToken(token, kind), expected);
}

// The shipped settings and language file print the default layout.
void TestBonFormula::defaultFormulasFromSettings() {
    TempProgramFolder folder(TempProgramFolder::CopyOfStaged);
    QVERIFY(ensureConfigFile());
    strLanguage = "german";
    const BonFormulas f = BonFormulas::fromSettings();
    QCOMPARE(f.one, kOne);
    QCOMPARE(f.many, kMany);
    const auto line =
        formatBonLine(row("12", "Pils", "2", "7,00", "7,7", "3,50"), "", f, BonFieldWords::fromLanguage());
    QCOMPARE(line, std::optional<QString>(" 2x Pils                      3,50   7,00"));
    // The defaults have been compared by now, so changing this key cannot disturb them. It shows
    // that fromSettings() with two names reads the keys it is given.
    setSetting("BON", "BBelegFormulaOne", "(Artikel)(5)()()()()()()()()()()()()()");
    QCOMPARE(BonFormulas::fromSettings("BBelegFormulaOne", "BBelegFormulaMany").one,
             QString("(Artikel)(5)()()()()()()()()()()()()()"));
}

// A missing entry reads as an empty string. Names are found without regard to case, but the file
// keeps the spelling used in writing, with CRLF line ends and an empty line closing the section.
void TestBonFormula::layoutProfiles() {
    TempProgramFolder folder;
    QCOMPARE(readBonSetting("Bon 3", "Onefield"), QString());
    QVERIFY(writeBonSetting("Bon 3", "Onefield", kOne));
    QVERIFY(writeBonSetting("Bon 3", "Manyfield", kMany));
    QCOMPARE(readBonSetting("bon 3", "ONEFIELD"), kOne);
    QCOMPARE(folder.readFile("data/bonsettings.ini"),
             ("[Bon 3]\r\nOnefield=" + kOne + "\r\nManyfield=" + kMany + "\r\n\r\n").toUtf8());
}

QTEST_GUILESS_MAIN(TestBonFormula)
#include "tst_bonformula.moc"

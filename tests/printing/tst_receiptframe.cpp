/*
 * Checks the parts that frame a receipt: total and tip lines, the VAT split and its table rows,
 * the matching of tax rate texts, and the header, footer and drawer bytes. The first groups call
 * plain functions and compare text. The last two build a ReceiptFrame from a test slot and the
 * loaded layout, run one block and compare the raw printer commands in its document. Those tests
 * set up a temporary program folder with its settings and files before building the frame.
 */
#include "core/convert.h"
#include "core/numbertext.h"
#include "core/settings.h"
#include "printing/receiptframe.h"
#include "testsupport.h"

#include <QtTest>

using namespace Qt::StringLiterals;

class TestReceiptFrame : public QObject {
    Q_OBJECT
private slots:
    void totalLine_data();
    void totalLine();
    void rightAmountLine_data();
    void rightAmountLine();
    void vat_data();
    void vat();
    void vatRows_data();
    void vatRows();
    void rateTexts_data();
    void rateTexts();
    void headerAndFooter_data();
    void headerAndFooter();
    void drawerStep_data();
    void drawerStep();
};

void TestReceiptFrame::totalLine_data() {
    QTest::addColumn<QString>("label");
    QTest::addColumn<double>("amount");
    QTest::addColumn<int>("k");
    QTest::addColumn<QString>("line");
    // " Total CHF:" has 11 characters: 11 - 5 - 4 = 2 blanks.
    QTest::newRow("bill total") << "Total" << 12.5 << 4 << " Total CHF:  12,50";
    // A smaller k widens the gap: 11 - 5 - 2 = 4 blanks.
    QTest::newRow("k 2") << "Total" << 12.5 << 2 << " Total CHF:    12,50";
    // "123.456,00" has 10 characters, and 11 - 10 - 4 is below zero, so the gap falls back to its
    // minimum of one blank.
    QTest::newRow("no room left: one blank") << "Total" << 123456.0 << 4 << " Total CHF: 123.456,00";
    // The minus sign counts as part of the amount: 11 - 6 - 2 = 3 blanks.
    QTest::newRow("negative") << "Summe" << -21.5 << 2 << " Summe CHF:   -21,50";
}

void TestReceiptFrame::totalLine() {
    QFETCH(QString, label);
    QFETCH(double, amount);
    QFETCH(int, k);
    QFETCH(QString, line);
    QCOMPARE(receiptTotalLine(label, "CHF", amount, k), line);
}

void TestReceiptFrame::rightAmountLine_data() {
    QTest::addColumn<double>("amount");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("length");
    // The line ends 4 columns before the given width, whatever the amount's length: at width 42, "
    // Trinkgeld CHF:" takes 15 columns and "2,00" takes 4, which leaves 38 - 15 - 4 = 19 blanks.
    QTest::newRow("small tip ends at column 38") << 2.0 << 42 << 38;
    QTest::newRow("large tip ends at column 38") << 1234.5 << 42 << 38;
    QTest::newRow("wider layout") << 2.0 << 48 << 44;
    // Ending at column 16 would leave no room, so one blank is kept: 15 + 1 + 4 = 20. That this
    // equals the width is a coincidence of the numbers.
    QTest::newRow("too narrow: one blank") << 2.0 << 20 << 20;
}

void TestReceiptFrame::rightAmountLine() {
    QFETCH(double, amount);
    QFETCH(int, width);
    QFETCH(int, length);
    // The label brings its own blanks here, whereas receiptTotalLine() is given a bare word and
    // adds them itself.
    const QString line = receiptRightAmountLine(" Trinkgeld ", "CHF", amount, width);
    QVERIFY(line.startsWith(" Trinkgeld CHF: "));
    QVERIFY(line.endsWith(" " + formatAmount(amount)));
    QCOMPARE(line.size(), length);
}

void TestReceiptFrame::vat_data() {
    QTest::addColumn<double>("gross");
    QTest::addColumn<double>("rate");
    QTest::addColumn<QString>("net");
    QTest::addColumn<QString>("vat");
    // The rate is contained in the gross amount: 100 / 1.077 = 92.85, and the VAT is the remaining
    // 7.15.
    QTest::newRow("100 at 7.7") << 100.0 << 7.7 << "92,85"
                                << "7,15";
    // 1.40625 / 1.25 is exactly 1.125. Shown as an amount it becomes 1,13, but the VAT is taken
    // from the half-to-even value 1.12: 1.40625 - 1.12 = 0.28625, shown as 0,29. Using 1.13 would
    // give 0,28. Net and VAT as printed may therefore differ from the gross by a cent.
    QTest::newRow("net rounded half to even for the VAT") << 1.40625 << 25.0 << "1,13"
                                                          << "0,29";
    // Negative amounts keep their sign in both parts: -21.5 / 1.025 is shown as -20,98, and -0,52
    // remains.
    QTest::newRow("storno amounts") << -21.5 << 2.5 << "-20,98"
                                    << "-0,52";
    QTest::newRow("rate 0") << 10.0 << 0.0 << "10,00"
                            << "0,00";
}

void TestReceiptFrame::vat() {
    QFETCH(double, gross);
    QFETCH(double, rate);
    QFETCH(QString, net);
    QFETCH(QString, vat);
    const VatSplit v = vatSplit(gross, rate);
    QCOMPARE(formatAmount(v.net), net);
    QCOMPARE(formatAmount(v.vat), vat);
}

void TestReceiptFrame::vatRows_data() {
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("rate");
    QTest::addColumn<double>("gross");
    QTest::addColumn<QString>("billRow");
    QTest::addColumn<QString>("stornoRow");
    // Both rows pad the rate to 5 characters. The bill row then has columns of 10, 9 and 8
    // characters with bars between them, the storno row three columns of 8 without bars.
    QTest::newRow("7.7") << "A"
                         << "7,7" << 100.0 << "A=  7,7% |    100,00|    92,85|    7,15"
                         << "A=  7,7%  100,00   92,85    7,15";
    // An empty label leaves the equals sign in place, so the row begins with it and is one
    // character shorter.
    QTest::newRow("no label") << ""
                              << "2,5" << 8.5 << "=  2,5% |      8,50|     8,29|    0,21"
                              << "=  2,5%    8,50    8,29    0,21";
    // A value wider than its column keeps its sign and digits.
    QTest::newRow("wide storno amount") << "A"
                                        << "7,7" << -1234.56 << "A=  7,7% | -1.234,56|-1.146,30|  -88,26"
                                        << "A=  7,7%-1.234,56-1.146,30  -88,26";
}

void TestReceiptFrame::vatRows() {
    QFETCH(QString, label);
    QFETCH(QString, rate);
    QFETCH(double, gross);
    QFETCH(QString, billRow);
    QFETCH(QString, stornoRow);
    // Gross is the sole amount given; net and VAT in the rows are worked out from it and the rate
    // text, which has a decimal comma.
    TaxRateSum s;
    s.label = label;
    s.rate = rate;
    s.gross = gross;
    QCOMPARE(billVatRow(s), billRow);
    QCOMPARE(stornoVatRow(s), stornoRow);
}

void TestReceiptFrame::rateTexts_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("lineRate");
    QTest::addColumn<bool>("matches");
    QTest::newRow("decimal comma") << 7.7 << "7,7"
                                   << "7,7" << true;
    // Comma and point count as the same decimal sign when rates are matched.
    QTest::newRow("line written with a point") << 7.7 << "7,7"
                                               << "7.7" << true;
    QTest::newRow("whole rate") << 19.0 << "19"
                                << "19" << true;
    QTest::newRow("other rate") << 2.5 << "2,5"
                                << "7,7" << false;
    // A line without a rate is not treated as rate 0, although an empty text could easily be read
    // as the number zero.
    QTest::newRow("empty line rate") << 0.0 << "0"
                                     << "" << false;
}

void TestReceiptFrame::rateTexts() {
    QFETCH(double, value);
    QFETCH(QString, text);
    QFETCH(QString, lineRate);
    QFETCH(bool, matches);
    QCOMPARE(plainNumberText(value), text);
    QCOMPARE(rateTextsMatch(text, lineRate), matches);
    // The matching decides where money goes: the one entry starts at 0 and must take the 5.0 if
    // the line's rate matches, and stay at 0 otherwise.
    QList<TaxRateSum> sums{TaxRateSum{1, text, "A", 0}};
    addToTaxRateSums(sums, lineRate, 5.0);
    QCOMPARE(sums[0].gross, matches ? 5.0 : 0.0);
}

namespace {
// Printer codes are written as decimal byte values in brackets: "(27)(64)" is sent as ESC @. The
// fonts hold just the value that follows ESC !, so "(16)" becomes ESC ! 0x10. Logo number "0"
// prints no logo.
PrinterSlotSettings testSlot() {
    PrinterSlotSettings s;
    s.slot = 1;
    s.printerName = "file:bon.bin";
    s.init = "(27)(64)";
    s.cutter = "(29)(86)(66)(0)";
    s.drawerCode = "(27)(112)(0)(60)(120)";
    s.font = "(0)";
    s.titleFont = "(16)";
    s.lineFeed = "(10)";
    s.paper = "76";
    s.logoTop = "0";
    s.logoBottom = "0";
    return s;
}
} // namespace

// The header block's bytes for the alignment setting, and the texts of the
// header and footer files: leading blanks of the header and trailing blanks
// of the footer go, CR LF inside them stay, a missing file prints nothing.
void TestReceiptFrame::headerAndFooter_data() {
    QTest::addColumn<QString>("position");
    QTest::addColumn<QByteArray>("headerFile");
    QTest::addColumn<QByteArray>("expectedHeader");
    QTest::addColumn<QByteArray>("footerFile");
    QTest::addColumn<QByteArray>("expectedFooter");
    // ESC stands apart from the commands because a letter such as the "a" after \x1b would be read
    // as another hex digit. The _ba literals carry their length, so zero bytes inside them
    // survive.
    const QByteArray esc = "\x1b";
    // The setting's numbers are not the printer's: 0, 1 and 2 mean left, right and centre, but are
    // sent as ESC a 0, 2 and 1. The ü leaves as 0x81, the 129 found at its place in the character
    // table set by the test.
    QTest::newRow("left") << "0" << QByteArray("  Zum Muster\r\nZürich")
                          << esc + "a\x00"_ba + esc + "!\x21"_ba + "Zum Muster\r\nZ\x81rich\n"
                          << QByteArray("Danke  ") << esc + "a\x00"_ba + esc + "!\x08"_ba + "Danke\n";
    // An empty footer file still prints its line end; the missing one in the next row prints no
    // text at all, though alignment and font are sent in both cases.
    QTest::newRow("right") << "1" << QByteArray("Kopf") << esc + "a\x02"_ba + esc + "!\x21"_ba + "Kopf\n"
                           << QByteArray() << esc + "a\x02"_ba + esc + "!\x08"_ba + "\n";
    QTest::newRow("centre") << "2" << QByteArray("Kopf") << esc + "a\x01"_ba + esc + "!\x21"_ba + "Kopf\n"
                            << QByteArray("<missing>") << esc + "a\x01"_ba + esc + "!\x08"_ba;
    // A position that is no number sends no alignment command; the rest of the block is unchanged.
    QTest::newRow("position no number") << "x" << QByteArray("Kopf") << esc + "!\x21"_ba + "Kopf\n"
                                        << QByteArray("Fuss") << esc + "!\x08"_ba + "Fuss\n";
}

void TestReceiptFrame::headerAndFooter() {
    QFETCH(QString, position);
    QFETCH(QByteArray, headerFile);
    QFETCH(QByteArray, expectedHeader);
    QFETCH(QByteArray, footerFile);
    QFETCH(QByteArray, expectedFooter);
    TempProgramFolder folder;
    folder.writeFile("data/bon_header.ini", headerFile);
    if (footerFile != "<missing>") folder.writeFile("data/bon_footer.ini", footerFile);
    setSetting("BON", "Sondernzeichen", "Ä|ä|Ö|ö|Ü|ü|ß|€");
    setSetting("BON", "SZCharcode", "142|132|153|148|154|129|225|238");
    setSetting("BON", "BonHeaderPosition", position);
    setSetting("BON", "BonFooterPosition", position);

    ReceiptFrame f(testSlot(), loadReceiptLayout(1));
    f.headerBlock("Rechnung 00001");
    // After the header text, font and alignment go back to 0 before the title, so a centred or
    // right-aligned header does not shift the document number.
    QCOMPARE(f.doc().data(), QByteArray("\x1b@\x1b=\x01", 5) + expectedHeader +
                                 "\x1b!\x00\x1b"
                                 "a\x00\x1b!\x10Rechnung 00001\n\x1b!\x00"_ba);

    // A fresh frame gives the footer's bytes alone. They start with a line feed command and not
    // with the init codes, so those come from headerBlock() and not from the constructor.
    ReceiptFrame g(testSlot(), loadReceiptLayout(1));
    g.footerBlock(true, false);
    QCOMPARE(g.doc().data(), "\x1b"
                             "d\x01"_ba +
                                 expectedFooter +
                                 "\x1b!\x00\x1b"
                                 "d\x01\x1dVB\x00"_ba);
}

// The drawer step: flag "1" puts the slot's drawer code after the cutter in the
// same job, only when the document asks for the drawer.
void TestReceiptFrame::drawerStep_data() {
    QTest::addColumn<QString>("flag");
    QTest::addColumn<bool>("openDrawer");
    QTest::addColumn<bool>("kick");
    // The kick needs both the flag "1" and a document that asks for the drawer; the other rows
    // take away one of the two.
    QTest::newRow("flag 1, drawer asked") << "1" << true << true;
    QTest::newRow("flag 1, copy without drawer") << "1" << false << false;
    QTest::newRow("no drawer at this printer") << "" << true << false;
    QTest::newRow("drawer on its own port") << "2" << true << false;
}

void TestReceiptFrame::drawerStep() {
    QFETCH(QString, flag);
    QFETCH(bool, openDrawer);
    QFETCH(bool, kick);
    TempProgramFolder folder;
    PrinterSlotSettings slot = testSlot();
    slot.drawerFlag = flag;
    // testSlot() has no bottom logo. Here logo 3 with mode 1 is expected as FS p 3 1, ahead of the
    // final feed and the cut.
    slot.logoBottom = "3";
    slot.logoBottomMode = "1";
    ReceiptFrame f(slot, loadReceiptLayout(1));
    f.footerBlock(true, openDrawer);
    const QByteArray tail = "\x1cp\x03\x01\x1b"
                            "d\x01\x1dVB\x00"_ba;
    // Comparing the end of the data also proves the negative cases: without a kick nothing may
    // follow the cutter code. The drawer code's 60 and 120 appear here as the characters < and x.
    QVERIFY(f.doc().data().endsWith(kick ? tail + "\x1bp\x00<x"_ba : tail));
}

QTEST_MAIN(TestReceiptFrame)
#include "tst_receiptframe.moc"

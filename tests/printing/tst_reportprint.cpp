/*
 * Compares report rows as text and whole receipts byte for byte. The row tests call the formatters
 * directly; the document tests first create the configuration in a temporary program folder, then
 * change settings and write header and template files, and then build the bytes. The two template
 * receipts are also printed to a file target, whose content must equal the bytes built before.
 * Both end by changing the routing setting, which must turn the next print into NotConfigured.
 */
#include "core/defaults.h"
#include "core/settings.h"
#include "printing/reportlists.h"
#include "printing/templatereceipts.h"
#include "testsupport.h"

#include <QtTest>

// Report lists and the cash receipt on the receipt printer: the row layouts
// and the bytes of whole documents.

namespace {

// Cell 0 comes first: layout lists skip it, so their callers pass an empty text there and start
// the visible content at the second cell.
ReportRow row(const QString& c0, const QString& c1, const QString& c2 = QString()) {
    return ReportRow{c0, c1, c2};
}

// A slot with few codes, so that the expected bytes stay short: the cutter is sent as 1D 56 00 and
// the list font as ESC ! 1. The drawer code and flag are left at their defaults.
PrinterSlotSettings plainSlot() {
    PrinterSlotSettings s;
    s.slot = 1;
    s.printerName = "file:out.bin";
    s.init = "(27)(64)";
    s.cutter = "(29)(86)(0)";
    s.font = "(1)";
    s.titleFont = "(16)";
    s.logoTop = "0";
    s.logoTopMode = "0";
    return s;
}

} // namespace

class tst_reportprint : public QObject {
    Q_OBJECT
private slots:
    void layoutRows_data();
    void layoutRows();
    void bonRows_data();
    void bonRows();
    void layoutDocument_data();
    void layoutDocument();
    void cashReceiptTemplate_data();
    void cashReceiptTemplate();
    void cashReceiptBytes();
    void closingTemplateBytes();
};

void tst_reportprint::layoutRows_data() {
    QTest::addColumn<QString>("layout");
    QTest::addColumn<QStringList>("cells");
    QTest::addColumn<QString>("printed");
    // A layout is a list of widths with an alignment letter, separated by bars. Its first column
    // takes cell 1, not cell 0. Here 5 + 23 blanks fill 28 columns and 6 blanks + 8 fill 14, 42 in
    // all.
    QTest::newRow("5-char text and 8-char amount: 42 characters")
        << "28l|14r" << QStringList{"", "Brot:", "12,50 Fr"}
        << "Brot:" + QString(23, ' ') + QString(6, ' ') + "12,50 Fr";
    // Text that is too long loses its end even in a right-aligned column: "123456" in 4 columns
    // prints 1234, not 3456.
    QTest::newRow("a cell as long as its width is whole, one longer loses its end")
        << "5l|4r" << QStringList{"x", "12345", "123456"} << "123451234";
    QTest::newRow("first column never printed; sub-items beyond the layout dropped")
        << "3l" << QStringList{"zero", "ab", "dropped"} << "ab ";
    // The comparison is case-sensitive, so a capital L aligns right as well.
    QTest::newRow("any letter but l aligns right") << "4x|4L" << QStringList{"", "a", "b"} << "   a   b";
    QTest::newRow("three columns of the category settlement")
        << "3l|24l|12r" << QStringList{"", "1", "Vorspeisen", "8,50"}
        << "1  Vorspeisen" + QString(14, ' ') + "        8,50";
    // The unreadable column still uses up its cell: "abc" is dropped and "1" goes to the second
    // column, not the first.
    QTest::newRow("a width that is no number writes nothing")
        << "xl|3r" << QStringList{"", "abc", "1"} << "  1";
}

void tst_reportprint::layoutRows() {
    QFETCH(QString, layout);
    QFETCH(QStringList, cells);
    QFETCH(QString, printed);
    QCOMPARE(layoutRowText(cells, parseReportLayout(layout)), printed);
}

void tst_reportprint::bonRows_data() {
    QTest::addColumn<QStringList>("cells");
    QTest::addColumn<QString>("printed");
    // Unlike the layout rows, these print cell 0. The fixed widths are 28 and then 13 for each
    // further cell: 12 blanks + "3", 8 blanks + "12,50".
    QTest::newRow("first column padded to 28, amounts right in 13")
        << QStringList{"Speisen", "3", "12,50"}
        << "Speisen" + QString(21, ' ') + QString(12, ' ') + "3" + QString(8, ' ') + "12,50";
    QTest::newRow("first column of exactly 28 written whole")
        << QStringList{QString(28, 'a')} << QString(28, 'a');
    // The first column is cut but amounts are not: the 20-digit cell in the next row runs past its
    // 13 columns, because a shortened amount would be a wrong one.
    QTest::newRow("longer first column cut to 28") << QStringList{QString(30, 'b')} << QString(28, 'b');
    // An empty cell is left out together with its 13 columns, so the amount moves directly behind
    // the 28 of the first column.
    QTest::newRow("empty sub-item leaves no gap; 20-char amount whole")
        << QStringList{"x", "", QString(20, '9')} << "x" + QString(27, ' ') + QString(20, '9');
}

void tst_reportprint::bonRows() {
    QFETCH(QStringList, cells);
    QFETCH(QString, printed);
    QCOMPARE(bonRowText(cells), printed);
}

void tst_reportprint::layoutDocument_data() {
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("headerPosition");
    QTest::addColumn<QString>("logo");
    QTest::addColumn<int>("withLogo");
    QTest::addColumn<QByteArray>("expected");
    // Explicit lengths throughout, since many commands end in a zero byte that would cut off a
    // plain C string. The literals are split after \x1b where a or d follows, as both are hex
    // digits.
    const QByteArray init("\x1b\x40\x1b=\x01", 5);
    const QByteArray header = QByteArray("\x1b!\x21", 3) + "Firma \x84\n" +
                              QByteArray("\x1b!\x00\x1b"
                                         "d\x01",
                                         6);
    // The list itself: left-aligned in the slot's font, two rows, then font reset, feed and cut.
    // "Grün" and "1,00" fill 6 columns each, which puts 2 + 2 blanks between them. The row of
    // empty cells still prints its 12 blanks.
    const QByteArray body = QByteArray("\x1b"
                                       "a\x00\x1b!\x01",
                                       6) +
                            "Gr\x81n    1,00\n" + "            \n" +
                            QByteArray("\x1b!\x00\x1b"
                                       "d\x01\x1dV\x00",
                                       9);
    QTest::newRow("no title, centred header, logo off") << ""
                                                        << "2"
                                                        << "0" << 1
                                                        << init +
                                                               QByteArray("\x1b"
                                                                          "a\x01",
                                                                          3) +
                                                               header + body;
    // The logo command comes before the alignment. A title adds a block of its own, left-aligned
    // in the title font and followed by a reset and a feed; with an empty title the whole block is
    // missing.
    QTest::newRow("title, header right, logo 3") << "Tagesbericht"
                                                 << "1"
                                                 << "3" << 1
                                                 << init +
                                                        QByteArray("\x1cp\x03\x00\x1b"
                                                                   "a\x02",
                                                                   7) +
                                                        header +
                                                        QByteArray("\x1b"
                                                                   "a\x00\x1b!\x10",
                                                                   6) +
                                                        "Tagesbericht\n" +
                                                        QByteArray("\x1b!\x00\x1b"
                                                                   "d\x01",
                                                                   6) +
                                                        body;
    // The slot's logo number and the caller's flag must both allow the logo: the first row has
    // number 0 with the flag set, this one number 3 without it.
    QTest::newRow("logo not allowed by the caller") << ""
                                                    << "0"
                                                    << "3" << 0
                                                    << init +
                                                           QByteArray("\x1b"
                                                                      "a\x00",
                                                                      3) +
                                                           header + body;
}

void tst_reportprint::layoutDocument() {
    QFETCH(QString, title);
    QFETCH(QString, headerPosition);
    QFETCH(QString, logo);
    QFETCH(int, withLogo);
    QFETCH(QByteArray, expected);
    TempProgramFolder folder;
    QVERIFY(ensureConfigFile());
    // The header font is a decimal number in the settings: 33 is sent as 0x21.
    setSetting("BON", "BonHeaderPosition", headerPosition);
    setSetting("BON", "BonHeaderFont", "33");
    // The file holds UTF-8, and its ä must arrive as the single byte 0x84. The leading blanks are
    // dropped.
    folder.writeFile("data/allbeleg_header.ini", "  Firma \xc3\xa4");
    PrinterSlotSettings slot = plainSlot();
    slot.logoTop = logo;
    // Umlauts of cells arrive as the bytes of the special-character table.
    const ReportRows rows{row("", "Grün", "1,00"), row("", "", "")};
    const QByteArray bytes = listViewBonLayoutBytes(title, rows, slot, "6l|6r", withLogo);
    // Compared as hex text, so that a mismatch among control bytes can be read in the test output.
    QCOMPARE(bytes.toHex(' '), expected.toHex(' '));
}

void tst_reportprint::cashReceiptTemplate_data() {
    QTest::addColumn<int>("withdrawal");
    QTest::addColumn<QString>("templ");
    QTest::addColumn<QString>("filled");
    // The amount is stored as a positive number; the withdrawal flag gives it the minus sign on
    // paper.
    QTest::newRow("withdrawal of 50 shows -50,00") << 1 << "[EinAusSum] [Waerung]"
                                                   << "-50,00 CHF";
    QTest::newRow("deposit of 50") << 0 << "[EinAusSum]"
                                   << "50,00";
    // All occurrences of a placeholder are replaced, but names are case-sensitive, so the
    // lower-case one stays as text.
    QTest::newRow("a placeholder twice, one in lower case") << 0 << "[BelegNr]/[BelegNr]/[belegnr]"
                                                            << "00042/00042/[belegnr]";
    // The subject is filled in before the date, so a placeholder inside the subject is replaced
    // too. Changing the order of the replacements would print [Datum] literally.
    QTest::newRow("subject holding [Datum] shows the date") << 1 << "[EinAusBetreff] [Zeit]"
                                                            << "Kasse 02.03.2026 14:05:09";
    // The rate prints as 8, without decimals; the percent sign comes from the template.
    QTest::newRow("name and rate") << 0 << "[PersonalName] [EinAusMwst]%"
                                   << "Administrator 8%";
}

void tst_reportprint::cashReceiptTemplate() {
    QFETCH(int, withdrawal);
    QFETCH(QString, templ);
    QFETCH(QString, filled);
    EinAusBonValues v;
    v.belegNr = "00042";
    v.withdrawal = withdrawal;
    v.amount = 50;
    v.taxRate = 8;
    v.subject = "Kasse [Datum]";
    v.at = QDateTime(QDate(2026, 3, 2), QTime(14, 5, 9));
    QCOMPARE(fillEinAusTemplate(templ, v, "Administrator", "CHF"), filled);
}

void tst_reportprint::cashReceiptBytes() {
    TempProgramFolder folder;
    QVERIFY(ensureConfigFile());
    // Routing value 1 leads to the slot described by BonPrinter and the BP keys.
    setSetting("DRUCKER", "RechnungPrint", "1");
    setSetting("DRUCKER", "BonPrinter", "file:receipt.bin");
    setSetting("DRUCKER", "BPInitializes", "(27)(64)");
    setSetting("DRUCKER", "BPCutter", "(29)(86)(0)");
    setSetting("DRUCKER", "BPLogoVorne", "0");
    setSetting("DRUCKER", "BPCashDraw", "(27)(112)(0)(60)(120)");
    setSetting("GLOBAL", "Currency", "EUR");
    folder.writeFile("data/allbeleg_header.ini", "Firma");
    // The leading blank is there to be dropped: the expected text starts directly with "Entnahme".
    folder.writeFile("data/beleg4.ini", " Entnahme [EinAusSum] [Waerung]");
    EinAusBonValues v;
    v.belegNr = "7";
    v.withdrawal = 1;
    v.amount = 12.5;
    // Header and template text follow each other in one font and alignment, with no reset in
    // between, unlike in the closing receipt below.
    const QByteArray expected = QByteArray("\x1b\x40\x1b=\x01\x1b"
                                           "a\x00\x1b!\x08",
                                           11) +
                                "Firma\n" + "Entnahme -12,50 EUR\n" +
                                QByteArray("\x1b!\x00\x1b"
                                           "d\x01\x1dV\x00",
                                           9);
    // No drawer kick, whatever the slot's drawer flag.
    setSetting("DRUCKER", "CashDrawPort", "1");
    QCOMPARE(einAusBonBytes(v).toHex(' '), expected.toHex(' '));
    // Printing must send just what einAusBonBytes() built; the relative name puts the file in the
    // temporary program folder.
    QVERIFY(printEinAusBon(v).ok());
    QCOMPARE(folder.readFile("receipt.bin"), expected);
    // A routing key that names no receipt slot prints nothing.
    setSetting("DRUCKER", "RechnungPrint", "7");
    QCOMPARE(printEinAusBon(v).status, PrintResult::NotConfigured);
}

void tst_reportprint::closingTemplateBytes() {
    TempProgramFolder folder;
    QVERIFY(ensureConfigFile());
    // Routing value 2 leads to the slot described by KuechenPrinter and the KP keys.
    setSetting("DRUCKER", "BerichtPrint", "2");
    setSetting("DRUCKER", "KuechenPrinter", "file:report.bin");
    setSetting("DRUCKER", "KPInitializes", "(27)(64)");
    setSetting("DRUCKER", "KPCutter", "(29)(86)(0)");
    setSetting("DRUCKER", "KPLogoVorne", "0");
    setSetting("BON", "BonHeaderFont", "33");
    setSetting("BON", "BonHeaderPosition", "2");
    // Two different currencies show which one is used: the closing receipt takes smCurrency, so
    // EUR is expected and CHF must not appear. The cash receipt above reads Currency.
    setSetting("GLOBAL", "smCurrency", "EUR");
    setSetting("GLOBAL", "Currency", "CHF");
    // The template's path comes from the settings, and its backslash must resolve like a slash.
    setSetting("GLOBAL", "ZabschlagFile", "data\\beleg1.ini");
    folder.writeFile("data/allbeleg_header.ini", "  Firma");
    // Every placeholder once, one twice, one in lower case (left as it is).
    folder.writeFile("data/beleg1.ini",
                     "Z [BonNummer] [Datumvon]-[Datumbis]\n[TotalSum] [Waerung] netto [TotalNettoSum] "
                     "MwSt [TotalMwSt]\nStorno [StornoWaren] [StornoSum] [StornoMwSt]\nEin [MengeEingabe] "
                     "[SummeEingabe] Aus [MengeAusgabe] [SummeAusgabe] Rabatt [SumKundenRabatt]\nBar "
                     "[TotalSumBar] [TotalMwStBar] EC [TotalSumEC] [TotalMwStEC] Kasse [BarKasse]\n"
                     "[MengeRechnung]/[MengeWare] [WG-Abrechnung][MwStAbrechnung][UmsatzAbrechnung] [totalsum] "
                     "[BonNummer] [Datum] [Zeit]");
    ZAbschlagVorlageValues v;
    v.nr = "40000";
    v.mengeRechnung = 12;
    v.mengeWare = 30;
    v.totalSum = 1234.5;
    // The net total is not passed in but worked out: 1234.50 - 100.25 = 1134.25.
    v.totalMwSt = 100.25;
    // The start of the period is a finished text and is printed as it is, while the end is a date
    // that gets formatted.
    v.datumVon = "01.03.2026 06:00:00";
    v.datumBis = QDateTime(QDate(2026, 3, 2), QTime(2, 15, 0));
    v.wgAbrechnung = "WG";
    v.mwstAbrechnung = "MW";
    v.umsatzAbrechnung = "UM";
    v.stornoWaren = 2;
    // Storno, payout and discount amounts are passed in as negative numbers but print without
    // their sign, since the words beside them already tell the direction: -20 becomes 20,00.
    v.stornoSum = -20;
    v.stornoMwSt = -1.6;
    v.mengeEingabe = 1;
    v.summeEingabe = 50;
    v.mengeAusgabe = 1;
    // The sign does matter for the cash balance in [BarKasse]: 1000 + 50 - 30 = 1020. Dropping it
    // too early would give 1080.
    v.summeAusgabe = -30;
    v.totalSumBar = 1000;
    v.totalMwStBar = 80;
    v.totalSumEC = 234.5;
    v.totalMwStEC = 20.25;
    v.kundenRabatt = -5;
    // Differs from the end of the period by a minute, so the receipt's own date and time cannot be
    // mixed up with [Datumbis].
    v.at = QDateTime(QDate(2026, 3, 2), QTime(2, 16, 7));
    // The header is centred in font 0x21; both are reset before the template text, which runs
    // left-aligned in font 8.
    const QByteArray expected =
        QByteArray("\x1b\x40\x1b=\x01\x1b"
                   "a\x01\x1b!\x21",
                   11) +
        "Firma\n" +
        QByteArray("\x1b!\x00\x1b"
                   "a\x00\x1b!\x08",
                   9) +
        "Z 40000 01.03.2026 06:00:00-02.03.2026 02:15:00\n1.234,50 EUR netto 1.134,25 MwSt 100,25\n"
        "Storno 2 20,00 1,60\nEin 1 50,00 Aus 1 30,00 Rabatt 5,00\nBar 1.000,00 80,00 EC 234,50 20,25 "
        "Kasse 1.020,00\n12/30 WGMWUM [totalsum] 40000 02.03.2026 02:16:07\n" +
        QByteArray("\x1b!\x00\x1b"
                   "d\x01\x1dV\x00",
                   9);
    QCOMPARE(zAbschlagVorlageBytes(v).toHex(' '), expected.toHex(' '));
    // The values are unchanged since the comparison above, so the file must hold the same bytes,
    // with nothing added by the printing step.
    QVERIFY(printZAbschlagVorlage(v).ok());
    QCOMPARE(folder.readFile("report.bin"), expected);
    // No report printer: nothing printed.
    setSetting("DRUCKER", "BerichtPrint", "0");
    QCOMPARE(printZAbschlagVorlage(v).status, PrintResult::NotConfigured);
}

QTEST_MAIN(tst_reportprint)
#include "tst_reportprint.moc"

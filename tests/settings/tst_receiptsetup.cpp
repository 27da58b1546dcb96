/*
 * Drives the receipt set-up code in two ways: through its plain functions (saveBonTexts,
 * saveCompanyData, saveSpecialCharPair, layoutFormulas, the print calls) and through the pages
 * themselves, whose boxes are filled and buttons clicked. Results are checked where they land: the
 * text files and INI keys in a temporary program folder, the journal, the message shown, and the
 * bytes sent to a file or pseudo-terminal printer. Test functions with a matching _data function
 * run once per row. The fixture in m_db is rebuilt before each run, so a setting or file changed
 * in one run never reaches the next. MsgBoxAnswerer has to exist before a step that shows a
 * message, as it supplies the answer and records the prompt.
 */
#include "../printing/ptypair.h"
#include "core/database.h"
#include "core/language.h"
#include "core/msgbox.h"
#include "core/programstate.h"
#include "core/settings.h"
#include "dbfixture.h"
#include "fakeofficehost.h"
#include "printing/bonformula.h"
#include "settings/of_frmBonSettings.h"
#include "settings/of_frmSettBon.h"
#include "settings/of_frmSettFirmendaten.h"
#include "settings/of_frmSettSondernzeichen.h"
#include "settings/receiptsetup.h"
#include "testsupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTreeWidget>
#include <QtTest>

// The receipt set-up pages: receipt texts, company data, special characters
// and the article-line layouts, on a fresh program folder.
class TestReceiptSetup : public QObject {
    Q_OBJECT
private slots:
    // QtTest calls init() and cleanup() around each test function and, for functions with rows,
    // around each row. That is what lets a test assume the default settings and a journal without
    // lines from an earlier run.
    void init();
    void cleanup() { m_db.reset(); }

    // QtTest pairs the functions by name: the one ending in _data supplies the rows for the other.
    // Renaming one of a pair means renaming both, otherwise QFETCH finds no columns.
    void receiptTextFiles_data();
    void receiptTextFiles();
    void receiptTextsPage();
    void receiptPageSavedUnchanged_data();
    void receiptPageSavedUnchanged();
    void pageValuesReadBackAfterRestart_data();
    void pageValuesReadBackAfterRestart();

    void companyHeader_data();
    void companyHeader();
    void companyPage();
    void charactersThePrinterLacks_data();
    void charactersThePrinterLacks();

    void specialCharPairs_data();
    void specialCharPairs();
    void specialCharPage();
    void codeTable_data();
    void codeTable();

    void layoutSave_data();
    void layoutSave();
    void layoutEditor();
    void layoutEditorOnAFreshInstallation();
    void layoutTestOnSerialPort();

private:
    // Owns the temporary program folder and database. Paths passed to folder() are relative to
    // that folder, and the settings, text files and printer output are all looked up there.
    std::unique_ptr<TestDatabase> m_db;
};

namespace {

// Shorthand for the section that holds receipt texts, special characters and the active layout.
// Settings of other sections, such as DRUCKER or FIRMA, need readSetting() or setSetting() with
// the section named.
QString bon(const char* key) {
    return readSetting("BON", key);
}

} // namespace

void TestReceiptSetup::init() {
    // A new fixture replaces the old one completely. If it could not be set up, QVERIFY2 ends
    // init() with the fixture's own error text and QtTest does not run the test function.
    m_db = std::make_unique<TestDatabase>(TestBackend::SQLite);
    QVERIFY2(m_db->ok(), qPrintable(m_db->error()));
    // Set for each run because several tests compare with literal German prompts. The others look
    // texts up through getLangText(), which has to work in the same language as the page under
    // test.
    strLanguage = QStringLiteral("german");
}

// --- Receipt texts --------------------------------------------------------------

void TestReceiptSetup::receiptTextFiles_data() {
    QTest::addColumn<int>("document");
    QTest::addColumn<QString>("header");
    QTest::addColumn<QByteArray>("headerFile");
    QTest::addColumn<QString>("touched");   // file written
    QTest::addColumn<QString>("untouched"); // file of the other document
    // Blanks at both ends go and one CR LF is added: nine characters typed become "Hallo" plus a
    // line end. The untouched column names the file of the other document, which the same save
    // must leave alone.
    QTest::newRow("receipt, blanks around")
        << 1 << "  Hallo  " << QByteArray("Hallo\r\n") << "data/bon_header.ini"
        << "data/bbeleg_header.ini";
    QTest::newRow("receipt, blank lines kept, umlauts in Windows-1252")
        << 1 << "Gasthof Müller\n\n  Hauptstr. 1 " << QByteArray("Gasthof M\xfcller\r\n\r\n  Hauptstr. 1\r\n")
        << "data/bon_header.ini"
        << "data/bbeleg_header.ini";
    // The same steps for document 2, with the two file columns swapped. It shows that the document
    // number alone decides which file is written.
    QTest::newRow("hospitality receipt")
        << 2 << " Bewirtung" << QByteArray("Bewirtung\r\n") << "data/bbeleg_header.ini"
        << "data/bon_header.ini";
}

void TestReceiptSetup::receiptTextFiles() {
    QFETCH(int, document);
    QFETCH(QString, header);
    QFETCH(QByteArray, headerFile);
    QFETCH(QString, touched);
    QFETCH(QString, untouched);
    const QByteArray before = m_db->folder().readFile(untouched);
    // The other document's key prefix is written out here instead of being asked from
    // bonTextPrefix(). A wrong prefix from that function would therefore show up as a change in
    // these two keys.
    const QString other = document == 1 ? "BBeleg" : "Bon";
    const QString otherPosition = readSetting("BON", other + "HeaderPosition");
    const QString otherFont = readSetting("BON", other + "FooterFont");

    BonTexts t;
    // Position 0 and print mode "17" for the header, 1 and "abc" for the footer: different values
    // on both sides, so header and footer keys that got mixed up would be noticed.
    t.header = {header, 0, "17"};
    t.footer = {"Danke ", 1, "abc"};
    // The result converts to true when there is something to report, so success is the negated
    // form. The same convention holds for saveCompanyData().
    QVERIFY(!saveBonTexts(document, t));
    QCOMPARE(m_db->folder().readFile(touched), headerFile);
    const QString p = bonTextPrefix(document);
    QCOMPARE(readSetting("BON", p + "HeaderPosition"), QString("0"));
    QCOMPARE(readSetting("BON", p + "HeaderFont"), QString("17"));
    QCOMPARE(readSetting("BON", p + "FooterPosition"), QString("1"));
    QCOMPARE(readSetting("BON", p + "FooterFont"), QString("abc")); // stored as typed
    // The other document keeps its files and keys.
    QCOMPARE(m_db->folder().readFile(untouched), before);
    QCOMPARE(readSetting("BON", other + "HeaderPosition"), otherPosition);
    QCOMPARE(readSetting("BON", other + "FooterFont"), otherFont);
    // Loading again shows the text with one line end, and the right alignment stored.
    const BonTexts loaded = loadBonTexts(document);
    // The loaded text keeps the file's CR LF, including the final one. Latin-1 is enough to decode
    // the expected bytes because the umlaut in these rows has the same code in Latin-1 and
    // Windows-1252.
    QCOMPARE(loaded.header.text, QString::fromLatin1(headerFile));
    QCOMPARE(loaded.footer.alignment, 1);
}

void TestReceiptSetup::receiptTextsPage() {
    FakeHost host;
    setSetting("BON", "BonHeaderPosition", "1");
    m_db->folder().writeFile("data/bon_header.ini", "Zur Linde\r\n");
    QFile::remove(m_db->folder().file("data/bon_footer.ini")); // missing: an empty box
    of_frmSettBon page(&host);
    QCOMPARE(host.area, getLangText("0344"));
    QCOMPARE(page.txtSettingsMode->text(), QString("1"));
    auto& d = page.document(1);
    QCOMPARE(d.header->toPlainText(), QString("Zur Linde\n"));
    QCOMPARE(d.footer->toPlainText(), QString());
    QCOMPARE(d.headerAlignment, 1);
    // The expected preview line is 11 characters of quantity and name, 19 blanks, 4 for the price
    // and 7 for the sum, 41 in all. The second line shows the multiplication: 4 times 2,20 gives
    // 8,80.
    const QString gap(19, ' ');
    QCOMPARE(d.preview->toPlainText(),
             " 1x Artikel" + gap + "2,20   2,20\n" + " 4x Artikel" + gap + "2,20   8,80");
    // A failing save names the file and writes no journal line.
    setSetting("BON", "BonHeaderFile", "nofolder\\bon_header.ini");
    {
        MsgBoxAnswerer answers({1});
        page.saveDocument(1);
        // value(0) gives an empty entry if no message was shown, so a missing message fails the
        // comparison instead of reading past the end of the list.
        QVERIFY(answers.calls().value(0).prompt.contains("nofolder"));
    }
    // This check has to come before the successful save further down, which does write that
    // journal line. Only in this order does it prove that the failed save left no entry.
    QVERIFY(!journalActions().contains(getLangText("0343")));
    setSetting("BON", "BonHeaderFile", "data\\bon_header.ini");
    // Centred and saved: journal line and message.
    d.header->setPlainText("  Zur Linde  ");
    {
        MsgBoxAnswerer answers({1});
        // The header moves from the stored position 1 to 2. The second argument picks header or
        // footer: false is the header, as BonHeaderPosition shows after the save.
        page.setAlignment(1, false, 2);
        page.saveDocument(1);
        QCOMPARE(answers.calls().value(0).prompt, getLangText("0342"));
    }
    QCOMPARE(m_db->folder().readFile("data/bon_header.ini"), QByteArray("Zur Linde\r\n"));
    QCOMPARE(bon("BonHeaderPosition"), QString("2"));
    QVERIFY(journalActions().contains(getLangText("0343")));
    // The hospitality receipt is shown and loaded from its own keys.
    page.btnBBeleg->click();
    QCOMPARE(page.txtSettingsMode->text(), QString("2"));
    QVERIFY(!page.btnBon->isChecked());
    // The page itself is never shown, so isVisible() would be false for both frames.
    // isVisibleTo(&page) tells whether a frame would appear if the page were shown.
    QVERIFY(page.document(2).frame->isVisibleTo(&page));
    QVERIFY(!page.document(1).frame->isVisibleTo(&page));
    // Alignment is checked in two places because Qt keeps it in two: the block format applies to
    // the text already there, the default text option to blocks that carry no alignment of their
    // own.
    QCOMPARE(page.document(2).header->document()->lastBlock().blockFormat().alignment(), Qt::AlignHCenter);
    QCOMPARE(page.document(2).header->document()->defaultTextOption().alignment(), Qt::AlignHCenter);
    // The layout editor's preview lands in the receipt's preview box.
    page.showLayoutPreview("a\r\nb");
    // Document 2 is the one selected at this point, yet the text goes to document 1. The box holds
    // plain LF, so the CR LF handed in comes back as a single LF.
    QCOMPARE(page.document(1).preview->toPlainText(), QString("a\nb"));
    // Test print on a file: printer, with the receipt preview as article block.
    setSetting("DRUCKER", "BonPrinter", "file:bon.out");
    page.printTest(2);
    const QByteArray printed = m_db->folder().readFile("bon.out");
    // Printing turns the LF held in the box back into CR LF between the lines, while the article
    // block itself is closed by a bare LF. The block comes from document 1's preview although
    // document 2 is printed.
    QVERIFY(printed.contains("a\r\nb\n"));
    // No receipt printer: text 0345.
    setSetting("DRUCKER", "BonPrinter", "");
    {
        MsgBoxAnswerer answers({1});
        page.printTest(1);
        QCOMPARE(answers.calls().value(0).prompt, getLangText("0345"));
    }
}

// Opening the page and saving what it shows, three times over, leaves the
// header and footer files byte for byte as the page writes them (and so the
// receipt): the shipped files are written so; a file that lacks the final
// line end gets it with the first save and keeps it.
void TestReceiptSetup::receiptPageSavedUnchanged_data() {
    QTest::addColumn<int>("document");
    QTest::addColumn<QByteArray>("header");
    QTest::addColumn<QByteArray>("footer");
    QTest::addColumn<QByteArray>("savedHeader");
    QTest::addColumn<QByteArray>("savedFooter");
    QTest::newRow("as the page writes them")
        << 1 << QByteArray("Zur Linde\r\nHauptstr. 1\r\n") << QByteArray("Danke!\r\n")
        << QByteArray("Zur Linde\r\nHauptstr. 1\r\n") << QByteArray("Danke!\r\n");
    QTest::newRow("no line end at the end: one is added")
        << 1 << QByteArray("Zur Linde\r\nMWST") << QByteArray("Auf Wiedersehen")
        << QByteArray("Zur Linde\r\nMWST\r\n") << QByteArray("Auf Wiedersehen\r\n");
    auto shipped = [](const char* name) {
        QFile f(sourceFolder() + "/dist/data/" + name);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<fehlt>");
    };
    // Header and footer are given as both input and expected result: a shipped file must already
    // have the form the page writes, down to its final line end.
    QTest::newRow("the shipped receipt files") << 1 << shipped("bon_header.ini") << shipped("bon_footer.ini")
                                               << shipped("bon_header.ini") << shipped("bon_footer.ini");
    QTest::newRow("the shipped hospitality-receipt files")
        << 2 << shipped("bbeleg_header.ini") << shipped("bbeleg_footer.ini") << shipped("bbeleg_header.ini")
        << shipped("bbeleg_footer.ini");
    // Covers empty lines in the awkward places: inside the header, at its end and at the start of
    // the footer. Trimming must take blanks only, never these line breaks, and the byte \x80 must
    // survive as the euro sign.
    QTest::newRow("blank lines, Windows-1252, hospitality receipt")
        << 2 << QByteArray("Gasthof M\xfcller\r\n\r\n  Hauptstr. 1\r\n\r\n")
        << QByteArray("\r\nDanke f\xfcr Ihren Besuch \x80\r\n")
        << QByteArray("Gasthof M\xfcller\r\n\r\n  Hauptstr. 1\r\n\r\n")
        << QByteArray("\r\nDanke f\xfcr Ihren Besuch \x80\r\n");
}

void TestReceiptSetup::receiptPageSavedUnchanged() {
    QFETCH(int, document);
    QFETCH(QByteArray, header);
    QFETCH(QByteArray, footer);
    QFETCH(QByteArray, savedHeader);
    QFETCH(QByteArray, savedFooter);
    const QString p = document == 2 ? "bbeleg" : "bon";
    m_db->folder().writeFile("data/" + p + "_header.ini", header);
    m_db->folder().writeFile("data/" + p + "_footer.ini", footer);
    for (int save = 1; save <= 3; ++save) {
        // A new page for each pass reads the files the previous save wrote. A save that added a
        // line end each time would pass once and fail on the second pass; "MWST" gains its CR LF
        // in pass one and nothing after that.
        FakeHost host;
        of_frmSettBon page(&host);
        if (document == 2) page.btnBBeleg->click();
        MsgBoxAnswerer answers({1});
        page.document(document).save->click();
        QCOMPARE(answers.calls().value(0).prompt, getLangText("0342"));
        QCOMPARE(m_db->folder().readFile("data/" + p + "_header.ini"), savedHeader);
        QCOMPARE(m_db->folder().readFile("data/" + p + "_footer.ini"), savedFooter);
    }
    // A text typed anew ends with one line end when it was typed without
    // one; the blank lines typed after it stay.
    FakeHost host;
    of_frmSettBon page(&host);
    if (document == 2) page.btnBBeleg->click();
    // Blanks in front go, and the two typed line breaks become two CR LF. No third is added, as
    // the text already ends with a line end.
    page.document(document).header->setPlainText("  Neu\n\n");
    MsgBoxAnswerer answers({1});
    page.saveDocument(document);
    QCOMPARE(m_db->folder().readFile("data/" + p + "_header.ini"), QByteArray("Neu\r\n\r\n"));
    page.document(document).header->setPlainText("Neu");
    // Only the blanks at the very end of the text are dropped. The one after "Danke" stands before
    // an inner line break and stays.
    page.document(document).footer->setPlainText("Danke \nund tschüss  ");
    page.saveDocument(document);
    QCOMPARE(m_db->folder().readFile("data/" + p + "_header.ini"), QByteArray("Neu\r\n"));
    QCOMPARE(m_db->folder().readFile("data/" + p + "_footer.ini"),
             QByteArray("Danke \r\nund tsch\xfcss\r\n"));
}

// A value typed on the page that owns its setting, saved, and shown again
// after a restart (the file read anew) is what was typed; every other key
// of the settings file, a line added by hand in Windows-1252 among them,
// keeps its value.
void TestReceiptSetup::pageValuesReadBackAfterRestart_data() {
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    // The part after the semicolon must not be lost as if it were a comment, neither when the file
    // is written nor when it is read anew.
    QTest::newRow("company with a semicolon") << "firma"
                                              << "txtFirma"
                                              << "FIRMA"
                                              << "Firma" << QString("Müller; Söhne GmbH");
    QTest::newRow("two e-mail addresses") << "firma"
                                          << "txtEmail"
                                          << "FIRMA"
                                          << "Email" << QString("a@x.de; b@x.de");
    // (A one-line field refuses a line break: it would split its receipt line.)
    QTest::newRow("pasted lines that look like a section")
        << "firma"
        << "txtSonstig"
        << "FIRMA"
        << "Sonstig" << QString("Anna\n[GLOBAL]\nKassenID=9");
    QTest::newRow("= [ ] # and the euro") << "firma"
                                          << "txtStrasse"
                                          << "FIRMA"
                                          << "Strasse" << QString("Weg=3 [Hof] #2 €");
    QTest::newRow("blanks around, umlauts") << "firma"
                                            << "txtOrt"
                                            << "FIRMA"
                                            << "Ort" << QString("  Zürich  ");
    // (The company fields refuse a NUL: they go into the tax-audit index.xml.)
    QTest::newRow("NUL") << "bon"
                         << "txtFontHeader"
                         << "BON"
                         << "BonHeaderFont" << QString::fromUtf16(u"33\u00001", 4);
    // Holds real line breaks as well as a typed backslash followed by n. Both must come back as
    // they were, so whatever form a line break takes in the file has to stay distinct from those
    // two typed characters.
    QTest::newRow("free text: lines, semicolons, backslashes")
        << "firma"
        << "txtSonstig"
        << "FIRMA"
        << "Sonstig" << QString("Mo-Fr; 8-22 \nSa \\n zu\n;");
    QTest::newRow("receipt print mode with a semicolon") << "bon"
                                                         << "txtFontHeader"
                                                         << "BON"
                                                         << "BonHeaderFont" << QString("33; fett ");
}

void TestReceiptSetup::pageValuesReadBackAfterRestart() {
    QFETCH(QString, page);
    QFETCH(QString, field);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, value);
    // The one key the defaults lack and the company page adds at its first save.
    QVERIFY(writeSetting("FIRMA", "UstId", ""));
    const QString path = m_db->folder().file("data/config.ini");
    QFile file(path);
    QVERIFY(file.open(QIODevice::Append));
    // Written as raw bytes directly into the file, past the settings functions. The literal is
    // split after \xdf because the following e is a hex digit and would otherwise be taken as part
    // of the escape.
    file.write("[HAND]\r\nOrt=Z\xfcrich\r\nText=Gr\xfc\xdf"
               "e \x80\r\n");
    // QFile buffers its writes, so the file has to be closed before clsINI and the page read it by
    // path.
    file.close();
    // Lists the whole file as "section/key=value" except the key under test, read with a separate
    // clsINI so that no cached setting gets in. Sections and keys count from 1. As the list keeps
    // the file's order, comparing two of them also finds keys that were added, lost or moved.
    auto everyKeyBut = [&] {
        clsINI ini;
        ini.setFilename(path);
        QStringList keys;
        for (int s = 1; s <= ini.SectionsCount(); ++s)
            for (int k = 1; k <= ini.ValuesCount(ini.SectionName(s)); ++k) {
                const QString name = ini.ValueName(ini.SectionName(s), k);
                if (ini.SectionName(s) != section || name != key)
                    keys << ini.SectionName(s) + "/" + name + "=" + ini.value(ini.SectionName(s), name);
            }
        return keys;
    };
    const QStringList before = everyKeyBut();
    // Makes sure the reader really decodes the Windows-1252 bytes. Without this, wrong text before
    // and the same wrong text after the save would compare as equal.
    QVERIFY(before.contains("HAND/Text=Grüße €"));
    // Both pages are opened without a host. They are returned as plain QWidget, so the code below
    // reaches boxes and buttons by object name only and serves either page.
    auto open = [&]() -> std::unique_ptr<QWidget> {
        if (page == "bon") return std::make_unique<of_frmSettBon>(nullptr);
        return std::make_unique<of_frmSettFirmendaten>(nullptr);
    };
    // Knows the two box types the rows use. A row naming a widget of another type needs its own
    // branch here, because the second cast would yield a null pointer.
    auto textOf = [](QWidget* w) {
        if (auto* e = qobject_cast<QLineEdit*>(w)) return e->text();
        return qobject_cast<QPlainTextEdit*>(w)->toPlainText();
    };
    // Declared outside the block so that it outlives the first page. That page is destroyed at the
    // end of the block, which leaves the file as the only way for the value to reach the second
    // page.
    QString typed;
    {
        const auto shown = open();
        QWidget* box = shown->findChild<QWidget*>(field);
        QVERIFY(box);
        if (auto* e = qobject_cast<QLineEdit*>(box))
            e->setText(value);
        else
            qobject_cast<QPlainTextEdit*>(box)->setPlainText(value);
        // Read back from the box because a widget may alter what it is given. Comparing it with
        // the row's value first separates a change made by the box from one made by saving or
        // loading.
        typed = textOf(box);
        QCOMPARE(typed, value);
        MsgBoxAnswerer answers({1});
        // One button saves the whole document: the footer's button is clicked here, while the rows
        // for this page typed the header's print mode.
        shown->findChild<QPushButton*>(page == "bon" ? "cmdSaveBonFooter" : "cmdAddressSave")->click();
        QCOMPARE(answers.calls().size(), 1);
        QCOMPARE(answers.calls()[0].prompt, getLangText(page == "bon" ? "0342" : "0353"));
    }
    resetSettingsCache(); // as at the next start
    const auto shown = open();
    QCOMPARE(textOf(shown->findChild<QWidget*>(field)), typed);
    QCOMPARE(everyKeyBut(), before);
}

// --- Company data ---------------------------------------------------------------

void TestReceiptSetup::companyHeader_data() {
    QTest::addColumn<QString>("marks");
    QTest::addColumn<QString>("telefon");
    QTest::addColumn<QByteArray>("file");
    // The expected files follow one pattern: the company name, then a line break and the text for
    // each further marked line, then a closing CR LF. Here that is the name, CR LF, "79100
    // Freiburg", CR LF. Postcode and town share mark 3.
    QTest::newRow("company and town") << "1|0|0|1|0|0|0|0|0|0"
                                      << "0761 1" << QByteArray("Linde & S\xf6hne\r\n79100 Freiburg\r\n");
    // With the name unmarked, the first part is empty but the phone still brings its own line
    // break, hence the CR LF at the start of the file.
    QTest::newRow("only the phone: starts with a line break") << "0|0|0|0|1|0|0|0|0|0"
                                                              << "0761 1" << QByteArray("\r\n0761 1\r\n");
    // The phone is marked but empty, so it adds a line break and no text. Together with the
    // closing one, two CR LF follow the name.
    QTest::newRow("a marked empty line keeps its line break") << "1|0|0|0|1|0|0|0|0|0"
                                                              << "" << QByteArray("Linde & S\xf6hne\r\n\r\n");
    QTest::newRow("default marks") << "1|0|1|1|0|0|0|0|0|0"
                                   << "" << QByteArray("Linde & S\xf6hne\r\nDorfweg 2\r\n79100 Freiburg\r\n");
    QTest::newRow("free text with two lines") << "0|0|0|0|0|0|0|0|0|1"
                                              << "" << QByteArray("\r\nMo-Fr 8-22\r\nSa 10-22\r\n");
}

void TestReceiptSetup::companyHeader() {
    QFETCH(QString, marks);
    QFETCH(QString, telefon);
    QFETCH(QByteArray, file);
    CompanyData d;
    // The blanks in front are dropped in the header files, whose expected bytes start with
    // "Linde", but kept in the setting, as the comparison of back.firma at the end shows.
    d.firma = "  Linde & Söhne";
    d.strasse = "Dorfweg 2";
    d.plz = "79100";
    d.ort = "Freiburg";
    d.telefon = telefon;
    d.sonstig = "Mo-Fr 8-22\r\nSa 10-22";
    // Position in the string is the line's number: 0 company name, 2 street, 3 postcode and town,
    // 4 phone, 9 free text in the rows used here. A row needs an entry for every one of the
    // kCompanyLines marks, as m[i] is read without a length check.
    const QStringList m = marks.split('|');
    for (int i = 0; i < kCompanyLines; ++i)
        d.marks[i] = m[i] == "1";
    QVERIFY(!saveCompanyData(d, true));
    // One save writes the same header to three documents, so all three files are compared with the
    // same bytes.
    for (const char* f : {"data/bon_header.ini", "data/bbeleg_header.ini", "data/allbeleg_header.ini"})
        QCOMPARE(m_db->folder().readFile(f), file);
    QCOMPARE(readSetting("FIRMA", "CheckData"), marks);
    // Read back whole, the two-line free text included, and the other keys untouched by it.
    const CompanyData back = loadCompanyData();
    QCOMPARE(back.sonstig, d.sonstig);
    QCOMPARE(back.firma, d.firma);
    QCOMPARE(readSetting("FIRMA", "Email"), QString());
}

void TestReceiptSetup::companyPage() {
    FakeHost host;
    setSetting("FIRMA", "CheckData", "1|1"); // fewer marks: the rest unmarked
    setSetting("FIRMA", "Firma", "Zur Linde");
    of_frmSettFirmendaten page(&host);
    QCOMPARE(host.area, getLangText("0354"));
    QVERIFY(page.Check[0]->isChecked() && page.Check[1]->isChecked() && !page.Check[2]->isChecked());
    QVERIFY(page.chbKopfsave->isChecked());
    // " alle" on and off clears every mark, also those marked before.
    page.chbAdressesave->click();
    // Check[0] and Check[1] were already marked by the setting. The click must mark the rest
    // without switching these two off.
    for (QCheckBox* c : page.Check)
        QVERIFY(c->isChecked());
    page.chbAdressesave->click();
    for (QCheckBox* c : page.Check)
        QVERIFY(!c->isChecked());
    // Header box cleared: keys saved, header files unchanged.
    const QByteArray before = m_db->folder().readFile("data/bon_header.ini");
    page.Check[0]->setChecked(true);
    page.txtFirma->setText("Zum Hirschen");
    page.chbKopfsave->setChecked(false);
    {
        MsgBoxAnswerer answers({1});
        page.cmdAddressSave_Click();
        QCOMPARE(answers.calls().value(0).prompt, getLangText("0353"));
    }
    QCOMPARE(readSetting("FIRMA", "Firma"), QString("Zum Hirschen"));
    // The string is written with all ten marks, although the setting started as the short "1|1".
    // Only the first is set, because the click on chbAdressesave had cleared the others.
    QCOMPARE(readSetting("FIRMA", "CheckData"), QString("1|0|0|0|0|0|0|0|0|0"));
    QCOMPARE(m_db->folder().readFile("data/bon_header.ini"), before);
    QVERIFY(journalActions().contains(getLangText("0352")));
    // A header file that cannot be written is named; no success.
    page.chbKopfsave->setChecked(true);
    // Only the hospitality receipt's header gets a path whose folder does not exist; the path of
    // the normal receipt header stays valid.
    setSetting("BON", "BBelegHeaderFile", "nofolder\\bbeleg_header.ini");
    {
        MsgBoxAnswerer answers({1});
        page.cmdAddressSave_Click();
        QCOMPARE(answers.calls().size(), 1);
        QVERIFY(answers.calls().value(0).prompt.contains("nofolder"));
    }
    // The normal receipt's header is written in the same save that reports the failure. What was
    // written before the failing file stays and is not rolled back.
    QCOMPARE(m_db->folder().readFile("data/bon_header.ini"), QByteArray("Zum Hirschen\r\n"));
}

// A text for the receipt printer with characters outside Windows-1252 is
// refused by name on the page where it is typed: no "gespeichert", no file
// and no setting changed, on each field of the receipt texts and the company
// page.
void TestReceiptSetup::charactersThePrinterLacks_data() {
    QTest::addColumn<QString>("page");  // "bon", "bbeleg" or "firma"
    QTest::addColumn<QString>("field"); // the box's object name
    QTest::addColumn<QString>("label"); // how the message names the field
    QTest::newRow("receipt header") << "bon"
                                    << "txtBonHeader"
                                    << "Kopfzeile";
    QTest::newRow("receipt footer") << "bon"
                                    << "txtBonFooter"
                                    << "Fußzeile";
    QTest::newRow("hospitality-receipt header") << "bbeleg"
                                                << "txtBBelegHeader"
                                                << "Kopfzeile";
    QTest::newRow("hospitality-receipt footer") << "bbeleg"
                                                << "txtBBelegFooter"
                                                << "Fußzeile";
    // Pairs of object name and label. The two can differ, as with txtEmail and "E-Mail", and the
    // message has to use the label the user sees on the page.
    const char* const company[][2] = {{"txtFirma", "Firma"},      {"txtInhaber", "Inhaber"},
                                      {"txtStrasse", "Strasse"},  {"txtPLZ", "PLZ"},
                                      {"txtOrt", "Ort"},          {"txtTelefon", "Telefon"},
                                      {"txtFax", "Fax"},          {"txtEmail", "E-Mail"},
                                      {"txtUStID", "USt.-IdNr."}, {"txtSteuernr", "Steuernr."},
                                      {"txtSonstig", "Sonstiges"}};
    for (const auto& [name, label] : company)
        QTest::newRow(qPrintable(QString("company: ") + name)) << "firma" << name << QString::fromUtf8(label);
}

void TestReceiptSetup::charactersThePrinterLacks() {
    QFETCH(QString, page);
    QFETCH(QString, field);
    QFETCH(QString, label);
    setSetting("FIRMA", "Firma", "Zur Linde");
    // All lines are marked, so the field under test, whichever it is, would be part of the header
    // files if the save went through.
    setSetting("FIRMA", "CheckData", "1|1|1|1|1|1|1|1|1|1");
    const QStringList files{"data/bon_header.ini",    "data/bon_footer.ini",      "data/bbeleg_header.ini",
                            "data/bbeleg_footer.ini", "data/allbeleg_header.ini", "data/config.ini"};
    // Taken after the two settings above because config.ini is one of the files compared; setting
    // them later would look like a change made by the page.
    QList<QByteArray> before;
    for (const QString& f : files)
        before << m_db->folder().readFile(f);
    // Mixes characters Windows-1252 has with ones it lacks. The ó and d are in that set and must
    // not be named; the other four special characters must.
    const QString typed = "Łódź ☕ Ω";
    FakeHost host;
    MsgBoxAnswerer answers({1});
    if (page == "firma") {
        of_frmSettFirmendaten p(&host);
        QWidget* box = p.findChild<QWidget*>(field);
        QVERIFY(box);
        if (auto* line = qobject_cast<QLineEdit*>(box))
            line->setText(typed);
        else
            qobject_cast<QPlainTextEdit*>(box)->setPlainText("Mo-Fr\n" + typed);
        p.cmdAddressSave_Click();
    } else {
        of_frmSettBon p(&host);
        const int document = page == "bbeleg" ? 2 : 1;
        if (document == 2) p.btnBBeleg->click();
        auto* box = p.findChild<QTextEdit*>(field);
        QVERIFY(box);
        // The first line is printable and the second is not, so the check has to go through the
        // whole text and not stop at the first line end.
        box->setPlainText("Zur Linde\n" + typed);
        p.document(document).save->click();
    }
    // Exactly one message, the refusal. A success message shown after it would make the count two.
    QCOMPARE(answers.calls().size(), 1);
    const QString message = answers.calls().value(0).prompt;
    QVERIFY2(message.startsWith("„" + label + "“ enthält Zeichen,"), qPrintable(message));
    // The characters are named once each in the order they occur, with their code points, so that
    // one the user's font cannot show can still be identified.
    QVERIFY2(message.contains("„Ł“ (U+0141), „ź“ (U+017A), „☕“ (U+2615), „Ω“ (U+03A9)"), qPrintable(message));
    for (int i = 0; i < files.size(); ++i)
        QCOMPARE(m_db->folder().readFile(files.at(i)), before.at(i));
    QVERIFY(!journalActions().contains(getLangText("0343")));
    QVERIFY(!journalActions().contains(getLangText("0352")));
}

// --- Special characters -----------------------------------------------------------

void TestReceiptSetup::specialCharPairs_data() {
    QTest::addColumn<QString>("chars");
    QTest::addColumn<QString>("codes");
    // Split at blanks, so neither the text nor the code in a row may contain one. The underscore
    // stands for an empty text.
    QTest::addColumn<QString>("action"); // "edit N text code", "add text code", "delete N"
    QTest::addColumn<QString>("charsAfter");
    QTest::addColumn<QString>("codesAfter");
    // The numeric value of SpecialCharRefusal; 0 means the pair was accepted.
    QTest::addColumn<int>("refusal");
    // Characters and codes are two lists joined by "|", and the nth character belongs to the nth
    // code. A deletion must take the same position out of both: "Ä|ä" with "142|132" leaves "ä"
    // with "132".
    QTest::newRow("delete the first of two") << "Ä|ä"
                                             << "142|132"
                                             << "delete 0"
                                             << "ä"
                                             << "132" << 0;
    QTest::newRow("delete the only one") << "€"
                                         << "238"
                                         << "delete 0"
                                         << ""
                                         << "" << 0;
    // Two empty settings mean no pairs, so the new pair must become the first entry without a "|"
    // in front of it.
    QTest::newRow("add after deleting all") << ""
                                            << ""
                                            << "add ß 225"
                                            << "ß"
                                            << "225" << 0;
    QTest::newRow("edit the middle of three") << "Ä|ä|Ö"
                                              << "142|132|153"
                                              << "edit 1 ü 129"
                                              << "Ä|ü|Ö"
                                              << "142|129|153" << 0;
    QTest::newRow("add at the end") << "Ä"
                                    << "142"
                                    << "add € 238"
                                    << "Ä|€"
                                    << "142|238" << 0;
    QTest::newRow("empty text refused") << "Ä"
                                        << "142"
                                        << "add _ 12"
                                        << "Ä"
                                        << "142" << int(SpecialCharRefusal::EmptyText);
    // A "|" stored as text would be read back as a separator. The character list would then have
    // more entries than the code list, and later pairs would shift.
    QTest::newRow("separator refused") << "Ä"
                                       << "142"
                                       << "add | 12"
                                       << "Ä"
                                       << "142" << int(SpecialCharRefusal::TextWithSeparator);
    // A code has to fit in one byte, so 256 is the first value too large. It shares its refusal
    // with text that is no number.
    QTest::newRow("code above 255 refused") << "Ä"
                                            << "142"
                                            << "add ö 256"
                                            << "Ä"
                                            << "142" << int(SpecialCharRefusal::BadCode);
    QTest::newRow("code not a number refused") << "Ä"
                                               << "142"
                                               << "edit 0 ö x1"
                                               << "Ä"
                                               << "142" << int(SpecialCharRefusal::BadCode);
}

void TestReceiptSetup::specialCharPairs() {
    QFETCH(QString, chars);
    QFETCH(QString, codes);
    QFETCH(QString, action);
    QFETCH(QString, charsAfter);
    QFETCH(QString, codesAfter);
    QFETCH(int, refusal);
    setSetting("BON", "Sondernzeichen", chars);
    setSetting("BON", "SZCharcode", codes);
    const QStringList a = action.split(' ');
    auto text = [](const QString& t) { return t == "_" ? QString() : t; };
    // Deleting reports through an optional, empty on success, while saving returns a refusal. Both
    // count positions from 0, and position -1 adds a pair at the end.
    if (a[0] == "delete")
        QCOMPARE(deleteSpecialCharPair(a[1].toInt()), std::nullopt);
    else if (a[0] == "edit")
        QCOMPARE(int(saveSpecialCharPair(a[1].toInt(), text(a[2]), a[3])), refusal);
    else
        QCOMPARE(int(saveSpecialCharPair(-1, text(a[1]), a[2])), refusal);
    QCOMPARE(bon("Sondernzeichen"), charsAfter);
    QCOMPARE(bon("SZCharcode"), codesAfter);
    // The empty case is handled apart because splitting an empty string gives one empty item,
    // which would count as a pair.
    QCOMPARE(readSpecialCharPairs().size(), charsAfter.isEmpty() ? 0 : int(charsAfter.split('|').size()));
}

void TestReceiptSetup::specialCharPage() {
    FakeHost host;
    setSetting("BON", "Sondernzeichen", "Ä|ä");
    setSetting("BON", "SZCharcode", "142|132");
    of_frmSettSondernzeichen page(&host);
    QCOMPARE(host.area, getLangText("0380"));
    QCOMPARE(page.lvZeichen->topLevelItemCount(), 2);
    // The first column shows the position counted from 1, whereas lvZeichen_ItemClick() further
    // down takes it counted from 0.
    QCOMPARE(page.lvZeichen->topLevelItem(1)->text(0), QString("2"));
    // isHidden() reports whether a widget was hidden explicitly. It is used because the page is
    // never shown, so isVisible() would be false for all of them.
    QVERIFY(page.cmdZSave->isHidden() && page.cmdZDelete->isHidden() && page.txtNewZ->isHidden());
    page.lvZeichen_ItemClick(0);
    QCOMPARE(page.txtNewZ->text(), QString("Ä"));
    QCOMPARE(page.txtNewZC->text(), QString("142"));
    // Cancel on "löschen" changes nothing.
    {
        MsgBoxAnswerer answers({2});
        page.cmdZDelete_Click();
        QCOMPARE(answers.calls().value(0).prompt, getLangText("0378"));
    }
    QCOMPARE(bon("Sondernzeichen"), QString("Ä|ä"));
    {
        MsgBoxAnswerer answers({1});
        page.cmdZDelete_Click();
    }
    QCOMPARE(bon("Sondernzeichen"), QString("ä"));
    QCOMPARE(page.lvZeichen->topLevelItemCount(), 1);
    // A refused code marks its box and stores nothing.
    page.cmdZNew_Click();
    // An empty index box is what marks the input as a new pair and not a change to an existing
    // one.
    QVERIFY(page.txtZIndex->text().isEmpty());
    page.txtNewZ->setText("€");
    page.txtNewZC->setText("999");
    page.cmdZSave_Click();
    QVERIFY(!page.txtNewZC->styleSheet().isEmpty());
    QCOMPARE(bon("SZCharcode"), QString("132"));
    // Only the code is corrected. The refused save left the typed "€" and the state for a new pair
    // in place, so the second save adds it after "ä".
    page.txtNewZC->setText("238");
    page.cmdZSave_Click();
    QCOMPARE(bon("Sondernzeichen"), QString("ä|€"));
    QCOMPARE(page.lvZeichen->topLevelItemCount(), 2);
    // The code table on a printer that cannot be opened: text 0381.
    setSetting("DRUCKER", "BonPrinter", "/etc/passwd");
    {
        MsgBoxAnswerer answers({1});
        page.cmdPrint_Click();
        QVERIFY(answers.calls().value(0).prompt.startsWith(getLangText("0381")));
    }
}

void TestReceiptSetup::codeTable_data() {
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("end");
    QTest::addColumn<QByteArray>("entries");
    // An entry is six bytes: a bar, the character, a hyphen and the code padded to three places.
    // The line break stands between lines and not after each one, so the eighth entry follows a
    // break and nothing follows it.
    QTest::newRow("seven entries a line")
        << "65"
        << "72" << QByteArray("|A- 65|B- 66|C- 67|D- 68|E- 69|F- 70|G- 71\n|H- 72");
    QTest::newRow("three digits, last byte") << "253"
                                             << "255" << QByteArray("|\xfd-253|\xfe-254|\xff-255");
    QTest::newRow("start above end: heading and closing") << "100"
                                                          << "99" << QByteArray();
    // Neither value is a number, so the table falls back to 32..250. The entries column stays
    // empty here, as the test checks this long body by its size and its two ends.
    QTest::newRow("not numbers: the default range") << "x"
                                                    << "" << QByteArray();
}

void TestReceiptSetup::codeTable() {
    QFETCH(QString, start);
    QFETCH(QString, end);
    QFETCH(QByteArray, entries);
    setSetting("BON", "ZCodestart", start);
    setSetting("BON", "ZCodeend", end);
    setSetting("DRUCKER", "BonPrinter", "file:codes.out");
    setSetting("BON", "Sondernzeichen", "A");
    setSetting("BON", "SZCharcode", "90"); // never applied to the table
    QVERIFY(printCodeTable().ok());
    const QByteArray job = m_db->folder().readFile("codes.out");
    // The length is given because the sequence contains zero bytes, at which a plain C string
    // would end. The literal is split after \x1b wherever a or d follows, since both are hex
    // digits and would extend the escape.
    const QByteArray heading("\x1b"
                             "a\x01\x1b!\x00\x1b!\x10\x1bt\x02* ASCII - Code *\n\x1b"
                             "d\x01\x1b@\x1b"
                             "a\x00\x1b!\x00",
                             40);
    const QByteArray closing("\x1b"
                             "d\x02\x1dV\x42\x00",
                             7);
    QVERIFY(job.startsWith(heading));
    QVERIFY(job.endsWith(closing));
    // What lies between heading and closing is the table alone. It is cut out by length, so a
    // change to either sequence must keep its byte count right.
    const QByteArray body = job.mid(heading.size(), job.size() - heading.size() - closing.size());
    if (start == "x") {
        // 32..250: 219 entries, 31 full lines and one of two entries.
        QCOMPARE(body.size(), 219 * 6 + 31);
        // 219 entries at seven a line are 31 full lines and 2 entries left over. That gives 31
        // line breaks and 219 * 6 + 31 = 1345 bytes.
        QCOMPARE(body.count('\n'), 31);
        QVERIFY(body.startsWith("| - 32|!- 33"));
        QVERIFY(body.endsWith("|\xf9-249|\xfa-250"));
    } else {
        QCOMPARE(body, entries);
    }
}

// --- Receipt line layouts -----------------------------------------------------------

void TestReceiptSetup::layoutSave_data() {
    // Up to 15 groups: the first five form the formula for a single item, the next ten the one for
    // several. Groups a row does not name stay empty and are written as "()()()".
    QTest::addColumn<QString>("groups"); // "field,width,suffix;..." for groups 1..n
    QTest::addColumn<QString>("one");
    QTest::addColumn<QString>("many");
    QTest::addColumn<QList<int>>("failed");
    const QString defaults = "Menge,3,x;Artikel,23,;Preis,7,;Summe,7,;,,;"
                             "Menge,3,x;Artikel,23,;Preis,7,;Summe,7,;,,;,,;,,;,,;,,;,,";
    QTest::newRow("defaults reproduce the default formulas")
        << defaults << "(Menge)(3)(x)(Artikel)(23)()(Preis)(7)()(Summe)(7)()()()()"
        << "(Menge)(3)(x)(Artikel)(23)()(Preis)(7)()(Summe)(7)()()()()()()()()()()()()()()()()()()()"
        << QList<int>();
    QTest::newRow("all groups empty")
        << "" << QString("()()()").repeated(5) << QString("()()()").repeated(10) << QList<int>();
    // Group 1 is dropped from the formula altogether, so Preis and Summe move up and only four
    // groups remain. The blanks around 7 are accepted and left out. Failed groups are numbered
    // from 0.
    QTest::newRow("a bad width: the group is left out")
        << "Menge,3,x;Artikel,zwei,;Preis, 7 ,;Summe,7,="
        << "(Menge)(3)(x)(Preis)(7)()(Summe)(7)(=)()()()" << QString("()()()").repeated(10) << QList<int>{1};
    QTest::newRow("a field without width")
        << "PLU,,:"
        << "()()()" + QString("()()()").repeated(4) << QString("()()()").repeated(10) << QList<int>{0};
}

void TestReceiptSetup::layoutSave() {
    QFETCH(QString, groups);
    QFETCH(QString, one);
    QFETCH(QString, many);
    QFETCH(QList<int>, failed);
    LayoutGroups g;
    // An empty string would split into one empty item, which has no width or suffix to read, so it
    // is turned into an empty list first.
    const QStringList items = groups.isEmpty() ? QStringList() : groups.split(';');
    for (int i = 0; i < items.size(); ++i) {
        const QStringList p = items[i].split(',');
        g[i] = {p[0], p[1], p[2]};
    }
    const LayoutFormulas f = layoutFormulas(g);
    QCOMPARE(f.failed, failed);
    // Only the row whose very first group fails gets here. Dropping it leaves four of the five
    // groups, all empty, and the saving steps below are skipped.
    if (!failed.isEmpty() && failed[0] == 0) {
        QCOMPARE(f.one, QString("()()()").repeated(4)); // the group is missing
        return;
    }
    QCOMPARE(f.one, one);
    QCOMPARE(f.many, many);
    // Saved under a layout name: the file section and the active keys.
    QCOMPARE(saveBonLayout("Bon 3", false, f, "1"), LayoutSave::Changed);
    QCOMPARE(readBonSetting("Bon 3", "Onefield"), one);
    QCOMPARE(readBonSetting("Bon 3", "Manyfield"), many);
    QCOMPARE(bon("BonFormulaOne"), one);
    QCOMPARE(bon("BonFormulaMany"), many);
    QCOMPARE(bon("Settingsname"), QString("Bon 3"));
    QCOMPARE(bon("BonInhaltFont"), QString("1"));
    // A name the file cannot hold as a section ("[Bon; 4]" reads as "[Bon")
    // saves nothing at all.
    const QByteArray layouts = m_db->folder().readFile("data/bonsettings.ini");
    QCOMPARE(saveBonLayout("Bon; 4", true, f, "2"), LayoutSave::Failed);
    QCOMPARE(m_db->folder().readFile("data/bonsettings.ini"), layouts);
    QCOMPARE(bon("Settingsname"), QString("Bon 3"));
    QCOMPARE(bon("BonInhaltFont"), QString("1"));
    // Loading the formulas back gives the same groups (a round trip).
    if (!failed.isEmpty()) return;
    // Starts from empty groups, fills 0 to 4 from the first formula and 5 to 14 from the second,
    // and builds the formulas again. Equal strings mean that reading and writing agree on the
    // format.
    LayoutGroups back;
    loadLayoutFormula(one, back, 0, 5);
    loadLayoutFormula(many, back, 5, 10);
    QCOMPARE(layoutFormulas(back).one, one);
    QCOMPARE(layoutFormulas(back).many, many);
}

void TestReceiptSetup::layoutEditor() {
    // Sets up two layouts in the file: "Bon 3", which the settings name as active, and the
    // narrower "Schmal", which is picked later on. Their order here is also their order in the
    // list.
    QVERIFY(
        writeBonSetting("Bon 3", "Onefield", "(Menge)(3)(x)(Artikel)(23)()(Preis)(7)()(Summe)(7)()()()()"));
    QVERIFY(writeBonSetting("Bon 3", "Manyfield", "(PLU)(4)()"));
    QVERIFY(writeBonSetting("Schmal", "Onefield", "(Artikel)(20)()(Summe)( 6 )()"));
    QVERIFY(writeBonSetting("Schmal", "Manyfield", ""));
    setSetting("BON", "Settingsname", "Bon 3");
    // Differs on purpose from the layout's own "(PLU)(4)()" in the file, so that the boxes show
    // which of the two sources was used.
    setSetting("BON", "BonFormulaMany", "(Menge)(2)(x)(Unbekannt)(5)(:)");
    of_frmBonSettings editor;
    QCOMPARE(editor.cmbStandardBon->count(), 2);
    QCOMPARE(editor.cmbStandardBon->currentText(), QString("Bon 3"));
    // The settings file's formulas win; an unknown field word keeps the file's PLU.
    QCOMPARE(editor.cmbBon[5]->currentText(), QString("Menge"));
    // The list has no entry for the word, so the field box stays on its blank entry, while the
    // suffix of the same group is still taken over.
    QCOMPARE(editor.cmbBon[6]->currentText(), QString(" "));
    QCOMPARE(editor.cmbZ[6]->currentText(), QString(":"));
    // The unknown word appears in the preview although its box is blank, so this text follows the
    // stored formula and not the boxes. A row of 39 hyphens separates the two samples.
    QCOMPARE(editor.txtBontest->toPlainText(),
             " 1x Artikel" + QString(19, ' ') + "2,20   2,20\n" + QString(39, '-') + "\n4xUnbekannt:");
    // "Auswählen" of the other layout; a width with blanks is kept as it stands.
    editor.cmbStandardBon->setCurrentIndex(1);
    editor.cmdLoad_Click();
    QCOMPARE(editor.cmbBon[0]->currentText(), QString("Artikel"));
    QCOMPARE(editor.txtBonSymb[1]->text(), QString(" 6 "));
    // A new layout under a name that exists (in other case): nothing written anywhere.
    const QByteArray fileBefore = m_db->folder().readFile("data/bonsettings.ini");
    const QString activeBefore = bon("BonFormulaOne");
    editor.cmdNewBonSettings_Click();
    QVERIFY(editor.newLayoutMode());
    editor.txtNewBonSettingsName->setText("SCHMAL");
    editor.cmbBon[0]->setCurrentText("PLU");
    editor.txtBonSymb[0]->setText("5");
    {
        // Installed although no message is expected, so that an unexpected one is answered and
        // counted instead of holding up the test.
        MsgBoxAnswerer answers({1});
        editor.cmdBonFormul_Click();
        QCOMPARE(answers.calls().size(), 0);
    }
    QCOMPARE(m_db->folder().readFile("data/bonsettings.ini"), fileBefore);
    QCOMPARE(bon("BonFormulaOne"), activeBefore);
    // Still the first layout, although "Schmal" was loaded into the boxes. Loading alone does not
    // change which layout is active; a successful save does.
    QCOMPARE(bon("Settingsname"), QString("Bon 3"));
    QVERIFY(editor.newLayoutMode());
    // A new name: saved, listed, the mode ends; a second save changes it in place.
    QString handed;
    // The slot runs directly within the save, as sender and test share a thread, so the variable
    // is filled by the time the click returns. It is captured by reference and has to stay alive
    // while the editor can emit.
    connect(&editor, &of_frmBonSettings::previewSaved, [&handed](const QString& p) { handed = p; });
    editor.txtNewBonSettingsName->setText("Breit");
    {
        MsgBoxAnswerer answers({1, 1});
        editor.cmdBonFormul_Click();
        QCOMPARE(answers.calls().value(0).prompt,
                 QString("Die neue Einstellungen wurden erfolgreich gespeichert!"));
        QVERIFY(!editor.newLayoutMode());
        QCOMPARE(editor.cmbStandardBon->currentText(), QString("Breit"));
        editor.cmdBonFormul_Click();
        QCOMPARE(answers.calls().value(1).prompt, QString("Ihre Änderungen wurden erfolgreich gespeichert!"));
    }
    // Only the group typed after starting the new layout is present. "Schmal" had a second group,
    // Summe with width 6, which would appear here if the boxes had not been emptied.
    QCOMPARE(readBonSetting("Breit", "Onefield"), QString("(PLU)(5)()") + QString("()()()").repeated(4));
    QCOMPARE(bon("Settingsname"), QString("Breit"));
    // The sample article number has four digits and the width is 5, which puts one blank in front.
    QVERIFY(handed.startsWith(" 0311"));
    // The new layout comes last, and saving it a second time did not add another entry.
    QCOMPARE(bonLayoutNames(), QStringList({"Bon 3", "Schmal", "Breit"}));
}

// No layout file and so an empty list: "Speichern" saves nothing without a
// name and says so, keeping the edit; with a name typed it stores the edit.
void TestReceiptSetup::layoutEditorOnAFreshInstallation() {
    QFile::remove(m_db->folder().file("data/bonsettings.ini"));
    setSetting("BON", "Settingsname", "");
    of_frmBonSettings editor;
    QCOMPARE(editor.cmbStandardBon->count(), 0);
    editor.cmbBon[0]->setCurrentText("PLU");
    editor.txtBonSymb[0]->setText("5");
    const QString configBefore = QString::fromUtf8(m_db->folder().readFile("data/config.ini"));
    {
        MsgBoxAnswerer answers({1});
        editor.cmdBonFormul_Click();
        QCOMPARE(
            answers.prompts(),
            QStringList{"Es wurde nichts gespeichert: Geben Sie einen Namen für die Boneinstellungen ein."});
    }
    QVERIFY(!QFileInfo::exists(m_db->folder().file("data/bonsettings.ini")));
    QCOMPARE(QString::fromUtf8(m_db->folder().readFile("data/config.ini")), configBefore);
    // Saving without a name switches the editor to entering one by itself;
    // cmdNewBonSettings_Click() was not called here.
    QVERIFY(editor.newLayoutMode());
    QVERIFY(editor.txtNewBonSettingsName->styleSheet().contains("#FFC0C0"));
    // The typed width must survive the refused save, since the next save is expected to store it
    // without it being typed again.
    QCOMPARE(editor.txtBonSymb[0]->text(), QString("5"));
    editor.txtNewBonSettingsName->setText("Standard");
    {
        MsgBoxAnswerer answers({1});
        editor.cmdBonFormul_Click();
        QCOMPARE(answers.prompts(), QStringList{"Die neue Einstellungen wurden erfolgreich gespeichert!"});
    }
    QCOMPARE(bonLayoutNames(), QStringList{"Standard"});
    QVERIFY2(readBonSetting("Standard", "Onefield").startsWith("(PLU)(5)"),
             qPrintable(readBonSetting("Standard", "Onefield")));
    // With no layout active before, the first one saved becomes the active one: its formula and
    // its name both reach the BON section.
    QCOMPARE(bon("BonFormulaOne"), readBonSetting("Standard", "Onefield"));
    QCOMPARE(bon("Settingsname"), QString("Standard"));
}

void TestReceiptSetup::layoutTestOnSerialPort() {
    if (!PtyPair::available()) QSKIP("socat is not installed");
    // Declared before the pair so that it is destroyed after it; the folder the pair works in must
    // still exist while the pair is being shut down.
    QTemporaryDir dir;
    PtyPair pty(dir.path());
    // The port name can be opened only once the helper process has created it, so the test waits
    // before printing.
    QVERIFY(pty.waitReady());
    const QString preview = "  1x Artikel\r\n----";
    QVERIFY(printLayoutTest(preview, "17", pty.a).ok());
    QByteArray got;
    // The bytes pass through another process and arrive some time after the print call has
    // returned. The loop allows 50 * 20 ms, about one second, and ends early once all 37 bytes are
    // there.
    for (int i = 0; i < 50 && got.size() < 37; ++i) {
        QTest::qWait(20);
        got = pty.receivedAtB();
    }
    // The print mode typed as "17" arrives as the single byte 0x11. The preview goes out with its
    // CR LF unchanged and one LF after it. The length is given because the last byte is zero.
    QCOMPARE(got, QByteArray("\x1b@\x1b"
                             "d\x01\x1b!\x11"
                             "  1x Artikel\r\n----\n\x1b!\x00\x1b"
                             "d\x02\x1dV\x42\x00",
                             37));
    // A print mode that is no byte leaves its command out.
    QCOMPARE(layoutTestBytes("x", "300"), QByteArray("\x1b@\x1b"
                                                     "d\x01x\n\x1b!\x00\x1b"
                                                     "d\x02\x1dV\x42\x00",
                                                     17));
    // A port that cannot be opened is a failure for the message.
    QVERIFY(printLayoutTest(preview, "0", dir.path() + "/nothere").failed());
}

// Supplies main() with the application object the widgets need. The moc file is included below
// because the class with Q_OBJECT is declared in this source file and not in a header.
QTEST_MAIN(TestReceiptSetup)
#include "tst_receiptsetup.moc"

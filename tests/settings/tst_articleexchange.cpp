/*
 * Checks the path an article takes from a ";" file into the database and back out, and the
 * master-data script that carries a whole menu to another database. The early tests call the plain
 * functions directly: parseImportCsv splits and decodes the bytes, mapCsvRows picks the chosen
 * fields and refuses unfit lines, saveImportRows stores the rest. The later ones drive the pages,
 * which pass the file path and the mapped rows to each other through the shared
 * articleImportHandoff(), so choosing, mapping and showing must happen in that order. Tests that
 * touch the database open a billing fixture first, and the code under test reaches its tables
 * through objConn().
 */
#include "../billing/billingfixture.h"
#include "backoffice/ingredients.h"
#include "core/database.h"
#include "core/language.h"
#include "core/listsort.h"
#include "core/msgbox.h"
#include "core/programstate.h"
#include "fakeofficehost.h"
#include "pos/lineoptions.h"
#include "pos/orderentry.h"
#include "settings/articleexchange.h"
#include "settings/articlepages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSqlQuery>
#include <QTreeWidget>
#include <QtTest>

// Reading a ";" file of articles, the article CSV and the master-data script
// with its round trip into another database.
class TestArticleExchange : public QObject {
    Q_OBJECT
private slots:
    void init();
    // Qt Test pairs a slot with the slot of the same name plus "_data" and runs it once for each
    // row built there. A renamed test needs its partner renamed too.
    void parser_data();
    void parser();
    void columnWidths_data();
    void columnWidths();
    void mapping_data();
    void mapping();
    void prices_data();
    void prices();
    void unfitTextsRefused_data();
    void unfitTextsRefused();
    // The rows come from the shared backendRows(), which supplies the "backend" column fetched by
    // the test.
    void keyOrderAlike_data() { backendRows(); }
    void keyOrderAlike();
    void csvExport();
    void scriptStatements();
    void roundTrip_data() { backendRows(); }
    void roundTrip();
    void brokenScriptChangesNothing();
    void saveRows_data();
    void saveRows();
    void pages();
    void progressSteps_data();
    void progressSteps();
    void importListHandling();
};

namespace {
// A ";" file in the test's folder; "" when it cannot be written.
QString writeCsv(const QTemporaryDir& dir, const QByteArray& bytes) {
    // The name is fixed, so a second call with the same folder overwrites the earlier list.
    // importListHandling relies on this and reads each file before it writes the next.
    const QString path = dir.filePath(QStringLiteral("liste.csv"));
    QFile f(path);
    // The file is opened without text mode, so "\r\n" and Windows-1252 bytes reach the disk
    // unchanged on every platform.
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) return QString();
    return path;
}
} // namespace

// Qt Test calls this before every test function and every data row. Prices with a comma and the
// German messages compared below depend on both settings.
void TestArticleExchange::init() {
    strLanguage = QStringLiteral("german");
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
}

// A ";" ends a field instead of separating two, so text after the last one is dropped. "lines" is
// the zero-based index of the last line and also counts lines that give no row: four lines give 3,
// a single line gives 0, with or without a final line break.
void TestArticleExchange::parser_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("fields");
    QTest::addColumn<int>("lines");
    QTest::addColumn<QString>("rows"); // rows joined by "/", cells by ","
    QTest::newRow("every field followed by ;")
        << QByteArray("1;Cola;2,50;2,00;19;") << 5 << 0 << "1,Cola,2,50,2,00,19";
    QTest::newRow("without the last ;") << QByteArray("1;Cola;2,50;2,00;19") << 4 << 0 << "1,Cola,2,50,2,00";
    // Four lines give two rows: "ohne" has no ";" and the third line is empty, yet both still
    // count for "lines". The blanks before "PLU" are trimmed.
    QTest::newRow("line without ; and empty line are no rows")
        << QByteArray("  PLU;Name;\r\nohne\r\n\r\n7;Tee;\r\n") << 2 << 3 << "PLU,Name/7,Tee";
    QTest::newRow("Windows-1252 and empty cells") << QByteArray("1;K\xe4se;;\r\n") << 3 << 0 << "1,Käse,";
    QTest::newRow("valid UTF-8 is UTF-8") << QByteArray("1;K\xc3\xa4sesp\xc3\xa4tzle;\r\n2;Cr\xc3\xa8me;\r\n")
                                          << 2 << 1 << "1,Käsespätzle/2,Crème";
    // The literal is split after the mark because a hex escape takes in every hex digit that
    // follows it; written in one piece, the "1" would become part of "\xbf".
    QTest::newRow("UTF-8 with its mark") << QByteArray("\xef\xbb\xbf"
                                                       "1;K\xc3\xa4se;")
                                         << 2 << 0 << "1,Käse";
    QTest::newRow("not UTF-8 in one line: that line alone is Windows-1252")
        << QByteArray("1;K\xc3\xa4se;\r\n2;Gr\xfc\x9ctee;") << 2 << 1 << "1,Käse/2,Grüœtee";
}

void TestArticleExchange::parser() {
    QFETCH(QByteArray, bytes);
    QFETCH(int, fields);
    QFETCH(int, lines);
    QFETCH(QString, rows);
    const CsvImportFile f = parseImportCsv(bytes);
    QCOMPARE(f.fieldCount, fields);
    QCOMPARE(f.lineCount, lines);
    QStringList got;
    for (const QStringList& r : f.rows)
        got << r.join(',');
    QCOMPARE(got.join('/'), rows);
}

// The expected widths up to eight fields fit 11400 / (fields + 1): 11400 / 6 = 1900 for five,
// 11400 / 9 = 1266.67, rounded to 1267, for eight. From nine fields on the width stays at 1500.
void TestArticleExchange::columnWidths_data() {
    QTest::addColumn<int>("fields");
    QTest::addColumn<int>("twips");
    QTest::newRow("five fields") << 5 << 1900;
    QTest::newRow("three fields: 2850") << 3 << 2850;
    QTest::newRow("seven fields: 1425") << 7 << 1425;
    QTest::newRow("eight fields: 1266.67") << 8 << 1267;
    QTest::newRow("nine and more") << 9 << 1500;
    QTest::newRow("ten") << 10 << 1500;
}

void TestArticleExchange::columnWidths() {
    QFETCH(int, fields);
    QFETCH(int, twips);
    QCOMPARE(csvColumnWidthTwips(fields), twips);
}

// "fields" holds, in the order PLU, name, price, happy-hour price and VAT, the number of the
// file's field to take, counted from 1; 0 means not chosen. Expected rows are joined by "/" and
// their cells by "|".
void TestArticleExchange::mapping_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("firstRowToo");
    QTest::addColumn<QList<int>>("fields");
    QTest::addColumn<QString>("rows");
    QTest::addColumn<QList<int>>("refused");   // file lines refused for missing fields
    QTest::addColumn<QList<int>>("badPrices"); // file lines refused for their price
    const QByteArray file = "PLU;Name;VK;HH;MwSt;\r\n1;Cola;2,50;2,00;19;\r\n2;Tee;3.10;;7;";
    QTest::newRow("header left out") << file << false << QList<int>{1, 2, 3, 4, 5}
                                     << "1|Cola|2,50|2,00|19/2|Tee|3.10||7" << QList<int>{} << QList<int>{};
    QTest::newRow("header copied, fields swapped")
        << file << true << QList<int>{2, 1, 3, 0, 0} << "Cola|1|2,50||/Tee|2|3.10||" << QList<int>{}
        << QList<int>{1}; // the header's "VK" is no price
    // Field 6 does not exist in a file of five fields. The PLU stays empty, but the row is kept,
    // unlike a row that is shorter than the file's other rows.
    QTest::newRow("a field beyond F is empty")
        << file << false << QList<int>{6, 2, 0, 0, 0} << "|Cola|||/|Tee|||" << QList<int>{} << QList<int>{};
    const QByteArray cut = "PLU;Name;VK;HH;MwSt;\r\n1;Cola;2,50;2,00;19;\r\n\r\n2;Tee;\r\n3;Bier;4;4;8;";
    QTest::newRow("a row without price and VAT is refused with its line")
        << cut << false << QList<int>{1, 2, 3, 4, 5} << "1|Cola|2,50|2,00|19/3|Bier|4|4|8" << QList<int>{4}
        << QList<int>{};
    // Tee has only two fields, but only fields 1 and 2 are chosen, so nothing is missing and the
    // same file loses no row.
    QTest::newRow("a row that has every chosen field is taken")
        << cut << false << QList<int>{1, 2, 0, 0, 0} << "1|Cola|||/2|Tee|||/3|Bier|||" << QList<int>{}
        << QList<int>{};
    const QByteArray prices = "PLU;Name;VK;HH;\r\n1;Minus;-2,50;0;\r\n2;Drei Stellen;2,505;;\r\n"
                              "3;Zu gross;99999999999;;\r\n4;HH zu klein;2,50;-0,01;\r\n"
                              "5;Groesste;9.999.999,99;9999999.99;\r\n6;Exponent;1e3;;\r\n7;Leer;;;";
    QTest::newRow("prices the record file refuses, by line")
        << prices << false << QList<int>{1, 2, 3, 4, 0} << "5|Groesste|9.999.999,99|9999999.99|/7|Leer|||"
        << QList<int>{} << QList<int>{2, 3, 4, 5, 7};
    QTest::newRow("the happy-hour price is not chosen: only the price counts")
        << prices << false << QList<int>{1, 2, 3, 0, 0}
        << "4|HH zu klein|2,50||/5|Groesste|9.999.999,99||/7|Leer|||" << QList<int>{}
        << QList<int>{2, 3, 4, 7};
}

void TestArticleExchange::mapping() {
    QFETCH(QByteArray, file);
    QFETCH(bool, firstRowToo);
    QFETCH(QList<int>, fields);
    QFETCH(QString, rows);
    QFETCH(QList<int>, refused);
    QFETCH(QList<int>, badPrices);
    const CsvImportFile f = parseImportCsv(file);
    QList<int> refusedLines;
    QList<int> badPriceLines;
    // The two lists are filled by the call and keep apart why a line was left out: missing fields
    // in the first, an unfit price in the second.
    const QList<ImportRow> mapped = mapCsvRows(f, {fields[0], fields[1], fields[2], fields[3], fields[4]},
                                               firstRowToo, {}, &refusedLines, &badPriceLines);
    QStringList got;
    for (const ImportRow& r : mapped)
        got << QStringList{r.plu, r.name, r.price, r.priceHH, r.tax}.join('|');
    QCOMPARE(got.join('/'), rows);
    QCOMPARE(refusedLines, refused);
    QCOMPARE(badPriceLines, badPrices);
    if (!refused.isEmpty())
        QCOMPARE(refusedCsvLinesText(refusedLines), QString("Nicht übernommen, weil Felder fehlen: Zeile 4"));
    QStringList numbers;
    for (int line : badPrices)
        numbers << QString::number(line);
    // No refused line must give an empty text. Otherwise the numbers follow in file order, such as
    // "Zeile 2, 3, 4, 5, 7".
    QCOMPARE(refusedCsvPriceLinesText(badPriceLines),
             badPrices.isEmpty() ? QString()
                                 : "Nicht übernommen, weil der Preis kein Betrag von 0 bis 9.999.999,99 mit "
                                   "höchstens zwei Nachkommastellen ist: Zeile " +
                                       numbers.join(", "));
    // One row with the header left out copies nothing.
    QVERIFY(mapCsvRows(parseImportCsv("PLU;Name;"), {1, 2, 0, 0, 0}, false).isEmpty());
}

// -1 can stand for "refused" because a negative price is itself refused and so is never an
// expected value. An empty text is not refused: it counts as 0.
void TestArticleExchange::prices_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("value"); // -1: refused
    QTest::newRow("point") << "2.50" << 2.5;
    QTest::newRow("comma") << "2,50" << 2.5;
    QTest::newRow("thousands as exported") << "1.234,50" << 1234.5;
    QTest::newRow("empty is 0") << "" << 0.0;
    QTest::newRow("not a number") << "zwei" << -1.0;
    QTest::newRow("negative") << "-2,50" << -1.0;
    QTest::newRow("three decimals") << "2,505" << -1.0;
    QTest::newRow("beyond what a bill holds") << "99999999999" << -1.0;
    QTest::newRow("the largest") << "9.999.999,99" << 9999999.99;
    QTest::newRow("exponent") << "1e3" << -1.0;
}

void TestArticleExchange::prices() {
    QFETCH(QString, text);
    QFETCH(double, value);
    const auto p = importPrice(text);
    if (value < 0)
        QVERIFY(!p);
    else
        QCOMPARE(*p, value);
}

// A name or PLU with a control character (ESC p opens the drawer on every
// receipt naming it; a line feed splits the record of the next export) or
// a character the printers lack: the file's line is refused and named, the
// other lines are stored, nothing of that line.  A row edited in the list
// is checked again when it is saved.
void TestArticleExchange::unfitTextsRefused_data() {
    // Each row is run on every backend, because the second half of the test stores rows in the
    // database.
    QTest::addColumn<TestBackend>("backend");
    QTest::addColumn<QByteArray>("line"); // line 3 of the file, between two good ones
    QTest::addColumn<QString>("named");   // what the message names for line 3
    for (TestBackend b : testBackends()) {
        // The zero byte is added as a single character, since a QByteArray built from a literal
        // stops at the first zero. The message names the three control characters in their order;
        // the byte 0xFA is a letter in Windows-1252 and is not named.
        QTest::newRow(rowName(b, "drawer kick in a name"))
            << b << QByteArray("9;Drawer \x1bp") + '\0' + QByteArray("\x19\xfa Kick;4,50;;7,7;")
            << "Zeile 3: Steuerzeichen (U+001B), Steuerzeichen (U+0000), Steuerzeichen (U+0019)";
        // The line feed has no carriage return before it, so the parser does not end the line
        // there and the break stays inside the name.
        QTest::newRow(rowName(b, "line break in a name"))
            << b << QByteArray("9;Suppe\nZeile2;4,50;;7,7;") << "Zeile 3: Zeilenumbruch (U+000A)";
        QTest::newRow(rowName(b, "tab in a PLU"))
            << b << QByteArray("9\t1;Suppe;4,50;;7,7;") << "Zeile 3: Steuerzeichen (U+0009)";
        // The bytes are the UTF-8 form of "Łódź"; the "d" is written as \x64 because a plain "d"
        // would be read as part of the escape before it. "ó" exists in Windows-1252, so only "Ł"
        // and "ź" are named.
        QTest::newRow(rowName(b, "name beyond Windows-1252"))
            << b << QByteArray("9;\xc5\x81\xc3\xb3\x64\xc5\xba Pierogi;4,50;;7,7;")
            << "Zeile 3: „Ł“ (U+0141), „ź“ (U+017A)";
    }
}

void TestArticleExchange::unfitTextsRefused() {
    QFETCH(TestBackend, backend);
    QFETCH(QByteArray, line);
    QFETCH(QString, named);
    KASSE_BILLING_FIXTURE(fx, backend);
    const int category = 3;
    // The category starts empty, so the counts at the end are exactly the rows this test stored.
    fx.exec("DELETE FROM tbl_artikel WHERE CatID = ?", {category});
    const CsvImportFile file =
        parseImportCsv("PLU;Name;VK;HH;MwSt;\r\n7;Cola;2,50;;7,7;\r\n" + line + "\r\n8;Tee;3,10;;7,7;\r\n");
    QList<int> refused;
    QList<int> badPrices;
    QStringList badTexts;
    // The refused line must land only in badTexts. The two price and field lists are checked to
    // stay empty, so a line is not reported for a second reason.
    QList<ImportRow> rows = mapCsvRows(file, {1, 2, 3, 4, 5}, false, {}, &refused, &badPrices, &badTexts);
    QCOMPARE(badTexts, QStringList{named});
    QVERIFY(refused.isEmpty() && badPrices.isEmpty());
    QVERIFY2(refusedCsvTextLinesText(badTexts).endsWith("\r\n" + named),
             qPrintable(refusedCsvTextLinesText(badTexts)));
    QCOMPARE(rows.size(), 2);
    // The same text typed into the list afterwards.
    const QStringList typed =
        (line.contains("Pierogi") ? QString::fromUtf8(line) : QString::fromLatin1(line)).split(';');
    // The unfit row is added behind the two good ones as index 2, past the check in mapCsvRows,
    // with a valid price and VAT so that only its text can be the reason for refusal.
    rows << ImportRow{typed.value(0), typed.value(1), "4,50", "", "7,7"};
    const ImportSaveOutcome out =
        saveImportRows(rows, {true, true, true}, category, {}, true, ImportWay::SaveButton);
    // The outcome lists hold indexes into the rows passed in, not file lines: 0 and 1 are Cola and
    // Tee, 2 is the typed row. "failed" carries the message for it.
    QCOMPARE(out.saved, QList<int>({0, 1}));
    QCOMPARE(out.refused, QList<int>({2}));
    QCOMPARE(out.failed.size(), 1);
    QVERIFY2(out.failed.first().contains("“ enthält Zeichen,"), qPrintable(out.failed.first()));
    // The total and the count by name must both be 2. Together they show that the two good
    // articles were stored and nothing of the third.
    QCOMPARE(fx.scalar("SELECT COUNT(*) FROM tbl_artikel WHERE CatID = 3").toInt(), 2);
    QCOMPARE(
        fx.scalar("SELECT COUNT(*) FROM tbl_artikel WHERE CatID = 3 AND ProdName IN ('Cola', 'Tee')").toInt(),
        2);
}

// Keys without a sort place (the master-data import stores an empty field
// as NULL) and keys of one sort place come in one order on every backend:
// the unplaced first, equal places by their number.
void TestArticleExchange::keyOrderAlike() {
    QFETCH(TestBackend, backend);
    KASSE_BILLING_FIXTURE(fx, backend);
    fx.exec("DELETE FROM tbl_artikel WHERE CatID = 3");
    fx.exec("DELETE FROM tbl_beilage");
    // Bier and Anis share place 2 and are listed with Bier first, so ordering by name would put
    // them the wrong way round and fail the test.
    const QList<std::pair<const char*, QVariant>> rows{
        {"Bier", 2}, {"ohne 1", QVariant()}, {"Apfel", 1}, {"ohne 2", QVariant()}, {"Anis", 2}};
    // Articles get rising ids of their own from 901 on, in the order of the list. For tbl_beilage
    // the database assigns the key, and inserting in the same order gives the same ranking.
    int id = 900;
    for (const auto& [name, sort] : rows) {
        ++id;
        fx.exec("INSERT INTO tbl_artikel (ID, oID, PLU, ProdName, Price, CatID, SortID) VALUES (?, ?, ?, ?, "
                "1, 3, ?)",
                {id, id, QString::number(id), QString(name), sort});
        fx.exec("INSERT INTO tbl_beilage (Beilage, SortID) VALUES (?, ?)", {QString(name), sort});
    }
    // The two rows without a place come first by number, then Apfel with 1, then Bier (901) before
    // Anis (905), both with 2.
    const QStringList expected{"ohne 1", "ohne 2", "Apfel", "Bier", "Anis"};
    QStringList keys;
    for (const ArticleKey& k : readArticleKeys(objConn(), 3))
        keys << k.caption;
    QCOMPARE(keys, expected);
    QCOMPARE(readBeilageNames(objConn()), expected);
    // Article keys, side-dish names and the back office's side-dish list are three separate
    // readers, and each must give this one order.
    const auto list = ingredients::readSideDishList(objConn());
    QVERIFY(list);
    QStringList names;
    for (const ingredients::SideDish& d : *list)
        names << d.name;
    QCOMPARE(names, expected);
}

void TestArticleExchange::csvExport() {
    KASSE_BILLING_FIXTURE(fx, TestBackend::SQLite);
    // The leftover entry shows that the call empties the list itself: after a clean export it must
    // be gone.
    QStringList changed{"stale"};
    QCOMPARE(articleCsvBytes({{"0101", "Käse", "1.234,50", "", "7,7", "Speisen"}}, &changed),
             QByteArray("PLU;Artikelname;Preis;Happy-Hour-Preis;MwSt.;Warengruppe;\r\n"
                        "0101;K\xe4se;1.234,50;;7,7;Speisen;\r\n"));
    QCOMPARE(changed, QStringList());
    // A stored name beyond Windows-1252: "?" in the file, the line named.
    QCOMPARE(articleCsvBytes({{"0101", "Käse", "1", "", "7,7", "Speisen"},
                              {"0102", "Łódź Pierogi", "2", "", "7,7", "Speisen"}},
                             &changed),
             QByteArray("PLU;Artikelname;Preis;Happy-Hour-Preis;MwSt.;Warengruppe;\r\n"
                        "0101;K\xe4se;1;;7,7;Speisen;\r\n0102;?\xf3"
                        "d? Pierogi;2;;7,7;Speisen;\r\n"));
    QCOMPARE(changed, QStringList{"Zeile 3: „Ł“ (U+0141), „ź“ (U+017A)"});
    // A stored name with a line break stays one record: read back, the file
    // has one article, not a bogus second one ("Zeile2" at "4,50").
    const QByteArray bytes =
        articleCsvBytes({{"0103", "Suppe\r\nZeile2", "4,50", "", "7,7", "Speisen"}}, &changed);
    // Carriage return and line feed are replaced one by one, which gives two "?" and keeps the
    // record on a single line.
    QCOMPARE(bytes, QByteArray("PLU;Artikelname;Preis;Happy-Hour-Preis;MwSt.;Warengruppe;\r\n"
                               "0103;Suppe??Zeile2;4,50;;7,7;Speisen;\r\n"));
    QCOMPARE(changed, QStringList{"Zeile 2: Zeilenumbruch (U+000D), Zeilenumbruch (U+000A)"});
    // Two rows are the header and the one article; an unreplaced break would have added a third.
    QCOMPARE(parseImportCsv(bytes).rows.size(), 2);
}

void TestArticleExchange::scriptStatements() {
    KASSE_BILLING_FIXTURE(fx, TestBackend::SQLite);
    fx.exec("DELETE FROM tbl_artikel");
    fx.exec("DELETE FROM tbl_beilage");
    fx.exec("DELETE FROM tbl_zutaten");
    // Every category first gets no name and a colour that is not a number; the next statement
    // repairs category 1 only. The script thus has to show both cases: Null stays NULL, and the
    // colour 'x' becomes an empty text.
    fx.exec("UPDATE tbl_kategorien SET Catname = NULL, Catcolor = 'x'");
    fx.exec("UPDATE tbl_kategorien SET Catname = 'Bier''s', Catcolor = '255' WHERE ID = 1");
    // The values are chosen for their conversions: quotes in PLU and name must come out doubled,
    // the missing happy-hour price becomes 0, the colour is written as text and the stock of 2.5
    // becomes 2. oID is not part of the script.
    fx.exec("INSERT INTO tbl_artikel (PLU, PriceHH, ProdName, CatID, Price, ProdTaxID, ProdTax, ProdColor, "
            "SortID, "
            "Beilage, bestand, TaxMode, ProdTax2, oID) VALUES ('O''1', NULL, 'Wirt''s Pils', 1, 2.5, 1, 7.7, "
            "123, 1, "
            "0, 2.5, 1, 2.5, 1)");
    QString error;
    const auto script = masterDataScript(&error);
    QVERIFY2(script, qPrintable(error));
    const QStringList lines = script->split("\r\n");
    QCOMPARE(lines.first(),
             QString("UPDATE tbl_kategorien SET Catname = 'Bier''s', Catcolor = '255' WHERE ID = 1"));
    QCOMPARE(lines[1], QString("UPDATE tbl_kategorien SET Catname = NULL, Catcolor = '' WHERE ID = 2"));
    // The articles' DELETE cannot be the first line, since the category updates come before it.
    // The INSERT is looked up relative to it, so the number of categories does not matter.
    const int del = int(lines.indexOf("DELETE FROM TBL_ARTIKEL"));
    QVERIFY(del > 0);
    QCOMPARE(lines[del + 1],
             QString("INSERT INTO tbl_artikel (PLU, PriceHH, ProdName, CatID, Price, ProdTaxID, "
                     "ProdTax, ProdColor, SortID, Beilage, bestand, TaxMode, ProdTax2) VALUES ('O''1', "
                     "0, 'Wirt''s Pils', 1, 2.5, 1, 7.7, '123', 1, 0, 2, 1, 2.5)"));
    // Empty side dishes and ingredients: the script ends with the last DELETE.
    QCOMPARE(lines.mid(lines.size() - 3),
             QStringList({"DELETE FROM TBL_BEILAGE", "DELETE FROM TBL_ZUTATEN", ""}));
    // A Null where a number is needed ends the export without a script.
    fx.exec("UPDATE tbl_artikel SET Price = NULL");
    // Unlike the happy-hour price, which turned into 0 above, a missing normal price stops the
    // whole export, and the error names the column.
    QVERIFY(!masterDataScript(&error));
    QVERIFY(error.contains("Price"));
}

void TestArticleExchange::roundTrip() {
    QFETCH(TestBackend, backend);
    QTemporaryDir dir;
    const QString file = dir.filePath("QX_SQL_exportdaten.sql");
    QStringList before;
    // The connection is asked for on each call, so the same function reads the source database
    // first and the target later. It orders by PLU, name or category and leaves out article ids,
    // because the import assigns new ones.
    auto menu = [] {
        QStringList rows;
        QSqlQuery q(objConn());
        q.exec("SELECT PLU, ProdName, CatID, Price, PriceHH, ProdTax, ProdTax2, SortID FROM tbl_artikel "
               "ORDER BY PLU");
        while (q.next()) {
            QStringList r;
            for (int c = 0; c < 8; ++c)
                r << q.value(c).toString();
            rows << r.join('|');
        }
        q.exec("SELECT Zutaten, Preis1 FROM tbl_zutaten ORDER BY Zutaten");
        while (q.next())
            rows << q.value(0).toString() + "|" + q.value(1).toString();
        q.exec("SELECT ID, Catname FROM tbl_kategorien ORDER BY ID");
        while (q.next())
            rows << q.value(0).toString() + "|" + q.value(1).toString();
        return rows;
    };
    {
        KASSE_BILLING_FIXTURE(from, backend);
        // Quotes, accents and decimals in these rows must survive being written as SQL text and
        // read back.
        from.exec(
            "INSERT INTO tbl_artikel (PLU, PriceHH, ProdName, CatID, Price, ProdTaxID, ProdTax, ProdColor, "
            "SortID, Beilage, bestand, TaxMode, ProdTax2, oID) VALUES ('D''Or', 3, 'Crème brûlée', 2, 7.5, "
            "0, "
            "7.7, 0, 9, 0, 0, 1, 2.5, 999)");
        from.exec(
            "INSERT INTO tbl_artikel (PLU, PriceHH, ProdName, CatID, Price, ProdTaxID, ProdTax, ProdColor, "
            "SortID, Beilage, bestand, TaxMode, ProdTax2, oID) VALUES ('0299', 0, 'Bob''s Burger', 2, "
            "18.5, 0, 7.7, 0, 10, 0, 0, 0, 2.5, 1000)");
        from.exec("INSERT INTO tbl_zutaten (Zutaten, Preis1, Preis2, Preis3, Preis4, ArtikelMode) "
                  "VALUES ('Käse', 1.5, 0, 0, 0, 1)");
        before = menu();
        // The call returns something that tests false on success, hence the negation. The source
        // fixture closes with this block, while the script stays because its folder belongs to the
        // outer scope.
        QVERIFY(!writeMasterDataScript(file));
    }
    KASSE_BILLING_FIXTURE(to, backend);
    // The target is made to differ in its articles and category names, so the comparison can
    // succeed only if the import really wrote them. Its ingredients are left alone: the script
    // must replace them, and a leftover row would show in menu().
    to.exec("DELETE FROM tbl_artikel");
    to.exec("UPDATE tbl_kategorien SET Catname = 'alt'");
    strKellnerID = "181"; // the admin, with the settings right
    QString error;
    QVERIFY2(importMasterDataScript(file, &error), qPrintable(error));
    QCOMPARE(menu(), before);
    // Every imported row carries its own key as its public id.
    QCOMPARE(to.scalar("SELECT COUNT(*) FROM tbl_artikel WHERE oID = 0 OR oID <> ID").toInt(), 0);
    QCOMPARE(to.scalar("SELECT COUNT(*) FROM tbl_zutaten WHERE zOrID = 0 OR zOrID <> ID").toInt(), 0);
    // More than the two articles added above must arrive, so the checks before this one cannot
    // pass on an almost empty table.
    QVERIFY(to.scalar("SELECT COUNT(*) FROM tbl_artikel").toInt() > 2);

    // The POS shows the imported article on its category's keys and books it
    // by that key with its name and price.
    QString tag;
    // Both test articles were put into category 2. The key's tag is the article's oID, and it is
    // what the booking below receives.
    for (const ArticleKey& key : readArticleKeys(objConn(), 2))
        if (key.caption == "Bob's Burger") tag = key.tag;
    QCOMPARE(tag, to.scalar("SELECT oID FROM tbl_artikel WHERE ProdName = ?", {"Bob's Burger"}).toString());
    OrderContext ctx;
    ctx.db = objConn();
    ctx.kellnerID = "181";
    ctx.bonNr = 5;
    ctx.tischNr = 5;
    ctx.tischCaption = "Tisch: 5";
    // A fixed time keeps the booking independent of the hour at which the test runs.
    ctx.now = [] { return QDateTime(QDate(2024, 1, 2), QTime(12, 0)); };
    QuantityEntry quantity;
    const OrderBookingResult booked = bookArtikel(ctx, tag, 0, {}, quantity, 0);
    QVERIFY2(booked.booked(), qPrintable(booked.error));
    QCOMPARE(booked.line.name, QString("Bob's Burger"));
    QCOMPARE(booked.line.plu, QString("0299"));
    QCOMPARE(booked.line.price, 18.5);
    QCOMPARE(booked.line.tax2, 2.5);
    // The stored order line refers to the article by the same public id that the key carried.
    QCOMPARE(to.scalar("SELECT tpProdID FROM tbl_temp WHERE tpBonID = 5").toString(), tag);
    // Without the right nothing runs.
    strKellnerID = "182";
    // The script itself is good and was imported a moment ago, so the refusal can only come from
    // the changed user.
    QVERIFY(!importMasterDataScript(file, &error));
    QVERIFY(error.contains("Berechtigung"));
}

void TestArticleExchange::brokenScriptChangesNothing() {
    KASSE_BILLING_FIXTURE(fx, TestBackend::SQLite);
    QTemporaryDir dir;
    const QString file = dir.filePath("kaputt.sql");
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("DELETE FROM TBL_ARTIKEL\r\nINSERT INTO tbl_artikel (PLU) VALUES ('1')\r\nINSERT INTO gibtsnicht "
            "VALUES (1)\r\n");
    // Closing writes the buffered bytes out; the import opens the file by its path and could
    // otherwise find it empty.
    f.close();
    const QVariant count = fx.scalar("SELECT COUNT(*) FROM tbl_artikel");
    strKellnerID = "181";
    QString error;
    QVERIFY(!importMasterDataScript(file, &error));
    QVERIFY2(error.contains("Zeile 3"), qPrintable(error));
    QCOMPARE(fx.scalar("SELECT COUNT(*) FROM tbl_artikel"), count);
}

void TestArticleExchange::saveRows_data() {
    QTest::addColumn<TestBackend>("backend");
    QTest::addColumn<int>("way");          // 0 button, 1 drop
    QTest::addColumn<bool>("duplicates");  // "Duplikate erlauben"
    QTest::addColumn<QString>("tax");      // "file", "chosen", "none"
    // The text has four parts. "7.7|0|1|0" means a rate of 7.7 from the file, rate id 0, a second
    // rate set and no stamp in Checkprotocol.
    QTest::addColumn<QString>("expected"); // ProdTax|ProdTaxID|ProdTax2 set|stamp set of the first saved row
    for (TestBackend b : testBackends()) {
        // Of these four cases only the button with duplicates allowed sets the second rate, and
        // both cases without duplicates set the stamp.
        QTest::newRow(rowName(b, "button, duplicates")) << b << 0 << true << "file"
                                                        << "7.7|0|1|0";
        QTest::newRow(rowName(b, "button, no duplicates")) << b << 0 << false << "file"
                                                           << "7.7|0|0|1";
        QTest::newRow(rowName(b, "drop, duplicates, chosen rate")) << b << 1 << true << "chosen"
                                                                   << "2.5|2|0|0";
        QTest::newRow(rowName(b, "drop, no duplicates, no rate")) << b << 1 << false << "none"
                                                                  << "0|0|0|1";
    }
}

void TestArticleExchange::saveRows() {
    QFETCH(TestBackend, backend);
    QFETCH(int, way);
    QFETCH(bool, duplicates);
    QFETCH(QString, tax);
    QFETCH(QString, expected);
    KASSE_BILLING_FIXTURE(fx, backend);
    const int category = 3;
    fx.exec("DELETE FROM tbl_artikel WHERE CatID = ?", {category});
    // Five old articles take the places 1 to 5, so new ones must continue at 6 and can be picked
    // out below by SortID > 5.
    for (int i = 1; i <= 5; ++i)
        fx.exec(
            "INSERT INTO tbl_artikel (PLU, ProdName, CatID, Price, SortID, oID) VALUES (?, ?, ?, 1, ?, 1)",
            {QString("90%1").arg(i), QString("alt %1").arg(i), category, i});
    // Index 1 has no name, index 2 a price that is no number, and index 5 is not ticked. Only 0, 3
    // and 4 can be stored.
    const QList<ImportRow> rows = {
        {"1", "Cola", "2.50", "2,00", "7,7"}, {"2", "", "1", "", "7,7"},
        {"3", "Tee", "zwei", "", "7,7"},      {"4", "Wasser", "1.234,50", "", "7,7"},
        {"5", "Saft", "3", "", "7,7"},        {"6", "nicht markiert", "3", "", "7,7"}};
    const QList<bool> checked = {true, true, true, true, true, false};
    // For "none" the choice keeps no rate and does not read the file's either, so the article is
    // stored with 0.
    ImportTaxChoice choice;
    choice.fromFile = tax == "file";
    if (tax == "chosen") {
        choice.rate = "2,5";
        choice.rateId = 2;
    }
    // The journal may already hold entries, so its length is noted and only what follows is
    // checked.
    const int journalBefore = int(journalActions().size());
    const ImportSaveOutcome out = saveImportRows(rows, checked, category, choice, duplicates,
                                                 way == 0 ? ImportWay::SaveButton : ImportWay::Drop);
    // The lists hold row indexes. The unticked row 5 appears in none of them, and the refused row
    // 2 is not in "removed", so it stays in the list to be corrected.
    QCOMPARE(out.saved, QList<int>({0, 3, 4}));
    QCOMPARE(out.removed, QList<int>({0, 1, 3, 4})); // the row without a name goes too
    QCOMPARE(out.refused, QList<int>({2}));          // a price that is no number is never stored as 0
    QVERIFY(out.failed.isEmpty());
    QSqlQuery q(objConn());
    QVERIFY(q.exec(
        "SELECT ProdName, SortID, Price, PriceHH, ProdTax, ProdTaxID, ProdTax2, Checkprotocol, oID, ID "
        "FROM tbl_artikel WHERE CatID = 3 AND SortID > 5 ORDER BY SortID"));
    QStringList names;
    QList<int> sorts;
    QString first;
    while (q.next()) {
        names << q.value(0).toString();
        sorts << q.value(1).toInt();
        QCOMPARE(q.value(8), q.value(9)); // oID = ID
        // Only the first stored row, Cola, is turned into the text compared with "expected". An
        // empty or zero second rate both count as not set.
        if (first.isEmpty())
            first = QString::number(q.value(4).toDouble()) + "|" + QString::number(q.value(5).toInt()) + "|" +
                    (q.value(6).isNull() || q.value(6).toDouble() == 0 ? "0" : "1") + "|" +
                    (q.value(7).toString().isEmpty() ? "0" : "1");
        if (q.value(0) == "Wasser") QCOMPARE(q.value(2).toDouble(), 1234.5);
        if (q.value(0) == "Cola") QCOMPARE(q.value(3).toDouble(), 2.0);
    }
    QCOMPARE(names, QStringList({"Cola", "Wasser", "Saft"}));
    // The skipped rows leave no gaps: three stored articles take 6, 7 and 8.
    QCOMPARE(sorts, QList<int>({6, 7, 8}));
    QCOMPARE(first, expected);
    const QStringList journal = journalActions().mid(journalBefore);
    QCOMPARE(journal.size(), 3);
    // The file's "2.50" reaches the journal as "2,5", the German form without the trailing zero.
    QVERIFY2(journal[0].startsWith(getLangText("0220") + " Cola") && journal[0].endsWith(" 2,5"),
             qPrintable(journal[0]));
    QVERIFY(journal[0].contains(getLangText(way == 0 ? "0222" : "0223")));
}

// The three pages: mapping a file, saving checked rows by button, exporting.
void TestArticleExchange::pages() {
    KASSE_BILLING_FIXTURE(fx, TestBackend::SQLite);
    strKellnerID = "181";
    QTemporaryDir dir;
    // One price has a comma and one a point, so both spellings go through the pages.
    const QString csv = writeCsv(dir, "PLU;Name;VK;HH;MwSt;\r\n8001;Limo;2,80;;7,7;\r\n8002;Bier;3.50;;7,7;\r\n");
    QVERIFY(!csv.isEmpty());
    FakeHost host;
    of_frmImport import(&host);
    import.chooseFile = [&](const QString&) { return csv;
};
import.cmdCVSGroupSearch_Click();
// Choosing the file also leaves its path in the handoff, where the mapping page created next finds
// it. Creating that page earlier would give it no file.
QCOMPARE(import.txtCVS->text(), csv);
of_frmCSVOrder mapping(&host);
// The page lists the raw file, so the header counts as a third row; it is dropped only when the
// rows are taken over.
QCOMPARE(mapping.ListView1->topLevelItemCount(), 3);
QCOMPARE(mapping.comboFeld[4]->currentText(), QString("5"));
mapping.cmdImport_Click();
import.show();
QCOMPARE(import.LvArtikel->topLevelItemCount(), 2); // the header row stays behind
QVERIFY(import.CheckAlle->isEnabled());
// "speichern" without a category: text 0214.
{
    // The answerer must exist before the click, because the message waits for an answer. Each
    // block has its own, so prompts() holds only that step's messages.
    MsgBoxAnswerer answers({1});
    import.cmdSave_Click();
    QCOMPARE(answers.prompts(), QStringList({getLangText("0214")}));
}
import.selectedCategory = "2";
import.CheckAlle->click();
// The count is taken after ticking but before saving, which makes the check below independent of
// the articles the fixture brings along.
const int before = fx.count("tbl_artikel");
{
    MsgBoxAnswerer answers({1});
    import.cmdSave_Click();
    QVERIFY(answers.prompts().value(0).startsWith("2 " + getLangText("0215")));
}
QCOMPARE(fx.count("tbl_artikel"), before + 2);
// Stored rows leave the list, so a second click on save cannot store them again.
QCOMPARE(import.LvArtikel->topLevelItemCount(), 0);

of_frmExportArtikel exportPage(&host);
QString chosen = dir.filePath("export.csv");
exportPage.chooseFile = [&](const QString&, const QString&) { return chosen; };
{
    // Nothing is listed or ticked yet, so the page answers with a message and must not create the
    // file.
    MsgBoxAnswerer answers({1});
    exportPage.cmdExportAll_Click();
    QCOMPARE(answers.prompts(), QStringList({getLangText("0565")}));
}
QVERIFY(!QFile::exists(chosen));
exportPage.fillExportList("2");
QTreeWidgetItem* limo = nullptr;
for (int i = 0; i < exportPage.LvArtikel->topLevelItemCount(); ++i)
    if (exportPage.LvArtikel->topLevelItem(i)->text(2) == "Limo")
        limo = exportPage.LvArtikel->topLevelItem(i);
QVERIFY(limo);
// Only Limo is ticked, so its line must be the last one in the file, although Bier was saved into
// the same category.
limo->setCheckState(0, Qt::Checked);
{
    MsgBoxAnswerer answers({1});
    exportPage.cmdExportAll_Click();
}
QFile out(chosen);
QVERIFY(out.open(QIODevice::ReadOnly));
// The "\r\n" in front makes sure the record starts its line. Stored prices come back with two
// decimals, so the empty happy-hour price reads "0,00"; the category is taken from the list's
// column 6.
QVERIFY(out.readAll().endsWith("\r\n8001;Limo;2,80;0,00;7,7;" + limo->text(6).toLatin1() + ";\r\n"));
}

// The percent bar: the step is the row count / 100 rounded half to even; the
// bar moves when the count reaches step x (k + 1).
void TestArticleExchange::progressSteps_data() {
    QTest::addColumn<int>("rows");
    QTest::addColumn<QList<int>>("counts");   // the count after each row
    QTest::addColumn<QList<int>>("percents"); // -1: the bar stays
    // 30 / 100 rounds to a step of 0, so the next mark is 0 x (k + 1) = 0 every time. A count of 0
    // moves the bar, while 1 and 2 are not equal to the mark and leave it.
    QTest::newRow("30 rows: step 0, moves while nothing is saved")
        << 30 << QList<int>{0, 0, 1, 2} << QList<int>{1, 2, -1, -1};
    // With step 2 the marks are 2, 4, 6. The count 4 moves the bar to 2 %, and the same count
    // again, after a row that was not saved, does not.
    QTest::newRow("250 rows: step 2 (2.5 to even)")
        << 250 << QList<int>{1, 2, 3, 4, 4} << QList<int>{-1, 1, -1, 2, -1};
    QTest::newRow("350 rows: step 4 (3.5 to even)") << 350 << QList<int>{3, 4, 8} << QList<int>{-1, 1, 2};
    QList<int> counts, percents;
    // Row 101 would hit the next mark of step 1, so it checks the stop at 100 %.
    for (int n = 1; n <= 101; ++n) {
        counts << n;
        percents << (n <= 100 ? n : -1);
    }
    QTest::newRow("100 rows: step 1, never past 100 %") << 100 << counts << percents;
}

void TestArticleExchange::progressSteps() {
    QFETCH(int, rows);
    QFETCH(QList<int>, counts);
    QFETCH(QList<int>, percents);
    // One object serves the whole sequence because it remembers how far the bar has moved; each
    // expected value depends on the counts before it.
    ListProgress progress(rows);
    for (int i = 0; i < counts.size(); ++i)
        QCOMPARE(progress.afterRow(counts[i]).value_or(-1), percents[i]);
}

// The import list: sorting by a column (descending first), dragging a row to
// a new place, the ticked row highlighted, and the progress panel of a save.
void TestArticleExchange::importListHandling() {
    KASSE_BILLING_FIXTURE(fx, TestBackend::SQLite);
    strKellnerID = "181";
    QTemporaryDir dir;
    const QString csv = writeCsv(dir, "8002;Bier;3.50;;7,7;\r\n8001;Limo;2,80;;7,7;\r\n8010;Wein;6,00;;7,7;\r\n");
    QVERIFY(!csv.isEmpty());
    FakeHost host;
    of_frmImport import(&host);
    import.chooseFile = [&](const QString&) { return csv; };
    import.cmdCVSGroupSearch_Click();
    of_frmCSVOrder mapping(&host);
    // This file has no header, so the box is cleared; otherwise the first article would stay
    // behind as in the page test.
    mapping.chbKopf->setChecked(false);
    mapping.cmdImport_Click();
    import.resize(900, 600);
    import.show();
    QTreeWidget* lv = import.LvArtikel;
    // Column 1 holds the PLU. Reading the widget anew on each call shows the order the user sees.
    auto plus = [lv] {
        QStringList out;
        for (int i = 0; i < lv->topLevelItemCount(); ++i)
            out << lv->topLevelItem(i)->text(1);
        return out;
    };
    QCOMPARE(plus(), (QStringList{"8002", "8001", "8010"}));
    // The header's signal is sent directly instead of clicking at a position. A second one on the
    // same column turns the order round.
    emit lv->header()->sectionClicked(1);
    QCOMPARE(plus(), (QStringList{"8010", "8002", "8001"}));
    emit lv->header()->sectionClicked(1);
    QCOMPARE(plus(), (QStringList{"8001", "8002", "8010"}));

    // A row dragged onto the last row takes its place.
    QVERIFY(QTest::qWaitForWindowExposed(&import));
    // 8001 is dropped on the middle of the last row, 8010. It ends up last and the other two move
    // up. The item's rectangle is usable only once the window is shown, hence the wait before.
    lv->setCurrentItem(lv->topLevelItem(0));
    QVERIFY(moveListViewItem(lv, lv->visualItemRect(lv->topLevelItem(2)).center()));
    QCOMPARE(plus(), (QStringList{"8002", "8010", "8001"}));

    // A ticked row is drawn highlighted, and only the last one.
    const QColor highlight = lv->palette().color(QPalette::Highlight);
    lv->topLevelItem(0)->setCheckState(0, Qt::Checked);
    QCOMPARE(lv->topLevelItem(0)->background(2).color(), highlight);
    lv->topLevelItem(2)->setCheckState(0, Qt::Checked);
    QCOMPARE(lv->topLevelItem(2)->background(2).color(), highlight);
    // The first row is still ticked and only loses its colour. Rows 8002 and 8001 are therefore
    // both saved below, and 8010 remains.
    QVERIFY(lv->topLevelItem(0)->background(2).style() == Qt::NoBrush);

    // Saving two of three rows: the panel counts them, then offers "Ok".
    QVERIFY(import.picLoad->isHidden());
    import.selectedCategory = "2";
    {
        MsgBoxAnswerer answers({1});
        import.cmdSave_Click();
    }
    QVERIFY(!import.picLoad->isHidden());
    // The total names all three rows of the list, while the counter beside it shows the two that
    // were stored.
    QCOMPARE(import.lblGesamt->text(),
             getLangText("0217") + " 3 " + getLangText("0218"));
    QCOMPARE(import.lblLoad->text(), QString("2"));
    // When the save is done the bar gives way to the button, and the panel stays until that button
    // is clicked.
    QVERIFY(import.PicLoadBar->isHidden());
    QVERIFY(!import.cmdLoadSave->isHidden());
    QCOMPARE(plus(), QStringList{"8010"});
    import.cmdLoadSave->click();
    QVERIFY(import.picLoad->isHidden());

    // Dropped on a node: the drop's own total line.
    lv->topLevelItem(0)->setCheckState(0, Qt::Checked);
    {
        MsgBoxAnswerer answers({1});
        import.saveInto(2, ImportWay::Drop);
        QVERIFY(answers.prompts().value(0).startsWith("1 " + getLangText("0224")));
    }
    // A drop uses a fixed text for its total, unlike the button's save, which builds it from the
    // language texts 0217 and 0218.
    QCOMPARE(import.lblGesamt->text(), QString("Insgesamt: 1 Artikel"));
    QCOMPARE(import.lblLoad->text(), QString("1"));

    // The mapping page shows its bar while 250 rows go over (step 2: full
    // after 200 rows).
    QByteArray big;
    for (int i = 0; i < 250; ++i)
        big += QByteArray::number(9000 + i) + ";Artikel;1,00;;7,7;\r\n";
    // Setting the path here stands in for the first page's file choice. The new page reads it, so
    // it has to be set before the page is created.
    articleImportHandoff().file = writeCsv(dir, big);
    of_frmCSVOrder bigMapping(&host);
    QVERIFY(bigMapping.picLoad->isHidden());
    bigMapping.chbKopf->setChecked(false);
    bigMapping.cmdImport_Click();
    QVERIFY(!bigMapping.picLoad->isHidden());
    // Step 2 fills the bar at row 200. The remaining 50 rows must not push it past 100, yet all
    // 250 are handed over.
    QCOMPARE(bigMapping.PicLoadBar->value(), 100);
    QCOMPARE(articleImportHandoff().rows->size(), 250);

    // A row without its price and VAT is not taken, and the page names its line.
    articleImportHandoff().file = writeCsv(dir, "PLU;Name;VK;HH;MwSt;\r\n8101;Limo;2,80;;7,7;\r\n8102;Bier;\r\n");
    of_frmCSVOrder cutMapping(&host);
    {
        MsgBoxAnswerer answers({1});
        cutMapping.cmdImport_Click();
        QCOMPARE(answers.prompts(), QStringList({"Nicht übernommen, weil Felder fehlen: Zeile 3"}));
    }
    QCOMPARE(articleImportHandoff().rows->size(), 1);
}

// Supplies main() with the application object that the pages' widgets need. The moc file is
// included below because the class with Q_OBJECT is defined in this source file and not in a
// header.
QTEST_MAIN(TestArticleExchange)
#include "tst_articleexchange.moc"

/*
 * Checks the files a till exchanges: the SQL script of its open tables, the helpers that write,
 * extend and delete files in a folder, and the import of a master-data file. The database tests
 * run once per backend from testBackends(), each row on its own fresh database. Both import tests
 * start from seedMasterData(). One looks at what each mode leaves in the tables, the other feeds
 * faulty files and compares masterTables() snapshots from before and after.
 */
#include "core/convert.h"
#include "core/sqldialect.h"
#include "pos/exchangefiles.h"
#include "tischtestdb.h"

#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

// The open-table script of a main till, byte for byte, and the file helpers.

namespace {

// Opens the script even when the till has no order, so that old rows of this till go away on the
// receiving side.
const QString kDel = QStringLiteral("DELETE FROM tbl_tische WHERE KassenID = 1\r\n");
// The order of these columns fixes the order of the values in the expected rows below.
const QString kTempHead = QStringLiteral(
    "INSERT INTO tbl_temp (tpProdID, tpPLU, tpKellnerID, tpProdName, tpProdPrice, tpProdTax, "
    "tpProdVol, tpDate, tpBonID, tpCatID, tpHHRabatt, tpMode, tpKeyID, tpStorno, tpBestellMode, "
    "tpBestellPrint, tpKundenNr, tpBestellTalonPrint, tpKundenRabatt, tpZutaten, tpBeilage, "
    "tpSitzplatz, tpProdAltPrice, tpZutatenText, tpGang, tpProdTax2) VALUES (");
const QString kTischHead =
    QStringLiteral("INSERT INTO tbl_tische (EbeneID, TischNr, PersonalID, BonNr, Datum, "
                   "settMode, aktive, KundenNr, KundenRabatt, TischAlias, KassenID) VALUES (");

} // namespace

class TestExchangeFiles : public QObject {
    Q_OBJECT
private slots:
    void openTablesScript_data();
    void openTablesScript();
    void fileHelpers();
    void masterDataImport_data();
    void masterDataImport();
    void masterDataRefused_data();
    void masterDataRefused();
};

// The kind doubles as the row name and as the switch in openTablesScript(), so both places must
// use the same text.
void TestExchangeFiles::openTablesScript_data() {
    QTest::addColumn<TestBackend>("backend");
    QTest::addColumn<QString>("kind");
    for (TestBackend b : testBackends())
        for (const char* k : {"empty main till", "order without lines", "nulls and quotes"})
            QTest::newRow(rowName(b, k).constData()) << b << QString::fromLatin1(k);
}

void TestExchangeFiles::openTablesScript() {
    QFETCH(TestBackend, backend);
    QFETCH(QString, kind);
    KASSE_TISCH_DB(t, backend);
    // Another terminal's order never appears.
    t.exec("INSERT INTO tbl_tische (TischNr, BonNr, PersonalID, KassenID, Datum, aktive) VALUES (4, 4, 282, "
           "2, ?, 1)",
           {sql::dateValue(t.db(), QDateTime(QDate(2026, 3, 5), QTime(18, 0)))});
    // For "empty main till" this one line is the whole expected script, although terminal 2 has an
    // order.
    QString expected = kDel;
    if (kind == "order without lines") {
        t.exec(
            "INSERT INTO tbl_tische (EbeneID, TischNr, BonNr, PersonalID, KassenID, Datum, settMode, aktive, "
            "KundenNr, KundenRabatt, TischAlias) VALUES (2, 5, 5, 181, 1, ?, 1, 1, 17, 2.5, 3)",
            {sql::dateValue(t.db(), QDateTime(QDate(2026, 3, 5), QTime(19, 42, 7)))});
        // The lines of an order are deleted by BonNr even if it has none here. Values stand in the
        // order of kTischHead: level 2, table 5, operator 181, BonNr 5, and the till's number 1
        // last.
        expected += kTischHead + "2, 5, 181, 5, cdate('05.03.2026 19:42:07'), 1, 1, 17, 2.5, 3, 1)\r\n" +
                    "DELETE FROM tbl_temp WHERE tpBonID IN (5)\r\n";
    } else if (kind == "nulls and quotes") {
        // EbeneID, settMode and the customer columns are NULL here and come out as 0, but a NULL
        // aktive comes out as 1.
        t.exec(
            "INSERT INTO tbl_tische (EbeneID, TischNr, BonNr, PersonalID, KassenID, Datum, settMode, aktive, "
            "KundenNr, KundenRabatt, TischAlias) VALUES (NULL, 7, 7, 182, 1, ?, NULL, NULL, NULL, NULL, "
            "NULL)",
            {sql::dateValue(t.db(), QDateTime(QDate(2026, 3, 5), QTime(20, 0)))});
        // NULL numbers (tpProdID, tpStorno) become 0 and the NULL text tpZutaten becomes ''. The
        // operator is stored as text and written without quotes, while the PLU keeps them; the
        // quote in the name is doubled again in the script.
        t.exec("INSERT INTO tbl_temp (tpProdID, tpPLU, tpKellnerID, tpProdName, tpProdPrice, tpProdTax, "
               "tpProdVol, "
               "tpDate, tpBonID, tpStorno, tpZutaten, tpProdAltPrice, tpProdTax2) "
               "VALUES (NULL, 'FRTEXT', '182', 'Chef''s Wahl', 3.5, 7.7, 1, ?, 7, NULL, NULL, 3.5, 2.5)",
               {sql::dateValue(t.db(), QDateTime(QDate(2026, 3, 5), QTime(20, 1)))});
        expected +=
            kTischHead + "0, 7, 182, 7, cdate('05.03.2026 20:00:00'), 0, 1, 0, 0, 0, 1)\r\n" +
            "DELETE FROM tbl_temp WHERE tpBonID IN (7)\r\n" + kTempHead +
            "0, 'FRTEXT', 182, 'Chef''s Wahl', 3.5, 7.7, 1, cdate('05.03.2026 20:01:00'), 7, 0, 0, 0, 0, 0, "
            "0, 0, 0, 0, 0, '', '', '', 3.5, '', '', 2.5)\r\n";
    }
    // Compared as one text, so the order of the statements and each line end count as well.
    QCOMPARE(buildOpenTablesSql(t.db(), 1), expected);

    // The main till's file: the script and one more line end.
    QVERIFY(QDir().mkpath(t.folder().file("postemp")));
    // Takes no path: the file lands in postemp of the program folder, with the till's number in
    // its name.
    QVERIFY(writeOpenTablesFile(t.db(), 1));
    QFile f(t.folder().file("postemp/import_1.impo"));
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), (expected + "\r\n").toLatin1());
}

void TestExchangeFiles::fileHelpers() {
    TempProgramFolder folder;
    const QString dir = folder.file("out");
    QVERIFY(QDir().mkpath(dir));
    // The list is split at "|" and the empty entry between the two bars gives no file; each number
    // becomes a prefix, as in "2-import_1.impo".
    QVERIFY(writeImpoFiles("DELETE FROM x", dir, "import_1", "2||3"));
    QVERIFY(QFile::exists(dir + "/2-import_1.impo"));
    QVERIFY(QFile::exists(dir + "/3-import_1.impo"));
    QVERIFY(!QFile::exists(dir + "/-import_1.impo"));
    // An empty terminal list means one file without a prefix. The second call must add to the
    // first one's text, and each call closes its line with CR LF.
    QVERIFY(appendTerminalFiles("a;b", dir, "Checksum.csv", ""));
    QVERIFY(appendTerminalFiles("c;d", dir, "Checksum.csv", ""));
    QFile c(dir + "/Checksum.csv");
    QVERIFY(c.open(QIODevice::ReadOnly));
    QCOMPARE(c.readAll(), QByteArray("a;b\r\nc;d\r\n"));
    // Needs the same folder, name and list as the writing call, since the file names are built
    // from them.
    deleteImpoFiles(dir, "import_1", "2|3");
    QVERIFY(!QFile::exists(dir + "/2-import_1.impo"));
    QVERIFY(!QFile::exists(dir + "/3-import_1.impo"));
}

namespace {

// Two articles in the database (oID 10 "Cola", oID 11 "Bier"), one ingredient,
// one customer and one floor level with a table.
void seedMasterData(TischTestDb& t) {
    // The database starts as a copy of the shipped installation; these tables are emptied so that
    // the counts checked later are exact.
    t.exec("DELETE FROM tbl_artikel");
    t.exec("DELETE FROM tbl_zutaten");
    t.exec("DELETE FROM TBL_KUNDEN");
    t.exec("DELETE FROM TBL_TISCH_EBENE");
    t.exec("DELETE FROM TBL_EBENE_DETAILS");
    // ID and oID are equal in both articles, which lets the import test demand that no article has
    // differing ones.
    t.exec("INSERT INTO tbl_artikel (ID, oID, PLU, ProdName, Price, CatID) VALUES (10, 10, '100', 'Cola', 4, "
           "1)");
    t.exec("INSERT INTO tbl_artikel (ID, oID, PLU, ProdName, Price, CatID) VALUES (11, 11, '200', 'Bier', 5, "
           "1)");
    t.exec("INSERT INTO tbl_zutaten (Zutaten, Preis1) VALUES ('Zitrone', 0.5)");
    t.exec("INSERT INTO TBL_KUNDEN (oKID, KNummer, KName) VALUES (3, 'K3', 'Alt')");
    t.exec("INSERT INTO TBL_TISCH_EBENE (E_OID, E_NAME) VALUES (1, 'Saal')");
    t.exec("INSERT INTO TBL_EBENE_DETAILS (ED_OID, E_ID, ED_NAME) VALUES (1, 1, 'T1')");
}

// One record per line, fields split by semicolons, the first being the record type: 1 category, 2
// article, 3 ingredient, 4 side dish, 5 happy hour, 6 floor level, 7 table, 8 customer. Article 10
// meets the seeded Cola and article 12 is new. The blank line must be skipped, decimals carry a
// comma, and the last field of types 6, 7 and 8 is the row's own id (7, 71 and 9).
const QByteArray kMasterFile = "1;1;Getränke;255;2;1\r\n"
                               "2;10;101;3,5;Cola 3dl;1;4,2;1;7,7;255;3;True;12;1;2,5\r\n"
                               "\r\n"
                               "2;12;300;0;Chef's Wein;1;9,8;1;7,7;;1;0;0;1;2,5\r\n"
                               "3;0;Eis;0,5;0,5;0;0;1\r\n"
                               "4;0;Pommes;2\r\n"
                               "5;1;6;17:00;18:00;10\r\n"
                               "6;Terrasse;65280;;1;1;2;Draußen;;0;800;600;7\r\n"
                               "7;7;Tisch 1;T1;255;71\r\n"
                               "8;K9;Firma;Neu;Weg 1;8000;Zürich;;5;;05.03.2026;01.02.1980 00:00:00;9\r\n";

} // namespace

void TestExchangeFiles::masterDataImport_data() {
    QTest::addColumn<TestBackend>("backend");
    QTest::addColumn<int>("mode");
    for (TestBackend b : testBackends())
        for (int m : {1, 2, 3, 4})
            QTest::newRow(rowName(b, QByteArray("mode ") + QByteArray::number(m)).constData()) << b << m;
}

// Each mode clears its own tables and then takes every record of the file;
// mode 1 removes the articles the file does not name and updates the one it
// names by its oID.
void TestExchangeFiles::masterDataImport() {
    QFETCH(TestBackend, backend);
    QFETCH(int, mode);
    KASSE_TISCH_DB(t, backend);
    seedMasterData(t);
    // The literal is UTF-8 and is turned into Windows-1252 bytes; the checks for "Getränke" and
    // "Zürich" show that the umlauts are read back properly.
    t.folder().writeFile("data/stamm.txt", toWindows1252(QString::fromUtf8(kMasterFile)));
    QString error;
    // The path has a backslash here and a slash in masterDataRefused(); both must find the file.
    QVERIFY2(importMasterDataFile("data\\stamm.txt", mode, &error), qPrintable(error));
    const qint64 articles = t.count("SELECT COUNT(*) FROM tbl_artikel");
    if (mode == 4) {
        // In mode 4 the import succeeds and the counts stay at the seeded two articles and one
        // customer, so the checks for imported records below do not apply.
        QCOMPARE(articles, 2);
        QCOMPARE(t.count("SELECT COUNT(*) FROM TBL_KUNDEN"), 1);
        return;
    }
    if (mode == 1) {
        QCOMPARE(articles, 2); // 10 updated, 11 gone, 12 new
        // The row found by oID 10 takes the file's values: the price "4,2" is stored as 4.2 and
        // the name changes from "Cola".
        QCOMPARE(t.count("SELECT COUNT(*) FROM tbl_artikel WHERE oID = 10 AND ProdName = 'Cola 3dl' AND "
                         "Price = 4.2 AND Beilage = -1 AND aktiv_update = 0"),
                 1);
        // The apostrophe must arrive as plain text, and the new article gets its file number 12 as
        // both ID and oID.
        QCOMPARE(
            t.count(
                "SELECT COUNT(*) FROM tbl_artikel WHERE oID = 12 AND ID = 12 AND ProdName = 'Chef''s Wein' "
                "AND Price = 9.8 AND PriceHH = 0"),
            1);
        // The POS finds the new article by its number.
        QCOMPARE(t.count("SELECT COUNT(*) FROM tbl_artikel WHERE oID <> ID"), 0);
        QCOMPARE(t.count("SELECT COUNT(*) FROM tbl_artikel WHERE oID = 11"), 0);
        QCOMPARE(t.count("SELECT COUNT(*) FROM tbl_kategorien WHERE ID = 1 AND Catname = 'Getränke'"), 1);
        // Counts named categories, so rows without a name do not disturb the result.
        QCOMPARE(t.count("SELECT COUNT(*) FROM tbl_kategorien WHERE Catname IS NOT NULL"), 1);
        // The seeded "Zitrone" is gone and "Eis" has taken its place.
        QCOMPARE(t.count("SELECT COUNT(*) FROM tbl_zutaten"), 1);
        QCOMPARE(t.count("SELECT COUNT(*) FROM tbl_zutaten WHERE Zutaten = 'Eis'"), 1);
        QCOMPARE(t.count("SELECT COUNT(*) FROM tbl_happyhour WHERE Zeitvon = '17:00' AND Rabatt = 10"), 1);
    } else {
        // Two seeded articles plus number 12 make three; "Bier" survives because these modes do
        // not clear articles.
        QCOMPARE(articles, 3); // the articles stay; 10 is updated, 12 added
    }
    // Every record is imported whatever the mode; the mode decides what is
    // cleared before.
    QCOMPARE(t.count("SELECT COUNT(*) FROM TBL_KUNDEN"), mode == 2 ? 1 : 2);
    QCOMPARE(t.count("SELECT COUNT(*) FROM TBL_KUNDEN WHERE oKID = 9 AND KOrt = 'Zürich'"), 1);
    // Mode 3 clears the levels, which leaves the file's "Terrasse"; otherwise the seeded "Saal"
    // stays beside it. The customers follow the same pattern with mode 2.
    QCOMPARE(t.count("SELECT COUNT(*) FROM TBL_TISCH_EBENE"), mode == 3 ? 1 : 2);
    QCOMPARE(t.count("SELECT COUNT(*) FROM TBL_TISCH_EBENE WHERE E_OID = 7 AND E_AKTIV = 1"), 1);
    QCOMPARE(t.count("SELECT COUNT(*) FROM TBL_EBENE_DETAILS WHERE ED_OID = 71"), 1);
}

namespace {

// Every row of the tables an import may change, in a fixed order.
QStringList masterTables(const QSqlDatabase& db) {
    QStringList rows;
    for (const char* table : {"tbl_artikel", "tbl_kategorien", "tbl_zutaten", "tbl_beilage", "tbl_happyhour",
                              "TBL_KUNDEN", "TBL_TISCH_EBENE", "TBL_EBENE_DETAILS"}) {
        QSqlQuery q(db);
        // A failed query gives a list with just the error text, which the size check in
        // masterDataRefused() catches.
        if (!q.exec(QStringLiteral("SELECT * FROM %1").arg(QLatin1String(table))))
            return {q.lastError().text()};
        QStringList tableRows;
        while (q.next()) {
            QStringList cells;
            // NULL is spelled out, so a change from NULL to an empty text shows up in the
            // comparison.
            for (int c = 0; c < q.record().count(); ++c)
                cells << (q.isNull(c) ? QStringLiteral("NULL") : q.value(c).toString());
            tableRows << QLatin1String(table) + QLatin1Char(':') + cells.join(QLatin1Char('|'));
        }
        // SELECT without ORDER BY promises no row order, so the rows are sorted within each table.
        tableRows.sort();
        rows << tableRows;
    }
    return rows;
}

// A valid article record. Mode 1 refuses a file without an article before it reports a faulty
// line, so the rows below add this one to reach the error they are about.
const QByteArray kCola = "2;10;101;3,5;Cola 3dl;1;4,2;1;7,7;255;3;True;12;1;2,5\r\n";

} // namespace

void TestExchangeFiles::masterDataRefused_data() {
    QTest::addColumn<TestBackend>("backend");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("error");
    // A valid record that is no article; placed first, it also shifts the faulty line to number 2
    // or 3 and so tests the line count.
    const QByteArray pommes = "4;0;Pommes;2\r\n";
    const QString none = QStringLiteral("Die Datei data/stamm.txt enthält %1; nichts wurde geändert.");
    // Filled by a fixed formula, so each run sees the same bytes. Its values repeat after 251
    // steps and cover 0 to 250, so NUL and line-end bytes are among them.
    QByteArray random(600, '\0');
    for (int i = 0; i < random.size(); ++i)
        random[i] = char((i * 7919 + 13) % 251);
    // The length 2 is given for the byte order mark, and the text's size is doubled because each
    // of its Latin-1 characters takes one two-byte unit. The data is in the machine's byte order,
    // which matches this mark on little-endian machines.
    const QByteArray utf16 =
        QByteArray("\xff\xfe", 2) +
        QByteArray(reinterpret_cast<const char*>(QString::fromLatin1(kCola).utf16()), kCola.size() * 2);
    for (TestBackend b : testBackends()) {
        // Adds one row for the current backend, so each case below is run on all of them.
        auto row = [&](const char* name, int mode, const QByteArray& bytes, const QString& error) {
            QTest::newRow(rowName(b, name).constData()) << b << mode << bytes << error;
        };
        // Each mode needs one record type: 1 an article, 2 a customer, 3 a floor level. Its
        // absence is reported ahead of unreadable lines, which is why random bytes and UTF-16 give
        // the same message as an empty file.
        row("empty file", 1, "", none.arg("keinen Artikel (Satzart 2)"));
        row("blank lines only", 1, "\r\n \r\n", none.arg("keinen Artikel (Satzart 2)"));
        row("random bytes", 1, random, none.arg("keinen Artikel (Satzart 2)"));
        row("UTF-16", 1, utf16, none.arg("keinen Artikel (Satzart 2)"));
        row("side dishes but no article", 1, pommes, none.arg("keinen Artikel (Satzart 2)"));
        row("customers: none in the file", 2, kCola, none.arg("keinen Kunden (Satzart 8)"));
        row("floor plan: no level in the file", 3, "7;7;Tisch 1;T1;255;71\r\n",
            none.arg("keine Ebene (Satzart 6)"));
        row("unknown record type", 1, pommes + kCola + "9;whatever\r\n", "Zeile 3: unbekannte Satzart \"9\"");
        row("article behind an unknown line", 1, pommes + "x\r\n" + kCola,
            "Zeile 2: unbekannte Satzart \"x\"");
        // Fields are counted from 0 with the record type as field 0; "3;0;Eis;0,5" ends at field
        // 3, so field 4 is the first one missing.
        row("too few fields", 1, pommes + kCola + "3;0;Eis;0,5\r\n", "Zeile 3: Feld 4 (Preis2) fehlt");
        row("price no number", 1, pommes + kCola + "2;12;300;0;Wein;1;teuer;1;7,7;;1;0;0;1;2,5\r\n",
            "Zeile 3: Price ist kein Preis von 0 bis 9.999.999,99: teuer");
        // A readable number, so it must be the range check that refuses it.
        row("price 1e308", 1, pommes + kCola + "2;12;300;0;Wein;1;1e308;1;7,7;;1;0;0;1;2,5\r\n",
            "Zeile 3: Price ist kein Preis von 0 bis 9.999.999,99: 1e308");
        row("price below 0", 1, pommes + kCola + "2;12;300;0;Wein;1;-5;1;7,7;;1;0;0;1;2,5\r\n",
            "Zeile 3: Price ist kein Preis von 0 bis 9.999.999,99: -5");
        // 1,005 lies within the range and is refused for its third decimal.
        row("happy-hour price of three decimals", 1,
            pommes + kCola + "2;12;300;1,005;Wein;1;5;1;7,7;;1;0;0;1;2,5\r\n",
            "Zeile 3: PriceHH ist kein Preis von 0 bis 9.999.999,99: 1,005");
        // One cent above the highest price allowed.
        row("ingredient price above the most", 1, kCola + pommes + "3;0;Eis;10000000;0;0;0;1\r\n",
            "Zeile 3: Preis1 ist kein Preis von 0 bis 9.999.999,99: 10000000");
        const QString unfit = "Zeile 3: Zeichen, die Bondrucker und Exportdateien nicht darstellen können: ";
        // The NUL is added as a single char because a string literal handed to QByteArray would
        // end there. The text after it must not hide the fault.
        row("NUL in a name", 1,
            pommes + kCola + QByteArray("2;12;300;0;Wein") + '\0' + " und Bier;1;5;1;7,7;;1;0;0;1;2,5\r\n",
            unfit + "Steuerzeichen (U+0000)");
        // The characters are listed in the order they occur. The byte 0xFA is not among them,
        // being a printable letter in Windows-1252.
        row("drawer kick in a name", 1,
            pommes + kCola + QByteArray("2;12;300;0;Drawer \x1bp") + '\0' +
                "\x19\xfa Kick;1;5;1;7,7;;1;0;0;1;2,5\r\n",
            unfit + "Steuerzeichen (U+001B), Steuerzeichen (U+0000), Steuerzeichen (U+0019)");
        // A lone LF does not end a record: it is reported as part of the name, not as a line with
        // too few fields.
        row("line break in a name", 1, pommes + kCola + "2;12;300;0;Wein\nZeile2;1;5;1;7,7;;1;0;0;1;2,5\r\n",
            unfit + "Zeilenumbruch (U+000A)");
        // The town is given as UTF-8 bytes, so the import must read that encoding as well as
        // Windows-1252. The two letters in between exist in Windows-1252 and are not reported.
        row("customer town beyond Windows-1252", 2,
            pommes + kCola + "8;K9;;Neu;;;\xc5\x81\xc3\xb3\x64\xc5\xba;;0;;;;9\r\n",
            unfit + "„Ł“ (U+0141), „ź“ (U+017A)");
        row("two articles with one PLU", 1, pommes + kCola + "2;12;101;0;Wein;1;9,8;1;7,7;;1;0;0;1;2,5\r\n",
            "Zeile 3: Die PLU 101 hat schon ein anderer Artikel");
        // Mode 2 keeps the articles, so PLU 200 still belongs to the seeded "Bier". Mode 1 would
        // remove that article, as the file does not name number 11.
        row("a kept article's PLU", 2, "8;K9;;Neu;;;;;0;;;;9\r\n2;12;200;0;Wein;1;9,8;1;7,7;;1;0;0;1;2,5\r\n",
            "Zeile 2: Die PLU 200 hat schon ein anderer Artikel");
        row("article number no whole number", 1, pommes + "2;1,5;300;0;Wein;1;9,8;1;7,7;;1;0;0;1;2,5\r\n",
            "Zeile 2: Die Artikelnummer ist keine ganze Zahl über 0: 1,5");
        // The article added in masterDataRefused() has ID 30 but oID 31. A new article takes its
        // number as its ID too, so 30 would meet that row's key.
        row("number another article holds", 1, pommes + "2;30;300;0;Wein;1;9,8;1;7,7;;1;0;0;1;2,5\r\n",
            "Zeile 2: Die Artikelnummer 30 gehört hier einem anderen Artikel (oID 31)");
        row("birthday no date", 2, "8;K9;;Neu;;;;;0;;;gestern;9\r\n",
            "Zeile 1: KGeburtstag ist kein Datum: gestern");
        // The semicolons inside the text split it into fields, so "x" lands in field 4, Index, and
        // is refused as no number.
        row("text in SQL is only text", 1, kCola + "1;1');DELETE FROM tbl_artikel;--;x;0;0\r\n",
            "Zeile 2: Index ist keine Zahl: x");
    }
}

// A file that is refused changes nothing: every table an import may clear
// or fill holds the same rows afterwards.
void TestExchangeFiles::masterDataRefused() {
    QFETCH(TestBackend, backend);
    QFETCH(int, mode);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, error);
    KASSE_TISCH_DB(t, backend);
    seedMasterData(t);
    // An article from before public ids followed their key.
    t.exec(
        "INSERT INTO tbl_artikel (ID, oID, PLU, ProdName, Price, CatID) VALUES (30, 31, '555', 'Alt', 3, 1)");
    // Taken after all seed rows are in and before the import runs, so any difference later comes
    // from the import.
    const QStringList before = masterTables(t.db());
    // Keeps two equal error texts from passing as unchanged tables. The seed gives seven rows; the
    // others come from the shipped tables.
    QVERIFY(before.size() > 8);
    // Written as they are, without a conversion, because the encoding is part of some cases.
    t.folder().writeFile("data/stamm.txt", bytes);
    QString got;
    QVERIFY(!importMasterDataFile("data/stamm.txt", mode, &got));
    QCOMPARE(got, error);
    QCOMPARE(masterTables(t.db()), before);
    // A file that does not exist is refused as well; its message is not compared.
    QVERIFY(!importMasterDataFile("data/fehlt.txt", 1, &got));
}

QTEST_MAIN(TestExchangeFiles)
#include "tst_exchangefiles.moc"

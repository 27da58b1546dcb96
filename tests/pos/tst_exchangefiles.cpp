#include "core/sqldialect.h"
#include "pos/exchangefiles.h"
#include "tischtestdb.h"

#include <QFile>
#include <QtTest>

// The open-table script of a main till, byte for byte, and the file helpers.

namespace {

const QString kDel = QStringLiteral("DELETE FROM tbl_tische WHERE KassenID = 1\r\n");
const QString kTempHead =
    QStringLiteral("INSERT INTO tbl_temp (tpProdID, tpPLU, tpKellnerID, tpProdName, tpProdPrice, tpProdTax, "
                   "tpProdVol, tpDate, tpBonID, tpCatID, tpHHRabatt, tpMode, tpKeyID, tpStorno, tpBestellMode, "
                   "tpBestellPrint, tpKundenNr, tpBestellTalonPrint, tpKundenRabatt, tpZutaten, tpBeilage, "
                   "tpSitzplatz, tpProdAltPrice, tpZutatenText, tpGang, tpProdTax2) VALUES (");
const QString kTischHead = QStringLiteral("INSERT INTO tbl_tische (EbeneID, TischNr, PersonalID, BonNr, Datum, "
                                          "settMode, aktive, KundenNr, KundenRabatt, TischAlias, KassenID) VALUES (");

} // namespace

class TestExchangeFiles : public QObject {
    Q_OBJECT
private slots:
    void openTablesScript_data();
    void openTablesScript();
    void fileHelpers();
};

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
    t.exec("INSERT INTO tbl_tische (TischNr, BonNr, PersonalID, KassenID, Datum, aktive) VALUES (4, 4, 282, 2, ?, 1)",
           {sql::dateValue(t.db(), QDateTime(QDate(2026, 3, 5), QTime(18, 0)))});
    QString expected = kDel;
    if (kind == "order without lines") {
        t.exec("INSERT INTO tbl_tische (EbeneID, TischNr, BonNr, PersonalID, KassenID, Datum, settMode, aktive, "
               "KundenNr, KundenRabatt, TischAlias) VALUES (2, 5, 5, 181, 1, ?, 1, 1, 17, 2.5, 3)",
               {sql::dateValue(t.db(), QDateTime(QDate(2026, 3, 5), QTime(19, 42, 7)))});
        expected += kTischHead + "2, 5, 181, 5, cdate('05.03.2026 19:42:07'), 1, 1, 17, 2.5, 3, 1)\r\n" +
                    "DELETE FROM tbl_temp WHERE tpBonID IN (5)\r\n";
    } else if (kind == "nulls and quotes") {
        t.exec("INSERT INTO tbl_tische (EbeneID, TischNr, BonNr, PersonalID, KassenID, Datum, settMode, aktive, "
               "KundenNr, KundenRabatt, TischAlias) VALUES (NULL, 7, 7, 182, 1, ?, NULL, NULL, NULL, NULL, NULL)",
               {sql::dateValue(t.db(), QDateTime(QDate(2026, 3, 5), QTime(20, 0)))});
        t.exec("INSERT INTO tbl_temp (tpProdID, tpPLU, tpKellnerID, tpProdName, tpProdPrice, tpProdTax, tpProdVol, "
               "tpDate, tpBonID, tpStorno, tpZutaten, tpProdAltPrice, tpProdTax2) "
               "VALUES (NULL, 'FRTEXT', '182', 'Chef''s Wahl', 3.5, 7.7, 1, ?, 7, NULL, NULL, 3.5, 2.5)",
               {sql::dateValue(t.db(), QDateTime(QDate(2026, 3, 5), QTime(20, 1)))});
        expected += kTischHead + "0, 7, 182, 7, cdate('05.03.2026 20:00:00'), 0, 1, 0, 0, 0, 1)\r\n" +
                    "DELETE FROM tbl_temp WHERE tpBonID IN (7)\r\n" + kTempHead +
                    "0, 'FRTEXT', 182, 'Chef''s Wahl', 3.5, 7.7, 1, cdate('05.03.2026 20:01:00'), 7, 0, 0, 0, 0, 0, "
                    "0, 0, 0, 0, 0, '', '', '', 3.5, '', '', 2.5)\r\n";
    }
    QCOMPARE(buildOpenTablesSql(t.db(), 1), expected);

    // The main till's file: the script and one more line end.
    QVERIFY(QDir().mkpath(t.folder().file("postemp")));
    writeOpenTablesFile(t.db(), 1);
    QFile f(t.folder().file("postemp/import_1.impo"));
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), (expected + "\r\n").toLatin1());
}

void TestExchangeFiles::fileHelpers() {
    TempProgramFolder folder;
    const QString dir = folder.file("out");
    QVERIFY(QDir().mkpath(dir));
    writeImpoFiles("DELETE FROM x", dir, "import_1", "2||3");
    QVERIFY(QFile::exists(dir + "/2-import_1.impo"));
    QVERIFY(QFile::exists(dir + "/3-import_1.impo"));
    QVERIFY(!QFile::exists(dir + "/-import_1.impo"));
    appendTerminalFiles("a;b", dir, "Checksum.csv", "");
    appendTerminalFiles("c;d", dir, "Checksum.csv", "");
    QFile c(dir + "/Checksum.csv");
    QVERIFY(c.open(QIODevice::ReadOnly));
    QCOMPARE(c.readAll(), QByteArray("a;b\r\nc;d\r\n"));
    deleteImpoFiles(dir, "import_1", "2|3");
    QVERIFY(!QFile::exists(dir + "/2-import_1.impo"));
    QVERIFY(!QFile::exists(dir + "/3-import_1.impo"));
}

QTEST_MAIN(TestExchangeFiles)
#include "tst_exchangefiles.moc"

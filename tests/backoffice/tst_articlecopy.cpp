/*
 * Checks copying, moving and deleting articles against rows written to tbl_artikel by hand.
 * addArticles() lays down four known rows, a test calls the function in question, and rowOf()
 * reads a row back as text for comparison with the source. The database tests repeat these steps
 * for each backend from testBackends().
 */
#include "backoffice/articlecopy.h"
#include "backoffice/articleeditor.h"
#include "core/database.h"
#include "core/sqldialect.h"
#include "dbfixture.h"

#include <QSqlQuery>
#include <QtTest>

using namespace articles;

// Copying, moving and deleting articles on the shipped database (SQLite and
// PostgreSQL).
class TestArticleCopy : public QObject {
    Q_OBJECT
private slots:
    void copyAndMove_data();
    void copyAndMove();
    void deleteExactlyThose_data();
    void deleteExactlyThose();
    void journalTexts();
};

namespace {

// Category 5 holds 0501 to 0503, category 7 holds 0305 (moved there earlier).
void addArticles() {
    QVERIFY(sql::exec(objConn(), "DELETE FROM tbl_artikel"));
    const QString insert =
        "INSERT INTO tbl_artikel (oID, PLU, ProdName, Price, PriceHH, ProdTax, ProdTax2, ProdTaxID, CatID, "
        "ProdColor, SortID, Beilage, bestand, TaxMode) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
    // oID is chosen here while ID is left to the database. Checkprotocol is not filled, so a stamp
    // found on a copy was written by copyArticle().
    QVERIFY(sql::exec(objConn(), insert, {9001, "0501", "Cola", 3.5, 2.0, 7.7, 2.5, 1, 5, 255, 1, 1, 12, 1}));
    QVERIFY(sql::exec(objConn(), insert, {9002, "0502", "Fanta", 3.5, 0, 7.7, 2.5, 1, 5, 0, 2, 0, 0, 0}));
    QVERIFY(sql::exec(objConn(), insert, {9003, "0503", "Sprite", 3.5, 0, 7.7, 2.5, 1, 5, 0, 3, 0, 0, 0}));
    QVERIFY(sql::exec(objConn(), insert, {9004, "0305", "Wasser", 2.0, 0, 7.7, 2.5, 1, 7, 0, 1, 0, 0, 0}));
}

// The copied columns of a row, its PLU, CatID and SortID.
QStringList rowOf(const QString& oID) {
    QSqlQuery q(objConn());
    // The tests index these columns: 0 to 2 are the ones that may change, 3 to 12 the ten that are
    // copied, 13 and 14 the two ids. A missing row gives an empty list, whose value(0) is an empty
    // string, so a comparison fails without reading past the end.
    q.prepare("SELECT PLU, CatID, SortID, ProdName, Price, PriceHH, ProdTax, ProdTax2, ProdTaxID, ProdColor, "
              "Beilage, bestand, TaxMode, ID, oID FROM tbl_artikel WHERE oID = ?");
    q.addBindValue(oID.toLongLong());
    QStringList out;
    if (!q.exec() || !q.next()) return out;
    for (int i = 0; i < 15; ++i)
        out << q.value(i).toString();
    return out;
}

} // namespace

void TestArticleCopy::copyAndMove_data() {
    QTest::addColumn<TestBackend>("backend");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("target");
    QTest::addColumn<QString>("plu");
    QTest::addColumn<int>("sortId");
    for (TestBackend b : testBackends()) {
        // A copy gets the first free PLU of the target: category 5 uses 0501 to 0503, so 0504;
        // category 7 holds just 0305, so 0701 is free. Copy and move both go to the end of the
        // order, behind SortID 3 or behind 1.
        QTest::newRow(rowName(b, "copy within the category gets 0504")) << b << "copy" << 5 << "0504" << 4;
        QTest::newRow(rowName(b, "copy into another category")) << b << "copy" << 7 << "0701" << 2;
        QTest::newRow(rowName(b, "move keeps the PLU")) << b << "move" << 7 << "0501" << 2;
    }
}

void TestArticleCopy::copyAndMove() {
    QFETCH(TestBackend, backend);
    QFETCH(QString, kind);
    QFETCH(int, target);
    QFETCH(QString, plu);
    QFETCH(int, sortId);
    KASSE_TEST_DATABASE(db, backend);
    addArticles();
    const QStringList source = rowOf("9001");
    QString error;
    QString oID = "9001";
    // A copy writes the new row's id into oID, a move leaves 9001 there, so rowOf() below reads
    // the resulting row in both cases.
    if (kind == "copy")
        QVERIFY2(copyArticle(objConn(), "9001", target, "Cola", 3.5, &oID, &error), qPrintable(error));
    else
        QVERIFY2(moveArticle(objConn(), "9001", target, &error), qPrintable(error));
    const QStringList row = rowOf(oID);
    QCOMPARE(row.value(0), plu);
    QCOMPARE(row.value(1).toInt(), target);
    QCOMPARE(row.value(2).toInt(), sortId);
    QCOMPARE(row.mid(3, 10), source.mid(3, 10)); // name, prices, rates, colour, side dish, stock, tax mode
    if (kind == "copy") {
        QVERIFY(oID != "9001");
        QCOMPARE(row.value(14), row.value(13)); // oID = ID
        // The source must be unchanged in all fifteen columns.
        QCOMPARE(rowOf("9001"), source);
        const QVariant stamp =
            sql::scalar(objConn(), "SELECT Checkprotocol FROM tbl_artikel WHERE oID = ?", {oID.toLongLong()});
        QCOMPARE(stamp.toString(), articleStamp("Cola", 3.5));
    }
}

void TestArticleCopy::deleteExactlyThose_data() {
    QTest::addColumn<TestBackend>("backend");
    for (TestBackend b : testBackends())
        QTest::newRow(rowName(b, "three of four")) << b;
}

void TestArticleCopy::deleteExactlyThose() {
    QFETCH(TestBackend, backend);
    KASSE_TEST_DATABASE(db, backend);
    addArticles();
    for (const char* oID : {"9001", "9003", "9004"})
        QVERIFY(deleteArticle(objConn(), oID));
    // The count alone could hide a wrong victim, so the row that is left is read as well.
    QCOMPARE(sql::scalar(objConn(), "SELECT COUNT(*) FROM tbl_artikel").toInt(), 1);
    QCOMPARE(rowOf("9002").value(0), QString("0502"));
}

void TestArticleCopy::journalTexts() {
    QCOMPARE(articleJournalText("Löschen Artikel", "Cola", "EAN", "0501", "3,50"),
             QString("Löschen Artikel: Cola | EAN: 0501 | Preis: 3,50"));
    // The first text is used exactly as passed: its trailing blank stays in front of the colon.
    // The price arrives as finished text.
    QCOMPARE(articleJournalText("Artikel verschieben ", "Cola", "PLU", "0501", "3,50"),
             QString("Artikel verschieben : Cola | PLU: 0501 | Preis: 3,50"));
}

QTEST_MAIN(TestArticleCopy)
#include "tst_articlecopy.moc"

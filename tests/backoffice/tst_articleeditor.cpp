/*
 * Checks the article editor's rules on real tables: automatic PLUs, reading of prices, saving,
 * list order, search, category slots and booking of the result in the POS. The tests of pure
 * functions need no database; the others begin with USE_DATABASE, which provides the shared
 * database or ends the row. From there data goes from ArticleFields through saveArticle() into
 * tbl_artikel, and the tests read it back through loadArticle(), the list functions or plain SQL.
 * The audit log is checked along with it, since a save has to leave a line there and a refused or
 * failed one must not.
 */
#include "backoffice/articleeditor.h"
#include "backoffice/articlelist.h"
#include "backoffice/categoryslots.h"
#include "core/database.h"
#include "core/programstate.h"
#include "core/scrambler.h"
#include "core/sqldialect.h"
#include "dbfixture.h"
#include "pos/orderentry.h"

#include <QSqlQuery>
#include <QtTest>
#include <memory>

using namespace articles;

// The article editor, the article order and the category slots on a fresh
// shipped database, on SQLite and on PostgreSQL.
class TestArticleEditor : public QObject {
    Q_OBJECT
private slots:
    // The expected audit lines and category names are German.
    void initTestCase() { strLanguage = QStringLiteral("german"); }
    void cleanupTestCase() { m_db.reset(); }

    void pluCandidate_data();
    void pluCandidate();
    void freePLU_data();
    void freePLU();
    void readPrice_data();
    void readPrice();
    void taxSelection_data();
    void taxSelection();

    void priceRoundTrip_data();
    void priceRoundTrip();
    void newArticleAndUpdate_data();
    void newArticleAndUpdate();
    void refusedInput_data();
    void refusedInput();
    void failedSaveWritesNothing_data();
    void failedSaveWritesNothing();
    void sortIdAfterMoves_data();
    void sortIdAfterMoves();
    void search_data();
    void search();
    void categorySlots_data();
    void categorySlots();
    void posBooksEditedArticle_data();
    void posBooksEditedArticle();

private:
    // One database per backend for all rows (a new one costs a second on
    // PostgreSQL); every row starts from the shipped articles again.
    bool useDatabase(TestBackend backend);
    // Shared by the rows of all database tests; useDatabase() replaces it when a row asks for
    // another backend.
    std::unique_ptr<TestDatabase> m_db;
};

namespace {

// A failure is reported with the statement and the database's error, but QVERIFY2 returns from
// this helper only, not from the test that called it.
void exec(const QString& statement, const QVariantList& values = {}) {
    QString error;
    QVERIFY2(sql::exec(objConn(), statement, values, &error), qPrintable(statement + ": " + error));
}
QVariant value(const QString& statement, const QVariantList& values = {}) {
    return sql::scalar(objConn(), statement, values);
}
// The audit log has a connection of its own. Lines come back oldest first, so last() is the newest
// one and mid(3) skips the first three.
QStringList auditLines() {
    QStringList out;
    QSqlQuery q(objConnProtokol());
    q.exec("SELECT Aktion FROM TBL_AUSWERTUNG ORDER BY SID");
    while (q.next())
        out << q.value(0).toString();
    return out;
}
// A new article as the editor would fill it.
ArticleFields fields(const QString& name, const QString& plu, const QString& price = "4.50") {
    // The remaining fields are filled with valid values, so a test can break just the one it is
    // about. The price is text as typed, not a number.
    ArticleFields f;
    f.name = name;
    f.plu = plu;
    f.price = price;
    f.taxId = 1;
    f.tax = 7.7;
    f.tax2 = 2.5;
    f.colour = 12632256;
    f.stock = "1";
    return f;
}
// Writes past saveArticle(), so there are no input checks and no audit lines. The rows start with
// oID 0, and the statement from publicIdUpdate() afterwards sets the public id from ID, which the
// database has assigned by then.
void addArticles(int catId, const QStringList& plus) {
    for (const QString& plu : plus)
        exec("INSERT INTO tbl_artikel (oID, PLU, ProdName, Price, CatID, SortID) VALUES (0, ?, ?, 1, ?, 0)",
             {plu, "Artikel " + plu, catId});
    exec(sql::publicIdUpdate("tbl_artikel", "oID", "ID"));
}
// Reads the order through the editor's own list function, so a wrong sort in
// readCategoryArticles() shows up here too.
QStringList orderOf(int catId) {
    QStringList out;
    for (const ArticleListRow& r : readCategoryArticles(objConn(), catId))
        out << r.plu;
    return out;
}

} // namespace

// Returns false when the backend is skipped or could not be opened; USE_DATABASE tells the two
// apart. In the clean-up the PLU alone decides which articles stay.
bool TestArticleEditor::useDatabase(TestBackend backend) {
    if (!m_db || m_db->backend() != backend) {
        // The old database goes first. Otherwise make_unique would set up the new one while the
        // old one still exists, and objConn() is the connection for both.
        m_db.reset();
        m_db = std::make_unique<TestDatabase>(backend);
    }
    if (m_db->skipped() || !m_db->ok()) return false;
    // Back to the shipped articles: the ones a row added go again.
    sql::exec(objConn(),
              "DELETE FROM tbl_artikel WHERE PLU NOT IN ('0101','0102','0201','0202','0203','0301',"
              "'0302','2101','2102','2103','2201','2202','2301','2302','2303')");
    sql::exec(objConn(), "DELETE FROM tbl_temp");
    sql::exec(objConn(), "DELETE FROM tbl_tische");
    // With an empty log at the start a test can compare all of auditLines() with what it caused
    // itself.
    QSqlQuery q(objConnProtokol());
    q.exec("DELETE FROM TBL_AUSWERTUNG");
    return true;
}

// This has to be a macro: QSKIP and QFAIL return from the function they stand in, and it is the
// test that must end. A skipped backend is asked about first, because useDatabase() returns false
// for it as well.
#define USE_DATABASE(backend)                                                                                \
    if (!useDatabase(backend)) {                                                                             \
        if (m_db && m_db->skipped()) QSKIP(qPrintable(m_db->skipReason()));                                  \
        QFAIL(m_db ? qPrintable(m_db->error()) : "no database");                                             \
    }

// --- Automatic PLU ------------------------------------------------------------------

void TestArticleEditor::pluCandidate_data() {
    // Two digits of the slot are followed by two digits of the running number, so a slot has room
    // for 99 PLUs. Slot 124 with number 12 gives "24" and "12", which means that slots 24 and 124
    // share their PLUs.
    QTest::addColumn<int>("catId");
    QTest::addColumn<int>("n");
    QTest::addColumn<QString>("plu");
    QTest::newRow("kitchen slot 3") << 3 << 3 << "0303";
    QTest::newRow("counter slot 24") << 24 << 1 << "2401";
    QTest::newRow("last of a slot") << 7 << 99 << "0799";
    QTest::newRow("a longer id counts by its last two digits") << 124 << 12 << "2412";
}

void TestArticleEditor::pluCandidate() {
    QFETCH(int, catId);
    QFETCH(int, n);
    QFETCH(QString, plu);
    // The namespace is needed here: inside the class the plain name finds the test method first.
    QCOMPARE(articles::pluCandidate(catId, n), plu);
}

void TestArticleEditor::freePLU_data() {
    QTest::addColumn<TestBackend>("backend");
    QTest::addColumn<int>("catId");
    QTest::addColumn<QStringList>("extra"); // PLUs added before the call
    QTest::addColumn<QString>("plu");
    QStringList all;
    // Fills slot 5 completely, from 0501 to 0599; the 2 and the '0' pad the number, so 7 becomes
    // 07.
    for (int n = 1; n <= 99; ++n)
        all << QString("05%1").arg(n, 2, 10, QChar('0'));
    for (TestBackend b : testBackends()) {
        // The shipped desserts (slot 3) use 0301 and 0302.
        QTest::newRow(rowName(b, "after 0301 and 0302")) << b << 3 << QStringList() << "0303";
        // Used are 0301, 0302 and 0304. The search takes the lowest free number, 0303, and not the
        // one behind the highest.
        QTest::newRow(rowName(b, "a gap is filled first")) << b << 3 << QStringList{"0304"} << "0303";
        QTest::newRow(rowName(b, "empty counter slot 24")) << b << 24 << QStringList() << "2401";
        // With no number left the result is an empty text, which the test also uses to skip the
        // check that the PLU is free.
        QTest::newRow(rowName(b, "all 99 used")) << b << 5 << all << "";
    }
}

void TestArticleEditor::freePLU() {
    QFETCH(TestBackend, backend);
    QFETCH(int, catId);
    QFETCH(QStringList, extra);
    QFETCH(QString, plu);
    USE_DATABASE(backend);
    addArticles(catId, extra);
    QCOMPARE(getFreePLU(objConn(), catId), plu);
    // getFreePLU() only proposes a number and does not store it, so the PLU must still be unknown
    // afterwards.
    if (!plu.isEmpty()) QVERIFY(!PLUExists(objConn(), plu));
    QVERIFY(PLUExists(objConn(), "0101"));
}

// --- Fields ------------------------------------------------------------------------------

void TestArticleEditor::readPrice_data() {
    // A point can mean two things: in "3.5" it is the decimal sign, in "1.234,50", where a comma
    // follows, it separates thousands. An empty field is a valid 0, while text that is no number
    // gives no value at all, so the caller can tell the two apart.
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<double>("amount");
    QTest::newRow("empty is 0") << "" << true << 0.0;
    QTest::newRow("point as decimal comma") << "3.5" << true << 3.5;
    QTest::newRow("decimal comma") << "2,50" << true << 2.5;
    QTest::newRow("as shown, thousands") << "1.234,50" << true << 1234.5;
    QTest::newRow("as shown, millions") << "1.234.567,00" << true << 1234567.0;
    QTest::newRow("typed thousand") << "1000" << true << 1000.0;
    QTest::newRow("not a number") << "3,5x" << false << 0.0;
    QTest::newRow("two commas") << "1,2,3" << false << 0.0;
    QTest::newRow("letters") << "abc" << false << 0.0;
}

void TestArticleEditor::readPrice() {
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(double, amount);
    const std::optional<double> v = readPriceField(text);
    QCOMPARE(v.has_value(), valid);
    // The amount is read only for valid input; dereferencing an empty optional is undefined.
    if (valid) QCOMPARE(*v, amount);
}

void TestArticleEditor::taxSelection_data() {
    // The rates in the test are 7.7, 2.5 and 7.7 at index 0, 1 and 2. "7.7" fits both ends and the
    // later one wins, so the result is 2. Point and comma are both accepted in the rate.
    QTest::addColumn<QString>("rate");
    QTest::addColumn<int>("index");
    QTest::newRow("empty selects the first") << "" << 0;
    QTest::newRow("matching rate") << "2,5" << 1;
    QTest::newRow("last of equal rates") << "7.7" << 2;
    QTest::newRow("unknown rate selects the first") << "9" << 0;
}

void TestArticleEditor::taxSelection() {
    QFETCH(QString, rate);
    QFETCH(int, index);
    const QList<TaxRate> rates{{1, 7.7}, {2, 2.5}, {3, 7.7}};
    QCOMPARE(taxIndexFor(rates, rate), index);
    // Without rates there is nothing to select, and the result is -1 for each of the texts, the
    // empty one included.
    QCOMPARE(taxIndexFor({}, rate), -1);
}

// --- Saving --------------------------------------------------------------------------------

void TestArticleEditor::priceRoundTrip_data() {
    QTest::addColumn<TestBackend>("backend");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<double>("stored");
    QTest::addColumn<QString>("shown");
    for (TestBackend b : testBackends()) {
        QTest::newRow(rowName(b, "3.5")) << b << "3.5" << 3.5 << "3,50";
        QTest::newRow(rowName(b, "999,99")) << b << "999,99" << 999.99 << "999,99";
        // From a thousand upwards the shown text contains a point that was not typed. Read back as
        // a decimal sign, "1.000,00" would no longer be 1000, so these rows guard the second save.
        QTest::newRow(rowName(b, "1000")) << b << "1000" << 1000.0 << "1.000,00";
        QTest::newRow(rowName(b, "1234.5")) << b << "1234.5" << 1234.5 << "1.234,50";
        QTest::newRow(rowName(b, "1.250.000,75")) << b << "1.250.000,75" << 1250000.75 << "1.250.000,75";
    }
}

// Typed, saved, loaded (as the editor shows it) and saved again without a
// change: the stored price stays.
void TestArticleEditor::priceRoundTrip() {
    QFETCH(TestBackend, backend);
    QFETCH(QString, typed);
    QFETCH(double, stored);
    QFETCH(QString, shown);
    USE_DATABASE(backend);
    ArticleFields f = fields("Festmenü", "0399", typed);
    f.priceHH = typed;
    // An empty id means insert and a given id means update; the same function does both. The new
    // id comes back in the result.
    const SaveResult first = saveArticle(objConn(), f, {}, 3);
    QVERIFY2(first.saved, qPrintable(first.databaseError));

    const std::optional<ArticleFields> loaded = loadArticle(objConn(), first.oID);
    QVERIFY(loaded);
    QCOMPARE(loaded->price, shown);
    QCOMPARE(loaded->priceHH, shown);
    // The loaded fields go back exactly as the editor would show them, formatted prices included.
    const SaveResult again = saveArticle(objConn(), *loaded, first.oID, 3);
    QVERIFY2(again.saved, qPrintable(again.databaseError));
    QCOMPARE(value("SELECT Price FROM tbl_artikel WHERE oID = ?", {first.oID.toLongLong()}).toDouble(),
             stored);
    QCOMPARE(value("SELECT PriceHH FROM tbl_artikel WHERE oID = ?", {first.oID.toLongLong()}).toDouble(),
             stored);
    // The stamp is computed from the name and the numeric price, so it has to match the stored
    // amount and not the typed text.
    QCOMPARE(
        value("SELECT Checkprotocol FROM tbl_artikel WHERE oID = ?", {first.oID.toLongLong()}).toString(),
        masterDataStamp("Festmenü", stored));
}

void TestArticleEditor::newArticleAndUpdate_data() {
    QTest::addColumn<TestBackend>("backend");
    for (TestBackend b : testBackends())
        QTest::newRow(rowName(b, "insert into slot 2, then change")) << b;
}

void TestArticleEditor::newArticleAndUpdate() {
    QFETCH(TestBackend, backend);
    USE_DATABASE(backend);
    // Slot 2 holds three shipped articles: the new one is the fourth.
    ArticleFields f = fields("Cordon bleu", getFreePLU(objConn(), 2), "3.5");
    f.beilage = true;
    const SaveResult r = saveArticle(objConn(), f, {}, 2);
    QVERIFY2(r.saved, qPrintable(r.databaseError));
    // The shipped articles of slot 2 are 0201 to 0203, which makes 0204 the first free PLU.
    QCOMPARE(f.plu, QString("0204"));
    QSqlQuery q(objConn());
    QVERIFY(
        q.prepare("SELECT ID, oID, CatID, SortID, Price, ProdTax, ProdTax2, ProdTaxID, ProdColor, Beilage, "
                  "bestand, TaxMode, aktiv_update FROM tbl_artikel WHERE PLU = '0204'"));
    QVERIFY(q.exec() && q.next());
    // The public id equals the row's ID after an insert, and the result hands the same number back
    // as text.
    QCOMPARE(q.value(1).toLongLong(), q.value(0).toLongLong());
    QCOMPARE(QString::number(q.value(1).toLongLong()), r.oID);
    QCOMPARE(q.value(2).toInt(), 2);
    QCOMPARE(q.value(3).toInt(), 4);
    QCOMPARE(q.value(4).toDouble(), 3.5);
    QCOMPARE(q.value(5).toDouble(), 7.7);
    QCOMPARE(q.value(6).toDouble(), 2.5);
    QCOMPARE(q.value(7).toInt(), 1);
    QCOMPARE(q.value(8).toLongLong(), 12632256);
    QCOMPARE(q.value(9).toInt(), 1);
    QCOMPARE(q.value(10).toDouble(), 1.0);
    // Both columns are expected to be 0 for a new article; their sum is compared in one go.
    QCOMPARE(q.value(11).toInt() + q.value(12).toInt(), 0);
    // The audit line writes the price as a bare number with a decimal comma: "3.5" becomes 3,5 and
    // not 3,50.
    QCOMPARE(auditLines(), QStringList{"Neuer Artikel: Cordon bleu PLU: 0204 Preis: 3,5"});

    // An update changes the fields, not the category, order or public id; an
    // empty stock leaves the stock; another article's PLU is accepted.
    ArticleFields g = *loadArticle(objConn(), r.oID);
    g.name = "Cordon bleu vom Kalb";
    // 0201 belongs to a shipped article. An insert with a used PLU is refused, as refusedInput()
    // checks, but an update lets it pass.
    g.plu = "0201";
    g.price = "1.234,50";
    g.stock = "";
    g.tax2 = 7.7;
    g.beilage = false;
    // The category argument is 5 although the article is in slot 2; the checks below expect CatID
    // 2 and SortID 4, so an update must ignore it.
    const SaveResult u = saveArticle(objConn(), g, r.oID, 5);
    QVERIFY2(u.saved, qPrintable(u.databaseError));
    QVERIFY(q.prepare("SELECT CatID, SortID, Price, ProdTax2, Beilage, bestand, ProdName FROM tbl_artikel "
                      "WHERE oID = ?"));
    q.addBindValue(r.oID.toLongLong());
    QVERIFY(q.exec() && q.next());
    QCOMPARE(q.value(0).toInt(), 2);
    QCOMPARE(q.value(1).toInt(), 4);
    QCOMPARE(q.value(2).toDouble(), 1234.5);
    QCOMPARE(q.value(3).toDouble(), 7.7);
    QCOMPARE(q.value(4).toInt(), 0);
    // The stock field was sent empty, so the 1 from the insert must still be there and not a 0.
    QCOMPARE(q.value(5).toDouble(), 1.0);
    QCOMPARE(q.value(6).toString(), QString("Cordon bleu vom Kalb"));
    // The price was typed as "1.234,50" and is logged as 1234,5: no thousands point and no
    // padding.
    QCOMPARE(auditLines().last(), QString("Artikel geändert: Cordon bleu vom Kalb PLU: 0201 Preis: 1234,5"));
}

// "refusal" holds either the name of the one flag that must be set or, when it begins with a
// German quote, the characters that the message must list.
void TestArticleEditor::refusedInput_data() {
    QTest::addColumn<TestBackend>("backend");
    QTest::addColumn<bool>("update");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("plu");
    QTest::addColumn<QString>("price");
    QTest::addColumn<QString>("priceHH");
    QTest::addColumn<int>("category");
    QTest::addColumn<QString>("refusal");
    for (TestBackend b : testBackends()) {
        // Starts a row with the backend already filled in; the values after it fill the remaining
        // columns in the order declared above.
        auto row = [&](const char* name) -> QTestData& { return QTest::newRow(rowName(b, name)) << b; };
        row("new: price no number") << false << "Bier"
                                    << "0399"
                                    << "4,5€"
                                    << "" << 3 << "badPrice";
        row("new: happy-hour price no number") << false << "Bier"
                                               << "0399"
                                               << "4"
                                               << "x" << 3 << "badPriceHH";
        row("new: PLU already used") << false << "Bier"
                                     << "0301"
                                     << "4"
                                     << "" << 3 << "pluUsed";
        row("new: empty name") << false << ""
                               << "0399"
                               << "4"
                               << "" << 3 << "nameMissing";
        row("new: empty PLU") << false << "Bier"
                              << ""
                              << "4"
                              << "" << 3 << "pluMissing";
        // Category 0 stands for a list that shows search results, where a new article has no slot
        // to go to.
        row("new: no category (search shown)") << false << "Bier"
                                               << "0399"
                                               << "4"
                                               << "" << 0 << "noCategory";
        row("update: price no number") << true << "Bier"
                                       << "0101"
                                       << "vier"
                                       << "" << 1 << "badPrice";
        row("update: empty name") << true << ""
                                  << "0101"
                                  << "4"
                                  << "" << 1 << "nameMissing";
        // The name is printed: characters outside Windows-1252 are refused by name.
        row("new: name beyond Windows-1252") << false << QString("Łódź Pierogi") << "0399"
                                             << "4"
                                             << "" << 3 << "„Ł“ (U+0141), „ź“ (U+017A)";
        row("update: name beyond Windows-1252") << true << QString("Tee ☕") << "0101"
                                                << "4"
                                                << "" << 1 << "„☕“ (U+2615)";
    }
}

// Refused input stores nothing and writes no audit line.
void TestArticleEditor::refusedInput() {
    QFETCH(TestBackend, backend);
    QFETCH(bool, update);
    QFETCH(QString, name);
    QFETCH(QString, plu);
    QFETCH(QString, price);
    QFETCH(QString, priceHH);
    QFETCH(int, category);
    QFETCH(QString, refusal);
    USE_DATABASE(backend);
    const qint64 before = value("SELECT COUNT(*) FROM tbl_artikel").toLongLong();
    // The update rows aim at the shipped article 0101, the others pass an empty id and so try an
    // insert.
    const QString oid =
        update ? value("SELECT oID FROM tbl_artikel WHERE PLU = '0101'").toString() : QString();
    ArticleFields f = fields(name, plu, price);
    f.priceHH = priceHH;
    const SaveResult r = saveArticle(objConn(), f, oid, category);
    QVERIFY(!r.saved);
    QVERIFY(r.blockedByInput());
    const QHash<QString, bool> flags{{"badPrice", r.badPrice},     {"badPriceHH", r.badPriceHH},
                                     {"pluUsed", r.pluUsed},       {"nameMissing", r.nameMissing},
                                     {"pluMissing", r.pluMissing}, {"noCategory", r.noCategory}};
    // Exactly the named flag may be set. For a refusal by characters no key matches, so all six
    // flags must be false.
    for (auto it = flags.cbegin(); it != flags.cend(); ++it)
        QCOMPARE(it.value(), it.key() == refusal);
    // The text is filled only for characters that cannot be printed; the other cases speak through
    // their flags. In "Łódź" the ó exists in Windows-1252, so the message lists just Ł and ź.
    QCOMPARE(r.refusal.isEmpty(), !refusal.startsWith("„"));
    if (!r.refusal.isEmpty()) {
        QVERIFY2(r.refusal.startsWith("„Artikelname“") && r.refusal.contains(refusal), qPrintable(r.refusal));
    }
    QCOMPARE(value("SELECT COUNT(*) FROM tbl_artikel").toLongLong(), before);
    // The update rows aim at this article, so its shipped name shows that nothing was overwritten.
    QCOMPARE(value("SELECT ProdName FROM tbl_artikel WHERE PLU = '0101'").toString(), QString("Tagessuppe"));
    QVERIFY(auditLines().isEmpty());
}

void TestArticleEditor::failedSaveWritesNothing_data() {
    QTest::addColumn<TestBackend>("backend");
    QTest::addColumn<bool>("update");
    for (TestBackend b : testBackends()) {
        QTest::newRow(rowName(b, "new article")) << b << false;
        QTest::newRow(rowName(b, "update")) << b << true;
    }
}

// A statement the database refuses: the error comes back, no audit line.
void TestArticleEditor::failedSaveWritesNothing() {
    QFETCH(TestBackend, backend);
    QFETCH(bool, update);
    USE_DATABASE(backend);
    // The id has to be read before the table is renamed.
    const QString oid =
        update ? value("SELECT oID FROM tbl_artikel WHERE PLU = '0101'").toString() : QString();
    // Without its table each statement on tbl_artikel fails, on either backend, while the input
    // itself is valid.
    exec("ALTER TABLE tbl_artikel RENAME TO tbl_artikel_weg");
    const SaveResult r = saveArticle(objConn(), fields("Bier", "0399"), oid, 3);
    // The name goes back before the first check, since a failed QVERIFY leaves the test at once
    // and the next rows need the table.
    exec("ALTER TABLE tbl_artikel_weg RENAME TO tbl_artikel");
    QVERIFY(!r.saved);
    // The two kinds of failure stay apart: this one is the database's, so no input flag or refusal
    // may be set.
    QVERIFY(!r.blockedByInput());
    QVERIFY(!r.databaseError.isEmpty());
    QVERIFY(auditLines().isEmpty());

    // An article deleted meanwhile is not reported as saved either.
    if (update) {
        exec("DELETE FROM tbl_artikel WHERE PLU = '0101'");
        // An UPDATE that matches no row is not an SQL error. saveArticle() has to notice by itself
        // that nothing was changed and report it.
        const SaveResult gone = saveArticle(objConn(), fields("Bier", "0101"), oid, 1);
        QVERIFY(!gone.saved);
        QVERIFY(!gone.databaseError.isEmpty());
        QVERIFY(auditLines().isEmpty());
    }
}

// --- Order -----------------------------------------------------------------------------------

void TestArticleEditor::sortIdAfterMoves_data() {
    QTest::addColumn<TestBackend>("backend");
    QTest::addColumn<int>("index"); // 0-based row moved
    QTest::addColumn<int>("delta");
    QTest::addColumn<bool>("moved");
    QTest::addColumn<QStringList>("order");
    for (TestBackend b : testBackends()) {
        auto row = [&](const char* name) -> QTestData& { return QTest::newRow(rowName(b, name)) << b; };
        // Index 2 is 0503; with delta -1 it changes places with 0502.
        row("third of five up") << 2 << -1 << true << QStringList{"0501", "0503", "0502", "0504", "0505"};
        row("second-to-last down") << 3 << 1 << true << QStringList{"0501", "0502", "0503", "0505", "0504"};
        // A step beyond either end is refused and leaves the list as it is.
        row("first up does nothing") << 0 << -1 << false
                                     << QStringList{"0501", "0502", "0503", "0504", "0505"};
        row("last down does nothing")
            << 4 << 1 << false << QStringList{"0501", "0502", "0503", "0504", "0505"};
    }
}

void TestArticleEditor::sortIdAfterMoves() {
    QFETCH(TestBackend, backend);
    QFETCH(int, index);
    QFETCH(int, delta);
    QFETCH(bool, moved);
    QFETCH(QStringList, order);
    USE_DATABASE(backend);
    for (int n = 1; n <= 5; ++n)
        QVERIFY(
            saveArticle(objConn(), fields(QString("Eis %1").arg(n), QString("050%1").arg(n)), {}, 5).saved);
    // Saving one after the other puts each article at the end of its slot, so the starting order
    // is the order of saving.
    QCOMPARE(orderOf(5), (QStringList{"0501", "0502", "0503", "0504", "0505"}));

    QStringList oids;
    for (const ArticleListRow& r : readCategoryArticles(objConn(), 5))
        oids << r.oID;
    // moveInOrder() changes only the list of ids in memory. The new order reaches the table with
    // renumberSortID(), which gives the first id SortID 1, the second 2 and so on.
    QCOMPARE(moveInOrder(oids, index, delta), moved);
    // This runs after a refused move too and must then leave the order unchanged.
    QVERIFY(renumberSortID(objConn(), oids));
    QCOMPARE(orderOf(5), order);
    // Every row carries its list position.
    QSqlQuery q(objConn());
    // Reads the numbers directly, since a correct order alone would not show gaps or a count that
    // starts at 0.
    QVERIFY(q.exec("SELECT PLU, SortID FROM tbl_artikel WHERE CatID = 5 ORDER BY SortID"));
    for (int i = 0; i < order.size(); ++i) {
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), order.at(i));
        QCOMPARE(q.value(1).toInt(), i + 1);
    }
}

// Mode 1 compares the whole PLU, mode 2 looks for a part of the name. The search text is taken
// literally, so "%" finds nothing here instead of everything.
void TestArticleEditor::search_data() {
    QTest::addColumn<TestBackend>("backend");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QStringList>("plus");
    for (TestBackend b : testBackends()) {
        auto row = [&](const char* name) -> QTestData& { return QTest::newRow(rowName(b, name)) << b; };
        // Ordered by SortID only: categories mix.
        row("name part over all categories") << "la" << 2 << QStringList{"2201", "0102", "2102"};
        row("name ignores case") << "TEE" << 2 << QStringList{"2303"};
        row("percent is no wildcard") << "%" << 2 << QStringList();
        row("whole PLU") << "0101" << 1 << QStringList{"0101"};
        row("part of a PLU finds nothing") << "01" << 1 << QStringList();
        // Letters beyond ASCII fold alike on every backend.
        row("umlaut in small letters") << QString("äpfel") << 2 << QStringList{"9901"};
        row("umlaut in capitals") << QString("ÄPFELSTRUDEL") << 2 << QStringList{"9901"};
        // "CRÈME" also finds the shipped article 2301. SQLite folds only ASCII letters by itself,
        // so these rows fail if the comparison is left to its built-in LIKE or lower().
        row("accents in capitals") << QString("CRÈME") << 2 << QStringList{"2301", "9902"};
        row("accents mixed") << QString("brÛLée") << 2 << QStringList{"9902"};
        // Case is folded but accents are kept: "apfel" must not find "Äpfelstrudel".
        row("no umlaut is another letter") << QString("apfel") << 2 << QStringList();
    }
}

void TestArticleEditor::search() {
    QFETCH(TestBackend, backend);
    QFETCH(QString, text);
    QFETCH(int, mode);
    QFETCH(QStringList, plus);
    USE_DATABASE(backend);
    // SortID 900 puts both articles behind the shipped ones, which is why 9902 comes after 2301 in
    // the expected list.
    for (const auto& [plu, name] : {std::pair{"9901", "Äpfelstrudel"}, std::pair{"9902", "Crème brûlée"}})
        QVERIFY(sql::exec(
            objConn(),
            "INSERT INTO tbl_artikel (PLU, ProdName, CatID, Price, SortID, oID) VALUES (?, ?, 5, 6.5, "
            "900, 0)",
            {QString(plu), QString::fromUtf8(name)}));
    QStringList found;
    for (const ArticleListRow& r : searchArticles(objConn(), text, mode))
        found << r.plu;
    QCOMPARE(found, plus);
    // Only the "0101" row gets here. It checks the texts of a hit: category by name, price with
    // two decimals, tax with a percent sign.
    if (mode == SearchPLU && !plus.isEmpty()) {
        const ArticleListRow r = searchArticles(objConn(), text, mode).first();
        QCOMPARE(r.category, QString("Vorspeisen"));
        QCOMPARE(r.price, QString("8,50"));
        QCOMPARE(r.tax, QString("7,7%"));
        QCOMPARE(r.stock, QString("0"));
    }
}

// --- Category slots ---------------------------------------------------------------------------

void TestArticleEditor::categorySlots_data() {
    QTest::addColumn<TestBackend>("backend");
    for (TestBackend b : testBackends())
        QTest::newRow(rowName(b, "name, colour, blank")) << b;
}

void TestArticleEditor::categorySlots() {
    QFETCH(TestBackend, backend);
    USE_DATABASE(backend);
    using namespace categories;
    const QList<CategorySlot> kitchen = readCategorySlots(objConn(), 1);
    QVERIFY(!kitchen.isEmpty());
    QCOMPARE(kitchen.first().id, 1);
    QCOMPARE(firstSlotOfMode(objConn(), 1), 1);
    // The first slot of mode 2 is compared with the list of that mode and not with a fixed number,
    // so both functions must agree.
    QCOMPARE(firstSlotOfMode(objConn(), 2), readCategorySlots(objConn(), 2).first().id);
    // A name of blanks counts as empty and is shown as 42 dots, so the slot can still be seen and
    // chosen in the tree.
    QCOMPARE(slotTreeText("  "), QString(42, '.'));
    QCOMPARE(slotTreeText("Pizza"), QString("Pizza"));

    // A blank name saves nothing.
    QVERIFY(saveCategorySlot(objConn(), 5, "   ", 255).nameMissing);
    QVERIFY(readCategorySlot(objConn(), 5).name.isEmpty());
    QVERIFY(auditLines().isEmpty());
    // No working category: nothing saved, no audit line.
    QVERIFY(saveCategorySlot(objConn(), 0, "Pizza", 255).noSlot);
    QVERIFY(auditLines().isEmpty());

    // The apostrophe would end a text literal if the name were pasted into the SQL, so it has to
    // come back unchanged.
    const SlotSaveResult saved = saveCategorySlot(objConn(), 5, "Pizza's", 255);
    QVERIFY2(saved.saved, qPrintable(saved.databaseError));
    QCOMPARE(readCategorySlot(objConn(), 5).name, QString("Pizza's"));
    QCOMPARE(readCategorySlot(objConn(), 5).colour, QString("255"));
    QCOMPARE(value("SELECT Checkprotocol FROM tbl_kategorien WHERE ID = 5").toString(),
             categoryStamp("Pizza's"));
    QCOMPARE(auditLines(), QStringList{"Warengruppe speichern: Pizza's"});

    // Blanking deletes the articles (one line each), keeps the stamp.
    QVERIFY(saveArticle(objConn(), fields("Margherita", "0501", "1250"), {}, 5).saved);
    QVERIFY(saveArticle(objConn(), fields("Funghi", "0502", "18"), {}, 5).saved);
    const qint64 all = CountAllArtikel(objConn());
    // The name passed in is used for the audit line; it no longer stands in the slot afterwards.
    QVERIFY(clearCategorySlot(objConn(), 5, "Pizza's"));
    QCOMPARE(CountAllArtikel(objConn()), all - 2);
    QCOMPARE(readCategorySlot(objConn(), 5).name, QString());
    QCOMPARE(readCategorySlot(objConn(), 5).colour, QString());
    QCOMPARE(value("SELECT Checkprotocol FROM tbl_kategorien WHERE ID = 5").toString(),
             categoryStamp("Pizza's"));
    const QStringList lines = auditLines().mid(3);
    // The articles are logged first, in list order, and the slot last. Prices are shown grouped
    // and with two decimals here, 1.250,00, unlike the bare number in the lines from
    // saveArticle().
    QCOMPARE(lines, (QStringList{"Artikel löschen: Margherita | PLU: 0501 | Preis: 1.250,00",
                                 "Artikel löschen: Funghi | PLU: 0502 | Preis: 18,00",
                                 "Warengruppe löschen: Pizza's"}));
    // useDatabase() does not touch tbl_kategorien, so the test itself clears the name and the
    // stamp that it leaves in slot 5.
    exec("UPDATE tbl_kategorien SET Catname = NULL, Checkprotocol = NULL WHERE ID = 5");
}

// --- The POS -----------------------------------------------------------------------------------

void TestArticleEditor::posBooksEditedArticle_data() {
    QTest::addColumn<TestBackend>("backend");
    for (TestBackend b : testBackends())
        QTest::newRow(rowName(b, "new beer on table 5")) << b;
}

// An article made in the editor is on its category's keys at once and books
// with its prices and rates; a change is booked at once too.
void TestArticleEditor::posBooksEditedArticle() {
    QFETCH(TestBackend, backend);
    USE_DATABASE(backend);
    // Slot 22 ships with 2201 and 2202, so the proposal is 2203.
    ArticleFields f = fields("Weizenbier 5dl", getFreePLU(objConn(), 22), "7.20");
    f.tax2 = 2.5;
    const SaveResult r = saveArticle(objConn(), f, {}, 22);
    QVERIFY2(r.saved, qPrintable(r.databaseError));

    const QList<ArticleKey> keys = readArticleKeys(objConn(), 22);
    QVERIFY(!keys.isEmpty());
    // A new article goes to the end of its slot and must therefore be the last key; the key's tag
    // is the public id that bookArtikel() takes below.
    QCOMPARE(keys.last().tag, r.oID);
    QCOMPARE(keys.last().caption, QString("Weizenbier 5dl"));
    // An unset colour turns into -1 here and fails the comparison instead of being read as a
    // value.
    QCOMPARE(keys.last().colour.value_or(-1), qint64(12632256));

    OrderContext ctx;
    ctx.db = objConn();
    ctx.kellnerID = "181";
    ctx.bonNr = 5;
    ctx.tischNr = 5;
    ctx.tischCaption = "Tisch: 5";
    // A fixed clock makes the booking independent of the time at which the test runs.
    ctx.now = [] { return QDateTime(QDate(2024, 1, 2), QTime(12, 0)); };
    QuantityEntry quantity;
    // Books by public id, as the key's tag gives it; the second booking below goes by PLU. Both
    // ways must arrive at the article's current data.
    const OrderBookingResult byKey = bookArtikel(ctx, r.oID, 0, {}, quantity, 0);
    QVERIFY2(byKey.booked(), qPrintable(byKey.error));
    QCOMPARE(byKey.line.price, 7.2);
    QCOMPARE(byKey.line.tax, 7.7);
    QCOMPARE(byKey.line.tax2, 2.5);
    QCOMPARE(byKey.line.catID, 22);
    QCOMPARE(byKey.line.plu, f.plu);

    ArticleFields changed = *loadArticle(objConn(), r.oID);
    changed.price = "1.050,00";
    QVERIFY(saveArticle(objConn(), changed, r.oID, 22).saved);
    // The price changed from 7.20 to 1050 between the two bookings with the same context, so a
    // price remembered from the first one would show here.
    const OrderBookingResult byPlu = bookPLU(ctx, f.plu, "1", quantity, 0);
    QVERIFY2(byPlu.booked(), qPrintable(byPlu.error));
    QCOMPARE(byPlu.line.price, 1050.0);
}

QTEST_MAIN(TestArticleEditor)
#include "tst_articleeditor.moc"

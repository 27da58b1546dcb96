/*
 * Keeps one test database alive between cases and offers short helpers to fill, empty and query
 * it. A case calls orderDatabase first, then resetOrders, and passes a tableContext to the code
 * under test. The helpers reach the data through the global connections objConn and
 * objConnProtokol, not through the returned object. Asking for another backend replaces the
 * database held until then.
 */
#include "orderentryfixture.h"

#include "core/database.h"
#include "core/programstate.h"
#include "core/sqldialect.h"

#include <QSqlQuery>
#include <QTest>
#include <memory>

namespace oefix {

QDateTime monday(int h, int m, int s) {
    return QDateTime(QDate(2024, 1, 1), QTime(h, m, s));
}
QDateTime tuesday(int h, int m, int s) {
    return QDateTime(QDate(2024, 1, 2), QTime(h, m, s));
}

// A failed QVERIFY2 returns from this helper only: the test is marked as failed, but its caller
// runs on.
void exec(const QString& statement, const QVariantList& values) {
    QString error;
    QVERIFY2(sql::exec(objConn(), statement, values, &error), qPrintable(statement + ": " + error));
}

qint64 count(const QString& statement, const QVariantList& values) {
    return sql::scalar(objConn(), statement, values).toLongLong();
}

QVariant value(const QString& statement, const QVariantList& values) {
    return sql::scalar(objConn(), statement, values);
}

void addTestMenu() {
    const QString insert = QStringLiteral("INSERT INTO tbl_artikel (oID, PLU, ProdName, Price, PriceHH, "
                                          "ProdTax, ProdTax2, CatID, SortID, Beilage) "
                                          "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    exec(insert, {kPlain, "HH1", "Apfelstrudel", 4.0, 0.0, 7.7, 2.5, 3, 10, 0});
    // PriceHH is set only here, so this article has both a price of its own and the category's 25
    // % rule.
    exec(insert, {kPriceHH, "HH2", "Tiramisu", 4.0, 2.5, 7.7, 2.5, 3, 11, 0});
    // 25 % off 1.50 leaves 1.125, which is not a whole number of cents.
    exec(insert, {kCents, "HH3", "Kugel Eis", 1.5, 0.0, 7.7, 2.5, 3, 12, 0});
    exec(insert, {kNoPrice, "NP1", "Tagesdessert", 0.0, 0.0, 7.7, 2.5, 3, 13, 1});
    exec(insert, {kDrink, "DR1", "Weissbier", 6.5, 0.0, 7.7, 7.7, 22, 10, 0});
    exec("INSERT INTO tbl_happyhour (CatID, Wochentag, Zeitvon, Zeitbis, Rabatt) VALUES (3, 1, '17:00', "
         "'19:00', 25)");
}

namespace {
// Returns a reference to the owning pointer, so callers can replace or clear the database in
// place.
std::unique_ptr<TestDatabase>& cached() {
    static std::unique_ptr<TestDatabase> db;
    return db;
}
} // namespace

TestDatabase& orderDatabase(TestBackend backend) {
    std::unique_ptr<TestDatabase>& db = cached();
    // Terminal 1: operator 181 is staff member 1 (every right).
    intKassenID = 1;
    strKassenID = QStringLiteral("1");
    if (!db || db->backend() != backend) {
        // Destroys the old database before the new one is built; assignment alone would do it
        // afterwards, with both alive for a while.
        db.reset();
        db = std::make_unique<TestDatabase>(backend);
        // A skipped or failed database stays cached without a menu, so callers must check
        // skipped() and ok() before using it.
        if (!db->skipped() && db->ok()) addTestMenu();
    }
    return *db;
}

void resetOrders() {
    for (const char* table : {"tbl_temp", "tbl_tische", "TBL_MONITORING", "tbl_zutaten"})
        exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(table)));
    // The audit table is reached over its own connection, so exec() cannot empty it.
    QSqlQuery q(objConnProtokol());
    QVERIFY(q.exec("DELETE FROM TBL_AUSWERTUNG"));
}

void releaseOrderDatabase() {
    cached().reset();
}

OrderContext tableContext(const QDateTime& now, qint64 table) {
    OrderContext ctx;
    ctx.db = objConn();
    ctx.kassenID = 1;
    ctx.kellnerID = QStringLiteral("181");
    ctx.bonNr = table;
    ctx.tischNr = table;
    ctx.orderMode = 1;
    ctx.prodMode = 1;
    ctx.tischCaption = QStringLiteral("Tisch: %1").arg(table);
    // The time is captured by value, so the clock stands still and outlives the argument.
    ctx.now = [now] { return now; };
    return ctx;
}

QStringList auditLines() {
    QStringList out;
    QSqlQuery q(objConnProtokol());
    q.exec("SELECT Aktion FROM TBL_AUSWERTUNG ORDER BY SID");
    while (q.next())
        out << q.value(0).toString();
    return out;
}

} // namespace oefix

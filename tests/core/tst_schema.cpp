/*
 * Holds the SQLite and PostgreSQL creation scripts against each other, then checks the rows a
 * fresh database starts with. Each backend's own catalogue is read into one map of table to
 * "column:kind", so the two compare as text although their type names differ. The SQLite side is
 * merged from two connections, the PostgreSQL side comes from one database created for the test.
 * The row checks run once per backend and recompute the stored stamps from the row's own values.
 */
#include "core/convert.h"
#include "core/database.h"
#include "core/passwords.h"
#include "core/scrambler.h"
#include "core/sqldialect.h"
#include "dbfixture.h"
#include "pgserver.h"

#include <QSqlQuery>
#include <QtTest>

// The shipped databases: the same tables and columns on both backends, and
// the rows a new installation needs to book at once.
class TestSchema : public QObject {
    Q_OBJECT
private slots:
    void bothScriptsMakeTheSameTables();
    void shippedRows_data();
    void shippedRows();
};

namespace {
// table -> "column:kind" in column order, names lower-cased; kind is int,
// double, text or date (PostgreSQL timestamps; SQLite keeps dates as text).
using Catalog = QMap<QString, QStringList>;

// The prefix test takes INT and INTEGER alike. Whatever is neither INT nor REAL counts as text, so
// a column declared TIMESTAMP would come out as "text" here and as "date" in pgKind.
QString sqliteKind(const QString& type) {
    const QString t = type.toUpper();
    if (t.startsWith("INT")) return "int";
    if (t == "REAL") return "double";
    return "text";
}

// A type not listed comes back under its own name: bigint or numeric then matches none of the
// SQLite kinds, and compareCatalogs reports it by that name.
QString pgKind(const QString& type) {
    if (type == "integer") return "int";
    if (type == "double precision") return "double";
    if (type.startsWith("timestamp")) return "date";
    return type;
}

// Appends to *indexes without clearing it, so the caller can gather the indexes of several
// databases in one list.
Catalog sqliteCatalog(const QSqlDatabase& db, QStringList* indexes) {
    Catalog c;
    QSqlQuery t(db);
    // Names starting with sqlite_ belong to SQLite itself, such as the automatic indexes behind
    // UNIQUE; the PostgreSQL side has nothing to match them.
    t.exec("SELECT name, type FROM sqlite_master WHERE name NOT LIKE 'sqlite_%' ORDER BY name");
    // The names are read whole before each table is asked for its columns.
    QList<std::pair<QString, QString>> objects;
    while (t.next())
        objects.append({t.value(0).toString(), t.value(1).toString()});
    t.finish();
    for (const auto& [name, type] : objects) {
        if (type == "index") {
            *indexes << name.toLower();
            continue;
        }
        QSqlQuery cols(db);
        cols.exec(QString("PRAGMA table_info(\"%1\")").arg(name));
        QStringList list;
        while (cols.next())
            list << cols.value(1).toString().toLower() + ':' + sqliteKind(cols.value(2).toString());
        c[name.toLower()] = list;
    }
    return c;
}

Catalog pgCatalog(const QSqlDatabase& db, QStringList* indexes) {
    Catalog c;
    QSqlQuery q(db);
    // ordinal_position gives the order of definition, which matters because compareCatalogs pairs
    // columns by position. Names need no lower-casing, as PostgreSQL folds unquoted names itself.
    q.exec("SELECT table_name, column_name, data_type FROM information_schema.columns "
           "WHERE table_schema = 'public' ORDER BY table_name, ordinal_position");
    while (q.next())
        c[q.value(0).toString()] << q.value(1).toString() + ':' + pgKind(q.value(2).toString());
    QSqlQuery i(db);
    // PostgreSQL backs a primary key with an index that by default ends in _pkey. The SQLite list
    // has no such entry, so these are left out.
    i.exec("SELECT indexname FROM pg_indexes WHERE schemaname = 'public' AND indexname NOT LIKE '%_pkey'");
    while (i.next())
        *indexes << i.value(0).toString();
    return c;
}

// A failing check returns from this helper alone: the caller carries on to its clean-up, while the
// test is still recorded as failed.
void compareCatalogs(const Catalog& lite, const Catalog& pg) {
    QCOMPARE(lite.keys(), pg.keys());
    for (auto it = lite.begin(); it != lite.end(); ++it) {
        const QStringList& a = it.value();
        const QStringList& b = pg[it.key()];
        QCOMPARE(a.size(), b.size());
        for (int i = 0; i < a.size(); ++i) {
            const QString pgColumn = b[i].section(':', 0, 0), pgType = b[i].section(':', 1);
            QCOMPARE(it.key() + '.' + a[i].section(':', 0, 0), it.key() + '.' + pgColumn);
            const QString liteType = a[i].section(':', 1);
            // One difference is allowed, and in one direction: text in SQLite against date in
            // PostgreSQL. An int against a double fails.
            QVERIFY2(liteType == pgType || (liteType == "text" && pgType == "date"),
                     qPrintable(it.key() + '.' + pgColumn + ": " + liteType + " / " + pgType));
        }
    }
}
} // namespace

void TestSchema::bothScriptsMakeTheSameTables() {
    KASSE_SKIP_WITHOUT_PG();
    TestDatabase db(TestBackend::SQLite);
    QVERIFY2(db.ok(), qPrintable(db.error()));
    QStringList liteIndexes, pgIndexes;
    Catalog lite = sqliteCatalog(objConn(), &liteIndexes);
    const Catalog proto = sqliteCatalog(objConnProtokol(), &liteIndexes);
    // A table name present in both databases would be replaced here, not added, and the count of
    // 28 below would come out short.
    for (auto it = proto.begin(); it != proto.end(); ++it)
        lite.insert(it.key(), it.value());
    QCOMPARE(lite.size(), 28); // 27 tables of the main database and the audit log
    QCOMPARE(lite["tbl_kategorien"], (QStringList{"id:int", "catname:text", "catcolor:text", "mode:int",
                                                  "index:int", "checkprotocol:text"}));

    PgServer& pg = PgServer::shared();
    const QString name = pg.uniqueDatabaseName("schema");
    QString error;
    QVERIFY2(pg.createDatabase(name, false, &error), qPrintable(error));
    {
        // The block ends the life of c before removeDatabase(); Qt warns when a connection is
        // removed while a QSqlDatabase still refers to it.
        QSqlDatabase c = QSqlDatabase::addDatabase("QPSQL", "schema");
        c.setHostName(pg.host());
        c.setPort(pg.port());
        c.setUserName(pg.user());
        c.setPassword(pg.password());
        c.setDatabaseName(name);
        QVERIFY(c.open());
        compareCatalogs(lite, pgCatalog(c, &pgIndexes));
        c.close();
    }
    QSqlDatabase::removeDatabase("schema");
    pg.dropDatabase(name);
    // The lists were gathered in different orders, so both are sorted first. The two names checked
    // afterwards show that the lists are not equal merely by being empty.
    liteIndexes.sort();
    pgIndexes.sort();
    QCOMPARE(liteIndexes, pgIndexes);
    QVERIFY(liteIndexes.contains("ix_bestellungen_datum"));
    QVERIFY(liteIndexes.contains("ix_vwaren_bonnr"));
}

void TestSchema::shippedRows_data() {
    QTest::addColumn<TestBackend>("backend");
    for (TestBackend b : testBackends())
        QTest::newRow(rowName(b, "shipped rows")) << b;
}

void TestSchema::shippedRows() {
    QFETCH(TestBackend, backend);
    KASSE_TEST_DATABASE(db, backend);
    QSqlDatabase c = objConn();
    auto count = [&](const QString& s) { return sql::scalar(c, s).toInt(); };

    // Category slots: 1-20 kitchen, 21-40 counter, each mode ordered 1..20.
    QCOMPARE(count("SELECT COUNT(*) FROM tbl_kategorien"), 40);
    const QString ix = sql::indexColumn(c);
    QCOMPARE(count("SELECT COUNT(*) FROM tbl_kategorien WHERE Mode = 1 AND ID = " + ix), 20);
    // Example: category 25 is slot 5 of mode 2, as 5 + 20 = 25.
    QCOMPARE(count("SELECT COUNT(*) FROM tbl_kategorien WHERE Mode = 2 AND ID = " + ix + " + 20"), 20);
    QSqlQuery cat(c);
    QVERIFY(cat.exec("SELECT Catname, Checkprotocol FROM tbl_kategorien WHERE Catname IS NOT NULL"));
    int named = 0;
    while (cat.next()) {
        ++named;
        QCOMPARE(cat.value(1).toString(), categoryStamp(cat.value(0).toString()));
    }
    QCOMPARE(named, 6);

    // Articles: a public id, a named category, both VAT rates of tbl_Tax.
    QCOMPARE(count("SELECT COUNT(*) FROM tbl_Tax"), 2);
    QSqlQuery art(c);
    // The join and the tax conditions drop an article that breaks them. It would then be missing
    // from the loop's count, which is compared with the whole table afterwards.
    QVERIFY(
        art.exec("SELECT a.ID, a.oID, a.ProdName, a.Price, a.Checkprotocol, k.Mode FROM tbl_artikel a "
                 "INNER JOIN tbl_kategorien k ON k.ID = a.CatID WHERE k.Catname IS NOT NULL "
                 "AND a.ProdTax IN (SELECT Tax FROM tbl_Tax) AND a.ProdTax2 IN (SELECT Tax FROM tbl_Tax)"));
    int articles = 0;
    QSet<int> modes;
    while (art.next()) {
        ++articles;
        QCOMPARE(art.value(1).toInt(), art.value(0).toInt());
        QCOMPARE(art.value(4).toString(), masterDataStamp(art.value(2).toString(), art.value(3).toDouble()));
        modes.insert(art.value(5).toInt());
    }
    QCOMPARE(articles, count("SELECT COUNT(*) FROM tbl_artikel"));
    QVERIFY(articles >= 10);
    QCOMPARE(modes, (QSet<int>{1, 2}));
    QVERIFY(count("SELECT COUNT(*) FROM tbl_artikel WHERE ProdTax <> ProdTax2") > 0);

    // Staff member 1: active, every right, the default password (hashed).
    QSqlQuery staff(c);
    // The eleven rights are added up: with values of 0 or 1, a sum of 11 means none is missing.
    // One NULL makes the whole sum NULL, which toInt() reads as 0.
    QVERIFY(staff.exec(
        "SELECT Login, Password, aktiv, tischFree, UserSetting1 + UserSetting2 + UserSetting3 + "
        "UserSetting4 + UserSetting5 + UserSetting6 + UserSetting7 + UserSetting8 + UserSetting9 + "
        "UserSetting10 + UserSetting11, Checkprotocol FROM tbl_personal WHERE PersonalID = 1"));
    QVERIFY(staff.next());
    QVERIFY(isPasswordHash(staff.value(1).toString()));
    QVERIFY(verifyPassword("1234", staff.value(1).toString()));
    QCOMPARE(staff.value(2).toInt(), 1);
    QCOMPARE(staff.value(3).toInt(), 1);
    QCOMPARE(staff.value(4).toInt(), 11);
    QCOMPARE(staff.value(5).toString(), staffStamp(staff.value(0).toString()));

    // Payment methods: cash counts as cash; stamps over the first ten characters.
    QCOMPARE(count("SELECT COUNT(*) FROM TBL_ZAHLUNG WHERE ZMNAME = 'Bar' AND ZMBAR = 1 AND ZMAKTIV = 1"), 1);
    QSqlQuery pay(c);
    QVERIFY(pay.exec("SELECT ZMNAME, Checkprotocol FROM TBL_ZAHLUNG"));
    while (pay.next())
        QCOMPARE(pay.value(1).toString(), scrambleText(pay.value(0).toString().left(10),
                                                       scrambleKey(ScrambleKey::MasterData), kScramble));

    // Numbering rows and the version.
    QCOMPARE(count("SELECT COUNT(*) FROM tbl_BonNr"), 1);
    QCOMPARE(count("SELECT COUNT(*) FROM tbl_BonNr_temp"), 1);
    QCOMPARE(count("SELECT COUNT(*) FROM tbl_zabLastDate"), 1);
    QCOMPARE(readDbVersion(), QString("3.4.12"));
    QCOMPARE(count("SELECT COUNT(*) FROM TBL_AUSWERTUNG"), 0);
}

QTEST_GUILESS_MAIN(TestSchema)
#include "tst_schema.moc"

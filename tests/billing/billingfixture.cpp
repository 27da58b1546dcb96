/*
 * Arranges rows, reads them back and provokes database errors for the billing tests, and imitates
 * further terminals. The statement helpers go through run(), which works on the main connection
 * and ends the program on an error; only the audit log is read over the protocol connection. A
 * fault from injectFault stays in the database until removeFault is called for the same table.
 * orderTerminalBill reads its order through a real PaymentSession, so the order lines must be
 * added before it is called.
 */
#include "billingfixture.h"

#include <QDir>
#include <QFile>

#include "billing/paymentsession.h"
#include "core/database.h"
#include "core/ini.h"
#include "core/sqldialect.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

namespace {
// Returns the executed query still in front of its first row, so callers step with next() before
// reading.
QSqlQuery run(const QString& sql, const QVariantList& values) {
    QSqlQuery q(objConn());
    if (values.isEmpty()) {
        // Statements without values run unprepared: PostgreSQL cannot prepare DDL.
        if (!q.exec(sql)) qFatal("exec %s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
        return q;
    }
    if (!q.prepare(sql)) qFatal("prepare %s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
    // Values are bound by position and must match the question marks in number and order.
    for (const QVariant& v : values)
        q.addBindValue(v);
    if (!q.exec()) qFatal("exec %s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
    return q;
}
} // namespace

void BillingFixture::exec(const QString& sql, const QVariantList& values) {
    run(sql, values);
}

QVariant BillingFixture::scalar(const QString& sql, const QVariantList& values) {
    QSqlQuery q = run(sql, values);
    // No row gives an invalid variant, which toInt() turns into 0, just as it does a NULL.
    return q.next() ? q.value(0) : QVariant();
}

QVariantList BillingFixture::column(const QString& sql, const QVariantList& values) {
    QSqlQuery q = run(sql, values);
    QVariantList out;
    while (q.next())
        out << q.value(0);
    return out;
}

int BillingFixture::count(const QString& table, const QString& where, const QVariantList& values) {
    // The table and condition become part of the statement text; only the values are bound, for
    // example the condition "tpBonID = ?" with {5}.
    return scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table +
                      (where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where),
                  values)
        .toInt();
}

qint64 BillingFixture::addOrderLine(qint64 order, const QString& plu, const QString& name, double price,
                                    int quantity, double taxOut, double taxIn, qint64 keyId) {
    exec(QStringLiteral(
             "INSERT INTO tbl_temp (tpBonID, tpPLU, tpProdName, tpProdPrice, tpProdAltPrice, tpProdTax, "
             "tpProdTax2, tpProdVol, tpKellnerID, tpCatID, tpMode, tpKeyID) "
             "VALUES (?, ?, ?, ?, ?, ?, ?, ?, '182', 1, 1, ?)"),
         {order, plu, name, price, price, taxOut, taxIn, quantity, keyId});
    // Reading the highest ID works alike on both databases, but it is the new line's ID only as
    // long as nobody else inserts into tbl_temp in between.
    return scalar(QStringLiteral("SELECT MAX(ID) FROM tbl_temp")).toLongLong();
}

QStringList BillingFixture::journalLines(const QString& pattern) {
    // This query is built by hand because run() is tied to the main connection.
    QSqlQuery q(objConnProtokol());
    q.prepare(QStringLiteral("SELECT Aktion FROM TBL_AUSWERTUNG WHERE Aktion LIKE ? ORDER BY SID"));
    q.addBindValue(pattern);
    if (!q.exec()) qFatal("journal: %s", qPrintable(q.lastError().text()));
    QStringList lines;
    while (q.next())
        lines << q.value(0).toString();
    return lines;
}

void BillingFixture::injectFault(const QString& table, const QString& event, const QString& condition) {
    // The trigger name comes from the table alone, so a table can carry one fault at a time; a
    // second one without removeFault in between stops the program on the duplicate name.
    const QString name = QStringLiteral("fault_") + table.toLower();
    if (sql::backend(objConn()) == sql::Backend::PostgreSQL) {
        // PostgreSQL triggers need a function. The faults of all tables share this one, hence OR
        // REPLACE, and removeFault leaves it in place.
        exec(QStringLiteral("CREATE OR REPLACE FUNCTION kasse_fault() RETURNS trigger LANGUAGE plpgsql AS "
                            "$$ BEGIN RAISE EXCEPTION 'injected fault'; END $$"));
        exec(QStringLiteral(
                 "CREATE TRIGGER %1 BEFORE %2 ON %3 FOR EACH ROW WHEN (%4) EXECUTE FUNCTION kasse_fault()")
                 .arg(name, event, table, condition));
    } else {
        // ABORT undoes the failing statement but leaves an SQLite transaction open, whereas the
        // PostgreSQL exception makes its transaction refuse further statements until a rollback.
        // Code under test has to roll back in both cases.
        exec(QStringLiteral("CREATE TRIGGER %1 BEFORE %2 ON %3 FOR EACH ROW WHEN %4 "
                            "BEGIN SELECT RAISE(ABORT, 'injected fault'); END")
                 .arg(name, event, table, condition));
    }
}

void BillingFixture::removeFault(const QString& table) {
    const QString name = QStringLiteral("fault_") + table.toLower();
    // In PostgreSQL a trigger name belongs to its table, which must be named to drop it; in SQLite
    // the name is enough.
    if (sql::backend(objConn()) == sql::Backend::PostgreSQL)
        exec(QStringLiteral("DROP TRIGGER %1 ON %2").arg(name, table));
    else
        exec(QStringLiteral("DROP TRIGGER %1").arg(name));
}

void compareGolden(const QByteArray& actual, const QString& name) {
    const QString path = sourceFolder() + QStringLiteral("/tests/billing/golden/") + name;
    QFile f(path);
    // In this mode nothing is compared, so the test passes with whatever was printed.
    if (qEnvironmentVariableIntValue("KASSE_WRITE_GOLDEN") == 1) {
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(actual);
        return;
    }
    QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(path));
    const QByteArray expected = f.readAll();
    if (actual != expected) {
        QFile out(QDir::tempPath() + QLatin1Char('/') + name + QStringLiteral(".actual"));
        if (out.open(QIODevice::WriteOnly)) out.write(actual);
        QFAIL(
            qPrintable(QStringLiteral("%1 differs; the printed bytes are in %2").arg(name, out.fileName())));
    }
}

QStringList unitRow(const QString& plu, const QString& name, const QString& price, const QString& rate) {
    // Fields not set below stay empty. The price is entered twice, in fields 5 and 7, and a caller
    // who changes one must keep the other in step.
    QStringList r(19);
    r[1] = plu;
    r[3] = name;
    r[4] = "1";
    r[5] = price;
    r[6] = "2,5";
    r[7] = price;
    r[8] = "21";
    r[10] = "2";
    r[17] = rate;
    return r;
}

QStringList orderTerminalBill(qint64 order, const QString& caption, const QString& name, int units,
                              bool others, int printMode, int terminal) {
    PaymentContext c;
    c.order.db = objConn();
    c.order.kassenID = terminal;
    c.order.kassenStatus = 2;
    // Terminal 2 gives "282", while the fixture's own terminal 1 uses "182".
    c.order.kellnerID = QString::number(terminal) + QStringLiteral("82"); // its staff member 2
    c.order.bonNr = order;
    c.order.tischNr = order;
    c.order.tischCaption = caption;
    c.splittMode = 2;
    PaymentSession s(c);
    // Loading fills the grid, so it has to come before the rows are marked.
    s.load();
    int marked = 0;
    for (int r = 0; r < s.grid.rowCount(); ++r) {
        if (!s.grid.isItemRow(r)) continue;
        // The counter advances only on rows with the wanted name, because the right side of && is
        // skipped otherwise. With three such rows and units = 2, the first two are marked and the
        // third stays unmarked even when others is true.
        const bool named = s.grid.cell(r, paygrid::Name) == name;
        if ((named && marked++ < units) || (!named && others)) s.grid.toggleLineMark(r);
    }
    // billMessage has no parameter for the cash amount, so it must be in the session before the
    // call.
    s.cashText = QStringLiteral("50");
    return s.billMessage(s.grid.collectMarkedLines(0, QStringLiteral("K-Rabatt")), true, QStringLiteral("Bar"), 1.5,
                         printMode, 2);
}

std::shared_ptr<QTemporaryDir> terminalFolder(BillingFixture& fx, int terminal) {
    // The folder is deleted with the last pointer to it, so the caller must hold on to it while
    // the terminal runs. On a failure below, the partly filled folder disappears the same way.
    auto dir = std::make_shared<QTemporaryDir>();
    if (!dir->isValid() || !QDir().mkpath(dir->path() + "/data") ||
        !QFile::copy(fx.folder().file("data/config.ini"), dir->path() + "/data/config.ini") ||
        !QFile::copy(fx.folder().file("data/protokol.posdb"), dir->path() + "/data/protokol.posdb"))
        return nullptr;
    clsINI config;
    config.setFilename(dir->path() + "/data/config.ini");
    // The embedded database is not copied: all terminals must open the fixture's one file. With
    // PostgreSQL the copied connection settings are kept as they are.
    if (fx.db().backend() == TestBackend::SQLite)
        config.setValue("GLOBAL", "DBPath", fx.folder().file("data/db_source.mdb"));
    // Replaces the copied number, so that each folder starts as a terminal of its own.
    config.setValue("GLOBAL", "KassenID", QString::number(terminal));
    if (!config.UpdateFile()) return nullptr;
    return dir;
}

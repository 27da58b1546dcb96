#pragma once

#include "core/programstate.h"
#include "dbfixture.h"

#include <QSqlDatabase>
#include <QString>
#include <QTemporaryDir>
#include <memory>
#include <QTest>
#include <QVariant>
#include <QVariantList>

// A terminal on a fresh copy of the shipped installation (SQLite file or
// PostgreSQL server, see TestDatabase), plus a few statement helpers for
// arranging rows and reading them back.
//
//   KASSE_BILLING_FIXTURE(fx, backend);   // QSKIPs without PostgreSQL
class BillingFixture {
public:
    // The terminal is number 1 (operator ids "18n").
    explicit BillingFixture(TestBackend backend) : m_db(backend) { intKassenID = 1; }
    TestDatabase& db() { return m_db; }
    TempProgramFolder& folder() { return m_db.folder(); }

    // Runs a statement on the main connection; stops the test program on an
    // error (a broken fixture must not pass as a finding).
    void exec(const QString& sql, const QVariantList& values = {});
    QVariant scalar(const QString& sql, const QVariantList& values = {});
    QVariantList column(const QString& sql, const QVariantList& values = {});
    int count(const QString& table, const QString& where = QString(), const QVariantList& values = {});

    // The audit-log lines (protocol database) whose text is LIKE `pattern`.
    QStringList journalLines(const QString& pattern);

    // Makes the database refuse every `event` (INSERT, UPDATE, DELETE) on
    // `table` whose row meets `condition` (NEW.x / OLD.x), with the message
    // "injected fault": a fault in the middle of a booking.
    void injectFault(const QString& table, const QString& event, const QString& condition);
    void removeFault(const QString& table);

    // One open-order line in tbl_temp; returns its ID.
    qint64 addOrderLine(qint64 order, const QString& plu, const QString& name, double price, int quantity,
                        double taxOut, double taxIn, qint64 keyId = 0);

private:
    TestDatabase m_db;
};

// Message "6" as order terminal `terminal` (operator: its staff member 2) builds it for order and
// table `order` (caption `caption`): `units` units of the article `name`
// marked, and every other unit as well when `others`; cash "50", tip 1,5,
// two guests.
QStringList orderTerminalBill(qint64 order, const QString& caption, const QString& name, int units,
                              bool others, int printMode = 1, int terminal = 2);

// A program folder of its own for another terminal (`terminal` its
// number) on the fixture's database: its settings and audit log copied, the
// embedded file named by its path.  Null when it cannot be made.
std::shared_ptr<QTemporaryDir> terminalFolder(BillingFixture& fx, int terminal);

// One unit of an article as a bill line (payment-dialog layout), category
// 21, takeaway rate 2,5 and in-house rate `rate`.
QStringList unitRow(const QString& plu, const QString& name, const QString& price, const QString& rate);

#define KASSE_BILLING_FIXTURE(var, backend)                                                                  \
    BillingFixture var(backend);                                                                             \
    if (var.db().skipped()) QSKIP("skipped: no PostgreSQL");                                                 \
    QVERIFY2(var.db().ok(), qPrintable(var.db().error()))

// Compares printed bytes with tests/billing/golden/<name>; with
// KASSE_WRITE_GOLDEN=1 writes the file anew instead (read it before committing).
// On a difference the printed bytes are left in the temp folder.
void compareGolden(const QByteArray& actual, const QString& name);

// Adds one data row per backend: QTest::newRow("sqlite: name") << backend ...
#define KASSE_BACKEND_ROW(b, name) QTest::newRow(rowName(b, name).constData()) << (b)

// The data of a test that only runs once per backend.
inline void backendRows() {
    QTest::addColumn<TestBackend>("backend");
    for (TestBackend b : testBackends())
        QTest::newRow(backendLabel(b).toUtf8().constData()) << b;
}

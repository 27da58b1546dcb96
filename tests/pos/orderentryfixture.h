#pragma once

// A terminal on a fresh shipped database with a few test articles and one
// happy-hour rule, and the order context of table 5 at a fixed time.

#include "dbfixture.h"
#include "pos/orderentry.h"

#include <QDateTime>
#include <QStringList>
#include <QVariantList>

namespace oefix {

// Test articles (oID, PLU): category 3 (food) has the rule Monday 17:00-19:00,
// 25 %; 9002 has its own happy-hour price.
constexpr int kPlain = 9001;   // "HH1", 4.00
constexpr int kPriceHH = 9002; // "HH2", 4.00, PriceHH 2.50
constexpr int kCents = 9003;   // "HH3", 1.50
constexpr int kNoPrice = 9004; // "NP1", 0.00
constexpr int kDrink = 9005;   // "DR1", 6.50, category 22 (drinks)

// 2024-01-01 is a Monday.
QDateTime monday(int h, int m, int s = 0);
QDateTime tuesday(int h, int m, int s = 0);

// Inserts the test articles and the rule into objConn.
void addTestMenu();

// One database per backend for a whole table of cases (a new one costs a
// second on PostgreSQL): made with the test menu on first use, its open
// orders, monitoring rows and audit lines emptied for every case.
TestDatabase& orderDatabase(TestBackend backend);
void resetOrders();
void releaseOrderDatabase();
// The order context of table 5, operator 181 on terminal 1, at `now`.
OrderContext tableContext(const QDateTime& now, qint64 table = 5);

// Helpers on objConn.
qint64 count(const QString& statement, const QVariantList& values = {});
QVariant value(const QString& statement, const QVariantList& values = {});
void exec(const QString& statement, const QVariantList& values = {});
QStringList auditLines();

} // namespace oefix

#define ORDER_TEST_DATABASE(backend)                                                                         \
    {                                                                                                        \
        TestDatabase& orderDb_ = oefix::orderDatabase(backend);                                              \
        if (orderDb_.skipped()) QSKIP("skipped: no PostgreSQL");                                             \
        QVERIFY2(orderDb_.ok(), qPrintable(orderDb_.error()));                                               \
        oefix::resetOrders();                                                                                \
    }

#pragma once

#include "../billing/billingfixture.h"
#include "billing/billbooking.h"

#include <QDateTime>
#include <QString>

// A terminal for the closing tests: a fresh installation (SQLite or
// PostgreSQL) with the default settings, the german texts, currency "CHF" and
// the report printer writing into data/report.bin.
class ClosingFixture : public BillingFixture {
public:
    explicit ClosingFixture(TestBackend backend);

    // The fixture day of 2 March 2026 (see fixtureDay() in closingfixture.cpp
    // for the bills and the hand-computed figures).
    void bookFixtureDay();

    // A bill of `lines` (LineRow layout of the payment dialog) booked at `at`.
    BookingResult bill(const LineList& lines, const QDateTime& at, int kassenId, const QString& cashmode,
                       double kundenRabatt = 0, double trinkgeld = 0);
    // A stored closing row (Nr, end of its period).
    void storedClosing(const QString& nr, const QDateTime& bis);

    // What the report printer received (and empties the file).
    QByteArray takePrinted();
};

// A line of the payment dialog: PLU, text, quantity, unit price, rate (in
// house), category, mode (1 kitchen, 2 counter).
LineRow saleLine(const QString& plu, const QString& name, int quantity, double price, const QString& rate,
                 int category, int mode);

inline QDateTime fixtureTime(int h, int m, int s = 0) {
    return QDateTime(QDate(2026, 3, 2), QTime(h, m, s));
}

#define KASSE_CLOSING_FIXTURE(var, backend)                                                                  \
    ClosingFixture var(backend);                                                                             \
    if (var.db().skipped()) QSKIP("skipped: no PostgreSQL");                                                 \
    QVERIFY2(var.db().ok(), qPrintable(var.db().error()))

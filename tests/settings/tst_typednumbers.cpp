#include "../billing/billingfixture.h"
#include "backoffice/articleeditor.h"
#include "backoffice/happyhour.h"
#include "billing/customers.h"
#include "closing/cashcount.h"
#include "core/convert.h"
#include "core/database.h"
#include "pos/customerlink.h"
#include "pos/orderentry.h"
#include "settings/taxpayments.h"

#include <QtTest>

// One table of typed numbers for every kind of field that asks for a number,
// each through the function that saves or books it: what is read is what
// was meant, and what cannot be read (or could be read two ways) is refused
// with its reason instead of becoming 0, 1 or a thousandth.
class TestTypedNumbers : public QObject {
    Q_OBJECT
private slots:
    void init();
    void perFieldKind_data();
    void perFieldKind();
};

namespace {

struct Expect {
    const char* typed;
    bool accepted;
    double stored;
};

// What a field of that kind makes of the same typed texts.
void addKind(const char* kind, std::initializer_list<Expect> rows) {
    for (const Expect& e : rows)
        QTest::newRow(
            qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(kind), QString::fromUtf8(e.typed))))
            << QString::fromLatin1(kind) << QString::fromUtf8(e.typed) << e.accepted << e.stored;
}

customers::CustomerFields customer(const QString& number, const QString& discount) {
    customers::CustomerFields f;
    f.number = number;
    f.name = QStringLiteral("Brandt");
    f.discountText = discount;
    return f;
}

articles::ArticleFields article(const QString& stock) {
    articles::ArticleFields f;
    f.name = QStringLiteral("Apfelsaft");
    f.plu = QStringLiteral("0999");
    f.price = QStringLiteral("3,50");
    f.taxId = 1;
    f.tax = 7.7;
    f.tax2 = 2.5;
    f.stock = stock;
    return f;
}

} // namespace

void TestTypedNumbers::init() {
    strLanguage = QStringLiteral("german");
    intKassenID = 1;
}

void TestTypedNumbers::perFieldKind_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<double>("stored");
    // Customer discount in percent, 0..100 (the editor and the link at the till).
    for (const char* kind : {"customer discount", "link discount"})
        addKind(kind, {{"10", true, 10},
                       {"7,5", true, 7.5},
                       {"7.5", true, 7.5},
                       {"10.000", false, 0},
                       {"10.000.000", false, 0},
                       {"1,2,3", false, 0},
                       {"NaN", false, 0},
                       {"0x10", false, 0},
                       {"zehn", false, 0},
                       {"150", false, 0},
                       {"-5", false, 0}});
    // Stock of an article: any sign, decimals, up to 999.999.999.
    addKind("stock", {{"1500", true, 1500},
                      {"10.000.000", true, 10000000},
                      {"1.234,5", true, 1234.5},
                      {"1,5", true, 1.5},
                      {"-3", true, -3},
                      {"1.500", false, 0},
                      {"1,2,3", false, 0},
                      {"NaN", false, 0},
                      {"1e3", false, 0},
                      {"1.000.000.000", false, 0}});
    // Quantity at the till: whole units 1..32767 (a typed "1,5" is rounded, as always).
    addKind("quantity", {{"3", true, 3},
                         {"1,5", true, 2},
                         {"1.000", false, 0},
                         {"10.000.000", false, 0},
                         {"0", false, 0},
                         {"zwei", false, 0},
                         {"0x10", false, 0}});
    // Notes and coins counted: whole numbers from 0.
    addKind("cash count", {{"25", true, 25},
                           {"", true, 0},
                           {"1.000.000", true, 1000000},
                           {"1.000", false, 0},
                           {"2,5", false, 0},
                           {"-1", false, 0},
                           {"NaN", false, 0}});
    // Happy-hour discount: 0..100, kept as a whole number.
    addKind("happy hour", {{"20", true, 20}, {"7,5", true, 8}, {"20.000", false, 0}, {"NaN", false, 0}});
    // VAT rate.
    addKind("vat rate", {{"19", true, 19}, {"7,7", true, 7.7}, {"19.000", false, 0}, {"0x10", false, 0}});
    // Prices and amounts: two decimals at most, up to 9.999.999,99.
    addKind("amount", {{"1.234,50", true, 1234.5},
                       {"3.5", true, 3.5},
                       {"1.000.000", true, 1000000},
                       {"1.500", false, 0},
                       {"1,2,3", false, 0},
                       {"NaN", false, 0},
                       {"10.000.000", false, 0}});
}

void TestTypedNumbers::perFieldKind() {
    QFETCH(QString, kind);
    QFETCH(QString, typed);
    QFETCH(bool, accepted);
    QFETCH(double, stored);
    QString why;
    std::optional<double> got;
    if (kind == "customer discount") {
        KASSE_BILLING_FIXTURE(fx, TestBackend::SQLite);
        // A changed customer keeps the discount it had when the new one is refused.
        const customers::SaveResult old = customers::insertCustomer(customer("10002", "5"));
        QCOMPARE(old.outcome, customers::SaveResult::Inserted);
        const customers::SaveResult created = customers::insertCustomer(customer("10003", typed));
        const customers::SaveResult changed = customers::updateCustomer(old.oKID, customer("10002", typed));
        QCOMPARE(created.outcome == customers::SaveResult::BadDiscount, !accepted);
        QCOMPARE(changed.outcome == customers::SaveResult::BadDiscount, !accepted);
        QCOMPARE(fx.count("TBL_KUNDEN"), accepted ? 2 : 1);
        QCOMPARE(customers::loadCustomer(old.oKID)->discount, accepted ? stored : 5.0);
        if (accepted) got = customers::loadCustomer(created.oKID)->discount;
        why = customers::discountRefusedText(typed);
    } else if (kind == "link discount") {
        got = linkDiscount(typed, true, &why);
    } else if (kind == "stock") {
        KASSE_BILLING_FIXTURE(fx, TestBackend::SQLite);
        const articles::SaveResult created = articles::saveArticle(objConn(), article(typed), {}, 1);
        QCOMPARE(created.saved, accepted);
        QCOMPARE(created.badStock.isEmpty(), accepted);
        why = created.badStock;
        if (!accepted) QCOMPARE(fx.count("tbl_artikel", "ProdName = 'Apfelsaft'"), 0);
        // An article saved with stock 7 and then changed with the typed one
        // keeps its 7 when the typed one is refused.
        articles::ArticleFields seven = article("7");
        seven.plu = QStringLiteral("0998");
        const articles::SaveResult first = articles::saveArticle(objConn(), seven, {}, 2);
        QVERIFY(first.saved);
        articles::ArticleFields change = article(typed);
        change.plu = QStringLiteral("0998");
        const articles::SaveResult again = articles::saveArticle(objConn(), change, first.oID, 2);
        QCOMPARE(again.saved, accepted);
        const double after =
            fx.scalar("SELECT bestand FROM tbl_artikel WHERE oID = ?", {first.oID}).toDouble();
        QCOMPARE(after, accepted ? stored : 7.0);
        if (accepted)
            got = fx.scalar("SELECT bestand FROM tbl_artikel WHERE oID = ?", {created.oID}).toDouble();
    } else if (kind == "quantity") {
        if (const auto q = wholeQuantity(typed, &why)) got = *q;
    } else if (kind == "cash count") {
        CashCount count;
        count.setText(3, typed); // the 50,00 notes
        why = count.refusal();
        if (why.isEmpty()) got = double(count.storedCounts()[3]);
        QCOMPARE(count.total(), accepted ? stored * 50 : 0.0);
        if (!accepted) QVERIFY2(why.startsWith("50,00: "), qPrintable(why));
    } else if (kind == "happy hour") {
        if (const auto d = happyHourDiscount(true, typed, &why)) got = *d;
    } else if (kind == "vat rate") {
        if (taxRateInputValid(typed, QStringLiteral("voll")))
            got = parseTypedNumber(typed);
        else
            why = QStringLiteral("refused");
    } else if (kind == "amount") {
        got = parseTypedAmount(typed);
        if (!got) why = QStringLiteral("refused");
    } else {
        QFAIL(qPrintable(kind));
    }
    QCOMPARE(got.has_value(), accepted);
    if (accepted) {
        QCOMPARE(*got, stored);
    } else {
        QVERIFY2(!why.isEmpty(), "refused without a reason");
        if (kind != "cash count" && kind != "vat rate" && kind != "amount")
            QVERIFY2(why.contains(typed.trimmed()), qPrintable(why)); // names what was typed
    }
}

QTEST_MAIN(TestTypedNumbers)
#include "tst_typednumbers.moc"

#include "core/convert.h"
#include "core/programstate.h"
#include "core/sqldialect.h"
#include "pos/customerlink.h"
#include "pos/terminalmessages.h"
#include "tischterminal.h"
#include "tischtestdb.h"

#include <QtTest>

// The customer of an open order: the search of the customer box, its
// details, the discount a link stores, the link itself (order row, lines,
// audit line, message 33) and its removal.

namespace {

// Customers whose oKID order differs from their row order: Müller GmbH
// (number 1001, card 5012, discount 10), Hans Albers (1002, card 777),
// a customer with neither company nor name (1203).
void addCustomers(TischTestDb& t) {
    const QVariant now = sql::dateValue(t.db(), QDateTime::currentDateTime());
    t.exec(
        "INSERT INTO TBL_KUNDEN (oKID, KNummer, KFirma, KName, KStrasse, KPLZ, KOrt, KKarte, KRabatt, "
        "KComment, KDatum, KGeburtstag) VALUES (30, '1001', 'Müller GmbH', 'Hans', 'Hauptstr. 1', '10115', "
        "'Berlin', '5012', 10, 'Fensterplatz', ?, ?)",
        {now, sql::dateValue(t.db(), QDateTime(QDate(1970, 5, 3), QTime(0, 0)))});
    t.exec("INSERT INTO TBL_KUNDEN (oKID, KNummer, KName, KKarte, KRabatt, KDatum) "
           "VALUES (10, '1002', 'Albers', '777', 0, ?)",
           {now});
    t.exec("INSERT INTO TBL_KUNDEN (oKID, KNummer, KRabatt, KDatum) VALUES (20, '1203', 0, ?)", {now});
}

// Terminal 1 (operator 181), or order terminal 2 (operator 282); the
// messages it sends are collected in `sent`.
TischContext till(TischTestDb& t, int kassenStatus, QList<QStringList>* sent) {
    TischContext c = kassenStatus == 2 ? tischTerminal(t.db(), 2, 2, "282")
                                       : tischTerminal(t.db(), 1, kassenStatus, "181");
    c.sendTerminalMessage = [sent](const QStringList& m) { sent->append(m); };
    return c;
}

} // namespace

class TestCustomerLink : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { strLanguage = "german"; }
    void search_data();
    void search();
    void details_data() { backends(); }
    void details();
    void discount_data();
    void discount();
    void link_data();
    void link();
    void removal_data() { backends(); }
    void removal();

private:
    static void backends() {
        QTest::addColumn<TestBackend>("backend");
        for (TestBackend b : testBackends())
            QTest::newRow(rowName(b, "db")) << b;
    }
};

// "*" lists every customer by oKID; a text lists the customers whose number,
// card, company or name contains it, by row; wildcards typed are plain.
void TestCustomerLink::search_data() {
    QTest::addColumn<TestBackend>("backend");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("expected"); // "oKID text"
    for (TestBackend b : testBackends()) {
        QTest::newRow(rowName(b, "all by oKID"))
            << b << "*" << QStringList{"10 Albers", "20 1203", "30 Müller GmbH Hans"};
        QTest::newRow(rowName(b, "digits in number and card, by row"))
            << b << "12" << QStringList{"30 Müller GmbH Hans", "20 1203"};
        QTest::newRow(rowName(b, "name, case ignored"))
            << b << "müller" << QStringList{"30 Müller GmbH Hans"};
        QTest::newRow(rowName(b, "umlaut in capitals, alike on every backend"))
            << b << "MÜLLER" << QStringList{"30 Müller GmbH Hans"};
        QTest::newRow(rowName(b, "card")) << b << "777" << QStringList{"10 Albers"};
        QTest::newRow(rowName(b, "nothing found")) << b << "Meier" << QStringList{};
        QTest::newRow(rowName(b, "percent is no wildcard")) << b << "1%1" << QStringList{};
        QTest::newRow(rowName(b, "quote stays text")) << b << "' OR '1'='1" << QStringList{};
        QTest::newRow(rowName(b, "empty text")) << b << "" << QStringList{};
    }
}

void TestCustomerLink::search() {
    QFETCH(TestBackend, backend);
    QFETCH(QString, typed);
    QFETCH(QStringList, expected);
    KASSE_TISCH_DB(t, backend);
    addCustomers(t);
    const auto hits = searchKunden(t.db(), typed);
    QVERIFY(hits);
    QStringList got;
    for (const KundenHit& h : *hits)
        got << QString::number(h.oKID) + " " + h.text;
    QCOMPARE(got, expected);
}

// What the details frame shows: number line, birthday and bills, address,
// comment and discount; a customer without anything shows its number only.
void TestCustomerLink::details() {
    QFETCH(TestBackend, backend);
    KASSE_TISCH_DB(t, backend);
    addCustomers(t);
    t.exec("INSERT INTO tbl_bestellungen (Rechnungsnr, Datum, Summe, KundenID) VALUES ('5', ?, 42.5, 30)",
           {sql::dateValue(t.db(), QDateTime(QDate(2025, 3, 14), QTime(20, 15)))});
    const auto k = readKundenDetails(t.db(), 30);
    QVERIFY(k);
    QCOMPARE(k->displayName, QString("Müller GmbH"));
    QCOMPARE(k->kundenNr, QString("Kunden-Nr.: 1001"));
    QCOMPARE(k->info, QString("\r\nGeburtstag: 03.05.1970\r\nAnzahl Rechnungen: 1\r\nLetzte Rechnung: "
                              "14.03.2025\r\nUmsatz: 42,50"));
    QCOMPARE(k->adresse, QString("Müller GmbH\r\nHans\r\nHauptstr. 1\r\n10115 Berlin"));
    QCOMPARE(k->comment, QString("Fensterplatz"));
    QCOMPARE(k->rabatt, 10.0);

    const auto bare = readKundenDetails(t.db(), 20);
    QVERIFY(bare);
    QCOMPARE(bare->displayName, QString("1203"));
    QCOMPARE(bare->info, QString());
    QCOMPARE(bare->adresse, QString());
    QCOMPARE(bare->rabatt, 0.0);
    QVERIFY(!readKundenDetails(t.db(), 99));
}

void TestCustomerLink::discount_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("toggleOn");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<double>("stored");
    QTest::newRow("typed percent") << "10" << true << true << 10.0;
    QTest::newRow("toggle off") << "10" << false << true << 0.0;
    QTest::newRow("decimal comma") << "7,5" << true << true << 7.5;
    QTest::newRow("no number") << "zehn" << true << false << 0.0;
    QTest::newRow("grouped thousands") << "10.000" << true << false << 0.0;
    QTest::newRow("empty") << "" << true << true << 0.0;
    QTest::newRow("whole bill") << "100" << true << true << 100.0;
    QTest::newRow("above 100") << "150" << true << false << 0.0;
    QTest::newRow("negative") << "-5" << true << false << 0.0;
    QTest::newRow("above 100, toggle off") << "150" << false << true << 0.0;
}

void TestCustomerLink::discount() {
    QFETCH(QString, typed);
    QFETCH(bool, toggleOn);
    QFETCH(bool, accepted);
    QFETCH(double, stored);
    const std::optional<double> d = linkDiscount(typed, toggleOn);
    QCOMPARE(d.has_value(), accepted);
    if (d) QCOMPARE(*d, stored);
}

// The link stores customer and discount in the order row and the customer
// in every line, names the stored discount in the audit line, and on an
// order terminal sends message 33; a table without a row is opened.
void TestCustomerLink::link_data() {
    QTest::addColumn<TestBackend>("backend");
    QTest::addColumn<int>("kassenStatus");
    QTest::addColumn<bool>("orderOpen");
    QTest::addColumn<double>("rabatt");
    QTest::addColumn<QString>("journal");
    QTest::addColumn<QByteArray>("message"); // empty: none sent
    for (TestBackend b : testBackends()) {
        QTest::newRow(rowName(b, "toggle on, single till"))
            << b << 0 << true << 10.0 << "Kunde mit Kunden-Nr.: 1001 (Rabatt: 10%) zur Bestellung 5 verknüpft"
            << QByteArray();
        QTest::newRow(rowName(b, "toggle off, order terminal"))
            << b << 2 << true << 0.0 << "Kunde mit Kunden-Nr.: 1001 (Rabatt: 0%) zur Bestellung 5 verknüpft"
            << QByteArray("33\xB0"
                          "5\xB0"
                          "0\xB0"
                          "30");
        QTest::newRow(rowName(b, "decimal discount, order terminal"))
            << b << 2 << true << 7.5 << "Kunde mit Kunden-Nr.: 1001 (Rabatt: 7,5%) zur Bestellung 5 verknüpft"
            << QByteArray("33\xB0"
                          "5\xB0"
                          "7,5\xB0"
                          "30");
        QTest::newRow(rowName(b, "main till, table not yet open"))
            << b << 1 << false << 10.0
            << "Kunde mit Kunden-Nr.: 1001 (Rabatt: 10%) zur Bestellung 5 verknüpft" << QByteArray();
    }
}

void TestCustomerLink::link() {
    QFETCH(TestBackend, backend);
    QFETCH(int, kassenStatus);
    QFETCH(bool, orderOpen);
    QFETCH(double, rabatt);
    QFETCH(QString, journal);
    QFETCH(QByteArray, message);
    KASSE_TISCH_DB(t, backend);
    addCustomers(t);
    const int kassenId = kassenStatus == 2 ? 2 : 1;
    if (orderOpen) {
        t.addOrder(5, 5, 1, 181, kassenId);
        t.addLine(5, 1, 4.5);
        t.addLine(5, 2, 3.0);
    }
    t.addOrder(6, 6, 1, 181, kassenId);
    t.addLine(6, 1, 2.0);
    t.addReservation(5, QDateTime::currentDateTime().addDays(1), QDateTime(), "Gast");

    QList<QStringList> sent;
    CustomerLinkTarget target{till(t, kassenStatus, &sent), 5, 5, TableOrder};
    const CustomerLinkResult r = linkKundeToOrder(target, 30, rabatt, "Kunden-Nr.: 1001");
    QVERIFY2(r.ok, qPrintable(r.error));
    QCOMPARE(r.opened, !orderOpen);

    QCOMPARE(t.count("SELECT COUNT(*) FROM tbl_tische WHERE BonNr = 5 AND TischNr = 5"), 1);
    QCOMPARE(t.count("SELECT KundenNr FROM tbl_tische WHERE BonNr = 5"), 30);
    QCOMPARE(sql::scalar(t.db(), "SELECT KundenRabatt FROM tbl_tische WHERE BonNr = 5").toDouble(), rabatt);
    QCOMPARE(t.count("SELECT COUNT(*) FROM tbl_temp WHERE tpBonID = 5 AND tpKundenNr <> 30"), 0);
    // Other orders and the table's reservation keep no customer.
    QCOMPARE(t.count("SELECT KundenNr FROM tbl_tische WHERE BonNr = 6"), 0);
    QCOMPARE(t.count("SELECT tpKundenNr FROM tbl_temp WHERE tpBonID = 6"), 0);
    QCOMPARE(t.count("SELECT KundenNr FROM tbl_tische WHERE BonNr = 0"), 0);

    QCOMPARE(journalActions().filter("Kunde mit"), QStringList{journal});
    if (message.isEmpty()) {
        // A new order row is announced (message 1) on a main till; no link message.
        for (const QStringList& m : sent)
            QVERIFY(m.value(0) != "33");
    } else {
        QCOMPARE(sent.size(), 1);
        QCOMPARE(termmsg::encode(sent.first()), message);
        QCOMPARE(termmsg::encode(r.message), message);
    }
}

// Removing the customer: the order row loses customer and discount, the
// lines keep theirs, the audit line names the order; no message goes out.
void TestCustomerLink::removal() {
    QFETCH(TestBackend, backend);
    KASSE_TISCH_DB(t, backend);
    addCustomers(t);
    t.addOrder(5, 5, 1, 281, 2);
    t.addLine(5, 1, 4.5, "282");
    QList<QStringList> sent;
    CustomerLinkTarget target{till(t, 2, &sent), 5, 5, TableOrder};
    QVERIFY(linkKundeToOrder(target, 30, 10, "Kunden-Nr.: 1001").ok);
    sent.clear();

    QString error;
    QVERIFY2(removeKundeFromOrder(t.db(), 5, &error), qPrintable(error));
    QCOMPARE(t.count("SELECT KundenNr FROM tbl_tische WHERE BonNr = 5"), 0);
    QCOMPARE(sql::scalar(t.db(), "SELECT KundenRabatt FROM tbl_tische WHERE BonNr = 5").toDouble(), 0.0);
    QCOMPARE(t.count("SELECT tpKundenNr FROM tbl_temp WHERE tpBonID = 5"), 30);
    QCOMPARE(journalActions().last(), QString("Kunde entfernt: BonNr = 5"));
    QVERIFY(sent.isEmpty());
}

QTEST_GUILESS_MAIN(TestCustomerLink)
#include "tst_customerlink.moc"

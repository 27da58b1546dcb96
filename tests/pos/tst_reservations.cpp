/*
 * Checks the reservation functions in two groups: the pure ones (time list, list position, pop-up
 * place) on plain values, and saving, listing and deleting on a table database opened anew in each
 * run, for every backend testBackends() gives. QtTest fills the rows from the _data slot and runs
 * the slot of the same name once per row. A saved row is read back with SQL written here, not
 * through the function that stored it.
 */
#include "core/lookups_orders.h"
#include "core/programstate.h"
#include "core/sqldialect.h"
#include "pos/reservations.h"
#include "tischtestdb.h"

#include <QSqlQuery>
#include <QtTest>

// Reservations: the row a save writes (start from date and time, no end
// unless chosen, BonNr 0), what is refused, the list newest first, deleting,
// the time lists and where the pop-up of a plan icon opens.

namespace {

// Passed as the present time to every save, so an empty date must land on 14.03.2025 and Datum can
// be compared exactly.
const QDateTime kNow(QDate(2025, 3, 14), QTime(10, 0));

// Brings a column value to one form for comparing: whatever does not read as a date becomes an
// empty QVariant, so a missing end compares equal on each backend.
QVariant storedDate(const QVariant& v) {
    const QDateTime t = sql::readDate(v);
    return t.isValid() ? QVariant(t) : QVariant();
}

} // namespace

class TestReservations : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { strLanguage = "german"; }
    void times();
    void timeListOpensAt_data();
    void timeListOpensAt();
    void save_data();
    void save();
    void refused_data();
    void refused();
    void listAndDelete_data();
    void listAndDelete();
    void popupPlace_data();
    void popupPlace();
};

// Two entries an hour put a time at index 2 * hour, plus 1 for the half hour: 19:30 is 2 * 19 + 1
// = 39, and 23:30 is the last at 47.
void TestReservations::times() {
    const QStringList t = reservationTimes();
    QCOMPARE(t.size(), 48);
    QCOMPARE(t.first(), QString("00:00"));
    QCOMPARE(t.at(1), QString("00:30"));
    QCOMPARE(t.at(39), QString("19:30"));
    QCOMPARE(t.last(), QString("23:30"));
}

// The time lists open at the first time from now on: on the half hour
// itself, the next half hour a minute after it, the last entry late at night.
void TestReservations::timeListOpensAt_data() {
    QTest::addColumn<QTime>("now");
    QTest::addColumn<QString>("entry");
    QTest::newRow("midnight") << QTime(0, 0) << "00:00";
    QTest::newRow("on the half hour") << QTime(18, 30) << "18:30";
    QTest::newRow("a minute past") << QTime(18, 31) << "19:00";
    QTest::newRow("seconds past the hour") << QTime(19, 0, 40) << "19:00";
    QTest::newRow("evening") << QTime(22, 59) << "23:00";
    QTest::newRow("after the last entry") << QTime(23, 45) << "23:30";
}

// Looks the index up in the list itself, so the two functions must agree: 18:31 has to give 38,
// the place of 19:00. Seconds do not count, and 23:45 is held at the last index, 47.
void TestReservations::timeListOpensAt() {
    QFETCH(QTime, now);
    QFETCH(QString, entry);
    QCOMPARE(reservationTimes().at(reservationTimeIndexFrom(now)), entry);
}

// "00:00" is a real start time here, unlike the empty text that refused() passes. Blanks around
// the date and single-digit days and months must be accepted.
void TestReservations::save_data() {
    QTest::addColumn<TestBackend>("backend");
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("von");
    QTest::addColumn<QString>("bis");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("kundenId");
    QTest::addColumn<QDateTime>("expectedVon");
    QTest::addColumn<QDateTime>("expectedBis"); // invalid: NULL
    for (TestBackend b : testBackends()) {
        QTest::newRow(rowName(b, "empty date is today, no end"))
            << b << ""
            << "19:00"
            << ""
            << ""
            << "" << QDateTime(QDate(2025, 3, 14), QTime(19, 0)) << QDateTime();
        QTest::newRow(rowName(b, "typed date, end, picked customer"))
            << b << "20.03.2025"
            << "18:30"
            << "21:00"
            << "Müller GmbH"
            << "30" << QDateTime(QDate(2025, 3, 20), QTime(18, 30))
            << QDateTime(QDate(2025, 3, 20), QTime(21, 0));
        QTest::newRow(rowName(b, "short date text, name only"))
            << b << " 5.4.2025 "
            << "00:00"
            << ""
            << "Gast"
            << "" << QDateTime(QDate(2025, 4, 5), QTime(0, 0)) << QDateTime();
    }
}

void TestReservations::save() {
    QFETCH(TestBackend, backend);
    QFETCH(QString, date);
    QFETCH(QString, von);
    QFETCH(QString, bis);
    QFETCH(QString, name);
    QFETCH(QString, kundenId);
    QFETCH(QDateTime, expectedVon);
    QFETCH(QDateTime, expectedBis);
    KASSE_TISCH_DB(t, backend);
    // In the row read back below, 4 is TischNr, "181" PersonalID, 1 KassenID and kNow Datum.
    const ReservationSave r = saveReservation(t.db(), {4, date, von, bis, name, kundenId}, "181", 1, kNow);
    QCOMPARE(int(r.status), int(ReservationSave::Saved));
    QVERIFY(r.id > 0);

    QSqlQuery q(t.db());
    QVERIFY(
        sql::run(q,
                 "SELECT TischNr, PersonalID, ReservVon, ReservBis, Datum, ReservName, ReservKID, KassenID, "
                 "BonNr, KundenNr FROM tbl_tische WHERE ID = ?",
                 {r.id}));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), 4);
    QCOMPARE(q.value(1).toLongLong(), 181);
    QCOMPARE(storedDate(q.value(2)), QVariant(expectedVon));
    QCOMPARE(storedDate(q.value(3)), expectedBis.isValid() ? QVariant(expectedBis) : QVariant());
    QCOMPARE(sql::readDate(q.value(4)), kNow);
    // An empty name has to be stored as NULL, not as an empty string; the "<null>" marker keeps
    // the two apart.
    QCOMPARE(q.value(5).isNull() ? QString("<null>") : q.value(5).toString(),
             name.isEmpty() ? QString("<null>") : name);
    QCOMPARE(q.value(6).toLongLong(), kundenId.toLongLong());
    QCOMPARE(q.value(7).toInt(), 1);
    QCOMPARE(q.value(8).toInt(), 0); // a reservation is a row with BonNr 0
    QCOMPARE(q.value(9).toInt(), 0);

    // The plan's pop-up lists it while it is still to come.
    const QString text = getReservText(4, expectedVon.addSecs(-3600));
    // The text was asked for one hour before the start. For the start on 05.04.2025 at 00:00 that
    // is 23:00 the evening before, so a reservation of the next day must show as well.
    QVERIFY2(text.contains(expectedVon.toString("dd.MM.yyyy HH:mm")), qPrintable(text));
    QVERIFY(text.contains("für " + name));
}

// Without a start time, or with a date that cannot be read, nothing is stored.
void TestReservations::refused_data() {
    QTest::addColumn<TestBackend>("backend");
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("von");
    QTest::addColumn<int>("status");
    for (TestBackend b : testBackends()) {
        QTest::newRow(rowName(b, "no start time")) << b << ""
                                                   << "" << int(ReservationSave::NoStartTime);
        QTest::newRow(rowName(b, "31 February")) << b << "31.02.2025"
                                                 << "19:00" << int(ReservationSave::BadDate);
        QTest::newRow(rowName(b, "words")) << b << "morgen"
                                           << "19:00" << int(ReservationSave::BadDate);
        // SQL in the date field is refused like any other text that is no date; the row count in
        // refused() shows the table unchanged.
        QTest::newRow(rowName(b, "statement text")) << b << "1'); DELETE FROM tbl_tische; --"
                                                    << "19:00" << int(ReservationSave::BadDate);
    }
}

void TestReservations::refused() {
    QFETCH(TestBackend, backend);
    QFETCH(QString, date);
    QFETCH(QString, von);
    QFETCH(int, status);
    KASSE_TISCH_DB(t, backend);
    // With one order row stored beforehand, the final count of 1 catches both a reservation that
    // was written (2) and a row that was lost (0).
    t.addOrder(3, 3, 1, 181, 1);
    const ReservationSave r = saveReservation(t.db(), {4, date, von, "", "Gast", ""}, "181", 1, kNow);
    QCOMPARE(int(r.status), status);
    QCOMPARE(t.count("SELECT COUNT(*) FROM tbl_tische"), 1);
}

// The list holds every reservation, newest start first, with its table and
// start; order rows never.  Deleting removes the one row; an ID that names an
// order row deletes nothing.
void TestReservations::listAndDelete_data() {
    QTest::addColumn<TestBackend>("backend");
    for (TestBackend b : testBackends())
        QTest::newRow(rowName(b, "db")) << b;
}

void TestReservations::listAndDelete() {
    QFETCH(TestBackend, backend);
    KASSE_TISCH_DB(t, backend);
    QVERIFY(listReservations(t.db()).isEmpty());
    t.addOrder(3, 3, 1, 181, 1);
    // Entered as 14, 20 and 1 March, so the expected order 20, 14, 1 is not the order of entry.
    t.addReservation(4, QDateTime(QDate(2025, 3, 14), QTime(19, 0)),
                     QDateTime(QDate(2025, 3, 14), QTime(22, 30)), "Abend");
    t.addReservation(2, QDateTime(QDate(2025, 3, 20), QTime(12, 30)), QDateTime(), "Mittag");
    t.addReservation(7, QDateTime(QDate(2025, 3, 1), QTime(18, 0)), QDateTime(), QString());

    bool ok = false;
    QList<ReservationRow> rows = listReservations(t.db(), &ok);
    QVERIFY(ok);
    QStringList texts;
    // Leaves out the first text, the ID given by the database, which is checked on its own below.
    // The end appears as a time only and is empty when none was stored.
    for (const ReservationRow& r : rows)
        texts << reservationListTexts(r).mid(1).join("|");
    QCOMPARE(texts, QStringList({"Tisch 2|20.03.2025 12:30|Mittag|", "Tisch 4|14.03.2025 19:00|Abend|22:30",
                                 "Tisch 7|01.03.2025 18:00||"}));
    QCOMPARE(reservationListTexts(rows.first()).first(), QString::number(rows.first().id));

    QString error;
    QVERIFY2(deleteReservation(t.db(), rows.at(1).id, &error), qPrintable(error));
    const qint64 orderId = t.count("SELECT ID FROM tbl_tische WHERE BonNr = 3");
    // Deleting an ID that is no reservation counts as success; the last check finds the order row
    // still there.
    QVERIFY(deleteReservation(t.db(), orderId, &error));
    rows = listReservations(t.db());
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows.at(0).tischNr, 2);
    QCOMPARE(rows.at(1).tischNr, 7);
    QCOMPARE(t.count("SELECT COUNT(*) FROM tbl_tische WHERE BonNr = 3"), 1);
}

// Below and right of the icon when there is room, else above or left.
void TestReservations::popupPlace_data() {
    QTest::addColumn<QRect>("icon");
    QTest::addColumn<QPoint>("expected");
    QTest::newRow("top left") << QRect(100, 100, 300, 300) << QPoint(400, 400);
    // To the right, 9000 + 300 + 3000 = 12300 exceeds 10000, so x is 9000 - 3000 = 6000. Below,
    // 6000 + 300 + 850 = 7150 exceeds 7000, so y is 6000 - 850 = 5150.
    QTest::newRow("bottom right") << QRect(9000, 6000, 300, 300) << QPoint(6000, 5150);
    // 6700 + 300 + 3000 = 10000 and 5850 + 300 + 850 = 7000: touching the edge still counts as
    // room.
    QTest::newRow("exactly enough room") << QRect(6700, 5850, 300, 300) << QPoint(7000, 6150);
}

void TestReservations::popupPlace() {
    QFETCH(QRect, icon);
    QFETCH(QPoint, expected);
    // The corner is x + width, not QRect::right(), which is one less: 100 + 300 gives 400.
    QCOMPARE(reservationPopupPos(icon, QSize(3000, 850), QSize(10000, 7000)), expected);
    QCOMPARE(reservationPopupHeight(3), 850);
}

QTEST_GUILESS_MAIN(TestReservations)
#include "tst_reservations.moc"

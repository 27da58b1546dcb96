#include "billingfixture.h"
#include "testsupport.h"

#include "billing/billbooking.h"
#include "billing/billprint.h"
#include "billing/paymentsession.h"
#include "billing/sentlinestorno.h"
#include "core/database.h"
#include "core/msgbox.h"
#include "core/settings.h"
#include "pos/linemove.h"

#include <QRegularExpression>
#include <QSqlQuery>
#include <QtTest>

// Every operation that takes lines of an open order (a bill, separate
// tickets, a move, the cancellation of a sent line) checks inside its
// transaction that the lines are still open with the units it takes.  Each
// operation is prepared on the order as its screen shows it; then another
// terminal pays part of the line or all of it, and the operation must change
// nothing and say why.
class TestConsumeLines : public QObject {
    Q_OBJECT
private slots:
    void refusedWhenChanged_data();
    void refusedWhenChanged();
    void takesWhatIsOpen_data();
    void takesWhatIsOpen();
};

namespace {

constexpr qint64 kOrder = 5;

// What an operation may change: the open lines with their units and flags,
// the tables, the bills, the sold lines and the cancellation journal.
QString snapshot(BillingFixture& fx) {
    QStringList parts;
    QSqlQuery q(objConn());
    q.exec("SELECT ID, tpBonID, tpProdVol, COALESCE(tpBestellTalonPrint, 0) FROM tbl_temp ORDER BY ID");
    while (q.next())
        parts << QString("%1/%2/%3/%4")
                     .arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                          q.value(3).toString());
    q.finish();
    parts << QString("tische %1").arg(fx.count("tbl_tische"));
    parts << QString("bills %1").arg(fx.count("tbl_bestellungen"));
    parts << QString("sold %1").arg(fx.count("tbl_vwaren"));
    parts << QString("monitoring %1").arg(fx.count("TBL_MONITORING"));
    return parts.join(' ');
}

PaymentContext paymentContext() {
    PaymentContext c;
    c.order.db = objConn();
    c.order.kassenID = 1;
    c.order.kellnerID = QStringLiteral("182");
    c.order.bonNr = kOrder;
    c.order.tischNr = kOrder;
    c.order.tischCaption = QStringLiteral("Tisch 5");
    c.splittMode = 1;
    return c;
}

OrderContext orderContext() {
    OrderContext c;
    c.db = objConn();
    c.kassenID = 1;
    c.kellnerID = QStringLiteral("182");
    c.bonNr = kOrder;
    c.tischNr = kOrder;
    c.tischCaption = QStringLiteral("Tisch 5");
    return c;
}

struct Outcome {
    bool done = false;
    QString why;
};

// Runs `op` on an order of three schnitzel (sent to the kitchen) and a beer
// after `change` ran behind its back ("" none, "fewer": two schnitzel left,
// "gone": the schnitzel line paid).
Outcome runOperation(BillingFixture& fx, const QString& op, const QString& change, qint64 schnitzel) {
    auto applyChange = [&] {
        if (change == "fewer") fx.exec("UPDATE tbl_temp SET tpProdVol = 2 WHERE ID = ?", {schnitzel});
        if (change == "gone") fx.exec("DELETE FROM tbl_temp WHERE ID = ?", {schnitzel});
    };
    Outcome out;
    if (op == "bill") {
        PaymentSession s(paymentContext());
        if (!s.load()) return out;
        const LineList lines = s.grid.collectMarkedLines(0, QString());
        applyChange();
        BillBooking b;
        b.lines = lines;
        b.operatorId = "182";
        b.cashmode = "Bar";
        b.tischId = kOrder;
        b.orderNumber = kOrder;
        const BookingResult r = bookRechnung(b);
        out.done = r.ok;
        out.why = r.error;
        if (!r.ok && r.status != BookingResult::LinesChanged) out.why = "wrong status: " + r.error;
    } else if (op == "settle") {
        // The payment dialog: the refusal is shown and the grid reloaded.
        PaymentSession s(paymentContext());
        if (!s.load()) return out;
        applyChange();
        MsgBoxAnswerer answers;
        const SettleOutcome r = s.settleButton(0);
        out.done = r.status == SettleStatus::Booked;
        if (r.status == SettleStatus::LinesChanged) {
            out.why = answers.prompts().join('|');
            // The grid shows what is open now.
            if (s.grid.itemRowCount() !=
                fx.scalar("SELECT COALESCE(SUM(tpProdVol), 0) FROM tbl_temp").toInt())
                out.why = "grid not reloaded";
        }
    } else if (op == "talons") {
        PaymentSession s(paymentContext());
        if (!s.load()) return out;
        applyChange();
        MsgBoxAnswerer answers;
        const TalonOutcome r = s.printTalons(1);
        out.done = r.status == TalonStatus::Printed;
        out.why = r.error;
        if (!out.done && r.status != TalonStatus::LinesChanged) out.why = "wrong status: " + r.error;
    } else if (op == "move") {
        OrderSplittSession s;
        if (!s.load(objConn(), kOrder, 0)) return out;
        s.selectAll();
        LineMoveRequest req;
        req.sourceBonNr = kOrder;
        req.sourceTischNr = kOrder;
        req.targetTischNr = 9;
        req.units = markedUnits(s.grid);
        applyChange();
        TischContext t;
        t.db = objConn();
        t.kellnerID = "182";
        const LineMoveResult r = moveLinesToTisch(t, req);
        out.done = r.status == LineMoveResult::Moved;
        out.why = r.error;
    } else if (op == "storno") {
        OrderEntryState state;
        state.strHiddenTempProd = QString::number(schnitzel);
        state.strStornoArtikel = "Wiener Schnitzel";
        state.strStornoMenge = "3";
        state.strStornoPreis = "32";
        state.intZutatMode = 1;
        applyChange();
        MsgBoxAnswerer answers({2}); // no cancellation slip
        StornoReason reason;
        reason.id = 1;
        reason.text = "Gast";
        const DeleteStep step = stornoSentOrderLine(orderContext(), state, reason, 2, CancelServices());
        out.done = step == DeleteStep::Cancelled;
        out.why = state.strCancelRefusal;
        if (!out.done && step != DeleteStep::LineChanged) out.why = "wrong step";
    }
    return out;
}

void setUpOrder(BillingFixture& fx, qint64* schnitzel) {
    fx.exec("INSERT INTO tbl_tische (BonNr, TischNr, EbeneID, PersonalID, settMode, aktive, KassenID) "
            "VALUES (5, 5, 0, 2, 1, 1, 1)");
    *schnitzel = fx.addOrderLine(kOrder, "0201", "Wiener Schnitzel", 32.0, 3, 7.7, 2.5);
    fx.addOrderLine(kOrder, "2201", "Lagerbier 5dl", 6.5, 1, 7.7, 7.7);
    fx.exec("UPDATE tbl_temp SET tpBestellPrint = 1");
    fx.exec("UPDATE tbl_temp SET tpMode = 2 WHERE tpPLU = '2201'");
}

void operationRows(const char* change) {
    for (TestBackend b : testBackends())
        for (const char* op : {"bill", "settle", "talons", "move", "storno"})
            QTest::newRow(
                rowName(b,
                        (QByteArray(op) + (*change ? QByteArray(": ") + change : QByteArray())).constData())
                    .constData())
                << b << QString(op) << QString(change);
}

void prepareSettings(BillingFixture& fx) {
    setSetting("DRUCKER", "KuechenPrint", "2");
    setSetting("DRUCKER", "KuechenPrinter", "file:data/kueche.bin");
    setReceiptCopyPause(0);
    Q_UNUSED(fx);
}

} // namespace

void TestConsumeLines::refusedWhenChanged_data() {
    QTest::addColumn<TestBackend>("backend");
    QTest::addColumn<QString>("op");
    QTest::addColumn<QString>("change");
    operationRows("fewer");
    operationRows("gone");
}

// Line gone or holding fewer units than the operation takes: nothing of it is
// written (no bill, no move, no flag, no cancellation row, nothing printed)
// and the reason names the line.
void TestConsumeLines::refusedWhenChanged() {
    QFETCH(TestBackend, backend);
    QFETCH(QString, op);
    QFETCH(QString, change);
    KASSE_BILLING_FIXTURE(fx, backend);
    prepareSettings(fx);
    qint64 schnitzel = 0;
    setUpOrder(fx, &schnitzel);
    const QString before = snapshot(fx);

    const Outcome out = runOperation(fx, op, change, schnitzel);
    QVERIFY2(!out.done, qPrintable(op));
    if (change == "gone")
        QVERIFY2(out.why.contains("gehört nicht mehr zu dieser Bestellung"), qPrintable(out.why));
    else
        QVERIFY2(out.why.contains("nur noch 2 offen") || out.why.contains("weniger offene Einheiten"),
                 qPrintable(out.why));

    // Only what the other terminal did is changed.
    QString expected = before;
    if (change == "fewer")
        expected.replace(QString("%1/5/3/").arg(schnitzel), QString("%1/5/2/").arg(schnitzel));
    else
        expected.remove(QRegularExpression(QString("^%1/5/3/\\d+ ").arg(schnitzel)));
    QCOMPARE(snapshot(fx), expected);
    QVERIFY(fx.folder().readFile("data/kueche.bin").isEmpty());
}

void TestConsumeLines::takesWhatIsOpen_data() {
    QTest::addColumn<TestBackend>("backend");
    QTest::addColumn<QString>("op");
    QTest::addColumn<QString>("change");
    operationRows("");
}

// Unchanged lines: each operation goes through (the check refuses nothing
// that is there).
void TestConsumeLines::takesWhatIsOpen() {
    QFETCH(TestBackend, backend);
    QFETCH(QString, op);
    KASSE_BILLING_FIXTURE(fx, backend);
    prepareSettings(fx);
    qint64 schnitzel = 0;
    setUpOrder(fx, &schnitzel);
    const int cancellations = fx.count("TBL_MONITORING");
    const Outcome out = runOperation(fx, op, QString(), schnitzel);
    QVERIFY2(out.done, qPrintable(out.why));
    if (op == "bill" || op == "settle") QCOMPARE(fx.count("tbl_temp"), 0);
    if (op == "move") QCOMPARE(fx.scalar("SELECT SUM(tpProdVol) FROM tbl_temp WHERE tpBonID = 9").toInt(), 4);
    if (op == "talons")
        QCOMPARE(fx.scalar("SELECT tpBestellTalonPrint FROM tbl_temp WHERE ID = ?", {schnitzel}).toInt(), 1);
    if (op == "storno") QCOMPARE(fx.count("TBL_MONITORING"), cancellations + 1);
}

QTEST_MAIN(TestConsumeLines)
#include "tst_consumelines.moc"

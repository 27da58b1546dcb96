/*
 * Drives the closing panel by calling its click handlers and compares the summary list, the
 * database, the printer file and the message boxes with hand-computed figures. Each test books the
 * fixture day, attaches a Host in place of the POS screen and opens the panel, in that order,
 * because opening already computes the summary from the bookings and the host's counted cash. The
 * window test is different: it starts itself again under a window manager and checks geometry
 * there.
 */
#include "closing/closinginstall.h"
#include "closing/closingpanel.h"
#include "closing/frmzaehlprotokoll.h"
#include "closingfixture.h"
#include "core/convert.h"
#include "core/database.h"
#include "core/msgbox.h"
#include "core/programstate.h"
#include "core/settings.h"
#include "core/sqldialect.h"
#include "pos/touchbutton.h"
#include "testsupport.h"
#include "windowmanager.h"

#include <QAbstractButton>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScreen>
#include <QTreeWidget>
#include <QtTest>

// The closing panel of the POS screen offscreen: the cash summary, the
// difference rule, the withdrawal before closing and the cash count dialog.

namespace {

// Rows as the tests use them: 0 cash sales, 1 deposits, 2 withdrawals, 3 expected cash, 4 counted
// cash, 5 difference. A missing row gives an empty text, so the comparison fails instead of
// crashing.
QString summaryAmount(ClosingPanel& panel, int row) {
    QTreeWidgetItem* item = panel.lvZabschlag()->topLevelItem(row);
    return item ? item->text(1) : QString();
}

// A host that keeps the counted cash like the POS screen's dblBarZAb.
struct Host {
    double counted = 0;
    QStringList commands;
    QList<int> gates;
    // The callbacks capture this Host, so it has to outlive the panel; the tests declare it first
    // for that reason. Gate codes and command words are only recorded, which lets a test check
    // that they were requested without a POS screen.
    void attach(ClosingPanel& panel) {
        panel.host().countedCash = [this] { return counted; };
        panel.host().setCountedCash = [this](double v) { counted = v; };
        panel.host().openAdminGate = [this](int code) { gates << code; };
        panel.host().postCommand = [this](const QString& word) { commands << word; };
    }
};

} // namespace

class tst_closingpanel : public QObject {
    Q_OBJECT
private slots:
    // The program as main() wires it.
    void initTestCase() { installClosing(); }
    void summaryAndDifferenceRule_data();
    void summaryAndDifferenceRule();
    void withdrawalBeforeClosing_data();
    void withdrawalBeforeClosing();
    void cashCountDialog();
    void cashCountEndsOnTheScreen_data();
    void cashCountEndsOnTheScreen();
};

void tst_closingpanel::summaryAndDifferenceRule_data() {
    QTest::addColumn<QString>("zProtokol");
    QTest::addColumn<double>("counted");
    QTest::addColumn<QString>("extraLinePrice"); // a cash line of one piece, "" none
    QTest::addColumn<bool>("blocked");
    // Counted minus expected: 70 counted against 75 expected shows -5,00. The texts carry a
    // leading space and the currency.
    QTest::addColumn<QString>("difference");
    // Fixture day: cash bills 21,50 − 6,50, deposit 100, withdrawal −50,
    // opening float 10: expected 75,00.
    QTest::newRow("ZProtokol 0 closes without comparing") << "0" << 0.0 << "" << false << " -75,00CHF";
    QTest::newRow("ZProtokol 1, no count: blocked") << "1" << 0.0 << "" << true << " -75,00CHF";
    QTest::newRow("ZProtokol 1, count equals") << "1" << 75.0 << "" << false << " 0,00CHF";
    QTest::newRow("less counted: negative difference") << "1" << 70.0 << "" << true << " -5,00CHF";
    // Expected is 75 + 10.004 = 85.004 against 85 counted. The remaining -0.004 is below a cent,
    // so it shows as 0,00 and must not block.
    QTest::newRow("0,004 in the line sums does not block") << "1" << 85.0 << "10.004" << false << " 0,00CHF";
    // 100.1 and 51.3 have no exact binary form, so their sum may miss 151.4 by a tiny amount; the
    // comparison has to work on cents.
    QTest::newRow("cash lines with cents equal the count to the cent")
        << "1" << 151.4 + 75.0 << "100.1|51.3" << false << " 0,00CHF";
}

void tst_closingpanel::summaryAndDifferenceRule() {
    QFETCH(QString, zProtokol);
    QFETCH(double, counted);
    QFETCH(QString, extraLinePrice);
    QFETCH(bool, blocked);
    QFETCH(QString, difference);
    KASSE_CLOSING_FIXTURE(fx, TestBackend::SQLite);
    fx.bookFixtureDay();
    setSetting("GLOBAL", "ZProtokol", zProtokol);
    // A global of the program, added to the expected cash: 15 + 100 - 50 + 10 = 75.
    dblStartGeld = 10;
    if (!extraLinePrice.isEmpty()) {
        // Each price becomes an open cash bill of its own with one line. The bill row gets no
        // total, so the price can reach the summary only through the line.
        for (const QString& price : extraLinePrice.split('|')) {
            fx.exec(
                "INSERT INTO tbl_bestellungen (Rechnungsnr, Datum, Artikel, Cashmode, Zabschlag, Eingabe, "
                "Ausgabe) VALUES ('99', ?, ' ', 'Bar', '0', 0, 0)",
                {sql::dateValue(objConn(), fixtureTime(14, 0))});
            // MAX(ID) finds the bill inserted just before, so the two statements must stay in this
            // order.
            fx.exec("INSERT INTO tbl_vwaren (BonNr, ProdName, ProdPrice, ProdVol, ProdTax, CatID) "
                    "VALUES ((SELECT MAX(ID) FROM tbl_bestellungen), 'X', ?, 1, 7.7, 1)",
                    {price.toDouble()});
        }
    }
    Host host;
    host.counted = counted;
    ClosingPanel panel;
    panel.setPauseMs(0);
    // Attached before opening, since the difference row is filled from the host's count as soon as
    // the panel opens.
    host.attach(panel);
    panel.openPanel();
    // The period begins with the first booking, the 09:00 deposit. Its end is not compared.
    QVERIFY(panel.lblZAbDatum()->text().startsWith("vom 02.03.2026 09:00:00 bis "));
    QCOMPARE(panel.lvZabschlag()->topLevelItemCount(), 6);
    QCOMPARE(panel.lvZabschlag()->topLevelItem(2)->text(0), QString("Entnahmen gesamt:"));
    QCOMPARE(summaryAmount(panel, 1), QString(" 100,00CHF"));
    QCOMPARE(summaryAmount(panel, 2), QString(" 50,00CHF"));
    // Extra cash lines raise sales and expected cash, so these two figures hold only without them.
    if (extraLinePrice.isEmpty()) {
        QCOMPARE(summaryAmount(panel, 0), QString(" 15,00CHF"));
        QCOMPARE(summaryAmount(panel, 3), QString(" 75,00CHF"));
    }
    QCOMPARE(summaryAmount(panel, 5), difference);

    MsgBoxAnswerer answers({1});
    panel.cmdStart_Click();
    // isVisibleTo() tells whether the box would show if the panel were shown, so the check also
    // works while the panel itself is not on the screen.
    QCOMPARE(panel.pbZEntnahme()->isVisible() || panel.pbZEntnahme()->isVisibleTo(&panel), blocked);
    if (blocked) {
        QCOMPARE(fx.count("tbl_zabschlag"), 0);
        QVERIFY(!panel.cmdStart()->isEnabled());
        QCOMPARE(panel.lblZConform1()->text(), "Bargeld-Differenz beträgt " + difference);
        // "korrigieren" goes back; "trotzdem ausführen" closes anyway.
        panel.cmdZabKorrektur_Click();
        QVERIFY(panel.cmdStart()->isEnabled());
        QVERIFY(!panel.pbZEntnahme()->isVisibleTo(&panel));
        // Going back must not count as consent: the second start is made with the same difference,
        // and only the click after it closes.
        panel.cmdStart_Click();
        panel.cmdZabDone_Click();
    }
    QVERIFY2(panel.lastClosing().ok, qPrintable(panel.lastClosing().error));
    QCOMPARE(fx.count("tbl_zabschlag"), 1);
    // The count belonged to the closed period; kept, it would be compared with the cash of the
    // next one.
    QCOMPARE(host.counted, 0.0);
    QVERIFY(!panel.cmdStart()->isEnabled());
    QVERIFY(answers.prompts().contains("Der Z-Abschlag wurde erstellt."));
    // The report of the closing is in lvTemp, the summary shows the new, empty period.
    QVERIFY(panel.lvTemp()->topLevelItemCount() > 40);
    QCOMPARE(summaryAmount(panel, 0), QString(" 0,00CHF"));
    // With the bills stamped, only the opening float of 10 is still expected.
    QCOMPARE(summaryAmount(panel, 3), QString(" 10,00CHF"));
    // A failed check returns before this line; the next ClosingFixture sets the float to 0 as
    // well.
    dblStartGeld = 0;
}

void tst_closingpanel::withdrawalBeforeClosing_data() {
    QTest::addColumn<QString>("amount");
    QTest::addColumn<bool>("booked");
    QTest::newRow("20") << "20" << true;
    QTest::newRow("12,50 with a comma") << "12,50" << true;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("not a number") << "abc" << false;
    QTest::newRow("zero") << "0" << false;
    QTest::newRow("negative") << "-5" << false;
}

// Accepted amounts are followed through slip, summary, message and receipt; refused ones must
// leave the database as it was.
void tst_closingpanel::withdrawalBeforeClosing() {
    QFETCH(QString, amount);
    QFETCH(bool, booked);
    KASSE_CLOSING_FIXTURE(fx, TestBackend::SQLite);
    fx.bookFixtureDay();
    Host host;
    ClosingPanel panel;
    panel.setPauseMs(0);
    host.attach(panel);
    panel.openPanel();
    // Empties the printer file, so that the receipt read later comes from this withdrawal alone.
    fx.takePrinted();
    // The fixture day already holds a withdrawal, so the test counts from here and not from zero.
    const int slips = fx.count("tbl_bestellungen", "Ausgabe <> 0");
    panel.txtZEntnahme()->setText(amount);
    MsgBoxAnswerer answers;
    panel.cmdZEntnahme_Click();
    QCOMPARE(fx.count("tbl_bestellungen", "Ausgabe <> 0"), slips + (booked ? 1 : 0));
    if (!booked) {
        // Refused input is marked by the colour of the field, without a message box.
        QVERIFY(panel.txtZEntnahme()->styleSheet().contains("#FFC0C0"));
        QVERIFY(answers.calls().isEmpty());
        return;
    }
    // For "12,50" this is 12.5: the summary goes from 50,00 to 62,50 and the booked line has the
    // price -12.50.
    const double value = parseNumber(amount).value();
    // The withdrawal shows at once in the summary and is part of the closing.
    QCOMPARE(summaryAmount(panel, 2), " " + formatAmount(50 + value) + "CHF");
    QCOMPARE(panel.txtZEntnahme()->text(), QString("0"));
    QCOMPARE(answers.prompts(), QStringList{"Die BAR-Geld Entnahme wurde erfolgreich gebucht."});
    const QByteArray receipt = fx.takePrinted();
    QVERIFY2(receipt.contains("ENTNAHME") &&
                 receipt.contains("Betrag: -" + formatAmount(value).toLatin1() + " CHF") &&
                 receipt.contains("Verwendungszweck: BAR-Geld Entnahme"),
             receipt.constData());
    QCOMPARE(
        fx.scalar("SELECT ProdPrice FROM tbl_vwaren WHERE ID = (SELECT MAX(ID) FROM tbl_vwaren)").toDouble(),
        -value);

    // Without right 6 the administrator prompt opens with the withdrawal's code.
    strKellnerID = "182";
    panel.txtZEntnahme()->setText("5");
    panel.cmdZEntnahme_Click();
    QCOMPARE(host.gates, QList<int>{6});
    // Still one more than at the start: asking for the administrator must not book the 5 already.
    QCOMPARE(fx.count("tbl_bestellungen", "Ausgabe <> 0"), slips + 1);
    strKellnerID = "181";
}

void tst_closingpanel::cashCountDialog() {
    KASSE_CLOSING_FIXTURE(fx, TestBackend::SQLite);
    fx.bookFixtureDay();
    // Leaves a pending count behind, so that opening the dialog has something to discard; the 12
    // below does the same for the counted cash.
    QVERIFY(savePendingCashCount({}));
    Host host;
    host.counted = 12;
    ClosingPanel panel;
    panel.setPauseMs(0);
    host.attach(panel);
    panel.openPanel();
    panel.cmdZprotokoll_Click();
    frmZaehlprotokoll* dialog = panel.cashCountDialog();
    QVERIFY(dialog);
    // Opening discards the pending count and sets the counted cash to 0.
    QCOMPARE(fx.count("TBL_ZPROTOKOLL"), 0);
    QCOMPARE(host.counted, 0.0);
    // No opening float here: 15 + 100 - 50 = 65.
    QCOMPARE(dialog->lblBestand()->text(), QString("Kassenbestand:  65,00CHF"));
    QCOMPARE(dialog->field(0)->text(), QString());
    // 3 notes of 50 and 7 coins of 0,20: 151,40.
    dialog->chooseField(3);
    // The first field was empty until another one was chosen; then it reads 0.
    QCOMPARE(dialog->field(0)->text(), QString("0"));
    // Keys go to the field chosen last. Field 3 is stored as z50 and field 10 as z02.
    dialog->pressKey("3");
    dialog->chooseField(10);
    dialog->pressKey("7");
    QCOMPARE(dialog->txtKIst()->text(), QString("151,40"));
    dialog->cmdOK_Click();
    QCOMPARE(host.counted, 151.4);
    QCOMPARE(host.commands, QStringList{"zabrechnung"});
    QCOMPARE(fx.count("TBL_ZPROTOKOLL", "zZNr = 9999999 AND z50 = 3 AND z02 = 7"), 1);
    // What the POS screen does on "zabrechnung": the summary with the count.
    panel.showKassenbestand(fixtureTime(0, 0), fixtureTime(23, 0));
    QCOMPARE(summaryAmount(panel, 4), QString(" 151,40CHF"));
    QCOMPARE(summaryAmount(panel, 5), QString(" 86,40CHF"));
    QVERIFY(panel.blnKassenDifferenz());

    // Cancelling a new count leaves nothing pending and the counted cash at 0.
    panel.cmdZprotokoll_Click();
    // Opening has already dropped the count of 151,40, and cancelling does not bring it back.
    panel.cashCountDialog()->cmdClose_Click();
    QCOMPARE(host.counted, 0.0);
    QCOMPARE(fx.count("TBL_ZPROTOKOLL"), 0);
}

void tst_closingpanel::cashCountEndsOnTheScreen_data() {
    QTest::addColumn<QSize>("screen");
    QTest::newRow("1024x768") << QSize(1024, 768);
}

// The cash count under a window manager (openbox on a private X server), over
// a full-screen window as on the till: its frame with the title bar ends on
// the screen and every key and field lies whole inside it.
void tst_closingpanel::cashCountEndsOnTheScreen() {
    QFETCH(QSize, screen);
    // Runs twice: the normal test process starts only this data row again on the private X server
    // and takes over its result; in that second process this condition is false and the real
    // checks below run.
    if (!underWindowManager()) {
        bool skipped = false;
        const QString fault = runUnderWindowManager(
            screen, QStringLiteral("cashCountEndsOnTheScreen:") + QTest::currentDataTag(), &skipped);
        if (skipped) QSKIP("Xvfb or openbox is not installed");
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
        return;
    }
    KASSE_CLOSING_FIXTURE(fx, TestBackend::SQLite);
    fx.bookFixtureDay();
    Host host;
    QWidget till;
    // Owned by `till`, which is declared after `host` and so destroyed before it; the callbacks
    // never outlive the Host.
    auto* panel = new ClosingPanel(&till);
    panel->setPauseMs(0);
    host.attach(*panel);
    till.showFullScreen();
    // The full-screen window has to be up before the dialog opens, otherwise the dialog would not
    // be placed over it.
    QVERIFY(QTest::qWaitForWindowExposed(&till));
    panel->openPanel();
    panel->cmdZprotokoll_Click();
    QPointer<frmZaehlprotokoll> dialog = panel->cashCountDialog();
    QVERIFY(dialog);
    // An empty text means that the frame fits; otherwise it holds the fault to report.
    const QString frame = waitForFrameOnScreen(dialog.data());
    QVERIFY2(frame.isEmpty(), qPrintable(frame));
    for (QWidget* w : dialog->findChildren<QWidget*>()) {
        if (!w->isVisible() || (!qobject_cast<QAbstractButton*>(w) && !qobject_cast<QLineEdit*>(w))) continue;
        // A widget's own position is relative to its parent, which may be nested, so it is
        // converted to dialog coordinates first.
        const QRect inDialog(w->mapTo(dialog, QPoint(0, 0)), w->size());
        // Lying inside is not enough: a layout short of space could squeeze a key below the height
        // its content needs.
        QVERIFY2(dialog->rect().contains(inDialog) && w->height() >= w->minimumSizeHint().height(),
                 qPrintable(QStringLiteral("%1 at %2,%3 %4x%5 in %6x%7")
                                .arg(w->objectName())
                                .arg(inDialog.x())
                                .arg(inDialog.y())
                                .arg(inDialog.width())
                                .arg(inDialog.height())
                                .arg(dialog->width())
                                .arg(dialog->height())));
    }
    dialog->cmdClose_Click();
}

QTEST_MAIN(tst_closingpanel)
#include "tst_closingpanel.moc"

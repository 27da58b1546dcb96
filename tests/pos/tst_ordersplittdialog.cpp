#include "core/msgbox.h"
#include "core/sqldialect.h"
#include "pos/frmordersplitt.h"
#include "pos/posinstall.h"
#include "pos/touchbutton.h"
#include "tischtestdb.h"

#include <QComboBox>
#include <QHeaderView>
#include <QPointer>
#include <QScopeGuard>
#include <QTableWidget>
#include <QtTest>

// The move dialog as the operator uses it: marks by touch and key, the
// refusals of "Tisch splitten", a partial move that keeps the dialog open and
// the last one that closes it with the way back to the start screen.

namespace {

void clickCell(QTableWidget* grid, int row, int col) {
    const QRect r = grid->visualRect(grid->model()->index(row, col));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, r.center());
}

} // namespace

class TestOrderSplittDialog : public QObject {
    Q_OBJECT
private slots:
    // The program as main() wires it.
    void initTestCase() { installPos(); }
    void moveByTouch();
    void noMainTillMovesNothing_data();
    void noMainTillMovesNothing();
    void floorLevels();
};

void TestOrderSplittDialog::moveByTouch() {
    KASSE_TISCH_DB(t, TestBackend::SQLite);
    t.addOrder(5, 5, 1, 181, 1);
    t.addLine(5, 3, 4.5);

    OrderSplittContext ctx;
    ctx.tisch.db = t.db();
    ctx.tisch.kellnerID = "181";
    ctx.bonNr = 5;
    ctx.tischNr = 5;
    ctx.tischCaption = "Tisch 5";
    QStringList commands;
    ctx.restartCommand = [&commands](const QString& word) { commands << word; };
    QPointer<frmOrderSplitt> dialog = new frmOrderSplitt(ctx, QRect(0, 0, 800, 500));
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    QTableWidget* grid = dialog->MSFlexDefault;
    QCOMPARE(grid->rowCount(), 3);
    QCOMPARE(t.count("SELECT MAX(tpBonNr) FROM tbl_BonNr_temp"), 5);

    // No table chosen: the list turns dark red, nothing moves.
    clickCell(grid, 0, splitgrid::Mark);
    QCOMPARE(grid->item(0, splitgrid::Mark)->checkState(), Qt::Checked);
    dialog->cmdTischSplitt->click();
    QVERIFY(dialog->ComboTischSplitt->styleSheet().contains("#800000"));
    QCOMPARE(t.count("SELECT COUNT(*) FROM tbl_temp WHERE tpBonID = 7"), 0);

    const int seven = dialog->ComboTischSplitt->findData(7);
    QVERIFY(seven > 0);
    dialog->ComboTischSplitt->setCurrentIndex(seven);
    // Right after a sort the header row is current: the key does nothing.
    dialog->MSFlexDefault->horizontalHeader()->sectionClicked(splitgrid::Name);
    dialog->cmdTischSplitt->click();
    QCOMPARE(t.count("SELECT COUNT(*) FROM tbl_temp WHERE tpBonID = 7"), 0);

    // Space marks a second unit; two move, one stays, the dialog stays open.
    clickCell(grid, 1, splitgrid::Name);
    QTest::keyClick(grid, Qt::Key_Space);
    QCOMPARE(dialog->session().grid.markedCount(), 2);
    dialog->cmdTischSplitt->click();
    QCOMPARE(t.count("SELECT COUNT(*) FROM tbl_temp WHERE tpBonID = 7 AND tpProdVol = 1"), 2);
    QCOMPARE(t.count("SELECT tpProdVol FROM tbl_temp WHERE tpBonID = 5"), 1);
    QVERIFY(dialog);
    QCOMPARE(grid->rowCount(), 1);
    QVERIFY(commands.isEmpty());

    // The last unit: the order is removed and the screen goes back to the start.
    dialog->cmdAllSelect->click();
    dialog->cmdTischSplitt->click();
    QTRY_VERIFY(!dialog);
    QCOMPARE(commands, QStringList{"tisch"});
    QCOMPARE(t.count("SELECT COUNT(*) FROM tbl_tische WHERE BonNr = 5"), 0);
    QCOMPARE(t.count("SELECT COUNT(*) FROM tbl_temp WHERE tpBonID = 7"), 3);
}

// An order terminal without its main till: the warning stops the move,
// whether it is answered by "Ok" or closed by its window.
void TestOrderSplittDialog::noMainTillMovesNothing_data() {
    QTest::addColumn<int>("answer");
    QTest::newRow("Ok") << 1;
    QTest::newRow("closed by its window") << 0;
}

void TestOrderSplittDialog::noMainTillMovesNothing() {
    QFETCH(int, answer);
    KASSE_TISCH_DB(t, TestBackend::SQLite);
    t.addOrder(5, 5, 1, 181, 1);
    t.addLine(5, 3, 4.5);

    OrderSplittContext ctx;
    ctx.tisch.db = t.db();
    ctx.tisch.kellnerID = "181";
    ctx.tisch.kassenStatus = 2;
    ctx.hauptkasseOnline = false;
    ctx.bonNr = 5;
    ctx.tischNr = 5;
    ctx.tischCaption = "Tisch 5";
    QStringList commands;
    ctx.restartCommand = [&commands](const QString& word) { commands << word; };
    QPointer<frmOrderSplitt> dialog = new frmOrderSplitt(ctx, QRect(0, 0, 800, 500));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto closeDialog = qScopeGuard([&dialog] {
        if (dialog) dialog->close();
    });
    dialog->show();
    dialog->cmdAllSelect->click();
    dialog->ComboTischSplitt->setCurrentIndex(dialog->ComboTischSplitt->findData(7));

    MsgBoxAnswerer answers({answer});
    dialog->cmdTischSplitt->click();
    QCOMPARE(answers.prompts(), QStringList{"WARNUNG!\r\n\r\nKeine Verbindung mit Hauptkasse."});
    QCOMPARE(t.count("SELECT COUNT(*) FROM tbl_temp WHERE tpBonID = 7"), 0);
    QCOMPARE(t.count("SELECT SUM(tpProdVol) FROM tbl_temp WHERE tpBonID = 5"), 3);
    QVERIFY(dialog && dialog->isVisible());
    QVERIFY(commands.isEmpty());
}

// Floor levels: the table list waits for a level and then offers its tables;
// the target order is opened on that level.
void TestOrderSplittDialog::floorLevels() {
    KASSE_TISCH_DB(t, TestBackend::SQLite);
    t.exec("INSERT INTO TBL_TISCH_EBENE (E_OID, E_NAME, E_SORT) VALUES (4, 'Saal', 1)");
    t.exec(
        "INSERT INTO TBL_EBENE_DETAILS (ED_OID, E_ID, ED_NAME) VALUES (201, 4, 'Fenster'), (202, 4, 'Ecke')");
    t.addOrder(5, 5, 1, 181, 1);
    t.addLine(5, 2, 4.5);

    OrderSplittContext ctx;
    ctx.tisch.db = t.db();
    ctx.tischFunktion = 1;
    ctx.bonNr = 5;
    ctx.tischNr = 5;
    QPointer<frmOrderSplitt> dialog = new frmOrderSplitt(ctx, QRect(0, 0, 1024, 700));
    QVERIFY(!dialog->ComboTischSplitt->isEnabled());
    const int saal = dialog->ComboEbeneSplitt->findData(4);
    QVERIFY(saal > 0);
    dialog->ComboEbeneSplitt->setCurrentIndex(saal);
    dialog->ComboEbeneSplitt->activated(saal);
    QVERIFY(dialog->ComboTischSplitt->isEnabled());
    QCOMPARE(dialog->ComboTischSplitt->count(), 3);
    dialog->ComboTischSplitt->setCurrentIndex(dialog->ComboTischSplitt->findData(202));
    dialog->cmdAllSelect->click();
    dialog->cmdTischSplitt->click();
    QCOMPARE(t.count("SELECT COUNT(*) FROM tbl_tische WHERE TischNr = 202 AND BonNr = 202 AND EbeneID = 4"),
             1);
    QCOMPARE(t.count("SELECT SUM(tpProdVol) FROM tbl_temp WHERE tpBonID = 202"), 2);
    QTRY_VERIFY(!dialog); // nothing left: the dialog is gone
}

QTEST_MAIN(TestOrderSplittDialog)
#include "tst_ordersplittdialog.moc"

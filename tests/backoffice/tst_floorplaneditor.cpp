// The floor-plan editor: the geometry of the plan area, the level and plan
// saves on every backend, the page offscreen, and a plan drawn there that a
// waiter then opens and books on at the POS.

#include "backoffice/backofficeinstall.h"
#include "backoffice/floorplanrules.h"
#include "backoffice/of_frmTischEbene.h"
#include "backoffice/officepages.h"
#include "testsupport.h"

#include "../pos/stafffixture.h"
#include "core/database.h"
#include "core/language.h"
#include "core/programstate.h"
#include "core/settings.h"
#include "core/sqldialect.h"
#include "dbfixture.h"
#include "fakeofficehost.h"
#include "pos/floorplanpanel.h"
#include "pos/frmmain.h"
#include "pos/login.h"
#include "pos/orderentrypanel.h"
#include "pos/posstate.h"
#include "pos/touchbutton.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTreeWidget>
#include <QtTest>

namespace {

// Runs the statement on the program's current connection. A NULL or non-numeric result becomes 0
// through toLongLong(), so an expected 0 does not by itself prove that a row exists; where that
// matters the tests ask for COUNT(*).
qint64 number(const QString& statement, const QVariantList& values = {}) {
    return sql::scalar(objConn(), statement, values).toLongLong();
}

// A NULL value becomes an empty string here, so a comparison with "" cannot tell NULL from a
// stored empty text. levelSave() therefore checks the empty columns inside the SQL with = ''.
QString textOf(const QString& statement, const QVariantList& values = {}) {
    return sql::scalar(objConn(), statement, values).toString();
}

// A complete level whose size equals the plan area of screen mode 1, so table rectangles used with
// it fit the same 8555 x 7830 plan. Picture, font and modes keep their defaults, and tests
// overwrite single fields on the returned copy.
EbeneDetails level(const QString& name) {
    EbeneDetails d;
    d.name = name;
    d.farbe = "12632256";
    d.personal = "1";
    d.width = 8555;
    d.height = 7830;
    return d;
}

// A table number of 0 means the table has no row in the database yet; saveTische() fills it in.
// visible = false stands for a table deleted on the plan but still in the list until the next
// save.
PlanTisch table(const QString& name, QRectF rect, qint64 nr = 0, bool visible = true) {
    PlanTisch t;
    t.name = name;
    t.rect = rect;
    t.tischNr = nr;
    t.visible = visible;
    return t;
}

// The page's dialogs answered by the test.
struct Answers {
    // Each message shown by the page is appended in order, so last() is the newest; a test that
    // counts messages has to clear the list first.
    QStringList informed;
    bool confirm = true;
    qint64 colour = -1;
    QString picture;
    std::optional<EbeneFont> font;
    // The callbacks capture this and read the fields only when a dialog is asked for, so a test
    // can change an answer between two clicks. The Answers object must stay where it is and
    // outlive the page, which is why the tests declare it before the page.
    of_frmTischEbene::Dialogs dialogs() {
        of_frmTischEbene::Dialogs d;
        d.inform = [this](const QString& t) { informed.append(t); };
        d.confirm = [this](const QString&, const QString&) { return confirm; };
        d.chooseColour = [this](QWidget*, qint64) { return colour; };
        d.choosePicture = [this](QWidget*, const QString&) { return picture; };
        d.chooseFont = [this](QWidget*, const EbeneFont&) { return font; };
        return d;
    }
};

// Presses a button by its object name. QAbstractButton::click() does nothing on a disabled button,
// so the enabled check turns a press that would silently have no effect into a failure. QVERIFY2
// returns from this helper only: the failure is recorded, but the calling test goes on with its
// next line.
void click(of_frmTischEbene& page, const char* name) {
    auto* b = qobject_cast<QAbstractButton*>(page.widget(QString::fromLatin1(name)));
    QVERIFY2(b, name);
    QVERIFY2(b->isEnabled(), name);
    b->click();
}

} // namespace

// Qt Test runs the private slots in the order of their declaration and calls init() and cleanup()
// around every data row, not just around every function. A slot ending in _data fills the table
// for the slot of the same name. State shared between tests is the program's globals, so each row
// starts from init() and must leave no window or login behind.
class TestFloorPlanEditor : public QObject {
    Q_OBJECT
private slots:
    // The program as main() wires it.
    void initTestCase() { installBackOffice(); }
    void init();
    void cleanup();
    void planArea_data();
    void planArea();
    void series_data();
    void series();
    void dragAndSize();
    void levelSave_data();
    void levelSave();
    void planSave_data();
    void planSave();
    void pageLevels();
    void pageTablesAndAccess();
    void drawSaveOpenAndBook();

private:
    // Owns the test database. It is released in cleanup() after the windows are gone, and
    // openDatabase() replaces it.
    std::unique_ptr<TestDatabase> m_db;
    void openDatabase(TestBackend backend = TestBackend::SQLite);
};

// Resets the program globals a previous row may have changed. The language has to be German,
// because the page tests compare literal German messages.
void TestFloorPlanEditor::init() {
    strLanguage = QStringLiteral("german");
    intKassenID = 1;
    intKassenStatus = 0;
    strEbeneID = QStringLiteral("0");
}

// Also runs after a test that stopped halfway at a failed check, so it must cope with whatever
// exists: no main window, no login (deleting null is harmless) or no database. Windows go first
// and the database last, so that a closing window does not find its connection gone.
void TestFloorPlanEditor::cleanup() {
    if (frmMain* m = frmMain::instance()) m->close();
    delete Login::instance();
    // Objects released with deleteLater() are destroyed only when their DeferredDelete event is
    // delivered. Delivering it here destroys them now, before the globals are cleared and the
    // database is dropped.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    strPass.clear();
    strKellnerID.clear();
    intMainHidden = 0;
    m_db.reset();
}

// The old database is destroyed before the new one is constructed. With the assignment alone,
// make_unique would build the second while the first still existed.
void TestFloorPlanEditor::openDatabase(TestBackend backend) {
    m_db.reset();
    m_db = std::make_unique<TestDatabase>(backend);
}

// Modes 1 and 2 give fixed plans: the same page of 15360 x 10000 twips yields 8555 x 7830 or 11905
// x 10330. Mode 0 derives the plan from the page by subtracting margins. The pages are 15 twips to
// the pixel, for example 15360 / 1024.
void TestFloorPlanEditor::planArea_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<QSizeF>("pageTwips");
    QTest::addColumn<int>("pageWidthPx");
    QTest::addColumn<int>("screenWidthPx");
    QTest::addColumn<QSizeF>("plan");
    QTest::newRow("mode 1: 800 x 600") << 1 << QSizeF(15360, 10000) << 1024 << 1920 << QSizeF(8555, 7830);
    QTest::newRow("mode 2: 1024 x 768") << 2 << QSizeF(15360, 10000) << 1024 << 1024 << QSizeF(11905, 10330);
    // Here the plan comes to 11855 x 8680 twips.
    QTest::newRow("automatic, 1024 wide")
        << 0 << QSizeF(15360, 10000) << 1024 << 1024 << QSizeF(15360 - 1480 - 2025, 10000 - 1080 - 240);
    // At twice the width in pixels the deductions 2025 and 240 double to 4050 and 480, while 1080
    // stays and 1480 becomes 1510. The plan is 25160 x 13440 twips.
    QTest::newRow("automatic, wide screen")
        << 0 << QSizeF(30720, 15000) << 2048 << 2048 << QSizeF(30720 - 1510 - 4050, 15000 - 1080 - 480);
}

void TestFloorPlanEditor::planArea() {
    QFETCH(int, mode);
    QFETCH(QSizeF, pageTwips);
    QFETCH(int, pageWidthPx);
    QFETCH(int, screenWidthPx);
    QFETCH(QSizeF, plan);
    QCOMPARE(planAreaSize(mode, pageTwips, pageWidthPx, screenWidthPx), plan);
}

// A count of 0 means that nothing may be built, and the letters in "bad" then name the fields to
// be marked. Only the row named "Saal" has its fourth rectangle compared, so the others leave it
// null.
void TestFloorPlanEditor::series_data() {
    QTest::addColumn<QString>("cols");
    QTest::addColumn<QString>("rows");
    QTest::addColumn<QString>("spacing");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("count");
    QTest::addColumn<QRectF>("fourth"); // null when fewer
    QTest::addColumn<QString>("bad");   // fields marked: c, r, s
    // Three columns fill a row first, so the fourth table opens the second row: left 45, top 45 +
    // 3841 + 45 = 3931. The last column ends at 45 + 3 * 2787 + 2 * 45 = 8496 and the last row at
    // 7772, both inside the 8555 x 7830 plan.
    QTest::newRow("3 x 2, spacing empty") << "3"
                                          << "2"
                                          << ""
                                          << "Saal" << 6 << QRectF(45, 3931, 2787, 3841) << "";
    QTest::newRow("empty name: captions begin with a blank") << "2"
                                                             << "2"
                                                             << "0"
                                                             << "" << 4 << QRectF() << "";
    QTest::newRow("columns not a number") << "x"
                                          << "2"
                                          << ""
                                          << "S" << 0 << QRectF() << "c";
    QTest::newRow("rows not a number") << "3"
                                       << ""
                                       << ""
                                       << "S" << 0 << QRectF() << "r";
    QTest::newRow("0 columns: not built") << "0"
                                          << "2"
                                          << ""
                                          << "S" << 0 << QRectF() << "c";
    QTest::newRow("0 rows: not built") << "2"
                                       << "0"
                                       << ""
                                       << "S" << 0 << QRectF() << "r";
    QTest::newRow("spacing not a number") << "2"
                                          << "2"
                                          << "weit"
                                          << "S" << 0 << QRectF() << "s";
    // 15 * 15 = 225 tables exceed the limit of 200. Neither number is wrong alone, so both fields
    // are marked.
    QTest::newRow("more than 200 tables") << "15"
                                          << "15"
                                          << ""
                                          << "S" << 0 << QRectF() << "cr";
}

void TestFloorPlanEditor::series() {
    QFETCH(QString, cols);
    QFETCH(QString, rows);
    QFETCH(QString, spacing);
    QFETCH(QString, name);
    QFETCH(int, count);
    QFETCH(QRectF, fourth);
    QFETCH(QString, bad);
    // The plan size matches screen mode 1, and 255 is the colour each table of the series has to
    // carry.
    const SeriesResult r = buildSeries({cols, rows, spacing, name}, QSizeF(8555, 7830), 255);
    QCOMPARE(r.tables.size(), count);
    QCOMPARE(r.columnsBad, bad.contains('c'));
    QCOMPARE(r.rowsBad, bad.contains('r'));
    QCOMPARE(r.spacingBad, bad.contains('s'));
    // A refused series has no tables, so the indexed checks below would read past the end of the
    // list.
    if (count == 0) return;
    // An empty spacing field is not an error: it gives the 45 twips seen in the left and top of
    // the first table.
    if (spacing.isEmpty()) QCOMPARE(r.tables[0].rect, QRectF(45, 45, 2787, 3841));
    if (name == "Saal") QCOMPARE(r.tables[3].rect, fourth);
    for (int i = 0; i < count; ++i) {
        // Captions count from 1 while the list counts from 0: index 3 is "Saal 4". With an empty
        // name the blank remains, which gives " 4".
        QCOMPARE(r.tables[i].name, name + " " + QString::number(i + 1));
        QCOMPARE(r.tables[i].colour, qint64(255));
        // Tables of a series are not stored yet, so they carry no number until a save assigns one.
        QCOMPARE(r.tables[i].tischNr, qint64(0));
    }
}

// The table is moved by the difference of the two mouse points, rounded, and then held inside the
// plan. From x = 100 to 250.4 is 150.4, so the left edge goes from 1000 to 1150. A move by 9000
// would put it at 10000, but it stops at 8555 - 1455 = 7100. A move by -5000 would give -4000 and
// stops at 0. The size never changes.
void TestFloorPlanEditor::dragAndSize() {
    const QSizeF plan(8555, 7830);
    const QRectF t(1000, 1000, 1455, 975);
    // Moved by the mouse's way, whole twips.
    QCOMPARE(dragTisch(t, {100, 100}, {250.4, 40}, plan), QRectF(1150, 940, 1455, 975));
    // Towards the right edge: the right edge stops on the plan edge.
    QCOMPARE(dragTisch(t, {0, 0}, {9000, 0}, plan), QRectF(8555 - 1455, 1000, 1455, 975));
    // Past the top-left corner: 0,0.
    QCOMPARE(dragTisch(t, {5000, 5000}, {0, 0}, plan), QRectF(0, 0, 1455, 975));
    // Arrow steps of 15 twips, the top-left corner stays; never below the smallest size.
    QCOMPARE(resizeTisch(t, 1), QRectF(1000, 1000, 1455, 960));
    // The direction numbers are 1 for less height, 2 for more width, 3 for more height and 4 for
    // less width. The page's arrowPressed() takes the same kind of number.
    QCOMPARE(resizeTisch(t, 2), QRectF(1000, 1000, 1470, 975));
    QCOMPARE(resizeTisch(t, 3), QRectF(1000, 1000, 1455, 990));
    QCOMPARE(resizeTisch(t, 4), QRectF(1000, 1000, 1440, 975));
    // Plain steps would give 155 - 15 = 140 here and 150 - 15 = 135 below; both come back as the
    // one minimum instead.
    QCOMPARE(resizeTisch(QRectF(0, 0, 155, 150), 4).width(), kMinTischSize);
    QCOMPARE(resizeTisch(QRectF(0, 0, 150, 150), 1).height(), kMinTischSize);
    // Handles around the table, one pixel off its edges.
    const QList<QPointF> h = sizeHandlePlaces(t, QSizeF(90, 90), 15);
    // Each place is the top-left corner of a handle of 90 x 90 twips, kept 15 twips away from the
    // table. Index 0 sits at the top-left corner (895, 895), 4 at the middle of the right edge
    // (2470, 1442.5) and 7 at the middle of the bottom edge (1682.5, 1990).
    QCOMPARE(h.size(), 8);
    QCOMPARE(h[0], QPointF(1000 - 15 - 90, 1000 - 15 - 90));
    QCOMPARE(h[4], QPointF(1000 + 1455 + 15, 1000 + (975 - 90) / 2.0));
    QCOMPARE(h[7], QPointF(1000 + (1455 - 90) / 2.0, 1000 + 975 + 15));
    // Single tables take 1..200; the 201st never takes button 0.
    QCOMPARE(getFreeTischIndex(1), 1);
    QCOMPARE(getFreeTischIndex(200), 200);
    QCOMPARE(getFreeTischIndex(201), 0);
}

// One row per backend, so the same sequence of saves has to give the same stored values on each.
void TestFloorPlanEditor::levelSave_data() {
    QTest::addColumn<TestBackend>("backend");
    for (TestBackend b : testBackends())
        QTest::newRow(backendLabel(b).toUtf8()) << b;
}

// One continuous story on a single database: every block relies on the levels and sort numbers the
// block before it left behind, so the blocks cannot be reordered.
void TestFloorPlanEditor::levelSave() {
    QFETCH(TestBackend, backend);
    KASSE_TEST_DATABASE(db, backend);
    const QSqlDatabase c = objConn();
    QCOMPARE(CountEbenen(c), 0);
    QString error;
    // The first level into an empty table: E_SORT 1 and E_OID = E_ID.
    const auto first = insertEbene(c, level("Saal"), 1, &error);
    // The result is an optional holding the new id; it must be checked before it is dereferenced
    // below.
    QVERIFY2(first, qPrintable(error));
    QCOMPARE(number("SELECT E_ID FROM TBL_TISCH_EBENE WHERE E_OID = ?", {*first}), *first);
    QCOMPARE(number("SELECT E_SORT FROM TBL_TISCH_EBENE WHERE E_OID = ?", {*first}), qint64(1));
    QCOMPARE(number("SELECT E_WIDTH FROM TBL_TISCH_EBENE WHERE E_OID = ?", {*first}), qint64(8555));
    // No picture and no font chosen: empty texts, not NULL.
    QCOMPARE(number("SELECT COUNT(*) FROM TBL_TISCH_EBENE WHERE E_OID = ? AND E_BILD = '' AND E_TEXT = '' AND "
                    "E_BILDMODE = 0",
                    {*first}),
             qint64(1));
    const auto second = insertEbene(c, level("Terrasse"), 2, &error);
    const auto third = insertEbene(c, level("Bar"), 3, &error);
    QVERIFY(second && third);
    // The newest level is found by the highest id. The page tests use this to learn the id of a
    // level they have just saved.
    QCOMPARE(getMaxEbeneID(c), *third);
    // Moving the second level up swaps the two.
    QVERIFY(renumberEbeneSort(c, {*first, *second, *third}));
    // The arguments are the ids in display order, the index to move and the step. The inserts gave
    // the sort numbers 1, 2, 3, which the renumbering turns into 0, 1, 2; moving index 1 by -1
    // then leaves Terrasse at 0 and Saal at 1.
    QVERIFY(moveEbene(c, {*first, *second, *third}, 1, -1));
    QCOMPARE(number("SELECT E_SORT FROM TBL_TISCH_EBENE WHERE E_OID = ?", {*second}), qint64(0));
    QCOMPARE(number("SELECT E_SORT FROM TBL_TISCH_EBENE WHERE E_OID = ?", {*first}), qint64(1));
    QVERIFY(!moveEbene(c, {*second, *first, *third}, 2, +1)); // the last level cannot go down
    // Update: details, size; E_SORT stays.
    EbeneDetails d = level("Saal oben");
    // The width is changed as well, because updateEbene() has to write the size, unlike the plan
    // save tested in planSave().
    d.width = 11905;
    QVERIFY(updateEbene(c, *first, d, &error));
    QCOMPARE(textOf("SELECT E_NAME FROM TBL_TISCH_EBENE WHERE E_OID = ?", {*first}), QString("Saal oben"));
    QCOMPARE(number("SELECT E_SORT FROM TBL_TISCH_EBENE WHERE E_OID = ?", {*first}), qint64(1));
    QCOMPARE(number("SELECT E_WIDTH FROM TBL_TISCH_EBENE WHERE E_OID = ?", {*first}), qint64(11905));
    // Deleting a level takes its tables; the rest are renumbered 0, 1.
    QVERIFY(
        sql::exec(c, "INSERT INTO TBL_EBENE_DETAILS (ED_OID, E_ID, ED_NAME) VALUES (77, ?, 'T')", {*second}));
    QVERIFY(deleteEbene(c, *second, &error));
    QCOMPARE(number("SELECT COUNT(*) FROM TBL_EBENE_DETAILS WHERE E_ID = ?", {*second}), qint64(0));
    // The deletion leaves a gap in the sort numbers, and renumbering the remaining ids in order
    // closes it: the first level gets 0 and the third goes from 2 to 1.
    QVERIFY(renumberEbeneSort(c, {*first, *third}));
    QCOMPARE(number("SELECT E_SORT FROM TBL_TISCH_EBENE WHERE E_OID = ?", {*third}), qint64(1));
    // A level another terminal deleted meanwhile is not written, and says so.
    QVERIFY(!updateEbene(c, *second, d, &error));
    QVERIFY(!error.isEmpty());
}

void TestFloorPlanEditor::planSave_data() {
    QTest::addColumn<TestBackend>("backend");
    for (TestBackend b : testBackends())
        QTest::newRow(backendLabel(b).toUtf8()) << b;
}

// The table list is both input and output of saveTische(): new tables receive their numbers in it
// and deleted ones are taken out. The later blocks build on the list as the previous save left it.
void TestFloorPlanEditor::planSave() {
    QFETCH(TestBackend, backend);
    KASSE_TEST_DATABASE(db, backend);
    const QSqlDatabase c = objConn();
    QString error;
    const qint64 lvl = *insertEbene(c, level("Saal"), 1, &error);
    // A table row that came from elsewhere keeps its number.
    QVERIFY(sql::exec(
        c, "INSERT INTO TBL_EBENE_DETAILS (ED_OID, E_ID, ED_NAME, ED_TEXT) VALUES (500, 999, 'X', '')"));

    QList<PlanTisch> tables{table("T1", {100, 200, 1455, 975}), table("T2", {2000, 200, 1455, 975})};
    QVERIFY(!hasUnnamedVisibleTisch(tables));
    PlanSaveResult r = saveTische(c, lvl, level("Saal"), 0, tables);
    QVERIFY2(r.ok(), qPrintable(r.error));
    QCOMPARE(number("SELECT COUNT(*) FROM TBL_EBENE_DETAILS WHERE E_ID = ?", {lvl}), qint64(2));
    QVERIFY(tables[0].tischNr != 0 && tables[1].tischNr != 0);
    // A new table's id and number are the same value, as with the levels.
    QCOMPARE(number("SELECT ED_ID FROM TBL_EBENE_DETAILS WHERE ED_OID = ?", {tables[1].tischNr}),
             tables[1].tischNr);
    // The position is stored as top, left, height, width, joined by "|#|". The rectangle (100,
    // 200, 1455, 975) given as left, top, width, height therefore becomes 200, 100, 975, 1455.
    QCOMPARE(textOf("SELECT ED_TEXT FROM TBL_EBENE_DETAILS WHERE ED_OID = ?", {tables[0].tischNr}),
             QString("200|#|100|#|975|#|1455"));
    QCOMPARE(number("SELECT ED_OID FROM TBL_EBENE_DETAILS WHERE E_ID = 999"), qint64(500));

    // A second save without reloading stores nothing twice.
    r = saveTische(c, lvl, level("Saal"), 0, tables);
    // The numbers the first save wrote into the list mark both tables as stored, so this save must
    // not insert them again.
    QVERIFY(r.ok());
    QCOMPARE(number("SELECT COUNT(*) FROM TBL_EBENE_DETAILS WHERE E_ID = ?", {lvl}), qint64(2));

    // One table deleted on the plan, one moved, one new.
    const qint64 gone = tables[0].tischNr;
    tables[0].visible = false;
    // moveLeft() shifts the rectangle from 2000 to 3000 and keeps its width; setLeft() would have
    // resized it.
    tables[1].rect.moveLeft(3000);
    tables.append(table("T3", {5000, 200, 1455, 975}));
    tables.append(table("", {0, 0, 1455, 975}, 0, false)); // deleted before it was ever saved
    r = saveTische(c, lvl, level("Saal"), 0, tables);
    QVERIFY(r.ok());
    // The indexes refer to the list as it was before the save: 0 is the deleted T1 and 3 the
    // unnamed table that never had a row. T2 and T3 remain, so tables[0] is T2 from here on.
    QCOMPARE(r.removed, QList<int>({0, 3}));
    QCOMPARE(tables.size(), 2);
    QCOMPARE(number("SELECT COUNT(*) FROM TBL_EBENE_DETAILS WHERE ED_OID = ?", {gone}), qint64(0));
    QCOMPARE(number("SELECT COUNT(*) FROM TBL_EBENE_DETAILS WHERE E_ID = ?", {lvl}), qint64(2));
    QCOMPARE(textOf("SELECT ED_TEXT FROM TBL_EBENE_DETAILS WHERE ED_OID = ?", {tables[0].tischNr}),
             QString("200|#|3000|#|975|#|1455"));
    QCOMPARE(number("SELECT ED_ID FROM TBL_EBENE_DETAILS WHERE ED_OID = ?", {tables[1].tischNr}),
             tables[1].tischNr);
    QVERIFY(hasUnnamedVisibleTisch({table("", {0, 0, 1, 1})}));
    // A hidden table is about to be dropped, so its missing name must not block the save.
    QVERIFY(!hasUnnamedVisibleTisch({table("", {0, 0, 1, 1}, 0, false)}));

    // The plan save writes the colour button's colour and E_SORT, keeps the size.
    EbeneDetails d = level("Saal");
    d.farbe = "255";
    // A width that must not reach the database: the stored one is still 8555 after the save, while
    // the colour and the sort number 4 are written.
    d.width = 1;
    QVERIFY(saveTische(c, lvl, d, 4, tables).ok());
    QCOMPARE(textOf("SELECT E_FARBE FROM TBL_TISCH_EBENE WHERE E_OID = ?", {lvl}), QString("255"));
    QCOMPARE(number("SELECT E_SORT FROM TBL_TISCH_EBENE WHERE E_OID = ?", {lvl}), qint64(4));
    QCOMPARE(number("SELECT E_WIDTH FROM TBL_TISCH_EBENE WHERE E_OID = ?", {lvl}), qint64(8555));

    // The level gone (another terminal deleted it): nothing written, and said.
    QVERIFY(deleteEbene(c, lvl, &error));
    tables.append(table("T9", {0, 0, 1455, 975}));
    r = saveTische(c, lvl, level("Saal"), 0, tables);
    QVERIFY(!r.ok());
    QVERIFY(!r.levelWritten);
    QVERIFY(!r.error.isEmpty());
    // T9 must not be left behind as a row of a level that no longer exists.
    QCOMPARE(number("SELECT COUNT(*) FROM TBL_EBENE_DETAILS WHERE E_ID = ?", {lvl}), qint64(0));
}

// Drives the page through its real buttons and checks both what it shows and what it stored. The
// index of a level button is its place in the display order, so it changes when a level is moved
// or deleted; the id does not.
void TestFloorPlanEditor::pageLevels() {
    KASSE_TEST_DATABASE(db, TestBackend::SQLite);
    QVERIFY(sql::exec(objConn(), "INSERT INTO tbl_personal (PersonalID, Login, aktiv) VALUES (7, 'Tom', 1)"));
    strKellnerID = QStringLiteral("187");
    FakeHost host;
    Answers answers;
    of_frmTischEbene page(&host, nullptr, answers.dialogs());
    page.resize(1024, 700);
    // A fixed mode makes the plan size independent of the window size and of the screen the test
    // runs on.
    page.setScreenMode(1);
    page.show();
    QCOMPARE(page.planSize(), QSizeF(8555, 7830));
    QCOMPARE(host.area, QString("Tischplan-Editor"));
    QVERIFY(page.levelButtons().isEmpty());

    // A new level without a name is refused.
    click(page, "cmdNewEbene");
    QCOMPARE(page.levelStaffList(), QString("1, 7"));
    // The level controls are locked while the details of a new level are open. Cancelling, checked
    // further down, unlocks them again.
    QVERIFY(!page.widget("FrameEbene")->isEnabled());
    click(page, "cmdSaveEbene");
    // value(0) yields an empty string when no message came, so a missing message fails the
    // comparison instead of reading outside the list.
    QCOMPARE(answers.informed.value(0), QString("Bitte geben Sie einen Namen für die Ebene ein."));
    QCOMPARE(page.field("txtEbeneName")->property("colour").toLongLong(), qint64(8421631));
    QCOMPARE(CountEbenen(objConn()), 0);

    QTest::keyClicks(page.field("txtEbeneName"), "Saal");
    // The button follows the typing at once, before anything is saved.
    QCOMPARE(page.levelButtons().last()->text(), QString("Saal"));
    click(page, "cmdSaveEbene");
    QCOMPARE(CountEbenen(objConn()), 1);
    const qint64 saal = getMaxEbeneID(objConn());
    QCOMPARE(page.currentEbeneID(), QString::number(saal));
    QCOMPARE(number("SELECT E_SORT FROM TBL_TISCH_EBENE WHERE E_OID = ?", {saal}), qint64(1));
    QCOMPARE(textOf("SELECT E_PERSONAL FROM TBL_TISCH_EBENE WHERE E_OID = ?", {saal}), QString("1, 7"));
    QCOMPARE(number("SELECT E_WIDTH FROM TBL_TISCH_EBENE WHERE E_OID = ?", {saal}), qint64(8555));
    // With a single level there is nowhere to move it, so both sort arrows are off.
    QVERIFY(!page.widget("imgSortOben")->isEnabled());
    QVERIFY(!page.widget("imgSortUnten")->isEnabled());

    // A second level, takeaway, drinks screen; then moved up.
    click(page, "cmdNewEbene");
    QTest::keyClicks(page.field("txtEbeneName"), "Abholung");
    page.findChild<QComboBox*>("ComboTModus")->setCurrentIndex(1);
    page.findChild<QComboBox*>("ComboTStart")->setCurrentIndex(1);
    click(page, "cmdSaveEbene");
    const qint64 abhol = getMaxEbeneID(objConn());
    QCOMPARE(number("SELECT E_TAXMODE FROM TBL_TISCH_EBENE WHERE E_OID = ?", {abhol}), qint64(1));
    QCOMPARE(number("SELECT E_MODE FROM TBL_TISCH_EBENE WHERE E_OID = ?", {abhol}), qint64(1));
    QCOMPARE(page.currentIndex(), 1);
    QVERIFY(page.widget("imgSortOben")->isEnabled());
    click(page, "imgSortOben");
    QCOMPARE(page.levelButtons()[0]->text(), QString("Abholung"));
    // The selection stays with the moved level: its index goes from 1 to 0 while the current id is
    // still that of Abholung.
    QCOMPARE(page.currentIndex(), 0);
    QCOMPARE(page.currentEbeneID(), QString::number(abhol));

    // A cancelled new level leaves the levels as they were.
    click(page, "cmdNewEbene");
    // The new level already has a provisional button beside the two stored ones; cancelling must
    // take exactly that one away.
    QCOMPARE(page.levelButtons().size(), 3);
    click(page, "cmdDetailsAus");
    QCOMPARE(page.levelButtons().size(), 2);
    QVERIFY(page.widget("FrameEbene")->isEnabled());

    // Delete without a chosen level; then the current one.
    page.btnEbene_Click(0);
    // Answering no must leave both levels stored; the same click with yes then removes Abholung,
    // the first button.
    answers.confirm = false;
    click(page, "cmdEbeneDelete");
    QCOMPARE(CountEbenen(objConn()), 2);
    answers.confirm = true;
    click(page, "cmdEbeneDelete");
    QCOMPARE(CountEbenen(objConn()), 1);
    // The remaining level becomes the current one without a click, and the page has renumbered it
    // to 0.
    QCOMPARE(page.currentEbeneID(), QString::number(saal));
    QCOMPARE(number("SELECT E_SORT FROM TBL_TISCH_EBENE WHERE E_OID = ?", {saal}), qint64(0));
    page.btnEbene_Click(0);
    click(page, "cmdEbeneDelete");
    QVERIFY(page.levelButtons().isEmpty());
    QCOMPARE(page.currentEbeneID(), QString());
    QCOMPARE(page.pbKopf()->backColour(), qint64(0xFFFFFF));
    // Without a level neither a series nor a delete has anything to work on.
    answers.informed.clear();
    // Called directly rather than through click(), which insists on an enabled button. Each of the
    // two calls has to give the same message, hence the list of two.
    page.cmdTischBlock_Click();
    page.cmdEbeneDelete_Click();
    QCOMPARE(answers.informed, QStringList(2, QString("Wählen Sie zuerst eine Ebene aus!")));
}

// The plan, the staff list and the stored rows are followed through one level; later steps reuse
// the two tables drawn early on.
void TestFloorPlanEditor::pageTablesAndAccess() {
    KASSE_TEST_DATABASE(db, TestBackend::SQLite);
    for (int id : {4, 5, 9})
        QVERIFY(sql::exec(objConn(), "INSERT INTO tbl_personal (PersonalID, Login, aktiv) VALUES (?, ?, 1)",
                          {id, QString("P%1").arg(id)}));
    QString error;
    EbeneDetails d = level("Saal");
    // The leading comma gives an empty part and the blank belongs to " 5". Neither may tick a
    // wrong person or lose staff 5.
    d.personal = ", 5,9";
    const qint64 lvl = *insertEbene(objConn(), d, 1, &error);
    FakeHost host;
    Answers answers;
    of_frmTischEbene page(&host, nullptr, answers.dialogs());
    page.resize(1024, 700);
    page.setScreenMode(1);
    page.show();
    // The page selects the first stored level by itself when it opens.
    QCOMPARE(page.currentEbeneID(), QString::number(lvl));

    // The stored list ticks exactly staff 5 and 9 (trimmed parts).
    QTreeWidget* list = page.LvPersonal();
    QStringList ticked;
    // Column 1 of the list holds the staff number, column 0 the tick.
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        if (list->topLevelItem(i)->checkState(0) == Qt::Checked) ticked << list->topLevelItem(i)->text(1);
    QCOMPARE(ticked, QStringList({"5", "9"}));
    // Tick 4 and 5 only, take them over: "4, 5".
    page.btnEbene_Click(0);
    click(page, "cmdPersonal");
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        const QString id = list->topLevelItem(i)->text(1);
        // Unticking matters as much as ticking: 9 was ticked from the stored list and has to
        // disappear from the result.
        list->topLevelItem(i)->setCheckState(0, id == "4" || id == "5" ? Qt::Checked : Qt::Unchecked);
    }
    click(page, "cmdPersonalSave");
    // Taken over into the page only; the stored list is checked after the plan save below, which
    // writes it.
    QCOMPARE(page.levelStaffList(), QString("4, 5"));

    // Tables: none chosen, a new one without a name is refused at the save.
    click(page, "cmdTischEdit");
    click(page, "cmdRTisch");
    QCOMPARE(page.tables().size(), 1);
    QCOMPARE(page.selectedTisch(), 0);
    click(page, "cmdSave");
    QVERIFY(answers.informed.last().startsWith("Nicht alle sichtbaren Tische"));
    QTest::keyClicks(page.field("txtTischName"), "Fenster");
    // Makes the selected table one step wider, which is the 1470 = 1455 + 15 checked below. The
    // second table must not inherit or change that.
    click(page, "cmdR");
    click(page, "cmdRTisch");
    QCOMPARE(page.selectedTisch(), 1);
    QTest::keyClicks(page.field("txtTischName"), "Tuer");
    QCOMPARE(page.tables()[0].rect, QRectF(0, 0, 1470, 975));
    // Held down, an arrow steps 15 twips per tick of its timer.
    page.arrowPressed(3);
    // Three steps prove that the timer repeats while the button is held. The wait ends as soon as
    // they are reached, so a slow machine may have made more; the checks below therefore use the
    // measured growth and not a fixed one.
    QTRY_VERIFY_WITH_TIMEOUT(page.tables()[1].rect.height() >= 975 + 45, 5000);
    page.arrowReleased();
    const double grown = page.tables()[1].rect.height() - 975;
    QTest::qWait(100);
    // Growth is measured right after the release, and 100 ms of running events must not add to it.
    QCOMPARE(page.tables()[1].rect.height() - 975, grown); // released: no further step
    QCOMPARE(int(grown) % 15, 0);
    click(page, "cmdSave");
    QCOMPARE(answers.informed.last(), getLangText("0408"));
    QCOMPARE(number("SELECT COUNT(*) FROM TBL_EBENE_DETAILS WHERE E_ID = ?", {lvl}), qint64(2));
    QCOMPARE(textOf("SELECT E_PERSONAL FROM TBL_TISCH_EBENE WHERE E_OID = ?", {lvl}), QString("4, 5"));
    click(page, "cmdSave"); // again: nothing twice
    QCOMPARE(number("SELECT COUNT(*) FROM TBL_EBENE_DETAILS WHERE E_ID = ?", {lvl}), qint64(2));

    // Table colour and font for all tables; the font spec is stored.
    answers.colour = 65280;
    // No single table is named here: the colour applies to all of them, and MIN over the stored
    // rows shows that none kept a lower value.
    click(page, "cmdTFarbe");
    EbeneFont f;
    f.name = "Arial";
    f.size = 12;
    f.bold = true;
    f.colour = 255;
    answers.font = f;
    click(page, "cmdFont");
    QVERIFY(page.tableButtons()[1]->font().bold());
    click(page, "cmdSave");
    QCOMPARE(number("SELECT MIN(ED_FARBE) FROM TBL_EBENE_DETAILS WHERE E_ID = ?", {lvl}), qint64(65280));
    // The font is stored as name, size, four True/False flags and colour, joined by "|#|". Bold is
    // the first flag.
    QCOMPARE(textOf("SELECT E_TEXT FROM TBL_TISCH_EBENE WHERE E_OID = ?", {lvl}),
             QString("Arial|#|12|#|True|#|False|#|False|#|False|#|255"));

    // A picture that does not exist is not taken; a colour after a picture drops it.
    answers.picture = "/nowhere/plan.png";
    page.btnEbene_Click(0);
    click(page, "cmdHBild");
    QCOMPARE(page.levelPicture(), QString());
    const QString picture = db.folder().path() + "/plan.png";
    // A real image is needed, since the page has to be able to load it before it takes the path.
    QImage(40, 30, QImage::Format_RGB32).save(picture);
    answers.picture = picture;
    click(page, "cmdHBild");
    QCOMPARE(page.levelPicture(), picture);
    QVERIFY(page.pbKopf()->hasPicture());
    click(page, "cmdSaveEbene");
    // Picture and colour exclude each other: saving with a picture empties the colour, and
    // choosing a colour below empties the picture.
    QCOMPARE(textOf("SELECT E_FARBE FROM TBL_TISCH_EBENE WHERE E_OID = ?", {lvl}), QString(""));
    QCOMPARE(textOf("SELECT E_BILD FROM TBL_TISCH_EBENE WHERE E_OID = ?", {lvl}), picture);
    page.btnEbene_Click(0);
    answers.colour = 0xFF;
    click(page, "cmdHFarbe");
    QCOMPARE(page.levelPicture(), QString());
    click(page, "cmdSaveEbene");
    QCOMPARE(textOf("SELECT E_FARBE FROM TBL_TISCH_EBENE WHERE E_OID = ?", {lvl}), QString("255"));
    QCOMPARE(textOf("SELECT E_BILD FROM TBL_TISCH_EBENE WHERE E_OID = ?", {lvl}), QString(""));

    // Series: a bad field is marked and nothing built; 3 x 2 replaces the plan.
    click(page, "cmdTischEdit");
    QTest::keyClicks(page.field("txtTischSpalte"), "drei");
    QTest::keyClicks(page.field("txtTischZeile"), "2");
    click(page, "cmdRefresh");
    QCOMPARE(page.field("txtTischSpalte")->property("colour").toLongLong(), qint64(12632319));
    // The two tables already on the plan stay untouched when the series is refused.
    QCOMPARE(page.tables().size(), 2);
    page.field("txtTischSpalte")->clear();
    QTest::keyClicks(page.field("txtTischSpalte"), "3");
    // Typing into a marked field takes the mark away again, before the next attempt to build.
    QCOMPARE(page.field("txtTischSpalte")->property("colour").toLongLong(), qint64(0xFFFFFF));
    QTest::keyClicks(page.field("txtSeriename"), "Saal");
    click(page, "cmdRefresh");
    QCOMPARE(page.tables().size(), 6);
    // The same rectangle as in the "3 x 2" row of series_data(), because the plan has the same
    // size and the spacing is empty again.
    QCOMPARE(page.tables()[3].rect, QRectF(45, 3931, 2787, 3841));
    QCOMPARE(page.tableButtons()[5]->text(), QString("Saal 6"));
    click(page, "cmdSerieDelete");
    // The six tables of the series were never saved, so the rows removed here are those of the two
    // tables drawn earlier.
    QCOMPARE(number("SELECT COUNT(*) FROM TBL_EBENE_DETAILS WHERE E_ID = ?", {lvl}), qint64(0));
    QVERIFY(page.tables().isEmpty());
}

// Runs the whole path: the level and its tables go into the database through the editor, and the
// POS windows have to find them there with nothing else passed between the two.
void TestFloorPlanEditor::drawSaveOpenAndBook() {
    KASSE_TEST_DATABASE(db, TestBackend::SQLite);
    const QString staffError = writeTestStaff();
    QVERIFY2(staffError.isEmpty(), qPrintable(staffError));
    setSetting("GLOBAL", "TischFunktion", "1");
    intKassenBtnFont = 12;
    // The editor opens by its page code.
    FakeHost host;
    // The temporary unique_ptr deletes this page at the end of the statement. The page used below
    // is built directly, because the test needs its own dialogs in it.
    QVERIFY(qobject_cast<of_frmTischEbene*>(
        std::unique_ptr<QWidget>(createOfficePage(OfficePage::FloorPlan, host, nullptr)).get()));
    Answers answers;
    // Held by pointer so that the editor can be destroyed before the POS starts.
    auto opened = std::make_unique<of_frmTischEbene>(&host, nullptr, answers.dialogs());
    of_frmTischEbene* page = opened.get();
    page->resize(1024, 700);
    page->show();
    click(*page, "cmdNewEbene");
    QTest::keyClicks(page->field("txtEbeneName"), "Terrasse");
    // Anna (staff 15) may use it.
    click(*page, "cmdPersonal");
    QTreeWidget* list = page->LvPersonal();
    // Without this tick the waiter who logs in below would not be on the level's staff list.
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        if (list->topLevelItem(i)->text(1) == "15") list->topLevelItem(i)->setCheckState(0, Qt::Checked);
    click(*page, "cmdPersonalSave");
    // The level is saved first, so that it has an id the tables can be stored under.
    click(*page, "cmdSaveEbene");
    click(*page, "cmdTischEdit");
    click(*page, "cmdRTisch");
    QTest::keyClicks(page->field("txtTischName"), "T1");
    click(*page, "cmdRTisch");
    QTest::keyClicks(page->field("txtTischName"), "T2");
    // Drag T2 to the right by 3000 twips (200 pixels).
    QWidget* t2 = page->tableButtons()[1];
    QTest::mousePress(t2, Qt::LeftButton, {}, QPoint(10, 10));
    // The move event is built by hand so that it reports the left button as held down. From x = 10
    // to 210 is 200 pixels, at 15 twips each 3000 twips.
    QMouseEvent move(QEvent::MouseMove, QPointF(210, 10), t2->mapToGlobal(QPointF(210, 10)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(t2, &move);
    QTest::mouseRelease(t2, Qt::LeftButton, {}, QPoint(210, 10));
    QCOMPARE(page->tables()[1].rect.left(), 3000.0);
    opened->findChild<QAbstractButton*>("cmdSave")->click();
    // This local variable hides the helper function of the same name for the rest of the test.
    const qint64 level = getMaxEbeneID(objConn());
    QCOMPARE(number("SELECT COUNT(*) FROM TBL_EBENE_DETAILS WHERE E_ID = ?", {level}), qint64(2));
    // Read before the editor is destroyed; at the POS the same number serves as the table number
    // and the number of the open bill.
    const qint64 t2Nr = page->tables()[1].tischNr;
    opened.reset();

    // At the POS Anna sees the level, opens T2 and books on it.
    Login* login = Login::create();
    login->show();
    login->txtPass()->setText(QStringLiteral("anna"));
    QTest::mouseClick(login->btnLogin(), Qt::LeftButton);
    frmMain* m = frmMain::instance();
    QVERIFY(m && m->isVisible());
    FloorPlanPanel* plan = m->floorPlan();
    QCOMPARE(plan->ebeneButtonCount(), 1);
    QCOMPARE(plan->btnEbene(0)->text(), QString("Terrasse"));
    QCOMPARE(plan->intTischButtonCount, 2);
    QCOMPARE(plan->btn(1)->text(), QString("T2"));
    // Shows that the dragged position survived the save and the loading, since both tables were
    // created at the left edge.
    QVERIFY(plan->btn(1)->x() > plan->btn(0)->x());
    QTest::mouseClick(plan->btn(1), Qt::LeftButton);
    // Opening the table makes its number the current bill, and the booking below is filed under
    // it.
    QCOMPARE(m->lngBonNr, t2Nr);
    m->orderEntry()->bookArtikel(QStringLiteral("1"), 0);
    QCOMPARE(number("SELECT COUNT(*) FROM tbl_temp WHERE tpBonID = ?", {t2Nr}), qint64(1));
    // The opened table also has to remember the level it was drawn on.
    QCOMPARE(number("SELECT EbeneID FROM tbl_tische WHERE TischNr = ?", {t2Nr}), level);
}

// Creates the application object the widgets need and runs the slots. The class with Q_OBJECT is
// declared in a .cpp file, so its generated moc code has to be included after it.
QTEST_MAIN(TestFloorPlanEditor)
#include "tst_floorplaneditor.moc"

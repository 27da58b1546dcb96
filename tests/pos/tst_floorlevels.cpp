// Floor levels: the text forms of the level and table rows, who may use a
// level, scaling, the holder rule, and the level plan of the POS drawn
// offscreen from rows in the database.

#include "pos/floorlevels.h"
#include "pos/floorplanpanel.h"
#include "pos/posstate.h"
#include "pos/touchbutton.h"
#include "testsupport.h"

#include "core/programstate.h"
#include "core/settings.h"
#include "tischterminal.h"
#include "tischtestdb.h"

#include <QSignalSpy>
#include <QTest>

namespace {

// A level row with its E_OID = E_ID; the new id.
qint64 addLevel(const TischTestDb& t, const QString& name, int sort, const QString& personal,
                const QVariantList& more = {}) {
    // The eight values after the staff list, E_TAXMODE to E_HEIGHT, come from more or from plain
    // defaults. A caller who sets one of them must pass all eight in column order, because more
    // replaces the defaults as a whole.
    t.exec(
        "INSERT INTO TBL_TISCH_EBENE (E_OID, E_NAME, E_SORT, E_PERSONAL, E_TAXMODE, E_MODE, E_FARBE, E_BILD, "
        "E_BILDMODE, E_TEXT, E_WIDTH, E_HEIGHT) VALUES (0, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        QVariantList{name, sort, personal} +
            (more.isEmpty() ? QVariantList{0, 0, "", "", 0, "", 0.0, 0.0} : more));
    // The row went in with E_OID 0 and takes its own E_ID here. The WHERE limits the update to
    // that new row, so ids that tests already hold stay as they are.
    t.exec("UPDATE TBL_TISCH_EBENE SET E_OID = E_ID WHERE E_OID = 0");
    return t.count("SELECT MAX(E_OID) FROM TBL_TISCH_EBENE");
}

// The geometry text is top, left, height and width in twips, split by |#|, so
// "300|#|400|#|900|#|1200" lies 400 from the left and 300 from the top, 1200 wide and 900 high.
qint64 addTable(const TischTestDb& t, qint64 level, const QString& geometry, const QString& name,
                qint64 colour = 12632256) {
    t.exec("INSERT INTO TBL_EBENE_DETAILS (ED_OID, E_ID, ED_TEXT, ED_NAME, ED_FARBE) VALUES (0, ?, ?, ?, ?)",
           {level, geometry, name, colour});
    // No WHERE is needed: earlier rows already have ED_OID equal to ED_ID and keep their value.
    t.exec("UPDATE TBL_EBENE_DETAILS SET ED_OID = ED_ID");
    return t.count("SELECT MAX(ED_OID) FROM TBL_EBENE_DETAILS");
}

// Puts an open order on a table. The table's number serves as BonNr too, and the table is named by
// level and number together. Calling this twice for one table leaves two rows, which levelsOfStaff
// uses to show that the first one counts.
void addLevelOrder(const TischTestDb& t, qint64 level, qint64 tischNr, qint64 personalID, int kassenID) {
    t.exec("INSERT INTO tbl_tische (EbeneID, TischNr, PersonalID, BonNr, settMode, aktive, KassenID) "
           "VALUES (?, ?, ?, ?, 1, 1, ?)",
           {level, tischNr, personalID, tischNr, kassenID});
}

// A window with the level frame on the left and the button column on the right. The order of the
// members matters: panel is declared last and so is destroyed first, while the column and frame it
// works on, both children of screen, still exist.
struct Plan {
    QWidget screen;
    QWidget* column = nullptr;
    EbeneFrame* frame = nullptr;
    std::unique_ptr<FloorPlanPanel> panel;
    // At 15 twips to the pixel the default frame of 1000 x 600 pixels is 15000 x 9000 twips, and
    // the column of 113 pixels is 1695 twips wide, the same sizes that scaling and levelButtons
    // calculate with.
    explicit Plan(const TischContext& ctx, QSize framePx = QSize(1000, 600)) {
        screen.resize(framePx.width() + 120, framePx.height());
        frame = new EbeneFrame(&screen);
        frame->setGeometry(QRect(QPoint(0, 0), framePx));
        column = new QWidget(&screen);
        column->setGeometry(framePx.width(), 0, 113, framePx.height());
        // The panel asks for its context through this function, which copies ctx and then fills in
        // strEbeneID as it is at that moment. A context fixed at construction would keep naming
        // the level from before the first button was pressed.
        panel = std::make_unique<FloorPlanPanel>(column, frame, [ctx] {
            TischContext c = ctx;
            c.ebeneID = strEbeneID;
            return c;
        });
        screen.show();
    }
};

} // namespace

// The tests up to levelButtons call plain functions and need no database. levelsOfStaff reads rows
// through the query functions, and the last three tests drive a real FloorPlanPanel inside a Plan.
class TestFloorLevels : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void geometryText_data();
    void geometryText();
    void fontSpec_data();
    void fontSpec();
    void staffListJoinAndSplit_data();
    void staffListJoinAndSplit();
    void access_data();
    void access();
    void scaling_data();
    void scaling();
    void holderRule_data();
    void holderRule();
    void levelButtons();
    void levelsOfStaff_data();
    void levelsOfStaff();
    void drawLevel();
    void levelLook();
    void touchLevelTable_data();
    void touchLevelTable();

private:
    // Held by the class and not by the test function, so it outlives the local Plan whose panel
    // reads from it, also when a failed check returns early.
    std::unique_ptr<TischTestDb> m_db;
};

// Runs before every data row. The panel writes the chosen level into the global strEbeneID, so
// without the reset a test would start on the level of the one before.
void TestFloorLevels::init() {
    strEbeneID = QStringLiteral("0");
    intKassenID = 1;
}

// Runs after the test function has returned, when its Plan is already gone and no panel uses the
// connection any more.
void TestFloorLevels::cleanup() {
    m_db.reset();
}

void TestFloorLevels::geometryText_data() {
    QTest::addColumn<QString>("text");
    // The text and the rectangle name the same numbers in a different order: 3931, 45, 3841, 2787
    // in the text is top, left, height, width and becomes QRectF(45, 3931, 2787, 3841).
    QTest::addColumn<QRectF>("rect"); // left, top, width, height
    QTest::newRow("whole twips") << "3931|#|45|#|3841|#|2787" << QRectF(45, 3931, 2787, 3841);
    QTest::newRow("decimal comma") << "10,5|#|20|#|975|#|1455" << QRectF(20, 10.5, 1455, 975);
    QTest::newRow("decimal point") << "10.5|#|20|#|975|#|1455" << QRectF(20, 10.5, 1455, 975);
    // A null rectangle marks text that must be refused as a whole; the fields that could be read
    // are not kept.
    QTest::newRow("field missing") << "1|#|2|#|3" << QRectF();
    QTest::newRow("not a number") << "a|#|2|#|3|#|4" << QRectF();
}

void TestFloorLevels::geometryText() {
    QFETCH(QString, text);
    QFETCH(QRectF, rect);
    const auto parsed = parseEbeneGeometry(text);
    // Whether a result is expected at all is read from the rectangle, so a valid row must not use
    // a null one.
    QCOMPARE(parsed.has_value(), !rect.isNull());
    if (!parsed) return;
    QCOMPARE(*parsed, rect);
    // Writing back is compared for whole numbers alone. "10,5" and "10.5" both read as 10.5, so
    // the rectangle no longer tells which of the two texts it came from.
    if (rect.top() == int(rect.top())) QCOMPARE(ebeneGeometryText(rect), text);
}

void TestFloorLevels::fontSpec_data() {
    QTest::addColumn<QString>("spec");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<bool>("italic");
    QTest::addColumn<bool>("underline");
    QTest::addColumn<qint64>("colour");
    // The fields are name, size, bold, italic, a flag this table has no column for, underline and
    // colour. The sixth field is the one that must arrive as underline.
    QTest::newRow("as written") << "Arial|#|12|#|True|#|False|#|False|#|True|#|255" << true << 12 << true
                                << false << true << qint64(255);
    // The German truth words count in any mix of capitals, as "falsch", "Falsch" and "WAHR" show.
    QTest::newRow("German words") << "Arial|#|9|#|Wahr|#|falsch|#|Falsch|#|WAHR|#|0" << true << 9 << true
                                  << false << true << qint64(0);
    QTest::newRow("numbers, -1 true")
        << "Arial|#|9|#|-1|#|0|#|0|#|1|#|16711680" << true << 9 << true << false << true << qint64(16711680);
    QTest::newRow("9.75 points read as 10") << "Tahoma|#|9,75|#|False|#|True|#|False|#|False|#|0" << true
                                            << 10 << false << true << false << qint64(0);
    // Rounding halves upwards would give 11 here; to the nearest even number 10.5 becomes 10,
    // while 9.75 in the row above is nearer to 10 anyway.
    QTest::newRow("10.5 points: halves to even") << "Tahoma|#|10.5|#|False|#|False|#|False|#|False|#|0"
                                                 << true << 10 << false << false << false << qint64(0);
    QTest::newRow("empty") << "" << false << 0 << false << false << false << qint64(0);
    QTest::newRow("incomplete") << "Arial|#|9|#|True" << false << 0 << false << false << false << qint64(0);
    // An unknown word in a truth field makes the whole text invalid. It does not count as false,
    // which would silently draw a different font.
    QTest::newRow("truth not understood")
        << "Arial|#|9|#|ja|#|0|#|0|#|0|#|0" << false << 0 << false << false << false << qint64(0);
}

void TestFloorLevels::fontSpec() {
    QFETCH(QString, spec);
    QFETCH(bool, valid);
    QFETCH(int, size);
    QFETCH(bool, bold);
    QFETCH(bool, italic);
    QFETCH(bool, underline);
    QFETCH(qint64, colour);
    const auto font = parseEbeneFont(spec);
    QCOMPARE(font.has_value(), valid);
    // For refused text the check above has said everything, and there is no font to look into.
    if (!font) return;
    QCOMPARE(font->pointSize(), size);
    QCOMPARE(font->bold, bold);
    QCOMPARE(font->italic, italic);
    QCOMPARE(font->underline, underline);
    QCOMPARE(font->colour, colour);
    // What is written reads back the same, in the one written form.
    const QString written = ebeneFontSpec(*font);
    // Both forms are accepted on reading, as the data rows show, but must not be produced on
    // writing.
    QVERIFY(!written.contains("Wahr") && !written.contains("-1|#|"));
    const auto again = parseEbeneFont(written);
    QVERIFY(again);
    QCOMPARE(again->pointSize(), size);
    QCOMPARE(again->bold, bold);
    QCOMPARE(again->underline, underline);
    // Comparing the second text with the first shows that writing is stable: a size rounded from
    // 9.75 to 10 is written as it was rounded and does not move again.
    QCOMPARE(ebeneFontSpec(*again), written);
}

void TestFloorLevels::staffListJoinAndSplit_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QStringList>("parts");
    QTest::newRow("as written") << "2, 5" << QStringList{"2", "5"};
    // Blanks around a part are cut off and empty parts are dropped, so a list that begins with a
    // comma gives no part for the nothing in front of it.
    QTest::newRow("empty first part, leading blank") << ", 3,7" << QStringList{"3", "7"};
    QTest::newRow("empty list") << "" << QStringList{};
}

void TestFloorLevels::staffListJoinAndSplit() {
    QFETCH(QString, stored);
    QFETCH(QStringList, parts);
    QCOMPARE(ebenePersonalParts(stored), parts);
    QList<qint64> ids;
    for (const QString& p : parts)
        ids.append(p.toLongLong());
    const QString joined = joinEbenePersonal(ids);
    // The joined list must start with an id even where the stored text began with a comma, as in
    // ", 3,7".
    QVERIFY(!joined.startsWith(","));
    QCOMPARE(ebenePersonalParts(joined), parts);
    // Fixes the exact separator, a comma and one blank, which the comparison of the split parts
    // above would not notice.
    QCOMPARE(joinEbenePersonal({2, 5}), QString("2, 5"));
}

void TestFloorLevels::access_data() {
    QTest::addColumn<QString>("list");
    QTest::addColumn<qint64>("staff");
    QTest::addColumn<bool>("offered");
    // Ids are compared as whole parts. A search for the character 1 in the text would find it in
    // both 11 and 12 and offer the level to the wrong person.
    QTest::newRow("11,12 does not offer staff 1") << "11,12" << qint64(1) << false;
    QTest::newRow("11,12 offers staff 12") << "11,12" << qint64(12) << true;
    QTest::newRow("21, 1 offers staff 1") << "21, 1" << qint64(1) << true;
    QTest::newRow("blanks around an id") << "  1 ,2" << qint64(1) << true;
    // An empty list closes the level to staff; it does not open it to everybody.
    QTest::newRow("empty list: nobody") << "" << qint64(1) << false;
    // A part must be a number from end to end, so "1a" is not taken as 1.
    QTest::newRow("text part matches nothing") << "1a, x" << qint64(1) << false;
}

void TestFloorLevels::access() {
    QFETCH(QString, list);
    QFETCH(qint64, staff);
    QFETCH(bool, offered);
    QCOMPARE(ebeneOffersStaff(list, staff), offered);
}

void TestFloorLevels::scaling_data() {
    QTest::addColumn<QSizeF>("frame");
    QTest::addColumn<double>("designedW");
    QTest::addColumn<double>("designedH");
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("y");
    // The factor is frame size through designed size, for each direction on its own: 15000 / 12000
    // = 1.25 across and 9000 / 9000 = 1 down.
    QTest::newRow("12000 x 9000 in 15000 x 9000") << QSizeF(15000, 9000) << 12000.0 << 9000.0 << 1.25 << 1.0;
    // A designed size of zero or below cannot be divided by sensibly, so the tables keep their
    // stored size.
    QTest::newRow("no designed size") << QSizeF(15000, 9000) << 0.0 << -5.0 << 1.0 << 1.0;
    // Without the fallback to 1 an empty frame would give the factor 0 and shrink every table to
    // nothing.
    QTest::newRow("frame of no size") << QSizeF(0, 0) << 12000.0 << 9000.0 << 1.0 << 1.0;
}

void TestFloorLevels::scaling() {
    QFETCH(QSizeF, frame);
    QFETCH(double, designedW);
    QFETCH(double, designedH);
    QFETCH(double, x);
    QFETCH(double, y);
    const EbeneScale s = ebeneScale(frame, designedW, designedH);
    QCOMPARE(s.x, x);
    QCOMPARE(s.y, y);
    // Position and size are both scaled. With 1.25 and 1 the rectangle (400, 300, 1200, 900)
    // becomes (500, 300, 1500, 900).
    QCOMPARE(scaleEbeneRect(QRectF(400, 300, 1200, 900), s), QRectF(400 * x, 300 * y, 1200 * x, 900 * y));
}

// Terminal 1 with waiter 185 looks at one table "T1". A row gives who holds it, by terminal and
// person, whether the operator may serve all tables, and how the button must then look and behave.
void TestFloorLevels::holderRule_data() {
    QTest::addColumn<int>("kasse");
    QTest::addColumn<qint64>("person");
    QTest::addColumn<bool>("tischFree");
    QTest::addColumn<qint64>("colour"); // -1 keeps the table's own
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("hand");
    // Terminal 0 and person 0 together mean that nobody holds the table.
    QTest::newRow("free") << 0 << qint64(0) << false << qint64(-1) << "T1" << true << true;
    // For a table of another terminal that terminal decides the look: the one colour for foreign
    // tables and the terminal's number, not the colour and name of its waiter.
    QTest::newRow("other terminal") << 2 << qint64(281) << false << qint64(16744703) << "T1\r\n Kasse: 2"
                                    << false << false;
    // The serve-all right makes the button usable but does not bring the hand back; for a waiter
    // at the same terminal, further down, it does both.
    QTest::newRow("other terminal, serve-all")
        << 2 << qint64(281) << true << qint64(16744703) << "T1\r\n Kasse: 2" << true << false;
    // The colour comes from the waiterColour function of the test: 4057 + 185 = 4242. Waiter 186
    // gets 4243 in the same way.
    QTest::newRow("own table") << 1 << qint64(185) << false << qint64(4242) << "T1\r\nAnna Berg" << true
                               << true;
    QTest::newRow("other waiter") << 1 << qint64(186) << false << qint64(4243) << "T1\r\nDora" << false
                                  << false;
    QTest::newRow("other waiter, serve-all")
        << 1 << qint64(186) << true << qint64(4243) << "T1\r\nDora" << true << true;
    // A holder at this terminal without a person leaves colour and caption alone and the button
    // enabled, but unlike a free table it shows no hand.
    QTest::newRow("this terminal, no waiter")
        << 1 << qint64(0) << false << qint64(-1) << "T1" << true << false;
}

void TestFloorLevels::holderRule() {
    QFETCH(int, kasse);
    QFETCH(qint64, person);
    QFETCH(bool, tischFree);
    QFETCH(qint64, colour);
    QFETCH(QString, caption);
    QFETCH(bool, enabled);
    QFETCH(bool, hand);
    // An empty connection is enough, because the waiter's colour and name reach the rule through
    // the two functions below and not through a query.
    const TischContext ctx = tischTerminal(QSqlDatabase(), 1, 1, "185", tischFree);
    const auto waiterColour = [](qint64 p) -> std::optional<qint64> { return 4057 + p; };
    const auto waiterName = [](qint64 p) { return p == 185 ? QString("Anna Berg") : QString("Dora"); };
    const EbeneTischState s =
        ebeneTischState("T1", EbeneHolder{kasse, person}, ctx, 16744703, waiterColour, waiterName);
    // No colour in the result means that the table keeps its own, which the data rows write as -1.
    QCOMPARE(s.colour.value_or(-1), colour);
    QCOMPARE(s.caption, caption);
    QCOMPARE(s.enabled, enabled);
    QCOMPARE(s.hand, hand);
}

// The rectangle is built from the button's index, the number of levels and the column size in
// twips. The width is the column less 120 on both sides: 1695 - 240 = 1455.
void TestFloorLevels::levelButtons() {
    // A column of 1695 x 9000 twips: width 1455, three levels share the height.
    QCOMPARE(ebeneButtonRect(0, 3, QSizeF(1695, 9000)), QRectF(120, 120, 1455, 1455));
    // The share of one button is (9000 - 150) / 20 - 120 = 322.5, so button 2 starts at 120 + 2 x
    // 442.5 = 1005. With three levels the share would be 2830, and the height stops at the width,
    // 1455.
    const double c = (9000.0 - 150) / 20 - 120; // twenty levels: lower than wide
    QCOMPARE(ebeneButtonRect(2, 20, QSizeF(1695, 9000)), QRectF(120, 120 + 2 * (c + 120), 1455, c));
    // A count of zero levels must not lead to a division by zero; the button gets its full height.
    QCOMPARE(ebeneButtonRect(0, 0, QSizeF(1695, 9000)).height(), 1455.0);
}

void TestFloorLevels::levelsOfStaff_data() {
    // One row for each database backend the test run offers, since the order of levels and the
    // first row of a table must come out alike on all of them.
    QTest::addColumn<TestBackend>("backend");
    for (TestBackend b : testBackends())
        QTest::newRow(backendLabel(b).toUtf8()) << b;
}

void TestFloorLevels::levelsOfStaff() {
    QFETCH(TestBackend, backend);
    KASSE_TISCH_DB(t, backend);
    // The levels are added out of their sort order, and their lists mix the forms with and without
    // a blank or a leading comma.
    const qint64 terrasse = addLevel(t, "Terrasse", 1, "1, 11");
    addLevel(t, "Saal", 0, "11,12");
    const qint64 bar = addLevel(t, "Bar", 2, ", 3,1");
    addLevel(t, "Keller", 3, "");
    QStringList names;
    for (const EbeneRow& r : ebenenForStaff(t.db(), 1))
        names << r.name;
    // Terrasse has sort 1 and Bar sort 2. Saal would come before both, but its list "11,12" does
    // not name staff 1.
    QCOMPARE(names, QStringList({"Terrasse", "Bar"}));
    QCOMPARE(ebenenForStaff(t.db(), 11).size(), 2);
    QVERIFY(ebenenForStaff(t.db(), 4).isEmpty());
    // readEbene hands over the stored list untouched, leading comma included; splitting it is left
    // to the access check.
    QCOMPARE(readEbene(t.db(), bar)->personal, QString(", 3,1"));
    QVERIFY(!readEbene(t.db(), 999));

    // The first row of a table decides who holds it (a reservation included).
    const qint64 t1 = addTable(t, terrasse, "0|#|0|#|975|#|1455", "T1");
    const qint64 t2 = addTable(t, terrasse, "0|#|1500|#|975|#|1455", "T2");
    // Two rows for one table: terminal 2 is entered first and must win, although the second row
    // belongs to this terminal.
    addLevelOrder(t, terrasse, t1, 281, 2);
    addLevelOrder(t, terrasse, t1, 185, 1);
    addLevelOrder(t, bar, t2, 185, 1); // the same number on another level is not this table
    const auto holders = readEbeneHolders(t.db(), terrasse);
    QVERIFY(holders);
    QCOMPARE(holders->value(t1).kassenID, 2);
    QCOMPARE(holders->value(t1).personalID, qint64(281));
    QVERIFY(!holders->contains(t2));
    // The query for a single table must give the same holder as the map for the whole level, and 0
    // where the level has no order for the table.
    QCOMPARE(getTischPersonalID(t.db(), QString::number(terrasse), t1), qint64(281));
    QCOMPARE(getTischPersonalID(t.db(), QString::number(terrasse), t2), qint64(0));
    const auto tables = readEbeneTische(t.db(), terrasse);
    QVERIFY(tables);
    QCOMPARE(tables->size(), 2);
    QCOMPARE(tables->at(1).name, QString("T2"));
    QCOMPARE(tables->at(1).oid, t2);
}

void TestFloorLevels::drawLevel() {
    m_db = std::make_unique<TischTestDb>();
    TischTestDb& t = *m_db;
    QVERIFY2(t.isValid(), qPrintable(t.error()));
    // Order rows below name this waiter as 185, and the plan finds PersonalID 5 for it. In the
    // same way operator 181 is staff member 1 on the level's list.
    t.exec("INSERT INTO tbl_personal (PersonalID, Login, Username, aktiv, tischColor) "
           "VALUES (5, 'Anna', 'Anna Berg', 1, '4242')");
    // The colour for tables of other terminals is a setting; T3 must show it instead of its own.
    setSetting("GLOBAL", "TColorOtherUser", "777");
    // Designed at 12000 x 9000, shown in a frame of 15000 x 9000 twips.
    const qint64 level =
        addLevel(t, "Terrasse", 0, "1, 5",
                 {0, 0, "", "", 0, "Arial|#|12|#|True|#|False|#|False|#|False|#|255", 12000.0, 9000.0});
    const qint64 a = addTable(t, level, "300|#|400|#|900|#|1200", "T1", 65280);
    const qint64 b = addTable(t, level, "3000|#|6000|#|900|#|1200", "T2");
    const qint64 c = addTable(t, level, "6000|#|9000|#|900|#|1200", "T3");
    addLevelOrder(t, level, b, 185, 1); // Anna, this terminal
    addLevelOrder(t, level, c, 381, 3); // terminal 3
    Plan plan(tischTerminal(t.db(), 1, 0, "181"), QSize(1000, 600));
    // The buttons come first: this call reads the levels open to the operator and notes the first
    // one, which showFirstEbene then opens.
    plan.panel->setEbeneButtons();
    QCOMPARE(plan.panel->ebeneButtonCount(), 1);
    QCOMPARE(plan.panel->strFirstEbeneID, QString::number(level));
    plan.panel->showFirstEbene();
    QCOMPARE(strEbeneID, QString::number(level));
    QCOMPARE(plan.panel->btnEbene(0)->backColor(), qint64(0x40C0));
    QCOMPARE(plan.panel->dblEbeneScaleX, 1.25);
    QCOMPARE(plan.panel->dblEbeneScaleY, 1.0);
    QCOMPARE(plan.panel->intTischButtonCount, 3);
    TouchButton* t1 = plan.panel->btn(0);
    QCOMPARE(t1->geometry(), QRect(33, 20, 100, 60)); // 400 x 1.25 / 15, 300 / 15, 1200 x 1.25 / 15, 900 / 15
    QCOMPARE(t1->backColor(), qint64(65280));
    // The text colour is the last field of the level's font text, 255.
    QCOMPARE(t1->foreColor(), qint64(255));
    QVERIFY(t1->font().bold());
    QCOMPARE(t1->font().pointSize(), 12);
    QCOMPARE(t1->text(), QString("T1"));
    QVERIFY(t1->isEnabled());
    TouchButton* t2 = plan.panel->btn(1);
    // The rule returns the caption with \r\n, as holderRule shows, while the button holds a plain
    // \n.
    QCOMPARE(t2->text(), QString("T2\nAnna Berg"));
    QCOMPARE(t2->backColor(), qint64(4242));
    QVERIFY(!t2->isEnabled()); // Anna's table, operator 181 without the serve-all right
    TouchButton* t3 = plan.panel->btn(2);
    QCOMPARE(t3->text(), QString("T3\n Kasse: 3"));
    QCOMPARE(t3->backColor(), qint64(777));
    QVERIFY(!t3->isEnabled());
    // The button carries the id of its table row, the number under which orders are stored in
    // TischNr.
    QCOMPARE(plan.panel->btn(0)->property("tischNr").toLongLong(), a);

    // A table deleted in the editor is gone at the next drawing.
    t.exec("DELETE FROM TBL_EBENE_DETAILS WHERE ED_OID = ?", {c});
    QCOMPARE(plan.panel->drawEbene(level), 2);
    // The third button is kept for later drawings and merely hidden, so btn(2) may still be asked
    // for here.
    QVERIFY(!plan.panel->btn(2)->isVisible());
}

void TestFloorLevels::levelLook() {
    m_db = std::make_unique<TischTestDb>();
    TischTestDb& t = *m_db;
    QVERIFY2(t.isValid(), qPrintable(t.error()));
    // The colour is stored as text, "255", and a designed size of 0 x 0 leaves the tables
    // unscaled.
    const qint64 bold = addLevel(
        t, "Saal", 0, "1", {0, 0, "255", "", 0, "Arial|#|9|#|True|#|False|#|False|#|False|#|0", 0.0, 0.0});
    const qint64 takeaway = addLevel(t, "Abholung", 1, "1", {1, 1, "", "/nowhere/plan.png", 1, "", 0.0, 0.0});
    addTable(t, takeaway, "0|#|0|#|975|#|1455", "A1");
    Plan plan(tischTerminal(t.db(), 1, 0, "181"));
    plan.panel->setEbeneButtons();
    QCOMPARE(plan.panel->ebeneButtonCount(), 2);
    plan.panel->showFirstEbene();
    QCOMPARE(plan.frame->backColour(), qint64(255));
    QCOMPARE(plan.panel->ebeneOrderMode, int(TableOrder));
    QCOMPARE(plan.panel->intEbeneMode, 0);
    QCOMPARE(strEbeneID, QString::number(bold));

    // The takeaway level: a missing picture leaves the frame white; no font
    // of its own draws in the font of the level read before.
    QSignalSpy chosen(plan.panel.get(), &FloorPlanPanel::ebeneChosen);
    plan.panel->btnEbene(1)->click();
    QCOMPARE(strEbeneID, QString::number(takeaway));
    QCOMPARE(chosen.size(), 1);
    QCOMPARE(chosen[0][0].toString(), QString("Abholung"));
    QCOMPARE(plan.frame->backColour(), qint64(0xFFFFFF));
    QVERIFY(!plan.frame->hasPicture());
    QCOMPARE(plan.panel->ebeneOrderMode, int(TakeawayOrder));
    QCOMPARE(plan.panel->intEbeneMode, 1);
    QVERIFY(plan.panel->btn(0)->font().bold());
    // The highlight has to move with the choice: the pressed button takes the colour of the chosen
    // level and the first one falls back to the normal colour.
    QCOMPARE(plan.panel->btnEbene(1)->backColor(), qint64(0x40C0));
    QCOMPARE(plan.panel->btnEbene(0)->backColor(), qint64(0xFF8080));
    QVERIFY(!plan.panel->isRefreshing()); // a single till runs no refresh
}

// The table is held by terminal 2 and touched at terminal 1. The rows give the kind of terminal,
// the answer to the takeover question, and what must follow from both.
void TestFloorLevels::touchLevelTable_data() {
    QTest::addColumn<int>("kassenStatus");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("opened");
    QTest::addColumn<int>("holderAfter");
    QTest::addColumn<int>("messages38");
    QTest::newRow("main till, ja: taken over and opened") << 1 << true << true << true << 1 << 1;
    QTest::newRow("main till, nein: nothing") << 1 << false << true << false << 2 << 0;
    // An order terminal opens the table without a question and without moving it: the row stays
    // with terminal 2 and no message goes out, whatever the answer would have been.
    QTest::newRow("order terminal never asks") << 2 << true << false << true << 2 << 0;
}

void TestFloorLevels::touchLevelTable() {
    QFETCH(int, kassenStatus);
    QFETCH(bool, answer);
    QFETCH(bool, asked);
    QFETCH(bool, opened);
    QFETCH(int, holderAfter);
    QFETCH(int, messages38);
    m_db = std::make_unique<TischTestDb>();
    TischTestDb& t = *m_db;
    QVERIFY2(t.isValid(), qPrintable(t.error()));
    const qint64 level = addLevel(t, "Saal", 0, "1");
    const qint64 table = addTable(t, level, "0|#|0|#|975|#|1455", "Fenster");
    addLevelOrder(t, level, table, 281, 2);
    // One order line of waiter 281, so that a takeover has a line to pass on; the last check looks
    // for it under 181.
    t.addLine(table, 1, 3.5, "281");
    // The last argument is the serve-all right. Without it the button of a foreign table is
    // disabled and the click below would do nothing.
    TischContext ctx = tischTerminal(t.db(), 1, kassenStatus, "181", true);
    QList<QStringList> sent;
    // Has to be set before the Plan is made, because the Plan copies ctx.
    ctx.sendTerminalMessage = [&](const QStringList& m) { sent.append(m); };
    Plan plan(ctx);
    bool wasAsked = false;
    // Answers the takeover question from the data row and records that it was put, so no dialog
    // waits for a user.
    plan.panel->askTakeover = [&] {
        wasAsked = true;
        return answer;
    };
    plan.panel->setEbeneButtons();
    plan.panel->showFirstEbene();
    QSignalSpy selected(plan.panel.get(), &FloorPlanPanel::tischSelected);
    QTest::mouseClick(plan.panel->btn(0), Qt::LeftButton);
    QCOMPARE(wasAsked, asked);
    QCOMPARE(selected.size(), opened ? 1 : 0);
    if (opened) {
        QCOMPARE(selected[0][0].toLongLong(), table);
        QCOMPARE(selected[0][1].toString(), QString("Fenster"));
    }
    QCOMPARE(t.count("SELECT KassenID FROM tbl_tische WHERE TischNr = ?", {table}), qint64(holderAfter));
    // Messages of other kinds may be sent as well, so the list is searched for number 38 and its
    // total length is not checked.
    int n38 = 0;
    for (const QStringList& m : sent)
        if (m.value(0) == "38") {
            ++n38;
            // The message names the table, the operator who takes over and the new terminal.
            QCOMPARE(m, QStringList({"38", QString::number(table), "181", "1"}));
        }
    QCOMPARE(n38, messages38);
    if (messages38)
        QCOMPARE(t.count("SELECT COUNT(*) FROM tbl_temp WHERE tpBonID = ? AND tpKellnerID = '181'", {table}),
                 qint64(1));
}

QTEST_MAIN(TestFloorLevels)
#include "tst_floorlevels.moc"

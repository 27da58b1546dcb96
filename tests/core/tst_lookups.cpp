// The shared lookups over one fixture database (lookupfixture.cpp), on
// SQLite and, when the test server is available, on PostgreSQL.

#include "lookupfixture.h"
#include "lookuptestdb.h"
#include "testsupport.h"

#include "core/database.h"
#include "core/lookups_master.h"
#include "core/lookups_orders.h"
#include "core/lookups_sql.h"
#include "core/lookups_staff.h"
#include "core/msgbox.h"
#include "core/programstate.h"
#include "core/settings.h"

#include <QApplication>
#include <QComboBox>
#include <QPointer>
#include <QTest>
#include <future>
#include <thread>

using TextList = QStringList;
using DataList = QList<int>;

// One object runs the whole set against one database backend. The fixture database lives across
// the tests, while the operator globals and the message box recorder are set afresh for each data
// row. Many data functions pack a call word and its arguments into one "call" string, which the
// test takes apart, so a new call word needs both its rows and a branch in the test.
class tst_lookups : public QObject {
    Q_OBJECT
public:
    explicit tst_lookups(LookupTestDb::Backend backend) : m_backend(backend) {}

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    // staff and rights
    void stripKassenPrefix_data();
    void stripKassenPrefix();
    void getUserRight_data();
    void getUserRight();
    void checkRightByPassword_data();
    void checkRightByPassword();
    void staffNames_data();
    void staffNames();
    void fillComboPersonal_data();
    void fillComboPersonal();

    // free numbers
    void freeNumbers_data();
    void freeNumbers();
    void drawAndInsertTisch_data();
    void drawAndInsertTisch();
    void fullNumberRange();
    void drawWaitsForOtherTerminal();

    // open orders, lines, names
    void openOrders_data();
    void openOrders();
    void getReservText_data();
    void getReservText();
    void orderLines_data();
    void orderLines();
    void lineErrorsAreShown();
    void cleanupTische();
    void names_data();
    void names();
    void levelAndTableLists_data();
    void levelAndTableLists();

    // master data, customers, bills, closings
    void articles_data();
    void articles();
    void customers_data();
    void customers();
    void bills_data();
    void bills();
    void paymentAndReasons_data();
    void paymentAndReasons();
    void closings();
    void getStartGeld_data();
    void getStartGeld();
    void masterLists_data();
    void masterLists();
    void fillersOnComboBox();
    void unloadOfficeChild_data();
    void unloadOfficeChild();

    // bad input
    void emptyDatabaseGivesNoneValues();
    void failingQueries();

private:
    void writeFixtureSettings();
    void setOperator(int kasse, const QString& kellner);
    QString compareList(const DropDownList& list, const TextList& texts, const DataList& data, int selected);

    // How far a test has changed the fixture: Rows has the rows written again, Schema has the
    // database built anew and then the rows as well. Tests set it before their first change, so a
    // check that fails and returns early still leaves the mark.
    enum Changed { Nothing, Rows, Schema };
    LookupTestDb::Backend m_backend;
    std::unique_ptr<LookupTestDb> m_db;
    Changed m_changed = Nothing;
    std::unique_ptr<MsgBoxAnswerer> m_boxes; // records the message boxes shown
    // Usable between init() and cleanup(), while m_boxes exists. The list grows over a test, so
    // checks count the boxes since its start.
    QStringList errors() const { return m_boxes->prompts(); }
};

// ---------------------------------------------------------------------------

void tst_lookups::initTestCase() {
    m_db = std::make_unique<LookupTestDb>(m_backend);
    // A skip in initTestCase() makes Qt Test skip the remaining tests of this object, so a machine
    // without PostgreSQL still gets its SQLite results.
    if (m_db->skipped()) QSKIP("skipped: no PostgreSQL");
    QVERIFY2(m_db->ok(), qPrintable(m_db->error()));
    writeFixtureSettings();
    // Marks the new database as changed, so the first init() puts in the fixture rows on the same
    // path as later ones.
    m_changed = Rows;
}

void tst_lookups::init() {
    // Most tests only read: the fixture is made again only after a test
    // that changed it.
    if (m_changed == Schema) {
        // The old database object is destroyed before the new one is made. A plain assignment
        // would build the new one first, with both alive for a moment.
        m_db.reset();
        m_db = std::make_unique<LookupTestDb>(m_backend);
        QVERIFY2(m_db->ok(), qPrintable(m_db->error()));
        writeFixtureSettings();
    }
    // Runs for Schema as well, so a database built anew gets its rows here too. The settings are
    // not written here but when a database is made; tests of other settings write the values they
    // need.
    if (m_changed != Nothing) QVERIFY(resetFixtureRows());
    m_changed = Nothing;
    // Operator 184 is staff member 4, Bea, on terminal 1. Tests that change these globals rely on
    // this call to set them back before the next row.
    setOperator(1, "184");
    intOfficePage = 0;
    // A fresh recorder starts with no boxes, so one shown in an earlier row cannot raise the
    // count.
    m_boxes = std::make_unique<MsgBoxAnswerer>();
}

void tst_lookups::cleanup() {
    m_boxes.reset();
}

// main() runs a second object in the same process, so the globals are emptied rather than left at
// the last operator and page.
void tst_lookups::cleanupTestCase() {
    m_db.reset();
    intKassenID = 0;
    strKellnerID.clear();
    intOfficePage = 0;
}

// Other results rest on these numbers: TischMenge 8 makes tischeEntries() run over tables 1 to 8,
// and DefaultKundenNr 10001 makes newKundenNummer() give 10002 when there are no customers.
void tst_lookups::writeFixtureSettings() {
    setSetting("GLOBAL", "TischMenge", "8");
    setSetting("GLOBAL", "DefaultKundenNr", "10001");
}

void tst_lookups::setOperator(int kasse, const QString& kellner) {
    intKassenID = kasse;
    strKellnerID = kellner;
}

// Returns an empty text when the list matches, else the found values of just those parts that
// differ. Order counts for texts and data, and selected is a position in the list, not an id.
QString tst_lookups::compareList(const DropDownList& list, const TextList& texts, const DataList& data,
                                 int selected) {
    TextList gotTexts;
    DataList gotData;
    for (const DropDownEntry& e : list.entries) {
        gotTexts << e.text;
        gotData << e.data;
    }
    QString diff;
    if (gotTexts != texts) diff += QStringLiteral("texts %1 ").arg(gotTexts.join('|'));
    if (gotData != data) {
        QStringList d;
        for (int v : gotData)
            d << QString::number(v);
        diff += QStringLiteral("data %1 ").arg(d.join(','));
    }
    if (list.selected != selected) diff += QStringLiteral("selected %1").arg(list.selected);
    return diff;
}

// --- staff and rights -----------------------------------------------------------

void tst_lookups::stripKassenPrefix_data() {
    // The prefix is the terminal number followed by 8: "18" for terminal 1, "128" for terminal 12.
    // So 1812 becomes 12 and 12815 becomes 15. An id that does not begin with the prefix of the
    // current terminal comes back whole.
    QTest::addColumn<int>("kasse");
    QTest::addColumn<qint64>("operatorId");
    QTest::addColumn<QString>("expected");
    QTest::newRow("own terminal") << 1 << qint64(1812) << "12";
    QTest::newRow("pseudo operator") << 1 << qint64(181) << "1";
    QTest::newRow("terminal 12") << 12 << qint64(12815) << "15";
    QTest::newRow("other terminal stays whole") << 2 << qint64(1812) << "1812";
    // The prefix "18" occurs further in: not an operator of terminal 1.
    QTest::newRow("prefix inside other id") << 1 << qint64(2818) << "2818";
    QTest::newRow("bare staff id") << 1 << qint64(7) << "7";
}

void tst_lookups::stripKassenPrefix() {
    QFETCH(int, kasse);
    QFETCH(qint64, operatorId);
    QFETCH(QString, expected);
    intKassenID = kasse;
    QCOMPARE(::stripKassenPrefix(operatorId), expected);
}

// Operators 181, 184 and 187 are the staff ids 1, 4 and 7 behind the prefix 18 of terminal 1.
void tst_lookups::getUserRight_data() {
    QTest::addColumn<int>("kasse");
    QTest::addColumn<qint64>("operatorId");
    QTest::addColumn<int>("right");
    QTest::addColumn<int>("expected");
    QTest::newRow("chef bill storno") << 1 << qint64(181) << 1 << 1;
    QTest::newRow("bea bill storno") << 1 << qint64(184) << 1 << 1;
    QTest::newRow("bea closing denied") << 1 << qint64(184) << 2 << 0;
    QTest::newRow("bea 9") << 1 << qint64(184) << 9 << 1;
    // From 10 on, the right number and the column number part ways: 10 reads tischFree, 11
    // UserSetting10 and 12 UserSetting11. Bea has 0, 0, 1 for the three and Carl 1, 1, 0, so
    // taking column 11 for right 11 would fail for both.
    QTest::newRow("10 is tischFree (bea 0)") << 1 << qint64(184) << 10 << 0;
    QTest::newRow("10 is tischFree (carl 1)") << 1 << qint64(187) << 10 << 1;
    QTest::newRow("11 is UserSetting10 (carl 1)") << 1 << qint64(187) << 11 << 1;
    QTest::newRow("11 is UserSetting10 (bea 0)") << 1 << qint64(184) << 11 << 0;
    QTest::newRow("12 is UserSetting11 (bea 1)") << 1 << qint64(184) << 12 << 1;
    QTest::newRow("12 is UserSetting11 (carl 0)") << 1 << qint64(187) << 12 << 0;
    // Numbers outside 1 to 12 give 0, even for an operator who has right 1.
    QTest::newRow("right 0") << 1 << qint64(181) << 0 << 0;
    QTest::newRow("right 13") << 1 << qint64(181) << 13 << 0;
    // Same id and right as in the first row, but terminal 2 has the prefix 28, so 181 is none of
    // its operators.
    QTest::newRow("operator of another terminal") << 2 << qint64(181) << 1 << 0;
    QTest::newRow("unknown staff") << 1 << qint64(1899) << 1 << 0;
    // An inactive person's rights are still read here, while the "inactive staff" row of
    // checkRightByPassword_data() is refused.
    QTest::newRow("inactive staff still read") << 1 << qint64(185) << 1 << 1;
}

void tst_lookups::getUserRight() {
    QFETCH(int, kasse);
    QFETCH(qint64, operatorId);
    QFETCH(int, right);
    QFETCH(int, expected);
    intKassenID = kasse;
    QCOMPARE(::getUserRight(operatorId, right), expected);
}

// allowedBy serves both functions under test: the yes-or-no answer must be true exactly when the
// staff id is not 0.
void tst_lookups::checkRightByPassword_data() {
    QTest::addColumn<QString>("password");
    QTest::addColumn<int>("right");
    QTest::addColumn<int>("allowedBy"); // staff id, 0 = refused
    QTest::newRow("admin right 1") << "admin" << 1 << 1;
    QTest::newRow("admin right 11") << "admin" << 11 << 1;
    QTest::newRow("case ignored") << "ADMIN" << 2 << 1;
    // Here 10 means UserSetting10 and 11 UserSetting11, one less than in getUserRight(). Carl has
    // the first and not the second, so 10 gives his id 7 and 11 gives 0. Right numbers must not be
    // passed from one function to the other unchanged.
    QTest::newRow("10 is UserSetting10 (carl)") << "carl" << 10 << 7;
    QTest::newRow("11 is UserSetting11 (carl none)") << "carl" << 11 << 0;
    // The 0 means that the check ends with Bea, who lacks right 2, instead of going on to another
    // person.
    QTest::newRow("bea decides over dora") << "bea" << 2 << 0;
    QTest::newRow("bea right 1") << "bea" << 1 << 4;
    QTest::newRow("inactive staff") << "otto" << 1 << 0;
    QTest::newRow("wrong password") << "falsch" << 1 << 0;
    QTest::newRow("empty password") << "" << 1 << 0;
    // The numbers end at 11 here, so 12 is refused even for a password that passes for 1, 2 and
    // 11.
    QTest::newRow("right 12") << "admin" << 12 << 0;
    QTest::newRow("right 0") << "admin" << 0 << 0;
}

void tst_lookups::checkRightByPassword() {
    QFETCH(QString, password);
    QFETCH(int, right);
    QFETCH(int, allowedBy);
    QCOMPARE(::checkRightByPassword(password, right), allowedBy != 0);
    QCOMPARE(staffIdWithPasswordRight(password, right), allowedBy);
}

// kind 1 gives the login, 0 and 2 the full name. operatorFlag 1 says that the id may carry a
// terminal prefix, which is then removed: 1812 becomes staff 12, while a bare 4 stays 4.
void tst_lookups::staffNames_data() {
    QTest::addColumn<QString>("what");
    QTest::addColumn<qint64>("id");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("operatorFlag");
    QTest::addColumn<QString>("expected");
    QTest::newRow("login by staff id") << "name" << qint64(4) << 1 << 0 << "Bea";
    QTest::newRow("full name by staff id") << "name" << qint64(4) << 0 << 0 << "Bea Berger";
    QTest::newRow("full name by operator id") << "name" << qint64(1812) << 2 << 1 << "Zacharias Zwölf";
    QTest::newRow("operator flag on a staff id") << "name" << qint64(4) << 1 << 1 << "Bea";
    QTest::newRow("unknown") << "name" << qint64(99) << 1 << 0 << "";
    QTest::newRow("other terminal") << "name" << qint64(2812) << 1 << 1 << "";
    QTest::newRow("login") << "login" << qint64(187) << 0 << 0 << "Carl";
    QTest::newRow("login unknown") << "login" << qint64(1899) << 0 << 0 << "";
    QTest::newRow("colour") << "color" << qint64(187) << 0 << 0 << "65280";
    QTest::newRow("colour zero") << "color" << qint64(189) << 0 << 0 << "0";
    // A stored 0 comes back as "0" and a NULL as an empty text, so the two can be told apart.
    QTest::newRow("colour NULL") << "color" << qint64(184) << 0 << 0 << "";
    QTest::newRow("colour unknown") << "color" << qint64(1899) << 0 << 0 << "";
}

void tst_lookups::staffNames() {
    QFETCH(QString, what);
    QFETCH(qint64, id);
    QFETCH(int, kind);
    QFETCH(int, operatorFlag);
    QFETCH(QString, expected);
    // Whatever is neither "name" nor "login" ends in getTischColor(), so a new word in the table
    // needs its own branch before that.
    const QString got = what == "name"    ? getPersonalName(id, kind, operatorFlag)
                        : what == "login" ? getPersonalLogin(id)
                                          : getTischColor(id);
    QCOMPARE(got, expected);
}

// The texts start with "Alle", followed by the active staff in numeric order of their ids, so 9
// comes before 12. selected is a position: id 4 stands at position 2.
void tst_lookups::fillComboPersonal_data() {
    QTest::addColumn<int>("selectedId");
    QTest::addColumn<int>("kind");
    QTest::addColumn<TextList>("texts");
    QTest::addColumn<int>("selected");
    const DataList data{1, 4, 7, 9, 12, 0};
    QTest::newRow("ids, select 4") << 4 << 0 << TextList{"Alle", "1", "4", "7", "9", "12"} << 2;
    QTest::newRow("id and name") << 7 << 1 << TextList{"Alle",
                                                       "1 - Anna Admin",
                                                       "4 - Bea Berger",
                                                       "7 - Carl Clever",
                                                       "9 - Dora Doppel",
                                                       "12 - Zacharias Zwölf"}
                                 << 3;
    QTest::newRow("names, nobody selected")
        << 0 << 2
        << TextList{"Alle", "Anna Admin", "Bea Berger", "Carl Clever", "Dora Doppel", "Zacharias Zwölf"} << 0;
    // Id 5 has no entry, so the selection falls back to position 0, "Alle".
    QTest::newRow("inactive person not listed") << 5 << 0 << TextList{"Alle", "1", "4", "7", "9", "12"} << 0;
}

void tst_lookups::fillComboPersonal() {
    QFETCH(int, selectedId);
    QFETCH(int, kind);
    QFETCH(TextList, texts);
    QFETCH(int, selected);
    QComboBox combo;
    // The old entry makes the count check fail if the filler adds to the list instead of replacing
    // it.
    combo.addItem("old entry");
    ::fillComboPersonal(combo, selectedId, kind, "Alle");
    QCOMPARE(combo.count(), int(texts.size()));
    // The ids lie one position before their texts: Carl's text is at position 3 and his id 7 at
    // position 2. The last position has no person after it and holds 0.
    const DataList data{1, 4, 7, 9, 12, 0};
    for (int i = 0; i < combo.count(); ++i) {
        QCOMPARE(combo.itemText(i), texts.at(i));
        QCOMPARE(combo.itemData(i).toInt(), data.at(i));
    }
    QCOMPARE(combo.currentIndex(), selected);
    // The callers read the selected person at position - 1.
    if (selected > 0) QCOMPARE(combo.itemData(combo.currentIndex() - 1).toInt(), selectedId);
}

// --- free numbers -------------------------------------------------------------------

void tst_lookups::freeNumbers_data() {
    QTest::addColumn<QString>("call");
    QTest::addColumn<qint64>("expected");
    // A number is the prefix with a running number written behind it. Orders 121 and 122 exist, so
    // prefix 12 gives 123.
    QTest::newRow("counter terminal 1") << "bonnr 12" << qint64(123);
    QTest::newRow("takeaway terminal 1 (131 opened)") << "bonnr 13" << qint64(132);
    QTest::newRow("counter terminal 2") << "bonnr 22" << qint64(222);
    QTest::newRow("prefix no number") << "bonnr x" << qint64(0);
    // Aliases are counted per mode: 1 for table orders, 2 for the counter, 3 for takeaway. Alias 1
    // can therefore be in use at the counter and for takeaway at once, as the rows below show.
    QTest::newRow("alias counter") << "alias 2" << qint64(4);
    QTest::newRow("alias table") << "alias 1" << qint64(4);
    QTest::newRow("alias takeaway") << "alias 3" << qint64(2);
    QTest::newRow("alias unused mode") << "alias 9" << qint64(1);
    QTest::newRow("121 used") << "used 121" << qint64(1);
    QTest::newRow("123 free") << "used 123" << qint64(0);
    // Reservations are rows with BonNr 0, so 0 counts as used.
    QTest::newRow("reservation 0 is used") << "used 0" << qint64(1);
    QTest::newRow("no number") << "used abc" << qint64(0);
    QTest::newRow("alias 1 counter used") << "aliasused 1 2" << qint64(1);
    QTest::newRow("alias 1 takeaway used") << "aliasused 1 3" << qint64(1);
    QTest::newRow("alias 2 takeaway free") << "aliasused 2 3" << qint64(0);
}

void tst_lookups::freeNumbers() {
    QFETCH(QString, call);
    QFETCH(qint64, expected);
    const QStringList p = call.split(' ');
    // No row expects -99, so a call word that matches no branch fails instead of passing by
    // accident.
    qint64 got = -99;
    if (p[0] == "bonnr") got = getFreeBonNr(p[1]);
    if (p[0] == "alias") got = getFreeTischAlias(p[1].toInt());
    if (p[0] == "used") got = isBonNrUsed(p[1]) ? 1 : 0;
    if (p[0] == "aliasused") got = isTischAliasUsed(p[1].toInt(), p[2].toInt()) ? 1 : 0;
    QCOMPARE(got, expected);
}

// tableBonNr is 0 where the number is to be drawn with the prefix. A table order has no prefix and
// brings its own number, 7, which must come back unchanged; its alias is still drawn.
void tst_lookups::drawAndInsertTisch_data() {
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<int>("mode");
    QTest::addColumn<qint64>("tableBonNr");
    QTest::addColumn<qint64>("firstBonNr");
    QTest::addColumn<int>("firstAlias");
    QTest::newRow("counter") << "12" << 2 << qint64(0) << qint64(123) << 4;
    QTest::newRow("takeaway") << "13" << 3 << qint64(0) << qint64(132) << 2;
    QTest::newRow("table order") << "" << 1 << qint64(7) << qint64(7) << 4;
}

void tst_lookups::drawAndInsertTisch() {
    m_changed = Rows;
    QFETCH(QString, prefix);
    QFETCH(int, mode);
    QFETCH(qint64, tableBonNr);
    QFETCH(qint64, firstBonNr);
    QFETCH(int, firstAlias);
    NewTischRow row;
    // Both fields start with the same number, and after a draw both must hold the drawn one: the
    // query below looks for firstBonNr in BonNr and in TischNr.
    row.tischNr = tableBonNr;
    row.bonNr = tableBonNr;
    row.personalId = 184;
    row.settMode = mode;
    row.kassenId = 1;
    const OpenedTisch first = ::drawAndInsertTisch(row, prefix);
    QVERIFY2(first.ok, qPrintable(first.message));
    QCOMPARE(first.bonNr, firstBonNr);
    QCOMPARE(first.alias, firstAlias);
    QVERIFY(isBonNrUsed(QString::number(firstBonNr)));
    QCOMPARE(getTischAlias(firstBonNr), firstAlias);
    QCOMPARE(getTischSettMode(firstBonNr), mode);
    // The row is an order that has no line yet, of this terminal and operator.
    QCOMPARE(
        lookupsql::scalar("SELECT COUNT(*) FROM tbl_tische WHERE BonNr = ? AND TischNr = ? AND aktive = 0 "
                          "AND KassenID = 1 AND PersonalID = 184 AND EbeneID = 0",
                          {firstBonNr, firstBonNr})
            .toInt(),
        1);
    // A table order has no range to draw from, so the second draw is left to the prefix rows: at
    // the counter 123 with alias 4 is followed by 124 with alias 5.
    if (prefix.isEmpty()) return;
    // The next draw takes the next number and alias.
    const OpenedTisch second = ::drawAndInsertTisch(row, prefix);
    QVERIFY(second.ok);
    QCOMPARE(second.bonNr, firstBonNr + 1);
    QCOMPARE(second.alias, firstAlias + 1);
}

// The running number is written behind the prefix, not added to it, so 1 to 1000 behind 12 run
// from 121 to 121000. With the 1000th taken the range is full.
void tst_lookups::fullNumberRange() {
    m_changed = Rows;
    // Every counter number 121 .. 121000 of terminal 1 and every counter alias taken.
    QVERIFY(runStatement("DELETE FROM tbl_tische WHERE settMode = 2"));
    // One transaction holds the 1000 inserts, so they are not committed one by one.
    QVERIFY(runStatement("BEGIN"));
    for (int n = 1; n <= 1000; ++n)
        QVERIFY(insertRow("tbl_tische", {{"BonNr", QString("12%1").arg(n).toInt()},
                                         {"TischNr", QString("12%1").arg(n).toInt()},
                                         {"settMode", 2},
                                         {"TischAlias", n},
                                         {"KassenID", 1},
                                         {"aktive", 1}}));
    QVERIFY(runStatement("COMMIT"));
    QCOMPARE(getFreeBonNr("12"), qint64(0));
    QCOMPARE(getFreeTischAlias(2), 0);
    QCOMPARE(getFreeBonNr("13"), qint64(132)); // takeaway numbers are another range
    const int rowsBefore = lookupsql::scalar("SELECT COUNT(*) FROM tbl_tische").toInt();
    NewTischRow row;
    row.settMode = 2;
    row.kassenId = 1;
    row.personalId = 184;
    const OpenedTisch drawn = ::drawAndInsertTisch(row, "12");
    // A refused draw reports through ok and message, gives number 0 and leaves the row count as it
    // was.
    QVERIFY(!drawn.ok);
    QCOMPARE(drawn.bonNr, qint64(0));
    QVERIFY(drawn.message.contains("1000"));
    QCOMPARE(lookupsql::scalar("SELECT COUNT(*) FROM tbl_tische").toInt(), rowsBefore);
    // A table order still opens; its alias is 0 when all aliases of its mode are taken.
    row.bonNr = row.tischNr = 8;
    // settMode is still 2, the mode whose aliases are used up, so the alias is 0. The number 8 is
    // given and not drawn, so the full range does not stop the insert.
    const OpenedTisch table = ::drawAndInsertTisch(row);
    QVERIFY(table.ok);
    QCOMPARE(table.alias, 0);
}

void tst_lookups::drawWaitsForOtherTerminal() {
    m_changed = Rows;
    // Another terminal draws counter number 123 and holds its transaction a
    // moment before it commits.  This terminal's draw must wait for it and
    // take the next number, never the same one.
    std::promise<void> drawing;
    // The promise lives in this function and outlasts the helper thread. If the helper returned
    // without fulfilling it, the wait below would not end.
    std::future<void> drawingStarted = drawing.get_future();
    std::string otherError;
    // The thread works on locals through references and hands back its error as a text, which the
    // test's own thread checks after the join.
    std::thread other([&]() { otherError = m_db->drawOnOtherTerminal(drawing); });
    // Without this wait this terminal could draw first and get 123 itself, and the blocking would
    // not be tested.
    drawingStarted.wait();
    NewTischRow row;
    row.settMode = 2;
    row.kassenId = 1;
    const OpenedTisch drawn = ::drawAndInsertTisch(row, "12");
    // The join comes before the first check. A failing check returns from the function, and
    // destroying a thread that is still joinable ends the program. After the join otherError can
    // also be read without a race.
    other.join();
    QVERIFY2(otherError.empty(), otherError.c_str());
    QVERIFY2(drawn.ok, qPrintable(drawn.message));
    // The other terminal has 123 and the alias 4 that was free next, so this one gets 124 and 5.
    QCOMPARE(drawn.bonNr, qint64(124));
    QCOMPARE(drawn.alias, 5);
    QCOMPARE(lookupsql::scalar("SELECT COUNT(*) FROM tbl_tische WHERE BonNr = 123").toInt(), 1);
}

// --- open orders, lines, names ---------------------------------------------------------

void tst_lookups::openOrders_data() {
    // One double column serves results of several types. isTischBelegt() answers yes with -1,
    // while the bool of isTischHeldByOther() is turned into 1 by the test.
    QTest::addColumn<QString>("call");
    QTest::addColumn<double>("expected");
    // The 4 fits orders 3, 101, 121 and 122. Order 131 of the same terminal has not been booked
    // and does not count, nor do reservations.
    QTest::newRow("count terminal 1") << "count 1" << 4.0;
    QTest::newRow("count terminal 2") << "count 2" << 2.0;
    QTest::newRow("count terminal 3") << "count 3" << 0.0;
    QTest::newRow("table 3 occupied") << "belegt 3 0" << -1.0;
    QTest::newRow("reservation only") << "belegt 5 0" << 0.0;
    // Table and level are asked together: 101 is occupied on level 10 and free on level 0.
    QTest::newRow("level table") << "belegt 101 10" << -1.0;
    QTest::newRow("level table other level") << "belegt 101 0" << 0.0;
    // The operator is 184 on terminal 1. Table 3 belongs to operator 181 and table 4 to terminal
    // 2, so both are held; an own order or own reservation is not.
    QTest::newRow("held by 181") << "held 3" << 1.0;
    QTest::newRow("held by other terminal") << "held 4" << 1.0;
    QTest::newRow("own order") << "held 121" << 0.0;
    QTest::newRow("own reservation") << "held 5" << 0.0;
    QTest::newRow("free table") << "held 7" << 0.0;
    QTest::newRow("alias") << "alias 122" << 2.0;
    QTest::newRow("alias unknown") << "alias 999" << 0.0;
    QTest::newRow("mode") << "mode 131" << 3.0;
    QTest::newRow("mode unknown") << "mode 999" << 0.0;
    QTest::newRow("discount") << "rabatt 3" << 10.0;
    QTest::newRow("discount NULL") << "rabatt 121" << 0.0;
    // The discount of 10 percent is already taken off: 11.00 less 1.10 gives 9.9.
    QTest::newRow("sum with discount") << "summe 3" << 9.9;
    QTest::newRow("sum") << "summe 121" << 2.5;
    QTest::newRow("sum without lines") << "summe 999" << 0.0;
}

void tst_lookups::openOrders() {
    QFETCH(QString, call);
    QFETCH(double, expected);
    const QStringList p = call.split(' ');
    const qint64 a = p.value(1).toLongLong();
    double got = -99;
    if (p[0] == "count") {
        // countOpenTables() has no argument and reads the terminal from the global, which init()
        // sets back to 1 for the next row.
        intKassenID = int(a);
        got = countOpenTables();
    }
    if (p[0] == "belegt") got = isTischBelegt(a, p[2].toInt());
    if (p[0] == "held") got = isTischHeldByOther(a) ? 1 : 0;
    if (p[0] == "alias") got = getTischAlias(a);
    if (p[0] == "mode") got = getTischSettMode(a);
    if (p[0] == "rabatt") got = getTischKundenRabatt(a);
    if (p[0] == "summe") got = getBonSumme(a);
    QCOMPARE(got, expected);
    QVERIFY(errors().isEmpty());
}

void tst_lookups::getReservText_data() {
    QTest::addColumn<qint64>("table");
    QTest::addColumn<QString>("now");
    QTest::addColumn<QString>("expected");
    // At 19:00 the reservation that began at 18:00 is still shown. At 21:00 it is gone and the
    // coming one moves up to number 1. Entries are joined by a line break, with none after the
    // last.
    QTest::newRow("running and coming") << qint64(5) << "2024-05-10 19:00"
                                        << " 1. Datum: 10.05.2024 18:00\r\n     für Müller\r\n"
                                           " 2. Datum: 11.05.2024 12:00\r\n     für Schmidt";
    QTest::newRow("only the coming one") << qint64(5) << "2024-05-10 21:00"
                                         << " 1. Datum: 11.05.2024 12:00\r\n     für Schmidt";
    QTest::newRow("passed") << qint64(6) << "2024-05-10 19:00"
                            << "";
    QTest::newRow("open order, no reservation") << qint64(3) << "2024-05-10 19:00"
                                                << "";
}

void tst_lookups::getReservText() {
    QFETCH(qint64, table);
    QFETCH(QString, now);
    QFETCH(QString, expected);
    // The moment is an argument, so the result does not depend on the clock of the machine.
    QCOMPARE(::getReservText(table, at(now)), expected);
}

void tst_lookups::orderLines_data() {
    QTest::addColumn<QString>("call");
    QTest::addColumn<QString>("expected");
    QTest::newRow("order has lines") << "has 3"
                                     << "-1";
    QTest::newRow("order without lines") << "has 122"
                                         << "0";
    QTest::newRow("max id") << "maxid"
                            << "5";
    QTest::newRow("quantity") << "menge 1 3"
                              << "2";
    QTest::newRow("quantity other order") << "menge 1 121"
                                          << "0";
    QTest::newRow("quantity no id") << "menge x 3"
                                    << "0";
    QTest::newRow("terminal id") << "terminal 1"
                                 << "1";
    // The line exists and has no terminal stored, which gives "0". A line that does not exist is
    // another case: lineErrorsAreShown() expects an empty text and a message box for it.
    QTest::newRow("terminal id NULL") << "terminal 2"
                                      << "0";
    QTest::newRow("audit text") << "text 1"
                                << "Cola | PLU: 100 | Preis: 3,5";
    QTest::newRow("audit text unknown") << "text 99"
                                        << "";
    QTest::newRow("positive") << "positive 3 1"
                              << "-1";
    QTest::newRow("negative quantity") << "positive 221 5"
                                       << "0";
    QTest::newRow("no such line") << "positive 3 99"
                                  << "0";
}

void tst_lookups::orderLines() {
    QFETCH(QString, call);
    QFETCH(QString, expected);
    const QStringList p = call.split(' ');
    QString got = "?";
    if (p[0] == "has") got = QString::number(hasTempLines(p[1].toLongLong()));
    if (p[0] == "maxid") got = getMaxTempID();
    if (p[0] == "menge") got = QString::number(getLineMenge(p[1], p[2].toLongLong()));
    if (p[0] == "terminal") got = getLineTerminalID(p[1]);
    if (p[0] == "text") got = getLineText(p[1]);
    if (p[0] == "positive")
        got = QString::number(
            hasPositiveValue("tpBonID = ? AND ID = ?", {p[1].toLongLong(), p[2].toLongLong()}));
    QCOMPARE(got, expected);
    // Missing lines and orders are normal answers here and must not bring up a message box.
    QVERIFY(errors().isEmpty());
}

void tst_lookups::lineErrorsAreShown() {
    QCOMPARE(getLineTerminalID(""), QString());
    QVERIFY(errors().isEmpty()); // an empty id asks nothing
    QCOMPARE(getLineTerminalID("99"), QString());
    // A failed lookup shows one box, and the count runs on through the test: 1 after the unknown
    // line, 2 after the unknown article.
    QCOMPARE(errors().size(), 1);
    QCOMPARE(getArtikelPreis("99"), 0.0);
    QCOMPARE(errors().size(), 2);
}

void tst_lookups::cleanupTische() {
    m_changed = Rows;
    deleteTempLinesWithoutBon();
    QCOMPARE(lookupsql::scalar("SELECT COUNT(*) FROM tbl_temp WHERE tpBonID = 0").toInt(), 0);
    QCOMPARE(getMaxTempID(), QString("5"));

    // An order of this terminal still flagged as never booked, but with a line.
    QVERIFY(insertRow("tbl_tische",
                      {{"BonNr", 8}, {"TischNr", 8}, {"settMode", 1}, {"KassenID", 1}, {"aktive", 0}}));
    // This line is what keeps order 8: aktive 0 makes it look never booked, and tpBonID 8 ties the
    // line to it.
    QVERIFY(insertRow("tbl_temp", {{"ID", 900}, {"tpBonID", 8}, {"tpPLU", "0101"}, {"tpProdVol", 1}}));

    ::cleanupTische(fixtureNow());
    // An entry reads terminal/BonNr/TischNr/ReservName, so "1/0/5/Schmidt" is a reservation of
    // terminal 1 for table 5 without an order number.
    QStringList left;
    lookupsql::Run run(
        "SELECT KassenID, BonNr, TischNr, ReservName FROM tbl_tische ORDER BY KassenID, BonNr, ID");
    while (run.next())
        left << QStringLiteral("%1/%2/%3/%4")
                    .arg(run.value(0).toInt())
                    .arg(run.value(1).toInt())
                    .arg(run.value(2).toInt())
                    .arg(run.value(3).toString());
    // Gone: the order 131 that never got a line, the started reservation
    // "Müller" and the passed one of this terminal.  The other terminal's
    // rows and an order with lines are never touched.
    QCOMPARE(left, QStringList({"1/0/5/Schmidt", "1/3/3/", "1/8/8/", "1/101/101/", "1/121/121/", "1/122/122/",
                                "2/0/6/Andere Kasse", "2/4/4/", "2/221/221/"}));
}

void tst_lookups::names_data() {
    QTest::addColumn<QString>("call");
    QTest::addColumn<QString>("expected");
    QTest::newRow("table name") << "tisch 1"
                                << "Fenster";
    // A table whose name is NULL and a table without a row both fall back to the number as text.
    // getTischNameOrEmpty() gives an empty text for the missing row instead.
    QTest::newRow("table name NULL") << "tisch 2"
                                     << "2";
    QTest::newRow("table without row") << "tisch 7"
                                       << "7";
    QTest::newRow("name or empty") << "tischOrEmpty 5"
                                   << "Terrasse";
    QTest::newRow("name or empty, no row") << "tischOrEmpty 7"
                                           << "";
    // Table 2 has a row without a name, so it exists although its name lookup shows just the
    // number.
    QTest::newRow("exists") << "exists 2"
                            << "1";
    QTest::newRow("exists not") << "exists 7"
                                << "0";
    QTest::newRow("level table") << "ebeneTisch 101"
                                 << "S1";
    QTest::newRow("level table unnamed") << "ebeneTisch 102"
                                         << "102";
    QTest::newRow("level table unknown") << "ebeneTisch 999"
                                         << "999";
    QTest::newRow("level") << "ebene 10"
                           << "Saal";
    // Levels have no fallback to the number, unlike the tables on them: an unknown level gives an
    // empty text.
    QTest::newRow("level unknown") << "ebene 99"
                                   << "";
}

void tst_lookups::names() {
    QFETCH(QString, call);
    QFETCH(QString, expected);
    const QStringList p = call.split(' ');
    const qint64 a = p[1].toLongLong();
    QString got = "?";
    if (p[0] == "tisch") got = getTischName(a);
    if (p[0] == "tischOrEmpty") got = getTischNameOrEmpty(a);
    if (p[0] == "exists") got = existsTischNr(a) ? "1" : "0";
    if (p[0] == "ebeneTisch") got = getEbeneTischName(a);
    if (p[0] == "ebene") got = getEbeneName(a);
    QCOMPARE(got, expected);
}

void tst_lookups::levelAndTableLists_data() {
    QTest::addColumn<QString>("call");
    QTest::addColumn<TextList>("texts");
    QTest::addColumn<DataList>("data");
    QTest::addColumn<int>("selected");
    // The levels come sorted by name, so Bar (11) stands before Saal (10). The prompt in front has
    // data 0.
    QTest::newRow("levels") << "ebene" << TextList{"Ebene auswählen", "Bar", "Saal"} << DataList{0, 11, 10}
                            << 0;
    // An unnamed table is left out of this list, although getEbeneTischName() answers with the
    // number for one.
    QTest::newRow("tables of a level, unnamed skipped")
        << "details 10" << TextList{"Tisch auswählen", "S1"} << DataList{0, 101} << 0;
    QTest::newRow("tables of an unknown level")
        << "details 99" << TextList{"Tisch auswählen"} << DataList{0} << 0;
    // Tables 3 (operator 181), 4 (terminal 2) and 6 (reservation of terminal 2) are held by others.
    const TextList tables{" -- bitte auswählen -- ", "Fenster", "Tisch 2", "Terrasse", "Tisch 7", "Tisch 8"};
    // TischMenge gives tables 1 to 8; without the held tables 3, 4 and 6 five remain behind the
    // prompt. Those without a name appear as "Tisch" and number.
    QTest::newRow("numbered tables") << "tische 0" << tables << DataList{0, 1, 2, 5, 7, 8} << 0;
    // The selection is a position: with 3 and 4 left out, table 5 stands at position 3.
    QTest::newRow("numbered tables, preselect 5") << "tische 5" << tables << DataList{0, 1, 2, 5, 7, 8} << 3;
    QTest::newRow("preselect a held table") << "tische 3" << tables << DataList{0, 1, 2, 5, 7, 8} << 0;
}

void tst_lookups::levelAndTableLists() {
    QFETCH(QString, call);
    QFETCH(TextList, texts);
    QFETCH(DataList, data);
    QFETCH(int, selected);
    const QStringList p = call.split(' ');
    DropDownList list;
    if (p[0] == "ebene") list = ebeneEntries();
    if (p[0] == "details") list = ebeneDetailsEntries(p[1].toLongLong());
    if (p[0] == "tische") list = tischeEntries(p[1].toLongLong());
    const QString diff = compareList(list, texts, data, selected);
    QVERIFY2(diff.isEmpty(), qPrintable(diff));
}

// --- master data, customers, bills, closings -----------------------------------------------

void tst_lookups::articles_data() {
    QTest::addColumn<QString>("call");
    QTest::addColumn<QString>("expected");
    QTest::newRow("exists") << "exists 1"
                            << "-1";
    QTest::newRow("exists by public id") << "exists 77"
                                         << "-1";
    // The number asked for is the public id, so a table key such as 4 finds nothing.
    QTest::newRow("key is no public id") << "exists 4"
                                         << "0";
    QTest::newRow("exists no number") << "exists abc"
                                      << "0";
    QTest::newRow("price") << "preis 2"
                           << "4";
    QTest::newRow("price imported") << "preis 77"
                                    << "1234.5";
    QTest::newRow("hh price") << "hh 100 1"
                              << "2,50";
    // NULL gives a plain "0", as an unknown article does, while a stored zero gives "0,00". The
    // text thus tells a price of zero from no price.
    QTest::newRow("hh price NULL") << "hh 101 1"
                                   << "0";
    QTest::newRow("hh price zero") << "hh 200 1"
                                   << "0,00";
    QTest::newRow("hh price grouped") << "hh 300 1"
                                      << "1.234,50";
    QTest::newRow("hh unknown PLU") << "hh 999 1"
                                    << "0";
    QTest::newRow("hh mode 2") << "hh 100 2"
                               << "";
    // The second number is the day of the week, 5 for Friday and 4 for Thursday. A 0 as day or as
    // category means none and gives no happy hour.
    QTest::newRow("happy hour friday") << "happy 1 5"
                                       << "-1";
    QTest::newRow("happy hour thursday") << "happy 1 4"
                                         << "0";
    QTest::newRow("happy hour no category") << "happy 0 5"
                                            << "0";
    QTest::newRow("happy hour no day") << "happy 1 0"
                                       << "0";
    QTest::newRow("articles in category") << "count 4"
                                          << "2";
    QTest::newRow("articles in empty category") << "count 2"
                                                << "0";
    QTest::newRow("category name") << "kat 4"
                                   << "Speisen";
    QTest::newRow("category free slot") << "kat 3"
                                        << "";
    QTest::newRow("category unknown") << "kat 99"
                                      << "";
}

void tst_lookups::articles() {
    QFETCH(QString, call);
    QFETCH(QString, expected);
    const QStringList p = call.split(' ');
    QString got = "?";
    if (p[0] == "exists") got = QString::number(artikelExists(p[1]));
    // QString::number() writes a double with a point and up to six significant digits, so 1234.5
    // is expected here and not the German form that getHHPrice() returns.
    if (p[0] == "preis") got = QString::number(getArtikelPreis(p[1]));
    if (p[0] == "hh") got = getHHPrice(p[1], p[2].toInt());
    if (p[0] == "happy") got = QString::number(isHappyHour(p[1].toInt(), p[2].toInt()));
    if (p[0] == "count") got = QString::number(countArtikelInKategorie(p[1].toInt()));
    if (p[0] == "kat") got = getKategorieName(p[1].toInt());
    QCOMPARE(got, expected);
    QVERIFY(errors().isEmpty());
}

void tst_lookups::customers_data() {
    QTest::addColumn<QString>("call");
    QTest::addColumn<QString>("arg");
    QTest::addColumn<QString>("expected");
    // The highest number in use, 10003, plus 1.
    QTest::newRow("new number after 10002, 10003") << "new"
                                                   << ""
                                                   << "10004";
    QTest::newRow("number exists") << "exists"
                                   << "10002"
                                   << "-1";
    QTest::newRow("number free") << "exists"
                                 << "10004"
                                 << "0";
    QTest::newRow("count by number") << "count1"
                                     << "10002"
                                     << "1";
    // The quote belongs to the card number and must not end the text inside the SQL statement.
    QTest::newRow("count by card with quote") << "count2"
                                              << "O'Card"
                                              << "1";
    QTest::newRow("count by card, case ignored") << "count2"
                                                 << "o'card"
                                                 << "1";
    QTest::newRow("count by card none") << "count2"
                                        << "K-2"
                                        << "0";
    QTest::newRow("count other mode") << "count3"
                                      << "10002"
                                      << "0";
    // 501 is the public id and 10003 the customer number. The exists and count calls search by
    // customer number or card; the other lookups with an argument take the public id.
    QTest::newRow("number by public id") << "nummer"
                                         << "501"
                                         << "10003";
    QTest::newRow("number unknown") << "nummer"
                                    << "999"
                                    << "";
    QTest::newRow("address with company and postcode")
        << "adresse"
        << "500"
        << "Kunden-Nr.: 10002\r\nMuster AG\r\nHauptstr. 1\r\n8000 Zürich";
    // A missing part leaves no gap: without a postcode the last line is the town alone, with no
    // blank before it.
    QTest::newRow("address without postcode") << "adresse"
                                              << "501"
                                              << "Kunden-Nr.: 10003\r\nO'Brien\r\nBern";
    QTest::newRow("address 0") << "adresse"
                               << "0"
                               << "";
    QTest::newRow("address unknown") << "adresse"
                                     << "999"
                                     << "";
    QTest::newRow("bills") << "bons"
                           << "500"
                           << "2";
    QTest::newRow("turnover") << "umsatz"
                              << "500"
                              << "50.5";
    QTest::newRow("turnover none") << "umsatz"
                                   << "999"
                                   << "0";
    QTest::newRow("last date") << "last"
                               << "500"
                               << "03.05.2024";
    QTest::newRow("last date none") << "last"
                                    << "999"
                                    << "";
}

void tst_lookups::customers() {
    QFETCH(QString, call);
    QFETCH(QString, arg);
    QFETCH(QString, expected);
    QString got = "?";
    if (call == "new") got = newKundenNummer();
    if (call == "exists") got = QString::number(existsKundenNummer(arg.toLongLong()));
    // The digit after "count" is the mode: 1 searches by number, 2 by card, and 3 finds nothing.
    if (call.startsWith("count")) got = QString::number(countKunden(arg, call.mid(5).toInt()));
    if (call == "nummer") got = getKundenNummer(arg.toLongLong());
    if (call == "adresse") got = getKundenAdresse(arg.toLongLong());
    if (call == "bons") got = QString::number(countKundenBons(arg.toLongLong()));
    if (call == "umsatz") got = QString::number(getKundenUmsatz(arg.toLongLong()));
    if (call == "last") got = getKundenLastDate(arg.toLongLong());
    QCOMPARE(got, expected);
}

void tst_lookups::bills_data() {
    QTest::addColumn<QString>("call");
    QTest::addColumn<QString>("arg");
    QTest::addColumn<QString>("expected");
    // Bill number 00042 occurs more than once. getBonIdByRechnungsnr() takes the highest id, 5,
    // and getBestellungId() the first, 2.
    QTest::newRow("highest id of a bill number") << "id"
                                                 << "00042"
                                                 << "5";
    // Bill numbers are compared as texts, so "42" is another bill than "00042" and has id 4.
    QTest::newRow("old number") << "id"
                                << "42"
                                << "4";
    QTest::newRow("unknown, quote") << "id"
                                    << "x'1"
                                    << "0";
    QTest::newRow("first id") << "first"
                              << "00042"
                              << "2";
    QTest::newRow("first id unknown") << "first"
                                      << "nope"
                                      << "";
    // The callers pass open-order numbers: the open order's customer comes first.
    QTest::newRow("open order discount") << "info0"
                                         << "3"
                                         << "10";
    // The digit after "info" picks the value: 0 the discount, 1 the customer; 2 gives 0.
    QTest::newRow("open order customer") << "info1"
                                         << "3"
                                         << "500";
    QTest::newRow("open order without customer") << "info0"
                                                 << "121"
                                                 << "0";
    // There is no open order 42, so the lookup goes on to the bill with that number and finds
    // customer 501 with discount 7.
    QTest::newRow("bill 42 discount") << "info0"
                                      << "42"
                                      << "7";
    QTest::newRow("bill 42 customer") << "info1"
                                      << "42"
                                      << "501";
    // No zeros are added to the number, so the bill stored as 00041 is not found.
    QTest::newRow("bill 00041 not found as 41") << "info0"
                                                << "41"
                                                << "0";
    QTest::newRow("what 2") << "info2"
                            << "3"
                            << "0";
    QTest::newRow("last bill of bea (deposit skipped)") << "last"
                                                        << "184"
                                                        << "5";
    QTest::newRow("last bill of carl") << "last"
                                       << "187"
                                       << "4";
    QTest::newRow("last bill of nobody") << "last"
                                         << "181"
                                         << "";
}

void tst_lookups::bills() {
    QFETCH(QString, call);
    QFETCH(QString, arg);
    QFETCH(QString, expected);
    QString got = "?";
    if (call == "id") got = QString::number(getBonIdByRechnungsnr(arg));
    if (call == "first") got = getBestellungId(arg);
    if (call.startsWith("info")) got = QString::number(getBonKundenInfo(arg.toInt(), call.mid(4).toInt()));
    if (call == "last") {
        // getLastBonID() has no argument and reads the operator from this global, which init()
        // sets back to 184 for the next row.
        strKellnerID = arg;
        got = getLastBonID();
    }
    QCOMPARE(got, expected);
}

// byName 1 says that key is a name, 0 that it is an id. which picks the flag: 1 drawer, 2
// question, 3 cash, and 4 gives 0. The "name" and "grund" rows pass 0 for both, as their lookups
// take neither.
void tst_lookups::paymentAndReasons_data() {
    QTest::addColumn<QString>("call");
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("byName");
    QTest::addColumn<int>("which");
    QTest::addColumn<QString>("expected");
    QTest::newRow("name") << "name"
                          << "1" << 0 << 0 << "Bar";
    QTest::newRow("name 0") << "name"
                            << "0" << 0 << 0 << "";
    QTest::newRow("name unknown") << "name"
                                  << "9" << 0 << 0 << "";
    QTest::newRow("drawer by id") << "flag"
                                  << "1" << 0 << 1 << "1";
    QTest::newRow("cash by name") << "flag"
                                  << "Bar" << 1 << 3 << "1";
    QTest::newRow("drawer by name, case ignored") << "flag"
                                                  << "bar" << 1 << 1 << "1";
    QTest::newRow("question by name") << "flag"
                                      << "EC-Karte" << 1 << 2 << "1";
    QTest::newRow("card is no cash") << "flag"
                                     << "2" << 0 << 3 << "0";
    QTest::newRow("empty key") << "flag"
                               << "" << 1 << 1 << "0";
    QTest::newRow("which 4") << "flag"
                             << "Bar" << 1 << 4 << "0";
    QTest::newRow("unknown method") << "flag"
                                    << "Scheck" << 1 << 1 << "0";
    QTest::newRow("id no number") << "flag"
                                  << "x" << 0 << 1 << "0";
    // A part of the reason is enough: "Gast" finds "Gast unzufrieden" with id 9.
    QTest::newRow("reason contains") << "grund"
                                     << "Gast" << 0 << 0 << "9";
    QTest::newRow("reason case ignored") << "grund"
                                         << "GEBUCHT" << 0 << 0 << "5";
    // The % is searched as a character. As an SQL wildcard it would match the stored reasons and
    // give an id instead of 0.
    QTest::newRow("reason wildcard is plain") << "grund"
                                              << "%" << 0 << 0 << "0";
    QTest::newRow("reason none") << "grund"
                                 << "nichts" << 0 << 0 << "0";
}

void tst_lookups::paymentAndReasons() {
    QFETCH(QString, call);
    QFETCH(QString, key);
    QFETCH(int, byName);
    QFETCH(int, which);
    QFETCH(QString, expected);
    QString got = "?";
    if (call == "name") got = getZahlungName(key.toInt());
    if (call == "flag") got = QString::number(getZahlungFlag(key, byName, which));
    if (call == "grund") got = QString::number(getStornoGrundID(key));
    QCOMPARE(got, expected);
}

void tst_lookups::closings() {
    m_changed = Rows;
    QCOMPARE(getLastZAbschlagDate(), at("2024-05-05 22:00"));
    QCOMPARE(getFirstSaleDate(), QString("02.04.2024 10:00:00"));
    QCOMPARE(getFirstSaleDateOrNow(), at("2024-04-02 10:00"));
    const QDateTime from = at("2024-05-05 00:00"), to = at("2024-05-07 00:00");
    // The third argument picks the kind of entry: kind 2 has two entries adding up to 5.60 in
    // these two days, kind 1 has one of 9.00.
    QCOMPARE(getMonitoringAnzahl(from, to, 2), 2);
    QCOMPARE(getMonitoringSumme(from, to, 2), 5.60);
    QCOMPARE(getMonitoringAnzahl(from, to, 1), 1);
    QCOMPARE(getMonitoringSumme(from, to, 1), 9.0);
    // The end of the range is not part of it.
    QCOMPARE(getMonitoringAnzahl(from, at("2024-05-06 11:00"), 2), 1);
    // This range starts where the first one ended. As the end is left out, ranges can follow each
    // other without counting an entry twice. No entries give 0 for count and sum.
    QCOMPARE(getMonitoringAnzahl(to, at("2024-05-08 00:00"), 2), 0);
    QCOMPARE(getMonitoringSumme(to, at("2024-05-08 00:00"), 2), 0.0);

    // Without closings the last closing is the first sale; without sales, now.
    QVERIFY(runStatement("DELETE FROM tbl_zabschlag"));
    QCOMPARE(getLastZAbschlagDate(), at("2024-04-02 10:00"));
    QVERIFY(runStatement("DELETE FROM tbl_vwaren"));
    QCOMPARE(getFirstSaleDate(), QString());
    // The answer is the current time, so it is held between two readings, with a second of slack
    // on both sides for a result cut to whole seconds.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    const QDateTime now = getLastZAbschlagDate();
    QVERIFY(now >= before && now <= QDateTime::currentDateTime().addSecs(1));
}

// The setting is read in German form, dot for thousands and comma for decimals: "1.234,567" is
// 1234.567 and comes out as 1234.57. A text that is no number gives 0.
void tst_lookups::getStartGeld_data() {
    QTest::addColumn<QString>("setting");
    QTest::addColumn<double>("expected");
    QTest::newRow("empty") << "" << 0.0;
    QTest::newRow("150") << "150" << 150.0;
    QTest::newRow("rounded to cents") << "12,345" << 12.35;
    QTest::newRow("grouped") << "1.234,567" << 1234.57;
    QTest::newRow("text") << "abc" << 0.0;
}

void tst_lookups::getStartGeld() {
    QFETCH(QString, setting);
    QFETCH(double, expected);
    setSetting("GLOBAL", "StartGeld", setting);
    QCOMPARE(::getStartGeld(), expected);
}

void tst_lookups::masterLists_data() {
    QTest::addColumn<QString>("call");
    QTest::addColumn<QString>("selected");
    QTest::addColumn<TextList>("texts");
    QTest::addColumn<DataList>("data");
    QTest::addColumn<int>("position");
    const TextList cats{"Alle", "Getränke", "Speisen", "Desserts"};
    // Ids 2 and 3 are missing because category slots without a name are skipped, so position and
    // id differ: Speisen is at position 2 and has id 4.
    QTest::newRow("categories, free slots skipped") << "kat"
                                                    << "Speisen" << cats << DataList{0, 1, 4, 5} << 2;
    QTest::newRow("categories, no selection") << "kat"
                                              << "" << cats << DataList{0, 1, 4, 5} << 0;
    QTest::newRow("categories, unknown name") << "kat"
                                              << "Suppen" << cats << DataList{0, 1, 4, 5} << 0;
    const TextList reasons{"Alle", "Falsch gebucht", "Gast unzufrieden"};
    // Reasons have the layout of the staff list, with the id one position before its text: "Gast
    // unzufrieden" is at position 2 and its id 9 at position 1. In the other lists here text and
    // id share a position.
    QTest::newRow("reasons, id before its entry") << "grund"
                                                  << "Gast unzufrieden" << reasons << DataList{5, 9, 0} << 2;
    QTest::newRow("reasons, no selection") << "grund"
                                           << "" << reasons << DataList{5, 9, 0} << 0;
    const TextList rates{"7,7", "2,5", "8"};
    QTest::newRow("rates, 8") << "tax"
                              << "8" << rates << DataList{1, 2, 3} << 2;
    // The rate to select may be written with a point or a comma, though the entries show a comma.
    QTest::newRow("rates, point") << "tax"
                                  << "7.7" << rates << DataList{1, 2, 3} << 0;
    QTest::newRow("rates, comma") << "tax"
                                  << "2,5" << rates << DataList{1, 2, 3} << 1;
    // This list has no leading entry like "Alle", so position 0 is a real rate: the unknown 19
    // ends up selecting 7,7.
    QTest::newRow("rates, unknown") << "tax"
                                    << "19" << rates << DataList{1, 2, 3} << 0;
    // The argument is "from|to", and an empty side sets no limit. The newest closing comes first.
    QTest::newRow("closings, all") << "zab |"
                                   << "" << TextList{"Alle", "2", "1"} << DataList{0, 2, 1} << 0;
    QTest::newRow("closings from") << "zab 01.05.2024|"
                                   << "" << TextList{"Alle", "2"} << DataList{0, 2} << 0;
    QTest::newRow("closings to") << "zab |01.05.2024"
                                 << "" << TextList{"Alle", "1"} << DataList{0, 1} << 0;
    // Both ends count here, unlike in getMonitoringAnzahl(), which leaves out the end. From and to
    // are both the moment of closing 1.
    QTest::newRow("closings, end is included") << "zab 30.04.2024 23:00:00|30.04.2024 23:00:00"
                                               << "" << TextList{"Alle", "1"} << DataList{0, 1} << 0;
    // A text that is no date gives no closings; it is not treated like an empty side.
    QTest::newRow("closings, no date") << "zab gestern|"
                                       << "" << TextList{"Alle"} << DataList{0} << 0;
    const TextList terminals{" -- auswählen -- ", "2 - Bar", "3 - Terrasse"};
    // The part before the semicolon holds the terminal numbers and the part after it the names,
    // paired by place: 2 with Bar, 3 with Terrasse.
    QTest::newRow("terminals") << "kasse 2|3;Bar|Terrasse"
                               << "3" << terminals << DataList{0, 2, 3} << 2;
    QTest::newRow("terminals, unknown") << "kasse 2|3;Bar|Terrasse"
                                        << "9" << terminals << DataList{0, 2, 3} << 0;
    QTest::newRow("terminals, none") << "kasse ;"
                                     << "" << TextList{" -- auswählen -- "} << DataList{0} << 0;
}

void tst_lookups::masterLists() {
    QFETCH(QString, call);
    QFETCH(QString, selected);
    QFETCH(TextList, texts);
    QFETCH(DataList, data);
    QFETCH(int, position);
    const QString kind = call.section(' ', 0, 0);
    // Takes the whole rest after the first blank, because dates with a time contain a blank
    // themselves.
    const QString arg = call.section(' ', 1);
    DropDownList list;
    if (kind == "kat") list = kategorieEntries(selected, "Alle");
    if (kind == "grund") list = stornoGrundEntries(selected, "Alle");
    if (kind == "tax") list = taxEntries(selected);
    if (kind == "zab") list = zAbschlagEntries(arg.section('|', 0, 0), arg.section('|', 1));
    if (kind == "kasse") {
        setSetting("GLOBAL", "NetzNummer", arg.section(';', 0, 0));
        setSetting("GLOBAL", "NetzName", arg.section(';', 1));
        list = kasseEntries(selected, " -- auswählen -- ");
    }
    const QString diff = compareList(list, texts, data, position);
    QVERIFY2(diff.isEmpty(), qPrintable(diff));
}

void tst_lookups::fillersOnComboBox() {
    // Each filler clears the list, carries the ids as item data and sets the selection.
    QComboBox combo;
    // The old entry shows whether the filler clears the box: the 3 entries expected below are the
    // leading one and two reasons.
    combo.addItem("alt", 99);
    fillComboStornoGrund(combo, "Gast unzufrieden", "bitte wählen");
    QCOMPARE(combo.count(), 3);
    QCOMPARE(combo.currentIndex(), 2);
    // For reasons the id lies one position before the selected text. The categories, rates,
    // terminals and tables below have it at the selection itself, so currentData() serves there.
    QCOMPARE(combo.itemData(combo.currentIndex() - 1).toInt(), 9);
    fillComboKategorie(combo, "Desserts", "Alle");
    QCOMPARE(combo.currentText(), QString("Desserts"));
    QCOMPARE(combo.currentData().toInt(), 5);
    setTax(combo, "2.5");
    QCOMPARE(combo.currentData().toInt(), 2);
    fillComboZAbschlag(combo, 0, "", "");
    QCOMPARE(combo.count(), 3);
    QCOMPARE(combo.currentIndex(), 0);
    setSetting("GLOBAL", "NetzNummer", "1|2");
    setSetting("GLOBAL", "NetzName", "Theke|Saal");
    fillComboKasse(combo, "2", "Alle");
    QCOMPARE(combo.currentText(), QString("2 - Saal"));
    QCOMPARE(combo.currentData().toInt(), 2);
    fillComboEbene(combo);
    // Position 1 is the first level after the prompt, Bar with id 11, whose tables are loaded
    // next.
    QCOMPARE(combo.itemData(1).toInt(), 11);
    fillComboEbeneDetails(combo, 11);
    QCOMPARE(combo.itemText(1), QString("B1"));
    fillComboTische(combo, 7);
    QCOMPARE(combo.currentText(), QString("Tisch 7"));
    QCOMPARE(combo.currentData().toInt(), 7);
}

// The flags tell a window that is gone from one that is hidden: page 1 deletes its window, page 6
// hides the import window and keeps it. Pages 16, 0 and 43 have no window to close and leave both
// alone.
void tst_lookups::unloadOfficeChild_data() {
    QTest::addColumn<int>("page");
    QTest::addColumn<bool>("mainGone");
    QTest::addColumn<bool>("importHidden");
    QTest::addColumn<bool>("importGone");
    QTest::newRow("articles window closed") << 1 << true << false << false;
    QTest::newRow("import only hidden") << 6 << false << true << false;
    QTest::newRow("number without window") << 16 << false << false << false;
    QTest::newRow("no window open") << 0 << false << false << false;
    QTest::newRow("above 42") << 43 << false << false << false;
}

void tst_lookups::unloadOfficeChild() {
    QFETCH(int, page);
    QFETCH(bool, mainGone);
    QFETCH(bool, importHidden);
    QFETCH(bool, importGone);
    QCOMPARE(officeChildWindowName(35), QString("of_frmPersonal"));
    // A QPointer turns null when its widget is deleted, so the test can see the deletion without
    // using the old pointer.
    QPointer<QWidget> articles = new QWidget;
    articles->setObjectName("of_frmMain");
    articles->show();
    QPointer<QWidget> import = new QWidget;
    import->setObjectName("of_frmImport");
    import->show();
    intOfficePage = page;
    ::unloadOfficeChild();
    // deleteLater() does its work when the event loop handles the event. No loop is running here,
    // so such events are delivered by hand before the checks.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(articles.isNull(), mainGone);
    QCOMPARE(import.isNull(), importGone);
    if (import) QCOMPARE(import->isHidden(), importHidden);
    // Removes the windows that the call left, so the next row does not find two with the same
    // name. Deleting a null pointer does nothing.
    delete articles;
    delete import;
}

// --- bad input ------------------------------------------------------------------------

void tst_lookups::emptyDatabaseGivesNoneValues() {
    m_changed = Rows;
    // The tables are emptied, not dropped, so the queries still run and find no rows. That must
    // give the "none" values without a message box; failingQueries() covers tables that cannot be
    // read.
    for (const char* table : {"tbl_personal", "tbl_tische", "tbl_temp", "tbl_tisch_settings",
                              "TBL_TISCH_EBENE", "TBL_EBENE_DETAILS", "tbl_artikel", "tbl_kategorien",
                              "tbl_happyhour", "TBL_KUNDEN", "tbl_bestellungen", "TBL_ZAHLUNG",
                              "TBL_STORNOGROUND", "tbl_Tax", "tbl_zabschlag", "tbl_vwaren", "TBL_MONITORING"})
        QVERIFY(runStatement(QStringLiteral("DELETE FROM %1").arg(table)));
    QCOMPARE(::getUserRight(181, 1), 0);
    QVERIFY(!::checkRightByPassword("admin", 1));
    QCOMPARE(getPersonalName(1, 1, 0), QString());
    QCOMPARE(personalEntries(1, 0, "Alle").count(), 1);
    // With no orders the running number starts at 1, written behind the prefix: 121.
    QCOMPARE(getFreeBonNr("12"), qint64(121));
    QCOMPARE(getFreeTischAlias(2), 1);
    QCOMPARE(countOpenTables(), 0);
    QCOMPARE(getBonSumme(3), 0.0);
    QCOMPARE(getMaxTempID(), QString("0"));
    QCOMPARE(hasTempLines(3), 0);
    QCOMPARE(getTischName(3), QString("3"));
    // The entries come from the setting and not from table rows: 8 tables and the prompt make 9.
    QCOMPARE(tischeEntries(0).count(), 9);
    // The default 10001 from the settings, plus 1.
    QCOMPARE(newKundenNummer(), QString("10002"));
    QCOMPARE(getKundenUmsatz(500), 0.0);
    QCOMPARE(getBonKundenInfo(3, 0), 0.0);
    QCOMPARE(getLastBonID(), QString());
    QCOMPARE(getZahlungFlag("Bar", 1, 1), 0);
    QCOMPARE(getStornoGrundID("Gast"), 0);
    QCOMPARE(getMonitoringSumme(at("2024-01-01 00:00"), at("2025-01-01 00:00"), 2), 0.0);
    QCOMPARE(getFirstSaleDate(), QString());
    QCOMPARE(kategorieEntries("", "Alle").count(), 1);
    // Rates have no leading entry, so the list is empty, while staff and categories keep "Alle"
    // and count 1.
    QCOMPARE(taxEntries("8").count(), 0);
    QVERIFY(errors().isEmpty());
}

void tst_lookups::failingQueries() {
    // Writing rows cannot bring back a dropped table, so init() has to build a new database for
    // the next test.
    m_changed = Schema;
    // A table that cannot be read: lookups that must not hand out an
    // untested number or table say "taken"; the rest give "none"; the ones
    // the user must hear about show the error.
    QVERIFY(runStatement("DROP TABLE tbl_tische"));
    QVERIFY(runStatement("DROP TABLE tbl_temp"));
    QCOMPARE(getFreeBonNr("12"), qint64(0));
    QCOMPARE(getFreeTischAlias(2), 0);
    // A failed query answers "held" here and "has lines" (-1) below, so an error cannot pass for a
    // free table or an empty order.
    QVERIFY(isTischHeldByOther(3));
    QCOMPARE(hasTempLines(3), -1);
    QCOMPARE(getLineMenge("1", 3), 0.0);
    QCOMPARE(getTischSettMode(3), 0);
    QCOMPARE(getBonSumme(3), 0.0);
    QCOMPARE(countOpenTables(), 0);
    // The lookups so far fail silently. The box counts below build on this, so a call that shows
    // its error must not be moved above this line.
    QVERIFY(errors().isEmpty());
    // The value alone would read as a free table, so this lookup also shows the error to the user.
    QCOMPARE(isTischBelegt(3, 0), 0);
    QCOMPARE(errors().size(), 1);
    QVERIFY(errors().last().contains(" : "));
    QCOMPARE(getLineTerminalID("1"), QString());
    QCOMPARE(errors().size(), 2);
    NewTischRow row;
    row.settMode = 2;
    const OpenedTisch drawn = ::drawAndInsertTisch(row, "12");
    QVERIFY(!drawn.ok);
    QVERIFY(!drawn.message.isEmpty());
    ::cleanupTische(fixtureNow()); // errors ignored
    // No result is checked: the two calls must simply return although the tables they work on are
    // gone.
    deleteTempLinesWithoutBon();
}

// ---------------------------------------------------------------------------

int main(int argc, char** argv) {
    // One application serves both runs, since the combo boxes and windows need one. QTEST_MAIN
    // would not do here, because the test object takes the backend in its constructor and runs
    // twice.
    QApplication app(argc, argv);
    int status = 0;
    for (LookupTestDb::Backend backend : {LookupTestDb::SQLite, LookupTestDb::PostgreSQL}) {
        tst_lookups test(backend);
        // qExec() returns non-zero when tests fail. Or-ing the values keeps a failure of the first
        // run, which a plain assignment would overwrite with the second result.
        status |= QTest::qExec(&test, argc, argv);
    }
    return status;
}

#include "tst_lookups.moc"

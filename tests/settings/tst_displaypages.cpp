/*
 * Drives the program settings page and the table names page through their load and save functions
 * and through real widgets, then checks four places for the outcome: the stored settings, the
 * running program's globals, the message boxes and the office menus. Most tests open a fresh
 * TestDatabase first, seed settings with setSetting(), and build the page afterwards, because a
 * page reads its values while it is constructed. Refused input must leave the settings, and for
 * program settings the journal, as they were. Table names follow another path: they go into
 * tbl_tisch_settings as soon as another table is opened, without waiting for the save button. The
 * globals outlive a single test, so tests set the ones they depend on themselves.
 */
#include "backoffice/of_mdiMain.h"
#include "backoffice/officenavigation.h"
#include "backoffice/officepages.h"
#include "backoffice/staffeditor.h"
#include "core/database.h"
#include "core/defaults.h"
#include "core/journal.h"
#include "core/language.h"
#include "core/lookups_orders.h"
#include "core/msgbox.h"
#include "core/programstate.h"
#include "core/settings.h"
#include "core/sqldialect.h"
#include "dbfixture.h"
#include "fakeofficehost.h"
#include "pos/posstate.h"
#include "pos/tableplan.h"
#include "settings/of_frmSettProgramm.h"
#include "settings/of_frmSettTische.h"
#include "settings/programsettings.h"
#include "settings/settingsinstall.h"
#include "settings/settingspages.h"
#include "settings/tablenames.h"
#include "testsupport.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QtTest>

using SettingPairs = QList<std::pair<QString, QString>>;

// The two pages that shape the POS screen: program settings (look, fonts,
// key counts) and table names (count, columns, colours, names).
class TestDisplayPages : public QObject {
    Q_OBJECT
private slots:
    // The program as main() wires it.
    void initTestCase() { installSettings(); }
    // Qt Test calls this slot after every test function and every data row, so a row does not
    // inherit the database of the row before it.
    void cleanup();

    // Qt Test finds a data slot by its name: the rows of X come from X_data. Renaming one without
    // the other leaves the test without its rows.
    void programSettingsSave_data();
    void programSettingsSave();
    void runningProgramTakesTheValues_data();
    void runningProgramTakesTheValues();
    void programPageLoadsAndRefuses();
    void tableModeMenusFollowTheSave();

    void tischRows_data();
    void tischRows();
    void previewLayout();
    void tableSettingsSave();
    void storedValuesOutsideTheLists_data();
    void storedValuesOutsideTheLists();
    void listsChangeOnlyTheRunningProgram();
    void nameStoredWhenAnotherLabelIsTouched_data();
    void nameStoredWhenAnotherLabelIsTouched();
    void failedNameStoreSaysSo();

private:
    // Filled by openDatabase() and emptied by cleanup(). It stays null in tests that need no
    // database, such as tischRows().
    std::unique_ptr<TestDatabase> m_db;
};

namespace {

// Records each table mode the page reports, in order. An empty list proves that a refused save
// told the menus nothing, and a list with one entry proves that they were told once.
struct HostWithMenus : FakeHost {
    QList<int> tableModes;
    void setTableModeMenus(int t) override { tableModes << t; }
};

// Joins the pairs as key=value with semicolons and keeps their order, so comparing the text also
// checks the order in which the save wrote the keys.
QString settingsText(const SettingPairs& pairs) {
    QStringList out;
    for (const auto& [k, v] : pairs)
        out << k + "=" + v;
    return out.join(';');
}

// Expects "SECTION/Key". Text without a slash would give a list of one element, and p[1] would be
// out of range.
QString setting(const QString& sectionKey) {
    const QStringList p = sectionKey.split('/');
    return readSetting(p[0], p[1]);
}

// A set of values that passes the save: 3 x 7 makes 21 category keys. The artikelPosition field is
// not set here, and the rows that leave it alone expect it to be written as 0.
ProgramDisplaySettings defaults() {
    ProgramDisplaySettings s;
    s.background = 12632256;
    s.farbschema = 1;
    s.screenResolution = 0;
    s.fontTaste = "14";
    s.fontListe = "14";
    s.fontForm = "12";
    s.wgCols = "3";
    s.wgRows = "7";
    s.artCols = "4";
    s.artRows = "7";
    return s;
}

// The keys a successful save of the program page writes. Reading them before and after a refused
// save shows that none of them was touched, so a key added to the save belongs here too.
const QStringList kPageKeys = {"GLOBAL/Background",         "GLOBAL/ArtikelPosition",    "PROGRAMM/ArtTasteSpalten",
                               "PROGRAMM/ArtTasteZeilen",   "PROGRAMM/WGTasteSpalten",   "PROGRAMM/WGTasteZeilen",
                               "PROGRAMM/screenresolution", "GLOBAL/TischFunktion",      "PROGRAMM/KassenBtnFont",
                               "PROGRAMM/KassenTextFont",   "PROGRAMM/KassenFormFont",   "GLOBAL/Farbschema"};

// Gives key=value for the keys in the order asked for, so two snapshots of the same list can be
// compared directly.
QStringList settingsOf(const QStringList& keys) {
    QStringList out;
    for (const QString& k : keys)
        out << k + "=" + setting(k);
    return out;
}

// Opens the database without judging it: the caller checks ok(), and skipped() where the backend
// may be absent. The language is set to German because several tests compare with German message
// texts written out in full.
void openDatabase(std::unique_ptr<TestDatabase>& db, TestBackend backend) {
    db = std::make_unique<TestDatabase>(backend);
    strLanguage = QStringLiteral("german");
}

// Tells a table with no row from a table whose row holds an empty name, and shows whether a rename
// updated the row or added a second one.
int tischRowCount(int nr) {
    return sql::scalar(objConn(), "SELECT COUNT(*) FROM tbl_tisch_settings WHERE t_Nr = ?", {nr}).toInt();
}

} // namespace

void TestDisplayPages::cleanup() {
    m_db.reset();
}

// --- Program settings ------------------------------------------------------------

void TestDisplayPages::programSettingsSave_data() {
    QTest::addColumn<QStringList>("change"); // field=value on top of the defaults
    QTest::addColumn<QString>("storedTableMode");
    QTest::addColumn<int>("refusal");
    QTest::addColumn<QString>("written"); // the key/value table written ("" nothing)
    // The expected text for a save of defaults(). Rows that differ in one value derive theirs with
    // replace(), so a change to defaults() has to be repeated here.
    const QString base = "GLOBAL/Background=12632256;GLOBAL/ArtikelPosition=0;PROGRAMM/ArtTasteSpalten=4;"
                         "PROGRAMM/ArtTasteZeilen=7;PROGRAMM/WGTasteSpalten=3;PROGRAMM/WGTasteZeilen=7;"
                         "PROGRAMM/screenresolution=0;GLOBAL/TischFunktion=0;PROGRAMM/KassenBtnFont=14;"
                         "PROGRAMM/KassenTextFont=14;PROGRAMM/KassenFormFont=12;GLOBAL/Farbschema=1";
    // The refusals travel as plain int so that they fit an int column and can be compared without
    // registering the enum with Qt's meta types.
    const int none = int(ProgramDisplayRefusal::None), counts = int(ProgramDisplayRefusal::KeyCounts),
              categories = int(ProgramDisplayRefusal::CategoryKeys), fonts = int(ProgramDisplayRefusal::FontSizes);
    QTest::newRow("default layout 3 x 7 passes") << QStringList{} << "0" << none << base;
    QTest::newRow("every value in its key, in order")
        << QStringList{"background=255",  "farbschema=0", "resolution=2", "artikelPosition=1", "wgCols=4",
                       "wgRows=6",        "artCols=5",    "artRows=8",    "fontTaste=16",      "fontListe=11",
                       "fontForm=10"}
        << "0" << none
        << "GLOBAL/Background=255;GLOBAL/ArtikelPosition=1;PROGRAMM/ArtTasteSpalten=5;"
           "PROGRAMM/ArtTasteZeilen=8;PROGRAMM/WGTasteSpalten=4;PROGRAMM/WGTasteZeilen=6;"
           "PROGRAMM/screenresolution=2;GLOBAL/TischFunktion=0;PROGRAMM/KassenBtnFont=16;"
           "PROGRAMM/KassenTextFont=11;PROGRAMM/KassenFormFont=10;GLOBAL/Farbschema=0";
    // The 2 is put in the settings, read by loadProgramDisplaySettings() and saved again, so the
    // row covers the whole round trip and does not say which of the two steps turns it into 1.
    QTest::newRow("table mode 2 written back as 1")
        << QStringList{} << "2" << none << QString(base).replace("TischFunktion=0", "TischFunktion=1");
    // 5 x 5 and 25 x 1 both make 25 keys, while the default of 21 passes. The second row shows
    // that the product counts and not the single side.
    QTest::newRow("category keys 5 x 5 refused") << QStringList{"wgCols=5", "wgRows=5"} << "0" << categories << "";
    QTest::newRow("category keys 25 x 1 refused") << QStringList{"wgCols=25", "wgRows=1"} << "0" << categories << "";
    QTest::newRow("article rows 0 refused") << QStringList{"artRows=0"} << "0" << counts << "";
    QTest::newRow("article columns 0 saved")
        << QStringList{"artCols=0"} << "0" << none << QString(base).replace("ArtTasteSpalten=4", "ArtTasteSpalten=0");
    QTest::newRow("empty category rows refused") << QStringList{"wgRows="} << "0" << counts << "";
    QTest::newRow("article columns not a number refused") << QStringList{"artCols=vier"} << "0" << counts << "";
    // Refused as a wrong count and not as too many category keys, although 99999 x 7 would be too
    // many as well: the number itself has to be acceptable before the product matters.
    QTest::newRow("category columns beyond a whole number refused")
        << QStringList{"wgCols=99999"} << "0" << counts << "";
    // The decimal comma makes this text no whole number, so it is refused and not rounded to 12.
    QTest::newRow("key font 12,5 refused") << QStringList{"fontTaste=12,5"} << "0" << fonts << "";
    QTest::newRow("list font empty refused") << QStringList{"fontListe="} << "0" << fonts << "";
    QTest::newRow("form font 0 refused") << QStringList{"fontForm=0"} << "0" << fonts << "";
}

void TestDisplayPages::programSettingsSave() {
    QFETCH(QStringList, change);
    QFETCH(QString, storedTableMode);
    QFETCH(int, refusal);
    QFETCH(QString, written);
    openDatabase(m_db, TestBackend::SQLite);
    QVERIFY2(m_db->ok(), qPrintable(m_db->error()));
    // The mode goes into the settings first and comes back through the load two lines further
    // down, so the save receives what a page would have loaded.
    setSetting("GLOBAL", "TischFunktion", storedTableMode);
    ProgramDisplaySettings s = defaults();
    s.tischFunktion = loadProgramDisplaySettings().tischFunktion;
    for (const QString& c : change) {
        // The value is all that follows the first equals sign, so "wgRows=" yields an empty text.
        // A field name that matches none of the lines below is ignored silently, and a misspelt
        // row would test the defaults.
        const QString field = c.section('=', 0, 0), value = c.section('=', 1);
        if (field == "background") s.background = value.toLongLong();
        if (field == "farbschema") s.farbschema = value.toInt();
        if (field == "resolution") s.screenResolution = value.toInt();
        if (field == "artikelPosition") s.artikelPosition = value == "1";
        if (field == "wgCols") s.wgCols = value;
        if (field == "wgRows") s.wgRows = value;
        if (field == "artCols") s.artCols = value;
        if (field == "artRows") s.artRows = value;
        if (field == "fontTaste") s.fontTaste = value;
        if (field == "fontListe") s.fontListe = value;
        if (field == "fontForm") s.fontForm = value;
    }
    // Taken after the table mode was seeded, so the preparation itself does not count as a change.
    const QStringList before = settingsOf(kPageKeys);
    const int journalBefore = int(journalActions().size());

    const ProgramDisplaySaveResult r = saveProgramDisplaySettings(s);

    QCOMPARE(int(r.refusal), refusal);
    QCOMPARE(settingsText(r.written), written);
    // An empty expected text marks a refusal: the settings and the number of journal entries must
    // be unchanged. Too many category keys have a message of their own, and the other refusals
    // share one.
    if (written.isEmpty()) {
        QCOMPARE(settingsOf(kPageKeys), before);
        QCOMPARE(int(journalActions().size()), journalBefore);
        QCOMPARE(r.message, refusal == int(ProgramDisplayRefusal::CategoryKeys)
                                ? QString("Korrigieren Sie die Anzahl von Warengruppen!")
                                : QString("Korrigieren Sie Ihre Daten!"));
        return;
    }
    QVERIFY(r.message.isEmpty());
    // The result only claims what was written, so each pair is read back from the settings.
    for (const auto& [key, value] : r.written)
        QCOMPARE(setting(key), value);
    // A successful save leaves its entry as the last one in the journal.
    QCOMPARE(journalActions().last(), getLangText("0376"));
}

// Colours appear here both as numbers and as decimal text. In the dark scheme "4210752" is
// 0x404040, the same as the panel, and "16777215" is 0xFFFFFF. In the light scheme "12632256" is
// 0xC0C0C0, the same as the buttons.
void TestDisplayPages::runningProgramTakesTheValues_data() {
    QTest::addColumn<int>("farbschema");
    QTest::addColumn<qint64>("btnBack");
    QTest::addColumn<qint64>("btnFore");
    QTest::addColumn<QString>("listBack");
    QTest::addColumn<qint64>("panelBack");
    QTest::addColumn<QString>("panelFore");
    QTest::newRow("dunkel") << 0 << qint64(0x303030) << qint64(0xFFFFFF) << "4210752" << qint64(0x404040)
                            << "16777215";
    QTest::newRow("hell") << 1 << qint64(0xC0C0C0) << qint64(0) << "12632256" << qint64(0xE0E0E0) << "0";
}

void TestDisplayPages::runningProgramTakesTheValues() {
    QFETCH(int, farbschema);
    QFETCH(qint64, btnBack);
    QFETCH(qint64, btnFore);
    QFETCH(QString, listBack);
    QFETCH(qint64, panelBack);
    QFETCH(QString, panelFore);
    openDatabase(m_db, TestBackend::SQLite);
    QVERIFY2(m_db->ok(), qPrintable(m_db->error()));
    // Starts from the opposite scheme, so the colour checks below cannot pass on values that were
    // already in place.
    applyColorScheme(1 - farbschema);
    // Two settings that the page does not edit, with their globals set to 0. After the save the
    // globals must hold 4 and 1, which shows that the save reads more than its own values back
    // into the running program.
    setSetting("GLOBAL", "KassenID", "4");
    setSetting("GLOBAL", "KassenStatus", "1");
    intKassenID = 0;
    intKassenStatus = 0;
    ProgramDisplaySettings s = defaults();
    s.farbschema = farbschema;
    s.background = 4210752;
    s.fontTaste = "17";
    // The blanks around the number are accepted, and the running program gets 13.
    s.fontListe = " 13 ";
    s.fontForm = "9";
    s.artikelPosition = true;
    QVERIFY(saveProgramDisplaySettings(s).saved());
    QCOMPARE(varBtnBackColor, btnBack);
    QCOMPARE(varBtnForeColor, btnFore);
    QCOMPARE(strListBackColor, listBack);
    QCOMPARE(varPanelBackColor, panelBack);
    QCOMPARE(strPanelForeColor, panelFore);
    QCOMPARE(varBackground, QString("4210752"));
    QCOMPARE(intKassenBtnFont, 17);
    QCOMPARE(intKassenTextFont, 13);
    QCOMPARE(intKassenFormFont, 9);
    QCOMPARE(intArtikelPosition, 1);
    QCOMPARE(intKassenID, 4);
    QCOMPARE(intKassenStatus, 1);
    // Put back because the global would otherwise carry the 1 into the tests that run after this
    // one.
    intKassenStatus = 0;
}

// Walks one page through load, colour choice, refused save and corrected save. The steps build on
// each other: the colour chosen early is expected in the settings only after the last save.
void TestDisplayPages::programPageLoadsAndRefuses() {
    openDatabase(m_db, TestBackend::SQLite);
    QVERIFY2(m_db->ok(), qPrintable(m_db->error()));
    setSetting("GLOBAL", "Background", "255");
    setSetting("GLOBAL", "Farbschema", "0");
    setSetting("PROGRAMM", "screenresolution", "7"); // outside the list: "automatisch"
    setSetting("GLOBAL", "TischFunktion", "1");
    HostWithMenus host;
    of_frmSettProgramm page(&host);
    QCOMPARE(host.area, getLangText("0377"));
    QCOMPARE(page.shownSettings().background, qint64(255));
    QVERIFY(page.OptionFarb[0]->isChecked());
    QCOMPARE(page.ComboAufloesung->currentIndex(), 0);
    QVERIFY(page.OptionTische[1]->isChecked());
    // The table mode buttons hold the loaded mode although they are hidden. isVisibleTo() asks
    // whether they would appear if the page were shown, so the page need not be shown here.
    QVERIFY(!page.OptionTische[0]->isVisibleTo(&page) && !page.OptionTische[1]->isVisibleTo(&page));
    QCOMPARE(page.txtWGTasteWidth->text(), QString("3"));
    QCOMPARE(page.txtFontForm->text(), QString("12"));

    // A cancelled colour dialog changes nothing; a chosen colour is not saved yet.
    page.takeChosenColor(-1);
    QCOMPARE(page.shownSettings().background, qint64(255));
    page.takeChosenColor(65280);
    QCOMPARE(readSetting("GLOBAL", "Background"), QString("255"));

    // Too many category keys: both boxes light red, the message, nothing saved.
    page.txtWGTasteWidth->setText("5");
    page.txtWGTasteHeight->setText("5");
    {
        // Each save gets an answerer in its own block, so its prompts are those of that one click.
        MsgBoxAnswerer answers;
        page.cmdStyleSave->click();
        QCOMPARE(answers.prompts(), QStringList{"Korrigieren Sie die Anzahl von Warengruppen!"});
    }
    // The marks go to the two boxes that take part in the product. The article box stays unmarked,
    // and the menus hear nothing of the attempt.
    QVERIFY(page.txtWGTasteWidth->styleSheet().contains("#FFC0C0"));
    QVERIFY(page.txtWGTasteHeight->styleSheet().contains("#FFC0C0"));
    QVERIFY(page.txtArtTasteWidth->styleSheet().isEmpty());
    QCOMPARE(readSetting("PROGRAMM", "WGTasteSpalten"), QString("3"));
    QVERIFY(host.tableModes.isEmpty());

    // Corrected: saved, marks gone, menus told the table mode, the message 0353.
    page.txtWGTasteHeight->setText("4");
    {
        MsgBoxAnswerer answers;
        page.cmdStyleSave->click();
        QCOMPARE(answers.prompts(), QStringList{getLangText("0353")});
    }
    QVERIFY(page.txtWGTasteWidth->styleSheet().isEmpty());
    QCOMPARE(readSetting("PROGRAMM", "WGTasteSpalten"), QString("5"));
    QCOMPARE(readSetting("GLOBAL", "Background"), QString("65280"));
    // The stored 7 was shown as the first entry, so saving replaces it with 0 even though nobody
    // touched the list.
    QCOMPARE(readSetting("PROGRAMM", "screenresolution"), QString("0"));
    QCOMPARE(host.tableModes, QList<int>{1});
}

// Uses the real main window instead of a fake host, to show that the save reaches the menus and
// their enabled state.
void TestDisplayPages::tableModeMenusFollowTheSave() {
    openDatabase(m_db, TestBackend::SQLite);
    QVERIFY2(m_db->ok(), qPrintable(m_db->error()));
    registerSettingsPages();
    // officeNavigation() hands out one shared object, so a copy is kept and assigned back at the
    // end. Without that the replaced callback would stay in force for later tests.
    OfficeNavigation saved = officeNavigation();
    officeNavigation().countOpenTables = [] { return 0; };
    StaffMember m;
    m.login = m.name = "chef";
    m.rights[StaffRight::Office] = m.rights[StaffRight::Settings] = 1;
    // Saving with an empty id creates the staff member and returns its new id. The id goes behind
    // the digits 18 into the global, which makes this person, with the rights for office and
    // settings, the one at work.
    strKellnerID = QString("18%1").arg(StaffEditor(objConn()).save("", m, "pwchef").id);
    intKassenStatus = 0;
    setSetting("GLOBAL", "TischFunktion", "0");
    {
        // The window lives in its own block, so it is gone before the shared navigation object is
        // restored below.
        of_mdiMain w;
        QVERIFY(w.menuAction("mnuSettTisch")->isEnabled());
        QVERIFY(!officeMenuEnabled("mnuTischEbene", w.menuContext()));
        // The floor-level mode was switched on in the settings file meanwhile.
        setSetting("GLOBAL", "TischFunktion", "1");
        w.menuClicked("mnuProgramm");
        auto* page = qobject_cast<of_frmSettProgramm*>(w.currentPage());
        QVERIFY(page);
        QCOMPARE(w.statusPanel1(), getLangText("0377"));
        MsgBoxAnswerer answers;
        // Nothing was changed on the page. It loaded mode 1 when it was opened, and the save
        // passes that mode on: the table settings entry is switched off and the floor-level
        // entries are switched on.
        page->cmdStyleSave->click();
        QCOMPARE(readSetting("GLOBAL", "TischFunktion"), QString("1"));
        QVERIFY(!w.menuAction("mnuSettTisch")->isEnabled());
        // The floor-level entries are hidden; their enabled state follows all the same.
        QVERIFY(officeMenuEnabled("mnuTischEbene", w.menuContext()));
        QVERIFY(officeMenuEnabled("mnuEbenebericht", w.menuContext()));
    }
    officeNavigation() = saved;
}

// --- Table names -------------------------------------------------------------------

void TestDisplayPages::tischRows_data() {
    // The rows are the tables divided by the columns, rounded up: 30 in 4 gives 7.5 and so 8, 29
    // in 10 gives 3, and 30 in 5 is exactly 6 with no spare row.
    QTest::addColumn<int>("tables");
    QTest::addColumn<int>("cols");
    QTest::addColumn<int>("rows");
    QTest::newRow("30 in 4 columns") << 30 << 4 << 8;
    QTest::newRow("30 in 5 columns") << 30 << 5 << 6;
    QTest::newRow("1 in 10 columns") << 1 << 10 << 1;
    QTest::newRow("7 in 7 columns") << 7 << 7 << 1;
    QTest::newRow("29 in 10 columns") << 29 << 10 << 3;
}

void TestDisplayPages::tischRows() {
    QFETCH(int, tables);
    QFETCH(int, cols);
    QFETCH(int, rows);
    QCOMPARE(tischRowsFor(tables, cols), rows);
}

void TestDisplayPages::previewLayout() {
    // A panel of 4560 x 3060 twips, 7 tables in 5 columns and 2 rows.
    const QList<TischPreviewLabel> labels =
        tischPreviewLabels(QSize(4560, 3060), 5, 2, 7, QMap<int, QString>{{2, "Bar"}});
    // The grid has 5 x 2 = 10 cells, but only the 7 tables get a label.
    QCOMPARE(labels.size(), 7);
    // width (4560 - 60) / 5 - 30 = 870, height (3060 - 60) / 2 - 30 = 1470
    QCOMPARE(labels[0].twips, QRect(30, 30, 870, 1470));
    // A label and its gap take 870 + 30 = 900 twips across and 1470 + 30 = 1500 down. Label 5 ends
    // the first row, and label 7 is the second one in the second row.
    QCOMPARE(labels[4].twips, QRect(4 * 900 + 30, 30, 870, 1470));
    QCOMPARE(labels[6].twips, QRect(900 + 30, 1500 + 30, 870, 1470));
    // A table without a name shows " Tisch " and its number, with a leading blank. The names are
    // keyed by table number, so the 2 in the map lands at index 1 of the list.
    QCOMPARE(labels[0].caption, QString(" Tisch 1"));
    QCOMPARE(labels[1].caption, QString("Bar"));
    QCOMPARE(labels[6].nr, 7);
}

void TestDisplayPages::tableSettingsSave() {
    openDatabase(m_db, TestBackend::SQLite);
    QVERIFY2(m_db->ok(), qPrintable(m_db->error()));
    setSetting("GLOBAL", "TischMenge", "");     // empty: 30
    setSetting("GLOBAL", "TColorFree", "grün"); // no colour number: the default
    FakeHost host;
    of_frmSettTische page(&host);
    QCOMPARE(host.area, getLangText("0393"));
    QCOMPARE(host.title, getLangText("0394") + " 30 " + getLangText("0395"));
    QCOMPARE(page.ComboTischmenge->currentText(), QString("30"));
    // Five columns for 30 tables give the 6 rows checked next; the row box follows the two lists.
    QCOMPARE(page.ComboCols->currentText(), QString("5"));
    QCOMPARE(page.txtTischeRows->text(), QString("6"));
    QCOMPARE(page.buttonColour(page.cmdTischFree), qint64(8454016));

    // Both lists start at 1, so the index is one below the number shown. 12 tables in 4 columns
    // give 3 rows.
    page.ComboTischmenge->setCurrentIndex(11); // 12 tables
    page.ComboCols->setCurrentIndex(3);        // 4 columns
    QCOMPARE(page.txtTischeRows->text(), QString("3"));
    page.takeChosenColor(page.cmdTischAktBediener, 255);
    // -1 stands for a cancelled dialog: the button keeps its colour, and the save below writes the
    // earlier value 16744703.
    page.takeChosenColor(page.cmdTischAndereBediener, -1); // cancelled
    page.takeChosenColor(page.cmdTischFree, 65280);
    MsgBoxAnswerer answers;
    page.cmdTischSettSave->click();
    QCOMPARE(answers.prompts(), QStringList{getLangText("0396")});
    const QStringList keys = {"GLOBAL/TischMenge",  "GLOBAL/TColorActUser", "GLOBAL/TColorOtherUser",
                              "GLOBAL/TColorFree",  "PROGRAMM/TischCols",   "PROGRAMM/TischRows"};
    QCOMPARE(settingsOf(keys), (QStringList{"GLOBAL/TischMenge=12", "GLOBAL/TColorActUser=255",
                                            "GLOBAL/TColorOtherUser=16744703", "GLOBAL/TColorFree=65280",
                                            "PROGRAMM/TischCols=4", "PROGRAMM/TischRows=3"}));
    // The save also updates the running program, not just the stored settings.
    QCOMPARE(intTischMenge, 12);
    QCOMPARE(intTischCols, 4);
    QCOMPARE(intTischRows, 3);
}

// What the two pages show for stored values they cannot offer.
void TestDisplayPages::storedValuesOutsideTheLists_data() {
    // The last column holds a name and a number, such as "table mode 0". The test looks the name
    // up among the loaded values.
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("shown");
    QTest::newRow("more than 30 tables") << "GLOBAL/TischMenge" << "45" << "tables 30";
    QTest::newRow("no tables") << "GLOBAL/TischMenge" << "0" << "tables 30";
    QTest::newRow("12 columns") << "PROGRAMM/TischCols" << "12" << "columns 5";
    QTest::newRow("table colour no number") << "GLOBAL/TColorActUser" << "blau" << "active 16744576";
    QTest::newRow("background no colour") << "GLOBAL/Background" << "hellgrau" << "background 12632256";
    QTest::newRow("background empty") << "GLOBAL/Background" << "" << "background 12632256";
    QTest::newRow("screen size 3") << "PROGRAMM/screenresolution" << "3" << "resolution 0";
    QTest::newRow("table mode no number") << "GLOBAL/TischFunktion" << "x" << "table mode 0";
}

void TestDisplayPages::storedValuesOutsideTheLists() {
    QFETCH(QString, key);
    QFETCH(QString, stored);
    QFETCH(QString, shown);
    // No database is opened here: a temporary program folder with its config file is enough for
    // both load functions.
    TempProgramFolder folder;
    QVERIFY(ensureConfigFile());
    setSetting(key.section('/', 0, 0), key.section('/', 1), stored);
    const TableNameSettings t = loadTableNameSettings();
    const ProgramDisplaySettings p = loadProgramDisplaySettings();
    const QMap<QString, qint64> values = {{"tables", t.tischMenge},        {"columns", t.cols},
                                          {"active", t.colorActUser},      {"background", p.background},
                                          {"resolution", p.screenResolution}, {"table mode", p.tischFunktion}};
    // Splits at the last blank, since a name may contain blanks itself. A name missing from the
    // map would yield 0, and the rows that expect 0 would then pass without testing anything, so
    // names must match the map exactly.
    const QString name = shown.section(' ', 0, -2);
    QCOMPARE(values.value(name), shown.section(' ', -1).toLongLong());
}

void TestDisplayPages::listsChangeOnlyTheRunningProgram() {
    openDatabase(m_db, TestBackend::SQLite);
    QVERIFY2(m_db->ok(), qPrintable(m_db->error()));
    of_frmSettTische page(nullptr);
    page.resize(800, 500);
    page.show();
    // The label positions are compared below, so the page has to be on screen and laid out first.
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    QVERIFY(page.previewLabel(30));
    // 7 tables in 3 columns need 3 rows. The globals and the preview follow at once, and label 8
    // no longer exists, while the settings still hold 30 and 5 because nothing was saved.
    page.ComboTischmenge->setCurrentIndex(6); // 7 tables
    page.ComboCols->setCurrentIndex(2);       // 3 columns
    QCOMPARE(intTischMenge, 7);
    QCOMPARE(intTischCols, 3);
    QCOMPARE(intTischRows, 3);
    QVERIFY(page.previewLabel(7) && !page.previewLabel(8));
    QCOMPARE(readSetting("GLOBAL", "TischMenge"), QString("30"));
    QCOMPARE(readSetting("PROGRAMM", "TischCols"), QString("5"));
    // The labels fill the panel: three rows of three columns.
    const QRect first = page.previewLabel(1)->geometry(), last = page.previewLabel(7)->geometry();
    // Label 7 starts the third row, so its top lies about two row heights down; first.bottom() is
    // about one. The 4 pixels leave room for rounding and gaps.
    QVERIFY(last.top() > first.bottom() * 2 - 4);
    QVERIFY(page.previewLabel(3)->geometry().right() <= page.frmTischOrder->width());
}

void TestDisplayPages::nameStoredWhenAnotherLabelIsTouched_data() {
    QTest::addColumn<TestBackend>("backend");
    // One row for each backend, because the names are written and read with SQL that must work on
    // all of them.
    for (TestBackend b : testBackends())
        QTest::newRow(rowName(b, "names")) << b;
}

void TestDisplayPages::nameStoredWhenAnotherLabelIsTouched() {
    QFETCH(TestBackend, backend);
    openDatabase(m_db, backend);
    // Asked before ok(), so that a backend which cannot be used here counts as skipped and not as
    // failed.
    if (m_db->skipped()) QSKIP(qPrintable(m_db->skipReason()));
    QVERIFY2(m_db->ok(), qPrintable(m_db->error()));
    // Starts from a table with one known row, so the row counts further down depend on this test
    // alone.
    QVERIFY(sql::exec(objConn(), "DELETE FROM tbl_tisch_settings"));
    QVERIFY(sql::exec(objConn(), "INSERT INTO tbl_tisch_settings (t_Nr, t_name) VALUES (7, 'Fenster')"));
    of_frmSettTische page(nullptr);
    page.resize(800, 500);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    QCOMPARE(page.previewLabel(7)->text(), QString("Fenster"));

    // Table 3 is named and table 7 touched: the name is stored at once.
    QTest::mouseClick(page.previewLabel(3), Qt::LeftButton);
    // Waits for the value instead of reading it once, because a click need not have opened the
    // table by the time mouseClick() returns.
    QTRY_COMPARE(page.openTisch(), 3);
    QCOMPARE(page.txtTischName->text(), QString(" Tisch 3"));
    page.txtTischName->clear();
    // The apostrophe also checks that the name survives its way into the SQL statement and back.
    QTest::keyClicks(page.txtTischName, "Tom's Ecke 12345"); // the box takes 12 characters
    QCOMPARE(page.txtTischName->text(), QString("Tom's Ecke 1"));
    QTest::mouseClick(page.previewLabel(7), Qt::LeftButton);
    QTRY_COMPARE(page.openTisch(), 7);
    QCOMPARE(getTischNameOrEmpty(3), QString("Tom's Ecke 1"));
    QCOMPARE(page.previewLabel(3)->text(), QString("Tom's Ecke 1"));
    QCOMPARE(page.txtTischName->text(), QString("Fenster"));

    // Renaming table 7 updates its row; the unnamed table 5 keeps its caption as its name.
    page.txtTischName->setText("Terrasse");
    // Opening table 5 stores the name of 7, and opening table 1 stores 5 with the caption found in
    // the box. Table 1 is then the open one for the next step.
    page.lblSTische_Click(5);
    page.lblSTische_Click(1);
    QCOMPARE(tischRowCount(7), 1);
    QCOMPARE(getTischNameOrEmpty(7), QString("Terrasse"));
    QCOMPARE(getTischNameOrEmpty(5), QString(" Tisch 5"));

    // "speichern" stores the open table's name too; the plan reads them all.
    page.txtTischName->setText("");
    MsgBoxAnswerer answers;
    page.cmdTischSettSave_Click();
    QCOMPARE(page.openTisch(), 0);
    // getTischNameOrEmpty() returns an empty text here, which alone could also mean that no row
    // exists, so the row is counted first. tischCaption() turns the empty name back into " Tisch
    // 1".
    QCOMPARE(tischRowCount(1), 1);
    QCOMPARE(getTischNameOrEmpty(1), QString(""));
    const QMap<int, QString> plan = readTischNames(objConn(), 30);
    QCOMPARE(plan.value(3), QString("Tom's Ecke 1"));
    QCOMPARE(plan.value(7), QString("Terrasse"));
    QCOMPARE(tischCaption(1, plan.value(1)), QString(" Tisch 1"));

    // A name given to the store directly is cut to 12 characters as well.
    QVERIFY(storeTischName(9, "Wintergarten Nord"));
    QCOMPARE(getTischNameOrEmpty(9), QString("Wintergarten"));

    // Talons print the name: characters outside Windows-1252 are refused
    // by name, the table keeps its name and stays open with what was typed.
    page.lblSTische_Click(7);
    page.txtTischName->setText("Terrasse ☀");
    {
        MsgBoxAnswerer refused;
        page.cmdTischSettSave_Click();
        QCOMPARE(refused.calls().size(), 1);
        // The message must show the character itself and its code point, so the user can find it
        // in the name.
        QVERIFY2(refused.prompts().first().contains("„☀“ (U+2600)"), qPrintable(refused.prompts().first()));
    }
    QCOMPARE(page.openTisch(), 7);
    QCOMPARE(getTischNameOrEmpty(7), QString("Terrasse"));
}

void TestDisplayPages::failedNameStoreSaysSo() {
    openDatabase(m_db, TestBackend::SQLite);
    QVERIFY2(m_db->ok(), qPrintable(m_db->error()));
    of_frmSettTische page(nullptr);
    page.lblSTische_Click(3);
    page.txtTischName->setText("Bar");
    // Renaming the table away makes the next store fail while its rows are kept, and the rename
    // further down lets the same name be stored after all.
    QVERIFY(sql::exec(objConn(), "ALTER TABLE tbl_tisch_settings RENAME TO tbl_tisch_weg"));
    {
        MsgBoxAnswerer answers;
        // The click on table 4 first tries to store the name of table 3. That fails, so one
        // message appears and table 4 is not opened.
        page.lblSTische_Click(4);
        QCOMPARE(answers.calls().size(), 1);
        // The text built with an empty reason is the fixed beginning of the message. Only that
        // part is compared, because what follows may differ with the database driver.
        QVERIFY2(answers.prompts().first().startsWith(tischNameNotStoredText(3, QString()).trimmed()),
                 qPrintable(answers.prompts().first()));
    }
    // The table stays open with its name, so nothing typed is lost.
    QCOMPARE(page.openTisch(), 3);
    QCOMPARE(page.txtTischName->text(), QString("Bar"));
    {
        MsgBoxAnswerer answers;
        // The save button takes the same path as a click on another label: one message, and table
        // 3 stays open.
        page.cmdTischSettSave_Click();
        QCOMPARE(answers.calls().size(), 1);
        QVERIFY(answers.prompts().first().startsWith(tischNameNotStoredText(3, QString()).trimmed()));
    }
    QCOMPARE(page.openTisch(), 3);
    QVERIFY(sql::exec(objConn(), "ALTER TABLE tbl_tisch_weg RENAME TO tbl_tisch_settings"));
    // The text kept in the box is stored now without being typed again, which is why the failed
    // attempts must not clear it.
    page.lblSTische_Click(4);
    QCOMPARE(getTischNameOrEmpty(3), QString("Bar"));
}

// Creates the application object that the widgets need and runs the slots. The moc output is
// included below because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(TestDisplayPages)
#include "tst_displaypages.moc"

/*
 * Runs StaffEditor against a test database and checks the outcome it returns, the tbl_personal row
 * it leaves and the journal lines it adds. The rows are read back with plain SQL, so a fault in
 * the editor's own loading cannot hide a fault in its saving. The _data functions supply the
 * backend and the cases; a test then opens its database, builds an editor on objConn() and saves
 * members made by waiter(). The last test carries a saved member on into the login rules and the
 * rights lookups, which find staff by password alone.
 */
#include "backoffice/staffeditor.h"
#include "core/database.h"
#include "core/lookups_staff.h"
#include "core/passwords.h"
#include "core/programstate.h"
#include "core/scrambler.h"
#include "dbfixture.h"
#include "pos/loginrules.h"

#include <QSqlQuery>
#include <QtTest>

// The staff editor's rules on the shipped database (SQLite and PostgreSQL).
class TestStaffEditor : public QObject {
    Q_OBJECT
private slots:
    // Qt Test pairs the slots by name: the _data slot fills a table, and the slot without the
    // suffix runs once for each row of it.
    void createChangeDelete_data();
    void createChangeDelete();
    void refusals_data();
    void refusals();
    void officeRule_data();
    void officeRule();
    void administratorKeepsLoginAndRights_data();
    void administratorKeepsLoginAndRights();
    void panelWritesNoStamp_data();
    void panelWritesNoStamp();
    void listShowsActiveStaffWithMarks_data();
    void listShowsActiveStaffWithMarks();
    void loginFindsANewMember_data();
    void loginFindsANewMember();
};

namespace {

// Shared by the tests that vary only by database. The column has to be called "backend", because
// QFETCH looks it up by the name of the variable it declares.
void addBackendRows() {
    QTest::addColumn<TestBackend>("backend");
    for (TestBackend b : testBackends())
        QTest::newRow(rowName(b, "shipped database")) << b;
}

// Reads the journal over its own connection, objConnProtokol(), in SID order. Callers note the
// size first and look only at what follows, so entries already there do not matter.
QStringList journalLines() {
    QStringList lines;
    QSqlQuery q(objConnProtokol());
    q.exec("SELECT Aktion FROM TBL_AUSWERTUNG ORDER BY SID");
    while (q.next())
        lines << q.value(0).toString();
    return lines;
}

// The stored row of a member as text fields.
QVariantMap storedRow(int id) {
    // An unknown id or a failed query gives an empty map, whose fields then read as invalid
    // values.
    QSqlQuery q(objConn());
    q.prepare("SELECT Login, Username, Password, UserSetting4, UserSetting5, UserSetting7, UserSetting11, "
              "tischColor, Status, tischFree, aktiv, Checkprotocol FROM tbl_personal WHERE PersonalID = ?");
    q.addBindValue(id);
    QVariantMap row;
    if (!q.exec() || !q.next()) return row;
    // The names are matched to the SELECT's columns by position alone, so both lists must change
    // together. For example, UserSetting11 is the seventh column and "r11" the seventh name.
    const QStringList names = {"Login", "Username",   "Password", "r4",        "r5",    "r7",
                               "r11",   "tischColor", "Status",   "tischFree", "aktiv", "Checkprotocol"};
    for (int i = 0; i < names.size(); ++i)
        row.insert(names[i], q.value(i));
    return row;
}

int countStaff() {
    QSqlQuery q(objConn());
    q.exec("SELECT COUNT(*) FROM tbl_personal");
    // The -1 keeps a failed query apart from an empty table.
    return q.next() ? q.value(0).toInt() : -1;
}

// Builds a member with everything granted; a test then switches off only what it is about. The id
// is not set here, since save() takes it as a separate argument.
StaffMember waiter(const QString& login, const QString& name) {
    StaffMember m;
    m.login = login;
    m.name = name;
    // This grants the Office right too. Without it the editor would store officeStart as 0, as
    // officeRule() shows.
    m.rights.fill(1);
    m.tableColor = 0x00FF80;
    m.officeStart = true;
    m.allTables = true;
    return m;
}

} // namespace

void TestStaffEditor::createChangeDelete_data() {
    addBackendRows();
}

void TestStaffEditor::createChangeDelete() {
    QFETCH(TestBackend, backend);
    KASSE_TEST_DATABASE(db, backend);
    StaffEditor editor(objConn());
    // Taken before the first save, so that mid(journalBefore) at the end holds just the entries of
    // this test.
    const int journalBefore = int(journalLines().size());

    // Create.
    StaffSaveResult r = editor.save("", waiter("Anna", "Anna Berger"), "Rose7");
    QVERIFY2(r.error.isEmpty(), qPrintable(r.error));
    QCOMPARE(r.outcome, StaffSaveResult::Inserted);
    // The database comes with members 1 and 2, which the list test also expects, so a new member
    // must get a higher id.
    QVERIFY(r.id > 2);
    QVariantMap row = storedRow(r.id);
    QCOMPARE(row["Login"].toString(), QString("Anna"));
    QCOMPARE(row["Username"].toString(), QString("Anna Berger"));
    QVERIFY(isPasswordHash(row["Password"].toString()));
    // Typed as "Rose7" and checked as "rose7": the case of the letters does not count.
    QVERIFY(verifyPassword("rose7", row["Password"].toString()));
    QCOMPARE(row["r11"].toInt(), 1);
    QCOMPARE(row["tischColor"].toLongLong(), 0x00FF80);
    // Status holds officeStart and tischFree holds allTables. Both are 1 here because waiter()
    // sets them and grants Office.
    QCOMPARE(row["Status"].toInt(), 1);
    QCOMPARE(row["tischFree"].toInt(), 1);
    QCOMPARE(row["aktiv"].toInt(), 1);
    // The stamp is computed from the login, so it has to follow when the login changes; the check
    // after the next save expects the one for "Anni".
    QCOMPARE(row["Checkprotocol"].toString(), staffStamp("Anna"));
    const QString id = QString::number(r.id);

    // Change name and rights; an empty password field keeps the password.
    StaffMember changed = waiter("Anni", "Anna Berger-Huber");
    // This right is stored in UserSetting11, so r11 has to go from 1 to 0.
    changed.rights[StaffRight::StornoAfterSaldo] = 0;
    changed.allTables = false;
    // The blanks round the id must not turn the change into an insert or a miss.
    QCOMPARE(editor.save(" " + id + " ", changed, "").outcome, StaffSaveResult::Updated);
    row = storedRow(r.id);
    QCOMPARE(row["Login"].toString(), QString("Anni"));
    QCOMPARE(row["Username"].toString(), QString("Anna Berger-Huber"));
    QCOMPARE(row["r11"].toInt(), 0);
    QCOMPARE(row["tischFree"].toInt(), 0);
    QVERIFY(verifyPassword("Rose7", row["Password"].toString()));
    QCOMPARE(row["Checkprotocol"].toString(), staffStamp("Anni"));

    // A new password replaces the old one.
    QCOMPARE(editor.save(id, changed, "Tulpe3").outcome, StaffSaveResult::Updated);
    row = storedRow(r.id);
    QVERIFY(verifyPassword("tulpe3", row["Password"].toString()));
    // Checking the new password alone would not show that the old one has stopped working.
    QVERIFY(!verifyPassword("rose7", row["Password"].toString()));

    // Delete: the row stays, inactive.
    QCOMPARE(editor.remove(id), StaffDeleteOutcome::Deleted);
    QCOMPARE(storedRow(r.id)["aktiv"].toInt(), 0);
    // With an empty id nothing is deactivated and nothing is logged, which is why the journal
    // below ends with the one deactivation.
    QCOMPARE(editor.remove(""), StaffDeleteOutcome::NothingSelected);

    const QStringList lines = journalLines().mid(journalBefore);
    // One insert, two updates and one deactivation give four lines, in the order of the calls.
    QCOMPARE(lines, (QStringList{"Neuer Mitarbeiter angelegt.", "Personal-ID " + id + " wurde gespeichert.",
                                 "Personal-ID " + id + " wurde gespeichert.",
                                 "Personal-ID " + id + " wurde deaktiviert."}));
}

void TestStaffEditor::refusals_data() {
    QTest::addColumn<TestBackend>("backend");
    QTest::addColumn<QString>("login");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("existing"); // save over the member "Bernd" instead of a new one
    // Outcome and field are kept as int; refusals() casts the result's enums the same way before
    // comparing.
    QTest::addColumn<int>("outcome");
    QTest::addColumn<int>("field");
    for (TestBackend b : testBackends()) {
        QTest::newRow(rowName(b, "no login"))
            << b << ""
            << "Name"
            << "pw1" << false << int(StaffSaveResult::MissingField) << int(StaffField::Login);
        // Name and password are both unusable here, yet Name is reported, so the name is checked
        // before the password. A name of one blank counts as missing.
        QTest::newRow(rowName(b, "no name: login checked first"))
            << b << "Carl"
            << " "
            << "" << false << int(StaffSaveResult::MissingField) << int(StaffField::Name);
        QTest::newRow(rowName(b, "empty password"))
            << b << "Carl"
            << "Carl C"
            << "" << false << int(StaffSaveResult::MissingField) << int(StaffField::Password);
        // Blanks alone do not make a password: a new member is refused just as with an empty
        // field.
        QTest::newRow(rowName(b, "blank password"))
            << b << "Carl"
            << "Carl C"
            << "   " << false << int(StaffSaveResult::MissingField) << int(StaffField::Password);
        // Login finds a member by password alone, so two active members must not share one. Dora
        // holds "kiwi9", and "KIWI9" collides with it because case is ignored.
        QTest::newRow(rowName(b, "password of an active member, other case"))
            << b << "Carl"
            << "Carl C"
            << "KIWI9" << false << int(StaffSaveResult::PasswordInUse) << int(StaffField::Password);
        QTest::newRow(rowName(b, "changing to another member's password"))
            << b << "Bernd"
            << "Bernd B"
            << "kiwi9" << true << int(StaffSaveResult::PasswordInUse) << int(StaffField::Password);
        // Gerd had "alt5" and is deactivated before the save, so the search for duplicates must
        // pass over inactive rows.
        QTest::newRow(rowName(b, "a deleted member's password is free"))
            << b << "Carl"
            << "Carl C"
            << "alt5" << false << int(StaffSaveResult::Inserted) << int(StaffField::None);
        // The search must also leave out the member being saved, or Bernd could not type his own
        // password again.
        QTest::newRow(rowName(b, "keeping one's own password"))
            << b << "Bernd"
            << "Bernd B"
            << "melone4" << true << int(StaffSaveResult::Updated) << int(StaffField::None);
    }
}

void TestStaffEditor::refusals() {
    QFETCH(TestBackend, backend);
    QFETCH(QString, login);
    QFETCH(QString, name);
    QFETCH(QString, password);
    QFETCH(bool, existing);
    QFETCH(int, outcome);
    QFETCH(int, field);
    KASSE_TEST_DATABASE(db, backend);
    StaffEditor editor(objConn());
    // Sets up what the rows refer to: Dora active with "kiwi9", Bernd active with "melone4", Gerd
    // deleted with "alt5".
    QCOMPARE(editor.save("", waiter("Dora", "Dora D"), "kiwi9").outcome, StaffSaveResult::Inserted);
    const int bernd = editor.save("", waiter("Bernd", "Bernd B"), "melone4").id;
    const int gone = editor.save("", waiter("Gerd", "Gerd G"), "alt5").id;
    QCOMPARE(editor.remove(QString::number(gone)), StaffDeleteOutcome::Deleted);
    // The state is recorded after the setup, so the setup's own inserts and journal lines do not
    // count as changes.
    const int rowsBefore = countStaff();
    const int journalBefore = int(journalLines().size());
    const QVariantMap berndBefore = storedRow(bernd);

    // An empty id asks for a new member, Bernd's id for a change to his row.
    const StaffSaveResult r =
        editor.save(existing ? QString::number(bernd) : QString(), waiter(login, name), password);
    QCOMPARE(int(r.outcome), outcome);
    QCOMPARE(int(r.field), field);
    // The two accepted rows, Inserted and Updated, skip these checks because they are meant to
    // change the data.
    if (!r.saved()) {
        // Nothing stored, nothing logged.
        QCOMPARE(countStaff(), rowsBefore);
        QCOMPARE(storedRow(bernd), berndBefore);
        QCOMPARE(int(journalLines().size()), journalBefore);
    }
}

void TestStaffEditor::officeRule_data() {
    QTest::addColumn<TestBackend>("backend");
    QTest::addColumn<int>("office");
    QTest::addColumn<int>("expected45");
    QTest::addColumn<int>("expectedStatus");
    for (TestBackend b : testBackends()) {
        QTest::newRow(rowName(b, "with the Office right")) << b << 1 << 1 << 1;
        QTest::newRow(rowName(b, "without it: no articles, settings, office start")) << b << 0 << 0 << 0;
    }
}

void TestStaffEditor::officeRule() {
    QFETCH(TestBackend, backend);
    QFETCH(int, office);
    QFETCH(int, expected45);
    QFETCH(int, expectedStatus);
    KASSE_TEST_DATABASE(db, backend);
    StaffEditor editor(objConn());
    StaffMember m = waiter("Emil", "Emil E");
    // Only Office varies. Rights 4 and 5 and the office start are still requested as 1, so any 0
    // found in the row was put there by save().
    m.rights[StaffRight::Office] = office;
    const int id = editor.save("", m, "birne1").id;
    // A failing QCOMPARE leaves only this lambda; the failure is still recorded for the test.
    auto check = [&](const QVariantMap& row) {
        QCOMPARE(row["r4"].toInt(), expected45);
        QCOMPARE(row["r5"].toInt(), expected45);
        QCOMPARE(row["r7"].toInt(), office);
        QCOMPARE(row["Status"].toInt(), expectedStatus);
    };
    check(storedRow(id));
    // Saving the member again (as loaded) keeps the rule.
    editor.save(QString::number(id), m, "");
    // m still asks for rights 4 and 5 and the office start, so this shows that the update path
    // applies the rule as well as the insert.
    check(storedRow(id));
    QCOMPARE(editor.load(id)->officeStart, expectedStatus == 1);
}

void TestStaffEditor::administratorKeepsLoginAndRights_data() {
    addBackendRows();
}

void TestStaffEditor::administratorKeepsLoginAndRights() {
    QFETCH(TestBackend, backend);
    KASSE_TEST_DATABASE(db, backend);
    StaffEditor editor(objConn());
    StaffMember m = waiter("Chef", "Die Chefin");
    // Requests rights that differ from the stored ones. With Office at 1 the office rule does not
    // interfere, so r4 and r11 staying 1 shows that the rights were left alone.
    m.rights.fill(0);
    m.rights[StaffRight::Office] = 1;
    const QVariantMap before = storedRow(kAdministratorId);
    QCOMPARE(editor.save("1", m, "Sonne8").outcome, StaffSaveResult::AdministratorUpdated);
    const QVariantMap after = storedRow(kAdministratorId);
    QCOMPARE(after["Login"], before["Login"]);
    QCOMPARE(after["r4"].toInt(), 1);
    QCOMPARE(after["r11"].toInt(), 1);
    QCOMPARE(after["Username"].toString(), QString("Die Chefin"));
    QVERIFY(verifyPassword("sonne8", after["Password"].toString()));
    QCOMPARE(after["tischColor"].toLongLong(), 0x00FF80);
    // The stamp belongs to the login that was kept, not to the requested "Chef".
    QCOMPARE(after["Checkprotocol"].toString(), staffStamp(before["Login"].toString()));
    QCOMPARE(editor.remove("1"), StaffDeleteOutcome::Administrator);
    QCOMPARE(storedRow(kAdministratorId)["aktiv"].toInt(), 1);
    // The last line is still that of the save, so the refused removal logged nothing.
    QCOMPARE(journalLines().last(), QString("Personal-ID 1 wurde gespeichert."));
}

void TestStaffEditor::panelWritesNoStamp_data() {
    addBackendRows();
}

void TestStaffEditor::panelWritesNoStamp() {
    QFETCH(TestBackend, backend);
    KASSE_TEST_DATABASE(db, backend);
    // The second argument switches the stamp off. The editors built without it in the other tests
    // do write one.
    StaffEditor panel(objConn(), false);
    const int id = panel.save("", waiter("Fritz", "Fritz F"), "apfel2").id;
    QVERIFY(storedRow(id)["Checkprotocol"].isNull());
    StaffEditor page(objConn(), true);
    page.save(QString::number(id), waiter("Fritz", "Fritz F"), "");
    QCOMPARE(storedRow(id)["Checkprotocol"].toString(), staffStamp("Fritz"));
    // The login changes to "Franz" but the stamp stays that of "Fritz": this editor leaves the
    // column untouched rather than clearing it.
    panel.save(QString::number(id), waiter("Franz", "Fritz F"), "");
    QCOMPARE(storedRow(id)["Checkprotocol"].toString(), staffStamp("Fritz"));
}

void TestStaffEditor::listShowsActiveStaffWithMarks_data() {
    addBackendRows();
}

void TestStaffEditor::listShowsActiveStaffWithMarks() {
    QFETCH(TestBackend, backend);
    KASSE_TEST_DATABASE(db, backend);
    StaffEditor editor(objConn());
    StaffMember m = waiter("Gabi", "Gabi G");
    // Index 0 is right 1. Right 7 (index 6) is 1 and right 8 (index 7) is 0; the list shows 8
    // before 7, so the row below reads "-", "X" at that place. Office is granted, so the office
    // rule alters nothing here.
    m.rights = {1, 0, 1, 0, 0, 1, 1, 0, 1, 0, 1};
    const int id = editor.save("", m, "pflaume6").id;
    const int gone = editor.save("", waiter("Hans", "Hans H"), "kirsche6").id;
    editor.remove(QString::number(gone));
    const QList<StaffMember> staff = editor.listStaff();
    QList<int> ids;
    for (const StaffMember& s : staff)
        ids << s.id;
    // Hans is inactive and drops out; the rest come in ascending id order, which makes the new
    // member the last one.
    QCOMPARE(ids, (QList<int>{1, 2, id}));
    // id, name, login, rights 1-6, 8, 7, 9, 10, 11.
    QCOMPARE(staffListRow(staff.last()), (QStringList{QString::number(id), "Gabi G", "Gabi", "X", "-", "X",
                                                      "-", "-", "X", "-", "X", "X", "-", "X"}));
}

void TestStaffEditor::loginFindsANewMember_data() {
    QTest::addColumn<TestBackend>("backend");
    QTest::addColumn<int>("office");
    QTest::addColumn<bool>("officeStart");
    QTest::addColumn<int>("route");
    for (TestBackend b : testBackends()) {
        QTest::newRow(rowName(b, "waiter: the POS screen")) << b << 0 << false << int(LoginRoute::PosScreen);
        QTest::newRow(rowName(b, "office start with the Office right: the back office"))
            << b << 1 << true << int(LoginRoute::BackOffice);
        // The same request as in the row before, but without Office: the editor drops the office
        // start on saving, so the login leads to the POS screen.
        QTest::newRow(rowName(b, "office start without the Office right: the POS screen"))
            << b << 0 << true << int(LoginRoute::PosScreen);
    }
}

// A member saved in the editor logs in at the POS by the typed password (any
// case) through the login rules, with the rights the editor gave; once
// deleted the password no longer logs in.
void TestStaffEditor::loginFindsANewMember() {
    QFETCH(TestBackend, backend);
    QFETCH(int, office);
    QFETCH(bool, officeStart);
    QFETCH(int, route);
    KASSE_TEST_DATABASE(db, backend);
    StaffEditor editor(objConn());
    StaffMember m = waiter("Ida", "Ida I");
    m.rights.fill(0);
    // This is right 6 in the numbering used by the lookups below, and Office is right 7. All
    // others stay 0.
    m.rights[StaffRight::CashInOut] = 1;
    m.rights[StaffRight::Office] = office;
    m.officeStart = officeStart;
    const int id = editor.save("", m, "Traube5").id;
    QVERIFY(id > 0);

    LoginContext context;
    context.kassenId = 2;
    const LoginDecision d = decideLogin("traube5", context, findLoginStaff);
    QCOMPARE(int(d.route), route);
    // The operator id is the kassenId 2, then an 8, then the member's id: member 3 gives "283".
    QCOMPARE(d.operatorId, QString("28%1").arg(id));
    QCOMPARE(d.journalText, QString("anmelden Bediener 28%1").arg(id));

    // The rights-by-password lookup finds the member too.
    QVERIFY(checkRightByPassword("traube5", 6));
    // Right 1 was not granted, so the right password by itself must not be enough.
    QVERIFY(!checkRightByPassword("traube5", 1));
    // A global, set to the same number that opens the operator id before getUserRight() is asked
    // about that id.
    intKassenID = 2;
    QCOMPARE(getUserRight(d.operatorId.toLongLong(), 6), 1);
    QCOMPARE(getUserRight(d.operatorId.toLongLong(), 7), office);

    editor.remove(QString::number(id));
    // The same password as before, so the refusal can only come from the removal.
    QCOMPARE(int(decideLogin("traube5", context, findLoginStaff).route), int(LoginRoute::Refused));
    QVERIFY(!checkRightByPassword("traube5", 6));
}

QTEST_MAIN(TestStaffEditor)
#include "tst_staffeditor.moc"

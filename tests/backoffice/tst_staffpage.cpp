/*
 * Operates the staff form of_frmPersonal through its own widgets: members are picked from the
 * list, fields filled and buttons clicked, and the results are read from the widgets or from
 * tbl_personal. Message boxes are answered by a MsgBoxAnswerer, which has to exist before the
 * click that opens them and which records the prompts. The form is tested as a stand-alone page
 * and, with other options or inside frmAdminOffice, as a panel with a different layout and no
 * stamp. Settings and the globals for till and operator are set before the window that depends on
 * them is built.
 */
#include "backoffice/backofficeinstall.h"
#include "backoffice/frmAdminOffice.h"
#include "backoffice/of_frmPersonal.h"
#include "core/database.h"
#include "core/msgbox.h"
#include "core/passwords.h"
#include "core/programstate.h"
#include "core/settings.h"
#include "dbfixture.h"
#include "testsupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTreeWidget>
#include <QtTest>

// The staff editor as a page and as the administration-area panel.
class TestStaffPage : public QObject {
    Q_OBJECT
private slots:
    // The program as main() wires it.
    void initTestCase() { installBackOffice(); }
    void selectingAMemberLoadsItWithoutPassword();
    void officeRuleOnTheSelectors();
    void saveMarksTheMissingFieldOrRefusesThePassword_data();
    void saveMarksTheMissingFieldOrRefusesThePassword();
    void saveNewAndChange();
    void deleteAsks_data();
    void deleteAsks();
    void singleOperatorModeEditsMemberOne();
    void colourButton();
    void panelDifferences();
    void rightsInsideThePanel_data();
    void rightsInsideThePanel();
};

namespace {

// Stores a member through StaffEditor and returns its id. All rights but Office are granted, so
// tests can watch what the missing Office right takes away.
int addMember(const QString& login, int office, int status, const QString& password) {
    StaffMember m;
    m.login = login;
    m.name = login + " Name";
    m.rights.fill(1);
    m.rights[StaffRight::Office] = office;
    m.officeStart = status;
    const int id = StaffEditor(objConn()).save("", m, password).id;
    // The editor would store Status and rights 4 and 5 as 0 for such a member. Plain SQL puts them
    // back to 1, so the form gets a row that breaks the rule.
    if (office == 0 && status == 1) {
        // A row from before the rule (imported or edited elsewhere).
        QSqlQuery q(objConn());
        q.prepare(
            "UPDATE tbl_personal SET Status = 1, UserSetting4 = 1, UserSetting5 = 1 WHERE PersonalID = ?");
        q.addBindValue(id);
        q.exec();
    }
    return id;
}

// Finds the row by the id text in column 0. The result is null when the member is not listed,
// which deleteAsks() uses as its sign of a deletion.
QTreeWidgetItem* rowOf(of_frmPersonal& page, int id) {
    for (int i = 0; i < page.staffList()->topLevelItemCount(); ++i)
        if (page.staffList()->topLevelItem(i)->text(0) == QString::number(id))
            return page.staffList()->topLevelItem(i);
    return nullptr;
}

// Emits the signal instead of sending a mouse event, so the page need not be shown or laid out. If
// the row is missing, QVERIFY returns from this helper before a null item is emitted.
void clickRow(of_frmPersonal& page, int id) {
    QTreeWidgetItem* item = rowOf(page, id);
    QVERIFY(item);
    emit page.staffList()->itemClicked(item, 0);
}

// A refused field is known by its light red background, read from the palette and compared
// exactly.
bool isRefused(QLineEdit* field) {
    return field->palette().color(QPalette::Base) == QColor(0xFF, 0x80, 0x80);
}

// Gives the stored hash, or a null string if the row cannot be read.
QString storedPassword(int id) {
    QSqlQuery q(objConn());
    q.prepare("SELECT Password FROM tbl_personal WHERE PersonalID = ?");
    q.addBindValue(id);
    return q.exec() && q.next() ? q.value(0).toString() : QString();
}

} // namespace

void TestStaffPage::selectingAMemberLoadsItWithoutPassword() {
    KASSE_TEST_DATABASE(db, TestBackend::SQLite);
    const int id = addMember("Jana", 1, 1, "Zitrone1");
    of_frmPersonal page(of_frmPersonal::Options(), nullptr);
    // Nothing is selected yet, so there is nothing to delete.
    QVERIFY(!page.deleteButton()->isEnabled());
    QCOMPARE(page.staffList()->headerItem()->text(1), QString("Name"));
    // Columns 0 to 2 are id, name and login, 3 to 8 are rights 1 to 6, 9 is right 8 and 10 is
    // right 7, Office.
    QCOMPARE(page.staffList()->headerItem()->text(10), QString("Office"));
    clickRow(page, id);
    QCOMPARE(page.hiddenIdField()->text(), QString::number(id));
    QCOMPARE(page.nameField()->text(), QString("Jana Name"));
    QCOMPARE(page.loginField()->text(), QString("Jana"));
    QVERIFY(page.passwordField()->text().isEmpty()); // the hash is never loaded
    QCOMPARE(page.passwordField()->echoMode(), QLineEdit::Password);
    QCOMPARE(page.passwordField()->maxLength(), 24);
    QVERIFY(page.officeStartBox()->isChecked());
    QVERIFY(page.deleteButton()->isEnabled());
    // The page is never shown, so isVisible() would be false for each child. isVisibleTo() asks
    // whether the selector would appear if the page did.
    QVERIFY(!page.rightSelector(StaffRight::PlusMinus)->isVisibleTo(&page));
    // Member 1 is the administrator. The button was just enabled for Jana, so it has to be
    // switched off again on this selection.
    clickRow(page, 1);
    QVERIFY(!page.deleteButton()->isEnabled());
}

void TestStaffPage::officeRuleOnTheSelectors() {
    KASSE_TEST_DATABASE(db, TestBackend::SQLite);
    // Office 0 with status 1 makes addMember() write the contradictory row this test needs.
    const int id = addMember("Karl", 0, 1, "Mango1");
    of_frmPersonal page(of_frmPersonal::Options(), nullptr);
    clickRow(page, id);
    // Stored with rights 4, 5 and the office start but without Office.
    QCOMPARE(page.rightSelector(StaffRight::Articles)->currentIndex(), 0);
    // Index 0 is "nein": the form corrects the stored 1 while loading, before anything is saved.
    QCOMPARE(page.rightSelector(StaffRight::Settings)->currentIndex(), 0);
    QVERIFY(!page.rightSelector(StaffRight::Articles)->isEnabled());
    QVERIFY(!page.officeStartBox()->isChecked());
    QVERIFY(!page.officeStartBox()->isEnabled());
    // "ja" unlocks them without restoring the former values.
    page.rightSelector(StaffRight::Office)->setCurrentIndex(1);
    QVERIFY(page.rightSelector(StaffRight::Settings)->isEnabled());
    QVERIFY(page.officeStartBox()->isEnabled());
    // Unlocking only makes the choice possible; the right has to be granted again by hand.
    QCOMPARE(page.rightSelector(StaffRight::Settings)->currentIndex(), 0);
    page.rightSelector(StaffRight::Settings)->setCurrentIndex(1);
    page.officeStartBox()->setChecked(true);
    // Going back to "nein" must clear both values set just above, not merely lock them.
    page.rightSelector(StaffRight::Office)->setCurrentIndex(0);
    QCOMPARE(page.rightSelector(StaffRight::Settings)->currentIndex(), 0);
    QVERIFY(!page.officeStartBox()->isChecked());
    // The order of the entries matters, because the tests use the index as the value of the right:
    // 0 for "nein", 1 for "ja".
    QCOMPARE(page.rightSelector(0)->itemText(0), QString("nein"));
    QCOMPARE(page.rightSelector(0)->itemText(1), QString("ja"));
}

void TestStaffPage::saveMarksTheMissingFieldOrRefusesThePassword_data() {
    QTest::addColumn<QString>("login");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("refused"); // the field marked light red
    // A missing field is only marked; a password already in use is marked and also explained in
    // one message box.
    QTest::addColumn<int>("messages");
    // All three fields are empty, but only the first in the order login, name, password is marked.
    QTest::newRow("login first") << ""
                                 << ""
                                 << ""
                                 << "txtPersonalLogin" << 0;
    QTest::newRow("then the name") << "Lena"
                                   << ""
                                   << "x1"
                                   << "txtPersonalName" << 0;
    QTest::newRow("then the password") << "Lena"
                                       << "Lena L"
                                       << ""
                                       << "txtPersonalPass" << 0;
    // Differs from Mia's "kokos1" only in case, which still counts as the same password.
    QTest::newRow("password of another member") << "Lena"
                                                << "Lena L"
                                                << "KOKOS1"
                                                << "txtPersonalPass" << 1;
}

void TestStaffPage::saveMarksTheMissingFieldOrRefusesThePassword() {
    QFETCH(QString, login);
    QFETCH(QString, name);
    QFETCH(QString, password);
    QFETCH(QString, refused);
    QFETCH(int, messages);
    KASSE_TEST_DATABASE(db, TestBackend::SQLite);
    addMember("Mia", 1, 0, "kokos1");
    of_frmPersonal page(of_frmPersonal::Options(), nullptr);
    // Counted after Mia was added, so any further row would come from the refused save.
    const int rows = page.staffList()->topLevelItemCount();
    page.loginField()->setText(login);
    page.nameField()->setText(name);
    page.passwordField()->setText(password);
    MsgBoxAnswerer answers({1});
    page.saveButton()->click();
    QCOMPARE(int(answers.calls().size()), messages);
    // Goes through all three fields, so it also proves that the other two are not marked.
    for (QLineEdit* field : {page.loginField(), page.nameField(), page.passwordField()})
        QCOMPARE(isRefused(field), field->objectName() == refused);
    // Nothing stored; the typed fields stay for correction.
    QCOMPARE(page.staffList()->topLevelItemCount(), rows);
    QCOMPARE(page.loginField()->text(), login);
}

void TestStaffPage::saveNewAndChange() {
    KASSE_TEST_DATABASE(db, TestBackend::SQLite);
    of_frmPersonal page(of_frmPersonal::Options(), nullptr);
    // Also serves as the index of the new row: with two rows before, the new member appears at
    // index 2, at the end of the list.
    const int rows = page.staffList()->topLevelItemCount();
    page.loginField()->setText("Nora");
    page.nameField()->setText("Nora N");
    page.passwordField()->setText("Feige9");
    page.rightSelector(StaffRight::Office)->setCurrentIndex(1);
    page.rightSelector(StaffRight::Settings)->setCurrentIndex(1);
    // Two answers are supplied although only the change uses one; that the insert asks nothing is
    // checked right after the click.
    MsgBoxAnswerer answers({1, 1});
    page.saveButton()->click();
    QVERIFY(answers.calls().isEmpty()); // a new member is stored without a message
    QCOMPARE(page.staffList()->topLevelItemCount(), rows + 1);
    // The form is emptied after an insert, ready for the next new member.
    QVERIFY(page.loginField()->text().isEmpty());
    QTreeWidgetItem* item = page.staffList()->topLevelItem(rows);
    QCOMPARE(item->text(2), QString("Nora"));
    // Column 7 is right 5, Settings. It was kept because Office was set to "ja" first.
    QCOMPARE(item->text(7), QString("X"));
    const int id = item->text(0).toInt();
    const QString hash = storedPassword(id);

    // Selecting the row loads its id and leaves the password field empty, so the next save is a
    // change that keeps the password.
    emit page.staffList()->itemClicked(item, 0);
    page.nameField()->setText("Nora Neu");
    page.saveButton()->click();
    QCOMPARE(answers.prompts(), QStringList{"Die Personaldaten wurden gespeichert."});
    // The row is fetched again instead of using item, so the check does not depend on the old item
    // surviving the save.
    QCOMPARE(page.staffList()->topLevelItem(rows)->text(1), QString("Nora Neu"));
    // The very same string is expected, so the hash was neither replaced nor computed anew.
    QCOMPARE(storedPassword(id), hash);
    QVERIFY(verifyPassword("feige9", hash));
}

void TestStaffPage::deleteAsks_data() {
    QTest::addColumn<bool>("panel");
    // Answer 1 is the consenting button (OK or "ja") and 2 the declining one (cancel or "nein").
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("deleted");
    QTest::newRow("page, OK") << false << 1 << true;
    QTest::newRow("page, cancel") << false << 2 << false;
    QTest::newRow("panel, ja") << true << 1 << true;
    QTest::newRow("panel, nein") << true << 2 << false;
}

void TestStaffPage::deleteAsks() {
    QFETCH(bool, panel);
    QFETCH(int, answer);
    QFETCH(bool, deleted);
    KASSE_TEST_DATABASE(db, TestBackend::SQLite);
    const int id = addMember("Otto", 1, 0, "Quitte1");
    of_frmPersonal::Options options;
    options.adminPanel = panel;
    of_frmPersonal page(options, nullptr);
    page.resize(1000, 700);
    if (panel) page.showPanel();
    clickRow(page, id);
    MsgBoxAnswerer answers({answer});
    page.deleteButton()->click();
    QCOMPARE(answers.calls().size(), 1);
    QCOMPARE(answers.calls()[0].prompt, QString("Wollen Sie diesen Mitarbeiter wirklich löschen?"));
    // The page asks through the system's box, the panel through the program's own frmMsgBox with
    // "ja" and "nein".
    QCOMPARE(answers.calls()[0].form, QString(panel ? "frmMsgBox" : "system"));
    if (panel) QCOMPARE(answers.calls()[0].buttons, (QStringList{"ja", "nein"}));
    QCOMPARE(rowOf(page, id) == nullptr, deleted);
    // Holds after a refusal too: either answer drops the selection, so a member has to be picked
    // again before another delete.
    QVERIFY(page.hiddenIdField()->text().isEmpty());

    // Member 1 is refused before any question (its row leaves "löschen" off;
    // the click handler refuses it all the same).
    clickRow(page, 1);
    QVERIFY(!page.deleteButton()->isEnabled());
    MsgBoxAnswerer refusal({1});
    // click() does nothing on a disabled button, so the handler is called directly to reach its
    // own check. The single prompt shows that no question came before the refusal.
    page.cmdPersonalDelete_Click();
    QCOMPARE(refusal.prompts(), QStringList{"Der Administrator (Personal-ID 1) kann nicht gelöscht werden."});
    QVERIFY(rowOf(page, 1));
}

void TestStaffPage::singleOperatorModeEditsMemberOne() {
    KASSE_TEST_DATABASE(db, TestBackend::SQLite);
    // Has to precede the page: the checks follow its construction directly, with no reload
    // between.
    setSetting("GLOBAL", "Operationstatus", "1");
    of_frmPersonal page(of_frmPersonal::Options(), nullptr);
    QVERIFY(!page.staffList()->isEnabled());
    QVERIFY(!page.newButton()->isEnabled());
    // Member 1 is loaded without a click, as the list cannot be used in this mode.
    QCOMPARE(page.hiddenIdField()->text(), QString("1"));
    QCOMPARE(page.loginField()->text(), QString("Admin"));
    const int rows = page.staffList()->topLevelItemCount();
    page.nameField()->setText("Inhaber");
    page.loginField()->setText("Boss");
    // One answer for each of the two messages, first the notice about the administrator, then the
    // confirmation.
    MsgBoxAnswerer answers({1, 1});
    page.saveButton()->click();
    QCOMPARE(answers.prompts(),
             (QStringList{"Beim Administrator werden nur Name und Passwort geändert; Login und "
                          "Rechte bleiben erhalten.",
                          "Die Personaldaten wurden gespeichert."}));
    QCOMPARE(page.staffList()->topLevelItemCount(), rows);
    QCOMPARE(rowOf(page, 1)->text(1), QString("Inhaber"));
    // "Boss" was typed, but the administrator's login stays; only the name has changed.
    QCOMPARE(rowOf(page, 1)->text(2), QString("Admin"));
}

void TestStaffPage::colourButton() {
    KASSE_TEST_DATABASE(db, TestBackend::SQLite);
    of_frmPersonal page(of_frmPersonal::Options(), nullptr);
    // The chooser is replaced by a function with a fixed result, so no dialog opens and waits for
    // input.
    page.setColourChooser([](QWidget*, qint64) { return qint64(0x0000FF); });
    page.colourButton()->click();
    QCOMPARE(page.tableColour(), 0x0000FF);
    page.setColourChooser([](QWidget*, qint64) { return qint64(-1); });
    page.colourButton()->click();
    // A result of -1 does not keep the 0x0000FF chosen before; the colour goes to light grey,
    // 0xC0C0C0.
    QCOMPARE(page.tableColour(), 0xC0C0C0);
}

void TestStaffPage::panelDifferences() {
    KASSE_TEST_DATABASE(db, TestBackend::SQLite);
    intKassenID = 1;
    // The digits are till 1, then 8, then member 1. Both globals must be set before the area is
    // built, since its buttons depend on this operator's rights.
    strKellnerID = "181"; // member 1 holds the settings right
    frmAdminOffice area(nullptr, QSize(1024, 768));
    area.show();
    QVERIFY(area.button("cmdPersonal")->isEnabled());
    area.button("cmdPersonal")->click();
    auto* panel = qobject_cast<of_frmPersonal*>(area.panel("pbPersonal"));
    QVERIFY(panel);
    QCOMPARE(area.visiblePanel(), QString("pbPersonal"));
    // Hidden on the page but present here. isVisible() can be used because the area has been
    // shown.
    QVERIFY(panel->rightSelector(StaffRight::PlusMinus)->isVisible());
    QVERIFY(panel->hiddenIdField()->text().isEmpty());
    // The list takes the panel below the fields, columns scaled to it.
    const QRect list = panel->staffList()->geometry();
    QCOMPARE(list.top(), 224);
    QCOMPARE(list.width(), panel->width() - 16);
    // The two factors of 15 cancel out, so the column gets 1700/13250 of the list's width: a list
    // 1000 wide gives 128.3, rounded to 128.
    const double factor = list.width() * 15.0 / 13250;
    QCOMPARE(panel->staffList()->header()->sectionSize(1), qRound(1700 * factor / 15));
    // The panel stores no stamp.
    panel->loginField()->setText("Paul");
    panel->nameField()->setText("Paul P");
    panel->passwordField()->setText("Dattel4");
    panel->saveButton()->click();
    QSqlQuery q(objConn());
    q.exec("SELECT Checkprotocol FROM tbl_personal WHERE Login = 'Paul'");
    // The row must exist first; otherwise an absent member could pass for one without a stamp.
    QVERIFY(q.next());
    QVERIFY(q.value(0).isNull());

    setSetting("GLOBAL", "Operationstatus", "1");
    setSetting("GLOBAL", "Operationlogin", "0");
    // A second area is built after the settings change, and its button is the one checked.
    frmAdminOffice locked(nullptr, QSize(1024, 768));
    QVERIFY(!locked.button("cmdPersonal")->isEnabled());
}

void TestStaffPage::rightsInsideThePanel_data() {
    QTest::addColumn<QSize>("screen");
    // The number of columns expected for the rights' labels, not for the member list.
    QTest::addColumn<int>("columns");
    QTest::newRow("800x600") << QSize(800, 600) << 2;
    QTest::newRow("1024x768") << QSize(1024, 768) << 3;
    QTest::newRow("1920x1080") << QSize(1920, 1080) << 3;
}

// The administration area's staff panel at every screen size: every right
// (label and list) and the table-colour key lie whole inside the rights'
// group and the panel, on no other control; the member list begins below
// the group.  A narrow panel takes the rights in two columns.
void TestStaffPage::rightsInsideThePanel() {
    QFETCH(QSize, screen);
    QFETCH(int, columns);
    KASSE_TEST_DATABASE(db, TestBackend::SQLite);
    // Same till and operator as in panelDifferences(), so that the staff button is enabled and its
    // click opens the panel.
    intKassenID = 1;
    strKellnerID = "181";
    frmAdminOffice area(nullptr, screen);
    area.show();
    area.button("cmdPersonal")->click();
    auto* panel = qobject_cast<of_frmPersonal*>(area.panel("pbPersonal"));
    QVERIFY(panel && panel->isVisible());
    auto* group = panel->findChild<QWidget*>("fraRechte");
    QVERIFY(group);
    const QRect groupRect = group->geometry();
    QVERIFY2(panel->rect().contains(groupRect),
             qPrintable(QStringLiteral("rights' group at %1,%2 %3x%4 in a panel %5x%6")
                            .arg(groupRect.x())
                            .arg(groupRect.y())
                            .arg(groupRect.width())
                            .arg(groupRect.height())
                            .arg(panel->width())
                            .arg(panel->height())));
    QList<QWidget*> controls;
    // Collects the distinct left edges of the labels. Labels below one another share an edge, so
    // the size of the set is the number of columns.
    QSet<int> lefts;
    for (int right = 0; right < kStaffRightCount; ++right) {
        // Labels are numbered from 1 and selectors from 0: right 0 belongs to lblPersonal1.
        auto* label = panel->findChild<QLabel*>(QStringLiteral("lblPersonal%1").arg(right + 1));
        QVERIFY(label && label->isVisible());
        controls << label << panel->rightSelector(right);
        lefts << label->x();
    }
    // Added to the controls but not to lefts, so the colour key takes part in the overlap check
    // without counting as a column.
    controls << panel->findChild<QWidget*>("cmdTischColor");
    QCOMPARE(lefts.size(), columns);
    for (QWidget* w : controls) {
        // geometry() is relative to the parent, so it is compared with the group's rect(), which
        // starts at 0,0, and not with groupRect.
        const QRect inGroup = w->geometry();
        QVERIFY2(group->rect().contains(inGroup),
                 qPrintable(QStringLiteral("%1 at %2,%3 %4x%5 outside its group %6x%7")
                                .arg(w->objectName())
                                .arg(inGroup.x())
                                .arg(inGroup.y())
                                .arg(inGroup.width())
                                .arg(inGroup.height())
                                .arg(group->width())
                                .arg(group->height())));
        // Compares every control with every other and skips only itself. Controls that merely
        // touch do not intersect and are accepted.
        for (QWidget* other : controls)
            QVERIFY2(other == w || !other->geometry().intersects(inGroup),
                     qPrintable(w->objectName() + " on " + other->objectName()));
    }
    const QRect list = panel->staffList()->geometry();
    // QRect::bottom() is the last row inside the rectangle: a group at 100 with height 50 ends at
    // 149, so the list may start at 150.
    QVERIFY(list.top() > groupRect.bottom());
    QVERIFY(list.height() > 60 && list.bottom() < panel->height());
}

// The Q_OBJECT class is declared in a .cpp, so its moc file has to be included after it.
QTEST_MAIN(TestStaffPage)
#include "tst_staffpage.moc"

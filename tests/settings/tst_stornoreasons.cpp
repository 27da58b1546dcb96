/*
 * Checks the cancellation reasons twice: first through the functions that read, save and delete
 * them, then through the settings page built on top. Each test runs once per backend and starts
 * from the same three reasons, so the expected ids and texts are fixed. Results are read back from
 * the database and the journal as well as from return values. The steps inside a test build on
 * each other: later counts and ids depend on what earlier saves and deletions left behind.
 */
#include "backoffice/officepages.h"
#include "core/database.h"
#include "core/msgbox.h"
#include "core/sqldialect.h"
#include "dbfixture.h"
#include "fakeofficehost.h"
#include "settings/of_frmSettStorno.h"
#include "settings/settingsinstall.h"
#include "settings/settingspages.h"
#include "settings/stornoreasons.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTreeWidget>
#include <QtTest>

// The cancellation reasons page and its rules, on SQLite and PostgreSQL.

namespace {

// Folds each row into "id:text", so one comparison covers ids, texts, order and leading blanks, as
// in "4:  Bruch".
QStringList reasons() {
    QStringList texts;
    for (const StornoReasonRow& r : readStornoReasons(objConn()))
        texts << QString::number(r.id) + ":" + r.text;
    return texts;
}

// Reads over the journal's own connection, not objConn(). A failed query gives an empty list,
// which the callers' comparisons then reject.
QStringList journal(const QString& like) {
    QSqlQuery q(objConnProtokol());
    q.prepare("SELECT Aktion FROM TBL_AUSWERTUNG WHERE Aktion LIKE ? ORDER BY SID");
    q.addBindValue(like);
    q.exec();
    QStringList lines;
    while (q.next())
        lines << q.value(0).toString();
    return lines;
}

void backendColumn() {
    QTest::addColumn<TestBackend>("backend");
}

} // namespace

class TestStornoReasons : public QObject {
    Q_OBJECT
private slots:
    // The program as main() wires it.
    void initTestCase() { installSettings(); }
    // Qt Test pairs slots by name: the _data slot supplies the rows, and the test of the same name
    // runs once for each.
    void saveAndDelete_data();
    void saveAndDelete();
    void page_data();
    void page();
};

void TestStornoReasons::saveAndDelete_data() {
    backendColumn();
    for (TestBackend b : testBackends())
        QTest::newRow(backendLabel(b).toUtf8().constData()) << b;
}

// Blank texts are refused, texts are kept as typed, reason 1 stays.
void TestStornoReasons::saveAndDelete() {
    QFETCH(TestBackend, backend);
    KASSE_TEST_DATABASE(db, backend);
    QCOMPARE(reasons(), (QStringList{"1:Falsch gebucht", "2:Gast hat storniert", "3:Bon reaktivieren"}));

    QVERIFY(!saveStornoReason(objConn(), 0, "   ").saved);
    QVERIFY(!saveStornoReason(objConn(), 0, "").saved);
    // Id 0 adds a reason, an existing id changes that one. The new reason gets id 4, after the
    // three already there.
    QVERIFY(saveStornoReason(objConn(), 0, "  Bruch").saved);
    QVERIFY(saveStornoReason(objConn(), 2, "Gast ging").saved);
    QCOMPARE(reasons(), (QStringList{"1:Falsch gebucht", "2:Gast ging", "3:Bon reaktivieren", "4:  Bruch"}));
    // Two lines for four attempts: the refused blank texts must leave no journal entry.
    QCOMPARE(journal("Speichern Stornogrund%"),
             (QStringList{"Speichern Stornogrund: '  Bruch'", "Speichern Stornogrund: 'Gast ging'"}));

    QVERIFY(!deleteStornoReason(objConn(), 1, "Falsch gebucht"));
    QVERIFY(!deleteStornoReason(objConn(), 0, ""));
    QVERIFY(deleteStornoReason(objConn(), 4, "  Bruch"));
    QCOMPARE(reasons(), (QStringList{"1:Falsch gebucht", "2:Gast ging", "3:Bon reaktivieren"}));
    QCOMPARE(journal("Löschen Stornogrund%"), QStringList{"Löschen Stornogrund: '  Bruch'"});
}

void TestStornoReasons::page_data() {
    saveAndDelete_data();
}

// The page from the back office: reason 1 cannot be removed, the others can;
// an emptied table opens ready for the first reason.
void TestStornoReasons::page() {
    QFETCH(TestBackend, backend);
    KASSE_TEST_DATABASE(db, backend);
    registerSettingsPages();
    FakeHost host;
    // Without a parent the widget belongs to the unique_ptr; page only borrows it. The host is
    // declared earlier and so outlives the page.
    std::unique_ptr<QWidget> widget(createOfficePage(OfficePage::CancellationReasons, host, nullptr));
    auto* page = qobject_cast<of_frmSettStorno*>(widget.get());
    QVERIFY(page);
    QCOMPARE(host.area, QString("Einstellungen"));
    QCOMPARE(host.title, QString("Stornogründen"));
    QCOMPARE(page->lvStorno->topLevelItemCount(), 3);
    QVERIFY(!page->cmdStornoSave->isEnabled());
    QVERIFY(page->cmdStornoNew->isEnabled());

    // The argument is the row in the list, counted from 0, not the reason's id: row 0 shows reason
    // 1.
    page->lvStorno_ItemClick(0);
    QCOMPARE(page->txtNewDescr->text(), QString("Falsch gebucht"));
    QVERIFY(!page->cmdStornoDelete->isEnabled());
    {
        MsgBoxAnswerer answers;
        // Calling the handler directly bypasses the disabled button, so the handler must refuse by
        // itself.
        page->cmdStornoDelete_Click();
        QCOMPARE(answers.prompts(), QStringList{"Der Stornogrund kann nicht gelöscht werden."});
    }
    QCOMPARE(reasons().size(), 3);
    QCOMPARE(page->openReason(), 0);

    // Blank: refused with its message.
    page->cmdStornoNew_Click();
    page->txtNewDescr->setText("  ");
    {
        MsgBoxAnswerer answers;
        page->cmdStornoSave_Click();
        QCOMPARE(answers.prompts(), QStringList{"Überprüfen Sie bitte die Stornogrund-Bezeichnung!"});
    }
    // The closing report prints the reason: characters outside
    // Windows-1252 are refused by name, nothing stored.
    page->txtNewDescr->setText("Gast unzufrieden ☹");
    {
        MsgBoxAnswerer answers;
        page->cmdStornoSave_Click();
        QCOMPARE(answers.prompts().size(), 1);
        QVERIFY2(answers.prompts().first().contains("„☹“ (U+2639)"), qPrintable(answers.prompts().first()));
    }
    QCOMPARE(reasons().size(), 3);
    // Saved without another click on New: the refused attempts must have left the page entering a
    // new reason, or the list would not grow to 4.
    page->txtNewDescr->setText("Reklamation");
    page->cmdStornoSave_Click();
    QCOMPARE(page->lvStorno->topLevelItemCount(), 4);

    // Cancelled deletion keeps the reason; confirmed deletion removes it.
    page->lvStorno_ItemClick(3);
    QVERIFY(page->cmdStornoDelete->isEnabled());
    {
        // Answer 2 cancels the question, answer 1 further down confirms it.
        MsgBoxAnswerer answers({2});
        page->cmdStornoDelete_Click();
    }
    QCOMPARE(page->lvStorno->topLevelItemCount(), 4);
    page->lvStorno_ItemClick(3);
    {
        MsgBoxAnswerer answers({1});
        page->cmdStornoDelete_Click();
        QCOMPARE(answers.prompts(), QStringList{"Wollen Sie den Stornogrund wirklich löschen?"});
    }
    QCOMPARE(page->lvStorno->topLevelItemCount(), 3);

    QVERIFY(sql::exec(objConn(), "DELETE FROM TBL_STORNOGROUND"));
    page->fillStornoList();
    // isHidden() reads the frame's own flag; isVisible() would be false anyway, as the test never
    // shows the page.
    QVERIFY(!page->frameStornoHidden->isHidden());
    QVERIFY(page->cmdStornoSave->isEnabled());
    QVERIFY(!page->cmdStornoNew->isEnabled());
}

QTEST_MAIN(TestStornoReasons)
#include "tst_stornoreasons.moc"

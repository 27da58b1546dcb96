/*
 * Drives the database settings dialog through its slots and checks what it leaves behind: settings
 * in config.ini, lines in the journal table, message boxes and requested exit codes. Most cases
 * build a temporary program folder with openTerminal(), store settings, construct the dialog, call
 * a slot and then read those four places back. The exit hook and message box answerers stand in
 * for the user and for the end of the process, so both must be in place before a slot runs.
 * cleanup() then removes windows, connections and folder in that order, which keeps the cases
 * independent of each other.
 */
#include "core/database.h"
#include "core/defaults.h"
#include "core/msgbox.h"
#include "core/programend.h"
#include "core/programstate.h"
#include "core/scrambler.h"
#include "core/settings.h"
#include "core/startup.h"
#include "core/windowregistry.h"
#include "dbfixture.h"
#include "settings/frmsetting.h"
#include "settings/settingsinstall.h"
#include "testsupport.h"

#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTreeWidget>
#include <QtTest>

class TestFrmSetting : public QObject {
    Q_OBJECT
private slots:
    // The program as main() wires it.
    void initTestCase() { installSettings(); }
    void init();
    void cleanup();
    void backupList_data();
    void backupList();
    void loadsTheStoredView_data();
    void loadsTheStoredView();
    void switchingViewsWritesNothing();
    void connectToABackup_data();
    void connectToABackup();
    void saves_data();
    void saves();
    void testEmbeddedFile_data();
    void testEmbeddedFile();
    void testServerSource_data();
    void testServerSource();
    void unreadableChosenFile();
    void restoreDefaultPassword_data();
    void restoreDefaultPassword();
    void startUpOpensThisDialog();

private:
    void openTerminal();
    QStringList journal() const;
    // Set by openTerminal() and released by cleanup(). Cases that build their own folder or a
    // server fixture leave it null, so they must not read files through it.
    std::unique_ptr<TempProgramFolder> m_folder;
    // Present for the whole case, with no answers listed. Cases that check a box put a second
    // answerer with their own answers on the stack, just before the step that raises it.
    std::unique_ptr<MsgBoxAnswerer> m_anyBox;
    // Exit codes in the order they were requested. An empty list means that the program was not
    // asked to end, and comparing the whole list also catches a second request.
    QList<int> m_exits;
};

namespace {
// The same key scrambles the passwords a case stores and unscrambles the ones the dialog saved, so
// the two directions can be compared.
const int kKey = scrambleKey(ScrambleKey::DatabasePassword);
QString plain(const QString& stored) {
    return scrambleText(stored, kKey, kUnscramble);
}
} // namespace

void TestFrmSetting::init() {
    m_anyBox = std::make_unique<MsgBoxAnswerer>();
    m_exits.clear();
    // The reset comes first because it replaces the whole struct: done after the next line, it
    // would wipe the exit hook, and a request to end would no longer reach m_exits.
    programEndServices() = ProgramEndServices{};
    programEndServices().exitProgram = [this](int code) { m_exits << code; };
    // The prompts, titles and journal lines expected below are the German ones.
    strLanguage = "german";
}

void TestFrmSetting::cleanup() {
    // Each case starts without the windows of the one before.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Dialogs made with new are not deleted by their cases. Those still alive after the pending
    // deletions above are taken here.
    qDeleteAll(QApplication::topLevelWidgets());
    // Connections are closed before the folder goes, since the journal database opened by
    // openTerminal() lies inside it.
    closeDatabaseConnections();
    releaseSingleInstanceLock();
    m_folder.reset();
    m_anyBox.reset();
    // The hook captured this object's pointer, so it is not left installed between cases.
    programEndServices() = ProgramEndServices{};
}

void TestFrmSetting::openTerminal() {
    m_folder = std::make_unique<TempProgramFolder>(TempProgramFolder::CopyOfStaged);
    QVERIFY(ensureConfigFile());
    // QFile::copy does not overwrite, so a journal database already present in data would stay.
    // The copy must come before the connection is opened on it.
    QFile::copy(m_folder->file("defaultbackup/protokol.posdb"), m_folder->file("data/protokol.posdb"));
    QVERIFY(openProtokolConnection());
}

// Sorted by SID, so last() is the entry with the highest number, which the cases take as the
// newest. A failed query gives an empty list.
QStringList TestFrmSetting::journal() const {
    QStringList lines;
    QSqlQuery q(objConnProtokol());
    if (q.exec("SELECT Aktion FROM TBL_AUSWERTUNG ORDER BY SID"))
        while (q.next())
            lines << q.value(0).toString();
    return lines;
}

void TestFrmSetting::backupList_data() {
    QTest::addColumn<QStringList>("files");  // name:size
    QTest::addColumn<QStringList>("listed"); // name:kilobytes, sorted
    // A kilobyte is 1000 bytes here and halves go to the even number: 2500 bytes are 2.5 and give
    // 2, while 1500 bytes are 1.5 and also give 2. 1499 bytes give 1.
    QTest::newRow("sizes round half to even")
        << QStringList{"a.mdb:1499", "b.mdb:2500", "c.mdb:1500", "d.mdb:1500000", "e.mdb:0"}
        << QStringList{"a.mdb:1", "b.mdb:2", "c.mdb:2", "d.mdb:1500", "e.mdb:0"};
    // The ending must be the last part of the name: y.mdb.bak and z.mdbx drop out, while x.MDB
    // stays and its 10 bytes round to 0.
    QTest::newRow("only mdb files, any case")
        << QStringList{"x.MDB:10", "notes.txt:10", "y.mdb.bak:10", "z.mdbx:10"} << QStringList{"x.MDB:0"};
    QTest::newRow("empty folder") << QStringList() << QStringList();
}

void TestFrmSetting::backupList() {
    QFETCH(QStringList, files);
    QFETCH(QStringList, listed);
    TempProgramFolder folder;
    // Creates the backup folder and, in it, a directory with a matching ending. It appears in no
    // expected list, so each row also proves that directories are left out, even the empty one.
    QDir().mkpath(folder.file("backups/sub.mdb"));
    for (const QString& f : files) {
        const QStringList p = f.split(':');
        folder.writeFile("backups/" + p[0], QByteArray(p[1].toInt(), 'x'));
    }
    QStringList got;
    for (const BackupListRow& r : listBackupFiles(folder.file("backups"))) {
        got << r.name + ':' + QString::number(r.sizeKb);
        QVERIFY(QDateTime::fromString(r.created, "dd.MM.yyyy hh:mm:ss").isValid());
    }
    // Sorting takes the order of the directory listing out of the comparison; the expected lists
    // are written in sorted order.
    got.sort();
    QCOMPARE(got, listed);
    // A folder that does not exist counts as one without backups and gives no rows.
    QVERIFY(listBackupFiles(folder.file("missing")).isEmpty());
}

void TestFrmSetting::loadsTheStoredView_data() {
    QTest::addColumn<QString>("dbConn");
    QTest::addColumn<bool>("odbc");
    QTest::newRow("embedded file") << "" << false;
    QTest::newRow("server source") << "ODBC" << true;
    QTest::newRow("any other value is a server") << "x" << true;
}

// Both sets of values are stored in each row and differ from each other, so a dialog that filled
// its fields from the wrong set would fail. The settings must be written before the dialog is
// constructed, because its fields are checked without showing it.
void TestFrmSetting::loadsTheStoredView() {
    QFETCH(QString, dbConn);
    QFETCH(bool, odbc);
    openTerminal();
    setSetting("GLOBAL", "DBConn", dbConn);
    // Stored scrambled, as the program keeps it; the field must later hold the plain text again.
    setSetting("GLOBAL", "DBPass", scrambleText("filepass", kKey, kScramble));
    setSetting("GLOBAL", "DBODBCName", "kasse-dsn");
    setSetting("GLOBAL", "DBODBCPass", scrambleText("srvpass", kKey, kScramble));
    const QString backups = m_folder->file("backupdata");
    setSetting("SERVICE", "DBsavepath", backups);
    m_folder->writeFile("backupdata/db_source_01.12.2026.mdb", "x");
    frmSetting dialog;
    QCOMPARE(dialog.windowTitle(), QString(" Belamir Rivesk ::: Datenbank - Einstellungen"));
    QCOMPARE(dialog.odbcView(), odbc);
    if (odbc) {
        QCOMPARE(dialog.txtODBCName()->text(), QString("kasse-dsn"));
        QCOMPARE(dialog.txtODBCPass()->text(), QString("srvpass"));
    } else {
        QCOMPARE(dialog.txtDB()->text(), readSetting("GLOBAL", "DBPath"));
        QCOMPARE(dialog.txtDBPass()->text(), QString("filepass"));
        QCOMPARE(dialog.txtDBPass()->echoMode(), QLineEdit::Password);
        QCOMPARE(dialog.LvDBList()->topLevelItemCount(), 1);
        QCOMPARE(dialog.LvDBList()->headerItem()->text(0), QString("Datei"));
        // Every column title ("Größe (KB)" beside the name) reads whole.
        const QFontMetrics titles(dialog.LvDBList()->header()->font());
        for (int c = 0; c < dialog.LvDBList()->columnCount(); ++c) {
            const QString title = dialog.LvDBList()->headerItem()->text(c);
            QVERIFY2(
                titles.horizontalAdvance(title) + 8 <= dialog.LvDBList()->columnWidth(c),
                qPrintable(
                    QStringLiteral("\"%1\" in %2 pixels").arg(title).arg(dialog.LvDBList()->columnWidth(c))));
        }
        QCOMPARE(dialog.cmdDBDelete()->text(), QString("verbinden"));
        // Nothing is selected yet. connectToABackup() checks that a click on a row enables the
        // button.
        QVERIFY(!dialog.cmdDBDelete()->isEnabled());
    }
}

// Index 1 shows the server view and 0 the file view. Comparing config.ini byte by byte also
// catches a rewrite that leaves the values equal but changes their layout.
void TestFrmSetting::switchingViewsWritesNothing() {
    openTerminal();
    const QByteArray before = m_folder->readFile("data/config.ini");
    auto* dialog = new frmSetting;
    dialog->show();
    dialog->ConnOption_Click(1);
    QVERIFY(dialog->odbcView());
    dialog->ConnOption_Click(0);
    QVERIFY(!dialog->odbcView());
    dialog->ConnOption_Click(1);
    dialog->cmdExit_Click();
    QCOMPARE(m_folder->readFile("data/config.ini"), before);
    QCOMPARE(m_exits, QList<int>()); // "beenden" only closes the dialog
}

void TestFrmSetting::connectToABackup_data() {
    QTest::addColumn<int>("answer");
    QTest::newRow("ja") << 1;
    QTest::newRow("nein") << 2;
}

void TestFrmSetting::connectToABackup() {
    QFETCH(int, answer);
    openTerminal();
    const QString backups = m_folder->file("backupdata");
    setSetting("SERVICE", "DBsavepath", backups);
    QDir().mkpath(backups);
    QFile::copy(m_folder->file("data/db_source.mdb"), backups + "/db_source_01.12.2026.mdb");
    const QByteArray before = m_folder->readFile("data/config.ini");
    auto* dialog = new frmSetting;
    dialog->show();
    // The password typed beside the list is the one stored for the backup, as the check on DBPass
    // below shows.
    dialog->txtDBPass()->setText("copypass");
    dialog->LvDBList_ItemClick(0);
    QVERIFY(dialog->cmdDBDelete()->isEnabled());
    // The first answer goes to the question, the second to the restart note that follows only
    // after "ja".
    MsgBoxAnswerer answers({answer, 1});
    dialog->cmdDBDelete_Click();
    QCOMPARE(answers.calls()[0].prompt,
             QString("Wollen Sie das Programm wirklich mit dieser Sicherungskopie verbinden?"));
    QCOMPARE(answers.calls()[0].buttons, (QStringList{"ja", "nein"}));
    // After "nein" the question remains the only box, and neither the settings nor the running
    // program are affected.
    if (answer != 1) {
        QCOMPARE(answers.calls().size(), 1);
        QCOMPARE(m_folder->readFile("data/config.ini"), before);
        QCOMPARE(m_exits, QList<int>());
        return;
    }
    const QString target = QDir(backups).filePath("db_source_01.12.2026.mdb");
    QCOMPARE(readSetting("GLOBAL", "DBPath"), target);
    // An empty DBConn selects the embedded file, so the new path is the one in force at the next
    // start.
    QCOMPARE(readSetting("GLOBAL", "DBConn"), QString());
    QCOMPARE(plain(readSetting("GLOBAL", "DBPass")), QString("copypass"));
    QCOMPARE(journal().last(), "Datenbank-Einstellungen gespeichert: " + target);
    QCOMPARE(answers.calls().last().prompt, QString("Starten Sie bitte das Programm neu."));
    QCOMPARE(m_exits, QList<int>{0});
}

void TestFrmSetting::saves_data() {
    QTest::addColumn<bool>("server");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("written");
    QTest::addColumn<QString>("journalLine");
    QTest::newRow("file") << false << "/srv/kasse/db.mdb" << true
                          << "Datenbank-Einstellungen gespeichert: /srv/kasse/db.mdb";
    // A path of two blanks leaves config.ini alone, but the journal line and the restart still
    // follow. The line ends in three blanks: one from the fixed text and two from the path.
    QTest::newRow("blank path") << false << "  " << false << "Datenbank-Einstellungen gespeichert:   ";
    QTest::newRow("server") << true << "postgresql://pos@db:5432/kasse" << true << "ODBC-Daten gespeichert.";
    QTest::newRow("blank name") << true << "" << false << "ODBC-Daten gespeichert.";
}

// One body serves both views: the flag picks the fields, the save slot and the setting names.
// Journal line, restart note and exit code 0 are checked for each row before the split on whether
// anything was written.
void TestFrmSetting::saves() {
    QFETCH(bool, server);
    QFETCH(QString, name);
    QFETCH(bool, written);
    QFETCH(QString, journalLine);
    openTerminal();
    const QByteArray before = m_folder->readFile("data/config.ini");
    MsgBoxAnswerer answers({1});
    auto* dialog = new frmSetting;
    dialog->show();
    if (server) {
        dialog->ConnOption_Click(1);
        dialog->txtODBCName()->setText(name);
        dialog->txtODBCPass()->setText("secret");
        dialog->cmdSicherungODBCSave_Click();
    } else {
        dialog->txtDB()->setText(name);
        dialog->txtDBPass()->setText("secret");
        dialog->cmdSicherungSave_Click();
    }
    QCOMPARE(journal().last(), journalLine);
    QCOMPARE(answers.prompts(), QStringList{"Starten Sie bitte das Programm neu."});
    QCOMPARE(m_exits, QList<int>{0});
    // Accepts a dialog that is already gone as well as one that is closed but still waiting for
    // its deletion.
    QVERIFY(!findTopLevelWindow("frmSetting") || !findTopLevelWindow("frmSetting")->isVisible());
    if (!written) {
        QCOMPARE(m_folder->readFile("data/config.ini"), before);
        return;
    }
    QCOMPARE(readSetting("GLOBAL", "DBConn"), server ? QString("ODBC") : QString());
    QCOMPARE(readSetting("GLOBAL", server ? "DBODBCName" : "DBPath"), name);
    const QString stored = readSetting("GLOBAL", server ? "DBODBCPass" : "DBPass");
    QVERIFY(stored != "secret"); // never in clear
    QCOMPARE(plain(stored), QString("secret"));
}

void TestFrmSetting::testEmbeddedFile_data() {
    QTest::addColumn<QString>("file"); // relative to the program folder
    QTest::addColumn<QString>("message");
    QTest::newRow("shipped database") << "data/db_source.mdb"
                                      << "Die Verbindung mit der Datenbank wurde erfolgreich hergestellt.";
    // This file exists and can be read, so the row tests the refusal of wrong content, apart from
    // the missing file in the next row.
    QTest::newRow("not a database") << "data/config.ini"
                                    << "Die Verbindung mit der Datenbank konnte nicht hergestellt werden.";
    QTest::newRow("missing") << "data/none.mdb"
                             << "Die Verbindung mit der Datenbank konnte nicht hergestellt werden.";
}

void TestFrmSetting::testEmbeddedFile() {
    QFETCH(QString, file);
    QFETCH(QString, message);
    openTerminal();
    auto* dialog = new frmSetting;
    dialog->show();
    dialog->txtDB()->setText(m_folder->file(file));
    MsgBoxAnswerer answers({1});
    dialog->txtVerbindTest_Click();
    QCOMPARE(answers.calls().size(), 1);
    // Only the end of the prompt is compared, because other text may stand before the message. The
    // full prompt is printed on failure.
    QVERIFY2(answers.calls()[0].prompt.endsWith(message), qPrintable(answers.calls()[0].prompt));
    QCOMPARE(m_exits, QList<int>()); // the dialog stays for another try
    QVERIFY(dialog->isVisible());
    QVERIFY(!objConn().isOpen()); // the program's own connection is not touched
}

void TestFrmSetting::testServerSource_data() {
    QTest::addColumn<bool>("reachable");
    QTest::newRow("server reachable") << true;
    QTest::newRow("unknown source") << false;
}

void TestFrmSetting::testServerSource() {
    QFETCH(bool, reachable);
    QString name = QStringLiteral("kasse-no-such-dsn");
    // Declared outside the branch so that the server database lives until the dialog has made its
    // test connection.
    std::unique_ptr<TestDatabase> server;
    if (reachable) {
        server = std::make_unique<TestDatabase>(TestBackend::PostgreSQL, false);
        if (server->skipped()) QSKIP("skipped: no PostgreSQL");
        QVERIFY2(server->ok(), qPrintable(server->error()));
        // The source name comes from the settings once the fixture is up. DBConn is then emptied,
        // so the dialog starts in the file view and has to be switched like in the other row.
        name = readSetting("GLOBAL", "DBODBCName");
        setSetting("GLOBAL", "DBConn", "");
        // openTerminal() is not called in this branch, so the journal connection is opened here.
        QVERIFY(openProtokolConnection());
    } else {
        openTerminal();
    }
    auto* dialog = new frmSetting;
    dialog->show();
    dialog->ConnOption_Click(1);
    dialog->txtODBCName()->setText(name);
    MsgBoxAnswerer answers({1});
    dialog->txtVerbindTestODBC_Click();
    QCOMPARE(answers.calls().size(), 1);
    if (reachable) {
        QCOMPARE(answers.calls()[0].prompt, QString("Die Verbindung wurde erfolgreich getestet."));
        QCOMPARE(m_exits, QList<int>());
    } else {
        QVERIFY(answers.calls()[0].prompt.endsWith(
            "Die Verbindung konnte nicht hergestellt werden. Das Programm wird beendet."));
        // A failed server test ends the program with code 1, while a failed file test leaves the
        // dialog open.
        QCOMPARE(m_exits, QList<int>{1});
    }
}

// A chosen file that cannot be opened must leave the path field as it was. The second call, with a
// file that exists, shows that the field does change when the file opens.
void TestFrmSetting::unreadableChosenFile() {
    openTerminal();
    frmSetting dialog;
    const QString before = dialog.txtDB()->text();
    MsgBoxAnswerer answers({1});
    dialog.takeChosenFile(m_folder->file("data/none.mdb"));
    QCOMPARE(answers.calls().size(), 1);
    QCOMPARE(answers.calls()[0].prompt,
             "Die Datei kann nicht geöffnet werden: " + m_folder->file("data/none.mdb"));
    QCOMPARE(answers.calls()[0].title, QString("File editor"));
    QCOMPARE(answers.calls()[0].icon, 3);
    QCOMPARE(dialog.txtDB()->text(), before);
    dialog.takeChosenFile(m_folder->file("data/db_source.mdb"));
    QCOMPARE(dialog.txtDB()->text(), m_folder->file("data/db_source.mdb"));
}

void TestFrmSetting::restoreDefaultPassword_data() {
    QTest::addColumn<int>("answer");
    QTest::newRow("OK") << 1;
    QTest::newRow("Abbrechen") << 2;
}

void TestFrmSetting::restoreDefaultPassword() {
    QFETCH(int, answer);
    openTerminal();
    frmSetting dialog;
    dialog.txtDBPass()->setText("typed");
    // Counted before the click, so entries already in the copied journal do not matter; after
    // "Abbrechen" the number must be the same.
    const int lines = int(journal().size());
    MsgBoxAnswerer answers({answer});
    dialog.lblBackStandard_Click();
    QCOMPARE(answers.calls()[0].title, QString("Standardpasswort wiederherstellen..."));
    if (answer == 1) {
        QCOMPARE(dialog.txtDBPass()->text(), defaultDatabasePassword());
        QCOMPARE(journal().last(), QString("Datenbankpasswort wiederherstellen"));
    } else {
        QCOMPARE(dialog.txtDBPass()->text(), QString("typed"));
        QCOMPARE(journal().size(), lines);
    }
    QVERIFY(readSetting("GLOBAL", "DBPass") != scrambleText("typed", kKey, kScramble)); // nothing saved
}

// The start-up opens this very dialog when the database cannot be opened.
void TestFrmSetting::startUpOpensThisDialog() {
    // Uses a folder of its own instead of openTerminal(), because runStartUp() is meant to meet a
    // program with no connection opened for it.
    TempProgramFolder folder(TempProgramFolder::CopyOfStaged);
    QVERIFY(ensureConfigFile());
    setSetting("GLOBAL", "DBPath", folder.file("data/gone.mdb"));
    // Checked before the start-up, so that a missing registration shows up as such and not as a
    // wrong outcome further down.
    QVERIFY(hasProgramWindow(programwindows::DatabaseSettings));
    MsgBoxAnswerer answers({1});
    const StartUpOutcome out = runStartUp();
    QCOMPARE(int(out.result), int(StartUpResult::DatabaseFailed));
    // Fails for a null window as well as for one of another class, which makes the static_cast
    // below valid.
    QVERIFY(qobject_cast<frmSetting*>(out.window));
    QVERIFY(out.window->isVisible());
    QCOMPARE(static_cast<frmSetting*>(out.window)->txtDB()->text(), folder.file("data/gone.mdb"));
}

// Supplies main() with a QApplication, which the widgets need. The moc include after it is
// required because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(TestFrmSetting)
#include "tst_frmsetting.moc"

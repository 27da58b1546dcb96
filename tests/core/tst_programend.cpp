/*
 * Tests the way out of the program: naming and copying the database backup, the end dialog, and
 * leaving the POS screen with its question, open-orders check and backup offer. The code under
 * test reaches other parts of the program through programEndServices(), where the tests put
 * lambdas that note the call; exitProgram adds to m_exits instead of ending the process. init and
 * cleanup run around each data row and reset the services. Tests that need the databases call
 * openTerminal first, which works on a temporary program folder.
 */
#include "core/database.h"
#include "core/defaults.h"
#include "core/frmendmessage.h"
#include "core/msgbox.h"
#include "core/programend.h"
#include "core/programstate.h"
#include "core/settings.h"
#include "core/windowregistry.h"
#include "testsupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtTest>

class TestProgramEnd : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void baseName_data();
    void baseName();
    void freeBackupName_data();
    void freeBackupName();
    void allNamesTakenOverwritesTheLast();
    void backupCopy_data();
    void backupCopy();
    void endDialogLabels_data();
    void endDialogLabels();
    void settingsButtonFollowsTheStaffRight_data();
    void settingsButtonFollowsTheStaffRight();
    void endDialogBackup_data();
    void endDialogBackup();
    void endWithoutBackup();
    void leavingThePos_data();
    void leavingThePos();

private:
    // A terminal on the shipped databases with both connections open.
    void openTerminal();
    QStringList journal() const;
    // Lives for one test row. The folder has to outlast the database connections that use its
    // files, which sets the order in cleanup.
    std::unique_ptr<TempProgramFolder> m_folder;
    std::unique_ptr<MsgBoxAnswerer> m_anyBox;
    // Codes passed to exitProgram, in order. An empty list means the program was not ended.
    QList<int> m_exits;
};

void TestProgramEnd::init() {
    m_anyBox = std::make_unique<MsgBoxAnswerer>();
    m_exits.clear();
    // Starts from default services and replaces the exit alone, so a test that registers nothing
    // else meets the default behaviour.
    programEndServices() = ProgramEndServices{};
    programEndServices().exitProgram = [this](int code) { m_exits << code; };
    strKellnerID = QStringLiteral("181");
    intBackupOnly = 0;
}

void TestProgramEnd::cleanup() {
    // Each case starts without the windows of the one before.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    qDeleteAll(QApplication::topLevelWidgets());
    // The windows are gone by now and nothing on screen uses the connections. They are closed
    // before the folder with the database files is given up.
    closeDatabaseConnections();
    m_folder.reset();
    m_anyBox.reset();
    // The registered lambdas may refer to locals of a test that has returned, so they must not
    // stay in place for the next one.
    programEndServices() = ProgramEndServices{};
}

void TestProgramEnd::openTerminal() {
    m_folder = std::make_unique<TempProgramFolder>(TempProgramFolder::CopyOfStaged);
    QVERIFY(ensureConfigFile());
    // The journal database comes from defaultbackup and has to lie in data before its connection
    // is opened.
    QFile::copy(m_folder->file("defaultbackup/protokol.posdb"), m_folder->file("data/protokol.posdb"));
    QString e;
    QVERIFY2(connectDatabase(&e), qPrintable(e));
    QVERIFY2(openProtokolConnection(&e), qPrintable(e));
}

// Returns the audit lines in the order of SID, or an empty list if the query fails. Tests that
// look for new lines take the count beforehand and compare only what was added, so lines already
// in the shipped database don't disturb them.
QStringList TestProgramEnd::journal() const {
    QStringList lines;
    QSqlQuery q(objConnProtokol());
    if (q.exec(QStringLiteral("SELECT Aktion FROM TBL_AUSWERTUNG ORDER BY SID")))
        while (q.next())
            lines << q.value(0).toString();
    return lines;
}

void TestProgramEnd::baseName_data() {
    QTest::addColumn<QString>("dbPath");
    QTest::addColumn<QString>("base");
    QTest::newRow("stored with backslashes") << "C:\\Kasse\\data\\db_source.mdb"
                                             << "db_source";
    QTest::newRow("unix path") << "/opt/kasse/data/db_source.mdb"
                               << "db_source";
    // Only the lower-case ending is removed, so this name keeps its own and the backup becomes
    // Kasse.MDB_15.12.2026.mdb.
    QTest::newRow("capitals stay") << "data\\Kasse.MDB"
                                   << "Kasse.MDB";
    QTest::newRow("every .mdb goes") << "a.mdb.bak.mdb"
                                     << "a.bak";
}

void TestProgramEnd::baseName() {
    QFETCH(QString, dbPath);
    QFETCH(QString, base);
    QCOMPARE(backupBaseName(dbPath), base);
}

// The name is made of base name, date and .mdb. If it is taken, _1, _2 and so on are tried and the
// first free one wins: with the plain name and _2 present the result is _1.
void TestProgramEnd::freeBackupName_data() {
    QTest::addColumn<QString>("dbPath");
    QTest::addColumn<QStringList>("existing");
    QTest::addColumn<QString>("expected");
    QTest::newRow("first of the day") << "data\\db_source.mdb" << QStringList() << "db_source_15.12.2026.mdb";
    QTest::newRow("second of the day")
        << "data\\db_source.mdb" << QStringList{"db_source_15.12.2026.mdb"} << "db_source_15.12.2026_1.mdb";
    QTest::newRow("third of the day")
        << "data\\db_source.mdb" << QStringList{"db_source_15.12.2026.mdb", "db_source_15.12.2026_1.mdb"}
        << "db_source_15.12.2026_2.mdb";
    QTest::newRow("a gap is used") << "data\\db_source.mdb"
                                   << QStringList{"db_source_15.12.2026.mdb", "db_source_15.12.2026_2.mdb"}
                                   << "db_source_15.12.2026_1.mdb";
    QTest::newRow("other days do not count")
        << "data\\db_source.mdb" << QStringList{"db_source_14.12.2026.mdb"} << "db_source_15.12.2026.mdb";
    QTest::newRow("capital ending kept") << "data\\Kasse.MDB" << QStringList() << "Kasse.MDB_15.12.2026.mdb";
}

void TestProgramEnd::freeBackupName() {
    QFETCH(QString, dbPath);
    QFETCH(QStringList, existing);
    QFETCH(QString, expected);
    TempProgramFolder folder;
    for (const QString& f : existing)
        folder.writeFile("backupdata/" + f, "x");
    // Rows without existing files have written nothing, so the folder is made here for them.
    QDir().mkpath(folder.file("backupdata"));
    QCOMPARE(backupFileName(folder.file("backupdata"), dbPath, QDate(2026, 12, 15)), expected);
}

// The numbers end at 1000. With the plain name and all the numbered ones present, _1000 is
// returned although that file exists, so the search ends instead of going on to 1001.
void TestProgramEnd::allNamesTakenOverwritesTheLast() {
    TempProgramFolder folder;
    folder.writeFile("b/db_source_15.12.2026.mdb", "x");
    for (int n = 1; n <= 1000; ++n)
        folder.writeFile(QString("b/db_source_15.12.2026_%1.mdb").arg(n), "x");
    QCOMPARE(backupFileName(folder.file("b"), "db_source.mdb", QDate(2026, 12, 15)),
             QString("db_source_15.12.2026_1000.mdb"));
}

void TestProgramEnd::backupCopy_data() {
    QTest::addColumn<bool>("ticked");
    QTest::addColumn<QString>("folder"); // relative to the program folder; "-" missing
    QTest::addColumn<bool>("emptyPath");
    QTest::addColumn<int>("kind");
    QTest::newRow("copy") << true << "backupdata" << false << int(BackupOutcome::Done);
    QTest::newRow("box not ticked") << false << "backupdata" << false << int(BackupOutcome::Failed);
    QTest::newRow("folder missing") << true << "-" << false << int(BackupOutcome::FolderMissing);
    QTest::newRow("no database path") << true << "backupdata" << true << int(BackupOutcome::Failed);
}

void TestProgramEnd::backupCopy() {
    QFETCH(bool, ticked);
    QFETCH(QString, folder);
    QFETCH(bool, emptyPath);
    QFETCH(int, kind);
    openTerminal();
    // "-" gives a path that is set but never created. That must be told apart from Failed, as the
    // end dialog reacts differently to a missing folder.
    const QString backupFolder = folder == "-" ? m_folder->file("nowhere") : m_folder->file(folder);
    if (folder != "-") QDir().mkpath(backupFolder);
    setSetting("SERVICE", "DBsavepath", backupFolder);
    if (emptyPath) setSetting("GLOBAL", "DBPath", "  ");
    // A fixed time passed in makes the file name and the stamp predictable. The stamp has no
    // seconds: 10:30:12 is stored as 10:30.
    const QDateTime now(QDate(2026, 12, 15), QTime(10, 30, 12));

    const BackupOutcome first = runDatabaseBackup(ticked, now);
    QCOMPARE(int(first.kind), kind);
    // A backup that did not succeed must leave DBLastSecure empty, because the end dialog shows
    // that value as the last backup.
    if (kind != int(BackupOutcome::Done)) {
        QCOMPARE(readSetting("GLOBAL", "DBLastSecure"), QString());
        if (!ticked) QCOMPARE(first.fileName, QString());
        return;
    }
    QCOMPARE(first.fileName, QString("db_source_15.12.2026.mdb"));
    QCOMPARE(readSetting("GLOBAL", "DBLastSecure"), QString("15.12.2026 10:30"));
    // The copy is a database with the same rows.
    {
        // The surrounding braces end the life of copy and q before removeDatabase; Qt warns that a
        // connection is still in use while objects on it remain.
        QSqlDatabase copy = QSqlDatabase::addDatabase("QSQLITE", "backupcopy");
        copy.setDatabaseName(QDir(backupFolder).filePath(first.fileName));
        QVERIFY(copy.open());
        QSqlQuery q(copy);
        QVERIFY(q.exec("SELECT COUNT(*) FROM tbl_personal"));
        QVERIFY(q.next());
        QVERIFY(q.value(0).toInt() >= 1);
    }
    QSqlDatabase::removeDatabase("backupcopy");
    // The same moment again: the first name is now taken, so the second copy gets _1 and the first
    // one stays.
    const BackupOutcome second = runDatabaseBackup(true, now);
    QCOMPARE(second.fileName, QString("db_source_15.12.2026_1.mdb"));
    QVERIFY(QFile::exists(QDir(backupFolder).filePath(first.fileName)));
}

void TestProgramEnd::endDialogLabels_data() {
    QTest::addColumn<QString>("lastSecure");
    QTest::addColumn<QString>("operatorId");
    QTest::addColumn<bool>("right5");
    QTest::addColumn<QString>("label");
    QTest::addColumn<bool>("settingsVisible");
    QTest::newRow("never backed up, no right")
        << ""
        << "181" << false << "Letzte Datensicherung: nicht vorhanden" << false;
    QTest::newRow("backed up, right 5") << "15.12.2026 10:30"
                                        << "181" << true << "vorhanden 15.12.2026 10:30" << true;
    QTest::newRow("operator 1 needs no right")
        << ""
        << "1" << false << "Letzte Datensicherung: nicht vorhanden" << true;
}

void TestProgramEnd::endDialogLabels() {
    QFETCH(QString, lastSecure);
    QFETCH(QString, operatorId);
    QFETCH(bool, right5);
    QFETCH(QString, label);
    QFETCH(bool, settingsVisible);
    TempProgramFolder folder(TempProgramFolder::CopyOfStaged);
    QVERIFY(ensureConfigFile());
    strLanguage = "german";
    setSetting("GLOBAL", "DBLastSecure", lastSecure);
    strKellnerID = operatorId;
    // Grants right 5 alone, and to this operator alone. Operator 1 sees the button with right5
    // false, so there the id decides and not the right.
    programEndServices().hasUserRight = [&](const QString& id, int right) {
        return right5 && id == operatorId && right == 5;
    };
    // Built after the settings and globals it shows. The dialog is never shown itself, so
    // isVisibleTo asks whether the button would appear along with it.
    frmEndMessage dialog;
    QCOMPARE(dialog.lastBackup()->text(), label);
    QCOMPARE(dialog.backupFolder()->text(), readSetting("SERVICE", "DBsavepath"));
    QCOMPARE(dialog.settingsButton()->isVisibleTo(&dialog), settingsVisible);
    QVERIFY(dialog.backupBox()->isChecked());
}

// Without a registered service the staff rights of the database decide.
void TestProgramEnd::settingsButtonFollowsTheStaffRight_data() {
    QTest::addColumn<QString>("operatorId");
    QTest::addColumn<bool>("visible");
    QTest::newRow("administrator") << "181" << true;
    QTest::newRow("service staff without right 5") << "182" << false;
    QTest::newRow("nobody logged in") << "" << false;
}

void TestProgramEnd::settingsButtonFollowsTheStaffRight() {
    QFETCH(QString, operatorId);
    QFETCH(bool, visible);
    openTerminal();
    // KassenID is held as a setting, a string and a number; all three are set to 1 so that they
    // agree.
    setSetting("GLOBAL", "KassenID", "1");
    strKassenID = "1";
    intKassenID = 1;
    strKellnerID = operatorId;
    frmEndMessage dialog;
    QCOMPARE(dialog.settingsButton()->isVisibleTo(&dialog), visible);
}

void TestProgramEnd::endDialogBackup_data() {
    QTest::addColumn<bool>("ticked");
    QTest::addColumn<bool>("folderExists");
    QTest::addColumn<int>("backupOnly");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("journalStart"); // "" for no audit line
    QTest::addColumn<bool>("ends");
    QTest::addColumn<int>("answer"); // of the result box: 1 "Ok", 0 closed by its window
    QTest::newRow("backup, then the end")
        << true << true << 0 << "Die Sicherung wurde erfolgrech abgeschlossen."
        << "Die Sicherung wurde erfolgreich abgeschlossen." << true << 1;
    QTest::newRow("result closed by its window: the same lines, then the end")
        << true << true << 0 << "Die Sicherung wurde erfolgrech abgeschlossen."
        << "Die Sicherung wurde erfolgreich abgeschlossen." << true << 0;
    // With intBackupOnly set the program does not exit, yet the dialog closes and "Programm
    // beenden" is journalled as in the other rows that ran to the end.
    QTest::newRow("back-office backup keeps running")
        << true << true << 1 << "Die Sicherung wurde erfolgrech abgeschlossen."
        << "Die Sicherung wurde erfolgreich abgeschlossen." << false << 1;
    QTest::newRow("box not ticked: failure, then the end")
        << false << true << 0 << "Bei der Sicherung ist ein Fehler aufgetreten."
        << "Bei der Sicherung ist ein Fehler aufgetreten." << true << 1;
    // The box text goes on after the quote, so only its start is compared. Nothing is journalled
    // and the program does not end.
    QTest::newRow("folder missing: the dialog stays")
        << true << false << 0 << QString("Der angegebene Backup-Speicherort '") << "" << false << 1;
}

void TestProgramEnd::endDialogBackup() {
    QFETCH(bool, ticked);
    QFETCH(bool, folderExists);
    QFETCH(int, backupOnly);
    QFETCH(QString, message);
    QFETCH(QString, journalStart);
    QFETCH(bool, ends);
    QFETCH(int, answer);
    openTerminal();
    const QString backupFolder = m_folder->file(folderExists ? "backupdata" : "no-such-folder");
    setSetting("SERVICE", "DBsavepath", backupFolder);
    intBackupOnly = backupOnly;
    const int linesBefore = int(journal().size());
    MsgBoxAnswerer answers({answer});
    // On the heap, as the dialog may be deleted once it closes. The QPointer tells whether it
    // still exists, and cleanup deletes a dialog that stayed open.
    auto* dialog = new frmEndMessage;
    QPointer<frmEndMessage> alive(dialog);
    dialog->show();
    dialog->backupBox()->setChecked(ticked);
    dialog->cmdSichern_Click();

    QCOMPARE(answers.calls().size(), 1);
    QVERIFY2(answers.calls()[0].prompt.startsWith(message), qPrintable(answers.calls()[0].prompt));
    QCOMPARE(answers.calls()[0].title.trimmed(), QString("Datensicherung..."));
    const QStringList added = journal().mid(linesBefore);
    if (journalStart.isEmpty()) {
        QCOMPARE(added, QStringList());
        QVERIFY(alive && alive->isVisible());
    } else {
        QCOMPARE(added.size(), 2);
        QVERIFY2(added[0].startsWith(journalStart), qPrintable(added[0]));
        // cmdSichern_Click takes no time, so the file name carries today's date and not a fixed
        // one as in backupCopy. Without the tick no file is named.
        if (ticked)
            QVERIFY(added[0].endsWith("db_source_" + QDate::currentDate().toString("dd.MM.yyyy") + ".mdb"));
        QCOMPARE(added[1], QString("Programm beenden"));
        QVERIFY(!alive || !alive->isVisible());
    }
    QCOMPARE(m_exits, ends ? QList<int>{0} : QList<int>{});
}

void TestProgramEnd::endWithoutBackup() {
    openTerminal();
    bool cleaned = false;
    // Leaving without a backup must still run cleanupTische and exit with 0.
    programEndServices().cleanupTische = [&] { cleaned = true; };
    const int linesBefore = int(journal().size());
    auto* dialog = new frmEndMessage;
    dialog->show();
    dialog->cmdEnd_Click();
    QVERIFY(cleaned);
    QCOMPARE(m_exits, QList<int>{0});
    QCOMPARE(journal().size(), linesBefore); // no audit line on this path
}

// The outcome is decided in stages. "nein" or a closed box stays, then open orders stop the
// leaving. After that a backup is offered if DBsave is "1" and no server database is set by
// DBConn; otherwise the program ends at once.
void TestProgramEnd::leavingThePos_data() {
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("openOrders");
    QTest::addColumn<QString>("dbConn");
    QTest::addColumn<QString>("dbSave");
    QTest::addColumn<int>("result");
    QTest::newRow("nein") << 2 << false << ""
                          << "1" << int(LeaveResult::Stayed);
    QTest::newRow("closed by its window: nein") << 0 << false << ""
                                                << "1" << int(LeaveResult::Stayed);
    QTest::newRow("open orders") << 1 << true << ""
                                 << "1" << int(LeaveResult::OpenOrders);
    QTest::newRow("backup offered") << 1 << false << ""
                                    << "1" << int(LeaveResult::BackupOffered);
    QTest::newRow("no backup wanted") << 1 << false << ""
                                      << "0" << int(LeaveResult::Ended);
    QTest::newRow("server database") << 1 << false << "ODBC"
                                     << "1" << int(LeaveResult::Ended);
}

void TestProgramEnd::leavingThePos() {
    QFETCH(int, answer);
    QFETCH(bool, openOrders);
    QFETCH(QString, dbConn);
    QFETCH(QString, dbSave);
    QFETCH(int, result);
    openTerminal();
    setSetting("SERVICE", "DBsave", dbSave);
    setSetting("GLOBAL", "DBConn", dbConn);
    strLanguage = "german";
    bool ordersShown = false, leaveSent = false, posDisabled = false;
    // Takes the place of the open-orders dialog. Its result says whether orders are open, and it
    // looks at the POS at the moment the dialog would be up. ordersShown gets openOrders rather
    // than true, so being asked and finding none does not count as shown.
    programEndServices().openOrdersAtEnd = [&](QWidget* pos) {
        ordersShown = openOrders;
        posDisabled = !pos->isEnabled();
        return openOrders;
    };
    programEndServices().sendLeaveMessage = [&] { leaveSent = true; };
    auto* pos = new QWidget;
    pos->setObjectName("frmMain");
    pos->show();
    MsgBoxAnswerer answers({answer});

    QCOMPARE(int(leavePosScreen(pos)), result);

    QCOMPARE(answers.calls().size(), 1);
    QCOMPARE(answers.calls()[0].prompt, QString("Wollen Sie das Programm wirklich beenden?"));
    QCOMPARE(answers.calls()[0].buttons, (QStringList{"ja", "nein"}));
    QCOMPARE(answers.calls()[0].icon, 4);
    // The line is written in each of these outcomes, even after "nein"; 181 is the operator set in
    // init.
    QCOMPARE(journal().last(), QString("abmelden Bediener 181"));
    QCOMPARE(ordersShown, openOrders);
    if (openOrders) QVERIFY(posDisabled); // the open-orders dialog works over a disabled POS
    // Both outcomes that leave send the message and take the POS off the screen. BackupOffered
    // then opens frmEndMessage and does not exit yet, while Ended exits with 0 directly.
    const bool left = result == int(LeaveResult::BackupOffered) || result == int(LeaveResult::Ended);
    QCOMPARE(leaveSent, left);
    QCOMPARE(pos->isVisible(), !left);
    QCOMPARE(bool(findTopLevelWindow("frmEndMessage")), result == int(LeaveResult::BackupOffered));
    QCOMPARE(m_exits, result == int(LeaveResult::Ended) ? QList<int>{0} : QList<int>{});
    delete pos;
}

QTEST_MAIN(TestProgramEnd)
#include "tst_programend.moc"

/*
 * Runs the till's start-up and the windows around it against temporary program folders and checks
 * what the user would see and what ends up on disk. Most cases prepare a folder, call runStartUp()
 * and compare its result, the window it returns, the message boxes that came up and the files left
 * behind; the others call one start-up step or one form directly. Settings, language, database
 * connections, registered windows and the single-instance lock are global to the process, so
 * init() and cleanup() reset them around the cases.
 */
#include "core/database.h"
#include "core/defaults.h"
#include "core/frmdbmessage.h"
#include "core/frmreloadform.h"
#include "core/frmsetup.h"
#include "core/frmtip.h"
#include "core/language.h"
#include "core/msgbox.h"
#include "core/printclaims.h"
#include "core/programstate.h"
#include "core/scrambler.h"
#include "core/serverclock.h"
#include "core/settings.h"
#include "core/startup.h"
#include "core/windowregistry.h"
#include "testsupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QLockFile>
#include <QMovie>
#include <QProcess>
#include <QSqlQuery>
#include <QSysInfo>
#include <QtTest>

// The start-up on a real program folder (a copy of the staged one with the
// shipped databases): every case starts without a settings file.
class TestStartUp : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls init() before and cleanup() after each test function, and does so again for
    // each data row, so rows of one table do not see each other's windows, connections or lock.
    void init();
    void cleanup();
    void firstStartOnEmptyDataFolder();
    void registeredLoginIsShown();
    // A slot ending in _data fills the table for the slot of the same name without the suffix;
    // QFETCH there reads the columns by name, so name and type have to match on both sides.
    void lockFaultsAreNamed_data();
    void lockFaultsAreNamed();
    void lockOfACrashedInstanceIsTakenOver();
    void unreadableDatabaseOpensTheSettingsDialog_data();
    void unreadableDatabaseOpensTheSettingsDialog();
    void unusableSettingStopsWithItsName_data();
    void unusableSettingStopsWithItsName();
    void truncatedSettingsFileStopsTheStart_data();
    void truncatedSettingsFileStopsTheStart();
    void programState_data();
    void programState();
    void migration_data();
    void migration();
    void identityCheckDue_data();
    void identityCheckDue();
    void splashPlaysTheShippedAnimation();
    void tipsWindowKeepsStatus_data();
    void tipsWindowKeepsStatus();
    void dbChangeReason();
    void reloadFormClosesThePosScreen();
    void printsLeftUnfinishedAreReleased();

private:
    // No case may wait for a person: boxes a case does not expect are closed.
    std::unique_ptr<MsgBoxAnswerer> m_anyBox;
};

namespace {
// Reads the journal entries in SID order, so last() on the result is the newest one. A failed
// query gives an empty list, not a test failure of its own.
QStringList journal() {
    QStringList lines;
    QSqlQuery q(objConnProtokol());
    if (q.exec(QStringLiteral("SELECT Aktion FROM TBL_AUSWERTUNG ORDER BY SID")))
        while (q.next())
            lines << q.value(0).toString();
    return lines;
}

// Deletions already requested with deleteLater() are carried out first; the top-level widgets
// still left are then deleted directly, whether they are shown or hidden.
void closeAllWindows() {
    // Each case starts without the windows of the one before.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    qDeleteAll(QApplication::topLevelWidgets());
}
} // namespace

// Window factories are dropped here, before a case, because one registered by an earlier case may
// capture that case's local variables by reference and must not be called after it has ended.
// Clearing strLanguage lets a case prove that the start itself set the language.
void TestStartUp::init() {
    m_anyBox = std::make_unique<MsgBoxAnswerer>();
    strLanguage.clear();
    unregisterProgramWindow(programwindows::Login);
    unregisterProgramWindow(programwindows::DatabaseSettings);
}

// Runs after failed and skipped cases too. The box answerer goes last, so a message box raised
// while windows are deleted or connections closed still gets its answer.
void TestStartUp::cleanup() {
    closeAllWindows();
    closeDatabaseConnections();
    releaseSingleInstanceLock();
    m_anyBox.reset();
}

// Only the journal database is removed from the copy, and the settings file is checked to be
// absent, so finding both afterwards proves that the start created them.
void TestStartUp::firstStartOnEmptyDataFolder() {
    TempProgramFolder folder(TempProgramFolder::CopyOfStaged);
    QFile::remove(folder.file("data/protokol.posdb"));
    QVERIFY(!QFile::exists(folder.file("data/config.ini")));
    MsgBoxAnswerer answers;

    const StartUpOutcome out = runStartUp();

    // A first start must go through without a single message box.
    QCOMPARE(answers.prompts(), QStringList());
    QCOMPARE(int(out.result), int(StartUpResult::LoginShown));
    QVERIFY(out.window);
    QCOMPARE(out.window->objectName(), QString("Login"));
    QVERIFY(out.window->isVisible());
    // The cashier can type the password at once: the focus has to be on txtPass as soon as the
    // login is up.
    QCOMPARE(out.window->focusWidget(), out.window->findChild<QLineEdit*>("txtPass"));
    QVERIFY(QFile::exists(folder.file("data/config.ini")));
    QVERIFY(QFile::exists(folder.file("data/protokol.posdb")));
    QCOMPARE(readSetting("GLOBAL", "Language"), QString("german"));
    // The first start has its language texts (the settings file is read first).
    QCOMPARE(strLanguage, QString("german"));
    QCOMPARE(getLangText("0046"), QString("Keine Verbindung mit der Datenbank ..."));
    QVERIFY(!frmSetup::current());
    QVERIFY(objConn().isOpen());
    // Nothing in this case sets the font size, so 14 is what the start falls back on for a new
    // settings file.
    QCOMPARE(intKassenBtnFont, 14);
}

// A factory registered for the login window takes the place of the one otherwise shown. The title
// "registered" tells them apart, and the focus check shows that the password field is picked
// correctly in a foreign window as well.
void TestStartUp::registeredLoginIsShown() {
    TempProgramFolder folder(TempProgramFolder::CopyOfStaged);
    registerProgramWindow(programwindows::Login, [](QWidget* parent) {
        auto* w = new QWidget(parent);
        w->setObjectName("Login");
        w->setWindowTitle("registered");
        auto* pass = new QLineEdit(w);
        pass->setObjectName("txtPass");
        new QLineEdit(w); // another field that must not get the focus
        return w;
    });
    const StartUpOutcome out = runStartUp();
    QCOMPARE(int(out.result), int(StartUpResult::LoginShown));
    QCOMPARE(out.window->windowTitle(), QString("registered"));
    QCOMPARE(out.window->focusWidget()->objectName(), QString("txtPass"));
}

namespace {
// A tmpfs of a few kilobytes mounted over a folder and filled to the last
// byte: every write into the folder fails with "no space left".
class FullFolder {
public:
    // Mounting usually needs root rights, so failure is an expected outcome: the object then stays
    // unmounted, why() holds what mount printed, and the caller has to ask mounted() before
    // relying on the folder.
    explicit FullFolder(const QString& path) : m_path(path) {
        QProcess mount;
        mount.start("mount", {"-t", "tmpfs", "-o", "size=64k", "tmpfs", path});
        if (!mount.waitForFinished() || mount.exitCode() != 0) {
            m_why = QString::fromLocal8Bit(mount.readAllStandardError()).trimmed();
            return;
        }
        m_mounted = true;
        // The file object closes at the end of the constructor, but the file stays on the tmpfs
        // and keeps the space occupied until the unmount.
        QFile filler(path + "/filler");
        if (!filler.open(QIODevice::WriteOnly)) return;
        // At most 16 of these blocks fit into 64k (16 * 4096 = 65536). The single bytes written
        // afterwards use up any remainder too small for a whole block.
        const QByteArray block(4096, 'x');
        // flush() belongs to the condition: write() alone can succeed by filling QFile's buffer,
        // and the lack of space shows only when the buffer goes to the file system.
        while (filler.write(block) == block.size() && filler.flush()) {
        }
        // What is left of the last page.
        while (filler.write("x", 1) == 1 && filler.flush()) {
        }
    }
    // Unmounts only what the constructor mounted. The folder underneath then has its former
    // content back and can be removed.
    ~FullFolder() {
        if (m_mounted) QProcess::execute("umount", {m_path});
    }
    bool mounted() const { return m_mounted; }
    QString why() const { return m_why; }

private:
    QString m_path;
    bool m_mounted = false;
    QString m_why;
};
} // namespace

// The expected result travels as an int, which spares the enum a metatype declaration for the data
// table.
void TestStartUp::lockFaultsAreNamed_data() {
    QTest::addColumn<QString>("fault");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("says");
    QTest::newRow("held by a running instance")
        << "held" << int(StartUpResult::AlreadyRunning) << "Das Programm ist bereits gestartet.";
    QTest::newRow("data folder full")
        << "full" << int(StartUpResult::LockFailed) << QString::fromUtf8("Der Datenträger ist voll");
}

// Only a lock that a running instance holds means "already running"; a lock
// file that cannot be written names its cause.  Either way nothing else runs.
void TestStartUp::lockFaultsAreNamed() {
    QFETCH(QString, fault);
    QFETCH(int, result);
    QFETCH(QString, says);
    // The order of these locals matters: they are destroyed in reverse, so the tmpfs is unmounted
    // and the held lock given back before the program folder goes away.
    TempProgramFolder folder(TempProgramFolder::CopyOfStaged);
    std::unique_ptr<QLockFile> first;
    std::unique_ptr<FullFolder> full;
    if (fault == "held") {
        // The test process itself plays the running instance. Its process ID is alive, so the
        // start cannot treat the lock as left over; tryLock(0) takes it without waiting.
        first = std::make_unique<QLockFile>(singleInstanceLockPath());
        QVERIFY(first->tryLock(0));
    } else {
        full = std::make_unique<FullFolder>(folder.file("data"));
        // Where mounting is not allowed the row is reported as skipped with the reason, not as
        // failed.
        if (!full->mounted())
            QSKIP(qPrintable("skipped: a tmpfs cannot be mounted here (" + full->why() + ")"));
    }
    MsgBoxAnswerer answers;
    const StartUpOutcome out = runStartUp();
    QCOMPARE(int(out.result), result);
    // Exactly one box: the fault is reported once and no later step adds a message of its own.
    QCOMPARE(answers.calls().size(), 1);
    const QString prompt = answers.prompts().first();
    QVERIFY2(prompt.contains(says), qPrintable(prompt));
    // A full disk must not be mistaken for a second instance, and the message has to give the path
    // of the lock file in the platform's own notation.
    if (fault == "full") {
        QVERIFY2(!prompt.contains("bereits gestartet"), qPrintable(prompt));
        QVERIFY2(prompt.contains(QDir::toNativeSeparators(singleInstanceLockPath())), qPrintable(prompt));
    }
    QVERIFY(!out.window);
    // Nothing else ran: no settings file, no splash, no lock file left behind.
    QVERIFY(!QFile::exists(folder.file("data/config.ini")));
    QVERIFY(!frmSetup::current());
    if (first) QVERIFY(first->isLocked());
    if (full) QVERIFY(!QFile::exists(singleInstanceLockPath()));
}

// Builds a left-over lock by taking a real one, keeping its text, and writing it back with the
// process ID of a process that has ended. The start has to take this lock over and reach the login
// without help from the user.
void TestStartUp::lockOfACrashedInstanceIsTakenOver() {
    TempProgramFolder folder(TempProgramFolder::CopyOfStaged);
    // The lock file of a process that has ended: a real lock file whose
    // owner is a process that is gone.
    QByteArray content;
    {
        // The inner scope ends the real lock: the destructor of QLockFile unlocks and removes the
        // file, so the one written further down is the only one the start finds.
        QLockFile own(singleInstanceLockPath());
        QVERIFY(own.tryLock(0));
        content = folder.readFile("data/kasse.lock");
    }
    QProcess gone;
    // A command that ends at once supplies a process ID that was real a moment ago and no longer
    // belongs to a running process.
    gone.start("true");
    QVERIFY(gone.waitForStarted());
    // The ID has to be read before waitForFinished(), because QProcess reports 0 once the process
    // has ended.
    const qint64 pid = gone.processId();
    QVERIFY(gone.waitForFinished());
    // Only the text before the first line end, the process ID, is replaced. mid(eol) keeps that
    // line end and everything after it, so a content of "4711\nrest" becomes "5023\nrest" for a
    // process 5023.
    const int eol = int(content.indexOf('\n'));
    folder.writeFile("data/kasse.lock", QByteArray::number(pid) + content.mid(eol));
    const StartUpOutcome out = runStartUp();
    QCOMPARE(int(out.result), int(StartUpResult::LoginShown));
}

void TestStartUp::unreadableDatabaseOpensTheSettingsDialog_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("present");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("cause");
    QTest::newRow("not a database") << "data/broken.mdb" << true
                                    << QByteArray("this is no database file at all, just text\n") << "";
    QTest::newRow("missing file") << "data/broken.mdb" << false << QByteArray() << "wurde nicht gefunden";
    // A file cut to nothing is damaged, not a new database to be filled.
    QTest::newRow("shipped file cut to 0 bytes")
        << "data/db_source.mdb" << true << QByteArray()
        << QString::fromUtf8("ist leer (0 Byte) und damit beschädigt");
}

// The settings file is completed first and only then pointed at the bad database, so the database
// is the one thing wrong. The start has to explain the cause, open the database settings in place
// of the login, and leave the file untouched.
void TestStartUp::unreadableDatabaseOpensTheSettingsDialog() {
    QFETCH(QString, file);
    QFETCH(bool, present);
    QFETCH(QByteArray, content);
    QFETCH(QString, cause);
    TempProgramFolder folder(TempProgramFolder::CopyOfStaged);
    QVERIFY(ensureConfigFile());
    setSetting("GLOBAL", "DBPath", folder.file(file));
    if (present) folder.writeFile(file, content);
    // Taken after the file is prepared and before the start, so a rewrite with the same bytes can
    // still show up as a changed time.
    const QDateTime written = QFileInfo(folder.file(file)).lastModified();
    bool settingsShown = false;
    // The widget gets no object name here, so the name frmSetting checked below does not come from
    // this factory. settingsShown is captured by reference; init() unregisters the factory before
    // another case can call it.
    registerProgramWindow(programwindows::DatabaseSettings, [&](QWidget* parent) {
        settingsShown = true;
        return new QWidget(parent);
    });
    MsgBoxAnswerer answers;
    const StartUpOutcome out = runStartUp();
    QCOMPARE(int(out.result), int(StartUpResult::DatabaseFailed));
    QCOMPARE(answers.calls().size(), 1);
    // The message is checked by line: first what happened, then what to do, and on the third line
    // the cause that differs between the rows.
    const QStringList lines = answers.calls()[0].prompt.split('\n');
    QVERIFY2(lines.size() >= 3, qPrintable(answers.calls()[0].prompt));
    QCOMPARE(lines[0], QString("Keine Verbindung mit der Datenbank."));
    QCOMPARE(lines[1], QString::fromUtf8("Überprüfen Sie Ihre Datenbank-Quelle."));
    QVERIFY(!lines[2].isEmpty()); // the cause
    QVERIFY2(lines[2].contains(cause), qPrintable(lines[2]));
    QCOMPARE(answers.calls()[0].title, QString("Keine Verbindung mit der Datenbank ..."));
    QVERIFY(settingsShown);
    QCOMPARE(out.window->objectName(), QString("frmSetting"));
    QVERIFY(out.window->isVisible());
    // Neither the login nor the splash may remain beside the settings window.
    QVERIFY(!findTopLevelWindow("Login"));
    QVERIFY(!frmSetup::current());
    // The file stays as it was: nothing was written into it or beside it.
    QCOMPARE(QFile::exists(folder.file(file)), present);
    if (present) {
        QCOMPARE(folder.readFile(file), content);
        QCOMPARE(QFileInfo(folder.file(file)).lastModified(), written);
    }
    // SQLite keeps its write-ahead log under the database's name with "-wal" added, so such a file
    // would show that the damaged database had been opened as a working one.
    QVERIFY(!QFile::exists(folder.file(file + "-wal")));
}

// Each row spoils one setting, either with text that cannot be read as the expected type or with a
// number outside the permitted range.
void TestStartUp::unusableSettingStopsWithItsName_data() {
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    // The key also serves as the row name, so a failing row shows which setting is concerned.
    for (const char* key : {"KassenBtnFont", "KassenTextFont", "KassenFormFont", "TerminalPort"})
        QTest::newRow(key) << "PROGRAMM" << key << "abc";
    for (const char* key : {"KassenID", "KassenStatus", "ArtikelPosition", "Farbschema"})
        QTest::newRow(key) << "GLOBAL" << key << "";
    // A well-formed number, yet too large for a font size: parsing alone is not enough, the range
    // is checked too.
    QTest::newRow("out of range") << "PROGRAMM"
                                  << "KassenBtnFont"
                                  << "40000";
    // First value past the highest TCP port. programState() has 65535 accepted, so the two cases
    // together fix the upper limit.
    QTest::newRow("port beyond the TCP ports") << "PROGRAMM"
                                               << "TerminalPort"
                                               << "65536";
    QTest::newRow("port zero") << "PROGRAMM"
                               << "TerminalPort"
                               << "0";
    QTest::newRow("version part") << "GLOBAL"
                                  << "Version"
                                  << "3.x.1";
    // Two parts are not enough for a version; the third one, as in 3.2.5, is required.
    QTest::newRow("old version without revision") << "GLOBAL"
                                                  << "Version"
                                                  << "3.2";
    QTest::newRow("printer time limit not a number") << "DRUCKER"
                                                     << "PrinterTimeout"
                                                     << "zz";
    // Readable as a number, but below the smallest time limit allowed.
    QTest::newRow("printer time limit below range") << "DRUCKER"
                                                    << "PrinterTimeout"
                                                    << "50";
}

// A settings file that ends inside a line was cut short: completing it with
// defaults would turn a server terminal into a till of its own on the local
// file.  The start names the file and stops without writing it; a file that
// only lacks keys (every line ended) is completed as before.
void TestStartUp::truncatedSettingsFileStopsTheStart_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("stops");
    // A sound beginning in which each line is ended. The rows that add to it leave only the last
    // line unfinished, so that line alone decides the outcome.
    const QByteArray server = "[GLOBAL]\r\nKassenID=2\r\nKassenStatus=2\r\nDBPath=data\\db_source.mdb\r\n";
    // The dangerous kind of cut: "DBConn=OD" still looks like a complete key with a value, and
    // only the missing line end gives it away.
    QTest::newRow("cut inside DBConn=ODBC") << server + "DBConn=OD" << true;
    QTest::newRow("cut after a key name") << server + "DBConn" << true;
    // This row and the next differ only in the final line end, which turns a file that stops the
    // start into one that is completed.
    QTest::newRow("only a terminal number, no line end") << QByteArray("[GLOBAL]\r\nKassenID=2") << true;
    QTest::newRow("only a terminal number") << QByteArray("[GLOBAL]\r\nKassenID=2\r\n") << false;
    QTest::newRow("LF line ends") << QByteArray("[GLOBAL]\nKassenID=2\n") << false;
}

void TestStartUp::truncatedSettingsFileStopsTheStart() {
    QFETCH(QByteArray, content);
    QFETCH(bool, stops);
    TempProgramFolder folder(TempProgramFolder::CopyOfStaged);
    folder.writeFile("data/config.ini", content);
    MsgBoxAnswerer answers;
    const StartUpOutcome out = runStartUp();
    // A file whose lines are all ended keeps what it says, here terminal 2, and gets the keys it
    // lacks, such as the language.
    if (!stops) {
        QCOMPARE(int(out.result), int(StartUpResult::LoginShown));
        QCOMPARE(readSetting("GLOBAL", "KassenID"), QString("2"));
        QCOMPARE(readSetting("GLOBAL", "Language"), QString("german"));
        return;
    }
    QCOMPARE(int(out.result), int(StartUpResult::SettingsError));
    QCOMPARE(answers.calls().size(), 1);
    const QString prompt = answers.calls()[0].prompt;
    QVERIFY2(prompt.contains(QDir::toNativeSeparators(folder.file("data/config.ini"))), qPrintable(prompt));
    QVERIFY2(prompt.contains("endet mitten in einer Zeile"), qPrintable(prompt));
    // Byte for byte as before: the start must not complete or rewrite a file it has refused.
    QCOMPARE(folder.readFile("data/config.ini"), content);
    QVERIFY(!out.window);
    // The stop comes before any database connection is opened.
    QVERIFY(!objConn().isOpen());
}

// Begins with a complete settings file and overwrites one key, so the error can only come from
// that key. The start has to stop before any window appears.
void TestStartUp::unusableSettingStopsWithItsName() {
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, value);
    TempProgramFolder folder(TempProgramFolder::CopyOfStaged);
    QVERIFY(ensureConfigFile());
    setSetting(section, key, value);
    MsgBoxAnswerer answers;
    const StartUpOutcome out = runStartUp();
    QCOMPARE(int(out.result), int(StartUpResult::SettingsError));
    QCOMPARE(answers.calls().size(), 1);
    const QString prompt = answers.calls()[0].prompt;
    // The message names section, key and the offending value in quotes, for example [PROGRAMM]
    // KassenBtnFont and "abc", so the user can find the entry in the file.
    QVERIFY2(prompt.contains(QString("[%1] %2").arg(section, key)), qPrintable(prompt));
    QVERIFY2(prompt.contains('"' + value + '"'), qPrintable(prompt));
    QVERIFY(!out.window);
    QVERIFY(!findTopLevelWindow("Login"));
    QVERIFY(!frmSetup::current());
}

// Colours are plain RGB numbers: 16777215 is 0xFFFFFF, white text for the dark scheme, and 0 is
// black text for the light one.
void TestStartUp::programState_data() {
    QTest::addColumn<QString>("farbschema");
    QTest::addColumn<QString>("terminalIP");
    QTest::addColumn<QString>("startGeld");
    QTest::addColumn<qint64>("btnBack");
    QTest::addColumn<QString>("listFore");
    QTest::addColumn<QString>("expectedIP");
    QTest::addColumn<double>("expectedStartGeld");
    QTest::newRow("dark") << "0"
                          << "10.0.0.5"
                          << "150" << qint64(0x303030) << "16777215"
                          << "10.0.0.5" << 150.0;
    // The amount is in German notation: the dot groups thousands and the comma starts the
    // decimals, so "1.234,567" is 1234.567 and is rounded to 1234.57.
    QTest::newRow("light default") << "1"
                                   << ""
                                   << "1.234,567" << qint64(0xC0C0C0) << "0"
                                   << "127.0.0.1" << 1234.57;
    // Only "0" selects the dark scheme, so "7" gives the light one. An amount that is no number
    // counts as 0 and does not stop the start.
    QTest::newRow("any other value is light") << "7"
                                              << ""
                                              << "abc" << qint64(0xC0C0C0) << "0"
                                              << "127.0.0.1" << 0.0;
    // 0,005 has to become 0.01; rounding halves to the even digit would give 0.00.
    QTest::newRow("half a cent rounds away") << "1"
                                             << ""
                                             << "0,005" << qint64(0xC0C0C0) << "0"
                                             << "127.0.0.1" << 0.01;
}

// Writes the settings and reads them into the global program variables without running the whole
// start. No databases are needed, so the folder is not a copy of the staged one.
void TestStartUp::programState() {
    QFETCH(QString, farbschema);
    QFETCH(QString, terminalIP);
    QFETCH(QString, startGeld);
    QFETCH(qint64, btnBack);
    QFETCH(QString, listFore);
    QFETCH(QString, expectedIP);
    QFETCH(double, expectedStartGeld);
    TempProgramFolder folder;
    QVERIFY(ensureConfigFile());
    setSetting("GLOBAL", "Farbschema", farbschema);
    setSetting("PROGRAMM", "TerminalIP", terminalIP);
    setSetting("GLOBAL", "StartGeld", startGeld);
    setSetting("GLOBAL", "KassenID", "3");
    setSetting("PROGRAMM", "TerminalPort", "65535"); // TCP ports run past 32767
    // The return value is an error indication: it tests as false when all settings could be used.
    // migrateSettings() is checked the same way.
    QVERIFY(!readProgramState());
    QCOMPARE(varBtnBackColor, btnBack);
    QCOMPARE(strListForeColor, listFore);
    QCOMPARE(strTerminalIP, expectedIP);
    QCOMPARE(dblStartGeld, expectedStartGeld);
    // The terminal number is kept twice, as text and as a number, and both have to follow the same
    // setting.
    QCOMPARE(strKassenID, QString("3"));
    QCOMPARE(intKassenID, 3);
    QVERIFY(blnHauptkasseOnline);
}

// The change applies to old versions only: 3.2.0 and 3.2.5 are migrated, 3.2.7 and 3.3.0 are not.
// The limit lies between 3.2.5 and 3.2.7.
void TestStartUp::migration_data() {
    QTest::addColumn<QString>("version");
    QTest::addColumn<bool>("migrated");
    QTest::newRow("3.2.5 scrambles once") << "3.2.5" << true;
    QTest::newRow("3.2.0") << "3.2.0" << true;
    QTest::newRow("3.2.7") << "3.2.7" << false;
    QTest::newRow("3.3.0") << "3.3.0" << false;
    QTest::newRow("empty") << "" << false;
}

// Migration replaces the plain database password by its scrambled form and raises the stored
// version. The version is what marks the password as done, so both have to change together or not
// at all.
void TestStartUp::migration() {
    QFETCH(QString, version);
    QFETCH(bool, migrated);
    TempProgramFolder folder;
    QVERIFY(ensureConfigFile());
    setSetting("GLOBAL", "Version", version);
    setSetting("GLOBAL", "DBPass", "geheim");
    QVERIFY(!migrateSettings(version));
    const int key = scrambleKey(ScrambleKey::DatabasePassword);
    if (migrated) {
        QCOMPARE(readSetting("GLOBAL", "Version"), QString("3.4.13"));
        // Unscrambling the stored text with the same key has to give the password back; the
        // scrambled form itself is not fixed by the test.
        QCOMPARE(scrambleText(readSetting("GLOBAL", "DBPass"), key, kUnscramble), QString("geheim"));
        // The next start leaves it alone.
        const QString once = readSetting("GLOBAL", "DBPass");
        // The stored version is now 3.4.13 and no longer counts as old. Without that, each start
        // would scramble the password once more and it could not be read with a single
        // unscrambling.
        QVERIFY(!migrateSettings(readSetting("GLOBAL", "Version")));
        QCOMPARE(readSetting("GLOBAL", "DBPass"), once);
    } else {
        QCOMPARE(readSetting("GLOBAL", "Version"), version);
        QCOMPARE(readSetting("GLOBAL", "DBPass"), QString("geheim"));
    }
}

// The check is due only when both conditions hold: the database is not networked ("0") and the
// revision differs from this version's, whose 13 is also the last part of 3.4.13.
void TestStartUp::identityCheckDue_data() {
    QTest::addColumn<QString>("dbNetzwerk");
    QTest::addColumn<int>("revision");
    QTest::addColumn<bool>("due");
    QTest::newRow("this version") << "0" << 13 << false;
    QTest::newRow("revision 27") << "0" << 27 << true;
    QTest::newRow("networked") << "1" << 27 << false;
    QTest::newRow("no number") << "" << 27 << false;
}

void TestStartUp::identityCheckDue() {
    QFETCH(QString, dbNetzwerk);
    QFETCH(int, revision);
    QFETCH(bool, due);
    // The leading :: is needed because this slot has the same name as the function under test and
    // would hide it.
    QCOMPARE(::identityCheckDue(dbNetzwerk, revision), due);
}

void TestStartUp::splashPlaysTheShippedAnimation() {
    TempProgramFolder folder(TempProgramFolder::CopyOfStaged);
    frmSetup* splash = frmSetup::showSplash();
    QVERIFY(splash->isVisible());
    // A second call has to hand back the window already open, not put another one over it.
    QCOMPARE(frmSetup::showSplash(), splash); // one splash
    QVERIFY(splash->animation()->isValid());
    // More than one frame shows that a real animation was loaded; a still picture would have just
    // one.
    QVERIFY(splash->animation()->frameCount() > 1);
    QCOMPARE(splash->animation()->state(), QMovie::Running);
    frmSetup::closeSplash();
    QVERIFY(!frmSetup::current());
}

// Each row changes the tick to the opposite of the stored status, so the value read back cannot
// simply be the old one.
void TestStartUp::tipsWindowKeepsStatus_data() {
    QTest::addColumn<QString>("status");
    QTest::addColumn<bool>("ticked");
    QTest::addColumn<bool>("tick");
    QTest::addColumn<QString>("written");
    QTest::newRow("shown, untick") << "1" << true << false << "0";
    QTest::newRow("hidden, tick") << "0" << false << true << "1";
}

// The tick box shows the stored status when the window opens; the OK button writes the new state
// and hides the window.
void TestStartUp::tipsWindowKeepsStatus() {
    QFETCH(QString, status);
    QFETCH(bool, ticked);
    QFETCH(bool, tick);
    QFETCH(QString, written);
    TempProgramFolder folder;
    QVERIFY(ensureConfigFile());
    setSetting("GLOBAL", "Status", status);
    auto* tip = new frmTip;
    tip->show();
    QCOMPARE(tip->loadAtStartup()->isChecked(), ticked);
    tip->loadAtStartup()->setChecked(tick);
    QPointer<frmTip> alive(tip);
    tip->cmdOK_Click();
    QCOMPARE(readSetting("GLOBAL", "Status"), written);
    QVERIFY(!tip->isVisible());
}

// The form runs without the start-up here, so the case has to supply the journal database and open
// its connection before saving can leave an entry.
void TestStartUp::dbChangeReason() {
    TempProgramFolder folder(TempProgramFolder::CopyOfStaged);
    QVERIFY(ensureConfigFile());
    QFile::copy(folder.file("defaultbackup/protokol.posdb"), folder.file("data/protokol.posdb"));
    QVERIFY(openProtokolConnection());
    // Each line of this file becomes one reason in the list.
    folder.writeFile("data/DBRepair.ini", "Festplatte getauscht\r\nRestore\r\nNeuer Server\r\n");
    MsgBoxAnswerer answers;
    auto* w = new frmDBMessage;
    w->show();
    // Three reasons from the file plus the prompt at index 0, which is not a reason itself.
    QCOMPARE(w->reasons()->count(), 4);
    QCOMPARE(w->reasons()->itemText(0), QString::fromUtf8(" -- Grund auswählen -- "));
    // With the prompt still selected, saving is refused with a message and the form stays usable
    // for a second try.
    QVERIFY(!w->cmdSave_Click());
    QCOMPARE(answers.prompts(), QStringList{QString::fromUtf8("Grund auswählen!")});
    // Because of the prompt at index 0, index 2 is the second line of the file, "Restore", and
    // that is the text expected in the journal.
    w->reasons()->setCurrentIndex(2);
    QVERIFY(w->cmdSave_Click());
    QCOMPARE(journal().last(), QString("Datenbankwechsel: Restore"));
    // A successful save leads on to the login.
    QVERIFY(findTopLevelWindow("Login"));
}

// The reload form is given no pointer to the sales screen, so it has to find the open window
// itself and close it when it is shown.
void TestStartUp::reloadFormClosesThePosScreen() {
    TempProgramFolder folder;
    auto* pos = new QWidget;
    pos->setObjectName("frmMain");
    pos->setAttribute(Qt::WA_DeleteOnClose);
    pos->show();
    QPointer<QWidget> posAlive(pos);
    // Any value other than 0 would do; confirming the form has to set the counter back to 0.
    intReloadCount = 700;
    auto* reload = new frmReloadForm;
    reload->show();
    QVERIFY(!pos->isVisible() || !posAlive);
    reload->cmdOk_Click();
    QCOMPARE(intReloadCount, 0);
}

// The till was killed while its kitchen printed: its lines are still claimed
// when it starts again.  The start-up gives them back to be printed again, as
// a repeat, and says so in the journal; the fresh claim of another till that
// may still be printing stays.
void TestStartUp::printsLeftUnfinishedAreReleased() {
    TempProgramFolder folder(TempProgramFolder::CopyOfStaged);
    // The first start provides the open connection and the terminal number that the claims below
    // are built with.
    QCOMPARE(int(runStartUp().result), int(StartUpResult::LoginShown));
    // The claims are stamped with the time read over the database connection, so they are fresh.
    // All three carry the same time and differ in the terminal, which is therefore what decides
    // whether the start releases them.
    const qint64 now = sql::serverClockMs(objConn()).value_or(0);
    // Writes a claim the way it is found after a kill: a negative mark in the print column of the
    // order line, and a matching entry in TBL_CONFIG with column, terminal and time.
    auto claimed = [&](const QString& column, qint64 mark, int terminal, const QString& name) {
        QSqlQuery q(objConn());
        QVERIFY(q.prepare(QString("INSERT INTO tbl_temp (tpBonID, tpProdName, tpProdVol, tpMode, %1) "
                                  "VALUES (5, ?, 1, 1, ?)")
                              .arg(column)));
        q.addBindValue(name);
        q.addBindValue(mark);
        QVERIFY(q.exec());
        QVERIFY(q.prepare("INSERT INTO TBL_CONFIG (Setting, Value) VALUES (?, ?)"));
        // The entry is filed under an even number, so an odd mark is raised by one: -41 % 2 is -1
        // in C++, which gives -40, while -20 and -60 stay as they are.
        q.addBindValue(QString("Druckanspruch %1").arg(mark % 2 == 0 ? mark : mark + 1));
        q.addBindValue(QString("%1 %2 %3").arg(column).arg(terminal).arg(now));
        QVERIFY(q.exec());
    };
    claimed(kTicketFlag, -20, intKassenID, "Suppe");
    claimed(kTalonFlag, -41, intKassenID, "Schnitzel"); // a talon printed again
    // Claimed by the next terminal number, so this one has to survive the start.
    claimed(kTicketFlag, -60, intKassenID + 1, "Salat");
    // Takes down what the first start built, in the order cleanup() uses, so the second one begins
    // anew. The claims remain in the database file.
    closeAllWindows();
    closeDatabaseConnections();
    releaseSingleInstanceLock();

    QCOMPARE(int(runStartUp().result), int(StartUpResult::LoginShown));
    // Reads back one print flag by product name; a missing line or a failed query gives 0.
    auto flag = [](const QString& column, const QString& name) {
        QSqlQuery q(objConn());
        q.prepare(QString("SELECT %1 FROM tbl_temp WHERE tpProdName = ?").arg(column));
        q.addBindValue(name);
        return q.exec() && q.next() ? q.value(0).toInt() : 0;
    };
    QCOMPARE(flag(kTicketFlag, "Suppe"), printflag::PrintAgain);
    QCOMPARE(flag(kTalonFlag, "Schnitzel"), printflag::PrintAgain);
    QCOMPARE(flag(kTicketFlag, "Salat"), -60);
    QSqlQuery q(objConn());
    // Three entries were added and two claims released, so only the other till's entry may be
    // left.
    QVERIFY(q.exec("SELECT COUNT(*) FROM TBL_CONFIG WHERE Setting LIKE 'Druckanspruch %'") && q.next());
    QCOMPARE(q.value(0).toInt(), 1);
    // One journal line for each released claim, that is for the soup and the schnitzel.
    QCOMPARE(journal().filter("Unterbrochener Druck").size(), 2);
}

// With widgets in use this main() creates a QApplication. The .moc file has to be included at the
// end because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestStartUp)
#include "tst_startup.moc"

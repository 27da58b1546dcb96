/*
 * Lets the user choose between an embedded database file and an ODBC source, test the choice and
 * store it in the section GLOBAL. The free functions scramble passwords, write settings, run the
 * tests and list backup files; the click methods pass them the field texts and show the results.
 * The key DBConn decides the kind: empty stands for the embedded file, any other text opens the
 * ODBC view. Passwords are plain in the fields and scrambled in the settings. When a save reports
 * no error, restartAfterConnectionChange asks for a new start and ends the program.
 */
#include "settings/frmsetting.h"

#include "core/amountcolumns.h"
#include "core/childevents.h"
#include "core/convert.h"
#include "core/database.h"
#include "core/defaults.h"
#include "core/journal.h"
#include "core/language.h"
#include "core/msgbox.h"
#include "core/programend.h"
#include "core/programfolder.h"
#include "core/scrambler.h"
#include "core/settings.h"
#include "core/windowregistry.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSysInfo>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
const QString G = QStringLiteral("GLOBAL");
// One key serves both passwords in both directions. Scrambling and unscrambling must use the same
// key, or passwords already stored can no longer be read.
int passwordKey() {
    return scrambleKey(ScrambleKey::DatabasePassword);
}
} // namespace

// Returns one row for each .mdb file directly in the folder, in the order the directory gives
// them. A blank or absent folder gives an empty list, not an error.
QList<BackupListRow> listBackupFiles(const QString& folder) {
    QList<BackupListRow> rows;
    const QDir dir(appPath(folder));
    if (folder.trimmed().isEmpty() || !dir.exists()) return rows;
    const QFileInfoList files = dir.entryInfoList(QDir::Files | QDir::Hidden, QDir::Unsorted);
    for (const QFileInfo& fi : files) {
        // The suffix is the part after the last dot, compared without case: "kasse.MDB" is listed,
        // "kasse.mdb.bak" is not.
        if (fi.suffix().compare(QLatin1String("mdb"), Qt::CaseInsensitive) != 0) continue;
        // Not every file system records a creation time; the time of the last change stands in for
        // it then.
        const QDateTime created = fi.birthTime().isValid() ? fi.birthTime() : fi.lastModified();
        // The size is counted in units of 1000 bytes, not 1024, and rounded: 2,345,678 bytes give
        // 2346.
        rows.append(
            {fi.fileName(), qint64(vbRound(double(fi.size()) / 1000.0)), formatDateTimeText(created)});
    }
    return rows;
}

// WordSize is the pointer size the program was built with, so a 32-bit build gives "32" on a
// 64-bit system too.
QString getOsBitness() {
    return QSysInfo::WordSize == 64 ? QStringLiteral("64") : QStringLiteral("32");
}

// Reverses the scrambling done by the write functions. An empty setting means no password and is
// returned empty without going through scrambleText.
QString storedPasswordPlain(const QString& scrambled) {
    return scrambled.isEmpty() ? QString() : scrambleText(scrambled, passwordKey(), kUnscramble);
}

// The default is held in scrambled form like the stored setting, so it takes the same way back to
// plain text. Without a DBPass entry in the defaults the result is empty.
QString defaultDatabasePassword() {
    for (const DefaultSetting& d : defaultSettings())
        if (d.section == G && d.key == QLatin1String("DBPass")) return storedPasswordPlain(d.value);
    return {};
}

// Returns the error text, or nullopt when there is none; a blank path writes nothing and also
// gives nullopt. DBConn is emptied in the same call, because a leftover "ODBC" would make the
// dialog open with the server view. The ODBC name and password keys are not touched.
std::optional<QString> writeJetConnection(const QString& path, const QString& plainPassword) {
    if (path.trimmed().isEmpty()) return std::nullopt;
    return writeSettingsOrSay(
        {{G, QStringLiteral("DBConn"), QString()},
         {G, QStringLiteral("DBPath"), path},
         {G, QStringLiteral("DBPass"), scrambleText(plainPassword, passwordKey(), kScramble)}});
}

// The counterpart for the server source. DBPath and DBPass keep their values, so switching back to
// "Standard" shows the former file again.
std::optional<QString> writeOdbcConnection(const QString& name, const QString& plainPassword) {
    if (name.trimmed().isEmpty()) return std::nullopt;
    return writeSettingsOrSay(
        {{G, QStringLiteral("DBConn"), QStringLiteral("ODBC")},
         {G, QStringLiteral("DBODBCName"), name},
         {G, QStringLiteral("DBODBCPass"), scrambleText(plainPassword, passwordKey(), kScramble)}});
}

QString connectionNotSavedText(const QString& error) {
    return QStringLiteral("Die Datenbank-Einstellungen wurden nicht gespeichert; das Programm arbeitet "
                          "weiter mit der bisherigen Datenbank.\r\n") +
           error;
}

// The journal entry follows the write, so a failed write leaves no line saying that the path was
// saved. The returned text is ready to be shown to the user.
std::optional<QString> saveJetSettings(const QString& path, const QString& plainPassword) {
    if (auto error = writeJetConnection(path, plainPassword)) return connectionNotSavedText(*error);
    writeJournal(getLangText(QStringLiteral("0093")) + path);
    return std::nullopt;
}

std::optional<QString> saveOdbcSettings(const QString& name, const QString& plainPassword) {
    if (auto error = writeOdbcConnection(name, plainPassword)) return connectionNotSavedText(*error);
    writeJournal(QStringLiteral("ODBC-Daten gespeichert."));
    return std::nullopt;
}

// Tests the values passed in without storing them. The password is scrambled first, the same form
// it has in the settings. A password of blanks alone counts as none here.
bool testEmbeddedConnection(const QString& path, const QString& plainPassword, QString* error) {
    DatabaseSettings s;
    s.path = path;
    s.pass =
        plainPassword.trimmed().isEmpty() ? QString() : scrambleText(plainPassword, passwordKey(), kScramble);
    return testDatabaseSettings(s, error);
}

// Setting conn to "ODBC" matches what writeOdbcConnection stores. Here only a truly empty password
// counts as none; blanks are scrambled and passed on.
bool testServerConnection(const QString& name, const QString& plainPassword, QString* error) {
    DatabaseSettings s;
    s.conn = QStringLiteral("ODBC");
    s.odbcName = name;
    s.odbcPass = plainPassword.isEmpty() ? QString() : scrambleText(plainPassword, passwordKey(), kScramble);
    return testDatabaseSettings(s, error);
}

// A failed test ends the program with code 1 after the message. The test of the embedded file does
// not come through here and leaves the dialog open on failure.
void reportConnectionTest(bool ok, const QString& error, QWidget* owner) {
    if (ok) {
        systemMessage(getLangText(QStringLiteral("0374")), QString(), 0, owner);
        return;
    }
    systemMessage(error + '\n' + getLangText(QStringLiteral("0375")), QString(), 0, owner);
    endProgram(1);
}

void restartAfterConnectionChange() {
    // The windows go out of sight first, but close only after the message:
    // closing the back office ends the program at once, and once the end is
    // requested no box can show any more.
    const bool quitOnClose = QGuiApplication::quitOnLastWindowClosed();
    // With all windows hidden, the message box is the last visible one. If the flag stayed on,
    // closing the box could make Qt quit before the steps below have run.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible()) w->hide();
    // Shown without an owner, since the windows that could own it have just been hidden.
    systemMessage(QStringLiteral("Starten Sie bitte das Programm neu."));
    QApplication::closeAllWindows();
    QGuiApplication::setQuitOnLastWindowClosed(quitOnClose);
    endProgram(0);
}

// --- The dialog ------------------------------------------------------------------

frmSetting::frmSetting(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName(QStringLiteral("frmSetting"));
    setWindowTitle(QStringLiteral(" Belamir Rivesk ::: Datenbank - Einstellungen"));
    // The window flags leave the title bar without a close button, so "beenden" is the visible way
    // out. Closing deletes the object, so a pointer to it must not be used afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    auto* root = new QVBoxLayout(this);

    auto* options = new QHBoxLayout;
    m_optStandard = new QPushButton(QStringLiteral("Standard"), this);
    m_optOdbc = new QPushButton(QStringLiteral("ODBC"), this);
    // The indexes 0 and 1 are the same ones that ConnOption_Click receives from the connections
    // below.
    setControlArrayMember(m_optStandard, QStringLiteral("ConnOption"), 0);
    setControlArrayMember(m_optOdbc, QStringLiteral("ConnOption"), 1);
    for (QPushButton* b : {m_optStandard, m_optOdbc}) {
        b->setCheckable(true);
        options->addWidget(b);
    }
    options->addStretch();
    root->addLayout(options);

    // Embedded database file.
    m_frJet = new QGroupBox(QStringLiteral(" Datenbank - Einstellungen "), this);
    m_frJet->setObjectName(QStringLiteral("frAllEinstell"));
    auto* jet = new QVBoxLayout(m_frJet);
    auto* dbRow = new QHBoxLayout;
    auto* lblDB = new QLabel(QStringLiteral("Datenbank:"), m_frJet);
    lblDB->setObjectName(QStringLiteral("lblDB"));
    m_txtDB = new QLineEdit(m_frJet);
    m_txtDB->setObjectName(QStringLiteral("txtDB"));
    auto* search = new QPushButton(QStringLiteral("suchen..."), m_frJet);
    search->setObjectName(QStringLiteral("cmdDBSearch"));
    dbRow->addWidget(lblDB);
    dbRow->addWidget(m_txtDB, 1);
    dbRow->addWidget(search);
    jet->addLayout(dbRow);
    auto* passRow = new QHBoxLayout;
    auto* lblPass = new QLabel(QStringLiteral("DB-Passwort:"), m_frJet);
    lblPass->setObjectName(QStringLiteral("lblDBPass"));
    m_txtDBPass = new QLineEdit(m_frJet);
    m_txtDBPass->setObjectName(QStringLiteral("txtDBPass"));
    m_txtDBPass->setEchoMode(QLineEdit::Password);
    passRow->addWidget(lblPass);
    passRow->addWidget(m_txtDBPass, 1);
    jet->addLayout(passRow);
    m_lblBackStandard = new QLabel(QStringLiteral("Standardpasswort  wiederherstellen"), m_frJet);
    m_lblBackStandard->setObjectName(QStringLiteral("lblBackStandard"));
    m_lblBackStandard->setCursor(Qt::PointingHandCursor);
    // A QLabel has no clicked signal, so eventFilter watches for the mouse release on it.
    m_lblBackStandard->installEventFilter(this);
    jet->addWidget(m_lblBackStandard);
    auto* jetButtons = new QHBoxLayout;
    auto* test = new QPushButton(QStringLiteral("Verbindung testen"), m_frJet);
    test->setObjectName(QStringLiteral("txtVerbindTest"));
    auto* save = new QPushButton(QStringLiteral("speichern"), m_frJet);
    save->setObjectName(QStringLiteral("cmdSicherungSave"));
    jetButtons->addWidget(test);
    jetButtons->addWidget(save);
    jet->addLayout(jetButtons);
    root->addWidget(m_frJet);

    m_frBackups = new QGroupBox(QStringLiteral(" Backup - Liste "), this);
    m_frBackups->setObjectName(QStringLiteral("frameSicherung2"));
    auto* backups = new QVBoxLayout(m_frBackups);
    auto* hint = new QLabel(QStringLiteral("Wählen Sie die Datenbank aus...."), m_frBackups);
    hint->setObjectName(QStringLiteral("lblBackupHint"));
    m_list = new QTreeWidget(m_frBackups);
    m_list->setObjectName(QStringLiteral("LvDBList"));
    m_list->setRootIsDecorated(false);
    m_cmdDBDelete = new QPushButton(QStringLiteral("verbinden"), m_frBackups);
    m_cmdDBDelete->setObjectName(QStringLiteral("cmdDBDelete"));
    backups->addWidget(hint);
    backups->addWidget(m_list);
    backups->addWidget(m_cmdDBDelete);
    root->addWidget(m_frBackups, 1);

    // Server source.
    m_frOdbc = new QGroupBox(QStringLiteral(" ODBC - Einstellungen "), this);
    m_frOdbc->setObjectName(QStringLiteral("frameODBC"));
    auto* odbc = new QVBoxLayout(m_frOdbc);
    auto* nameRow = new QHBoxLayout;
    auto* lblName = new QLabel(QStringLiteral("Name:"), m_frOdbc);
    lblName->setObjectName(QStringLiteral("lblODBCName"));
    m_txtODBCName = new QLineEdit(m_frOdbc);
    m_txtODBCName->setObjectName(QStringLiteral("txtODBCName"));
    auto* nameHint = new QLabel(QStringLiteral("z.B. Provider"), m_frOdbc);
    nameHint->setObjectName(QStringLiteral("lblODBCHint"));
    nameRow->addWidget(lblName);
    nameRow->addWidget(m_txtODBCName, 1);
    nameRow->addWidget(nameHint);
    odbc->addLayout(nameRow);
    auto* odbcPassRow = new QHBoxLayout;
    auto* lblOdbcPass = new QLabel(QStringLiteral("Passwort:"), m_frOdbc);
    lblOdbcPass->setObjectName(QStringLiteral("lblODBCPass"));
    m_txtODBCPass = new QLineEdit(m_frOdbc);
    m_txtODBCPass->setObjectName(QStringLiteral("txtODBCPass"));
    m_txtODBCPass->setEchoMode(QLineEdit::Password);
    odbcPassRow->addWidget(lblOdbcPass);
    odbcPassRow->addWidget(m_txtODBCPass, 1);
    odbc->addLayout(odbcPassRow);
    auto* odbcButtons = new QHBoxLayout;
    m_cmdODBCOpen1 = new QPushButton(QStringLiteral("ODBC 32 Bit"), m_frOdbc);
    m_cmdODBCOpen1->setObjectName(QStringLiteral("cmdODBCOpen1"));
    m_cmdODBCOpen2 = new QPushButton(QStringLiteral("ODBC 64 Bit"), m_frOdbc);
    m_cmdODBCOpen2->setObjectName(QStringLiteral("cmdODBCOpen2"));
    // The data sources are kept with the system's own ODBC tools here.
    m_cmdODBCOpen1->setEnabled(false);
    m_cmdODBCOpen2->setEnabled(false);
    auto* testOdbc = new QPushButton(QStringLiteral("Verbindung testen"), m_frOdbc);
    testOdbc->setObjectName(QStringLiteral("txtVerbindTestODBC"));
    auto* saveOdbc = new QPushButton(QStringLiteral("speichern"), m_frOdbc);
    saveOdbc->setObjectName(QStringLiteral("cmdSicherungODBCSave"));
    odbcButtons->addWidget(m_cmdODBCOpen1);
    odbcButtons->addWidget(m_cmdODBCOpen2);
    odbcButtons->addWidget(testOdbc);
    odbcButtons->addWidget(saveOdbc);
    odbc->addLayout(odbcButtons);
    root->addWidget(m_frOdbc);

    auto* exit = new QPushButton(QStringLiteral("beenden"), this);
    exit->setObjectName(QStringLiteral("cmdExit"));
    root->addWidget(exit, 0, Qt::AlignRight);

    connect(m_optStandard, &QPushButton::clicked, this, [this] { ConnOption_Click(0); });
    connect(m_optOdbc, &QPushButton::clicked, this, [this] { ConnOption_Click(1); });
    connect(search, &QPushButton::clicked, this, &frmSetting::cmdDBSearch_Click);
    connect(test, &QPushButton::clicked, this, &frmSetting::txtVerbindTest_Click);
    connect(save, &QPushButton::clicked, this, &frmSetting::cmdSicherungSave_Click);
    connect(m_cmdDBDelete, &QPushButton::clicked, this, &frmSetting::cmdDBDelete_Click);
    connect(testOdbc, &QPushButton::clicked, this, &frmSetting::txtVerbindTestODBC_Click);
    connect(saveOdbc, &QPushButton::clicked, this, &frmSetting::cmdSicherungODBCSave_Click);
    connect(exit, &QPushButton::clicked, this, &frmSetting::cmdExit_Click);
    // The signal delivers the item, while the handler expects a row number, so the row is looked
    // up here.
    connect(m_list, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* item) { LvDBList_ItemClick(m_list->indexOfTopLevelItem(item)); });

    // Load.
    translateForm(this);
    // The stored connection kind picks the first view. The constructor only reads settings, so
    // opening and closing the dialog changes nothing.
    if (!readSetting(G, QStringLiteral("DBConn")).isEmpty()) {
        setUpOdbcView();
        const bool is64 = getOsBitness() == QLatin1String("64");
        // Just one of the two ODBC buttons is shown, the one that matches getOsBitness.
        m_cmdODBCOpen2->setVisible(is64);
        m_cmdODBCOpen1->setVisible(!is64);
    } else {
        setUpJetView(true);
    }

    // Gives 608 by 548 pixels. The size must be set before the move, which uses half of it: on a
    // 1920 by 1080 screen starting at 0,0 the window goes to 655,265.
    setFixedSize(9120 / 15, 8220 / 15);
    if (const QScreen* s = QGuiApplication::primaryScreen())
        move(s->geometry().center() - QPoint(width() / 2, height() / 2));
}

// Reads the stored values again each time, so text typed but not saved is dropped when the user
// clicks an option. firstLoad also resets the connect button and the picked backup.
void frmSetting::setUpJetView(bool firstLoad) {
    m_odbc = false;
    // The option buttons are checkable but not exclusive. A click on the one already checked
    // unchecks it, and this line checks it again; the other must be unchecked by hand.
    m_optStandard->setChecked(true);
    m_optOdbc->setChecked(false);
    m_frJet->show();
    m_frBackups->show();
    m_frOdbc->hide();
    m_txtDB->setText(readSetting(G, QStringLiteral("DBPath")));
    m_txtDBPass->setText(storedPasswordPlain(readSetting(G, QStringLiteral("DBPass"))));
    m_backupFolder = readSetting(QStringLiteral("SERVICE"), QStringLiteral("DBsavepath"));
    if (firstLoad) {
        const QString caption = getLangText(QStringLiteral("0100"));
        // If the language text is empty, the caption "verbinden" from the constructor stays.
        if (!caption.isEmpty()) m_cmdDBDelete->setText(caption);
        // Nothing is picked yet; LvDBList_ItemClick enables the button once a row is clicked.
        m_cmdDBDelete->setEnabled(false);
        m_pickedBackup.clear();
    }
    fillBackupList();
}

// Mirrors setUpJetView for the server source and also replaces unsaved input with the stored name
// and password.
void frmSetting::setUpOdbcView() {
    m_odbc = true;
    m_optOdbc->setChecked(true);
    m_optStandard->setChecked(false);
    m_frOdbc->show();
    m_frJet->hide();
    m_frBackups->hide();
    m_txtODBCName->setText(readSetting(G, QStringLiteral("DBODBCName")));
    m_txtODBCPass->setText(storedPasswordPlain(readSetting(G, QStringLiteral("DBODBCPass"))));
}

void frmSetting::fillBackupList() {
    // Deletes the old items, which the list owns. The picked backup is kept as a file name and not
    // as an item pointer, so it outlives this.
    m_list->clear();
    m_list->setColumnCount(3);
    m_list->setHeaderLabels({getLangText(QStringLiteral("0095")), getLangText(QStringLiteral("0096")),
                             getLangText(QStringLiteral("0097"))});
    // Whole-number division gives widths of 226, 60 and 133 pixels as the starting point for
    // widenColumnsToTitles below.
    m_list->setColumnWidth(0, 3400 / 15);
    m_list->setColumnWidth(1, 900 / 15);
    m_list->setColumnWidth(2, 2000 / 15);
    for (const BackupListRow& r : listBackupFiles(m_backupFolder)) {
        // The name must stay in column 0, where LvDBList_ItemClick reads it.
        auto* item = new QTreeWidgetItem({r.name, QString::number(r.sizeKb), r.created});
        item->setTextAlignment(1, Qt::AlignCenter);
        m_list->addTopLevelItem(item);
    }
    widenColumnsToTitles(m_list);
}

void frmSetting::ConnOption_Click(int index) {
    // Nothing is written before a save.
    if (index == 0)
        setUpJetView(false);
    else
        setUpOdbcView();
}

void frmSetting::LvDBList_ItemClick(int row) {
    QTreeWidgetItem* item = m_list->topLevelItem(row);
    // topLevelItem gives null for a row outside the list, and the earlier pick then stays in
    // force.
    if (!item) return;
    m_pickedBackup = item->text(0);
    m_cmdDBDelete->setEnabled(true);
}

// Deletes nothing: it makes the picked backup file itself the configured database. The file is
// neither copied nor moved, so the program works on the backup after the next start.
void frmSetting::cmdDBDelete_Click() {
    // Needed because the button can be enabled without a pick: if the dialog opened in the ODBC
    // view, the firstLoad branch that disables it has not run.
    if (m_pickedBackup.isEmpty()) return;
    if (MsgCstm(getLangText(QStringLiteral("0090")), getLangText(QStringLiteral("0091")), 4, 1, false,
                {QStringLiteral("ja"), QStringLiteral("nein")}) != 1)
        return;
    // The list holds bare file names, so the folder is put in front again. The save below takes
    // the path from this field, together with the password now in m_txtDBPass.
    m_txtDB->setText(QDir(appPath(m_backupFolder)).filePath(m_pickedBackup));
    pumpMessages();
    cmdSicherungSave_Click();
}

void frmSetting::cmdSicherungSave_Click() {
    // An error keeps the dialog open with the input as typed; without one the program is ended by
    // the call below.
    if (const auto error = saveJetSettings(m_txtDB->text(), m_txtDBPass->text())) {
        systemMessage(*error, QString(), 3, this);
        return;
    }
    restartAfterConnectionChange();
}

void frmSetting::cmdSicherungODBCSave_Click() {
    if (const auto error = saveOdbcSettings(m_txtODBCName->text(), m_txtODBCPass->text())) {
        systemMessage(*error, QString(), 3, this);
        return;
    }
    restartAfterConnectionChange();
}

// Uses the field texts, so a path and password can be tried before they are saved. Success and
// failure both leave the dialog open.
void frmSetting::txtVerbindTest_Click() {
    QString error;
    if (testEmbeddedConnection(m_txtDB->text(), m_txtDBPass->text(), &error))
        systemMessage(getLangText(QStringLiteral("0098")), QString(), 0, this);
    else
        systemMessage(error + '\n' + getLangText(QStringLiteral("0099")), QString(), 0, this);
}

// Unlike the test of the embedded file, a failure here ends the program, through
// reportConnectionTest.
void frmSetting::txtVerbindTestODBC_Click() {
    QString error;
    const bool ok = testServerConnection(m_txtODBCName->text(), m_txtODBCPass->text(), &error);
    reportConnectionTest(ok, error, this);
}

void frmSetting::cmdDBSearch_Click() {
    const QString path = QFileDialog::getOpenFileName(this, QString(), appPath(m_txtDB->text()));
    if (path.isEmpty()) return; // cancelled: nothing to report
    takeChosenFile(path);
}

// Opening the file only checks that it can be read; nothing is read from it, and it is closed when
// f goes out of scope. On failure the path field keeps its old text.
void frmSetting::takeChosenFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        systemMessage(getLangText(QStringLiteral("0092")) + path, QStringLiteral("File editor"), 3, this);
        return;
    }
    m_txtDB->setText(QFileInfo(path).absoluteFilePath());
}

// True only when the first button, OK, was chosen. The journal line records the confirmed request;
// the stored password is not changed here.
bool askRestoreDefaultPassword(QWidget* owner) {
    const QString prompt =
        QStringLiteral("Achtung!\n\nWollen Sie wirklich das Datenbank-Passwort wiederherstellen.\n"
                       "Danach Verbindung testen und speichern.");
    if (msgBoxButtons(owner, prompt, QStringLiteral("Standardpasswort wiederherstellen..."),
                      QStringLiteral("OK"), QStringLiteral("Abbrechen"), QString()) != 1)
        return false;
    writeJournal(QStringLiteral("Datenbankpasswort wiederherstellen"));
    return true;
}

void frmSetting::lblBackStandard_Click() {
    // Only fills the field. The default password takes effect after a save, as the prompt tells
    // the user.
    if (askRestoreDefaultPassword(this)) m_txtDBPass->setText(defaultDatabasePassword());
}

void frmSetting::cmdExit_Click() {
    close();
}

bool frmSetting::eventFilter(QObject* watched, QEvent* e) {
    // While the window is closing, the label is no longer compared and no prompt can be opened
    // from here.
    if (isClosing(this)) return QWidget::eventFilter(watched, e);
    if (watched == m_lblBackStandard && e->type() == QEvent::MouseButtonRelease) {
        lblBackStandard_Click();
        // The release is used up here and does not reach the label.
        return true;
    }
    return QWidget::eventFilter(watched, e);
}

/*
 * Runs the settings page for the database connection, which shows either the embedded file with
 * its backups or the server source. The constructor builds the frames of both views, connects the
 * buttons and picks the view from the stored connection type; the two show methods then load the
 * stored values into the fields. m_server remembers which view is shown, so a refused or failed
 * switch can reset the option buttons. The handlers pass the field texts to free functions that do
 * the work, and report the errors these return. Saving a connection leads on to the restart call,
 * while switching its kind only changes the view and the stored type.
 */
#include "settings/of_frmSettings.h"

#include "backoffice/officehost.h"
#include "core/childevents.h"
#include "core/database.h"
#include "core/journal.h"
#include "core/language.h"
#include "core/msgbox.h"
#include "core/programfolder.h"
#include "core/settings.h"
#include "settings/databasepage.h"
#include "settings/frmsetting.h"
#include "settings/pagewidgets.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
// Sections for readSetting(): G holds the connection values, S those of the backup.
const QString G = QStringLiteral("GLOBAL");
const QString S = QStringLiteral("SERVICE");

// Callers go on only when the result is 1, the OK button; any other result counts as a refusal.
// The empty last text leaves the third button unused.
int okCancel(QWidget* owner, const QString& prompt, const QString& title) {
    return msgBoxButtons(owner, prompt, title, QStringLiteral("OK"), QStringLiteral("Abbrechen"), QString());
}

// A caption and a field side by side in a frame's grid.
QLineEdit* fieldRow(QGridLayout* grid, int row, const QString& caption, const QString& name, QWidget* parent) {
    // Caption and field take columns 0 and 1, which leaves column 2 free for a search button or a
    // hint.
    grid->addWidget(new QLabel(caption, parent), row, 0);
    QLineEdit* box = namedField(name, parent);
    grid->addWidget(box, row, 1);
    return box;
}
} // namespace

of_frmSettings::of_frmSettings(OfficeHost* host, QWidget* parent) : QWidget(parent), m_host(host) {
    setObjectName(QStringLiteral("of_frmSettings"));
    auto* root = new QVBoxLayout(this);

    auto* pbConn = new QWidget(this);
    pbConn->setObjectName(QStringLiteral("pbConn"));
    auto* options = new QHBoxLayout(pbConn);
    options->setContentsMargins(0, 0, 0, 0);
    const QStringList optionCaptions{QStringLiteral("Standard"), QStringLiteral("ODBC")};
    for (int i = 0; i < 2; ++i) {
        ConnOption[i] = namedButton(QStringLiteral("ConnOption_%1").arg(i), optionCaptions[i], pbConn);
        // Qt flips a checkable button before it emits clicked, so ConnOption_Click() finds the
        // check mark already changed and has to set both buttons itself.
        ConnOption[i]->setCheckable(true);
        ConnOption[i]->setMinimumWidth(1500 / kPageTwipsPerPixel);
        // Captures i by value: 0 stands for the embedded file, 1 for the server source.
        connect(ConnOption[i], &QPushButton::clicked, this, [this, i] { ConnOption_Click(i); });
        options->addWidget(ConnOption[i]);
    }
    options->addStretch();
    root->addWidget(pbConn);

    auto* columns = new QHBoxLayout;
    // Holds the file, server and special function frames. Its maximum width depends on whether the
    // backup frame stands beside it.
    m_leftColumn = new QWidget(this);
    auto* left = new QVBoxLayout(m_leftColumn);
    left->setContentsMargins(0, 0, 0, 0);
    columns->addWidget(m_leftColumn, 1);
    root->addLayout(columns, 1);

    // The embedded file.
    frAllEinstell = new QGroupBox(QStringLiteral(" Datenbank - Einstellungen "), this);
    frAllEinstell->setObjectName(QStringLiteral("frAllEinstell"));
    auto* fileGrid = new QGridLayout(frAllEinstell);
    txtDB = fieldRow(fileGrid, 0, QStringLiteral("Datenbank:"), QStringLiteral("txtDB"), frAllEinstell);
    auto* search = namedButton(QStringLiteral("cmdDBSearch"), QStringLiteral("suchen..."), frAllEinstell);
    fileGrid->addWidget(search, 0, 2);
    txtDBPass = fieldRow(fileGrid, 1, QStringLiteral("DB-Passwort:"), QStringLiteral("txtDBPass"), frAllEinstell);
    txtDBPass->setEchoMode(QLineEdit::Password);
    lblBackStandard = new QLabel(QStringLiteral("<u>Standardpasswort  wiederherstellen</u>"), frAllEinstell);
    lblBackStandard->setObjectName(QStringLiteral("lblBackStandard"));
    lblBackStandard->setCursor(Qt::PointingHandCursor);
    // A QLabel has no clicked signal, so the mouse release is caught in eventFilter().
    lblBackStandard->installEventFilter(this);
    fileGrid->addWidget(lblBackStandard, 2, 1, 1, 2);
    auto* fileKeys = new QHBoxLayout;
    auto* test = namedButton(QStringLiteral("txtVerbindTest"), QStringLiteral("Verbindung testen"), frAllEinstell);
    auto* save = namedButton(QStringLiteral("cmdSicherungSave"), QStringLiteral("speichern"), frAllEinstell);
    auto* compact =
        namedButton(QStringLiteral("cmdComprim"), QStringLiteral("Datenbank komprimieren"), frAllEinstell);
    fileKeys->addWidget(test);
    fileKeys->addWidget(save);
    fileKeys->addStretch();
    fileGrid->addLayout(fileKeys, 3, 0, 1, 3);
    fileGrid->addWidget(compact, 4, 0, 1, 3, Qt::AlignLeft);
    left->addWidget(frAllEinstell);

    // The server source.  The ODBC administrator of the original platform
    // has no counterpart here: data sources are kept with the system's own
    // tools (odbcinst.ini, odbc.ini), so the page offers no button for it.
    frameODBC = new QGroupBox(QStringLiteral(" ODBC - Einstellungen "), this);
    frameODBC->setObjectName(QStringLiteral("frameODBC"));
    auto* serverGrid = new QGridLayout(frameODBC);
    txtODBCName = fieldRow(serverGrid, 0, QStringLiteral("Name:"), QStringLiteral("txtODBCName"), frameODBC);
    serverGrid->addWidget(new QLabel(QStringLiteral("z.B. Provider"), frameODBC), 0, 2);
    txtODBCPass = fieldRow(serverGrid, 1, QStringLiteral("Passwort:"), QStringLiteral("txtODBCPass"), frameODBC);
    txtODBCPass->setEchoMode(QLineEdit::Password);
    auto* serverKeys = new QHBoxLayout;
    auto* testServer =
        namedButton(QStringLiteral("txtVerbindTestODBC"), QStringLiteral("Verbindung testen"), frameODBC);
    auto* saveServer = namedButton(QStringLiteral("cmdSicherungODBCSave"), QStringLiteral("speichern"), frameODBC);
    serverKeys->addWidget(testServer);
    serverKeys->addWidget(saveServer);
    serverKeys->addStretch();
    serverGrid->addLayout(serverKeys, 2, 0, 1, 3);
    left->addWidget(frameODBC);

    // Neither show method touches this frame, so the special functions stay on the page in both
    // views.
    frameOther = new QGroupBox(QStringLiteral(" Sonderfunktionen "), this);
    frameOther->setObjectName(QStringLiteral("frameOther"));
    auto* other = new QVBoxLayout(frameOther);
    auto* firstOperation = namedButton(QStringLiteral("cmdDBErstbetrieb"),
                                       QStringLiteral("Datenbank für den Erstbetrieb vorbereiten"), frameOther);
    auto* deleteArticles =
        namedButton(QStringLiteral("cmdDBDelete2"), QStringLiteral("Warengruppen und Artikel löschen"), frameOther);
    other->addWidget(firstOperation);
    other->addWidget(deleteArticles);
    left->addWidget(frameOther);
    left->addStretch();

    // The backup folder and its copies.
    frameSicherung2 = new QGroupBox(QStringLiteral(" Sicherung - Einstellungen "), this);
    frameSicherung2->setObjectName(QStringLiteral("frameSicherung2"));
    auto* backups = new QGridLayout(frameSicherung2);
    chbDBsave = new QCheckBox(QStringLiteral("Datenbank sichern beim Programmschluss"), frameSicherung2);
    chbDBsave->setObjectName(QStringLiteral("chbDBsave"));
    backups->addWidget(chbDBsave, 0, 0, 1, 3);
    txtSavepath = fieldRow(backups, 1, QStringLiteral("Verzeichnis:"), QStringLiteral("txtSavepath"), frameSicherung2);
    auto* folderSearch = namedButton(QStringLiteral("cmdDBpathSearch"), QStringLiteral("suchen..."), frameSicherung2);
    backups->addWidget(folderSearch, 1, 2);
    auto* saveBackup = namedButton(QStringLiteral("cmdSicherungSave2"), QStringLiteral("speichern"), frameSicherung2);
    backups->addWidget(saveBackup, 2, 0, 1, 3, Qt::AlignLeft);
    LvDBList = namedList(QStringLiteral("LvDBList"), frameSicherung2);
    LvDBList->setColumnCount(3);
    // Size and date stay whole; the name takes what is left.
    LvDBList->header()->setStretchLastSection(false);
    LvDBList->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    LvDBList->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    LvDBList->header()->setSectionResizeMode(2, QHeaderView::ResizeToContents);
    LvDBList->setMinimumWidth(5400 / kPageTwipsPerPixel);
    LvDBList->setMinimumHeight(pageListHeight(5));
    backups->addWidget(LvDBList, 3, 0, 1, 3);
    backups->setRowStretch(3, 1);
    auto* listKeys = new QHBoxLayout;
    cmdDBDelete = namedButton(QStringLiteral("cmdDBDelete"), QStringLiteral("Datei entfernen"), frameSicherung2);
    cmdDBAllDelete =
        namedButton(QStringLiteral("cmdDBAllDelete"), QStringLiteral("  Verzeichnis   leeren   "), frameSicherung2);
    listKeys->addWidget(cmdDBDelete);
    listKeys->addWidget(cmdDBAllDelete);
    listKeys->addStretch();
    backups->addLayout(listKeys, 4, 0, 1, 3);
    // Never shown: it carries the name of the clicked backup from LvDBList_ItemClick() to
    // cmdDBDelete_Click().
    txtHiddenDBName = namedField(QStringLiteral("txtHiddenDBName"), frameSicherung2);
    txtHiddenDBName->hide();
    columns->addWidget(frameSicherung2, 2);

    connect(search, &QPushButton::clicked, this, &of_frmSettings::cmdDBSearch_Click);
    connect(test, &QPushButton::clicked, this, &of_frmSettings::txtVerbindTest_Click);
    connect(save, &QPushButton::clicked, this, &of_frmSettings::cmdSicherungSave_Click);
    connect(compact, &QPushButton::clicked, this, &of_frmSettings::cmdComprim_Click);
    connect(testServer, &QPushButton::clicked, this, &of_frmSettings::txtVerbindTestODBC_Click);
    connect(saveServer, &QPushButton::clicked, this, &of_frmSettings::cmdSicherungODBCSave_Click);
    connect(firstOperation, &QPushButton::clicked, this, &of_frmSettings::cmdDBErstbetrieb_Click);
    connect(deleteArticles, &QPushButton::clicked, this, &of_frmSettings::cmdDBDelete2_Click);
    connect(folderSearch, &QPushButton::clicked, this, &of_frmSettings::cmdDBpathSearch_Click);
    connect(saveBackup, &QPushButton::clicked, this, &of_frmSettings::cmdSicherungSave2_Click);
    connect(cmdDBDelete, &QPushButton::clicked, this, &of_frmSettings::cmdDBDelete_Click);
    connect(cmdDBAllDelete, &QPushButton::clicked, this, &of_frmSettings::cmdDBAllDelete_Click);
    // The handler takes a row number, so the clicked item is turned into its index first.
    connect(LvDBList, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* item) { LvDBList_ItemClick(LvDBList->indexOfTopLevelItem(item)); });

    // Load.
    translateForm(this);
    // Only an empty entry means the embedded file; any other text selects the server view.
    if (readSetting(G, QStringLiteral("DBConn")).isEmpty())
        showFileView();
    else
        showServerView();
    if (m_host) m_host->setStatusPanels(getLangText(QStringLiteral("0369")), QString());
}

void of_frmSettings::showFileView() {
    m_server = false;
    // setChecked() does not emit clicked, so setting the buttons here does not bring up the
    // question of ConnOption_Click().
    ConnOption[0]->setChecked(true);
    ConnOption[1]->setChecked(false);
    frAllEinstell->show();
    frameSicherung2->show();
    frameODBC->hide();
    // Beside the backup list the file frame keeps to what it needs.
    m_leftColumn->setMaximumWidth(5100 / kPageTwipsPerPixel);
    txtDB->setText(readSetting(G, QStringLiteral("DBPath")));
    // The stored password goes through storedPasswordPlain() before it reaches the field, so the
    // field and the connection test work with the plain form.
    txtDBPass->setText(storedPasswordPlain(readSetting(G, QStringLiteral("DBPass"))));
    txtSavepath->setText(readSetting(S, QStringLiteral("DBsavepath")));
    // Only the exact text "1" sets the check mark; a missing entry reads as off.
    chbDBsave->setChecked(readSetting(S, QStringLiteral("DBsave")) == QLatin1String("1"));
    // Cleared even when no folder is stored, so that no rows of an earlier listing remain and both
    // delete buttons start disabled.
    clearBackupList();
    if (!txtSavepath->text().isEmpty()) listBackupFiles();
}

void of_frmSettings::showServerView() {
    m_server = true;
    ConnOption[1]->setChecked(true);
    ConnOption[0]->setChecked(false);
    frameODBC->show();
    frAllEinstell->hide();
    frameSicherung2->hide();
    // QWIDGETSIZE_MAX is Qt's value for "no limit". It lifts the width set by the file view, since
    // the backup frame is now hidden and the server frame may take the whole page.
    m_leftColumn->setMaximumWidth(QWIDGETSIZE_MAX);
    txtODBCName->setText(readSetting(G, QStringLiteral("DBODBCName")));
    txtODBCPass->setText(storedPasswordPlain(readSetting(G, QStringLiteral("DBODBCPass"))));
}

void of_frmSettings::enableBackupMenuEntry(bool on) {
    QWidget* window = m_host ? m_host->hostWindow() : nullptr;
    // Without a host, a window or the menu entry there is nothing to switch, and the page works
    // on.
    if (!window) return;
    if (auto* entry = window->findChild<QAction*>(QStringLiteral("mnuDBbackup"))) entry->setEnabled(on);
}

void of_frmSettings::ConnOption_Click(int index) {
    const bool server = index == 1;
    if (okCancel(this, QStringLiteral("Wollen Sie wirklich die Daten-Einstellungen ändern?"),
                 QStringLiteral("Information")) != 1) {
        // Puts the check marks back to the view still shown. In the file view a click on ODBC has
        // already checked button 1; m_server is false, so button 0 is checked again and button 1
        // cleared.
        ConnOption[0]->setChecked(!m_server);
        ConnOption[1]->setChecked(m_server);
        return;
    }
    // The next start uses the chosen kind of connection even when nothing
    // else is saved.
    if (const auto error = writeConnectionType(server)) {
        // The type could not be written, so the page stays with the old view and the buttons are
        // reset before the message appears.
        ConnOption[0]->setChecked(!m_server);
        ConnOption[1]->setChecked(m_server);
        systemMessage(*error, QStringLiteral("Information"), 3, this);
        return;
    }
    if (server)
        showServerView();
    else
        showFileView();
    // The backup entry of the menu is enabled for the embedded file and disabled for a server
    // source, in line with the backup frame.
    enableBackupMenuEntry(!server);
}

// Also forgets the chosen name, so a later delete cannot act on a file picked from an older
// listing. The button for a single file comes back with a click on a row, the one for the whole
// folder with a new listing.
void of_frmSettings::clearBackupList() {
    LvDBList->clear();
    cmdDBDelete->setEnabled(false);
    cmdDBAllDelete->setEnabled(false);
    txtHiddenDBName->clear();
}

void of_frmSettings::listBackupFiles() {
    clearBackupList();
    LvDBList->setHeaderLabels({getLangText(QStringLiteral("0370")), getLangText(QStringLiteral("0371")),
                               getLangText(QStringLiteral("0372"))});
    LvDBList->headerItem()->setTextAlignment(1, Qt::AlignCenter);
    // The leading :: is needed: inside the class the plain name finds this method, which takes no
    // argument and would hide the free function.
    for (const BackupListRow& r : ::listBackupFiles(txtSavepath->text())) {
        auto* item = new QTreeWidgetItem({r.name, QString::number(r.sizeKb), r.created});
        item->setTextAlignment(1, Qt::AlignCenter);
        // The tree takes ownership of the item, and clear() deletes it at the next listing.
        LvDBList->addTopLevelItem(item);
    }
    // Asks the folder itself and not the row count, so the button depends on what
    // backupFolderHasFiles() reports.
    cmdDBAllDelete->setEnabled(backupFolderHasFiles(txtSavepath->text()));
    pumpMessages();
}

// --- The embedded file ---------------------------------------------------------------------------

void of_frmSettings::cmdDBSearch_Click() {
    // The dialog starts from the path in the field, resolved by appPath(). Cancelling returns an
    // empty string and leaves the field alone.
    const QString path = QFileDialog::getOpenFileName(this, QString(), appPath(txtDB->text()));
    if (!path.isEmpty()) takeChosenFile(path);
}

void of_frmSettings::takeChosenFile(const QString& path) {
    QFile f(path);
    // Opening the file is only a test that it can be read; the QFile closes itself at the end of
    // the method. A file that cannot be opened leaves the old path in place, and a readable one is
    // entered with its absolute path.
    if (f.open(QIODevice::ReadOnly)) txtDB->setText(QFileInfo(path).absoluteFilePath());
}

void of_frmSettings::lblBackStandard_Click() {
    // Fills the field only. The password is stored when the user saves the page.
    if (askRestoreDefaultPassword(this)) txtDBPass->setText(defaultDatabasePassword());
}

void of_frmSettings::txtVerbindTest_Click() {
    QString error;
    // Tests the texts now in the fields, so a connection can be tried before it is saved.
    const bool ok = testEmbeddedConnection(txtDB->text(), txtDBPass->text(), &error);
    reportConnectionTest(ok, error, this);
}

void of_frmSettings::cmdSicherungSave_Click() {
    // A returned value is an error text. In that case the method stops before the restart, and the
    // fields keep their input for another try.
    if (const auto error = saveDatabasePageFile(txtDB->text(), txtDBPass->text())) {
        systemMessage(*error, QString(), 3, this);
        return;
    }
    restartAfterConnectionChange();
}

void of_frmSettings::cmdComprim_Click() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Disabling the page keeps its buttons from starting a second action while the file is
    // compacted.
    setEnabled(false);
    const bool ok = compactMainDatabase(txtDB->text());
    // The page and the cursor are restored before the message, so it does not appear under the
    // wait cursor. Each override cursor is put on a stack and needs exactly one restore.
    setEnabled(true);
    QApplication::restoreOverrideCursor();
    if (ok)
        systemMessage(txtDB->text() + QStringLiteral("\n\nwurde erfolgreich komprimiert."),
                      QStringLiteral("Datenbank komprimieren"), 2, this);
}

// --- Backups -------------------------------------------------------------------------------------------

void of_frmSettings::cmdDBpathSearch_Click() {
    const QString folder = browseForFolder(this);
    // An empty result means no folder was chosen. A chosen one goes into the field and is stored
    // by cmdSicherungSave2_Click().
    if (!folder.isEmpty()) txtSavepath->setText(folder);
}

void of_frmSettings::cmdSicherungSave2_Click() {
    if (const auto error = saveBackupSettings(chbDBsave->isChecked(), txtSavepath->text())) {
        systemMessage(*error, QString(), 3, this);
        return;
    }
    // The list is read again from the folder just saved, before the message confirms it.
    if (!txtSavepath->text().isEmpty()) listBackupFiles();
    systemMessage(getLangText(QStringLiteral("0353")), QString(), 0, this);
}

void of_frmSettings::LvDBList_ItemClick(int row) {
    QTreeWidgetItem* item = LvDBList->topLevelItem(row);
    // A row outside the list, such as the -1 that indexOfTopLevelItem() returns for an unknown
    // item, gives no item and is ignored.
    if (!item) return;
    txtHiddenDBName->setText(item->text(0));
    cmdDBDelete->setEnabled(true);
}

void of_frmSettings::cmdDBDelete_Click() {
    // Deleting needs both the OK and a chosen name; the name alone is passed on, together with the
    // folder now in the field.
    if (okCancel(this, getLangText(QStringLiteral("0363")), getLangText(QStringLiteral("0362"))) == 1 &&
        !txtHiddenDBName->text().isEmpty()) {
        QString error;
        if (!deleteBackupFile(txtSavepath->text(), txtHiddenDBName->text(), &error))
            systemMessage(error, getLangText(QStringLiteral("0362")), 3, this);
    }
    // Runs after a refusal too. Listing clears the chosen name and disables the button, so the
    // next deletion needs a new click on a row.
    listBackupFiles();
}

void of_frmSettings::cmdDBAllDelete_Click() {
    const QString ask = getLangText(QStringLiteral("0361"));
    // The same text serves as question and title. The listing that follows shows what the folder
    // holds now, whatever the answer was.
    if (okCancel(this, ask, ask) == 1) emptyBackupFolder(txtSavepath->text());
    listBackupFiles();
}

// --- Resets ----------------------------------------------------------------------------------------------

void of_frmSettings::cmdDBErstbetrieb_Click() {
    if (okCancel(this, getLangText(QStringLiteral("0364")), getLangText(QStringLiteral("0365"))) != 1) return;
    QString error;
    // Works on the connection from objConn(), not on the path or password typed into this page.
    if (!prepareFirstOperation(objConn(), &error))
        systemMessage(error, getLangText(QStringLiteral("0365")), 3, this);
}

void of_frmSettings::cmdDBDelete2_Click() {
    if (okCancel(this, getLangText(QStringLiteral("0367")), getLangText(QStringLiteral("0365"))) != 1) return;
    QString error;
    // Like the reset above it uses objConn() and reports only a failure; the text in front of the
    // error tells the user that the data is unchanged.
    if (!deleteCategoriesAndArticles(objConn(), &error))
        systemMessage(QStringLiteral("Die Datenbank wurde nicht verändert.\n\n") + error,
                      getLangText(QStringLiteral("0365")), 3, this);
}

// --- The server source -----------------------------------------------------------------------------------

void of_frmSettings::txtVerbindTestODBC_Click() {
    QString error;
    // Takes the two server fields as they stand, saved or not, and reports through the same
    // function as the file test.
    const bool ok = testServerConnection(txtODBCName->text(), txtODBCPass->text(), &error);
    reportConnectionTest(ok, error, this);
}

void of_frmSettings::cmdSicherungODBCSave_Click() {
    // Same order as for the file: an error text ends the method, and only a successful save
    // reaches the restart.
    if (const auto error = saveDatabasePageServer(txtODBCName->text(), txtODBCPass->text())) {
        systemMessage(*error, QString(), 3, this);
        return;
    }
    restartAfterConnectionChange();
}

bool of_frmSettings::eventFilter(QObject* watched, QEvent* e) {
    // Comes before the label is compared, so a closing page leaves the event to the base class and
    // opens no question.
    if (isClosing(this)) return QWidget::eventFilter(watched, e);
    if (watched == lblBackStandard && e->type() == QEvent::MouseButtonRelease) {
        lblBackStandard_Click();
        // Returning true ends the event here, so the label does not handle the release as well.
        return true;
    }
    return QWidget::eventFilter(watched, e);
}

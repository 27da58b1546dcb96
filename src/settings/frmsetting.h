#pragma once

#include <optional>

#include <QDateTime>
#include <QList>
#include <QString>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QGroupBox;
class QTreeWidget;

// The database settings dialog: repairs the connection to the main database
// before any other window works.  It edits GLOBAL/DBConn, DBPath, DBPass,
// DBODBCName and DBODBCPass, tests a connection, and can switch the program
// to one of the backup copies of the backup folder.  A save ends the program
// (the new connection holds from the next start).

struct BackupListRow {
    QString name;    // file name without folder
    qint64 sizeKb;   // bytes / 1000, halves to even
    QString created; // "dd.mm.yyyy hh:nn:ss"
};
// The ".mdb" files of the folder itself (any case), in the order the file
// system gives them.
QList<BackupListRow> listBackupFiles(const QString& folder);
// "64" on a 64-bit system, else "32".
QString getOsBitness();

// The unscrambled password of a stored (scrambled) one; "" for "".
QString storedPasswordPlain(const QString& scrambled);
// The password the default settings store for the embedded database.
QString defaultDatabasePassword();

// The connection settings of a save, only when the path or name is not
// blank (passwords stored scrambled), in one write of the settings file:
// all or none.  nullopt when stored (or blank); else what was not saved.
[[nodiscard]] std::optional<QString> writeJetConnection(const QString& path, const QString& plainPassword);
[[nodiscard]] std::optional<QString> writeOdbcConnection(const QString& name, const QString& plainPassword);
// The message for connection settings that could not be stored.
QString connectionNotSavedText(const QString& error);
// The saves: the settings and, once stored, the audit line.  The dialog then
// closes every window and asks for a restart; on a failed write it says
// what was not saved and the program goes on with the database it has.
[[nodiscard]] std::optional<QString> saveJetSettings(const QString& path, const QString& plainPassword);
[[nodiscard]] std::optional<QString> saveOdbcSettings(const QString& name, const QString& plainPassword);
// "Verbindung testen": a connection of its own with what the boxes hold.
bool testEmbeddedConnection(const QString& path, const QString& plainPassword, QString* error);
bool testServerConnection(const QString& name, const QString& plainPassword, QString* error);
// The answer to "Verbindung testen" of a server source (and of the embedded
// file on the database page): language text 0374, or the error with text
// 0375, after which the program ends.
void reportConnectionTest(bool ok, const QString& error, QWidget* owner);
// "Standardpasswort wiederherstellen": asks first; on OK writes the audit
// line and gives true (the caller puts defaultDatabasePassword() into its
// box; nothing is saved yet).
bool askRestoreDefaultPassword(QWidget* owner);
// A changed connection holds from the next start: every window closes, the
// restart message shows and the program ends through the program end.
void restartAfterConnectionChange();

class frmSetting : public QWidget {
    Q_OBJECT
public:
    explicit frmSetting(QWidget* parent = nullptr);

    bool odbcView() const { return m_odbc; }
    QLineEdit* txtDB() const { return m_txtDB; }
    QLineEdit* txtDBPass() const { return m_txtDBPass; }
    QLineEdit* txtODBCName() const { return m_txtODBCName; }
    QLineEdit* txtODBCPass() const { return m_txtODBCPass; }
    QTreeWidget* LvDBList() const { return m_list; }
    QPushButton* cmdDBDelete() const { return m_cmdDBDelete; }
    QString backupFolder() const { return m_backupFolder; }

    // The event handlers (buttons call them; tests too).
    void ConnOption_Click(int index);
    void LvDBList_ItemClick(int row);
    void cmdDBDelete_Click();
    void cmdSicherungSave_Click();
    void cmdSicherungODBCSave_Click();
    void txtVerbindTest_Click();
    void txtVerbindTestODBC_Click();
    void cmdDBSearch_Click();
    // Takes a chosen file (what the file dialog hands over).
    void takeChosenFile(const QString& path);
    void lblBackStandard_Click();
    void cmdExit_Click();

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void setUpJetView(bool firstLoad);
    void setUpOdbcView();
    void fillBackupList();

    bool m_odbc = false;
    QString m_backupFolder;
    QString m_pickedBackup;
    QPushButton* m_optStandard;
    QPushButton* m_optOdbc;
    QGroupBox* m_frJet;
    QGroupBox* m_frBackups;
    QGroupBox* m_frOdbc;
    QLineEdit* m_txtDB;
    QLineEdit* m_txtDBPass;
    QLabel* m_lblBackStandard;
    QTreeWidget* m_list;
    QPushButton* m_cmdDBDelete;
    QLineEdit* m_txtODBCName;
    QLineEdit* m_txtODBCPass;
    QPushButton* m_cmdODBCOpen1;
    QPushButton* m_cmdODBCOpen2;
};

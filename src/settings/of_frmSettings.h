#pragma once

#include <QWidget>

class OfficeHost;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;

// "Datensicherung" (page code 2): the connection to the main database (the
// embedded file or a server source), its test and save, compaction of the
// file, the backup folder with its copies and the switch for a backup at
// program end, and the two resets of the business data.  The rules live in
// settings/databasepage.h and settings/frmsetting.h.
class of_frmSettings : public QWidget {
    Q_OBJECT
public:
    explicit of_frmSettings(OfficeHost* host, QWidget* parent = nullptr);

    bool serverView() const { return m_server; }
    void ConnOption_Click(int index);
    void txtVerbindTest_Click();
    void cmdSicherungSave_Click();
    void cmdComprim_Click();
    void cmdDBSearch_Click();
    void takeChosenFile(const QString& path);
    void lblBackStandard_Click();
    void cmdDBpathSearch_Click();
    void cmdSicherungSave2_Click();
    void LvDBList_ItemClick(int row);
    void cmdDBDelete_Click();
    void cmdDBAllDelete_Click();
    void cmdDBErstbetrieb_Click();
    void cmdDBDelete2_Click();
    void txtVerbindTestODBC_Click();
    void cmdSicherungODBCSave_Click();
    // Refills the backup list from the folder box.
    void listBackupFiles();

    QPushButton* ConnOption[2] = {};
    QGroupBox* frAllEinstell = nullptr;
    QGroupBox* frameSicherung2 = nullptr;
    QGroupBox* frameOther = nullptr;
    QGroupBox* frameODBC = nullptr;
    QLineEdit* txtDB = nullptr;
    QLineEdit* txtDBPass = nullptr;
    QLabel* lblBackStandard = nullptr;
    QCheckBox* chbDBsave = nullptr;
    QLineEdit* txtSavepath = nullptr;
    QTreeWidget* LvDBList = nullptr;
    QPushButton* cmdDBDelete = nullptr;
    QPushButton* cmdDBAllDelete = nullptr;
    QLineEdit* txtHiddenDBName = nullptr;
    QLineEdit* txtODBCName = nullptr;
    QLineEdit* txtODBCPass = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void showFileView();
    void showServerView();
    void clearBackupList();
    void enableBackupMenuEntry(bool on);

    OfficeHost* m_host = nullptr;
    QWidget* m_leftColumn = nullptr;
    bool m_server = false;
};

#pragma once

#include <QWidget>

class QCheckBox;
class QLabel;
class QMovie;
class QPushButton;

// The backup dialog of the program end (and of the back office's backup
// command, with intBackupOnly = 1): copies the database into the backup
// folder under a dated name, or ends the program without a copy.
class frmEndMessage : public QWidget {
    Q_OBJECT
public:
    explicit frmEndMessage(QWidget* parent = nullptr);

    QLabel* lastBackup() const { return m_lblLast; }
    QLabel* backupFolder() const { return m_lblBackupName; }
    QCheckBox* backupBox() const { return m_chSichern; }
    QPushButton* settingsButton() const { return m_cmdSettings; }

    void cmdSichern_Click();
    void cmdEnd_Click();
    void cmdSettings_Click();

private:
    void showWait(bool on);
    QLabel* m_lblLast;
    QLabel* m_lblBackupName;
    QLabel* m_lblWait;
    QLabel* m_animation;
    QMovie* m_movie;
    QCheckBox* m_chSichern;
    QPushButton* m_cmdSettings;
};

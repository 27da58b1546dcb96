#pragma once

#include <QStringList>
#include <QWidget>

class QComboBox;

// Asks for the reason of a database change when the database identity check
// found another database, then opens the login.

// The entries of the reason list: " -- Grund auswählen -- ", then every line
// of data/DBRepair.ini (empty lines included).  Without the file there is no
// reason to choose, and the placeholder itself is accepted.
QStringList dbChangeReasons(bool* fileFound = nullptr);

class frmDBMessage : public QWidget {
    Q_OBJECT
public:
    explicit frmDBMessage(QWidget* parent = nullptr);
    QComboBox* reasons() const { return m_combo; }
    // "speichern": false (with the message) while no reason is chosen.
    bool cmdSave_Click();

private:
    QComboBox* m_combo;
    bool m_fileFound = false;
};

#pragma once

#include "settings/receiptsetup.h"

#include <QWidget>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// " Belamir Rivesk ::: Bon-Einstellungen": the named article-line layouts of
// data/bonsettings.ini.  A window of its own, kept on top; opened by the
// receipt texts page.  The rules live in settings/receiptsetup.h.
class of_frmBonSettings : public QWidget {
    Q_OBJECT
public:
    explicit of_frmBonSettings(QWidget* parent = nullptr);

    // Fills the list with the layout names, selects `name` and, when the name
    // is not empty, loads that layout into the controls and the preview.
    void GetComboBoxBonList(const QString& name);
    void cmdLoad_Click();
    void cmdNewBonSettings_Click();
    void cmdCancel_Click();
    void cmdBonFormul_Click();
    void cmdTestprint_Click();

    LayoutGroups groups() const;
    void setGroups(const LayoutGroups& groups);
    bool newLayoutMode() const { return m_newMode; }

    QComboBox* cmbStandardBon = nullptr;
    QLineEdit* txtNewBonSettingsName = nullptr;
    QLineEdit* txtFont = nullptr;
    QPlainTextEdit* txtBontest = nullptr;
    QComboBox* cmbBon[kLayoutGroups] = {};
    QLineEdit* txtBonSymb[kLayoutGroups] = {};
    QComboBox* cmbZ[kLayoutGroups] = {};
    // The port of the test print (the receipt printer on COM1).
    QString testPort = QStringLiteral("COM1:");

signals:
    // After a save: the preview, for the receipt texts page.
    void previewSaved(const QString& preview);

private:
    void clearControls();
    void loadFormulas(const QString& one, const QString& many);
    void setNewMode(bool on);
    bool m_newMode = false;
};

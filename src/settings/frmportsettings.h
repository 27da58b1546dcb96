#pragma once

#include "settings/portsettings.h"
#include "settings/profiledialog.h"

#include <QWidget>

class QComboBox;
class QLineEdit;
class QPushButton;

// The printer settings dialog of one printer slot (opened from the hardware
// page, modeless and on top).  The opener sets the properties
// "intPrinterSlot" and "txtHiddenPort" before showing it; the slot is fixed
// when the dialog first shows, so its fields are only ever saved under that
// slot's keys.
class frmPortSettings : public QWidget {
    Q_OBJECT
public:
    explicit frmPortSettings(QWidget* parent = nullptr);

    // Fills the list with the profiles of data/printers.ini and selects the
    // entry for `profileName` (the last exact match, else the first).
    void GetComboBoxPrintersList(QComboBox* list, const QString& profileName);

    int printerSlot() const { return m_slot; }
    PortSettingsFields fields() const;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void loadSlotSettings();
    void showFields(const PortSettingsFields& f);
    void clearCommandFields();
    void loadPrinterProfile();
    void cmdNewPrinterSave_Click();
    void OK_Click();

    int m_slot = 0;
    bool m_loaded = false;
    ProfileDialogControls m_profile;
    QComboBox* cboxBonprinter = nullptr;
    QLineEdit* txtNewPrinterName = nullptr;
    QLineEdit *txtInitializes, *txtLinefeed, *txtCut, *txtDraw, *txtFont, *txtTitleFont, *txtPaper;
    QLineEdit* txtHiddenPort = nullptr;
    QComboBox *ComboLogo, *ComboLogoDruck, *ComboLogo2, *ComboLogoDruck2;
    QList<QPushButton*> cmdTest; // cmdTest1 .. cmdTest8
};

#pragma once

#include "settings/hardwaresettings.h"

#include <QList>
#include <QWidget>
#include <memory>

class cSetDfltPrinter;
class OfficeHost;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

// "Geräte Manager" (page code 8): printers of the five slots, cash drawer,
// customer display, A4 printer and waiter lock, with their tests.  The rules
// live in settings/hardwaresettings.h.
class of_frmHardware : public QWidget {
    Q_OBJECT
public:
    explicit of_frmHardware(OfficeHost* host, QWidget* parent = nullptr);
    ~of_frmHardware() override;

    void showTab(int tab);
    void cmdPrintSettingsSave_Click();
    // The page's controls as a state (what "speichern" writes).
    HardwareState state() const;

    struct RowControls {
        QCheckBox* switchBox = nullptr; // nullptr for the receipt row
        QComboBox* printers = nullptr;
        QPushButton* test = nullptr;
        QPushButton* next = nullptr;
        QCheckBox* drawer = nullptr;
        QPushButton* drawerTest = nullptr;
    };
    QList<RowControls> rows;
    QCheckBox* chbCashDrawPortGesamt = nullptr;
    QRadioButton* optionPrinter = nullptr; // OptionKL(0) "Steuerung über Bondrucker"
    QRadioButton* optionPort = nullptr;    // OptionKL(1) "anderen Anschluß"
    QComboBox* cboPrinters4 = nullptr;     // drawer port
    QPushButton* cmdCashDrawTestOther = nullptr;
    QCheckBox* chbKAPort = nullptr;
    QComboBox* cboPrinters3 = nullptr; // display port
    QCheckBox* chbStandardInvoicePrinter = nullptr;
    QComboBox* cboPrinters2 = nullptr; // A4 printer
    QCheckBox* CheckKS = nullptr;
    QRadioButton* optionKSText = nullptr;
    QRadioButton* optionKSPass = nullptr;
    QLineEdit* txtKSOut = nullptr;

private:
    void loadState(const HardwareState& s);
    void followRowSwitch(int row, bool clearDrawer);
    void followDrawerSwitch();
    void report(const PrintResult& r);
    QList<QWidget*> m_frames;
    QList<QPushButton*> m_tabButtons;
    int m_tab = 1;
    static cSetDfltPrinter& defaultSwitch();
};

#pragma once

#include "settings/portsettings.h"
#include "settings/profiledialog.h"

#include <QWidget>

class QComboBox;
class QLineEdit;
class QPushButton;

// The customer display settings dialog (opened from the hardware page): a
// display model from data/CDisplay.ini, its five command strings shown as
// typed and stored in character-code form, new models, and "speichern" into
// the model and section KundenLCD.
class frmCDisplaySetting : public QWidget {
    Q_OBJECT
public:
    explicit frmCDisplaySetting(QWidget* parent = nullptr);

    // Fills the list with the models of data/CDisplay.ini and selects the one
    // named `profileName` (exact); none selected when there is none.
    void GetComboBoxPrintersList(QComboBox* list, const QString& profileName);

    DisplaySettingsFields fields() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showFields(const DisplaySettingsFields& f);
    void cmdNewPrinterSave_Click();
    void OK_Click();

    ProfileDialogControls m_profile;
    QComboBox* cboxKASetting = nullptr;
    QLineEdit* txtNewKAName = nullptr;
    QLineEdit *txtInitializes1, *txtInitializes2, *txtLinefeed, *txtCReturn, *txtClear;
};

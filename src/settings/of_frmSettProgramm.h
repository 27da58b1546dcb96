#pragma once

#include "settings/programsettings.h"

#include <QWidget>

class OfficeHost;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

// "Programm - Darstellung" (page code 19): background, colour scheme, screen
// size, font sizes and key counts of the POS screen.  The rules live in
// settings/programsettings.h.
class of_frmSettProgramm : public QWidget {
    Q_OBJECT
public:
    explicit of_frmSettProgramm(OfficeHost* host, QWidget* parent = nullptr);

    // The values as the controls show them.
    ProgramDisplaySettings shownSettings() const;
    void showSettings(const ProgramDisplaySettings& s);

    void cmdColor2_Click();
    // A colour chosen in the dialog (-1: cancelled, nothing changes).
    void takeChosenColor(qint64 colour);
    void cmdStyleSave_Click();

    QPushButton* cmdStyleSave = nullptr;
    QPushButton* cmdColor2 = nullptr;
    QRadioButton* OptionFarb[2] = {};
    QComboBox* ComboAufloesung = nullptr;
    QLineEdit* txtFontTaste = nullptr;
    QLineEdit* txtFontListe = nullptr;
    QLineEdit* txtFontForm = nullptr;
    QCheckBox* CheckArtPosition = nullptr;
    QLineEdit* txtWGTasteWidth = nullptr;
    QLineEdit* txtWGTasteHeight = nullptr;
    QLineEdit* txtArtTasteWidth = nullptr;
    QLineEdit* txtArtTasteHeight = nullptr;
    QRadioButton* OptionTische[2] = {}; // hidden: the page keeps the table mode as it is

private:
    void showColour(qint64 colour);
    void clearMarks();
    OfficeHost* m_host;
    qint64 m_colour = 0;
};

#pragma once

#include "settings/portsettings.h"

#include <QString>
#include <QStringList>

class QComboBox;
class QHBoxLayout;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class QWidget;

// What the printer and the customer-display settings dialogs share: the
// profile row (the list of profiles with its "OK" key, and in their place the
// name field while a new profile is named) and the row of keys under the
// fields ("neue Einstellungen erstellen" / "neue Einstellungen speichern",
// "speichern", "abbrechen").
struct ProfileDialogControls {
    QComboBox* list = nullptr;
    QLineEdit* newName = nullptr;
    QPushButton* load = nullptr;       // cmdPrinterLoad
    QPushButton* newProfile = nullptr; // cmdNewPrinter
    QPushButton* saveNew = nullptr;    // cmdNewPrinterSave
    QPushButton* ok = nullptr;         // "speichern"
    QPushButton* cancel = nullptr;     // "abbrechen"
    QHBoxLayout* profileCell = nullptr; // list, name field and "OK", for the dialog's grid

    // Builds the controls with the given names of the list and the name
    // field; the profile row goes into `frame`, the key row at the end of
    // `outer` (the dialog's own layout), which keeps the dialog as large as
    // its controls ask (a window on a small screen is otherwise made lower
    // than that, squashing lists and keys), growing with a longer profile name.
    static ProfileDialogControls create(QWidget* dialog, QWidget* frame, QVBoxLayout* outer,
                                        const QString& listName, const QString& nameFieldName);

    // While a new profile is named: the name field and its save key stand
    // in place of the list, its load key and the new-profile key.
    void setNewProfileMode(bool on) const;

    // Fills `list` with `profiles` and selects entry `index` (-1: none).
    static void fillList(QComboBox* list, const QStringList& profiles, int index);

    // What "neue Einstellungen speichern" shows for `result`: a blank name
    // makes the name field red with `blankNameText`; an existing name says
    // nothing; a file that could not be written is named (`fileText`).
    // True when the profile was saved.
    bool showNewProfileResult(NewProfileResult result, const QString& blankNameText, const QString& fileText,
                              QWidget* dialog) const;
};

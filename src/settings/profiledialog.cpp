/*
 * Builds and drives the controls shared by the two profile dialogs. create() makes them and wires
 * only the cancel key; the dialog connects the others and places the profile row in its own grid.
 * create() leaves the controls of both modes unhidden, so setNewProfileMode() has to be called to
 * pick one. The struct holds plain pointers to widgets owned by their Qt parents, so copies of it
 * refer to the same controls.
 */
#include "settings/profiledialog.h"

#include "core/ini.h"
#include "core/msgbox.h"
#include "settings/pagewidgets.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

ProfileDialogControls ProfileDialogControls::create(QWidget* dialog, QWidget* frame, QVBoxLayout* outer,
                                                    const QString& listName, const QString& nameFieldName) {
    ProfileDialogControls c;
    c.list = new QComboBox(frame);
    c.list->setObjectName(listName);
    c.newName = namedField(nameFieldName, frame);
    // The object names are the same in both dialogs, so a search by name has to start from the
    // dialog in question.
    c.load = namedButton(QStringLiteral("cmdPrinterLoad"), QStringLiteral("OK"), frame);
    // Made without a parent: the dialog must add it to a layout, which then owns it. List and name
    // field have equal stretch, and whichever is visible takes the room of the hidden one.
    c.profileCell = new QHBoxLayout;
    c.profileCell->addWidget(c.list, 1);
    c.profileCell->addWidget(c.newName, 1);
    c.profileCell->addWidget(c.load);

    c.newProfile =
        namedButton(QStringLiteral("cmdNewPrinter"), QStringLiteral("neue Einstellungen erstellen"), dialog);
    c.saveNew = namedButton(QStringLiteral("cmdNewPrinterSave"), QStringLiteral("neue Einstellungen speichern"),
                            dialog);
    c.ok = namedButton(QStringLiteral("OK"), QStringLiteral("speichern"), dialog);
    c.cancel = namedButton(QStringLiteral("Cancel"), QStringLiteral("abbrechen"), dialog);
    auto* keys = new QHBoxLayout;
    keys->addWidget(c.newProfile);
    keys->addWidget(c.saveNew);
    keys->addStretch();
    keys->addWidget(c.ok);
    keys->addWidget(c.cancel);
    outer->addLayout(keys);
    outer->setSizeConstraint(QLayout::SetFixedSize);
    // close() takes the same path as the window's own close button, so a close event handler
    // covers both.
    QObject::connect(c.cancel, &QPushButton::clicked, dialog, &QWidget::close);
    return c;
}

void ProfileDialogControls::setNewProfileMode(bool on) const {
    list->setVisible(!on);
    load->setVisible(!on);
    newProfile->setVisible(!on);
    newName->setVisible(on);
    saveNew->setVisible(on);
    // Cleared only on entering the mode; on leaving, the typed name stays readable in the hidden
    // field.
    if (on) newName->clear();
}

void ProfileDialogControls::fillList(QComboBox* list, const QStringList& profiles, int index) {
    list->clear();
    list->addItems(profiles);
    // Needed even for -1, because adding items to an empty combo box selects the first one by
    // itself.
    list->setCurrentIndex(index);
}

bool ProfileDialogControls::showNewProfileResult(NewProfileResult result, const QString& blankNameText,
                                                 const QString& fileText, QWidget* dialog) const {
    // Only Saved reaches the true at the end; each other result returns false from its own case.
    switch (result) {
    case NewProfileResult::BlankName:
        newName->setStyleSheet(QStringLiteral("background: red;"));
        newName->setText(blankNameText);
        return false;
    case NewProfileResult::Exists:
        return false;
    case NewProfileResult::NotWritten: {
        // A name the file cannot hold as a section is the likely cause: say so.
        const QString why = iniNameProblem(newName->text().trimmed(), QStringLiteral("Name"));
        // An empty reason means that the name is not at fault, and the file text then stands
        // alone. The name is checked trimmed because the save functions trim it too.
        systemMessage(why.isEmpty() ? fileText : fileText + QStringLiteral("\r\n") + why, QString(), 3, dialog);
        return false;
    }
    case NewProfileResult::Saved:
        break;
    }
    return true;
}

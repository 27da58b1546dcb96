/*
 * A window for choosing, editing and creating profiles of control strings for a customer display.
 * Loading copies a profile into five text fields, and both ways of saving read those same fields
 * back, so the fields are the only place where unsaved edits live. The list, name field and
 * buttons come from ProfileDialogControls, which also switches between choosing a profile and
 * entering a new one. The constructor first builds the widgets, then connects them, and finally
 * fills the list and fields from the stored selection.
 */
#include "settings/frmcdisplaysetting.h"

#include "core/childevents.h"
#include "core/language.h"
#include "core/msgbox.h"
#include "core/settings.h"
#include "core/windowregistry.h"
#include "settings/pagewidgets.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

frmCDisplaySetting::frmCDisplaySetting(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("frmCDisplaySetting"));
    setWindowTitle(QStringLiteral(" Belamir Rivesk ::: Kundenanzeige "));
    // Closing the window also deletes it, so it must be created with new, and a caller must not
    // keep using its pointer after the close.
    setAttribute(Qt::WA_DeleteOnClose);
    auto* outer = new QVBoxLayout(this);
    auto* frame = new QGroupBox(QStringLiteral(" Kundenanzeige-Einstellungen"), this);
    frame->setObjectName(QStringLiteral("Frame1"));
    outer->addWidget(frame);
    auto* grid = new QGridLayout(frame);

    grid->addWidget(new QLabel(QStringLiteral("Standard  Einstellungen"), frame), 0, 0);
    m_profile = ProfileDialogControls::create(this, frame, outer, QStringLiteral("cboxKASetting"),
                                              QStringLiteral("txtNewKAName"));
    // These members are second pointers to widgets held in m_profile, so both names always reach
    // the same control.
    cboxKASetting = m_profile.list;
    txtNewKAName = m_profile.newName;
    // Clicks on a line edit do not arrive at its parent as signals, so the form watches the field
    // through eventFilter.
    txtNewKAName->installEventFilter(this);
    grid->addLayout(m_profile.profileCell, 0, 1);

    txtInitializes1 = namedField(QStringLiteral("txtInitializes1"), frame);
    txtInitializes2 = namedField(QStringLiteral("txtInitializes2"), frame);
    txtLinefeed = namedField(QStringLiteral("txtLinefeed"), frame);
    txtCReturn = namedField(QStringLiteral("txtCReturn"), frame);
    txtClear = namedField(QStringLiteral("txtClear"), frame);
    const std::pair<const char*, QLineEdit*> rows[] = {{"Initialisierung:", txtInitializes1},
                                                       {"Initialisierung 2:", txtInitializes2},
                                                       {"Linefeed:", txtLinefeed},
                                                       {"CarriageReturn:", txtCReturn},
                                                       {"Display clear:", txtClear}};
    // Row 0 holds the profile list, so the fields take rows 1 to 5. The label uses the row first
    // and the field then advances it, which keeps each pair on one line.
    int row = 1;
    for (const auto& [caption, e] : rows) {
        grid->addWidget(new QLabel(QString::fromLatin1(caption), frame), row, 0);
        grid->addWidget(e, row++, 1);
    }

    // Loading replaces whatever is typed in the five fields with the selected profile, without
    // asking.
    connect(m_profile.load, &QPushButton::clicked, this,
            [this] { showFields(loadDisplayProfile(cboxKASetting->currentText())); });
    connect(m_profile.newProfile, &QPushButton::clicked, this, [this] {
        m_profile.setNewProfileMode(true);
        // An empty set of fields clears all five, so a new profile does not start with the values
        // of the one shown before.
        showFields({});
    });
    connect(m_profile.saveNew, &QPushButton::clicked, this, &frmCDisplaySetting::cmdNewPrinterSave_Click);
    connect(m_profile.ok, &QPushButton::clicked, this, &frmCDisplaySetting::OK_Click);

    translateForm(this, QStringLiteral("frmCDisplaySetting"));
    const QString current = readSetting(QStringLiteral("KundenLCD"), QStringLiteral("CDisplaySettings"));
    GetComboBoxPrintersList(cboxKASetting, current);
    // The index is read after the list has been filled. If no entry is selected, for instance
    // because the stored name has no profile, the fields stay blank.
    showFields(cboxKASetting->currentIndex() < 0 ? DisplaySettingsFields{} : loadDisplayProfile(current));
    m_profile.setNewProfileMode(false);
}

void frmCDisplaySetting::GetComboBoxPrintersList(QComboBox* list, const QString& profileName) {
    const QStringList profiles = displayProfiles();
    ProfileDialogControls::fillList(list, profiles, displayProfileIndex(profiles, profileName));
}

DisplaySettingsFields frmCDisplaySetting::fields() const {
    // The values are matched by position and are all strings, so a swapped pair would still
    // compile and store one control string as another; keep this order in step with showFields.
    return {txtInitializes1->text(), txtInitializes2->text(), txtLinefeed->text(), txtCReturn->text(),
            txtClear->text()};
}

void frmCDisplaySetting::showFields(const DisplaySettingsFields& f) {
    txtInitializes1->setText(f.init1);
    txtInitializes2->setText(f.init2);
    txtLinefeed->setText(f.lineFeed);
    txtCReturn->setText(f.carriageReturn);
    txtClear->setText(f.clear);
}

bool frmCDisplaySetting::eventFilter(QObject* watched, QEvent* event) {
    // While the form is closing, its own handling is skipped and the event goes straight to the
    // base class.
    if (isClosing(this)) return QWidget::eventFilter(watched, event);
    if (watched == txtNewKAName &&
        (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick))
        txtNewKAName->setStyleSheet(QStringLiteral("background: white;"));
    return QWidget::eventFilter(watched, event);
}

void frmCDisplaySetting::cmdNewPrinterSave_Click() {
    // The trimmed name is used for saving, for selecting the entry and for reloading, so
    // surrounding blanks cannot make the three differ.
    const QString name = txtNewKAName->text().trimmed();
    // When this gives false, the form stays in new-profile mode with the typed name and values
    // intact.
    if (!m_profile.showNewProfileResult(
            saveDisplayProfile(name, fields()), getLangText(QStringLiteral("0054")),
            QStringLiteral("Die Anzeigeprofile (data/CDisplay.ini) konnten nicht geschrieben werden."), this))
        return;
    // The list is rebuilt from the stored profiles before selecting, because the new name was not
    // in it until now.
    GetComboBoxPrintersList(cboxKASetting, name);
    showFields(loadDisplayProfile(name));
    m_profile.setNewProfileMode(false);
}

void frmCDisplaySetting::OK_Click() {
    // Saves the fields as they stand under the selected profile name, including edits made since
    // it was loaded.
    if (!saveDisplaySettings(cboxKASetting->currentText(), fields())) {
        // Kept open, so that nothing typed is lost.
        systemMessage(QStringLiteral("Die Einstellungen der Kundenanzeige konnten nicht gespeichert werden."),
                      QString(), 3, this);
        return;
    }
    close();
}

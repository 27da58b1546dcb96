#include "settings/frmcdisplaysetting.h"

#include "core/language.h"
#include "core/msgbox.h"
#include "core/settings.h"
#include "core/windowregistry.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QPushButton* button(QWidget* parent, const QString& name, const QString& caption) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    return b;
}

} // namespace

frmCDisplaySetting::frmCDisplaySetting(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("frmCDisplaySetting"));
    setWindowTitle(QStringLiteral(" Belamir Rivesk ::: Kundenanzeige "));
    setAttribute(Qt::WA_DeleteOnClose);
    auto* outer = new QVBoxLayout(this);
    auto* frame = new QGroupBox(QStringLiteral(" Kundenanzeige-Einstellungen"), this);
    frame->setObjectName(QStringLiteral("Frame1"));
    outer->addWidget(frame);
    auto* grid = new QGridLayout(frame);

    grid->addWidget(new QLabel(QStringLiteral("Standard  Einstellungen"), frame), 0, 0);
    cboxKASetting = new QComboBox(frame);
    cboxKASetting->setObjectName(QStringLiteral("cboxKASetting"));
    txtNewKAName = new QLineEdit(frame);
    txtNewKAName->setObjectName(QStringLiteral("txtNewKAName"));
    txtNewKAName->installEventFilter(this);
    cmdPrinterLoad = button(frame, QStringLiteral("cmdPrinterLoad"), QStringLiteral("OK"));
    auto* profileCell = new QHBoxLayout;
    profileCell->addWidget(cboxKASetting, 1);
    profileCell->addWidget(txtNewKAName, 1);
    profileCell->addWidget(cmdPrinterLoad);
    grid->addLayout(profileCell, 0, 1);

    auto edit = [frame](const char* name) {
        auto* e = new QLineEdit(frame);
        e->setObjectName(QString::fromLatin1(name));
        return e;
    };
    txtInitializes1 = edit("txtInitializes1");
    txtInitializes2 = edit("txtInitializes2");
    txtLinefeed = edit("txtLinefeed");
    txtCReturn = edit("txtCReturn");
    txtClear = edit("txtClear");
    const std::pair<const char*, QLineEdit*> rows[] = {{"Initialisierung:", txtInitializes1},
                                                       {"Initialisierung 2:", txtInitializes2},
                                                       {"Linefeed:", txtLinefeed},
                                                       {"CarriageReturn:", txtCReturn},
                                                       {"Display clear:", txtClear}};
    int row = 1;
    for (const auto& [caption, e] : rows) {
        grid->addWidget(new QLabel(QString::fromLatin1(caption), frame), row, 0);
        grid->addWidget(e, row++, 1);
    }

    auto* buttons = new QHBoxLayout;
    cmdNewPrinter =
        button(this, QStringLiteral("cmdNewPrinter"), QStringLiteral("neue Einstellungen erstellen"));
    cmdNewPrinterSave =
        button(this, QStringLiteral("cmdNewPrinterSave"), QStringLiteral("neue Einstellungen speichern"));
    auto* ok = button(this, QStringLiteral("OK"), QStringLiteral("speichern"));
    auto* cancel = button(this, QStringLiteral("Cancel"), QStringLiteral("abbrechen"));
    buttons->addWidget(cmdNewPrinter);
    buttons->addWidget(cmdNewPrinterSave);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    outer->addLayout(buttons);

    connect(cmdPrinterLoad, &QPushButton::clicked, this,
            [this] { showFields(loadDisplayProfile(cboxKASetting->currentText())); });
    connect(cmdNewPrinter, &QPushButton::clicked, this, [this] {
        setNewProfileMode(true);
        showFields({});
    });
    connect(cmdNewPrinterSave, &QPushButton::clicked, this, &frmCDisplaySetting::cmdNewPrinterSave_Click);
    connect(ok, &QPushButton::clicked, this, &frmCDisplaySetting::OK_Click);
    connect(cancel, &QPushButton::clicked, this, &QWidget::close);

    translateForm(this, QStringLiteral("frmCDisplaySetting"));
    const QString current = readSetting(QStringLiteral("KundenLCD"), QStringLiteral("CDisplaySettings"));
    GetComboBoxPrintersList(cboxKASetting, current);
    showFields(cboxKASetting->currentIndex() < 0 ? DisplaySettingsFields{} : loadDisplayProfile(current));
    setNewProfileMode(false);
}

void frmCDisplaySetting::GetComboBoxPrintersList(QComboBox* list, const QString& profileName) {
    const QStringList profiles = displayProfiles();
    list->clear();
    list->addItems(profiles);
    list->setCurrentIndex(displayProfileIndex(profiles, profileName));
}

DisplaySettingsFields frmCDisplaySetting::fields() const {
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
    if (watched == txtNewKAName &&
        (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick))
        txtNewKAName->setStyleSheet(QStringLiteral("background: white;"));
    return QWidget::eventFilter(watched, event);
}

void frmCDisplaySetting::setNewProfileMode(bool on) {
    cboxKASetting->setVisible(!on);
    cmdPrinterLoad->setVisible(!on);
    cmdNewPrinter->setVisible(!on);
    txtNewKAName->setVisible(on);
    cmdNewPrinterSave->setVisible(on);
    if (on) txtNewKAName->clear();
}

void frmCDisplaySetting::cmdNewPrinterSave_Click() {
    const QString name = txtNewKAName->text().trimmed();
    switch (saveDisplayProfile(name, fields())) {
    case NewProfileResult::BlankName:
        txtNewKAName->setStyleSheet(QStringLiteral("background: red;"));
        txtNewKAName->setText(getLangText(QStringLiteral("0054")));
        return;
    case NewProfileResult::Exists:
        return;
    case NewProfileResult::NotWritten:
        systemMessage(
            QStringLiteral("Die Anzeigeprofile (data/CDisplay.ini) konnten nicht geschrieben werden."),
            QString(), 3, this);
        return;
    case NewProfileResult::Saved:
        break;
    }
    GetComboBoxPrintersList(cboxKASetting, name);
    showFields(loadDisplayProfile(name));
    setNewProfileMode(false);
}

void frmCDisplaySetting::OK_Click() {
    if (!saveDisplaySettings(cboxKASetting->currentText(), fields())) {
        // Kept open, so that nothing typed is lost.
        systemMessage(QStringLiteral("Die Einstellungen der Kundenanzeige konnten nicht gespeichert werden."),
                      QString(), 3, this);
        return;
    }
    close();
}

KASSE_REGISTER_WINDOW(frmCDisplaySetting, [](QWidget* parent) { return new frmCDisplaySetting(parent); });

/*
 * Edits, tests and saves the printer settings of one slot: command strings, paper width and two
 * logos. The constructor builds the widgets and connects the buttons, but the stored values are
 * loaded only at the first show, when the slot and port properties are read. fields() and
 * showFields() translate between the widgets and PortSettingsFields, and loading, testing and
 * saving go through them. The test buttons carry state: starting a new profile turns the first six
 * off, and loading a profile or clicking into a field turns the matching one on again.
 */
#include "settings/frmportsettings.h"

#include "core/childevents.h"
#include "core/language.h"
#include "core/msgbox.h"
#include "core/windowregistry.h"
#include "settings/pagewidgets.h"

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

// Entry 0 carries the data value 0 and the text 0071; the entries after it carry their own number,
// so index and data agree from 0 to 255.
QComboBox* logoList(QWidget* parent, const char* name) {
    auto* c = new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(name));
    c->addItem(getLangText(QStringLiteral("0071")), 0);
    for (int i = 1; i <= 255; ++i)
        c->addItem(QString::number(i), i);
    return c;
}

// The data value is the position in the list, 0 to 3, so the order of the captions fixes the
// numbers that fields() hands on.
QComboBox* modeList(QWidget* parent, const char* name) {
    auto* c = new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(name));
    const QStringList modes{QStringLiteral("Normal"), QStringLiteral("Doppelte Breite"),
                            QStringLiteral("Doppelte Höhe"), QStringLiteral("Vierfach")};
    for (int i = 0; i < modes.size(); ++i)
        c->addItem(modes[i], i);
    return c;
}

// findData gives -1 for a value the list does not hold, and entry 0 is chosen then. A stored logo
// number 300 thus shows as entry 0, and fields() returns 0 for it afterwards.
void selectValue(QComboBox* c, int value) {
    const int i = c->findData(value);
    c->setCurrentIndex(i < 0 ? 0 : i);
}

} // namespace

frmPortSettings::frmPortSettings(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("frmPortSettings"));
    setWindowTitle(QStringLiteral(" Belamir Rivesk ::: Drucker - Einstellungen"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto* outer = new QVBoxLayout(this);
    auto* frame = new QGroupBox(QStringLiteral("Drucker-Einstellungen"), this);
    frame->setObjectName(QStringLiteral("Frame1"));
    outer->addWidget(frame);
    auto* grid = new QGridLayout(frame);

    // Made first because the rows and logo boxes below take the buttons by index: cmdTest[0] goes
    // to the profile row, 1 to 5 to the field rows, 6 and 7 to the logo boxes.
    for (int i = 1; i <= 8; ++i)
        cmdTest << namedButton(QStringLiteral("cmdTest%1").arg(i), QStringLiteral("testen..."), frame);

    grid->addWidget(new QLabel(QStringLiteral("Standard Drucker-Einstellungen"), frame), 0, 0);
    m_profile = ProfileDialogControls::create(this, frame, outer, QStringLiteral("cboxBonprinter"),
                                              QStringLiteral("txtNewPrinterName"));
    cboxBonprinter = m_profile.list;
    cboxBonprinter->setEditable(true);
    txtNewPrinterName = m_profile.newName;
    txtNewPrinterName->installEventFilter(this);
    grid->addLayout(m_profile.profileCell, 0, 1);
    grid->addWidget(cmdTest[0], 0, 2);

    txtInitializes = namedField(QStringLiteral("txtInitializes"), frame);
    txtLinefeed = namedField(QStringLiteral("txtLinefeed"), frame);
    txtCut = namedField(QStringLiteral("txtCut"), frame);
    txtDraw = namedField(QStringLiteral("txtDraw"), frame);
    txtFont = namedField(QStringLiteral("txtFont"), frame);
    txtTitleFont = namedField(QStringLiteral("txtTitleFont"), frame);
    txtPaper = namedField(QStringLiteral("txtPaper"), frame);
    struct Row {
        const char* caption;
        QLineEdit* edit;
        QPushButton* test;
    };
    const Row rows[] = {
        {"Initialisierung:", txtInitializes, nullptr}, {"Zeilenvorschub:", txtLinefeed, cmdTest[1]},
        {"Abschneider:", txtCut, cmdTest[2]},          {"Kassenlade:", txtDraw, cmdTest[3]},
        {"Schrift (standard):", txtFont, cmdTest[4]},  {"Titelschrift:", txtTitleFont, nullptr},
        {"Papierbreite:", txtPaper, cmdTest[5]}};
    // Row 0 holds the profile line, so the seven fields take rows 1 to 7, the logo boxes row 8 and
    // the hint row 9.
    int row = 1;
    for (const Row& r : rows) {
        grid->addWidget(new QLabel(QString::fromUtf8(r.caption), frame), row, 0);
        if (r.edit == txtPaper) {
            auto* paper = new QHBoxLayout;
            paper->addWidget(txtPaper, 1);
            paper->addWidget(new QLabel(QStringLiteral("mm"), frame));
            grid->addLayout(paper, row, 1);
        } else {
            grid->addWidget(r.edit, row, 1);
        }
        if (r.test) grid->addWidget(r.test, row, 2);
        r.edit->installEventFilter(this);
        ++row;
    }

    auto logoFrame = [&](const QString& caption, const QString& numberCaption, QComboBox* number,
                         QComboBox* mode, QPushButton* test) {
        auto* box = new QGroupBox(caption, frame);
        auto* l = new QGridLayout(box);
        l->addWidget(new QLabel(numberCaption, box), 0, 0);
        l->addWidget(number, 0, 1);
        l->addWidget(new QLabel(QStringLiteral("Druck-Modus:"), box), 1, 0);
        l->addWidget(mode, 1, 1);
        l->addWidget(test, 0, 2);
        return box;
    };
    ComboLogo = logoList(frame, "ComboLogo");
    ComboLogoDruck = modeList(frame, "ComboLogoDruck");
    ComboLogo2 = logoList(frame, "ComboLogo2");
    ComboLogoDruck2 = modeList(frame, "ComboLogoDruck2");
    auto* logos = new QHBoxLayout;
    logos->addWidget(logoFrame(QStringLiteral(" Bild vorne "), QStringLiteral("Bildnummer: "), ComboLogo,
                               ComboLogoDruck, cmdTest[6]));
    logos->addWidget(logoFrame(QStringLiteral(" Bild unten "), QStringLiteral("Bildnummer:"), ComboLogo2,
                               ComboLogoDruck2, cmdTest[7]));
    grid->addLayout(logos, row++, 0, 1, 3);
    auto* hint = new QLabel(QStringLiteral("Laden Sie Ihr Logo direkt in den Bondrucker. Verwenden Sie dabei "
                                           "das Tool vom Drucker-Hersteller. Der Bondrucker druckt das Logo "
                                           "dann bei jedem Druck automatisch mit."),
                            frame);
    hint->setWordWrap(true);
    grid->addWidget(hint, row++, 0, 1, 3);

    // Stays hidden; it keeps the port text that showEvent takes from the property and that each
    // test passes on.
    txtHiddenPort = namedField(QStringLiteral("txtHiddenPort"), this);
    txtHiddenPort->setReadOnly(true);
    txtHiddenPort->hide();

    connect(m_profile.load, &QPushButton::clicked, this, [this] {
        // Emptied first, so the values handed to ::loadPrinterProfile hold no commands of the
        // profile shown before. The logo choices are not cleared and are still handed over.
        clearCommandFields();
        loadPrinterProfile();
    });
    connect(m_profile.newProfile, &QPushButton::clicked, this, [this] {
        m_profile.setNewProfileMode(true);
        // Turns off the profile test and the field tests; both logo tests (index 6 and 7) stay as
        // they are.
        for (int i = 0; i < 6; ++i)
            cmdTest[i]->setEnabled(false);
        clearCommandFields();
    });
    connect(m_profile.saveNew, &QPushButton::clicked, this, &frmPortSettings::cmdNewPrinterSave_Click);
    connect(m_profile.ok, &QPushButton::clicked, this, &frmPortSettings::OK_Click);
    for (int i = 0; i < cmdTest.size(); ++i)
        connect(cmdTest[i], &QPushButton::clicked, this, [this, i] {
            // The test gets what the widgets hold at the click, saved or not. Test numbers count
            // from 1, so cmdTest[5], the paper width, runs test 6.
            const PrintResult r = testPortSettings(txtHiddenPort->text(), fields(), i + 1);
            if (r.failed()) systemMessage(r.error, QString(), 1, this);
        });
    m_profile.setNewProfileMode(false);
}

void frmPortSettings::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A window can be shown several times. Loading again would overwrite what the user has typed
    // and could change the slot.
    if (m_loaded) return;
    m_loaded = true;
    // Read here because properties can be set only after the constructor has run. If they are
    // missing, the slot is 0 and the port text empty.
    m_slot = property("intPrinterSlot").toInt();
    txtHiddenPort->setText(property("txtHiddenPort").toString());
    translateForm(this, QStringLiteral("frmPortSettings"));
    loadSlotSettings();
}

bool frmPortSettings::eventFilter(QObject* watched, QEvent* event) {
    // While the window is closing, events go straight to the base class and the widget members
    // below are not used.
    if (isClosing(this)) return QWidget::eventFilter(watched, event);
    const QEvent::Type type = event->type();
    if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick) {
        if (watched == txtNewPrinterName) {
            txtNewPrinterName->clear();
            txtNewPrinterName->setStyleSheet(QStringLiteral("background: white;"));
        }
        // A click into a field enables its test again.
        const QList<std::pair<QObject*, int>> tests{{txtLinefeed, 1}, {txtCut, 2},       {txtDraw, 3},
                                                    {txtFont, 4},     {txtTitleFont, 4}, {txtPaper, 5}};
        // The title font has no button of its own and shares cmdTest[4] with the standard font.
        // txtInitializes is watched too but has no entry here, so a click there switches nothing.
        for (const auto& [edit, index] : tests)
            if (watched == edit) cmdTest[index]->setEnabled(true);
    }
    // The base class returns false, so the field still receives the click and can take the cursor.
    return QWidget::eventFilter(watched, event);
}

void frmPortSettings::GetComboBoxPrintersList(QComboBox* list, const QString& profileName) {
    const QStringList profiles = printerProfiles();
    ProfileDialogControls::fillList(list, profiles, printerProfileIndex(profiles, profileName));
}

PortSettingsFields frmPortSettings::fields() const {
    PortSettingsFields f;
    f.init = txtInitializes->text();
    f.lineFeed = txtLinefeed->text();
    f.cutter = txtCut->text();
    f.drawer = txtDraw->text();
    f.font = txtFont->text();
    f.titleFont = txtTitleFont->text();
    f.paper = txtPaper->text();
    // This is the text of the editable box, which can be a typed name that no profile has.
    f.profile = cboxBonprinter->currentText();
    f.logoTop = ComboLogo->currentData().toInt();
    f.logoTopMode = ComboLogoDruck->currentData().toInt();
    f.logoBottom = ComboLogo2->currentData().toInt();
    f.logoBottomMode = ComboLogoDruck2->currentData().toInt();
    return f;
}

// Leaves the profile box alone; the callers fill it before they come here.
void frmPortSettings::showFields(const PortSettingsFields& f) {
    txtInitializes->setText(f.init);
    txtLinefeed->setText(f.lineFeed);
    txtCut->setText(f.cutter);
    txtDraw->setText(f.drawer);
    txtFont->setText(f.font);
    txtTitleFont->setText(f.titleFont);
    txtPaper->setText(f.paper);
    selectValue(ComboLogo, f.logoTop);
    selectValue(ComboLogoDruck, f.logoTopMode);
    selectValue(ComboLogo2, f.logoBottom);
    selectValue(ComboLogoDruck2, f.logoBottomMode);
}

void frmPortSettings::loadSlotSettings() {
    const PortSettingsFields f = readPortSettings(m_slot);
    GetComboBoxPrintersList(cboxBonprinter, f.profile);
    showFields(f);
    m_profile.setNewProfileMode(false);
}

void frmPortSettings::clearCommandFields() {
    for (QLineEdit* e : {txtInitializes, txtLinefeed, txtCut, txtDraw, txtFont, txtTitleFont, txtPaper})
        e->clear();
}

void frmPortSettings::loadPrinterProfile() {
    // Taken before the list is refilled, as the refill replaces the selection and its text with
    // it.
    const QString name = cboxBonprinter->currentText();
    GetComboBoxPrintersList(cboxBonprinter, name);
    // A typed name that is no profile stays as typed.
    if (cboxBonprinter->currentText() != name) cboxBonprinter->setEditText(name);
    // The leading :: reaches the free function; without it the member of the same name would be
    // found. fields() is read once the name is back in the box, so its profile entry is that name.
    showFields(::loadPrinterProfile(name, fields()));
    cmdTest[0]->setEnabled(true);
}

void frmPortSettings::cmdNewPrinterSave_Click() {
    // On a false result the method stops before the mode and the command fields are touched, so
    // the input can be corrected and saved again.
    if (!m_profile.showNewProfileResult(
            savePrinterProfile(txtNewPrinterName->text(), fields()), getLangText(QStringLiteral("0070")),
            QStringLiteral("Die Druckerprofile (data/printers.ini) konnten nicht geschrieben werden."), this))
        return;
    // loadPrinterProfile turns cmdTest[0] on, so its state is kept here and put back below. After
    // "new profile" the button therefore stays off until a profile is loaded by the load button.
    const bool test1 = cmdTest[0]->isEnabled();
    // Must come before loadPrinterProfile, which takes the name to load from this box.
    cboxBonprinter->setEditText(txtNewPrinterName->text().trimmed());
    loadPrinterProfile();
    cmdTest[0]->setEnabled(test1);
    m_profile.setNewProfileMode(false);
}

void frmPortSettings::OK_Click() {
    if (!savePortSettings(m_slot, fields()))
        systemMessage(QStringLiteral("Die Einstellungen (data/config.ini) konnten nicht geschrieben werden."),
                      QString(), 3, this);
    systemMessage(getLangText(QStringLiteral("0072")), QString(), 2, this);
}

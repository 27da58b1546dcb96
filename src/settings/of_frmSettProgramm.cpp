/*
 * Edits how the program looks: background colour, colour scheme, program size, font sizes and the
 * numbers of keys per row and column. showSettings and shownSettings are mirror images between the
 * widgets and a ProgramDisplaySettings, so a new setting has to be added to both. Saving takes a
 * snapshot of the page, hands it to saveProgramDisplaySettings, marks the fields it refuses, and
 * after a success loads the stored values again. The colour is held in m_colour, because the
 * button only displays it.
 */
#include "settings/of_frmSettProgramm.h"

#include "backoffice/officehost.h"
#include "core/convert.h"
#include "core/filehelpers.h"
#include "core/language.h"
#include "core/msgbox.h"
#include "settings/pagewidgets.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

QLabel* caption(const QString& text, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return l;
}

// Takes free text; no validator limits it to digits, so the checks happen when the page is saved.
QLineEdit* countBox(const char* name, QWidget* parent) {
    QLineEdit* e = namedField(QString::fromLatin1(name), parent);
    e->setMaximumWidth(60);
    return e;
}

} // namespace

of_frmSettProgramm::of_frmSettProgramm(OfficeHost* host, QWidget* parent) : QWidget(parent), m_host(host) {
    setObjectName(QStringLiteral("of_frmSettProgramm"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    QHBoxLayout* barLayout = pageHeaderBar(this);
    cmdStyleSave = namedButton(QStringLiteral("cmdStyleSave"), QStringLiteral(" speichern"), this);
    barLayout->addWidget(cmdStyleSave);
    barLayout->addStretch();
    // pageHeaderBar returns the bar's layout, and it is the widget owning that layout that goes
    // into the page.
    layout->addWidget(barLayout->parentWidget());

    auto* frame = new QWidget(this);
    frame->setObjectName(QStringLiteral("Frame1"));
    auto* grid = new QGridLayout(frame);
    grid->setContentsMargins(0, 0, 10, 10);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(10);
    // Next free grid row. A caption uses it as it stands and the control beside it advances it, so
    // both land in the same row.
    int row = 0;

    grid->addWidget(caption(QStringLiteral("Hintergrundfarbe"), frame), row, 0);
    cmdColor2 = namedButton(QStringLiteral("cmdColor2"), QStringLiteral("Farbenauswahl"), frame);
    cmdColor2->setMinimumWidth(140);
    grid->addWidget(cmdColor2, row++, 1, Qt::AlignLeft);

    grid->addWidget(caption(QStringLiteral("Farbschema:"), frame), row, 0);
    auto* schemeRow = new QHBoxLayout;
    // Radio buttons with the same parent exclude one another unless they are grouped. The scheme
    // and table options all sit in the same frame, so without the two groups ticking a table
    // option would clear the scheme.
    auto* schemeGroup = new QButtonGroup(this);
    const char* const schemes[] = {" dunkel", " hell"};
    for (int i = 0; i < 2; ++i) {
        OptionFarb[i] = new QRadioButton(QString::fromLatin1(schemes[i]), frame);
        OptionFarb[i]->setObjectName(QStringLiteral("OptionFarb"));
        setControlArrayMember(OptionFarb[i], QStringLiteral("OptionFarb"), i);
        schemeGroup->addButton(OptionFarb[i], i);
        schemeRow->addWidget(OptionFarb[i]);
    }
    schemeRow->addStretch();
    grid->addLayout(schemeRow, row++, 1, 1, 4);

    grid->addWidget(caption(QStringLiteral("Programm - Größe:"), frame), row, 0);
    ComboAufloesung = new QComboBox(frame);
    ComboAufloesung->setObjectName(QStringLiteral("ComboAufloesung"));
    ComboAufloesung->addItems(screenResolutionEntries());
    grid->addWidget(ComboAufloesung, row++, 1, 1, 4, Qt::AlignLeft);

    auto* fontTitles = new QHBoxLayout;
    auto* fontBoxes = new QHBoxLayout;
    txtFontTaste = countBox("txtFontTaste", frame);
    txtFontListe = countBox("txtFontListe", frame);
    txtFontForm = countBox("txtFontForm", frame);
    const std::pair<const char*, QLineEdit*> fonts[] = {
        {"Tasten", txtFontTaste}, {"Liste", txtFontListe}, {"Oberfläche", txtFontForm}};
    for (const auto& [title, box] : fonts) {
        auto* l = new QLabel(QString::fromUtf8(title), frame);
        l->setAlignment(Qt::AlignCenter);
        l->setFixedWidth(80);
        fontTitles->addWidget(l);
        box->setAlignment(Qt::AlignCenter);
        // Replaces the limit of 60 from countBox. Titles and boxes are in separate rows, and only
        // the equal width of 80 keeps each title above its box.
        box->setFixedWidth(80);
        fontBoxes->addWidget(box);
    }
    fontTitles->addStretch();
    fontBoxes->addStretch();
    grid->addLayout(fontTitles, row++, 1, 1, 4);
    grid->addWidget(caption(QStringLiteral("Schrift - Größe:"), frame), row, 0);
    grid->addLayout(fontBoxes, row++, 1, 1, 4);

    grid->addWidget(caption(QStringLiteral("Artikel-Darstellung:"), frame), row, 0);
    CheckArtPosition =
        new QCheckBox(QStringLiteral(" Warengruppen und Artikel platzieren untereinander"), frame);
    CheckArtPosition->setObjectName(QStringLiteral("CheckArtPosition"));
    grid->addWidget(CheckArtPosition, row++, 1, 1, 4);

    // Builds one caption with a smaller note below it and the two count boxes beside it. row is
    // captured by reference, so each call moves the grid on by one. The note gets 0.85 of the font
    // size, for example 8.5 points instead of 10.
    auto keyRow = [&](const char* title, const char* note, QLineEdit* cols, QLineEdit* rows) {
        auto* titles = new QVBoxLayout;
        titles->addWidget(caption(QString::fromUtf8(title), frame));
        auto* n = new QLabel(QString::fromUtf8(note), frame);
        QFont f = n->font();
        f.setPointSizeF(f.pointSizeF() * 0.85);
        n->setFont(f);
        titles->addWidget(n);
        grid->addLayout(titles, row, 0);
        auto* boxes = new QHBoxLayout;
        boxes->addWidget(new QLabel(QStringLiteral("Spaltenzahl:"), frame));
        boxes->addWidget(cols);
        boxes->addSpacing(16);
        boxes->addWidget(new QLabel(QStringLiteral("Zeilenzahl:"), frame));
        boxes->addWidget(rows);
        boxes->addStretch();
        grid->addLayout(boxes, row++, 1, 1, 4);
    };
    txtWGTasteWidth = countBox("txtWGTasteWidth", frame);
    txtWGTasteHeight = countBox("txtWGTasteHeight", frame);
    txtArtTasteWidth = countBox("txtArtTasteWidth", frame);
    txtArtTasteHeight = countBox("txtArtTasteHeight", frame);
    keyRow("Warengruppentasten:", "Maximal: 20 WG-Tasten", txtWGTasteWidth, txtWGTasteHeight);
    keyRow("Artikeltasten:", "Standard: 32 Artikeltasten - 4 x 8", txtArtTasteWidth, txtArtTasteHeight);

    // The table mode is kept, not chosen here: its options stay hidden.
    auto* tableGroup = new QButtonGroup(this);
    const char* const tableModes[] = {"Standard Tischplan-Darstellung (80 Tische einstellbar)",
                                      "Tisch - Ebene Funktion"};
    for (int i = 0; i < 2; ++i) {
        OptionTische[i] = new QRadioButton(QString::fromUtf8(tableModes[i]), frame);
        OptionTische[i]->setObjectName(QStringLiteral("OptionTische"));
        setControlArrayMember(OptionTische[i], QStringLiteral("OptionTische"), i);
        tableGroup->addButton(OptionTische[i], i);
        OptionTische[i]->hide();
    }
    grid->setColumnStretch(4, 1);
    // After the last key row the counter stands at 8, one past the rows in use, so the empty row
    // takes the spare height.
    grid->setRowStretch(row, 1);

    auto* frameRow = new QHBoxLayout;
    frameRow->setContentsMargins(75 / kPageTwipsPerPixel, 10, 22, 0);
    frameRow->addWidget(frame, 1);
    layout->addLayout(frameRow, 1);

    connect(cmdColor2, &QPushButton::clicked, this, &of_frmSettProgramm::cmdColor2_Click);
    connect(cmdStyleSave, &QPushButton::clicked, this, &of_frmSettProgramm::cmdStyleSave_Click);
    // Typing in a refused field removes its mark at once, without waiting for the next save. The
    // article key boxes are left out here and in clearMarks.
    for (QLineEdit* box : {txtWGTasteWidth, txtWGTasteHeight, txtFontTaste, txtFontListe, txtFontForm})
        connect(box, &QLineEdit::textEdited, this, [box] { box->setStyleSheet(QString()); });

    translateForm(this, QStringLiteral("of_frmSettProgramm"));
    showSettings(loadProgramDisplaySettings());
    if (m_host) m_host->setStatusPanels(getLangText(QStringLiteral("0377")), QString());
}

// Number and button change together here; shownSettings reads m_colour, so colouring the button
// alone would not be saved.
void of_frmSettProgramm::showColour(qint64 colour) {
    m_colour = colour;
    showColourOnButton(cmdColor2, colour);
}

void of_frmSettProgramm::showSettings(const ProgramDisplaySettings& s) {
    showColour(s.background);
    // Any value other than 0 selects the second option. A stored 2 therefore shows as " hell" and
    // comes back from shownSettings as 1; the table mode below works the same way.
    OptionFarb[s.farbschema == 0 ? 0 : 1]->setChecked(true);
    ComboAufloesung->setCurrentIndex(s.screenResolution);
    OptionTische[s.tischFunktion == 0 ? 0 : 1]->setChecked(true);
    txtWGTasteWidth->setText(s.wgCols);
    txtWGTasteHeight->setText(s.wgRows);
    txtArtTasteWidth->setText(s.artCols);
    txtArtTasteHeight->setText(s.artRows);
    txtFontTaste->setText(s.fontTaste);
    txtFontListe->setText(s.fontListe);
    txtFontForm->setText(s.fontForm);
    CheckArtPosition->setChecked(s.artikelPosition);
}

ProgramDisplaySettings of_frmSettProgramm::shownSettings() const {
    ProgramDisplaySettings s;
    s.background = m_colour;
    s.farbschema = OptionFarb[0]->isChecked() ? 0 : 1;
    // The index is -1 when nothing is selected, which is also what a stored number beyond the end
    // of the list leads to. Such a case is saved as 0, the first entry.
    s.screenResolution = qMax(0, ComboAufloesung->currentIndex());
    s.tischFunktion = OptionTische[0]->isChecked() ? 0 : 1;
    s.wgCols = txtWGTasteWidth->text();
    s.wgRows = txtWGTasteHeight->text();
    s.artCols = txtArtTasteWidth->text();
    s.artRows = txtArtTasteHeight->text();
    s.fontTaste = txtFontTaste->text();
    s.fontListe = txtFontListe->text();
    s.fontForm = txtFontForm->text();
    s.artikelPosition = CheckArtPosition->isChecked();
    return s;
}

void of_frmSettProgramm::cmdColor2_Click() {
    takeChosenColor(chooseColorDlg(this));
}

// A negative number means no colour was chosen and leaves the current one as it is; 0 counts as a
// colour. The choice is only shown here and is stored with the next save.
void of_frmSettProgramm::takeChosenColor(qint64 colour) {
    if (colour < 0) return;
    showColour(colour);
}

// Covers the boxes that a save can mark by itself: the two for category keys and the three for
// font sizes.
void of_frmSettProgramm::clearMarks() {
    for (QLineEdit* box : {txtWGTasteWidth, txtWGTasteHeight, txtFontTaste, txtFontListe, txtFontForm})
        box->setStyleSheet(QString());
}

// Marks from the previous attempt go first, otherwise a field corrected since then would still
// look refused. The values are read once into s, and the table menus later use that same copy,
// even if the page changes while the save runs.
void of_frmSettProgramm::cmdStyleSave_Click() {
    clearMarks();
    const ProgramDisplaySettings s = shownSettings();
    // The save lets waiting events run: a second press must not start it again.
    cmdStyleSave->setEnabled(false);
    const ProgramDisplaySaveResult r = saveProgramDisplaySettings(s);
    cmdStyleSave->setEnabled(true);
    // The refusal concerns both counts together, so both boxes are marked, even if changing one of
    // them would be enough.
    if (r.refusal == ProgramDisplayRefusal::CategoryKeys) {
        txtWGTasteWidth->setStyleSheet(refusedFieldStyle());
        txtWGTasteHeight->setStyleSheet(refusedFieldStyle());
    }
    // The names are the object names given in the constructor, so renaming a font box there would
    // lose its mark; a name without a matching box is passed over.
    for (const QString& name : r.badFontBoxes)
        if (auto* box = findChild<QLineEdit*>(name)) box->setStyleSheet(refusedFieldStyle());
    // A refusal leaves the typed values and their marks on the page, so the user can correct them.
    // The host's menus and the reload below are reached only after a save.
    if (!r.saved()) {
        systemMessage(r.message, QString(), 0, this);
        return;
    }
    if (m_host) m_host->setTableModeMenus(s.tischFunktion);
    // Shows what is stored now instead of what was typed. This runs before the check for a failed
    // write, so in that case too the page shows the loaded values when the message appears.
    showSettings(loadProgramDisplaySettings());
    if (r.writeFailed) {
        systemMessage(r.message, QString(), 3, this);
        return;
    }
    systemMessage(getLangText(QStringLiteral("0353")), QString(), 0, this);
}

/*
 * Builds a window for editing named receipt line layouts and moves their formulas between stored
 * settings, edit controls and a text preview. Each layout group is a field list, a width box and a
 * suffix list sharing one index, and LayoutGroups carries the same index to the formula functions.
 * Loading runs from a layout name through its two formulas into the controls and the preview.
 * Saving builds formulas from the controls, hands them to saveBonLayout and, on success, reads the
 * stored values back before announcing the preview. A flag for new layouts decides whether the
 * name comes from the text box or the list.
 */
#include "settings/of_frmBonSettings.h"

#include "core/language.h"
#include "core/msgbox.h"
#include "core/settings.h"
#include "printing/bonformula.h"
#include "settings/pagewidgets.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QString readBon(const char* key) {
    return readSetting(QStringLiteral("BON"), QString::fromLatin1(key));
}

} // namespace

of_frmBonSettings::of_frmBonSettings(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("of_frmBonSettings"));
    // The window deletes itself when closed, so it must be created with new, and a pointer kept
    // elsewhere is dangling after that.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral(" Belamir Rivesk ::: Bon-Einstellungen"));
    auto* layout = new QVBoxLayout(this);

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Standart Boneinstellungen:"), this));
    cmbStandardBon = new QComboBox(this);
    cmbStandardBon->setObjectName(QStringLiteral("cmbStandardBon"));
    cmbStandardBon->setMinimumWidth(160);
    txtNewBonSettingsName = new QLineEdit(this);
    txtNewBonSettingsName->setObjectName(QStringLiteral("txtNewBonSettingsName"));
    txtNewBonSettingsName->setMinimumWidth(160);
    top->addWidget(cmbStandardBon);
    top->addWidget(txtNewBonSettingsName);
    auto* load = namedButton(QStringLiteral("cmdLoad"), QStringLiteral("Auswählen"), this);
    auto* create = namedButton(QStringLiteral("cmdNewBonSettings"), QStringLiteral("Neu"), this);
    auto* cancel = namedButton(QStringLiteral("cmdCancel"), QStringLiteral("Abbrechen"), this);
    top->addWidget(load);
    top->addWidget(create);
    top->addWidget(cancel);
    top->addStretch();
    layout->addLayout(top);

    auto* fontFrame = new QGroupBox(QStringLiteral("Schrift"), this);
    fontFrame->setObjectName(QStringLiteral("frameFont"));
    auto* fontRow = new QHBoxLayout(fontFrame);
    fontRow->addWidget(new QLabel(QStringLiteral("Standart-Schrift:"), fontFrame));
    txtFont = new QLineEdit(fontFrame);
    txtFont->setObjectName(QStringLiteral("txtFont"));
    txtFont->setMaximumWidth(60);
    fontRow->addWidget(txtFont);
    fontRow->addStretch();
    layout->addWidget(fontFrame);

    auto* one = new QGroupBox(QStringLiteral("Einzelartikel "), this);
    one->setObjectName(QStringLiteral("frameBonInhalt"));
    auto* many = new QGroupBox(QStringLiteral("Mehrzahl von Artikeln "), this);
    many->setObjectName(QStringLiteral("frameBonInhalt2"));
    auto* oneGrid = new QGridLayout(one);
    auto* manyGrid = new QGridLayout(many);
    oneGrid->addWidget(new QLabel(QStringLiteral("Zeile 1"), one), 0, 0);
    manyGrid->addWidget(new QLabel(QStringLiteral("Zeile 1"), many), 0, 0);
    manyGrid->addWidget(new QLabel(QStringLiteral("Zeile 2"), many), 1, 0);
    for (int g = 0; g < kLayoutGroups; ++g) {
        QGroupBox* frame = g < 5 ? one : many;
        QGridLayout* grid = g < 5 ? oneGrid : manyGrid;
        const int row = g < 10 ? 0 : 1;
        // Column 0 holds the line labels and each group takes three columns. Groups 0 to 4 go into
        // the first frame; from 5 on, they fill the second frame in lines of five. Group 7 lands
        // in row 0 at column 1 + 3 * 2 = 7, and group 10 starts row 1 at column 1 again.
        const int col = 1 + 3 * (g < 5 ? g : (g - 5) % 5);
        cmbBon[g] = new QComboBox(frame);
        // Object names count from 1 while the arrays count from 0, so cmbBon[0] is named cmbBon1.
        cmbBon[g]->setObjectName(QStringLiteral("cmbBon%1").arg(g + 1));
        cmbBon[g]->addItems(layoutFieldWords());
        txtBonSymb[g] = new QLineEdit(frame);
        txtBonSymb[g]->setObjectName(QStringLiteral("txtBonSymb%1").arg(g + 1));
        txtBonSymb[g]->setMaximumWidth(36);
        cmbZ[g] = new QComboBox(frame);
        cmbZ[g]->setObjectName(QStringLiteral("cmbZ%1").arg(g + 1));
        // Editable, so that a stored suffix missing from the list can still be shown and typed.
        // The field list is not editable and accepts only its own words.
        cmbZ[g]->setEditable(true);
        cmbZ[g]->addItems(layoutSuffixes());
        cmbZ[g]->setMaximumWidth(48);
        grid->addWidget(cmbBon[g], row, col);
        grid->addWidget(txtBonSymb[g], row, col + 1);
        grid->addWidget(cmbZ[g], row, col + 2);
    }
    layout->addWidget(one);
    layout->addWidget(many);

    txtBontest = new QPlainTextEdit(this);
    txtBontest->setObjectName(QStringLiteral("txtBontest"));
    txtBontest->setLineWrapMode(QPlainTextEdit::NoWrap);
    QFont mono(QStringLiteral("Monospace"));
    mono.setStyleHint(QFont::TypeWriter);
    txtBontest->setFont(mono);
    txtBontest->setStyleSheet(QStringLiteral("background-color: #FFFFC0; color: black;"));
    layout->addWidget(txtBontest, 1);

    auto* bottom = new QHBoxLayout;
    auto* save = namedButton(QStringLiteral("cmdBonFormul"), QStringLiteral("Speichern"), this);
    auto* test = namedButton(QStringLiteral("cmdTestprint"), QStringLiteral("Test druck"), this);
    auto* close = namedButton(QStringLiteral("cmdlBonCancel1"), QStringLiteral("Beenden"), this);
    bottom->addStretch();
    bottom->addWidget(save);
    bottom->addWidget(test);
    bottom->addWidget(close);
    layout->addLayout(bottom);

    connect(load, &QPushButton::clicked, this, &of_frmBonSettings::cmdLoad_Click);
    connect(create, &QPushButton::clicked, this, &of_frmBonSettings::cmdNewBonSettings_Click);
    connect(cancel, &QPushButton::clicked, this, &of_frmBonSettings::cmdCancel_Click);
    connect(save, &QPushButton::clicked, this, &of_frmBonSettings::cmdBonFormul_Click);
    connect(test, &QPushButton::clicked, this, &of_frmBonSettings::cmdTestprint_Click);
    connect(close, &QPushButton::clicked, this, &QWidget::close);

    translateForm(this, QStringLiteral("of_frmBonSettings"));
    const QString name = readBon("Settingsname");
    // The name box and the list were both created visible; this hides the name box before the
    // window is first shown.
    setNewMode(false);
    GetComboBoxBonList(name);
    // The settings file's copy of the active layout wins over the file's section.
    if (!name.isEmpty()) loadFormulas(readBon("BonFormulaOne"), readBon("BonFormulaMany"));
    txtFont->setText(readBon("BonInhaltFont"));
}

LayoutGroups of_frmBonSettings::groups() const {
    LayoutGroups g;
    for (int i = 0; i < kLayoutGroups; ++i)
        g[i] = {cmbBon[i]->currentText(), txtBonSymb[i]->text(), cmbZ[i]->currentText()};
    return g;
}

void of_frmBonSettings::setGroups(const LayoutGroups& g) {
    for (int i = 0; i < kLayoutGroups; ++i) {
        // An empty field is looked up as the single space that stands for it in the list. A word
        // the list does not know gives -1 and leaves the earlier choice in place, which is why
        // loading another layout clears the controls first.
        const int index =
            cmbBon[i]->findText(g[i].field.trimmed().isEmpty() ? QStringLiteral(" ") : g[i].field);
        if (index >= 0) cmbBon[i]->setCurrentIndex(index);
        txtBonSymb[i]->setText(g[i].width);
        cmbZ[i]->setCurrentText(g[i].suffix);
    }
}

// Name box and list share one place in the window, so exactly one of them is switched visible. The
// flag also tells the save whether a typed name may create a layout.
void of_frmBonSettings::setNewMode(bool on) {
    m_newMode = on;
    txtNewBonSettingsName->setVisible(on);
    cmbStandardBon->setVisible(!on);
}

// The preview is left alone here; it changes only when formulas are loaded or the user types in
// it.
void of_frmBonSettings::clearControls() {
    for (int i = 0; i < kLayoutGroups; ++i) {
        cmbBon[i]->setCurrentIndex(0);
        txtBonSymb[i]->clear();
        cmbZ[i]->setCurrentText(QString());
    }
    txtFont->clear();
}

void of_frmBonSettings::loadFormulas(const QString& one, const QString& many) {
    // Starts from what the controls show, so any group that loadLayoutFormula leaves untouched
    // keeps its present value instead of becoming empty.
    LayoutGroups g = groups();
    loadLayoutFormula(one, g, 0, 5);
    loadLayoutFormula(many, g, 5, 10);
    setGroups(g);
    // The preview is made from the formula strings and not from the controls, so edits in the
    // controls show up only after a save and reload. The line ends are reduced to a single newline
    // for the text box; the test print turns them back.
    txtBontest->setPlainText(
        layoutPreviewText(one, many).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
}

void of_frmBonSettings::GetComboBoxBonList(const QString& name) {
    cmbStandardBon->clear();
    const QStringList names = bonLayoutNames();
    cmbStandardBon->addItems(names);
    // A name that is not in the list gives -1, which leaves nothing selected. If a name occurs
    // twice, the last one is selected.
    cmbStandardBon->setCurrentIndex(int(names.lastIndexOf(name)));
    // The test is on the name and not on the selection, so formulas are requested even for a name
    // missing from the list. An empty name leaves controls and preview as they are.
    if (!name.isEmpty())
        loadFormulas(readBonSetting(name, QStringLiteral("Onefield")),
                     readBonSetting(name, QStringLiteral("Manyfield")));
}

void of_frmBonSettings::cmdLoad_Click() {
    clearControls();
    // currentText returns a copy, so the name survives the clearing of the list inside the call.
    GetComboBoxBonList(cmbStandardBon->currentText());
    // The font is one setting in BON shared by the layouts, so it is read again after
    // clearControls has emptied its box, whichever layout was picked.
    txtFont->setText(readBon("BonInhaltFont"));
}

void of_frmBonSettings::cmdNewBonSettings_Click() {
    txtNewBonSettingsName->clear();
    setNewMode(true);
    clearControls();
}

void of_frmBonSettings::cmdCancel_Click() {
    // Leaves new mode and goes back to the stored layout name, dropping the typed one. The window
    // stays open, and the refusal mark of an earlier save is removed from the name box.
    setNewMode(false);
    txtNewBonSettingsName->setStyleSheet(QString());
    GetComboBoxBonList(readBon("Settingsname"));
}

void of_frmBonSettings::cmdBonFormul_Click() {
    const LayoutFormulas formulas = layoutFormulas(groups());
    // The failed entries are group indexes, so they address the width boxes directly.
    for (int g : formulas.failed)
        txtBonSymb[g]->setStyleSheet(refusedFieldStyle());
    // Only a name with visible characters counts as new, and it is stored without outer blanks: "
    // Abend " creates Abend.
    const bool created = m_newMode && !txtNewBonSettingsName->text().trimmed().isEmpty();
    const QString name = created ? txtNewBonSettingsName->text().trimmed() : cmbStandardBon->currentText();
    QString error;
    // Refused and failed saves return from inside the switch, so the edit stays on screen. The two
    // successful results break out of it and share the reload below.
    switch (saveBonLayout(name, created, formulas, txtFont->text(), &error)) {
    case LayoutSave::NameExists:
        // Saving over another layout by typing its name would leave the active
        // layout's name pointing at other formulas: refuse, keep the edit.
        txtNewBonSettingsName->setStyleSheet(refusedFieldStyle());
        return;
    case LayoutSave::NoName:
        // No layout chosen (a fresh installation has none) and no new name
        // typed: the edit stays on screen, the name box says what is missing.
        if (!m_newMode) {
            // Shows the name box and makes the next save treat the typed name as a new layout;
            // without the flag that text would be ignored.
            setNewMode(true);
            txtNewBonSettingsName->clear();
        }
        txtNewBonSettingsName->setStyleSheet(refusedFieldStyle());
        txtNewBonSettingsName->setFocus();
        systemMessage(QStringLiteral("Es wurde nichts gespeichert: Geben Sie einen Namen für die "
                                     "Boneinstellungen ein."),
                      QString(), 1, this);
        return;
    case LayoutSave::Failed:
        systemMessage(error, QString(), 3, this);
        return;
    case LayoutSave::Created:
        // The list is filled again first, so that it already contains the new name when setNewMode
        // makes it visible.
        GetComboBoxBonList(name);
        systemMessage(QStringLiteral("Die neue Einstellungen wurden erfolgreich gespeichert!"), QString(), 0,
                      this);
        txtNewBonSettingsName->setStyleSheet(QString());
        setNewMode(false);
        break;
    case LayoutSave::Changed:
        systemMessage(QStringLiteral("Ihre Änderungen wurden erfolgreich gespeichert!"), QString(), 0, this);
        break;
    }
    // Shows what was stored and not what was typed. The controls are cleared first because loading
    // can leave old values standing, and the formulas in BON come after those of the layout, so
    // they decide the final preview.
    clearControls();
    GetComboBoxBonList(name);
    loadFormulas(readBon("BonFormulaOne"), readBon("BonFormulaMany"));
    txtFont->setText(readBon("BonInhaltFont"));
    // Must come last, since it sends the text that loadFormulas has just put into the preview.
    emit previewSaved(txtBontest->toPlainText());
}

void of_frmBonSettings::cmdTestprint_Click() {
    // Prints the text as it stands in the box, including anything typed there. The box separates
    // lines with a single newline and the print gets carriage return and newline, so two lines A
    // and B become A, CR, LF, B.
    const QString preview = txtBontest->toPlainText().replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    // The font is the stored one; a change in the font box has no effect on the test until it is
    // saved.
    const PrintResult r = printLayoutTest(preview, readBon("BonInhaltFont"), testPort);
    // Both values go into one arg call, which fills the places in a single pass, so a percent sign
    // with a digit inside the error text is not taken for a place.
    if (r.failed())
        systemMessage(
            QStringLiteral("Die Schnittstelle %1 kann nicht geöffnet werden.\r\n%2").arg(testPort, r.error),
            QString(), 3, this);
}

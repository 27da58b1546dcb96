/*
 * Builds a modal font dialog by hand, runs it and turns its widgets into an EbeneFont. The widgets
 * hold the family, the size and the four styles, while the colour sits in a local variable because
 * a button cannot hold one. Edits to the font refresh a sample label through one shared lambda,
 * and the result is read from the widgets only after OK.
 */
#include "backoffice/ebenefontdialog.h"

#include "core/convert.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFontComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>

// The dialog is on the stack and owns its widgets, so nothing outlasts the call. `current` only
// fills the fields; the caller has to apply the returned font.
std::optional<EbeneFont> chooseEbeneFont(QWidget* owner, const EbeneFont& current) {
    QDialog dialog(owner);
    dialog.setObjectName(QStringLiteral("CommonDialog3"));
    dialog.setWindowTitle(QStringLiteral("Schrift"));
    auto* form = new QFormLayout(&dialog);
    auto* family = new QFontComboBox(&dialog);
    family->setCurrentFont(QFont(current.name.isEmpty() ? QStringLiteral("Arial") : current.name));
    auto* size = new QDoubleSpinBox(&dialog);
    size->setRange(4, 72);
    size->setDecimals(1);
    size->setLocale(QLocale(QLocale::German)); // 9,5 as the program writes numbers
    // A size of 0 or less counts as not set and becomes 9. Other sizes are pulled into the range
    // above, so 100 shows as 72.
    size->setValue(current.size > 0 ? current.size : 9);
    auto* bold = new QCheckBox(QStringLiteral("fett"), &dialog);
    bold->setChecked(current.bold);
    auto* italic = new QCheckBox(QStringLiteral("kursiv"), &dialog);
    italic->setChecked(current.italic);
    auto* strike = new QCheckBox(QStringLiteral("durchgestrichen"), &dialog);
    strike->setChecked(current.strikeout);
    auto* under = new QCheckBox(QStringLiteral("unterstrichen"), &dialog);
    under->setChecked(current.underline);
    qint64 colour = current.colour;
    auto* colourButton = new QPushButton(QStringLiteral("Farbe ..."), &dialog);
    // The caption has to stay readable on the chosen colour: white below a lightness of 128, black
    // from there up.
    const auto showColour = [&] {
        colourButton->setStyleSheet(
            QStringLiteral("background-color: %1; color: %2;")
                .arg(colorFromRgbNumber(colour).name(),
                     colorFromRgbNumber(colour).lightness() < 128 ? "white" : "black"));
    };
    showColour();
    // The lambdas capture locals by reference, which holds because exec() below blocks until the
    // dialog is done.
    QObject::connect(colourButton, &QPushButton::clicked, &dialog, [&] {
        const QColor c = QColorDialog::getColor(colorFromRgbNumber(colour), &dialog);
        // Cancelling the colour dialog gives an invalid colour, and the previous one stays.
        if (!c.isValid()) return;
        colour = rgbNumberFromColor(c);
        showColour();
    });
    auto* preview = new QLabel(QStringLiteral("Tisch 12"), &dialog);
    preview->setMinimumHeight(40);
    const auto showPreview = [&] {
        QFont f = family->currentFont();
        f.setPointSizeF(size->value());
        f.setBold(bold->isChecked());
        f.setItalic(italic->isChecked());
        f.setStrikeOut(strike->isChecked());
        f.setUnderline(under->isChecked());
        preview->setFont(f);
    };
    // Needed once by hand, because the fields were filled before the connections below exist.
    showPreview();
    QObject::connect(family, &QFontComboBox::currentFontChanged, &dialog, showPreview);
    QObject::connect(size, &QDoubleSpinBox::valueChanged, &dialog, showPreview);
    for (QCheckBox* box : {bold, italic, strike, under})
        QObject::connect(box, &QCheckBox::toggled, &dialog, showPreview);
    form->addRow(QStringLiteral("Schriftart"), family);
    form->addRow(QStringLiteral("Größe"), size);
    form->addRow(bold);
    form->addRow(italic);
    form->addRow(strike);
    form->addRow(under);
    form->addRow(QStringLiteral("Schriftfarbe"), colourButton);
    form->addRow(preview);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Abbrechen"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    form->addRow(buttons);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    EbeneFont f;
    f.name = family->currentFont().family();
    f.size = size->value();
    f.bold = bold->isChecked();
    f.italic = italic->isChecked();
    f.strikeout = strike->isChecked();
    f.underline = under->isChecked();
    f.colour = colour;
    return f;
}

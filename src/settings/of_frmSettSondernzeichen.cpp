/*
 * Builds the page that edits pairs of a character and its replacement code, and starts the
 * printing of the code table. setZCView reads the stored pairs into the list and closes the entry.
 * A click on a row or on cmdZNew then opens the edit boxes and sets the hidden txtZIndex, which
 * tells cmdZSave_Click and cmdZDelete_Click which pair is meant. After a successful save or delete
 * the list is built again, because a pair is known by its position alone and the rows have to
 * match the stored order.
 */
#include "settings/of_frmSettSondernzeichen.h"

#include "backoffice/officehost.h"
#include "core/journal.h"
#include "core/language.h"
#include "core/msgbox.h"
#include "settings/pagewidgets.h"
#include "settings/receiptsetup.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

of_frmSettSondernzeichen::of_frmSettSondernzeichen(OfficeHost* host, QWidget* parent)
    : QWidget(parent), m_host(host) {
    setObjectName(QStringLiteral("of_frmSettSondernzeichen"));
    auto* layout = new QVBoxLayout(this);
    auto* frameZ = new QGroupBox(QStringLiteral(" Sonderzeichen "), this);
    frameZ->setObjectName(QStringLiteral("frameZ"));
    auto* zLayout = new QHBoxLayout(frameZ);
    lvZeichen = new QTreeWidget(frameZ);
    lvZeichen->setObjectName(QStringLiteral("lvZeichen"));
    lvZeichen->setRootIsDecorated(false);
    lvZeichen->setHeaderHidden(true);
    lvZeichen->setColumnCount(3);
    lvZeichen->header()->setStretchLastSection(false);
    // Integer division gives 43, 66 and 80 pixels, together 189 of the 200 pixels set as minimum
    // width. The last section does not stretch, so the columns keep these widths.
    lvZeichen->setColumnWidth(0, 650 / 15);
    lvZeichen->setColumnWidth(1, 1000 / 15);
    lvZeichen->setColumnWidth(2, 1200 / 15);
    lvZeichen->setMinimumWidth(3000 / 15);
    zLayout->addWidget(lvZeichen, 1);
    auto* zButtons = new QVBoxLayout;
    cmdZDelete = namedButton(QStringLiteral("cmdZDelete"), QStringLiteral("löschen"), frameZ);
    cmdZSave = namedButton(QStringLiteral("cmdZSave"), QStringLiteral("speichern"), frameZ);
    cmdZNew = namedButton(QStringLiteral("cmdZNew"), QStringLiteral("neu"), frameZ);
    for (QPushButton* b : {cmdZDelete, cmdZSave, cmdZNew})
        zButtons->addWidget(b);
    zButtons->addStretch();
    zLayout->addLayout(zButtons);
    // Holds the zero-based row of the opened pair as text; an empty text stands for a new pair.
    txtZIndex = new QLineEdit(frameZ);
    txtZIndex->setObjectName(QStringLiteral("txtZIndex"));
    txtZIndex->hide();
    layout->addWidget(frameZ, 1);

    auto* edits = new QHBoxLayout;
    txtNewZ = new QLineEdit(this);
    txtNewZ->setObjectName(QStringLiteral("txtNewZ"));
    txtNewZC = new QLineEdit(this);
    txtNewZC->setObjectName(QStringLiteral("txtNewZC"));
    // The mark is the style sheet set by cmdZSave_Click. textEdited is emitted when the user
    // changes the text, not when setText or clear does.
    for (QLineEdit* e : {txtNewZ, txtNewZC}) {
        e->setAlignment(Qt::AlignCenter);
        e->setMaximumWidth(90);
        edits->addWidget(e);
        // A click into a refused box takes the mark away.
        connect(e, &QLineEdit::textEdited, e, [e] { e->setStyleSheet(QString()); });
    }
    edits->addStretch();
    layout->addLayout(edits);

    auto* frameASCII = new QGroupBox(QStringLiteral(" ASCII - Code "), this);
    frameASCII->setObjectName(QStringLiteral("frameASCII"));
    auto* aLayout = new QVBoxLayout(frameASCII);
    auto* hint = new QLabel(QStringLiteral("Ersetzen Sie  die Symbole, die unkorrekt ausdrucken werden. "),
                            frameASCII);
    hint->setWordWrap(true);
    aLayout->addWidget(hint);
    cmdPrint = namedButton(QStringLiteral("cmdPrint"), QStringLiteral("ASCII - Code drucken"), frameASCII);
    aLayout->addWidget(cmdPrint, 0, Qt::AlignLeft);
    layout->addWidget(frameASCII);

    connect(lvZeichen, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* item) { lvZeichen_ItemClick(lvZeichen->indexOfTopLevelItem(item)); });
    connect(cmdZNew, &QPushButton::clicked, this, &of_frmSettSondernzeichen::cmdZNew_Click);
    connect(cmdZSave, &QPushButton::clicked, this, &of_frmSettSondernzeichen::cmdZSave_Click);
    connect(cmdZDelete, &QPushButton::clicked, this, &of_frmSettSondernzeichen::cmdZDelete_Click);
    connect(cmdPrint, &QPushButton::clicked, this, &of_frmSettSondernzeichen::cmdPrint_Click);

    translateForm(this, QStringLiteral("of_frmSettSondernzeichen"));
    setZCView();
    // The page also works without a host; then only the status panels are left out.
    if (host) host->setStatusPanels(getLangText(QStringLiteral("0380")), QStringLiteral(" "));
}

// Fills the list in the order of the stored pairs, so the row index is also the position that
// saving and deleting expect. The first column shows that index plus one: the pair at index 0
// appears as 1. A code list shorter than the character list gives an empty code for the rest, as
// value(i) returns a default there.
void of_frmSettSondernzeichen::setZCView() {
    lvZeichen->clear();
    const SpecialCharPairs pairs = readSpecialCharPairs();
    for (int i = 0; i < pairs.size(); ++i) {
        auto* item = new QTreeWidgetItem(lvZeichen,
                                         {QString::number(i + 1), pairs.characters[i], pairs.codes.value(i)});
        // Room above the capitals for their umlaut dots.
        item->setSizeHint(0, QSize(0, lvZeichen->fontMetrics().height() + 8));
        item->setTextAlignment(1, Qt::AlignCenter);
        item->setTextAlignment(2, Qt::AlignCenter);
    }
    // No pair is open after a refill, so only a new one can be started. txtZIndex may keep its old
    // text, since the two keys that read it stay hidden until a row click or cmdZNew_Click sets it
    // again.
    cmdZDelete->hide();
    cmdZSave->hide();
    cmdZNew->show();
    txtNewZ->hide();
    txtNewZC->hide();
}

// Opens the pair of a row for editing. The range check also covers -1, which indexOfTopLevelItem
// returns for an item that is not in the list.
void of_frmSettSondernzeichen::lvZeichen_ItemClick(int row) {
    if (row < 0 || row >= lvZeichen->topLevelItemCount()) return;
    // The index is stored, not the number shown: a click on the row labelled 3 stores "2".
    txtZIndex->setText(QString::number(row));
    txtNewZ->setText(lvZeichen->topLevelItem(row)->text(1));
    txtNewZC->setText(lvZeichen->topLevelItem(row)->text(2));
    // The list type is spelled out because buttons and edit boxes share only the base class
    // QWidget, and plain braces would not deduce it.
    for (QWidget* w : std::initializer_list<QWidget*>{cmdZDelete, cmdZNew, cmdZSave, txtNewZ, txtNewZC})
        w->show();
}

void of_frmSettSondernzeichen::cmdZNew_Click() {
    cmdZDelete->hide();
    cmdZNew->show();
    cmdZSave->show();
    txtNewZ->show();
    txtNewZC->show();
    txtNewZ->clear();
    txtNewZC->clear();
    // This makes the entry a new one. With the old index left here, saving would go to the pair
    // opened before.
    txtZIndex->clear();
}

void of_frmSettSondernzeichen::cmdZSave_Click() {
    bool ok = false;
    const int position = txtZIndex->text().toInt(&ok);
    QString error;
    const SpecialCharRefusal refusal =
        saveSpecialCharPair(ok ? position : -1, txtNewZ->text(), txtNewZC->text(), &error);
    // Here the input was not refused but storing it failed. Returning early keeps the entry open
    // with its text, so the user can try again.
    if (refusal == SpecialCharRefusal::NotSaved) {
        systemMessage(QStringLiteral("Das Sonderzeichen wurde nicht gespeichert.\r\n") + error, QString(), 3,
                      this);
        return;
    }
    // Each refusal belongs to one box, and the other box loses its mark in the same pass. With
    // None both marks go.
    txtNewZ->setStyleSheet(refusal == SpecialCharRefusal::EmptyText ||
                                   refusal == SpecialCharRefusal::TextWithSeparator
                               ? refusedFieldStyle()
                               : QString());
    txtNewZC->setStyleSheet(refusal == SpecialCharRefusal::BadCode ? refusedFieldStyle() : QString());
    if (refusal != SpecialCharRefusal::None) return;
    pumpMessages();
    setZCView();
}

void of_frmSettSondernzeichen::cmdZDelete_Click() {
    bool ok = false;
    const int position = txtZIndex->text().toInt(&ok);
    if (!ok) return;
    // Deleting goes on with result 1 alone; every other answer leaves the pair and the open entry
    // as they are.
    if (msgBoxButtons(this, getLangText(QStringLiteral("0378")), getLangText(QStringLiteral("0379")),
                      QStringLiteral("OK"), QStringLiteral("Abbrechen"), QString()) != 1)
        return;
    // The result holds a text on failure and is empty on success.
    if (const auto error = deleteSpecialCharPair(position)) {
        systemMessage(QStringLiteral("Das Sonderzeichen wurde nicht gelöscht.\r\n") + *error, QString(), 3,
                      this);
        return;
    }
    pumpMessages();
    setZCView();
}

void of_frmSettSondernzeichen::cmdPrint_Click() {
    QWidget* window = m_host ? m_host->hostWindow() : nullptr;
    // The window is locked while the print call runs, so no second print can be started from it.
    // It is released before the result is looked at, which makes it usable again after a failure
    // too.
    if (window) window->setEnabled(false);
    setCursor(Qt::WaitCursor);
    const PrintResult r = printCodeTable();
    unsetCursor();
    if (window) window->setEnabled(true);
    if (r.failed()) systemMessage(r.error, QString(), 3, this);
}

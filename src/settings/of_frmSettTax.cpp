/*
 * Holds two separate editors on one page: tax rates with the standard rate above, payment methods
 * below. Both work the same way: the list is filled from the database, a click reads the chosen
 * entry again by its id and opens the editor, and a save writes it and refills the list. The open
 * tax rate is remembered in the hidden txtTaxID, where empty means new, and the open payment
 * method in m_openMethod, where 0 means new. While a stored payment method is open, its list and
 * new key are locked; cmdZahlSave_Click and cmdZahlClose_Click unlock them.
 */
#include "settings/of_frmSettTax.h"

#include "core/amountcolumns.h"
#include "backoffice/officehost.h"
#include "core/database.h"
#include "core/language.h"
#include "core/msgbox.h"
#include "core/settings.h"
#include "settings/pagewidgets.h"
#include "settings/taxpayments.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Empties a list and sets its columns from pairs of title and width in twips. The rows go too, so
// callers add theirs afterwards. The alignment applies to the header alone; a column without an
// entry in align falls back to left.
void setColumns(QTreeWidget* list, const QList<std::pair<QString, int>>& columns,
                const QList<Qt::Alignment>& align) {
    list->clear();
    list->setColumnCount(int(columns.size()));
    QStringList headers;
    for (const auto& c : columns)
        headers << c.first;
    list->setHeaderLabels(headers);
    for (int i = 0; i < columns.size(); ++i) {
        list->setColumnWidth(i, columns[i].second / kPageTwipsPerPixel);
        // Width 0 marks a column that carries data for the code and is not shown.
        list->setColumnHidden(i, columns[i].second == 0);
        list->headerItem()->setTextAlignment(i, align.value(i, Qt::AlignLeft) | Qt::AlignVCenter);
    }
    widenColumnsToTitles(list);
}

} // namespace

of_frmSettTax::of_frmSettTax(OfficeHost* host, QWidget* parent) : QWidget(parent), m_host(host) {
    setObjectName(QStringLiteral("of_frmSettTax"));
    auto* layout = new QVBoxLayout(this);

    auto* frameTax = new QGroupBox(QStringLiteral(" Steuer - Einstellungen "), this);
    frameTax->setObjectName(QStringLiteral("frameTax"));
    auto* taxLayout = new QVBoxLayout(frameTax);
    auto* stdRow = new QHBoxLayout;
    stdRow->addWidget(new QLabel(QStringLiteral("Standard MwSt:"), frameTax));
    txtStandardTax = namedField(QStringLiteral("txtStandardTax"), frameTax);
    stdRow->addWidget(txtStandardTax);
    // A local pointer is enough, as nothing outside the constructor uses this key.
    auto* cmdStTaxSave = namedButton(QStringLiteral("cmdStTaxSave"), QStringLiteral("speichern"), frameTax);
    stdRow->addWidget(cmdStTaxSave);
    stdRow->addStretch();
    taxLayout->addLayout(stdRow);
    taxLayout->addWidget(new QLabel(QStringLiteral("\"Im Haus\"  Funktion"), frameTax));
    lvTax = namedList(QStringLiteral("lvTax"), frameTax);
    taxLayout->addWidget(lvTax);
    frameTaxHidden = new QWidget(frameTax);
    frameTaxHidden->setObjectName(QStringLiteral("frameTaxHidden"));
    auto* entry = new QHBoxLayout(frameTaxHidden);
    txtNewTax = namedField(QStringLiteral("txtNewTax"), frameTaxHidden);
    txtNewTax->setAlignment(Qt::AlignCenter);
    txtNewTaxBez = namedField(QStringLiteral("txtNewTaxBez"), frameTaxHidden);
    txtNewTaxBez->setAlignment(Qt::AlignCenter);
    txtNewTaxDescr = namedField(QStringLiteral("txtNewTaxDescr"), frameTaxHidden);
    entry->addWidget(txtNewTax);
    entry->addWidget(txtNewTaxBez);
    entry->addWidget(txtNewTaxDescr, 1);
    taxLayout->addWidget(frameTaxHidden);
    // Carries the id of the opened rate from loadTaxRow to saving and deleting.
    txtTaxID = namedField(QStringLiteral("txtTaxID"), frameTax);
    txtTaxID->hide();
    m_taxKeys = ListEntryKeys::add(taxLayout, QStringLiteral("cmdTax"), frameTax);
    cmdTaxNew = m_taxKeys.newKey;
    cmdTaxDelete = m_taxKeys.deleteKey;
    cmdTaxSave = m_taxKeys.saveKey;
    layout->addWidget(frameTax);

    auto* frame1 = new QGroupBox(QStringLiteral(" Zahlungsmethoden "), this);
    frame1->setObjectName(QStringLiteral("Frame1"));
    auto* payLayout = new QVBoxLayout(frame1);
    lvZahlung = namedList(QStringLiteral("lvZahlung"), frame1);
    payLayout->addWidget(lvZahlung);
    cmdZahlNeu = namedButton(QStringLiteral("cmdZahlNeu"), QStringLiteral("neu"), frame1);
    payLayout->addWidget(cmdZahlNeu, 0, Qt::AlignLeft);
    frameZahlHidden = new QWidget(frame1);
    frameZahlHidden->setObjectName(QStringLiteral("frameZahlHidden"));
    auto* editor = new QVBoxLayout(frameZahlHidden);
    editor->addWidget(new QLabel(QStringLiteral("Zahlungsname:"), frameZahlHidden));
    txtHiddenZahlName = namedField(QStringLiteral("txtHiddenZahlName"), frameZahlHidden);
    // The limit also cuts text set by setText, so a stored name longer than 24 characters appears
    // shortened in the editor.
    txtHiddenZahlName->setMaxLength(24);
    editor->addWidget(txtHiddenZahlName);
    editor->addWidget(new QLabel(QStringLiteral("Bemerkung für Rechnung:"), frameZahlHidden));
    txtZahlComment = new QPlainTextEdit(frameZahlHidden);
    txtZahlComment->setObjectName(QStringLiteral("txtZahlComment"));
    editor->addWidget(txtZahlComment);
    CheckDrawer = new QCheckBox(QStringLiteral("Kassenlade öffnen"), frameZahlHidden);
    CheckDrawer->setObjectName(QStringLiteral("CheckDrawer"));
    CheckMessage = new QCheckBox(QStringLiteral("Abfrage bei der Kaufabwicklung"), frameZahlHidden);
    CheckMessage->setObjectName(QStringLiteral("CheckMessage"));
    editor->addWidget(CheckDrawer);
    editor->addWidget(CheckMessage);
    auto* statusRow = new QHBoxLayout;
    statusRow->addWidget(new QLabel(QStringLiteral("Status:"), frameZahlHidden));
    cmdZahlAktiv = namedButton(QStringLiteral("cmdZahlAktiv"), QStringLiteral("aktiv"), frameZahlHidden);
    statusRow->addWidget(cmdZahlAktiv);
    cmdZahlSave = namedButton(QStringLiteral("cmdZahlSave"), QStringLiteral("speichern"), frameZahlHidden);
    statusRow->addWidget(cmdZahlSave);
    auto* cmdZahlClose = namedButton(QStringLiteral("cmdZahlClose"), QStringLiteral("X"), frameZahlHidden);
    cmdZahlClose->setStyleSheet(QStringLiteral("color: white; background-color: red;"));
    statusRow->addWidget(cmdZahlClose);
    statusRow->addStretch();
    editor->addLayout(statusRow);
    payLayout->addWidget(frameZahlHidden);
    layout->addWidget(frame1, 1);

    connect(cmdStTaxSave, &QPushButton::clicked, this, &of_frmSettTax::cmdStTaxSave_Click);
    connect(cmdTaxNew, &QPushButton::clicked, this, &of_frmSettTax::cmdTaxNew_Click);
    connect(cmdTaxSave, &QPushButton::clicked, this, &of_frmSettTax::cmdTaxSave_Click);
    connect(cmdTaxDelete, &QPushButton::clicked, this, &of_frmSettTax::cmdTaxDelete_Click);
    connect(cmdZahlNeu, &QPushButton::clicked, this, &of_frmSettTax::cmdZahlNeu_Click);
    connect(cmdZahlAktiv, &QPushButton::clicked, this, &of_frmSettTax::cmdZahlAktiv_Click);
    connect(cmdZahlSave, &QPushButton::clicked, this, &of_frmSettTax::cmdZahlSave_Click);
    connect(cmdZahlClose, &QPushButton::clicked, this, &of_frmSettTax::cmdZahlClose_Click);
    // The id in column 0 is passed on, not the row, because loadTaxRow looks the rate up in the
    // database again.
    connect(lvTax, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* item) { loadTaxRow(item->text(0)); });
    connect(lvZahlung, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* item) { lvZahlung_ItemClick(lvZahlung->indexOfTopLevelItem(item)); });

    // Loading the page.
    translateForm(this, QStringLiteral("of_frmSettTax"));
    txtStandardTax->setText(readSetting(QStringLiteral("GLOBAL"), QStringLiteral("StandardTax")));
    // Has to come before setTaxView, which opens the entry row when there are no rates. Hidden
    // afterwards, an empty list would start without a place to type the first rate.
    frameTaxHidden->hide();
    m_openMethod = 0;
    m_pickedStatus = 1;
    setTaxView();
    fillZahlungList();
    frameZahlHidden->hide();
    if (m_host)
        m_host->setStatusPanels(QStringLiteral("Einstellungen"), QStringLiteral("Steuer | Zahlungen"));
}

// Fits the list to its number of rows. The entry row is the next widget in the same layout, so it
// moves up or down with the list's height.
void of_frmSettTax::placeTaxEntryRow(int rows) {
    lvTax->setFixedHeight(pageListHeight(rows));
}

// Reloads the rates, with the id in the first column as the key for loadTaxRow. Rows exist: the
// entry is closed. No rows: it stays open for the first rate.
void of_frmSettTax::setTaxView() {
    setColumns(lvTax,
               {{QString(), 450},
                {getLangText(QStringLiteral("0383")), 800},
                {getLangText(QStringLiteral("0384")), 800},
                {QString(), 3600}},
               {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignHCenter, Qt::AlignLeft});
    const QList<TaxRateRow> rates = readTaxRates(objConn());
    for (const TaxRateRow& r : rates) {
        auto* item = new QTreeWidgetItem(lvTax, {QString::number(r.id), r.tax, r.bez, r.descr});
        item->setTextAlignment(1, Qt::AlignCenter);
        item->setTextAlignment(2, Qt::AlignCenter);
    }
    placeTaxEntryRow(int(rates.size()));
    const bool any = !rates.isEmpty();
    frameTaxHidden->setVisible(!any);
    // The boxes are hidden themselves, not just through their frame. A widget hidden this way
    // stays hidden when its parent is shown, which is why loadTaxRow and cmdTaxNew_Click show the
    // frame and the boxes.
    for (QLineEdit* e : {txtNewTax, txtNewTaxBez, txtNewTaxDescr})
        e->setVisible(!any);
    m_taxKeys.listFilled(any);
}

// Opens a rate with its values read fresh from the database instead of the texts in the list. The
// ids are compared as text because the list and txtTaxID hold them that way.
void of_frmSettTax::loadTaxRow(const QString& id) {
    const QList<TaxRateRow> rates = readTaxRates(objConn());
    for (const TaxRateRow& r : rates) {
        if (QString::number(r.id) != id) continue;
        txtTaxID->setText(id);
        txtNewTax->setText(r.tax);
        txtNewTaxBez->setText(r.bez);
        txtNewTaxDescr->setText(r.descr);
    }
    frameTaxHidden->show();
    for (QLineEdit* e : {txtNewTax, txtNewTaxBez, txtNewTaxDescr})
        e->show();
    // Passes on whether this rate may be deleted; cmdTaxDelete_Click asks the same again before it
    // acts.
    m_taxKeys.entryOpened(taxRateDeletable(id));
    placeTaxEntryRow(int(rates.size()));
}

void of_frmSettTax::cmdStTaxSave_Click() {
    // An empty result means the value was stored, and then the box already shows it.
    if (const auto error = writeStandardTax(txtStandardTax->text())) {
        // The box shows what is stored, not what was typed and lost.
        txtStandardTax->setText(readSetting(QStringLiteral("GLOBAL"), QStringLiteral("StandardTax")));
        systemMessage(*error, QString(), 3, this);
    }
}

void of_frmSettTax::cmdTaxNew_Click() {
    frameTaxHidden->show();
    // txtTaxID is cleared with the visible boxes: the empty id makes the next save a new rate
    // instead of a change to the one opened before.
    for (QLineEdit* e : {txtNewTax, txtNewTaxBez, txtNewTaxDescr, txtTaxID})
        e->clear();
    for (QLineEdit* e : {txtNewTax, txtNewTaxBez, txtNewTaxDescr})
        e->show();
    m_taxKeys.newStarted();
}

void of_frmSettTax::cmdTaxSave_Click() {
    // The rate's letter is printed on bills.
    if (refusedOutsideWindows1252({{QStringLiteral("Bezeichnung"), txtNewTaxBez->text()}}, this)) return;
    const TaxSaveResult r = saveTaxRate(objConn(), txtTaxID->text(), txtNewTax->text(), txtNewTaxBez->text(),
                                        txtNewTaxDescr->text());
    if (!r.saved && !r.message.isEmpty()) systemMessage(r.message, QString(), 1, this);
    // Tells two failures apart. With invalid input the entry stays open for correction. If the
    // input was valid and saving still failed, the list is read again, just as after a success.
    if (!r.saved && !taxRateInputValid(txtNewTax->text(), txtNewTaxBez->text())) return;
    setTaxView();
}

void of_frmSettTax::cmdTaxDelete_Click() {
    const QString id = txtTaxID->text();
    // Asked before the confirmation, so the user is not made to confirm a delete that is then
    // refused.
    if (!taxRateDeletable(id)) {
        systemMessage(getLangText(QStringLiteral("0385")) + QStringLiteral("\r\n\r\n") +
                          getLangText(QStringLiteral("0386")),
                      QString(), 1, this);
        return;
    }
    if (msgBoxButtons(this, getLangText(QStringLiteral("0387")), getLangText(QStringLiteral("0388")),
                      QStringLiteral("OK"), QStringLiteral("Abbrechen"), QString(), 4) != 1)
        return;
    // An empty or blank id names no stored rate, so nothing is deleted, but the view is still
    // rebuilt.
    if (!id.trimmed().isEmpty()) deleteTaxRate(objConn(), id, txtNewTax->text());
    setTaxView();
}

// Reloads the payment methods. The status is kept twice: as text in the visible third column and
// as a number in the hidden fourth, from which lvZahlung_ItemClick reads it back.
void of_frmSettTax::fillZahlungList() {
    setColumns(lvZahlung,
               {{QStringLiteral("Nr."), 500},
                {QStringLiteral("Zahlungsmethode"), 2300},
                {QStringLiteral("Status"), 1000},
                {QString(), 0},
                {QStringLiteral("Bemerkung"), 5460}},
               {Qt::AlignLeft, Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignLeft, Qt::AlignLeft});
    const QList<PaymentMethodRow> methods = readPaymentMethods(objConn());
    for (const PaymentMethodRow& m : methods) {
        auto* item =
            new QTreeWidgetItem(lvZahlung, {QString::number(m.zmid), m.name, paymentStatusText(m.aktiv),
                                            QString::number(m.aktiv), m.text});
        item->setTextAlignment(2, Qt::AlignCenter);
    }
    lvZahlung->setFixedHeight(pageListHeight(int(methods.size())));
    // Releases the new key. A caller that keeps a method open has to call loadZahlungRow
    // afterwards to lock it again.
    cmdZahlNeu->setEnabled(true);
}

void of_frmSettTax::lvZahlung_ItemClick(int row) {
    QTreeWidgetItem* item = lvZahlung->topLevelItem(row);
    // A row outside the list gives null here and leaves the editor as it is.
    if (!item) return;
    m_openMethod = item->text(0).toLongLong();
    m_pickedStatus = item->text(3).toInt();
    loadZahlungRow(m_openMethod);
}

// Fills the editor from a fresh read of the stored methods and locks the list around it.
void of_frmSettTax::loadZahlungRow(qint64 zmid) {
    const QList<PaymentMethodRow> methods = readPaymentMethods(objConn());
    for (const PaymentMethodRow& m : methods) {
        if (m.zmid != zmid) continue;
        txtHiddenZahlName->setText(m.name);
        // For a stored method the key is a command that changes the database at once, so it has no
        // checked state. Its text names what a click will do: a method with aktiv 1 shows
        // "deaktivieren".
        cmdZahlAktiv->setCheckable(false);
        cmdZahlAktiv->setText(m.aktiv == 1 ? QStringLiteral("deaktivieren") : QStringLiteral("aktivieren"));
        txtZahlComment->setPlainText(m.text);
        CheckMessage->setChecked(m.message != 0);
        CheckDrawer->setChecked(m.drawer != 0);
    }
    frameZahlHidden->show();
    // Neither another row nor a new method can be chosen now, so m_openMethod keeps matching the
    // fields until the user saves or closes.
    cmdZahlNeu->setEnabled(false);
    lvZahlung->setEnabled(false);
    lvZahlung->setFixedHeight(pageListHeight(int(methods.size())));
}

void of_frmSettTax::cmdZahlNeu_Click() {
    frameZahlHidden->show();
    cmdZahlNeu->setEnabled(false);
    // Marks the entry as new for both cmdZahlAktiv_Click and cmdZahlSave_Click.
    m_openMethod = 0;
    txtHiddenZahlName->clear();
    txtZahlComment->clear();
    // Has to come before setChecked, which has no effect on a button that is not checkable.
    cmdZahlAktiv->setCheckable(true);
    cmdZahlAktiv->setChecked(true);
    cmdZahlAktiv->setText(QStringLiteral("aktiv"));
}

// Does one of two things. For a stored method it switches the status in the database straight
// away; for a new one it changes just the key, whose state is used when the method is saved.
void of_frmSettTax::cmdZahlAktiv_Click() {
    if (m_openMethod != 0) {
        // A negative result means the change failed. The reload below runs either way, so list and
        // key show the stored status.
        if (togglePaymentMethodActive(objConn(), m_openMethod) < 0)
            systemMessage(QStringLiteral("Der Status der Zahlungsmethode konnte nicht geändert werden."),
                          QString(), 3, this);
        // The order matters: filling the list releases the new key, and loading the row locks it
        // again and renews the key's text. Loading also puts the stored values back into the other
        // fields.
        fillZahlungList();
        loadZahlungRow(m_openMethod);
        return;
    }
    // clicked arrives after the state has changed, so isChecked gives the new state. A new method
    // starts checked as "aktiv"; the first click unchecks it and shows "inaktiv".
    cmdZahlAktiv->setText(cmdZahlAktiv->isChecked() ? QStringLiteral("aktiv") : QStringLiteral("inaktiv"));
}

void of_frmSettTax::cmdZahlSave_Click() {
    PaymentMethodInput input;
    input.zmid = m_openMethod;
    input.name = txtHiddenZahlName->text();
    input.text = txtZahlComment->toPlainText();
    // The method's name is printed on bills and reports.
    if (refusedOutsideWindows1252({{QStringLiteral("Zahlungsmethode"), input.name}}, this)) return;
    // The key is checkable just for a new method, so its state counts only there; a stored method
    // passes true.
    input.activeIfNew = cmdZahlAktiv->isCheckable() ? cmdZahlAktiv->isChecked() : true;
    input.message = CheckMessage->isChecked();
    input.drawer = CheckDrawer->isChecked();
    // A result of 0 means nothing was saved.
    if (savePaymentMethod(objConn(), input) == 0)
        systemMessage(QStringLiteral("Die Zahlungsmethode konnte nicht gespeichert werden."), QString(), 3,
                      this);
    fillZahlungList();
    frameZahlHidden->hide();
    txtHiddenZahlName->clear();
    txtZahlComment->clear();
    // From here on the editor is back in its starting state. The two check boxes are set for the
    // next new method, since cmdZahlNeu_Click does not touch them: drawer on, question off.
    m_openMethod = 0;
    m_pickedStatus = 1;
    CheckMessage->setChecked(false);
    CheckDrawer->setChecked(true);
    cmdZahlNeu->setEnabled(true);
    lvZahlung->setEnabled(true);
}

// Closes the editor without writing anything, so the list needs no refill. m_openMethod keeps its
// value, but a row click and cmdZahlNeu_Click both set it before the editor is shown again.
void of_frmSettTax::cmdZahlClose_Click() {
    cmdZahlNeu->setEnabled(true);
    frameZahlHidden->hide();
    txtHiddenZahlName->clear();
    txtZahlComment->clear();
    lvZahlung->setEnabled(true);
}

/*
 * Edits the cancellation reasons kept in the database. fillStornoList loads them, a click on a row
 * or on the new key opens the entry field, and m_open carries the choice to saving and deleting:
 * the id of a stored reason, or 0 for a new one. Once a save or delete has been tried, the list is
 * read again even if it failed, so it shows what is stored. m_keys follows each of these steps to
 * set the state of the three keys.
 */
#include "settings/of_frmSettStorno.h"

#include "backoffice/officehost.h"
#include "core/database.h"
#include "core/journal.h"
#include "core/msgbox.h"
#include "settings/pagewidgets.h"
#include "settings/stornoreasons.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

of_frmSettStorno::of_frmSettStorno(OfficeHost* host, QWidget* parent) : QWidget(parent), m_host(host) {
    setObjectName(QStringLiteral("of_frmSettStorno"));
    auto* layout = new QVBoxLayout(this);
    auto* frame = new QGroupBox(QStringLiteral(" Stornogründe "), this);
    frame->setObjectName(QStringLiteral("frameTax"));
    auto* inner = new QVBoxLayout(frame);
    lvStorno = namedList(QStringLiteral("lvStorno"), frame);
    lvStorno->setColumnCount(2);
    lvStorno->setHeaderLabels({QString(), QStringLiteral("Stornogrund")});
    // The hidden column keeps the reason's id as text; lvStorno_ItemClick reads it back from
    // there.
    lvStorno->setColumnHidden(0, true);
    lvStorno->setColumnWidth(1, 6300 / kPageTwipsPerPixel);
    lvStorno->setMinimumWidth(6300 / kPageTwipsPerPixel + 24);
    inner->addWidget(lvStorno);
    frameStornoHidden = new QWidget(frame);
    frameStornoHidden->setObjectName(QStringLiteral("frameStornoHidden"));
    auto* entry = new QHBoxLayout(frameStornoHidden);
    entry->setContentsMargins(0, 0, 0, 0);
    txtNewDescr = namedField(QStringLiteral("txtNewDescr"), frameStornoHidden);
    entry->addWidget(txtNewDescr);
    inner->addWidget(frameStornoHidden);
    m_keys = ListEntryKeys::add(inner, QStringLiteral("cmdStorno"), frame);
    cmdStornoNew = m_keys.newKey;
    cmdStornoDelete = m_keys.deleteKey;
    cmdStornoSave = m_keys.saveKey;
    inner->addStretch();
    layout->addWidget(frame, 0, Qt::AlignLeft | Qt::AlignTop);
    layout->addStretch();

    connect(lvStorno, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* item) { lvStorno_ItemClick(lvStorno->indexOfTopLevelItem(item)); });
    connect(cmdStornoNew, &QPushButton::clicked, this, &of_frmSettStorno::cmdStornoNew_Click);
    connect(cmdStornoSave, &QPushButton::clicked, this, &of_frmSettStorno::cmdStornoSave_Click);
    connect(cmdStornoDelete, &QPushButton::clicked, this, &of_frmSettStorno::cmdStornoDelete_Click);

    // Has to come before fillStornoList, which shows the field again when there are no reasons
    // yet.
    frameStornoHidden->hide();
    m_open = 0;
    fillStornoList();
    if (m_host) m_host->setStatusPanels(QStringLiteral("Einstellungen"), QStringLiteral("Stornogründen"));
}

void of_frmSettStorno::setListHeight() {
    // 300 twips per reason plus 320, as far as the page reaches.
    const int wanted = pageListHeight(lvStorno->topLevelItemCount());
    // 120 is a floor for the limit, not for the list. With a page height of 600 the limit is 440,
    // so a wanted 500 becomes 440 and a wanted 90 stays 90. With a page height of 200 the limit
    // would be 40 and is raised to 120.
    lvStorno->setFixedHeight(qMin(wanted, qMax(120, height() - 160)));
}

// Reloads the reasons and closes the entry field, except when the list is empty: then the field
// stays open for the first reason.
void of_frmSettStorno::fillStornoList() {
    lvStorno->clear();
    for (const StornoReasonRow& r : readStornoReasons(objConn())) {
        auto* item = new QTreeWidgetItem(lvStorno);
        item->setText(0, QString::number(r.id));
        item->setText(1, r.text);
    }
    pumpMessages();
    setListHeight();
    const bool any = lvStorno->topLevelItemCount() > 0;
    frameStornoHidden->setVisible(!any);
    m_keys.listFilled(any);
}

void of_frmSettStorno::lvStorno_ItemClick(int row) {
    // topLevelItem returns null for an index outside the list, -1 included, so the check below is
    // enough.
    QTreeWidgetItem* item = lvStorno->topLevelItem(row);
    if (!item) return;
    m_open = item->text(0).toLongLong();
    txtNewDescr->setText(item->text(1));
    frameStornoHidden->show();
    m_keys.entryOpened(stornoReasonDeletable(m_open));
    setListHeight();
}

void of_frmSettStorno::cmdStornoNew_Click() {
    // Without this the next save would go to the reason opened before.
    m_open = 0;
    txtNewDescr->clear();
    frameStornoHidden->show();
    m_keys.newStarted();
    txtNewDescr->setFocus();
}

// Both checks return before anything is written and leave the text and m_open alone, so the user
// can correct the entry and save again.
void of_frmSettStorno::cmdStornoSave_Click() {
    const QString text = txtNewDescr->text();
    if (!stornoReasonTextValid(text)) {
        systemMessage(QStringLiteral("Überprüfen Sie bitte die Stornogrund-Bezeichnung!"), QString(), 0, this);
        return;
    }
    // The reason is printed in the closing report.
    if (refusedOutsideWindows1252({{QStringLiteral("Stornogrund"), text}}, this)) return;
    const StornoReasonSave r = saveStornoReason(objConn(), m_open, text);
    if (!r.saved) systemMessage(r.error, QStringLiteral("Stornogründe"), 3, this);
    fillStornoList();
}

void of_frmSettStorno::cmdStornoDelete_Click() {
    if (m_open == 0) return;
    // The id is copied because m_open is reset at once. After a refusal or a cancelled question no
    // reason counts as open, and another press of the key ends at the first check until a row is
    // clicked.
    const qint64 id = m_open;
    m_open = 0;
    // The same question was asked when the row was opened, to set the keys; here it guards the
    // delete itself.
    if (!stornoReasonDeletable(id)) {
        systemMessage(QStringLiteral("Der Stornogrund kann nicht gelöscht werden."), QString(), 0, this);
        return;
    }
    if (msgBoxButtons(this, QStringLiteral("Wollen Sie den Stornogrund wirklich löschen?"),
                      QStringLiteral("Datensatz löschen..."), QStringLiteral("OK"), QStringLiteral("Abbrechen"),
                      QString()) != 1)
        return;
    QString error;
    if (!deleteStornoReason(objConn(), id, txtNewDescr->text(), &error))
        systemMessage(error, QStringLiteral("Stornogründe"), 3, this);
    fillStornoList();
}

/*
 * Lets the user add, rename, reorder and delete side dishes, with the database as the lasting copy
 * and the list as a view of it. A click on a row copies its id, sort number and position into
 * m_id, m_sortId and m_row, and the move, save and delete actions work on these held values rather
 * than on the list's selection. Once a write has been tried the list is read again, so row items
 * do not outlive an action. m_id 0 means that no stored dish is held. The held values must be set
 * before setMoveButtons runs, because it derives the arrow states from them.
 */
#include "backoffice/of_frmBeilage.h"

#include "backoffice/ingredients.h"
#include "backoffice/of_frmZutaten.h"
#include "backoffice/officehost.h"
#include "backoffice/officewindowrules.h"
#include "core/childevents.h"
#include "core/convert.h"
#include "core/database.h"
#include "core/dbfailure.h"
#include "core/language.h"
#include "core/listsort.h"
#include "core/msgbox.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace ingredients;

namespace {

QString listTitle() {
    return masterdatapage::text(QStringLiteral("0161"), "Beilagen");
}

QToolButton* arrowButton(QWidget* parent, const char* name, QStyle::StandardPixmap icon, const QString& tip) {
    auto* b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setIcon(b->style()->standardIcon(icon));
    b->setToolTip(tip);
    b->setMinimumSize(twipsToPixels(600), twipsToPixels(450));
    return b;
}

} // namespace

// The order matters: populateBeilagen and newBeilage use the widgets that buildControls creates,
// and translateForm needs them to exist as well. newBeilage comes last because freshly built
// buttons are enabled and nothing is held yet.
of_frmBeilage::of_frmBeilage(OfficeHost* host, QWidget* parent) : QWidget(parent), m_host(host) {
    setObjectName(QStringLiteral("of_frmBeilage"));
    // Qt deletes the page once a close is accepted, so a pointer to it must not be used after
    // that.
    setAttribute(Qt::WA_DeleteOnClose);
    masterdatapage::paintPage(this);
    buildControls();
    translateForm(this);
    populateBeilagen(0);
    newBeilage();
    if (m_host) m_host->setStatusPanels(listTitle(), QStringLiteral(" "));
}

void of_frmBeilage::buildControls() {
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->addWidget(masterdatapage::makeBar(this));

    lvBeilage = new QTreeWidget(this);
    lvBeilage->setObjectName(QStringLiteral("lvBeilage"));
    lvBeilage->setRootIsDecorated(false);
    lvBeilage->setAllColumnsShowFocus(true);
    lvBeilage->setSelectionMode(QAbstractItemView::SingleSelection);
    lvBeilage->setColumnCount(3);
    lvBeilage->header()->setSectionsClickable(true);
    lvBeilage->header()->setStretchLastSection(true);
    auto* listRow = new QHBoxLayout;
    listRow->setContentsMargins(3, 3, 3, 0);
    listRow->addWidget(lvBeilage);
    root->addLayout(listRow, 1);
    // Only the name column sorts; the order itself stays as stored.
    m_sorter = new ListColumnSorter(lvBeilage, {{2, CompareNatural}});

    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("pbBeilageEdit"));
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(6, 6, 6, 6);
    auto* label = new QLabel(QStringLiteral("Beilage:"), panel);
    label->setObjectName(QStringLiteral("lblBeilage"));
    txtBeilage = new QLineEdit(panel);
    txtBeilage->setObjectName(QStringLiteral("txtBeilage"));
    // The field has no signal for a mouse press, so eventFilter watches for it.
    txtBeilage->installEventFilter(this);
    cmdBeilageSortOben =
        arrowButton(panel, "cmdBeilageSortOben", QStyle::SP_ArrowUp, QStringLiteral("verschieben nach oben"));
    cmdBeilageSortUnten = arrowButton(panel, "cmdBeilageSortUnten", QStyle::SP_ArrowDown,
                                      QStringLiteral("verschieben nach unten"));
    cmdNewBeilage = new QPushButton(QStringLiteral("neue Beilage"), panel);
    cmdNewBeilage->setObjectName(QStringLiteral("cmdNewBeilage"));
    cmdBeilageDelete = new QPushButton(QString::fromUtf8("Beilage löschen"), panel);
    cmdBeilageDelete->setObjectName(QStringLiteral("cmdBeilageDelete"));
    cmdBeilageSave = new QPushButton(QStringLiteral("speichern"), panel);
    cmdBeilageSave->setObjectName(QStringLiteral("cmdBeilageSave"));
    row->addWidget(label);
    row->addWidget(txtBeilage, 1);
    // The element type is spelled out because the list mixes QToolButton and QPushButton pointers,
    // from which the compiler could not deduce a common type.
    for (QWidget* w : std::initializer_list<QWidget*>{cmdBeilageSortOben, cmdBeilageSortUnten, cmdNewBeilage,
                                                      cmdBeilageDelete, cmdBeilageSave})
        row->addWidget(w);
    root->addWidget(panel);

    connect(lvBeilage, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* item) { lvBeilage_ItemClick(item); });
    // textChanged also fires when code changes the text, not just on typing. Code that wants the
    // save button disabled must therefore do so after touching the field.
    connect(txtBeilage, &QLineEdit::textChanged, this, [this] { cmdBeilageSave->setEnabled(true); });
    connect(cmdBeilageSortOben, &QToolButton::clicked, this, &of_frmBeilage::cmdBeilageSortOben_Click);
    connect(cmdBeilageSortUnten, &QToolButton::clicked, this, &of_frmBeilage::cmdBeilageSortUnten_Click);
    connect(cmdNewBeilage, &QPushButton::clicked, this, &of_frmBeilage::newBeilage);
    connect(cmdBeilageSave, &QPushButton::clicked, this, &of_frmBeilage::cmdBeilageSave_Click);
    connect(cmdBeilageDelete, &QPushButton::clicked, this, &of_frmBeilage::cmdBeilageDelete_Click);
}

bool of_frmBeilage::eventFilter(QObject* watched, QEvent* event) {
    if (isClosing(this)) return QWidget::eventFilter(watched, event);
    // A press in the field paints it white again, which takes back the mark that
    // cmdBeilageSave_Click sets for a missing name. The event is still passed on, so the click
    // places the cursor as usual.
    if (watched == txtBeilage && event->type() == QEvent::MouseButtonPress) markName(0xFFFFFF);
    return QWidget::eventFilter(watched, event);
}

// Works on a copy of the field's palette and replaces just the background role, so text and
// selection colours stay as they are.
void of_frmBeilage::markName(qint64 colour) {
    QPalette p = txtBeilage->palette();
    p.setColor(QPalette::Base, colorFromRgbNumber(colour));
    txtBeilage->setPalette(p);
}

// Rebuilds the list from the database. Clearing deletes the old row items, so pointers to them are
// invalid afterwards. The held values are left alone; the caller has to bring them into line, as
// move and afterChange do.
void of_frmBeilage::populateBeilagen(int row) {
    lvBeilage->clear();
    lvBeilage->setHeaderLabels({QString(), QString(), QStringLiteral("Beilage")});
    lvBeilage->setColumnHidden(0, true);
    lvBeilage->setColumnWidth(1, twipsToPixels(700));
    lvBeilage->setColumnWidth(2, twipsToPixels(6000));
    QString error;
    const std::optional<QList<SideDish>> rows = readSideDishList(objConn(), &error);
    // No value means that the read failed, which is reported; an empty list is a valid result and
    // passes silently. Both then go on as an empty list.
    if (!rows)
        masterdatapage::sayFailed(this, QStringLiteral("Die Beilagen konnten nicht gelesen werden."), error, listTitle());
    const QList<SideDish> list = rows.value_or(QList<SideDish>());
    if (list.isEmpty()) {
        // The placeholder carries its text in column 0, where a real row has its id.
        // lvBeilage_ItemClick trims the blank and recognises the row by that word.
        lvBeilage->addTopLevelItem(new QTreeWidgetItem(QStringList{QStringLiteral("Keine ")}));
    } else {
        for (const SideDish& b : list) {
            auto* item = new QTreeWidgetItem(QStringList{QString::number(b.id), QString::number(b.sortId), b.name});
            item->setTextAlignment(1, Qt::AlignCenter);
            lvBeilage->addTopLevelItem(item);
        }
    }
    // Rows count from 1 and items from 0: row 3 selects item 2. With 0, or a row past the end,
    // nothing is selected. Selecting here does not emit itemClicked, so the held values do not
    // change.
    if (row > 0 && row <= lvBeilage->topLevelItemCount())
        lvBeilage->setCurrentItem(lvBeilage->topLevelItem(row - 1));
    txtBeilage->clear();
}

// Looks the name up in the database by id instead of taking it from the row. If the read fails or
// the id is gone, the field keeps its content, which is why callers empty it first.
void of_frmBeilage::setBeilageView(qint64 id) {
    const std::optional<QList<SideDish>> rows = readSideDishList(objConn());
    for (const SideDish& b : rows.value_or(QList<SideDish>()))
        if (b.id == id) txtBeilage->setText(b.name);
}

// The field is cleared before the save button is disabled: clearing a filled field emits
// textChanged, which would enable the button again.
void of_frmBeilage::newBeilage() {
    txtBeilage->clear();
    m_id = 0;
    cmdBeilageDelete->setEnabled(false);
    cmdBeilageSave->setEnabled(false);
    cmdBeilageSortOben->setEnabled(false);
    cmdBeilageSortUnten->setEnabled(false);
}

void of_frmBeilage::setMoveButtons() {
    // Down compares the sort number with the number of rows, which relies on sort numbers running
    // from 1 without gaps: of 5 dishes, number 4 may move down and number 5 may not. Up looks at
    // the row position instead.
    cmdBeilageSortUnten->setEnabled(m_sortId < lvBeilage->topLevelItemCount());
    cmdBeilageSortOben->setEnabled(m_row > 1);
}

void of_frmBeilage::lvBeilage_ItemClick(QTreeWidgetItem* item) {
    if (!item) return;
    const QString key = item->text(0).trimmed();
    if (key.isEmpty() || key == QLatin1String("Keine")) {
        txtBeilage->clear();
        m_id = 0;
    } else {
        // A third row with the texts "12" and "3" in its first two columns gives m_id 12, m_sortId
        // 3 and m_row 2 + 1 = 3.
        m_id = key.toLongLong();
        m_sortId = item->text(1).toInt();
        m_row = lvBeilage->indexOfTopLevelItem(item) + 1;
        setMoveButtons();
        txtBeilage->clear();
        setBeilageView(m_id);
        cmdBeilageDelete->setEnabled(true);
    }
    cmdBeilageSave->setEnabled(true);
}

// Takes -1 for up and +1 for down. If the move fails, the list is read again and the dish is
// released, so the held numbers cannot drift away from what is stored.
void of_frmBeilage::move(int step) {
    if (m_id == 0) return;
    QString error;
    if (!moveSideDish(objConn(), m_id, m_sortId, step, &error)) {
        masterdatapage::sayFailed(this, QStringLiteral("Die Beilage wurde nicht verschoben."), error, listTitle());
        afterChange();
        return;
    }
    // The new place is computed, not read back: from sort number 3 and row 3, a step of -1 gives 2
    // and 2, and the refill then selects the second row.
    m_sortId += step;
    m_row += step;
    populateBeilagen(m_row);
    // The side dish stays held through the move: its name stays in the field.
    setBeilageView(m_id);
    setMoveButtons();
}

void of_frmBeilage::cmdBeilageSortOben_Click() {
    move(-1);
}

void of_frmBeilage::cmdBeilageSortUnten_Click() {
    move(+1);
}

void of_frmBeilage::afterChange() {
    populateBeilagen(0);
    newBeilage();
}

void of_frmBeilage::cmdBeilageSave_Click() {
    // The side dish is printed on the kitchen ticket.
    if (refusedOutsideWindows1252({{QStringLiteral("Beilage"), txtBeilage->text()}}, this)) return;
    const SideDishSaveResult r = saveSideDish(objConn(), m_id, txtBeilage->text());
    // A missing name leaves the page as it is, with the dish still held, so that the user can
    // complete the entry. Other outcomes, a database failure included, end in afterChange, which
    // empties the field.
    if (r.nameMissing) {
        markName(kMarkEmptyName);
        return;
    }
    if (!r.saved)
        masterdatapage::sayFailed(this, QStringLiteral("Die Beilage wurde nicht gespeichert."), r.databaseError, listTitle());
    afterChange();
}

// Declining the question changes nothing and the dish stays held. After a confirmed delete the
// list is refilled even on failure, so it shows what is really stored.
void of_frmBeilage::cmdBeilageDelete_Click() {
    const QString title = masterdatapage::text(QStringLiteral("0163"), "Beilage löschen");
    if (!masterdatapage::confirmDelete(
            this, masterdatapage::text(QStringLiteral("0162"), "Wollen Sie diese Beilage wirklich löschen?"), title))
        return;
    QString error;
    if (!deleteSideDish(objConn(), m_id, txtBeilage->text(), &error))
        masterdatapage::sayFailed(this, QStringLiteral("Die Beilage wurde nicht gelöscht."), error, title);
    afterChange();
}

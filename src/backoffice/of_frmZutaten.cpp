/*
 * Runs the page on which ingredients are listed, entered, changed and deleted, and supplies the
 * masterdatapage helpers for its look, texts and messages. A mode key sets m_mode and
 * populateZutaten reads the list for it; a click on a row puts that row's ID into m_id and loads
 * its fields. Save and delete act on m_id, where 0 stands for no stored ingredient. After a save
 * that was not refused and after a confirmed delete the list is read again, which also empties the
 * fields and resets m_id.
 */
#include "backoffice/of_frmZutaten.h"

#include "backoffice/ingredients.h"
#include "backoffice/officehost.h"
#include "backoffice/officewindowrules.h"
#include "core/amountcolumns.h"
#include "core/childevents.h"
#include "core/convert.h"
#include "core/database.h"
#include "core/dbfailure.h"
#include "core/language.h"
#include "core/listsort.h"
#include "core/msgbox.h"
#include "core/programfolder.h"

#include <QEvent>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace ingredients;

namespace {

// Column widths of the list in twips (the first column holds the ID).
const QVector<int> kColumnTwips = {0, 700, 2700, 900, 900, 900, 900};

// Changes the Base role, which a line edit uses behind its text. Starting from the widget's own
// palette keeps its other colours.
void setBackground(QWidget* w, qint64 colour) {
    QPalette p = w->palette();
    p.setColor(QPalette::Base, colorFromRgbNumber(colour));
    w->setPalette(p);
}

} // namespace

namespace masterdatapage {

void paintPage(QWidget* page) {
    // Without auto-fill a child widget leaves its background to the parent, and the Window colour
    // set below would not show.
    page->setAutoFillBackground(true);
    QPalette p = page->palette();
    p.setColor(QPalette::Window, QColor(0xE0, 0xE0, 0xE0));
    page->setPalette(p);
    page->setBackgroundRole(QPalette::Window);
}

// The bar picture stretched to the page's width where the program folder has it.
QWidget* makeBar(QWidget* page) {
    auto* bar = new QWidget(page);
    bar->setObjectName(QStringLiteral("pbLeiste2"));
    bar->setAttribute(Qt::WA_StyledBackground);
    bar->setFixedHeight(twipsToPixels(600));
    const QString picture = appPath(QStringLiteral("images/hg_leiste_horizontal.jpg"));
    // The rule is tied to the object name so that it does not spread to the buttons placed on the
    // bar. Whether the picture exists is checked once, when the bar is built; without it the bar
    // gets a plain colour.
    bar->setStyleSheet(QFile::exists(picture)
                           ? QStringLiteral("#pbLeiste2 { border-image: url(%1); }").arg(picture)
                           : QStringLiteral("#pbLeiste2 { background-color: #5a6e8c; }"));
    return bar;
}

QString text(const QString& code, const char* fallback) {
    // An empty language text counts as missing. The fallback is decoded as UTF-8 because callers
    // pass umlauts, as in "Zutat löschen".
    const QString t = getLangText(code);
    return t.isEmpty() ? QString::fromUtf8(fallback) : t;
}

bool confirmDelete(QWidget* page, const QString& prompt, const QString& title) {
    // The answer 1 stands for the first caption, OK. Every other result counts as a no, so the
    // caller deletes nothing.
    return msgBoxButtons(page, prompt, title, QStringLiteral("OK"), QStringLiteral("Abbrechen"), QString()) == 1;
}

void sayFailed(QWidget* page, const QString& what, const QString& reason, const QString& title) {
    systemMessage(databaseFailureText(what, reason), title, 3, page);
}

} // namespace masterdatapage

using masterdatapage::sayFailed;

of_frmZutaten::of_frmZutaten(OfficeHost* host, QWidget* parent) : QWidget(parent), m_host(host) {
    setObjectName(QStringLiteral("of_frmZutaten"));
    // Closing the page also deletes it, so a pointer to it must not be used after that.
    setAttribute(Qt::WA_DeleteOnClose);
    masterdatapage::paintPage(this);
    buildControls();
    translateForm(this);
    // Must agree with the key that buildControls checks, because populateZutaten and
    // showModeStatus go by m_mode and do not ask the buttons.
    m_mode = 1;
    populateZutaten();
    showModeStatus();
}

void of_frmZutaten::buildControls() {
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    pbLeiste2 = masterdatapage::makeBar(this);
    auto* bar = new QHBoxLayout(pbLeiste2);
    bar->setContentsMargins(6, 4, 6, 4);
    cmbCatMode1 = new QPushButton(QStringLiteral("Speisen"), pbLeiste2);
    cmbCatMode1->setObjectName(QStringLiteral("cmbCatMode1"));
    cmbCatMode2 = new QPushButton(QStringLiteral("Theke"), pbLeiste2);
    cmbCatMode2->setObjectName(QStringLiteral("cmbCatMode2"));
    // The two keys are not in a button group, so Qt does not make them exclusive; modePressed
    // releases the other one by hand.
    for (QPushButton* b : {cmbCatMode1, cmbCatMode2}) {
        b->setCheckable(true);
        b->setMinimumWidth(twipsToPixels(1500));
        bar->addWidget(b);
    }
    cmbCatMode1->setChecked(true);
    bar->addStretch();
    root->addWidget(pbLeiste2);

    lvZutaten = new QTreeWidget(this);
    lvZutaten->setObjectName(QStringLiteral("lvZutaten"));
    lvZutaten->setRootIsDecorated(false);
    lvZutaten->setAllColumnsShowFocus(true);
    lvZutaten->setSelectionMode(QAbstractItemView::SingleSelection);
    lvZutaten->setColumnCount(int(kColumnTwips.size()));
    lvZutaten->header()->setSectionsClickable(true);
    lvZutaten->header()->setStretchLastSection(false);
    // The filter sits on the viewport, not on the tree, because fitColumns works with the
    // viewport's width, which also changes when a scroll bar comes or goes.
    lvZutaten->viewport()->installEventFilter(this);
    auto* listRow = new QHBoxLayout;
    listRow->setContentsMargins(3, 3, 3, 0);
    listRow->addWidget(lvZutaten);
    root->addLayout(listRow, 1);
    // The running number in natural order, the name as text, the prices as amounts.
    m_sorter = new ListColumnSorter(lvZutaten, {{1, CompareNatural},
                                                {2, CompareNatural},
                                                {3, CompareAmount},
                                                {4, CompareAmount},
                                                {5, CompareAmount},
                                                {6, CompareAmount}});

    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("pbZutatenEdit"));
    auto* grid = new QGridLayout(panel);
    grid->setContentsMargins(6, 4, 6, 6);
    txtZutName = new QLineEdit(panel);
    txtZutName->setObjectName(QStringLiteral("txtZutName"));
    txtZutName->installEventFilter(this);
    auto* nameLabel = new QLabel(QStringLiteral("Name:"), panel);
    nameLabel->setObjectName(QStringLiteral("lblZutName"));
    grid->addWidget(nameLabel, 0, 0);
    grid->addWidget(txtZutName, 0, 1, 1, 5);
    auto* priceRow = new QHBoxLayout;
    for (int i = 0; i < 4; ++i) {
        auto* label = new QLabel(QStringLiteral("%1. Preis:").arg(i + 1), panel);
        label->setObjectName(QStringLiteral("lblZutPreis%1").arg(i + 1));
        // A reference to the array slot: assigning the new line edit below also stores it in
        // txtZutPreis.
        QLineEdit*& field = txtZutPreis[size_t(i)];
        field = new QLineEdit(panel);
        field->setObjectName(QStringLiteral("txtZutPreis%1").arg(i + 1));
        field->setAlignment(Qt::AlignRight);
        field->setMinimumWidth(twipsToPixels(900));
        priceRow->addWidget(label);
        priceRow->addWidget(field, 1);
    }
    grid->addLayout(priceRow, 1, 0, 1, 6);
    cmdZutatenNew = new QPushButton(QStringLiteral("neue Zutat"), panel);
    cmdZutatenNew->setObjectName(QStringLiteral("cmdZutatenNew"));
    cmdZutatenDelete = new QPushButton(QString::fromUtf8("Zutat löschen"), panel);
    cmdZutatenDelete->setObjectName(QStringLiteral("cmdZutatenDelete"));
    cmdZutatenSave = new QPushButton(QStringLiteral("speichern"), panel);
    cmdZutatenSave->setObjectName(QStringLiteral("cmdZutatenSave"));
    grid->addWidget(cmdZutatenNew, 0, 6);
    grid->addWidget(cmdZutatenDelete, 0, 7);
    grid->addWidget(cmdZutatenSave, 1, 6, 1, 2);
    grid->setColumnStretch(1, 1);
    root->addWidget(panel);

    connect(cmbCatMode1, &QPushButton::clicked, this, [this](bool on) { modePressed(1, on); });
    connect(cmbCatMode2, &QPushButton::clicked, this, [this](bool on) { modePressed(2, on); });
    connect(lvZutaten, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* item) { lvZutaten_ItemClick(item); });
    // textChanged fires for text set by the program too. Loading an ingredient's name therefore
    // enables saving, and code that empties the name has to disable the key afterwards.
    connect(txtZutName, &QLineEdit::textChanged, this, [this] { cmdZutatenSave->setEnabled(true); });
    connect(cmdZutatenNew, &QPushButton::clicked, this, &of_frmZutaten::clearZutatFields);
    connect(cmdZutatenSave, &QPushButton::clicked, this, &of_frmZutaten::cmdZutatenSave_Click);
    connect(cmdZutatenDelete, &QPushButton::clicked, this, &of_frmZutaten::cmdZutatenDelete_Click);
}

bool of_frmZutaten::eventFilter(QObject* watched, QEvent* event) {
    // While the page is closing, events go straight to the base class before a child pointer is
    // looked at.
    if (isClosing(this)) return QWidget::eventFilter(watched, event);
    // A click into the name clears the mark of a refused save.
    if (watched == txtZutName && event->type() == QEvent::MouseButtonPress) markName(0xFFFFFF);
    if (watched == lvZutaten->viewport() && event->type() == QEvent::Resize) fitColumns();
    // The base filter returns false, so a watched click or resize still reaches its own widget.
    return QWidget::eventFilter(watched, event);
}

void of_frmZutaten::fitColumns() {
    QVector<int> widths;
    for (int twips : kColumnTwips)
        widths << twipsToPixels(twips);
    // The name takes the room the list has beyond its set widths.
    int others = 0;
    // Adds up the columns apart from the name. With 290 pixels for them and a viewport of 800, the
    // name gets 800 - 290 - 2 = 508 pixels; in a narrow list it keeps at least its set width.
    for (int c = 0; c < widths.size(); ++c)
        if (c != 2) others += widths[c];
    widths[2] = qMax(widths[2], lvZutaten->viewport()->width() - others - 2);
    fitAmountColumns(lvZutaten, widths, {3, 4, 5, 6}, 2);
}

// Works in both directions: a refused save passes the colour that saveIngredient returned, and a
// click into the field passes white to undo it.
void of_frmZutaten::markName(qint64 colour) {
    setBackground(txtZutName, colour);
}

void of_frmZutaten::showModeStatus() {
    // The page also works without a host; it then has no status panels to fill.
    if (!m_host) return;
    m_host->setStatusPanels(masterdatapage::text(QStringLiteral("0467"), "Zutaten"),
                            m_mode == 2 ? masterdatapage::text(QStringLiteral("0469"), "Theke")
                                        : masterdatapage::text(QStringLiteral("0468"), "Speisen"));
}

void of_frmZutaten::modePressed(int mode, bool pressed) {
    // A press that releases the button changes nothing else.
    if (!pressed) return;
    // setChecked does not emit clicked, so releasing the other key does not lead back into this
    // method.
    modeButton(mode == 1 ? 2 : 1)->setChecked(false);
    // Has to be set before the two calls below, which both read it.
    m_mode = mode;
    populateZutaten();
    showModeStatus();
}

// Rebuilds header and rows for m_mode and leaves no ingredient held. The order matters at the end:
// the columns are fitted once the rows are in, and the fields are cleared last.
void of_frmZutaten::populateZutaten() {
    // Deletes the old items, so a QTreeWidgetItem pointer from an earlier filling is invalid from
    // here on.
    lvZutaten->clear();
    lvZutaten->setHeaderLabels({QString(), masterdatapage::text(QStringLiteral("0470"), "Nr."),
                                masterdatapage::text(QStringLiteral("0471"), "Zutat"), masterdatapage::text(QStringLiteral("0472"), "Preis 1"),
                                masterdatapage::text(QStringLiteral("0473"), "Preis 2"), masterdatapage::text(QStringLiteral("0474"), "Preis 3"),
                                masterdatapage::text(QStringLiteral("0475"), "Preis 4")});
    for (int c = 3; c <= 6; ++c)
        lvZutaten->headerItem()->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
    QString error;
    // No value means the read failed, while an empty list means there are no ingredients. Only the
    // first brings a message; both then end in the placeholder row.
    const std::optional<QList<Ingredient>> rows = readIngredientList(objConn(), m_mode, &error);
    if (!rows)
        sayFailed(this, QStringLiteral("Die Zutaten konnten nicht gelesen werden."), error,
                  masterdatapage::text(QStringLiteral("0467"), "Zutaten"));
    const QList<Ingredient> list = rows.value_or(QList<Ingredient>());
    if (list.isEmpty()) {
        // This row has no ID. lvZutaten_ItemClick recognises it by this text, trimmed, so the two
        // places must change together.
        lvZutaten->addTopLevelItem(new QTreeWidgetItem(QStringList{QStringLiteral("Keine ")}));
    } else {
        int n = 0;
        for (const Ingredient& z : list) {
            // The ID and the number shown are different things: an ingredient with ID 57 that
            // comes first gets the cells "57", "1" and its name. The number starts again at 1 with
            // each filling.
            QStringList cells = {QString::number(z.id), QString::number(++n), z.name};
            for (const auto& price : z.prices)
                cells << ingredientPriceText(price);
            auto* item = new QTreeWidgetItem(cells);
            for (int c = 3; c <= 6; ++c)
                item->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
            lvZutaten->addTopLevelItem(item);
        }
    }
    // New rows need not cause a resize of the viewport, so the event filter alone would not refit
    // the columns.
    fitColumns();
    clearZutatFields();
}

// Puts the panel into the state for a new entry. It serves as the slot of the new key and as the
// last step of populateZutaten.
void of_frmZutaten::clearZutatFields() {
    txtZutName->clear();
    for (QLineEdit* f : txtZutPreis)
        f->clear();
    cmdZutatenDelete->setEnabled(false);
    // Must come after the fields are cleared: emptying a filled name fires textChanged, which
    // enables this key.
    cmdZutatenSave->setEnabled(false);
    cmdZutatenNew->setEnabled(true);
    // From here a save is passed ID 0 and not that of the ingredient shown before.
    m_id = 0;
}

void of_frmZutaten::setZutatView(qint64 id) {
    // Reads the ingredient from the database, not from the list's cells. When nothing comes back
    // the fields stay as the caller left them, and m_id is not touched here in either case.
    const std::optional<Ingredient> z = readIngredient(objConn(), id);
    if (!z) return;
    txtZutName->setText(z->name);
    for (int i = 0; i < 4; ++i)
        txtZutPreis[size_t(i)]->setText(ingredientPriceText(z->prices[size_t(i)]));
}

void of_frmZutaten::lvZutaten_ItemClick(QTreeWidgetItem* item) {
    if (!item) return;
    const QString key = item->text(0).trimmed();
    // The placeholder row is treated like a new entry: the fields are emptied, m_id is 0 and
    // saving is allowed.
    if (key.isEmpty() || key == QLatin1String("Keine")) {
        txtZutName->clear();
        for (QLineEdit* f : txtZutPreis)
            f->clear();
        m_id = 0;
        cmdZutatenSave->setEnabled(true);
        return;
    }
    m_id = key.toLongLong();
    // Emptied before the read, so that a failed read cannot leave the former ingredient's name and
    // prices beside the new ID.
    txtZutName->clear();
    for (QLineEdit* f : txtZutPreis)
        f->clear();
    setZutatView(m_id);
    cmdZutatenDelete->setEnabled(true);
}

void of_frmZutaten::cmdZutatenSave_Click() {
    // The ingredient is printed on the kitchen ticket.
    if (refusedOutsideWindows1252({{QStringLiteral("Zutat"), txtZutName->text()}}, this)) return;
    // The prices are handed over as typed; this page neither converts nor checks them.
    std::array<QString, 4> prices;
    for (int i = 0; i < 4; ++i)
        prices[size_t(i)] = txtZutPreis[size_t(i)]->text();
    const IngredientSaveResult r = saveIngredient(objConn(), m_id, m_mode, txtZutName->text(), prices);
    // A mark other than 0 means the name was refused. Returning here skips populateZutaten, which
    // would wipe what was typed, so the user can correct the name and save again.
    if (r.nameMark != 0) {
        markName(r.nameMark);
        return;
    }
    // A save that failed without a mark is reported as a database failure. The list is still read
    // again afterwards, which also empties the fields.
    if (!r.saved)
        sayFailed(this, QStringLiteral("Die Zutat wurde nicht gespeichert."), r.databaseError,
                  masterdatapage::text(QStringLiteral("0467"), "Zutaten"));
    populateZutaten();
}

void of_frmZutaten::cmdZutatenDelete_Click() {
    // Used for the question and for the failure message, so both carry the same title.
    const QString title = masterdatapage::text(QStringLiteral("0466"), "Zutat löschen");
    if (!masterdatapage::confirmDelete(
            this, masterdatapage::text(QStringLiteral("0465"), "Wollen Sie diese Zutat wirklich löschen?"), title))
        return;
    QString error;
    if (!deleteIngredient(objConn(), m_id, txtZutName->text(), &error))
        sayFailed(this, QStringLiteral("Die Zutat wurde nicht gelöscht."), error, title);
    // Runs after a failed delete as well: the list shows what the database now holds, and m_id no
    // longer names the ingredient.
    populateZutaten();
}

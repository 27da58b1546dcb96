/*
 * Builds and runs the page that edits category slots and their articles. Three pieces of state tie
 * the handlers together: the hidden field txtHiddenKatID holds the working category, strOID the
 * selected article and lngArtIndex its row counted from 1. A click in the tree sets the category
 * and refills the article list; a click in a list runs articleSelected, which sets strOID and
 * loads the editor. Save, copy, move and delete work on that state through the database helpers
 * and then re-read the list on view. A search swaps LvArtikel for LvArtikelSuche and empties the
 * working category until a result is clicked.
 */
#include "backoffice/of_frmMain.h"

#include "backoffice/articlecopy.h"
#include "backoffice/articlelist.h"
#include "backoffice/categoryslots.h"
#include "backoffice/officehost.h"
#include "core/childevents.h"
#include "core/convert.h"
#include "core/database.h"
#include "core/filehelpers.h"
#include "core/journal.h"
#include "core/language.h"
#include "core/listsort.h"
#include "core/lookups_master.h"
#include "core/msgbox.h"
#include "core/programfolder.h"
#include "core/programstate.h"
#include "core/sqldialect.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QStyle>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace articles;

namespace {

// Sizes below are given in twips and divided by this, which is 1440 twips per inch at 96 dots per
// inch. The bar's 600 become 40 pixels and the tree's 2700 become 180. The division is on
// integers, so a 2900 column gets 193 pixels.
constexpr int kTwipsPerPixel = 15;

// The base name serves twice: as the file name under images/ and as the key into the symbol table.
// A new button with neither a picture nor a table entry shows its tooltip as text and takes
// correspondingly more room in the bar.
QToolButton* imageButton(QWidget* parent, const char* name, const QString& base, const QString& tip) {
    auto* b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setToolTip(tip);
    const QString picture = appPath(QStringLiteral("images/") + base + QStringLiteral(".gif"));
    // Without the picture a built-in symbol keeps the bar narrow enough for
    // an 800-pixel screen; the tooltip still names the button.
    static const QHash<QString, QStyle::StandardPixmap> symbols{
        {QStringLiteral("sort_unten"), QStyle::SP_ArrowDown},
        {QStringLiteral("sort_oben"), QStyle::SP_ArrowUp},
        {QStringLiteral("save"), QStyle::SP_DialogSaveButton},
        {QStringLiteral("farbe"), QStyle::SP_DesktopIcon},
        {QStringLiteral("ean"), QStyle::SP_BrowserReload}};
    if (QFile::exists(picture))
        b->setIcon(QIcon(picture));
    else if (symbols.contains(base))
        b->setIcon(b->style()->standardIcon(symbols.value(base)));
    else
        b->setText(tip);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

QPushButton* touchButton(QWidget* parent, const char* name, const QString& caption) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    return b;
}

// A maxLength of 0 means no limit of our own, so the field keeps Qt's default length.
QLineEdit* field(QWidget* parent, const char* name, int maxLength = 0) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    if (maxLength > 0) e->setMaxLength(maxLength);
    return e;
}

// Stops at the shorter of the two lists, so cells without an alignment entry keep the default one.
// The order of the cells is the column order that other methods read back by number.
QTreeWidgetItem* rowItem(const QStringList& cells, const QList<Qt::Alignment>& align) {
    auto* item = new QTreeWidgetItem(cells);
    for (int i = 0; i < cells.size() && i < align.size(); ++i)
        item->setTextAlignment(i, align.at(i) | Qt::AlignVCenter);
    return item;
}

// Mouse presses on a list set blnClickSelect before the selection is handled;
// a key press clears it and its release loads the selected article.
class ListInputFilter : public QObject {
public:
    // The parent must be the list itself, even when the filter is installed on its viewport:
    // eventFilter asks the parent whether the list is closing, and the parent's destruction also
    // frees the filter.
    ListInputFilter(QObject* parent, std::function<void()> press, std::function<void()> keyDown,
                    std::function<void()> keyUp)
        : QObject(parent), m_press(std::move(press)), m_keyDown(std::move(keyDown)),
          m_keyUp(std::move(keyUp)) {}

protected:
    // The callbacks change members of the page, so they are skipped once the list is being closed.
    // Events are observed and passed on, never swallowed, so the list still does its own selecting
    // and scrolling.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (auto* list = qobject_cast<QWidget*>(parent()); list && isClosing(list))
            return QObject::eventFilter(watched, event);
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            m_press();
            break;
        case QEvent::KeyPress:
            m_keyDown();
            break;
        case QEvent::KeyRelease:
            // A held arrow key sends a release with each repeat. Skipping those means that running
            // through twenty rows loads one article, when the key is really let go, and not
            // twenty.
            if (!static_cast<QKeyEvent*>(event)->isAutoRepeat()) m_keyUp();
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_press, m_keyDown, m_keyUp;
};

// Hourglass and the main window disabled while rows are written; both
// return however the work ends.
class BusyWindow {
public:
    // Callers put the object in a block of its own that ends before a message box is shown.
    // Otherwise the box would appear under the hourglass while the window it belongs to is still
    // disabled.
    explicit BusyWindow(QWidget* window) : m_window(window) {
        m_window->setEnabled(false);
        QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~BusyWindow() {
        QApplication::restoreOverrideCursor();
        m_window->setEnabled(true);
    }
    BusyWindow(const BusyWindow&) = delete;
    BusyWindow& operator=(const BusyWindow&) = delete;

private:
    QWidget* m_window;
};

// A list's price cell as the journal words it ("#,##0.00;").
QString journalPrice(const QString& cell) {
    // A cell that cannot be read as a price is journalled as 0 in the usual format, so a journal
    // line has a price in any case.
    return showPrice(readPriceField(cell).value_or(0));
}

} // namespace

// The order matters: translateForm needs the controls to exist, and the button widths are measured
// on the translated captions. loadPage comes last because it fills those controls from the
// database. Closing the widget deletes it, so a pointer kept elsewhere must not outlive the close.
of_frmMain::of_frmMain(OfficeHost* host, QWidget* parent) : QWidget(parent), m_host(host) {
    setObjectName(QStringLiteral("of_frmMain"));
    setAttribute(Qt::WA_DeleteOnClose);
    m_chooseColour = [](QWidget* owner) { return chooseColorDlg(owner); };
    buildControls();
    translateForm(this);
    // The bar's buttons as wide as their (translated) captions, so the search
    // and slot name fields keep room on an 800-pixel screen.
    for (QPushButton* b : {imgDeleteGW, imgDeleteAlleArtikel, imgDeleteArtikel, imgNeuartikel, imgTextsuche,
                           imgPLUsuche})
        b->setFixedWidth(b->fontMetrics().horizontalAdvance(b->text()) + 18);
    loadPage();
}

void of_frmMain::buildControls() {
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);

    pbLeiste1 = new QWidget(this);
    pbLeiste1->setObjectName(QStringLiteral("pbLeiste1"));
    pbLeiste1->setFixedHeight(600 / kTwipsPerPixel);
    auto* bar = new QHBoxLayout(pbLeiste1);
    bar->setContentsMargins(4, 2, 4, 2);
    imgDeleteGW = touchButton(pbLeiste1, "imgDeleteGW", QStringLiteral("Waren gruppe"));
    imgDeleteAlleArtikel = touchButton(pbLeiste1, "imgDeleteAlleArtikel", QStringLiteral(" alle Artikel"));
    imgDeleteArtikel = touchButton(pbLeiste1, "imgDeleteArtikel", QStringLiteral("Artikel"));
    imgNeuartikel = touchButton(pbLeiste1, "imgNeuartikel", QStringLiteral("Artikel"));
    imgTextsuche = touchButton(pbLeiste1, "imgTextsuche", QStringLiteral("Text"));
    imgPLUsuche = touchButton(pbLeiste1, "imgPLUsuche", QStringLiteral("PLU"));
    txtEANSearch = field(pbLeiste1, "txtEANSearch");
    txtWGName = field(pbLeiste1, "txtWGName");
    imgSortUnten = imageButton(pbLeiste1, "imgSortUnten", QStringLiteral("sort_unten"),
                               QStringLiteral("verschieben nach unten"));
    imgSortOben = imageButton(pbLeiste1, "imgSortOben", QStringLiteral("sort_oben"),
                              QStringLiteral("verschieben nach oben"));
    imgSaveGW =
        imageButton(pbLeiste1, "imgSaveGW", QStringLiteral("save"), QStringLiteral("Warengruppe speichern"));
    imgFarbe = imageButton(pbLeiste1, "imgFarbe", QStringLiteral("farbe"),
                           QStringLiteral("Hintergrundfarbe auswählen"));
    lblFarbe = new QLabel(pbLeiste1);
    lblFarbe->setObjectName(QStringLiteral("lblFarbe"));
    lblFarbe->setFixedWidth(30);
    lblFarbe->setAutoFillBackground(true);
    // The two text fields get stretch 1 and share the spare width; the buttons and the colour
    // patch get 0 and stay at their own size.
    for (QWidget* w :
         std::initializer_list<QWidget*>{imgDeleteGW, imgDeleteAlleArtikel, imgDeleteArtikel, imgNeuartikel, imgTextsuche, imgPLUsuche, txtEANSearch,
                                         txtWGName, imgSortUnten, imgSortOben, imgSaveGW, imgFarbe, lblFarbe})
        bar->addWidget(w, w == txtEANSearch || w == txtWGName ? 1 : 0);
    root->addWidget(pbLeiste1);

    auto* body = new QHBoxLayout();
    auto* left = new QVBoxLayout();
    auto* modes = new QHBoxLayout();
    cmbCatMode1 = touchButton(this, "cmbCatMode1", QStringLiteral("Speisen"));
    cmbCatMode2 = touchButton(this, "cmbCatMode2", QStringLiteral("Theke"));
    cmbCatMode1->setCheckable(true);
    cmbCatMode2->setCheckable(true);
    // Set before toggled is connected further down. With the connection in place this would run
    // modePressed at once, which fills lists that have not been created yet.
    cmbCatMode1->setChecked(true);
    modes->addWidget(cmbCatMode1);
    modes->addWidget(cmbCatMode2);
    left->addLayout(modes);
    TvwBestell = new QTreeWidget(this);
    TvwBestell->setObjectName(QStringLiteral("TvwBestell"));
    TvwBestell->setHeaderHidden(true);
    TvwBestell->setRootIsDecorated(false);
    TvwBestell->setFixedWidth(2700 / kTwipsPerPixel);
    left->addWidget(TvwBestell);
    body->addLayout(left);

    auto* right = new QVBoxLayout();
    frameArtikel = new QGroupBox(this);
    frameArtikel->setObjectName(QStringLiteral("frameArtikel"));
    auto* grid = new QGridLayout(frameArtikel);
    txtArtName = field(frameArtikel, "txtArtName", 50);
    txtPLU = field(frameArtikel, "txtPLU");
    imgEANgenerieren = imageButton(frameArtikel, "imgEANgenerieren", QStringLiteral("ean"),
                                   QStringLiteral("PLU-Nummer generieren"));
    txtPrice = field(frameArtikel, "txtPrice");
    txtPreisHH = field(frameArtikel, "txtPreisHH", 19);
    // The Tag value "1" marks a field that clearFields empties. A field without it keeps its text
    // there and has to be cleared by name, as newArtikel does.
    txtPreisHH->setProperty("Tag", QStringLiteral("1"));
    cmbTax = new QComboBox(frameArtikel);
    cmbTax->setObjectName(QStringLiteral("cmbTax"));
    cmbTax2 = new QComboBox(frameArtikel);
    cmbTax2->setObjectName(QStringLiteral("cmbTax2"));
    txtBestand = field(frameArtikel, "txtBestand");
    chbBeilage = new QCheckBox(QStringLiteral(" Beilage"), frameArtikel);
    chbBeilage->setObjectName(QStringLiteral("chbBeilage"));
    cmdProdColor = touchButton(frameArtikel, "cmdProdColor", QStringLiteral("Farbe"));
    // The label goes into the given column and the control into the next one. Columns 0 and 3
    // therefore fill 0/1 and 3/4, which leaves column 2 free for the PLU generator button.
    auto addRow = [&](int row, int col, const QString& label, QWidget* w) {
        grid->addWidget(new QLabel(label, frameArtikel), row, col);
        grid->addWidget(w, row, col + 1);
    };
    addRow(0, 0, QStringLiteral("Artikel:"), txtArtName);
    addRow(1, 0, QStringLiteral("PLU:"), txtPLU);
    grid->addWidget(imgEANgenerieren, 1, 2);
    addRow(2, 0, QStringLiteral("Preis:"), txtPrice);
    addRow(3, 0, QStringLiteral("Happy-Hour:"), txtPreisHH);
    addRow(0, 3, QStringLiteral("MwSt. im Haus:"), cmbTax);
    addRow(1, 3, QStringLiteral("MwSt. außer Haus:"), cmbTax2);
    addRow(2, 3, QStringLiteral("Bestand:"), txtBestand);
    grid->addWidget(chbBeilage, 3, 4);
    grid->addWidget(cmdProdColor, 3, 3);
    right->addWidget(frameArtikel);

    Frame1 = new QWidget(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    // Two rows, so the frame fits beside the tree on an 800-pixel screen.
    auto* frame1 = new QVBoxLayout(Frame1);
    frame1->setContentsMargins(0, 0, 0, 0);
    auto* targetRow = new QHBoxLayout();
    auto* saveRow = new QHBoxLayout();
    ComboWG = new QComboBox(Frame1);
    ComboWG->setObjectName(QStringLiteral("ComboWG"));
    ComboWG->setMinimumContentsLength(14);
    cmdInsertNewArtikelCat =
        touchButton(Frame1, "cmdInsertNewArtikelCat", QStringLiteral("kopieren in Warengruppe"));
    imgVerschWG = touchButton(Frame1, "imgVerschWG", QStringLiteral("verschieben in Warengrupppe"));
    cmdInsertNewArtikel = touchButton(Frame1, "cmdInsertNewArtikel", QStringLiteral("Kopie  speichern"));
    cmdSave = touchButton(Frame1, "cmdSave", QStringLiteral("speichern"));
    targetRow->addWidget(ComboWG);
    targetRow->addWidget(cmdInsertNewArtikelCat);
    targetRow->addWidget(imgVerschWG);
    targetRow->addStretch();
    saveRow->addStretch();
    saveRow->addWidget(cmdInsertNewArtikel);
    saveRow->addWidget(cmdSave);
    // The frame keeps its height while the copy controls are hidden, so the
    // list does not jump under the pointer when an article is clicked.
    for (QWidget* w : std::initializer_list<QWidget*>{ComboWG, cmdInsertNewArtikelCat, imgVerschWG,
                                                      cmdInsertNewArtikel}) {
        QSizePolicy policy = w->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        w->setSizePolicy(policy);
    }
    frame1->addLayout(targetRow);
    frame1->addLayout(saveRow);
    right->addWidget(Frame1);

    LvArtikel = new QTreeWidget(this);
    LvArtikel->setObjectName(QStringLiteral("LvArtikel"));
    LvArtikelSuche = new QTreeWidget(this);
    LvArtikelSuche->setObjectName(QStringLiteral("LvArtikelSuche"));
    for (QTreeWidget* lv : {LvArtikel, LvArtikelSuche}) {
        lv->setRootIsDecorated(false);
        lv->setAllColumnsShowFocus(true);
        lv->setSortingEnabled(false);
        right->addWidget(lv);
    }
    LvArtikelSuche->hide();
    body->addLayout(right, 1);
    root->addLayout(body, 1);

    // Never shown: the field is the store behind workingCategory and setWorkingCategory. It can
    // differ from strKatID, which follows the tree and the mode buttons, because a clicked search
    // result changes this field alone.
    txtHiddenKatID = field(this, "txtHiddenKatID");
    txtHiddenKatID->hide();

    enableDragReorder(LvArtikel, [this] { articlesReordered(); });
    // Several rows are copied, moved or deleted at once.
    LvArtikel->setSelectionMode(QAbstractItemView::ExtendedSelection);
    LvArtikelSuche->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // The source node is handed over as a function and not as a pointer, because the working
    // category changes and populateKategorieTree deletes and rebuilds the nodes.
    acceptRowDrops(
        TvwBestell, LvArtikel, [this] { return workingNode(); },
        [this](QTreeWidgetItem* node) { TvwBestell_Drop(node); });
    m_articleSorter = new ListColumnSorter(LvArtikel, articleListCompareTypes());
    m_searchSorter = new ListColumnSorter(LvArtikelSuche, searchListCompareTypes());

    connect(cmdSave, &QPushButton::clicked, this, &of_frmMain::cmdSave_Click);
    connect(imgSaveGW, &QToolButton::clicked, this, &of_frmMain::imgSaveGW_Click);
    connect(imgDeleteGW, &QPushButton::clicked, this, &of_frmMain::imgDeleteGW_Click);
    connect(imgDeleteAlleArtikel, &QPushButton::clicked, this, &of_frmMain::imgDeleteAlleArtikel_Click);
    connect(imgDeleteArtikel, &QPushButton::clicked, this, &of_frmMain::imgDeleteArtikel_Click);
    connect(cmdInsertNewArtikel, &QPushButton::clicked, this, &of_frmMain::cmdInsertNewArtikel_Click);
    connect(cmdInsertNewArtikelCat, &QPushButton::clicked, this,
            &of_frmMain::cmdInsertNewArtikelCat_Click);
    connect(imgVerschWG, &QPushButton::clicked, this, &of_frmMain::imgVerschWG_Click);
    // Takes back the mark that copyOrMoveToTarget puts on the box when no target was chosen.
    connect(ComboWG, &QComboBox::activated, this, [this] { setFieldColour(ComboWG, 0xFFFFFF); });
    connect(imgFarbe, &QToolButton::clicked, this, &of_frmMain::imgFarbe_Click);
    connect(cmdProdColor, &QPushButton::clicked, this, &of_frmMain::cmdProdColor_Click);
    connect(imgEANgenerieren, &QToolButton::clicked, this, &of_frmMain::imgEANgenerieren_Click);
    connect(imgNeuartikel, &QPushButton::clicked, this, &of_frmMain::imgNeuartikel_Click);
    connect(imgPLUsuche, &QPushButton::clicked, this, &of_frmMain::imgPLUsuche_Click);
    connect(imgTextsuche, &QPushButton::clicked, this, &of_frmMain::imgTextsuche_Click);
    connect(imgSortOben, &QToolButton::clicked, this, &of_frmMain::imgSortOben_Click);
    connect(imgSortUnten, &QToolButton::clicked, this, &of_frmMain::imgSortUnten_Click);
    connect(cmbCatMode1, &QPushButton::toggled, this, [this](bool on) { modePressed(1, on); });
    connect(cmbCatMode2, &QPushButton::toggled, this, [this](bool on) { modePressed(2, on); });
    // Tied to the click and not to the selection, so rebuilding the tree in code does not reload
    // the page.
    connect(TvwBestell, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* item) { TvwBestell_NodeClick(item); });
    connect(txtArtName, &QLineEdit::textEdited, this, [this] { setFieldColour(txtArtName, 0xFFFFFF); });
    for (QTreeWidget* lv : {LvArtikel, LvArtikelSuche}) {
        // One click can arrive twice. The press sets blnClickSelect, the changed selection runs
        // articleSelected, which loads the article and clears the flag, and itemClicked then finds
        // it false and does nothing. On a row that was selected already no selection change comes,
        // the flag is still true and itemClicked does the loading.
        connect(lv, &QTreeWidget::itemSelectionChanged, this, [this, lv] { articleSelected(lv); });
        // A click on the row that is already selected loads it too (after a
        // copy or move the editor may hold another article).
        connect(lv, &QTreeWidget::itemClicked, this, [this, lv] {
            if (blnClickSelect) articleSelected(lv);
        });
        // Two filters are needed because mouse presses arrive at the viewport while key events
        // arrive at the list widget. With the keyboard the flag is cleared first, so moving the
        // selection sets strOID without loading; the key release then loads the article that
        // strOID names.
        lv->viewport()->installEventFilter(new ListInputFilter(
            lv, [this] { blnClickSelect = true; }, [] {}, [] {}));
        lv->installEventFilter(new ListInputFilter(
            lv, [this] { blnClickSelect = true; }, [this] { blnClickSelect = false; },
            [this] {
                if (!strOID.isEmpty()) setArtikelView(strOID);
            }));
    }
}

// Requires the controls from buildControls, and connects first because everything after it reads
// through objConn. The working category is set before the tree, the slot view and the article list
// are filled from the same id.
void of_frmMain::loadPage() {
    connectDatabase();
    setFieldColour(lblFarbe, varBtnBackColor);
    setFieldColour(txtWGName, varBtnBackColor);
    m_slotColour = varBtnBackColor;
    pumpMessages();
    setTax(cmbTax, {});
    setTax(cmbTax2, {});
    intKatMode = 1;
    // A first slot below 1 is raised to 1, so the page starts with a positive category id and the
    // tree fill gets an id it can highlight.
    strKatID = QString::number(qMax(1, categories::firstSlotOfMode(objConn(), 1)));
    setWorkingCategory(strKatID);
    populateKategorieTree(strKatID.toInt());
    setKategorieView(strKatID.toInt());
    fillTargetList();
    showStatus(1, QStringLiteral(" ") + getLangText(QStringLiteral("0255")) + QStringLiteral(" ") +
                      QString::number(categories::CountAllArtikel(objConn())) + QStringLiteral(" ") +
                      getLangText(QStringLiteral("0256")));
    // The list is filled before newArtikel, because that method counts its rows to decide whether
    // the editor may be prepared.
    populateArtikel(strKatID.toInt());
    newArtikel();
    blnClickSelect = true;
    intSearchMode = 0;
    // Nothing is selected yet that the delete button could act on.
    imgDeleteArtikel->setEnabled(false);
}

QString of_frmMain::workingCategory() const {
    return txtHiddenKatID->text();
}

// Gives 0 when no slot may be touched. An empty hidden field gives 0 as well, since toInt fails to
// 0. The two delete handlers stop at that value and ask for a category.
int of_frmMain::slotCategory() const {
    // While search results are shown the name field still shows the tree's
    // slot, but a clicked result makes its own category the working one: a
    // slot save or delete then would hit a category the page does not show.
    return intSearchMode == SearchNone ? workingCategory().toInt() : 0;
}

void of_frmMain::setWorkingCategory(const QString& id) {
    txtHiddenKatID->setText(id);
}

// Used both to mark a field and to unmark it with white, 0xFFFFFF. Base covers the text fields and
// Window the label lblFarbe, so one call works for the different kinds of control.
void of_frmMain::setFieldColour(QWidget* w, qint64 colour) {
    QPalette p = w->palette();
    const QColor c = colorFromRgbNumber(colour);
    p.setColor(QPalette::Base, c);
    p.setColor(QPalette::Window, c);
    p.setColor(QPalette::Button, c); // a drop-down list draws its face with it
    w->setPalette(p);
    w->setAutoFillBackground(true);
}

// Also stores the colour in m_articleColour, the value cmdSave_Click writes with the article.
// Painting the button in another way would show one colour and save another. The style sheet is
// used because native styles often ignore the palette for a button's face.
void of_frmMain::setButtonColour(QPushButton* b, qint64 colour) {
    m_articleColour = colour;
    b->setStyleSheet(QStringLiteral("background-color: %1;").arg(colorFromRgbNumber(colour).name()));
}

// The host may be null. The signal goes out in either case, so a listener gets the text without a
// back-office window.
void of_frmMain::showStatus(int panel, const QString& text) {
    if (m_host) m_host->setStatusPanel(panel, text);
    emit statusText(panel, text);
}

// A negative value means that no colour was chosen, and both callers then leave the present colour
// alone. An unset m_chooseColour counts as no choice too.
qint64 of_frmMain::chooseColour() {
    return m_chooseColour ? m_chooseColour(this) : -1;
}

// --- Category slots -----------------------------------------------------------------------

void of_frmMain::populateKategorieTree(int highlightID) {
    TvwBestell->clear();
    for (const categories::CategorySlot& slot : categories::readCategorySlots(objConn(), intKatMode)) {
        auto* node = new QTreeWidgetItem(QStringList{categories::slotTreeText(slot.name)});
        // The id is stored behind a two-letter prefix, for example "LI7". Readers cut it off with
        // mid(2), and workingNode builds the same key to find a row, so the prefix has to stay the
        // same length and text in all these places.
        node->setData(0, Qt::UserRole, QStringLiteral("LI") + QString::number(slot.id));
        TvwBestell->addTopLevelItem(node);
        // With 0 no row is coloured, so the refills after a save, a delete or a mode change show
        // the tree without a highlight.
        if (highlightID > 0) {
            const bool on = slot.id == highlightID;
            node->setBackground(0, on ? palette().color(QPalette::Highlight) : QColor(Qt::white));
            node->setForeground(0, on ? QColor(Qt::white) : QColor(Qt::black));
        }
    }
}

void of_frmMain::setKategorieView(int id) {
    // The defaults come first and are replaced where the slot has something to offer. An empty
    // name leaves the field blank and a colour that is not a number leaves the button colour.
    // m_slotColour is also what imgSaveGW_Click writes, so the patch shows the colour a save would
    // store.
    m_slotColour = varBtnBackColor;
    txtWGName->clear();
    const categories::CategorySlot slot = categories::readCategorySlot(objConn(), id);
    if (!slot.name.isEmpty()) txtWGName->setText(slot.name);
    if (const std::optional<double> c = parseNumber(slot.colour)) m_slotColour = qint64(*c);
    setFieldColour(lblFarbe, m_slotColour);
    setFieldColour(txtWGName, m_slotColour);
}

// Called for both directions of the toggle, but a button going up does nothing. A press raises the
// other button, shows that mode's first slot and leaves any search.
void of_frmMain::modePressed(int mode, bool pressed) {
    if (!pressed) return;
    QPushButton* other = mode == 1 ? cmbCatMode2 : cmbCatMode1;
    {
        const QSignalBlocker block(other);
        other->setChecked(false);
    }
    intKatMode = mode;
    populateKategorieTree(0);
    const int first = categories::firstSlotOfMode(objConn(), mode);
    strKatID = QString::number(first);
    setWorkingCategory(strKatID);
    setKategorieView(first);
    txtPLU->setText(getFreePLU(objConn(), first));
    // Cleared before the refill, as populateArtikel would otherwise select a row of the new
    // category at the position the old article had.
    strOID.clear();
    lngArtIndex = 0;
    populateArtikel(first);
    LvArtikel->show();
    LvArtikelSuche->hide();
    intSearchMode = 0;
    imgDeleteGW->setEnabled(true);
    imgDeleteAlleArtikel->setEnabled(true);
    imgDeleteArtikel->setEnabled(false);
}

// Leaves a search and makes the clicked slot both strKatID and the working category. strOID is
// emptied before populateArtikel so that no row is reselected, and newArtikel follows the fill
// because it counts the rows and takes its PLU for strKatID.
void of_frmMain::TvwBestell_NodeClick(QTreeWidgetItem* item) {
    if (!item) return;
    intSearchMode = 0;
    strKatID = item->data(0, Qt::UserRole).toString().mid(2);
    for (int i = 0; i < TvwBestell->topLevelItemCount(); ++i) {
        QTreeWidgetItem* node = TvwBestell->topLevelItem(i);
        const bool on = node == item;
        node->setBackground(0, on ? palette().color(QPalette::Highlight) : QColor(Qt::white));
        node->setForeground(0, on ? QColor(Qt::white) : QColor(Qt::black));
    }
    QWidget* host = window();
    host->setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    strOID.clear();
    strSearchText.clear();
    clearFields();
    setKategorieView(strKatID.toInt());
    setWorkingCategory(strKatID);
    populateArtikel(strKatID.toInt());
    newArtikel();
    LvArtikel->show();
    LvArtikelSuche->hide();
    pumpMessages();
    QApplication::restoreOverrideCursor();
    host->setEnabled(true);
}

void of_frmMain::imgSaveGW_Click() {
    const QString name = txtWGName->text();
    if (name.trimmed().isEmpty()) {
        setFieldColour(txtWGName, kMarkMissing);
        return;
    }
    // The slot comes from slotCategory, so a save during a search is passed on as category 0. The
    // result is checked from the user's side first: a refusal, then a missing slot, and what is
    // left unsaved is reported as a database error.
    const categories::SlotSaveResult r =
        categories::saveCategorySlot(objConn(), slotCategory(), name, m_slotColour);
    if (!r.refusal.isEmpty()) {
        systemMessage(r.refusal, QString(), 0, this);
        return;
    }
    if (r.noSlot) {
        systemMessage(QStringLiteral("Wählen Sie eine Warengruppe!"), QString(), 0, this);
        return;
    }
    if (!r.saved) {
        systemMessage(r.databaseError, QString(), 3, this);
        return;
    }
    pumpMessages();
    // The name appears in the tree and in the target box, so both are read again after a rename.
    populateKategorieTree(0);
    fillTargetList();
}

void of_frmMain::imgFarbe_Click() {
    const qint64 c = chooseColour();
    if (c < 0) return;
    m_slotColour = c;
    setFieldColour(lblFarbe, c);
    setFieldColour(txtWGName, c);
}

void of_frmMain::imgDeleteGW_Click() {
    const int id = slotCategory();
    if (id <= 0) {
        systemMessage(QStringLiteral("Wählen Sie eine Warengruppe!"), QString(), 0, this);
        return;
    }
    if (confirmDelete(getLangText(QStringLiteral("0264")) + QStringLiteral("\n") +
                          getLangText(QStringLiteral("0265")),
                      QStringLiteral("0266"))) {
        QString error;
        if (!categories::clearCategorySlot(objConn(), id, txtWGName->text(), &error))
            systemMessage(error, QString(), 3, this);
    }
    // Runs after a refusal or an error as well, so tree, target box and article list show what the
    // database now holds and not what was intended. The id was taken at the start, so the list
    // stays on the same category.
    populateKategorieTree(0);
    // A blanked slot is no target any more.
    fillTargetList();
    populateArtikel(id);
}

// --- Article editor --------------------------------------------------------------------------

void of_frmMain::setTax(QComboBox* combo, const QString& rate) {
    combo->clear();
    const QList<TaxRate> rates = readTaxRates(objConn());
    for (const TaxRate& r : rates) {
        // An entry carries two values: the id as its normal data and the rate itself one role
        // higher. cmdSave_Click reads the id from cmbTax and the rate from both boxes, so both
        // roles must be filled.
        combo->addItem(taxText(r.tax), r.id);
        combo->setItemData(combo->count() - 1, r.tax, Qt::UserRole + 1);
    }
    combo->setCurrentIndex(taxIndexFor(rates, rate));
    pumpMessages();
}

void of_frmMain::clearFields() {
    for (QLineEdit* e : findChildren<QLineEdit*>())
        if (e->property("Tag").toString() == QLatin1String("1")) e->clear();
}

// Prepares the editor for an article that does not exist yet; the empty strOID is what makes
// cmdSave_Click treat the next save as new. With more than kMaxArticlesForNew rows it returns
// before touching anything, while exactly that number still passes. The copy controls are hidden
// because there is no stored article to copy.
void of_frmMain::newArtikel() {
    if (LvArtikel->topLevelItemCount() > kMaxArticlesForNew) return;
    txtArtName->setFocus();
    setTax(cmbTax, {});
    setTax(cmbTax2, {});
    lngArtIndex = 0;
    strOID.clear();
    txtArtName->clear();
    txtPrice->clear();
    txtPreisHH->clear();
    txtPLU->setText(getFreePLU(objConn(), strKatID.toInt()));
    txtBestand->setText(QStringLiteral("1"));
    setFieldColour(txtPLU, 0xFFFFFF);
    setButtonColour(cmdProdColor, varBtnBackColor);
    showCopyControls(false);
}

void of_frmMain::imgEANgenerieren_Click() {
    setFieldColour(txtPLU, 0xFFFFFF);
    txtPLU->setText(getFreePLU(objConn(), workingCategory().toInt()));
}

void of_frmMain::cmdProdColor_Click() {
    const qint64 c = chooseColour();
    if (c >= 0) setButtonColour(cmdProdColor, c);
}

// Fills the editor from two reads, the fields and the tax rates, and leaves strOID to the caller.
// The happy-hour price and the side-dish box are reset before the load, so they are blank even
// when the article is not found; the other fields then keep their text. Missing rates are passed
// to setTax as an empty string.
void of_frmMain::setArtikelView(const QString& oID) {
    txtPreisHH->clear();
    chbBeilage->setChecked(false);
    const std::optional<ArticleFields> f = loadArticle(objConn(), oID);
    if (!f) return;
    txtPreisHH->setText(f->priceHH);
    txtArtName->setText(f->name);
    txtPLU->setText(f->plu);
    txtPrice->setText(f->price);
    if (f->colour >= 0) setButtonColour(cmdProdColor, f->colour);
    chbBeilage->setChecked(f->beilage);
    txtBestand->setText(f->stock);
    const std::optional<StoredRates> rates = loadArticleRates(objConn(), oID);
    setTax(cmbTax, rates ? rates->tax : QString());
    setTax(cmbTax2, rates ? rates->tax2 : QString());
}

// Saves the editor as a new article when strOID is empty and otherwise over the article it names.
// Prices and stock go to saveArticle as typed text, and the result tells which of them could not
// be used. The database is not read again until the save has succeeded, so rejected input stays in
// the fields.
void of_frmMain::cmdSave_Click() {
    ArticleFields f;
    f.name = txtArtName->text();
    f.plu = txtPLU->text();
    f.price = txtPrice->text();
    f.priceHH = txtPreisHH->text();
    f.stock = txtBestand->text();
    f.taxId = cmbTax->currentData().toInt();
    f.tax = cmbTax->currentData(Qt::UserRole + 1).toDouble();
    f.tax2 = cmbTax2->currentData(Qt::UserRole + 1).toDouble();
    f.colour = m_articleColour;
    f.beilage = chbBeilage->isChecked();

    const bool isNew = strOID.isEmpty();
    const SaveResult r = saveArticle(objConn(), f, strOID, workingCategory().toInt());
    if (r.pluUsed) {
        systemMessage(getLangText(QStringLiteral("0248")) + QStringLiteral(" ") + f.plu +
                          QStringLiteral(" ") + getLangText(QStringLiteral("0249")),
                      QString(), 0, this);
        setFieldColour(txtPLU, kMarkMissing);
        return;
    }
    if (!r.refusal.isEmpty()) {
        systemMessage(r.refusal, QString(), 0, this);
        return;
    }
    // These checks do not exclude each other: a blank name together with a bad price marks both
    // fields in one go. blockedByInput then ends the save, before a missing success could be
    // reported as a database error.
    if (r.nameMissing) setFieldColour(txtArtName, kMarkMissing);
    if (r.pluMissing) setFieldColour(txtPLU, kMarkMissing);
    if (r.badPrice) setFieldColour(txtPrice, kMarkBadNumber);
    if (r.badPriceHH) setFieldColour(txtPreisHH, kMarkBadNumber);
    if (!r.badStock.isEmpty()) {
        setFieldColour(txtBestand, kMarkBadNumber);
        systemMessage(QStringLiteral("Bestand: %1\r\nDer Artikel wurde nicht gespeichert.").arg(r.badStock),
                      QString(), 0, this);
    }
    if (r.noCategory) systemMessage(QStringLiteral("Wählen Sie eine Warengruppe!"), QString(), 0, this);
    if (r.blockedByInput()) return;
    if (!r.saved) {
        systemMessage(r.databaseError, QString(), 3, this);
        return;
    }
    setFieldColour(txtPrice, 0xFFFFFF);
    setFieldColour(txtPreisHH, 0xFFFFFF);
    setFieldColour(txtBestand, 0xFFFFFF);
    // After a change the list on view is refilled in place, so search results stay on view. After
    // a new article the page goes back to the category list instead.
    if (!isNew) {
        refillShownList();
        return;
    }
    LvArtikel->clear();
    lngArtIndex = 0;
    populateArtikel(workingCategory().toInt());
    LvArtikel->show();
    LvArtikelSuche->hide();
    intSearchMode = 0;
    // The editor is emptied for the next article, but stock and the two tax boxes keep their
    // values, which helps when similar articles are entered in a row.
    txtArtName->clear();
    txtPLU->clear();
    txtPrice->clear();
    txtPreisHH->clear();
    chbBeilage->setChecked(false);
    setButtonColour(cmdProdColor, varBtnBackColor);
}

// --- Lists -------------------------------------------------------------------------------------

void of_frmMain::fillArticleRows(QTreeWidget* list, bool search, const QList<ArticleListRow>& rows) {
    // Emptying the list changes the selection, and without the blocker articleSelected would run
    // and clear strOID and lngArtIndex. populateArtikel needs both right afterwards to select the
    // row again.
    const QSignalBlocker block(list);
    list->clear();
    const auto L = Qt::AlignLeft, C = Qt::AlignHCenter, R = Qt::AlignRight;
    // The column order is a contract with other methods. Here PLU, name and price are columns 1, 2
    // and 3; in the search list the category comes first and they are 2, 3 and 4. transferSelected
    // and imgDeleteArtikel_Click read them by number, and each list's sorter has compare types for
    // its own layout.
    if (!search) {
        list->setHeaderLabels({QString(), getLangText("0273"), getLangText("0274"), getLangText("0275"),
                               getLangText("0276"), getLangText("0277"), getLangText("0278"),
                               QStringLiteral("Bestand")});
        const int widths[] = {0, 900, 2900, 1000, 900, 1200, 900, 900};
        for (int i = 0; i < 8; ++i)
            list->setColumnWidth(i, widths[i] / kTwipsPerPixel);
        for (const ArticleListRow& r : rows)
            list->addTopLevelItem(rowItem({r.oID, r.plu, r.name, r.price, r.tax, r.priceHH,
                                           getLangText(r.beilage ? "0279" : "0280"), r.stock},
                                          {L, C, L, R, C, L, C, C}));
    } else {
        list->setHeaderLabels({QString(), getLangText("0283"), getLangText("0284"), getLangText("0285"),
                               getLangText("0286"), getLangText("0287"), getLangText("0288"),
                               getLangText("0289"), QStringLiteral("Bestand")});
        const int widths[] = {0, 1500, 800, 2000, 1000, 1000, 800, 800, 750};
        for (int i = 0; i < 9; ++i)
            list->setColumnWidth(i, widths[i] / kTwipsPerPixel);
        for (const ArticleListRow& r : rows)
            list->addTopLevelItem(rowItem({r.oID, r.category, r.plu, r.name, r.price, r.priceHH, r.tax,
                                           getLangText(r.beilage ? "0279" : "0280"), r.stock},
                                          {L, L, C, L, R, R, C, C, C}));
    }
    // Column 0 holds the oID. It is hidden but still readable, and text(0) is how a row is tied to
    // its article throughout the page.
    list->setColumnHidden(0, true);
}

void of_frmMain::populateArtikel(int catID) {
    const QList<ArticleListRow> rows = readCategoryArticles(objConn(), catID);
    fillArticleRows(LvArtikel, false, rows);
    bool numeric = false;
    strOID.toLongLong(&numeric);
    // The row is found by position and not by oID: lngArtIndex 3 selects the row with index 2, and
    // an index past the end selects nothing. Callers that want no selection clear strOID or
    // lngArtIndex first. The blocker keeps this from counting as a user's selection, which could
    // load the article again over the editor.
    if (numeric && lngArtIndex > 0 && lngArtIndex <= LvArtikel->topLevelItemCount()) {
        const QSignalBlocker block(LvArtikel);
        QTreeWidgetItem* item = LvArtikel->topLevelItem(lngArtIndex - 1);
        LvArtikel->setCurrentItem(item);
        LvArtikel->scrollToItem(item);
    }
    pumpMessages();
    showStatus(2, QStringLiteral(" ") + getLangText(QStringLiteral("0281")) + QStringLiteral(" ") +
                      QString::number(rows.size()) + QStringLiteral(" ") +
                      getLangText(QStringLiteral("0282")));
}

void of_frmMain::searchListView(const QString& text, int mode) {
    const QList<ArticleListRow> rows = searchArticles(objConn(), text, mode);
    fillArticleRows(LvArtikelSuche, true, rows);
    showStatus(2, QStringLiteral(" ") + getLangText(QStringLiteral("0290")) + QStringLiteral(" ") +
                      QString::number(rows.size()) + QStringLiteral(" ") +
                      getLangText(QStringLiteral("0291")));
    pumpMessages();
}

void of_frmMain::startSearch(int mode) {
    if (txtEANSearch->text().isEmpty()) {
        setFieldColour(txtEANSearch, kMarkMissing);
        return;
    }
    // Results can belong to different categories, so there is no working category until
    // articleSelected takes it from the clicked row.
    setWorkingCategory(QString());
    strSearchText = txtEANSearch->text();
    setFieldColour(txtEANSearch, 0xFFFFFF);
    LvArtikel->hide();
    LvArtikelSuche->show();
    blnClickSelect = true;
    intSearchMode = mode;
    searchListView(strSearchText, mode);
}

// Re-reads whichever list is on view, so a change made from search results does not throw the user
// back to a category.
void of_frmMain::refillShownList() {
    if (intSearchMode == SearchPLU || intSearchMode == SearchName)
        searchListView(txtEANSearch->text(), intSearchMode);
    else
        populateArtikel(workingCategory().toInt());
}

// The one place where a selection turns into page state. A row counts as an article if its hidden
// first cell is a number; otherwise index, oID and tax boxes are reset. The state is set for mouse
// and keyboard alike, while loading the editor depends on blnClickSelect.
void of_frmMain::articleSelected(QTreeWidget* list) {
    QTreeWidgetItem* item = list->currentItem();
    bool numeric = false;
    if (item) item->text(0).toLongLong(&numeric);
    if (!item || !numeric) {
        lngArtIndex = 0;
        strOID.clear();
        setTax(cmbTax, {});
        setTax(cmbTax2, {});
        return;
    }
    strOID = item->text(0);
    lngArtIndex = list->indexOfTopLevelItem(item) + 1;
    imgDeleteArtikel->setEnabled(true);
    pumpMessages();
    if (list == LvArtikel) {
        // Counted from 1, so in a list of five rows the first can go down only, the last up only
        // and the others both ways. Search results have no order of their own to change, so both
        // buttons are off there.
        imgSortOben->setEnabled(lngArtIndex >= 2);
        imgSortUnten->setEnabled(lngArtIndex < LvArtikel->topLevelItemCount());
    } else {
        imgSortOben->setEnabled(false);
        imgSortUnten->setEnabled(false);
        // The clicked article's category becomes the working category, so the
        // PLU button and a new article act on it.
        const QVariant cat = sql::scalar(
            objConn(), QStringLiteral("SELECT CatID FROM tbl_artikel WHERE oID = ?"), {strOID.toLongLong()});
        // An article without a category leaves the working category as it was.
        if (cat.isValid() && !cat.isNull()) setWorkingCategory(QString::number(cat.toInt()));
    }
    if (blnClickSelect) {
        blnClickSelect = false;
        setArtikelView(strOID);
        // Shown for the category list alone, because the copy and move handlers take their rows
        // from LvArtikel.
        if (list == LvArtikel) showCopyControls(true);
    }
    pumpMessages();
}

// Takes the order from the rows on screen, so whatever LvArtikel shows at this moment becomes the
// stored order. The list must hold the right rows before the call.
void of_frmMain::renumberSortID() {
    QStringList oids;
    for (int i = 0; i < LvArtikel->topLevelItemCount(); ++i)
        oids << LvArtikel->topLevelItem(i)->text(0);
    QString error;
    // The namespace has to be written out: inside the class the plain name finds this method
    // itself and not the function in articles.
    if (!articles::renumberSortID(objConn(), oids, &error)) systemMessage(error, QString(), 3, this);
}

void of_frmMain::articlesReordered() {
    // The dragged row is selected at its new place (the selection handler set
    // lngArtIndex), so the refill keeps it selected.
    renumberSortID();
    // Must follow the renumbering. The refill reads the order from the database, so done first it
    // would put the dragged row back where it was.
    populateArtikel(strKatID.toInt());
}

void of_frmMain::moveSelected(int delta) {
    if (LvArtikel->isHidden() || lngArtIndex <= 0) return;
    QStringList oids;
    for (int i = 0; i < LvArtikel->topLevelItemCount(); ++i)
        oids << LvArtikel->topLevelItem(i)->text(0);
    // The list of oIDs is built for this test alone: when the move is not possible nothing is
    // changed. The new order is written later from the rows themselves.
    if (!moveInOrder(oids, lngArtIndex - 1, delta)) return;
    {
        // Taking the row out changes the selection. Without the blocker articleSelected would
        // overwrite lngArtIndex between taking and inserting. With index 3 and delta -1 the row is
        // taken from 2 and put in at 1.
        const QSignalBlocker block(LvArtikel);
        QTreeWidgetItem* item = LvArtikel->takeTopLevelItem(lngArtIndex - 1);
        LvArtikel->insertTopLevelItem(lngArtIndex - 1 + delta, item);
        LvArtikel->setCurrentItem(item);
    }
    renumberSortID();
    // Raised or lowered after the row has moved, as the lines above need the old place, and before
    // the refill, which selects by this index.
    lngArtIndex += delta;
    imgSortOben->setEnabled(lngArtIndex >= 2);
    imgSortUnten->setEnabled(lngArtIndex < LvArtikel->topLevelItemCount());
    populateArtikel(strKatID.toInt());
}

// --- Copy, move and delete -------------------------------------------------------------------

void of_frmMain::fillTargetList() {
    fillComboKategorie(*ComboWG, QString(), getLangText(QStringLiteral("0254")));
}

void of_frmMain::showCopyControls(bool on) {
    for (QWidget* w : std::initializer_list<QWidget*>{cmdInsertNewArtikel, cmdInsertNewArtikelCat, imgVerschWG,
                                                      ComboWG})
        w->setVisible(on);
}

// Gives the rows from top to bottom, whatever order they were clicked in, so articles are
// transferred in the order the list shows. The pointers are valid until the list is refilled; a
// caller has to finish with them before that.
QList<QTreeWidgetItem*> of_frmMain::selectedRows(QTreeWidget* list) const {
    QList<QTreeWidgetItem*> rows;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        if (list->topLevelItem(i)->isSelected()) rows << list->topLevelItem(i);
    return rows;
}

// Null when there is no working category, and also when the tree does not list it, for instance
// when a clicked search result belongs to the other mode. Callers must allow for that.
QTreeWidgetItem* of_frmMain::workingNode() const {
    const QString key = QStringLiteral("LI") + workingCategory();
    if (workingCategory().isEmpty()) return nullptr;
    for (int i = 0; i < TvwBestell->topLevelItemCount(); ++i)
        if (TvwBestell->topLevelItem(i)->data(0, Qt::UserRole).toString() == key)
            return TvwBestell->topLevelItem(i);
    return nullptr;
}

void of_frmMain::resetKategorieNodes() {
    markDropNode(TvwBestell, nullptr, workingNode());
}

// Copies the selected article within its own category, but with the name and price now in the
// editor, so a variant can be typed before pressing the button. A price that cannot be read
// becomes 0. The list is refilled even when the copy failed.
void of_frmMain::cmdInsertNewArtikel_Click() {
    const QString cat = workingCategory();
    if (cat.isEmpty() || cat == QLatin1String("0") || strOID.isEmpty()) return;
    if (MsgCstm(getLangText(QStringLiteral("0239")), getLangText(QStringLiteral("0240")), 4, 1, false,
                {QStringLiteral("ja"), QStringLiteral("nein")}) != 1)
        return;
    QString error;
    bool copied = false;
    {
        BusyWindow busy(window());
        const QString name = txtArtName->text();
        copied = copyArticle(objConn(), strOID, cat.toInt(), name, readPriceField(txtPrice->text()).value_or(0),
                             nullptr, &error);
        if (copied)
            writeJournal(articleJournalText(QStringLiteral("Artikel kopieren"), name, QStringLiteral("EAN"),
                                            txtPLU->text(), txtPrice->text()));
        populateArtikel(cat.toInt());
    }
    if (!copied) systemMessage(error, QString(), 3, this);
}

int of_frmMain::transferSelected(int target, bool move, const QString& moveAction, bool stopAtError,
                                 QString* error) {
    // Counts the rows that were really written, and those alone are journalled. If the third of
    // five fails, the result is 4 when the loop goes on and 2 when stopAtError ends it. The caller
    // compares the count with the selection to notice a failure. The list must not be refilled
    // inside the loop, as that would delete the rows being walked through.
    int done = 0;
    for (QTreeWidgetItem* row : selectedRows(LvArtikel)) {
        const QString oID = row->text(0), plu = row->text(1), name = row->text(2);
        const QString price = journalPrice(row->text(3));
        const bool ok = move ? moveArticle(objConn(), oID, target, error)
                             : copyArticle(objConn(), oID, target, name, readPriceField(price).value_or(0),
                                           nullptr, error);
        if (ok) {
            ++done;
            writeJournal(articleJournalText(move ? moveAction : QStringLiteral("Artikel kopieren"), name,
                                            QStringLiteral("PLU"), plu, price));
        }
        pumpMessages();
        if (!ok && stopAtError) break;
    }
    return done;
}

void of_frmMain::afterTransfer(bool move) {
    // A move leaves gaps in the source: the list refilled without the moved
    // rows is renumbered, while the moved articles stay at the target's end.
    if (move) populateArtikel(workingCategory().toInt());
    renumberSortID();
    populateArtikel(workingCategory().toInt());
    resetKategorieNodes();
    pumpMessages();
}

// The button route for copy and move. The number of rows is taken before the work, because the
// refill in afterTransfer replaces them. Unlike a drop it carries on past a row that fails, then
// shows the error and after it the count of what succeeded.
void of_frmMain::copyOrMoveToTarget(bool move) {
    const int target = ComboWG->currentData().toInt();
    if (target == 0) {
        setFieldColour(ComboWG, kMarkMissing);
        return;
    }
    const qsizetype n = selectedRows(LvArtikel).size();
    if (n == 0) return;
    const QString count = QString::number(n);
    const QString targetName = ComboWG->currentText();
    const QString prompt = getLangText(move ? QStringLiteral("0268") : QStringLiteral("0242")) +
                           QStringLiteral(" ") + count + QStringLiteral(" ") +
                           getLangText(move ? QStringLiteral("0269") : QStringLiteral("0243")) +
                           QStringLiteral(" '") + targetName + QStringLiteral("' ") +
                           getLangText(move ? QStringLiteral("0270") : QStringLiteral("0244"));
    if (msgBoxButtons(this, prompt, getLangText(move ? QStringLiteral("0240") : QStringLiteral("0245")),
                      QStringLiteral("OK"), QStringLiteral("Abbrechen"), QString(), 4) != 1)
        return;
    QString error;
    int done = 0;
    {
        BusyWindow busy(window());
        done = transferSelected(target, move, QStringLiteral("Artikel verschieben"), false, &error);
        afterTransfer(move);
    }
    // The box counts what was written; a row that failed is named by its error.
    if (done < n) systemMessage(error, QString(), 3, this);
    systemMessage(QString::number(done) + QStringLiteral(" ") +
                      getLangText(move ? QStringLiteral("0271") : QStringLiteral("0246")) +
                      QStringLiteral(" \"") + targetName + QStringLiteral("\" ") +
                      getLangText(move ? QStringLiteral("0272") : QStringLiteral("0247")),
                  QString(), 0, this);
}

void of_frmMain::TvwBestell_Drop(QTreeWidgetItem* node) {
    // Removes the drop highlight on whichever return is taken.
    const auto finish = qScopeGuard([this] { setDropHighlight(LvArtikel, nullptr); });
    QTreeWidgetItem* from = workingNode();
    if (workingCategory().isEmpty() || !node) {
        resetKategorieNodes();
        return;
    }
    const qsizetype n = selectedRows(LvArtikel).size();
    if (n == 0) {
        resetKategorieNodes();
        return;
    }
    // The target id is cut from the node's key: "LI12" gives 12. Id and name are copied before the
    // question, so the node is not needed afterwards.
    const int target = node->data(0, Qt::UserRole).toString().mid(2).toInt();
    const QString targetName = node->text(0);
    const QString prompt =
        QString::number(n) + QStringLiteral(" ") + getLangText(QStringLiteral("0294")) + QStringLiteral(" \"") +
        (from ? from->text(0) : QString()) + QStringLiteral("\"\n ") + getLangText(QStringLiteral("0295")) +
        QStringLiteral(" \"") + targetName + QStringLiteral("\"");
    const int answer = msgBoxButtons(this, prompt, getLangText(QStringLiteral("0296")),
                                     getLangText(QStringLiteral("0297")), getLangText(QStringLiteral("0298")),
                                     getLangText(QStringLiteral("0299")), 2);
    // Answer 1 copies, 2 moves, and anything else is a cancel that just puts the tree's marking
    // back.
    if (answer != 1 && answer != 2) {
        resetKategorieNodes();
        return;
    }
    const bool move = answer == 2;
    QString error;
    int done = 0;
    {
        BusyWindow busy(window());
        done = transferSelected(target, move, QStringLiteral("Artikel verschieben "), true, &error);
        afterTransfer(move);
    }
    // The drop stopped at the first failure, so the error is reported and no success box follows.
    // A complete move shows no box either; a complete copy does.
    if (done < n) {
        systemMessage(error, QString(), 3, this);
        return;
    }
    if (!move)
        systemMessage(QString::number(done) + QStringLiteral(" ") + getLangText(QStringLiteral("0300")) +
                          QStringLiteral(" \"") + targetName + QStringLiteral("\" ") +
                          getLangText(QStringLiteral("0301")),
                      QString(), 0, this);
}

void of_frmMain::imgDeleteArtikel_Click() {
    setDropHighlight(LvArtikel, nullptr);
    if (strOID.isEmpty()) return;
    // The search mode decides which list the selection is read from, since both lists exist and
    // the hidden one can still have selected rows.
    const bool search = intSearchMode == SearchPLU || intSearchMode == SearchName;
    QTreeWidget* list = search ? LvArtikelSuche : LvArtikel;
    const QList<QTreeWidgetItem*> rows = selectedRows(list);
    if (confirmDelete(getLangText(QStringLiteral("0261")) + QStringLiteral(" ") + QString::number(rows.size()) +
                          QStringLiteral(" ") + getLangText(QStringLiteral("0262")),
                      QStringLiteral("0259"))) {
        QString error;
        for (QTreeWidgetItem* row : rows) {
            // The search list has the category in front of PLU, name and price.
            const int c = search ? 2 : 1;
            const QString plu = row->text(c), name = row->text(c + 1), price = row->text(c + 2);
            // A row that cannot be deleted is skipped and not journalled, and the others are still
            // tried. The errors share one variable, so a single box appears after the loop and not
            // one for each row.
            if (!deleteArticle(objConn(), row->text(0), &error)) continue;
            writeJournal(search ? QStringList{getLangText(QStringLiteral("0263")), name,
                                              getLangText(QStringLiteral("0251")), plu,
                                              getLangText(QStringLiteral("0252")), price}
                                      .join(QLatin1Char(' '))
                                : articleJournalText(QStringLiteral("Löschen Artikel"), name,
                                                     QStringLiteral("EAN"), plu, price));
        }
        if (!error.isEmpty()) systemMessage(error, QString(), 3, this);
    }
    // Done after a refused question as well. The selection is dropped and the list read again, so
    // the delete button is off until a row is selected.
    lngArtIndex = 0;
    strOID.clear();
    imgDeleteArtikel->setEnabled(false);
    refillShownList();
}

void of_frmMain::imgDeleteAlleArtikel_Click() {
    // Not while search results show: a clicked result's category is not the
    // one the page shows.
    const int cat = slotCategory();
    if (cat <= 0) {
        systemMessage(QStringLiteral("Wählen Sie eine Warengruppe!"), QString(), 0, this);
        return;
    }
    if (confirmDelete(getLangText(QStringLiteral("0258")), QStringLiteral("0259"))) {
        // A negative result is the failure signal. The selection is cleared in that case too,
        // because strOID might name an article that is already gone.
        if (categories::deleteKategorieArtikel(objConn(), cat) < 0)
            systemMessage(QStringLiteral("Die Artikel der Warengruppe konnten nicht gelesen werden."), QString(),
                          3, this);
        lngArtIndex = 0;
        strOID.clear();
        imgDeleteArtikel->setEnabled(false);
    }
    refillShownList();
}

// Puts the same opening text before the caller's question. True for the first button alone, so any
// other answer leaves the data untouched. titleCode is a language key and not the title itself.
bool of_frmMain::confirmDelete(const QString& text, const QString& titleCode) {
    const QString prompt = getLangText(QStringLiteral("0257")) + QStringLiteral("\n\n") + text;
    return msgBoxButtons(this, prompt, getLangText(titleCode), QStringLiteral("OK"), QStringLiteral("Abbrechen"),
                         QString(), 1) == 1;
}

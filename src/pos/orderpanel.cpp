/*
 * Builds and arranges the order entry area: the list, the fixed keys, the entry panels and the
 * grids of category and article keys. The constructor creates the fixed widgets once; applyLayout
 * places them and makes the grid keys anew; setOrderColumns sets up the list columns;
 * showProductScreen switches between food and drinks and has the keys and the list filled. That
 * filling goes through virtual methods which are empty here, so a subclass supplies the data. Keys
 * are looked up by object name throughout, so a name used in a lookup must match the one given in
 * the constructor.
 */
#include "pos/orderpanel.h"

#include "core/amountcolumns.h"
#include "core/language.h"
#include "core/programfolder.h"
#include "core/programstate.h"
#include "core/settings.h"
#include "pos/orderlist.h"
#include "pos/poskeyboard.h"
#include "pos/touchbutton.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QStyle>
#include <QTreeWidget>
#include <algorithm>

namespace {

// The panels lie over one another in places, and a plain child widget paints no background of its
// own; without the fill, whatever lies beneath would show through.
QWidget* makePanel(QWidget* parent, const QString& name) {
    auto* w = new QWidget(parent);
    w->setObjectName(name);
    w->setAutoFillBackground(true);
    return w;
}

// The rectangle is relative to the widget's parent, so a key's position counts from its panel and
// not from the whole frame. `w` must not be null.
void place(QWidget* w, const QRectF& twips) {
    w->setGeometry(twipsToPixels(twips));
}

} // namespace

// Every widget gets a Qt parent and is deleted with it. Creation order matters too: a new child
// lies above its older siblings, so keyboard and PLU entry cover the key panels where they
// overlap.
OrderPanel::OrderPanel(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("frameM2"));
    m_lvWare = new NameListTree(this);
    m_lvWare->setObjectName(QStringLiteral("LvWare"));
    m_lvWare->setRootIsDecorated(false);
    m_lvWare->setSelectionMode(QAbstractItemView::SingleSelection);
    m_pb10Key = makePanel(this, QStringLiteral("pb10Key"));
    m_pbButton1 = makePanel(this, QStringLiteral("pbButton1"));
    m_picture2 = makePanel(this, QStringLiteral("Picture2"));
    m_pbCat1Group = makePanel(this, QStringLiteral("pbCat1Group"));
    m_pbCat1Prod = makePanel(this, QStringLiteral("pbCat1Prod"));
    m_pbMenu2 = makePanel(this, QStringLiteral("pbMenu2"));
    m_keyboard = new PosKeyboard(this);
    m_pbPlu = makePanel(this, QStringLiteral("pbPlu"));
    // The free text is a panel of the keyboard: it goes wherever the
    // keyboard goes (a table change hides both).
    m_pbFreeText = makePanel(m_keyboard, QStringLiteral("pbFreeText"));
    m_txtFreeText = new QLineEdit(m_pbFreeText);
    m_txtFreeText->setObjectName(QStringLiteral("txtFreeText"));
    m_keyboard->setFreeTextField(m_txtFreeText);
    makeKey(m_pbFreeText, QStringLiteral("cmdSaveFreeText"), QStringLiteral("Speichern"));

    const QStringList digits = {QStringLiteral("7"), QStringLiteral("8"), QStringLiteral("9"),
                                QStringLiteral("4"), QStringLiteral("5"), QStringLiteral("6"),
                                QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")};
    // The index is a position on the pad, not the digit: index 0 is "7", index 6 is "1". The digit
    // itself is kept in Tag.
    for (int i = 0; i < 9; ++i) {
        TouchButton* k = makeKey(m_pb10Key, QStringLiteral("cmd10key_%1").arg(i), digits[i]);
        k->setProperty("Tag", digits[i]);
        m_cmd10key.append(k);
    }
    // The zero sits on another panel, yet must be appended last: applyLayout pairs m_cmd10key with
    // the layout's rectangles by index, and this one has to be number 9.
    TouchButton* k9 = makeKey(m_pbButton1, QStringLiteral("cmd10key_9"), QStringLiteral("0"));
    k9->setProperty("Tag", QStringLiteral("0"));
    m_cmd10key.append(k9);
    makeKey(m_pbButton1, QStringLiteral("cmdMenge"), QStringLiteral("x"));
    makeKey(m_pbButton1, QStringLiteral("cmdSitz"), QStringLiteral("Sitz"));
    makeKey(m_pbButton1, QStringLiteral("cmdWareUnten"), QStringLiteral("\u25BC"));
    makeKey(m_pbButton1, QStringLiteral("cmdWareOben"), QStringLiteral("\u25B2"));
    makeKey(m_pbButton1, QStringLiteral("cmdNewKunde"), QString());
    makeKey(m_pbButton1, QStringLiteral("cmdArtDelete"), QStringLiteral("Storno"));
    makeKey(m_pbButton1, QStringLiteral("cmdGang"), QStringLiteral("Gang"));

    makeKey(m_picture2, QStringLiteral("cmdArtikelEdit"), QStringLiteral("Zutaten"));
    makeKey(m_picture2, QStringLiteral("cmdHH"), QStringLiteral("Happy - Hour"));
    makeKey(m_picture2, QStringLiteral("cmdExtraText"), QStringLiteral("Texteingabe"));
    makeKey(m_picture2, QStringLiteral("cmdPLU"), QStringLiteral("PLU"));
    makeKey(m_picture2, QStringLiteral("cmdSaldo"), QStringLiteral("Saldo"));
    makeKey(m_picture2, QStringLiteral("cmdZwRechnung"), QStringLiteral("ZWSrechung"));
    makeKey(m_picture2, QStringLiteral("cmdRechnung"), QStringLiteral("Rechnung"));
    makeKey(m_pbMenu2, QStringLiteral("cmdTischUmbuchen"), QStringLiteral("Tisch umbuchen"));
    makeKey(m_pbMenu2, QStringLiteral("cmdBestellSplitt2"), QStringLiteral("Bestellung splitten"));
    makeKey(m_pbCat1Group, QStringLiteral("cmdFreiProd"), QStringLiteral("sonstige Speisen"));
    makeKey(m_pbCat1Prod, QStringLiteral("cmdBack"), QStringLiteral("<<"));
    for (const char* name : {"txtPLUArt", "txtPLUNr", "txtPLUMenge"}) {
        auto* e = new QLineEdit(m_pbPlu);
        e->setObjectName(QString::fromLatin1(name));
    }
    makeKey(m_pbPlu, QStringLiteral("cmdPLUDone"), QStringLiteral("suchen"));
    makeKey(m_pbPlu, QStringLiteral("cmdPLUExit"), QStringLiteral("abbrechen"));

    // The lookup needs cmdBack to exist already, so this has to come after the makeKey calls.
    connect(button(QStringLiteral("cmdBack")), &QPushButton::clicked, this, &OrderPanel::backToCategories);
    // Hidden explicitly, these panels stay hidden when the frame itself is shown; Qt would
    // otherwise show them along with it.
    m_keyboard->hide();
    m_pbPlu->hide();
    m_pbFreeText->hide();
}

// The object name is what button() later searches for, so it has to be unique within the frame.
// The font size is read at creation; a later change of intKassenBtnFont does not reach keys that
// exist already.
TouchButton* OrderPanel::makeKey(QWidget* parent, const QString& name, const QString& text) {
    auto* b = new TouchButton(text, parent);
    b->setObjectName(name);
    b->setFontSize(intKassenBtnFont);
    return b;
}

// Searches the whole tree below this widget on each call and returns null for an unknown name or a
// widget of another type. Callers here use the result unchecked, so renaming a key means changing
// its lookups too.
TouchButton* OrderPanel::button(const QString& name) const {
    return findChild<TouchButton*>(name);
}

// Can run again for another layout: fixed widgets are moved, but the category and article keys are
// deleted and made anew. Pointers to the old keys are then invalid, and it must not run from the
// click of such a key, which would be destroyed while still handling it. The new keys are blank
// and hidden until filled, so a fill has to follow.
void OrderPanel::applyLayout(const PosScreenLayout& layout, int wgCols, int wgRows, int artCols, int artRows,
                             int artikelPosition) {
    const OrderScreenLayout& o = layout.order;
    place(m_lvWare, o.LvWare);
    // A size of 0 or less leaves the list's font alone. setWareFont is used because it also refits
    // the columns; on a first layout before setOrderColumns that refit does nothing.
    if (intKassenTextFont > 0) {
        QFont f = m_lvWare->font();
        f.setPointSizeF(orderListPointSize(intKassenTextFont, layout.orderScale));
        setWareFont(f);
    }
    place(m_pb10Key, o.pb10Key);
    place(m_pbButton1, o.pbButton1);
    place(m_picture2, o.Picture2);
    place(m_pbCat1Group, o.pbCat1Group);
    place(m_pbCat1Prod, o.pbCat1Prod);
    place(m_pbMenu2, o.pbMenu2);
    place(m_keyboard, o.picBoxKeyboard);
    place(m_pbPlu, o.pbPlu);
    place(m_pbFreeText, o.pbFreeText);
    place(m_txtFreeText, o.txtFreeText);
    place(button(QStringLiteral("cmdSaveFreeText")), o.cmdSaveFreeText);

    // cmdFreiProd and cmdBack are missing here on purpose: their places come from the key grids
    // computed below.
    const QList<std::pair<QString, QRectF>> keys = {
        {QStringLiteral("cmdArtikelEdit"), o.cmdArtikelEdit},
        {QStringLiteral("cmdHH"), o.cmdHH},
        {QStringLiteral("cmdExtraText"), o.cmdExtraText},
        {QStringLiteral("cmdPLU"), o.cmdPLU},
        {QStringLiteral("cmdSaldo"), o.cmdSaldo},
        {QStringLiteral("cmdZwRechnung"), o.cmdZwRechnung},
        {QStringLiteral("cmdRechnung"), o.cmdRechnung},
        {QStringLiteral("cmdTischUmbuchen"), o.cmdTischUmbuchen},
        {QStringLiteral("cmdBestellSplitt2"), o.cmdBestellSplitt2},
        {QStringLiteral("cmdMenge"), o.cmdMenge},
        {QStringLiteral("cmdSitz"), o.cmdSitz},
        {QStringLiteral("cmdWareUnten"), o.cmdWareUnten},
        {QStringLiteral("cmdWareOben"), o.cmdWareOben},
        {QStringLiteral("cmdNewKunde"), o.cmdNewKunde},
        {QStringLiteral("cmdArtDelete"), o.cmdArtDelete},
        {QStringLiteral("cmdGang"), o.cmdGang}};
    for (const auto& [name, rect] : keys)
        place(button(name), rect);
    for (int i = 0; i < m_cmd10key.size(); ++i) {
        place(m_cmd10key[i], o.cmd10key[i]);
        m_cmd10key[i]->setFontSize(intKassenBtnFont + 2);
    }
    // PLU entry: number, article and quantity in one row, the two keys below.
    place(findChild<QLineEdit*>(QStringLiteral("txtPLUNr")), QRectF(60, 120, 1095, 495));
    place(findChild<QLineEdit*>(QStringLiteral("txtPLUArt")),
          QRectF(o.txtPLUArtLeft, 120, o.txtPLUArtWidth, 495));
    place(findChild<QLineEdit*>(QStringLiteral("txtPLUMenge")), QRectF(o.txtPLUMengeLeft, 120, 735, 495));
    // The keys take the lower half less a margin of 60 twips: a panel 1200 high puts them at 600
    // with a height of 540.
    const double pluKeyTop = o.pbPlu.height() / 2;
    place(button(QStringLiteral("cmdPLUDone")), QRectF(o.cmdPLUDoneLeft, pluKeyTop, 2055, pluKeyTop - 60));
    place(button(QStringLiteral("cmdPLUExit")), QRectF(o.cmdPLUExitLeft, pluKeyTop, 2055, pluKeyTop - 60));

    m_keyboard->applyLayout(layout.keyboard, intKassenBtnFont + 4, intKassenBtnFont);

    // Category keys: cmdFreiProd in the first cell, key 0 under it.
    qDeleteAll(m_cmdCat1);
    // qDeleteAll frees the keys but leaves their pointers in the list; without the clear, the loop
    // would append behind dead entries.
    m_cmdCat1.clear();
    const KeyGrid cat = computeCategoryKeys(o.pbCat1Group.size(), wgCols, wgRows);
    TouchButton* freiProd = button(QStringLiteral("cmdFreiProd"));
    place(freiProd, cat.leadKey);
    for (int i = 0; i < cat.keys.size(); ++i) {
        TouchButton* k = makeKey(m_pbCat1Group, QStringLiteral("cmdCat1_%1").arg(i), QString());
        place(k, cat.keys[i]);
        k->setForeColor(varBtnForeColor);
        k->setProperty("Tag", QString());
        // Stays hidden until a fill gives it a category, so unused grid cells show no empty key.
        k->hide();
        m_cmdCat1.append(k);
    }
    // The keys just made lie above cmdFreiProd, which dates from the constructor, so it has to be
    // brought to the front again.
    freiProd->raise();
    // Dark grey; with three equal bytes the value is the same in RGB and BGR order.
    freiProd->setBackAndHoverColor(0x404040);

    qDeleteAll(m_cmdArtikel);
    m_cmdArtikel.clear();
    const KeyGrid art = computeArticleKeys(o.pbCat1Prod.size(), artCols, artRows, artikelPosition);
    TouchButton* back = button(QStringLiteral("cmdBack"));
    place(back, art.leadKey);
    back->setBackAndHoverColor(varBtnBackColor);
    // The grid decides whether the back key is needed. When it is not, the key is hidden and the
    // raise below is skipped.
    back->setVisible(art.leadKeyVisible);
    for (int i = 0; i < art.keys.size(); ++i) {
        TouchButton* k = makeKey(m_pbCat1Prod, QStringLiteral("cmdArtikel_%1").arg(i), QString());
        place(k, art.keys[i]);
        k->setBackColor(varBtnBackColor);
        k->setForeColor(varBtnForeColor);
        k->setProperty("Tag", QString());
        k->hide();
        m_cmdArtikel.append(k);
    }
    if (art.leadKeyVisible) back->raise();
    // Starting view: categories shown, articles hidden, as backToCategories leaves it.
    m_pbCat1Prod->hide();
    m_pbCat1Group->show();
    // Both keys act on a list line, so they start disabled; the LineKeyState of an item says when
    // they may be used.
    button(QStringLiteral("cmdArtikelEdit"))->setEnabled(false);
    button(QStringLiteral("cmdSitz"))->setEnabled(false);
}

// Clears the list, so the items have to be filled in again afterwards. Widths are converted from
// twips and kept in m_wareWidths, from which fitWareColumns works later.
void OrderPanel::setOrderColumns(double scaleX) {
    const OrderColumns c = computeOrderColumns(
        readSettingInt(QStringLiteral("GLOBAL"), QStringLiteral("GangVisible"), 0),
        readSettingInt(QStringLiteral("GLOBAL"), QStringLiteral("SitzVisible"), 0), scaleX);
    TouchButton* gang = button(QStringLiteral("cmdGang"));
    gang->setVisible(c.gangVisible);
    // The course key is usable as soon as it is visible, while the seat key below only gets its
    // visibility. This fits keysAfterRefresh, which leaves the course key as it is but decides on
    // the seat key.
    gang->setEnabled(c.gangVisible);
    button(QStringLiteral("cmdSitz"))->setVisible(c.sitzVisible);

    m_lvWare->clear();
    m_lvWare->setColumnCount(int(c.columns.size()));
    QStringList headers;
    for (const OrderColumn& col : c.columns)
        headers << (col.headerTextCode.isEmpty() ? col.header : getLangText(col.headerTextCode));
    m_lvWare->setHeaderLabels(headers);
    m_wareWidths.clear();
    for (int i = 0; i < c.columns.size(); ++i) {
        m_wareWidths << twipsToPixels(QRectF(0, 0, c.columns[i].width, 0)).width();
        m_lvWare->setColumnWidth(i, m_wareWidths.last());
        // A column of width 0 is hidden but keeps its index, so the wareCol positions stay valid
        // for the columns behind it.
        m_lvWare->setColumnHidden(i, c.columns[i].width <= 0);
        m_lvWare->headerItem()->setTextAlignment(i, c.columns[i].alignment | Qt::AlignVCenter);
    }
    // By default a tree view's header gives spare width to the last column; switched off, that
    // space is left for the name column.
    m_lvWare->header()->setStretchLastSection(false);
    stretchNameColumn(m_lvWare, wareCol::Name);
}

// The font is stored first because fitWareColumns passes m_wareFont on to the fitting.
void OrderPanel::setWareFont(const QFont& font) {
    m_wareFont = font;
    m_lvWare->setFont(font);
    fitWareColumns();
}

void OrderPanel::fitWareColumns() {
    // Until setOrderColumns has run there are no widths to start from, and indexing by wareCol
    // would go past the end.
    if (m_wareWidths.size() < wareCol::Count) return;
    NameListOptions o;
    o.setFont = m_wareFont;
    o.setWidths = m_wareWidths;
    // The line number up to 999 beside the printer picture.
    o.extra = QVector<int>(wareCol::Count, 0);
    // Room for the icon plus 4 pixels: a small icon of 16 reserves 20.
    o.extra[wareCol::ID] = m_lvWare->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, m_lvWare) + 4;
    o.alsoFits = QVector<QStringList>(wareCol::Count);
    o.alsoFits[wareCol::ID] = QStringList{QStringLiteral("999")};
    // readOrderList blanks a seat or course of 0, so an order without them leaves these columns
    // wholly empty.
    o.dropWhenEmpty = {wareCol::Sitz, wareCol::Gang};
    fitNameList(m_lvWare, wareCol::Name, o);
}

// strGangOn returns to the text "0", whereas the other texts become empty; code that tests for "no
// course" must expect "0".
void OrderPanel::resetEntryState() {
    intLineSent = 0;
    strGangOn = QStringLiteral("0");
    strNumInput.clear();
    strMengeX.clear();
    strMenge.clear();
    strSitz.clear();
    intKeyTarget = 0;
}

void OrderPanel::showProductScreen(int prodMode) {
    // Any value but 2 counts as 1, so m_prodMode holds only 1 or 2 from here on: a call with 0
    // shows the food screen.
    m_prodMode = prodMode == 2 ? 2 : 1;
    const bool drinks = m_prodMode == 2;
    m_pbCat1Group->show();
    m_pbCat1Prod->show();
    for (QLineEdit* f : {m_keyboard->txtWare(), m_keyboard->txtMenge(), m_keyboard->txtPreis()})
        f->setStyleSheet(QStringLiteral("background-color: #404040; color: white;"));
    // Switched off ahead of the fill calls, so that a state set by them for the selected line is
    // not overwritten.
    button(QStringLiteral("cmdHH"))->setEnabled(false);
    TouchButton* freiProd = button(QStringLiteral("cmdFreiProd"));
    freiProd->setPictures(
        appPath(drinks ? QStringLiteral("images/drink1.jpg") : QStringLiteral("images/speisen2.jpg")),
        appPath(drinks ? QStringLiteral("images/drink2.jpg") : QStringLiteral("images/speisen1.jpg")));
    freiProd->setText(drinks ? QStringLiteral("sonstige Getränke") : QStringLiteral("sonstige Speisen"));
    m_keyboard->txtWare()->setText(readSetting(
        QStringLiteral("GLOBAL"), drinks ? QStringLiteral("DiverseText2") : QStringLiteral("DiverseText1")));
    // These four calls reach the subclass. The grid keys they fill must exist, so applyLayout has
    // to run before the first product screen.
    fillCategoryKeys(m_prodMode);
    fillArticleKeys(drinks ? 21 : 1);
    updateParkingButtons();
    populateWare();
    // The category keys lie on top where both share one place.
    m_pbCat1Group->lower();
    // The last widget lowered ends at the very bottom, so the article panel goes second to lie
    // beneath the category panel. Swapping the two calls would turn that round.
    m_pbCat1Prod->lower();
    m_keyboard->hide();
    // The PLU entry ends with the keyboard (a table change), as its
    // "abbrechen" ends it: it would hide Saldo and Rechnung on the next table.
    if (m_pbPlu->isVisible()) {
        // click() runs the connected slots at once, so the subclass can end its PLU entry first.
        // The hide after it closes the panel even if the key is disabled or nothing is connected.
        button(QStringLiteral("cmdPLUExit"))->click();
        m_pbPlu->hide();
    }
}

// The captions are cleared before the panel is hidden, so the articles of the last category do not
// flash up when it is next shown.
void OrderPanel::backToCategories() {
    clearArticleKeys();
    m_pbCat1Group->show();
    m_pbCat1Prod->hide();
}

// Resets caption and colours only; the keys keep their visibility and their Tag, so an empty
// caption does not mean an empty Tag.
void OrderPanel::clearArticleKeys() {
    for (TouchButton* k : m_cmdArtikel) {
        k->setText(QString());
        k->setBackAndHoverColor(varBtnBackColor);
    }
}

// Empty on purpose, not pure virtual: the panel can be created and laid out by itself, and
// showProductScreen then runs without data. OrderEntryPanel overrides all four.
void OrderPanel::fillCategoryKeys(int) {}
void OrderPanel::fillArticleKeys(int) {}
void OrderPanel::populateWare() {}
void OrderPanel::updateParkingButtons() {}

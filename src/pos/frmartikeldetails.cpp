/*
 * A dialog over the order entry that edits the ingredients of one order line. The rows of
 * m_lvDefault are the working copy: showLineDetails fills them, the ingredient, price, word and
 * delete keys change them, and options() reads them back. An ingredient key only picks; the price
 * key touched next adds the row, with the waiting word "ohne" or "extra" if one is set. Nothing is
 * written to the database before cmdExit_Click, so cancelling has nothing to undo.
 */
#include "pos/frmartikeldetails.h"

#include "core/convert.h"
#include "core/database.h"
#include "core/dbfailure.h"
#include "core/journal.h"
#include "core/language.h"
#include "core/msgbox.h"
#include "core/programstate.h"
#include "core/settings.h"
#include "pos/frmmain.h"
#include "pos/orderdialogs.h"
#include "pos/orderentrypanel.h"
#include "pos/orderlist.h"
#include "pos/posstate.h"
#include "pos/touchbutton.h"
#include "printing/customerdisplay.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTreeWidget>

namespace {

// Option list columns: text, price, code, code.
constexpr int kColText = 0;
constexpr int kColPrice = 1;
// showOptions writes the same code into columns 2 and 3, both hidden; options() reads this one.
constexpr int kColCode = 3;

QRect px(double left, double top, double width, double height) {
    return twipsToPixels(QRectF(left, top, width, height));
}

} // namespace

// The order matters: buildLeftColumn creates the fields, list and keys that showLineDetails and
// the last lines of the constructor use, and fillZutatenButtons needs both the line read and the
// ingredient keys made.
frmArtikelDetails::frmArtikelDetails(frmMain* screen, const QString& lineId, int zutatMode, int artHHRabatt,
                                     const OrderContext& ctx)
    : QWidget(screen, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), m_screen(screen), m_ctx(ctx),
      m_strTempID(lineId), m_zutatMode(zutatMode), m_artHHRabatt(artHHRabatt) {
    setObjectName(QStringLiteral("frmArtikelDetails"));
    // The dialog deletes itself once closed, so a pointer returned by open() is good only until
    // then.
    setAttribute(Qt::WA_DeleteOnClose);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, colorFromRgbNumber(0xC0C0C0));
    setPalette(p);

    // The place of the order entry; the size factor grows with wide screens.
    QRect place(0, 0, 790, 520);
    // All twip measures of the left column are multiplied by f. With pbMain wider than 15000, a
    // form of 28750 gives 1.25, while one of 20000 stays at 1 because the factor never shrinks the
    // layout.
    double f = 1;
    if (screen && screen->orderPanel()) {
        QWidget* frame = screen->orderPanel();
        place = QRect(frame->mapToGlobal(QPoint(0, 0)), frame->size());
        if (screen->screenLayout().pbMain.width() > 15000) f = std::max(1.0, screen->screenLayout().form.width() / 23000);
    }
    setGeometry(place);
    const int widthTwips = int(place.width() * poslayout::kTwipsPerPixel);
    const int heightTwips = int(place.height() * poslayout::kTwipsPerPixel);
    buildLeftColumn(f, heightTwips);
    // Runs before the line's values and the ingredient keys exist, so it meets the fixed captions
    // and not names from the database.
    translateForm(this);

    m_pbZutaten = new QWidget(this);
    m_pbZutaten->setObjectName(QStringLiteral("pbZutaten"));
    const QRect area = px(4560 * f, 0, widthTwips - 4560 * f, heightTwips);
    m_pbZutaten->setGeometry(area);
    showLineDetails();
    // The number of keys is settled here from m_zutatMode and does not change while the dialog is
    // open.
    const int n = int(readZutatButtons(m_ctx.db, m_zutatMode).size());
    const int columns = zutatButtonColumns(readSetting(QStringLiteral("PROGRAMM"), QStringLiteral("ZutatTasteSpalten")));
    const QList<QRect> rects = layoutZutatButtons(
        n, columns, QSize(int(area.width() * poslayout::kTwipsPerPixel), int(area.height() * poslayout::kTwipsPerPixel)));
    for (int i = 0; i < rects.size(); ++i) {
        auto* b = new TouchButton(QString(), m_pbZutaten);
        b->setObjectName(QStringLiteral("cmdZutaten"));
        b->setProperty("Index", i);
        b->setGeometry(twipsToPixels(QRectF(rects[i])));
        b->setFontSize(intKassenBtnFont);
        b->setForeColor(varBtnForeColor);
        connect(b, &QPushButton::clicked, this, [this, i] { cmdZutaten_Click(i); });
        m_cmdZutaten << b;
    }
    // Prices appear once an ingredient is picked, and the delete key works only while a row is
    // selected.
    m_frameZTPreis->hide();
    key(QStringLiteral("cmdZutatenDelete"))->setEnabled(false);
    fillZutatenButtons();
}

void frmArtikelDetails::buildLeftColumn(double f, int heightTwips) {
    const int formFont = intKassenFormFont > 0 ? intKassenFormFont : 10;
    // Keys made here are collected in m_keys, where key() finds them by object name. The price and
    // ingredient keys are held in their own lists.
    auto makeKey = [this](const QString& name, const QString& caption, const QRect& r) {
        auto* b = new TouchButton(caption, this);
        b->setObjectName(name);
        b->setGeometry(r);
        b->setFontSize(intKassenBtnFont);
        b->setBackAndHoverColor(varBtnBackColor);
        b->setForeColor(varBtnForeColor);
        m_keys << b;
        return b;
    };
    // The line: name, then price, happy-hour price, quantity and VAT rate.
    auto* frame = new QWidget(this);
    frame->setObjectName(QStringLiteral("frameArtikel"));
    frame->setGeometry(px(30 * f, 30 * f, 4500 * f, 2130 * f));
    m_lblArtikelName = new QLabel(QStringLiteral("Artikel"), frame);
    m_lblArtikelName->setObjectName(QStringLiteral("lblArtikelName"));
    QFont bold = m_lblArtikelName->font();
    bold.setPointSize(formFont);
    bold.setBold(true);
    m_lblArtikelName->setFont(bold);
    // Two lines, so that a long name is read whole.
    m_lblArtikelName->setWordWrap(true);
    m_lblArtikelName->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_lblArtikelName->setGeometry(px(60 * f, 0, 4380 * f, 700 * f));
    const QStringList labels = {QStringLiteral("Preis:"), QStringLiteral("Happy-Hour:"), QStringLiteral("Menge:"),
                                QStringLiteral("MwSt.:")};
    const QStringList names = {QStringLiteral("txtPreis"), QStringLiteral("txtHHPreis"), QStringLiteral("txtMenge"),
                               QStringLiteral("txtTax")};
    // Addresses of the member pointers, so that the loop can create the four fields and store each
    // in its member.
    QLineEdit** fields[4] = {&m_txtPreis, &m_txtHHPreis, &m_txtMenge, &m_txtTax};
    for (int i = 0; i < 4; ++i) {
        auto* label = new QLabel(labels[i], frame);
        QFont lf = label->font();
        lf.setPointSize(formFont);
        label->setFont(lf);
        // At f = 1 the rows start at 730, 1075, 1420 and 1765; the last ends at 2095, inside the
        // frame's 2130.
        label->setGeometry(px(60 * f, (730 + 345 * i) * f, 1500 * f, 330 * f));
        auto* field = new QLineEdit(frame);
        field->setObjectName(names[i]);
        field->setReadOnly(true);
        field->setFont(lf);
        field->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        field->setGeometry(px(1600 * f, (730 + 345 * i) * f, 2840 * f, 330 * f));
        *fields[i] = field;
    }

    // From the bottom up: "abbrechen" under "Zutat entfernen", "übernehmen"
    // beside both, the price frame above them, "ohne" and "extra" above it.
    const double bottom = heightTwips - 30 * f;
    const double keyH = 540 * f;
    // At f = 1 a key is 2040 wide and rightX is 2430: the left key covers 30 to 2070, the right
    // one 2430 to 4470, with 360 between them.
    const double half = 4440 * f / 2 - 180 * f;
    const double rightX = 30 * f + 4440 * f - half;
    // Worked upwards at f = 1 with heightTwips 7800: bottom is 7770, lowerTop 7770 − 1080 − 30 =
    // 6660, priceTop 5940 and wordTop 5280. A change to one height moves everything above it.
    const double lowerTop = bottom - 2 * keyH - 30 * f;
    makeKey(QStringLiteral("cmdExit"), QString::fromUtf8("übernehmen"), px(30 * f, lowerTop, half, 2 * keyH + 30 * f));
    makeKey(QStringLiteral("cmdZutatenDelete"), QStringLiteral("Zutat entfernen"), px(rightX, lowerTop, half, keyH));
    makeKey(QStringLiteral("cmdClose"), QStringLiteral("abbrechen"), px(rightX, bottom - keyH, half, keyH));
    const double priceTop = lowerTop - 60 * f - 660 * f;
    m_frameZTPreis = new QWidget(this);
    m_frameZTPreis->setObjectName(QStringLiteral("frameZTPreis"));
    m_frameZTPreis->setGeometry(px(30 * f, priceTop, 4440 * f, 660 * f));
    // At f = 1 each price key gets 1110 twips and uses 1035 of them, starting at 30, 1140, 2250
    // and 3360.
    const double priceW = 4440 * f / 4;
    for (int k = 0; k < 4; ++k) {
        auto* b = new TouchButton(QString(), m_frameZTPreis);
        b->setObjectName(QStringLiteral("cmdZutatenPreis"));
        b->setProperty("Index", k);
        b->setGeometry(px(priceW * k + 30 * f, 30 * f, priceW - 75 * f, 600 * f));
        b->setFontSize(intKassenBtnFont);
        b->setBackAndHoverColor(0x80FF);
        connect(b, &QPushButton::clicked, this, [this, k] { addZutatModifier(k); });
        m_cmdZutatenPreis[size_t(k)] = b;
    }
    const double wordTop = priceTop - 60 * f - 600 * f;
    makeKey(QStringLiteral("cmdZutatenText1"), QStringLiteral("ohne"), px(30 * f, wordTop, half, 600 * f));
    makeKey(QStringLiteral("cmdZutatenText2"), QStringLiteral("extra"), px(rightX, wordTop, half, 600 * f));

    m_lvDefault = new QTreeWidget(this);
    m_lvDefault->setObjectName(QStringLiteral("lvDefault"));
    m_lvDefault->setRootIsDecorated(false);
    m_lvDefault->setHeaderHidden(true);
    m_lvDefault->setAllColumnsShowFocus(true);
    m_lvDefault->setColumnCount(4);
    // A long ingredient name wraps instead of being cut.
    m_lvDefault->setWordWrap(true);
    m_lvDefault->setTextElideMode(Qt::ElideNone);
    // Wrapped names make rows of different height, so the view may not assume that all are as high
    // as the first.
    m_lvDefault->setUniformRowHeights(false);
    m_lvDefault->setColumnWidth(kColText, int(2800 * f / poslayout::kTwipsPerPixel));
    m_lvDefault->setColumnWidth(kColPrice, int(1200 * f / poslayout::kTwipsPerPixel));
    m_lvDefault->setColumnHidden(2, true);
    m_lvDefault->setColumnHidden(kColCode, true);
    m_lvDefault->header()->setStretchLastSection(false);
    m_lvDefault->header()->setSectionResizeMode(kColText, QHeaderView::Stretch);
    QFont lf = m_lvDefault->font();
    lf.setPointSize(formFont);
    m_lvDefault->setFont(lf);
    const double listTop = 2190 * f;
    // The list takes what is left between the line frame and the word keys, 5280 − 60 − 2190 =
    // 3030 in the example above. It keeps at least 600 twips, even if it then reaches into the
    // keys on a very low form.
    m_lvDefault->setGeometry(px(30 * f, listTop, 4440 * f, std::max(600.0, wordTop - 60 * f - listTop)));

    // itemClicked comes from the user only, so the setCurrentItem inside selectOption does not
    // call back into it.
    connect(m_lvDefault, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* item) { selectOption(m_lvDefault->indexOfTopLevelItem(item)); });
    // The word is passed as a constant and not taken from the caption, which translateForm may
    // have changed.
    connect(key(QStringLiteral("cmdZutatenText1")), &QPushButton::clicked, this,
            [this] { cmdZutatenText_Click(QStringLiteral("ohne")); });
    connect(key(QStringLiteral("cmdZutatenText2")), &QPushButton::clicked, this,
            [this] { cmdZutatenText_Click(QStringLiteral("extra")); });
    connect(key(QStringLiteral("cmdZutatenDelete")), &QPushButton::clicked, this,
            &frmArtikelDetails::cmdZutatenDelete_Click);
    connect(key(QStringLiteral("cmdExit")), &QPushButton::clicked, this, &frmArtikelDetails::cmdExit_Click);
    connect(key(QStringLiteral("cmdClose")), &QPushButton::clicked, this, &frmArtikelDetails::cmdClose_Click);
}

// Returns null for an unknown name, and callers use the result unchecked: renaming a key in
// buildLeftColumn means changing its name at every call too.
TouchButton* frmArtikelDetails::key(const QString& name) const {
    for (TouchButton* b : m_keys)
        if (b->objectName() == name) return b;
    return nullptr;
}

void frmArtikelDetails::showLineDetails() {
    m_line = readLineDetails(m_ctx.db, m_strTempID, m_artHHRabatt, m_ctx.currentTime().date());
    // Without a line the fields and the list stay empty; fillZutatenButtons then falls back to
    // m_zutatMode and cmdExit_Click stores nothing.
    if (!m_line) return;
    m_txtPreis->setText(m_line->priceText);
    m_txtMenge->setText(m_line->quantityText);
    m_txtTax->setText(m_line->taxText);
    m_txtHHPreis->setText(m_line->hhPriceText);
    m_lblArtikelName->setText(m_line->name);
    showOptions(optionsOfLine(m_line->codes, m_line->prices, readIngredients(m_ctx.db, ingredientIds(m_line->codes))),
                -1);
}

// Rebuilds all rows, so item pointers held by a caller are dead afterwards and the selection is
// gone. `current` is only scrolled into view, not selected; −1 leaves the list where it is.
void frmArtikelDetails::showOptions(const QList<ZutatOption>& list, int current) {
    m_lvDefault->clear();
    for (const ZutatOption& o : list) {
        auto* item = new QTreeWidgetItem(QStringList{o.text, o.priceText, o.code, o.code});
        item->setTextAlignment(kColPrice, Qt::AlignCenter);
        m_lvDefault->addTopLevelItem(item);
    }
    if (current >= 0 && current < m_lvDefault->topLevelItemCount())
        m_lvDefault->scrollToItem(m_lvDefault->topLevelItem(current));
}

// The reverse of showOptions: the columns must be read in the order in which they were written
// there.
QList<ZutatOption> frmArtikelDetails::options() const {
    QList<ZutatOption> list;
    for (int i = 0; i < m_lvDefault->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = m_lvDefault->topLevelItem(i);
        list << ZutatOption{item->text(kColText), item->text(kColPrice), item->text(kColCode)};
    }
    return list;
}

void frmArtikelDetails::fillZutatenButtons() {
    const int mode = m_line ? m_line->mode : m_zutatMode;
    const QList<std::pair<qint64, QString>> rows = readZutatButtons(m_ctx.db, mode);
    // The rows follow the line's own mode while the keys were counted for m_zutatMode, so the loop
    // ends at the shorter of the two. A key left over has no Tag, and cmdZutaten_Click ignores it.
    for (int i = 0; i < rows.size() && i < m_cmdZutaten.size(); ++i) {
        TouchButton* b = m_cmdZutaten[i];
        b->setBackAndHoverColor(varBtnBackColor);
        b->setText(rows[i].second);
        b->setProperty("Tag", QString::number(rows[i].first));
    }
}

// Remembers the ingredient and offers its prices; the list is not changed until addZutatModifier.
void frmArtikelDetails::cmdZutaten_Click(int index) {
    if (index < 0 || index >= m_cmdZutaten.size()) return;
    const QString tag = m_cmdZutaten[index]->property("Tag").toString();
    if (tag.isEmpty()) return;
    m_zutatId = tag.toLongLong();
    m_zutatName = m_cmdZutaten[index]->text();
    showZutatPrices(m_zutatId);
    m_frameZTPreis->show();
}

void frmArtikelDetails::showZutatPrices(qint64 id) {
    const std::array<std::optional<double>, 4> prices = readZutatPrices(m_ctx.db, id);
    const std::array<bool, 4> shown = shownPriceButtons(prices);
    for (int k = 0; k < 4; ++k) {
        // A missing price counts as 0 here, but whether its key is shown is decided from the
        // optional values, which still tell missing from zero.
        m_priceValues[size_t(k)] = prices[size_t(k)].value_or(0);
        m_cmdZutatenPreis[size_t(k)]->setText(formatAmount(m_priceValues[size_t(k)]));
        m_cmdZutatenPreis[size_t(k)]->setVisible(shown[size_t(k)]);
    }
    // The name read from the ingredient row replaces the key's text; when no row is found, the
    // text of the key stays.
    for (const auto& [rowId, name] : readIngredients(m_ctx.db, {id}))
        if (rowId == id) m_zutatName = name;
}

// With a selected row the word goes to that row at once; otherwise it waits in m_prefix for the
// next price key.
void frmArtikelDetails::cmdZutatenText_Click(const QString& word) {
    QTreeWidgetItem* selected = m_lvDefault->currentItem();
    // clearSelection leaves the current item in place, so currentItem alone would also return a
    // row that is no longer marked.
    if (selected && selected->isSelected()) {
        // The selected row takes the word, in what it shows and in its code,
        // so that what it shows is what is saved.
        QList<ZutatOption> list = options();
        const int row = m_lvDefault->indexOfTopLevelItem(selected);
        ZutatOption& o = list[row];
        // The plain name is read again because the row's text may already carry a word. The row's
        // text serves only when the ingredient is not found.
        const std::optional<std::pair<qint64, QString>> ingredient = [&]() -> std::optional<std::pair<qint64, QString>> {
            for (const auto& r : readIngredients(m_ctx.db, {o.ingredientId()}))
                return r;
            return std::nullopt;
        }();
        setOptionPrefix(o, word, ingredient ? ingredient->second : o.text);
        showOptions(list, row);
        // `selected` was deleted by showOptions. Marking the new item at the same row lets another
        // word or "Zutat entfernen" act on it.
        m_lvDefault->setCurrentItem(m_lvDefault->topLevelItem(row));
        // The word has been used on the row and must not also go to the next ingredient added.
        setPrefix(QString());
        return;
    }
    setPrefix(word);
}

void frmArtikelDetails::setPrefix(const QString& word) {
    m_prefix = word;
    // The word waiting for the next price key stands out.
    for (const auto& [name, keyWord] : {std::pair{QStringLiteral("cmdZutatenText1"), QStringLiteral("ohne")},
                                        std::pair{QStringLiteral("cmdZutatenText2"), QStringLiteral("extra")}}) {
        TouchButton* b = key(name);
        const bool on = keyWord == word;
        // With red in the low byte 0x875438 is a dark blue, on which the white text set next stays
        // readable. An empty word matches neither key, so both return to the normal colours.
        b->setBackAndHoverColor(on ? 0x875438 : varBtnBackColor);
        b->setForeColor(on ? 0xFFFFFF : varBtnForeColor);
    }
}

// Does nothing until an ingredient has been picked. The pick stays afterwards, so another price
// key adds the same ingredient again, while the waiting word is good for one addition.
void frmArtikelDetails::addZutatModifier(int k) {
    if (m_zutatId == 0 || m_zutatName.isEmpty()) return;
    QList<ZutatOption> list = options();
    const ZutatOption option = makeZutatOption(m_prefix, m_zutatName, m_zutatId, m_priceValues[size_t(k)]);
    const int row = addZutatOption(list, option);
    setPrefix(QString());
    showOptions(list, row);
    // With no row marked, the next "ohne" or "extra" waits for a new ingredient instead of
    // changing the row just added.
    selectOption(-1);
    // The display is served only if a port is set, and its result is dropped so that a display
    // failure does not disturb the order. It shows the name without the word; an intLinevolume of
    // 0 or less falls back to displayLineWidth().
    if (!strCustomerDisplayPort.trimmed().isEmpty())
        (void)showDisplayArtikel(
            displayLineText(m_zutatName, 1, intLinevolume > 0 ? intLinevolume : displayLineWidth()),
            m_priceValues[size_t(k)]);
}

// The one place that switches the delete key, which keeps it in step with the selection. Any row
// outside the list, such as −1, means none.
void frmArtikelDetails::selectOption(int row) {
    const bool any = row >= 0 && row < m_lvDefault->topLevelItemCount();
    if (any)
        m_lvDefault->setCurrentItem(m_lvDefault->topLevelItem(row));
    else
        m_lvDefault->clearSelection();
    key(QStringLiteral("cmdZutatenDelete"))->setEnabled(any);
}

void frmArtikelDetails::cmdZutatenDelete_Click() {
    QTreeWidgetItem* item = m_lvDefault->currentItem();
    if (!item || !item->isSelected()) return;
    // Deleting the item also takes it out of the tree. The view may then mark a neighbour, so the
    // selection is cleared to keep a second touch from removing a row nobody chose.
    delete item;
    selectOption(-1);
}

// Takes a fresh context, checks the link, stores and only then leaves. A missing link or a failed
// save returns early with the dialog open and the list intact.
void frmArtikelDetails::cmdExit_Click() {
    // The link may have come back (or gone) while the dialog was open.
    if (m_screen && m_screen->orderEntry()) m_ctx = m_screen->orderEntry()->context();
    if (m_ctx.linkMissing()) {
        MsgCstm(QStringLiteral("WARNUNG!\r\nKeine Verbindung mit Hauptkasse."), QStringLiteral("WARNUNG!"), 3, 1,
                false, {QStringLiteral("Ok")});
        return;
    }
    // A line with bonNr 0 is not stored here; the dialog simply closes. Otherwise the whole list
    // goes out together with the base price, so another try after a failure needs no record of
    // single changes.
    if (m_line && m_line->bonNr != 0) {
        const LineOptionsSave save = optionsForSave(m_line->basePrice, options());
        const LineUpdateResult r = saveLineZutaten(m_ctx, m_strTempID, m_line->bonNr, save);
        if (!r.stored) {
            // The line stays as it was; the list stays for another try or "abbrechen".
            reportDatabaseFailure(QStringLiteral("Die Zutaten wurden nicht gespeichert."),
                                  r.lineMissing ? QStringLiteral("Die Bestellzeile ist nicht mehr vorhanden.") : r.error,
                                  this);
            return;
        }
        pumpMessages();
    }
    leave(true);
}

void frmArtikelDetails::cmdClose_Click() {
    leave(false);
}

void frmArtikelDetails::leave(bool saved) {
    // The close gives the screen back (holdPosScreen), before it refreshes.
    close();
    // Members can still be used after close(), because WA_DeleteOnClose deletes the dialog later
    // from the event loop and not inside the call.
    if (m_screen) {
        if (saved) {
            m_screen->postCommand(QStringLiteral("startmenu"));
        } else if (m_screen->orderEntry()) {
            // After a cancel the order entry's cmdArtikelEdit key is switched off; after a save
            // the screen gets "startmenu" instead.
            if (auto* edit = m_screen->orderEntry()->button(QStringLiteral("cmdArtikelEdit"))) edit->setEnabled(false);
        }
    }
}

void frmArtikelDetails::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        // Escape takes the same way as "abbrechen", so the screen is left in the same state.
        cmdClose_Click();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Returns while the dialog is still open, as it is shown and not executed; a blank line id gives
// null. Without an order entry the context is put together from the program-wide state, with its
// other fields at their defaults.
frmArtikelDetails* frmArtikelDetails::open(frmMain* screen, const QString& lineId, int zutatMode, int artHHRabatt) {
    if (lineId.trimmed().isEmpty()) return nullptr;
    OrderContext ctx;
    if (screen && screen->orderEntry()) {
        ctx = screen->orderEntry()->context();
    } else {
        ctx.db = objConn();
        ctx.kassenStatus = intKassenStatus;
        ctx.hauptkasseOnline = blnHauptkasseOnline;
    }
    auto* dialog = new frmArtikelDetails(screen, lineId, zutatMode, artHHRabatt, ctx);
    // Only the dialog takes input until it ends, by any way.
    if (screen) holdPosScreen(dialog);
    dialog->show();
    dialog->raise();
    dialog->setEnabled(true);
    dialog->activateWindow();
    return dialog;
}

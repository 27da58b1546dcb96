/*
 * Takes an order at the till: key presses become bookings, and after a change the order is read
 * from the database again and the list rebuilt. An article key reads its price and books through
 * bookArtikel, with a detour through the price dialog when the price is 0; afterBooking handles
 * the outcome for article and PLU bookings and normally ends in populateWare. The struct state
 * carries the pending quantity, the digit target, the seat and course, and the chosen line, and
 * host and orderEntryServices supply callbacks to the rest of the program. Line positions in state
 * count from 1, while m_list and the tree count from 0. Cancellations and price changes check a
 * user right first and otherwise leave an action code that runGuardedAction later carries out.
 */
#include "pos/orderentrypanel.h"

#include "core/childevents.h"
#include "core/convert.h"
#include "core/database.h"
#include "core/dbfailure.h"
#include "core/journal.h"
#include "core/language.h"
#include "core/lookups_staff.h"
#include "core/msgbox.h"
#include "core/programfolder.h"
#include "core/programstate.h"
#include "core/settings.h"
#include "core/sqldialect.h"
#include "pos/frmpreiseingabe.h"
#include "pos/poskeyboard.h"
#include "pos/posstate.h"
#include "pos/touchbutton.h"
#include "printing/customerdisplay.h"

#include <QApplication>
#include <QEvent>
#include <QHeaderView>
#include <QIcon>
#include <QLineEdit>
#include <QPointer>
#include <QTreeWidget>

// One instance serves the whole program and lives until exit, so callbacks set through this
// reference apply to every panel. They may be unset, which is why the code below tests them before
// a call.
OrderEntryServices& orderEntryServices() {
    static OrderEntryServices services;
    return services;
}

namespace {

// Name of the dynamic property that marks a key whose click is already connected.
const char* kWired = "orderEntryWired";

QString css(qint64 back, qint64 fore) {
    return QStringLiteral("background-color: %1; color: %2;")
        .arg(colorFromRgbNumber(back).name(), colorFromRgbNumber(fore).name());
}

// The three boxes of the free article: dark as the screen shows them, dark
// red when their entry was refused.
constexpr qint64 kBoxColour = 0x404040;
// These numbers carry red in the lowest byte: 0x80 is red 128 with no green or blue, and 0xC0C0FF
// is red 255 with green and blue at 192, a light red.
constexpr qint64 kBadBoxColour = 0x80;
constexpr qint64 kBadPanelColour = 0xC0C0FF;

} // namespace

OrderEntryPanel::OrderEntryPanel(QWidget* parent) : OrderPanel(parent) {
    // This hidden box is the channel by which a typed price reaches the booking: the dialog's text
    // is put in here, and the change of text triggers the booking.
    m_txtFreiePreisangabe = new QLineEdit(this);
    m_txtFreiePreisangabe->setObjectName(QStringLiteral("txtFreiePreisangabe"));
    m_txtFreiePreisangabe->hide();
    connect(m_txtFreiePreisangabe, &QLineEdit::textChanged, this, [this](const QString& text) {
        // The clear() at the end of this handler raises textChanged again with an empty text; this
        // test stops that second round.
        if (text.isEmpty()) return;
        if (host.setScreenEnabled) host.setScreenEnabled(true);
        bookArtikel(strPreisArtikel, 1);
        pumpMessages();
        // Must follow the booking, which reads the price from this box. Without it, entering the
        // same price twice in a row would leave the text unchanged, no signal would come and the
        // second article would not be booked.
        m_txtFreiePreisangabe->clear();
    });

    // Connects by object name; a name with no button is passed over without a message, so a
    // renamed key simply stops reacting.
    auto on = [this](const char* name, void (OrderEntryPanel::*handler)()) {
        if (TouchButton* b = button(QString::fromLatin1(name)))
            connect(b, &QPushButton::clicked, this, [this, handler] { (this->*handler)(); });
    };
    on("cmdMenge", &OrderEntryPanel::cmdMenge_Click);
    on("cmdPLU", &OrderEntryPanel::cmdPLU_Click);
    on("cmdPLUDone", &OrderEntryPanel::cmdPLUDone_Click);
    on("cmdPLUExit", &OrderEntryPanel::cmdPLUExit_Click);
    on("cmdFreiProd", &OrderEntryPanel::cmdFreiProd_Click);
    on("cmdExtraText", &OrderEntryPanel::cmdExtraText_Click);
    on("cmdSaveFreeText", &OrderEntryPanel::cmdSaveFreeText_Click);
    on("cmdWareOben", &OrderEntryPanel::cmdWareOben_Click);
    on("cmdWareUnten", &OrderEntryPanel::cmdWareUnten_Click);
    on("cmdSitz", &OrderEntryPanel::cmdSitz_Click);
    on("cmdGang", &OrderEntryPanel::cmdGang_Click);
    on("cmdArtDelete", &OrderEntryPanel::cmdArtDelete_Click);
    on("cmdHH", &OrderEntryPanel::cmdHH_Click);
    on("cmdArtikelEdit", &OrderEntryPanel::cmdArtikelEdit_Click);
    for (int i = 0; i < 10; ++i)
        if (TouchButton* k = button(QStringLiteral("cmd10key_%1").arg(i)))
            connect(k, &QPushButton::clicked, this, [this, i] { pressNumKey(i); });

    PosKeyboard* kb = picBoxKeyboard();
    connect(kb->cmdOASave(), &QPushButton::clicked, this, &OrderEntryPanel::cmdOASave_Click);
    connect(kb->cmdMwst(), &QPushButton::clicked, this, &OrderEntryPanel::cmdMwst_Click);
    connect(kb->cmdCancel(), &QPushButton::clicked, this, &OrderEntryPanel::closeFreeEntry);
    connect(kb->cmdSonstigeExit(), &QPushButton::clicked, this, &OrderEntryPanel::closeFreeEntry);
    // Keeps Qt's focus and the on-screen keyboard's target field in step. Only the quantity box is
    // emptied, so the first digit replaces the preset 1 instead of following it.
    auto focusBox = [kb](QLineEdit* box, const QString& name, bool empty) {
        box->setFocus();
        if (empty) box->clear();
        kb->setFocusField(name);
    };
    connect(kb->cmdOAWare(), &QPushButton::clicked, this,
            [kb, focusBox] { focusBox(kb->txtWare(), QStringLiteral("txtWare"), false); });
    connect(kb->cmdOAPreis(), &QPushButton::clicked, this,
            [kb, focusBox] { focusBox(kb->txtPreis(), QStringLiteral("txtPreis"), false); });
    connect(kb->cmdOAMenge(), &QPushButton::clicked, this,
            [kb, focusBox] { focusBox(kb->txtMenge(), QStringLiteral("txtMenge"), true); });
    // The filter sees mouse presses on these boxes, which is how a tap redirects the digit keys;
    // see eventFilter.
    for (QLineEdit* box :
         {kb->txtWare(), kb->txtMenge(), kb->txtPreis(), txtPLUNr(), txtPLUMenge(), txtPLUArt()})
        if (box) box->installEventFilter(this);

    // Looks the name up at each change of the number and turns the text black again after a red
    // "unbekannt". An emptied number returns early, so whoever clears it must clear txtPLUArt as
    // well.
    if (QLineEdit* nr = txtPLUNr())
        connect(nr, &QLineEdit::textChanged, this, [this](const QString& text) {
            state.blnPLUMengeNew = false;
            if (text.isEmpty()) return;
            txtPLUArt()->setStyleSheet(QStringLiteral("color: black;"));
            txtPLUArt()->setText(getPLUName(context().db, text));
        });

    // indexOfTopLevelItem counts from 0 and gives -1 for an item that is not a top-level row, so
    // adding 1 yields the position from 1, or 0 for no line.
    connect(LvWare(), &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* item) { LvWare_ItemClick(LvWare()->indexOfTopLevelItem(item) + 1); });
    state.resetForLoad();
}

OrderEntryPanel::~OrderEntryPanel() {
    // The dialog's parent is the window, not this panel, so it would outlive the panel.
    // deleteLater leaves the deletion to the event loop, in case one of the dialog's own signals
    // is still being handled.
    if (m_preisDialog) m_preisDialog->deleteLater();
}

void OrderEntryPanel::resetEntryState() {
    OrderPanel::resetEntryState();
    state.resetForOrder(true);
    state.intLineSent = 0;
    // Target 0 sends the digit keys to strNumInput, the quantity entry outside the PLU panel.
    state.intKeyTarget = 0;
}

void OrderEntryPanel::resetCourse() {
    state.strGang.clear();
    state.strGangOn = QStringLiteral("0");
}

// Built anew for each action, so it reflects the present waiter, order and connection. The host's
// values come first, objConn() steps in for an invalid connection, and production mode, seat and
// course are always overwritten from this panel. A copy kept across a key press would still hold
// the old seat and course.
OrderContext OrderEntryPanel::context() const {
    OrderContext ctx = host.context ? host.context() : OrderContext{};
    if (!ctx.db.isValid()) ctx.db = objConn();
    ctx.prodMode = prodMode();
    ctx.sitz = state.strSitz;
    ctx.gang = state.strGang;
    if (!ctx.sendTerminalMessage) ctx.sendTerminalMessage = orderEntryServices().sendTerminalMessage;
    return ctx;
}

// The host's answer takes precedence over the database. Without it, an empty or non-numeric
// kellnerID converts to 0 and that number is looked up. Callers treat 1 as granted and any other
// value as refused.
int OrderEntryPanel::userRight(int right) const {
    if (host.userRight) return host.userRight(right);
    return getUserRight(context().kellnerID.trimmed().toLongLong(), right);
}

void OrderEntryPanel::focusLock() {
    if (intKellnerSchloss != 2 && host.focusLockBox) host.focusLockBox();
}

void OrderEntryPanel::showNoLinkWarning() {
    MsgCstm2(QStringLiteral("WARNUNG!\r\n\r\nKeine Verbindung mit Hauptkasse."), QStringLiteral("WARNUNG!"),
             3, 1, false, {QStringLiteral("Ok")});
}

bool OrderEntryPanel::ensureConnection() {
    return ensureDatabaseConnection(this);
}

// --- Keys -----------------------------------------------------------------------

void OrderEntryPanel::fillCategoryKeys(int prodMode) {
    // Loaded on the first fill; if no rates come back, the list stays empty and the next fill
    // tries again.
    if (varTaxRates.isEmpty()) loadTaxRates();
    const QList<TouchButton*> keys = categoryKeys();
    for (int i = 0; i < keys.size(); ++i) {
        TouchButton* k = keys[i];
        // Keys are refilled many times but may be connected only once: a second connection would
        // run the handler twice for one click.
        if (!k->property(kWired).toBool()) {
            connect(k, &QPushButton::clicked, this, [this, i] { pressCategoryKey(i); });
            k->setProperty(kWired, true);
        }
        // Key 0 is wired like the others but keeps its look and tag, as the rows from the database
        // start at key 1.
        if (i == 0) continue;
        k->setBackAndHoverColor(varBtnBackColor);
        k->setForeColor(varBtnForeColor);
        k->setHoverForeColor(varBtnForeColor);
        k->setProperty("Tag", QString());
        k->setText(QString());
    }
    const QList<CategoryKey> rows = readCategoryKeys(context().db, prodMode);
    // Row n - 1 goes to key n: the first row lands on key 1, and with 20 keys at most 19 rows are
    // shown. A row without a colour keeps the standard one set above.
    for (int n = 1; n <= rows.size() && n < keys.size(); ++n) {
        const CategoryKey& c = rows[n - 1];
        TouchButton* k = keys[n];
        if (c.colour) k->setBackColor(*c.colour);
        k->setText(c.caption);
        k->setProperty("Tag", c.tag);
        k->setFontSize(intKassenBtnFont);
        k->show();
    }
    pumpMessages();
}

void OrderEntryPanel::fillArticleKeys(int categoryId) {
    const QList<TouchButton*> keys = articleKeys();
    // A missing or unreadable setting counts as 0, and then no key is cleared or shown by the loop
    // below.
    const int c =
        vbCInt(readSetting(QStringLiteral("PROGRAMM"), QStringLiteral("ArtTasteSpalten"))).value_or(0);
    const int r =
        vbCInt(readSetting(QStringLiteral("PROGRAMM"), QStringLiteral("ArtTasteZeilen"))).value_or(0);
    // With 5 columns and 4 rows this gives keys 1 to 20, or 1 to 19 when intArtikelPosition is 0.
    const int n = intArtikelPosition != 0 ? c * r : c * r - 1;
    for (int i = 0; i < keys.size(); ++i) {
        TouchButton* k = keys[i];
        if (!k->property(kWired).toBool()) {
            connect(k, &QPushButton::clicked, this, [this, i] { pressArticleKey(i); });
            k->setProperty(kWired, true);
        }
        // Wiring above covers every key, while clearing and showing is limited to the grid's
        // positions 1 to n.
        if (i < 1 || i > n) continue;
        k->setText(QString());
        k->setBackAndHoverColor(varBtnBackColor);
        k->setProperty("Tag", QString());
        k->show();
    }
    const OrderContext ctx = context();
    const QList<ArticleKey> rows = readArticleKeys(ctx.db, categoryId);
    for (int j = 1; j <= rows.size() && j < keys.size(); ++j) {
        const ArticleKey& a = rows[j - 1];
        TouchButton* k = keys[j];
        k->setText(a.caption);
        if (a.colour) k->setBackColor(*a.colour);
        k->setProperty("Tag", a.tag);
    }
    pumpMessages();
    // An empty optional leaves cmdHH as it is; only a definite answer switches it.
    const std::optional<bool> hh = happyHourKeyEnabled(ctx.db, categoryId, ctx.currentTime());
    if (hh) button(QStringLiteral("cmdHH"))->setEnabled(*hh);
}

void OrderEntryPanel::pressCategoryKey(int index) {
    pbCat1Prod()->show();
    if (intArtikelPosition == 0) pbCat1Group()->hide();
    // value() gives a null pointer for an index out of range, which ends as an empty tag. Such a
    // key, or one without a category, still brings the article keys to the front but keeps
    // intCatID and their contents.
    const QString tag =
        categoryKeys().value(index) ? categoryKeys()[index]->property("Tag").toString() : QString();
    if (!tag.isEmpty()) {
        intCatID = vbCInt(tag).value_or(0);
        fillArticleKeys(intCatID);
    }
    focusLock();
}

void OrderEntryPanel::pressArticleKey(int index) {
    // Comes before the checks, so even a blank key drops the chosen position; delete and edit then
    // do nothing until a line is chosen again.
    state.intWareIndex = 0;
    TouchButton* k = articleKeys().value(index);
    if (!k || k->text().isEmpty()) return;
    const QString id = k->property("Tag").toString();
    // The price is read from the database: a lost connection is said (and
    // opened again when the server is back) before anything else.
    if (!ensureConnection()) return;
    // Tells an unknown article from one whose price is 0: the first is ignored, the second asks
    // for a price.
    bool found = false;
    const double price = readArtikelPrice(context().db, id, &found);
    if (!found) return;
    if (price == 0) {
        // Must be set before the dialog opens, because the price handler in the constructor books
        // whatever article stands here. The dialog does not block, so this method returns at once.
        strPreisArtikel = id;
        openPreisDialog();
        return;
    }
    bookArtikel(id, 0);
}

// --- Bookings ----------------------------------------------------------------

namespace {
// 0 means that no customer display is configured. Otherwise a positive intLinevolume wins over the
// display's own line width.
int displayWidth() {
    if (strCustomerDisplayPort.trimmed().isEmpty()) return 0;
    return intLinevolume > 0 ? intLinevolume : displayLineWidth();
}
} // namespace

// Callers pass priceSource 0 from an article key and 1 when the price was typed into the hidden
// box.
void OrderEntryPanel::bookArtikel(const QString& articleId, int priceSource) {
    const OrderContext ctx = context();
    if (ctx.linkMissing()) {
        showNoLinkWarning();
        return;
    }
    if (!ensureConnection()) return;
    // The leading :: reaches the free function, which the member of the same name would otherwise
    // hide.
    const OrderBookingResult r = ::bookArtikel(ctx, articleId, priceSource, m_txtFreiePreisangabe->text(),
                                               state.menge, displayWidth());
    afterBooking(r);
}

// Turns a booking result into what the user sees. Only the part after the switch, reached by
// Booked alone, updates the category, the display, the quantity and the list; the refusals return
// earlier and leave the list untouched.
void OrderEntryPanel::afterBooking(const OrderBookingResult& r) {
    switch (r.status) {
    case BookingStatus::NoLink:
        showNoLinkWarning();
        return;
    case BookingStatus::UnknownPlu:
        txtPLUArt()->setStyleSheet(QStringLiteral("color: %1;").arg(colorFromRgbNumber(0xFF).name()));
        txtPLUArt()->setText(QStringLiteral("PLU-Nummer unbekannt"));
        return;
    case BookingStatus::NeedsPrice:
        // The pending quantity is not cleared here, so it still applies when the price has been
        // entered and the article is booked: with 3 set beforehand, the second attempt again gets
        // 3.
        intCatID = r.catID;
        strPreisArtikel = r.articleId;
        openPreisDialog();
        return;
    case BookingStatus::BadQuantity:
        // With the PLU panel open the quantity stands in a visible box, so it is marked there and
        // can be corrected in place.
        if (pbPlu()->isVisible()) {
            markBox(txtPLUMenge(), true);
            return;
        }
        // The quantity key's quantity counts for one booking: a refused one
        // goes too, or every article key would refuse it again without a word.
        state.menge.clear();
        MsgCstm(QStringLiteral("Menge: %1\r\nDer Artikel wurde nicht gebucht.").arg(r.error),
                QStringLiteral("Menge"), 3, 1, false, {QStringLiteral("Ok")});
        return;
    case BookingStatus::Booked:
        break;
    case BookingStatus::DatabaseError:
        reportDatabaseFailure(QStringLiteral("Die Buchung wurde nicht gespeichert."), r.error, this);
        return;
    default:
        return;
    }
    intCatID = r.catID;
    pumpMessages();
    // The display's answer is not said: the order list shows the line.
    if (!r.displayText.isEmpty()) (void)showDisplayArtikel(r.displayText, r.displayAmount);
    state.menge.clear();
    // The newly booked line is looked up only when the article calls for an offer. If it is found
    // and the service is set, the service takes over and the list is not rebuilt here; in all
    // other cases it is.
    const QString newest =
        r.offerBeilage ? getLastArtikelLine(context().db, r.articleId, r.line.bonID) : QString();
    if (!newest.isEmpty() && orderEntryServices().offerBeilage)
        orderEntryServices().offerBeilage(this, r.articleId, newest);
    else
        populateWare();
    pumpMessages();
}

void OrderEntryPanel::pressNumKey(int index) {
    // The position follows the keypad from the top left: index 0 is "7", index 4 is "5" and index
    // 9 is "0". An index outside the list gives an empty text and adds nothing.
    static const QStringList digits = {QStringLiteral("7"), QStringLiteral("8"), QStringLiteral("9"),
                                       QStringLiteral("4"), QStringLiteral("5"), QStringLiteral("6"),
                                       QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                                       QStringLiteral("0")};
    const QString digit = digits.value(index);
    // Target 0 collects the digits unseen in strNumInput, 2 appends to the PLU quantity, and any
    // other value appends to the PLU number.
    if (state.intKeyTarget == 0)
        state.strNumInput += digit;
    else if (state.intKeyTarget == 2)
        txtPLUMenge()->setText(txtPLUMenge()->text() + digit);
    else
        txtPLUNr()->setText(txtPLUNr()->text() + digit);
}

void OrderEntryPanel::cmdMenge_Click() {
    // Outside the PLU panel, the collected digits become the quantity of the next booking: after 1
    // and 2, strMenge is "12", strMengeX is "x" and strNumInput is empty for the next number.
    if (state.intKeyTarget == 0) {
        state.menge.strMengeX = QStringLiteral("x");
        state.menge.strMenge = state.strNumInput;
        state.strNumInput.clear();
    } else if (state.blnPLUMengeNew) {
        txtPLUMenge()->clear();
    } else {
        txtPLUNr()->clear();
        txtPLUArt()->clear();
        txtPLUMenge()->setText(QStringLiteral("1"));
        txtPLUNr()->setFocus();
    }
}

QLineEdit* OrderEntryPanel::txtPLUNr() const {
    return findChild<QLineEdit*>(QStringLiteral("txtPLUNr"));
}
QLineEdit* OrderEntryPanel::txtPLUArt() const {
    return findChild<QLineEdit*>(QStringLiteral("txtPLUArt"));
}
QLineEdit* OrderEntryPanel::txtPLUMenge() const {
    return findChild<QLineEdit*>(QStringLiteral("txtPLUMenge"));
}

void OrderEntryPanel::cmdPLU_Click() {
    // From now on the digit keys write into the PLU number, until a tap on the quantity box or the
    // panel's exit changes the target.
    state.intKeyTarget = 1;
    state.blnPLUMengeNew = false;
    pbPlu()->show();
    pbPlu()->raise();
    txtPLUMenge()->setText(QStringLiteral("1"));
    txtPLUNr()->setFocus();
}

void OrderEntryPanel::cmdPLUDone_Click() {
    if (txtPLUNr()->text().isEmpty()) {
        txtPLUNr()->setStyleSheet(css(kBadPanelColour, 0));
        return;
    }
    // Removes the mark of an earlier attempt first, so a red box afterwards belongs to this one.
    markBox(txtPLUMenge(), false);
    const OrderContext ctx = context();
    const OrderBookingResult r =
        bookPLU(ctx, txtPLUNr()->text(), txtPLUMenge()->text(), state.menge, displayWidth());
    afterBooking(r);
    // afterBooking skips the rebuild when it hands over to the offerBeilage service, so the list
    // is brought up to date here for PLU bookings.
    if (r.booked() && r.offerBeilage) populateWare();
    txtPLUNr()->setFocus();
    state.blnPLUMengeNew = false;
}

void OrderEntryPanel::cmdPLUExit_Click() {
    pbPlu()->hide();
    txtPLUNr()->clear();
    txtPLUNr()->setStyleSheet(css(0xFFFFFF, 0));
    // Emptying the number does not empty the name, because the textChanged handler returns early
    // on an empty text.
    txtPLUArt()->clear();
    txtPLUMenge()->setText(QStringLiteral("1"));
    markBox(txtPLUMenge(), false);
    // Gives the digit keys back to the quantity entry; otherwise they would keep writing into the
    // hidden panel.
    state.intKeyTarget = 0;
    state.blnPLUMengeNew = false;
}

void OrderEntryPanel::markBox(QLineEdit* box, bool bad) {
    if (!box) return;
    // The PLU quantity box has no dark colour of its own: an empty style sheet returns it to its
    // inherited look. The free article's boxes get their dark colour set explicitly. A null box is
    // ignored.
    if (box == txtPLUMenge()) {
        box->setStyleSheet(bad ? css(kBadBoxColour, 0xFFFFFF) : QString());
        return;
    }
    box->setStyleSheet(css(bad ? kBadBoxColour : kBoxColour, 0xFFFFFF));
}

// --- Free article, free text, free price ---------------------------------------------

void OrderEntryPanel::loadTaxRates() {
    varTaxRates = ::loadTaxRates(context().db);
    pumpMessages();
    TouchButton* mwst = picBoxKeyboard()->cmdMwst();
    // Without any rate the key offers 0 % (a free article is then booked without VAT).
    mwst->setText(plainNumberText(varTaxRates.value(0, 0.0)) + QLatin1Char('%'));
}

void OrderEntryPanel::cmdMwst_Click() {
    TouchButton* mwst = picBoxKeyboard()->cmdMwst();
    // The caption is the only place where the chosen rate is kept: this steps it on to the next
    // one, and cmdOASave_Click reads the rate back from the text. Neither opening nor closing the
    // free entry resets it, so the choice carries over to the next free article.
    mwst->setText(nextTaxCaption(mwst->text(), varTaxRates));
}

void OrderEntryPanel::cmdFreiProd_Click() {
    PosKeyboard* kb = picBoxKeyboard();
    kb->show();
    kb->raise();
    pbFreeText()->hide();
    kb->txtMenge()->setText(QStringLiteral("1"));
    // Drops the chosen line and tells the host, so that no line action aims at an old line during
    // the entry.
    state.strHiddenTempProd.clear();
    state.intWareIndex = 0;
    publishSelection();
    kb->setFocusField(QStringLiteral("txtPreis"));
    kb->txtPreis()->clear();
    // The free text entry uses the same keyboard and hides these two, so they have to be shown
    // again here.
    kb->cmdOASave()->show();
    kb->pbDiverse()->show();
    kb->txtPreis()->setFocus();
}

void OrderEntryPanel::cmdOASave_Click() {
    PosKeyboard* kb = picBoxKeyboard();
    const FreeArticleEntry entry{kb->txtWare()->text(), kb->txtMenge()->text(), kb->txtPreis()->text(),
                                 taxRateOfCaption(kb->cmdMwst()->text())};
    const OrderBookingResult r = bookFreiArtikel(context(), entry, state.menge);
    if (r.status == BookingStatus::NoLink) {
        showNoLinkWarning();
        return;
    }
    if (r.status == BookingStatus::BadInput) {
        // All three boxes are set on each refusal, so a corrected one turns dark again while the
        // others stay red. If only the price is bad, the flags are false, false, true.
        markBox(kb->txtWare(), r.badName);
        markBox(kb->txtMenge(), r.badQuantity);
        markBox(kb->txtPreis(), r.badPrice);
        if (r.badName)
            kb->pbDiverse()->setStyleSheet(
                QStringLiteral("background-color: %1;").arg(colorFromRgbNumber(kBadPanelColour).name()));
        if (!r.error.isEmpty()) systemMessage(r.error, QString(), 0, this);
        return;
    }
    if (r.status == BookingStatus::DatabaseError)
        reportDatabaseFailure(QStringLiteral("Die Buchung wurde nicht gespeichert."), r.error, this);
    // Anything not booked ends here with the boxes still filled, so the entry can be tried again.
    if (!r.booked()) return;
    pumpMessages();
    closeFreeEntry();
    populateWare();
    pbCat1Group()->lower();
    pbCat1Prod()->lower();
}

// Shared by save, cancel and exit: hides the keyboard and puts the entry back to its starting
// values, so that the next one starts without old text or red marks.
void OrderEntryPanel::closeFreeEntry() {
    PosKeyboard* kb = picBoxKeyboard();
    kb->hide();
    pbFreeText()->hide();
    // Production modes 1 and 2 each have their own preset name; in any other mode the name last
    // typed stays.
    if (prodMode() == 1)
        kb->txtWare()->setText(readSetting(QStringLiteral("GLOBAL"), QStringLiteral("DiverseText1")));
    else if (prodMode() == 2)
        kb->txtWare()->setText(readSetting(QStringLiteral("GLOBAL"), QStringLiteral("DiverseText2")));
    kb->txtMenge()->setText(QStringLiteral("1"));
    kb->txtPreis()->clear();
    for (QLineEdit* box : {kb->txtWare(), kb->txtMenge(), kb->txtPreis()})
        markBox(box, false);
    // The panel gets its own colour back with the boxes.
    kb->pbDiverse()->setStyleSheet(QString());
}

void OrderEntryPanel::cmdExtraText_Click() {
    state.strHiddenTempProd.clear();
    state.intWareIndex = 0;
    publishSelection();
    PosKeyboard* kb = picBoxKeyboard();
    kb->setFocusField(QStringLiteral("txtFreeText"));
    txtFreeText()->clear();
    kb->cmdOASave()->hide();
    kb->pbDiverse()->hide();
    pbFreeText()->show();
    kb->show();
    kb->raise();
    pbFreeText()->raise();
    // No line is chosen any more, so the keys that act on a line are switched off. The next
    // populateWare sets them again through applyKeys if the order has a line.
    button(QStringLiteral("cmdArtikelEdit"))->setEnabled(false);
    button(QStringLiteral("cmdSitz"))->setEnabled(false);
    txtFreeText()->setFocus();
}

// Books the text as a line of the order. After saving, the keyboard stays open with an empty box,
// so several texts can follow one another.
void OrderEntryPanel::cmdSaveFreeText_Click() {
    const OrderBookingResult r = bookFreeText(context(), txtFreeText()->text(), state.menge);
    if (r.status == BookingStatus::NoLink) {
        showNoLinkWarning();
        return;
    }
    if (r.status == BookingStatus::DatabaseError) {
        // The text stays in the box to be saved again.
        reportDatabaseFailure(QStringLiteral("Der Text wurde nicht gespeichert."), r.error, this);
        return;
    }
    if (r.status == BookingStatus::BadInput) {
        // The text stays in the box to be changed.
        systemMessage(r.error, QString(), 0, this);
        return;
    }
    pumpMessages();
    txtFreeText()->clear();
    populateWare();
}

void OrderEntryPanel::openPreisDialog() {
    // Only one price dialog at a time: a second request while one exists is dropped.
    if (m_preisDialog) return;
    // The screen stays locked while the dialog is open. Confirming unlocks it through the hidden
    // box's handler, cancelling through the handler below.
    if (host.setScreenEnabled) host.setScreenEnabled(false);
    m_preisDialog = new frmPreisEingabe(window());
    connect(m_preisDialog, &frmPreisEingabe::priceConfirmed, this,
            [this](const QString& text) { m_txtFreiePreisangabe->setText(text); });
    connect(m_preisDialog, &frmPreisEingabe::cancelled, this, [this] {
        if (host.setScreenEnabled) host.setScreenEnabled(true);
    });
    m_preisDialog->txtCalculator()->clear();
    m_preisDialog->txtCalculator()->setEnabled(true);
    QApplication::restoreOverrideCursor();
    // show() returns at once; the price or the cancellation arrives later through the signals
    // connected above.
    m_preisDialog->show();
}

// --- The list ---------------------------------------------------------------------------

void OrderEntryPanel::populateWare() {
    // Replaces m_list and the rows of the tree together, then chooses the last article line and
    // sets the keys to suit it. Any earlier selection is lost, so a caller that needs a certain
    // line must remember its ID and choose it again, as takeSentLineRoad does.
    const OrderContext ctx = context();
    // The discount line's text only when a customer is linked (the language file is read at each call).
    const std::optional<OrderList> read = readOrderList(
        ctx.db, OrderListQuery{ctx.bonNr, ctx.kellnerID, ctx.kundenID, ctx.kundenRabatt,
                               ctx.kundenID != 0 ? getLangText(QStringLiteral("0513")) : QString()});
    if (!read) {
        // The order could not be read: the list says nothing it does not
        // know (no other order's lines, no empty order), and the loss is said.
        if (ctx.bonNr == 0 || ctx.kellnerID.isEmpty()) return;
        // Both are emptied together: delete, edit and selectOrderLine check positions against
        // m_list, so an old position cannot reach a line that is no longer shown.
        m_list = OrderList();
        LvWare()->clear();
        reportDatabaseFailure(QStringLiteral("Die Bestellung konnte nicht gelesen werden."),
                              sql::connectionLostText(), this);
        return;
    }
    m_list = *read;
    QTreeWidget* lv = LvWare();
    lv->clear();
    if (m_printerIcon.isNull()) m_printerIcon = QIcon(appPath(QStringLiteral("images/printer.ico")));
    QList<QTreeWidgetItem*> items;
    items.reserve(m_list.items.size());
    for (const OrderListItem& entry : m_list.items) {
        auto* item = new QTreeWidgetItem(entry.cols);
        item->setTextAlignment(wareCol::Betrag, Qt::AlignRight | Qt::AlignVCenter);
        if (entry.printed) item->setIcon(0, m_printerIcon);
        items.append(item);
    }
    lv->addTopLevelItems(items);
    fitWareColumns();
    // Counts every row, the discount line included, so the arrow keys can reach that one too.
    state.intWareCount = int(m_list.items.size());
    // The discount line comes after the selection of the last line.
    int lines = state.intWareCount;
    // With four rows of which the last is "KRT", lines becomes 3: position 3 is chosen while
    // intWareCount stays 4.
    if (lines > 0 && m_list.items.last().col(wareCol::PLU) == QLatin1String("KRT")) --lines;
    if (lines == 0) {
        lv->clearSelection();
        lv->setCurrentItem(nullptr);
    } else {
        button(QStringLiteral("cmdWareOben"))->show();
        button(QStringLiteral("cmdWareUnten"))->show();
        state.intWareIndex = lines;
        state.strClickedLine.clear();
        const OrderListItem& last = m_list.items[lines - 1];
        // The line's ID is what seat, course, price and cancellation work with, so it must change
        // together with intWareIndex.
        state.strHiddenTempProd = last.col(wareCol::ID);
        ++intReloadCount;
        applyKeys(keysAfterRefresh(
            last, readSettingInt(QStringLiteral("GLOBAL"), QStringLiteral("SitzVisible"), 0) == 1));
        QTreeWidgetItem* item = lv->topLevelItem(lines - 1);
        // Setting the current row in code does not raise itemClicked, so LvWare_ItemClick does not
        // run and strClickedLine stays empty.
        lv->setCurrentItem(item);
        lv->scrollToItem(item);
        focusLock();
        publishSelection();
    }
    pumpMessages();
    // A second scroll, to the very last row, brings a discount line below the chosen one into
    // view.
    if (state.intWareCount > 0) lv->scrollToItem(lv->topLevelItem(state.intWareCount - 1));
    if (host.setTotal) host.setTotal(formatAmount(m_list.total));
    if (host.setScreenEnabled) host.setScreenEnabled(true);
}

void OrderEntryPanel::applyKeys(const LineKeyState& keys) {
    button(QStringLiteral("cmdArtDelete"))->setEnabled(keys.artDelete);
    button(QStringLiteral("cmdHH"))->setEnabled(keys.hh);
    button(QStringLiteral("cmdArtikelEdit"))->setEnabled(keys.artikelEdit);
    button(QStringLiteral("cmdSitz"))->setEnabled(keys.sitz);
    // The course key is changed only when keys holds a value for it; otherwise it keeps its
    // present state.
    if (keys.gang) button(QStringLiteral("cmdGang"))->setEnabled(*keys.gang);
}

// The host gets the whole state, so it has to be up to date before this call.
void OrderEntryPanel::publishSelection() {
    if (host.selectionChanged) host.selectionChanged(state);
}

void OrderEntryPanel::selectOrderLine(int index) {
    // Takes positions from 1, so 3 means m_list.items[2] and the tree's row 2. It does not set
    // intWareIndex; callers do that beforehand.
    if (index < 1 || index > m_list.items.size()) return;
    state.strClickedLine.clear();
    const OrderListItem& item = m_list.items[index - 1];
    state.strHiddenTempProd = item.col(wareCol::ID);
    ++intReloadCount;
    applyKeys(keysForSelection(
        item, readSettingInt(QStringLiteral("GLOBAL"), QStringLiteral("SitzVisible"), 0) == 1,
        readSettingInt(QStringLiteral("GLOBAL"), QStringLiteral("GangVisible"), 0) == 1));
    QTreeWidgetItem* row = LvWare()->topLevelItem(index - 1);
    LvWare()->setCurrentItem(row);
    LvWare()->scrollToItem(row);
    focusLock();
    publishSelection();
}

void OrderEntryPanel::LvWare_ItemClick(int index) {
    state.intWareIndex = index;
    if (index > 0) selectOrderLine(index);
    // Must come after selectOrderLine, which clears it. This marks a line as tapped, as opposed to
    // one reached by the arrows or by a refresh, and is published again for that reason.
    state.strClickedLine = QString::number(index);
    publishSelection();
}

void OrderEntryPanel::cmdWareUnten_Click() {
    // Stops at the end of the list and does nothing without a chosen line. With 4 rows and
    // position 3 it moves to 4, which disables this key and leaves the upward one enabled.
    if (state.intWareIndex <= 0 || state.intWareIndex >= state.intWareCount) return;
    ++state.intWareIndex;
    button(QStringLiteral("cmdWareUnten"))->setEnabled(state.intWareIndex != state.intWareCount);
    button(QStringLiteral("cmdWareOben"))->setEnabled(state.intWareIndex != 1);
    selectOrderLine(state.intWareIndex);
}

void OrderEntryPanel::cmdWareOben_Click() {
    LvWare()->clearSelection();
    // At position 1 or with no line chosen, only the highlight is removed and the position stays.
    if (state.intWareIndex <= 1) return;
    --state.intWareIndex;
    button(QStringLiteral("cmdWareUnten"))->setEnabled(state.intWareIndex != state.intWareCount);
    button(QStringLiteral("cmdWareOben"))->setEnabled(state.intWareIndex != 1);
    selectOrderLine(state.intWareIndex);
}

void OrderEntryPanel::cmdSitz_Click() {
    const KeyEffect e = pressSeatKey(state);
    button(QStringLiteral("cmdSitz"))->setText(e.caption);
    // Without moveLine the press changes just the key's caption and the seat for coming bookings;
    // with it, the chosen line is also moved to the new seat.
    if (!e.moveLine) return;
    const OrderContext ctx = context();
    setLineSeat(ctx.db, state.strHiddenTempProd, state.strSitz);
    if (ctx.isOrderTerminal() && ctx.sendTerminalMessage)
        ctx.sendTerminalMessage({QStringLiteral("34"), lineTerminalId(ctx.db, state.strHiddenTempProd),
                                 QString::number(ctx.bonNr), state.strSitz});
    pumpMessages();
    populateWare();
    state.strClickedLine.clear();
    // Has to follow populateWare, whose applyKeys may have enabled the key for the line it chose.
    button(QStringLiteral("cmdArtikelEdit"))->setEnabled(false);
}

void OrderEntryPanel::cmdGang_Click() {
    const OrderContext ctx = context();
    if (ctx.linkMissing()) {
        showNoLinkWarning();
        return;
    }
    const KeyEffect e = pressCourseKey(state);
    button(QStringLiteral("cmdGang"))->setText(e.caption);
    if (!e.moveLine) return;
    // ctx was built before the key press, so the new course is taken from state and not from
    // ctx.gang.
    setLineCourse(ctx.db, state.strHiddenTempProd, state.strGang);
    if (ctx.isOrderTerminal() && ctx.sendTerminalMessage)
        ctx.sendTerminalMessage({QStringLiteral("35"), lineTerminalId(ctx.db, state.strHiddenTempProd),
                                 QString::number(ctx.bonNr), state.strGang});
    state.strClickedLine.clear();
    pumpMessages();
    populateWare();
}

int OrderEntryPanel::countOrderLines() const {
    return ::countOrderLines(m_list.items);
}

void OrderEntryPanel::cmdArtDelete_Click() {
    if (state.intWareIndex < 1 || state.intWareIndex > m_list.items.size()) return;
    // Yields the right needed, the action code for the admin gate and whether the line was already
    // sent. The state is published before the gate opens, so the host knows which line is meant.
    const DeleteRequest request = prepareDelete(state, m_list.items[state.intWareIndex - 1]);
    pumpMessages();
    publishSelection();
    if (userRight(request.right) != 1) {
        if (host.openAdminGate) host.openAdminGate(request.adminAction);
        return;
    }
    // A sent line is not cancelled here but goes through the reason dialog; an unsent one is
    // cancelled at once.
    if (request.sent) {
        state.intStornoMode = 3;
        if (orderEntryServices().openStornoReason) orderEntryServices().openStornoReason(window(), state);
        return;
    }
    cancelSelectedLineNow();
}

void OrderEntryPanel::cancelSelectedLineNow() {
    runLineCancellation(cancelLineNow);
}

// Runs the cancellation passed in and acts on its step: AskReason moves to the route for sent
// lines, Cancelled, Failed and LineChanged rebuild the list, and any other step changes nothing on
// screen. The rebuild comes before the message, so the list behind the box is already current.
void OrderEntryPanel::runLineCancellation(const LineCancellation& cancel) {
    CancelServices services;
    services.writeMonitoring = orderEntryServices().writeMonitoring;
    services.freeTisch = host.freeTisch;
    const DeleteStep step = cancel(context(), state, countOrderLines(), services);
    if (step == DeleteStep::AskReason) {
        takeSentLineRoad();
        return;
    }
    if (step == DeleteStep::Cancelled || step == DeleteStep::Failed || step == DeleteStep::LineChanged)
        populateWare();
    if (step == DeleteStep::LineChanged || (step == DeleteStep::Failed && !state.strCancelRefusal.isEmpty()))
        MsgCstm(QStringLiteral("Die Position wurde nicht storniert:\r\n") + state.strCancelRefusal,
                QStringLiteral("Storno..."), 3, 1, false, {QStringLiteral("Ok")});
    if (step != DeleteStep::Cancelled) return;
    // Follows the rebuild on purpose: populateWare chooses the last remaining line and may have
    // enabled both keys.
    button(QStringLiteral("cmdArtikelEdit"))->setEnabled(false);
    button(QStringLiteral("cmdSitz"))->setEnabled(false);
    publishSelection();
}

void OrderEntryPanel::takeSentLineRoad() {
    // Copied first, because populateWare overwrites strHiddenTempProd with the ID of the last
    // line.
    const QString lineId = state.strHiddenTempProd;
    // The message box lets other events run while it is open, so the panel may be destroyed
    // meanwhile. The QPointer then turns null, and the method must not touch a member after that.
    QPointer<OrderEntryPanel> self(this);
    MsgCstm(state.strCancelRefusal, QStringLiteral("Storno..."), 3, 1, false, {QStringLiteral("Ok")});
    if (!self) return;
    // The list shows what the database holds; the same line is chosen again
    // and goes the way of a sent line: the right for it, the reason, the slip.
    populateWare();
    // 0 stands for not found: if the line has gone from the order in the meantime, there is
    // nothing left to cancel.
    int index = 0;
    for (int i = 0; i < m_list.items.size(); ++i)
        if (m_list.items[i].col(wareCol::ID) == lineId) index = i + 1;
    if (index == 0) return;
    state.intWareIndex = index;
    selectOrderLine(index);
    prepareDelete(state, m_list.items[index - 1]);
    // Set after prepareDelete so that these values hold: the cancellation has asked for a reason,
    // and the line is treated as sent whatever prepareDelete made of it.
    state.intLineSent = 1;
    state.strAdminAction = QStringLiteral("10");
    if (userRight(12) != 1) {
        if (host.openAdminGate) host.openAdminGate(state.strAdminAction);
        return;
    }
    state.intStornoMode = 3;
    if (orderEntryServices().openStornoReason) orderEntryServices().openStornoReason(window(), state);
}

void OrderEntryPanel::cmdHH_Click() {
    if (userRight(3) != 1) {
        // Leaves the price change pending; once the gate has been passed, runGuardedAction(4)
        // carries it out for the line still chosen.
        state.strAdminAction = QStringLiteral("4");
        if (host.openAdminGate) host.openAdminGate(state.strAdminAction);
        return;
    }
    if (!state.strHiddenTempProd.isEmpty()) setHHPrice();
}

void OrderEntryPanel::setHHPrice() {
    const HHPriceResult r = ::setHHPrice(context(), state.strHiddenTempProd);
    if (r.noLink) {
        showNoLinkWarning();
        return;
    }
    if (!r.changed) return;
    populateWare();
    // Must come after populateWare, which sets this key again for the line it chooses.
    button(QStringLiteral("cmdHH"))->setEnabled(false);
    pumpMessages();
}

// Carries out the action that waited for the admin gate: 4 changes the price, 9 cancels the chosen
// line at once, 10 asks for the reason. It checks no right itself, so call it only after the gate
// has been passed. False means the code is not one of these, and strAdminAction is then left as it
// was.
bool OrderEntryPanel::runGuardedAction(int actionCode) {
    if (actionCode != 4 && actionCode != 9 && actionCode != 10) return false;
    // Cleared before it runs: the action may leave the next one pending (an
    // immediate cancellation that finds the line sent asks for "10").
    state.strAdminAction.clear();
    switch (actionCode) {
    case 4:
        if (!state.strHiddenTempProd.isEmpty()) setHHPrice();
        break;
    case 9:
        cancelSelectedLineNow();
        break;
    case 10:
        state.intStornoMode = 3;
        if (orderEntryServices().openStornoReason) orderEntryServices().openStornoReason(window(), state);
        break;
    }
    return true;
}

void OrderEntryPanel::cmdArtikelEdit_Click() {
    if (state.intWareIndex < 1 || state.intWareIndex > m_list.items.size()) return;
    const OrderListItem& item = m_list.items[state.intWareIndex - 1];
    // Text that is not a number counts as 0. Both values must be in state before the dialog opens,
    // since it is handed that state.
    state.intZutatMode = vbCInt(item.col(wareCol::Mode)).value_or(0);
    state.intArtHHRabatt = vbCInt(item.col(wareCol::HHRabatt)).value_or(0);
    publishSelection();
    if (orderEntryServices().openArtikelDetails)
        orderEntryServices().openArtikelDetails(window(), state.strHiddenTempProd, state);
}

void OrderEntryPanel::updateParkingButtons() {
    const OrderContext ctx = context();
    const TischContext tisch = ctx.tischContext();
    QString error;
    const std::optional<int> counter = countOwnOrders(tisch, 2, &error);
    // The second count runs only if the first succeeded, so error keeps the first failure and one
    // loss gives one report. A count that could not be read is shown as 0.
    const std::optional<int> takeaway = counter ? countOwnOrders(tisch, 3, &error) : std::nullopt;
    // One "no connection" box per loss, as every refresh of the plan says it.
    if (!counter || !takeaway) reportDatabaseFailure(QString(), error, this);
    if (host.showParkingCounts) host.showParkingCounts(counter.value_or(0), takeaway.value_or(0));
}

bool OrderEntryPanel::eventFilter(QObject* watched, QEvent* event) {
    // While the panel is closing, its keyboard and boxes may already be gone, so they are not
    // looked up any more.
    if (isClosing(this)) return OrderPanel::eventFilter(watched, event);
    const QEvent::Type t = event->type();
    if (t == QEvent::MouseButtonPress || t == QEvent::MouseButtonDblClick) {
        PosKeyboard* kb = picBoxKeyboard();
        if (watched == txtPLUNr()) {
            state.intKeyTarget = 1;
        } else if (watched == txtPLUMenge()) {
            // Makes the next press of cmdMenge empty only this box; a change of the PLU number
            // takes the flag back.
            state.blnPLUMengeNew = true;
            state.intKeyTarget = 2;
        } else if (watched == txtPLUArt()) {
            state.blnPLUMengeNew = false;
        } else if (watched == kb->txtWare()) {
            kb->setFocusField(QStringLiteral("txtWare"));
        } else if (watched == kb->txtPreis()) {
            kb->setFocusField(QStringLiteral("txtPreis"));
        } else if (watched == kb->txtMenge() && t == QEvent::MouseButtonPress) {
            kb->txtMenge()->clear();
            kb->setFocusField(QStringLiteral("txtMenge"));
        }
    }
    // The click is never swallowed by the branches above, so the box still takes the focus and
    // places its cursor as usual.
    return OrderPanel::eventFilter(watched, event);
}

/*
 * Lets a waiter pass open tables or counter orders to another user or, on a main till, to another
 * till. refresh() loads the current operator's orders, fills the lists and target boxes and puts
 * the form back to its start. The click handlers then keep the two kinds of target exclusive and
 * decide when the hand-over key is enabled. cmdTUebergeben_Click() checks the target, collects the
 * marked rows, has them moved and calls refresh() again. intTischFunktion decides between the two
 * lists with toggle keys and the single level list, and m_tables, m_orders and m_all must stay in
 * step with the lists they filled.
 */
#include "pos/handoverpanel.h"

#include "core/convert.h"
#include "core/database.h"
#include "core/language.h"
#include "core/lookups_master.h"
#include "core/msgbox.h"
#include "core/programstate.h"
#include "pos/frmmain.h"
#include "pos/functionpanel.h"
#include "pos/orderentrypanel.h"
#include "pos/posservices.h"
#include "pos/posstate.h"
#include "pos/poswindows.h"
#include "pos/touchbutton.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTreeWidget>

namespace {

// One pixel is 15 twips, rounded to the nearest: 120 twips give 8 pixels, and 700 give 46.67 and
// so 47.
int px(double twips) {
    return int(twips / 15.0 + 0.5);
}

// The settings hold colours as decimal text; text that is no number counts as 0.
QString css(const QString& rgbNumberText) {
    return colorFromRgbNumber(rgbNumberText.toLongLong()).name();
}

constexpr qint64 kMissingIdColour = 0xC0C0FF; // &HC0C0FF, light red

} // namespace

// Creates the controls once and reads font size and colours from the settings at that moment.
// refresh() does not read them again, so a panel that already exists keeps its look. The lists and
// boxes stay empty until refresh() is called.
HandoverPanel::HandoverPanel(QWidget* parent) : QWidget(parent) {
    setObjectName(poswindows::HandoverPanel);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, colorFromRgbNumber(varPanelBackColor));
    setPalette(p);
    const int textFont = intKassenTextFont > 0 ? intKassenTextFont : 12;
    const QString fore = QStringLiteral("color: %1;").arg(css(strPanelForeColor));

    cmdUETisch = new TouchButton(QStringLiteral("Tische"), this);
    cmdUETisch->setObjectName(QStringLiteral("cmdUETisch"));
    cmdUEOrder = new TouchButton(QStringLiteral("Theke / außer Haus"), this);
    cmdUEOrder->setObjectName(QStringLiteral("cmdUEOrder"));
    for (TouchButton* b : {cmdUETisch, cmdUEOrder}) {
        b->setCheckable(true);
        b->setFontSize(textFont);
        b->setHoverColor(0x202060);
        b->setHoverForeColor(0xFFFFFF);
    }
    connect(cmdUETisch, &QPushButton::clicked, this, &HandoverPanel::cmdUETisch_Click);
    connect(cmdUEOrder, &QPushButton::clicked, this, &HandoverPanel::cmdUEOrder_Click);

    pbUE = new QWidget(this);
    pbUE->setObjectName(QStringLiteral("pbUE"));
    auto makeList = [this, textFont](QWidget* parent, const QString& name) {
        auto* l = new QTreeWidget(parent);
        l->setObjectName(name);
        l->setRootIsDecorated(false);
        l->setSelectionMode(QAbstractItemView::ExtendedSelection);
        l->setSelectionBehavior(QAbstractItemView::SelectRows);
        QFont f = l->font();
        f.setPointSize(textFont);
        l->setFont(f);
        l->setStyleSheet(QStringLiteral("QTreeWidget { background: %1; color: %2; }")
                             .arg(colorFromRgbNumber(varPanelBackColor).name(), css(strPanelForeColor)));
        // A click on a row is enough to enable the hand-over key; whether rows are really marked
        // is looked at when the key is pressed.
        connect(l, &QTreeWidget::itemClicked, this, [this, l] { enableForList(l); });
        return l;
    };
    // The two lists for numbered tables live in pbUE and share one place there. The level list is
    // a child of the panel itself, so it can be shown while pbUE is hidden.
    lvTischUser = makeList(pbUE, QStringLiteral("lvTischUser"));
    lvUserOrder = makeList(pbUE, QStringLiteral("lvUserOrder"));
    lvUserEbeneOrder = makeList(this, QStringLiteral("lvUserEbeneOrder"));

    Label12 =
        new QLabel(QStringLiteral("mit Taste \"Strg\"(Ctrl) können Sie mehrere Tische markieren"), this);
    Label12->setObjectName(QStringLiteral("Label12"));
    lblUser = new QLabel(QStringLiteral("übergeben an Bediener (die Kasse):"), this);
    lblUser->setObjectName(QStringLiteral("lblUser"));
    lblCKasse = new QLabel(QStringLiteral("oder Kasse:"), this);
    lblCKasse->setObjectName(QStringLiteral("lblCKasse"));
    Label3 = new QLabel(QStringLiteral("Bediener:"), this);
    Label3->setObjectName(QStringLiteral("Label3"));
    for (QLabel* l : {Label12, lblUser, lblCKasse, Label3}) {
        l->setStyleSheet(fore);
        l->setWordWrap(true);
        QFont f = l->font();
        f.setPointSize(textFont);
        l->setFont(f);
    }

    ComboUser = new QComboBox(this);
    ComboUser->setObjectName(QStringLiteral("ComboUser"));
    ComboKasse = new QComboBox(this);
    ComboKasse->setObjectName(QStringLiteral("ComboKasse"));
    txtAKasseUser = new QLineEdit(this);
    txtAKasseUser->setObjectName(QStringLiteral("txtAKasseUser"));
    for (QWidget* w : {static_cast<QWidget*>(ComboUser), static_cast<QWidget*>(ComboKasse),
                       static_cast<QWidget*>(txtAKasseUser)}) {
        QFont f = w->font();
        f.setPointSize(textFont + 2);
        w->setFont(f);
    }
    // activated comes only from a choice by the user, not from setCurrentIndex(). Each handler can
    // therefore reset the other box without setting off that box's handler.
    connect(ComboUser, &QComboBox::activated, this, &HandoverPanel::ComboUser_Click);
    connect(ComboKasse, &QComboBox::activated, this, &HandoverPanel::ComboKasse_Click);
    // Typing removes the error colour. textEdited is not sent for clear(), which is why refresh()
    // resets the colour itself.
    connect(txtAKasseUser, &QLineEdit::textEdited, this, [this] { setTypedIdRed(false); });

    cmdTUebergeben = new TouchButton(QStringLiteral("übergeben"), this);
    cmdTUebergeben->setObjectName(QStringLiteral("cmdTUebergeben"));
    cmdTUebergeben->setFontSize(textFont + 2);
    connect(cmdTUebergeben, &QPushButton::clicked, this, &HandoverPanel::cmdTUebergeben_Click);
    // Comes last because layOut() uses all the controls created above.
    layOut();
}

void HandoverPanel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layOut();
}

// The lists on the left, as the screen layout places them; the target on
// the right.
void HandoverPanel::layOut() {
    // Sizes are worked out in twips and converted only when set. On the right-hand side the code
    // counts in pixels instead.
    const double w = width() * 15.0, h = height() * 15.0;
    const double leftWidth = w * 0.58;
    // The hint below the list stays whole: the list gives way to it.
    const double hintHeight = qMax(300.0, Label12->heightForWidth(px(leftWidth - 240)) * 15.0);
    // The 600 is the top of the list, 120 the gap to the hint and 60 the bottom margin. With a
    // height of 9000 twips and a hint of 600, the list gets min(7800, 7620) = 7620. The hint then
    // starts at 8340 and has exactly 600 left. On a very low panel the list keeps 900.
    const double pbUEHeight = qMax(900.0, qMin(h - 1200, h - 600 - 120 - hintHeight - 60));
    // The 360 stands for three gaps of 120. At leftWidth 6960 each key is 3300 wide and the second
    // ends at 3540 + 3300 = 6840, flush with the list below.
    const double toggleW = (leftWidth - 360) / 2;
    cmdUETisch->setGeometry(px(120), px(120), px(toggleW), px(420));
    cmdUEOrder->setGeometry(px(240 + toggleW), px(120), px(toggleW), px(420));
    pbUE->setGeometry(px(120), px(600), px(leftWidth - 240), px(pbUEHeight));
    for (QTreeWidget* l : {lvTischUser, lvUserOrder})
        l->setGeometry(0, px(60), pbUE->width(), px(pbUEHeight - 120));
    const double label12Top = 600 + pbUEHeight + 120;
    Label12->setGeometry(px(120), px(label12Top), px(leftWidth - 240), px(qMax(300.0, h - label12Top - 60)));
    // The level list starts at the top margin because the toggle keys are hidden when it is in
    // use, and it ends 120 twips above the hint.
    lvUserEbeneOrder->setGeometry(px(120), px(120), px(leftWidth - 240), px(label12Top - 120 - 120));

    const int x = px(leftWidth + 120);
    // The target column takes what is left, but at least 80 pixels. A panel 800 pixels wide gives
    // x = 472 and a width of 800 - 472 - 8 = 320.
    const int rw = qMax(80, width() - x - px(120));
    const int row = qMax(ComboUser->sizeHint().height(), 30) + 6;
    int y = px(120);
    lblUser->setGeometry(x, y, rw, 2 * row - 6);
    y += 2 * row;
    ComboUser->setGeometry(x, y, rw, row - 4);
    y += row + px(180);
    lblCKasse->setGeometry(x, y, rw, row - 4);
    y += row;
    ComboKasse->setGeometry(x, y, rw, row - 4);
    y += row + px(120);
    Label3->setGeometry(x, y, rw, row - 4);
    y += row;
    txtAKasseUser->setGeometry(x, y, rw, row - 4);
    const int keyH = qMax(row + 10, px(900));
    // The key is placed from the bottom edge upwards, independent of the rows above it.
    cmdTUebergeben->setGeometry(x, height() - px(120) - keyH, rw, keyH);
}

// The hidden column 0 shifts everything by one: widths.at(0) belongs to column 1. Items are added
// in the order of rows and must stay in it, so sorting must not be switched on:
// cmdTUebergeben_Click() finds the row of a marked item by its index.
void HandoverPanel::fillList(QTreeWidget* list, const QList<HandoverRow>& rows, const QStringList& headers,
                             const QList<int>& widths) {
    list->clear();
    list->setColumnCount(int(headers.size()) + 1);
    list->setHeaderLabels(QStringList{QString()} + headers);
    list->setColumnHidden(0, true); // the order number
    for (int c = 0; c < widths.size(); ++c)
        list->setColumnWidth(c + 1, px(widths.at(c)));
    for (const HandoverRow& r : rows) {
        auto* item = new QTreeWidgetItem(list, QStringList{QString::number(r.bonNr)} + r.texts);
        item->setData(0, Qt::UserRole, r.rowId);
    }
}

// Everything chosen or marked before is lost here. If handover is not available the panel hides
// and its lists keep their old content.
void HandoverPanel::refresh() {
    if (!handoverAvailable()) {
        hide();
        return;
    }
    const QString op = strKellnerID;
    const QSqlDatabase db = objConn();
    if (intTischFunktion != 0) {
        lvUserEbeneOrder->show();
        lvUserEbeneOrder->raise();
        pbUE->hide();
        cmdUETisch->hide();
        cmdUEOrder->hide();
        // With neither key checked, ComboUser_Click() leaves the hand-over key as it is, so in
        // this mode a click in the list has to enable it.
        cmdUETisch->setChecked(false);
        cmdUEOrder->setChecked(false);
        m_all = listOwnLevelOrders(db, op);
        fillList(lvUserEbeneOrder, m_all,
                 {QString(), getLangText(QStringLiteral("0498")), getLangText(QStringLiteral("0499"))},
                 {500, 1700, 1700});
    } else {
        lvUserEbeneOrder->hide();
        pbUE->show();
        cmdUETisch->show();
        cmdUEOrder->show();
        lvTischUser->show();
        lvUserOrder->hide();
        cmdUETisch->setChecked(true);
        cmdUEOrder->setChecked(false);
        // Both lists are loaded at once, so the toggle keys only switch visibility and need no
        // query.
        m_tables = listOwnTables(db, op);
        m_orders = listOwnOrders(db, op);
        fillList(lvTischUser, m_tables, {QString(), getLangText(QStringLiteral("0497"))}, {700, 2800});
        fillList(lvUserOrder, m_orders, {QString(), getLangText(QStringLiteral("0500"))}, {700, 2800});
    }
    showDropDown(*ComboUser, handoverUserEntries(db, op));
    const bool mainTill = intKassenStatus == 1;
    lblCKasse->setVisible(mainTill);
    ComboKasse->setVisible(mainTill);
    // The view is back on the tables, so the lock set by cmdUEOrder_Click() has to go.
    ComboKasse->setEnabled(true);
    if (mainTill) fillComboKasse(*ComboKasse, QString(), QStringLiteral(" -- auswählen -- "));
    txtAKasseUser->clear();
    setTypedIdRed(false);
    txtAKasseUser->hide();
    Label3->hide();
    cmdTUebergeben->setEnabled(false);
    show();
    // Puts the panel beneath its sibling widgets, so that those overlapping it stay visible and
    // usable.
    lower();
}

QTreeWidget* HandoverPanel::listInUse() const {
    if (intTischFunktion != 0) return lvUserEbeneOrder;
    return cmdUEOrder->isChecked() ? lvUserOrder : lvTischUser;
}

void HandoverPanel::enableForList(QTreeWidget* list) {
    // Depends on the list having rows, not on a selection.
    cmdTUebergeben->setEnabled(list->topLevelItemCount() > 0);
}

void HandoverPanel::setTypedIdRed(bool red) {
    txtAKasseUser->setStyleSheet(
        red ? QStringLiteral("QLineEdit { background: %1; }").arg(colorFromRgbNumber(kMissingIdColour).name())
            : QString());
}

// Entries with data of 0 or less are no real choice and change nothing. A real one drops the till
// target and its typed staff number, because only one target may be set.
void HandoverPanel::ComboUser_Click() {
    if (ComboUser->currentData().toInt() <= 0) return;
    // The till box is filled only on a main till, so only there is it put back to its first entry.
    if (intKassenStatus == 1) ComboKasse->setCurrentIndex(0);
    txtAKasseUser->clear();
    txtAKasseUser->hide();
    Label3->hide();
    if (cmdUETisch->isChecked())
        enableForList(lvTischUser);
    else if (cmdUEOrder->isChecked())
        enableForList(lvUserOrder);
}

// The staff number is asked for only while a till is chosen. Going back to the first entry hides
// the field again and leaves the user box alone.
void HandoverPanel::ComboKasse_Click() {
    const bool chosen = ComboKasse->currentData().toInt() > 0;
    txtAKasseUser->setVisible(chosen);
    Label3->setVisible(chosen);
    if (chosen) {
        ComboUser->setCurrentIndex(0);
        txtAKasseUser->setFocus();
    }
}

void HandoverPanel::cmdUETisch_Click() {
    // The key is checkable and flips its own state on a click, so a second press would uncheck it.
    // Setting both states here keeps exactly one of the two checked.
    cmdUETisch->setChecked(true);
    cmdUEOrder->setChecked(false);
    lvTischUser->show();
    lvUserOrder->hide();
    enableForList(lvTischUser);
    ComboKasse->setEnabled(true);
}

void HandoverPanel::cmdUEOrder_Click() {
    cmdUEOrder->setChecked(true);
    cmdUETisch->setChecked(false);
    lvUserOrder->show();
    lvTischUser->hide();
    enableForList(lvUserOrder);
    // Counter orders go only to a user, not to another till. cmdTUebergeben_Click() reads this
    // disabled state, so a till chosen earlier does not count while this list is in use.
    ComboKasse->setEnabled(false);
    txtAKasseUser->hide();
    Label3->hide();
}

// The early returns leave marks and input as they are, so the user can correct them. Once the
// target is accepted and the list has rows, the form is refreshed at the end, whether the move
// worked, failed or nothing was marked.
void HandoverPanel::cmdTUebergeben_Click() {
    if (!handoverAvailable()) return;
    const QSqlDatabase db = objConn();
    HandoverChoice choice;
    choice.mainTill = intKassenStatus == 1 && ComboKasse->isEnabled();
    choice.kassenId = intKassenID;
    choice.userData = ComboUser->currentData().toInt();
    // A till counts only if the box is enabled; otherwise 0 says that none is chosen.
    choice.kasseData = choice.mainTill ? ComboKasse->currentData().toInt() : 0;
    choice.typedStaff = txtAKasseUser->text();
    const HandoverTarget target = handoverTarget(db, choice);
    // Only a typed staff number that is missing or refused is shown in colour. Any other status
    // short of Ok ends the press without a message.
    if (target.status == HandoverTarget::TypedIdMissing || target.status == HandoverTarget::TypedIdRefused) {
        setTypedIdRed(true);
        return;
    }
    if (target.status != HandoverTarget::Ok) return;

    QTreeWidget* list = listInUse();
    if (list->topLevelItemCount() == 0) return;
    // The rows must belong to the list in use, since they are matched by position: if items 0 and
    // 2 are marked, rows 0 and 2 are handed over.
    const QList<HandoverRow>& rows = list == lvTischUser ? m_tables : list == lvUserOrder ? m_orders : m_all;
    QList<HandoverRow> marked;
    for (int i = 0; i < list->topLevelItemCount() && i < rows.size(); ++i)
        if (list->topLevelItem(i)->isSelected()) marked << rows.at(i);
    const bool counterOrders = list == lvUserOrder;
    if (!marked.isEmpty()) {
        const HandoverResult r = handOverOrders(db, marked, strKellnerID, target);
        if (!r.ok)
            MsgCstm(QStringLiteral("Die Tische wurden nicht übergeben.\r\n\r\n") + r.error,
                    QStringLiteral("Tisch übergeben"), 3, 1, false, {QStringLiteral("Ok")});
        else if (counterOrders)
            if (frmMain* screen = frmMain::instance()) screen->orderEntry()->updateParkingButtons();
    }
    refresh();
}

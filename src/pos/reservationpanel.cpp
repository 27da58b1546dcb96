/*
 * Takes table reservations on the function screen: an entry frame on the left, the list of
 * reservations on the right and a calendar that opens over both. The widgets are placed by hand in
 * layOut, which runs again whenever the size, the message or the calendar needs it. A save
 * collects the texts of the fields, lets saveReservation judge them, and clears the entry and
 * reads the list anew only on success. A touch on a list row stores its number in intReservID,
 * which the delete key then uses. The customer's number travels in a hidden field beside the name.
 */
#include "pos/reservationpanel.h"

#include "core/amountcolumns.h"
#include "core/convert.h"
#include "core/database.h"
#include "core/datenames.h"
#include "core/handcursor.h"
#include "core/journal.h"
#include "core/language.h"
#include "core/msgbox.h"
#include "core/programstate.h"
#include "core/settings.h"
#include "pos/frmmain.h"
#include "pos/functionpanel.h"
#include "pos/orderdialogs.h"
#include "pos/poswindows.h"
#include "pos/reservations.h"
#include "pos/touchbutton.h"

#include <QAbstractItemView>
#include <QCalendarWidget>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>
#include <functional>

namespace {

// Twips to whole pixels at a fixed 15 to 1, rounded to the nearest: 120 gives 8, 2700 gives 180.
// Adding a half before the cut is right for positive values only.
int px(double twips) {
    return int(twips / 15.0 + 0.5);
}

constexpr qint64 kNoStartColour = 0x8080FF; // &H8080FF, light red

QString background(qint64 rgbNumber) {
    return QStringLiteral("background: %1;").arg(colorFromRgbNumber(rgbNumber).name());
}

// A time list that opens at the first time from now on (the end list at the
// chosen start) while no time is chosen: an evening's time is at hand, and
// only a touch on an entry chooses it.
class ReservationTimeCombo : public QComboBox {
public:
    // The position is passed as a function, not a number, because it depends on the clock or on
    // the other list and is asked anew at each opening.
    ReservationTimeCombo(std::function<int()> openAt, QWidget* parent)
        : QComboBox(parent), m_openAt(std::move(openAt)) {}

    void showPopup() override {
        QComboBox::showPopup();
        // A chosen entry keeps the place the base class gives it. The empty list must leave here
        // too, since the clamp below needs an upper limit of at least 0.
        if (currentIndex() >= 0 || count() == 0) return;
        const QModelIndex at = model()->index(std::clamp(m_openAt(), 0, count() - 1), modelColumn());
        // This moves only the mark inside the opened list. The box's own index stays at -1, so
        // closing the list without a touch still means that no time is chosen.
        view()->setCurrentIndex(at);
        view()->scrollTo(at, QAbstractItemView::PositionAtTop);
        // Once more when the list has its final size on the screen.
        QTimer::singleShot(0, view(),
                           [v = view(), at] { v->scrollTo(at, QAbstractItemView::PositionAtTop); });
    }

private:
    std::function<int()> m_openAt;
};

// Logical columns of the list as the rules fill them; the end is shown
// before the name.
constexpr int kListId = 0, kListTisch = 1, kListVon = 2, kListName = 3, kListBis = 4;

} // namespace

// Creates the widgets once, sets their fonts, connects them and does a first layout. The list gets
// its columns and rows only in refresh, so the layout at this point must cope with a bare list.
ReservationPanel::ReservationPanel(QWidget* parent) : QWidget(parent) {
    setObjectName(poswindows::ReservationsPanel);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, colorFromRgbNumber(varPanelBackColor));
    setPalette(p);
    const int textFont = intKassenTextFont > 0 ? intKassenTextFont : 12;
    const QString fore =
        QStringLiteral("color: %1;").arg(colorFromRgbNumber(strPanelForeColor.toLongLong()).name());

    frameTischReserv = new QGroupBox(QStringLiteral(" Tisch reservieren "), this);
    frameTischReserv->setObjectName(QStringLiteral("frameTischReserv"));
    frameTischReserv->setStyleSheet(QStringLiteral("QGroupBox { %1 font-weight: bold; }").arg(fore));
    auto label = [&](const QString& text, const QString& name) {
        auto* l = new QLabel(text, frameTischReserv);
        l->setObjectName(name);
        l->setStyleSheet(fore + QStringLiteral(" font-weight: normal;"));
        return l;
    };
    m_lblTisch = label(QStringLiteral("Tisch:"), QStringLiteral("lblTischReserv"));
    m_lblDate =
        label(getLangText(QStringLiteral("0518")) + QLatin1Char(':'), QStringLiteral("lblReservDate"));
    m_lblVon = label(QStringLiteral("von"), QStringLiteral("lblReservVon"));
    m_lblBis = label(QStringLiteral("bis"), QStringLiteral("lblReservBis"));
    m_lblName = label(QStringLiteral("auf Name:"), QStringLiteral("lblReservName"));

    ComboTischReserv = new QComboBox(frameTischReserv);
    ComboTischReserv->setObjectName(QStringLiteral("ComboTischReserv"));
    txtReservierungDate = new QLineEdit(frameTischReserv);
    txtReservierungDate->setObjectName(QStringLiteral("txtReservierungDate"));
    imgCalender = new TouchButton(QStringLiteral("..."), frameTischReserv);
    imgCalender->setObjectName(QStringLiteral("imgCalender"));
    ComboReservierenVon = new ReservationTimeCombo(
        [] { return reservationTimeIndexFrom(QTime::currentTime()); }, frameTischReserv);
    ComboReservierenVon->setObjectName(QStringLiteral("ComboReservierenVon"));
    ComboReservierenBis = new ReservationTimeCombo(
        [this] {
            const int von = ComboReservierenVon->currentIndex();
            // With a start chosen at index 40 the end list opens at 40 too; without one it opens
            // at the present time, as the start list does.
            return von >= 0 ? von : reservationTimeIndexFrom(QTime::currentTime());
        },
        frameTischReserv);
    ComboReservierenBis->setObjectName(QStringLiteral("ComboReservierenBis"));
    for (QComboBox* c : {ComboReservierenVon, ComboReservierenBis}) {
        c->addItems(reservationTimes());
        // Filling an empty box makes its first entry current, so the choice has to be taken back
        // or the first time would count as chosen.
        c->setCurrentIndex(-1);
        // A short list under the box that scrolls, not one as tall as the screen.
        c->setStyleSheet(QStringLiteral("QComboBox { combobox-popup: 0; }"));
        c->setMaxVisibleItems(10);
        c->view()->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        // The 40 pixels on top of the text's width leave room for the scroll bar, which always
        // shows.
        c->view()->setMinimumWidth(c->view()->sizeHintForColumn(0) + 40);
    }
    txtReservName = new QLineEdit(frameTischReserv);
    txtReservName->setObjectName(QStringLiteral("txtReservName"));
    imgKunden = new TouchButton(QStringLiteral("Kunde"), frameTischReserv);
    imgKunden->setObjectName(QStringLiteral("imgKunden"));
    txtResKundenNr = new QLineEdit(frameTischReserv);
    txtResKundenNr->setObjectName(QStringLiteral("txtResKundenNr"));
    // Never shown: it only carries the customer's number from takeCustomer to the save.
    txtResKundenNr->hide();
    cmdReservieren = new TouchButton(QStringLiteral("reservieren"), frameTischReserv);
    cmdReservieren->setObjectName(QStringLiteral("cmdReservieren"));
    m_lblMessage = label(QString(), QStringLiteral("lblReservMessage"));
    m_lblMessage->setWordWrap(true);
    m_lblMessage->hide();

    LvTischReserve = new NameListTree(this);
    LvTischReserve->setObjectName(QStringLiteral("LvTischReserve"));
    LvTischReserve->setRootIsDecorated(false);
    LvTischReserve->setSelectionBehavior(QAbstractItemView::SelectRows);
    LvTischReserve->setWordWrap(true);
    LvTischReserve->setStyleSheet(QStringLiteral("QTreeWidget { background: %1; color: %2; }")
                                      .arg(colorFromRgbNumber(strListBackColor.toLongLong()).name(),
                                           colorFromRgbNumber(strListForeColor.toLongLong()).name()));
    cmdReservDelete = new TouchButton(QStringLiteral("löschen"), this);
    cmdReservDelete->setObjectName(QStringLiteral("cmdReservDelete"));

    // The calendar opens over the panel and closes with the pick.
    MonthView1 = new QCalendarWidget(this);
    MonthView1->setObjectName(QStringLiteral("MonthView1"));
    MonthView1->setGridVisible(true);
    MonthView1->setLocale(programDateLocale());
    MonthView1->hide();

    // Runs after the frame's children are complete, because a widget created later would keep the
    // default font. The list lies outside the frame and gets its font separately.
    for (QWidget* w : frameTischReserv->findChildren<QWidget*>()) {
        QFont f = w->font();
        f.setPointSize(textFont);
        w->setFont(f);
    }
    QFont listFont = LvTischReserve->font();
    listFont.setPointSize(textFont);
    LvTischReserve->setFont(listFont);
    // The touch buttons take their size through their own setter; the delete key is not a child of
    // the frame and is reached only here.
    for (TouchButton* b : {imgCalender, imgKunden, cmdReservieren, cmdReservDelete})
        b->setFontSize(textFont);

    connect(imgCalender, &QPushButton::clicked, this, &ReservationPanel::imgCalender_Click);
    connect(MonthView1, &QCalendarWidget::clicked, this, [this](const QDate& d) {
        txtReservierungDate->setText(systemShortDateText(d));
        MonthView1->hide();
    });
    connect(imgKunden, &QPushButton::clicked, this, &ReservationPanel::imgKunden_Click);
    connect(cmdReservieren, &QPushButton::clicked, this, &ReservationPanel::cmdReservieren_Click);
    connect(cmdReservDelete, &QPushButton::clicked, this, &ReservationPanel::cmdReservDelete_Click);
    connect(LvTischReserve, &QTreeWidget::itemClicked, this, &ReservationPanel::LvTischReserve_ItemClick);
    // Typing a new date takes back the mark and the message that a refused date has left.
    connect(txtReservierungDate, &QLineEdit::textEdited, this, [this] {
        txtReservierungDate->setStyleSheet(QString());
        m_lblMessage->hide();
    });

    txtReservierungDate->setText(formatDateText(QDate::currentDate()));
    layOut();
}

// The sizes used in the constructor are provisional; the real ones arrive here.
void ReservationPanel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layOut();
}

// The entry frame on the left, the list on the right as wide as its columns
// and as tall as the panel allows, the delete key under the frame.  On a
// narrow panel the labels stand above their fields.
void ReservationPanel::layOut() {
    const int g = px(120);
    // The frame as narrow as its fields allow (labels above them): the list
    // beside it shows number, table, start, end and the whole name.
    // Start and end side by side need room for two whole times.
    const int timeWidth =
        std::max(ComboReservierenVon->sizeHint().width(), ComboReservierenBis->sizeHint().width());
    // Three tenths of the panel, but at least 180 pixels and enough for two times side by side,
    // and never more than half the panel. With a panel of 1000 pixels and times of 80, the
    // candidates are 180, 300 and 182, so the frame gets 300.
    const int frameW =
        std::min(width() / 2, std::max({px(2700), width() * 3 / 10, 2 * timeWidth + px(90) + 2 * g}));
    const int row = qMax(ComboTischReserv->sizeHint().height(), txtReservName->sizeHint().height()) + 2;
    // The two large keys are at least 48 pixels high, and higher when the font makes the fields
    // taller than 40.
    const int keyH = qMax(row + 8, px(720));
    const int labelW = std::max({m_lblTisch->sizeHint().width(), m_lblDate->sizeHint().width(),
                                 m_lblName->sizeHint().width(), m_lblVon->sizeHint().width()}) +
                       6;
    const int inner = frameW - 2 * g;
    // Labels go above as soon as less than 180 pixels would remain beside them. With a label width
    // of 80, an inner width of 284 leaves 204 and keeps them beside; an inner width of 224 leaves
    // 144 and stacks them.
    const bool stacked = inner - labelW < px(2700);
    const int fieldX = stacked ? g : g + labelW;
    const int fieldW = qMax(40, stacked ? inner : inner - labelW);
    const int labelH = m_lblTisch->sizeHint().height();
    // The small keys beside the fields hold their captions at 9 points at
    // least (the frame and a pixel of air on both sides).
    int smallKey = qMax(row, px(600));
    for (TouchButton* k : {imgCalender, imgKunden}) {
        QFont f = k->font();
        f.setPointSizeF(kMinKeyCaptionPoints);
        smallKey = qMax(smallKey, QFontMetrics(f).horizontalAdvance(k->text()) + 8);
    }
    // The running top edge inside the frame, starting below the group box's title. The steps below
    // move it on, so their order is the order on the screen.
    int y = qMax(frameTischReserv->fontMetrics().height() + 4, px(300));
    // Places one label with its field and an optional small key, then moves y past them. The gap
    // after a row is 3 pixels when stacked and 6 otherwise.
    auto place = [&](QLabel* l, QWidget* field, TouchButton* key) {
        if (stacked) {
            l->setGeometry(g, y, inner, labelH);
            y += labelH;
        } else {
            l->setGeometry(g, y, labelW, row);
        }
        // The field gives up the key's width and a gap of 4, so the key's right edge lines up with
        // the fields that have no key.
        const int w = key ? fieldW - smallKey - 4 : fieldW;
        field->setGeometry(fieldX, y, w, row);
        if (key) key->setGeometry(fieldX + w + 4, y, smallKey, row);
        y += row + px(stacked ? 45 : 90);
    };
    place(m_lblTisch, ComboTischReserv, nullptr);
    place(m_lblDate, txtReservierungDate, imgCalender);
    // Half of the field width less the gap of 6 pixels: 284 gives two boxes of 139.
    const int half = (fieldW - px(90)) / 2;
    if (stacked && half >= timeWidth) {
        // Start and end side by side: the frame stays short enough for its key.
        m_lblVon->setGeometry(g, y, half, labelH);
        m_lblBis->setGeometry(fieldX + half + px(90), y, half, labelH);
        y += labelH;
        ComboReservierenVon->setGeometry(fieldX, y, half, row);
        ComboReservierenBis->setGeometry(fieldX + half + px(90), y, half, row);
        y += row + px(45);
    } else {
        place(m_lblVon, ComboReservierenVon, nullptr);
        place(m_lblBis, ComboReservierenBis, nullptr);
    }
    place(m_lblName, txtReservName, imgKunden);
    y += px(45);
    cmdReservieren->setGeometry(fieldX, y, fieldW, keyH);
    y += keyH + px(60);
    // A label counts as visible only when its parents are shown as well. Without a message the
    // height is 0 and the frame closes up.
    const int messageH = m_lblMessage->isVisible() ? m_lblMessage->heightForWidth(inner) : 0;
    m_lblMessage->setGeometry(g, y, inner, qMax(0, messageH));
    y += qMax(0, messageH) + g;
    // The frame may not reach the delete key at the bottom. In a panel 528 high with keys of 48,
    // the frame ends at 464 at the latest and the key starts at 472, which leaves the usual gap of
    // 8.
    const int frameH = qMin(y, height() - 2 * g - keyH - g);
    frameTischReserv->setGeometry(g, g, frameW, frameH);
    cmdReservDelete->setGeometry(g, height() - g - keyH, frameW, keyH);

    const int listX = g + frameW + g;
    // The list starts at 8 and is 24 less than the panel, so 16 pixels stay free below it. The
    // lower limits of 80 keep the size positive in a very small panel.
    LvTischReserve->setGeometry(listX, g, qMax(80, width() - listX - g), qMax(80, height() - px(360)));
    // The list's new width must be set first, as the name column takes what the others leave.
    fitListColumns();
    // Large enough to hit a day with a finger, within the panel.
    const QSize cal = MonthView1->sizeHint().expandedTo(QSize(px(5400), px(3600))).boundedTo(size());
    // The calendar hangs under the date field, whose place is relative to the frame, hence the
    // added g. Where it would stick out it moves left or up: 360 pixels wide in a panel of 500, it
    // starts at 140 at most.
    MonthView1->setGeometry(
        qMin(g + fieldX, qMax(0, width() - cal.width())),
        qMin(g + txtReservierungDate->geometry().bottom(), qMax(0, height() - cal.height())), cal.width(),
        cal.height());
}

// Brings the panel up to date for showing: a calendar left open is closed, and the list and the
// tables are read anew. The layout comes last, when the contents that decide the sizes are in
// place.
void ReservationPanel::refresh() {
    frameTischReserv->show();
    LvTischReserve->show();
    cmdReservDelete->show();
    MonthView1->hide();
    listReservations();
    fillTables();
    imgKunden->setCursor(programHandCursor());
    layOut();
}

// The table number is stored as each entry's data, and the save reads it from there, not from the
// caption. A missing setting counts as 0 tables and leaves the box without a choice.
void ReservationPanel::fillTables() {
    ComboTischReserv->clear();
    const int n = readSettingInt(QStringLiteral("GLOBAL"), QStringLiteral("TischMenge"), 0);
    for (int i = 1; i <= n; ++i)
        ComboTischReserv->addItem(QStringLiteral("Tisch ") + QString::number(i), i);
    ComboTischReserv->setCurrentIndex(n > 0 ? 0 : -1);
}

// Rebuilds the list from the database. It runs again after a save and after the delete key, so
// each step has to bear repeating on a list that is already set up.
void ReservationPanel::listReservations() {
    LvTischReserve->clear();
    // On a small screen the list's text is as small as the order list's.
    const frmMain* screen = frmMain::instance();
    QFont listFont = LvTischReserve->font();
    // Without a POS screen the scale is 1 and the set size applies.
    listFont.setPointSizeF(orderListPointSize(intKassenTextFont > 0 ? intKassenTextFont : 12,
                                              screen ? screen->screenLayout().orderScale : 1.0));
    LvTischReserve->setFont(listFont);
    LvTischReserve->setColumnCount(5);
    // Every column says what it holds; "Datum" stands over the dates.
    QStringList headers(5);
    headers[kListId] = QStringLiteral("Nr.");
    headers[kListTisch] = QStringLiteral("Tisch");
    headers[kListVon] = getLangText(QStringLiteral("0518"));
    headers[kListName] = QStringLiteral("Name");
    headers[kListBis] = QStringLiteral("bis");
    LvTischReserve->setHeaderLabels(headers);
    QHeaderView* header = LvTischReserve->header();
    // Only the display order changes; texts are still filled by logical column. The present place
    // of the end column is asked first, so that a second run moves it from 3 to 3 and does not
    // swap the columns back.
    header->moveSection(header->visualIndex(kListBis), kListName);
    const QList<ReservationRow> rows = ::listReservations(objConn());
    for (const ReservationRow& r : rows)
        new QTreeWidgetItem(LvTischReserve, reservationListTexts(r));
    // An empty list gets one blank row. It has no number, so a touch on it chooses nothing.
    if (rows.isEmpty()) new QTreeWidgetItem(LvTischReserve, QStringList{QString()});
    // The last column shown must not grow by itself, as the name column alone is meant to take the
    // spare width.
    header->setStretchLastSection(false);
    for (int c : {kListId, kListTisch, kListVon, kListBis})
        header->setSectionResizeMode(c, QHeaderView::Interactive);
    stretchNameColumn(LvTischReserve, kListName);
    // Kept for the later fits that a resize starts without reading the list again.
    m_listFont = listFont;
    fitListColumns();
    pumpMessages();
}

// Number, table, start and end as wide as their texts; the name takes the
// rest of the list, whole at its blanks (fitNameList).
void ReservationPanel::fitListColumns() {
    // The constructor's layout and early resizes come here before listReservations has set up the
    // five columns; there is nothing to fit until then.
    if (LvTischReserve->columnCount() != 5) return;
    NameListOptions o;
    o.setFont = m_listFont;
    o.setWidths = QVector<int>(5, 1);
    fitNameList(LvTischReserve, kListName, o);
}

// Remembers the touched reservation for the delete key. The blank row of an empty list leaves the
// earlier choice as it is.
void ReservationPanel::LvTischReserve_ItemClick(QTreeWidgetItem* item) {
    if (!item || item->text(0).isEmpty()) return;
    intReservID = item->text(0).toInt();
}

// Hands the entry over as it stands and acts on the answer. Each refusal returns before the reset,
// so the operator can correct the fields and try again.
void ReservationPanel::cmdReservieren_Click() {
    ReservationEntry e;
    // Without a chosen table the data is empty and the number becomes 0.
    e.tischNr = ComboTischReserv->currentData().toLongLong();
    e.dateText = txtReservierungDate->text();
    e.von = ComboReservierenVon->currentIndex() >= 0 ? ComboReservierenVon->currentText() : QString();
    e.bis = ComboReservierenBis->currentIndex() >= 0 ? ComboReservierenBis->currentText() : QString();
    e.name = txtReservName->text();
    e.kundenId = txtResKundenNr->text();
    const ReservationSave r = saveReservation(objConn(), e, strKellnerID, intKassenID);
    switch (r.status) {
    // A new style sheet replaces the old one entirely, so the mark repeats the setting that keeps
    // the popup a short scrolling list.
    case ReservationSave::NoStartTime:
        // The mark stays until the screen is loaded anew.
        ComboReservierenVon->setStyleSheet(
            QStringLiteral("QComboBox { combobox-popup: 0; %1 }").arg(background(kNoStartColour)));
        return;
    case ReservationSave::BadDate:
        txtReservierungDate->setStyleSheet(background(kNoStartColour));
        m_lblMessage->setText(QStringLiteral("Das Datum \"%1\" ist kein gültiges Datum (TT.MM.JJJJ). Die "
                                             "Reservierung wurde nicht gespeichert.")
                                  .arg(txtReservierungDate->text()));
        m_lblMessage->show();
        // The message needs its height, which layOut gives it only once it is visible.
        layOut();
        return;
    case ReservationSave::Failed:
        MsgCstm(QStringLiteral("Die Reservierung wurde nicht gespeichert.\r\n\r\n") + r.error,
                QStringLiteral("Reservierung"), 3, 1, false, {QStringLiteral("Ok")});
        return;
    case ReservationSave::Saved:
        break;
    }
    pumpMessages();
    resetEntry();
    listReservations();
}

// Empties the entry for the next reservation, the date included, and goes back to the first table.
// The closing layout takes back the room of a message that is now hidden.
void ReservationPanel::resetEntry() {
    txtReservName->clear();
    txtReservierungDate->clear();
    txtReservierungDate->setStyleSheet(QString());
    // Otherwise the next reservation would carry the number of the customer before it.
    txtResKundenNr->clear();
    m_lblMessage->hide();
    ComboTischReserv->setCurrentIndex(ComboTischReserv->count() > 0 ? 0 : -1);
    // No time chosen: the next reservation must pick its own start, and gets
    // no end it did not ask for.
    ComboReservierenVon->setCurrentIndex(-1);
    ComboReservierenBis->setCurrentIndex(-1);
    layOut();
}

// Asks before deleting the remembered reservation. The list is read anew in every case, so without
// a choice the key merely refreshes it.
void ReservationPanel::cmdReservDelete_Click() {
    if (intReservID > 0) {
        const int answer = MsgCstm(getLangText(QStringLiteral("0494")), getLangText(QStringLiteral("0495")),
                                   4, 1, false, {QStringLiteral("ja"), QStringLiteral("nein")});
        QString error;
        // Answer 1 is the first key, "ja". The deletion stands behind that test and does not run
        // on any other answer; the message appears only when it was tried and failed.
        if (answer == 1 && !deleteReservation(objConn(), intReservID, &error))
            MsgCstm(QStringLiteral("Die Reservierung wurde nicht gelöscht.\r\n\r\n") + error,
                    QStringLiteral("Reservierung"), 3, 1, false, {QStringLiteral("Ok")});
    }
    listReservations();
}

// Opens the calendar at the date in the field. A text that gives no valid date leaves the calendar
// on the day it had selected.
void ReservationPanel::imgCalender_Click() {
    const QDate shown = reservationDate(txtReservierungDate->text(), QDate::currentDate());
    if (shown.isValid()) MonthView1->setSelectedDate(shown);
    // The calendar's place follows the date field, so it is worked out before the calendar
    // appears.
    layOut();
    MonthView1->show();
    MonthView1->raise();
}

void ReservationPanel::imgKunden_Click() {
    // A window of its own: the screen it would belong to is disabled meanwhile.
    QWidget* box = createPosWindow(poswindows::CustomerBox);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setProperty("intKundenMode", 3);
    // The box gives the screen back when it closes; a placeholder cannot.
    if (hasPosWindow(poswindows::CustomerBox)) setPosScreenEnabled(false);
    showOverPosScreen(box);
}

// Fills in the picked customer: the name where the operator sees it, the number in the hidden
// field that the next save reads.
void ReservationPanel::takeCustomer(const QString& name, qint64 oKID) {
    txtReservName->setText(name);
    txtResKundenNr->setText(QString::number(oKID));
}

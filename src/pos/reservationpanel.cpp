#include "pos/reservationpanel.h"

#include "core/convert.h"
#include "core/database.h"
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
#include <QTreeWidget>

#include <algorithm>

namespace {

int px(double twips) {
    return int(twips / 15.0 + 0.5);
}

constexpr qint64 kNoStartColour = 0x8080FF; // &H8080FF, light red

QString background(qint64 rgbNumber) {
    return QStringLiteral("background: %1;").arg(colorFromRgbNumber(rgbNumber).name());
}

} // namespace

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
    ComboReservierenVon = new QComboBox(frameTischReserv);
    ComboReservierenVon->setObjectName(QStringLiteral("ComboReservierenVon"));
    ComboReservierenBis = new QComboBox(frameTischReserv);
    ComboReservierenBis->setObjectName(QStringLiteral("ComboReservierenBis"));
    for (QComboBox* c : {ComboReservierenVon, ComboReservierenBis}) {
        c->addItems(reservationTimes());
        c->setCurrentIndex(-1);
        // A short list under the box that scrolls, not one as tall as the screen.
        c->setStyleSheet(QStringLiteral("QComboBox { combobox-popup: 0; }"));
        c->setMaxVisibleItems(10);
        c->view()->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        c->view()->setMinimumWidth(c->view()->sizeHintForColumn(0) + 40);
    }
    txtReservName = new QLineEdit(frameTischReserv);
    txtReservName->setObjectName(QStringLiteral("txtReservName"));
    imgKunden = new TouchButton(QStringLiteral("Kunde"), frameTischReserv);
    imgKunden->setObjectName(QStringLiteral("imgKunden"));
    txtResKundenNr = new QLineEdit(frameTischReserv);
    txtResKundenNr->setObjectName(QStringLiteral("txtResKundenNr"));
    txtResKundenNr->hide();
    cmdReservieren = new TouchButton(QStringLiteral("reservieren"), frameTischReserv);
    cmdReservieren->setObjectName(QStringLiteral("cmdReservieren"));
    m_lblMessage = label(QString(), QStringLiteral("lblReservMessage"));
    m_lblMessage->setWordWrap(true);
    m_lblMessage->hide();

    LvTischReserve = new QTreeWidget(this);
    LvTischReserve->setObjectName(QStringLiteral("LvTischReserve"));
    LvTischReserve->setRootIsDecorated(false);
    LvTischReserve->setSelectionBehavior(QAbstractItemView::SelectRows);
    LvTischReserve->setStyleSheet(QStringLiteral("QTreeWidget { background: %1; color: %2; }")
                                      .arg(colorFromRgbNumber(strListBackColor.toLongLong()).name(),
                                           colorFromRgbNumber(strListForeColor.toLongLong()).name()));
    cmdReservDelete = new TouchButton(QStringLiteral("löschen"), this);
    cmdReservDelete->setObjectName(QStringLiteral("cmdReservDelete"));

    // The calendar opens over the panel and closes with the pick.
    MonthView1 = new QCalendarWidget(this);
    MonthView1->setObjectName(QStringLiteral("MonthView1"));
    MonthView1->setGridVisible(true);
    // Month and day names as the date field writes its dates.
    MonthView1->setLocale(dateLocaleFor(qEnvironmentVariable("LC_ALL"), qEnvironmentVariable("LC_TIME"),
                                        qEnvironmentVariable("LANG"), strLanguage));
    MonthView1->hide();

    for (QWidget* w : frameTischReserv->findChildren<QWidget*>()) {
        QFont f = w->font();
        f.setPointSize(textFont);
        w->setFont(f);
    }
    QFont listFont = LvTischReserve->font();
    listFont.setPointSize(textFont);
    LvTischReserve->setFont(listFont);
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
    connect(txtReservierungDate, &QLineEdit::textEdited, this, [this] {
        txtReservierungDate->setStyleSheet(QString());
        m_lblMessage->hide();
    });

    txtReservierungDate->setText(formatDateText(QDate::currentDate()));
    layOut();
}

void ReservationPanel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layOut();
}

// The entry frame on the left, the list on the right as wide as its columns
// and as tall as the panel allows, the delete key under the frame.  On a
// narrow panel the labels stand above their fields.
void ReservationPanel::layOut() {
    const int g = px(120);
    const int listW = px(400 + 1200 + 1800 + 1900) + 24;
    const int frameW = qBound(qMin(px(3000), width() / 2), width() - listW - 3 * g, width() / 2);
    const int row = qMax(ComboTischReserv->sizeHint().height(), txtReservName->sizeHint().height()) + 2;
    const int keyH = qMax(row + 8, px(720));
    const int labelW = std::max({m_lblTisch->sizeHint().width(), m_lblDate->sizeHint().width(),
                                 m_lblName->sizeHint().width(), m_lblVon->sizeHint().width()}) +
                       6;
    const int inner = frameW - 2 * g;
    const bool stacked = inner - labelW < px(2700);
    const int fieldX = stacked ? g : g + labelW;
    const int fieldW = qMax(40, stacked ? inner : inner - labelW);
    const int labelH = m_lblTisch->sizeHint().height();
    const int smallKey = qMax(row, px(600));
    int y = qMax(frameTischReserv->fontMetrics().height() + 4, px(300));
    auto place = [&](QLabel* l, QWidget* field, TouchButton* key) {
        if (stacked) {
            l->setGeometry(g, y, inner, labelH);
            y += labelH;
        } else {
            l->setGeometry(g, y, labelW, row);
        }
        const int w = key ? fieldW - smallKey - 4 : fieldW;
        field->setGeometry(fieldX, y, w, row);
        if (key) key->setGeometry(fieldX + w + 4, y, smallKey, row);
        y += row + px(stacked ? 45 : 90);
    };
    place(m_lblTisch, ComboTischReserv, nullptr);
    place(m_lblDate, txtReservierungDate, imgCalender);
    if (stacked) {
        // Start and end side by side: the frame stays short enough for its key.
        const int half = (fieldW - px(90)) / 2;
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
    const int messageH = m_lblMessage->isVisible() ? m_lblMessage->heightForWidth(inner) : 0;
    m_lblMessage->setGeometry(g, y, inner, qMax(0, messageH));
    y += qMax(0, messageH) + g;
    const int frameH = qMin(y, height() - 2 * g - keyH - g);
    frameTischReserv->setGeometry(g, g, frameW, frameH);
    cmdReservDelete->setGeometry(g, height() - g - keyH, frameW, keyH);

    const int listX = g + frameW + g;
    LvTischReserve->setGeometry(listX, g, qMax(80, width() - listX - g), qMax(80, height() - px(360)));
    // Large enough to hit a day with a finger, within the panel.
    const QSize cal = MonthView1->sizeHint().expandedTo(QSize(px(5400), px(3600))).boundedTo(size());
    MonthView1->setGeometry(
        qMin(g + fieldX, qMax(0, width() - cal.width())),
        qMin(g + txtReservierungDate->geometry().bottom(), qMax(0, height() - cal.height())), cal.width(),
        cal.height());
}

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

void ReservationPanel::fillTables() {
    ComboTischReserv->clear();
    const int n = readSettingInt(QStringLiteral("GLOBAL"), QStringLiteral("TischMenge"), 0);
    for (int i = 1; i <= n; ++i)
        ComboTischReserv->addItem(QStringLiteral("Tisch ") + QString::number(i), i);
    ComboTischReserv->setCurrentIndex(n > 0 ? 0 : -1);
}

void ReservationPanel::listReservations() {
    LvTischReserve->clear();
    LvTischReserve->setColumnCount(4);
    // "Datum" stands over the dates (not over the tables beside them).
    LvTischReserve->setHeaderLabels({QString(), QString(), getLangText(QStringLiteral("0518")), QString()});
    const QList<ReservationRow> rows = ::listReservations(objConn());
    for (const ReservationRow& r : rows)
        new QTreeWidgetItem(LvTischReserve, reservationListTexts(r));
    if (rows.isEmpty()) new QTreeWidgetItem(LvTischReserve, QStringList{QString()});
    // At least the widths of the small list font, wider where the font of
    // this till needs it.
    const QList<int> widths = {400, 1200, 1800, 1900};
    for (int c = 0; c < widths.size(); ++c) {
        LvTischReserve->resizeColumnToContents(c);
        LvTischReserve->setColumnWidth(c, qMax(px(widths.at(c)), LvTischReserve->columnWidth(c) + 12));
    }
    pumpMessages();
}

void ReservationPanel::LvTischReserve_ItemClick(QTreeWidgetItem* item) {
    if (!item || item->text(0).isEmpty()) return;
    intReservID = item->text(0).toInt();
}

void ReservationPanel::cmdReservieren_Click() {
    ReservationEntry e;
    e.tischNr = ComboTischReserv->currentData().toLongLong();
    e.dateText = txtReservierungDate->text();
    e.von = ComboReservierenVon->currentIndex() >= 0 ? ComboReservierenVon->currentText() : QString();
    e.bis = ComboReservierenBis->currentIndex() >= 0 ? ComboReservierenBis->currentText() : QString();
    e.name = txtReservName->text();
    e.kundenId = txtResKundenNr->text();
    const ReservationSave r = saveReservation(objConn(), e, strKellnerID, intKassenID);
    switch (r.status) {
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

void ReservationPanel::resetEntry() {
    txtReservName->clear();
    txtReservierungDate->clear();
    txtReservierungDate->setStyleSheet(QString());
    txtResKundenNr->clear();
    m_lblMessage->hide();
    ComboTischReserv->setCurrentIndex(ComboTischReserv->count() > 0 ? 0 : -1);
    // No time chosen: the next reservation must pick its own start, and gets
    // no end it did not ask for.
    ComboReservierenVon->setCurrentIndex(-1);
    ComboReservierenBis->setCurrentIndex(-1);
    layOut();
}

void ReservationPanel::cmdReservDelete_Click() {
    if (intReservID > 0) {
        const int answer = MsgCstm(getLangText(QStringLiteral("0494")), getLangText(QStringLiteral("0495")),
                                   4, 1, false, {QStringLiteral("ja"), QStringLiteral("nein")});
        QString error;
        if (answer == 1 && !deleteReservation(objConn(), intReservID, &error))
            MsgCstm(QStringLiteral("Die Reservierung wurde nicht gelöscht.\r\n\r\n") + error,
                    QStringLiteral("Reservierung"), 3, 1, false, {QStringLiteral("Ok")});
    }
    listReservations();
}

void ReservationPanel::imgCalender_Click() {
    const QDate shown = reservationDate(txtReservierungDate->text(), QDate::currentDate());
    if (shown.isValid()) MonthView1->setSelectedDate(shown);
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
    box->show();
    box->raise();
    box->activateWindow();
}

void ReservationPanel::takeCustomer(const QString& name, qint64 oKID) {
    txtReservName->setText(name);
    txtResKundenNr->setText(QString::number(oKID));
}

namespace {
const bool reservationsRegistered =
    (registerFunctionPanel<ReservationPanel>(poswindows::ReservationsPanel,
                                             QStringLiteral("cmdTischReservieren")),
     true);
} // namespace

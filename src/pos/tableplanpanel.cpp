/*
 * Draws the table plan and the badges of counter and takeaway orders, and turns touches on them
 * into signals for the POS screen. createLabels() has to run first: layoutTischButtons() only
 * moves, colours and captions labels that exist. showTischGrid() is the full entry to the plan,
 * while the refresh timer repeats only the drawing. Touches are answered from what the last
 * drawing left behind, the tag of each label and m_planUnread. A failed reading switches the panel
 * to the unknown state, which a second timer or a touch ends by reconnecting and drawing again.
 */
#include "pos/tableplanpanel.h"

#include "core/convert.h"
#include "core/database.h"
#include "core/dbfailure.h"
#include "core/handcursor.h"
#include "core/lookups_orders.h"
#include "core/lookups_staff.h"
#include "core/msgbox.h"
#include "core/programfolder.h"
#include "core/settings.h"
#include "pos/reservations.h"
#include "pos/touchbutton.h"

#include <QApplication>
#include <QFile>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QTcpSocket>
#include <QVariant>

namespace {

const qint64 kMenuActive = 0x80C0FF;
const qint64 kMenuInactive = 0xC0C0C0;
const qint64 kBadgeYellow = 0xFFFF;
// A table whose state could not be read: grey, and says so.
const qint64 kUnreadTischColour = 0xA0A0A0;
const QString kUnreadTischText = QStringLiteral(" unbekannt");
// How often a plan that could not be read tries the database again.
constexpr int kRetryUnreadPlanMs = 3000;

QRect toPixels(const QRect& twips) {
    return twipsToPixels(QRectF(twips));
}

// Panel sizes back in twips for the grid formulas.
QSize sizeInTwips(const QWidget* w) {
    // Fractions of a twip are cut off, so the grid is computed for a panel no larger than the real
    // one.
    return QSize(int(w->width() * poslayout::kTwipsPerPixel), int(w->height() * poslayout::kTwipsPerPixel));
}

} // namespace

// --- TischLabel -----------------------------------------------------------

TischLabel::TischLabel(QWidget* parent) : QLabel(parent) {
    setAlignment(Qt::AlignCenter);
    setFrameShape(QFrame::Box);
    setAutoFillBackground(true);
    QFont f = font();
    f.setPointSize(11);
    setFont(f);
    setCursor(programHandCursor());
}

void TischLabel::setCaption(const QString& caption) {
    m_caption = caption;
    setText(QString(caption).replace("\r\n", "\n"));
}

void TischLabel::setBackColour(qint64 colourNumber) {
    // The refresh sets the colour of every label each time; an unchanged number leaves the palette
    // alone and so causes no repaint.
    if (m_backColour == colourNumber) return;
    m_backColour = colourNumber;
    QPalette p = palette();
    p.setColor(QPalette::Window, colorFromRgbNumber(colourNumber));
    setPalette(p);
}

QRect TischLabel::captionRect() const {
    // The frame and a little air stay free, as on the touch keys.
    return contentsRect().adjusted(2, 2, -2, -2);
}

// An enabled label gets a text colour picked for its current background, since table colours come
// from the settings. A disabled one keeps the palette's disabled colour so that it still looks
// disabled.
QColor TischLabel::captionColor() const {
    const QColor text =
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, foregroundRole());
    return isEnabled() ? readableTextColor(palette().color(QPalette::Window), text) : text;
}

KeyCaptionFit TischLabel::captionFit() const {
    return m_fit.fit(text(), font(), captionRect().size());
}

void TischLabel::paintEvent(QPaintEvent* event) {
    // A picture (the reservation icon) is drawn as the label does; a caption
    // wraps and steps its font down instead of being cut on both sides.
    if (text().isEmpty()) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter p(this);
    // QLabel's own painting is bypassed on this path, so the frame has to be drawn here or
    // captioned tables would lose their border.
    drawFrame(&p);
    p.setPen(captionColor());
    drawKeyCaption(p, captionRect(), captionFit());
}

void TischLabel::mousePressEvent(QMouseEvent* event) {
    QLabel::mousePressEvent(event);
    if (event->button() == Qt::LeftButton) emit pressed();
}

// A release gives released() first, wherever the finger is by then, and clicked() only when it is
// still on the label. Sliding off a table therefore cancels the touch, while the reservation
// pop-up, which hangs on released(), still closes.
void TischLabel::mouseReleaseEvent(QMouseEvent* event) {
    QLabel::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton) return;
    emit released();
    if (rect().contains(event->position().toPoint())) emit clicked();
}

// --- TablePlanPanel -------------------------------------------------------

TablePlanPanel::TablePlanPanel(std::function<TischContext()> context, QWidget* parent)
    : QWidget(parent), m_context(std::move(context)) {
    setObjectName("frameM1");
    m_pbAktTische = new QWidget(this);
    m_pbAktTische->setObjectName("pbAktTische");
    m_pbAktTheke = new QWidget(this);
    m_pbAktTheke->setObjectName("pbAktTheke");
    m_pbAktBestell = new QWidget(this);
    m_pbAktBestell->setObjectName("pbAktBestell");
    m_pbTischMenu = new QWidget(this);
    m_pbTischMenu->setObjectName("pbTischMenu");
    m_pbAktTheke->hide();
    m_pbAktBestell->hide();
    // A child of pbAktTische like the icons, so that reservationPopupPos() can work with icon
    // geometry and panel size in the same coordinates.
    m_lblReserbText = new QLabel(m_pbAktTische);
    m_lblReserbText->setObjectName("lblReserbText");
    m_lblReserbText->setFrameShape(QFrame::Box);
    m_lblReserbText->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_lblReserbText->setAutoFillBackground(true);
    m_lblReserbText->setStyleSheet("QLabel { background: #ffffe1; color: black; }");
    m_lblReserbText->hide();

    // While the plan shows tables as unknown it reads them again by itself
    // once the database answers.
    m_retryTimer.setInterval(kRetryUnreadPlanMs);
    connect(&m_retryTimer, &QTimer::timeout, this, &TablePlanPanel::retryUnreadPlan);

    m_cmdAllTisch = menuButton("cmdAllTisch", "Tische");
    m_cmdAllOrderTheke = menuButton("cmdAllOrderTheke", "Theke");
    m_cmdAllOrderAusserHaus = menuButton("cmdAllOrderAusserHaus", "außer Haus");
    m_cmdOrderTheke = menuButton("cmdOrderTheke", "neue Theke");
    m_cmdOrderAusserHaus = menuButton("cmdOrderAusserHaus", "neu außer Haus");

    connect(m_cmdAllTisch, &QPushButton::clicked, this, &TablePlanPanel::showTischplanRequested);
    connect(m_cmdAllOrderTheke, &QPushButton::clicked, this, [this] { showParkingOrders(CounterOrder); });
    connect(m_cmdAllOrderAusserHaus, &QPushButton::clicked, this,
            [this] { showParkingOrders(TakeawayOrder); });
    connect(m_cmdOrderTheke, &QPushButton::clicked, this, [this] { emit newOrderRequested(CounterOrder); });
    connect(m_cmdOrderAusserHaus, &QPushButton::clicked, this,
            [this] { emit newOrderRequested(TakeawayOrder); });

    // The panel starts with a timer of its own; a caller may put another in its place through the
    // same method.
    setRefreshTimer(&m_ownTimer);
}

TouchButton* TablePlanPanel::menuButton(const QString& name, const QString& text) {
    auto* b = new TouchButton(text, m_pbTischMenu);
    b->setObjectName(name);
    return b;
}

// The layout comes in twips and is converted here. It places the panels and menu keys only; the
// table labels follow the new panel size at the next layoutTischButtons().
void TablePlanPanel::applyTablePlanLayout(const QRectF& frameM1, const TablePlanLayout& layout) {
    setGeometry(twipsToPixels(frameM1));
    m_pbAktTische->setGeometry(twipsToPixels(layout.pbAktTische));
    m_pbAktTheke->setGeometry(twipsToPixels(layout.pbAktTheke));
    m_pbAktBestell->setGeometry(twipsToPixels(layout.pbAktBestell));
    m_pbTischMenu->setGeometry(twipsToPixels(layout.pbTischMenu));
    // An order terminal's menu column has no size: it is not seen.
    m_pbTischMenu->setVisible(!layout.pbTischMenu.isEmpty());
    // The menu keys are stacked in the column, at most a navigation key high.
    const QList<TouchButton*> keys = {m_cmdAllTisch, m_cmdAllOrderTheke, m_cmdAllOrderAusserHaus,
                                      m_cmdOrderTheke, m_cmdOrderAusserHaus};
    // Example: a column 300 pixels high gives each of the five keys 60 pixels, provided 1200 twips
    // are not less; the third key then starts at 120 and is 56 high, leaving a gap of 4. The lower
    // bound of 0 below catches a column without height, where the gap would make the key height
    // -4.
    const int keyHeight =
        qMin(m_pbTischMenu->height() / int(keys.size()), twipsToPixels(QRectF(0, 0, 0, 1200)).height());
    for (int i = 0; i < keys.size(); ++i)
        keys[i]->setGeometry(0, i * keyHeight, m_pbTischMenu->width(), qMax(0, keyHeight - 4));
}

// Rebuilds the labels from scratch, so it may be called again when the number of tables changes.
// The old labels are deleted at once, not later: do not call this from a slot of one of their
// signals. Index i stands for table i + 1 in m_tische and m_reserv alike, and both lists must stay
// equally long because the drawing walks them together. New table labels have no caption until
// setTischCaptions() and no tag until layoutTischButtons().
void TablePlanPanel::createLabels(int tischMenge, int maxOrder, int tischCols, int tischRows) {
    qDeleteAll(m_tische);
    qDeleteAll(m_reserv);
    qDeleteAll(m_theke);
    qDeleteAll(m_ausser);
    m_tische.clear();
    m_reserv.clear();
    m_theke.clear();
    m_ausser.clear();
    m_tischCols = tischCols;
    m_tischRows = tischRows;
    m_maxOrder = qMax(0, maxOrder);
    for (int i = 0; i < tischMenge; ++i) {
        auto* label = new TischLabel(m_pbAktTische);
        label->setObjectName(QString("lblSTische_%1").arg(i));
        connect(label, &TischLabel::clicked, this, [this, i] { selectTisch(i); });
        m_tische.append(label);
        auto* icon = new TischLabel(m_pbAktTische);
        icon->setObjectName(QString("imgReserv_%1").arg(i));
        icon->setFrameShape(QFrame::NoFrame);
        icon->setAutoFillBackground(false);
        const QString picture = appPath("images\\reserv.ico");
        // Without the picture file the icon shows a letter. Only one of the two may be set, as a
        // label with text is painted as a caption and its picture would not appear.
        if (QFile::exists(picture))
            icon->setPixmap(QPixmap(picture));
        else
            icon->setCaption("R");
        icon->resize(twipsToPixels(QRectF(0, 0, 300, 300)).size());
        icon->tag = QString::number(i + 1);
        connect(icon, &TischLabel::pressed, this, [this, i] {
            showReservText(i);
            emit reservIconPressed(i + 1);
        });
        connect(icon, &TischLabel::released, this, [this, i] {
            m_lblReserbText->hide();
            emit reservIconReleased(i + 1);
        });
        m_reserv.append(icon);
    }
    for (int kind : {CounterOrder, TakeawayOrder}) {
        QWidget* panel = kind == CounterOrder ? m_pbAktTheke : m_pbAktBestell;
        QList<TischLabel*>& list = kind == CounterOrder ? m_theke : m_ausser;
        for (int i = 0; i < m_maxOrder; ++i) {
            auto* badge = new TischLabel(panel);
            badge->setObjectName(
                QString(kind == CounterOrder ? "lblThekeBestell_%1" : "lblAusserBestell_%1").arg(i));
            badge->hide();
            connect(badge, &TischLabel::clicked, this, [this, kind, badge] {
                // A badge has no tag until listParkingOrders() has given it an order number;
                // without one there is no order to select.
                if (badge->tag.isEmpty()) return;
                emit parkingOrderSelected(kind, badge->tag.toLongLong());
            });
            list.append(badge);
        }
    }
}

// Shows the pop-up for the table at this index while its icon is held down. An index outside the
// list yields a null pointer and nothing happens.
void TablePlanPanel::showReservText(int index) {
    QLabel* icon = m_reserv.value(index);
    if (!icon) return;
    const QString text = getReservText(index + 1);
    // Counts line breaks, not lines, hence the + 1 in the height below. Example: two breaks are
    // three lines, and with a line spacing of 16 pixels the text needs 16 * 3 + 8 = 56; the larger
    // of this and the pop-up height from the twips formula is used.
    const int lines = int(text.count(QStringLiteral("\r\n")));
    m_lblReserbText->setText(QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    // The label is as wide as its longest line needs, at least 3000 twips.
    const int width = qMax(twipsToPixels(QRectF(0, 0, 3000, 0)).width(),
                           m_lblReserbText->fontMetrics()
                                   .boundingRect(QRect(0, 0, 2000, 2000), 0, m_lblReserbText->text())
                                   .width() +
                               12);
    const int height = qMax(twipsToPixels(QRectF(0, 0, 0, reservationPopupHeight(lines))).height(),
                            m_lblReserbText->fontMetrics().lineSpacing() * (lines + 1) + 8);
    m_lblReserbText->resize(width, height);
    m_lblReserbText->move(
        reservationPopupPos(icon->geometry(), m_lblReserbText->size(), m_pbAktTische->size()));
    m_lblReserbText->show();
    m_lblReserbText->raise();
}

void TablePlanPanel::setTischCaptions() {
    const TischContext ctx = m_context();
    const int n = readSettingInt("GLOBAL", "TischMenge", 0);
    const QMap<int, QString> names = readTischNames(ctx.db, int(m_tische.size()));
    for (int k = 1; k <= n && k <= m_tische.size(); ++k)
        m_tische[k - 1]->setCaption(tischCaption(k, names.value(k)));
    // The staff may have changed since the plan was last shown.
    m_logins.clear();
}

// Draws the plan from one reading: position, holder, colour, tag and reservation icon of each
// table. It also keeps m_planUnread and the retry timer in step with the outcome, so every path
// that reads the plan again ends here.
void TablePlanPanel::layoutTischButtons(int) {
    const TischContext ctx = m_context();
    const TischColours colours = readTischColours();
    // One statement for the whole plan.  When it fails (the database is
    // gone) no table may look free or held on the strength of an older
    // reading: every table shows that it is unknown until the plan is read.
    // An embedded file removed under the program still answers from the
    // file it holds open: that reading is no reading of the plan either.
    const auto plan =
        databaseFileProblem(ctx.db).isEmpty() ? readTischPlan(ctx.db, int(m_tische.size())) : std::nullopt;
    m_planUnread = !plan;
    if (!m_planUnread)
        m_retryTimer.stop();
    else if (!m_retryTimer.isActive())
        m_retryTimer.start();
    const QDateTime now = QDateTime::currentDateTime();
    const QSize panel = sizeInTwips(m_pbAktTische);
    // Remembers login names across refreshes, so an operator holding several tables is looked up
    // once and not at every tick. setTischCaptions() empties the store.
    auto loginOf = [&](qint64 operatorId) {
        auto it = m_logins.find(operatorId);
        if (it == m_logins.end()) it = m_logins.insert(operatorId, getPersonalLogin(operatorId));
        return it.value();
    };
    for (int i = 0; i < m_tische.size(); ++i) {
        TischLabel* label = m_tische[i];
        const QRect rect = tischLabelRect(i, m_tischCols, m_tischRows, panel.width(), panel.height());
        label->setGeometry(toPixels(rect));
        // Labels go to the bottom and a visible icon is raised further down, since both are
        // children of the same panel and the label would otherwise cover its icon.
        label->lower();
        label->show();
        // The tag keeps its value from the last good reading here; selectTisch() tests
        // m_planUnread before it looks at a tag, so the old number opens nothing.
        if (!plan) {
            label->setCaption(tischLabelText(label->caption(), kUnreadTischText));
            label->setBackColour(kUnreadTischColour);
            m_reserv[i]->hide();
            continue;
        }
        // The cell index matches the label index because the plan was read for exactly
        // m_tische.size() tables.
        const TischPlanCell& cell = plan->at(i);
        const TischLabelState state =
            tischLabelState(i + 1, cell.kassenID, cell.personalID, ctx, colours, loginOf);
        label->setCaption(tischLabelText(label->caption(), state.line2));
        label->tag = QString::number(state.tag);
        label->setBackColour(state.colour);

        QLabel* icon = m_reserv[i];
        if (!hasComingReservation(cell.reservations, now)) {
            icon->hide();
        } else {
            icon->move(toPixels(QRect(reservIconPos(rect), QSize())).topLeft());
            icon->show();
            icon->raise();
        }
    }
}

// Brings the plan to the front with fresh menu keys, captions and holders. currentBonNr is the
// order being left; its row is removed if it has no lines.
void TablePlanPanel::showTischGrid(qint64 currentBonNr) {
    const TischContext ctx = m_context();
    m_maxOrder = readSettingInt("GLOBAL", "MaxOrder", m_maxOrder);
    setMenuPictures(TableOrder);
    m_pbAktTische->show();
    m_pbAktTheke->hide();
    m_pbAktBestell->hide();
    raise();
    QString error;
    // A failed count is taken as 0, which disables the key listing those orders. The error text is
    // kept and reported at the end.
    const int counter = countOwnOrders(ctx, CounterOrder, &error).value_or(0);
    const int takeaway = countOwnOrders(ctx, TakeawayOrder, &error).value_or(0);
    // The file check fills in only when the counts reported nothing, so that a database error text
    // is not overwritten.
    if (error.isEmpty()) error = databaseFileProblem(ctx.db);
    m_cmdAllOrderTheke->setEnabled(counter > 0);
    m_cmdAllOrderAusserHaus->setEnabled(takeaway > 0);
    m_cmdOrderAusserHaus->setEnabled(takeaway < m_maxOrder);
    m_cmdOrderTheke->setEnabled(counter < m_maxOrder);
    // Has to come before the drawing: an order left without lines would otherwise still show its
    // table as held.
    removeEmptyTisch(ctx, currentBonNr);
    setTischCaptions();
    layoutTischButtons(0);
    m_pbAktTische->lower();
    // Said once the plan shows what it could read (and what it could not).
    if (!error.isEmpty()) emit databaseError(error);
    // Only with other terminals can tables change hands while this plan is on screen; a single
    // till does without the timer.
    if (ctx.isNetworked()) startRefresh();
}

// Marks the key of the list on show. The picture name is built from the state: for the tables key
// btn_Tische_akt.ico when active, btn_Tische_unakt.ico when not. The two new-order keys have no
// such state and are left out.
void TablePlanPanel::setMenuPictures(int active) {
    const auto mark = [](TouchButton* b, bool isActive, const QString& picture) {
        b->setPictures(appPath("images\\" + picture + (isActive ? "_akt.ico" : "_unakt.ico")));
        b->setBackAndHoverColor(isActive ? kMenuActive : kMenuInactive);
    };
    mark(m_cmdAllTisch, active == TableOrder, "btn_Tische");
    mark(m_cmdAllOrderTheke, active == CounterOrder, "btn_alle_bestell_theke");
    mark(m_cmdAllOrderAusserHaus, active == TakeawayOrder, "btn_alle_bestell_aHaus");
}

void TablePlanPanel::showParkingOrders(int settMode) {
    setMenuPictures(settMode);
    m_pbAktTische->hide();
    m_pbAktTheke->setVisible(settMode == CounterOrder);
    m_pbAktBestell->setVisible(settMode == TakeawayOrder);
    listParkingOrders(settMode);
}

// Hides all badges of the kind first, because there may be fewer orders than at the last listing.
// With more orders than badges the surplus is not shown: with 3 orders and 2 badges, the first 2
// appear.
void TablePlanPanel::listParkingOrders(int settMode) {
    QList<TischLabel*>& badges = settMode == CounterOrder ? m_theke : m_ausser;
    for (TischLabel* b : badges)
        b->hide();
    const TischContext ctx = m_context();
    const QList<ParkingOrder> orders = readParkingOrders(ctx, settMode);
    const int panelWidth = sizeInTwips(m_pbAktBestell).width();
    const QCursor hand = programHandCursor();
    for (int i = 0; i < orders.size() && i < badges.size(); ++i) {
        TischLabel* b = badges[i];
        b->setGeometry(toPixels(parkingBadgeRect(i, panelWidth)));
        b->setBackColour(kBadgeYellow);
        b->setCaption(parkingBadgeText(settMode, orders[i]));
        b->tag = QString::number(orders[i].bonNr);
        b->setCursor(hand);
        b->show();
    }
}

// Acts on a touched table by its tag, the table number or 0 when this operator may not open it.
// Depending on selectTischAction() it does nothing, asks for a takeover or opens the table.
void TablePlanPanel::selectTisch(int index) {
    TischLabel* label = m_tische.value(index);
    if (!label) return;
    if (m_planUnread) {
        // The plan shows nothing it could not read: a touch opens the lost
        // connection again (or says that there is none) and reads it anew.
        if (ensureDatabaseConnection(this)) layoutTischButtons(0);
        return;
    }
    const int tag = label->tag.toInt();
    // A tag of 0 leads to no database work, so it does not bring up the connection check either.
    if (tag != 0 && !ensureDatabaseConnection(this)) return;
    // Fetched after the connection check, so that the context is built from the connection as it
    // stands after a possible reconnect.
    const TischContext ctx = m_context();
    switch (selectTischAction(ctx, tag)) {
    case SelectTischAction::Nothing:
        return;
    case SelectTischAction::AskTakeover:
        // The askTakeover member, when set, answers in place of the message box.
        if (!(askTakeover ? askTakeover() : askTischTakeover())) return;
        if (QString error; !takeOverTisch(ctx, tag, &error)) {
            reportDatabaseFailure(QStringLiteral("Der Tisch wurde nicht übergeben."), error, this);
            return;
        }
        // The takeover does not open the table or redraw the plan; both are left to whoever
        // receives the signal. The refresh keeps running, unlike in the Open case.
        emit tischTakenOver(tag);
        return;
    case SelectTischAction::Open:
        // Stopped before the signal goes out, so that the plan is no longer read every two seconds
        // while the receiver shows the order.
        stopRefresh();
        emit tischSelected(tag);
        return;
    }
}

// Takes the tick connection off the previous timer first; otherwise both timers would redraw the
// plan. The interval is set in startRefresh(), not here.
void TablePlanPanel::setRefreshTimer(QTimer* timer) {
    if (m_timer) disconnect(m_timer, &QTimer::timeout, this, &TablePlanPanel::timerTick);
    m_timer = timer;
    connect(m_timer, &QTimer::timeout, this, &TablePlanPanel::timerTick);
}

void TablePlanPanel::startRefresh() {
    // A running timer is left as it is, so repeated calls of showTischGrid() do not push the next
    // refresh back.
    if (!m_timer || m_timer->isActive()) return;
    m_timer->setInterval(2000);
    m_timer->start();
}

void TablePlanPanel::stopRefresh() {
    m_timer->stop();
}

// Runs at each tick of the retry timer. Once the plan is read or the panel hidden the timer stops;
// the next drawing that fails starts it again. Under a message box it only skips the tick and
// keeps running.
void TablePlanPanel::retryUnreadPlan() {
    if (!m_planUnread || !isVisible()) {
        m_retryTimer.stop();
        return;
    }
    // Not under an open message box (the one saying the loss, say): the
    // plan behind it would change while the box still says otherwise.
    if (QApplication::activeModalWidget()) return;
    // A server that is not reachable at all would hold the screen for the
    // whole connect timeout on every try: its port is knocked at without
    // waiting first, and only an answer leads to a connection attempt.
    const QSqlDatabase db = objConn();
    // Anything but a PostgreSQL server with a host name has no port to knock at, so the reconnect
    // is tried directly.
    if (db.driverName() != QLatin1String("QPSQL") || db.hostName().isEmpty()) {
        reopenUnreadPlan();
        return;
    }
    if (m_probe && m_probe->state() != QAbstractSocket::UnconnectedState) return; // still knocking
    if (!m_probe) {
        m_probe = new QTcpSocket(this);
        connect(m_probe, &QTcpSocket::connected, this, [this] {
            // Closes the probe, which has done its work by connecting, and puts it back into the
            // unconnected state; the check above would otherwise take it for still knocking at the
            // next tick.
            m_probe->abort();
            // Not from inside the socket's own signal.
            QMetaObject::invokeMethod(this, &TablePlanPanel::reopenUnreadPlan, Qt::QueuedConnection);
        });
    }
    // Returns at once; the result arrives through the connected signal. When nobody answers,
    // nothing is called, and a later tick tries again. An unset port is reported as -1, in which
    // case PostgreSQL's standard port is used.
    m_probe->connectToHost(db.hostName(), quint16(db.port() > 0 ? db.port() : 5432));
}

void TablePlanPanel::reopenUnreadPlan() {
    // Tested again because this may arrive queued from the probe: meanwhile a touch may have read
    // the plan, the panel may have been hidden or a message box opened.
    if (!m_planUnread || !isVisible() || QApplication::activeModalWidget()) return;
    if (reconnectDatabaseQuietly()) layoutTischButtons(0);
}

// Redraws holders, colours and icons but does not read table names again. It does not ask whether
// the panel is visible, so leaving the plan calls for stopRefresh().
void TablePlanPanel::timerTick() {
    ++m_refreshCount;
    layoutTischButtons(0);
}

// Only the result 1 counts as consent; with any other the table stays with the other terminal.
bool askTischTakeover() {
    return MsgCstm("Tisch wird von einer anderen Kasse bedient.\r\nTrotzdem übergeben?", "Tisch übergeben...",
                   32, 1, false, {"ja", "nein"}) == 1;
}

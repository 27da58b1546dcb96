/*
 * Builds the level buttons an operator may use and draws the tables of the current level as touch
 * buttons. Choosing a level runs readEbeneSettings and then drawEbene, in that order, because
 * drawing takes its scale and font from what the settings left in dblEbeneScaleX, dblEbeneScaleY
 * and strEbeneFont. strEbeneID, declared outside the class, names the current level for the timer
 * redraw and for table touches. A touched table ends in tischSelected, after a takeover if one is
 * asked for.
 */
#include "pos/floorplanpanel.h"

#include "core/convert.h"
#include "core/dbfailure.h"
#include "core/frmsetup.h"
#include "core/handcursor.h"
#include "core/journal.h"
#include "core/lookups_staff.h"
#include "core/msgbox.h"
#include "core/programstate.h"
#include "core/settings.h"
#include "pos/poslayout.h"
#include "pos/posstate.h"
#include "pos/tableplanpanel.h"
#include "pos/touchbutton.h"

#include <QFileInfo>
#include <QPainter>

namespace {

// Stored colours have red in the low byte: 0xFF8080 is a light blue (blue FF, green 80, red 80)
// and 0x40C0 an orange brown (red C0, green 40).
const qint64 kLevelColour = 0xFF8080;
const qint64 kLevelActive = 0x40C0;
const qint64 kWhite = 0xFFFFFF;
const qint64 kFrameGrey = 0xC0C0C0;
const qint64 kTableGrey = 12632256;
const char* const kTischProperty = "tischNr";
const char* const kEbeneProperty = "ebeneOID";

// Level and button layouts are computed in twips, so widget sizes are converted before they go
// into a layout or a scale.
QSizeF twipsOf(const QWidget* w) {
    return QSizeF(w->width() * poslayout::kTwipsPerPixel, w->height() * poslayout::kTwipsPerPixel);
}

// A stored picture path; backslashes of paths written on another system
// are read as separators.
QString picturePath(const QString& stored) {
    // The path is tried as stored first and only then rewritten. The result is not checked again
    // here; setPicture does that.
    if (QFileInfo::exists(stored)) return stored;
    return QString(stored).replace(QLatin1Char('\\'), QLatin1Char('/'));
}

qint64 otherKasseColour() {
    const auto n = parseNumber(readSetting(QStringLiteral("GLOBAL"), QStringLiteral("TColorOtherUser")));
    const auto whole = n ? vbCLng(*n) : std::nullopt;
    // Used when the setting is empty, is no number or does not convert to a whole one. 16744703 is
    // 0xFF80FF, a light magenta.
    return whole ? *whole : 16744703;
}

} // namespace

// --- EbeneFrame -------------------------------------------------------------

EbeneFrame::EbeneFrame(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("FrameTischEbene"));
}

void EbeneFrame::setBackColour(qint64 colourNumber) {
    m_back = colourNumber;
    update();
}

void EbeneFrame::setPicture(const QString& file, bool stretched) {
    const QString path = picturePath(file);
    m_picture = QFileInfo::exists(path) ? QPixmap(path) : QPixmap();
    m_stretched = stretched;
    update();
}

void EbeneFrame::clearPicture() {
    m_picture = QPixmap();
    update();
}

void EbeneFrame::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // The colour is filled in first, so it shows around a picture smaller than the frame and
    // through transparent parts.
    p.fillRect(rect(), colorFromRgbNumber(m_back));
    if (m_picture.isNull()) return;
    if (m_stretched)
        p.drawPixmap(rect(), m_picture);
    else
        p.drawPixmap(0, 0, m_picture);
}

// --- FloorPlanPanel -----------------------------------------------------------

FloorPlanPanel::FloorPlanPanel(QWidget* frameBtnEbene, EbeneFrame* frameTischEbene,
                               std::function<TischContext()> context, QObject* parent)
    : QObject(parent), m_column(frameBtnEbene), m_frame(frameTischEbene), m_context(std::move(context)) {}

// Rebuilds the buttons from scratch. The old ones are deleted at once, so pointers obtained from
// btnEbene() end here and a level button's own click must not lead to this call. A read error
// looks like an operator without levels: no buttons and an empty strFirstEbeneID.
void FloorPlanPanel::setEbeneButtons() {
    const TischContext ctx = m_context();
    const qint64 staffId = stripKassenPrefix(ctx.operatorNumber()).toLongLong();
    const QList<EbeneRow> levels = ebenenForStaff(ctx.db, staffId);
    qDeleteAll(m_levelButtons);
    m_levelButtons.clear();
    strFirstEbeneID.clear();
    const QSizeF column = twipsOf(m_column);
    for (int k = 0; k < levels.size(); ++k) {
        const EbeneRow& level = levels[k];
        if (k == 0) {
            strFirstEbeneID = QString::number(level.oid);
            strEbeneName = level.name;
            emit ebeneChosen(level.name);
        }
        auto* b = new TouchButton(level.name, m_column);
        b->setObjectName(QStringLiteral("btnEbene_%1").arg(k));
        b->setProperty(kEbeneProperty, level.oid);
        b->setBackAndHoverColor(kLevelColour);
        b->setForeColor(0);
        b->setFontSize(intKassenBtnFont);
        b->setGeometry(twipsToPixels(ebeneButtonRect(k, int(levels.size()), column)));
        connect(b, &QPushButton::clicked, this, [this, k] { btnEbene_Click(k); });
        // A child added to a parent that is already visible stays hidden until it is shown.
        b->show();
        m_levelButtons.append(b);
    }
    pumpMessages();
}

// Needs strFirstEbeneID from setEbeneButtons. Unlike btnEbene_Click it does not start the refresh
// timer.
void FloorPlanPanel::showFirstEbene() {
    if (strFirstEbeneID.isEmpty()) {
        // No level for this operator: the frame stays empty.
        for (TouchButton* b : std::as_const(m_tables))
            b->hide();
        m_frame->clearPicture();
        // timerTick takes "0" as no level and draws nothing.
        strEbeneID = QStringLiteral("0");
        return;
    }
    readEbeneSettings(strFirstEbeneID.toLongLong());
    intTischButtonCount = drawEbene(strFirstEbeneID.toLongLong());
    strEbeneID = strFirstEbeneID;
    highlight(0);
}

void FloorPlanPanel::highlight(int index) {
    for (int i = 0; i < m_levelButtons.size(); ++i) {
        TouchButton* b = m_levelButtons[i];
        const bool active = i == index;
        b->setBackAndHoverColor(active ? kLevelActive : kLevelColour);
        b->setForeColor(active ? kWhite : 0);
        b->setFontSize(intKassenBtnFont);
    }
}

void FloorPlanPanel::btnEbene_Click(int index) {
    TouchButton* b = m_levelButtons.value(index);
    if (!b) return;
    strEbeneID = QString::number(b->property(kEbeneProperty).toLongLong());
    strEbeneName = b->text();
    emit ebeneChosen(strEbeneName);
    highlight(index);
    readEbeneSettings(strEbeneID.toLongLong());
    intTischButtonCount = drawEbene(strEbeneID.toLongLong());
    if (m_context().isNetworked()) startRefresh();
}

// Scale and picture are reset before the read, so a missing level cannot keep those of the level
// before.
void FloorPlanPanel::readEbeneSettings(qint64 oid) {
    dblEbeneScaleX = dblEbeneScaleY = 1;
    m_frame->clearPicture();
    const std::optional<EbeneRow> level = readEbene(m_context().db, oid);
    if (!level) return; // a level gone meanwhile draws as it was
    m_frame->setBackColour(ebeneColour(level->farbe).value_or(kFrameGrey));
    if (!level->bild.isEmpty()) {
        // A picture file that does not exist leaves the frame white.
        m_frame->setBackColour(kWhite);
        m_frame->setPicture(level->bild, level->bildMode == 1);
    }
    // An empty spec leaves strEbeneFont untouched, so the last font read stays in use.
    if (!level->text.isEmpty()) strEbeneFont = level->text;
    // A level designed 8000 twips wide in a frame of 12000 gives x = 1.5, so a table designed at
    // left 2000 is drawn at 3000.
    const EbeneScale scale = ebeneScale(twipsOf(m_frame), level->width, level->height);
    dblEbeneScaleX = scale.x;
    dblEbeneScaleY = scale.y;
    intEbeneMode = level->mode;
    ebeneOrderMode = level->taxMode == 1 ? TakeawayOrder : TableOrder;
    pumpMessages();
}

// Both reads finish before a button is changed, so a failed refresh never leaves a half-drawn
// plan. The scale and font in force must belong to the level passed in.
int FloorPlanPanel::drawEbene(qint64 eID) {
    const TischContext ctx = m_context();
    // Database errors leave the buttons as they were drawn last.
    const auto rows = readEbeneTische(ctx.db, eID);
    if (!rows) return intTischButtonCount;
    const auto holders = readEbeneHolders(ctx.db, eID);
    if (!holders) return intTischButtonCount;
    const std::optional<EbeneFont> font = parseEbeneFont(strEbeneFont);
    const EbeneScale scale{dblEbeneScaleX, dblEbeneScaleY};
    const qint64 otherColour = otherKasseColour();
    const auto waiterColour = [](qint64 person) { return ebeneColour(getTischColor(person)); };
    const auto waiterName = [](qint64 person) { return getPersonalName(person, 0, 1); };
    const QCursor hand = programHandCursor();
    // Tables without a level font read as the numbered plan's labels do.
    QFont tableFont = m_frame->font();
    tableFont.setPointSize(11);

    // Table buttons are kept and reused; the lists only grow, with m_tableNames in step. After a
    // level of 12 tables, one of 8 hides buttons 8 to 11, and one of 20 adds eight. A button's
    // index is fixed but its table is not, which is why the number is stored as a property at each
    // drawing.
    while (m_tables.size() < rows->size()) {
        auto* b = new TouchButton(QString(), m_frame);
        const int k = int(m_tables.size());
        b->setObjectName(QStringLiteral("btn_%1").arg(k));
        connect(b, &QPushButton::clicked, this, [this, k] { selectEbeneTisch(k); });
        m_tables.append(b);
        m_tableNames.append(QString());
    }
    for (int k = 0; k < m_tables.size(); ++k) {
        TouchButton* b = m_tables[k];
        if (k >= rows->size()) {
            b->hide();
            continue;
        }
        const EbeneTischRow& row = rows->at(k);
        // Unreadable geometry leaves the button at the place it already has.
        if (const auto designed = parseEbeneGeometry(row.geometry))
            b->setGeometry(twipsToPixels(scaleEbeneRect(*designed, scale)));
        b->setFont(font ? applyEbeneFont(tableFont, *font) : tableFont);
        const qint64 own = ebeneColour(row.farbe).value_or(kTableGrey);
        m_tableNames[k] = row.name;
        // A table missing from the holders map yields a default holder of 0 / 0, which means
        // nobody holds it.
        const EbeneTischState state =
            ebeneTischState(row.name, holders->value(row.oid), ctx, otherColour, waiterColour, waiterName);
        b->setBackAndHoverColor(state.colour.value_or(own));
        b->setForeColor(font ? font->colour : 0);
        // The button text breaks at a plain LF; the "caption" property keeps the CR LF form.
        b->setText(QString(state.caption).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
        b->setProperty("caption", state.caption);
        b->setEnabled(state.enabled);
        b->setCursor(state.hand ? hand : QCursor(Qt::ArrowCursor));
        b->setProperty(kTischProperty, row.oid);
        b->show();
        // Raising in row order puts the later row on top where two tables overlap, so that one
        // gets the touch.
        b->raise();
    }
    return int(rows->size());
}

// The refresh is stopped first so that no tick redraws the buttons while a question or takeover is
// running. Each later exit that opens nothing starts it again on networked terminals; after
// tischSelected it stays stopped.
bool FloorPlanPanel::selectEbeneTisch(int index) {
    TouchButton* b = m_tables.value(index);
    if (!b || !b->isVisible()) return false;
    const qint64 tischNr = b->property(kTischProperty).toLongLong();
    stopRefresh();
    const auto restartRefresh = [this] {
        if (m_context().isNetworked()) startRefresh();
    };
    if (!ensureDatabaseConnection(m_frame)) {
        restartRefresh();
        return false;
    }
    TischContext ctx = m_context();
    ctx.ebeneID = strEbeneID.isEmpty() ? QStringLiteral("0") : strEbeneID;
    switch (selectTischAction(ctx, int(tischNr))) {
    case SelectTischAction::Nothing:
        restartRefresh();
        return false;
    case SelectTischAction::AskTakeover: {
        if (!(askTakeover ? askTakeover() : askTischTakeover())) {
            restartRefresh();
            return false;
        }
        frmSetup::showSplash();
        pumpMessages();
        QWidget* screen = m_frame->window();
        // The window is enabled again only after the second pumpMessages, so input handled during
        // the takeover does not reach it. The outcome is kept in `taken` so that success and
        // failure both pass the enabling.
        screen->setEnabled(false);
        QString error;
        const bool taken = takeOverTisch(ctx, tischNr, &error);
        pumpMessages();
        screen->setEnabled(true);
        frmSetup::closeSplash();
        if (!taken) {
            reportDatabaseFailure(QStringLiteral("Der Tisch wurde nicht übergeben."), error, m_frame);
            restartRefresh();
            return false;
        }
        break; // taken over: opened at once
    }
    case SelectTischAction::Open:
        break;
    }
    // The stored name is sent, as the button's text may also carry the holder line.
    emit tischSelected(tischNr, m_tableNames.value(index));
    return true;
}

// The old timer is disconnected first, so setting the same one twice does not double the ticks.
// Null detaches the panel, and the QPointer turns null if the timer is destroyed elsewhere.
void FloorPlanPanel::setRefreshTimer(QTimer* timer) {
    if (m_timer) disconnect(m_timer, &QTimer::timeout, this, &FloorPlanPanel::timerTick);
    m_timer = timer;
    if (m_timer) connect(m_timer, &QTimer::timeout, this, &FloorPlanPanel::timerTick);
}

void FloorPlanPanel::startRefresh() {
    // A running timer keeps its interval and the time it has left.
    if (!m_timer || m_timer->isActive()) return;
    m_timer->setInterval(2000);
    m_timer->start();
}

void FloorPlanPanel::stopRefresh() {
    if (m_timer) m_timer->stop();
}

void FloorPlanPanel::timerTick() {
    if (strEbeneID.isEmpty() || strEbeneID == QLatin1String("0")) return;
    ++m_refreshCount;
    // Only the tables and their holders are read again; changed level settings show once the level
    // is chosen anew.
    drawEbene(strEbeneID.toLongLong());
}

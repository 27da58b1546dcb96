/*
 * Moves marked lines of one table's order to another table, in a dialog of its own window. The
 * marks and loaded lines live in m_session; a press, a key or a header click changes the session,
 * and showGrid then copies it into the table widget. The constructor builds the controls, places
 * them, fills the target lists and loads the order, in that order, because each step uses what the
 * one before it made. The move key checks the target and the marks, hands the marked units to
 * moveLinesToTisch and reloads the grid. The dialog ends through leave, which unlocks the POS
 * screen and sends it a command word.
 */
#include "pos/frmordersplitt.h"

#include "core/amountcolumns.h"
#include "core/childevents.h"
#include "core/convert.h"
#include "core/database.h"
#include "core/journal.h"
#include "core/language.h"
#include "core/lookups_orders.h"
#include "core/msgbox.h"
#include "core/programstate.h"
#include "core/settings.h"
#include "core/windowregistry.h"
#include "pos/frmmain.h"
#include "pos/orderdialogs.h"
#include "pos/posstate.h"
#include "pos/touchbutton.h"

#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTableWidget>

namespace {

// Twips to pixels (15 twips = 1 pixel at 96 dpi).
int px(double twips) {
    // Adding 0.5 before the cut to int rounds to the nearest pixel for sizes from zero up: 240
    // twips give 16, 3250 give 216.67 and so 217.
    return int(twips / 15.0 + 0.5);
}

// Text that is not a number converts to 0, so such a setting yields the colour of number 0 and no
// error.
QString css(const QString& rgbNumberText) {
    return colorFromRgbNumber(rgbNumberText.toLongLong()).name();
}

// The columns the dialog shows; the rest of the grid's cells stay hidden.
constexpr int kShownColumns = 16;

} // namespace

frmOrderSplitt::frmOrderSplitt(OrderSplittContext context, const QRect& area, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint), m_ctx(std::move(context)) {
    setObjectName(QStringLiteral("frmOrderSplitt"));
    // close() therefore also deletes the object, which is why cmdTischSplitt_Click holds a
    // QPointer to it across the move.
    setAttribute(Qt::WA_DeleteOnClose);
    buildControls();
    translateForm(this, QStringLiteral("frmOrderSplitt"));
    // Set after translateForm, so the text with the table's name is the one that stays. The
    // caption may hold a line break, which becomes a space here.
    lblTischSplitten->setText(
        QStringLiteral("Splitten die Bestellung von ") +
        QString(m_ctx.tischCaption).replace(QStringLiteral("\r\n"), QStringLiteral(" ")) +
        QStringLiteral(" auf "));
    layOut(area);
    // Repeated in the txtHiddenBonID handler, so the number written here follows the order the
    // dialog shows.
    writeMoveDialogBonNr(m_ctx.tisch.db, m_ctx.bonNr);

    // Target lists: levels first in floor mode, the table list follows them.
    if (m_ctx.tischFunktion != 0) {
        // In floor mode the table list stays disabled until a level is picked, since its entries
        // depend on the level.
        fillComboEbene(*ComboEbeneSplitt);
        ComboTischSplitt->setEnabled(false);
    } else {
        ComboEbeneSplitt->hide();
        // Must come after layOut, which gives both lists their places; the table list moves up
        // into the gap the hidden level list leaves.
        ComboTischSplitt->move(ComboEbeneSplitt->pos());
    }
    fillComboTische(*ComboTischSplitt, 0);
    loadGrid();
}

void frmOrderSplitt::buildControls() {
    const int textFont = intKassenTextFont > 0 ? intKassenTextFont : 12;
    const int formFont = intKassenFormFont > 0 ? intKassenFormFont : 12;
    setStyleSheet(QStringLiteral("frmOrderSplitt { background: %1; }")
                      .arg(colorFromRgbNumber(varPanelBackColor).name()));

    txtHiddenBonID = new QLineEdit(this);
    txtHiddenBonID->setObjectName(QStringLiteral("txtHiddenBonID"));
    txtHiddenBonID->hide();
    // The POS screen names the order after opening the dialog.
    connect(txtHiddenBonID, &QLineEdit::textChanged, this, [this] {
        // sourceBonNr falls back to the context's number when the box holds no number, so emptying
        // the box counts as no change. With order 41 open, "42" reloads the grid, while "41", ""
        // and "0" do nothing.
        if (sourceBonNr() != m_ctx.bonNr && sourceBonNr() > 0) {
            m_ctx.bonNr = sourceBonNr();
            writeMoveDialogBonNr(m_ctx.tisch.db, m_ctx.bonNr);
            loadGrid();
        }
    });

    lblTischSplitten = new QLabel(QStringLiteral("Splitten"), this);
    lblTischSplitten->setObjectName(QStringLiteral("lblTischSplitten"));
    lblTischSplitten->setWordWrap(true);
    lblTischSplitten->setStyleSheet(QStringLiteral("color: %1;").arg(css(strPanelForeColor)));
    QFont lf = lblTischSplitten->font();
    lf.setPointSize(textFont);
    lblTischSplitten->setFont(lf);

    // The loop runs over the addresses of the two members, because it creates the boxes and has to
    // store the pointers.
    for (QComboBox** list : {&ComboEbeneSplitt, &ComboTischSplitt}) {
        *list = new QComboBox(this);
        QFont f = (*list)->font();
        f.setPointSize(textFont + 4);
        (*list)->setFont(f);
    }
    ComboEbeneSplitt->setObjectName(QStringLiteral("ComboEbeneSplitt"));
    ComboTischSplitt->setObjectName(QStringLiteral("ComboTischSplitt"));
    setTableListRed(false);
    // activated fires on a choice by the user, not when code fills the list, so filling the levels
    // does not start a table lookup.
    connect(ComboEbeneSplitt, &QComboBox::activated, this, [this](int index) {
        const qint64 ebene = ComboEbeneSplitt->itemData(index).toLongLong();
        // An entry without a level ID, or with ID 0, leaves the table list as it was.
        if (ebene == 0) return;
        fillComboEbeneDetails(*ComboTischSplitt, ebene);
        ComboTischSplitt->setEnabled(true);
    });
    connect(ComboTischSplitt, &QComboBox::activated, this, [this] { setTableListRed(false); });

    MSFlexDefault = new QTableWidget(0, kShownColumns, this);
    MSFlexDefault->setObjectName(QStringLiteral("MSFlexDefault"));
    MSFlexDefault->setEditTriggers(QAbstractItemView::NoEditTriggers);
    MSFlexDefault->setSelectionMode(QAbstractItemView::SingleSelection);
    MSFlexDefault->setSelectionBehavior(QAbstractItemView::SelectRows);
    MSFlexDefault->verticalHeader()->hide();
    MSFlexDefault->horizontalHeader()->setSectionsClickable(true);
    MSFlexDefault->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    QFont gf = MSFlexDefault->font();
    gf.setPointSize(textFont);
    MSFlexDefault->setFont(gf);
    // A box large enough to hit with a finger stands for the mark.
    MSFlexDefault->setStyleSheet(QStringLiteral("QTableWidget { background: %1; color: %2; } "
                                                "QTableWidget::indicator { width: 26px; height: 26px; }")
                                     .arg(css(strListBackColor), css(strListForeColor)));
    // The dialog sees the grid's keys first, so Enter and Space can toggle a mark in eventFilter.
    MSFlexDefault->installEventFilter(this);
    connect(MSFlexDefault, &QTableWidget::cellPressed, this, [this](int row, int col) {
        m_session.pressRow(row, col);
        showGrid();
    });
    connect(MSFlexDefault->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int col) {
        m_session.sortBy(col);
        showGrid();
    });

    auto key = [this](const QString& text, const QString& name, int font) {
        auto* b = new TouchButton(text, this);
        b->setObjectName(name);
        b->setFontSize(font);
        return b;
    };
    cmdAllSelect = key(QStringLiteral("alles auswählen"), QStringLiteral("cmdAllSelect"), textFont);
    cmdTischSplitt = key(QStringLiteral("Tisch splitten"), QStringLiteral("cmdTischSplitt"), textFont);
    cmdExit = key(QStringLiteral("zurück zum Tisch"), QStringLiteral("cmdExit"), formFont);
    cmdExit3 = key(QStringLiteral("X"), QStringLiteral("cmdExit3"), formFont);
    connect(cmdAllSelect, &QPushButton::clicked, this, &frmOrderSplitt::cmdAllSelect_Click);
    connect(cmdTischSplitt, &QPushButton::clicked, this, &frmOrderSplitt::cmdTischSplitt_Click);
    connect(cmdExit, &QPushButton::clicked, this, &frmOrderSplitt::cmdExit_Click);
    connect(cmdExit3, &QPushButton::clicked, this, &frmOrderSplitt::cmdExit_Click);
}

// Works in twips and turns them into pixels only when placing a control. Two factors are in use:
// sx grows with the POS screen's width and is at least 1 (1280 pixels give 1.25), k follows the
// dialog's own width.
void frmOrderSplitt::layOut(const QRect& area) {
    const bool fixedSize =
        readSetting(QStringLiteral("PROGRAMM"), QStringLiteral("screenresolution")) == QLatin1String("1");
    const QRect r = fixedSize ? QRect(area.topLeft(), QSize(px(12000), px(9000))) : area;
    setGeometry(r);
    const double sx = m_ctx.mainPanelWidth > 1024 ? m_ctx.mainPanelWidth / 1024.0 : 1.0; // dblScaleX
    const double w = (r.width() - 2) * 15.0;                                             // pbF1 in twips
    const double h = (r.height() - 2) * 15.0;
    // Example: 800 pixels give w = 798 * 15 = 11970 and k = 0.9975; 1024 pixels give w = 15330 and
    // k = 1.022.
    const double k = w > 12000 ? w / 15000.0 : w / 12000.0;

    // Keys: back and select all bottom left, the move key bottom right, "X"
    // top right.
    const double exitW = 2600 * sx, exitH = 900 * sx;
    cmdExit->setGeometry(px(240 * sx), px(h - 240 * sx - exitH), px(exitW), px(exitH));
    // Sits on top of the back key, with a gap of 240 * k between them; gridHeight below repeats
    // this sum, so the two must change together.
    cmdAllSelect->setGeometry(px(240 * sx), px(h - 240 * sx - exitH - 240 * k - exitH), px(exitW), px(exitH));
    const double splittW = 3000 * sx, splittH = 1200 * sx;
    cmdTischSplitt->setGeometry(px(w - 240 * sx - splittW), px(h - 240 * sx - splittH), px(splittW),
                                px(splittH));
    const double xSize = 600 * sx;
    cmdExit3->setGeometry(px(w - 60 - xSize), px(60), px(xSize), px(xSize));

    // The grid on the left, the label and the target lists right of it.
    // A dialog narrower than its design (the order frame of a small screen)
    // shrinks the grid with it, so the target lists keep room for their text;
    // a wider one gives the grid up to 60 % of its width for the names.
    const double gridTop = 450 * k, gridLeft = 240 * k;
    // With w = 15330 and sx = 1, 0.6 * w is 9198, less gridLeft of about 245 leaves 8953, which
    // beats 6700. The grid's right edge then lies at 60 % of the width.
    const double gridWidth = w >= 12000 ? qMax(6700 * sx, 0.6 * w - gridLeft) : 6700 * k;
    // The bracket is the top edge of the select-all key; the grid ends 690 * k above it.
    const double gridHeight = (h - 240 * sx - exitH - 240 * k - exitH) - 690 * k - gridTop;
    MSFlexDefault->setGeometry(px(gridLeft), px(gridTop), px(gridWidth), px(gridHeight));
    const double right = gridLeft + gridWidth;
    const int labelLeft = px(right + 300 * sx);
    // The label stops 4 pixels before the "X" key but keeps at least 40 pixels, so a narrow dialog
    // cannot give it a negative width.
    lblTischSplitten->setGeometry(labelLeft, px(gridTop), qMax(40, cmdExit3->x() - 4 - labelLeft),
                                  px(1200 * sx));
    const int listLeft = px(right + 450 * sx);
    const int listWidth = qMax(80, px(w - 450 * sx) - listLeft);
    // Replaces the font size set in buildControls, and has to run before sizeHint is read below,
    // because the height of the lists comes from that font.
    for (QComboBox* list : {ComboEbeneSplitt, ComboTischSplitt}) {
        QFont f = list->font();
        f.setPointSize((intKassenTextFont > 0 ? intKassenTextFont : 12) + (w >= 12000 ? 4 : 2));
        list->setFont(f);
    }
    const int listHeight = ComboEbeneSplitt->sizeHint().height() + 8;
    ComboEbeneSplitt->setGeometry(listLeft, lblTischSplitten->geometry().bottom() + px(240 * sx), listWidth,
                                  listHeight);
    ComboTischSplitt->setGeometry(listLeft, ComboEbeneSplitt->geometry().bottom() + px(360 * sx), listWidth,
                                  listHeight);

    // Columns: id, mark, PLU, seat, course, name, quantity, price; the
    // rest hidden.
    const bool sitz =
        readSetting(QStringLiteral("GLOBAL"), QStringLiteral("SitzVisible")) == QLatin1String("1");
    const bool gang =
        readSetting(QStringLiteral("GLOBAL"), QStringLiteral("GangVisible")) == QLatin1String("1");
    // Columns start at width 0, which means hidden; the ones given no width below, such as id and
    // PLU, stay that way.
    QList<double> widths(kShownColumns, 0.0);
    widths[splitgrid::Mark] = 450;
    widths[splitgrid::Sitz] = sitz ? 700 : 0;
    widths[splitgrid::Gang] = gang ? 700 : 0;
    // Seat, course and name share 3700 twips: with both extra columns shown the name gets 2300,
    // with neither all 3700. The shown columns thus add up to 6350, within the 6700 the grid is
    // designed for.
    widths[splitgrid::Name] = 3700 - widths[splitgrid::Sitz] - widths[splitgrid::Gang];
    widths[splitgrid::Anzahl] = 1000;
    widths[splitgrid::Preis] = 1200;
    // Kept as a member because fitGridColumns needs these widths again after each redraw; cleared
    // so that another layOut does not append to the old list.
    m_gridWidths.clear();
    for (int c = 0; c < kShownColumns; ++c) {
        // The mark column holds a box a finger can hit.
        const int width = c == splitgrid::Mark ? qMax(px(widths.at(c) * k), 40) : px(widths.at(c) * k);
        m_gridWidths << width;
        MSFlexDefault->setColumnHidden(c, width == 0);
        if (width > 0) MSFlexDefault->setColumnWidth(c, width);
    }
    // The name column takes what the grid has to spare.
    stretchNameColumn(MSFlexDefault, splitgrid::Name);
    fitGridColumns();
}

void frmOrderSplitt::fitGridColumns() {
    // As the order list and the payment dialog's grid.
    fitOrderGrid(MSFlexDefault, m_gridWidths, intKassenTextFont > 0 ? intKassenTextFont : 12,
                 {splitgrid::Mark, splitgrid::Sitz, splitgrid::Gang, splitgrid::Name});
}

// A number in txtHiddenBonID wins over the one from the context; the context's serves until the
// box is filled.
qint64 frmOrderSplitt::sourceBonNr() const {
    bool ok = false;
    const qint64 n = txtHiddenBonID->text().trimmed().toLongLong(&ok);
    return ok ? n : m_ctx.bonNr;
}

// A failed load is reported, and the grid is still redrawn from whatever the session then holds.
void frmOrderSplitt::loadGrid() {
    QString error;
    if (!m_session.load(m_ctx.tisch.db, sourceBonNr(), m_ctx.kRabatt, &error))
        MsgCstm(QStringLiteral("0 : ") + error, QStringLiteral("Fehler"), 3, 1, false,
                {QStringLiteral("Ok")});
    showGrid();
}

// Redraws the whole table from the session. Code that changes m_session has to call it afterwards,
// since the widget does not follow by itself.
void frmOrderSplitt::showGrid() {
    const SplittGrid& grid = m_session.grid;
    QStringList headers = grid.headers.mid(0, kShownColumns);
    MSFlexDefault->setHorizontalHeaderLabels(headers);
    for (int c : {int(splitgrid::Sitz), int(splitgrid::Gang), int(splitgrid::Anzahl)})
        if (auto* h = MSFlexDefault->horizontalHeaderItem(c)) h->setTextAlignment(Qt::AlignCenter);
    for (int c : {int(splitgrid::Name), int(splitgrid::Preis)})
        if (auto* h = MSFlexDefault->horizontalHeaderItem(c))
            h->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Shrinking deletes the surplus rows with their items; rows that remain keep theirs, so the
    // loop creates items just for new rows. setItem passes their ownership to the table.
    MSFlexDefault->setRowCount(grid.rowCount());
    for (int r = 0; r < grid.rowCount(); ++r) {
        for (int c = 0; c < kShownColumns; ++c) {
            auto* item = MSFlexDefault->item(r, c);
            if (!item) {
                item = new QTableWidgetItem;
                MSFlexDefault->setItem(r, c, item);
            }
            // The flags leave out ItemIsUserCheckable, so Qt does not flip the box itself. A press
            // goes through pressRow and the box is drawn from the session, which keeps the two
            // from drifting apart. An empty QVariant removes the box from other rows.
            if (c == splitgrid::Mark) {
                // A check box in place of the glyphs; only unit rows have one.
                item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
                if (grid.isItemRow(r))
                    item->setData(Qt::CheckStateRole, grid.isMarked(r) ? Qt::Checked : Qt::Unchecked);
                else
                    item->setData(Qt::CheckStateRole, QVariant());
                continue;
            }
            item->setText(grid.cell(r, c));
            if (c == splitgrid::Sitz || c == splitgrid::Gang || c == splitgrid::Anzahl)
                item->setTextAlignment(Qt::AlignCenter);
            else
                item->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        }
    }
    fitGridColumns();
    // Row heights depend on how the text wraps, so this follows the column widths.
    MSFlexDefault->resizeRowsToContents();
    if (m_session.currentRow < 0) {
        MSFlexDefault->clearSelection();
        MSFlexDefault->setCurrentIndex(QModelIndex());
    } else if (MSFlexDefault->currentRow() != m_session.currentRow) {
        // Moving the current cell from code does not emit cellPressed, so this cannot toggle a
        // mark.
        MSFlexDefault->setCurrentCell(m_session.currentRow, splitgrid::Name);
    }
}

// Red shows that the move key was pressed without a target table; choosing a table turns it off
// again. The level list gets the normal colours in both cases.
void frmOrderSplitt::setTableListRed(bool red) {
    // The open list keeps the panel colours; only the closed box turns red.
    const QString panel = colorFromRgbNumber(varPanelBackColor).name();
    const QString popup = QStringLiteral(" QComboBox QAbstractItemView { background: %1; color: %2; }")
                              .arg(panel, css(strPanelForeColor));
    const QString normal =
        QStringLiteral("QComboBox { background: %1; color: %2; }").arg(panel, css(strPanelForeColor));
    ComboTischSplitt->setStyleSheet((red ? QStringLiteral("QComboBox { background: %1; color: white; }")
                                               .arg(colorFromRgbNumber(128).name())
                                         : normal) +
                                    popup);
    ComboEbeneSplitt->setStyleSheet(normal + popup);
}

bool frmOrderSplitt::eventFilter(QObject* watched, QEvent* event) {
    // A closing window passes events straight on and leaves the session and the grid alone.
    if (isClosing(this)) return QWidget::eventFilter(watched, event);
    if (watched == MSFlexDefault && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
            m_session.keyToggle(MSFlexDefault->currentRow());
            showGrid();
            // The key is used up here, so the table does not handle it a second time.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void frmOrderSplitt::cmdAllSelect_Click() {
    m_session.selectAll();
    showGrid();
}

// Nothing is written until check returns Ready. A missing target turns the table list red; a
// header row or no marks at all ends the click without a message.
void frmOrderSplitt::cmdTischSplitt_Click() {
    const TischContext& tisch = m_ctx.tisch;
    if (tisch.kassenStatus == 2 && !m_ctx.hauptkasseOnline) {
        const int answer = MsgCstm2(QStringLiteral("WARNUNG!\r\n\r\nKeine Verbindung mit Hauptkasse."),
                                    QStringLiteral("WARNUNG!"), 3, 1, false, {QStringLiteral("Ok")});
        if (answer == 1) return;
    }
    // With no table chosen the target is 0, which goes to check like a real one.
    const qint64 target =
        ComboTischSplitt->currentIndex() >= 0 ? ComboTischSplitt->currentData().toLongLong() : 0;
    switch (m_session.check(target)) {
    case OrderSplittSession::Check::NoTarget:
        setTableListRed(true);
        return;
    case OrderSplittSession::Check::HeaderRow:
    case OrderSplittSession::Check::NothingMarked:
        return;
    case OrderSplittSession::Check::Ready:
        break;
    }
    LineMoveRequest request;
    request.sourceBonNr = sourceBonNr();
    request.sourceTischNr = m_ctx.tischNr;
    request.targetTischNr = target;
    request.targetEbeneId = m_ctx.tischFunktion != 0 ? ComboEbeneSplitt->currentData().toInt() : 0;
    // Read before the move, because loadGrid afterwards reloads the session that holds the marks.
    request.units = markedUnits(m_session.grid);

    // Presses that arrive while the move runs meet a disabled window, so a second tap cannot start
    // the same move again.
    setEnabled(false);
    QPointer<frmOrderSplitt> self(this);
    const LineMoveResult result = moveLinesToTisch(tisch, request);
    pumpMessages();
    // If the dialog was deleted meanwhile, its members are gone, and nothing after this line may
    // run.
    if (!self) return;
    setEnabled(true);
    if (result.status == LineMoveResult::Failed) {
        MsgCstm(QStringLiteral(
                    "Die Positionen wurden nicht umgebucht; beide Bestellungen sind unverändert.\r\n\r\n") +
                    result.error,
                QStringLiteral("Tisch umbuchen"), 3, 1, false, {QStringLiteral("Ok")});
        // The dialog stays open after a failure and shows the order as a new load finds it.
        loadGrid();
        return;
    }
    // While lines remain the dialog stays open, so further lines can go to the same or another
    // table; it leaves by itself once the order is empty.
    loadGrid();
    // The move removed the emptied order's table row itself; a line booked
    // onto the table since keeps it.
    if (m_session.grid.rowCount() > 0) return;
    leave(QStringLiteral("tisch"));
}

void frmOrderSplitt::cmdExit_Click() {
    leave(QStringLiteral("startmenu"));
}

// m_left lets just the first call through, so the command word goes out once. The POS screen is
// enabled before the dialog closes. The context can still be read after close(), because Qt defers
// the deletion to the event loop. Either callback may be unset.
void frmOrderSplitt::leave(const QString& command) {
    if (m_left) return;
    m_left = true;
    if (m_ctx.setPosEnabled) m_ctx.setPosEnabled(true);
    close();
    if (m_ctx.restartCommand) m_ctx.restartCommand(command);
}

// Takes the screen's state at the moment of the call. Later changes on the screen do not reach the
// dialog, except an order number written into txtHiddenBonID.
OrderSplittContext orderSplittContextOf(frmMain& screen) {
    OrderSplittContext c;
    c.tisch = screen.tischContext();
    c.hauptkasseOnline = blnHauptkasseOnline;
    c.tischFunktion = intTischFunktion;
    c.bonNr = screen.lngBonNr;
    c.tischNr = screen.intTischNr;
    c.tischCaption = screen.lblTisch()->text();
    c.kRabatt = screen.dblKRabatt;
    c.mainPanelWidth = screen.width();
    c.restartCommand = postPosCommand;
    c.setPosEnabled = setPosScreenEnabled;
    return c;
}

/*
 * Lets the user arrange the tables of a level on a drawn plan and stores levels and tables in the
 * database. A level's fields are loaded before its tables, because the table buttons are drawn
 * with the level's font. A table exists twice under the same list position, as a model entry in
 * twips in m_tables and as a button in m_tableButtons, so both lists must grow and shrink
 * together. Dragging, resizing, naming and colouring stay in memory until a save, while deleting a
 * series and deleting or moving a level reach the database at once. An empty m_currentEbene means
 * that no stored level is current, as while a new one is being entered.
 */
#include "backoffice/of_frmTischEbene.h"

#include "backoffice/ebenefontdialog.h"
#include "backoffice/officehost.h"
#include "backoffice/officewindowrules.h"
#include "core/convert.h"
#include "core/database.h"
#include "core/journal.h"
#include "core/language.h"
#include "core/lookups_staff.h"
#include "core/msgbox.h"
#include "core/programstate.h"
#include "core/settings.h"
#include "core/sqldialect.h"
#include "pos/poslayout.h"
#include "pos/touchbutton.h"

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QScreen>
#include <QSqlQuery>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Rectangles are calculated and kept in twips and turned into pixels only when a widget is placed,
// so a table's stored position does not pick up rounding from repeated layouts.
constexpr double kTwip = poslayout::kTwipsPerPixel;
// The colour numbers carry red in the lowest byte: 12632256 is &HC0C0C0, a medium grey, and serves
// as the fallback where no colour is stored.
constexpr qint64 kGrey = 12632256;
constexpr qint64 kWhite = 0xFFFFFF;
// 8421631 is &H8080FF, the light red of a refused field.
constexpr qint64 kNameMissing = 8421631;
// 12632319 is &HC0C0FF, a paler red than the one for a missing name.
constexpr qint64 kSeriesBad = 12632319;
constexpr double kColumnWidth = 1695; // pbTools and FrameEbene
// Edge length of a square size handle, in twips.
constexpr double kHandle = 90;

// Gives the mouse position in the parent's coordinates, not the button's. The button moves under
// the mouse during a drag, so a position relative to the button would change with each step and
// the table would jitter.
QPointF twipsAt(const QWidget* w, const QPointF& localPx) {
    const QPointF inArea = w->mapToParent(localPx.toPoint());
    return QPointF(std::round(inArea.x() * kTwip), std::round(inArea.y() * kTwip));
}

QRect pixels(const QRectF& twips) {
    return twipsToPixels(twips);
}

// The button must exist: a null pointer fails the cast and is then used in the other branch.
// Callers that pass widget("...") therefore depend on the object names given in buildControls.
void setButtonColour(QPushButton* b, qint64 colour) {
    if (auto* t = qobject_cast<TouchButton*>(b))
        t->setBackAndHoverColor(colour);
    else
        b->setStyleSheet(QStringLiteral("background-color: %1;").arg(colorFromRgbNumber(colour).name()));
    // The number is kept as a property for both kinds of button, so it can be read back without
    // parsing a style sheet.
    b->setProperty("colour", colour);
}

// Serves for marking a refused entry as well as for taking the mark away again, which is done by
// setting white.
void setFieldColour(QLineEdit* e, qint64 colour) {
    e->setStyleSheet(
        QStringLiteral("QLineEdit { background-color: %1; }").arg(colorFromRgbNumber(colour).name()));
    e->setProperty("colour", colour);
}

// Fills only the dialogs the caller left empty, so a caller can replace a single one and keep the
// real ones for the rest. After this each member can be called without a check.
of_frmTischEbene::Dialogs withDefaults(of_frmTischEbene::Dialogs d) {
    if (!d.chooseColour)
        d.chooseColour = [](QWidget* owner, qint64 current) -> qint64 {
            const QColor c = QColorDialog::getColor(colorFromRgbNumber(current), owner);
            // Colour numbers are not negative, so -1 can stand for a cancelled dialog, and the
            // callers test for a value below 0.
            return c.isValid() ? rgbNumberFromColor(c) : -1;
        };
    if (!d.choosePicture)
        d.choosePicture = [](QWidget* owner, const QString& filter) {
            return QFileDialog::getOpenFileName(owner, QString(), QString(), filter);
        };
    if (!d.chooseFont)
        d.chooseFont = [](QWidget* owner, const EbeneFont& current) {
            return chooseEbeneFont(owner, current);
        };
    if (!d.confirm)
        d.confirm = [](const QString& text, const QString& title) {
            // Only the result 1 counts as consent; whatever else the message box returns is taken
            // as a refusal.
            return MsgCstm(text, title, 4, 2, false, {QStringLiteral("OK"), QStringLiteral("Abbrechen")}) ==
                   1;
        };
    if (!d.inform)
        d.inform = [](const QString& text) {
            MsgCstm(text, QStringLiteral("Tisch - Ebene"), 0, 1, false, {QStringLiteral("Ok")});
        };
    return d;
}

} // namespace

// --- PlanTischButton ------------------------------------------------------------

PlanTischButton::PlanTischButton(QWidget* parent) : QPushButton(parent) {
    setAutoDefault(false);
    // Only a click selects a table; opening the page selects none.
    setFocusPolicy(Qt::ClickFocus);
}

// Only the left button starts a drag. The click focus that comes with the press has selected the
// table through focused() by then, so a table can be selected and dragged in one movement.
void PlanTischButton::mousePressEvent(QMouseEvent* event) {
    QPushButton::mousePressEvent(event);
    if (event->button() == Qt::LeftButton) emit pressedAt(twipsAt(this, event->position()));
}

// Mouse tracking is not switched on, so Qt reports moves only while a mouse button is held down.
void PlanTischButton::mouseMoveEvent(QMouseEvent* event) {
    QPushButton::mouseMoveEvent(event);
    emit movedTo(twipsAt(this, event->position()));
}

void PlanTischButton::mouseReleaseEvent(QMouseEvent* event) {
    QPushButton::mouseReleaseEvent(event);
    emit releasedAt();
}

void PlanTischButton::focusInEvent(QFocusEvent* event) {
    QPushButton::focusInEvent(event);
    emit focused();
}

// --- EbenePlanArea ---------------------------------------------------------------

EbenePlanArea::EbenePlanArea(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("pbKopf"));
}

// The colour lies under the picture, so with a picture that covers the whole area it is not seen.
void EbenePlanArea::setBackColour(qint64 colour) {
    m_back = colour;
    update();
}

// A file that no longer exists gives an empty pixmap, and the plan then shows its background
// colour alone instead of the previous picture.
void EbenePlanArea::setPicture(const QString& file, bool stretched) {
    m_picture = QFileInfo::exists(file) ? QPixmap(file) : QPixmap();
    m_stretched = stretched;
    update();
}

void EbenePlanArea::clearPicture() {
    m_picture = QPixmap();
    update();
}

// The order matters: colour, picture, then the frame, so that the picture cannot cover the frame.
void EbenePlanArea::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), colorFromRgbNumber(m_back));
    if (!m_picture.isNull()) {
        if (m_stretched)
            p.drawPixmap(rect(), m_picture); // redrawn at each new size
        else
            p.drawPixmap(0, 0, m_picture);
    }
    p.setPen(Qt::darkGray);
    // A one pixel pen draws the right and bottom edge one pixel beyond the rectangle's size. At a
    // width of 200 the reduced rectangle puts the right edge on column 199, the last visible one.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

// A left press on a table button is taken by that button and does not arrive here, so the signal
// means that the press missed the tables. The size handles are plain widgets without a mouse
// handler, so a press on one is passed on to the plan.
void EbenePlanArea::mousePressEvent(QMouseEvent* event) {
    QWidget::mousePressEvent(event);
    emit emptyClicked();
}

// --- of_frmTischEbene -----------------------------------------------------------

of_frmTischEbene::of_frmTischEbene(OfficeHost* host, QWidget* parent, Dialogs dialogs)
    : QWidget(parent), m_host(host), m_dialogs(withDefaults(std::move(dialogs))) {
    setObjectName(QStringLiteral("of_frmTischEbene"));
    setAutoFillBackground(true);
    // While an arrow key is held the timer changes the selected table about 33 times a second.
    m_timer1.setInterval(30);
    connect(&m_timer1, &QTimer::timeout, this, [this] {
        // The selection can vanish while the timer runs, for instance when the tables are cleared;
        // the timer then ends itself.
        if (m_selected < 0) {
            m_timer1.stop();
            return;
        }
        arrowStep(m_direction);
    });
    // The controls must exist before loadPage, which looks several of them up by name and uses
    // them without a check.
    buildControls();
    loadPage();
}

of_frmTischEbene::~of_frmTischEbene() = default;

QString of_frmTischEbene::text(const char* code) const {
    return getLangText(QString::fromLatin1(code));
}

// Object names are part of the working code here: widget() finds controls by them, and a changed
// name makes the lookup return null where the result is used at once. The section headings name
// the container that the controls below them belong to.
void of_frmTischEbene::buildControls() {
    const auto button = [](QWidget* parent, const char* name, const char* caption) {
        // The runs of blanks in "Ebene     speichern" meant a line break.
        auto* b = new TouchButton(QString::fromUtf8(caption).replace(
                                      QRegularExpression(QStringLiteral(" {2,}")), QStringLiteral("\n")),
                                  parent);
        b->setObjectName(QString::fromLatin1(name));
        b->setBackAndHoverColor(0xE0E0E0);
        b->setFontSize(9);
        b->setMinimumHeight(28);
        return b;
    };
    // Each column starts as a child of the page. The two inner panels, pbTischDetails and
    // pbTischSerie, are moved into FrameTools when they are added to its layout.
    const auto column = [this](const char* name) {
        auto* w = new QWidget(this);
        w->setObjectName(QString::fromLatin1(name));
        auto* l = new QVBoxLayout(w);
        l->setContentsMargins(4, 4, 4, 4);
        l->setSpacing(3);
        return w;
    };
    // The cast relies on the frame having been made by column(), which gives it a vertical layout.
    // A frame with another layout must not be passed in.
    const auto add = [](QWidget* frame, QWidget* w) {
        static_cast<QVBoxLayout*>(frame->layout())->addWidget(w);
        return w;
    };
    const auto label = [&](QWidget* frame, const char* caption) {
        auto* l = new QLabel(QString::fromUtf8(caption), frame);
        l->setWordWrap(true);
        add(frame, l);
    };
    const auto lineEdit = [&](QWidget* frame, const char* name) {
        auto* e = new QLineEdit(frame);
        e->setObjectName(QString::fromLatin1(name));
        add(frame, e);
        return e;
    };

    // pbTools.
    m_pbTools = column("pbTools");
    auto* newEbene = button(m_pbTools, "cmdNewEbene", "neue Ebene");
    auto* tischEdit = button(m_pbTools, "cmdTischEdit", "Tischverwaltung");
    add(m_pbTools, newEbene);
    add(m_pbTools, tischEdit);
    connect(newEbene, &QPushButton::clicked, this, &of_frmTischEbene::cmdNewEbene_Click);
    connect(tischEdit, &QPushButton::clicked, this, &of_frmTischEbene::cmdTischEdit_Click);

    // FrameEbeneDetails.
    m_frameEbeneDetails = column("FrameEbeneDetails");
    label(m_frameEbeneDetails, "Name");
    m_txtEbeneName = lineEdit(m_frameEbeneDetails, "txtEbeneName");
    // textChanged also fires when the program sets the text, so loading a level removes the red
    // mark and writes the caption as well. m_currentIndex must therefore already point at the
    // right level button. An empty text leaves the old caption standing.
    connect(m_txtEbeneName, &QLineEdit::textChanged, this, [this](const QString& t) {
        setFieldColour(m_txtEbeneName, kWhite);
        if (!t.isEmpty())
            if (TouchButton* b = m_levelButtons.value(m_currentIndex)) b->setText(t);
    });
    label(m_frameEbeneDetails, "Tisch - Modus");
    m_comboTModus = new QComboBox(m_frameEbeneDetails);
    m_comboTModus->setObjectName(QStringLiteral("ComboTModus"));
    m_comboTModus->addItems({QStringLiteral("im Haus"), QStringLiteral("außer Haus")});
    add(m_frameEbeneDetails, m_comboTModus);
    label(m_frameEbeneDetails, "Start - Karte");
    m_comboTStart = new QComboBox(m_frameEbeneDetails);
    m_comboTStart->setObjectName(QStringLiteral("ComboTStart"));
    m_comboTStart->addItems({QStringLiteral("Speise"), QStringLiteral("Theke")});
    add(m_frameEbeneDetails, m_comboTStart);
    // The box's caption wraps beside it: the column is narrow.
    auto* bildRow = new QWidget(m_frameEbeneDetails);
    auto* bildLayout = new QHBoxLayout(bildRow);
    bildLayout->setContentsMargins(0, 0, 0, 0);
    m_checkBild = new QCheckBox(bildRow);
    m_checkBild->setObjectName(QStringLiteral("CheckBild"));
    auto* bildCaption = new QLabel(QStringLiteral("Bild auf ganze Ebene"), bildRow);
    bildCaption->setWordWrap(true);
    bildCaption->setBuddy(m_checkBild);
    bildLayout->addWidget(m_checkBild, 0, Qt::AlignTop);
    bildLayout->addWidget(bildCaption, 1);
    add(m_frameEbeneDetails, bildRow);
    connect(m_checkBild, &QCheckBox::clicked, this, &of_frmTischEbene::CheckBild_Click);
    connect(m_checkBild, &QCheckBox::toggled, bildCaption,
            [bildCaption, this] { bildCaption->setEnabled(m_checkBild->isEnabled()); });
    auto* hFarbe = button(m_frameEbeneDetails, "cmdHFarbe", "Hintergrundfarbe");
    auto* hBild = button(m_frameEbeneDetails, "cmdHBild", "Hintergrundbild");
    auto* personal = button(m_frameEbeneDetails, "cmdPersonal", "Personal-Zugriff");
    auto* del = button(m_frameEbeneDetails, "cmdEbeneDelete", "Ebene löschen");
    auto* save = button(m_frameEbeneDetails, "cmdSaveEbene", "Ebene     speichern");
    auto* aus = button(m_frameEbeneDetails, "cmdDetailsAus", "abbrechen");
    for (QWidget* w : {hFarbe, hBild, personal, del, save, aus})
        add(m_frameEbeneDetails, w);
    static_cast<QVBoxLayout*>(m_frameEbeneDetails->layout())->addStretch();
    connect(hFarbe, &QPushButton::clicked, this, &of_frmTischEbene::cmdHFarbe_Click);
    connect(hBild, &QPushButton::clicked, this, &of_frmTischEbene::cmdHBild_Click);
    connect(personal, &QPushButton::clicked, this, &of_frmTischEbene::cmdPersonal_Click);
    connect(del, &QPushButton::clicked, this, &of_frmTischEbene::cmdEbeneDelete_Click);
    connect(save, &QPushButton::clicked, this, &of_frmTischEbene::cmdSaveEbene_Click);
    connect(aus, &QPushButton::clicked, this, &of_frmTischEbene::cmdDetailsAus_Click);

    // FrameTools with the table details and the series panel.
    m_frameTools = column("FrameTools");
    auto* rTisch = button(m_frameTools, "cmdRTisch", "neuer Tisch");
    auto* block = button(m_frameTools, "cmdTischBlock", "Tisch - Serie");
    add(m_frameTools, rTisch);
    add(m_frameTools, block);
    connect(rTisch, &QPushButton::clicked, this, &of_frmTischEbene::cmdRTisch_Click);
    connect(block, &QPushButton::clicked, this, &of_frmTischEbene::cmdTischBlock_Click);

    m_pbTischDetails = column("pbTischDetails");
    m_pbTischDetails->layout()->setContentsMargins(0, 6, 0, 0);
    add(m_frameTools, m_pbTischDetails);
    label(m_pbTischDetails, "Tischname");
    m_txtTischName = lineEdit(m_pbTischDetails, "txtTischName");
    // textEdited reports only what the user types. With textChanged, selecting a table would write
    // its name straight back into the model.
    connect(m_txtTischName, &QLineEdit::textEdited, this, &of_frmTischEbene::txtTischName_Change);
    auto* arrows = new QWidget(m_pbTischDetails);
    auto* grid = new QGridLayout(arrows);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(2);
    // The directions run clockwise from the top: 1 up, 2 right, 3 down, 4 left, and 0 means none.
    // Row and column place the four keys as a cross in the grid.
    const struct {
        const char* name;
        const char* caption;
        int direction;
        int row;
        int col;
    } arrowKeys[] = {
        {"cmdO", "▲", 1, 0, 1}, {"cmdL", "◀", 4, 1, 0}, {"cmdR", "▶", 2, 1, 2}, {"cmdU", "▼", 3, 2, 1}};
    for (const auto& a : arrowKeys) {
        auto* b = button(arrows, a.name, a.caption);
        b->setMinimumHeight(24);
        grid->addWidget(b, a.row, a.col);
        // The lambdas outlive this loop and its local array, so they must capture a copy of the
        // number, not the array entry.
        const int dir = a.direction;
        // Holding a key steps by timer, and the click on release adds one step, so a tap shorter
        // than 30 ms still has an effect. Qt emits released before clicked, when m_direction is
        // already 0; that is why the click passes its own direction.
        connect(b, &QPushButton::pressed, this, [this, dir] { arrowPressed(dir); });
        connect(b, &QPushButton::released, this, &of_frmTischEbene::arrowReleased);
        connect(b, &QPushButton::clicked, this, [this, dir] { arrowStep(dir); });
    }
    add(m_pbTischDetails, arrows);
    auto* tDelete = button(m_pbTischDetails, "cmdTischDelete", "Tisch löschen");
    auto* font = button(m_pbTischDetails, "cmdFont", "Schrift");
    auto* tFarbe = button(m_pbTischDetails, "cmdTFarbe", "Farbe wählen");
    auto* tSave = button(m_pbTischDetails, "cmdSave", "Tische      speichern");
    for (QWidget* w : {tDelete, font, tFarbe, tSave})
        add(m_pbTischDetails, w);
    connect(tDelete, &QPushButton::clicked, this, &of_frmTischEbene::cmdTischDelete_Click);
    connect(font, &QPushButton::clicked, this, [this] { cmdFont_Click(false); });
    // The flag says which panel's colour button takes on the chosen colour; the colour itself goes
    // to the tables in both cases.
    connect(tFarbe, &QPushButton::clicked, this, [this] { cmdTFarbe_Click(false); });
    connect(tSave, &QPushButton::clicked, this, &of_frmTischEbene::cmdSave_Click);

    m_pbTischSerie = column("pbTischSerie");
    m_pbTischSerie->layout()->setContentsMargins(0, 6, 0, 0);
    add(m_frameTools, m_pbTischSerie);
    label(m_pbTischSerie, "Spaltenzahl:");
    m_txtTischSpalte = lineEdit(m_pbTischSerie, "txtTischSpalte");
    label(m_pbTischSerie, "Zeilenzahl:");
    m_txtTischZeile = lineEdit(m_pbTischSerie, "txtTischZeile");
    label(m_pbTischSerie, "Serienname:");
    m_txtSeriename = lineEdit(m_pbTischSerie, "txtSeriename");
    label(m_pbTischSerie, "Abstand:");
    m_txtTischAbstand = lineEdit(m_pbTischSerie, "txtTischAbstand");
    // Only the three number fields can be refused by the series builder, so only they need their
    // mark removed on typing.
    for (QLineEdit* e : {m_txtTischSpalte, m_txtTischZeile, m_txtTischAbstand})
        connect(e, &QLineEdit::textEdited, this, [e] { setFieldColour(e, kWhite); });
    auto* refresh = button(m_pbTischSerie, "cmdRefresh", "aktualisieren");
    auto* serieDelete = button(m_pbTischSerie, "cmdSerieDelete", "Serie löschen");
    auto* font2 = button(m_pbTischSerie, "cmdFont2", "Schrift");
    auto* tFarbe2 = button(m_pbTischSerie, "cmdTFarbe2", "Farbe wählen");
    auto* serieSave = button(m_pbTischSerie, "cmsSerieSave", "Tische      speichern");
    for (QWidget* w : {refresh, serieDelete, font2, tFarbe2, serieSave})
        add(m_pbTischSerie, w);
    connect(refresh, &QPushButton::clicked, this, &of_frmTischEbene::cmdRefresh_Click);
    connect(serieDelete, &QPushButton::clicked, this, &of_frmTischEbene::cmdSerieDelete_Click);
    connect(font2, &QPushButton::clicked, this, [this] { cmdFont_Click(true); });
    connect(tFarbe2, &QPushButton::clicked, this, [this] { cmdTFarbe_Click(true); });
    // A series is saved in the same way as single tables, since both live in m_tables.
    connect(serieSave, &QPushButton::clicked, this, [this] {
        cmdSave_Click();
        m_frameTools->setEnabled(true);
    });
    static_cast<QVBoxLayout*>(m_frameTools->layout())->addStretch();

    // pbKopf: the plan area, and its eight handles.
    m_pbKopf = new EbenePlanArea(this);
    connect(m_pbKopf, &EbenePlanArea::emptyClicked, this, &of_frmTischEbene::deselectTisch);
    // The handles belong to the plan area so that they share the coordinates of the table buttons.
    // They are made once and afterwards only moved, shown and hidden; clearing the tables does not
    // delete them.
    for (int i = 0; i < 8; ++i) {
        auto* h = new QWidget(m_pbKopf);
        h->setObjectName(QStringLiteral("Picture1_%1").arg(i));
        // A plain widget paints no background of its own accord; without this the black palette
        // colour below would not show.
        h->setAutoFillBackground(true);
        QPalette p = h->palette();
        p.setColor(QPalette::Window, Qt::black);
        h->setPalette(p);
        h->hide();
        m_handles.append(h);
    }

    // FrameEbene: level buttons and the two move buttons.
    m_frameEbene = new QWidget(this);
    m_frameEbene->setObjectName(QStringLiteral("FrameEbene"));
    auto* up = button(m_frameEbene, "imgSortOben", "▲");
    auto* down = button(m_frameEbene, "imgSortUnten", "▼");
    up->setGeometry(pixels(QRectF(60, 60, 700, 570)));
    down->setGeometry(pixels(QRectF(800, 60, 700, 570)));
    connect(up, &QPushButton::clicked, this, &of_frmTischEbene::imgSortOben_Click);
    connect(down, &QPushButton::clicked, this, &of_frmTischEbene::imgSortUnten_Click);

    // pbPersonal: the staff access panel over the plan.
    m_pbPersonal = new QWidget(this);
    m_pbPersonal->setObjectName(QStringLiteral("pbPersonal"));
    m_pbPersonal->setAutoFillBackground(true);
    auto* pl = new QVBoxLayout(m_pbPersonal);
    m_lvPersonal = new QTreeWidget(m_pbPersonal);
    m_lvPersonal->setObjectName(QStringLiteral("LvPersonal"));
    m_lvPersonal->setRootIsDecorated(false);
    pl->addWidget(m_lvPersonal);
    auto* row = new QHBoxLayout;
    m_checkAlle = new QCheckBox(QStringLiteral("alle auswählen"), m_pbPersonal);
    m_checkAlle->setObjectName(QStringLiteral("CheckAlle"));
    connect(m_checkAlle, &QCheckBox::clicked, this, &of_frmTischEbene::CheckAlle_Click);
    auto* take = button(m_pbPersonal, "cmdPersonalSave", "übernehmen");
    auto* cancel = button(m_pbPersonal, "cmdPersonalCancel", "abbrechen");
    take->setMinimumWidth(120);
    cancel->setMinimumWidth(120);
    connect(take, &QPushButton::clicked, this, &of_frmTischEbene::cmdPersonalSave_Click);
    connect(cancel, &QPushButton::clicked, this, &of_frmTischEbene::cmdPersonalCancel_Click);
    row->addWidget(m_checkAlle);
    row->addStretch();
    row->addWidget(take);
    row->addWidget(cancel);
    pl->addLayout(row);
    m_pbPersonal->hide();
}

// Searches all descendants and returns null for an unknown name.
QWidget* of_frmTischEbene::widget(const QString& name) const {
    return findChild<QWidget*>(name);
}

QLineEdit* of_frmTischEbene::field(const QString& name) const {
    return findChild<QLineEdit*>(name);
}

void of_frmTischEbene::showInfo(const QString& t) {
    m_dialogs.inform(t);
}

void of_frmTischEbene::markField(QLineEdit* e, qint64 colour) {
    setFieldColour(e, colour);
}

// --- Opening --------------------------------------------------------------------

void of_frmTischEbene::loadPage() {
    // Runs after the controls are built and before the level data is filled in, so level and table
    // names are not on the form yet.
    translateForm(this);
    const int n = CountEbenen(objConn());
    if (n > 0) populateEbenen();
    m_selected = -1;
    m_pbPersonal->hide();
    widget("imgSortOben")->setEnabled(false);
    widget("imgSortUnten")->setEnabled(false);
    m_direction = 0;
    m_comboTModus->setCurrentIndex(0);
    m_comboTStart->setCurrentIndex(0);
    m_screenMode = readSettingInt(QStringLiteral("PROGRAMM"), QStringLiteral("screenresolution"), 0);
    widget("cmdTischEdit")->setEnabled(false);
    // The columns must be set up before the staff are read in, and the staff must be listed before
    // setEbeneView below ticks those who may use the level.
    setUpEbenePersonalList();
    populateEbenePersonal();
    pumpMessages();
    showDetails(false);
    showTools(false, true);
    // The count alone is not enough: populateEbenen treats a failed read as an empty list, and the
    // first button may then be missing although levels exist.
    if (n > 0 && !m_levelButtons.isEmpty()) {
        m_currentIndex = 0;
        m_currentEbene = m_levelButtons[0]->property("ebeneOID").toString();
        highlightLevel();
        // setEbeneView comes before populateTische because it loads m_fontSpec, from which the
        // table buttons take font and text colour.
        setEbeneView(m_currentEbene.toLongLong(), 0);
        populateTische(m_currentEbene.toLongLong());
        m_frameTools->setEnabled(true);
        widget("cmdTischEdit")->setEnabled(true);
    }
    m_pbTischDetails->hide();
    m_pbTischSerie->hide();
    if (m_host) m_host->setStatusPanels(text("0409"), QStringLiteral(" "));
    // Calculates m_planSize for the first time; dragging, series and saving all depend on it.
    layoutPage();
}

// Changes the mode for this page only; the stored setting is not written.
void of_frmTischEbene::setScreenMode(int mode) {
    m_screenMode = mode;
    layoutPage();
}

void of_frmTischEbene::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutPage();
}

// Places the whole page from its current size and can be repeated at will: the table rectangles
// are read here but not changed, so shrinking and enlarging the window brings each table back to
// its old place.
void of_frmTischEbene::layoutPage() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    // The width of 1024 stands in where no screen is reported.
    const int screenWidth = screen ? screen->geometry().width() : 1024;
    const QSizeF page(width() * kTwip, height() * kTwip);
    m_planSize = planAreaSize(m_screenMode, page, width(), screenWidth);
    const double statusBar = m_host ? m_host->statusBarHeight() * kTwip : 0;
    // The 840 taken off here is added back at both places of use. With a page 12000 high and a
    // status bar of 300, available is 10860 and the level column becomes 10860 - 30 + 840 = 11670
    // high.
    const double available = page.height() - statusBar - 840;

    m_pbTools->setGeometry(pixels(QRectF(0, 0, kColumnWidth, 1100)));
    // Read back from the placed widget, so the frames below start at the pixel where pbTools
    // really ends and rounding opens no gap. bottom() is the last row inside the widget, so they
    // overlap it by one row.
    const double toolsTop = m_pbTools->geometry().bottom() * kTwip;
    const QRectF leftColumn(0, toolsTop, kColumnWidth, qMax(3000.0, page.height() - toolsTop));
    m_frameEbeneDetails->setGeometry(pixels(leftColumn));
    m_frameTools->setGeometry(
        pixels(QRectF(0, toolsTop, kColumnWidth, qMax(3000.0, available - toolsTop + 840))));
    const double planLeft = kColumnWidth + 15;
    m_pbKopf->setGeometry(pixels(QRectF(planLeft, 0, m_planSize.width(), m_planSize.height())));
    m_frameEbene->setGeometry(pixels(
        QRectF(planLeft + m_planSize.width() + 30, 0, kColumnWidth, qMax(3000.0, available - 30 + 840))));
    // The staff panel covers exactly the plan, also when the window is resized while it is open.
    m_pbPersonal->setGeometry(m_pbKopf->geometry());
    for (int i = 0; i < m_tableButtons.size(); ++i)
        m_tableButtons[i]->setGeometry(pixels(m_tables[i].rect));
    if (m_selected >= 0) placeSizeHandles();
}

// --- Level buttons -----------------------------------------------------------------

QList<qint64> of_frmTischEbene::levelOids() const {
    // The ids come in the order shown on the page, which is what moving and renumbering work from.
    // A new level that has not been saved contributes 0.
    QList<qint64> oids;
    for (TouchButton* b : m_levelButtons)
        oids.append(b->property("ebeneOID").toLongLong());
    return oids;
}

// Deletes the level buttons and builds them again from the database, which also discards an
// unsaved button and any caption typed over an old one. It must not run from a level button's own
// click, because it would delete the button that is still sending the signal.
void of_frmTischEbene::populateEbenen() {
    qDeleteAll(m_levelButtons);
    m_levelButtons.clear();
    const QList<EbeneRow> rows = readEbenen(objConn()).value_or(QList<EbeneRow>());
    for (int i = 0; i < rows.size(); ++i) {
        auto* b = new TouchButton(rows[i].name, m_frameEbene);
        b->setObjectName(QStringLiteral("btnEbene_%1").arg(i));
        b->setToolTip(rows[i].name);
        b->setProperty("ebeneOID", QString::number(rows[i].oid));
        b->setFontSize(9);
        // Buttons are 570 high at a pitch of 615, which leaves a gap of 45. The third button, i =
        // 2, starts at 750 + 1230 = 1980.
        b->setGeometry(pixels(QRectF(60, 750 + 615 * i, 1440, 570)));
        // The position is captured by value and stays right because each change of order builds
        // the buttons again.
        connect(b, &QPushButton::clicked, this, [this, i] { btnEbene_Click(i); });
        b->show();
        m_levelButtons.append(b);
    }
    // The current level stays current at its new place.
    const int at = levelOids().indexOf(m_currentEbene.toLongLong());
    // The level is found by its id, not its place: after a move down from place 1, m_currentIndex
    // becomes 2. If the id is not in the list the index is left alone, and the caller has to set
    // it.
    if (!m_currentEbene.isEmpty() && at >= 0) m_currentIndex = at;
    highlightLevel();
    setMoveButtons();
}

void of_frmTischEbene::highlightLevel() {
    for (int i = 0; i < m_levelButtons.size(); ++i) {
        const bool current = i == m_currentIndex;
        m_levelButtons[i]->setBackAndHoverColor(current ? 0x8B4513 : 0xE0E0E0);
        m_levelButtons[i]->setForeColor(current ? kWhite : 0);
    }
}

// The first level cannot go up and the last cannot go down. With no levels and index 0 both
// buttons are off, as neither 0 > 0 nor 1 < 0 holds.
void of_frmTischEbene::setMoveButtons() {
    widget("imgSortOben")->setEnabled(m_currentIndex > 0);
    widget("imgSortUnten")->setEnabled(m_currentIndex + 1 < m_levelButtons.size());
}

// The two left-hand frames share one place, so showing the details hides the tools. Hiding the
// details does not bring the tools back; the caller must ask for them.
void of_frmTischEbene::showDetails(bool show) {
    m_frameEbeneDetails->setVisible(show);
    if (show) {
        m_frameEbeneDetails->raise();
        m_frameTools->hide();
    }
}

// The second argument chooses between the series panel and the single table panel. It has no
// effect when show is false.
void of_frmTischEbene::showTools(bool show, bool seriesPanel) {
    m_frameTools->setVisible(show);
    if (!show) return;
    m_frameEbeneDetails->hide();
    m_frameTools->raise();
    m_pbTischSerie->setVisible(seriesPanel);
    m_pbTischDetails->setVisible(!seriesPanel);
}

void of_frmTischEbene::btnEbene_Click(int index) {
    // value() gives null for a position outside the list, which ends the click without effect.
    TouchButton* b = m_levelButtons.value(index);
    if (!b) return;
    m_currentIndex = index;
    const QString id = b->property("ebeneOID").toString();
    // The id 0 marks a button whose level has no row yet. There is nothing to load, so only the
    // details are opened and m_currentEbene stays as it is.
    if (id.isEmpty() || id == QLatin1String("0")) {
        showDetails(true);
        return;
    }
    m_currentEbene = id;
    m_frameTools->setEnabled(true);
    // The plan is hidden while the old picture is removed, and setEbeneView shows it again with
    // the new background.
    m_pbKopf->hide();
    m_pbKopf->clearPicture();
    pumpMessages();
    highlightLevel();
    setEbeneView(id.toLongLong(), index);
    populateTische(id.toLongLong());
    widget("cmdTischEdit")->setEnabled(true);
    widget("cmdEbeneDelete")->setEnabled(true);
    showDetails(true);
    if (m_host) m_host->setStatusPanel(2, b->text());
}

// The index is set first because filling the name field writes the text onto the button at
// m_currentIndex; with the old index the wrong level button would be renamed.
void of_frmTischEbene::setEbeneView(qint64 id, int index) {
    m_currentIndex = index;
    setMoveButtons();
    if (const std::optional<EbeneRow> row = readEbene(objConn(), id)) {
        m_txtEbeneName->setText(row->name);
        // Both lists have two entries, so a stored value outside 0 to 1 is pulled to the nearer
        // end: 5 becomes 1 and -1 becomes 0.
        m_comboTModus->setCurrentIndex(qBound(0, row->taxMode, 1));
        m_comboTStart->setCurrentIndex(qBound(0, row->mode, 1));
        applyLevelBackground(*row);
        // The font applies to all tables of the level. populateTische must run after this line to
        // pick it up.
        m_fontSpec = row->text;
        m_checkAlle->setChecked(false);
        m_personal = row->personal;
        tickStaff(m_personal);
    }
    pumpMessages();
    // Stands outside the condition so that the plan, hidden by btnEbene_Click, comes back even if
    // the level could not be read.
    m_pbKopf->show();
}

void of_frmTischEbene::applyLevelBackground(const EbeneRow& row) {
    if (const auto colour = ebeneColour(row.farbe)) {
        m_hFarbe = *colour;
        m_pbKopf->setBackColour(*colour);
    } else {
        m_hFarbe = kGrey;
    }
    setButtonColour(qobject_cast<QPushButton*>(widget("cmdHFarbe")), m_hFarbe);
    m_pbKopf->clearPicture();
    if (!row.bild.isEmpty()) {
        m_bild = row.bild;
        // Only the stored mode 1 stretches the picture over the whole area; other values show it
        // in its own size at the top left.
        m_pbKopf->setPicture(m_bild, row.bildMode == 1);
        m_checkBild->setEnabled(true);
        m_checkBild->setChecked(row.bildMode == 1);
    } else {
        m_bild.clear();
        m_checkBild->setChecked(false);
        m_checkBild->setEnabled(false);
    }
}

// --- New, save, cancel, delete, move -------------------------------------------------

void of_frmTischEbene::cmdNewEbene_Click() {
    // Empties the plan of the level shown before, so its tables cannot be taken for tables of the
    // new one.
    if (!m_levelButtons.isEmpty()) {
        clearTables();
        m_pbKopf->clearPicture();
        setButtonColour(qobject_cast<QPushButton*>(widget("cmdHFarbe")), kGrey);
        setButtonColour(qobject_cast<QPushButton*>(widget("cmdTFarbe")), kGrey);
        m_hFarbe = m_tFarbe = kGrey;
        m_pbKopf->setBackColour(kWhite);
    }
    // The new level gets a provisional button behind the last one. It carries id 0 and becomes the
    // current one, so the name being typed appears on it at once.
    const int index = int(m_levelButtons.size());
    auto* b = new TouchButton(QString(), m_frameEbene);
    b->setObjectName(QStringLiteral("btnEbene_%1").arg(index));
    b->setProperty("ebeneOID", QStringLiteral("0"));
    b->setFontSize(9);
    b->setGeometry(pixels(QRectF(60, 750 + 615 * index, 1440, 570)));
    connect(b, &QPushButton::clicked, this, [this, index] { btnEbene_Click(index); });
    b->show();
    m_levelButtons.append(b);
    m_currentIndex = index;
    highlightLevel();
    hideHandles();
    // Staff member 1 and the one logged in may use a new level.
    const qint64 me = stripKassenPrefix(strKellnerID.trimmed().toLongLong()).toLongLong();
    QList<qint64> ids{1};
    // A member number of 0, as from an empty or non-numeric login, is left out, and member 1 is
    // not entered twice. Member 7 gives the list 1 and 7, member 1 just 1.
    if (me > 0 && me != 1) ids.append(me);
    m_personal = joinEbenePersonal(ids);
    tickStaff(m_personal);
    m_fontSpec.clear();
    m_bild.clear();
    m_checkBild->setChecked(false);
    m_checkBild->setEnabled(false);
    // The level list and the tools stay locked until the new level is saved or cancelled;
    // cmdSaveEbene_Click and cmdDetailsAus_Click unlock them. Choosing another level in between
    // would leave the provisional button behind.
    m_frameEbene->setEnabled(false);
    m_pbTools->setEnabled(false);
    showTools(false, true);
    m_txtEbeneName->clear();
    // The empty id makes cmdSaveEbene_Click insert a row instead of updating one, and tells
    // cmdDetailsAus_Click that a new level was given up.
    m_currentEbene.clear();
    m_comboTModus->setCurrentIndex(0);
    m_comboTStart->setCurrentIndex(0);
    showDetails(true);
    // There is no row to delete yet. Clicking a stored level's button enables deleting again.
    widget("cmdEbeneDelete")->setEnabled(false);
    m_txtEbeneName->setFocus();
}

// Collects the level's values for both saves: the level save passes true, the plan save false.
// Values without an input field of their own come from the members that the dialogs fill, such as
// m_bild, m_fontSpec and m_personal.
EbeneDetails of_frmTischEbene::details(bool levelSave) const {
    EbeneDetails d;
    d.name = m_txtEbeneName->text();
    d.taxMode = m_comboTModus->currentIndex();
    d.mode = m_comboTStart->currentIndex();
    // The level save keeps a picture level without colour; the plan save
    // always writes the colour button's colour.
    d.farbe = levelSave && !m_bild.isEmpty() ? QString() : QString::number(m_hFarbe);
    d.bild = m_bild;
    d.bildMode = m_checkBild->isChecked() ? 1 : 0;
    d.text = m_fontSpec;
    d.personal = m_personal;
    d.width = m_planSize.width();
    d.height = m_planSize.height();
    return d;
}

// Each refusal and each database error returns before the panel is closed, so the entries stay on
// the screen and can be corrected. For a new level the locked level list also stays locked until
// the save succeeds.
void of_frmTischEbene::cmdSaveEbene_Click() {
    if (m_txtEbeneName->text().isEmpty()) {
        markField(m_txtEbeneName, kNameMissing);
        showInfo(text("0407"));
        return;
    }
    // The level's name is printed with the open tables of a closing.
    if (refusedOutsideWindows1252({{QStringLiteral("Ebene"), m_txtEbeneName->text()}}, this)) return;
    const EbeneDetails d = details(true);
    QString error;
    if (!m_currentEbene.isEmpty()) {
        if (!updateEbene(objConn(), m_currentEbene.toLongLong(), d, &error)) {
            showInfo(QStringLiteral("Die Ebene wurde nicht gespeichert.\r\n") + error);
            return;
        }
        showDetails(false);
        populateEbenen();
    } else {
        // The count passed on includes the provisional button: with three stored levels it is 4.
        const auto id = insertEbene(objConn(), d, int(m_levelButtons.size()), &error);
        if (!id) {
            showInfo(QStringLiteral("Die Ebene wurde nicht gespeichert.\r\n") + error);
            return;
        }
        pumpMessages();
        showDetails(false);
        // The new id must be set before the list is rebuilt, because populateEbenen uses it to
        // find the level's button and mark it as current.
        m_currentEbene = QString::number(*id);
        populateEbenen();
    }
    if (m_bild.isEmpty()) m_pbKopf->setBackColour(m_hFarbe); // the plan shows what was stored
    m_frameEbene->setEnabled(true);
    m_pbTools->setEnabled(true);
    m_frameTools->setEnabled(true);
    widget("cmdTischEdit")->setEnabled(true);
    highlightLevel();
    setMoveButtons();
}

void of_frmTischEbene::cmdDetailsAus_Click() {
    showDetails(false);
    // Noted before the list is rebuilt: an empty id means that the cancelled level was never
    // stored.
    const bool wasNew = m_currentEbene.isEmpty();
    populateEbenen();
    m_frameEbene->setEnabled(true);
    m_pbTools->setEnabled(true);
    if (wasNew) {
        // The plan area was emptied for the new level: show the first level
        // again, so that a plan save never goes to a level whose tables are
        // not on the plan.
        if (!m_levelButtons.isEmpty()) {
            btnEbene_Click(0);
            // btnEbene_Click opens the details panel, which cancelling is meant to close.
            showDetails(false);
        } else {
            m_currentIndex = 0;
        }
    }
}

// The question comes first, and the page changes only after the database has accepted the
// deletion, so after an error the level and its tables are still shown.
void of_frmTischEbene::cmdEbeneDelete_Click() {
    if (m_currentEbene.isEmpty()) {
        showInfo(text("0401"));
        return;
    }
    if (!m_dialogs.confirm(text("0402"), text("0403"))) return;
    QString error;
    if (!deleteEbene(objConn(), m_currentEbene.toLongLong(), &error)) {
        showInfo(QStringLiteral("Die Ebene wurde nicht gelöscht.\r\n") + error);
        return;
    }
    // Cleared before rebuilding, so that the deleted id is not looked up in the new list.
    m_currentEbene.clear();
    populateEbenen();
    // Runs after the rebuild, when levelOids() holds only the remaining levels in their order.
    renumberEbeneSort(objConn(), levelOids());
    showDetails(false);
    // The first remaining level takes over, loaded in the usual order of fields, then tables.
    // Without any level left the plan is emptied, turns white and table editing is switched off.
    if (!m_levelButtons.isEmpty()) {
        m_currentIndex = 0;
        m_currentEbene = m_levelButtons[0]->property("ebeneOID").toString();
        setEbeneView(m_currentEbene.toLongLong(), 0);
        populateTische(m_currentEbene.toLongLong());
        highlightLevel();
        m_frameTools->setEnabled(true);
    } else {
        m_currentIndex = 0;
        clearTables();
        m_pbKopf->clearPicture();
        m_pbKopf->setBackColour(kWhite);
        widget("cmdTischEdit")->setEnabled(false);
    }
    setMoveButtons();
}

void of_frmTischEbene::imgSortUnten_Click() {
    const int k = m_currentIndex;
    // The step +1 moves the level one place down. If the move is refused the list is left
    // untouched; otherwise the rebuilt list finds the level again by its id, so it stays current
    // and can be moved further.
    if (!moveEbene(objConn(), levelOids(), k, +1)) return;
    populateEbenen();
    highlightLevel();
    setMoveButtons();
}

void of_frmTischEbene::imgSortOben_Click() {
    const int k = m_currentIndex;
    if (!moveEbene(objConn(), levelOids(), k, -1)) return;
    populateEbenen();
    highlightLevel();
    setMoveButtons();
}

// --- Tables on the plan ----------------------------------------------------------

QFont of_frmTischEbene::defaultTableFont() const {
    QFont f(QStringLiteral("Arial"));
    f.setPointSize(9);
    return f;
}

// Buttons, model and selection are reset together. A selection left over would index an empty list
// at the next arrow step or layout. The database is not touched.
void of_frmTischEbene::clearTables() {
    qDeleteAll(m_tableButtons);
    m_tableButtons.clear();
    m_tables.clear();
    m_selected = -1;
    hideHandles();
}

// Returns the button without entering it in the list; the caller appends it at the matching
// position. The handlers look the position up with indexOf each time, because saving removes
// deleted tables and the later buttons then move forward.
PlanTischButton* of_frmTischEbene::makeTableButton(int index) {
    auto* b = new PlanTischButton(m_pbKopf);
    b->setObjectName(QStringLiteral("btn_%1").arg(index));
    connect(b, &QPushButton::clicked, this, [this, b] { selectTisch(int(m_tableButtons.indexOf(b))); });
    // Focus selects the table without opening its panel. Opening it would put the focus into the
    // name field while the mouse button is still down; the panel follows with the click.
    connect(b, &PlanTischButton::focused, this, [this, b] {
        const int i = int(m_tableButtons.indexOf(b));
        if (i != m_selected) selectTisch(i, false);
    });
    connect(b, &PlanTischButton::pressedAt, this,
            [this, b](QPointF at) { startDrag(int(m_tableButtons.indexOf(b)), at); });
    connect(b, &PlanTischButton::movedTo, this,
            [this, b](QPointF at) { dragMove(int(m_tableButtons.indexOf(b)), at); });
    connect(b, &PlanTischButton::releasedAt, this, [this] { m_dragging = false; });
    return b;
}

// Brings a button into line with its model entry, and must be called after both have been
// appended. Only the text colour comes from the level's font here; the font itself is set by the
// caller.
void of_frmTischEbene::showTable(int index) {
    PlanTischButton* b = m_tableButtons.value(index);
    if (!b) return;
    const PlanTisch& t = m_tables[index];
    b->setGeometry(pixels(t.rect));
    b->setText(t.name);
    b->setStyleSheet(
        QStringLiteral("QPushButton { background-color: %1; color: %2; border: 1px solid #606060; }")
            .arg(colorFromRgbNumber(t.colour).name(),
                 colorFromRgbNumber(parseEbeneFont(m_fontSpec).value_or(EbeneFont()).colour).name()));
    // Also needed for a new button, since a child added to a visible parent stays hidden until it
    // is shown.
    b->setVisible(t.visible);
}

void of_frmTischEbene::populateTische(qint64 id) {
    clearTables();
    const std::optional<EbeneFont> font = parseEbeneFont(m_fontSpec);
    const QList<EbeneTischRow> rows = readEbeneTische(objConn(), id).value_or(QList<EbeneTischRow>());
    for (int i = 0; i < rows.size(); ++i) {
        PlanTisch t;
        t.tischNr = rows[i].oid;
        // A table whose stored geometry cannot be read appears at the top left in the size of a
        // new table, so it can still be seen and moved.
        t.rect = parseEbeneGeometry(rows[i].geometry).value_or(QRectF(0, 0, kNewTischWidth, kNewTischHeight));
        t.name = rows[i].name;
        t.colour = ebeneColour(rows[i].farbe).value_or(kGrey);
        m_tables.append(t);
        PlanTischButton* b = makeTableButton(i);
        b->setFont(font ? applyEbeneFont(defaultTableFont(), *font) : defaultTableFont());
        // The button goes into the list before showTable, which finds it by its position.
        m_tableButtons.append(b);
        showTable(i);
    }
    hideHandles();
}

void of_frmTischEbene::cmdTischEdit_Click() {
    showDetails(false);
    m_frameTools->setEnabled(true);
    showTools(true, true);
}

void of_frmTischEbene::cmdTischBlock_Click() {
    if (m_currentEbene.isEmpty()) {
        showInfo(text("0401"));
        return;
    }
    showTools(true, true);
}

void of_frmTischEbene::cmdRTisch_Click() {
    if (m_currentEbene.isEmpty()) {
        showInfo(text("0401"));
        return;
    }
    int index = 0;
    // Three cases follow: table 0 is visible and a further one is appended, there is no table yet,
    // or table 0 was deleted on the plan and is used again.
    if (!m_tables.isEmpty() && m_tables[0].visible) {
        // The new entries are appended and then addressed by this index, so it must equal the
        // present number of tables. Index 0 belongs to the first table, which leaves 0 free to
        // mean that no more can be added.
        index = getFreeTischIndex(int(m_tables.size()));
        if (index == 0) {
            showInfo(
                QStringLiteral("Auf dieser Ebene können keine weiteren einzelnen Tische angelegt werden."));
            return;
        }
        PlanTisch t;
        t.rect = QRectF(0, 0, kNewTischWidth, kNewTischHeight);
        // A further table takes the colour of table 0, while the first table of a level takes the
        // last chosen colour.
        t.colour = m_tables[0].colour;
        m_tables.append(t);
        PlanTischButton* b = makeTableButton(index);
        QFont f = m_tableButtons[0]->font();
        f.setFamily(QStringLiteral("Arial"));
        f.setPointSize(9);
        f.setBold(false);
        f.setItalic(false);
        f.setUnderline(false);
        b->setFont(f);
        m_tableButtons.append(b);
    } else if (m_tables.isEmpty()) {
        PlanTisch t;
        t.rect = QRectF(0, 0, kNewTischWidth, kNewTischHeight);
        t.colour = m_tFarbe;
        m_tables.append(t);
        PlanTischButton* b = makeTableButton(0);
        b->setFont(defaultTableFont());
        m_tableButtons.append(b);
    } else {
        // Button 0 shown again as the new table, where it stood.
        PlanTisch& t = m_tables[0];
        // Only visibility, name and size are reset. The entry keeps its tischNr and colour.
        t.visible = true;
        t.name.clear();
        t.rect.setSize(QSizeF(kNewTischWidth, kNewTischHeight));
    }
    showTable(index);
    m_tableButtons[index]->raise();
    selectTisch(index);
}

// Also called with -1 when a button is not in the list; value() then gives null and nothing is
// selected. Without showPanels the table is only marked, its name and colour are shown, and the
// panels and the focus stay as they are.
void of_frmTischEbene::selectTisch(int index, bool showPanels) {
    PlanTischButton* b = m_tableButtons.value(index);
    if (!b) return;
    b->setDown(false);
    // Raised before the handles are placed; in the other order the table would cover the inner
    // parts of its handles.
    b->raise();
    m_selected = index;
    for (PlanTischButton* other : std::as_const(m_tableButtons))
        other->setCursor(Qt::ArrowCursor);
    b->setCursor(Qt::SizeAllCursor);
    placeSizeHandles();
    m_txtTischName->setText(m_tables[index].name);
    setButtonColour(qobject_cast<QPushButton*>(widget("cmdTFarbe")), m_tables[index].colour);
    if (!showPanels) return;
    showDetails(false);
    showTools(true, false);
    m_txtTischName->setFocus();
}

void of_frmTischEbene::deselectTisch() {
    for (PlanTischButton* b : std::as_const(m_tableButtons))
        b->setCursor(Qt::ArrowCursor);
    m_selected = -1;
    hideHandles();
}

// An empty text is not taken over. When a user deletes the name "12" character by character, the
// model gets "1" and then keeps it until something else is typed.
void of_frmTischEbene::txtTischName_Change(const QString& name) {
    if (m_selected < 0 || name.isEmpty()) return;
    m_tables[m_selected].name = name;
    m_tableButtons[m_selected]->setText(name);
}

// The table is only marked as invisible and keeps its place in both lists, so the positions of the
// others remain valid. The next save removes it.
void of_frmTischEbene::cmdTischDelete_Click() {
    if (m_selected < 0) return;
    m_tables[m_selected].visible = false;
    m_tableButtons[m_selected]->hide();
    m_selected = -1;
    hideHandles();
}

// Must follow each change to the selected rectangle, because the handles do not move with the
// button by themselves. sizeHandlePlaces has to return a place for each of the eight handles.
void of_frmTischEbene::placeSizeHandles() {
    if (m_selected < 0) return;
    const QList<QPointF> places =
        sizeHandlePlaces(m_tables[m_selected].rect, QSizeF(kHandle, kHandle), kTwip);
    for (int i = 0; i < m_handles.size(); ++i) {
        m_handles[i]->setGeometry(pixels(QRectF(places[i], QSizeF(kHandle, kHandle))));
        m_handles[i]->show();
        m_handles[i]->raise();
    }
}

void of_frmTischEbene::hideHandles() {
    for (QWidget* h : std::as_const(m_handles))
        h->hide();
}

// Keeps the press position in plan coordinates as the point from which dragMove measures.
void of_frmTischEbene::startDrag(int index, QPointF twips) {
    if (index < 0) return;
    m_dragging = true;
    m_press = twips;
}

void of_frmTischEbene::dragMove(int index, QPointF twips) {
    // Moves only the selected table and only after a left press. m_inMove turns away a move that
    // arrives while the button is still being placed.
    if (index < 0 || index != m_selected || !m_dragging || m_inMove) return;
    m_inMove = true;
    // The distance is counted from the press point, which then advances only as far as the table
    // really moved. If the mouse goes 100 twips and the table only 60, the press point advances 60
    // and the other 40 count again at the next move.
    const QRectF moved = dragTisch(m_tables[index].rect, m_press, twips, m_planSize);
    // The press point moves with the table.
    m_press += moved.topLeft() - m_tables[index].rect.topLeft();
    m_tables[index].rect = moved;
    m_tableButtons[index]->setGeometry(pixels(moved));
    placeSizeHandles();
    m_inMove = false;
}

void of_frmTischEbene::arrowStep(int direction) {
    // The timer and the click both end here, so a missing selection or the direction 0 left by
    // arrowReleased must be harmless.
    if (m_selected < 0 || direction == 0) return;
    m_tables[m_selected].rect = resizeTisch(m_tables[m_selected].rect, direction);
    m_tableButtons[m_selected]->setGeometry(pixels(m_tables[m_selected].rect));
    placeSizeHandles();
}

// The direction is read at each tick, so it must be set before the timer starts. The first step
// follows 30 ms later.
void of_frmTischEbene::arrowPressed(int direction) {
    m_direction = direction;
    m_timer1.setInterval(30);
    m_timer1.start();
}

void of_frmTischEbene::arrowReleased() {
    m_direction = 0;
    m_timer1.stop();
}

// Replaces the tables on the plan with a new grid of columns and rows. It changes only the model
// and the buttons; storing the series takes a separate save.
void of_frmTischEbene::cmdRefresh_Click() {
    if (m_currentEbene.isEmpty()) {
        showInfo(text("0401"));
        return;
    }
    // Colour and font are copied now, because clearTables below deletes table 0, from which they
    // are taken.
    const qint64 colour = m_tables.isEmpty() ? m_tFarbe : m_tables[0].colour;
    const QFont font = m_tableButtons.isEmpty() ? defaultTableFont() : m_tableButtons[0]->font();
    const SeriesResult series = buildSeries({m_txtTischSpalte->text(), m_txtTischZeile->text(),
                                             m_txtTischAbstand->text(), m_txtSeriename->text()},
                                            m_planSize, colour);
    if (series.columnsBad) markField(m_txtTischSpalte, kSeriesBad);
    if (series.rowsBad) markField(m_txtTischZeile, kSeriesBad);
    if (series.spacingBad) markField(m_txtTischAbstand, kSeriesBad);
    // With no usable series the present tables stay on the plan, and the marked fields show what
    // has to be corrected.
    if (series.tables.isEmpty()) return;
    clearTables();
    pumpMessages();
    m_tables = series.tables;
    for (int i = 0; i < m_tables.size(); ++i) {
        PlanTischButton* b = makeTableButton(i);
        b->setFont(font);
        m_tableButtons.append(b);
        showTable(i);
    }
    widget("cmsSerieSave")->setEnabled(true);
    pumpMessages();
    hideHandles();
}

// Unlike deleting a single table, this removes the rows of the whole level at once. The plan is
// emptied only after the statement succeeded, so an error leaves plan and database in agreement.
void of_frmTischEbene::cmdSerieDelete_Click() {
    if (m_currentEbene.isEmpty()) {
        showInfo(text("0401"));
        return;
    }
    QString error;
    if (!sql::exec(objConn(), QStringLiteral("DELETE FROM TBL_EBENE_DETAILS WHERE E_ID = ?"),
                   {m_currentEbene.toLongLong()}, &error)) {
        showInfo(QStringLiteral("Die Tische wurden nicht gelöscht.\r\n") + error);
        return;
    }
    clearTables();
    // Switched off until cmdRefresh_Click has laid out a new series.
    widget("cmsSerieSave")->setEnabled(false);
}

void of_frmTischEbene::cmdSave_Click() {
    if (m_currentEbene.isEmpty()) return;
    // Only visible tables need a name; those deleted on the plan are about to be removed.
    if (hasUnnamedVisibleTisch(m_tables)) {
        showInfo(text("0405") + QStringLiteral("\r\n") + text("0406"));
        return;
    }
    // The plan save also writes the level's own fields, so it needs the level's name even though
    // the details panel may be hidden.
    if (m_txtEbeneName->text().isEmpty()) {
        markField(m_txtEbeneName, kNameMissing);
        showInfo(text("0407"));
        return;
    }
    // The positions in removed refer to the list before the removal and have to be ascending,
    // since the loop below takes them from the end. For 1 and 3 it takes 3 first, so 1 still
    // points at the right button.
    const PlanSaveResult result =
        saveTische(objConn(), m_currentEbene.toLongLong(), details(false), m_currentIndex, m_tables);
    // Deleted tables have left the model: their buttons go as well.
    for (int k = int(result.removed.size()) - 1; k >= 0; --k)
        delete m_tableButtons.takeAt(result.removed[k]);
    // The removal may have moved other tables to the selected position. Buttons and selection are
    // put in order before errors are reported, so both lists match the model after a failed save
    // too.
    deselectTisch();
    if (!result.levelWritten) {
        showInfo(QStringLiteral("Die Ebene und ihre Tische wurden nicht gespeichert.\r\n") + result.error);
        return;
    }
    if (!result.failedTables.isEmpty()) {
        showInfo(QStringLiteral("Diese Tische wurden nicht gespeichert: ") + result.failedTables.join(", ") +
                 QStringLiteral("\r\n") + result.error);
        return;
    }
    // The journal entry and the success message come only when the level and all its tables were
    // written.
    writeJournal(QStringLiteral("Tischplan gespeichert: ") + m_txtEbeneName->text());
    showInfo(text("0408"));
}

// --- Staff access --------------------------------------------------------------------

void of_frmTischEbene::setUpEbenePersonalList() {
    m_lvPersonal->clear();
    // Three titles here and nine from the loop, 0325 to 0333, give the twelve columns that the
    // width table also has to cover: tick box, hidden id, login and nine rights.
    QStringList titles{QString(), QString(), text("0324")};
    for (int i = 325; i <= 333; ++i)
        titles.append(getLangText(QStringLiteral("0%1").arg(i)));
    m_lvPersonal->setColumnCount(int(titles.size()));
    m_lvPersonal->setHeaderLabels(titles);
    const int widths[] = {300, 0, 1350, 900, 900, 900, 900, 900, 900, 900, 900, 800};
    for (int c = 0; c < 12; ++c) {
        m_lvPersonal->setColumnWidth(c, twipsToPixels(double(widths[c])));
        if (c >= 3) m_lvPersonal->headerItem()->setTextAlignment(c, Qt::AlignCenter);
    }
    // The member's id travels in this hidden column; tickStaff and cmdPersonalSave_Click read it
    // from there.
    m_lvPersonal->setColumnHidden(1, true);
}

void of_frmTischEbene::populateEbenePersonal() {
    // Lists active members only and appends to what is there, so the list must have been cleared
    // by setUpEbenePersonalList. If the query fails it stays empty.
    QSqlQuery q(objConn());
    if (!sql::run(q,
                  QStringLiteral(
                      "SELECT PersonalID, Login, UserSetting1, UserSetting2, UserSetting3, UserSetting4, "
                      "UserSetting5, UserSetting6, UserSetting7, UserSetting8, UserSetting9 "
                      "FROM tbl_personal WHERE aktiv <> 0 ORDER BY PersonalID"),
                  {}))
        return;
    while (q.next()) {
        auto* item = new QTreeWidgetItem(m_lvPersonal);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(0, Qt::Unchecked);
        item->setText(1, q.value(0).toString());
        item->setText(2, q.value(1).toString());
        for (int c = 0; c < 9; ++c) {
            // The right in query column 2 + c goes to list column 3 + c, because the list has the
            // tick box in front. A missing value reads as 0 and shows a dash.
            item->setText(3 + c, q.value(2 + c).toInt() == 0 ? QStringLiteral("-") : QStringLiteral("X"));
            item->setTextAlignment(3 + c, Qt::AlignCenter);
        }
    }
    pumpMessages();
}

// Sets each tick both ways, so ticks left over from the level shown before are removed.
void of_frmTischEbene::tickStaff(const QString& list) {
    for (int i = 0; i < m_lvPersonal->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = m_lvPersonal->topLevelItem(i);
        const bool named = ebeneOffersStaff(list, item->text(1).toLongLong());
        item->setCheckState(0, named ? Qt::Checked : Qt::Unchecked);
    }
}

void of_frmTischEbene::cmdPersonal_Click() {
    // The panel is a sibling of the plan, not its child, so it must be placed over it and raised
    // to cover it.
    m_pbPersonal->setGeometry(m_pbKopf->geometry());
    m_pbPersonal->show();
    m_pbPersonal->raise();
}

// Changes only the ticks; they count once cmdPersonalSave_Click takes them over.
void of_frmTischEbene::CheckAlle_Click() {
    const Qt::CheckState state = m_checkAlle->isChecked() ? Qt::Checked : Qt::Unchecked;
    for (int i = 0; i < m_lvPersonal->topLevelItemCount(); ++i)
        m_lvPersonal->topLevelItem(i)->setCheckState(0, state);
}

void of_frmTischEbene::cmdPersonalSave_Click() {
    QList<qint64> ids;
    for (int i = 0; i < m_lvPersonal->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = m_lvPersonal->topLevelItem(i);
        if (item->checkState(0) == Qt::Checked) ids.append(item->text(1).toLongLong());
    }
    // The list is held in memory here and reaches the database with the next save of the level or
    // the plan.
    m_personal = joinEbenePersonal(ids);
    m_pbPersonal->hide();
}

void of_frmTischEbene::cmdPersonalCancel_Click() {
    // m_personal is not touched, so a later save still writes the former list.
    m_pbPersonal->hide();
}

// --- Appearance ------------------------------------------------------------------------

void of_frmTischEbene::cmdHFarbe_Click() {
    const qint64 colour = m_dialogs.chooseColour(this, m_hFarbe);
    if (colour < 0) return;
    m_hFarbe = colour;
    setButtonColour(qobject_cast<QPushButton*>(widget("cmdHFarbe")), colour);
    m_pbKopf->setBackColour(colour);
    // Colour and picture exclude each other: choosing a colour drops the picture and its stretch
    // option, so the next save stores no picture.
    m_pbKopf->clearPicture();
    m_bild.clear();
    m_checkBild->setChecked(false);
    m_checkBild->setEnabled(false);
}

void of_frmTischEbene::cmdHBild_Click() {
    m_pbKopf->clearPicture();
    const QString file = m_dialogs.choosePicture(this, text("0404"));
    if (file.isEmpty()) return;
    // Opened only to see whether the file can be read; if not, the stored picture path and colour
    // are kept.
    QFile test(file);
    if (!test.open(QIODevice::ReadOnly)) return;
    test.close();
    // The absolute path is stored, so the picture is found again whatever the working directory
    // is.
    m_bild = QFileInfo(file).absoluteFilePath();
    m_checkBild->setEnabled(true);
    m_pbKopf->setBackColour(kWhite);
    m_pbKopf->setPicture(m_bild, false);
    m_hFarbe = kGrey;
    setButtonColour(qobject_cast<QPushButton*>(widget("cmdHFarbe")), kGrey);
}

void of_frmTischEbene::CheckBild_Click() {
    m_pbKopf->clearPicture();
    // The file is read again with the new mode; details() takes the mode for saving from the box
    // itself.
    if (!m_bild.isEmpty()) m_pbKopf->setPicture(m_bild, m_checkBild->isChecked());
}

// Colours all tables of the level, not just the selected one. Tables deleted on the plan get the
// colour too but stay hidden, as showTable follows their visible mark. The dialog opens with the
// last chosen table colour.
void of_frmTischEbene::cmdTFarbe_Click(bool seriesPanel) {
    const qint64 colour = m_dialogs.chooseColour(this, m_tFarbe);
    if (colour < 0) return;
    m_tFarbe = colour;
    for (int i = 0; i < m_tables.size(); ++i) {
        m_tables[i].colour = colour;
        showTable(i);
    }
    setButtonColour(qobject_cast<QPushButton*>(widget(seriesPanel ? "cmdTFarbe2" : "cmdTFarbe")), colour);
}

void of_frmTischEbene::cmdFont_Click(bool) {
    // A level without a readable font opens the dialog with the default table font and colour 0.
    const EbeneFont current = parseEbeneFont(m_fontSpec).value_or(ebeneFontOf(defaultTableFont(), 0));
    const std::optional<EbeneFont> chosen = m_dialogs.chooseFont(this, current);
    if (!chosen) return;
    // Set before the loop, because showTable takes the text colour from m_fontSpec.
    m_fontSpec = ebeneFontSpec(*chosen);
    for (int i = 0; i < m_tableButtons.size(); ++i) {
        // Each font is built from the default font, not from the button's present one, so nothing
        // remains of an earlier choice.
        m_tableButtons[i]->setFont(applyEbeneFont(defaultTableFont(), *chosen));
        showTable(i);
    }
}

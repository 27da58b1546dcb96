/*
 * Builds the page that sets up the table plan and keeps its preview in step with the controls. A
 * change of table count or columns recomputes the rows, applies the running layout, reads the
 * stored names again and rebuilds the preview labels. A click on a label comes in through the
 * event filter, stores the name that was open and then opens the clicked table. Names are
 * therefore stored one by one while the user works, whereas the colours wait in their buttons for
 * the save handler.
 */
#include "settings/of_frmSettTische.h"

#include "backoffice/officehost.h"
#include "core/childevents.h"
#include "core/convert.h"
#include "core/filehelpers.h"
#include "core/handcursor.h"
#include "core/language.h"
#include "core/msgbox.h"
#include "settings/pagewidgets.h"

#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Dynamic property that carries the table number on a preview label. A widget without it reads as
// 0, which the event filter takes as "not a table".
const char* const kNrProperty = "tischNr";

QPushButton* colourButton(const char* name, QWidget* parent) {
    QPushButton* b = namedButton(QString::fromLatin1(name), QStringLiteral("Farbenauswahl"), parent);
    b->setMinimumWidth(110);
    return b;
}

// A preview label: the colour of free tables, black text, a single border
// (a wider one for the table whose name is open).
QString previewLabelStyle(const QString& back, bool open) {
    // The first arg fills %1 and the second %2. This holds because a colour name such as #00ff00
    // has no percent sign that the second call could mistake for a marker.
    return QStringLiteral("QLabel { background-color: %1; color: #000000; border: %2px solid #000000; }")
        .arg(back)
        .arg(open ? 3 : 1);
}

} // namespace

of_frmSettTische::of_frmSettTische(OfficeHost* host, QWidget* parent) : QWidget(parent), m_host(host) {
    setObjectName(QStringLiteral("of_frmSettTische"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(8);

    auto* frame2 = new QGroupBox(QStringLiteral(" Tische - Einstellungen "), this);
    frame2->setObjectName(QStringLiteral("Frame2"));
    frame2->setFixedWidth(290);
    auto* left = new QVBoxLayout(frame2);
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Anzahl von Tische:"), frame2), 0, 0);
    ComboTischmenge = new QComboBox(frame2);
    ComboTischmenge->setObjectName(QStringLiteral("ComboTischmenge"));
    // Entry i sits at index i - 1 and carries i as its data; loading relies on this offset and
    // shownTables() on the data.
    for (int i = 1; i <= kMaxTischMenge; ++i)
        ComboTischmenge->addItem(QString::number(i), i);
    grid->addWidget(ComboTischmenge, 0, 1);
    auto* error = new QLabel(QStringLiteral("maximal 80 Tische"), frame2);
    error->setObjectName(QStringLiteral("lblTischError"));
    error->setStyleSheet(QStringLiteral("color: #FF0000;"));
    grid->addWidget(error, 1, 0, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Platzierung:"), frame2), 2, 0, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Spaltenzahl:"), frame2), 3, 0);
    ComboCols = new QComboBox(frame2);
    ComboCols->setObjectName(QStringLiteral("ComboCols"));
    for (int i = 1; i <= kMaxTischCols; ++i)
        ComboCols->addItem(QString::number(i), i);
    grid->addWidget(ComboCols, 3, 1);
    grid->addWidget(new QLabel(QStringLiteral("Zeilenzahl:"), frame2), 4, 0);
    txtTischeRows = namedField(QStringLiteral("txtTischeRows"), frame2);
    // The row count is derived from tables and columns, so it is shown but cannot be typed.
    txtTischeRows->setEnabled(false);
    txtTischeRows->setMaximumWidth(60);
    grid->addWidget(txtTischeRows, 4, 1);
    left->addLayout(grid);

    auto* frame3 = new QGroupBox(QStringLiteral(" Tisch markieren "), frame2);
    frame3->setObjectName(QStringLiteral("Frame3"));
    auto* marks = new QGridLayout(frame3);
    marks->addWidget(new QLabel(QStringLiteral("Tisch-Name:"), frame3), 0, 0);
    txtTischName = namedField(QStringLiteral("txtTischName"), frame3);
    txtTischName->setMaxLength(kTischNameLength);
    txtTischName->setToolTip(QStringLiteral("Max. 12 Zeichen"));
    txtTischName->setEnabled(false); // until a table of the preview is chosen
    marks->addWidget(txtTischName, 0, 1);
    cmdTischAktBediener = colourButton("cmdTischAktBediener", frame3);
    cmdTischAndereBediener = colourButton("cmdTischAndereBediener", frame3);
    cmdTischFree = colourButton("cmdTischFree", frame3);
    const std::pair<const char*, QPushButton*> colours[] = {{"aktueller Bediener", cmdTischAktBediener},
                                                            {"andere Bediener", cmdTischAndereBediener},
                                                            {"freie Tische", cmdTischFree}};
    int row = 1;
    for (const auto& [caption, button] : colours) {
        marks->addWidget(new QLabel(QString::fromUtf8(caption), frame3), row, 0);
        marks->addWidget(button, row++, 1);
        // The button is copied into b because C++17 lambdas cannot capture a structured binding
        // directly.
        connect(button, &QPushButton::clicked, this, [this, b = button] { chooseColour(b); });
    }
    left->addWidget(frame3);
    left->addStretch();
    layout->addWidget(frame2);

    frmTischOrder = new QFrame(this);
    frmTischOrder->setObjectName(QStringLiteral("frmTischOrder"));
    frmTischOrder->setFrameShape(QFrame::StyledPanel);
    frmTischOrder->setFrameShadow(QFrame::Sunken);
    frmTischOrder->setMinimumSize(200, 150);
    // The filter reports size changes of the frame, since the labels have fixed geometry and must
    // be laid out again.
    frmTischOrder->installEventFilter(this);
    layout->addWidget(frmTischOrder, 1);

    auto* right = new QVBoxLayout;
    cmdTischSettSave = namedButton(QStringLiteral("cmdTischSettSave"), QStringLiteral("speichern"), this);
    right->addWidget(cmdTischSettSave);
    right->addStretch();
    layout->addLayout(right);

    connect(ComboTischmenge, &QComboBox::currentIndexChanged, this, [this] { tableListsChanged(); });
    connect(ComboCols, &QComboBox::currentIndexChanged, this, [this] { tableListsChanged(); });
    connect(cmdTischSettSave, &QPushButton::clicked, this, &of_frmSettTische::cmdTischSettSave_Click);

    translateForm(this, QStringLiteral("of_frmSettTische"));
    const TableNameSettings s = loadTableNameSettings();
    // Indexes start at 0 and the numbers at 1: 12 stored tables select index 11. A stored 0 would
    // give index -1, no selection, and tableListsChanged() then returns early.
    ComboTischmenge->setCurrentIndex(s.tischMenge - 1);
    ComboCols->setCurrentIndex(s.cols - 1);
    showColour(cmdTischAktBediener, s.colorActUser);
    showColour(cmdTischAndereBediener, s.colorOtherUser);
    showColour(cmdTischFree, s.colorFree);
    // Cleared only after both lists are set. The signals are already connected, so without the
    // flag the first setCurrentIndex would apply and draw a layout with the wrong column count.
    m_loading = false;
    tableListsChanged();
    if (m_host)
        m_host->setStatusPanels(getLangText(QStringLiteral("0393")), getLangText(QStringLiteral("0394")) +
                                                                         QStringLiteral(" 30 ") +
                                                                         getLangText(QStringLiteral("0395")));
}

int of_frmSettTische::shownTables() const {
    return ComboTischmenge->currentData().toInt();
}

int of_frmSettTische::shownCols() const {
    return ComboCols->currentData().toInt();
}

// Shared by both lists. The running layout is applied at every change and does not wait for the
// save button.
void of_frmSettTische::tableListsChanged() {
    if (m_loading || ComboCols->currentIndex() < 0 || ComboTischmenge->currentIndex() < 0) return;
    const int tables = shownTables();
    const int cols = shownCols();
    const int rows = tischRowsFor(tables, cols);
    txtTischeRows->setText(QString::number(rows));
    applyRunningTableLayout(tables, cols);
    m_names = storedTischNames(tables);
    drawTischPreview(cols, rows, tables);
}

// Reads the names again, because one may just have been stored, but leaves the row field and the
// running layout alone.
void of_frmSettTische::redraw() {
    m_names = storedTischNames(shownTables());
    drawTischPreview(shownCols(), tischRowsFor(shownTables(), shownCols()), shownTables());
}

void of_frmSettTische::drawTischPreview(int cols, int rows, int tables) {
    // The old labels are deleted at once, so label pointers taken before this call are invalid
    // after it, and it must not run while one of those labels is still handling an event.
    qDeleteAll(m_labels);
    m_labels.clear();
    // The layout is computed in twips: the frame's pixels are multiplied by the factor here, and
    // the resulting rectangles are divided by the same factor below.
    const QSize panel(frmTischOrder->width() * kPageTwipsPerPixel, frmTischOrder->height() * kPageTwipsPerPixel);
    // The stored colour of free tables, not the one chosen but not yet saved.
    const QColor back = colorFromRgbNumber(loadTableNameSettings().colorFree);
    for (const TischPreviewLabel& t : tischPreviewLabels(panel, cols, rows, tables, m_names)) {
        auto* l = new QLabel(t.caption, frmTischOrder);
        l->setObjectName(QStringLiteral("lblSTische"));
        // Array members count from 0 and tables from 1, so table 1 is member 0.
        setControlArrayMember(l, QStringLiteral("lblSTische"), t.nr - 1);
        l->setProperty(kNrProperty, t.nr);
        l->setAlignment(Qt::AlignCenter);
        l->setWordWrap(true);
        QFont f = l->font();
        f.setPointSize(8);
        l->setFont(f);
        // The back office's page area paints in its dark role, whose text role
        // is light: the labels take the plain roles their style sheet sets.
        l->setBackgroundRole(QPalette::Window);
        l->setForegroundRole(QPalette::WindowText);
        // Kept on the label so that setOpenTisch() can change the border without reading the
        // stored colour again.
        l->setProperty("backColour", back.name());
        l->setStyleSheet(previewLabelStyle(back.name(), t.nr == m_openTisch));
        l->setCursor(programHandCursor());
        const QRect& r = t.twips;
        l->setGeometry(r.x() / kPageTwipsPerPixel, r.y() / kPageTwipsPerPixel, r.width() / kPageTwipsPerPixel,
                       r.height() / kPageTwipsPerPixel);
        l->installEventFilter(this);
        // Needed because a child added to a parent that is already visible stays hidden until it
        // is shown.
        l->show();
        m_labels.append(l);
    }
}

QLabel* of_frmSettTische::previewLabel(int nr) const {
    for (QLabel* l : m_labels)
        if (l->property(kNrProperty).toInt() == nr) return l;
    return nullptr;
}

bool of_frmSettTische::eventFilter(QObject* watched, QEvent* event) {
    // Checked first, so that a closing page neither redraws nor queues a click.
    if (isClosing(this)) return QWidget::eventFilter(watched, event);
    // A resize changes only the geometry, so the names in m_names are used again. While loading,
    // the lists do not hold the stored values yet.
    if (watched == frmTischOrder && event->type() == QEvent::Resize && !m_loading) {
        drawTischPreview(shownCols(), tischRowsFor(shownTables(), shownCols()), shownTables());
    } else if (event->type() == QEvent::MouseButtonPress) {
        const int nr = watched->property(kNrProperty).toInt();
        if (nr > 0 && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            // The label is redrawn by the click: act after this event is done.
            QMetaObject::invokeMethod(this, [this, nr] { lblSTische_Click(nr); }, Qt::QueuedConnection);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// True means the caller may go on, which includes the case that no table is open. On failure the
// typed text stays in the field and takes the focus, and the callers stop.
bool of_frmSettTische::storeOpenName() {
    if (m_openTisch <= 0) return true;
    QString reason;
    if (storeTischName(m_openTisch, txtTischName->text(), &reason)) return true;
    systemMessage(tischNameNotStoredText(m_openTisch, reason), QString(), 3, this);
    txtTischName->setFocus();
    return false;
}

// Number 0 closes the name field: it is emptied and disabled, and no label matches, so all borders
// go back to 1 pixel. The field is enabled before setFocus() because a disabled widget does not
// take the focus.
void of_frmSettTische::setOpenTisch(int nr, const QString& caption) {
    m_openTisch = nr;
    txtTischName->setEnabled(nr > 0);
    txtTischName->setText(caption);
    for (QLabel* l : m_labels)
        l->setStyleSheet(
            previewLabelStyle(l->property("backColour").toString(), l->property(kNrProperty).toInt() == nr));
    if (nr > 0) {
        txtTischName->setFocus();
        txtTischName->selectAll();
    }
}

void of_frmSettTische::lblSTische_Click(int nr) {
    // A name that could not be stored keeps its table open, so it is not lost.
    if (!storeOpenName()) return;
    redraw();
    // Looked up only after redraw(), which replaced the labels. With table 3 open and 7 clicked,
    // name 3 is stored, the preview is rebuilt with it, and the field then takes the caption of
    // the new label 7.
    const QLabel* l = previewLabel(nr);
    setOpenTisch(nr, l ? l->text() : QString());
}

void of_frmSettTische::chooseColour(QPushButton* button) {
    takeChosenColor(button, chooseColorDlg(this));
}

void of_frmSettTische::takeChosenColor(QPushButton* button, qint64 colour) {
    // A negative number leaves the button as it is. A chosen colour changes the button alone; the
    // preview follows after saving.
    if (colour < 0) return;
    showColour(button, colour);
}

void of_frmSettTische::showColour(QPushButton* button, qint64 colour) {
    showColourOnButton(button, colour);
}

qint64 of_frmSettTische::buttonColour(const QPushButton* button) const {
    return buttonColourNumber(button);
}

void of_frmSettTische::cmdTischSettSave_Click() {
    // The open name goes first: if it cannot be stored, nothing else is saved and the table stays
    // open.
    if (!storeOpenName()) return;
    setOpenTisch(0, QString());
    TableNameSettings s;
    s.tischMenge = shownTables();
    s.cols = shownCols();
    s.colorActUser = buttonColour(cmdTischAktBediener);
    s.colorOtherUser = buttonColour(cmdTischAndereBediener);
    s.colorFree = buttonColour(cmdTischFree);
    bool ok = true;
    saveTableNameSettings(s, &ok);
    if (ok)
        systemMessage(getLangText(QStringLiteral("0396")), QString(), 0, this);
    else
        systemMessage(QStringLiteral("Die Tisch-Einstellungen konnten nicht in data\\config.ini gespeichert werden."),
                      QString(), 3, this);
    // Runs after success and failure alike. The preview reads the stored free colour, so a newly
    // saved one shows up here.
    redraw();
}

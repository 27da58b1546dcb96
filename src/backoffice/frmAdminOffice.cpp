/*
 * Runs a full-screen window with a column of area buttons and one stacked panel per area, of which
 * one is shown at a time. The constructor reads the scale and settings, builds buttons, panels and
 * popup, and only then lays them out, because the layout measures controls inside the panels.
 * Panels come from a process-wide table of factories and are reached only through object names,
 * dynamic properties and an optional showPanel() method. A click on a period field goes through
 * the event filter to the shared popup, whose answer returns by mode number to the panel it
 * belongs to.
 */
#include "backoffice/frmAdminOffice.h"

#include "backoffice/AdminPeriodPopup.h"
#include "backoffice/of_frmHH.h"
#include "backoffice/of_frmKundenliste.h"
#include "backoffice/of_frmNewKunden.h"
#include "backoffice/of_frmPersonal.h"
#include "backoffice/of_frm_Start.h"
#include "backoffice/officenavigation.h"
#include "backoffice/officewindowrules.h"
#include "core/childevents.h"
#include "core/convert.h"
#include "core/journal.h"
#include "core/lookups_staff.h"
#include "core/programstate.h"
#include "core/settings.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMetaMethod>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// A function-local static is filled on first use, so factories can be set or queried before a
// window exists. The reference lets the setter below change the one table that makePanel reads.
QHash<QString, AdminPanelFactory>& panelTable() {
    static QHash<QString, AdminPanelFactory> table = [] {
        QHash<QString, AdminPanelFactory> t;
        t.insert(QStringLiteral("pbPersonal"), [](QWidget* parent) -> QWidget* {
            of_frmPersonal::Options options;
            options.adminPanel = true;
            return new of_frmPersonal(options, nullptr, parent);
        });
        t.insert(QStringLiteral("pbStart"), [](QWidget* parent) -> QWidget* {
            of_frm_Start::Options options;
            options.adminPanel = true;
            return new of_frm_Start(options, nullptr, parent);
        });
        t.insert(QStringLiteral("pbKunden"), [](QWidget* parent) -> QWidget* {
            of_frmKundenliste::Options options;
            options.adminPanel = true;
            return new of_frmKundenliste(options, nullptr, parent);
        });
        t.insert(QStringLiteral("pbKundenDetails"), [](QWidget* parent) -> QWidget* {
            of_frmNewKunden::Options options;
            options.adminPanel = true;
            return new of_frmNewKunden(options, nullptr, parent);
        });
        t.insert(QStringLiteral("pbHH"), [](QWidget* parent) -> QWidget* {
            of_frmHH::Options options;
            options.adminPanel = true;
            return new of_frmHH(options, nullptr, parent);
        });
        return t;
    }();
    return table;
}

QRect toPixels(const QRectF& twips) {
    return QRect(twipsToPixels(twips.left()), twipsToPixels(twips.top()), twipsToPixels(twips.width()),
                 twipsToPixels(twips.height()));
}

// name() gives the "#rrggbb" form that style sheets accept.
QString cssColour(qint64 number) {
    return colorFromRgbNumber(number).name();
}

// The meta-object lists only slots, signals and Q_INVOKABLE methods, so a panel must declare
// showPanel() as one of these to be found.
bool hasShowPanel(const QWidget* panel) {
    return panel->metaObject()->indexOfMethod(QMetaObject::normalizedSignature("showPanel()")) >= 0;
}

} // namespace

// Replaces an existing entry; an empty factory removes it, and makePanel then shows its
// placeholder. Windows already open keep their panels, because the table is read only while they
// are built.
void setAdminPanelFactory(const QString& panel, AdminPanelFactory factory) {
    if (factory)
        panelTable().insert(panel, std::move(factory));
    else
        panelTable().remove(panel);
}

bool hasAdminPanelFactory(const QString& panel) {
    return panelTable().contains(panel);
}

frmAdminOffice::frmAdminOffice(QWidget* parent, QSize screenPixels)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("frmAdminOffice"));
    // The window deletes itself after closing, so it must be created with new, and holders of a
    // pointer must expect it to disappear.
    setAttribute(Qt::WA_DeleteOnClose);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, colorFromRgbNumber(kAdminBackground));
    setPalette(p);

    // 1.-2. Scale from the screen; the window covers it.
    QRect screen(QPoint(0, 0), screenPixels);
    // Without a usable size the primary screen decides, including its position. A given size is
    // placed at 0,0.
    if (screenPixels.isEmpty())
        if (const QScreen* s = QGuiApplication::primaryScreen()) screen = s->geometry();
    m_screenTwips = QSize(screen.width() * kTwipsPerPixel, screen.height() * kTwipsPerPixel);
    // Must be known before buildControls, since makePanel hands the font step on to each panel.
    m_scale = adminAreaScale(QSizeF(m_screenTwips));
    setGeometry(screen);

    // 3. What the panels read.
    m_tableMode = readSettingInt(QStringLiteral("GLOBAL"), QStringLiteral("TischFunktion"), 0);
    m_specialChars = readSetting(QStringLiteral("BON"), QStringLiteral("Sondernzeichen"));
    m_specialCharCodes = readSetting(QStringLiteral("BON"), QStringLiteral("SZCharcode"));

    // Comes after the settings above, because makePanel copies them into properties of the panels.
    // Read later, they would not reach them.
    buildControls();

    // 4. The staff button needs the settings right.
    button(QStringLiteral("cmdPersonal"))
        ->setEnabled(adminStaffButtonEnabled(
            getUserRight(strKellnerID.toLongLong(), 5),
            readSettingInt(QStringLiteral("GLOBAL"), QStringLiteral("Operationstatus"), 0),
            readSettingInt(QStringLiteral("GLOBAL"), QStringLiteral("Operationlogin"), 0)));

    // 5.-6. Dashboard shown, "Statistik" chosen, popup hidden; layout.
    resetAdminButtonColors();
    QPushButton* statistics = button(QStringLiteral("cmdStatistik"));
    // The colour has to follow the reset above, which would otherwise wipe it.
    colourButton(statistics, kAdminButtonChosen, kAdminButtonChosen);
    m_chosen = QStringLiteral("cmdStatistik");
    for (QWidget* panel : std::as_const(m_panels))
        panel->setVisible(panel->objectName() == QLatin1String("pbStart"));
    m_popup->hide();
    // Needs the finished panels and the popup: it measures labels in the panels and raises the
    // popup at the end.
    layoutAdminOffice();

    // 7. The dashboard fills itself.
    if (QWidget* start = panel(QStringLiteral("pbStart")); start && hasShowPanel(start))
        QMetaObject::invokeMethod(start, "showPanel");
    pumpMessages();
}

// Buttons with a panel share areaButtonClicked, and the four connected by name leave this screen.
// The lists of buttons and panels come from outside, so a control name used here must also occur
// there.
void frmAdminOffice::buildControls() {
    picCommandBtn = new QWidget(this);
    picCommandBtn->setObjectName(QStringLiteral("picCommandBtn"));
    picCommandBtn->setAutoFillBackground(true);
    QPalette p = picCommandBtn->palette();
    p.setColor(QPalette::Window, colorFromRgbNumber(kAdminColumnBackground));
    picCommandBtn->setPalette(p);

    for (const AdminAreaButton& def : adminAreaButtons()) {
        auto* b = new QPushButton(def.caption, picCommandBtn);
        b->setObjectName(def.control);
        m_buttons.insert(def.control, b);
        if (!def.panel.isEmpty())
            connect(b, &QPushButton::clicked, this, [this, c = def.control] { areaButtonClicked(c); });
    }
    connect(button(QStringLiteral("cmdKasse")), &QPushButton::clicked, this, &frmAdminOffice::cmdKasse_Click);
    connect(button(QStringLiteral("cmdVerwaltung")), &QPushButton::clicked, this,
            &frmAdminOffice::cmdVerwaltung_Click);
    connect(button(QStringLiteral("cmdSettings")), &QPushButton::clicked, this,
            &frmAdminOffice::cmdSettings_Click);
    connect(button(QStringLiteral("cmdExit")), &QPushButton::clicked, this, &frmAdminOffice::cmdExit_Click);

    for (const QString& name : adminAreaPanels())
        m_panels.insert(name, makePanel(name));

    // Created after the panels, so it starts above them among the window's children.
    m_popup = new AdminPeriodPopup(this);
    connect(m_popup, &AdminPeriodPopup::periodTaken, this, &frmAdminOffice::takePeriod);
}

// Gives back a hidden panel with the common name, background and properties, whether a factory
// built it or not.
QWidget* frmAdminOffice::makePanel(const QString& name) {
    const AdminPanelFactory factory = panelTable().value(name);
    QWidget* panel = factory ? factory(this) : nullptr;
    // Reached both without a factory and when the factory returned null, so callers can rely on a
    // widget.
    if (!panel) {
        panel = new QWidget(this);
        auto* layout = new QVBoxLayout(panel);
        auto* label = new QLabel(
            QStringLiteral("Dieser Bereich (%1) ist in dieser Programmversion noch nicht enthalten.")
                .arg(name),
            panel);
        label->setObjectName(QStringLiteral("adminPanelPlaceholder"));
        label->setAlignment(Qt::AlignCenter);
        label->setStyleSheet(QStringLiteral("color: white;"));
        layout->addWidget(label);
    }
    // Makes the window the owner even if a factory ignored the parent it was given.
    panel->setParent(this);
    // The name from the table must win over one the panel chose itself, since the constructor
    // finds the dashboard by it.
    panel->setObjectName(name);
    panel->setAutoFillBackground(true);
    QPalette p = panel->palette();
    p.setColor(QPalette::Window, colorFromRgbNumber(kAdminBackground));
    panel->setPalette(p);
    // Dynamic properties let the window pass these values without knowing the panel's class. They
    // are set before showPanel() can run.
    panel->setProperty("tableMode", m_tableMode);
    panel->setProperty("specialChars", m_specialChars);
    panel->setProperty("specialCharCodes", m_specialCharCodes);
    panel->setProperty("fontStep", m_scale.fontStep);
    // Period fields open the popup.
    for (const PeriodMode& mode : periodModes())
        for (const QString& field : {mode.from, mode.to})
            if (auto* edit = panel->findChild<QLineEdit*>(field)) edit->installEventFilter(this);
    // Hidden until the constructor or showAdminPanel picks one; otherwise the panels would appear
    // on top of each other.
    panel->hide();
    return panel;
}

// Works in three steps: measure the controls whose real size matters, let the layout rules compute
// in twips, then apply the result in pixels.
void frmAdminOffice::layoutAdminOffice() {
    QHash<QString, double> heights;
    QHash<QString, double> widths;
    for (QWidget* panel : std::as_const(m_panels)) {
        if (auto* total = panel->findChild<QWidget*>(QStringLiteral("LvKJTotal")))
            heights.insert(QStringLiteral("LvKJTotal"), total->height() * double(kTwipsPerPixel));
        for (const char* name : {"lblDateTime", "lblStartDate"})
            if (auto* label = panel->findChild<QWidget*>(QString::fromLatin1(name)))
                widths.insert(QString::fromLatin1(name), label->width() * double(kTwipsPerPixel));
    }
    // The leading :: selects the free function; without it the name would mean this method.
    m_layout = ::layoutAdminOffice(QSizeF(m_screenTwips), m_scale, heights, widths);

    picCommandBtn->setGeometry(toPixels(m_layout.column));
    // The computed rectangles are matched by position, so m_layout.buttons must keep the order of
    // adminAreaButtons().
    for (int k = 0; k < adminAreaButtons().size(); ++k) {
        QPushButton* b = m_buttons.value(adminAreaButtons()[k].control);
        b->setGeometry(toPixels(m_layout.buttons[k]));
        QFont f = b->font();
        f.setPointSize(m_layout.buttonFontSize);
        b->setFont(f);
    }
    // The panels share one rectangle, as only one of them is visible. The column factors go along
    // as properties for their lists.
    for (QWidget* panel : std::as_const(m_panels)) {
        panel->setGeometry(toPixels(m_layout.panel));
        panel->setProperty("journalColumnFactor", m_layout.journalColumnFactor);
        panel->setProperty("closingColumnFactor", m_layout.closingColumnFactor);
    }
    placeNamedControls();
    m_popup->raise();
}

// Applies the computed places by object name. Each panel is searched, so a control name that
// occurs in two panels is placed in both, and a name found nowhere is skipped.
void frmAdminOffice::placeNamedControls() {
    for (auto it = m_layout.controls.constBegin(); it != m_layout.controls.constEnd(); ++it) {
        for (QWidget* panel : std::as_const(m_panels)) {
            QWidget* control = panel->findChild<QWidget*>(it.key());
            if (!control) continue;
            const AdminPlacement& place = it.value();
            // Starts from the present geometry, because each of the four values is optional.
            // moveLeft and moveTop shift the control without changing its size, and a negative
            // size becomes 0.
            QRect r = control->geometry();
            if (place.left) r.moveLeft(twipsToPixels(*place.left));
            if (place.top) r.moveTop(twipsToPixels(*place.top));
            if (place.width) r.setWidth(qMax(0, twipsToPixels(*place.width)));
            if (place.height) r.setHeight(qMax(0, twipsToPixels(*place.height)));
            control->setGeometry(r);
        }
    }
    // These dashboard controls only get a font size here; the loop above deals with places.
    for (const char* name : {"cmdStart1", "cmdStart2", "cmdStart3", "lblStartText1"})
        if (QWidget* panel = m_panels.value(QStringLiteral("pbStart")))
            if (auto* w = panel->findChild<QWidget*>(QString::fromLatin1(name))) {
                QFont f = w->font();
                f.setPointSize(m_layout.dashboardFontSize);
                w->setFont(f);
            }
}

void frmAdminOffice::colourButton(QPushButton* b, qint64 back, qint64 hoverBack) {
    // The exit button keeps its own background whatever colour is asked for, so a reset cannot
    // make it look like the others.
    const qint64 base = b->objectName() == QLatin1String("cmdExit") ? kAdminButtonExitBack : back;
    // The chosen button keeps its white caption under the pointer: red on its
    // blue-grey does not read.
    const qint64 hoverCaption = back == kAdminButtonChosen ? kAdminButtonCaption : kAdminButtonHoverCaption;
    b->setStyleSheet(
        QStringLiteral("QPushButton { background-color: %1; color: %2; border: 1px solid #202020; }"
                       "QPushButton:hover { background-color: %3; color: %4; }"
                       "QPushButton:disabled { color: #808080; }")
            .arg(cssColour(base), cssColour(kAdminButtonCaption), cssColour(hoverBack), cssColour(hoverCaption)));
}

// Brings the column back to its neutral state. Callers colour the chosen button afterwards.
void frmAdminOffice::resetAdminButtonColors() {
    for (const AdminAreaButton& def : adminAreaButtons())
        colourButton(m_buttons.value(def.control), kAdminButtonBack,
                     def.control == QLatin1String("cmdExit") ? kAdminButtonExitBack : kAdminButtonBack);
}

QString frmAdminOffice::visiblePanel() const {
    // isVisibleTo asks whether the panel would show if the window did, so the answer is also right
    // before the window is shown.
    for (auto it = m_panels.constBegin(); it != m_panels.constEnd(); ++it)
        if (it.value()->isVisibleTo(const_cast<frmAdminOffice*>(this))) return it.key();
    return QString();
}

void frmAdminOffice::showAdminPanel(const QString& name) {
    // An unknown name must leave the current panel alone; the loop below would hide them all.
    if (!m_panels.contains(name)) return;
    for (auto it = m_panels.constBegin(); it != m_panels.constEnd(); ++it)
        it.value()->setVisible(it.key() == name);
    // The popup shares the window with the panels and must stay above whichever was just shown.
    m_popup->raise();
}

void frmAdminOffice::areaButtonClicked(const QString& control) {
    QString panelName;
    for (const AdminAreaButton& def : adminAreaButtons())
        if (def.control == control) panelName = def.panel;
    // A disabled button sends no click by itself, so this test matters when the method is called
    // directly.
    if (panelName.isEmpty() || !m_buttons.value(control)->isEnabled()) return;
    resetAdminButtonColors();
    colourButton(m_buttons.value(control), kAdminButtonChosen, kAdminButtonChosen);
    m_chosen = control;
    showAdminPanel(panelName);
    // Only the statistics button closes an open popup; the other areas leave it as it is.
    if (control == QLatin1String("cmdStatistik")) m_popup->hide();
    QWidget* panel = m_panels.value(panelName);
    // Called by name because the window knows the panel only as a QWidget. It runs after the
    // switch, so the panel is already the chosen one when it fills itself.
    if (hasShowPanel(panel)) QMetaObject::invokeMethod(panel, "showPanel");
}

// Either field of a period leads here, but the popup is placed at the "von" field in both cases. A
// field that belongs to no period mode is ignored.
void frmAdminOffice::openPeriodPopup(QLineEdit* field) {
    const std::optional<PeriodMode> mode = periodModeOfField(field->objectName());
    if (!mode) return;
    QWidget* panel = m_panels.value(mode->panel);
    auto* from = panel ? panel->findChild<QLineEdit*>(mode->from) : nullptr;
    if (!from) return;
    // Centred under the right end of the "von" field, in the panel's coordinates.
    const QRect fromRect(from->mapTo(panel, QPoint(0, 0)), from->size());
    const QRectF fromTwips(fromRect.x() * double(kTwipsPerPixel), fromRect.y() * double(kTwipsPerPixel),
                           fromRect.width() * double(kTwipsPerPixel),
                           fromRect.height() * double(kTwipsPerPixel));
    // The position is computed in twips and then clamped in pixels. In a window 1920 wide, a popup
    // of 300 wanted at 1700 is moved to 1620; one larger than the window starts at 0.
    const QPointF at = periodPopupPosition(fromTwips, m_layout.panel.left());
    // Kept inside the window when the fields stand near its right edge.
    m_popup->move(qBound(0, twipsToPixels(at.x()), qMax(0, width() - m_popup->width())),
                  qBound(0, twipsToPixels(at.y()), qMax(0, height() - m_popup->height())));
    // The mode number comes back with periodTaken, and takePeriod uses it to find the panel and
    // its two fields.
    m_popup->reset(mode->mode, QDateTime::currentDateTime());
    m_popup->show();
    m_popup->raise();
}

// Finds the target by mode number, not by the visible panel, so the dates reach the right fields
// even if another area has been opened meanwhile.
void frmAdminOffice::takePeriod(int modeNumber, const QString& from, const QString& to) {
    for (const PeriodMode& mode : periodModes()) {
        if (mode.mode != modeNumber) continue;
        QWidget* panel = m_panels.value(mode.panel);
        if (!panel) return;
        if (auto* f = panel->findChild<QLineEdit*>(mode.from)) f->setText(from);
        if (auto* t = panel->findChild<QLineEdit*>(mode.to)) t->setText(to);
        // The journal searches at once; the other panels wait for their button.
        if (modeNumber == 1) {
            // Pending events are handled first, so the new dates can be drawn before the search
            // starts.
            pumpMessages();
            if (auto* search = panel->findChild<QAbstractButton*>(QStringLiteral("cmdKJSearch")))
                search->click();
        }
    }
    pumpMessages();
}

// Watches the period fields registered in makePanel. The press is not swallowed: the field still
// gets it, and the popup opens in addition.
bool frmAdminOffice::eventFilter(QObject* watched, QEvent* event) {
    // Events can still arrive while the window is being torn down, when panels and popup must not
    // be touched.
    if (isClosing(this)) return QWidget::eventFilter(watched, event);
    if (event->type() == QEvent::MouseButtonPress)
        if (auto* field = qobject_cast<QLineEdit*>(watched)) openPeriodPopup(field);
    return QWidget::eventFilter(watched, event);
}

void frmAdminOffice::closeEvent(QCloseEvent* event) {
    // spontaneous() is true only for a close that comes from the window system. A close() from the
    // code, as in the handlers below, passes on to the base class.
    if (event->spontaneous()) {
        // The window system's close (Alt+F4) takes the road of "beenden".
        event->ignore();
        // Delayed until this handler has returned, because cmdExit_Click calls close() on the same
        // window. A disabled window just ignores the request.
        if (isEnabled()) QTimer::singleShot(0, this, &frmAdminOffice::cmdExit_Click);
        return;
    }
    QWidget::closeEvent(event);
}

void frmAdminOffice::cmdKasse_Click() {
    // The navigation hook is optional; without it the window still closes.
    if (officeNavigation().showPosScreen) officeNavigation().showPosScreen();
    close();
}

void frmAdminOffice::cmdVerwaltung_Click() {
    showBackOffice();
    close();
    pumpMessages();
}

// Goes the same way as cmdVerwaltung_Click, except that pending events are handled before the
// close.
void frmAdminOffice::cmdSettings_Click() {
    showBackOffice();
    pumpMessages();
    close();
}

void frmAdminOffice::cmdExit_Click() {
    // Written first, while the program is still fully running.
    writeJournal(QStringLiteral("Office beenden"));
    close();
    // This window has had its close() already and is skipped. The list is a copy, so windows that
    // disappear during the loop do not disturb the iteration itself.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != this && w->isVisible()) w->close();
    // Comes last, after the windows were asked to close, and runs whatever they answered.
    if (officeNavigation().quitProgram) officeNavigation().quitProgram();
}

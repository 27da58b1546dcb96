#include "backoffice/of_mdiMain.h"

#include "backoffice/officenavigation.h"
#include "backoffice/officepages.h"
#include "backoffice/officewindowrules.h"
#include "core/database.h"
#include "core/defaults.h"
#include "core/journal.h"
#include "core/language.h"
#include "core/lookups_staff.h"
#include "core/msgbox.h"
#include "core/programfolder.h"
#include "core/programstate.h"
#include "core/settings.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QMenuBar>
#include <QScreen>
#include <QScrollArea>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// While the rights could not be read, the window reads them again this often.
constexpr int kRetryRightsMs = 2000;

QPointer<of_mdiMain> g_backOffice;

void runStep(const std::function<void()>& step) {
    if (step) step();
}

} // namespace

of_mdiMain* currentBackOffice() {
    return g_backOffice.data();
}

of_mdiMain::of_mdiMain(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("of_mdiMain"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral(" Belamir Rivesk ::: OFFICE"));
    g_backOffice = this;

    m_pageArea = new QWidget(this);
    m_pageArea->setObjectName(QStringLiteral("officeClientArea"));
    // The application-workspace colour as the area's window colour: taken as
    // the Dark role instead, every page's captions would inherit that role
    // and be written in the light colour that goes with it.
    QPalette workspace = m_pageArea->palette();
    workspace.setColor(QPalette::Window, workspace.color(QPalette::Dark));
    m_pageArea->setPalette(workspace);
    m_pageArea->setAutoFillBackground(true);
    m_pageLayout = new QVBoxLayout(m_pageArea);
    m_pageLayout->setContentsMargins(0, 0, 0, 0);
    // A page larger than the window scrolls inside it: the window never
    // grows with a page past the screen it stands on.
    m_pageScroll = new QScrollArea(this);
    m_pageScroll->setObjectName(QStringLiteral("officePageScroll"));
    m_pageScroll->setFrameShape(QFrame::NoFrame);
    m_pageScroll->setWidgetResizable(true);
    m_pageScroll->setWidget(m_pageArea);
    setCentralWidget(m_pageScroll);

    m_panel1 = new QLabel(this);
    m_panel1->setObjectName(QStringLiteral("StatusBarPanel1"));
    m_panel2 = new QLabel(this);
    m_panel2->setObjectName(QStringLiteral("StatusBarPanel2"));
    statusBar()->setObjectName(QStringLiteral("StatusBar1"));
    statusBar()->addWidget(m_panel1, 1);
    statusBar()->addWidget(m_panel2, 3);
    statusBar()->setSizeGripEnabled(true);

    // No minimise button, not topmost (set before the window exists: changing
    // the flags of a shown window hides it).
    setWindowFlag(Qt::WindowMinimizeButtonHint, false);
    setWindowFlag(Qt::WindowStaysOnTopHint, false);

    buildMenus();
    m_loaded = loadWindow();
    if (m_loaded) {
        // Centred on the screen.
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            QRect r = frameGeometry();
            r.moveCenter(screen->availableGeometry().center());
            move(r.topLeft());
        }
    }
}

of_mdiMain::~of_mdiMain() = default;

void of_mdiMain::buildMenus() {
    QMenuBar* bar = menuBar();
    QHash<QString, QMenu*> menus;
    for (const OfficeMenuItem& item : officeMenuItems()) {
        QMenu* parentMenu = item.parent.isEmpty() ? nullptr : menus.value(item.parent);
        switch (item.kind) {
        case OfficeMenuKind::Menu: {
            QMenu* menu = bar->addMenu(item.caption);
            menu->setObjectName(item.control);
            menu->menuAction()->setObjectName(item.control);
            menus.insert(item.control, menu);
            m_actions.insert(item.control, menu->menuAction());
            break;
        }
        case OfficeMenuKind::Command: {
            QAction* action = bar->addAction(item.caption);
            action->setObjectName(item.control);
            m_actions.insert(item.control, action);
            connect(action, &QAction::triggered, this, [this, c = item.control] { menuClicked(c); });
            break;
        }
        case OfficeMenuKind::Bar: {
            QAction* action = bar->addAction(item.caption);
            action->setEnabled(false);
            break;
        }
        case OfficeMenuKind::Separator:
            if (parentMenu) parentMenu->addSeparator()->setObjectName(item.control);
            break;
        case OfficeMenuKind::Entry: {
            if (!parentMenu) break;
            if (item.control == QLatin1String("mnuSprache")) {
                QMenu* sub = parentMenu->addMenu(item.caption);
                sub->setObjectName(item.control);
                sub->menuAction()->setObjectName(item.control);
                menus.insert(item.control, sub);
                m_actions.insert(item.control, sub->menuAction());
                break;
            }
            QAction* action = parentMenu->addAction(item.caption);
            action->setObjectName(item.control);
            action->setVisible(!item.hidden);
            if (item.control == QLatin1String("mnuGerman")) action->setCheckable(true);
            m_actions.insert(item.control, action);
            connect(action, &QAction::triggered, this, [this, c = item.control] { menuClicked(c); });
            break;
        }
        }
    }
}

bool of_mdiMain::loadWindow() {
    // 1. Window state.
    intMainHidden = 1;
    strSmCurrency = readSetting(QStringLiteral("GLOBAL"), QStringLiteral("smCurrency"));
    strLanguage = QStringLiteral("german");
    intNextOfficePage = 0;
    intBackupOnly = 0;

    // 2. A new settings file gets its defaults; otherwise the database must be reachable.
    if (!fileExists(appPath(QStringLiteral("data/config.ini")))) {
        writeDefaultSettings();
    } else {
        QString error;
        if (!connectDatabase(&error)) {
            systemMessage(
                QStringLiteral(
                    "Keine Verbindung mit der Datenbank.\nÜberprüfen Sie Ihre Datenbank-Quelle.\n%1")
                    .arg(error),
                QStringLiteral("Keine Verbindung mit der Datenbank ..."), 3, this);
            runStep(officeNavigation().showDatabaseSettings);
            m_leaving = true;
            intMainHidden = 0;
            QTimer::singleShot(0, this, &QWidget::close);
            return false;
        }
    }

    // 3. Language entry checked; missing settings added.
    if (QAction* german = menuAction(QStringLiteral("mnuGerman"))) german->setChecked(true);
    writeDefaultSettings();

    // 4. Window size.
    resize(officeMinimumSize().boundedTo(screenRoom()));

    // 5.-7. Menus by rights, settings and terminal role.
    const bool rightsRead = readMenuRights();
    m_context.kassenStatus = intKassenStatus;
    m_context.tischFunktion = readSettingInt(QStringLiteral("GLOBAL"), QStringLiteral("TischFunktion"), 0);
    m_context.dbConn = readSetting(QStringLiteral("GLOBAL"), QStringLiteral("DBConn"));
    applyMenuStates();

    if (!rightsRead) sayRightsUnread();
    unloadOfficeChild();
    if (m_context.kassenStatus == 2) {
        intOfficePage = OfficePage::None;
    } else {
        showPage(OfficePage::Start);
    }

    return true;
}

// The rights the menus follow.  A right that could not be read grants
// nothing (its menu stays grey), but it is no refusal: the window says so
// and reads the rights again until the database answers.
bool of_mdiMain::readMenuRights() {
    const qint64 operatorId = strKellnerID.toLongLong();
    const std::optional<int> articles = readUserRight(operatorId, 4);
    const std::optional<int> settings = readUserRight(operatorId, 5);
    const std::optional<int> customers = readUserRight(operatorId, 8);
    m_context.rightArticles = articles.value_or(0);
    m_context.rightSettings = settings.value_or(0);
    m_context.rightCustomers = customers.value_or(0);
    m_rightsUnread = !articles || !settings || !customers;
    return !m_rightsUnread;
}

void of_mdiMain::sayRightsUnread() {
    if (!m_rightsRetry) {
        m_rightsRetry = new QTimer(this);
        m_rightsRetry->setInterval(kRetryRightsMs);
        connect(m_rightsRetry, &QTimer::timeout, this, &of_mdiMain::retryMenuRights);
    }
    m_rightsRetry->start();
    systemMessage(kRightsUnreadable +
                      QStringLiteral("\nDie Menüs, für die ein Recht nötig ist, bleiben grau, "
                                     "bis die Datenbank wieder antwortet."),
                  QStringLiteral("Rechte"), 1, this);
}

void of_mdiMain::retryMenuRights() {
    if (!m_rightsUnread) {
        m_rightsRetry->stop();
        return;
    }
    if (regainConnection(objConn()) == Regain::Gone || !readMenuRights()) return;
    m_rightsRetry->stop();
    applyMenuStates();
}

void of_mdiMain::applyMenuStates() {
    for (const OfficeMenuItem& item : officeMenuItems()) {
        if (item.control.isEmpty()) continue;
        if (QAction* action = m_actions.value(item.control))
            action->setEnabled(officeMenuEnabled(item.control, m_context));
    }
}

void of_mdiMain::setTableModeMenus(int tischFunktion) {
    m_context.tischFunktion = tischFunktion;
    applyMenuStates();
}

void of_mdiMain::setStatusPanels(const QString& area, const QString& title) {
    m_panel1->setText(area);
    m_panel2->setText(title);
}

void of_mdiMain::setStatusPanel(int panel, const QString& text) {
    if (panel == 1)
        m_panel1->setText(text);
    else if (panel == 2)
        m_panel2->setText(text);
}

QString of_mdiMain::statusPanel1() const {
    return m_panel1->text();
}
QString of_mdiMain::statusPanel2() const {
    return m_panel2->text();
}

int of_mdiMain::statusBarHeight() const {
    return statusBar()->height();
}

void of_mdiMain::unloadOfficeChild() {
    if (!m_page) return;
    QWidget* page = m_page;
    m_page = nullptr;
    if (m_keptPages.value(intOfficePage) == page) {
        page->hide();
        return;
    }
    m_pageLayout->removeWidget(page);
    page->hide();
    page->deleteLater();
}

void of_mdiMain::showPage(int code) {
    // A page kept hidden (the article import) comes back with its state.
    QWidget* page = m_keptPages.value(code);
    if (!page) {
        page = createOfficePage(code, *this, m_pageArea);
        if (!page) return;
        m_pageLayout->addWidget(page);
        if (officePageInfo(code).keptHidden) m_keptPages.insert(code, page);
    }
    for (const QPointer<QWidget>& kept : std::as_const(m_keptPages))
        if (kept && kept != page) kept->hide();
    page->show();
    page->raise();
    m_page = page;
    intOfficePage = code;
    // A page larger than the window scrolls; the window stays on the screen.
    QTimer::singleShot(0, this, &of_mdiMain::keepOnScreen);
}

void of_mdiMain::openOfficePage(int code) {
    if (!isOfficePage(code)) return;
    unloadOfficeChild();
    showPage(code);
}

void of_mdiMain::openPageFromMenu(int code) {
    // Pages that change the table plan or the screen layout wait until this
    // terminal has no open order: the open-orders dialog comes first and
    // opens the page once the last order is closed.
    int next = 0;
    if (code == OfficePage::TableNames)
        next = 1;
    else if (code == OfficePage::FloorPlan)
        next = 2;
    else if (code == OfficePage::ProgramDisplay)
        next = 3;
    const OfficeNavigation& nav = officeNavigation();
    if (next != 0 && nav.countOpenTables && nav.countOpenTables() > 0) {
        intNextOfficePage = next;
        setEnabled(false);
        if (nav.showOpenOrders) {
            nav.showOpenOrders(this, [this, code] {
                intNextOfficePage = 0;
                openOfficePage(code);
            });
        } else {
            setEnabled(true);
        }
        return;
    }
    openOfficePage(code);
}

void of_mdiMain::menuClicked(const QString& control) {
    const OfficeMenuItem* item = officeMenuItem(control);
    if (!item) return;
    // A disabled entry cannot be chosen (a shortcut or a test may still ask).
    if (!officeMenuUsable(control, m_context) && control != QLatin1String("mnuExit")) return;
    if (control == QLatin1String("mdiKasse"))
        mdiKasse_Click();
    else if (control == QLatin1String("mnuExit"))
        mnuExit_Click();
    else if (control == QLatin1String("mnuGerman"))
        mnuGerman_Click();
    else if (control == QLatin1String("mnuDBbackup"))
        mnuDBbackup_Click();
    else if (item->pageCode != OfficePage::None)
        openPageFromMenu(item->pageCode);
}

namespace {

// Closes every window of the program but `except` (errors of single windows
// do not stop the others).
void closeOtherWindows(QWidget* except) {
    const QList<QWidget*> windows = QApplication::topLevelWidgets();
    for (QWidget* w : windows) {
        if (w == except || !w->isWindow()) continue;
        if (w->isVisible()) w->close();
    }
}

} // namespace

void of_mdiMain::mdiKasse_Click() {
    intMainHidden = 0;
    pumpMessages();
    m_leaving = true;
    closeOtherWindows(this);
    unloadOfficeChild();
    close();
    runStep(officeNavigation().showSplash);
    intMainHidden = 0;
    runStep(officeNavigation().showPosScreen);
}

void of_mdiMain::mnuExit_Click() {
    intMainHidden = 1;
    if (intKassenStatus != 0) runStep(officeNavigation().sendLeaveMessage);
    pumpMessages();
    m_leaving = true;
    closeOtherWindows(this);
    close();
    const bool backupOffer =
        readSetting(QStringLiteral("GLOBAL"), QStringLiteral("DBConn")) != QLatin1String("ODBC") &&
        readSettingInt(QStringLiteral("SERVICE"), QStringLiteral("DBsave"), 0) == 1;
    runStep(backupOffer ? officeNavigation().endProgramWithBackupOffer : officeNavigation().quitProgram);
}

void of_mdiMain::mnuGerman_Click() {
    strLanguage = QStringLiteral("german");
    if (const auto error =
            writeSettingOrSay(QStringLiteral("GLOBAL"), QStringLiteral("Language"), QStringLiteral("german")))
        systemMessage(QStringLiteral("Die Sprache gilt nur bis zum Ende des Programms.\r\n") + *error,
                      QString(), 3, this);
    if (QAction* german = menuAction(QStringLiteral("mnuGerman"))) german->setChecked(true);
    translateForm(this, QStringLiteral("of_mdiMain"));
    if (!loadWindow()) return;
    // The load opened the start page on a till; an order terminal gets it too.
    if (intOfficePage != OfficePage::Start) {
        unloadOfficeChild();
        showPage(OfficePage::Start);
    }
}

void of_mdiMain::mnuDBbackup_Click() {
    intBackupOnly = 1;
    runStep(officeNavigation().backupOnly);
}

void of_mdiMain::closeEvent(QCloseEvent* event) {
    if (event->spontaneous() && !m_leaving) {
        // The window system's close (close box, Alt+F4) takes the road of
        // "beenden": the leave message and the backup dialog.  While a
        // dialog holds the window, that dialog answers first.
        event->ignore();
        if (isEnabled()) QTimer::singleShot(0, this, &of_mdiMain::mnuExit_Click);
        return;
    }
    QMainWindow::closeEvent(event);
    if (!event->isAccepted() || m_leaving) return;
    // Closed by its close box while it stands in for the POS screen: the
    // program ends at once.
    if (intMainHidden == 1) {
        runStep(officeNavigation().closeSplash);
        runStep(officeNavigation().quitProgram);
    }
}

QSize of_mdiMain::screenRoom() const {
    const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
    if (!s) return QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    // The frame the window system puts around the window counts too.
    const QSize frame = frameGeometry().size() - geometry().size();
    return s->availableGeometry().size() - frame;
}

void of_mdiMain::keepOnScreen() {
    const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
    if (!s || isMinimized() || isMaximized() || isFullScreen()) return;
    const QSize room = screenRoom();
    if (width() > room.width() || height() > room.height()) resize(size().boundedTo(room));
    const QRect area = s->availableGeometry();
    QRect frame = frameGeometry();
    if (area.contains(frame)) return;
    frame.moveLeft(
        std::clamp(frame.left(), area.left(), std::max(area.left(), area.right() - frame.width() + 1)));
    frame.moveTop(
        std::clamp(frame.top(), area.top(), std::max(area.top(), area.bottom() - frame.height() + 1)));
    move(frame.topLeft());
}

void of_mdiMain::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    if (std::optional<QSize> size = officeWindowSizeAfterResize(this->size(), isMinimized())) {
        // The smallest size the pages are laid out for, where the screen holds it.
        const QSize s = size->boundedTo(screenRoom());
        if (s != this->size()) QTimer::singleShot(0, this, [this, s] { resize(s); });
    }
    QTimer::singleShot(0, this, &of_mdiMain::keepOnScreen);
}

/*
 * Runs the full-screen till window and shows one work area at a time: a table plan, the order
 * entry or the function area. Choosing a table or starting an order puts its number, mode and
 * customer into shared program state, fills the order list and opens the product screen, which
 * refuses to open while the number is 0. The panels read that state through context functions, so
 * it must be set before they are filled. Function keys check the operator's right, and a missing
 * one leads to the password panel. Keys pass an application-wide filter that feeds the waiter
 * lock, Enter and the seat digits.
 */
#include "pos/frmmain.h"

#include "core/childevents.h"
#include "core/convert.h"
#include "core/database.h"
#include "core/dbfailure.h"
#include "core/frmreloadform.h"
#include "core/frmsetup.h"
#include "core/journal.h"
#include "core/language.h"
#include "core/lookups_orders.h"
#include "core/lookups_staff.h"
#include "core/msgbox.h"
#include "core/programend.h"
#include "core/programfolder.h"
#include "core/programstate.h"
#include "core/settings.h"
#include "core/sqldialect.h"
#include "core/version.h"
#include "core/windowhold.h"
#include "core/windowregistry.h"
#include "pos/commandwords.h"
#include "pos/customerlink.h"
#include "pos/floorplanpanel.h"
#include "pos/functionpanel.h"
#include "pos/login.h"
#include "pos/loginrules.h"
#include "pos/orderdialogs.h"
#include "pos/orderentrypanel.h"
#include "pos/orderpanel.h"
#include "pos/poskeyboard.h"
#include "pos/posservices.h"
#include "pos/posstate.h"
#include "pos/poswindows.h"
#include "pos/secrettext.h"
#include "pos/tableplanpanel.h"
#include "pos/terminallinkscreen.h"
#include "pos/touchbutton.h"
#include "printing/customerdisplay.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QScreen>
#include <QSqlQuery>
#include <QTimer>
#include <QTreeWidget>

namespace {

// The current screen. It is set by the constructor and cleared in closeEvent, before the deferred
// deletion happens, so a screen that is closed but not yet deleted no longer counts as current.
QPointer<frmMain> g_instance;

} // namespace

namespace {

// Navigation buttons: name, caption.
const QList<std::pair<const char*, const char*>>& navButtons() {
    // The first text becomes the object name, and navButton finds the key by it. A key named in
    // buildScreen or setScreenLayout therefore has to be listed here, or those functions would
    // work on a null pointer.
    static const QList<std::pair<const char*, const char*>> b = {
        {"btnPic1", "Tische"},     {"btnPic2", "Speisen"},  {"btnPic3", "Theke"},
        {"btnPic6", "Rechnung"},   {"btnPic5", "Funktion"}, {"btnConnect", "Verbindung"},
        {"btnPicExit", "beenden"}, {"btnOffice", "Office"}, {"btnLogoff", "abmelden"}};
    return b;
}

// The function buttons: panel, own right (getUserRight) and gate code.
struct FunctionRule {
    // Panel of the function area to bring up. When it is empty, showFunction leaves the highlight
    // and the panel as they are.
    const char* panel;
    // 0 means that runFunctionButton asks for no right at all.
    int right;
    // Goes to the password gate when the right is missing and comes back through
    // functionOfGateCode after the password. cmdEingabe and cmdAusgabe share right 6, so their
    // codes 5 and 6 are what tells them apart.
    int gateCode;
};
// A button name that is not in the table gets a rule without panel, right or gate code, so
// showFunction just passes its name on to the service.
FunctionRule functionRule(const QString& button) {
    static const QHash<QString, FunctionRule> rules = {
        {QStringLiteral("cmdRechnungSuche"), {"pbF5", 0, 0}},
        {QStringLiteral("cmdFBonStorno"), {"pbF5", 1, 1}},
        {QStringLiteral("cmdZAb"), {"pbF4", 2, 2}},
        {QStringLiteral("cmdEingabe"), {"pbF3", 6, 5}},
        {QStringLiteral("cmdAusgabe"), {"pbF3", 6, 6}},
        {QStringLiteral("cmdLastBon2"), {"", 0, 0}},
        {QStringLiteral("cmdTischReservieren"), {"pbF1", 0, 0}},
        {QStringLiteral("cmdTischUebergeben"), {"pbF6", 0, 0}},
        {QStringLiteral("cmdXAb"), {"pbF2", 0, 0}},
        {QStringLiteral("cmdMUmsatz"), {"pbF2", 0, 0}}};
    return rules.value(button, FunctionRule{"", 0, 0});
}
// The function a gate code stands for.
QString functionOfGateCode(int code) {
    // The reverse of the gate codes in functionRule, and the two must be changed together. Codes
    // 4, 9, 10 and 11 belong to no function button; runAdminAction treats them separately.
    switch (code) {
    case 1:
        return QStringLiteral("cmdFBonStorno");
    case 2:
        return QStringLiteral("cmdZAb");
    case 5:
        return QStringLiteral("cmdEingabe");
    case 6:
        return QStringLiteral("cmdAusgabe");
    default:
        return QString();
    }
}

// A text that is no number yields 0, as toLongLong does on failure.
qint64 operatorNumber() {
    return strKellnerID.trimmed().toLongLong();
}

// Takes twips like the layout structures and turns them into pixels. A null widget is skipped.
void place(QWidget* w, const QRectF& twips) {
    if (w) w->setGeometry(twipsToPixels(twips));
}

// Style sheets need the "#rrggbb" form, which QColor::name() gives.
QString colourCss(qint64 number) {
    return colorFromRgbNumber(number).name();
}

} // namespace

// --- txtHiddenKey ------------------------------------------------------------

HiddenKeyBox::HiddenKeyBox(WaiterLock& lock, QWidget* parent) : QWidget(parent), m_lock(lock) {
    setObjectName(QStringLiteral("txtHiddenKey"));
    setFocusPolicy(Qt::StrongFocus);
}

// The characters go straight to the waiter lock and are not kept in this widget. Accepting the
// event keeps it from travelling on to the parent; the application filter has already seen it by
// then.
void HiddenKeyBox::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Backspace)
        m_lock.backspace();
    else
        m_lock.typed(event->text());
    event->accept();
}

// --- frmMain -----------------------------------------------------------------

frmMain::frmMain(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral(" Belamir Rivesk"));
    setWindowFlag(Qt::FramelessWindowHint);
    // Closing this window deletes it. Unloading and hiding are thus different things: an unloaded
    // screen has to be built again, a hidden one keeps its widgets.
    setAttribute(Qt::WA_DeleteOnClose);
    // Set before buildScreen, so that code called during the building already finds this screen
    // through instance().
    g_instance = this;
    buildScreen();
    // Both table plans share one refresh timer. They can take it only after buildScreen has
    // created them.
    m_frameM1->setRefreshTimer(&m_timer1);
    m_floorPlan->setRefreshTimer(&m_timer1);
    qApp->installEventFilter(this);

    // The lock is polled twice a second and the link about three times a second. Neither timer
    // runs until firstLoad starts it, once the screen is shown.
    m_timer2.setInterval(500);
    m_timer3.setInterval(333);
    connect(&m_timer2, &QTimer::timeout, this, &frmMain::pollHiddenKeys);
    connect(&m_timer3, &QTimer::timeout, this, [this] {
        // The link watch only serves networked terminals.
        if (intKassenStatus != 0 && posServices().watchLink) posServices().watchLink(*this);
    });

    // Program end needs the table clean-up of this screen (the open orders
    // are checked by the open-orders dialog's own hook).
    ProgramEndServices& end = programEndServices();
    // A hook that is already set stays. The two functions capture nothing of this screen, so they
    // remain valid after it is deleted.
    if (!end.cleanupTische) end.cleanupTische = [] { cleanupTische(); };
    if (!end.hasUserRight)
        end.hasUserRight = [](const QString& operatorId, int right) {
            return getUserRight(operatorId.trimmed().toLongLong(), right) == 1;
        };
}

frmMain::~frmMain() {
    qApp->removeEventFilter(this);
    // The deletion comes later than the close, and a new screen may have registered itself in
    // between. Its pointer must survive, hence the comparison.
    if (g_instance == this) g_instance = nullptr;
}

frmMain* frmMain::instance() {
    return g_instance.data();
}

// The one entry for login, office and settings to bring the screen up. Without a current screen it
// builds and loads one; otherwise it enables and shows the existing one.
frmMain* frmMain::showPosScreen() {
    frmMain* screen = g_instance.data();
    if (!screen) {
        screen = new frmMain;
        screen->firstLoad();
        // firstLoad may have closed the screen again, and closeEvent then cleared g_instance. The
        // local pointer leads to a window awaiting deletion, so it must not be handed out.
        if (!g_instance) return nullptr; // the restart screen was triggered: it closed again
        return screen;
    }
    // A dialog or the communication settings may have left the screen disabled.
    screen->setEnabled(true);
    screen->show(); // a screen hidden at a log-off runs its re-entry load here
    frmSetup::closeSplash();
    screen->raise();
    screen->activateWindow();
    return screen;
}

// Searches the whole widget tree below the screen by object name and gives nullptr when nothing
// matches.
TouchButton* frmMain::navButton(const QString& name) const {
    return findChild<TouchButton*>(name);
}

// Creates and connects the widgets without giving them places or start values. Places follow in
// setScreenLayout, and values and visibility in the load functions.
void frmMain::buildScreen() {
    m_pbMain = new QWidget(this);
    m_pbMain->setObjectName(QStringLiteral("pbMain"));
    m_pbHinterGrund = new QWidget(m_pbMain);
    m_pbHinterGrund->setObjectName(QStringLiteral("pbHinterGrund"));
    m_pbHinterGrund->setAutoFillBackground(true);
    m_imgLogo = new QLabel(m_pbMain);
    m_imgLogo->setObjectName(QStringLiteral("imgLogo"));
    m_imgLogo->setScaledContents(true);
    m_lblBediener = new QLabel(m_pbMain);
    m_lblBediener->setObjectName(QStringLiteral("lblBediener"));
    m_lblTisch = new QLabel(QStringLiteral("Tisch auswählen"), m_pbMain);
    m_lblTisch->setObjectName(QStringLiteral("lblTisch"));
    m_lblVersion = new QLabel(m_pbMain);
    m_lblVersion->setObjectName(QStringLiteral("lblVersion"));
    m_txtTotal = new QLineEdit(m_pbMain);
    m_txtTotal->setObjectName(QStringLiteral("txtTotal"));
    m_txtTotal->setReadOnly(true);
    // Without focus a touch on the total cannot draw the keyboard away from the hidden key box,
    // where the waiter lock takes its characters.
    m_txtTotal->setFocusPolicy(Qt::NoFocus);
    m_txtTotal->setAlignment(Qt::AlignRight);
    m_txtHiddenKey = new HiddenKeyBox(m_lock, m_pbMain);
    txtHiddenRestart = new QLineEdit(this);
    // This hidden box is the screen's command channel: writing a word into it runs the command.
    // Callers use postCommand, which also handles a repeated word.
    txtHiddenRestart->setObjectName(QStringLiteral("txtHiddenRestart"));
    txtHiddenRestart->hide();
    connect(txtHiddenRestart, &QLineEdit::textChanged, this, &frmMain::handleRestartCommand);

    // The keys must exist before the connections below, because those look them up by name.
    for (const auto& [name, caption] : navButtons()) {
        auto* b = new TouchButton(QString::fromUtf8(caption), m_pbMain);
        b->setObjectName(QString::fromLatin1(name));
    }
    connect(navButton(QStringLiteral("btnPic1")), &QPushButton::clicked, this, &frmMain::showTischplan);
    connect(navButton(QStringLiteral("btnPic2")), &QPushButton::clicked, this, &frmMain::btnPic2_Click);
    connect(navButton(QStringLiteral("btnPic3")), &QPushButton::clicked, this, &frmMain::btnPic3_Click);
    connect(navButton(QStringLiteral("btnPic5")), &QPushButton::clicked, this, &frmMain::btnPic5_Click);
    connect(navButton(QStringLiteral("btnPic6")), &QPushButton::clicked, this, &frmMain::btnPic6_Click);
    connect(navButton(QStringLiteral("btnPicExit")), &QPushButton::clicked, this, &frmMain::btnPicExit_Click);
    connect(navButton(QStringLiteral("btnOffice")), &QPushButton::clicked, this, &frmMain::btnOffice_Click);
    connect(navButton(QStringLiteral("btnLogoff")), &QPushButton::clicked, this, &frmMain::btnLogoff_Click);
    connect(navButton(QStringLiteral("btnConnect")), &QPushButton::clicked, this,
            [this] { btnConnect_Click(*this); });

    // The table plan of numbered tables.
    m_frameM1 = new TablePlanPanel([this] { return tischContext(); }, this);
    connect(m_frameM1, &TablePlanPanel::tischSelected, this, &frmMain::selectTisch);
    connect(m_frameM1, &TablePlanPanel::tischTakenOver, this, &frmMain::showTischplan);
    // The connection is checked first, since reopening reads the order's number, customer and
    // lines from the database.
    connect(m_frameM1, &TablePlanPanel::parkingOrderSelected, this, [this](int settMode, qint64 bonNr) {
        if (ensureDatabaseConnection(this)) reopenParkingOrder(settMode, bonNr);
    });
    connect(m_frameM1, &TablePlanPanel::showTischplanRequested, this, &frmMain::showTischplan);
    // The plan only reports the wanted order mode. The start functions fetch the number and open
    // the order screen.
    connect(m_frameM1, &TablePlanPanel::newOrderRequested, this, [this](int settMode) {
        if (!ensureDatabaseConnection(this)) return;
        if (settMode == CounterOrder)
            startThekeOrder();
        else if (settMode == TakeawayOrder)
            startAusserHausOrder();
    });
    connect(m_frameM1, &TablePlanPanel::databaseError, this,
            [this](const QString& text) { reportDatabaseFailure(QString(), text, this); });
    // The table plan of floor levels.
    m_frameTischEbene = new EbeneFrame(this);
    // Created ahead of the floor plan panel, which receives both frames as constructor arguments.
    m_frameBtnEbene = new QWidget(this);
    m_frameBtnEbene->setObjectName(QStringLiteral("FrameBtnEbene"));
    m_floorPlan = new FloorPlanPanel(
        m_frameBtnEbene, m_frameTischEbene, [this] { return tischContext(); }, this);
    connect(m_floorPlan, &FloorPlanPanel::tischSelected, this, &frmMain::selectEbeneTisch);
    connect(m_floorPlan, &FloorPlanPanel::ebeneChosen, this,
            [this](const QString& name) { m_lblTisch->setText(name); });
    m_frameM2 = new OrderEntryPanel(this);
    // The host functions must be in place before anything fills the order entry, because it gets
    // its database, order number and customer through them.
    wireOrderEntry();
    connect(m_frameM2->button(QStringLiteral("cmdNewKunde")), &QPushButton::clicked, this,
            [this] { cmdNewKunde_Click(); });
    for (const QString& key : {posactions::Saldo, posactions::Zwischenrechnung, posactions::Rechnung,
                               posactions::BestellSplitt, posactions::TischUmbuchen}) {
        // The key is captured by value. The loop variable refers to an element of a temporary list
        // that is gone when the button is pressed.
        connect(m_frameM2->button(key), &QPushButton::clicked, this, [this, key] { runOrderKey(key); });
    }
    // Count badges of the operator's open counter and takeaway orders.
    m_btnParkingTheke = new TouchButton(QStringLiteral("Theke"), m_pbMain);
    m_btnParkingTheke->setObjectName(QStringLiteral("btnParkingTheke"));
    m_btnParkingAHaus = new TouchButton(QStringLiteral("außer Haus"), m_pbMain);
    m_btnParkingAHaus->setObjectName(QStringLiteral("btnParkingAHaus"));
    connect(m_btnParkingTheke, &QPushButton::clicked, this, [this] { showParkingBadges(CounterOrder); });
    connect(m_btnParkingAHaus, &QPushButton::clicked, this, [this] { showParkingBadges(TakeawayOrder); });
    m_frameM4 = new FunctionPanel(this);
    connect(m_frameM4, &FunctionPanel::functionPressed, this, &frmMain::runFunctionButton);
    buildAdminPanel();
}

void frmMain::buildAdminPanel() {
    // A child of the screen itself and not of pbMain, so that it can be raised over whichever work
    // area is showing.
    m_pbAdminErr = new QWidget(this);
    m_pbAdminErr->setObjectName(QStringLiteral("pbAdminErr"));
    m_pbAdminErr->setAutoFillBackground(true);
    m_pbAdminErr->setStyleSheet(
        QStringLiteral("#pbAdminErr { background-color: #404040; border: 2px solid #a0a0a0; }"
                       "QLabel { color: white; }"));
    m_lblErrMess =
        new QLabel(QStringLiteral("Um die Funktion zu nutzen, haben Sie leider keine Rechte."), m_pbAdminErr);
    m_lblErrMess->setObjectName(QStringLiteral("lblErrMess"));
    m_lblErrMess->setWordWrap(true);
    m_label6 = new QLabel(QStringLiteral("Administrator-Passwort"), m_pbAdminErr);
    m_label6->setObjectName(QStringLiteral("Label6"));
    m_txtAdminPass = new QLineEdit(m_pbAdminErr);
    m_txtAdminPass->setObjectName(QStringLiteral("txtAdminPass"));
    m_txtAdminPass->setEchoMode(QLineEdit::Password);
    // Typing after a refusal takes the red away again. refuseAdminPassword blocks this signal
    // while it wipes the field.
    connect(m_txtAdminPass, &QLineEdit::textChanged, this,
            [this] { m_txtAdminPass->setStyleSheet(QStringLiteral("background-color: white;")); });
    auto* ok = new TouchButton(QStringLiteral("anmelden"), m_pbAdminErr);
    ok->setObjectName(QStringLiteral("cmdAdminAbmelden"));
    auto* cancel = new TouchButton(QStringLiteral("abbrechen"), m_pbAdminErr);
    cancel->setObjectName(QStringLiteral("cmdAdminExit"));
    connect(ok, &QPushButton::clicked, this, &frmMain::doAdminAction);
    connect(cancel, &QPushButton::clicked, this, &frmMain::cmdAdminExit_Click);
    // Inside the designed 4335 x 2700.
    place(m_lblErrMess, QRectF(120, 120, 4095, 735));
    // Places are in twips relative to the panel. The two keys below fill its width: 120 + 1935 =
    // 2055, a gap of 225, then 2280 + 1935 = 4215, which leaves the same 120 on the right of 4335.
    place(m_label6, QRectF(120, 900, 4095, 300));
    place(m_txtAdminPass, QRectF(120, 1230, 4095, 495));
    place(ok, QRectF(120, 1860, 1935, 735));
    place(cancel, QRectF(2280, 1860, 1935, 735));
    m_pbAdminErr->hide();
}

// --- Loading -------------------------------------------------------------------

void frmMain::commonLoad() {
    // 1. Sockets of a networked terminal.
    if (intKassenStatus != 0 && posServices().openLink && !m_loaded) posServices().openLink(*this);
    // 2. btnConnect stands in the place of btnPic5 on an order terminal.
    TouchButton* connectBtn = navButton(QStringLiteral("btnConnect"));
    // The two keys share one place and exactly one of them is visible. On the first load this
    // geometry is provisional; setScreenLayout later gives both the rectangle of btnPic5.
    TouchButton* pic5 = navButton(QStringLiteral("btnPic5"));
    connectBtn->setGeometry(pic5->geometry());
    pic5->setVisible(intKassenStatus != 2);
    connectBtn->setVisible(intKassenStatus == 2);
    // 3. The order-entry state.
    m_frameM2->resetEntryState();
    // The order entry forgets what the previous operator had selected, as this also runs on the
    // re-entry load.
    m_frameM2->state.resetForLoad();
    // 4. Operator.
    m_lblBediener->setText(getLangText(QStringLiteral("0157")) + getPersonalLogin(operatorNumber()));
    // 5. Start screen.
    intProgramStart = readSettingInt(QStringLiteral("GLOBAL"), QStringLiteral("ProgramStart"), 1);
    // 6. Office and log-off buttons.
    TouchButton* office = navButton(QStringLiteral("btnOffice"));
    TouchButton* logoff = navButton(QStringLiteral("btnLogoff"));
    // With Operationstatus 1 the office key shows for everyone and Operationlogin decides about
    // the log-off key. Otherwise the office key depends on the operator: the till number followed
    // by 81, such as "381" on till 3, or right 7.
    if (readSettingInt(QStringLiteral("GLOBAL"), QStringLiteral("Operationstatus"), 0) == 1) {
        office->show();
        logoff->setVisible(readSettingInt(QStringLiteral("GLOBAL"), QStringLiteral("Operationlogin"), 1) !=
                           0);
    } else {
        office->setVisible(strKellnerID == QString::number(intKassenID) + QStringLiteral("81") ||
                           getUserRight(operatorNumber(), 7) == 1);
    }
    // 7. Right 10.
    intTischFree = getUserRight(operatorNumber(), 10);
    // The waiter lock of this login.
    m_lock.setMode(static_cast<WaiterLockMode>(intKellnerSchloss));
    // The lock gets the password of the current login and the general log-off code. This has to be
    // repeated at each login, because btnLogoff_Click clears the operator's password from it.
    m_lock.setCodes(strPass, readSetting(QStringLiteral("KELLNERSCHLOSS"), QStringLiteral("KSOUT")));
    // Characters left from the previous login must not count towards a code.
    m_lock.clearBox();
}

// Runs once for a newly built screen. m_loading stays set until the end so that showing the window
// here does not make showEvent start a re-entry load.
void frmMain::firstLoad() {
    m_loading = true;
    commonLoad();
    // 9. A triggered restart screen closes a first load at once.
    if (blnReloadForm) {
        // Nothing has been shown and no timer started yet. The close clears g_instance, which is
        // how showPosScreen learns that there is no screen.
        m_loading = false;
        unloadScreen();
        return;
    }
    // The window stays hidden until its panels have places, captions and colours; showFullScreen
    // further down makes it visible in one step.
    hide();
    translateForm(this);
    pumpMessages();
    // 10. The folder of the exchange files.
    QDir().mkpath(appPath(QStringLiteral("postemp")));
    // 11. The storno-reason panel belongs to the bills; it is created when opened.
    // 12. Places of every panel.
    setScreenLayout();
    // 13. Shared values.
    intTischCols = readSettingInt(QStringLiteral("PROGRAMM"), QStringLiteral("TischCols"), 5);
    // These defaults fit together: 5 columns by 6 rows give the 30 tables of TischMenge.
    intTischRows = readSettingInt(QStringLiteral("PROGRAMM"), QStringLiteral("TischRows"), 6);
    intTischMenge = readSettingInt(QStringLiteral("GLOBAL"), QStringLiteral("TischMenge"), 30);
    intLinevolume = readSettingInt(QStringLiteral("KundenLCD"), QStringLiteral("Linevolume"), 19);
    // 15. Version.
    m_lblVersion->setText(QStringLiteral("Version: %1.%2.%3")
                              .arg(kasse::versionMajor)
                              .arg(kasse::versionMinor)
                              .arg(kasse::versionRevision));
    // 16. Colours of the scheme.
    applyColours();
    // 17. Table plan: the labels of the numbered tables and of the badges.
    if (intTischFunktion == 0) {
        // "0" stands for numbered tables. showTischplan draws a floor level only when another
        // value is set.
        strEbeneID = QStringLiteral("0");
        lngMaxOrder = readSettingInt(QStringLiteral("GLOBAL"), QStringLiteral("MaxOrder"), 60);
        // The labels must exist before they can get captions and places. lngMaxOrder sets how many
        // are made for the open orders.
        m_frameM1->createLabels(intTischMenge, lngMaxOrder, intTischCols, intTischRows);
        m_frameM1->setTischCaptions();
        m_frameM1->layoutTischButtons();
    } else {
        loadEbenen();
    }
    // 24.
    m_frameM2->hide();
    m_frameM4->hide();
    if (intKassenStatus != 0 && posServices().startCompanion) posServices().startCompanion(*this);
    // 25.
    resetNavButtonColors();
    highlightNav(QStringLiteral("btnPic1"), 0xAE6962); // the table plan is the highlighted screen
    // Takes the smaller of the two scales. dblScaleX was set just before by setScreenLayout, so
    // this cannot move ahead of it.
    m_frameM2->setOrderColumns(std::min(dblScaleX, m_layout.orderScale));
    intMainHidden = 0;
    // From here on a show event may lead to a re-entry load, though not before m_loading is
    // cleared as well.
    m_loaded = true;
    frmSetup::closeSplash();
    showFullScreen();
    // Started only now, so that neither the lock poll nor the link watch works on a half-loaded
    // screen.
    m_timer2.start();
    m_timer3.start();
    finishLoad();
    m_loading = false;
}

// Called by showEvent when a screen hidden at a log-off comes back. Widgets, places and colours
// still stand from firstLoad; only the operator's values, the table captions and the start screen
// are renewed.
void frmMain::reentryLoad() {
    m_loading = true;
    commonLoad();
    m_lblTisch->clear();
    if (intTischFunktion == 0) {
        m_frameM1->setTischCaptions();
        m_frameM1->layoutTischButtons();
    } else {
        loadEbenen();
    }
    // Without this reset each later show event would load the screen again and throw away the open
    // order entry.
    intMainHidden = 0;
    finishLoad();
    m_loading = false;
}

// Floor mode counterpart of the numbered table labels: makes the level keys, lets them appear and
// then opens the first level.
void frmMain::loadEbenen() {
    m_floorPlan->intTischButtonCount = 1;
    // The lookup may find no such key, so the result is tested before use.
    if (QWidget* reserve = m_frameM4->button(QStringLiteral("cmdTischReservieren")))
        reserve->setEnabled(false);
    m_floorPlan->setEbeneButtons();
    pumpMessages();
    m_floorPlan->showFirstEbene();
}

// Last step of both loads: it settles which screen the operator sees first.
void frmMain::finishLoad() {
    m_btnParkingTheke->setVisible(intTischFunktion == 0);
    m_btnParkingAHaus->setVisible(intTischFunktion == 0);
    if (intTischFunktion == 0) {
        m_frameM2->updateParkingButtons();
        m_frameM2->setOrderColumns(std::min(dblScaleX, m_layout.orderScale));
        // With numbered tables, 2 opens a counter order and 3 a takeaway order at once. Returning
        // here is enough even if no order number could be had, because startNewOrder then shows
        // the table plan itself.
        if (intProgramStart == 2) {
            startThekeOrder();
            return;
        }
        if (intProgramStart == 3) {
            startAusserHausOrder();
            return;
        }
    }
    // The plan opens on the tables. The areas for counter orders and for open orders stay hidden
    // until a badge key asks for them.
    if (intTischFunktion == 0) {
        m_frameM1->show();
        m_frameM1->raise();
        m_frameM1->pbAktTische()->show();
        m_frameM1->pbAktTheke()->hide();
        m_frameM1->pbAktBestell()->hide();
    } else {
        m_frameTischEbene->show();
        m_frameBtnEbene->show();
    }
    m_frameM2->hide();
    m_frameM4->hide();
    // Hiding the other panels may have moved the focus, and the waiter lock needs it in the hidden
    // box.
    focusLockBox();
    // The customer display shows its idle text (a missing display is no error).
    (void)showDisplayText(readSetting(QStringLiteral("DRUCKER"), QStringLiteral("CDisplayTextBefore")),
                          QString());
}

// Computes every place from the screen size and the settings and applies it. It creates nothing,
// so buildScreen must have run.
void frmMain::setScreenLayout(QSize screenPx) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    // A valid argument wins, then the primary screen, and 1024 x 768 serves when there is no
    // screen at all.
    const QSize size = screenPx.isValid() ? screenPx : screen ? screen->geometry().size() : QSize(1024, 768);
    // The table mode is read here and not in commonLoad, so firstLoad has to call this function
    // before it branches on intTischFunktion.
    intTischFunktion = readSettingInt(QStringLiteral("GLOBAL"), QStringLiteral("TischFunktion"), 0);
    PosLayoutInput in;
    in.screenWidthPx = size.width();
    in.screenHeightPx = size.height();
    in.screenResolution = readSettingInt(QStringLiteral("PROGRAMM"), QStringLiteral("screenresolution"), 0);
    in.tischFunktion = intTischFunktion;
    in.orderTerminal = intKassenStatus == 2;
    in.artikelPosition = intArtikelPosition;
    m_layout = computePosScreenLayout(in);
    // Shared because firstLoad and finishLoad use it for the widths of the order columns.
    dblScaleX = m_layout.scaleX;

    // The layout starts at 0,0. Shifting it by the screen's corner puts the window on the primary
    // screen wherever that lies on the desktop.
    setGeometry(twipsToPixels(m_layout.form).translated(screen ? screen->geometry().topLeft() : QPoint()));
    place(m_pbMain, m_layout.pbMain);
    place(m_pbHinterGrund, m_layout.pbHinterGrund);
    place(m_imgLogo, m_layout.imgLogo);
    m_imgLogo->setVisible(m_layout.logoVisible);
    m_imgLogo->setPixmap(QPixmap(appPath(QStringLiteral("images/logo.png"))));
    const NavigationLayout& n = m_layout.nav;
    const QList<std::pair<QString, QRectF>> nav = {
        {QStringLiteral("btnPic1"), n.btnPic1},       {QStringLiteral("btnPic2"), n.btnPic2},
        {QStringLiteral("btnPic3"), n.btnPic3},       {QStringLiteral("btnPic6"), n.btnPic6},
        {QStringLiteral("btnPic5"), n.btnPic5},       {QStringLiteral("btnConnect"), n.btnPic5},
        {QStringLiteral("btnPicExit"), n.btnPicExit}, {QStringLiteral("btnOffice"), n.btnOffice},
        {QStringLiteral("btnLogoff"), n.btnLogoff}};
    for (const auto& [name, rect] : nav) {
        // The font line uses the pointer without a test, so each name in this list must also be in
        // navButtons().
        place(navButton(name), rect);
        navButton(name)->setFontSize(intKassenBtnFont);
    }
    place(m_lblBediener, n.lblBediener);
    place(m_lblTisch, n.lblTisch);
    place(m_txtTotal, n.txtTotal);
    // The two count badges stand in the navigation bar between the log-off
    // key and the total.
    place(m_btnParkingTheke, QRectF(5940, 60, 1575, 855));
    // Starts 45 twips right of the other badge: 5940 + 1575 = 7515, and this one begins at 7560.
    place(m_btnParkingAHaus, QRectF(7560, 60, 1575, 855));
    place(m_txtHiddenKey, n.txtHiddenKey);
    place(m_lblVersion, QRectF(120, m_layout.lblVersionTop, 4000, 255));

    // The numbered plan and the two floor frames exclude each other; floorMode decides which side
    // is visible.
    m_frameM1->setVisible(!m_layout.floorMode);
    m_frameTischEbene->setVisible(m_layout.floorMode);
    m_frameBtnEbene->setVisible(m_layout.floorMode);
    m_frameM1->applyTablePlanLayout(m_layout.work, m_layout.tablePlan);
    place(m_frameTischEbene, m_layout.frameTischEbene);
    place(m_frameBtnEbene, m_layout.frameBtnEbene);

    place(m_frameM2, m_layout.work);
    // Without settings the key grids are 3 by 7 and 4 by 7. The settings are read on each call, so
    // a new layout run takes up changed values.
    m_frameM2->applyLayout(
        m_layout, readSettingInt(QStringLiteral("PROGRAMM"), QStringLiteral("WGTasteSpalten"), 3),
        readSettingInt(QStringLiteral("PROGRAMM"), QStringLiteral("WGTasteZeilen"), 7),
        readSettingInt(QStringLiteral("PROGRAMM"), QStringLiteral("ArtTasteSpalten"), 4),
        readSettingInt(QStringLiteral("PROGRAMM"), QStringLiteral("ArtTasteZeilen"), 7), intArtikelPosition);
    place(m_frameM4, m_layout.work);
    m_frameM4->applyLayout(m_layout.functions, intKassenFormFont);
    place(m_pbAdminErr, m_layout.pbAdminErr);
    pumpMessages();
}

// Applies the colour scheme and fonts to panels that already exist. It uses m_layout.orderScale,
// so setScreenLayout has to come first.
void frmMain::applyColours() {
    const qint64 background = varBackground.trimmed().toLongLong();
    // The type selector limits the colour to the screen itself. Without it the rule would pass
    // down to all child widgets.
    setStyleSheet(QStringLiteral("frmMain { background-color: %1; }").arg(colourCss(background)));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, colorFromRgbNumber(background));
    setPalette(pal);
    // The cast is needed because a braced list in a loop must have elements of one type, and the
    // keyboard has a class of its own.
    for (QWidget* w : {m_frameM2->pbCat1Group(), m_frameM2->pbCat1Prod(), m_frameM2->pbMenu2(),
                       m_frameM2->Picture2(), m_frameM2->pb10Key(), m_frameM2->pbButton1(),
                       static_cast<QWidget*>(m_frameM2->picBoxKeyboard()), m_frameM2->pbFreeText()}) {
        QPalette p = w->palette();
        p.setColor(QPalette::Window, colorFromRgbNumber(varPanelBackColor));
        w->setPalette(p);
    }
    m_frameM2->LvWare()->setStyleSheet(
        QStringLiteral("QTreeWidget { background-color: %1; color: %2; }")
            .arg(colourCss(strListBackColor.toLongLong()), colourCss(strListForeColor.toLongLong())));
    QFont listFont = m_frameM2->LvWare()->font();
    // A size of 0 or less means "not set" and keeps the list's own font size.
    if (intKassenTextFont > 0)
        listFont.setPointSizeF(orderListPointSize(intKassenTextFont, m_layout.orderScale));
    m_frameM2->setWareFont(listFont);
    // This panel is also in the loop above, so its different grey must be set after the loop or it
    // would be overwritten.
    m_frameM2->pbCat1Group()->setPalette([this] {
        QPalette p = m_frameM2->pbCat1Group()->palette();
        p.setColor(QPalette::Window, colorFromRgbNumber(0xE0E0E0));
        return p;
    }());
    for (QLabel* l : {m_lblBediener, m_lblTisch, m_lblVersion}) {
        QFont f = l->font();
        // QFont accepts only sizes above 0, so an unset value leaves the label's size alone.
        if (intKassenFormFont > 0) f.setPointSize(intKassenFormFont);
        l->setFont(f);
    }
}

// --- Screens -------------------------------------------------------------------

void frmMain::resetNavButtonColors() {
    // The keys that stand for a screen, brought back to dark and framed. Callers then mark one
    // with highlightNav; in the other order the mark would be lost.
    for (const char* name : {"btnPic1", "btnPic2", "btnPic3", "btnPic5", "btnPic6"}) {
        TouchButton* b = navButton(QString::fromLatin1(name));
        b->setBackAndHoverColor(0x414141);
        b->setForeColor(0xFFFFFF);
        b->setFramed(true);
    }
}

// The highlighted key also loses its frame, which resetNavButtonColors gives back. An unknown name
// changes nothing.
void frmMain::highlightNav(const QString& name, qint64 colour) {
    TouchButton* b = navButton(name);
    if (!b) return;
    b->setBackAndHoverColor(colour);
    b->setFramed(false);
}

TischContext frmMain::tischContext() const {
    return currentTischContext();
}

QWidget* frmMain::frameM1() const {
    return m_frameM1;
}

// The way back to the table plan from an order, from a dialog and after an order that could not be
// started. It closes the order dialogs, tidies up after the order just left, shows the plan of the
// current table mode and finally forgets the order number.
void frmMain::showTischplan() {
    closeOrderDialogs();
    pumpMessages();
    // After enough reloads the program shows the restart screen instead of the plan. The flag
    // makes a first load that happens meanwhile close again at once.
    if (intReloadCount >= kReloadLimit) {
        auto* reload = new frmReloadForm;
        reload->show();
        blnReloadForm = true;
        pumpMessages();
        // Handling the waiting messages may already have closed this screen. The comparison uses
        // only the global pointer and the address, so it works even then.
        if (g_instance == this) unloadScreen();
        return;
    }
    // Locked until the end of the function, because the pumpMessages calls in between handle
    // touches and could otherwise select a table halfway through the change.
    m_frameM1->setEnabled(false);
    m_txtTotal->clear();
    lngMaxOrder = readSettingInt(QStringLiteral("GLOBAL"), QStringLiteral("MaxOrder"), lngMaxOrder);
    resetNavButtonColors();
    highlightNav(QStringLiteral("btnPic1"));
    for (const char* name : {"cmdTischUmbuchen", "cmdBestellSplitt2"})
        m_frameM2->button(QString::fromLatin1(name))->setEnabled(true);
    if (QWidget* reserve = m_frameM4->button(QStringLiteral("cmdTischReservieren")))
        reserve->setEnabled(true);
    m_frameM2->button(QStringLiteral("cmdArtikelEdit"))->setEnabled(false);
    m_frameM2->button(QStringLiteral("cmdSitz"))->setEnabled(false);
    if (intTischFunktion == 0) {
        // In front, the operator's badge keys, captions and colours; the plan
        // of a networked terminal then refreshes itself every 2 seconds.
        m_frameM1->show();
        // The plan still needs the number of the order being left. That is why lngBonNr becomes 0
        // only near the end.
        m_frameM1->showTischGrid(lngBonNr);
        m_lblTisch->setText(getLangText(QStringLiteral("0478")));
        pumpMessages();
        m_frameM2->updateParkingButtons();
    } else {
        // Floor mode clears the table of the order just left if nothing was booked on it. This too
        // relies on lngBonNr still being set.
        removeEmptyTisch(tischContext(), lngBonNr);
        // Without a chosen level there is nothing to draw, and the frames are shown as they are.
        if (!strEbeneID.isEmpty() && strEbeneID != QLatin1String("0")) {
            m_floorPlan->intTischButtonCount = m_floorPlan->drawEbene(strEbeneID.toLongLong());
            m_lblTisch->setText(m_floorPlan->strEbeneName); // the table left, the level stays
        }
        if (intKassenStatus != 0) m_floorPlan->startRefresh();
        m_frameTischEbene->show();
        m_frameTischEbene->raise();
        m_frameBtnEbene->show();
        m_frameBtnEbene->raise();
    }
    m_frameM2->hide();
    m_frameM4->hide();
    m_frameM2->pbCat1Group()->hide();
    m_frameM2->pbCat1Prod()->hide();
    pumpMessages();
    // With the number at 0, "Speisen" and "Theke" do nothing until a table or an order is chosen.
    lngBonNr = 0;
    lngKundenID = 0;
    m_frameM1->setEnabled(true);
    // Also undoes a lock that a dialog closed above, or its caller, may have left.
    setEnabled(true);
    // Raising the plan may have covered an open password question, so it is brought back to the
    // front.
    if (m_pbAdminErr->isVisible()) m_pbAdminErr->raise();
    focusLockBox();
    (void)showDisplayText(readSetting(QStringLiteral("DRUCKER"), QStringLiteral("CDisplayTextBefore")),
                          QString());
}

// Reuses the start choice read by commonLoad: 2 for the counter, 3 for takeaway, any other number
// for the table plan.
void frmMain::showStartScreen() {
    if (intProgramStart == 2)
        startThekeOrder();
    else if (intProgramStart == 3)
        startAusserHausOrder();
    else
        showTischplan();
}

namespace {
// The caption of a new counter or takeaway order, with the built-in text
// where the language file has none.
QString orderCaption(const char* code, const char* builtIn) {
    // Tested for an empty text, so a missing translation never leaves an order without a caption.
    const QString text = getLangText(QString::fromLatin1(code));
    return text.isEmpty() ? QString::fromUtf8(builtIn) : text;
}
} // namespace

// The mode is set before the number is fetched because the order context built for the list
// carries it. The product screen opens only if a number was obtained.
void frmMain::startThekeOrder() {
    intOrderMode = CounterOrder;
    if (startNewOrder(newThekeOrder(tischContext()).bonNr, orderCaption("0566", "Tresenverkauf")))
        btnPic3_Click();
}

void frmMain::startAusserHausOrder() {
    intOrderMode = TakeawayOrder;
    if (startNewOrder(newAusserHausOrder(tischContext()).bonNr, orderCaption("0491", "außer Haus")))
        btnPic2_Click();
}

// Shared part of counter and takeaway orders. These have no table, so the order number also stands
// as the table number. Customer and discount are cleared so that nothing carries over from the
// order before.
bool frmMain::startNewOrder(qint64 bonNr, const QString& caption) {
    intTischNr = bonNr;
    lngBonNr = bonNr;
    lngKundenID = 0;
    dblKRabatt = 0;
    m_lblTisch->setText(caption);
    pumpMessages();
    if (bonNr == 0) {
        // No free number (or the database failed): the order screens stay closed.
        showTischplan();
        return false;
    }
    // The journal takes the caption from the label, so the label has to be set first.
    writeJournal(QStringLiteral("neue Bestellung: ") + m_lblTisch->text());
    // Filled before the caller opens the product screen, which then comes up with the right list.
    m_frameM2->populateWare();
    return true;
}

// Opens the order of a numbered table, new or existing. Customer, discount, entry state and course
// are reset first, since loadTischOrder sets the customer only for an occupied table.
void frmMain::selectTisch(int tischNr) {
    if (tischNr <= 0) return;
    lngKundenID = 0;
    dblKRabatt = 0;
    strEbeneID = QStringLiteral("0");
    m_frameM2->resetEntryState();
    m_frameM2->resetCourse();
    // Otherwise the plan would go on redrawing itself behind the order entry.
    m_frameM1->stopRefresh();
    intTischNr = tischNr;
    const TischOrderInfo info = readTischOrderInfo(tischContext(), tischNr);
    m_lblTisch->setText(info.caption);
    // Choosing table 12 therefore gives both intTischNr and lngBonNr the value 12. It must be set
    // before btnPic2_Click, which returns at once while the number is 0.
    lngBonNr = tischNr; // a table order's number is the table number
    loadTischOrder(info);
    btnPic2_Click();
    intOrderMode = TableOrder;
}

void frmMain::loadTischOrder(const TischOrderInfo& info) {
    if (info.belegt) {
        // Customer and discount come before populateWare, because the list is filled through the
        // order context, which carries both.
        lngKundenID = info.kundenNr;
        dblKRabatt = info.kundenRabatt;
        pumpMessages();
        m_frameM2->populateWare();
    } else {
        // A free table has no lines to load, so only the customer display goes back to its idle
        // text.
        pumpMessages();
        (void)showDisplayText(readSetting(QStringLiteral("DRUCKER"), QStringLiteral("CDisplayTextBefore")),
                              QString());
    }
    for (const char* name : {"cmdTischUmbuchen", "cmdBestellSplitt2"})
        m_frameM2->button(QString::fromLatin1(name))->setEnabled(true);
}

// Floor mode counterpart of selectTisch. Here the caption comes from the plan, and the level
// decides the order mode.
void frmMain::selectEbeneTisch(qint64 tischNr, const QString& caption) {
    closeOrderDialogs();
    pumpMessages();
    intTischNr = tischNr;
    lngKundenID = 0;
    dblKRabatt = 0;
    m_frameM2->resetEntryState();
    m_frameM2->resetCourse();
    // A key without a table number ends here, with the old entry state already cleared but the
    // order number untouched.
    if (intTischNr == 0) return;
    // Shows the level on the first line and the table on the second.
    m_lblTisch->setText(m_floorPlan->strEbeneName + QStringLiteral("\r\n") + caption);
    lngBonNr = tischNr; // a level table's order is numbered by the table number
    loadTischOrder(readTischOrderInfo(tischContext(), tischNr));
    writeJournal(QStringLiteral("neue Bestellung: ") + m_lblTisch->text());
    // The level decides in-house or takeaway and the screen the order opens on.
    intOrderMode = m_floorPlan->ebeneOrderMode;
    // Two separate values of the level are used: ebeneOrderMode goes into the order, intEbeneMode
    // only picks the screen it opens on.
    if (m_floorPlan->intEbeneMode == 1)
        btnPic3_Click();
    else
        btnPic2_Click();
    setEnabled(true);
}

// Opens a parked counter or takeaway order again. It has no table, so as in startNewOrder its own
// number serves as the table number.
void frmMain::reopenParkingOrder(int settMode, qint64 bonNr) {
    if (bonNr <= 0) return;
    intTischNr = 0;
    lngKundenID = 0;
    m_frameM2->resetEntryState();
    intOrderMode = settMode;
    lngBonNr = bonNr;
    intTischNr = bonNr;
    pumpMessages();
    const TischContext ctx = tischContext();
    // The short number the operator knows the order by. Order 5012 with alias 3 is captioned
    // "Tresenverkauf 3"; the caption shows 0 if the order is no longer in the list.
    int alias = 0;
    for (const ParkingOrder& o : readParkingOrders(ctx, settMode)) {
        if (o.bonNr == bonNr) alias = o.alias;
    }
    m_lblTisch->setText(
        (settMode == CounterOrder ? QStringLiteral("Tresenverkauf ") : QStringLiteral("außer Haus  ")) +
        QString::number(alias));
    const TischOrderInfo info = readTischOrderInfo(ctx, bonNr);
    // Read before the list is filled, for the customer and discount belong to the context it uses.
    lngKundenID = info.kundenNr;
    dblKRabatt = info.kundenRabatt;
    // Switched off while such an order is open; showTischplan switches it on again.
    if (QWidget* reserve = m_frameM4->button(QStringLiteral("cmdTischReservieren")))
        reserve->setEnabled(false);
    m_frameM2->populateWare();
    if (settMode == CounterOrder)
        btnPic3_Click();
    else
        btnPic2_Click();
}

void frmMain::showProductScreen(int prodMode, const QString& navName) {
    // No order, no order entry. This is the check that makes both keys harmless after a log-off
    // and on the table plan.
    if (lngBonNr == 0) return;
    closeOrderDialogs();
    pumpMessages();
    // The work areas lie over one another, so the others are hidden before the order entry is
    // shown and raised.
    m_frameM1->hide();
    m_frameTischEbene->hide();
    m_frameBtnEbene->hide();
    m_frameM4->hide();
    m_frameM2->show();
    m_frameM2->raise();
    // Set before the panel builds its keys, because the order context hands this mode on.
    intProdMode = prodMode;
    m_frameM2->showProductScreen(prodMode);
    showCustomerButton();
    pumpMessages();
    resetNavButtonColors();
    highlightNav(navName);
    focusLockBox();
}

// The key has two roles: with no customer on the order it assigns one, otherwise it removes the
// one that is there. Call it after each change of lngKundenID so that its picture matches.
void frmMain::showCustomerButton() {
    TouchButton* key = m_frameM2->button(QStringLiteral("cmdNewKunde"));
    const QString picture = appPath(lngKundenID <= 0 ? QStringLiteral("images/btn_kunde2.gif")
                                                     : QStringLiteral("images/btn_kunde2_del.gif"));
    key->setPictures(picture);
    // Without its picture the key says what it does.
    key->setText(QFileInfo::exists(picture) ? QString()
                 : lngKundenID <= 0         ? QStringLiteral("Kunde")
                                            : QStringLiteral("Kunde\nlösen"));
}

// Follows the same test as showCustomerButton, so the key does what its picture says.
void frmMain::cmdNewKunde_Click() {
    if (lngKundenID <= 0) {
        QWidget* box = createPosWindow(poswindows::CustomerBox);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->setProperty("intKundenMode", 1);
        // The box gives the screen back when it closes; a placeholder cannot.
        if (hasPosWindow(poswindows::CustomerBox)) setEnabled(false);
        showOverPosScreen(box);
        return;
    }
    // An answer other than 1, the first choice "ja", leaves the customer on the order.
    if (MsgCstm(getLangText(QStringLiteral("0487")), getLangText(QStringLiteral("0488")), 4, 1, false,
                {QStringLiteral("ja"), QStringLiteral("nein")}) != 1)
        return;
    QString error;
    // The database comes first. If it fails, the shared values stay as they were and still match
    // the stored order.
    if (!removeKundeFromOrder(objConn(), lngBonNr, &error)) {
        reportDatabaseFailure(QString(), error, this);
        return;
    }
    lngKundenID = 0;
    dblKRabatt = 0;
    showCustomerButton();
    pumpMessages();
    // The discount has gone with the customer, so the lines and the total are read again.
    m_frameM2->populateWare();
}

void frmMain::btnPic2_Click() {
    // Mode 1 is the product screen of btnPic2, mode 2 that of btnPic3.
    showProductScreen(1, QStringLiteral("btnPic2"));
}
void frmMain::btnPic3_Click() {
    showProductScreen(2, QStringLiteral("btnPic3"));
}

void frmMain::btnPic5_Click() {
    showFunctionScreen();
    // The function screen opens on the bill list.
    showFunction(QStringLiteral("cmdRechnungSuche"), 0);
}

// Shows the function area without choosing a function. btnPic5_Click and showFunction pick one
// afterwards.
void frmMain::showFunctionScreen() {
    m_frameM1->hide();
    m_frameTischEbene->hide();
    m_frameBtnEbene->hide();
    m_frameM2->hide();
    m_frameM4->show();
    m_frameM4->raise();
    // The turnover keys: for staff member 1 always, for the others where the
    // settings offer them.
    const bool master = strKellnerID == pseudoOperatorId(intKassenID);
    // Only a setting of exactly 1 offers the key to the other operators; a missing setting counts
    // as 0.
    const auto offered = [master](const char* key) {
        return master || readSettingInt(QStringLiteral("GLOBAL"), QString::fromLatin1(key), 0) == 1;
    };
    m_frameM4->button(QStringLiteral("cmdMUmsatz"))->setVisible(offered("MonatsUmsatzKellner"));
    m_frameM4->button(QStringLiteral("cmdXAb"))->setVisible(offered("XUmsatzKellner"));
    resetNavButtonColors();
    highlightNav(QStringLiteral("btnPic5"));
    // The password panel may be waiting for an answer and must stay above the area just raised.
    if (m_pbAdminErr->isVisible()) m_pbAdminErr->raise();
}

void frmMain::btnPic6_Click() {
    runOrderKey(posactions::Rechnung);
}

void frmMain::runOrderKey(const QString& key) {
    // Each key finds a lost connection opened again (the server is back) or
    // says that there is none, before it works on the order.
    if (!ensureDatabaseConnection(this)) return;
    // A registered action takes precedence. The dialogs below are the fallback, and Saldo and
    // Zwischenrechnung, which have none, end in the message.
    if (runPosAction(key, *this)) return;
    if (key == posactions::Rechnung)
        openPaymentDialog(1);
    else if (key == posactions::BestellSplitt)
        openPaymentDialog(2);
    else if (key == posactions::TischUmbuchen)
        openMoveDialog();
    else
        MsgCstm(QStringLiteral("Diese Funktion steht an dieser Kasse nicht zur Verfügung."),
                QStringLiteral("Hinweis"), 2, 1, false, {QStringLiteral("Ok")});
}

// Mode 1 pays the whole bill, mode 2 splits it. Only mode 1 tests the order number and closes
// dialogs that are already open; mode 2 brings an open one back to the front.
void frmMain::openPaymentDialog(int splittMode) {
    if (splittMode == 1) {
        if (lngBonNr == 0) return;
        m_frameM1->stopRefresh();
        closeOrderDialogs();
        pumpMessages();
    }
    // An empty order list has nothing to pay. In mode 1 the open dialogs have been closed by this
    // point.
    if (m_frameM2->LvWare()->topLevelItemCount() == 0) return;
    if (splittMode == 2) m_frameM4->resetFunctionButtonColors();
    // Set before the dialog is created or shown, so that it finds the mode from the start.
    intSplittMode = splittMode;
    pumpMessages();
    QWidget* dialog = findTopLevelWindow(poswindows::PaymentDialog);
    if (!dialog) dialog = createPosWindow(poswindows::PaymentDialog);
    // The screen's own: above it, and gone with it.
    ownWindow(dialog, this);
    // The whole bill keeps the screen disabled until the dialog ends, by
    // whatever way.
    if (splittMode == 1) holdPosScreen(dialog);
    dialog->show();
    dialog->raise();
    // Clears the total in the navigation bar when the bill is being split.
    if (splittMode == 2) m_txtTotal->clear();
}

// Moves lines or a whole order to another place; like the payment dialog it stays closed when the
// list is empty.
void frmMain::openMoveDialog() {
    if (m_frameM2->LvWare()->topLevelItemCount() == 0) return;
    m_frameM4->resetFunctionButtonColors();
    pumpMessages();
    QWidget* dialog = findTopLevelWindow(poswindows::MoveDialog);
    if (!dialog) dialog = createPosWindow(poswindows::MoveDialog);
    ownWindow(dialog, this);
    // The order number travels through a named field of the dialog. A window without that field is
    // still shown.
    if (auto* bon = dialog->findChild<QLineEdit*>(QStringLiteral("txtHiddenBonID")))
        bon->setText(QString::number(lngBonNr));
    dialog->show();
    dialog->raise();
}

void frmMain::closeOrderDialogs() {
    for (const QString& name : {poswindows::PaymentDialog, poswindows::MoveDialog}) {
        // One window of each name is looked up and closed; one that is not open is skipped.
        if (QWidget* w = findTopLevelWindow(name)) w->close();
    }
}

// Entry for the keys of the function area. Either the function runs at once or the password gate
// opens and runAdminAction runs it later through the same showFunction.
void frmMain::runFunctionButton(const QString& buttonName) {
    const FunctionRule rule = functionRule(buttonName);
    // The closing first removes stale table entries.
    if (buttonName == QLatin1String("cmdZAb")) cleanupTische();
    if (rule.right != 0) {
        // A right that could not be read is no refusal: it is said as such.
        const std::optional<int> allowed = readUserRight(operatorNumber(), rule.right);
        // Three outcomes: no value means the right could not be read, 1 means allowed, and
        // anything else opens the password gate.
        if (!allowed) {
            sayDatabaseFailure(kRightsUnreadable, sql::connectionLostText(), this);
            return;
        }
        if (*allowed != 1) {
            openAdminGate(rule.gateCode);
            return;
        }
    }
    // The gate code is passed on even when no password was needed. For cmdZAb it is 2, which makes
    // showFunction add the cash summary on both routes.
    showFunction(buttonName, rule.gateCode);
}

// Brings up the function area if needed, marks the key, shows its panel and leaves the work to the
// function service. It checks no right, so callers must have done that.
void frmMain::showFunction(const QString& buttonName, int actionCode) {
    const FunctionRule rule = functionRule(buttonName);
    const QString panel = QString::fromLatin1(rule.panel);
    if (!m_frameM4->isVisible()) showFunctionScreen();
    if (!panel.isEmpty()) {
        m_frameM4->highlight(buttonName);
        m_frameM4->showPanel(panel);
    }
    if (posServices().runFunction) posServices().runFunction(*this, buttonName, panel, actionCode);
    // Code 2 is the closing, and the summary appears after the service has been called.
    if (actionCode == 2) showCashSummary();
}

// Reports the span from the start of the open period to now. Both steps depend on optional
// services; without the second one nothing is shown.
void frmMain::showCashSummary() {
    const QDateTime from =
        posServices().getOpenPeriodStart ? posServices().getOpenPeriodStart() : QDateTime();
    if (posServices().showKassenbestand)
        posServices().showKassenbestand(*this, formatDateTimeText(from),
                                        formatDateTimeText(QDateTime::currentDateTime()));
}

OrderPanel* frmMain::orderPanel() const {
    return m_frameM2;
}

// Connects the order entry to this screen, so that the panel needs no knowledge of the screen
// class. The functions capture this; the panel is the screen's child and goes with it.
void frmMain::wireOrderEntry() {
    OrderEntryPanel::Host& host = m_frameM2->host;
    // Built anew on each call from the shared values. A change of order, customer or mode is seen
    // at the next call without any notice, provided it was made before.
    host.context = [this] {
        OrderContext c;
        c.db = objConn();
        c.kassenID = intKassenID;
        c.kassenStatus = intKassenStatus;
        c.hauptkasseOnline = blnHauptkasseOnline;
        c.kellnerID = strKellnerID;
        c.ebeneID = strEbeneID;
        c.tischFunktion = intTischFunktion;
        c.bonNr = lngBonNr;
        c.tischNr = intTischNr;
        c.orderMode = intOrderMode;
        c.prodMode = intProdMode;
        c.tischCaption = m_lblTisch->text();
        c.tischFree = intTischFree != 0;
        c.kundenID = lngKundenID;
        c.kundenRabatt = dblKRabatt;
        c.sendTerminalMessage = posServices().sendTerminalMessage;
        return c;
    };
    // The panel names the action as text, and the gate works with numbers.
    host.openAdminGate = [this](const QString& action) { openAdminGate(action.toInt()); };
    // The cancellation removed the order's table row itself.
    host.freeTisch = [this] { announceTischFreed(tischContext(), lngBonNr, intTischNr); };
    host.setTotal = [this](const QString& text) { m_txtTotal->setText(text); };
    // Copies the panel's selection into the shared values. strHiddenTempProd, for example, is the
    // line that setSeatShortcut changes.
    host.selectionChanged = [this](const OrderEntryState& st) {
        strHiddenTempProd = st.strHiddenTempProd;
        intZutatMode = st.intZutatMode;
        intArtHHRabatt = st.intArtHHRabatt;
        intWareIndex = st.intWareIndex;
    };
    host.showParkingCounts = [this](int counter, int takeaway) {
        m_btnParkingTheke->setText(QStringLiteral("Theke\n%1").arg(counter));
        m_btnParkingAHaus->setText(QStringLiteral("außer Haus\n%1").arg(takeaway));
    };
    host.focusLockBox = [this] { focusLockBox(); };
    // frmBeilage uses this to lock the screen while a side dish is being chosen and to release it
    // when it closes.
    host.setScreenEnabled = [this](bool enabled) { setEnabled(enabled); };
}

// Goes through the table plan so that the order being left is tidied up before the parked orders
// are listed.
void frmMain::showParkingBadges(int settMode) {
    m_frameM1->stopRefresh();
    closeOrderDialogs();
    pumpMessages();
    showTischplan();
    // Needed a second time: showTischplan starts the refresh again, and it would replace the list
    // of parked orders with the tables.
    m_frameM1->stopRefresh();
    m_frameM1->showParkingOrders(settMode);
}

// --- Log-off, exit, office -----------------------------------------------------------

void frmMain::btnLogoff_Click() {
    // The operator's windows go with the operator (by the key and by the
    // waiter lock alike).
    closeOperatorWindows();
    // Below the reload limit the operator changes and the login appears. At the limit the restart
    // screen takes over.
    if (intReloadCount < kReloadLimit) {
        m_frameM1->stopRefresh();
        strKundenText.clear();
        lngKundenID = 0;
        dblKRabatt = 0;
        // The open order goes with the operator: the next one starts from the
        // table plan and cannot reach it through "Speisen" or "Theke".
        lngBonNr = 0;
        intTischNr = 0;
        m_txtTotal->clear();
        strPass.clear();
        m_lock.clearOwnPassword();
        // The password and any characters typed so far are both dropped, so the next login starts
        // with an empty lock until commonLoad sets it up again.
        m_lock.clearBox();
        // The login shows before the screen goes, so that the program never
        // stands without a window.
        if (intTischFunktion == 1) {
            // With floor levels the screen is unloaded and the next login builds a new one. The
            // numbered plan is only hidden, with intMainHidden at 1 so that showEvent loads it
            // again.
            intMainHidden = 0;
            Login::showAfterLogoff();
            unloadScreen();
        } else {
            intMainHidden = 1;
            hide();
            Login::showAfterLogoff();
        }
    } else {
        auto* reload = new frmReloadForm;
        reload->show();
        blnReloadForm = true;
        pumpMessages();
        // Waiting messages may already have unloaded this screen, as in showTischplan.
        if (g_instance == this) unloadScreen();
    }
}

void frmMain::btnPicExit_Click() {
    m_frameM1->stopRefresh();
    // Stale table entries go before the question about leaving, so that they do not appear as open
    // orders.
    cleanupTische();
    closeOrderDialogs();
    // Set back to 0 in case an earlier run left another value behind.
    intBackupOnly = 0;
    pumpMessages();
    leavePosScreen(this);
}

// An order terminal keeps the screen and disables it; every other till shows the office and
// unloads the screen.
void frmMain::btnOffice_Click() {
    m_frameM1->stopRefresh();
    cleanupTische();
    closeOrderDialogs();
    pumpMessages();
    if (intKassenStatus == 2) {
        // An order terminal has no administration area: the office button
        // opens the communication settings over the disabled screen, which
        // takes the touch again once they close.
        QWidget* settings = createPosWindow(poswindows::CommunicationSettings);
        settings->setGeometry(twipsToPixels(QRectF(0, 0, 12000, 9000)));
        setPlaceholderWayBack(settings, [] { frmMain::showPosScreen(); });
        // Tied to this screen as receiver, so the connection vanishes if the screen is deleted
        // before the settings window.
        connect(settings, &QObject::destroyed, this, [this] { setEnabled(true); });
        ownWindow(settings, this);
        settings->show();
        settings->raise();
        setEnabled(false);
        return;
    }
    QWidget* office = createPosWindow(poswindows::AdminOffice);
    // Its "Kasse" command loads the POS screen anew.
    setPlaceholderWayBack(office, [] { frmMain::showPosScreen(); });
    office->show();
    office->raise();
    pumpMessages();
    // Comes after the office is shown, so a window stays open throughout. The close spares the
    // office window because closeOperatorWindows knows its name.
    unloadScreen();
}

// Stops the timers and closes. The close is the program's own, so closeEvent accepts it and the
// window is deleted later; callers return right afterwards.
void frmMain::unloadScreen() {
    m_timer1.stop();
    m_timer2.stop();
    m_timer3.stop();
    close();
}

void frmMain::closeOperatorWindows() {
    // Not the administration area and the restart screen, which stand in for
    // the screen, nor the login, which the log-off shows again.  Each close
    // gives back what the window held.
    QList<QPointer<QWidget>> open;
    // The visible windows are collected first, because closing one changes the application's list.
    // The screen itself is left out.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != this && w->isVisible()) open << w;
    for (const QPointer<QWidget>& w : std::as_const(open)) {
        // Closing one window may delete or hide another from the list. QPointer then reads as
        // null, and a hidden one needs no close.
        if (!w || !w->isVisible()) continue;
        const QString name = w->objectName();
        if (name == poswindows::AdminOffice || name == QLatin1String("frmReloadForm") ||
            name == QLatin1String("Login") || name == QLatin1String("frmMsgBox") ||
            name == QLatin1String("frmMsgBox2"))
            continue;
        // A close from the program is not spontaneous, so frmBeilage, which ignores Alt+F4, does
        // go away here.
        w->close();
    }
}

void frmMain::closeEvent(QCloseEvent* event) {
    if (event->spontaneous()) {
        // The window system's close (close box, Alt+F4) takes the road of
        // "beenden": the question, the open orders, the backup.  While a
        // dialog holds the screen, that dialog answers first.
        event->ignore();
        // Runs after this event has been dealt with, since leaving the screen opens questions and
        // may close the window itself. While the screen is disabled nothing is started.
        if (isEnabled()) QTimer::singleShot(0, this, &frmMain::btnPicExit_Click);
        return;
    }
    // Unload: the other windows close with the screen.
    closeOperatorWindows();
    m_frameM1->stopRefresh();
    m_timer2.stop();
    m_timer3.stop();
    // Cleared now and not at the deletion, so that showPosScreen builds a new screen even if the
    // old one still exists.
    if (g_instance == this) g_instance = nullptr;
    event->accept();
}

void frmMain::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Activate: the re-entry load of a screen hidden at a log-off.
    if (m_loaded && !m_loading && intMainHidden == 1) reentryLoad();
    // A show may have moved the focus, and the hidden box needs it for the waiter lock.
    focusLockBox();
}

// --- Command words ------------------------------------------------------------------

void frmMain::postCommand(const QString& word) {
    // A word equal to the box's text would not change it: empty it first so
    // that every write is acted on.
    if (txtHiddenRestart->text() == word) txtHiddenRestart->clear();
    // The change signal is handled directly, so the command has run by the time this returns, as
    // in frmBeilage, which posts "start" to refresh the list.
    txtHiddenRestart->setText(word);
}

void frmMain::handleRestartCommand() {
    const QString word = txtHiddenRestart->text();
    // Emptying the box also raises the signal; an empty word ends here and does not start a
    // command.
    if (word.isEmpty()) return;
    // The command may pump messages and so delete the screen with its box. The guarded pointer
    // turns null in that case.
    QPointer<QLineEdit> box = txtHiddenRestart;
    // Which word leads to which steps is decided by the free function. This only supplies the
    // steps, so each handler has to be filled before the call.
    PosCommandHandlers h;
    h.refillOrderList = [this] { m_frameM2->populateWare(); };
    h.disableArtikelEdit = [this] { m_frameM2->button(QStringLiteral("cmdArtikelEdit"))->setEnabled(false); };
    h.pumpMessages = [] { pumpMessages(); };
    h.programStart = [this] { return intProgramStart; };
    h.startThekeOrder = [this] { startThekeOrder(); };
    h.startAusserHausOrder = [this] { startAusserHausOrder(); };
    h.showTischplan = [this] { showTischplan(); };
    h.logoff = [this] { btnLogoff_Click(); };
    h.wait = pauseKeepingScreenAlive;
    h.showCashSummary = [this] { showCashSummary(); };
    h.repaint = [this] { update(); };
    ::handleRestartCommand(word, h);
    // Also after "logoff": the screen lives on (hidden) or is deleted later,
    // so the box can be emptied and the same word acts again next time.
    if (box) box->clear();
}

// --- Administrator-password gate ---------------------------------------------------------

QString frmMain::strAdminAction() const {
    // The waiting gate code as text, or an empty text when no password is being asked for.
    return m_gate.isOpen() ? QString::number(m_gate.pendingAction()) : QString();
}

// Remembers the action and asks for the password. Nothing runs yet; doAdminAction takes the code
// from the gate when "anmelden" or Enter is pressed.
void frmMain::openAdminGate(int actionCode) {
    m_gate.open(actionCode);
    m_pbAdminErr->raise();
    m_pbAdminErr->show();
    m_txtAdminPass->setFocus();
}

// Brings the panel back to its first state after an accepted password or a cancel. The pending
// action is dropped, so a later Enter cannot run it.
void frmMain::resetAdminPanel() {
    wipePasswordField(m_txtAdminPass);
    m_gate.reset();
    m_txtAdminPass->setStyleSheet(QStringLiteral("background-color: white;"));
    const QString text = getLangText(QStringLiteral("0481"));
    // The built-in label serves where the language file has no text.
    m_label6->setText(text.isEmpty() ? QStringLiteral("Administrator-Passwort") : text);
    m_label6->setStyleSheet(QStringLiteral("color: %1;").arg(colourCss(varBtnForeColor)));
    m_pbAdminErr->hide();
    focusLockBox();
}

void frmMain::refuseAdminPassword() {
    // The typed password goes; the red field tells the refusal.
    {
        // The wipe would otherwise raise textChanged, whose handler paints the field white.
        const QSignalBlocker block(m_txtAdminPass);
        wipePasswordField(m_txtAdminPass);
    }
    // The panel stays open and the gate is not reset here, so the operator can type again.
    m_txtAdminPass->setStyleSheet(QStringLiteral("background-color: %1;").arg(colourCss(0x8080FF)));
    m_label6->setText(getLangText(QStringLiteral("0482")));
    m_label6->setStyleSheet(QStringLiteral("color: red;"));
}

void frmMain::cmdAdminExit_Click() {
    resetAdminPanel();
    // Cancelling gives this key back if it is present.
    if (QWidget* reactivate = findChild<QWidget*>(QStringLiteral("cmdBonreaktivieren")))
        reactivate->setEnabled(true);
}

// Reached by "anmelden" and by Enter while the panel is visible. The gate checks the typed
// password and tells which action was waiting and who authorised it.
void frmMain::doAdminAction() {
    m_frameM4->hidePanels();
    const int pending = m_gate.pendingAction();
    // The storno codes take the selected line before the password is checked.
    if (pending == 9 || pending == 10) {
        // Without a selected line the earlier storno values stay unchanged. The values go both
        // into the shared state and into the panel's own, so both must be written together.
        if (QTreeWidgetItem* item = m_frameM2->LvWare()->currentItem()) {
            strStornoArtikel = item->text(4);
            strStornoMenge = item->text(5);
            strStornoPreis = item->text(8);
            m_frameM2->state.strStornoArtikel = strStornoArtikel;
            m_frameM2->state.strStornoMenge = strStornoMenge;
            m_frameM2->state.strStornoPreis = strStornoPreis;
        }
    }
    QString typed = m_txtAdminPass->text();
    int action = 0;
    int authorisedBy = 0;
    const AdminGate::Result result = m_gate.confirm(typed, staffIdWithPasswordRight, &action, &authorisedBy);
    // The local copy is wiped as soon as it has been checked, before the outcome is handled.
    wipeText(typed);
    switch (result) {
    case AdminGate::Result::NoAction:
        break;
    case AdminGate::Result::Refused:
        refuseAdminPassword();
        break;
    case AdminGate::Result::Unreadable: {
        // Not "wrong password": it could not be checked.  The panel stays.
        const QSignalBlocker block(m_txtAdminPass);
        wipePasswordField(m_txtAdminPass);
        sayDatabaseFailure(QStringLiteral("Das Passwort konnte nicht geprüft werden."),
                           sql::connectionLostText(), this);
        break;
    }
    case AdminGate::Result::Accepted:
        // Written before the action runs, so the journal shows the authorisation ahead of whatever
        // the action records. It names both the staff member who gave the password and the
        // operator at the till.
        writeJournal(adminGateJournalText(action, authorisedBy, strKellnerID));
        runAdminAction(action);
        // Only after the action, because this also hides the panel and returns the focus to the
        // lock box.
        resetAdminPanel();
        break;
    }
}

// Turns an accepted gate code into work: 1, 2, 5 and 6 are function keys, 4, 9 and 10 concern the
// order entry, 11 goes to the service alone, and other codes do nothing.
void frmMain::runAdminAction(int actionCode) {
    switch (actionCode) {
    case 1:
    case 2:
    case 5:
    case 6:
        showFunction(functionOfGateCode(actionCode), actionCode);
        break;
    case 4:
    case 9:
    case 10:
        // Codes 9 and 10 start with intLineSent at 0, in the panel and in its state. Code 4 leaves
        // it as it is.
        if (actionCode != 4) {
            m_frameM2->intLineSent = 0;
            m_frameM2->state.intLineSent = 0;
        }
        // The order entry has the first say. The service is asked only when the panel reports that
        // it did not handle the code.
        if (!m_frameM2->runGuardedAction(actionCode) && posServices().runGuardedAction)
            posServices().runGuardedAction(*this, actionCode);
        break;
    case 11:
        if (posServices().runGuardedAction) posServices().runGuardedAction(*this, actionCode);
        break;
    default:
        break;
    }
}

// --- Keys: waiter lock and Enter -------------------------------------------------------

void frmMain::focusLockBox() {
    // Does nothing while the lock is off or the screen is hidden, so fields in use keep the focus
    // on tills without a waiter lock.
    if (m_lock.isOn() && isVisible()) m_txtHiddenKey->setFocus();
}

void frmMain::pollHiddenKeys() {
    m_lock.tick();
}

void frmMain::Form_KeyPress(int keyAscii) {
    if (keyAscii == 13) {
        // The waiter lock comes first on Enter. If its code is complete the operator is logged
        // off, and an open password panel is not evaluated.
        if (m_lock.isOn() && m_lock.confirm()) {
            btnLogoff_Click();
            return;
        }
        if (m_pbAdminErr->isVisible()) doAdminAction();
        return;
    }
    if (keyAscii >= '0' && keyAscii <= '9') {
        // A digit counts as a seat number only with no password in strPass, no on-screen keyboard
        // or password panel open, and a line selected. The key '3' has code 51, and 51 - 48 gives
        // seat 3.
        if (strPass.isEmpty() && !m_frameM2->picBoxKeyboard()->isVisible() && !m_pbAdminErr->isVisible() &&
            !strHiddenTempProd.trimmed().isEmpty())
            setSeatShortcut(keyAscii - '0');
    }
}

void frmMain::setSeatShortcut(int digit) {
    // eventFilter ignores keys while the screen is disabled, so a second digit arriving during
    // pumpMessages cannot start another update in the middle of this one.
    setEnabled(false);
    QSqlQuery q(objConn());
    q.prepare(QStringLiteral("UPDATE tbl_temp SET tpSitzplatz = ? WHERE ID = ?"));
    q.addBindValue(QString::number(digit));
    // The selected line is kept as text; here it becomes the numeric ID of the row in tbl_temp.
    q.addBindValue(strHiddenTempProd.trimmed().toLongLong());
    q.exec(); // a failure leaves the seat; the list is refilled either way
    pumpMessages();
    m_frameM2->populateWare();
    setEnabled(true);
}

// Sees the key events of the whole application before their widgets do. It only observes: every
// path returns false, so each event still reaches its target.
bool frmMain::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    // Once another program has the focus, the releases of held keys no longer arrive. Without this
    // the lock would take those keys as still pressed.
    if (type == QEvent::ApplicationDeactivate) {
        m_lock.releaseAllKeys();
        return false;
    }
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease) return false;
    auto* w = qobject_cast<QWidget*>(watched);
    // Keys of other windows, of a disabled screen and of one that is closing do not count.
    if (!w || w->window() != this || !isEnabled() || isClosing(this)) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    const int vk = virtualKeyFromQt(key->key(), key->modifiers().testFlag(Qt::KeypadModifier));
    if (type == QEvent::KeyRelease) {
        // A held key produces repeated release events as well; only the real release may end it
        // for the lock.
        if (!key->isAutoRepeat()) m_lock.keyUp(vk, key->nativeScanCode());
        return false;
    }
    // A key event a widget ignores travels on to its parent and passes the
    // filter again: only its first stop counts.
    if (!m_keyDelivery.firstStop(*key, w)) return false;
    // The lock learns of the key before Form_KeyPress asks it to confirm.
    m_lock.keyDown(vk, key->nativeScanCode());
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
        Form_KeyPress(13);
    else if (key->text().size() == 1 && key->text().at(0).isDigit())
        Form_KeyPress(key->text().at(0).unicode());
    // The character still goes to the focused widget, which is how it also reaches the hidden key
    // box.
    return false;
}

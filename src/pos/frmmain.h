#pragma once

#include "pos/admingate.h"
#include "pos/keydelivery.h"
#include "pos/poslayout.h"
#include "pos/tableplan.h"
#include "pos/waiterlock.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <QWidget>

class EbeneFrame;
class FloorPlanPanel;
class FunctionPanel;
class OrderEntryPanel;
class OrderPanel;
class TablePlanPanel;
class TouchButton;

// txtHiddenKey: a box too small to read that holds the focus while the waiter
// lock is on and so receives the typed lock code.
class HiddenKeyBox : public QWidget {
    Q_OBJECT
public:
    HiddenKeyBox(WaiterLock& lock, QWidget* parent);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    WaiterLock& m_lock;
};

// The POS screen: a borderless window as large as the screen on which every
// POS activity runs as a panel (table plan, order entry, function screen,
// administrator password); only dialogs open as further windows.  It sees
// every key before its controls (the waiter lock and Enter in the password
// panel).  There is at most one; the login shows it.
class frmMain : public QWidget {
    Q_OBJECT
public:
    explicit frmMain(QWidget* parent = nullptr);
    ~frmMain() override;

    // The screen while it is loaded, else nullptr.
    static frmMain* instance();
    // Shows the screen: the first load when none is loaded, the re-entry load
    // when it was hidden at a log-off.  nullptr when the restart screen has
    // been triggered (the screen then closes again at once).
    static frmMain* showPosScreen();

    // --- Members other screens read or write ---------------------------------
    int intOrderMode = 1;      // 1 table, 2 counter, 3 takeaway order
    int intSplittMode = 1;     // 1 whole bill, 2 split payment
    int intZutatMode = 0;      // article mode of the selected line
    int intArtHHRabatt = 0;    // its happy-hour flag
    QString strHiddenTempProd; // ID of the selected line, empty for none
    double dblKRabatt = 0;     // discount percent of the linked customer
    double dblBarZAb = 0;      // cash counted before the closing
    // The command box: a dialog writes a command word into it.
    QLineEdit* txtHiddenRestart = nullptr;
    // Writes a command word; every write is acted on, also the same word twice.
    void postCommand(const QString& word);
    void btnLogoff_Click();

    // The open order and the customer linked to it.
    qint64 lngBonNr = 0;
    qint64 intTischNr = 0;
    qint64 lngKundenID = 0;
    QString strKundenText;
    int intProdMode = 1;     // 1 food (kitchen lines), 2 drinks (counter lines)
    int intProgramStart = 1; // GLOBAL/ProgramStart: 1 table plan, 2 counter, 3 takeaway order
    int intWareIndex = -1;   // selected row of the order list
    int lngMaxOrder = 60;    // GLOBAL/MaxOrder: badges of open counter and takeaway orders
    // Name, quantity and unit price of the line a storno waits for.
    QString strStornoArtikel, strStornoMenge, strStornoPreis;

    // --- Screens -----------------------------------------------------------
    void showTischplan();
    void btnPic2_Click(); // food screen
    void btnPic3_Click(); // drinks screen
    void btnPic5_Click(); // function screen
    void btnPic6_Click(); // payment dialog
    // The customer key of the order screen: opens the customer box, or
    // removes the order's customer after asking.
    void cmdNewKunde_Click();
    // Its picture: with or without a linked customer.
    void showCustomerButton();
    // An order key (posactions::Saldo, ...): the registered action, else the
    // screen's own hand-off.
    void runOrderKey(const QString& key);
    // The hand-off to the payment dialog: 1 whole bill, 2 split payment.
    void openPaymentDialog(int splittMode);
    void openMoveDialog(); // "Tisch umbuchen"
    void btnPicExit_Click();
    void btnOffice_Click();
    // The start screen of GLOBAL/ProgramStart (command word "tisch").
    void showStartScreen();
    void startThekeOrder();
    void startAusserHausOrder();
    // Takes the new counter or takeaway order into the screen; false when
    // no number could be drawn (the table plan is shown again).
    bool startNewOrder(qint64 bonNr, const QString& caption);
    // A touched table, and a touched badge of an open counter or takeaway order.
    void selectTisch(int tischNr);
    // A touched table of the current floor level (after any takeover).
    void selectEbeneTisch(qint64 tischNr, const QString& caption);
    void reopenParkingOrder(int settMode, qint64 bonNr);
    // Who is at the till and where, for the table plan and the order writes.
    TischContext tischContext() const;
    // A function of the function screen, with its right checked first.
    void runFunctionButton(const QString& buttonName);

    // --- Administrator-password gate -----------------------------------------
    // A guarded function whose right the operator lacks opens the panel.
    void openAdminGate(int actionCode);
    void doAdminAction();
    void cmdAdminExit_Click();
    QString strAdminAction() const;

    // --- Waiter lock ---------------------------------------------------------
    void pollHiddenKeys(); // Timer2
    void Form_KeyPress(int keyAscii);
    WaiterLock& waiterLock() { return m_lock; }
    void focusLockBox(); // while the lock is on, the focus goes back to txtHiddenKey

    // --- Parts ---------------------------------------------------------------
    const PosScreenLayout& screenLayout() const { return m_layout; }
    OrderPanel* orderPanel() const;
    OrderEntryPanel* orderEntry() const { return m_frameM2; }
    FunctionPanel* functionPanel() const { return m_frameM4; }
    QWidget* frameM1() const;
    TablePlanPanel* tablePlan() const { return m_frameM1; }
    EbeneFrame* frameTischEbene() const { return m_frameTischEbene; }
    FloorPlanPanel* floorPlan() const { return m_floorPlan; }
    QWidget* frameBtnEbene() const { return m_frameBtnEbene; }
    QWidget* pbAdminErr() const { return m_pbAdminErr; }
    QLineEdit* txtAdminPass() const { return m_txtAdminPass; }
    QLabel* lblBediener() const { return m_lblBediener; }
    QLabel* lblTisch() const { return m_lblTisch; }
    QLabel* lblVersion() const { return m_lblVersion; }
    QLineEdit* txtTotal() const { return m_txtTotal; }
    TouchButton* navButton(const QString& name) const; // btnPic1 .. btnLogoff, btnConnect
    QTimer& Timer1() { return m_timer1; }              // table-plan refresh (networked terminals)
    QTimer& Timer2() { return m_timer2; }
    QTimer& Timer3() { return m_timer3; }
    bool isFirstLoadDone() const { return m_loaded; }
    // Places every panel for a screen of that size in pixels (the primary
    // screen's when empty).
    void setScreenLayout(QSize screenPx = QSize());

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildScreen();
    void buildAdminPanel();
    void firstLoad();
    void reentryLoad();
    void commonLoad(); // steps 1-7 of both loads
    void finishLoad(); // step 26-27
    void applyColours();
    void resetNavButtonColors();
    void highlightNav(const QString& name, qint64 colour = 0x875438);
    void showProductScreen(int prodMode, const QString& navName);
    void closeOrderDialogs();
    // Closes every other window of the screen, as its cancel key would (a
    // log-off, the unload): the next operator finds none of them.
    void closeOperatorWindows();
    void resetAdminPanel();
    void refuseAdminPassword();
    void runAdminAction(int actionCode);
    void showFunction(const QString& buttonName, int actionCode);
    void showFunctionScreen(); // frameM4 in front, no panel chosen
    void showCashSummary();
    void wireOrderEntry();
    void showParkingBadges(int settMode);
    void handleRestartCommand();
    void setSeatShortcut(int digit);
    void unloadScreen();
    void loadEbenen(); // floor mode: level buttons and the first level
    // The customer and lines of an opened table's order, or the idle display.
    void loadTischOrder(const TischOrderInfo& info);

    PosScreenLayout m_layout;
    bool m_loaded = false;
    bool m_loading = false;
    QWidget* m_pbMain = nullptr;
    QWidget* m_pbHinterGrund = nullptr;
    QLabel* m_imgLogo = nullptr;
    QLabel* m_lblBediener = nullptr;
    QLabel* m_lblTisch = nullptr;
    QLabel* m_lblVersion = nullptr;
    QLineEdit* m_txtTotal = nullptr;
    HiddenKeyBox* m_txtHiddenKey = nullptr;
    TablePlanPanel* m_frameM1 = nullptr;
    EbeneFrame* m_frameTischEbene = nullptr;
    FloorPlanPanel* m_floorPlan = nullptr;
    QWidget* m_frameBtnEbene = nullptr;
    OrderEntryPanel* m_frameM2 = nullptr;
    TouchButton* m_btnParkingTheke = nullptr;
    TouchButton* m_btnParkingAHaus = nullptr;
    FunctionPanel* m_frameM4 = nullptr;
    QWidget* m_pbAdminErr = nullptr;
    QLabel* m_lblErrMess = nullptr;
    QLabel* m_label6 = nullptr;
    QLineEdit* m_txtAdminPass = nullptr;
    AdminGate m_gate;
    WaiterLock m_lock;
    QTimer m_timer1;
    QTimer m_timer2;
    QTimer m_timer3;
    KeyDeliveryMemo m_keyDelivery;
};

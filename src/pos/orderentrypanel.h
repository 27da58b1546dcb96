#pragma once

// Order entry on the POS screen (frameM2): the category and article keys,
// the PLU entry and the numeric keys, the free article, free text and free
// price, the order list with its line keys.  The keys and fields are those of
// OrderPanel; this class wires them to the booking, list and line-editing
// rules.  The POS screen hands over what it owns through `host`.

#include "pos/lineedit.h"
#include "pos/orderentry.h"
#include "pos/orderlist.h"
#include "pos/orderpanel.h"

#include <QIcon>
#include <QPointer>
#include <functional>

#include "pos/frmpreiseingabe.h"
class OrderEntryPanel;
class QLineEdit;
class QTreeWidgetItem;

// Services of other subsystems that order entry calls; the subsystems set
// them at start-up.  An empty member: the service is not there yet, the
// entry goes on without it (no message is sent, no dialog opens).
struct OrderEntryServices {
    // Terminal link: one message (type first) to the main till.
    std::function<void(const QStringList&)> sendTerminalMessage;
    // Storno journal (TBL_MONITORING); empty: the entry writes the row itself.
    std::function<bool(const MonitoringEntry&)> writeMonitoring;
    // The cancellation of a sent line with a reason (storno-reason panel,
    // intStornoMode 3): shown for the line that `state` names.
    std::function<void(QWidget* screen, const OrderEntryState& state)> openStornoReason;
    // Side-dish dialog for the line just booked of an article that asks for
    // one; empty: the list is refreshed.
    std::function<void(OrderEntryPanel* entry, const QString& articleId, const QString& lineId)> offerBeilage;
    // Ingredients dialog for the selected line (intZutatMode, intArtHHRabatt set).
    std::function<void(QWidget* screen, const QString& lineId, const OrderEntryState& state)>
        openArtikelDetails;
};
OrderEntryServices& orderEntryServices();

class OrderEntryPanel : public OrderPanel {
    Q_OBJECT
public:
    explicit OrderEntryPanel(QWidget* parent = nullptr);
    ~OrderEntryPanel() override;

    // What the POS screen owns and order entry uses.
    struct Host {
        // The order on screen and who books (lngBonNr, intTischNr, modes,
        // operator, lblTisch caption, linked customer).
        std::function<OrderContext()> context;
        // The administrator-password panel for a pending action ("4", "9", "10").
        std::function<void(const QString& action)> openAdminGate;
        // The order's row goes (its last line was cancelled).
        std::function<void()> freeTisch;
        // txtTotal of the screen.
        std::function<void(const QString& text)> setTotal;
        // The selection changed: strHiddenTempProd, intZutatMode, ... of the screen.
        std::function<void(const OrderEntryState& state)> selectionChanged;
        // The counts of the operator's open counter and takeaway orders (badges).
        std::function<void(int counter, int takeaway)> showParkingCounts;
        // Right 1..12 of the operator; empty: getUserRight of the operator.
        std::function<int(int right)> userRight;
        // While the waiter lock is on, the focus goes back to txtHiddenKey.
        std::function<void()> focusLockBox;
        // The POS screen is disabled while the free-price dialog is open.
        std::function<void(bool enabled)> setScreenEnabled;
    } host;

    OrderEntryState state;
    // The order on screen and who books, as the bookings see it.
    OrderContext context() const;
    int intCatID = 0;
    QString strPreisArtikel;
    QList<double> varTaxRates;

    // The order-entry state of a load and of another order opened: digits,
    // quantity and seat go; the course stays (resetCourse when a table is opened).
    void resetEntryState() override;
    void resetCourse();

    // --- Keys -----------------------------------------------------------------
    void fillCategoryKeys(int prodMode) override;
    void fillArticleKeys(int categoryId) override;
    void populateWare() override;
    void updateParkingButtons() override;
    void pressCategoryKey(int index);
    void pressArticleKey(int index);

    // --- Bookings ----------------------------------------------------------------
    void bookArtikel(const QString& articleId, int priceSource);
    void pressNumKey(int index); // cmd10key(i): "7", "8", "9", "4", "5", "6", "1", "2", "3", "0"
    void cmdMenge_Click();
    void cmdPLU_Click();
    void cmdPLUDone_Click();
    void cmdPLUExit_Click();
    QLineEdit* txtPLUNr() const;
    QLineEdit* txtPLUArt() const;
    QLineEdit* txtPLUMenge() const;
    // The hidden box that carries a confirmed free price to the booking.
    QLineEdit* txtFreiePreisangabe() const { return m_txtFreiePreisangabe; }
    frmPreisEingabe* preisDialog() const { return m_preisDialog; }

    // --- Free article and free text ---------------------------------------------
    void loadTaxRates();
    void cmdFreiProd_Click();
    void cmdMwst_Click();
    void cmdOASave_Click();
    void closeFreeEntry(); // cmdCancel, cmdSonstigeExit
    void cmdExtraText_Click();
    void cmdSaveFreeText_Click();

    // --- The list and its keys ------------------------------------------------------
    const OrderList& orderList() const { return m_list; }
    void selectOrderLine(int index); // from 1
    void LvWare_ItemClick(int index);
    void cmdWareOben_Click();
    void cmdWareUnten_Click();
    void cmdSitz_Click();
    void cmdGang_Click();
    void cmdArtDelete_Click();
    void cmdHH_Click();
    void cmdArtikelEdit_Click();
    int countOrderLines() const;
    // The immediate cancellation of the selected unsent line (also the
    // administrator-password action "9").
    void cancelSelectedLineNow();
    // Runs a cancellation of the selected line (the immediate one, or the one
    // with a reason of a sent line) and refreshes the list and keys after it.
    using LineCancellation =
        std::function<DeleteStep(const OrderContext&, OrderEntryState&, int orderLineCount, const CancelServices&)>;
    void runLineCancellation(const LineCancellation& cancel);
    // An immediate cancellation found the line sent meanwhile: says so,
    // shows the list afresh and hands the line to the cancellation with a
    // reason (the right for a sent line first).
    void takeSentLineRoad();
    // setHHPrice (also the administrator-password action "4").
    void setHHPrice();
    // The pending action of the administrator-password gate once a valid
    // password was typed: 4 happy-hour price, 9 immediate cancellation,
    // 10 cancellation of a sent line with a reason.  False for other codes.
    bool runGuardedAction(int actionCode);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int userRight(int right) const;
    void applyKeys(const LineKeyState& keys);
    void publishSelection();
    void showNoLinkWarning();
    bool ensureConnection();
    void afterBooking(const OrderBookingResult& r);
    void openPreisDialog();
    void markBox(QLineEdit* box, bool bad);
    void focusLock();

    OrderList m_list;
    QIcon m_printerIcon;
    QLineEdit* m_txtFreiePreisangabe;
    QPointer<frmPreisEingabe> m_preisDialog;
};

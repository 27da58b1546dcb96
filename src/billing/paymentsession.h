#pragma once

#include "billing/billbooking.h"
#include "billing/maintillhandoff.h"
#include "billing/paymentgrid.h"
#include "pos/tableplan.h"
#include "printing/bonformula.h"
#include "printing/deviceexchange.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// The rules of the payment dialog (frmOrderSplitt2): the grid of the open
// order, the keypad for cash, tip and seats, the change, the payment method,
// the house mode, the customer link, the delivery address, the guest count,
// settling the marked units as one bill and the separate tickets (talons) of
// marked units.  The dialog shows this state and forwards its presses here;
// tests drive it directly.

// --- Payment methods -------------------------------------------------------------

struct PaymentMethod {
    int zmid = 0;
    QString name;         // ZMNAME: the button caption and the bill's Cashmode
    bool message = false; // ZMMESSAGE: a step at the payment terminal
    bool bar = false;     // ZMBAR
    bool drawer = false;  // ZMDRAWER: the bill is booked as not paid
};
// The active methods (ZMAKTIV = 1) in ZMID order.
QList<PaymentMethod> loadPaymentMethods(const QSqlDatabase& db, QString* error = nullptr);

// --- Amounts ----------------------------------------------------------------------

// The change for the cash given, the tip (taken out of the cash) and the
// total, each as the field holds it: cash − tip − total, or nullopt when that
// is negative or a field holds no number (an empty tip counts 0).
std::optional<double> computeRueckgeld(const QString& cash, const QString& tip, const QString& total);

// A keypad key typed into an amount field ("5", "0", ","): digits are
// appended, a comma only once ("0," on an empty field).  false when the key
// was refused (a second comma).
bool typeAmountKey(QString& field, const QString& key);

// The guest keypad: a digit replaces a blank field, otherwise it is appended.
void typeGuestKey(QString& field, const QString& key);
// The guest count typed: a whole number 0..32767 (the bill stores 16 bits);
// nullopt for anything else.
std::optional<int> guestCountOf(const QString& field);

// --- The session of one dialog --------------------------------------------------------

// The order on the POS screen and the terminal it is settled on.
struct PaymentOrder {
    QSqlDatabase db;                       // the main connection (objConn) or a test's own
    int kassenID = 1;                      // intKassenID
    int kassenStatus = 0;                  // 0 single till, 1 main till, 2 order terminal
    bool hauptkasseOnline = true;          // blnHauptkasseOnline
    QString kellnerID;                     // strKellnerID
    int operatorKassenID = 0;              // the operator's terminal when not this one (main till booking)
    QString ebeneID = QStringLiteral("0"); // strEbeneID
    qint64 bonNr = 0;                      // lngBonNr
    qint64 tischNr = 0;                    // intTischNr
    int orderMode = 1;                     // intOrderMode: 1 table, 2 counter, 3 takeaway
    QString tischCaption;                  // caption of lblTisch
    qint64 kundenID = 0;                   // lngKundenID
    double kundenRabatt = 0;               // dblKRabatt: discount percent of the linked customer
    // Sends one terminal message (type first); empty: not linked.
    std::function<void(const QStringList&)> sendTerminalMessage;

    TischContext tischContext() const;
};

struct PaymentContext {
    PaymentOrder order;
    QString kundenText;      // strKundenText: the bill's customer text
    double kundenRabatt = 0; // dblKundenRabatt: the bill's discount percent
    int splittMode = 1;      // intSplittMode: 1 whole bill, 2 split
    QString posTotal;        // txtTotal of the POS screen

    // The POS screen: its command field (txtHiddenRestart), written by the
    // dialog once it has gone (the word may close it), and whether the
    // screen takes input.  Empty members are left out.
    std::function<void(const QString& word)> restartCommand;
    std::function<void(bool enabled)> setPosEnabled;
    // The order's customer changed (linked here, or dropped after a bill):
    // the POS screen takes lngKundenID, strKundenText, dblKundenRabatt and
    // dblKRabatt from the context.
    std::function<void(const PaymentContext& ctx)> customerChanged;
};

enum class SettleStatus {
    NothingMarked,   // no row, or no row marked: nothing happens
    LinkMissing,     // order terminal without link: the warning box
    GuestCountAsked, // the guest panel is shown; its "speichern" settles
    CashTooLow,      // "Korrigieren Sie Ihren BAR-Betrag!" (or the tip: "... Trinkgeld!")
    Cancelled,       // the payment terminal step was cancelled
    BookingFailed,   // the database refused the bill: nothing was booked
    LinesChanged,    // a line was paid, moved or cancelled elsewhere meanwhile: nothing was
                     // booked, the reason was shown and the grid reloaded
    HandoffMissing,  // order terminal without the hand-off to the main till
    SentToMainTill,  // order terminal: message "6" sent, waiting for the reply
    Booked,          // the bill is booked (and printed or the drawer opened)
};

struct SettleOutcome {
    SettleStatus status = SettleStatus::NothingMarked;
    BookingResult booking;
    QString printMessage;       // a booked bill whose receipt or copy did not print
    bool receiptFailed = false; // the receipt itself did not print (it is printed again from the bill list)
    bool paidInFull = false;  // nothing of the order is left: the table is free
    bool closeDialog = false; // the dialog goes (the POS screen takes over)
    QString command;          // command word for the POS screen once the dialog is gone
    QStringList message;      // the terminal message sent (order terminal)
};

// LinesChanged: a unit was paid, moved or given its talon elsewhere meanwhile;
// Failed: the database refused the flags.  Both print nothing, flag nothing
// and show `error`; LinesChanged reloads the grid.
enum class TalonStatus {
    Nothing,
    LinkMissing,
    HandoffMissing,
    Printed,
    SentToMainTill,
    LinesChanged,
    Failed,
    PrintFailed // the printer failed: the units stay to be printed
};
struct TalonOutcome {
    TalonStatus status = TalonStatus::Nothing;
    int units = 0; // rows flagged as having their talon
    QString error; // why nothing was printed (LinesChanged, Failed, PrintFailed)
};

// The talons of one kind (1 kitchen, 2 counter) with ticket number "0" on
// the kind's route, and the copy where DRUCKER/CopyKuechenPrint or
// CopyThekePrint names one.  The first failure ends the run: its result (the
// copy is not tried after a failed original).
[[nodiscard]] PrintResult printSeparateTalons(const QList<BonLineRow>& list, const QString& waiterId,
                                              int kind, const QString& tableCaption);
// The words for a talon run that failed: what the printer said and that the
// units stay to be printed.
QString talonFailureText(const PrintResult& result);

// What the customer dialog hands over when it links a customer to the order
// from the payment dialog.
struct CustomerLink {
    qint64 oKID = 0;       // intKundID2 and lngKundenID
    double rabatt = 0;     // the customer's discount percent (dblKRabatt2, dblKRabatt)
    double billRabatt = 0; // dblKundenRabatt: 0 unless the discount was chosen
    QString kundenText;    // strKundenText
    QString address;       // number and address; empty when the customer has none
};

class PaymentSession {
public:
    explicit PaymentSession(PaymentContext context);

    PaymentContext ctx;
    PaymentGrid grid;

    // Fields of the dialog.
    QString totalText;                       // lblTotal
    QString cashText;                        // txtBar
    QString tipText;                         // txtTrinkgeld
    QString changeText;                      // lblRest
    QString guestText = QStringLiteral("1"); // txtGast
    QString address;                         // txtAdress (kept for every bill of the order)
    QString kundenDetails;                   // lblKundenDetails

    // Keypad state.
    enum Target { Seat = 0, Cash = 1, Tip = 2 };
    int keypadTarget = Cash;
    bool sitzNrMode = false; // the seat-number button is being typed
    bool sitzTyping = false; // digits for the remembered row have started
    int sitzRow = -1;        // remembered grid row, -1 none
    QString seatButtonText = QStringLiteral("Sitz");

    bool allSelected = false;
    QList<PaymentMethod> methods;
    int chosenMethod = -1; // index into methods
    QString hausMode;      // "2" in house, "1" takeaway
    int printMode = 1;     // kept while the guest panel is open
    qint64 kundID2 = 0;    // intKundID2
    double kRabatt2 = 0;   // dblKRabatt2
    // A main till books an order terminal's bill only before its deadline,
    // and only while the terminal has not withdrawn it (BillBooking).
    QDeadlineTimer commitBefore{QDeadlineTimer::Forever};
    QString handedRecord;

    // Sets everything up as the dialog loads: house mode, customer details,
    // the grid (all marked in whole-bill mode), the payment methods with the
    // first chosen, the total on the customer display.  false with the
    // error text when the order cannot be read.
    bool load(QString* error = nullptr);
    // Refills the grid from the open order; the total follows the marks.
    bool refill(bool preMark, QString* error = nullptr);
    // The customer dialog's "start": refilled with every unit marked.
    void refreshAfterCustomer();

    // --- Marking --------------------------------------------------------------
    // A left-button press on the grid: the mark column of a unit row toggles
    // it, anything else makes the keypad type that row's seat.  The pressed
    // row is remembered either way.
    void gridPressed(int row, int col);
    // Enter or Space on the grid's current row.
    void gridKey(int row);
    bool toggleLineMark(int row);
    void selectAll();
    void sortBy(int col) { grid.sortSplittGrid(col); }
    double markedTotal() const { return grid.sumMarkedLines(ctx.order.kundenRabatt); }

    // --- Keypad ---------------------------------------------------------------
    void setKeypadTarget(int target) { keypadTarget = target; }
    void pressKey(const QString& key); // "0".."9" or ","
    void clearKey();
    void startSeatNumber(); // the "Sitz" button
    void showRueckgeld();

    // --- Payment method, house mode, customer ---------------------------------
    void chooseMethod(int index);
    const PaymentMethod* method() const;
    void setHausMode(const QString& mode);
    bool hausButtonsVisible() const;
    void linkCustomer(const CustomerLink& link);
    // The lines of the customer details (number, birthday, visits, last
    // visit, turnover); empty for 0.
    static QString kundenDetailsText(qint64 oKID);

    // --- Settling -------------------------------------------------------------
    // A print button ("nicht drucken" 0, "Bon drucken" 1, "Bewirtungsbeleg" 2).
    SettleOutcome settleButton(int printMode);
    // The guest panel's "speichern": settles with the count typed; nullopt
    // when the field holds no valid count (it is then marked).
    std::optional<SettleOutcome> saveGuests();
    SettleOutcome settleRechnung(int printMode, int guests);
    // Books `lines` as one bill and prints it (print mode 1 or 2) or opens
    // the drawer (0), without asking or showing anything: the caller says
    // what failed.  The dialog and the main till's answer to an order
    // terminal's bill share it.
    SettleOutcome bookMarkedLines(const LineList& lines, bool paid, const QString& methodName, double tip,
                                  int printMode, int guests);
    // Refills the grid after a bill; when nothing of the order is left true
    // is returned and the table is free: the bill removed its row (or, when a
    // line went elsewhere since, the counting removal does), and the other
    // terminals hear it.
    bool freeTableWhenPaid();
    // Leaving without a bill: the POS screen is enabled; the command word
    // for it ("startmenu") is returned.
    QString leave();

    // Separate tickets for the marked units of a kind (1 kitchen, 2 counter):
    // printed with ticket number "0" (an order terminal sends message "56"
    // instead), then the units of that kind are flagged as having their
    // talon.  The units stay marked and unpaid.
    TalonOutcome printTalons(int kind);

    // The bill message of an order terminal (type "6") for these lines.
    QStringList billMessage(const LineList& lines, bool paid, const QString& methodName, double tip,
                            int printMode, int guests) const;

private:
    void showTotalOnDisplay(double amount) const;
    void saveSitzplatz(const QString& seat);
    bool linkMissing() const;
    void showLinkMissing() const;
    QString tableText() const;
    void command(SettleOutcome& out, const QString& word);

    // The last bill took the order's last line and removed its table row.
    bool m_billFreedTable = false;
};

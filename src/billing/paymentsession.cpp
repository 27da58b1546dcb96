/*
 * Runs the payment of one open order, from marking units to the finished bill. Key and grid
 * handlers change the marks and typed texts that load has set up; settleButton or saveGuests then
 * leads into settleRechnung. That checks the entries and either hands the bill to the main till or
 * books and prints it here, then reloads the order to see what is left. Marks, typed fields and
 * the linked customer are shared by all these steps, so a bill's lines are collected before the
 * reload.
 */
#include "billing/paymentsession.h"

#include "billing/billprint.h"
#include "billing/handedbill.h"
#include "core/convert.h"
#include "core/database.h"
#include "core/language.h"
#include "core/lookups_master.h"
#include "core/msgbox.h"
#include "core/numbertext.h"
#include "core/programstate.h"
#include "core/settings.h"
#include "core/sqldialect.h"
#include "pos/tableplan.h"
#include "printing/cashdrawer.h"
#include "printing/customerdisplay.h"
#include "printing/receiptnumbers.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace {

// Not owned here: the object must outlive its registration, and null means that an order terminal
// cannot settle.
MainTillHandoff* g_handoff = nullptr;

QString setting(const char* section, const char* key) {
    return readSetting(QString::fromLatin1(section), QString::fromLatin1(key));
}

bool displayConfigured() {
    return !strCustomerDisplayPort.trimmed().isEmpty();
}

bool isDigitKey(const QString& key) {
    return key.size() == 1 && key.at(0).isDigit();
}

const QStringList kOk{QStringLiteral("Ok")};

} // namespace

// --- Payment methods -------------------------------------------------------------

QList<PaymentMethod> loadPaymentMethods(const QSqlDatabase& db, QString* error) {
    // An empty result stands for no active method as well as for a failed query; only the failure
    // sets the error text.
    QList<PaymentMethod> out;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT ZMID, ZMNAME, ZMMESSAGE, ZMBAR, ZMDRAWER FROM TBL_ZAHLUNG "
                               "WHERE ZMAKTIV = 1 ORDER BY ZMID"))) {
        if (error) *error = q.lastError().text();
        return out;
    }
    while (q.next()) {
        PaymentMethod m;
        m.zmid = q.value(0).toInt();
        m.name = q.value(1).toString();
        m.message = q.value(2).toInt() == 1;
        m.bar = q.value(3).toInt() == 1;
        m.drawer = q.value(4).toInt() == 1;
        out << m;
    }
    return out;
}

// --- Amounts ----------------------------------------------------------------------

std::optional<double> computeRueckgeld(const QString& cash, const QString& tip, const QString& total) {
    // An empty tip counts as zero, while a tip, cash amount or total that cannot be read gives no
    // result at all. With 50 given, no tip and a total of 42,50 the answer is 7.50; with 40 given
    // there is none, because the cash does not reach.
    const auto c = parseTypedAmount(cash);
    const auto t = parseNumber(total);
    const auto g = tip.trimmed().isEmpty() ? std::optional<double>(0.0) : parseTypedAmount(tip);
    if (!c || !t || !g) return std::nullopt;
    // The tip is taken out of the cash given: only what is left above the
    // total goes back to the guest.  Amounts are compared in cents so that
    // 50 − 7,50 − 42,50 is exactly nothing to give back.
    const double change = roundHalfAway(*c - *g - *t, 2);
    if (change < 0) return std::nullopt;
    // A negative zero passes the test above, as -0.0 is not below 0; the plain 0.0 keeps a minus
    // sign out of the formatted text.
    return change == 0.0 ? 0.0 : change;
}

// The keys comma and 5 give "0,5". Only a second comma is refused, and it leaves the field
// unchanged.
bool typeAmountKey(QString& field, const QString& key) {
    if (key == QLatin1String(",")) {
        if (field.contains(QLatin1Char(','))) return false;
        field = field.isEmpty() ? QStringLiteral("0,") : field + QLatin1Char(',');
        return true;
    }
    field = field.isEmpty() ? key : field + key;
    return true;
}

void typeGuestKey(QString& field, const QString& key) {
    field = field.trimmed().isEmpty() ? key : field + key;
}

std::optional<int> guestCountOf(const QString& field) {
    const QString t = field.trimmed();
    if (t.isEmpty()) return std::nullopt;
    bool ok = false;
    const int n = t.toInt(&ok);
    // Zero guests is accepted; the upper bound is the largest signed 16-bit value, so 32767 passes
    // and 32768 does not.
    if (!ok || n < 0 || n > 32767) return std::nullopt;
    return n;
}

// --- Hand-off ------------------------------------------------------------------------

MainTillHandoff* mainTillHandoff() {
    return g_handoff;
}

void setMainTillHandoff(MainTillHandoff* handoff) {
    g_handoff = handoff;
}

QString mainTillHandoffMissingText() {
    return QStringLiteral("Dieses Bestellterminal kann die Rechnung nicht an die Hauptkasse übergeben: "
                          "die Verbindung zur Hauptkasse ist hier nicht eingerichtet.\r\n\r\n"
                          "Es wurde nichts gebucht. Rechnen Sie die Bestellung an der Hauptkasse ab.");
}

// --- Session ---------------------------------------------------------------------------

TischContext PaymentOrder::tischContext() const {
    TischContext t;
    t.db = db;
    t.kassenID = kassenID;
    t.kassenStatus = kassenStatus;
    t.kellnerID = kellnerID;
    t.ebeneID = ebeneID;
    t.sendTerminalMessage = sendTerminalMessage;
    return t;
}

PaymentSession::PaymentSession(PaymentContext context) : ctx(std::move(context)) {}

bool PaymentSession::load(QString* error) {
    keypadTarget = Cash;
    sitzNrMode = sitzTyping = false;
    sitzRow = -1;
    totalText = QStringLiteral("0");

    // A takeaway order starts "außer Haus"; every other order "im Haus".
    hausMode = ctx.order.orderMode == TakeawayOrder ? QStringLiteral("1") : QStringLiteral("2");
    kundenDetails = kundenDetailsText(ctx.order.kundenID);

    // With split mode 1 all units start marked and the total is the grid's sumGesamt; otherwise
    // nothing is marked and the total stays at "0" until a mark is set. allSelected has to agree
    // with this, or the first selectAll would go the wrong way.
    const bool whole = ctx.splittMode == 1;
    if (!refill(whole, error)) return false;
    allSelected = whole;

    QString methodError;
    methods = loadPaymentMethods(ctx.order.db, &methodError);
    chooseMethod(0);

    if (displayConfigured()) showTotalOnDisplay(parseNumber(ctx.posTotal).value_or(0.0));
    return true;
}

// Reloads the grid and with it the marks, so line lists taken earlier no longer match the screen.
// Only split mode 1 gets its total here; in other modes a caller that needs one sets totalText
// from the marks.
bool PaymentSession::refill(bool preMark, QString* error) {
    const bool ok = grid.load(ctx.order.db, ctx.order.bonNr, preMark, ctx.order.kundenRabatt, error);
    if (ctx.splittMode == 1) totalText = formatAmount(grid.sumGesamt);
    return ok;
}

void PaymentSession::refreshAfterCustomer() {
    refill(true);
    totalText = formatAmount(markedTotal());
}

void PaymentSession::showTotalOnDisplay(double amount) const {
    if (!displayConfigured()) return;
    // The display's answer is not said (the dialog shows the same amount).
    (void)showDisplayLines(
        displayAmountLine(QStringLiteral("Gesamt: "), formatAmount(amount), displayLineWidth()), QString());
}

// --- Marking ----------------------------------------------------------------------------

void PaymentSession::gridPressed(int row, int col) {
    sitzNrMode = false;
    sitzTyping = false;
    // The mark column toggles and leaves the keypad on its present field; a press on another
    // column turns the keypad to the seat of this row. Clearing sitzTyping above makes the next
    // digit replace the old seat instead of extending it.
    if (col == paygrid::Mark && grid.isItemRow(row))
        toggleLineMark(row);
    else
        keypadTarget = Seat;
    sitzRow = row;
}

void PaymentSession::gridKey(int row) {
    toggleLineMark(row);
}

bool PaymentSession::toggleLineMark(int row) {
    if (!grid.toggleLineMark(row)) return false;
    const double total = markedTotal();
    totalText = formatAmount(total);
    showTotalOnDisplay(total);
    return true;
}

void PaymentSession::selectAll() {
    grid.setAllMarked(!allSelected);
    allSelected = !allSelected;
    const double total = markedTotal();
    totalText = formatAmount(total);
    showTotalOnDisplay(total);
}

// --- Keypad -----------------------------------------------------------------------------

void PaymentSession::pressKey(const QString& key) {
    const bool comma = key == QLatin1String(",");
    if (!comma && !isDigitKey(key)) return;
    if (keypadTarget == Cash || keypadTarget == Tip) {
        QString& field = keypadTarget == Cash ? cashText : tipText;
        if (!typeAmountKey(field, key)) return; // a second comma ends the press
        showRueckgeld();
    } else if (!comma) {
        if (sitzNrMode) {
            seatButtonText += key;
        } else if (sitzRow >= 0 && sitzRow < grid.rowCount()) {
            // The first digit replaces the row's seat, later ones extend it: on a row with seat 3
            // the keys 1 and 2 give 1, then 12.
            const QString seat = sitzTyping ? grid.cell(sitzRow, paygrid::Sitz) + key : key;
            grid.setCell(sitzRow, paygrid::Sitz, seat);
            sitzTyping = true;
        }
    }
    if (sitzNrMode) {
        // The marks are rebuilt after each digit: typing 1 and 2 first marks the units of seat 1,
        // then only those of seat 12.
        grid.markBySeat(seatButtonText);
        totalText = formatAmount(markedTotal());
    } else if (sitzRow >= 0) {
        saveSitzplatz(grid.cell(sitzRow, paygrid::Sitz));
    }
}

void PaymentSession::clearKey() {
    if (keypadTarget == Tip)
        tipText.clear();
    else
        cashText.clear();
}

void PaymentSession::startSeatNumber() {
    keypadTarget = Seat;
    sitzNrMode = true;
    seatButtonText.clear();
}

// Writes the seat to the order line at each key press, independent of any bill; leaving the dialog
// without paying does not take it back.
void PaymentSession::saveSitzplatz(const QString& seat) {
    if (sitzRow < 0) return;
    bool ok = false;
    const qint64 id = grid.cell(sitzRow, paygrid::Id).toLongLong(&ok);
    if (!ok) return; // ingredient, side-dish and discount rows have no line
    QSqlQuery q(ctx.order.db);
    q.prepare(QStringLiteral("UPDATE tbl_temp SET tpSitzplatz = ? WHERE ID = ?"));
    q.addBindValue(seat);
    q.addBindValue(id);
    q.exec(); // a seat that cannot be stored stays only in the grid
}

// While the cash does not yet cover total and tip, nothing is updated: against 42,50 the key 5
// shows nothing, and the 0 after it gives a change of 7.50.
void PaymentSession::showRueckgeld() {
    const auto change = computeRueckgeld(cashText, tipText, totalText);
    if (!change) return;
    changeText = formatAmount(*change);
    if (!displayConfigured()) return;
    const int width = displayLineWidth();
    (void)showDisplayLines(
        displayAmountLine(QStringLiteral("Gegeben: "), formatAmount(*parseNumber(cashText)), width),
        displayAmountLine(QStringLiteral("Zurück: "), changeText, width));
}

// --- Payment method, house mode, customer -----------------------------------------------

void PaymentSession::chooseMethod(int index) {
    if (index < 0 || index >= methods.size()) {
        chosenMethod = -1;
        return;
    }
    chosenMethod = index;
}

// Points into methods, so the pointer holds only until that list is loaded again. Null means no
// choice; settleRechnung then skips the method's prompts and books the bill as paid with an empty
// name.
const PaymentMethod* PaymentSession::method() const {
    return chosenMethod >= 0 && chosenMethod < methods.size() ? &methods.at(chosenMethod) : nullptr;
}

// Other texts are ignored; billMessage and bookMarkedLines treat whatever is not "2" as 1, so a
// stray value would change the tax mode.
void PaymentSession::setHausMode(const QString& mode) {
    if (mode == QLatin1String("1") || mode == QLatin1String("2")) hausMode = mode;
}

bool PaymentSession::hausButtonsVisible() const {
    return setting("GLOBAL", "AktImHaus") != QLatin1String("0");
}

void PaymentSession::linkCustomer(const CustomerLink& link) {
    // The link carries two discounts: rabatt drives the grid and the discount line, billRabatt is
    // the figure passed on with the bill. The order fields must be set before
    // refreshAfterCustomer, because the reload reads the discount from them.
    kundID2 = link.oKID;
    kRabatt2 = link.rabatt;
    ctx.order.kundenRabatt = link.rabatt;
    ctx.order.kundenID = link.oKID;
    ctx.kundenText = link.kundenText;
    ctx.kundenRabatt = link.billRabatt;
    if (!link.address.isEmpty()) {
        address = link.address;
        kundenDetails = link.address;
    }
    if (ctx.customerChanged) ctx.customerChanged(ctx);
    refreshAfterCustomer();
}

QString PaymentSession::kundenDetailsText(qint64 oKID) {
    if (oKID == 0) return QString();
    // Customer data is read over objConn, not over the order's connection. Customer 0, an unknown
    // customer and a failed query all give an empty text.
    QSqlQuery q(objConn());
    q.prepare(QStringLiteral("SELECT KNummer, KGeburtstag FROM TBL_KUNDEN WHERE oKID = ?"));
    q.addBindValue(oKID);
    if (!q.exec() || !q.next()) return QString();
    QStringList lines;
    lines << QStringLiteral("KundenNr.: ") + q.value(0).toString();
    const QDateTime birthday = sql::readDate(q.value(1));
    if (birthday.isValid())
        lines << QStringLiteral("Geburtstag: ") + birthday.date().toString(QStringLiteral("dd.MM.yyyy"));
    const int visits = countKundenBons(oKID);
    if (visits > 0) lines << QStringLiteral("Gesamt Besuche: ") + QString::number(visits);
    const QString last = getKundenLastDate(oKID);
    if (!last.isEmpty()) lines << QStringLiteral("Letzter Besuch: ") + last;
    const double turnover = getKundenUmsatz(oKID);
    if (turnover > 0) lines << QStringLiteral("Gesamt: ") + formatAmount(turnover);
    return lines.join(QStringLiteral("\r\n"));
}

// --- Settling ---------------------------------------------------------------------------

bool PaymentSession::linkMissing() const {
    return ctx.order.kassenStatus == 2 && !ctx.order.hauptkasseOnline;
}

void PaymentSession::showLinkMissing() const {
    MsgCstm2(QStringLiteral("WARNUNG!\r\n\r\nKeine Verbindung mit Hauptkasse."), QStringLiteral("WARNUNG!"),
             3, 1, false, kOk);
}

QString PaymentSession::tableText() const {
    QString t = ctx.order.tischCaption;
    t.replace(QStringLiteral("\r\n"), QStringLiteral(", "));
    return t;
}

// Ends the dialog: word and close flag are set together and the POS is enabled again, so a closed
// dialog does not leave it locked.
void PaymentSession::command(SettleOutcome& out, const QString& word) {
    out.command = word;
    out.closeDialog = true;
    if (ctx.setPosEnabled) ctx.setPosEnabled(true);
}

SettleOutcome PaymentSession::settleButton(int mode) {
    SettleOutcome out;
    if (linkMissing()) {
        showLinkMissing();
        out.status = SettleStatus::LinkMissing;
        return out;
    }
    // The mode is kept because the guest question interrupts the settling; saveGuests takes it up
    // again with the count entered. Without the question the bill counts one guest.
    printMode = mode;
    guestText = QStringLiteral("1");
    if (setting("GLOBAL", "Gastprotokoll") == QLatin1String("1")) {
        out.status = SettleStatus::GuestCountAsked;
        return out;
    }
    return settleRechnung(mode, 1);
}

std::optional<SettleOutcome> PaymentSession::saveGuests() {
    const auto guests = guestCountOf(guestText);
    if (!guests) return std::nullopt;
    return settleRechnung(printMode, *guests);
}

// The fields are told apart by position alone, so their order and number must match what the
// receiver expects. Cash, address and the unit counts are read from the session and grid at this
// moment, so the call has to come before these are cleared or reloaded.
QStringList PaymentSession::billMessage(const LineList& lines, bool paid, const QString& methodName,
                                        double tip, int mode, int guests) const {
    QStringList idList;
    for (const LineRow& line : lines) {
        const QString id = lineCell(line, 18);
        // The customer discount line carries "0" in cell 18 and is left out; marked rows with 12
        // and 15 there give "12,15".
        if (id != QLatin1String("0")) idList << id;
    }
    const QString ids = idList.join(QLatin1Char(','));
    const PaymentOrder& o = ctx.order;
    return {QStringLiteral("6"),
            ids,
            QString::number(o.bonNr),
            o.kellnerID,
            paid ? QStringLiteral("-1") : QStringLiteral("0"),
            methodName,
            cashText,
            hausMode == QLatin1String("2") ? QStringLiteral("2") : QStringLiteral("1"),
            plainNumberText(ctx.kundenRabatt),
            ctx.kundenText,
            plainNumberText(tip),
            tableText(),
            o.ebeneID,
            QString::number(o.tischNr),
            QString::number(o.orderMode),
            address,
            QString::number(o.kassenID),
            QString::number(o.kundenID),
            QString::number(mode),
            QString::number(grid.markedCount()),
            QString::number(grid.itemRowCount()),
            QString::number(guests)};
}

SettleOutcome PaymentSession::bookMarkedLines(const LineList& lines, bool paid, const QString& methodName,
                                              double tip, int mode, int guests) {
    SettleOutcome out;
    BillBooking b;
    b.lines = lines;
    b.operatorId = ctx.order.kellnerID;
    b.bezahlt = paid;
    b.cashmode = methodName;
    b.given = cashText;
    b.taxMode = hausMode == QLatin1String("2") ? 2 : 1;
    b.kundenRabatt = ctx.kundenRabatt;
    b.kundenText = ctx.kundenText;
    b.trinkgeld = tip;
    b.tischText = tableText();
    b.ebeneId = ctx.order.ebeneID.trimmed().toLongLong();
    b.tischId = ctx.order.tischNr;
    b.tischMode = ctx.order.orderMode;
    b.artikelText = address;
    b.gastMenge = guests;
    b.kundenId = ctx.order.kundenID;
    b.orderNumber = ctx.order.bonNr;
    b.kassenId = ctx.order.kassenID;
    b.operatorKassenId = ctx.order.operatorKassenID;
    b.commitBefore = commitBefore;
    // The table row goes inside the bill's transaction when the bill takes
    // the order's last line.
    b.removeEmptyOrderTable = ctx.order.tischNr > 0;
    b.handedRecord = handedRecord;
    out.booking = bookRechnung(b);
    // Noted for freeTableWhenPaid, which must not free a table a second time; assigning it on
    // every booking also clears the value of an earlier bill.
    m_billFreedTable = out.booking.ok && out.booking.orderTableRemoved;
    if (!out.booking.ok) {
        // LinesChanged is kept apart since the grid is then out of date and must be reloaded;
        // after another failure the marks still fit.
        out.status = out.booking.status == BookingResult::LinesChanged ? SettleStatus::LinesChanged
                                                                       : SettleStatus::BookingFailed;
        return out;
    }
    // The bill is stored from here on. A printer failure only fills the message and the flag and
    // leaves the status at Booked, so it is no reason to book again.
    out.status = SettleStatus::Booked;
    if (mode == 1 || mode == 2) {
        const BillPrintOutcome printed =
            printBookedBill(QString::number(out.booking.billId), out.booking.rechnungsnr, mode);
        out.printMessage = printed.message;
        out.receiptFailed = printed.receipt.failed();
    } else {
        // A drawer that does not open is seen at once; nothing is said.
        (void)openKassenlade();
    }
    return out;
}

SettleOutcome PaymentSession::settleRechnung(int mode, int guests) {
    SettleOutcome out;
    if (grid.rowCount() == 0 || grid.markedCount() == 0) return out;

    const LineList lines = grid.collectMarkedLines(kRabatt2, getLangText(QStringLiteral("0513")));

    // The cash given must cover the total; an empty field passes (the bill
    // is then booked without cash given).  Cash that is no number (typed on
    // a hardware keyboard) cannot be checked and is refused the same way.
    if (!cashText.trimmed().isEmpty()) {
        const auto cash = parseTypedAmount(cashText);
        // The total shown is what counts; the marks are summed only when its text is no number. At
        // 42,50 a cash entry of 40 is refused and 42,50 passes.
        const double total = parseNumber(totalText).value_or(markedTotal());
        if (!cash || *cash < total) {
            MsgCstm(QStringLiteral("Korrigieren Sie Ihren BAR-Betrag!"), QStringLiteral("BAR-Betrag..."), 4,
                    1, false, kOk);
            out.status = SettleStatus::CashTooLow;
            return out;
        }
    }

    const PaymentMethod* m = method();
    // A non-cash method with the message flag needs the payment terminal first: settling goes on
    // only after the waiter confirms, answer 1 being the first button. Cash methods with the flag
    // get their notice after the booking instead.
    if (m && m->message && !m->bar) {
        const QString prompt =
            QStringList{QStringLiteral("Führen Sie zuerst die Transaktion am Zahlungsterminal aus."),
                        QStringLiteral("Warten Sie bis die Zahlung erfolgreich abgeschlossen ist."),
                        QStringLiteral("Wenn die Zahlung nicht erfolgreich abgeschlossen werden kann,"),
                        QStringLiteral("wiederholen Sie den Vorgang oder wählen Sie eine andere "
                                       "Zahlungsmethode aus.")}
                .join(QStringLiteral("\r\n"));
        if (MsgCstm2(prompt, QStringLiteral("Zahlung..."), 4, 2, false,
                     {QStringLiteral("weiter..."), QStringLiteral("abbrechen")}) != 1) {
            out.status = SettleStatus::Cancelled;
            return out;
        }
    }

    // A method with the drawer flag books the bill as unpaid; every other method, and none at all,
    // books it as paid.
    const bool paid = !(m && m->drawer);
    QString methodName = m ? m->name : QString();
    if (methodName.isEmpty() && m) methodName = getZahlungName(m->zmid);
    // An empty tip is zero, but an unreadable one stops the settling, since it would otherwise go
    // into the bill as a wrong amount.
    const std::optional<double> typedTip =
        tipText.trimmed().isEmpty() ? std::optional<double>(0.0) : parseTypedAmount(tipText);
    if (!typedTip) {
        MsgCstm(QStringLiteral("Korrigieren Sie Ihr Trinkgeld!"), QStringLiteral("Trinkgeld..."), 4, 1, false,
                kOk);
        out.status = SettleStatus::CashTooLow;
        return out;
    }
    const double tip = *typedTip;

    // An order terminal books nothing itself: the main till does.
    if (ctx.order.kassenStatus == 2) {
        if (!mainTillHandoff()) {
            MsgCstm2(mainTillHandoffMissingText(), QStringLiteral("Bestellterminal"), 1, 1, false, kOk);
            out.status = SettleStatus::HandoffMissing;
            return out;
        }
        (void)showDisplayText(setting("DRUCKER", "CDisplayTextAfter"));
        out.message = billMessage(lines, paid, methodName, tip, mode, guests);
        // A bill that cannot be sent is not booked: the link is down.
        if (!mainTillHandoff()->sendBill(out.message, handedBillOf(ctx.order, lines))) {
            showLinkMissing();
            out.status = SettleStatus::LinkMissing;
            return out;
        }
        out.status = SettleStatus::SentToMainTill;
        return out;
    }

    (void)showDisplayText(setting("DRUCKER", "CDisplayTextAfter"));
    const bool logoffAfter = setting("GLOBAL", "LogoffAfterBon") == QLatin1String("1") &&
                             setting("GLOBAL", "Operationlogin") != QLatin1String("0");

    out = bookMarkedLines(lines, paid, methodName, tip, mode, guests);
    if (out.status == SettleStatus::BookingFailed) {
        // Nothing was stored and the order is as it was: the waiter can try
        // again or settle another way.
        MsgCstm(QStringLiteral("Die Rechnung wurde nicht gebucht:\r\n") + out.booking.error,
                QStringLiteral("Rechnung..."), 3, 1, false, kOk);
        return out;
    }
    if (out.status == SettleStatus::LinesChanged) {
        // The order changed at another terminal: the waiter sees what is
        // open now and marks again.
        MsgCstm(QStringLiteral("Die Rechnung wurde nicht gebucht, die Bestellung wurde inzwischen "
                               "geändert:\r\n") +
                    out.booking.error,
                QStringLiteral("Rechnung..."), 3, 1, false, kOk);
        // In split mode 1 refill marks all units and sets the total; in the other modes nothing is
        // marked afterwards and the total is taken from the marks.
        refill(ctx.splittMode == 1);
        allSelected = ctx.splittMode == 1;
        if (ctx.splittMode != 1) totalText = formatAmount(markedTotal());
        return out;
    }
    if (!out.printMessage.isEmpty())
        MsgCstm(out.printMessage, QStringLiteral("Drucker..."), 1, 1, false, kOk);
    if (!out.booking.settingFailure.isEmpty())
        MsgCstm(out.booking.settingFailure, QStringLiteral("Rechnung..."), 1, 1, false, kOk);
    if (m && m->message && m->bar)
        MsgCstm(QStringLiteral("Vorgang abgeschlossen!"), QStringLiteral("Vorgang..."), 4, 1, false, kOk);

    // The next bill of the order starts afresh; the address stays.
    totalText.clear();
    // Left in place, the old cash would be tested against the next total and the old tip booked a
    // second time.
    cashText.clear();
    changeText.clear();
    tipText.clear();
    kundID2 = 0;
    ctx.order.kundenID = 0;
    ctx.kundenText.clear();
    if (ctx.customerChanged) ctx.customerChanged(ctx);

    // Reads the order again, so it must follow the booking. With no lines left the dialog closes,
    // logoff taking the place of reset; with lines left it closes only for a logoff.
    if (freeTableWhenPaid()) {
        out.paidInFull = true;
        command(out, logoffAfter ? QStringLiteral("logoff") : QStringLiteral("reset"));
        return out;
    }
    if (logoffAfter) {
        command(out, QStringLiteral("logoff"));
        return out;
    }
    chooseMethod(0);
    return out;
}

// Decides by the reloaded grid whether the order is paid. If the booking already removed the table
// row, the release is only announced; otherwise freeTisch does the freeing. Orders without a table
// number skip both.
bool PaymentSession::freeTableWhenPaid() {
    refill(false);
    if (grid.rowCount() != 0) return false;
    if (ctx.order.tischNr > 0) {
        if (m_billFreedTable)
            announceTischFreed(ctx.order.tischContext(), ctx.order.bonNr, ctx.order.tischNr);
        else
            freeTisch(ctx.order.tischContext(), ctx.order.bonNr, ctx.order.tischNr);
    }
    m_billFreedTable = false;
    return true;
}

// Enables the POS again and returns the word for the caller; nothing is booked and the order is
// not touched.
QString PaymentSession::leave() {
    if (ctx.setPosEnabled) ctx.setPosEnabled(true);
    return QStringLiteral("startmenu");
}

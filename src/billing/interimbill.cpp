/*
 * Prints the open order as an interim bill, or hands it to the main till when this till is an
 * order terminal. printZwischenrechnung gathers the context from the screen and the program state,
 * runZwischenrechnung does the work without touching the screen, and the outcome decides what the
 * screen does next. The main till's inbox calls runZwischenrechnung too, with a context built from
 * message "8".
 */
#include "billing/interimbill.h"
#include "core/numbertext.h"

#include "billing/maintillhandoff.h"
#include "core/journal.h"
#include "core/language.h"
#include "core/lookups_orders.h"
#include "core/msgbox.h"
#include "core/programstate.h"
#include "core/settings.h"
#include "core/database.h"
#include "pos/frmmain.h"
#include "pos/orderentrypanel.h"
#include "pos/poswindows.h"
#include "pos/saldo.h"
#include "printing/customerdisplay.h"
#include "printing/receiptnumbers.h"
#include "printing/receipts.h"

#include <QApplication>
#include <QCursor>
#include <QLabel>

namespace {

// An entry that is missing or empty yields the fallback, so a blank value cannot switch an option
// off; that takes an explicit "0".
QString setting(const char* section, const char* key, const char* fallback) {
    const QString v = readSetting(QString::fromLatin1(section), QString::fromLatin1(key));
    return v.isEmpty() ? QString::fromLatin1(fallback) : v;
}

ReceiptLines receiptLinesOf(const QList<OrderListItem>& items) {
    ReceiptLines lines;
    for (const OrderListItem& item : items)
        lines << item.cols;
    return lines;
}

QString failedText(const QString& what, const PrintResult& r) {
    return QStringLiteral("%1 wurde nicht gedruckt:\n%2").arg(what, r.error);
}

} // namespace

QString InterimBillOutcome::failureText() const {
    QStringList parts;
    if (print.failed()) parts << failedText(QStringLiteral("Die Zwischenrechnung"), print);
    if (copyWanted && copy.failed()) parts << failedText(QStringLiteral("Die Kopie der Zwischenrechnung"), copy);
    return parts.join(QStringLiteral("\n\n"));
}

// The receiver reads these fields by position and refuses a message that does not have exactly 11,
// so neither order nor count may change on one side alone. It takes the caption from field 7, the
// customer from 8 and the discount from 9.
QStringList interimBillMessage(const InterimBillContext& ctx) {
    return {QStringLiteral("8"),
            QString::number(ctx.bonNr),
            ctx.kellnerID,
            ctx.kundenText,
            QString(),
            QStringLiteral("Bar"),
            QStringLiteral("0"),
            ctx.tableCaption,
            QString::number(ctx.kundenID),
            plainNumberText(ctx.kRabatt),
            QString::number(ctx.kassenID)};
}

InterimBillOutcome runZwischenrechnung(const InterimBillContext& ctx) {
    InterimBillOutcome out;
    if (ctx.items.isEmpty()) {
        out.empty = true;
        return out;
    }
    if (ctx.kassenStatus == 2) {
        out.message = interimBillMessage(ctx);
        // Calling an empty std::function throws, hence the test first; without a link, sent stays
        // false.
        out.sent = ctx.send && ctx.send(out.message);
        return out;
    }

    ReceiptLines lines;
    // With "1" the lines are built from the database by order number, and ctx.items has only
    // served for the empty check. With another value the items are printed as passed in.
    if (setting("GLOBAL", "CombineZwischenrechnung", "1") == QLatin1String("1")) {
        for (const TicketRow& row : buildTicketListBySitz(ctx.db, ticketListQuery(ctx.bonNr, 1, ctx.kRabatt)).rows)
            lines << row;
    } else {
        lines = receiptLinesOf(ctx.items);
    }
    const QString title = QStringLiteral("Zwischenrechnung");
    const int slot = readRoutingSlot(QStringLiteral("RechnungPrint"));
    out.print = printZwischenBon(title, QString(), lines, ctx.kellnerID, ctx.kundenText, slot, 1,
                                 ctx.tableCaption);
    const QString copySlot = setting("DRUCKER", "CopyRechnungPrint", "0");
    out.copyWanted = copySlot != QLatin1String("0");
    if (out.copyWanted) {
        const int ms = 1000;
        // The copy follows even when the first print failed, and each result is reported
        // separately. Without a pause function in the context, the default wait is used.
        ctx.pause ? ctx.pause(ms) : pauseKeepingScreenAlive(ms);
        out.copy = printZwischenBon(title, QString(), lines, ctx.kellnerID, ctx.kundenText,
                                    readRoutingSlot(QStringLiteral("CopyRechnungPrint")), 1, ctx.tableCaption);
        pumpMessages();
        ctx.pause ? ctx.pause(ms) : pauseKeepingScreenAlive(ms);
    }
    return out;
}

void printZwischenrechnung(frmMain& screen) {
    screen.setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Qt stacks override cursors, so each setOverrideCursor needs exactly one restore on every way
    // out.
    auto restore = [&screen] {
        QApplication::restoreOverrideCursor();
        screen.setEnabled(true);
    };

    // Has to run before ctx.items is copied below, which is meant to hold the refreshed list.
    screen.orderEntry()->populateWare();
    // The customer display's answer is not said: it shows no money that counts.
    (void)showDisplayText(setting("DRUCKER", "CDisplayTextAfter", "*** Vielen Dank! ***"));
    const bool logoffAfter = setting("GLOBAL", "LogoffAfterVorbon", "0") == QLatin1String("1");

    InterimBillContext ctx;
    ctx.db = objConn();
    ctx.kassenID = intKassenID;
    ctx.kassenStatus = intKassenStatus;
    ctx.bonNr = screen.lngBonNr;
    ctx.kellnerID = strKellnerID;
    ctx.kundenText = screen.strKundenText;
    ctx.tableCaption = screen.lblTisch()->text();
    ctx.kundenID = screen.lngKundenID;
    ctx.kRabatt = screen.dblKRabatt;
    ctx.items = screen.orderEntry()->orderList().items;
    ctx.send = [](const QStringList& fields) { return mainTillHandoff() && mainTillHandoff()->send(fields); };

    const InterimBillOutcome out = runZwischenrechnung(ctx);
    if (out.empty) {
        restore();
        return;
    }
    // An order terminal skips this block, as it printed nothing itself; the main till writes the
    // journal line when it handles the message.
    if (intKassenStatus != 2) {
        const QString failure = out.failureText();
        if (!failure.isEmpty()) {
            // The order stays on screen so that the interim bill can be printed again.
            restore();
            MsgCstm(failure, QStringLiteral("Drucker..."), 1, 1, false, {QStringLiteral("Ok")});
            return;
        }
        // Reached only when no print failed. These are the screen's own fields; nothing is changed
        // in the database here.
        screen.lngKundenID = 0;
        screen.lngBonNr = 0;
        screen.dblKRabatt = 0;
        screen.strKundenText.clear();
        restore();
        pumpMessages();
        writeJournal(QStringLiteral("Zwischenrechnung drücken: ") + ctx.tableCaption);
        // Locks the screen again for the step below, since restore has already run once; the last
        // restore is the counterpart.
        screen.setEnabled(false);
        QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    // Log-off needs both settings: LogoffAfterVorbon "1" with Operationlogin "0" still leads to
    // the start screen.
    if (logoffAfter && setting("GLOBAL", "Operationlogin", "1") != QLatin1String("0"))
        screen.btnLogoff_Click();
    else
        screen.showStartScreen();
    restore();
}

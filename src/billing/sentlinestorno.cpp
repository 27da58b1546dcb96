#include "billing/sentlinestorno.h"

#include "billing/stornoreasonpanel.h"
#include "core/journal.h"
#include "core/msgbox.h"
#include "pos/frmmain.h"
#include "pos/orderentrypanel.h"
#include "pos/posservices.h"
#include "pos/terminallinkscreen.h"
#include "printing/ordertickets.h"

#include <QPointer>

DeleteStep stornoSentOrderLine(const OrderContext& ctx, OrderEntryState& state, const StornoReason& reason,
                               int orderLineCount, const CancelServices& services) {
    if (state.strHiddenTempProd.trimmed().isEmpty()) return DeleteStep::Nothing;
    const QString mode = QString::number(state.intZutatMode);
    const bool slip = MsgCstm(QStringLiteral("Storno-Bon drucken?"), QStringLiteral("Storno-Bon..."), 4, 1,
                              false, {QStringLiteral("ja"), QStringLiteral("nein")}) == 1;
    // What the slip names is kept before the removal clears the selection.
    const QString artikel = state.strStornoArtikel;
    const QString menge = state.strStornoMenge;
    const int zutatMode = state.intZutatMode;

    MonitoringEntry m;
    m.mode = 1;
    m.reasonText = reason.text;
    m.reasonId = int(reason.id);
    // The kitchen hears of the cancellation only once it is stored, from the
    // till that printed the order's tickets: an order terminal's message 4
    // has the main till print the slip.  When the main till cannot be told
    // the terminal prints it itself where it has a printer for it, and says
    // so (a "berr" to message 4 does the same, see the terminal link).
    const auto& reachable = posServices().mainTillReachable;
    const bool byMainTill = ctx.isOrderTerminal() && ctx.hauptkasseOnline && (!reachable || reachable());
    const DeleteStep step = removeCancelledLine(ctx, state, m, orderLineCount, services, slip && byMainTill);
    if (step != DeleteStep::Cancelled || !slip || byMainTill) return step;
    if (!ctx.isOrderTerminal()) {
        // The line is cancelled whatever the printer does; a slip that did
        // not print is said, so that the kitchen can be told another way.
        const PrintResult r =
            printArtikelStornoBon(QStringLiteral("Storno-Bestellung"), artikel, menge, ctx.kellnerID,
                                  QString(), mode, ctx.tischCaption, zutatMode);
        if (r.failed()) {
            writeJournal(QStringLiteral("Storno-Bon nicht gedruckt: ") + r.error);
            MsgCstm(
                QStringLiteral("Der Artikel wurde storniert, aber der Storno-Bon wurde nicht gedruckt:\r\n") +
                    r.error,
                QStringLiteral("Storno-Bon..."), 3, 1, false, {QStringLiteral("Ok")});
        }
        return step;
    }
    printCancellationSlipHere({QStringLiteral("4"), ctx.kellnerID, QString(), QString::number(ctx.bonNr),
                               QStringLiteral("Storno-Bestellung"), artikel, menge, mode, ctx.tischCaption,
                               mode, QString::number(ctx.kassenID), QStringLiteral("1")});
    return step;
}

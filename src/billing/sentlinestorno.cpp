#include "billing/sentlinestorno.h"

#include "billing/stornoreasonpanel.h"
#include "core/msgbox.h"
#include "pos/frmmain.h"
#include "pos/orderentrypanel.h"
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
    const DeleteStep step = removeCancelledLine(ctx, state, m, orderLineCount, services, slip);
    // The kitchen hears of the cancellation only once it is stored, from the
    // till that printed the order's tickets: an order terminal's message 4
    // has the main till print the slip.
    if (step == DeleteStep::Cancelled && slip && !ctx.isOrderTerminal())
        printArtikelStornoBon(QStringLiteral("Storno-Bestellung"), artikel, menge, ctx.kellnerID, QString(),
                              mode, ctx.tischCaption, zutatMode);
    return step;
}

#pragma once

#include "pos/orderlist.h"
#include "pos/saldo.h"

// "Saldo" of order `order` (table caption "Tisch <order>") as the screen of
// waiter `waiter` starts it: its order list as read now, no pauses between
// prints, the printers of the settings.
inline SaldoContext saldoOf(const QSqlDatabase& db, qint64 order, const QString& waiter) {
    SaldoContext ctx;
    ctx.db = db;
    ctx.bonNr = order;
    ctx.kellnerID = waiter;
    ctx.tableCaption = QStringLiteral("Tisch %1").arg(order);
    OrderListQuery q;
    q.bonNr = order;
    q.kellnerID = waiter;
    if (const auto list = readOrderList(db, q)) ctx.items = list->items;
    ctx.pause = [](int) {};
    return ctx;
}

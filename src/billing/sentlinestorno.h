#pragma once

#include "billing/stornoreason.h"
#include "pos/lineedit.h"

// The cancellation with a reason of an order line already sent to the
// kitchen or counter.  (Kept apart from the bill bookings: the order screen's
// types are its own.)

// "Storno nach Saldo": an order line already sent, cancelled with a reason.
// Offers the cancellation slip (printed here, or on an order terminal by the
// main till on message 4), writes the storno journal row (mode 1) and
// the audit line, sends message 4 on an order terminal, removes the line with
// the lines that hang on it and frees the order when it was its only line.
// `state` holds the line (strHiddenTempProd, the kept name, quantity, price
// and mode).
DeleteStep stornoSentOrderLine(const OrderContext& ctx, OrderEntryState& state, const StornoReason& reason,
                               int orderLineCount, const CancelServices& services);

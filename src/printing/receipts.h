#pragma once

#include "printing/rawprint.h"
#include "printing/receiptframe.h"

#include <QDateTime>
#include <QString>

// The receipts of booked bills: the bill receipt, its hospitality form
// ("Bewirtungsbeleg", layout variant 2) and the storno receipt.  Each is one
// raw job on the slot its caller names.  They print from the stored rows, so
// a bill whose receipt failed can be printed again at any time; the result
// says whether the job reached the printer.

// The bill receipt of tbl_bestellungen row `billId` with the lines a loader
// read back.  `routingKey` names the slot ("RechnungPrint", or
// "CopyRechnungPrint" for the copy); `openDrawer` 1 kicks the drawer.
PrintResult printRechnung(const QString& billId, int layoutVariant, const ReceiptLines& lines,
                          const QString& routingKey, int openDrawer);

// The storno receipt of a storno bill.  `slotKind` 0 prints through
// DRUCKER/RechnungPrint, 1 KuechenPrint, 2 ThekePrint.  `printedAt` is the
// time in the closing lines (now, unless a caller reprints).
PrintResult printStornoBon(const QString& title, const QString& number, const ReceiptLines& lines,
                           const QString& operatorId, const QString& customerText, int slotKind,
                           int layoutVariant, const QString& paymentText, const QString& tableText,
                           int openDrawer, const QString& reason,
                           const QDateTime& printedAt = QDateTime::currentDateTime());

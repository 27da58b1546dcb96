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
// The same handed to the printer without waiting for its answer.
PendingPrint queueRechnung(const QString& billId, int layoutVariant, const ReceiptLines& lines,
                           const QString& routingKey, int openDrawer);

// The storno receipt of a storno bill.  `slotKind` 0 prints through
// DRUCKER/RechnungPrint, 1 KuechenPrint, 2 ThekePrint.  `printedAt` is the
// time in the closing lines (now, unless a caller reprints).
PrintResult printStornoBon(const QString& title, const QString& number, const ReceiptLines& lines,
                           const QString& operatorId, const QString& customerText, int slotKind,
                           int layoutVariant, const QString& paymentText, const QString& tableText,
                           int openDrawer, const QString& reason,
                           const QDateTime& printedAt = QDateTime::currentDateTime());

// The interim bill ("Zwischenrechnung") of an open order: header, title, the
// table text, every row of `lines` (the order list's layout: 1 PLU or marker,
// 2 seat, 4 name, 5 quantity, 6 line value) in a fixed form of its own, the
// total, date and time, operator, terminal, customer text and footer.  No VAT
// table, no tip, no bottom logo and never the drawer.  `slot` is the slot
// number (1 to 3), `layoutVariant` 1 or 2.
PrintResult printZwischenBon(const QString& title, const QString& titleSuffix, const ReceiptLines& lines,
                             const QString& operatorId, const QString& customerText, int slot,
                             int layoutVariant, const QString& tableText);
// The printed lines of one item row of the interim bill (without line feeds);
// none for a row left out.
QStringList zwischenBonItemLines(const ReceiptRow& row, bool printZutaten, const QString& currency);

#pragma once

// The order tickets that "Saldo" sends to the kitchen and the counter, the
// talons (one slip per article) and the cancellation slip of a line that was
// already sent.  Each document is one raw job; the *Bytes functions build it
// from given settings so that the bytes can be checked without a printer.

#include "printing/bonformula.h"
#include "printing/printercodes.h"
#include "printing/printerslots.h"
#include "printing/rawprint.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

// A row of a ticket list: index n is sub-item n of the order list (index 0
// the line's ID; 1 PLU or marker, 2 seat, 3 course, 4 name, 5 quantity,
// 6 line total, 11 kind, 12 sent flag).
using TicketRow = QStringList;

// The moment printed on the documents; tests fix it.
// The line under a ticket or talon row printed again after an interrupted
// print: the kitchen may have it already.
QString repeatMarkText();

QDateTime ticketNow();
void setTicketClock(std::function<QDateTime()> clock);
// "<date> <time>": the system short date and the system time.
QString ticketStampText(const QDateTime& when);

// The waiter as the documents show him: his Login name when
// GLOBAL/BedienerName is "1" (the id when the name is unknown), else the id.
QString ticketWaiterText(const QString& waiterId);

// What a ticket shows besides its rows.
struct TicketHead {
    QString tableCaption;
    QString waiterText;
    QString stamp;           // date and time
    QString dateLabel;       // language text 0552
    QString waiterLabel;     // language text 0157
    bool showPrices = false; // GLOBAL/SaldoPreis 1
    QString currency;        // GLOBAL/smCurrency
};
TicketHead readTicketHead(const QString& tableCaption, const QString& waiterId);

QByteArray bestellBonBytes(const PrinterSlotSettings& slot, const TicketHead& head, const QString& header,
                           const QList<TicketRow>& list, const QString& note, int kind, int courseHeadings,
                           const SpecialChars& lists);
// The kitchen (kind 1) or counter (kind 2) ticket of the unsent rows of its
// kind on a printer slot.  NotConfigured when the slot has no printer.
PrintResult printBestellBon(const QString& header, const QList<TicketRow>& list, const QString& waiterId,
                            const QString& note, int kind, const QString& tableCaption, int slot,
                            int courseHeadings);
// The same handed to the printer without waiting for its answer.
PendingPrint queueBestellBon(const QString& header, const QList<TicketRow>& list, const QString& waiterId,
                             const QString& note, int kind, const QString& tableCaption, int slot,
                             int courseHeadings);

// Talons: one per main line of the kind whose talon is not printed yet; the
// rows are BonLineRows (column 3 name, 10 kind, 12 talon flag).
QByteArray talonBytes(const PrinterSlotSettings& slot, const TicketHead& head, const QString& ticketNumber,
                      const QList<BonLineRow>& list, int taxMode, const QString& standardTax, int kind,
                      const QString& talonLabel, const QString& inhaltFont, const BonFormulas& formulas,
                      const BonFieldWords& words, const SpecialChars& lists);
// Route 1 kitchen (DRUCKER/KuechenPrint), 2 counter (ThekePrint), 3 bill
// (RechnungPrint); any other route has no printer.
int talonRouteSlot(int route);
[[nodiscard]] PrintResult printTalon(const QString& ticketNumber, const QList<BonLineRow>& list,
                                     const QString& waiterId, int taxMode, int kind,
                                     const QString& tableCaption, int route);
// The same talons on a given printer slot (the copies of "Saldo").
[[nodiscard]] PrintResult printTalonOnSlot(const QString& ticketNumber, const QList<BonLineRow>& list,
                                           const QString& waiterId, int taxMode, int kind,
                                           const QString& tableCaption, int slot);
PendingPrint queueTalonOnSlot(const QString& ticketNumber, const QList<BonLineRow>& list,
                              const QString& waiterId, int taxMode, int kind, const QString& tableCaption,
                              int slot);
// True when printTalon would print at least one talon of the kind.
bool hasTalonRows(const QList<BonLineRow>& list, int kind);

// Cancellation slip: kind 1 kitchen printer, 2 counter printer, 3 slot 5.
int stornoKindSlot(int kind);
QByteArray artikelStornoBonBytes(const PrinterSlotSettings& slot, const TicketHead& head,
                                 const QString& title, const QString& articleName, const QString& quantity,
                                 const QString& note, const SpecialChars& lists);
PrintResult printArtikelStornoBon(const QString& title, const QString& articleName, const QString& quantity,
                                  const QString& waiterId, const QString& note, const QString& unused,
                                  const QString& tableCaption, int kind);

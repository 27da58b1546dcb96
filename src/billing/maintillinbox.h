#pragma once

#include <QByteArray>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QList>
#include <functional>
#include <optional>

// What a main till does with the messages of its order terminals, which its
// companion program passes on one at a time: a bill ("6") is booked, printed
// and its table freed by the payment dialog's own code; "Saldo" ("7") prints
// the order's tickets on this till's printers; "56" prints the separate
// tickets, "8" the interim bill, "4" of a sent line the cancellation slip
// the terminal asked for; "778" answers that the master data are current;
// "772" registers the sending terminal.  A terminal that is not in
// TBL_TERMINALE gets "next" instead.  Everything else is logged.
//
// A message this till cannot check or carry out because its database does
// not answer (even after opening the connection again) is answered "berr":
// the terminal says the step was not done, or reads its bill back; never
// "next" (which would ask to register a registered terminal) and never
// "done" (which would leave it without a word).
//
// Every message gets exactly one answer, so the companion knows when the
// next one may come: the reply for the order terminal ("bnok", "berr",
// "next", "dnup", "Coon") or the acknowledgement "done", which the
// companion keeps to itself.  Nothing a peer sends runs as SQL: every value
// is checked and bound.

struct MainTillInbox {
    QSqlDatabase db; // the main connection (objConn) or a test's own
    int kassenId = 1;
    // Waits between prints while this till's screen stays alive; empty:
    // pauseKeepingScreenAlive.
    std::function<void(int ms)> pause;
    // How long a request for separate tickets waits for the order
    // terminal's talon flags to arrive.
    int talonFlagWaitMs = 2000;
};

inline const QByteArray kMainTillDone = QByteArrayLiteral("done");

// The answer to one chunk from the companion.  A bill that comes with a
// deadline (termmsg::dueMark from the companion, termmsg::untilMark from the
// order terminal on the database server's clock) is answered "berr" and not
// booked once the deadline has passed, nor once its terminal has withdrawn
// it (handedBillRecord); a message that cannot be read is answered "berr".
QByteArray handleMainTillMessage(const MainTillInbox& inbox, const QByteArray& chunk);

// A bill of an order terminal (message "6") as read from its fields.
struct TerminalBill {
    QList<qint64> lineIds; // one per unit; a line id may repeat
    qint64 order = 0;
    QString operatorId;
    bool paid = true;
    QString method;
    QString cash; // as typed; may be empty
    QString hausMode; // "1" takeaway, "2" in house
    double discount = 0;
    QString customerText;
    double tip = 0;
    QString caption;
    QString level;
    qint64 table = 0;
    int orderMode = 1;
    QString address;
    int terminal = 0;
    qint64 customerId = 0;
    int printMode = 1;
    int guests = 1;
};
// nullopt with the reason in `why` when a field is missing or malformed.
std::optional<TerminalBill> parseBillMessage(const QStringList& fields, QString* why = nullptr);

// The terminal number that a message names (the field by message type);
// 0 when the message carries none or it is no number.
int messageTerminal(const QStringList& fields);

// Whether terminal `number` is in TBL_TERMINALE, or Unreadable when that
// could not be read (the database unreachable even after opening the
// connection again): never taken for an unknown terminal.
enum class TerminalKnown { Yes, No, Unreadable };
[[nodiscard]] TerminalKnown isKnownTerminal(const QSqlDatabase& db, int number);
// Adds it with the name "Bestellterminal <number>" (no-op when it is
// there); false when it is not registered now.
[[nodiscard]] bool registerKnownTerminal(const QSqlDatabase& db, int number);

// Installs the handler for this program's main till (the terminal link calls it).
void installMainTillInbox();

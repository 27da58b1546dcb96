#pragma once

#include "pos/terminalmessages.h"
#include "printing/deviceexchange.h"

#include <QByteArray>
#include <QStringList>
#include <functional>
#include <optional>

class frmMain;
class TerminalLink;

// The terminal link as the POS screen uses it: opened when the screen of a
// networked terminal loads, watched by its Timer3, its replies acted on by
// an order terminal.  The services of posServices() and the program end's
// leave message are filled from here.

// The link of this terminal while it is open, else nullptr.
TerminalLink* terminalLink();
// Replaces the link (tests); the old one is deleted.
void setTerminalLink(TerminalLink* link);
// What `link` receives is handled here (receiveOnTerminalLink), and the end
// of its peer reaches the wait for a bill.
void actOnTerminalLink(TerminalLink* link);

// Sends one message on the link; false when there is no accepted peer.  A
// bill (message "6") starts the wait for its reply.
bool sendOnTerminalLink(const QStringList& fields);
// The same, giving the id the request went under (0: not sent).  A window
// that waits for the answer itself and gives up on it forgets the request:
// an answer that comes later is written down and shows nothing.
quint64 askOnTerminalLink(const QStringList& fields);
void forgetTerminalRequest(quint64 request);

// What the shared database says of a bill that an order terminal handed to
// its main till.
struct HandedBillState {
    enum Kind {
        Undecided, // the main till is booking it right now: ask again
        Booked,    // booked under `rechnungsnr`
        Open,      // not booked; its units are still open
        NotBooked, // not booked; its units are no longer all open
        Unreadable // the database could not be read (even after opening the connection again)
    };
    Kind kind = Undecided;
    QString rechnungsnr;
};
// Reads back the bill sent as `request`; with `withdraw` it is withdrawn in
// the same step unless it is booked (no till books it afterwards).
using HandedBillReadBack = std::function<HandedBillState(quint64 request, bool withdraw)>;
// The terminal knows the bill is booked: its record may go.
using HandedBillForget = std::function<void(quint64 request)>;
// Sends a bill and waits for the main till's answer to it (its request id).
// When none comes in time (PROGRAMM/BillWaitSeconds, or "berr") or the link
// breaks, the terminal reads the bill back with `readBack`, withdrawing it,
// and says what the database holds: booked as bill N, or not booked.  An
// answer to an earlier bill, or one that comes after the wait, changes
// nothing on screen and is written to the journal.
// `until`: the bill's deadline on the database server's clock, sent with
// it (termmsg::untilMark): the main till books it only before then.
// The read-back goes on while the database cannot be read or the bill's
// lines stay locked (the connection is opened again on each try), at most
// PROGRAMM/BillReadBackSeconds after the wait ended; then the terminal says
// what it knows: that nobody can tell yet whether the bill was booked.
bool sendBillOnTerminalLink(const QStringList& fields, HandedBillReadBack readBack,
                            HandedBillForget forget = nullptr, std::optional<qint64> until = std::nullopt);
// Whether this order terminal still waits for what became of a bill.
bool waitingForMainTill();
// The terminal's words for a bill read back; for Undecided and Unreadable
// what it says when the read-back's deadline has passed.
QString handedBillText(const HandedBillState& state, bool printed);
// How long the read-back may go on after the wait (PROGRAMM/BillReadBackSeconds, 60 by default).
int billReadBackMs();

// Whether an order terminal can tell its main till now (the link flag is up
// and its companion is linked).
bool mainTillReachable();
// The cancellation slip of message 4 (its fields, type first) on this
// till's printer of the line's kind.
PrintResult printCancellationSlipOf(const QStringList& fields);
// An order terminal whose main till cannot be told (or did not print the
// slip, `why`): the slip is printed here where this terminal has a printer
// for it, and the terminal says what became of it.
void printCancellationSlipHere(const QStringList& fields,
                               const QString& why = QStringLiteral("Keine Verbindung mit Hauptkasse."));
// What an order terminal says when the main till booked its bill ("bnnp")
// but the receipt did not print there.
QString billNotPrintedAtMainTillText();

// A chunk the link received: handled one after the other, never while
// another is still being handled (a main till answers one message at a
// time) and on an order terminal never inside a message box's loop.  An
// order terminal acts on replies, a main till answers messages.
void receiveOnTerminalLink(const QByteArray& chunk);
// What an order terminal does with a reply (the other roles drop it).
void handleTerminalReply(frmMain* screen, const QByteArray& chunk);

// What a main till answers to a message its companion passes on (the
// billing installs it); without one a main till reads nothing.
using MainTillMessageHandler = std::function<QByteArray(const QByteArray& chunk)>;
void setMainTillMessageHandler(MainTillMessageHandler handler);
// The answer of this main till to one chunk, sent back on the link.
void answerMainTillMessage(const QByteArray& chunk);

// The connection button of an order terminal.
void btnConnect_Click(frmMain& screen);
// Shows the link state on the connection button.
void showLinkPicture(frmMain& screen, bool up);

// The longest wait for the main till's answer to a bill before the terminal
// takes it as "berr" (PROGRAMM/BillWaitSeconds, 30 by default).
int billWaitMs();

// Fills posServices() and the program end's leave message.
void installTerminalLinkServices();

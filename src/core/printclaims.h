#pragma once

// The kitchen-ticket flag (tpBestellPrint) and the talon flag
// (tpBestellTalonPrint) of an order line, and the claims that a print puts
// on them while it runs.
//
// A print that may take its time (a Saldo's tickets and talons, the payment
// dialog's talons, the main till's talons for an order terminal) first claims
// its lines: inside one transaction with the order locked it gives them a
// negative mark of this print and stores a claim record (TBL_CONFIG
// "Druckanspruch <mark>": the column, the claiming terminal and the time on
// the server's clock).  Once the printers have answered, the claim is settled:
// its lines become printed, or stay to be printed where their printer failed.
// A claim that is never settled (the till was killed, the server went away
// before the settling) is stale when its terminal is this one and no print of
// this process holds it (this till started again, or its own settling
// failed), or when it is older than staleClaimMs() (another terminal that
// went).  releaseStalePrintClaims() then gives its lines back to be printed
// again, as a repeat ("Wiederholung"): they may have reached the printer
// before the till went.

#include <QList>
#include <QSet>
#include <QSqlDatabase>
#include <QString>
#include <QVariantList>

namespace printflag {

// What either flag holds.
constexpr int NotPrinted = 0;
// Printed (the final value of every path that prints).
constexpr int Printed = 1;
// A talon printed by the main till for an order terminal in earlier
// versions: printed.  No path writes it any more.
constexpr int PrintedEarlier = 2;
// Not printed for sure: a print that may have reached the printer was
// interrupted.  Printed again, marked as a repeat.
constexpr int PrintAgain = 3;
// Below 0: claimed by a print under way (see PrintClaim).

// A flag as a list holds it ("0", "", "3"): to be printed now.
bool isToPrint(const QString& flagText);
// "3": to be printed again, as a repeat.
bool isPrintAgain(const QString& flagText);
// Anything but "0" or empty: the kitchen may have the line (printed, being
// printed, or printed by an interrupted print).
bool mayHaveBeenPrinted(const QString& flagText);
// The SQL condition of a line to be printed now, on `column`.
QString toPrintCondition(const QString& column);

} // namespace printflag

// The column names.
inline const QString kTicketFlag = QStringLiteral("tpBestellPrint");
inline const QString kTalonFlag = QStringLiteral("tpBestellTalonPrint");

// One print's claim on lines of one flag.  Lines to be printed afresh carry
// `mark`, lines to be printed again `mark - 1` (so a failed print leaves each
// as it was).
struct PrintClaim {
    QString column;
    qint64 mark = 0; // even and negative; 0: no claim

    // "<column> = CASE ... END" and its two values: the SET part that claims a
    // line to be printed (see printflag::toPrintCondition).
    QString claimAssignment() const;
    QVariantList claimValues() const;
    // Whether a flag value read back belongs to this claim, and whether it
    // is a line printed again.
    bool holds(qint64 value) const { return mark != 0 && (value == mark || value == mark - 1); }
    bool isAgain(qint64 value) const { return mark != 0 && value == mark - 1; }
};

// A claim not yet stored, with a new mark.
PrintClaim newPrintClaim(const QString& column);

// Inside the claiming transaction, with the order locked: stores the claim's
// record.  From here until settlePrintClaim or forgetPrintClaim the claim is
// held by this process.  false with the program's text in `error`.
[[nodiscard]] bool recordPrintClaim(const QSqlDatabase& db, const PrintClaim& claim, QString* error);

// The claim's transaction did not commit: nothing of it was stored.
void forgetPrintClaim(const PrintClaim& claim);

// The print has its answers: the claimed lines become printed, or, for the
// kinds (tpMode) in `failedModes`, what they were before the claim (to be
// printed, or to be printed again), wherever a move took them meanwhile; the
// record goes with them.  "" or the program's text of what failed: the claim
// then stays, and is released as stale at the next print of this till (its
// lines printed again, as a repeat).
[[nodiscard]] QString settlePrintClaim(const QSqlDatabase& db, const PrintClaim& claim,
                                       const QSet<int>& failedModes = {});

// Takes over the claims on `column` that terminal `terminal` made on the lines
// of kind `mode` of order `bonNr` (an order terminal hands its talons to the
// main till): they become `into`'s, which this process holds.  In a
// transaction of its own; `lines` the number of lines taken.  false with the
// program's text in `error`.
[[nodiscard]] bool takeOverPrintClaims(const QSqlDatabase& db, const PrintClaim& into, qint64 bonNr, int mode,
                                       int terminal, int* lines, QString* error);

// How old another terminal's claim must be to count as stale.
int staleClaimMs();

// Releases every stale claim (see above) on both flags: its lines become
// "to be printed again", each claim in a transaction of its own with the
// orders locked; a journal line names each.  `released` counts the lines.
// "" or the program's text of the first failure.
[[nodiscard]] QString releaseStalePrintClaims(const QSqlDatabase& db, int* released = nullptr);

#pragma once

#include <QString>
#include <functional>

// The command words by which dialogs steer the POS screen: a dialog writes one
// word into the screen's command box, and the box's change handler acts on it.
enum class PosCommand { None, Start, StartMenu, Tisch, Reset, Logoff, ZAbrechnung };

// The word as written ("start", "startmenu", "tisch", "reset", "logoff",
// "zabrechnung"); exact, case matters.  Anything else is PosCommand::None.
PosCommand parsePosCommand(const QString& text);
QString posCommandWord(PosCommand command);

// What the words do on the screen.  Every member may be empty (then that step
// is skipped).
struct PosCommandHandlers {
    std::function<void()> refillOrderList;      // populateWare on LvWare
    std::function<void()> disableArtikelEdit;   // cmdArtikelEdit off
    std::function<void()> pumpMessages;         // let waiting events run
    std::function<int()> programStart;          // intProgramStart
    std::function<void()> startThekeOrder;      // a new counter order
    std::function<void()> startAusserHausOrder; // a new takeaway order
    std::function<void()> showTischplan;        // the table plan
    std::function<void()> logoff;               // btnLogoff_Click
    std::function<void(int ms)> wait;           // a pause that keeps the screen live
    std::function<void()> showCashSummary;      // showKassenbestand of the open period until now
    std::function<void()> repaint;
};

// Runs the word.  Returns true when the caller may empty the command box
// afterwards: always, except after "logoff", which may have closed the screen.
bool handleRestartCommand(const QString& text, const PosCommandHandlers& handlers);

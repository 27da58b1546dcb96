/*
 * Translates command words to enum values and back, and runs the steps that belong to a word. The
 * steps are handlers supplied by the caller, run one after the other in the order written here; an
 * unset handler is skipped, so a caller can provide just the ones it needs.
 */
#include "pos/commandwords.h"

namespace {

void run(const std::function<void()>& f) {
    if (f) f();
}

} // namespace

PosCommand parsePosCommand(const QString& text) {
    if (text == QLatin1String("start")) return PosCommand::Start;
    if (text == QLatin1String("startmenu")) return PosCommand::StartMenu;
    if (text == QLatin1String("tisch")) return PosCommand::Tisch;
    if (text == QLatin1String("reset")) return PosCommand::Reset;
    if (text == QLatin1String("logoff")) return PosCommand::Logoff;
    if (text == QLatin1String("zabrechnung")) return PosCommand::ZAbrechnung;
    return PosCommand::None;
}

QString posCommandWord(PosCommand command) {
    // No default branch, so a compiler can warn when a new command is added without its word.
    switch (command) {
    case PosCommand::Start:
        return QStringLiteral("start");
    case PosCommand::StartMenu:
        return QStringLiteral("startmenu");
    case PosCommand::Tisch:
        return QStringLiteral("tisch");
    case PosCommand::Reset:
        return QStringLiteral("reset");
    case PosCommand::Logoff:
        return QStringLiteral("logoff");
    case PosCommand::ZAbrechnung:
        return QStringLiteral("zabrechnung");
    case PosCommand::None:
        break;
    }
    return QString();
}

bool handleRestartCommand(const QString& text, const PosCommandHandlers& h) {
    switch (parsePosCommand(text)) {
    case PosCommand::Start:
        run(h.refillOrderList);
        run(h.disableArtikelEdit);
        break;
    case PosCommand::StartMenu:
        run(h.refillOrderList);
        run(h.disableArtikelEdit);
        run(h.pumpMessages);
        break;
    case PosCommand::Tisch: {
        // Without a handler the value is 1. Only 2 and 3 start an order directly; 1 and any other
        // value lead to the table plan.
        const int start = h.programStart ? h.programStart() : 1;
        if (start == 2)
            run(h.startThekeOrder);
        else if (start == 3)
            run(h.startAusserHausOrder);
        else
            run(h.showTischplan);
        break;
    }
    case PosCommand::Reset:
        run(h.showTischplan);
        break;
    case PosCommand::Logoff:
        run(h.logoff);
        // The handler may have closed the screen, so the caller must not touch the command box
        // after this.
        return false;
    case PosCommand::ZAbrechnung:
        // Waiting events run before the pause and the summary.
        run(h.pumpMessages);
        if (h.wait) h.wait(1000);
        run(h.showCashSummary);
        run(h.repaint);
        break;
    case PosCommand::None:
        break;
    }
    return true;
}

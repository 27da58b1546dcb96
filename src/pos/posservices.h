#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>

class frmMain;

// Services of other subsystems that the POS screen calls.  The subsystems set
// them when the program starts (they sit above the POS and cannot be called
// from here directly); an empty member means the service is not there yet
// and the screen goes on without it.
struct PosServices {
    // Daily closing: start of the period not yet closed, and the cash summary
    // of a period into the closing panel (texts "dd.mm.yyyy hh:nn:ss").
    std::function<QDateTime()> getOpenPeriodStart;
    std::function<void(frmMain& screen, const QString& from, const QString& to)> showKassenbestand;

    // A function of the function screen ran (its button, or the
    // administrator-password gate for it): the subsystem that owns the
    // function does its work; `panel` (pbF1..pbF6) is already shown, empty for
    // a function without panel.  `actionCode` is the administrator-password
    // code of a guarded function (1 bill list, 2 Z closing, 5 deposit,
    // 6 withdrawal), 0 for the others.
    std::function<void(frmMain& screen, const QString& function, const QString& panel, int actionCode)>
        runFunction;
    // Guarded functions on the order screen and the bill panel, run once the
    // right is there (the operator's own or an administrator's password):
    // 4 happy-hour price, 9 immediate storno, 10 storno after Saldo,
    // 11 bill reactivation.
    std::function<void(frmMain& screen, int actionCode)> runGuardedAction;

    // Terminal link: opens the sockets of a networked terminal, starts the
    // companion program, watches the link (every 333 ms) and sends the leave
    // message.
    std::function<void(frmMain& screen)> openLink;
    std::function<void(frmMain& screen)> startCompanion;
    std::function<void(frmMain& screen)> watchLink;
    // Sends one terminal message (type first) on the link, and writes the
    // open-table snapshot of a main till.
    std::function<void(const QStringList& fields)> sendTerminalMessage;
    std::function<void()> writeOpenTablesSnapshot;
    // Whether an order terminal can tell its main till now; unset: as the
    // link flag says.
    std::function<bool()> mainTillReachable;
};

PosServices& posServices();

#include "pos/saldoaction.h"

#include "core/database.h"
#include "core/msgbox.h"
#include "core/programstate.h"
#include "core/settings.h"
#include "pos/frmmain.h"
#include "pos/orderentrypanel.h"
#include "pos/poswindows.h"
#include "pos/saldo.h"
#include "pos/terminallinkscreen.h"

#include <QLabel>

void cmdSaldo_Click(frmMain& screen) {
    if (intKassenStatus == 2 && !blnHauptkasseOnline) {
        const int answer = MsgCstm2(QStringLiteral("WARNUNG!\r\n\r\nKeine Verbindung mit Hauptkasse."),
                                    QStringLiteral("WARNUNG!"), 3, 1, false, {QStringLiteral("Ok")});
        if (answer == 1) return;
    }
    const bool logoff = readSettingInt(QStringLiteral("GLOBAL"), QStringLiteral("LogoffAfterOrder"), 0) == 1;

    SaldoContext ctx;
    ctx.db = objConn();
    ctx.kassenStatus = intKassenStatus;
    ctx.hauptkasseOnline = blnHauptkasseOnline;
    ctx.bonNr = screen.lngBonNr;
    ctx.kellnerID = strKellnerID;
    ctx.tableCaption = screen.lblTisch()->text();
    ctx.gangVisible =
        readSetting(QStringLiteral("GLOBAL"), QStringLiteral("GangVisible")) == QLatin1String("0") ? 0 : 1;
    ctx.kRabatt = screen.dblKRabatt;
    ctx.items = screen.orderEntry()->orderList().items;
    // An order terminal leaves the tickets to the main till.
    ctx.sendToMainTill = [&ctx] {
        sendOnTerminalLink(termmsg::saldo(ctx.bonNr, ctx.kellnerID, ctx.tableCaption, intKassenID));
    };
    // The screen stays disabled while the tickets print, so that a second
    // press cannot send the same lines again during the pauses.
    screen.setEnabled(false);
    const SaldoOutcome out = sendSaldo(ctx);
    screen.setEnabled(true);
    if (out.empty) return;
    // Nothing was sent: the order stays on the screen.
    if (!out.refused.isEmpty()) {
        MsgCstm(out.message(), QStringLiteral("Saldo"), 3, 1, false, {QStringLiteral("Ok")});
        return;
    }
    // Printers that failed and lines that could not be marked as sent.
    if (!out.message().isEmpty())
        MsgCstm(out.message(), QStringLiteral("Saldo"), 3, 1, false, {QStringLiteral("Ok")});

    screen.lngKundenID = 0;
    screen.lngBonNr = 0;
    screen.dblKRabatt = 0;
    screen.strKundenText.clear();
    if (logoff &&
        readSetting(QStringLiteral("GLOBAL"), QStringLiteral("Operationlogin")) != QLatin1String("0"))
        screen.btnLogoff_Click();
    else
        screen.showStartScreen();
}

void registerSaldoAction() {
    registerPosAction(posactions::Saldo, [](frmMain& screen) { cmdSaldo_Click(screen); });
}

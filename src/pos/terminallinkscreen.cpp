#include "pos/terminallinkscreen.h"

#include "core/database.h"
#include "core/frmsetup.h"
#include "core/journal.h"
#include "core/msgbox.h"
#include "core/programend.h"
#include "core/programstate.h"
#include "core/settings.h"
#include "pos/exchangefiles.h"
#include "pos/frmmain.h"
#include "pos/posservices.h"
#include "pos/terminallink.h"
#include "pos/touchbutton.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>

namespace {

QPointer<TerminalLink> g_link;
QTimer* g_billWait = nullptr;

MainTillMessageHandler& mainTillHandler() {
    static MainTillMessageHandler handler;
    return handler;
}

const QStringList kOk{QStringLiteral("Ok")};

void enableScreen(frmMain& screen) {
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
    screen.setEnabled(true);
}

void stopBillWait() {
    if (g_billWait) g_billWait->stop();
}

void billFailed(frmMain& screen) {
    stopBillWait();
    enableScreen(screen);
    frmSetup::closeSplash();
    MsgCstm2(QStringLiteral("FEHLER!\r\n\r\nWiederholen sie den Vorgang"), QStringLiteral("FEHLER!"), 3, 1, false,
             kOk);
}

void startBillWait() {
    if (!g_billWait) {
        g_billWait = new QTimer(qApp);
        g_billWait->setSingleShot(true);
        QObject::connect(g_billWait, &QTimer::timeout, [] {
            writeJournal(QStringLiteral("Terminal-Verbindung: keine Antwort der Hauptkasse auf die Rechnung"));
            if (frmMain* screen = frmMain::instance()) billFailed(*screen);
        });
    }
    g_billWait->start(billWaitMs());
}

} // namespace

int billWaitMs() {
    const int s = readSettingInt(QStringLiteral("PROGRAMM"), QStringLiteral("BillWaitSeconds"), 30);
    return qBound(1, s, 3600) * 1000;
}

TerminalLink* terminalLink() {
    return g_link;
}

void setTerminalLink(TerminalLink* link) {
    if (g_link && g_link != link) delete g_link.data();
    g_link = link;
}

bool sendOnTerminalLink(const QStringList& fields) {
    const bool sent = g_link && g_link->send(fields);
    if (sent && fields.value(0) == QLatin1String("6")) startBillWait();
    pumpMessages();
    return sent;
}

void showLinkPicture(frmMain& screen, bool up) {
    if (TouchButton* b = screen.navButton(QStringLiteral("btnConnect"))) {
        // Green while linked, red when the link is down (colour numbers: red in the low byte).
        b->setBackAndHoverColor(up ? 0x327D2E : 0x1C1CB7);
        b->setForeColor(0xFFFFFF);
    }
}

void setMainTillMessageHandler(MainTillMessageHandler handler) {
    mainTillHandler() = std::move(handler);
}

void answerMainTillMessage(const QByteArray& chunk) {
    const MainTillMessageHandler& handler = mainTillHandler();
    if (!handler) return;
    const QByteArray answer = handler(chunk);
    if (g_link && !answer.isEmpty()) g_link->sendRaw(answer);
}

void handleTerminalReply(frmMain& screen, const QByteArray& chunk) {
    if (intKassenStatus == 1) {
        answerMainTillMessage(chunk);
        return;
    }
    if (intKassenStatus != 2) return;
    switch (termmsg::reply(chunk)) {
    case termmsg::Reply::Coon:
        blnHauptkasseOnline = true;
        showLinkPicture(screen, true);
        screen.setEnabled(true);
        break;
    case termmsg::Reply::Noon:
        blnHauptkasseOnline = false;
        showLinkPicture(screen, false);
        break;
    case termmsg::Reply::Berr:
        billFailed(screen);
        break;
    case termmsg::Reply::Bnok:
        stopBillWait();
        pumpMessages();
        pauseKeepingScreenAlive(1000);
        frmSetup::closeSplash();
        enableScreen(screen);
        pumpMessages();
        screen.txtTotal()->setText(QStringLiteral("0,00"));
        screen.lngKundenID = 0;
        pumpMessages();
        screen.showTischplan();
        break;
    case termmsg::Reply::Next:
        if (!blnHauptkasseOnline) break;
        stopBillWait(); // the main till booked nothing
        enableScreen(screen);
        frmSetup::closeSplash();
        if (MsgCstm2(QStringLiteral("Unbekannter Bestellterminal!\r\nWollen Sie ihn bei der Hauptkasse "
                                    "registrieren lassen?"),
                     QStringLiteral("WARNUNG!"), 3, 1, false, {QStringLiteral("ja"), QStringLiteral("nein")}) == 1)
            sendOnTerminalLink(termmsg::registerTerminal(intKassenID, strKellnerID));
        pumpMessages();
        break;
    case termmsg::Reply::Dnup:
        enableScreen(screen);
        frmSetup::closeSplash();
        MsgCstm(QStringLiteral("Update erfolgreich beendet."), QStringLiteral("Update"), 2, 1, false, kOk);
        break;
    case termmsg::Reply::Ackt:
        if (MsgCstm(QStringLiteral("Bestelldaten aktualisieren?"), QStringLiteral("WARNUNG!"), 4, 1, false,
                    {QStringLiteral("ja"), QStringLiteral("nein")}) == 1) {
            sendOnTerminalLink(termmsg::refreshOrders(intKassenID, strKellnerID));
            frmSetup::showSplash();
            screen.setEnabled(false);
            QApplication::setOverrideCursor(Qt::WaitCursor);
        }
        break;
    case termmsg::Reply::None:
        logRefusedPeerInput(QStringLiteral("unbekannte Antwort verworfen"), chunk);
        break;
    }
}

void btnConnect_Click(frmMain& screen) {
    if (intKassenStatus != 2) return;
    if (blnHauptkasseOnline) {
        showLinkPicture(screen, true);
        sendOnTerminalLink(termmsg::connectCheck(intKassenID, strKellnerID));
        return;
    }
    showLinkPicture(screen, false);
    MsgCstm(QStringLiteral("WARNUNG!\r\nKeine Verbindung mit Hauptkasse."), QStringLiteral("WARNUNG!"), 3, 1, false,
            kOk);
}

void installTerminalLinkServices() {
    PosServices& s = posServices();
    s.openLink = [](frmMain& screen) {
        if (intKassenStatus == 0) return;
        auto* link = new TerminalLink(TerminalLink::configFromSettings(), qApp);
        setTerminalLink(link);
        QObject::connect(link, &TerminalLink::received, &screen, [&screen](const QByteArray& chunk) {
            handleTerminalReply(screen, chunk);
        });
        if (!link->open()) {
            writeJournal(QStringLiteral("Terminal-Verbindung: ") + link->error());
            blnHauptkasseOnline = false;
            showLinkPicture(screen, false);
            MsgCstm(QStringLiteral("Die Verbindung zwischen den Kassen ist nicht geöffnet.\r\n\r\n") + link->error(),
                    QStringLiteral("Terminal-Verbindung"), 1, 1, false, kOk);
        }
    };
    s.startCompanion = [](frmMain&) {
        if (g_link && !g_link->error().isEmpty()) return;
        if (g_link) g_link->startCompanion();
    };
    s.watchLink = [](frmMain& screen) {
        if (!g_link) return;
        if (g_link->watch() == TerminalLink::WatchResult::LinkDown) {
            blnHauptkasseOnline = false;
            showLinkPicture(screen, false);
        }
    };
    s.sendTerminalMessage = [](const QStringList& fields) { sendOnTerminalLink(fields); };
    s.writeOpenTablesSnapshot = [] {
        if (intKassenStatus == 1) writeOpenTablesFile(objConn(), intKassenID);
    };
    ProgramEndServices& end = programEndServices();
    end.sendLeaveMessage = [] {
        if (g_link && g_link->state() != TerminalLink::State::Closed) g_link->sendLeave();
        pumpMessages();
    };
}

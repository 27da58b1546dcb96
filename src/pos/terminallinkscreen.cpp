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
#include <QScopeGuard>
#include <QTimer>

namespace {

QPointer<TerminalLink> g_link;

MainTillMessageHandler& mainTillHandler() {
    static MainTillMessageHandler handler;
    return handler;
}

const QStringList kOk{QStringLiteral("Ok")};

void enableScreen(frmMain* screen) {
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
    if (screen) screen->setEnabled(true);
}

// The wait of an order terminal for the main till's answer to one bill.
struct BillWait {
    QTimer* timer = nullptr; // the longest wait for the answer
    QTimer* retry = nullptr; // the main till is booking it right now: asked again
    HandedBillReadBack readBack;
    bool active = false;
    bool final = false;   // no answer will come any more: the database decides
    bool refused = false; // the answer was "berr"
    bool printed = true;
};
BillWait g_wait;

void stopBillWait() {
    g_wait.active = false;
    g_wait.readBack = nullptr;
    if (g_wait.timer) g_wait.timer->stop();
    if (g_wait.retry) g_wait.retry->stop();
}

void billFailed(frmMain* screen) {
    stopBillWait();
    enableScreen(screen);
    frmSetup::closeSplash();
    MsgCstm2(QStringLiteral("FEHLER!\r\n\r\nWiederholen sie den Vorgang"), QStringLiteral("FEHLER!"), 3, 1, false,
             kOk);
}

// The bill is booked: the order on the screen is done.  The screen may go
// while the events are pumped.
void billBooked(frmMain* shown, bool pause) {
    QPointer<frmMain> screen(shown);
    pumpMessages();
    if (pause) pauseKeepingScreenAlive(1000);
    frmSetup::closeSplash();
    enableScreen(screen);
    pumpMessages();
    if (!screen) return;
    screen->txtTotal()->setText(QStringLiteral("0,00"));
    screen->lngKundenID = 0;
    pumpMessages();
    if (screen) screen->showTischplan();
}

void decideBill();

void ensureBillTimers() {
    if (g_wait.timer) return;
    g_wait.timer = new QTimer(qApp);
    g_wait.timer->setSingleShot(true);
    QObject::connect(g_wait.timer, &QTimer::timeout, [] {
        writeJournal(QStringLiteral("Terminal-Verbindung: keine Antwort der Hauptkasse auf die Rechnung"));
        if (!g_wait.readBack) {
            billFailed(frmMain::instance());
            return;
        }
        g_wait.final = true;
        decideBill();
    });
    g_wait.retry = new QTimer(qApp);
    g_wait.retry->setSingleShot(true);
    QObject::connect(g_wait.retry, &QTimer::timeout, [] { decideBill(); });
}

void startBillWait(HandedBillReadBack readBack, bool printed) {
    ensureBillTimers();
    g_wait.retry->stop();
    g_wait.readBack = std::move(readBack);
    g_wait.active = true;
    g_wait.final = false;
    g_wait.refused = false;
    g_wait.printed = printed;
    g_wait.timer->start(billWaitMs());
}

// What the database holds decides what the terminal says.  Before the wait
// is over only a booked bill ends it: the main till may still book the bill
// until its deadline, which has passed once the wait is over or "berr" came.
void decideBill() {
    if (!g_wait.active || !g_wait.readBack) return;
    const HandedBillState state = g_wait.readBack();
    if (state.kind == HandedBillState::Undecided) {
        g_wait.retry->start(1000);
        return;
    }
    if (state.kind != HandedBillState::Booked && !g_wait.final) return;
    const bool refused = g_wait.refused;
    const bool printed = g_wait.printed;
    stopBillWait();
    frmMain* screen = frmMain::instance();
    writeJournal(QStringLiteral("Terminal-Verbindung: Rechnung ") +
                 (state.kind == HandedBillState::Booked
                      ? QStringLiteral("als Bon %1 gebucht").arg(state.rechnungsnr)
                      : QStringLiteral("nicht gebucht")));
    if (state.kind == HandedBillState::Booked) {
        QPointer<frmMain> alive(screen);
        frmSetup::closeSplash();
        enableScreen(screen);
        MsgCstm2(handedBillText(state, printed), QStringLiteral("Rechnung..."), 2, 1, false, kOk);
        billBooked(alive, false);
        return;
    }
    if (refused) {
        billFailed(screen);
        return;
    }
    enableScreen(screen);
    frmSetup::closeSplash();
    MsgCstm2(handedBillText(state, printed), QStringLiteral("FEHLER!"), 3, 1, false, kOk);
}

// The link broke while the terminal waits: a bill already booked is said at
// once, anything else when the wait is over.
void billLinkLost() {
    if (g_wait.active && g_wait.readBack) decideBill();
}

QList<QByteArray>& linkInbox() {
    static QList<QByteArray> inbox;
    return inbox;
}
bool g_handlingLink = false;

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

void actOnTerminalLink(TerminalLink* link) {
    QObject::connect(link, &TerminalLink::received, link, &receiveOnTerminalLink);
    QObject::connect(link, &TerminalLink::peerLost, link, &billLinkLost);
}

bool sendOnTerminalLink(const QStringList& fields) {
    const bool sent = g_link && g_link->send(fields);
    if (sent && fields.value(0) == QLatin1String("6")) startBillWait(nullptr, true);
    pumpMessages();
    return sent;
}

bool sendBillOnTerminalLink(const QStringList& fields, HandedBillReadBack readBack) {
    const bool sent = g_link && g_link->send(fields);
    // Field 18 of a bill: 0 no receipt, 1 receipt, 2 business receipt.
    if (sent) startBillWait(std::move(readBack), fields.value(18) != QLatin1String("0"));
    pumpMessages();
    return sent;
}

bool waitingForMainTill() {
    return g_wait.active;
}

QString handedBillText(const HandedBillState& state, bool printed) {
    switch (state.kind) {
    case HandedBillState::Booked:
        return QStringLiteral("Die Rechnung wurde als Bon %1 gebucht.").arg(state.rechnungsnr) +
               (printed ? QStringLiteral("\r\nDer Bon wird an der Hauptkasse gedruckt.") : QString());
    case HandedBillState::Open:
        return QStringLiteral(
            "FEHLER!\r\n\r\nDie Rechnung wurde nicht gebucht.\r\nDie Bestellung ist weiter offen.");
    case HandedBillState::NotBooked:
        return QStringLiteral("FEHLER!\r\n\r\nDie Rechnung wurde nicht gebucht.");
    case HandedBillState::Undecided:
        break;
    }
    return QString();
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
    // The link is looked up again: it may have a new peer by now.
    if (g_link && !answer.isEmpty()) g_link->sendRaw(answer);
}

void receiveOnTerminalLink(const QByteArray& chunk) {
    linkInbox().append(chunk);
    // A chunk that comes while another is handled (its handler waits for a
    // printer or a message box) waits its turn.
    if (g_handlingLink) return;
    g_handlingLink = true;
    auto done = qScopeGuard([] { g_handlingLink = false; });
    while (!linkInbox().isEmpty()) {
        const QByteArray next = linkInbox().takeFirst();
        if (intKassenStatus == 1)
            answerMainTillMessage(next);
        else
            handleTerminalReply(frmMain::instance(), next);
    }
}

void handleTerminalReply(frmMain* screen, const QByteArray& chunk) {
    if (intKassenStatus != 2) return;
    QPointer<frmMain> alive(screen);
    switch (termmsg::reply(chunk)) {
    case termmsg::Reply::Coon:
        blnHauptkasseOnline = true;
        if (screen) {
            showLinkPicture(*screen, true);
            screen->setEnabled(true);
        }
        break;
    case termmsg::Reply::Noon:
        blnHauptkasseOnline = false;
        if (screen) showLinkPicture(*screen, false);
        billLinkLost();
        break;
    case termmsg::Reply::Berr:
        if (g_wait.active && g_wait.readBack) {
            // Past its deadline the main till books nothing more: the
            // database says whether it did before.
            g_wait.final = true;
            g_wait.refused = true;
            decideBill();
        } else {
            billFailed(screen);
        }
        break;
    case termmsg::Reply::Bnok:
        stopBillWait();
        billBooked(screen, true);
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
            if (alive) alive->setEnabled(false);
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
        actOnTerminalLink(link);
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

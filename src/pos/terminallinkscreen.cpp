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
#include "printing/ordertickets.h"

#include <QApplication>
#include <QDebug>
#include <QElapsedTimer>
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
    HandedBillForget forget;
    quint64 request = 0; // the id the bill was sent under
    bool active = false;
    bool final = false;   // no answer will come any more: the database decides
    bool refused = false; // the answer was "berr"
    bool printed = true;
    QElapsedTimer finalSince; // since the wait ended: the read-back's deadline
};
BillWait g_wait;

// The other requests of this terminal whose answer is still to come (their
// fields by id, the latest last): an answer acts only on the request it
// names, and only once.
QList<std::pair<quint64, QStringList>>& askedRequests() {
    static QList<std::pair<quint64, QStringList>> asked;
    return asked;
}
constexpr int kMaxAsked = 64;

std::optional<QStringList> takeAsked(std::optional<quint64> request) {
    if (!request) return std::nullopt;
    auto& asked = askedRequests();
    for (int i = 0; i < asked.size(); ++i)
        if (asked.at(i).first == *request) return asked.takeAt(i).second;
    return std::nullopt;
}

// What came on the link for a request this terminal no longer waits for (or
// never sent): written down, nothing on screen changes.
void logStaleAnswer(const termmsg::Envelope& e) {
    const QString what = QStringLiteral("Antwort \"%1\" auf eine nicht mehr erwartete Anfrage%2 verworfen")
                             .arg(QString::fromLatin1(e.message.left(4)),
                                  e.request ? QStringLiteral(" (%1)").arg(*e.request) : QString());
    qWarning().noquote() << "Terminal-Verbindung:" << what;
    writeJournal(QStringLiteral("Terminal-Verbindung: ") + what);
}

void stopBillWait() {
    g_wait.active = false;
    g_wait.readBack = nullptr;
    g_wait.forget = nullptr;
    if (g_wait.timer) g_wait.timer->stop();
    if (g_wait.retry) g_wait.retry->stop();
}

// The Part's "berr": the main till did not do what was asked.
void sayNotDone(frmMain* screen) {
    enableScreen(screen);
    frmSetup::closeSplash();
    MsgCstm2(QStringLiteral("FEHLER!\r\n\r\nWiederholen sie den Vorgang"), QStringLiteral("FEHLER!"), 3, 1, false,
             kOk);
}

void billFailed(frmMain* screen) {
    stopBillWait();
    sayNotDone(screen);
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

// --- The inbox ------------------------------------------------------------------------

// Everything the link brings and every end of a wait is handled here, one
// after the other, never while another is still being handled (a box it
// shows waits for a person) and, on an order terminal, never inside the
// loop of a message box or another modal window: a reply may end the
// window such a box belongs to.  It waits until the box is closed.
QList<std::function<void()>>& linkInbox() {
    static QList<std::function<void()>> inbox;
    return inbox;
}
bool g_handlingLink = false;
int g_inboxHeld = 0; // a sender pumps the events right after sending
QTimer* g_inboxTimer = nullptr;

void runLinkInbox();

void runLinkInboxLater(int ms) {
    if (!g_inboxTimer) {
        g_inboxTimer = new QTimer(qApp);
        g_inboxTimer->setSingleShot(true);
        QObject::connect(g_inboxTimer, &QTimer::timeout, [] { runLinkInbox(); });
    }
    if (!g_inboxTimer->isActive()) g_inboxTimer->start(ms);
}

void runLinkInbox() {
    if (g_handlingLink || linkInbox().isEmpty()) return;
    if (g_inboxHeld > 0 || (intKassenStatus == 2 && QApplication::activeModalWidget())) {
        runLinkInboxLater(100);
        return;
    }
    g_handlingLink = true;
    auto done = qScopeGuard([] { g_handlingLink = false; });
    while (!linkInbox().isEmpty()) {
        const std::function<void()> next = linkInbox().takeFirst();
        next();
    }
}

void toInbox(std::function<void()> job) {
    linkInbox().append(std::move(job));
    runLinkInbox();
}

// A sender pumps the events after sending: what arrives meanwhile waits
// until the sender has returned to its caller's event loop.
struct HoldInbox {
    HoldInbox() { ++g_inboxHeld; }
    ~HoldInbox() {
        if (--g_inboxHeld == 0 && !linkInbox().isEmpty()) runLinkInboxLater(0);
    }
    HoldInbox(const HoldInbox&) = delete;
    HoldInbox& operator=(const HoldInbox&) = delete;
};

// --- The wait for a bill ----------------------------------------------------------------

void decideBill();

void ensureBillTimers() {
    if (g_wait.timer) return;
    g_wait.timer = new QTimer(qApp);
    g_wait.timer->setSingleShot(true);
    QObject::connect(g_wait.timer, &QTimer::timeout, [] {
        toInbox([] {
            if (!g_wait.active) return;
            writeJournal(
                QStringLiteral("Terminal-Verbindung: keine Antwort der Hauptkasse auf die Rechnung"));
            if (!g_wait.readBack) {
                billFailed(frmMain::instance());
                return;
            }
            g_wait.final = true;
            g_wait.finalSince.start();
            decideBill();
        });
    });
    g_wait.retry = new QTimer(qApp);
    g_wait.retry->setSingleShot(true);
    QObject::connect(g_wait.retry, &QTimer::timeout, [] { toInbox([] { decideBill(); }); });
}

void startBillWait(quint64 request, HandedBillReadBack readBack, HandedBillForget forget, bool printed) {
    ensureBillTimers();
    g_wait.retry->stop();
    g_wait.request = request;
    g_wait.readBack = std::move(readBack);
    g_wait.forget = std::move(forget);
    g_wait.active = true;
    g_wait.final = false;
    g_wait.finalSince.invalidate();
    g_wait.refused = false;
    g_wait.printed = printed;
    g_wait.timer->start(billWaitMs());
}

// What the database holds decides what the terminal says.  Before the wait
// is over only a booked bill ends it.  Once it is over (or "berr" came) the
// bill is withdrawn in the database as it is read back: from then on no
// till books it, so "nicht gebucht" stays true.
void decideBill() {
    if (!g_wait.active || !g_wait.readBack) return;
    const HandedBillState state = g_wait.readBack(g_wait.request, g_wait.final);
    if (state.kind == HandedBillState::Undecided || state.kind == HandedBillState::Unreadable) {
        // Asked again (the connection opened again on each try) until the
        // read-back's deadline; then the terminal says what it knows.
        if (!g_wait.final || !g_wait.finalSince.isValid() ||
            !g_wait.finalSince.hasExpired(billReadBackMs())) {
            g_wait.retry->start(1000);
            return;
        }
        stopBillWait();
        writeJournal(QStringLiteral("Terminal-Verbindung: Rechnung nicht zurückgelesen (%1)")
                         .arg(state.kind == HandedBillState::Unreadable
                                  ? QStringLiteral("Datenbank nicht erreichbar")
                                  : QStringLiteral("Zeilen gesperrt")));
        frmMain* screen = frmMain::instance();
        enableScreen(screen);
        frmSetup::closeSplash();
        MsgCstm2(handedBillText(state, false), QStringLiteral("FEHLER!"), 3, 1, false, kOk);
        return;
    }
    if (state.kind != HandedBillState::Booked && !g_wait.final) return;
    const bool refused = g_wait.refused;
    const bool printed = g_wait.printed;
    const quint64 request = g_wait.request;
    const HandedBillForget forget = g_wait.forget;
    stopBillWait();
    frmMain* screen = frmMain::instance();
    writeJournal(QStringLiteral("Terminal-Verbindung: Rechnung ") +
                 (state.kind == HandedBillState::Booked
                      ? QStringLiteral("als Bon %1 gebucht").arg(state.rechnungsnr)
                      : QStringLiteral("nicht gebucht")));
    if (state.kind == HandedBillState::Booked) {
        if (forget) forget(request);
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
    toInbox([] {
        if (g_wait.active && g_wait.readBack) decideBill();
    });
}

// A request the main till did not carry out ("berr" named it: it could not
// be reached, or its printer failed): a cancellation slip is printed here
// where this terminal has a printer for it; a Saldo and an interim bill are
// said as what they are; for the rest the terminal says that it was not done.
void askedRefused(frmMain* screen, const QStringList& fields) {
    const QString type = fields.value(0);
    if (type == QLatin1String("4") && fields.value(11) == QLatin1String("1")) {
        printCancellationSlipHere(fields,
                                  QStringLiteral("Die Hauptkasse hat den Storno-Bon nicht gedruckt."));
        return;
    }
    QString text;
    if (type == QLatin1String("7"))
        text = QStringLiteral("FEHLER!\r\n\r\nDie Bestellung %1 wurde an der Hauptkasse nicht gedruckt.\r\n"
                              "Ihre Zeilen bleiben offen und werden beim nächsten Saldo gedruckt.")
                   .arg(fields.value(3));
    else if (type == QLatin1String("8"))
        text =
            QStringLiteral("FEHLER!\r\n\r\nDie Zwischenrechnung %1 wurde an der Hauptkasse nicht gedruckt.")
                .arg(fields.value(7));
    if (text.isEmpty()) {
        sayNotDone(screen);
        return;
    }
    enableScreen(screen);
    frmSetup::closeSplash();
    MsgCstm2(text, QStringLiteral("FEHLER!"), 3, 1, false, kOk);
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

void actOnTerminalLink(TerminalLink* link) {
    QObject::connect(link, &TerminalLink::received, link, &receiveOnTerminalLink);
    QObject::connect(link, &TerminalLink::peerLost, link, &billLinkLost);
}

bool sendOnTerminalLink(const QStringList& fields) {
    return askOnTerminalLink(fields) != 0;
}

void forgetTerminalRequest(quint64 request) {
    takeAsked(request);
}

quint64 askOnTerminalLink(const QStringList& fields) {
    const quint64 request = g_link ? g_link->sendRequest(fields) : 0;
    if (request != 0) {
        if (fields.value(0) == QLatin1String("6")) {
            startBillWait(request, nullptr, nullptr, true);
        } else {
            auto& asked = askedRequests();
            asked.append({request, fields});
            while (asked.size() > kMaxAsked)
                asked.removeFirst();
        }
    }
    HoldInbox hold;
    pumpMessages();
    return request;
}

bool sendBillOnTerminalLink(const QStringList& fields, HandedBillReadBack readBack, HandedBillForget forget,
                            std::optional<qint64> until) {
    const quint64 request =
        g_link ? g_link->sendRequest(fields, until ? termmsg::untilMark(*until) : QByteArray()) : 0;
    // Field 18 of a bill: 0 no receipt, 1 receipt, 2 business receipt.
    if (request != 0)
        startBillWait(request, std::move(readBack), std::move(forget),
                      fields.value(18) != QLatin1String("0"));
    HoldInbox hold;
    pumpMessages();
    return request != 0;
}

bool mainTillReachable() {
    return intKassenStatus == 2 && blnHauptkasseOnline && g_link && g_link->isPeerAccepted();
}

PrintResult printCancellationSlipOf(const QStringList& f) {
    bool ok = false;
    const int kind = f.value(7).trimmed().toInt(&ok);
    if (!ok || kind < 1 || kind > 3) return PrintResult::failed(QStringLiteral("ungültige Art der Zeile"));
    return printArtikelStornoBon(QStringLiteral("Storno-Bestellung"), f.value(5), f.value(6), f.value(1),
                                 QString(), f.value(7), f.value(8), kind);
}

void printCancellationSlipHere(const QStringList& fields, const QString& why) {
    const PrintResult r = printCancellationSlipOf(fields);
    writeJournal(QStringLiteral("Storno-Bon ohne Hauptkasse: ") +
                 (r.ok() ? QStringLiteral("hier gedruckt") : QStringLiteral("nicht gedruckt: ") + r.error));
    MsgCstm2(QStringLiteral("WARNUNG!\r\n\r\n") + why + QStringLiteral("\r\n") +
                 (r.ok() ? QStringLiteral("Der Storno-Bon wurde hier gedruckt.")
                         : QStringLiteral("Der Storno-Bon wurde nicht gedruckt: ") + r.error),
             QStringLiteral("Storno-Bon..."), r.ok() ? 1 : 3, 1, false, kOk);
}

QString billNotPrintedAtMainTillText() {
    return QStringLiteral("Die Rechnung wurde gebucht, aber an der Hauptkasse nicht gedruckt.\r\n"
                          "Drucken Sie den Bon an der Hauptkasse aus der Rechnungsliste nach.");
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
    case HandedBillState::Unreadable:
        return QStringLiteral(
            "FEHLER!\r\n\r\nDie Datenbank ist nicht erreichbar: ob die Rechnung gebucht wurde, "
            "ist noch nicht bekannt.\r\nPrüfen Sie die Bestellung am Tischplan, sobald die "
            "Datenbank wieder erreichbar ist.");
    case HandedBillState::Undecided:
        return QStringLiteral(
            "FEHLER!\r\n\r\nDie Zeilen der Rechnung sind an einer anderen Kasse gesperrt: ob "
            "die Rechnung gebucht wurde, ist noch nicht bekannt.\r\nPrüfen Sie die Bestellung "
            "am Tischplan.");
    }
    return QString();
}

int billReadBackMs() {
    const int s = readSettingInt(QStringLiteral("PROGRAMM"), QStringLiteral("BillReadBackSeconds"), 60);
    return qBound(1, s, 3600) * 1000;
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
    // The companion's number of the message goes back with the answer: an
    // answer it no longer waits for is never taken for another one's.
    termmsg::Envelope e = termmsg::openEnvelope(chunk);
    const std::optional<quint64> handedOn = e.handedOn;
    e.handedOn.reset();
    const QByteArray answer = handler(termmsg::sealEnvelope(e));
    // The link is looked up again: it may have a new peer by now.
    if (g_link && !answer.isEmpty())
        g_link->sendRaw(handedOn ? termmsg::handOnMark(*handedOn) + answer : answer);
}

void receiveOnTerminalLink(const QByteArray& chunk) {
    // A chunk that comes while another is handled (its handler waits for a
    // printer or a message box) waits its turn.
    toInbox([chunk] {
        if (intKassenStatus == 1)
            answerMainTillMessage(chunk);
        else
            handleTerminalReply(frmMain::instance(), chunk);
    });
}

void handleTerminalReply(frmMain* screen, const QByteArray& chunk) {
    if (intKassenStatus != 2) return;
    QPointer<frmMain> alive(screen);
    const termmsg::Envelope e = termmsg::openEnvelope(chunk);
    // Only the bill this terminal waits for now is ended by an answer that
    // names it; an answer to any other request acts only on that request.
    const bool forBill = e.request && g_wait.active && *e.request == g_wait.request;
    switch (termmsg::reply(e.message)) {
    case termmsg::Reply::Coon:
        takeAsked(e.request);
        blnHauptkasseOnline = true;
        if (screen) {
            showLinkPicture(*screen, true);
            screen->setEnabled(true);
        }
        break;
    case termmsg::Reply::Noon:
        blnHauptkasseOnline = false;
        if (screen) showLinkPicture(*screen, false);
        if (g_wait.active && g_wait.readBack) decideBill();
        break;
    case termmsg::Reply::Berr:
        if (forBill && g_wait.readBack) {
            // Past its deadline the main till books nothing more: the
            // database says whether it did before.
            g_wait.final = true;
            g_wait.finalSince.start();
            g_wait.refused = true;
            decideBill();
        } else if (forBill) {
            billFailed(screen);
        } else if (const auto asked = takeAsked(e.request)) {
            askedRefused(screen, *asked);
        } else {
            logStaleAnswer(e);
        }
        break;
    case termmsg::Reply::Bnok:
    case termmsg::Reply::BnokNotPrinted:
        if (!forBill) {
            logStaleAnswer(e);
            break;
        }
        if (g_wait.forget) g_wait.forget(g_wait.request);
        stopBillWait();
        if (termmsg::reply(e.message) == termmsg::Reply::BnokNotPrinted) {
            writeJournal(QStringLiteral(
                "Terminal-Verbindung: Rechnung gebucht, Bon an der Hauptkasse nicht gedruckt"));
            frmSetup::closeSplash();
            enableScreen(screen);
            MsgCstm2(billNotPrintedAtMainTillText(), QStringLiteral("Rechnung..."), 1, 1, false, kOk);
            billBooked(alive, false);
            break;
        }
        billBooked(screen, true);
        break;
    case termmsg::Reply::Next:
        if (!blnHauptkasseOnline) break;
        if (forBill) {
            stopBillWait(); // the main till booked nothing
        } else if (!takeAsked(e.request)) {
            logStaleAnswer(e);
            break;
        }
        enableScreen(screen);
        frmSetup::closeSplash();
        if (MsgCstm2(QStringLiteral("Unbekannter Bestellterminal!\r\nWollen Sie ihn bei der Hauptkasse "
                                    "registrieren lassen?"),
                     QStringLiteral("WARNUNG!"), 3, 1, false, {QStringLiteral("ja"), QStringLiteral("nein")}) == 1)
            sendOnTerminalLink(termmsg::registerTerminal(intKassenID, strKellnerID));
        pumpMessages();
        break;
    case termmsg::Reply::Dnup:
        if (!takeAsked(e.request)) {
            logStaleAnswer(e);
            break;
        }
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
    s.mainTillReachable = [] { return mainTillReachable(); };
    s.writeOpenTablesSnapshot = [] {
        if (intKassenStatus != 1) return;
        if (const FileWriteResult w = writeOpenTablesFile(objConn(), intKassenID); !w) {
            const QString text = QStringLiteral("Die offenen Tische wurden gebucht, aber die Datei für die "
                                                "Bestellterminals wurde nicht geschrieben.\r\n") +
                                 w.error();
            writeJournal(text);
            systemMessage(text, QString(), 3);
        }
    };
    ProgramEndServices& end = programEndServices();
    end.sendLeaveMessage = [] {
        if (g_link && g_link->state() != TerminalLink::State::Closed) g_link->sendLeave();
        pumpMessages();
    };
}

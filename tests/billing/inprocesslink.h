#pragma once

// A main till and an order terminal in this one process, linked through
// their real links and companions on loopback: the main till answers with
// the program's own inbox (handleMainTillMessage) on the test's database,
// with a kitchen and bill printer of its own while it answers; the order
// terminal is wired as the program wires it (its replies reach
// handleTerminalReply).  With `mainTillUp` false the order terminal's
// companion finds no main till.

#include "billing/maintillinbox.h"
#include "companion.h"
#include "core/database.h"
#include "core/programstate.h"
#include "core/settings.h"
#include "pos/terminallink.h"
#include "pos/terminallinkscreen.h"
#include "pos/terminalmessages.h"

#include <QTcpServer>
#include <QtTest>

#include <memory>

namespace inprocesslink {

inline quint16 freePort() {
    QTcpServer s;
    s.listen(QHostAddress::LocalHost, 0);
    return s.serverPort();
}

inline const QByteArray kKey = "Schlüssel";

inline TerminalLink::Config linkConfig(int kassenStatus, quint16 port) {
    TerminalLink::Config c;
    c.kassenId = kassenStatus == 1 ? 1 : 2;
    c.kassenStatus = kassenStatus;
    c.tcpPort = port;
    c.udpPort = 0;
    c.key = kKey;
    c.authTimeoutMs = 2000;
    return c;
}

inline Companion::Config companionConfig(int kassenStatus, quint16 posPort, quint16 tillPort) {
    Companion::Config c;
    c.kassenId = kassenStatus == 1 ? 1 : 2;
    c.kassenStatus = kassenStatus;
    c.key = kKey;
    c.posPort = posPort;
    c.mainTillPort = tillPort;
    c.handshakeTimeoutMs = 1000;
    c.retryMs = 100;
    return c;
}

// Sets DRUCKER/<key> for as long as it lives, then the value before.
struct PrinterWhileAnswering {
    QList<std::pair<QString, QString>> before;
    explicit PrinterWhileAnswering(const QList<std::pair<QString, QString>>& printers) {
        for (const auto& [key, value] : printers) {
            before.append({key, readSetting("DRUCKER", key)});
            if (!writeSetting("DRUCKER", key, value)) qWarning("the main till's printer was not stored");
        }
    }
    ~PrinterWhileAnswering() {
        for (const auto& [key, value] : before)
            if (!writeSetting("DRUCKER", key, value)) qWarning("the printer was not stored back");
    }
};

struct Tills {
    std::unique_ptr<TerminalLink> tillLink;
    std::unique_ptr<Companion> tillCompanion;
    std::unique_ptr<Companion> terminalCompanion;
    TerminalLink* terminal = nullptr; // owned by the terminal link registry
    // The main till's printers (DRUCKER keys and values) while it answers.
    QList<std::pair<QString, QString>> mainTillPrinters;

    // Order terminal 2; main till 1 when `mainTillUp`.  Leaves
    // blnHauptkasseOnline as the order terminal's companion reports it.
    bool start(bool mainTillUp) {
        intKassenID = 2;
        intKassenStatus = 2;
        blnHauptkasseOnline = !mainTillUp;
        const quint16 tillPort = freePort();
        if (mainTillUp) {
            tillLink = std::make_unique<TerminalLink>(linkConfig(1, freePort()));
            if (!tillLink->open()) return false;
            TerminalLink* link = tillLink.get();
            QObject::connect(link, &TerminalLink::received, link, [this, link](const QByteArray& chunk) {
                MainTillInbox inbox;
                inbox.db = objConn();
                inbox.pause = [](int) {};
                inbox.talonFlagWaitMs = 0;
                termmsg::Envelope e = termmsg::openEnvelope(chunk);
                const auto handedOn = e.handedOn;
                e.handedOn.reset();
                QByteArray answer;
                {
                    const PrinterWhileAnswering printers(mainTillPrinters);
                    answer = handleMainTillMessage(inbox, termmsg::sealEnvelope(e));
                }
                if (!link->sendRaw(termmsg::handOnMark(handedOn.value_or(0)) + answer))
                    qWarning("the main till's answer was not sent");
            });
            tillCompanion = std::make_unique<Companion>(companionConfig(1, link->config().tcpPort, tillPort));
            if (!tillCompanion->start()) return false;
        }
        terminal = new TerminalLink(linkConfig(2, freePort()));
        setTerminalLink(terminal);
        actOnTerminalLink(terminal);
        if (!terminal->open()) return false;
        terminalCompanion =
            std::make_unique<Companion>(companionConfig(2, terminal->config().tcpPort, tillPort));
        if (!terminalCompanion->start()) return false;
        QElapsedTimer t;
        t.start();
        while ((!terminal->isPeerAccepted() || blnHauptkasseOnline != mainTillUp) && t.elapsed() < 5000)
            QTest::qWait(10);
        return terminal->isPeerAccepted() && blnHauptkasseOnline == mainTillUp;
    }

    ~Tills() {
        setTerminalLink(nullptr);
        intKassenStatus = 0;
    }
};

} // namespace inprocesslink

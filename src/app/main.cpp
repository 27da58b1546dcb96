#include "backoffice/backofficeinstall.h"
#include "billing/billinginstall.h"
#include "closing/closinginstall.h"
#include "core/brokenpipe.h"
#include "core/language.h"
#include "core/msgbox.h"
#include "core/programfolder.h"
#include "core/startup.h"
#include "pos/login.h"
#include "pos/posinstall.h"
#include "reports/reportsinstall.h"
#include "settings/settingsinstall.h"

#include <QApplication>
#include <QLineEdit>
#include <QTextStream>
#include <QTimer>
#include <QWidget>
#include <memory>

namespace {

// How the program is assembled.  Each library makes its windows, keys, pages
// and services known to the libraries before it, in the order an order
// travels through them; nothing registers itself.  core and printing come
// first and register nothing: they hold the registries and the devices that
// the others fill and use.  An install function first installs the libraries
// it builds on and does nothing the second time, so a test calls only the
// last one it needs.
void installLibraries() {
    installPos();        // login, POS screen, order keys, terminal link
    installBilling();    // payment, customers, open orders, bill panel, main till's answers
    installClosing();    // daily closing, cash deposits and withdrawals
    installReports();    // X and month report panel
    installBackOffice(); // administration area, back office, report pages
    installSettings();   // database settings, device dialogs, settings pages
}

// KASSE_SMOKE_PASSWORD: the staff password the smoke run types into the login
// once the event loop runs, as a person at the till would (a main till opens
// its link only after a staff login).
void typeSmokePassword(QWidget* window) {
    const QString password = qEnvironmentVariable("KASSE_SMOKE_PASSWORD");
    auto* login = qobject_cast<Login*>(window);
    if (password.isEmpty() || !login) return;
    QTimer::singleShot(0, login, [login, password] {
        login->txtPass()->setText(password);
        login->checkLogin();
    });
}

} // namespace

// KASSE_SMOKE=report|quit: for the smoke tests of the real program.  Message
// boxes are answered with their first button, and each box and the first
// window after the start-up are printed on stdout; "quit" ends right there.
int main(int argc, char** argv) {
    // A printer that closes its end fails its print, never the program.
    ignoreBrokenPipes();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("kasse"));
    QApplication::setApplicationDisplayName(QStringLiteral("Kasse"));
    setProgramFolder(defaultProgramFolder());
    // Qt's own dialogs speak the language of the windows.
    installQtTranslations();
    installLibraries();

    const QString smoke = qEnvironmentVariable("KASSE_SMOKE");
    std::unique_ptr<MsgBoxAnswerer> answerer;
    if (!smoke.isEmpty()) answerer = std::make_unique<MsgBoxAnswerer>(QList<int>(50, 1));

    const StartUpOutcome outcome = runStartUp();

    if (answerer) {
        QTextStream out(stdout);
        for (const MsgBoxCall& c : answerer->calls())
            out << "message: " << c.prompt << '\n';
        out << "window: " << (outcome.window ? outcome.window->objectName() : QString()) << '\n';
        // The class tells the real window from a stand-in of the same name.
        if (outcome.window) out << "window class: " << outcome.window->metaObject()->className() << '\n';
        out.flush();
    }
    switch (outcome.result) {
    case StartUpResult::AlreadyRunning:
        return 2;
    case StartUpResult::SettingsError:
    case StartUpResult::LockFailed:
        return 1;
    default:
        break;
    }
    if (!outcome.window) return 1;
    if (smoke == QLatin1String("quit")) return 0;
    if (!smoke.isEmpty()) typeSmokePassword(outcome.window);
    return app.exec();
}

#include "pos/posinstall.h"

#include "core/windowregistry.h"
#include "pos/frmartikeldetails.h"
#include "pos/frmbeilage.h"
#include "pos/frmmain.h"
#include "pos/frmordersplitt.h"
#include "pos/functionpanel.h"
#include "pos/handoverpanel.h"
#include "pos/login.h"
#include "pos/orderdialogs.h"
#include "pos/orderentrypanel.h"
#include "pos/poswindows.h"
#include "pos/reservationpanel.h"
#include "pos/saldoaction.h"
#include "pos/terminallinkscreen.h"

void installPos() {
    static bool installed = false;
    if (installed) return;
    installed = true;

    // The start-up shows the login through the window registry.
    registerProgramWindow(programwindows::Login,
                          [](QWidget* parent) -> QWidget* { return Login::create(parent); });
    // The administration area and the back office load the POS screen
    // ("Kasse"); once the restart screen was triggered that screen stays.
    registerPosWindow(QStringLiteral("frmMain"), [](QWidget*) -> QWidget* {
        if (frmMain* screen = frmMain::showPosScreen()) return screen;
        return findTopLevelWindow(QStringLiteral("frmReloadForm"));
    });
    // "Tisch umbuchen" opens on the order on screen, in the place of the order panel.
    registerPosWindow(poswindows::MoveDialog, [](QWidget* parent) -> QWidget* {
        frmMain* screen = frmMain::instance();
        return new frmOrderSplitt(screen ? orderSplittContextOf(*screen) : OrderSplittContext(),
                                  orderDialogArea(), parent);
    });

    registerSaldoAction();
    registerFunctionPanel<ReservationPanel>(poswindows::ReservationsPanel,
                                            QStringLiteral("cmdTischReservieren"));
    registerFunctionPanel<HandoverPanel>(poswindows::HandoverPanel, QStringLiteral("cmdTischUebergeben"));

    // The dialogs a booked line may open.
    OrderEntryServices& entry = orderEntryServices();
    entry.offerBeilage = [](OrderEntryPanel* panel, const QString& articleId, const QString& lineId) {
        frmBeilage::offer(panel, articleId, lineId);
    };
    entry.openArtikelDetails = [](QWidget* screenWidget, const QString& lineId,
                                  const OrderEntryState& state) {
        frmArtikelDetails::open(qobject_cast<frmMain*>(screenWidget), lineId, state.intZutatMode,
                                state.intArtHHRabatt);
    };

    installTerminalLinkServices();
}

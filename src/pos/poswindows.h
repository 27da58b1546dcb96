#pragma once

#include <QString>
#include <QWidget>
#include <functional>

// Windows of other subsystems that the login and the POS screen open: the
// payment dialog, the administration area, the back office, the open-orders
// dialog and so on.  A subsystem registers a factory under the window's name
// in the program's window registry (core/windowregistry.h) from its install function;
// a window that nobody registered opens as a clearly named placeholder, so
// every button works while the subsystems are being built.
namespace poswindows {
inline const QString PaymentDialog = QStringLiteral("frmOrderSplitt2");
inline const QString MoveDialog = QStringLiteral("frmOrderSplitt");
inline const QString AdminOffice = QStringLiteral("frmAdminOffice");
inline const QString BackOffice = QStringLiteral("of_mdiMain");
inline const QString CommunicationSettings = QStringLiteral("of_frmKommunikation");
inline const QString OpenOrders = QStringLiteral("frmOpenOrder");
inline const QString CashCount = QStringLiteral("frmZaehlprotokoll");
// The customer box: opened non-modally; the opener sets its property
// "intKundenMode" (1 link to the order on screen, 3 pick for a reservation).
inline const QString CustomerBox = QStringLiteral("frmKunden");
// Panels of the function screen (frameM4).
inline const QString ReservationsPanel = QStringLiteral("pbF1");
inline const QString XReportPanel = QStringLiteral("pbF2");
inline const QString CashInOutPanel = QStringLiteral("pbF3");
inline const QString ClosingPanel = QStringLiteral("pbF4");
inline const QString BillsPanel = QStringLiteral("pbF5");
inline const QString HandoverPanel = QStringLiteral("pbF6");
} // namespace poswindows

using PosWindowFactory = std::function<QWidget*(QWidget* parent)>;

// Shorthands of the program's registry.
void registerPosWindow(const QString& name, PosWindowFactory factory);
void unregisterPosWindow(const QString& name);
bool hasPosWindow(const QString& name);

// The registered window, or the placeholder; its objectName is `name`.  A
// top-level window deletes itself when closed.
QWidget* createPosWindow(const QString& name, QWidget* parent = nullptr);

// The placeholder of a window or panel not built yet.
class PosPlaceholder : public QWidget {
    Q_OBJECT
public:
    PosPlaceholder(const QString& name, QWidget* parent);
    QString windowName() const { return m_name; }
    // What closing the placeholder does in place of the window's own way
    // back (the administration area's "Kasse", the open-orders dialog's exit).
    void setOnClose(std::function<void()> onClose) { m_onClose = std::move(onClose); }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QString m_name;
    std::function<void()> m_onClose;
};

// Sets the way back of `window` when it is a placeholder; nothing otherwise.
void setPlaceholderWayBack(QWidget* window, std::function<void()> onClose);

// --- Order keys whose work other parts of the program do --------------------
//
// The order keys of the POS screen (Saldo, interim bill, bill, split, table
// move) and the navigation key btnPic6 run what is registered for them:
//
//   registerPosAction(posactions::Saldo, [](frmMain& screen) { sendSaldo(screen); });
//
// A key without a registered action keeps the screen's own behaviour: the
// bill keys hand the order to the payment dialog (frmOrderSplitt2, opened
// through the window registry), "Tisch umbuchen" opens frmOrderSplitt, and
// Saldo and the interim bill say that the function is not available.
class frmMain;
namespace posactions {
inline const QString Saldo = QStringLiteral("cmdSaldo");
inline const QString Zwischenrechnung = QStringLiteral("cmdZwRechnung");
inline const QString Rechnung = QStringLiteral("cmdRechnung"); // also btnPic6
inline const QString BestellSplitt = QStringLiteral("cmdBestellSplitt2");
inline const QString TischUmbuchen = QStringLiteral("cmdTischUmbuchen");
} // namespace posactions

using PosAction = std::function<void(frmMain& screen)>;
void registerPosAction(const QString& key, PosAction action);
void unregisterPosAction(const QString& key);
bool hasPosAction(const QString& key);
// Runs the registered action; false when none is registered.
bool runPosAction(const QString& key, frmMain& screen);

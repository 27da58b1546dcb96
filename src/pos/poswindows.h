#pragma once

#include <QString>
#include <QWidget>
#include <functional>

// Windows of other subsystems that the login and the POS screen open: the
// payment dialog, the administration area, the back office, the open-orders
// dialog and so on.  A subsystem registers a factory under the window's name
// when the program starts (the libraries above the POS cannot be called from
// here directly); a window that nobody registered opens as a clearly named
// placeholder, so every button works while the subsystems are being built.
namespace poswindows {
inline const QString PaymentDialog = QStringLiteral("frmOrderSplitt2");
inline const QString MoveDialog = QStringLiteral("frmOrderSplitt");
inline const QString AdminOffice = QStringLiteral("frmAdminOffice");
inline const QString BackOffice = QStringLiteral("of_mdiMain");
inline const QString CommunicationSettings = QStringLiteral("of_frmKommunikation");
inline const QString OpenOrders = QStringLiteral("frmOpenOrder");
inline const QString CashCount = QStringLiteral("frmZaehlprotokoll");
// Panels of the function screen (frameM4).
inline const QString ReservationsPanel = QStringLiteral("pbF1");
inline const QString XReportPanel = QStringLiteral("pbF2");
inline const QString CashInOutPanel = QStringLiteral("pbF3");
inline const QString ClosingPanel = QStringLiteral("pbF4");
inline const QString BillsPanel = QStringLiteral("pbF5");
inline const QString HandoverPanel = QStringLiteral("pbF6");
} // namespace poswindows

using PosWindowFactory = std::function<QWidget*(QWidget* parent)>;

void registerPosWindow(const QString& name, PosWindowFactory factory);
void unregisterPosWindow(const QString& name);
bool hasPosWindow(const QString& name);

// The registered window, or the placeholder; its objectName is `name`.  The
// caller owns it (top-level windows delete themselves when closed).
QWidget* createPosWindow(const QString& name, QWidget* parent = nullptr);

// The placeholder of a window or panel not built yet.
class PosPlaceholder : public QWidget {
    Q_OBJECT
public:
    PosPlaceholder(const QString& name, QWidget* parent);
    QString windowName() const { return m_name; }

private:
    QString m_name;
};

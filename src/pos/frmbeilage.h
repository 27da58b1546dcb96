#pragma once

// frmBeilage: the side dish of an order line just booked.  It lies over the
// article keys of the POS screen, one large button per side dish, and has no
// cancel: a side dish must be chosen.  The POS screen stays disabled until
// then.

#include "pos/orderentry.h"

#include <QList>
#include <QPointer>
#include <QWidget>

class OrderEntryPanel;
class QLineEdit;
class TouchButton;

class frmBeilage : public QWidget {
    Q_OBJECT
public:
    // `entry` is the order entry of the screen that booked the line (its
    // order, its article keys, its screen); nullptr (tests): the dialog keeps
    // its own place and books into the order of `ctx`.
    frmBeilage(OrderEntryPanel* entry, const QString& articleId, const QString& lineId,
               const OrderContext& ctx = {});

    // offerBeilage of the bookings: opens the dialog for the line just booked
    // of an article that asks for a side dish.
    static frmBeilage* offer(OrderEntryPanel* entry, const QString& articleId, const QString& lineId);

    QLineEdit* txtHiddenProdID() const { return m_txtHiddenProdID; }
    QLineEdit* txtHiddenTempProdID() const { return m_txtHiddenTempProdID; }
    const QList<TouchButton*>& buttons() const { return m_cmdBeilage; }

    void cmdBeilage_Click(int index);

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void loadBeilageButtons();
    void finish();

    QPointer<OrderEntryPanel> m_entry;
    OrderContext m_ctx;
    QLineEdit* m_txtHiddenProdID;
    QLineEdit* m_txtHiddenTempProdID;
    QList<TouchButton*> m_cmdBeilage;
    bool m_busy = false;
};

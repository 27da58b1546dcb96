#include "pos/frmbeilage.h"

#include "core/convert.h"
#include "core/database.h"
#include "core/dbfailure.h"
#include "core/journal.h"
#include "core/msgbox.h"
#include "core/programstate.h"
#include "core/windowhold.h"
#include "pos/frmmain.h"
#include "pos/lineoptions.h"
#include "pos/orderentrypanel.h"
#include "pos/orderpanel.h"
#include "pos/poslayout.h"
#include "pos/touchbutton.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLineEdit>

frmBeilage::frmBeilage(OrderEntryPanel* entry, const QString& articleId, const QString& lineId,
                       const OrderContext& ctx)
    : QWidget(entry ? entry->window() : nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      m_entry(entry), m_ctx(ctx) {
    setObjectName(QStringLiteral("frmBeilage"));
    setAttribute(Qt::WA_DeleteOnClose);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, colorFromRgbNumber(0xC0C0C0));
    setPalette(p);
    m_txtHiddenProdID = new QLineEdit(articleId, this);
    m_txtHiddenProdID->setObjectName(QStringLiteral("txtHiddenProdID"));
    m_txtHiddenProdID->hide();
    m_txtHiddenTempProdID = new QLineEdit(lineId, this);
    m_txtHiddenTempProdID->setObjectName(QStringLiteral("txtHiddenTempProdID"));
    m_txtHiddenTempProdID->hide();

    // Exactly over the article keys of the POS screen.
    QRect place(0, 0, 360, 446);
    double pbMainWidth = 0, screenWidth = 0;
    if (entry) {
        QWidget* keys = entry->pbCat1Prod();
        place = QRect(keys->mapToGlobal(QPoint(0, 0)), keys->size());
        if (auto* screen = qobject_cast<frmMain*>(entry->window())) {
            pbMainWidth = screen->screenLayout().pbMain.width();
            screenWidth = screen->screenLayout().form.width();
        }
    }
    setGeometry(place);
    const QSize twips(int(place.width() * poslayout::kTwipsPerPixel), int(place.height() * poslayout::kTwipsPerPixel));
    const QStringList names = readBeilageNames(objConn());
    const BeilageLayout layout = layoutBeilageButtons(int(names.size()), twips, int(pbMainWidth), int(screenWidth));
    for (int i = 0; i < layout.buttons.size(); ++i) {
        auto* b = new TouchButton(QString(), this);
        b->setObjectName(QStringLiteral("cmdBeilage"));
        b->setProperty("Index", i);
        b->setGeometry(twipsToPixels(QRectF(layout.buttons[i])));
        b->setFontSize(layout.fontSize);
        b->setForeColor(varBtnForeColor);
        b->setBackAndHoverColor(0x404040);
        b->setProperty("Tag", QString());
        connect(b, &QPushButton::clicked, this, [this, i] { cmdBeilage_Click(i); });
        m_cmdBeilage << b;
    }
    loadBeilageButtons();
}

void frmBeilage::loadBeilageButtons() {
    const QStringList names = readBeilageNames(objConn());
    for (int k = 0; k < names.size() && k < m_cmdBeilage.size(); ++k) {
        TouchButton* b = m_cmdBeilage[k];
        b->setBackAndHoverColor(varBtnBackColor);
        b->setText(names[k]);
        b->setProperty("Tag", names[k]);
    }
}

frmBeilage* frmBeilage::offer(OrderEntryPanel* entry, const QString& articleId, const QString& lineId) {
    auto* dialog = new frmBeilage(entry, articleId, lineId);
    dialog->show();
    dialog->raise();
    // Only the dialog takes input until a side dish is chosen; it gives the
    // screen back however it ends.
    if (entry && entry->host.setScreenEnabled)
        holdWhileOpen(dialog, [panel = QPointer<OrderEntryPanel>(entry)](bool enabled) {
            // The panel goes before the dialog when the screen is deleted.
            if (panel && panel->host.setScreenEnabled) panel->host.setScreenEnabled(enabled);
        });
    dialog->setEnabled(true);
    dialog->activateWindow();
    return dialog;
}

void frmBeilage::closeEvent(QCloseEvent* event) {
    // No cancel: the window system's close (Alt+F4) does not take the
    // dialog away; the program's own closes (the choice, the screen's
    // unload) do.
    if (event->spontaneous()) {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

void frmBeilage::keyPressEvent(QKeyEvent* event) {
    // No cancel: Escape does not close the dialog.
    if (event->key() == Qt::Key_Escape) return;
    QWidget::keyPressEvent(event);
}

void frmBeilage::cmdBeilage_Click(int index) {
    if (m_busy || index < 0 || index >= m_cmdBeilage.size()) return;
    if (intKassenStatus == 2 && !blnHauptkasseOnline) {
        // Stored once the link is back: the dialog stays for another touch.
        MsgCstm2(QStringLiteral("WARNUNG!\r\n\r\nKeine Verbindung mit Hauptkasse"), QStringLiteral("WARNUNG!"), 3, 1,
                 false, {QStringLiteral("Ok")});
        return;
    }
    m_busy = true;
    OrderContext ctx = m_ctx;
    if (m_entry) ctx = m_entry->context();
    if (!ctx.db.isValid()) ctx.db = objConn();
    const QString name = m_cmdBeilage[index]->property("Tag").toString();
    const LineUpdateResult r = storeBeilage(ctx, m_txtHiddenTempProdID->text(), name);
    m_busy = false;
    if (!r.stored && !r.lineMissing) {
        // The line keeps no side dish; another touch tries again.
        reportDatabaseFailure(QStringLiteral("Die Beilage wurde nicht gespeichert."), r.error, this);
        return;
    }
    if (r.lineMissing)
        MsgCstm2(QStringLiteral("Die Bestellzeile ist nicht mehr vorhanden. Die Beilage wurde nicht gespeichert."),
                 QStringLiteral("Beilage"), 3, 1, false, {QStringLiteral("Ok")});
    finish();
}

void frmBeilage::finish() {
    // The close gives the screen back before it refreshes.
    close();
    if (m_entry) {
        // The POS screen refreshes its order list by its command word.
        if (auto* screen = qobject_cast<frmMain*>(m_entry->window()))
            screen->postCommand(QStringLiteral("start"));
        else
            m_entry->populateWare();
    }
    pumpMessages();
}

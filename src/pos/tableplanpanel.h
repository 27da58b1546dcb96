#pragma once

// The numbered table plan inside frameM1 of the POS screen: the grid of table
// labels (pbAktTische), the badges of the operator's open counter and
// takeaway orders (pbAktTheke, pbAktBestell), the menu column (pbTischMenu)
// and the refresh timer.  The panel draws and reports touches; frmMain owns
// the order on screen and acts on the signals.

#include "pos/poslayout.h"
#include "pos/tableplan.h"
#include "pos/touchbutton.h"

#include <QLabel>
#include <QList>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>

class QTcpSocket;

// A touchable label with a Tag, as the grid and the badges use.
class TischLabel : public QLabel {
    Q_OBJECT
public:
    explicit TischLabel(QWidget* parent = nullptr);
    // Caption with CR LF line breaks as the rules build it.
    void setCaption(const QString& caption);
    QString caption() const { return m_caption; }
    void setBackColour(qint64 colourNumber);
    qint64 backColour() const { return m_backColour; }
    // How the caption fills the label (the touch-key rule of keycaption.h)
    // and the space it is fitted into.
    KeyCaptionFit captionFit() const;
    QRect captionRect() const;
    // The caption's colour: the label's text colour, or black or white where
    // that would not stand out from the table's colour (readableTextColor).
    QColor captionColor() const;
    QString tag;

signals:
    void clicked();
    void pressed();
    void released();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_caption;
    qint64 m_backColour = -1;
    KeyCaptionCache m_fit;
};

// The takeover question of a table another terminal holds (table plan and
// floor levels); true for "ja".
bool askTischTakeover();

class TablePlanPanel : public QWidget {
    Q_OBJECT
public:
    // `context` gives the till, operator and level at the moment of each use.
    explicit TablePlanPanel(std::function<TischContext()> context, QWidget* parent = nullptr);

    // Places the panel (frameM1) and its three panels and menu column as the
    // layout calculator gives them (twips).
    void applyTablePlanLayout(const QRectF& frameM1, const TablePlanLayout& layout);
    // Creates the labels: tables 1..tischMenge and lngMaxOrder badges of each kind.
    void createLabels(int tischMenge, int maxOrder, int tischCols, int tischRows);

    void setTischCaptions();
    // Places and colours the labels and reservation icons (one query).
    void layoutTischButtons(int unused = 0);
    // The numbered-mode part of showing the table screen: grid in front, menu
    // keys by the operator's open orders, captions and colours, refresh timer
    // on networked terminals.
    void showTischGrid(qint64 currentBonNr);
    // The badges of the operator's open counter (2) or takeaway (3) orders in front.
    void showParkingOrders(int settMode);
    void listParkingOrders(int settMode);

    // The refresh runs on the screen's Timer1 once it is handed over here
    // (the screen stops it at log-off, exit and office), else on a timer of
    // the panel's own.
    void setRefreshTimer(QTimer* timer);
    void startRefresh();
    void stopRefresh();
    bool isRefreshing() const { return m_timer && m_timer->isActive(); }

    // Children by the names the screen gives them.
    TischLabel* tischLabel(int index) const { return m_tische.value(index); }
    QLabel* reservIcon(int index) const { return m_reserv.value(index); }
    // The pop-up of a reservation icon: the table's coming reservations,
    // shown while the icon is held down.
    QLabel* lblReserbText() const { return m_lblReserbText; }
    void showReservText(int index);
    TischLabel* thekeBadge(int index) const { return m_theke.value(index); }
    TischLabel* ausserBadge(int index) const { return m_ausser.value(index); }
    QWidget* pbAktTische() const { return m_pbAktTische; }
    QWidget* pbAktTheke() const { return m_pbAktTheke; }
    QWidget* pbAktBestell() const { return m_pbAktBestell; }
    QWidget* pbTischMenu() const { return m_pbTischMenu; }
    TouchButton* cmdAllTisch() const { return m_cmdAllTisch; }
    TouchButton* cmdAllOrderTheke() const { return m_cmdAllOrderTheke; }
    TouchButton* cmdAllOrderAusserHaus() const { return m_cmdAllOrderAusserHaus; }
    TouchButton* cmdOrderTheke() const { return m_cmdOrderTheke; }
    TouchButton* cmdOrderAusserHaus() const { return m_cmdOrderAusserHaus; }
    int tischMenge() const { return int(m_tische.size()); }
    int maxOrder() const { return m_maxOrder; }
    // Refreshes done by the timer (what networked terminals see change).
    int refreshCount() const { return m_refreshCount; }
    // The last reading of the plan failed: no table shows a holder or "free".
    // While it is shown so, the plan tries the database again every few
    // seconds and reads itself anew once it answers.
    bool planUnread() const { return m_planUnread; }
    bool isRetryingUnreadPlan() const { return m_retryTimer.isActive(); }

signals:
    // A table the operator may open was touched (after any takeover question).
    void tischSelected(int tischNr);
    // The main till took a table over; the screen shows the plan again.
    void tischTakenOver(int tischNr);
    // A badge of an open counter (2) or takeaway (3) order was touched.
    void parkingOrderSelected(int settMode, qint64 bonNr);
    // The keys of a new counter or takeaway order and of the table grid.
    void newOrderRequested(int settMode);
    void showTischplanRequested();
    // Press and release of a reservation icon (the reservation pop-up).
    void reservIconPressed(int tischNr);
    void reservIconReleased(int tischNr);
    // A database error the screen shows ("number : description").
    void databaseError(const QString& text);

public:
    // Asks whether to take over a table of another terminal; true for "ja".
    // Empty: the touch message box asks.
    std::function<bool()> askTakeover;

    void selectTisch(int index);

private:
    void timerTick();
    void retryUnreadPlan();
    void reopenUnreadPlan();
    void setMenuPictures(int active);
    TouchButton* menuButton(const QString& name, const QString& text);

    std::function<TischContext()> m_context;
    QWidget* m_pbAktTische;
    QWidget* m_pbAktTheke;
    QWidget* m_pbAktBestell;
    QWidget* m_pbTischMenu;
    TouchButton* m_cmdAllTisch;
    TouchButton* m_cmdAllOrderTheke;
    TouchButton* m_cmdAllOrderAusserHaus;
    TouchButton* m_cmdOrderTheke;
    TouchButton* m_cmdOrderAusserHaus;
    QList<TischLabel*> m_tische;
    QList<QLabel*> m_reserv;
    QLabel* m_lblReserbText = nullptr;
    QList<TischLabel*> m_theke;
    QList<TischLabel*> m_ausser;
    QMap<qint64, QString> m_logins; // login names of the operators seen on the plan
    QTimer m_ownTimer;
    QTimer m_retryTimer;
    QTcpSocket* m_probe = nullptr;
    QPointer<QTimer> m_timer;
    int m_tischCols = 5;
    int m_tischRows = 6;
    int m_maxOrder = 60;
    int m_refreshCount = 0;
    bool m_planUnread = false;
};

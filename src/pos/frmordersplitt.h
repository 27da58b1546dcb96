#pragma once

#include "pos/linemove.h"

#include <QRect>
#include <QVector>
#include <QWidget>
#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QTableWidget;
class TouchButton;
class frmMain;

// What the move dialog needs of the POS screen.
struct OrderSplittContext {
    TischContext tisch;
    bool hauptkasseOnline = true;
    int tischFunktion = 0;                              // 0 numbered tables, else floor levels
    qint64 bonNr = 0;                                   // lngBonNr
    qint64 tischNr = 0;                                 // intTischNr
    QString tischCaption;                               // lblTisch
    double kRabatt = 0;                                 // dblKRabatt
    double mainPanelWidth = 1024;                       // pixels, for dblScaleX
    std::function<void(const QString&)> restartCommand; // the POS screen's command box
    std::function<void(bool)> setPosEnabled;
};
OrderSplittContext orderSplittContextOf(frmMain& screen);

// "Tisch umbuchen": the units of the open order, marked by touch, Enter or
// Space, moved to the chosen table with "Tisch splitten".  The dialog stays
// open while units are left and returns to the start screen when none are.
class frmOrderSplitt : public QWidget {
    Q_OBJECT
public:
    explicit frmOrderSplitt(OrderSplittContext context, const QRect& area = QRect(0, 0, 800, 600),
                            QWidget* parent = nullptr);

    OrderSplittSession& session() { return m_session; }
    // The key presses (also used by tests).
    void cmdTischSplitt_Click();
    void cmdAllSelect_Click();
    void cmdExit_Click();

    QLineEdit* txtHiddenBonID = nullptr;
    QLabel* lblTischSplitten = nullptr;
    QComboBox* ComboEbeneSplitt = nullptr;
    QComboBox* ComboTischSplitt = nullptr;
    QTableWidget* MSFlexDefault = nullptr;
    TouchButton* cmdAllSelect = nullptr;
    TouchButton* cmdTischSplitt = nullptr;
    TouchButton* cmdExit = nullptr;
    TouchButton* cmdExit3 = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void layOut(const QRect& area);
    void loadGrid();
    void showGrid();
    void fitGridColumns();
    void setTableListRed(bool red);
    qint64 sourceBonNr() const;
    void leave(const QString& command);

    OrderSplittContext m_ctx;
    OrderSplittSession m_session;
    QVector<int> m_gridWidths;
    bool m_left = false;
};

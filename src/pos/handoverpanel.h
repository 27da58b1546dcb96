#pragma once

#include "pos/tablehandover.h"

#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QTreeWidget;
class TouchButton;
class frmMain;

// pbF6 of the function screen: the operator's own open orders, several
// marked at once, handed to a waiter of this terminal or, on a main till, to
// a staff id typed for another terminal.  The rules live in tablehandover.h.
class HandoverPanel : public QWidget {
    Q_OBJECT
public:
    explicit HandoverPanel(QWidget* parent = nullptr);

    // Click of cmdTischUebergeben: the panel shown anew with its lists.
    void refresh();
    void cmdTUebergeben_Click();
    void cmdUETisch_Click();
    void cmdUEOrder_Click();

    TouchButton* cmdUETisch = nullptr;
    TouchButton* cmdUEOrder = nullptr;
    QWidget* pbUE = nullptr;
    QTreeWidget* lvTischUser = nullptr;
    QTreeWidget* lvUserOrder = nullptr;
    QTreeWidget* lvUserEbeneOrder = nullptr;
    QLabel* Label12 = nullptr;
    QLabel* lblUser = nullptr;
    QComboBox* ComboUser = nullptr;
    QLabel* lblCKasse = nullptr;
    QComboBox* ComboKasse = nullptr;
    QLabel* Label3 = nullptr;
    QLineEdit* txtAKasseUser = nullptr;
    TouchButton* cmdTUebergeben = nullptr;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void layOut();
    void fillList(QTreeWidget* list, const QList<HandoverRow>& rows, const QStringList& headers,
                  const QList<int>& widths);
    QTreeWidget* listInUse() const;
    void enableForList(QTreeWidget* list);
    void setTypedIdRed(bool red);
    void ComboUser_Click();
    void ComboKasse_Click();

    QList<HandoverRow> m_tables, m_orders, m_all;
};

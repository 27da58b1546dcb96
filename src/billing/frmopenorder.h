#pragma once

#include "billing/openorders.h"

#include <QDialog>
#include <QPointer>
#include <functional>

class QLabel;
class QPushButton;
class QTreeWidget;

// The list of open orders with "markierte abschließen" and "Alle offene
// abschließen".  The POS screen's exit guard (frmOpenOrder) and the back
// office's guard of its table pages (of_frmOpenOrder) are this widget with
// their own options.
class OpenOrdersDialog : public QDialog {
    Q_OBJECT
public:
    struct Options {
        bool pos = true;        // POS: this terminal's orders, only staff member 1 closes
        int kassenId = 1;       // this terminal
        QString operatorId;     // the logged-in operator
    };
    OpenOrdersDialog(const Options& options, QWidget* parent);

    QTreeWidget* lvOpenOrder() const { return m_list; }
    QPushButton* cmdBonSave() const { return m_bonSave; }
    QPushButton* cmdAllBonSave() const { return m_allBonSave; }
    const QList<OpenOrderRow>& orders() const { return m_orders; }
    // The last closing's failure ("" when every booking went through).
    QString lastFailure() const { return m_lastFailure; }
    // How a booking is made (tests inject a failing one); default bookRechnung.
    void setBooker(OpenOrderBooker book) { m_book = std::move(book); }

    void setUpOpenOrders();
    void lvOpenOrder_ItemClick(int row);
    void cmdBonSave_Click();
    void cmdAllBonSave_Click();

protected:
    // After a closing: the back office opens its page once no order of this
    // terminal is left.
    virtual void afterClosing() {}
    QWidget* buttonRow() const { return m_buttons; }
    void showFailures(const QList<OpenOrderClosing>& closings);

private:
    Options m_options;
    QList<OpenOrderRow> m_orders;
    int m_selected = -1;
    QString m_lastFailure;
    OpenOrderBooker m_book;
    QTreeWidget* m_list = nullptr;
    QPushButton* m_bonSave = nullptr;
    QPushButton* m_allBonSave = nullptr;
    QWidget* m_buttons = nullptr;
};

// The exit guard of the POS screen: this terminal's open orders, "zurück zur
// Kasse" and "Programm beenden".
class frmOpenOrder : public OpenOrdersDialog {
    Q_OBJECT
public:
    explicit frmOpenOrder(QWidget* parent = nullptr);
    QPushButton* cmdExit() const { return m_exit; }
    QPushButton* cmdNext() const { return m_next; }
    void cmdExit_Click();
    void cmdNext_Click();
    void reject() override;

private:
    QPushButton* m_exit = nullptr;
    QPushButton* m_next = nullptr;
    bool m_ending = false;
};

// The guard of the back office's table pages: the open orders of all
// terminals; opens the page once this terminal has none left.
class of_frmOpenOrder : public OpenOrdersDialog {
    Q_OBJECT
public:
    of_frmOpenOrder(QWidget* mainWindow, std::function<void()> openPage);
    ~of_frmOpenOrder() override;
    QPushButton* imgCancel() const { return m_cancel; }
    // The open orders of this terminal (countOpenTables by default).
    void setCountOpenTables(std::function<int()> count) { m_count = std::move(count); }

protected:
    void afterClosing() override;

private:
    QPointer<QWidget> m_main;
    std::function<void()> m_openPage;
    std::function<int()> m_count;
    QPushButton* m_cancel = nullptr;
};

// Whether the POS screen's exit found open orders: shows frmOpenOrder over
// `pos` and gives true; false when this terminal has none.
bool showOpenOrdersAtEnd(QWidget* pos);

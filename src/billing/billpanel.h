#pragma once

#include "billing/billlist.h"
#include "billing/billstorno.h"

#include <QHash>
#include <QWidget>
#include <functional>

class QCalendarWidget;
class QComboBox;
class QLabel;
class QLineEdit;
class QTreeWidget;
class TouchButton;

// pbF5 of the POS function screen: the day's bills, a bill's lines, the
// searches, the reprints; in mode 2 the cancellation of a line or a bill, in
// mode 1 the reactivation onto a table.
class BillPanel : public QWidget {
    Q_OBJECT
public:
    explicit BillPanel(QWidget* parent = nullptr);

    // Opens the panel: 1 bill list and reprint, 2 cancellation.
    void openMode(int mode);
    int intBonViewMode() const { return m_mode; }

    void setXabView(const QDate& from, const QDate& to);
    void showBon(const QString& key, bool byNumber);

    void lvRechList_ItemClick(int row);
    void lvSWare_ItemClick(int row);
    void cmdSearch_Click();
    void cmdSearchDate_Click();
    void cmdPrint_Click(int variant); // 1 "Rechnung", 2 "Bewirtung"
    void cmdArtikelStorno_Click();
    void cmdBonStorno_Click();
    void cmdBonreaktivieren_Click();
    // The reactivation panel, once the right is there.
    void openReactivation();
    void cmdReaktivieren_Click();
    void cmdRExit_Click();
    void openCalendar(int target); // 1 "von", 2 "bis"
    void calendarDateClicked(const QDate& date);

    QTreeWidget* lvRechList() const { return m_list; }
    QTreeWidget* lvSWare() const { return m_lines; }
    QLabel* lblB1() const { return m_detail; }
    QLabel* pbNoStorno() const { return m_noStorno; }
    QLineEdit* txtBonnr() const { return m_nr; }
    QLineEdit* txtDatumvon() const { return m_from; }
    QLineEdit* txtDatumbis() const { return m_to; }
    TouchButton* button(const QString& name) const;
    QWidget* pbBonreaktivieren() const { return m_reactivate; }
    QComboBox* ComboEbeneSplitt() const { return m_levels; }
    QComboBox* ComboTischSplitt() const { return m_tables; }
    QString strSelBonID() const { return m_selBonId; }
    bool blnBonStorniert() const { return m_bonStorniert; }
    // What the last print or booking said ("" when all went well).
    QString lastMessage() const { return m_lastMessage; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void fillLines(const BillDetail& d);
    void clearShownBill();
    void rebuildFromFields();
    void tell(const QString& message);
    void confirmStorno(int art, const StornoReason& reason);
    void markField(QLineEdit* field, bool refused);
    QString operatorId() const;
    void placeReactivation();

    int m_mode = 1;
    QString m_selBonId;
    QString m_selCashmode;
    bool m_bonStorniert = false;
    int m_selLine = -1;
    BillDetail m_shown;
    QString m_lastMessage;
    QTreeWidget* m_list = nullptr;
    QTreeWidget* m_lines = nullptr;
    QLabel* m_detail = nullptr;
    QLabel* m_noStorno = nullptr;
    QWidget* m_details = nullptr;
    QLineEdit* m_nr = nullptr;
    QLineEdit* m_from = nullptr;
    QLineEdit* m_to = nullptr;
    QWidget* m_calendarBox = nullptr;
    QCalendarWidget* m_calendar = nullptr;
    int m_calendarTarget = 1;
    QWidget* m_reactivate = nullptr;
    QComboBox* m_levels = nullptr;
    QComboBox* m_tables = nullptr;
    QHash<QString, TouchButton*> m_buttons;
};

#pragma once

#include <QFont>
#include <QWidget>

class QCalendarWidget;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QTreeWidget;
class QTreeWidgetItem;
class TouchButton;

// pbF1 of the function screen: a numbered table reserved for a date and a
// start (and end) time under a name, optionally a customer picked in the
// customer box; the list of all reservations, newest first, and the delete
// key.  The rules live in reservations.h.
class ReservationPanel : public QWidget {
    Q_OBJECT
public:
    explicit ReservationPanel(QWidget* parent = nullptr);

    // Click of cmdTischReservieren: the list and the table list anew.
    void refresh();
    void listReservations();
    void cmdReservieren_Click();
    void cmdReservDelete_Click();
    void imgCalender_Click();
    void imgKunden_Click();
    // The customer box hands back the customer picked for the reservation.
    void takeCustomer(const QString& name, qint64 oKID);

    int intReservID = 0; // ID of the reservation last selected, 0 = none

    QGroupBox* frameTischReserv = nullptr;
    QComboBox* ComboTischReserv = nullptr;
    QLineEdit* txtReservierungDate = nullptr;
    TouchButton* imgCalender = nullptr;
    QCalendarWidget* MonthView1 = nullptr;
    QComboBox* ComboReservierenVon = nullptr;
    QComboBox* ComboReservierenBis = nullptr;
    QLineEdit* txtReservName = nullptr;
    TouchButton* imgKunden = nullptr;
    QLineEdit* txtResKundenNr = nullptr; // hidden
    TouchButton* cmdReservieren = nullptr;
    QTreeWidget* LvTischReserve = nullptr;
    TouchButton* cmdReservDelete = nullptr;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void layOut();
    void fitListColumns();
    QFont m_listFont;
    void fillTables();
    void resetEntry();
    void LvTischReserve_ItemClick(QTreeWidgetItem* item);

    QLabel* m_lblTisch = nullptr;
    QLabel* m_lblDate = nullptr;
    QLabel* m_lblVon = nullptr;
    QLabel* m_lblBis = nullptr;
    QLabel* m_lblName = nullptr;
    QLabel* m_lblMessage = nullptr;
};

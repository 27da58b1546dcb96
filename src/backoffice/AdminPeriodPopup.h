#pragma once

#include <QDate>
#include <QWidget>

class QCalendarWidget;
class QComboBox;
class QLineEdit;
class QPushButton;

// The period popup of the administration area (pbCalendUser2): two month
// calendars with a time list each.  It opens under a panel's period fields,
// and "übernehmen" writes the period into them.
class AdminPeriodPopup : public QWidget {
    Q_OBJECT
public:
    explicit AdminPeriodPopup(QWidget* parent = nullptr);

    // Resets the popup to yesterday 00:00 .. today now and remembers the mode.
    void reset(int mode, const QDateTime& now);
    int mode() const { return m_mode; }

    QCalendarWidget* fromCalendar() const { return MonthView5; }
    QCalendarWidget* toCalendar() const { return MonthView6; }
    QLineEdit* fromDateField() const { return txtDatum11; }
    QLineEdit* toDateField() const { return txtDatum22; }
    QComboBox* fromTime() const { return ComboZeitVon1; }
    QComboBox* toTime() const { return ComboZeitBis1; }
    QPushButton* takeOverButton() const { return cmdCalend2; }
    QPushButton* cancelButton() const { return cmdClose; }

    QDate fromDate() const { return m_from; }
    QDate toDate() const { return m_to; }

signals:
    // "übernehmen" with a valid period: the two field texts.
    void periodTaken(int mode, const QString& from, const QString& to);

private:
    void takeOver();

    int m_mode = 0;
    QDate m_from;
    QDate m_to;
    QCalendarWidget* MonthView5;
    QCalendarWidget* MonthView6;
    QLineEdit* txtDatum11;
    QLineEdit* txtDatum22;
    QComboBox* ComboZeitVon1;
    QComboBox* ComboZeitBis1;
    QPushButton* cmdCalend2;
    QPushButton* cmdClose;
};

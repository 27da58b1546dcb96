#pragma once

#include <QDate>
#include <QFrame>

class QCalendarWidget;
class QComboBox;
class QLineEdit;

// The period popup of the tax-audit pages (pbCalendUser2): two month
// calendars "von" and "bis", with time lists when the page asks for them,
// "übernehmen" and "abbrechen".  It checks the order of the two days and
// hands the period to the page.
class PeriodCalendarPopup : public QFrame {
    Q_OBJECT
public:
    PeriodCalendarPopup(bool withTimes, QWidget* parent);

    // Shows the popup on yesterday and today (and 00:00 / the current time).
    void open();
    void setDays(const QDate& from, const QDate& to);
    void setTimes(const QString& from, const QString& to);
    // "übernehmen": "Falsche Datum-Eingabe!" when from lies after to, else periodTaken.
    void take();

    QCalendarWidget* MonthView5 = nullptr;
    QCalendarWidget* MonthView6 = nullptr;
    QLineEdit* txtDatum11 = nullptr;
    QLineEdit* txtDatum22 = nullptr;
    QComboBox* ComboZeitVon1 = nullptr; // only with times
    QComboBox* ComboZeitBis1 = nullptr;

signals:
    // Days as "dd.mm.yyyy"; times as "hh:nn" (empty without time lists).
    void periodTaken(const QString& fromDay, const QString& fromTime, const QString& toDay,
                     const QString& toTime);
};

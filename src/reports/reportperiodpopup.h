#pragma once

#include <QDate>
#include <QDateTime>
#include <QRect>
#include <QString>
#include <QWidget>

class QCalendarWidget;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The period pop-up (pbCalendUser2): two month calendars with a time list
// each (a design without time places has none: the texts are then the bare
// dates).  It opens with the same presets every time (yesterday 00:00 to today
// at the current minute), whatever the period fields hold; "übernehmen"
// refuses a start date after the end date with "Falsche Datum-Eingabe!"
// (dates only) and otherwise gives the two field texts.

// Places in twips, relative to the pop-up.
struct PeriodPopupDesign {
    QSize size;
    qint64 background = 0x808080;
    qint64 innerBackground = 0xE0E0E0; // the panel inside the frame
    int innerMargin = 30;              // 0: no inner panel
    qint64 labelColour = 0;            // captions
    QRect fromLabel, toLabel, fromCalendar, toCalendar, fromTimeLabel, toTimeLabel, fromTime, toTime,
        takeOver, cancel;
    bool fromTimeEditable = false;
    QString endTimePreset; // "" = the current time "hh:nn"
    QString endSeconds = QStringLiteral(":00");
    QString timeListStyle;                  // style sheet of the time lists
    QString buttonStyle = QStringLiteral(   // grey, caption blue under the mouse
        "QPushButton { background-color: #c0c0c0; color: black; }"
        "QPushButton:hover { color: #0000ff; }");
    bool rightAlignedTimeLabels = true;
    int messageIcon = 0; // of "Falsche Datum-Eingabe!"
    bool centred = false; // opens in the middle of its parent, a third down
};
// The back-office report windows' design; `wideButtons` for the article and
// sales windows (buttons at top 3960, "übernehmen" at 960 and 1815 wide),
// `lowButtons` for the table and level windows (top 3960).
PeriodPopupDesign reportPeriodPopupDesign(bool lowButtons = false, bool wideButtons = false);
// The tax-audit pages' design: the report windows' one, centred, with or
// without the time lists.
PeriodPopupDesign auditPeriodPopupDesign(bool withTimes);

class ReportPeriodPopup : public QWidget {
    Q_OBJECT
public:
    explicit ReportPeriodPopup(const PeriodPopupDesign& design, QWidget* parent = nullptr);

    // Shows the presets of `now` and opens the pop-up.
    void reset(const QDateTime& now);
    void open(const QDateTime& now = QDateTime::currentDateTime());

    // "übernehmen" hides the pop-up before it gives the period (the sales
    // window searches first and hides afterwards).
    void setHideBeforeTaking(bool hide) { m_hideFirst = hide; }
    // false: "übernehmen" leaves the pop-up open; the page hides it once it
    // accepts the period.
    void setHideWhenTaking(bool hide) { m_hideOnTake = hide; }

    QCalendarWidget* fromCalendar() const { return MonthView5; }
    QCalendarWidget* toCalendar() const { return MonthView6; }
    QLineEdit* fromDateField() const { return txtDatum11; }
    QLineEdit* toDateField() const { return txtDatum22; }
    QComboBox* fromTime() const { return ComboZeitVon1; } // null without time lists
    QComboBox* toTime() const { return ComboZeitBis1; }
    QPushButton* takeOverButton() const { return cmdCalend2; }
    QPushButton* cancelButton() const { return cmdClose; }
    QDate fromDate() const { return m_from; }
    QDate toDate() const { return m_to; }

    // The texts "übernehmen" writes for the current choice.
    QString fromText() const;
    QString toText() const;

signals:
    // "übernehmen" with a valid period: the two field texts.
    void periodTaken(const QString& from, const QString& to);

protected:
    void takeOver();

private:
    PeriodPopupDesign m_design;
    bool m_hideFirst = true;
    bool m_hideOnTake = true;
    QDate m_from;
    QDate m_to;
    QCalendarWidget* MonthView5;
    QCalendarWidget* MonthView6;
    QLineEdit* txtDatum11;
    QLineEdit* txtDatum22;
    QComboBox* ComboZeitVon1 = nullptr;
    QComboBox* ComboZeitBis1 = nullptr;
    QPushButton* cmdCalend2;
    QPushButton* cmdClose;
};

// Twips to pixels of the screen (15 twips a pixel).
inline int reportTwipsToPixels(double twips) {
    return int(twips / 15 + (twips >= 0 ? 0.5 : -0.5));
}
QRect reportTwipsRect(const QRect& twips);

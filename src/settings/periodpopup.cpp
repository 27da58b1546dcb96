/*
 * Lets the user pick a first and a last day, and optionally times, and hands them to the page as
 * text. The two hidden text fields hold the chosen days: a click on a calendar writes into them,
 * and the confirm step reads them rather than the calendars. Code that changes a day must
 * therefore go through setDays(), which sets both. open() presets the period and shows the popup;
 * confirming emits periodTaken, cancelling only hides the popup.
 */
#include "settings/periodpopup.h"

#include "core/convert.h"
#include "core/msgbox.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTime>

PeriodCalendarPopup::PeriodCalendarPopup(bool withTimes, QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("pbCalendUser2"));
    setFrameShape(QFrame::Box);
    setAutoFillBackground(true);
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("von"), this), 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("bis"), this), 0, 1);
    MonthView5 = new QCalendarWidget(this);
    MonthView5->setObjectName(QStringLiteral("MonthView5"));
    MonthView6 = new QCalendarWidget(this);
    MonthView6->setObjectName(QStringLiteral("MonthView6"));
    for (QCalendarWidget* c : {MonthView5, MonthView6}) {
        c->setGridVisible(true);
        c->setLocale(QLocale(QLocale::German, QLocale::Germany));
        c->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    }
    grid->addWidget(MonthView5, 1, 0);
    grid->addWidget(MonthView6, 1, 1);
    txtDatum11 = new QLineEdit(this);
    txtDatum11->setObjectName(QStringLiteral("txtDatum11"));
    txtDatum22 = new QLineEdit(this);
    txtDatum22->setObjectName(QStringLiteral("txtDatum22"));
    // Hidden, but still the place from which take() reads the days.
    txtDatum11->hide();
    txtDatum22->hide();
    auto* take = new QPushButton(QStringLiteral("übernehmen"), this);
    take->setObjectName(QStringLiteral("cmdCalend2"));
    auto* cancel = new QPushButton(QStringLiteral("abbrechen"), this);
    cancel->setObjectName(QStringLiteral("cmdClose"));
    if (withTimes) {
        QStringList times;
        // Half-hour steps from 00:00 to 23:30, 48 entries; m = 570 gives 570 / 60 = 9 and 570 % 60
        // = 30, so "09:30".
        for (int m = 0; m < 24 * 60; m += 30)
            times << QTime(m / 60, m % 60).toString(QStringLiteral("HH:mm"));
        ComboZeitVon1 = new QComboBox(this);
        ComboZeitVon1->setObjectName(QStringLiteral("ComboZeitVon1"));
        ComboZeitBis1 = new QComboBox(this);
        ComboZeitBis1->setObjectName(QStringLiteral("ComboZeitBis1"));
        // Editable so that it can hold a time between the half-hour steps, such as the current
        // minute that open() puts in.
        ComboZeitBis1->setEditable(true);
        for (QComboBox* c : {ComboZeitVon1, ComboZeitBis1})
            c->addItems(times);
        auto* row = new QHBoxLayout;
        row->addWidget(new QLabel(QStringLiteral("Zeit:"), this));
        row->addWidget(ComboZeitVon1);
        row->addWidget(ComboZeitBis1);
        row->addStretch();
        grid->addLayout(row, 2, 0, 1, 2);
    }
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(take);
    buttons->addWidget(cancel);
    grid->addLayout(buttons, 3, 0, 1, 2);

    // Only a click updates the text field. The captured button is a child of the popup, so it
    // lives as long as the calendars that use it.
    connect(MonthView5, &QCalendarWidget::clicked, this, [this, take](QDate d) {
        txtDatum11->setText(formatDateText(d));
        take->setFocus();
    });
    connect(MonthView6, &QCalendarWidget::clicked, this, [this, take](QDate d) {
        txtDatum22->setText(formatDateText(d));
        take->setFocus();
    });
    connect(take, &QPushButton::clicked, this, &PeriodCalendarPopup::take);
    connect(cancel, &QPushButton::clicked, this, &QWidget::hide);
    hide();
}

void PeriodCalendarPopup::setDays(const QDate& from, const QDate& to) {
    MonthView5->setSelectedDate(from);
    MonthView6->setSelectedDate(to);
    txtDatum11->setText(formatDateText(from));
    txtDatum22->setText(formatDateText(to));
}

// Does nothing without time lists. The "von" list is not editable, so a text that is not among its
// entries leaves its selection as it was; "bis" takes any text.
void PeriodCalendarPopup::setTimes(const QString& from, const QString& to) {
    if (ComboZeitVon1) ComboZeitVon1->setCurrentText(from);
    if (ComboZeitBis1) ComboZeitBis1->setCurrentText(to);
}

void PeriodCalendarPopup::open() {
    const QDate today = QDate::currentDate();
    setDays(today.addDays(-1), today);
    setTimes(QStringLiteral("00:00"), QTime::currentTime().toString(QStringLiteral("HH:mm")));
    // The size must be settled first, because the position below is worked out from width() and
    // height().
    adjustSize();
    // Centred across the parent and a third of the way down the spare height: with a parent of
    // 1000 x 700 and a popup of 600 x 400 it lands at 200, 100. qMax keeps the top left corner
    // inside a parent smaller than the popup.
    if (parentWidget())
        move(qMax(0, (parentWidget()->width() - width()) / 2),
             qMax(0, (parentWidget()->height() - height()) / 3));
    show();
    raise();
}

void PeriodCalendarPopup::take() {
    // The pattern has to match what formatDateText() writes, or no day would be accepted. Equal
    // days pass, giving a period of one day.
    const QDate from = QDate::fromString(txtDatum11->text(), QStringLiteral("dd.MM.yyyy"));
    const QDate to = QDate::fromString(txtDatum22->text(), QStringLiteral("dd.MM.yyyy"));
    if (!from.isValid() || !to.isValid() || from > to) {
        systemMessage(QStringLiteral("Falsche Datum-Eingabe!"), QString(), 1, this);
        return;
    }
    emit periodTaken(txtDatum11->text(), ComboZeitVon1 ? ComboZeitVon1->currentText() : QString(),
                     txtDatum22->text(), ComboZeitBis1 ? ComboZeitBis1->currentText() : QString());
}

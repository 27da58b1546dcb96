/*
 * Builds the pop-up in which a start and an end are picked from two calendars and, where the
 * design has them, two time lists. Opening it resets the choice to yesterday until now, calendar
 * clicks update m_from and m_to, and "übernehmen" checks the dates and emits both bounds as field
 * texts. The pop-up does not write the period fields itself; that is left to whoever receives
 * periodTaken. Places and sizes come from a design in twips and are converted when the widgets are
 * made.
 */
#include "reports/reportperiodpopup.h"

#include "core/convert.h"
#include "core/datenames.h"
#include "core/msgbox.h"
#include "reports/reportperiod.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

QRect reportTwipsRect(const QRect& t) {
    return QRect(reportTwipsToPixels(t.x()), reportTwipsToPixels(t.y()), reportTwipsToPixels(t.width()),
                 reportTwipsToPixels(t.height()));
}

PeriodPopupDesign reportPeriodPopupDesign(bool lowButtons, bool wideButtons) {
    PeriodPopupDesign d;
    d.size = QSize(6120, 4635);
    d.fromLabel = QRect(240, 0, 1815, 255);
    d.toLabel = QRect(3240, 0, 1815, 255);
    d.fromCalendar = QRect(120, 280, 2805, 2820);
    d.toCalendar = QRect(3120, 280, 2805, 2820);
    d.fromTimeLabel = QRect(240, 3360, 975, 255);
    d.toTimeLabel = QRect(3240, 3360, 975, 255);
    d.fromTime = QRect(1320, 3280, 1575, 360);
    d.toTime = QRect(4320, 3280, 1575, 360);
    const int top = lowButtons || wideButtons ? 3960 : 3840;
    // Both variants end at 2775 twips (960 + 1815 and 1080 + 1695), so the gap to "abbrechen"
    // stays the same.
    d.takeOver = wideButtons ? QRect(960, top, 1815, 495) : QRect(1080, top, 1695, 495);
    d.cancel = QRect(3240, top, 1815, 495);
    // The buttons sit 120 twips lower, so the height grows by 120 and the room below them stays
    // 300 twips: 4635 - 4335 and 4755 - 4455.
    if (lowButtons || wideButtons) d.size.setHeight(4755);
    return d;
}

PeriodPopupDesign auditPeriodPopupDesign(bool withTimes) {
    PeriodPopupDesign d = reportPeriodPopupDesign();
    d.centred = true;
    d.messageIcon = 1;
    // Empty places mean no labels and no time lists, and the pop-up then returns dates without a
    // time.
    if (!withTimes) d.fromTimeLabel = d.toTimeLabel = d.fromTime = d.toTime = QRect();
    return d;
}

ReportPeriodPopup::ReportPeriodPopup(const PeriodPopupDesign& design, QWidget* parent)
    : QWidget(parent), m_design(design) {
    setObjectName(QStringLiteral("pbCalendUser2"));
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, colorFromRgbNumber(design.background));
    setPalette(p);
    resize(reportTwipsToPixels(design.size.width()), reportTwipsToPixels(design.size.height()));

    // Parent of all the controls below. With a margin it is a smaller panel, and the outer
    // background shows around it as a frame: a margin of 60 in 6120 x 4635 leaves 6000 x 4515.
    QWidget* inner = this;
    if (design.innerMargin > 0) {
        inner = new QWidget(this);
        inner->setAutoFillBackground(true);
        QPalette ip = inner->palette();
        ip.setColor(QPalette::Window, colorFromRgbNumber(design.innerBackground));
        inner->setPalette(ip);
        inner->setGeometry(reportTwipsRect(QRect(design.innerMargin, design.innerMargin,
                                                 design.size.width() - 2 * design.innerMargin,
                                                 design.size.height() - 2 * design.innerMargin)));
    }
    const QString labelStyle = QStringLiteral("color: %1;").arg(colorFromRgbNumber(design.labelColour).name());
    auto label = [&](const QString& text, const QRect& place, bool timeLabel) {
        if (place.isEmpty()) return;
        auto* l = new QLabel(text, inner);
        l->setStyleSheet(labelStyle);
        l->setGeometry(reportTwipsRect(place));
        if (timeLabel && design.rightAlignedTimeLabels) l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    };
    label(QStringLiteral("von"), design.fromLabel, false);
    label(QStringLiteral("bis"), design.toLabel, false);
    label(QStringLiteral("Zeit:"), design.fromTimeLabel, true);
    label(QStringLiteral("Zeit:"), design.toTimeLabel, true);

    auto calendar = [inner](const char* name, const QRect& place) {
        auto* c = new QCalendarWidget(inner);
        c->setObjectName(QString::fromLatin1(name));
        c->setGeometry(reportTwipsRect(place));
        c->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
        c->setLocale(programDateLocale());
        return c;
    };
    MonthView5 = calendar("MonthView5", design.fromCalendar);
    MonthView6 = calendar("MonthView6", design.toCalendar);

    // The picked dates as text; hidden, as in the design.
    auto dateField = [inner](const char* name) {
        auto* e = new QLineEdit(inner);
        e->setObjectName(QString::fromLatin1(name));
        e->setReadOnly(true);
        e->hide();
        return e;
    };
    // These mirror m_from and m_to for display; the check and the emitted texts use the members.
    txtDatum11 = dateField("txtDatum11");
    txtDatum22 = dateField("txtDatum22");

    auto timeList = [inner](const char* name, const QRect& place, bool editable) {
        auto* c = new QComboBox(inner);
        c->setObjectName(QString::fromLatin1(name));
        c->setGeometry(reportTwipsRect(place));
        c->setEditable(editable);
        c->addItems(periodTimeEntries());
        return c;
    };
    // Both lists are made or neither, so a test of one of them is enough elsewhere.
    if (!design.fromTime.isEmpty() && !design.toTime.isEmpty()) {
        ComboZeitVon1 = timeList("ComboZeitVon1", design.fromTime, design.fromTimeEditable);
        // The end list must be editable, because reset writes the current time into it, which is
        // seldom a half hour.
        ComboZeitBis1 = timeList("ComboZeitBis1", design.toTime, true);
        for (QComboBox* c : {ComboZeitVon1, ComboZeitBis1})
            c->setStyleSheet(design.timeListStyle);
    }

    cmdCalend2 = new QPushButton(QString::fromUtf8("übernehmen"), inner);
    cmdCalend2->setObjectName(QStringLiteral("cmdCalend2"));
    cmdCalend2->setGeometry(reportTwipsRect(design.takeOver));
    cmdClose = new QPushButton(QStringLiteral("abbrechen"), inner);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    cmdClose->setGeometry(reportTwipsRect(design.cancel));
    for (QPushButton* b : {cmdCalend2, cmdClose})
        b->setStyleSheet(design.buttonStyle);

    // The calendar sends clicked for the mouse, not for setSelectedDate, so reset has to set the
    // members and texts itself. The focus moves to "übernehmen" so that the keyboard can confirm
    // at once.
    connect(MonthView5, &QCalendarWidget::clicked, this, [this](QDate d) {
        m_from = d;
        txtDatum11->setText(formatDateText(d));
        cmdCalend2->setFocus();
    });
    connect(MonthView6, &QCalendarWidget::clicked, this, [this](QDate d) {
        m_to = d;
        txtDatum22->setText(formatDateText(d));
        cmdCalend2->setFocus();
    });
    connect(cmdCalend2, &QPushButton::clicked, this, &ReportPeriodPopup::takeOver);
    // Cancelling emits nothing, and the dates picked so far are replaced at the next open.
    connect(cmdClose, &QPushButton::clicked, this, &QWidget::hide);
    // Without this the pop-up would appear together with its parent when that is first shown.
    hide();
}

void ReportPeriodPopup::reset(const QDateTime& now) {
    m_to = now.date();
    // Stepping by a day crosses months: opened on 01.03.2024 at 09:05, it offers 29.02.2024 00:00
    // to 01.03.2024 09:05.
    m_from = m_to.addDays(-1);
    MonthView5->setSelectedDate(m_from);
    MonthView6->setSelectedDate(m_to);
    txtDatum11->setText(formatDateText(m_from));
    txtDatum22->setText(formatDateText(m_to));
    if (!ComboZeitVon1) return;
    ComboZeitVon1->setCurrentIndex(0);
    ComboZeitBis1->setEditText(m_design.endTimePreset.isEmpty() ? now.time().toString(QStringLiteral("HH:mm"))
                                                                : m_design.endTimePreset);
}

void ReportPeriodPopup::open(const QDateTime& now) {
    reset(now);
    // Half the free width but a third of the free height, so it sits above the middle: 400 x 310
    // in a parent of 1000 x 700 lands at 300, 130. The lower limit of 0 keeps the top left corner
    // visible in a small parent.
    if (m_design.centred && parentWidget())
        move(qMax(0, (parentWidget()->width() - width()) / 2), qMax(0, (parentWidget()->height() - height()) / 3));
    show();
    // It is a child widget, so siblings created later would otherwise cover it.
    raise();
}

QString ReportPeriodPopup::fromText() const {
    if (!ComboZeitVon1) return formatDateText(m_from);
    return periodFieldText(m_from, ComboZeitVon1->currentText());
}

QString ReportPeriodPopup::toText() const {
    if (!ComboZeitBis1) return formatDateText(m_to);
    // Unlike the start, which gets ":00", the end takes its seconds from the design. A typed time
    // is passed on unchecked and is judged when the field is read.
    return formatDateText(m_to) + QLatin1Char(' ') + ComboZeitBis1->currentText() + m_design.endSeconds;
}

void ReportPeriodPopup::takeOver() {
    // Compares days, not times. The same day from 10:00 to 08:00 passes here and is reported as
    // Inverted by readReportPeriod. After the message the pop-up stays open for another choice.
    if (!periodDatesValid(m_from, m_to)) {
        systemMessage(QStringLiteral("Falsche Datum-Eingabe!"), QString(), m_design.messageIcon, this);
        return;
    }
    // Directly connected receivers run inside the emit, so m_hideFirst decides whether the pop-up
    // is still visible during their work. Without m_hideOnTake it stays open afterwards.
    if (m_hideOnTake && m_hideFirst) hide();
    emit periodTaken(fromText(), toText());
    if (m_hideOnTake && !m_hideFirst) hide();
}

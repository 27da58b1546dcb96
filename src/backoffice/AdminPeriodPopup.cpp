#include "backoffice/AdminPeriodPopup.h"

#include "backoffice/adminarealayout.h"
#include "backoffice/officewindowrules.h"
#include "core/convert.h"
#include "core/msgbox.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {
QRect twips(int x, int y, int w, int h) {
    return QRect(twipsToPixels(x), twipsToPixels(y), twipsToPixels(w), twipsToPixels(h));
}
} // namespace

AdminPeriodPopup::AdminPeriodPopup(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("pbCalendUser2"));
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, colorFromRgbNumber(kAdminBackground));
    setPalette(p);
    resize(twipsToPixels(kPeriodPopupWidth), twipsToPixels(kPeriodPopupHeight));

    auto whiteLabel = [this](const QString& text, QRect place) {
        auto* l = new QLabel(text, this);
        l->setStyleSheet(QStringLiteral("color: white;"));
        l->setGeometry(place);
    };
    whiteLabel(QStringLiteral("von"), twips(240, 120, 1200, 240));
    whiteLabel(QStringLiteral("bis"), twips(3720, 120, 1200, 240));
    whiteLabel(QStringLiteral("Zeit:"), twips(480, 4020, 1000, 300));
    whiteLabel(QStringLiteral("Zeit:"), twips(3960, 4020, 1000, 300));

    auto calendar = [this](const char* name, QRect place) {
        auto* c = new QCalendarWidget(this);
        c->setObjectName(QString::fromLatin1(name));
        c->setGeometry(place);
        c->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
        return c;
    };
    MonthView5 = calendar("MonthView5", twips(240, 360, 3120, 3420));
    MonthView6 = calendar("MonthView6", twips(3720, 360, 3120, 3420));

    auto dateField = [this](const char* name, QRect place) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        e->setGeometry(place);
        e->setReadOnly(true);
        return e;
    };
    txtDatum11 = dateField("txtDatum11", twips(120, 4560, 1035, 285));
    txtDatum22 = dateField("txtDatum22", twips(120, 4920, 1035, 285));

    auto timeList = [this](const char* name, QRect place, bool editable) {
        auto* c = new QComboBox(this);
        c->setObjectName(QString::fromLatin1(name));
        c->setGeometry(place);
        c->setEditable(editable);
        c->addItems(periodTimeEntries());
        c->setStyleSheet(QStringLiteral("background-color: #404040; color: white;"));
        return c;
    };
    ComboZeitVon1 = timeList("ComboZeitVon1", twips(1560, 3960, 1695, 420), false);
    ComboZeitBis1 = timeList("ComboZeitBis1", twips(5040, 3960, 1695, 420), true);

    cmdCalend2 = new QPushButton(QString::fromUtf8("übernehmen"), this);
    cmdCalend2->setObjectName(QStringLiteral("cmdCalend2"));
    cmdCalend2->setGeometry(twips(1200, 4680, 2055, 735));
    cmdClose = new QPushButton(QStringLiteral("abbrechen"), this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    cmdClose->setGeometry(twips(3840, 4680, 1935, 735));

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
    connect(cmdCalend2, &QPushButton::clicked, this, &AdminPeriodPopup::takeOver);
    connect(cmdClose, &QPushButton::clicked, this, &QWidget::hide);
    hide();
}

void AdminPeriodPopup::reset(int mode, const QDateTime& now) {
    m_mode = mode;
    m_to = now.date();
    m_from = m_to.addDays(-1);
    MonthView5->setSelectedDate(m_from);
    MonthView6->setSelectedDate(m_to);
    txtDatum11->setText(formatDateText(m_from));
    txtDatum22->setText(formatDateText(m_to));
    ComboZeitVon1->setCurrentIndex(0);
    ComboZeitBis1->setEditText(now.time().toString(QStringLiteral("HH:mm")));
}

void AdminPeriodPopup::takeOver() {
    if (!periodDatesValid(m_from, m_to)) {
        systemMessage(QStringLiteral("Falsche Datum-Eingabe!"), QString(), 1, this);
        return;
    }
    hide();
    emit periodTaken(m_mode, periodFieldText(m_from, ComboZeitVon1->currentText()),
                     periodFieldText(m_to, ComboZeitBis1->currentText()));
}

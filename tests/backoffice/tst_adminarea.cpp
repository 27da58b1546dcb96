#include "backoffice/AdminPeriodPopup.h"
#include "backoffice/adminarealayout.h"
#include "backoffice/backofficeinstall.h"
#include "backoffice/frmAdminOffice.h"
#include "backoffice/officenavigation.h"
#include "core/msgbox.h"
#include "testsupport.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeView>
#include <QtTest>

class TestAdminArea : public QObject {
    Q_OBJECT
private slots:
    // The program as main() wires it.
    void initTestCase() { installBackOffice(); }
    void scale_data();
    void scale();
    void layoutOfTheColumnAndPanels();
    void staffButton_data();
    void staffButton();
    void weekNumber_data();
    void weekNumber();
    void periodRules();
    void areaButtonsSwitchPanels();
    void dashboardFillsThePanel_data();
    void dashboardFillsThePanel();
    void periodPopupFillsThePanelFields_data();
    void periodPopupFillsThePanelFields();
    void periodPopupRefusesAReversedPeriod();
    void waysOut();
};

// The function works in twips, 15 to a pixel, and 12000 x 9000 twips is scale 1. So 1024 x 768
// gives 15360 / 12000 = 1.28 and 11520 / 9000 = 1.28. The axes scale apart from each other: 1920 x
// 1080 gives 2.4 and 1.8.
void TestAdminArea::scale_data() {
    QTest::addColumn<QSize>("pixels");
    QTest::addColumn<double>("sx");
    QTest::addColumn<double>("sy");
    QTest::addColumn<int>("fontStep");
    QTest::newRow("1024x768") << QSize(1024, 768) << 1.28 << 1.28 << 2;
    QTest::newRow("exactly 12000x9000 twips") << QSize(800, 600) << 1.0 << 1.0 << 0;
    // Only the height passes the design here, 10800 / 9000 = 1.2; the font step stays 0 although
    // sy has grown.
    QTest::newRow("higher but not wider") << QSize(800, 720) << 1.0 << 1.2 << 0;
    // The plain quotients would be 9600 / 12000 and 7200 / 9000, both 0.8. The scale stops at 1,
    // so a small screen does not shrink the layout.
    QTest::newRow("smaller than the design") << QSize(640, 480) << 1.0 << 1.0 << 0;
    QTest::newRow("full HD") << QSize(1920, 1080) << 2.4 << 1.8 << 2;
}

void TestAdminArea::scale() {
    QFETCH(QSize, pixels);
    QFETCH(double, sx);
    QFETCH(double, sy);
    QFETCH(int, fontStep);
    const AdminAreaScale s = adminAreaScale(QSizeF(pixels.width() * 15.0, pixels.height() * 15.0));
    QCOMPARE(s.sx, sx);
    QCOMPARE(s.sy, sy);
    QCOMPARE(s.fontStep, fontStep);
}

void TestAdminArea::layoutOfTheColumnAndPanels() {
    // 1024 x 768 pixels.
    const QSizeF screen(15360, 11520);
    const AdminAreaLayout l = layoutAdminOffice(screen, adminAreaScale(screen));
    QCOMPARE(l.column, QRectF(60, 60, 3276.8, 11385));
    QCOMPARE(l.buttonFontSize, 14);
    // Twelve buttons share what is left after 120 scaled by 1.28 and thirteen gaps of 45 (585):
    // (11520 - 153.6 - 585) / 12 = 898.45. Button n therefore starts at 45 + n * (b + 45).
    const double b = (11520 - 120 * 1.28 - 585) / 12;
    QCOMPARE(l.buttons.size(), 12);
    QCOMPARE(l.buttons[0], QRectF(45, 45, 3276.8 - 120, b));
    // This button is 15 twips wider than the first one: 3171.8 against 3156.8.
    QCOMPARE(l.buttons[6], QRectF(45, 45 + 6 * (b + 45), 3276.8 - 105, b)); // happy hour
    QCOMPARE(l.buttons[11].top(), 45 + 11 * (b + 45));
    // The column's left of 60, its width and a scaled gap of 153.6 add up to 3490.4; the panel
    // takes the remaining 11869.6 and the full height.
    const double panelLeft = 60 + 3276.8 + 120 * 1.28;
    QCOMPARE(l.panel, QRectF(panelLeft, 0, 15360 - panelLeft, 11520));
    // Both factors follow the panel's width, not sx: 11629.6 / 12000 is about 0.97 and 11869.6 /
    // 16000 about 0.74, so they are below 1 although the screen scale is 1.28.
    QCOMPARE(l.journalColumnFactor, (15360 - panelLeft - 240) / 12000);
    QCOMPARE(l.closingColumnFactor, (15360 - panelLeft) / 16000);
    QCOMPARE(l.dashboardFontSize, 12);

    // Placements count from the panel's own corner, not from the screen, which is why panelLeft
    // only enters through the panel's width.
    const AdminPlacement staff = l.controls.value("LvPersonal");
    QCOMPARE(*staff.top, 3360.0);
    QCOMPARE(*staff.height, 11520 - 3360 - 240.0);
    QCOMPARE(*staff.width, 15360 - panelLeft - 240);
    const AdminPlacement journal = l.controls.value("LvKJ");
    const AdminPlacement total = l.controls.value("LvKJTotal");
    // The total list hangs 15 twips under the journal list, so a change to the journal's top or
    // height has to move it too.
    QCOMPARE(*total.top, *journal.top + *journal.height + 15);
    // The chart buttons stand side by side, each 1815 x 615 grown by half the scale.
    const AdminPlacement start3 = l.controls.value("cmdStart3");
    // Half of the growth above 1 counts here: 1 + 0.28 / 2 = 1.14. One button is then 2069.1 wide,
    // and this one starts after the margin and one such width, at 2189.1.
    QCOMPARE(*start3.left, 120 + 1815 * 1.14);
    QCOMPARE(*start3.height, 615 * 1.14);
    // The paid/open chart stands at the panel's right, the open-orders list
    // ends where it begins, and the staff chart fills the panel.
    const AdminPlacement open = l.controls.value("MSChart3");
    const AdminPlacement orders = l.controls.value("lvOpenOrder");
    const double panelWidth = 15360 - panelLeft;
    // The width is 4805.1; with 120 kept free at the right the chart begins at 11869.6 - 120 -
    // 4805.1 = 6944.5, so the list beside it has to end at 6884.5.
    QCOMPARE(*open.width, 4215 * 1.14);
    QCOMPARE(*open.left + *open.width, panelWidth - 120);
    QCOMPARE(*orders.left + *orders.width + 60, *open.left);
    QCOMPARE(*orders.top + *orders.height, 11520 - 240.0);
    const AdminPlacement staffChart = l.controls.value("MSChart1");
    QCOMPARE(*staffChart.left + *staffChart.width, panelWidth - 120);
    // Months keep their design left and width.
    QVERIFY(!l.controls.value("lvMonate").left);
    // Each part of a placement is set by itself: the height is given here, 11520 - 960 - 300 =
    // 10260, while the left is not.
    QCOMPARE(*l.controls.value("lvMonate").height, 11520 - 960 - 300.0);
}

// Two conditions must hold together: the right itself, and a login whenever operationStatus is 1.
// The second row has a login but no right, so a login alone cannot enable the button.
void TestAdminArea::staffButton_data() {
    QTest::addColumn<int>("right5");
    QTest::addColumn<int>("operationStatus");
    QTest::addColumn<int>("operationLogin");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("settings right") << 1 << 0 << 0 << true;
    QTest::newRow("no settings right") << 0 << 0 << 1 << false;
    QTest::newRow("single operator without login") << 1 << 1 << 0 << false;
    QTest::newRow("single operator with login") << 1 << 1 << 1 << true;
}

void TestAdminArea::staffButton() {
    QFETCH(int, right5);
    QFETCH(int, operationStatus);
    QFETCH(int, operationLogin);
    QFETCH(bool, enabled);
    QCOMPARE(adminStaffButtonEnabled(right5, operationStatus, operationLogin), enabled);
}

// Weeks run from Sunday to Saturday, and week 1 is the one that holds 1 January, however short it
// is. This is not the ISO count: QDate::weekNumber() gives 52 for 1 January 2023, this rule gives
// 1.
void TestAdminArea::weekNumber_data() {
    QTest::addColumn<QDate>("date");
    QTest::addColumn<int>("week");
    QTest::newRow("1 January, a Sunday") << QDate(2023, 1, 1) << 1;
    QTest::newRow("the Saturday after") << QDate(2023, 1, 7) << 1;
    QTest::newRow("next Sunday starts week 2") << QDate(2023, 1, 8) << 2;
    QTest::newRow("1 January, a Saturday") << QDate(2022, 1, 1) << 1;
    QTest::newRow("2 January 2022 is week 2") << QDate(2022, 1, 2) << 2;
    // Week 1 of 2022 is a single Saturday. The 364 days from 2 January to 31 December fill 52
    // whole weeks, numbered 2 to 53.
    QTest::newRow("31 December 2022") << QDate(2022, 12, 31) << 53;
}

void TestAdminArea::weekNumber() {
    QFETCH(QDate, date);
    QFETCH(int, week);
    QCOMPARE(weekOfYearSundayStart(date), week);
    // The same number must also close the dashboard's text, on a line of its own; the date and
    // time before it are not compared.
    QVERIFY(
        dashboardDateTimeText(QDateTime(date, QTime(9, 5, 7))).endsWith(QString("\n%1. Woche").arg(week)));
}

void TestAdminArea::periodRules() {
    // Half-hour steps over one day make 24 * 2 = 48 entries, so index 19 is 9 hours and one half
    // hour. The popup test counts on the same order when it picks index 13 for 06:30.
    const QStringList times = periodTimeEntries();
    QCOMPARE(times.size(), 48);
    QCOMPARE(times.first(), QString("00:00"));
    QCOMPARE(times[19], QString("09:30"));
    QCOMPARE(times.last(), QString("23:30"));
    // A period of one day is valid. Only dates are passed in, so the times of day play no part in
    // this rule.
    QVERIFY(periodDatesValid(QDate(2024, 3, 1), QDate(2024, 3, 1)));
    QVERIFY(!periodDatesValid(QDate(2024, 3, 2), QDate(2024, 3, 1)));
    QCOMPARE(periodFieldText(QDate(2024, 3, 1), "07:30"), QString("01.03.2024 07:30:00"));
    // Centred under the right end of the "von" field, 120 twips below it.
    QCOMPARE(periodPopupPosition(QRectF(600, 300, 1800, 360), 3000), QPointF(3000 + 2400 - 3570, 780));
    // Either field of a pair leads to the same mode, whose "from" names the von field. That is how
    // a click on the bis field can open the popup under von. An unknown field name gives no mode.
    QCOMPARE(periodModeOfField("txtUserDatumBis3")->from, QString("txtUserDatumVon3"));
    QVERIFY(!periodModeOfField("txtOther"));
}

namespace {

// A stand-in panel with period fields and a search button that counts.
struct FakePanels {
    // The search buttons raise these counters through pointers, so this object must outlive the
    // panels. The tests declare it before the form, which is therefore destroyed first.
    int journalSearches = 0;
    int staffSearches = 0;
    FakePanels() {
        // The factory is kept outside this object under the panel's name and captures this, so it
        // must be taken out again before the object ends.
        setAdminPanelFactory("pbKassenJournal", [this](QWidget* parent) {
            return makePanel(parent, "txtUserDatumVon1", "txtUserDatumBis1", "cmdKJSearch", &journalSearches);
        });
        setAdminPanelFactory("pbUserStatistik", [this](QWidget* parent) {
            return makePanel(parent, "txtUserDatumVon3", "txtUserDatumBis3", "cmdUserStatSuche",
                             &staffSearches);
        });
    }
    ~FakePanels() {
        // With an empty factory the form shows a placeholder, as areaButtonsSwitchPanels() checks
        // for pbZAb. Left in place, the lambda would point to an object that is gone when the next
        // form asks for the panel.
        setAdminPanelFactory("pbKassenJournal", {});
        setAdminPanelFactory("pbUserStatistik", {});
    }
    // The fields and the button belong to the panel and the panel to its parent, so nothing is
    // deleted here. The von field ends at 40 + 120 = 160 pixels across and 20 + 24 = 44 down; the
    // popup's expected position rests on these numbers.
    static QWidget* makePanel(QWidget* parent, const char* from, const char* to, const char* search,
                              int* count) {
        auto* panel = new QWidget(parent);
        auto* f = new QLineEdit(panel);
        f->setObjectName(from);
        f->setGeometry(40, 20, 120, 24);
        auto* t = new QLineEdit(panel);
        t->setObjectName(to);
        t->setGeometry(200, 20, 120, 24);
        auto* b = new QPushButton(panel);
        b->setObjectName(search);
        // There is no context object, so the connection lasts as long as the button and count must
        // stay valid that long.
        QObject::connect(b, &QPushButton::clicked, [count] { ++*count; });
        return panel;
    }
};

} // namespace

void TestAdminArea::dashboardFillsThePanel_data() {
    QTest::addColumn<QSize>("screen");
    QTest::newRow("800x600") << QSize(800, 600);
    QTest::newRow("1024x768") << QSize(1024, 768);
    QTest::newRow("1920x1080") << QSize(1920, 1080);
}

// The open-orders view at every screen size: the list and the paid/open
// chart share the panel side by side, every column of the list (the staff
// column last) lies in view, and the two reach the panel's right and bottom.
void TestAdminArea::dashboardFillsThePanel() {
    QFETCH(QSize, screen);
    TempProgramFolder folder(TempProgramFolder::CopyOfStaged);
    // These five panels become placeholders; the start page, which the test is about, stays real.
    for (const char* name : {"pbZAb", "pbHH", "pbKunden", "pbMonatUmz", "pbKassenJournal"})
        setAdminPanelFactory(name, {});
    frmAdminOffice area(nullptr, screen);
    // isVisible() is true only when all parents are shown as well, so the form has to be shown
    // before the checks below.
    area.show();
    QWidget* start = area.panel("pbStart");
    QVERIFY(start && start->isVisible());
    auto* list = start->findChild<QTreeView*>("lvOpenOrder");
    QWidget* chart = start->findChild<QWidget*>("MSChart3");
    QVERIFY(list && chart && list->isVisible() && chart->isVisible());
    const QRect l = list->geometry();
    const QRect c = chart->geometry();
    // QRect::right() is the last pixel inside the rectangle, so "less than" means that list and
    // chart share no pixel column.
    QVERIFY2(l.right() < c.left(),
             qPrintable(QStringLiteral("list ends at %1, chart begins at %2").arg(l.right()).arg(c.left())));
    // The layout's margin of 120 twips is 8 pixels; the limit of 20 leaves some slack around it,
    // but not enough for a chart that stops short.
    QVERIFY(c.right() < start->width() && c.right() >= start->width() - 20);
    // The list's heading reads whole beside the chart.
    auto* heading = start->findChild<QLabel*>("lblStartText1");
    QVERIFY(heading && heading->geometry().right() < c.left());
    // A wrapped label needs more height the narrower it is; if it needs more than it has, lines
    // are cut off.
    QVERIFY(heading->heightForWidth(heading->width()) <= heading->height());
    QVERIFY(heading->geometry().bottom() < l.top());
    QVERIFY(l.bottom() < start->height() && l.bottom() >= start->height() - 40);
    int last = -1;
    // Hidden columns keep their index, so the 5 expected below counts them as well.
    for (int col = 0; col < list->model()->columnCount(); ++col)
        if (!list->isColumnHidden(col)) last = col;
    QCOMPARE(last, 5); // staff, after area, table and amount
    // The right edge of the last shown column has to lie inside the viewport, or the list would
    // have to be scrolled sideways to read it.
    QVERIFY2(
        list->header()->sectionViewportPosition(last) + list->header()->sectionSize(last) <=
            list->viewport()->width(),
        qPrintable(QStringLiteral("the staff column ends at %1 of %2")
                       .arg(list->header()->sectionViewportPosition(last) + list->header()->sectionSize(last))
                       .arg(list->viewport()->width())));
    // The chosen view key keeps a white caption under the pointer.
    auto* staff = start->findChild<QPushButton*>("cmdStart2");
    QVERIFY(staff);
    staff->click();
    QVERIFY(staff->styleSheet().contains("QPushButton:hover { background-color: #c04000; color: white; }"));
    QWidget* staffChart = start->findChild<QWidget*>("MSChart1");
    QVERIFY(staffChart->isVisible());
    QVERIFY(staffChart->geometry().right() >= start->width() - 20);
}

void TestAdminArea::areaButtonsSwitchPanels() {
    TempProgramFolder folder(TempProgramFolder::CopyOfStaged);
    // Switching is what counts here, not the panels' own queries (this folder
    // has no database): stand-ins for the journal, placeholders for the rest.
    FakePanels panels;
    for (const char* name : {"pbZAb", "pbHH", "pbKunden", "pbMonatUmz"})
        setAdminPanelFactory(name, {});
    // The start page cannot read its figures here and says so in a box
    // (never as nothing sold); the box is answered so that switching goes on.
    MsgBoxAnswerer answers;
    // Building the form already opens the start page, so the answerer has to exist by now. The
    // form is not shown in this test: visiblePanel() and chosenButton() must be right without
    // that.
    frmAdminOffice area(nullptr, QSize(1024, 768));
    QCOMPARE(area.geometry(), QRect(0, 0, 1024, 768));
    QCOMPARE(area.visiblePanel(), QString("pbStart"));
    QCOMPARE(area.chosenButton(), QString("cmdStatistik"));
    // 14 is also the buttonFontSize that the layout test expects for this screen.
    QCOMPARE(area.button("cmdKasse")->font().pointSize(), 14);

    // The start page comes last, so it is also reached by a click from another panel and not just
    // as the panel shown at the beginning.
    const QList<QPair<QString, QString>> steps = {
        {"cmdJournal", "pbKassenJournal"}, {"cmdZAbschlag", "pbZAb"},   {"cmdHH", "pbHH"},
        {"cmdKunden", "pbKunden"},         {"cmdMonats", "pbMonatUmz"}, {"cmdStatistik", "pbStart"}};
    for (const auto& [button, panel] : steps) {
        area.button(button)->click();
        QCOMPARE(area.visiblePanel(), panel);
        QCOMPARE(area.chosenButton(), button);
        QVERIFY(area.button(button)->styleSheet().contains("#676699"));
        QVERIFY(area.button("cmdKasse")->styleSheet().contains("background-color: #303030"));
    }
    // Panels not built yet say so; every panel covers the panel place.
    QVERIFY(area.panel("pbZAb")->findChild<QWidget*>("adminPanelPlaceholder"));
    QCOMPARE(area.panel("pbHH")->geometry(), area.panel("pbStart")->geometry());
    QVERIFY(area.button("cmdExit")->styleSheet().contains("background-color: #400000"));
}

// "clicked" is the field that opens the popup, "from" and "to" are the fields that take the
// result. The last column counts the presses of the journal's search button by the take-over: the
// journal searches by itself, the staff panel does not.
void TestAdminArea::periodPopupFillsThePanelFields_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("clicked");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<int>("journalSearches");
    QTest::newRow("journal searches at once") << "cmdJournal"
                                              << "txtUserDatumVon1"
                                              << "txtUserDatumVon1"
                                              << "txtUserDatumBis1" << 1;
    QTest::newRow("staff billing: the bis field opens under von, no search") << "cmdUserAbrechnung"
                                                                             << "txtUserDatumBis3"
                                                                             << "txtUserDatumVon3"
                                                                             << "txtUserDatumBis3" << 0;
}

void TestAdminArea::periodPopupFillsThePanelFields() {
    QFETCH(QString, button);
    QFETCH(QString, clicked);
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(int, journalSearches);
    TempProgramFolder folder(TempProgramFolder::CopyOfStaged);
    FakePanels panels;
    frmAdminOffice area(nullptr, QSize(1024, 768));
    area.show();
    area.button(button)->click();
    QWidget* panel = area.panel(area.visiblePanel());
    auto* field = panel->findChild<QLineEdit*>(clicked);
    QTest::mouseClick(field, Qt::LeftButton);
    AdminPeriodPopup* popup = area.periodPopup();
    QVERIFY(popup->isVisible());
    // Under the right end of the "von" field (at 40 + 120 pixels in the panel).
    auto* fromField = panel->findChild<QLineEdit*>(from);
    // right() + 1 is the true edge at 160 pixels. Downwards the gap is 8 pixels, the 120 twips of
    // periodPopupPosition() at 15 to a pixel: 43 + 1 + 8 = 52.
    QCOMPARE(popup->x(), panel->x() + fromField->geometry().right() + 1 - popup->width() / 2);
    QCOMPARE(popup->y(), fromField->geometry().bottom() + 1 + 8);
    QCOMPARE(popup->fromTime()->currentText(), QString("00:00"));

    QTest::mouseClick(popup->fromCalendar(), Qt::LeftButton); // focus only
    popup->fromCalendar()->setSelectedDate(QDate(2024, 5, 2));
    // setSelectedDate() does not emit clicked(), so the signal is sent by hand. The other calendar
    // gets the signal alone: the popup must use the date that comes with it.
    emit popup->fromCalendar()->clicked(QDate(2024, 5, 2));
    emit popup->toCalendar()->clicked(QDate(2024, 5, 3));
    // Index 13 of the half-hour list is 06:30. The second time is typed, since 22:15 lies between
    // two entries; both forms must reach the field with ":00" added.
    popup->fromTime()->setCurrentIndex(13);
    popup->toTime()->setEditText("22:15");
    popup->takeOverButton()->click();
    QVERIFY(!popup->isVisible());
    QCOMPARE(panel->findChild<QLineEdit*>(from)->text(), QString("02.05.2024 06:30:00"));
    QCOMPARE(panel->findChild<QLineEdit*>(to)->text(), QString("03.05.2024 22:15:00"));
    QCOMPARE(panels.journalSearches, journalSearches);
    // This stays 0 in the staff row too, although that panel has just taken over a period.
    QCOMPARE(panels.staffSearches, 0);
}

void TestAdminArea::periodPopupRefusesAReversedPeriod() {
    TempProgramFolder folder(TempProgramFolder::CopyOfStaged);
    FakePanels panels;
    frmAdminOffice area(nullptr, QSize(1024, 768));
    area.show();
    area.button("cmdJournal")->click();
    QTest::mouseClick(area.panel("pbKassenJournal")->findChild<QLineEdit*>("txtUserDatumBis1"),
                      Qt::LeftButton);
    AdminPeriodPopup* popup = area.periodPopup();
    // The period ends one day before it begins. The clicks themselves are accepted; the check
    // comes with the take-over button.
    emit popup->fromCalendar()->clicked(QDate(2024, 5, 4));
    emit popup->toCalendar()->clicked(QDate(2024, 5, 3));
    // The answerer must exist before the click that opens the message box.
    MsgBoxAnswerer answers({1});
    popup->takeOverButton()->click();
    QCOMPARE(answers.prompts(), QStringList{"Falsche Datum-Eingabe!"});
    QVERIFY(popup->isVisible());
    QVERIFY(area.panel("pbKassenJournal")->findChild<QLineEdit*>("txtUserDatumVon1")->text().isEmpty());
    QCOMPARE(panels.journalSearches, 0);
    // "Statistik" hides the popup; another area button leaves it open.
    area.button("cmdZAbschlag")->click();
    QVERIFY(popup->isVisible());
    area.button("cmdStatistik")->click();
    QVERIFY(!popup->isVisible());
}

void TestAdminArea::waysOut() {
    TempProgramFolder folder(TempProgramFolder::CopyOfStaged);
    int posShown = 0;
    int quits = 0;
    // The hooks are shared by the whole program, and the new ones hold references to posShown and
    // quits. The saved ones go back before these locals end.
    OfficeNavigation saved = officeNavigation();
    officeNavigation().showPosScreen = [&] { ++posShown; };
    officeNavigation().quitProgram = [&] { ++quits; };

    // Both ways out end with the form being deleted, so it is made with new and watched by a
    // QPointer, which turns null at that moment. A form on the stack, as in the other tests, must
    // not get these two clicks.
    auto* area = new frmAdminOffice(nullptr, QSize(800, 600));
    QPointer<frmAdminOffice> guard(area);
    area->show();
    area->button("cmdKasse")->click();
    QCOMPARE(posShown, 1);
    // QTRY_VERIFY runs the event loop while it waits, which a deferred deletion needs.
    QTRY_VERIFY(!guard);

    area = new frmAdminOffice(nullptr, QSize(800, 600));
    guard = area;
    area->show();
    area->button("cmdExit")->click();
    QCOMPARE(quits, 1);
    QTRY_VERIFY(!guard);
    officeNavigation() = saved;
}

// The class is declared in a .cpp, so its moc output has to be included after it; without that the
// program does not link.
QTEST_MAIN(TestAdminArea)
#include "tst_adminarea.moc"

/*
 * Drives the real login, main screen and function panel against a SQLite fixture and checks what
 * staff would see. Both tests follow the same path: create the fixture, write default settings,
 * set the language and till state, log in, press btnPic5 and then read widgets by object name. The
 * first measures captions and panels at several screen sizes; the second checks which keys appear
 * for a given login and pair of settings. Settings and globals are in place before the login
 * screen is built, and that order has to stay.
 */
#include "billingfixture.h"
#include "core/defaults.h"
#include "core/programstate.h"
#include "core/settings.h"
#include "pos/frmmain.h"
#include "pos/functionpanel.h"
#include "pos/login.h"
#include "pos/touchbutton.h"
#include "posscreensession.h"
#include "settings/settingsinstall.h"
#include "testsupport.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QTreeWidget>
#include <QtTest>

// The function screen's report and cash panels at the three screen sizes:
// the month report names its month in German whatever the machine's locale,
// the cash panel's amount and rate fields have whole captions above them,
// and every panel lies inside the screen.
class TestFunctionScreens : public QObject {
    Q_OBJECT
private slots:
    // The program as main() wires it.
    void initTestCase() { installSettings(); }
    // Qt Test pairs a slot with the one of the same name ending in _data and runs it once per row,
    // so the two names must be changed together.
    void panelsReadWhole_data();
    void panelsReadWhole();
    void turnoverKeysFollowTheSettings_data();
    void turnoverKeysFollowTheSettings();
};

namespace {

// A label's text fits it.
bool whole(const QLabel* l) {
    const QFontMetrics fm(l->font());
    // Lines are measured one by one because the label breaks its text at '\n'. Word wrap is not
    // allowed for: a long line that the label would wrap counts as too wide.
    for (const QString& line : l->text().split(QLatin1Char('\n')))
        if (fm.horizontalAdvance(line) > l->contentsRect().width()) return false;
    // The number of lines is the number of '\n' plus one, so a caption with one break in a font 15
    // pixels high needs 30 pixels.
    return fm.height() * (l->text().count(QLatin1Char('\n')) + 1) <= l->contentsRect().height();
}

// Coordinates relative to the top-level window let widgets with different parents be compared with
// each other and with the screen rectangle.
QRect inWindow(const QWidget* w) {
    return QRect(w->mapTo(w->window(), QPoint(0, 0)), w->size());
}

} // namespace

void TestFunctionScreens::panelsReadWhole_data() {
    QTest::addColumn<QSize>("screen");
    QTest::newRow("800x600") << QSize(800, 600);
    QTest::newRow("1024x768") << QSize(1024, 768);
    QTest::newRow("1920x1080") << QSize(1920, 1080);
}

void TestFunctionScreens::panelsReadWhole() {
    QFETCH(QSize, screen);
    KASSE_BILLING_FIXTURE(fx, TestBackend::SQLite);
    writeDefaultSettings();
    strLanguage = "german";
    intKassenStatus = 0;
    // An English machine: the month still reads German.
    const QByteArray oldLang = qgetenv("LANG");
    qputenv("LANG", "en_US.UTF-8");
    // The guard also runs when a failing QVERIFY returns early, so a failure here does not leave
    // the English LANG to the next row.
    auto restoreLang = qScopeGuard([oldLang] { qputenv("LANG", oldLang); });

    Login* login = showLoginAt(screen);
    QVERIFY(login);
    frmMain* m = logIn(login, "1234");
    QVERIFY(m);
    // A local object, so its destructor runs on every return below, a failed check included.
    PosScreenCloser closeScreens{m};
    m->setScreenLayout(screen);
    m->btnPic5_Click();
    FunctionPanel* functions = m->functionPanel();
    QVERIFY(functions->isVisible());
    // Starts at (0, 0) to match what inWindow() returns. At 800x600 the last pixel inside is (799,
    // 599).
    const QRect screenRect(QPoint(0, 0), screen);

    // The month report.
    functions->button(QStringLiteral("cmdMUmsatz"))->click();
    QWidget* reports = functions->panel(QStringLiteral("pbF2"));
    QVERIFY(reports && reports->isVisible());
    auto* title = reports->findChild<QLabel*>(QStringLiteral("Label5"));
    QVERIFY(title);
    // The expected name comes from an explicitly German locale, not the default one. In March the
    // title must end in "Monat: März".
    const QString month =
        QLocale(QLocale::German, QLocale::Germany).standaloneMonthName(QDate::currentDate().month());
    QVERIFY2(title->text().endsWith(QStringLiteral("Monat: ") + month), qPrintable(title->text()));
    QVERIFY2(whole(title), qPrintable(title->text()));
    QVERIFY(screenRect.contains(inWindow(reports)));

    // Withdrawal and deposit: the captions stand whole above their fields.
    for (const char* key : {"cmdAusgabe", "cmdEingabe"}) {
        functions->button(QString::fromLatin1(key))->click();
        QWidget* cash = functions->panel(QStringLiteral("pbF3"));
        QVERIFY2(cash && cash->isVisible(), key);
        QVERIFY(screenRect.contains(inWindow(cash)));
        for (const auto& [captionName, fieldName] :
             {std::pair{"lblEinAusSum", "txtEinAusSum"}, std::pair{"lblEinAusTax", "comboTax"}}) {
            auto* caption = cash->findChild<QLabel*>(captionName);
            QWidget* field = cash->findChild<QWidget*>(fieldName);
            QVERIFY2(caption && field && caption->isVisible() && field->isVisible(), captionName);
            QVERIFY2(whole(caption), captionName);
            const QRect c = inWindow(caption);
            const QRect f = inWindow(field);
            // QRect::bottom() is top + height - 1. A caption at 100 with height 20 ends at 119, so
            // a field starting at 120 passes and one at 119 overlaps and fails.
            QVERIFY2(c.bottom() < f.top() && c.left() == f.left(), captionName);
        }
    }
}

void TestFunctionScreens::turnoverKeysFollowTheSettings_data() {
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("monthly");
    QTest::addColumn<QString>("xReport");
    QTest::addColumn<bool>("monthlyShown");
    QTest::addColumn<bool>("xReportShown");
    QTest::newRow("Service, shipped settings") << "1111"
                                               << "0"
                                               << "0" << false << false;
    QTest::newRow("Service, monthly turnover offered") << "1111"
                                                       << "1"
                                                       << "0" << true << false;
    QTest::newRow("Service, X report offered") << "1111"
                                               << "0"
                                               << "1" << false << true;
    QTest::newRow("Service, both offered") << "1111"
                                           << "1"
                                           << "1" << true << true;
    // Both settings are "0" and both keys are still expected, which shows that this login does not
    // depend on them.
    QTest::newRow("staff member 1, shipped settings") << "1234"
                                                      << "0"
                                                      << "0" << true << true;
}

// "Funktion" offers the monthly turnover and the X report to staff member 1
// always, to everyone else only where the settings page switched them on.
void TestFunctionScreens::turnoverKeysFollowTheSettings() {
    QFETCH(QString, password);
    QFETCH(QString, monthly);
    QFETCH(QString, xReport);
    QFETCH(bool, monthlyShown);
    QFETCH(bool, xReportShown);
    KASSE_BILLING_FIXTURE(fx, TestBackend::SQLite);
    writeDefaultSettings();
    // Written after the defaults, which would otherwise replace the row's values.
    setSetting("GLOBAL", "MonatsUmsatzKellner", monthly);
    setSetting("GLOBAL", "XUmsatzKellner", xReport);
    strLanguage = "german";
    intKassenStatus = 0;
    Login* login = showLoginAt(QSize(1024, 768));
    QVERIFY(login);
    frmMain* m = logIn(login, password);
    QVERIFY(m);
    PosScreenCloser closeScreens{m};
    m->btnPic5_Click();
    FunctionPanel* functions = m->functionPanel();
    // A child widget is visible only while its parents are. Without this check, the rows that
    // expect hidden keys would pass on a panel that never opened.
    QVERIFY(functions->isVisible());
    QCOMPARE(functions->button(QStringLiteral("cmdMUmsatz"))->isVisible(), monthlyShown);
    QCOMPARE(functions->button(QStringLiteral("cmdXAb"))->isVisible(), xReportShown);
    // The keys that are always there stay.
    QVERIFY(functions->button(QStringLiteral("cmdRechnungSuche"))->isVisible());
}

QTEST_MAIN(TestFunctionScreens)
#include "tst_functionscreens.moc"

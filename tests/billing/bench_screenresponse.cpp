#include "billing/frmordersplitt2.h"
#include "billing/stornoreasonpanel.h"
#include "billingfixture.h"
#include "core/defaults.h"
#include "core/msgbox.h"
#include "core/programstate.h"
#include "core/settings.h"
#include "core/windowregistry.h"
#include "pos/frmmain.h"
#include "pos/functionpanel.h"
#include "pos/login.h"
#include "pos/orderentrypanel.h"
#include "pos/poswindows.h"
#include "pos/touchbutton.h"
#include "posscreensession.h"
#include "settings/settingsinstall.h"
#include "testsupport.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTreeWidget>
#include <QtTest>
#include <algorithm>
#include <functional>

// How long the POS screen takes to answer the touches that were slowest
// before: from the touch to the next frame painted, as the screen's own
// thread runs it (touch, handler, layout, paint).  Each figure is the median
// of several runs on the embedded database at 1024 x 768; no assertion on time.
class BenchScreenResponse : public QObject {
    Q_OBJECT
private slots:
    // The program as main() wires it.
    void initTestCase() { installSettings(); }
    void touchToNextFrame();
};

namespace {

constexpr int kRuns = 7;

double median(QList<double> v) {
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// Notes the first paint of any widget after it is armed.
class FrameSpy : public QObject {
public:
    bool painted = false;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && watched->isWidgetType()) painted = true;
        return false;
    }
};

// Milliseconds from the touch to the end of the frame it causes: the touch
// runs its handler at once; the frame is painted when the event loop next
// comes round, and is whole when that pass returns.
double touchToFrame(const std::function<void()>& touch) {
    QCoreApplication::processEvents(); // nothing left over from before
    QCoreApplication::sendPostedEvents();
    FrameSpy spy;
    qApp->installEventFilter(&spy);
    QElapsedTimer clock;
    clock.start();
    touch();
    while (!spy.painted && clock.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    const double ms = double(clock.nsecsElapsed()) / 1e6;
    qApp->removeEventFilter(&spy);
    return ms;
}

void report(const char* what, const QList<double>& ms) {
    qInfo("%-46s median %6.1f ms (min %6.1f, max %6.1f, %lld runs)", what, median(ms),
          *std::min_element(ms.begin(), ms.end()), *std::max_element(ms.begin(), ms.end()),
          static_cast<long long>(ms.size()));
}

void click(QAbstractButton* b) {
    QTest::mouseClick(b, Qt::LeftButton);
}

} // namespace

void BenchScreenResponse::touchToNextFrame() {
    KASSE_BILLING_FIXTURE(fx, TestBackend::SQLite);
    writeDefaultSettings();
    strLanguage = "german";
    intKassenStatus = 0;
    // Every printer a file, as a till without printers is set up.
    for (const char* key : {"BonPrinter", "KuechenPrinter", "ThekePrinter"})
        setSetting("DRUCKER", key, "file:" + fx.folder().file(QString::fromLatin1(key) + ".bin"));

    // The shipped administrator (every right) logs in.
    Login* login = showLoginAt(QSize(1024, 768));
    QVERIFY(login);
    frmMain* m = logIn(login, "1234");
    QVERIFY(m);
    PosScreenCloser closeScreens{m};
    m->setScreenLayout(QSize(1024, 768));
    m->show();

    // Counter categories: the drinks screen, then a category's articles.
    m->selectTisch(5);
    auto* entry = qobject_cast<OrderEntryPanel*>(m->orderPanel());
    QVERIFY(entry);
    QList<double> drinks, category, storno, reasonList, stornoPrint, xReport, cashOut, cashIn;
    TouchButton* drinksKey = m->navButton(QStringLiteral("btnPic3"));
    TouchButton* foodKey = m->navButton(QStringLiteral("btnPic2"));
    QVERIFY(drinksKey && foodKey);
    for (int run = 0; run < kRuns; ++run) {
        drinks << touchToFrame([&] { click(drinksKey); });
        TouchButton* key = nullptr;
        for (TouchButton* k : entry->categoryKeys())
            if (k->isVisible() && !k->property("Tag").toString().isEmpty()) key = key ? key : k;
        QVERIFY(key);
        category << touchToFrame([&] { click(key); });
        click(foodKey);
    }

    // "Rechnung" on a table with lines: the payment dialog, loaded and
    // painted; left by "zurück zum Tisch" between the runs.
    QList<double> payment;
    for (const char* plu : {"0201", "0202", "2201"})
        fx.addOrderLine(m->lngBonNr, QString::fromLatin1(plu), QStringLiteral("Zürcher Geschnetzeltes mit Rösti"),
                        38.5, 2, 7.7, 2.5);
    TouchButton* billKey = m->navButton(QStringLiteral("btnPic6"));
    QVERIFY(billKey);
    for (int run = 0; run < kRuns; ++run) {
        m->selectTisch(5);
        QCoreApplication::processEvents();
        payment << touchToFrame([&] { click(billKey); });
        auto* dlg = qobject_cast<frmOrderSplitt2*>(findTopLevelWindow(poswindows::PaymentDialog));
        QVERIFY(dlg && dlg->isVisible());
        click(dlg->findChild<QPushButton*>(QStringLiteral("cmdExit")));
        QCoreApplication::processEvents();
    }

    // A sent line cancelled with a reason: the reason panel, its list, and
    // "ja" on the storno slip, up to the order list without the line.
    MsgBoxAnswerer answers;
    for (int run = 0; run < kRuns; ++run) {
        const qint64 line = fx.addOrderLine(m->lngBonNr, "2201", "Lagerbier 5dl", 6.5, 1, 7.7, 2.5);
        fx.exec("UPDATE tbl_temp SET tpBestellPrint = 1 WHERE ID = ?", {line});
        m->postCommand("start");
        QCoreApplication::processEvents();
        QVERIFY(entry->LvWare()->topLevelItemCount() >= 1);
        entry->selectOrderLine(1);
        storno << touchToFrame([&] { click(entry->button(QStringLiteral("cmdArtDelete"))); });
        auto* panel = m->findChild<StornoReasonPanel*>(QStringLiteral("pbStornoGR"));
        QVERIFY(panel && panel->isVisible());
        reasonList << touchToFrame([&] { panel->ComboGround()->showPopup(); });
        panel->ComboGround()->hidePopup();
        panel->ComboGround()->setCurrentIndex(1);
        answers.addAnswer(1); // "ja": print the storno slip
        stornoPrint << touchToFrame([&] { click(panel->cmdConformArtStorno()); });
        QVERIFY(!panel->isVisible());
    }

    // The function screen's reports and cash panels.
    m->btnPic5_Click();
    FunctionPanel* functions = m->functionPanel();
    QVERIFY(functions->isVisible());
    for (int run = 0; run < kRuns; ++run) {
        xReport << touchToFrame([&] { click(functions->button(QStringLiteral("cmdXAb"))); });
        cashOut << touchToFrame([&] { click(functions->button(QStringLiteral("cmdAusgabe"))); });
        cashIn << touchToFrame([&] { click(functions->button(QStringLiteral("cmdEingabe"))); });
    }

    report("\"Rechnung\" to the payment dialog (aim 100 ms)", payment);
    report("drinks screen (counter categories)", drinks);
    report("counter category's articles", category);
    report("storno key to the reason panel", storno);
    report("storno reason list opened", reasonList);
    report("\"ja\" on \"Storno-Bon drucken?\" to the order list", stornoPrint);
    report("X report", xReport);
    report("Entnahme", cashOut);
    report("Einlage", cashIn);
}

QTEST_MAIN(BenchScreenResponse)
#include "bench_screenresponse.moc"

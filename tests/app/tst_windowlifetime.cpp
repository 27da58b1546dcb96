#include "backoffice/of_mdiMain.h"
#include "backoffice/officenavigation.h"
#include "backoffice/officepages.h"
#include "billingfixture.h"
#include "core/defaults.h"
#include "core/msgbox.h"
#include "core/programend.h"
#include "core/programstate.h"
#include "core/settings.h"
#include "core/windowhold.h"
#include "core/windowregistry.h"
#include "pos/frmbeilage.h"
#include "pos/frmmain.h"
#include "pos/frmpreiseingabe.h"
#include "pos/functionpanel.h"
#include "pos/login.h"
#include "pos/orderentrypanel.h"
#include "pos/poswindows.h"
#include "pos/reservationpanel.h"
#include "pos/tableplanpanel.h"
#include "pos/touchbutton.h"
#include "posscreensession.h"
#include "settings/settingsinstall.h"
#include "testsupport.h"
#include "windowsystem.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCloseEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScopeGuard>
#include <QTextEdit>
#include <QTreeWidget>
#include <QtTest>
#include <algorithm>
#include <functional>

// Every window and dialog of the program, opened the way a person reaches it
// and closed by each of its closing keys ("abbrechen", "zurück", "OK",
// "speichern" with nothing changed), by Escape and by the window's own
// close (as the window system delivers it), each time after the focus moved
// to another field, and all of it twice.  A window that still reacts to its
// children while it goes (a focus event on a field already deleted) stops
// this run in the sanitizer build.  After each close the window behind takes
// input again: an article key books, a key of the table plan opens a table;
// a window that refuses the close still answers itself.  Every message box
// on the way is answered by its window's close.

namespace {

// How a window is closed.
const QString kEscape = QStringLiteral("Escape");
const QString kClose = QStringLiteral("close");

// The captions of the keys that close a window, written as a person reads them.
bool isClosingCaption(QString text) {
    text.remove(QLatin1Char('&'));
    text = text.trimmed().toLower();
    return text == QLatin1String("abbrechen") || text == QLatin1String("zurück") ||
           text == QLatin1String("zurück zum tisch") || text == QLatin1String("zurück zur kasse") ||
           text == QLatin1String("ok") || text == QLatin1String("speichern");
}

QList<QAbstractButton*> closingKeys(QWidget* window) {
    QList<QAbstractButton*> keys;
    for (QAbstractButton* b : window->findChildren<QAbstractButton*>())
        if (b->isVisible() && b->isEnabled() && isClosingCaption(b->text())) keys << b;
    return keys;
}

// The fields a person types into, visible and enabled, the one with the
// focus last.
QList<QWidget*> fieldsOf(QWidget* window) {
    QList<QWidget*> fields;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        const bool field = qobject_cast<QLineEdit*>(w) || qobject_cast<QAbstractSpinBox*>(w) ||
                           qobject_cast<QTextEdit*>(w) || qobject_cast<QPlainTextEdit*>(w);
        if (field && w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::ClickFocus) &&
            !qobject_cast<QLineEdit*>(w->parentWidget() ? w->parentWidget() : w)) // a spin box's own edit
            fields << w;
    }
    std::stable_partition(fields.begin(), fields.end(), [](QWidget* w) { return !w->hasFocus(); });
    return fields;
}

// The window system's activation of a window (nullptr: none is active).
void activate(QWidget* window) {
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    QApplication::setActiveWindow(window);
    QT_WARNING_POP
}

// What a person does to a window, as the till's screen delivers it (X11 on a
// touch screen, no window manager): the window is not active before, the
// touch or key is handled, and then the window system's activation of that
// window arrives, after the release, so after a closing key closed the window.
template <typename Action> void byHand(QWidget* widget, Action action) {
    QPointer<QWidget> window = widget->window();
    activate(nullptr);
    action();
    if (window) activate(window);
}

// The touch reaches the widget through its window, as the window system's
// events do, and nothing else runs in between.
void touch(QWidget* widget) {
    byHand(widget, [widget] {
        QPointer<QWidget> window = widget->window();
        const QPointF at = widget->mapTo(window, widget->rect().center());
        const QPointF global = window->mapToGlobal(at);
        QMouseEvent press(QEvent::MouseButtonPress, at, at, global, Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(window->windowHandle(), &press);
        if (!window) return;
        QMouseEvent release(QEvent::MouseButtonRelease, at, at, global, Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QCoreApplication::sendEvent(window->windowHandle(), &release);
    });
}

// The visible top-level window of a class.
QWidget* shownWindow(const char* className) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && qstrcmp(w->metaObject()->className(), className) == 0) return w;
    return nullptr;
}

// Runs what the event loop has queued, deleted windows included.
void settle() {
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// The terminal with a person logged in at the POS screen.
struct Session {
    BillingFixture* fx = nullptr;
    QPointer<frmMain> screen;

    frmMain* pos() {
        if (screen && screen->isVisible()) return screen;
        if (!Login::instance() || !Login::instance()->isVisible()) {
            delete Login::instance();
            settle();
            if (!showLoginAt(QSize(1024, 768))) return nullptr;
        }
        screen = logIn(Login::instance(), QStringLiteral("1234"));
        if (screen) screen->setScreenLayout(QSize(1024, 768));
        return screen;
    }
    FunctionPanel* functions() {
        frmMain* m = pos();
        if (!m) return nullptr;
        m->btnPic5_Click();
        return m->functionPanel();
    }
    // A panel of the function screen behind its key.
    QWidget* functionPanel(const QString& key, const QString& panel) {
        FunctionPanel* f = functions();
        if (!f || !f->button(key)) return nullptr;
        QTest::mouseClick(f->button(key), Qt::LeftButton);
        QWidget* p = f->panel(panel);
        return p && p->isVisible() ? p : nullptr;
    }
    // Table 7 open on the order screen with a line on it.
    frmMain* tableWithOrder() {
        frmMain* m = pos();
        if (!m) return nullptr;
        m->showTischplan();
        m->selectTisch(7);
        if (m->lngBonNr <= 0) return nullptr;
        if (fx->count(QStringLiteral("tbl_temp"), QStringLiteral("tpBonID = ?"), {m->lngBonNr}) == 0)
            fx->addOrderLine(m->lngBonNr, QStringLiteral("2201"), QStringLiteral("Lagerbier 5dl"), 6.5, 2,
                             7.7, 2.5);
        m->postCommand(QStringLiteral("start"));
        return m;
    }
    // The first line of table 7 chosen in the order list.
    frmMain* firstLineChosen() {
        frmMain* m = tableWithOrder();
        if (!m) return nullptr;
        QTreeWidget* list = m->orderEntry()->LvWare();
        QTreeWidgetItem* line = list->topLevelItem(0);
        if (!line) return nullptr;
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(line).center());
        return m;
    }
    // Desserts, then Tagesdessert, which has no price: the price dialog.
    frmPreisEingabe* priceDialog() {
        frmMain* m = tableWithOrder();
        if (!m) return nullptr;
        OrderEntryPanel* entry = m->orderEntry();
        if (entry->preisDialog()) return entry->preisDialog();
        if (!touchKey(entry->categoryKeys(), QStringLiteral("Desserts"))) return nullptr;
        if (!touchKey(entry->articleKeys(), QStringLiteral("Tagesdessert"))) return nullptr;
        return entry->preisDialog();
    }
    static bool touchKey(const QList<TouchButton*>& keys, const QString& caption) {
        for (TouchButton* k : keys)
            if (k->text() == caption && k->isVisible()) {
                QTest::mouseClick(k, Qt::LeftButton);
                return true;
            }
        return false;
    }
    // An order key of the order screen and the window it opens.
    QWidget* orderKey(const QString& key, const QString& window) {
        frmMain* m = tableWithOrder();
        if (!m || !m->orderEntry()->button(key)) return nullptr;
        QTest::mouseClick(m->orderEntry()->button(key), Qt::LeftButton);
        return findTopLevelWindow(window);
    }
    QPointer<of_mdiMain> office;
    of_mdiMain* backOffice() {
        if (office && !office->isVisible()) {
            // A page's key left the back office (a saved setting hides it):
            // the person opens it again.
            office->close();
            settle();
            delete office.data();
            settle();
        }
        if (!office) {
            office = qobject_cast<of_mdiMain*>(createPosWindow(poswindows::BackOffice));
            if (office) office->show();
        }
        return office;
    }
};

// A window and how a person opens it.
struct Route {
    QString name;
    std::function<QWidget*(Session&)> open;
};

QWidget* openRegistered(const QString& name) {
    QWidget* w = createPosWindow(name);
    if (w) w->show();
    return w;
}

QList<Route>& routes() {
    static QList<Route> all;
    return all;
}

void buildRoutes() {
    QList<Route>& r = routes();
    r.clear();
    // The function screen's panels and what they open.
    const QList<std::pair<const char*, const char*>> panels = {
        {"cmdTischReservieren", "pbF1"}, {"cmdXAb", "pbF2"},        {"cmdMUmsatz", "pbF2"},
        {"cmdEingabe", "pbF3"},          {"cmdAusgabe", "pbF3"},    {"cmdZAb", "pbF4"},
        {"cmdRechnungSuche", "pbF5"},    {"cmdFBonStorno", "pbF5"}, {"cmdTischUebergeben", "pbF6"}};
    for (const auto& [key, panel] : panels) {
        const QString k = QString::fromLatin1(key), p = QString::fromLatin1(panel);
        r << Route{p + QLatin1Char('/') + k, [k, p](Session& s) { return s.functionPanel(k, p); }};
    }
    r << Route{poswindows::CashCount, [](Session& s) -> QWidget* {
                   QWidget* closing = s.functionPanel(QStringLiteral("cmdZAb"), QStringLiteral("pbF4"));
                   auto* key = closing ? closing->findChild<QAbstractButton*>(QStringLiteral("cmdZprotokoll"))
                                       : nullptr;
                   if (!key) return nullptr;
                   QTest::mouseClick(key, Qt::LeftButton);
                   return findTopLevelWindow(poswindows::CashCount);
               }};
    // The POS screen, the order screen and the login after a log-off.
    r << Route{QStringLiteral("frmMain"), [](Session& s) -> QWidget* {
                   frmMain* m = s.pos();
                   if (m) m->showTischplan();
                   return m;
               }};
    r << Route{QStringLiteral("frmMain/Tisch 7"), [](Session& s) -> QWidget* { return s.tableWithOrder(); }};
    r << Route{programwindows::Login, [](Session& s) -> QWidget* {
                   frmMain* m = s.pos();
                   if (!m) return nullptr;
                   QTest::mouseClick(m->navButton(QStringLiteral("btnLogoff")), Qt::LeftButton);
                   settle();
                   return Login::instance();
               }};
    // The price dialog of an article without price, the side dishes it
    // offers once priced, the details of an order line.
    r << Route{QStringLiteral("frmPreisEingabe"), [](Session& s) -> QWidget* { return s.priceDialog(); }};
    r << Route{QStringLiteral("frmBeilage"), [](Session& s) -> QWidget* {
                   frmPreisEingabe* price = s.priceDialog();
                   if (!price) return nullptr;
                   QTest::mouseClick(price->key(QStringLiteral("cmd5")), Qt::LeftButton);
                   QTest::mouseClick(price->key(QStringLiteral("cmdOK")), Qt::LeftButton);
                   settle();
                   return s.screen ? s.screen->findChild<frmBeilage*>() : nullptr;
               }};
    r << Route{QStringLiteral("frmArtikelDetails"), [](Session& s) -> QWidget* {
                   frmMain* m = s.firstLineChosen();
                   if (!m) return nullptr;
                   QTest::mouseClick(m->orderEntry()->button(QStringLiteral("cmdArtikelEdit")),
                                     Qt::LeftButton);
                   return shownWindow("frmArtikelDetails");
               }};
    // The reason asked for when a line already sent to the kitchen is deleted.
    r << Route{QStringLiteral("pbStornoGR"), [](Session& s) -> QWidget* {
                   frmMain* m = s.tableWithOrder();
                   if (!m) return nullptr;
                   s.fx->exec(QStringLiteral("UPDATE tbl_temp SET tpBestellPrint = 1 WHERE tpBonID = ?"),
                              {m->lngBonNr});
                   m = s.firstLineChosen();
                   if (!m) return nullptr;
                   QTest::mouseClick(m->orderEntry()->button(QStringLiteral("cmdArtDelete")), Qt::LeftButton);
                   QWidget* panel = m->findChild<QWidget*>(QStringLiteral("pbStornoGR"));
                   return panel && panel->isVisible() ? panel : nullptr;
               }};
    // The tips of the login's picture key.
    r << Route{QStringLiteral("frmTip"), [](Session& s) -> QWidget* {
                   frmMain* m = s.pos();
                   if (!m) return nullptr;
                   QTest::mouseClick(m->navButton(QStringLiteral("btnLogoff")), Qt::LeftButton);
                   settle();
                   if (!Login::instance()) return nullptr;
                   Login::instance()->Image2_Click();
                   return shownWindow("frmTip");
               }};
    // The order keys' windows, on an order.
    r << Route{poswindows::PaymentDialog,
               [](Session& s) { return s.orderKey(posactions::Rechnung, poswindows::PaymentDialog); }};
    r << Route{poswindows::PaymentDialog + QStringLiteral("/split"),
               [](Session& s) { return s.orderKey(posactions::BestellSplitt, poswindows::PaymentDialog); }};
    r << Route{poswindows::MoveDialog,
               [](Session& s) { return s.orderKey(posactions::TischUmbuchen, poswindows::MoveDialog); }};
    r << Route{poswindows::CustomerBox,
               [](Session& s) { return s.orderKey(QStringLiteral("cmdNewKunde"), poswindows::CustomerBox); }};
    // The customer box of the payment dialog and of the reservations.
    r << Route{poswindows::CustomerBox + QStringLiteral("/Rechnung"), [](Session& s) -> QWidget* {
                   QWidget* dialog = s.orderKey(posactions::Rechnung, poswindows::PaymentDialog);
                   auto* key =
                       dialog ? dialog->findChild<QAbstractButton*>(QStringLiteral("cmdKunden")) : nullptr;
                   if (!key) return nullptr;
                   QTest::mouseClick(key, Qt::LeftButton);
                   return shownWindow("frmKunden");
               }};
    r << Route{poswindows::CustomerBox + QStringLiteral("/pbF1"), [](Session& s) -> QWidget* {
                   auto* panel = qobject_cast<ReservationPanel*>(
                       s.functionPanel(QStringLiteral("cmdTischReservieren"), poswindows::ReservationsPanel));
                   if (!panel) return nullptr;
                   panel->imgKunden_Click();
                   return shownWindow("frmKunden");
               }};
    // The other windows of the registry.
    const QStringList panelNames = {poswindows::ReservationsPanel, poswindows::XReportPanel,
                                    poswindows::CashInOutPanel,    poswindows::ClosingPanel,
                                    poswindows::BillsPanel,        poswindows::HandoverPanel};
    for (const QString& name : programWindowNames()) {
        if (panelNames.contains(name) || name == programwindows::Login || name == QLatin1String("frmMain") ||
            name == poswindows::PaymentDialog || name == poswindows::MoveDialog ||
            name == poswindows::CustomerBox)
            continue;
        r << Route{name, [name](Session& s) -> QWidget* {
                       if (!s.pos()) return nullptr;
                       return openRegistered(name);
                   }};
    }
    // The back office's own dialogs: the receipt layout editor of the receipt
    // settings page, the open orders at its end, the backup-only end dialog.
    r << Route{QStringLiteral("of_frmBonSettings"), [](Session& s) -> QWidget* {
                   of_mdiMain* office = s.backOffice();
                   if (!office) return nullptr;
                   office->openOfficePage(OfficePage::ReceiptTexts);
                   QWidget* page = office->currentPage();
                   auto* key =
                       page ? page->findChild<QAbstractButton*>(QStringLiteral("cmdBonSettings")) : nullptr;
                   if (!key) return nullptr;
                   QTest::mouseClick(key, Qt::LeftButton);
                   return shownWindow("of_frmBonSettings");
               }};
    r << Route{QStringLiteral("of_frmOpenOrder"), [](Session& s) -> QWidget* {
                   of_mdiMain* office = s.backOffice();
                   if (!office || !officeNavigation().showOpenOrders) return nullptr;
                   officeNavigation().showOpenOrders(office, [] {});
                   return shownWindow("of_frmOpenOrder");
               }};
    // The open-orders warning of "beenden" ("ja") over the disabled screen.
    r << Route{QStringLiteral("frmOpenOrder/beenden"), [](Session& s) -> QWidget* {
                   frmMain* m = s.tableWithOrder();
                   if (!m) return nullptr;
                   MsgBoxAnswerer yes({1});
                   m->btnPicExit_Click();
                   return shownWindow("frmOpenOrder");
               }};
    r << Route{QStringLiteral("frmEndMessage"), [](Session& s) -> QWidget* {
                   if (!s.backOffice() || !officeNavigation().backupOnly) return nullptr;
                   officeNavigation().backupOnly();
                   return shownWindow("frmEndMessage");
               }};
    // The back office's pages, each from its menu's page code.
    for (int code : officePageCodes()) {
        const OfficePageInfo info = officePageInfo(code);
        r << Route{QStringLiteral("of_mdiMain/%1 %2").arg(code).arg(info.formName),
                   [code](Session& s) -> QWidget* {
                       of_mdiMain* office = s.backOffice();
                       if (!office) return nullptr;
                       office->openOfficePage(code);
                       return office->currentPage();
                   }};
    }
}

} // namespace

class tst_windowlifetime : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void everyWindowSurvivesItsClosing_data();
    void everyWindowSurvivesItsClosing();
    void logOffClosesTheOperatorsWindows_data();
    void logOffClosesTheOperatorsWindows();

private:
    void ownsWhatItDisables(const QPointer<QWidget>& window, const QByteArray& what);
    void takesInputAfterClose(const QPointer<QWidget>& window, const QPointer<QWidget>& owner,
                              const QString& way);
    void posTakesInput(frmMain* m, const QByteArray& what);

    std::unique_ptr<BillingFixture> m_fx;
    std::unique_ptr<MsgBoxAnswerer> m_answers;
    Session m_session;
};

namespace {
// The program's end was asked for (the login's "abbrechen", "beenden").
bool g_ended = false;
} // namespace

// A window open over a disabled window is transient for it, so a window
// manager keeps it above that window (a touch on the full-screen POS screen
// would bury it otherwise) and no minimise key hides it.
void tst_windowlifetime::ownsWhatItDisables(const QPointer<QWidget>& window, const QByteArray& what) {
    QWidget* top = window->window();
    if (!top->isVisible()) return;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w == top || !w->isVisible() || w->isEnabled()) continue;
        QVERIFY2(isTransientFor(top, w), what + ": " + top->objectName().toUtf8() + " disables " +
                                             w->objectName().toUtf8() + " without being its own window");
        if (!(top->windowFlags() & Qt::FramelessWindowHint))
            QVERIFY2(!(top->windowFlags() & Qt::WindowMinimizeButtonHint),
                     what + ": " + top->objectName().toUtf8() + " offers a minimise key");
    }
}

// After a close: the window still stands and answers (a close it refuses),
// or what lies behind it takes input again.  No box is left open.
void tst_windowlifetime::takesInputAfterClose(const QPointer<QWidget>& window, const QPointer<QWidget>& owner,
                                              const QString& way) {
    const QByteArray what = way.toUtf8();
    QVERIFY2(!QApplication::activeModalWidget(), what + ": a modal window is left");
    if (g_ended) {
        g_ended = false;
        return;
    }
    if (window && window->isVisible()) {
        QVERIFY2(window->window()->isEnabled(), what + ": the window stays, disabled");
        return;
    }
    // A window over another window of the screen (the customer box over
    // the payment dialog): that window takes input again, and then goes.
    if (owner && owner->isVisible() && owner != m_session.screen && owner != m_session.office &&
        owner != Login::instance()) {
        QVERIFY2(owner->isEnabled(), what + ": " + owner->objectName().toUtf8() + " stays disabled");
        owner->close();
        settle();
    }
    frmMain* m = m_session.screen;
    if (m && m->isVisible()) {
        posTakesInput(m, what);
        return;
    }
    if (of_mdiMain* office = m_session.office; office && office->isVisible()) {
        QVERIFY2(office->isEnabled(), what + ": the back office stays disabled");
        return;
    }
    if (Login* login = Login::instance(); login && login->isVisible()) {
        QVERIFY2(login->isEnabled(), what + ": the login stays disabled");
        return;
    }
    bool answering = false;
    for (QWidget* w : QApplication::topLevelWidgets())
        answering = answering || (w->isVisible() && w->isEnabled());
    QVERIFY2(answering, what + ": no window is left to answer");
}

// The POS screen takes a touch: on an order an article key books a line, on
// any other screen "Tische" shows the table plan and a table key opens a
// table.  What the touch booked goes again.
void tst_windowlifetime::posTakesInput(frmMain* m, const QByteArray& what) {
    OrderEntryPanel* entry = m->orderEntry();
    if (entry->isVisible() && m->lngBonNr > 0) {
        const qint64 bon = m->lngBonNr;
        const QString lines = QStringLiteral("tpBonID = ?");
        const int before = m_fx->count(QStringLiteral("tbl_temp"), lines, {bon});
        // A category, then one of its articles, each the key on top there.
        const auto onTop = [m](TouchButton* k) {
            return k->isVisible() && !k->text().isEmpty() && m->childAt(k->mapTo(m, k->rect().center())) == k;
        };
        for (TouchButton* k : entry->categoryKeys())
            if (onTop(k)) {
                touch(k);
                settle();
                break;
            }
        TouchButton* article = nullptr;
        for (TouchButton* k : entry->articleKeys())
            if (!article && onTop(k) && k->text() != QLatin1String("Tagesdessert")) article = k;
        QVERIFY2(article, what + ": no article key on the order screen");
        touch(article);
        settle();
        QVERIFY2(m_fx->count(QStringLiteral("tbl_temp"), lines, {bon}) == before + 1,
                 what + ": an article key booked nothing");
        m_fx->exec(QStringLiteral(
                       "DELETE FROM tbl_temp WHERE ID = (SELECT MAX(ID) FROM tbl_temp WHERE tpBonID = ?)"),
                   {bon});
        m->postCommand(QStringLiteral("start"));
        settle();
        return;
    }
    if (!m->tablePlan()->isVisible()) {
        touch(m->navButton(QStringLiteral("btnPic1")));
        settle();
    }
    QVERIFY2(m->tablePlan()->isVisible(), what + ": \"Tische\" does not show the table plan");
    TischLabel* table = m->tablePlan()->tischLabel(3);
    QVERIFY2(table && table->isVisible(), what + ": the table plan shows no table 4");
    touch(table);
    settle();
    QVERIFY2(entry->isVisible() && m->lngBonNr > 0, what + ": a table key opens no table");
    m->showTischplan();
    settle();
}

void tst_windowlifetime::initTestCase() {
    installSettings();
    m_fx = std::make_unique<BillingFixture>(TestBackend::SQLite);
    QVERIFY2(m_fx->db().ok(), qPrintable(m_fx->db().error()));
    writeDefaultSettings();
    strLanguage = QStringLiteral("german");
    intKassenStatus = 0;
    // Every box is answered by closing it; the program's end (the login's
    // "abbrechen", "beenden") leaves the windows to the sweep.
    m_answers = std::make_unique<MsgBoxAnswerer>();
    programEndServices().exitProgram = [](int) { g_ended = true; };
    // A dessert without price, which asks for its price and then for a side dish.
    m_fx->exec(QStringLiteral(
        "INSERT INTO tbl_artikel (oID, PLU, ProdName, Price, PriceHH, ProdTax, ProdTax2, "
        "CatID, SortID, Beilage) VALUES (9004, 'NP1', 'Tagesdessert', 0, 0, 7.7, 2.5, 3, 13, 1)"));
    m_session.fx = m_fx.get();
    QVERIFY(m_session.pos());
    buildRoutes();
}

void tst_windowlifetime::cleanupTestCase() {
    for (QWidget* w : QApplication::topLevelWidgets())
        w->close();
    settle();
    delete Login::instance();
    settle();
    m_answers.reset();
    m_fx.reset();
    programEndServices().exitProgram = nullptr;
}

void tst_windowlifetime::everyWindowSurvivesItsClosing_data() {
    QTest::addColumn<int>("route");
    for (int round = 1; round <= 2; ++round)
        for (int i = 0; i < routes().size(); ++i)
            QTest::newRow(qPrintable(QStringLiteral("%1: %2").arg(round).arg(routes()[i].name))) << i;
}

void tst_windowlifetime::everyWindowSurvivesItsClosing() {
    QFETCH(int, route);
    const Route& r = routes()[route];
    QPointer<QWidget> window = r.open(m_session);
    QVERIFY2(window, "the window did not open");
    settle();
    QVERIFY2(window && window->isVisible(), "the window did not stay open");
    ownsWhatItDisables(window, QByteArrayLiteral("opened"));
    if (QTest::currentTestFailed()) return;

    QStringList ways;
    for (QAbstractButton* key : closingKeys(window))
        ways << key->objectName() + QLatin1Char('|') + key->text();
    ways << kEscape << kClose;
    for (const QString& way : ways) {
        if (!window || !window->isVisible()) {
            window = r.open(m_session);
            settle();
        }
        QVERIFY2(window && window->isVisible(),
                 qPrintable(way + QStringLiteral(": the window did not open again")));
        ownsWhatItDisables(window, way.toUtf8());
        if (QTest::currentTestFailed()) return;
        // The focus goes to another field first, as a finger on the screen moves it.
        const QList<QWidget*> fields = fieldsOf(window);
        if (!fields.isEmpty()) touch(fields.first());
        settle();
        if (!window) continue; // the click closed it
        const QPointer<QWidget> owner = windowOwner(window->window());
        if (way == kEscape) {
            // Keys go to the active window.
            QPointer<QWidget> top = window->window();
            activate(top);
            QTest::keyClick(top->windowHandle(), Qt::Key_Escape);
            if (top) activate(top);
        } else if (way == kClose) {
            byHand(window, [window] { closeByWindowSystem(window); });
        } else {
            const QString name = way.section(QLatin1Char('|'), 0, 0);
            const QString text = way.section(QLatin1Char('|'), 1);
            QAbstractButton* key = nullptr;
            for (QAbstractButton* b : closingKeys(window))
                if (b->objectName() == name && b->text() == text) key = b;
            if (!key) continue; // a key that another one hid
            touch(key);
        }
        settle();
        // Focus moves on in whatever stays.
        if (QWidget* f = QApplication::focusWidget()) {
            QWidget* next = f->nextInFocusChain();
            if (next && next != f) next->setFocus(Qt::TabFocusReason);
        }
        settle();
        takesInputAfterClose(window, owner, way);
        if (QTest::currentTestFailed()) return;
    }
    if (window && window->isVisible() && window->isWindow()) window->close();
    settle();
}

// A log-off, by its key or by the waiter lock's word, closes every window
// the operator opened, as its cancel key would: the next operator finds none
// of them and a screen that takes input.
void tst_windowlifetime::logOffClosesTheOperatorsWindows_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<bool>("byLock");
    for (const bool lock : {false, true}) {
        const char* how = lock ? "lock" : "key";
        for (const QString& w : {poswindows::PaymentDialog + QStringLiteral("/split"), poswindows::MoveDialog,
                                 poswindows::CashCount})
            QTest::newRow(qPrintable(QStringLiteral("%1 by the %2").arg(w, QString::fromLatin1(how))))
                << w << lock;
    }
}

void tst_windowlifetime::logOffClosesTheOperatorsWindows() {
    QFETCH(QString, window);
    QFETCH(bool, byLock);
    // The lock's mode is read at the login: a fresh one.
    setSetting(QStringLiteral("KELLNERSCHLOSS"), QStringLiteral("KS"),
               byLock ? QStringLiteral("1") : QStringLiteral("0"));
    setSetting(QStringLiteral("KELLNERSCHLOSS"), QStringLiteral("KSOUT"), QStringLiteral("out"));
    auto restore = qScopeGuard(
        [] { setSetting(QStringLiteral("KELLNERSCHLOSS"), QStringLiteral("KS"), QStringLiteral("0")); });
    if (m_session.screen && m_session.screen->isVisible()) {
        QTest::mouseClick(m_session.screen->navButton(QStringLiteral("btnLogoff")), Qt::LeftButton);
        settle();
    }
    delete Login::instance();
    settle();
    QVERIFY(showLoginAt(QSize(1024, 768)));
    m_session.screen = logIn(Login::instance(), QStringLiteral("1234"));
    QVERIFY(m_session.screen);
    int route = -1;
    for (int i = 0; i < routes().size(); ++i)
        if (routes()[i].name == window) route = i;
    QVERIFY(route >= 0);
    QPointer<QWidget> open = routes()[route].open(m_session);
    settle();
    QVERIFY2(open && open->isVisible(), "the window did not open");
    frmMain* m = m_session.screen;
    QVERIFY(m && m->isEnabled());
    QCOMPARE(m->waiterLock().isOn(), byLock);

    if (byLock) {
        QWidget* box = m->findChild<QWidget*>(QStringLiteral("txtHiddenKey"));
        QVERIFY(box);
        QTest::keyClicks(box, QStringLiteral("out"));
        QTest::keyClick(box, Qt::Key_Return);
    } else {
        touch(m->navButton(QStringLiteral("btnLogoff")));
    }
    settle();
    QVERIFY2(!m->isVisible(), "the operator was not logged off");
    QVERIFY2(!open || !open->isVisible(), "the window outlived the log-off");

    // The next operator: none of the windows, a screen that takes input.
    Login* login = Login::instance();
    QVERIFY(login && login->isVisible());
    m_session.screen = logIn(login, QStringLiteral("1111"));
    QVERIFY(m_session.screen && m_session.screen->isVisible());
    QCOMPARE(m_session.screen->lblBediener()->text().contains(QStringLiteral("Service")), true);
    settle();
    for (QWidget* w : QApplication::topLevelWidgets())
        QVERIFY2(!w->isVisible() || w->objectName() != window.section(QLatin1Char('/'), 0, 0),
                 qPrintable(w->objectName() + QStringLiteral(" is open for the next operator")));
    posTakesInput(m_session.screen, QByteArrayLiteral("after the log-off"));
    if (QTest::currentTestFailed()) return;
    QTest::mouseClick(m_session.screen->navButton(QStringLiteral("btnLogoff")), Qt::LeftButton);
    settle();
}

QTEST_MAIN(tst_windowlifetime)
#include "tst_windowlifetime.moc"

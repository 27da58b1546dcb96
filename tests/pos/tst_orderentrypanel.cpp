/*
 * Drives the order entry panel through its own keys and fields and compares what comes out in
 * three places: the rows of the list, the total handed to the host, and the rows in tbl_temp.
 * Screen builds and shows the panel and answers its host callbacks with lambdas, so the total, the
 * requested gates and the enabled flag land in members the tests can read. A test opens the
 * database first, then constructs Screen, then touches a category before an article of it, because
 * an article is looked up among the keys the panel holds at that moment. Two tests replace the
 * host context to act as another operator, and the last one also swaps a shared service and puts
 * it back.
 */
#include "core/convert.h"
#include "core/database.h"
#include "core/msgbox.h"
#include "core/programstate.h"
#include "core/settings.h"
#include "orderentryfixture.h"
#include "pos/frmpreiseingabe.h"
#include "pos/frmbeilage.h"
#include "pos/orderentrypanel.h"
#include "pos/posinstall.h"
#include "pos/poskeyboard.h"
#include "pos/touchbutton.h"

#include <QLineEdit>
#include <QTreeWidget>
#include <QtTest>

using namespace oefix;

// The order entry on screen: keys, PLU entry, free price and free article
// through their widgets, the list and the total they leave behind.
class TestOrderEntryPanel : public QObject {
    Q_OBJECT
private slots:
    // The program as main() wires it.
    void initTestCase() { installPos(); }
    // Qt Test calls this once, after the last test has finished, so nothing is released between
    // two tests.
    void cleanupTestCase() { releaseOrderDatabase(); }

    void threeArticlesOnTable5();
    void quantityBelowOneIsRefused();
    // Qt Test pairs a test with its table by name: the slot ending in _data runs first, then the
    // test runs once per row. Renaming one of the two breaks the pair, and QFETCH finds no data.
    void freePriceAndFreeArticle_data();
    void freePriceAndFreeArticle();
    void missingRightOpensTheGate_data();
    void missingRightOpensTheGate();
    void lineSentMeanwhileTakesTheReasonRoad_data();
    void lineSentMeanwhileTakesTheReasonRoad();
};

namespace {

// The panel with a host that only records. The lambdas in the constructor capture this, so a
// Screen has to stay at the address where it was built for as long as the panel can call them.
struct Screen {
    OrderEntryPanel panel;
    QString total;
    // The action numbers for which the panel asked for a right, in the order of asking. Empty
    // means that no gate was requested.
    QStringList gates;
    // Starts as true because the host hears of the state only when the panel changes it. A false
    // here therefore proves that the panel switched the screen off.
    bool enabled = true;

    Screen() {
        // Left at its defaults, the input describes a 1024x768 full screen, which is the size the
        // panel is given further down.
        PosLayoutInput in;
        const PosScreenLayout layout = computePosScreenLayout(in);
        panel.applyLayout(layout, 4, 5, 4, 5, 0);
        panel.setOrderColumns(1.0);
        // A fixed Tuesday noon instead of the real clock. The panel asks through this callback, so
        // a test can put another operator or time in its place before it touches the first key.
        panel.host.context = [] { return tableContext(tuesday(12, 0)); };
        panel.host.setTotal = [this](const QString& t) { total = t; };
        panel.host.openAdminGate = [this](const QString& action) { gates << action; };
        panel.host.setScreenEnabled = [this](bool on) { enabled = on; };
        panel.resize(1024, 768);
        panel.show();
        panel.showProductScreen(1);
    }

    // Compares the whole caption and returns the first match, or nullptr when no key carries it.
    // Callers check the result before they click.
    TouchButton* key(const QList<TouchButton*>& keys, const QString& caption) {
        for (TouchButton* k : keys)
            if (k->text() == caption) return k;
        return nullptr;
    }
    // A missing key fails the test with its caption as the message. QVERIFY2 returns from this
    // helper only, so the calling test still runs on to its next statement.
    void touchCategory(const QString& caption) {
        TouchButton* k = key(panel.categoryKeys(), caption);
        QVERIFY2(k, qPrintable(caption));
        k->click();
    }
    void touchArticle(const QString& caption) {
        TouchButton* k = key(panel.articleKeys(), caption);
        QVERIFY2(k, qPrintable(caption));
        k->click();
    }
    void typeDigits(const QString& digits) {
        // The position of a digit in this string is the number in the key's name: 7 is cmd10key_0,
        // 2 is cmd10key_7 and 0 is cmd10key_9. Pass digits only, since any other character gives
        // -1.
        static const QString order = "7894561230";
        for (QChar d : digits)
            panel.button(QString("cmd10key_%1").arg(order.indexOf(d)))->click();
    }
    // Reads name, quantity and amount from columns 4 to 6 as the operator sees them, joined by
    // bars: two soups give "Tagessuppe|2|17,00".
    QStringList listRows() const {
        QStringList rows;
        QTreeWidget* lv = panel.LvWare();
        for (int i = 0; i < lv->topLevelItemCount(); ++i) {
            QTreeWidgetItem* it = lv->topLevelItem(i);
            rows << it->text(4) + "|" + it->text(5) + "|" + it->text(6);
        }
        return rows;
    }
};

} // namespace

void TestOrderEntryPanel::threeArticlesOnTable5() {
    ORDER_TEST_DATABASE(TestBackend::SQLite);
    Screen s;

    // Two soups by the quantity key, a schnitzel by its key, a beer by PLU.
    s.touchCategory("Vorspeisen");
    // The number comes before the quantity key and applies to the next article: 2 x 8,50 gives the
    // 17,00 expected below.
    s.typeDigits("2");
    s.panel.button("cmdMenge")->click();
    s.touchArticle("Tagessuppe");
    // Leaves the article keys again so that the next category can be touched.
    s.panel.button("cmdBack")->click();
    s.touchCategory("Hauptgerichte");
    s.touchArticle("Wiener Schnitzel mit Pommes frites");
    s.panel.button("cmdPLU")->click();
    s.typeDigits("2201");
    // The name has to appear once the digits are in, before cmdPLUDone books anything.
    QCOMPARE(s.panel.txtPLUArt()->text(), QString("Lagerbier 5dl"));
    s.panel.button("cmdPLUDone")->click();

    QCOMPARE(s.listRows(), QStringList({"Tagessuppe|2|17,00", "Wiener Schnitzel mit Pommes frites|1|32,00",
                                        "Lagerbier 5dl|1|6,50"}));
    // 17,00 + 32,00 + 6,50.
    QCOMPARE(s.total, QString("55,50"));
    // Comparing tpTerminalID with ID in the same row shows that each of the three lines carries
    // its own ID there.
    QCOMPARE(
        count(
            "SELECT COUNT(*) FROM tbl_temp WHERE tpBonID = 5 AND tpTerminalID = ID AND tpKellnerID = '181'"),
        3);
    // tpMode records the way of booking: 1 for a line from an article key, and 2 in the next query
    // for the one from the PLU entry.
    QCOMPARE(
        count(
            "SELECT COUNT(*) FROM tbl_temp WHERE tpProdName = 'Tagessuppe' AND tpProdVol = 2 AND tpMode = 1"),
        1);
    QCOMPARE(count("SELECT COUNT(*) FROM tbl_temp WHERE tpProdName = 'Lagerbier 5dl' AND tpMode = 2"), 1);
    QCOMPARE(count("SELECT COUNT(*) FROM tbl_tische WHERE BonNr = 5 AND TischNr = 5 AND aktive = 1"), 1);
    // The last line is selected; the next key books one again.
    QCOMPARE(s.panel.state.intWareIndex, 3);
    QCOMPARE(s.panel.state.strHiddenTempProd,
             value("SELECT ID FROM tbl_temp WHERE tpProdName = 'Lagerbier 5dl'").toString());
    QVERIFY(s.panel.state.menge.strMengeX.isEmpty());

    // Touching the soup and cancelling it at once (operator 181 has every right).
    s.panel.LvWare_ItemClick(1);
    s.panel.button("cmdArtDelete")->click();
    QVERIFY(s.gates.isEmpty());
    QCOMPARE(s.listRows(),
             QStringList({"Wiener Schnitzel mit Pommes frites|1|32,00", "Lagerbier 5dl|1|6,50"}));
    // 55,50 less the 17,00 of the soup: the whole line goes, not one of its two units.
    QCOMPARE(s.total, QString("38,50"));
    // The line leaves tbl_temp, but the cancelled quantity of 2 stays on record here.
    QCOMPARE(count("SELECT COUNT(*) FROM TBL_MONITORING WHERE M_DESCR = 'Tagessuppe' AND StornoMenge = 2"),
             1);
}

// "0 x" and an article key: nothing is booked, the waiter is told, and the
// refused quantity does not stay for the next key.
void TestOrderEntryPanel::quantityBelowOneIsRefused() {
    ORDER_TEST_DATABASE(TestBackend::SQLite);
    Screen s;
    s.touchCategory("Vorspeisen");
    s.typeDigits("0");
    s.panel.button("cmdMenge")->click();
    {
        // Collects the prompts of the refused touch only. The block ends its life before the
        // second touch, which is expected to book without a message.
        MsgBoxAnswerer answers;
        s.touchArticle("Tagessuppe");
        QCOMPARE(
            answers.prompts(),
            QStringList{"Menge: „0“ liegt nicht zwischen 1 und 32.767.\r\nDer Artikel wurde nicht gebucht."});
    }
    QCOMPARE(count("SELECT COUNT(*) FROM tbl_temp"), 0);
    // The same key without a new quantity books one at 8,50. Had the 0 been kept, this touch would
    // be refused as well.
    s.touchArticle("Tagessuppe");
    QCOMPARE(s.listRows(), QStringList{"Tagessuppe|1|8,50"});
}

// The flow column selects the branch of the test, and typed is what goes into that branch's field.
// An empty rows list means that nothing may be booked, and the test then expects the refusal
// instead of the closing of the dialog.
void TestOrderEntryPanel::freePriceAndFreeArticle_data() {
    QTest::addColumn<QString>("flow");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QString>("total");
    QTest::newRow("free price by key") << "price"
                                       << "5,5" << QStringList{"Tagesdessert|1|5,50"} << "5,50";
    QTest::newRow("free price refused, then cancelled") << "price"
                                                        << "," << QStringList{} << "0,00";
    // The test enters 1,5 as the quantity, which is booked as 2, so the total is 2 x 3,50 = 7,00.
    QTest::newRow("free article") << "article"
                                  << "3,50" << QStringList{"Wein offen|2|7,00"} << "7,00";
    QTest::newRow("free article without price") << "article"
                                                << "" << QStringList{} << "0,00";
    // A free text is a line with quantity 0 and an empty amount, so it shows in the list and
    // leaves the total at 0,00.
    QTest::newRow("free text") << "text"
                               << "ohne Salz" << QStringList{"ohne Salz|0|"} << "0,00";
    QTest::newRow("empty free text") << "text"
                                     << "" << QStringList{} << "0,00";
}

void TestOrderEntryPanel::freePriceAndFreeArticle() {
    QFETCH(QString, flow);
    QFETCH(QString, typed);
    QFETCH(QStringList, rows);
    QFETCH(QString, total);
    ORDER_TEST_DATABASE(TestBackend::SQLite);
    Screen s;
    if (flow == "price") {
        s.touchCategory("Desserts");
        s.touchArticle("Tagesdessert");
        frmPreisEingabe* dialog = s.panel.preisDialog();
        QVERIFY(dialog);
        QVERIFY(!s.enabled);
        // The comma has a key of its own, cmd00, and a digit's key is named after the digit: "5,5"
        // presses cmd5, cmd00, cmd5.
        for (QChar c : typed)
            dialog->key(c == ',' ? QString("cmd00") : QString("cmd") + c)->click();
        dialog->key("cmdOK")->click();
        if (!rows.isEmpty()) {
            // Tagesdessert asks for a side dish: the screen waits for one (the
            // shipped database has none, so the one key stores none).
            auto* beilage = s.panel.findChild<frmBeilage*>();
            QVERIFY(beilage);
            QVERIFY(!s.enabled);
            QCOMPARE(beilage->buttons().size(), 1);
            beilage->buttons()[0]->click();
        }
        if (rows.isEmpty()) {
            QVERIFY(dialog->isVisible()); // not a number: the dialog stays
            dialog->key("imgCancel")->click();
        }
        // Both ways out, the booking with its side dish and the cancel key, must hand the screen
        // back.
        QVERIFY(s.enabled);
    } else if (flow == "article") {
        s.panel.button("cmdFreiProd")->click();
        PosKeyboard* kb = s.panel.picBoxKeyboard();
        QVERIFY(kb->isVisible());
        kb->txtWare()->setText("Wein offen");
        kb->txtMenge()->setText("1,5");
        kb->txtPreis()->setText(typed);
        kb->cmdOASave()->click();
        // The keyboard closes only after a booking. When the price is missing it stays open and
        // its price field turns dark red.
        QCOMPARE(kb->isVisible(), rows.isEmpty());
        if (rows.isEmpty()) QVERIFY(kb->txtPreis()->styleSheet().contains("#800000"));
    } else {
        s.panel.button("cmdExtraText")->click();
        s.panel.txtFreeText()->setText(typed);
        s.panel.button("cmdSaveFreeText")->click();
        // The field is emptied whether or not a line was stored, so the text cannot be saved
        // twice.
        QVERIFY(s.panel.txtFreeText()->text().isEmpty());
    }
    QCOMPARE(s.listRows(), rows);
    QCOMPARE(s.total, total);
    QCOMPARE(count("SELECT COUNT(*) FROM tbl_temp"), rows.size());
}

void TestOrderEntryPanel::missingRightOpensTheGate_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("gate");
    QTest::addColumn<QString>("after"); // a count that is 1 once the gate let the action through
    // COUNT(*) + 1 is 1 only when the table is empty. This lets a vanished line be checked against
    // the same 1 as the price change in the next row.
    QTest::newRow("cancel an unsent line") << "cmdArtDelete"
                                           << "9"
                                           << "SELECT COUNT(*) + 1 FROM tbl_temp";
    QTest::newRow("happy-hour price by hand")
        << "cmdHH"
        << "4"
        << "SELECT COUNT(*) FROM tbl_temp WHERE tpProdPrice = 3 AND tpHHRabatt = 0";
}

void TestOrderEntryPanel::missingRightOpensTheGate() {
    QFETCH(QString, key);
    QFETCH(QString, gate);
    QFETCH(QString, after);
    ORDER_TEST_DATABASE(TestBackend::SQLite);
    Screen s;
    // Operator 182 (staff member 2) holds no right; Monday 20:00 lies outside the window.
    s.panel.host.context = [] {
        OrderContext ctx = tableContext(monday(20, 0));
        ctx.kellnerID = "182";
        return ctx;
    };
    s.touchCategory("Desserts");
    s.touchArticle("Apfelstrudel");
    QCOMPARE(count("SELECT COUNT(*) FROM tbl_temp WHERE tpHHRabatt = 1 AND tpProdPrice = 4"), 1);
    // The missing right does not grey the key. It is asked for only when the key is pressed.
    QVERIFY(s.panel.button(key)->isEnabled());
    s.panel.button(key)->click();
    QCOMPARE(s.gates, QStringList{gate});
    // The request alone changes nothing. The line goes or changes its price only when
    // runGuardedAction is called with the gate's number, as after a granted right.
    QCOMPARE(count("SELECT COUNT(*) FROM tbl_temp"), 1);
    QVERIFY(s.panel.runGuardedAction(gate.toInt()));
    QCOMPARE(count(after), 1);
}

void TestOrderEntryPanel::lineSentMeanwhileTakesTheReasonRoad_data() {
    QTest::addColumn<QString>("operatorId");
    QTest::addColumn<QString>("gate"); // "" when the reason panel opens at once
    QTest::newRow("operator with the right for sent lines") << "181"
                                                            << "";
    QTest::newRow("operator without it") << "182"
                                         << "10";
}

// The list shows the soup unsent, but another terminal's Saldo has sent it
// since: the delete key cancels nothing at once, says so, shows the list
// afresh and hands the soup to the cancellation with a reason.
void TestOrderEntryPanel::lineSentMeanwhileTakesTheReasonRoad() {
    QFETCH(QString, operatorId);
    QFETCH(QString, gate);
    ORDER_TEST_DATABASE(TestBackend::SQLite);
    Screen s;
    s.panel.host.context = [operatorId] {
        OrderContext ctx = tableContext(tuesday(12, 0));
        ctx.kellnerID = operatorId;
        return ctx;
    };
    QStringList reasonAskedFor;
    // A reference to the shared services, not a copy: what is assigned here applies to every panel
    // until it is set back.
    auto& services = orderEntryServices();
    const auto previous = services.openStornoReason;
    services.openStornoReason = [&reasonAskedFor](QWidget*, const OrderEntryState& state) {
        reasonAskedFor << state.strHiddenTempProd + "|" + state.strStornoArtikel + "|" +
                              QString::number(state.intLineSent);
    };
    // A failing QCOMPARE returns from the test at once, so the old service is restored by a guard.
    // Otherwise a later call would reach a lambda whose reasonAskedFor no longer exists.
    const auto restore = qScopeGuard([&services, previous] { services.openStornoReason = previous; });
    s.touchCategory("Vorspeisen");
    s.touchArticle("Tagessuppe");
    s.panel.button("cmdBack")->click();
    s.touchCategory("Desserts");
    s.touchArticle("Apfelstrudel");
    const QString soup = value("SELECT ID FROM tbl_temp WHERE tpProdName = 'Tagessuppe'").toString();
    // Written past the panel, as another terminal would do it: the row now counts as sent while
    // the list still holds the state it read earlier.
    exec("UPDATE tbl_temp SET tpBestellPrint = 1 WHERE ID = ?", {soup});

    s.panel.LvWare_ItemClick(1);
    MsgBoxAnswerer answers;
    s.panel.button("cmdArtDelete")->click();
    if (!gate.isEmpty()) {
        // The list's "not sent" asks for the immediate cancellation's right first.
        QCOMPARE(s.gates, QStringList{"9"});
        // Operator 182 was stopped before the line was looked at. This second start, with the
        // right granted, is the one that finds the soup already sent.
        QVERIFY(s.panel.runGuardedAction(9));
    }
    QCOMPARE(answers.prompts(),
             QStringList{"Die Position Tagessuppe wurde inzwischen an die Küche gesendet. Sie "
                         "wird mit Grund storniert, die Küche erhält den Storno-Bon."});
    // Nothing is cancelled yet: the soup is still stored and no cancellation is on record.
    QCOMPARE(count("SELECT COUNT(*) FROM tbl_temp WHERE tpProdName = 'Tagessuppe'"), 1);
    QCOMPARE(count("SELECT COUNT(*) FROM TBL_MONITORING"), 0);
    // The list is read again and the soup chosen once more, now as sent.
    QCOMPARE(s.panel.state.strHiddenTempProd, soup);
    QCOMPARE(s.panel.LvWare()->currentItem(), s.panel.LvWare()->topLevelItem(0));
    QCOMPARE(s.panel.state.strAdminAction, QString("10"));
    if (gate.isEmpty()) {
        // The trailing 1 is the sent flag in the state handed over, so the reason panel gets the
        // refreshed line and not the old one.
        QCOMPARE(reasonAskedFor, QStringList{soup + "|Tagessuppe|1"});
        QVERIFY(s.gates.isEmpty());
    } else {
        QVERIFY(reasonAskedFor.isEmpty());
        // Two rights are asked for in turn, 9 for the immediate cancellation and then 10 for the
        // sent line. Until the second is granted no reason is asked for.
        QCOMPARE(s.gates, (QStringList{"9", gate}));
    }
}

// Widgets need a QApplication, which this macro creates. The moc include below is needed because
// the Q_OBJECT class is defined in a source file.
QTEST_MAIN(TestOrderEntryPanel)
#include "tst_orderentrypanel.moc"

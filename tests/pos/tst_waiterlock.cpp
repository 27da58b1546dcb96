/*
 * Table-driven Qt tests for three keyboard helpers of a till: a lock that compares typed text with
 * a password or code, a gate that asks for a staff right before an admin action, and a memo that
 * tells a handed-on key event from a new one. Lock tests run a small script through play(), then
 * look at confirm() and box(). Ticks are direct calls, so timing cases need no waiting. Gate tests
 * pass in a lambda instead of a real staff lookup, and the tests build fresh objects on each run,
 * so rows do not influence each other.
 */
#include "pos/admingate.h"
#include "pos/keydelivery.h"
#include "pos/waiterlock.h"

#include <QKeyEvent>
#include <QWidget>
#include <QtTest>

// Scripts of what the keyboard does between the 500 ms ticks:
//   fast:TEXT   each character pressed, typed and released before the next tick
//   hold:C      C pressed and typed, still held
//   up:C        C released
//   numhold:D   number-pad digit D pressed and held (types nothing)
//   tick        one tick of the poll
namespace {

// Upper-cases because a virtual key code names the key, not the character: 'a' and 'A' both give
// 65, and '1' stays 49. This holds for letters and digits only; for punctuation the character code
// is not the virtual key code.
int vkOf(QChar c) {
    return c.toUpper().unicode();
}

// Runs the steps from left to right. Blanks separate steps, so TEXT cannot contain one, and an
// empty script runs nothing. QFAIL returns from this helper only: an unknown step marks the test
// as failed, but lock() still goes on to its comparisons.
void play(WaiterLock& lock, const QString& script) {
    for (const QString& step : script.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QString arg = step.section(QLatin1Char(':'), 1);
        if (step == QLatin1String("tick")) {
            lock.tick();
        } else if (step.startsWith(QLatin1String("fast:"))) {
            for (const QChar c : arg) {
                // The key is up again before any later tick, so the poll has nothing to name and
                // the box holds just the typed character.
                lock.keyDown(vkOf(c));
                lock.typed(QString(c));
                lock.keyUp(vkOf(c));
            }
        } else if (step.startsWith(QLatin1String("hold:"))) {
            // No keyUp here: the key stays down until an "up:" step, so a tick in between finds
            // it. The argument must not be empty, since its first character is read unchecked.
            lock.keyDown(vkOf(arg.at(0)));
            lock.typed(arg);
        } else if (step.startsWith(QLatin1String("up:"))) {
            lock.keyUp(vkOf(arg.at(0)));
        } else if (step.startsWith(QLatin1String("numhold:"))) {
            // 96 is the virtual key code of number-pad 0, so numhold:7 sends 103. typed() is left
            // out, so whatever appears in the box comes from the tick.
            lock.keyDown(96 + arg.toInt());
        } else {
            QFAIL(qPrintable(QStringLiteral("bad step ") + step));
        }
    }
}

} // namespace

class TestWaiterLock : public QObject {
    Q_OBJECT
private slots:
    void modeFromSettings_data();
    void modeFromSettings();
    void lock_data();
    void lock();
    void shiftedKeyReleases();
    void qtKeys_data();
    void qtKeys();
    void adminGate_data();
    void adminGate();
    void adminGateRetry();
    void keyDeliveryCountsEachEventOnce_data();
    void keyDeliveryCountsEachEventOnce();
};

// mode is the number behind WaiterLockMode: 0 own password, 1 fixed code, 2 off. The rows with ks
// "0" or empty give 2 whatever ksout holds; with ks "1", the exact lower-case word "pass" selects
// 0 and other text, even empty, becomes the code.
void TestWaiterLock::modeFromSettings_data() {
    QTest::addColumn<QString>("ks");
    QTest::addColumn<QString>("ksout");
    QTest::addColumn<int>("mode");
    QTest::newRow("own password") << "1"
                                  << "pass" << 0;
    QTest::newRow("fixed code") << "1"
                                << "out" << 1;
    QTest::newRow("free text") << "1"
                               << "Kellner42" << 1;
    QTest::newRow("empty code is a fixed code") << "1"
                                                << "" << 1;
    QTest::newRow("PASS in capitals is a code") << "1"
                                                << "PASS" << 1;
    QTest::newRow("lock off") << "0"
                              << "pass" << 2;
    QTest::newRow("missing keys") << ""
                                  << "" << 2;
}

void TestWaiterLock::modeFromSettings() {
    QFETCH(QString, ks);
    QFETCH(QString, ksout);
    QFETCH(int, mode);
    QCOMPARE(static_cast<int>(waiterLockModeFromSettings(ks, ksout)), mode);
}

// boxAfter is read after confirm(): a matching code leaves the box empty, a refused one leaves its
// text standing.
void TestWaiterLock::lock_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("script");
    QTest::addColumn<bool>("logoff");
    QTest::addColumn<QString>("boxAfter");

    QTest::newRow("own password typed quickly") << 0 << "1234"
                                                << ""
                                                << "tick fast:1234" << true << "";
    // The own password is compared with regard to case, unlike the fixed code further down, where
    // OUT matches "out".
    QTest::newRow("own password is exact") << 0 << "Anna"
                                           << ""
                                           << "fast:anna" << false << "anna";
    // Both keys of "12" are up when the tick comes, so it clears the box. Only "34" is left to
    // compare with "1234".
    QTest::newRow("typed slowly: a quiet tick empties the box") << 0 << "1234"
                                                                << ""
                                                                << "fast:12 tick fast:34" << false << "34";
    // Typing puts "1" in the box, then the tick finds the key still down and appends "[1]" and a
    // line break. With "234" behind it the box no longer equals "1234".
    QTest::newRow("key held across a tick spoils the code")
        << 0 << "1234"
        << ""
        << "hold:1 tick up:1 fast:234" << false << "1[1]\r\n234";
    QTest::newRow("number pad names") << 0 << "1234"
                                      << ""
                                      << "numhold:7 tick" << false << "[NUM 7]\r\n";
    QTest::newRow("fixed code without regard to case") << 1 << ""
                                                       << "out"
                                                       << "fast:OUT" << true << "";
    QTest::newRow("fixed code wrong") << 1 << ""
                                      << "out"
                                      << "fast:OU" << false << "OU";
    QTest::newRow("lock off never logs off") << 2 << "1234"
                                             << "out"
                                             << "fast:1234" << false << "1234";
    // The empty box equals the empty code here, so a plain comparison would log off on Enter
    // alone. confirm() must return false in this row and in the next, where the password is empty.
    QTest::newRow("empty fixed code: Enter alone does nothing") << 1 << ""
                                                                << ""
                                                                << "" << false << "";
    QTest::newRow("login without password: Enter alone does nothing") << 0 << ""
                                                                      << ""
                                                                      << "" << false << "";
}

void TestWaiterLock::lock() {
    QFETCH(int, mode);
    QFETCH(QString, password);
    QFETCH(QString, code);
    QFETCH(QString, script);
    QFETCH(bool, logoff);
    QFETCH(QString, boxAfter);
    WaiterLock lock;
    lock.setMode(static_cast<WaiterLockMode>(mode));
    lock.setCodes(RememberedSecret(password), code);
    play(lock, script);
    // confirm() has to run before box() is read, because a match empties the box.
    QCOMPARE(lock.confirm(), logoff);
    QCOMPARE(lock.box(), boxAfter);
}

// Calls the lock directly because the script steps have no way to give a scan code. Nothing is
// typed, so the box shows just what the ticks add.
void TestWaiterLock::shiftedKeyReleases() {
    // Two keys held: a tick names only the first in the poll's order; the
    // second is still "pressed since asked" and is named by the next tick; a
    // third tick finds nothing new and empties the box.
    WaiterLock lock;
    lock.setMode(WaiterLockMode::OwnPassword);
    // B goes down before A, yet the first tick names A: the order comes from the poll, not from
    // the pressing.
    lock.keyDown(vkOf(QLatin1Char('B')));
    lock.keyDown(vkOf(QLatin1Char('A')));
    lock.tick();
    QCOMPARE(lock.box(), QStringLiteral("[A]\r\n"));
    lock.tick();
    QCOMPARE(lock.box(), QStringLiteral("[A]\r\n[B]\r\n"));
    // Neither key has been released, so this also shows that a held key is named once per press
    // and not again at each tick.
    lock.tick();
    QCOMPARE(lock.box(), QString());
    // A release reported under another code (shift changed "1" into "!")
    // still releases the key that went down under the same scan code.
    lock.keyDown(vkOf(QLatin1Char('1')), 10);
    // -1 is not the code that went down, so only scan code 10 ties this release to the press. If
    // the release were lost, the tick would leave "[1]" in the box.
    lock.keyUp(-1, 10);
    lock.tick();
    QCOMPARE(lock.box(), QString());
}

// Qt reports the same key value for a digit on the top row and on the pad, so the keypad flag has
// to tell them apart. The odd NUM names fit the character 48 + (virtual key - 96): pad plus is 107
// and gives 59, ";", while F1 is 112 and gives 64, "@".
void TestWaiterLock::qtKeys_data() {
    QTest::addColumn<int>("qtKey");
    QTest::addColumn<bool>("keypad");
    QTest::addColumn<QString>("name");
    QTest::newRow("digit") << int(Qt::Key_7) << false << "7";
    QTest::newRow("letter") << int(Qt::Key_Q) << false << "Q";
    QTest::newRow("pad digit") << int(Qt::Key_0) << true << "NUM 0";
    QTest::newRow("pad plus") << int(Qt::Key_Plus) << true << "NUM ;";
    QTest::newRow("F1 is asked for as NUM @") << int(Qt::Key_F1) << false << "NUM @";
    QTest::newRow("space is not polled") << int(Qt::Key_Space) << false << "";
}

void TestWaiterLock::qtKeys() {
    QFETCH(int, qtKey);
    QFETCH(bool, keypad);
    QFETCH(QString, name);
    QCOMPARE(WaiterLock::keyName(virtualKeyFromQt(qtKey, keypad)), name);
}

namespace {
// Staff of the gate tests: password -> (staff id, password rights held).
struct Staff {
    // Must not be 0, which the authoriser returns for a refusal.
    int id;
    QList<int> rights;
};
// Returns a reference to one static table, so the iterators that find() and end() deliver in two
// separate calls belong to the same container and can be compared.
const QHash<QString, Staff>& staffTable() {
    static const QHash<QString, Staff> t = {
        {QStringLiteral("chef"), {1, {1, 2, 3, 5, 6, 10, 11}}},
        {QStringLiteral("kasse"), {4, {6}}}, // Einlage/Entnahme, not Einstellungen
        {QStringLiteral("anna"), {7, {}}},
    };
    return t;
}
} // namespace

// code is the action the gate is opened for and rightAsked the right it passes to the authoriser;
// the two are numbered differently. Codes 5 and 6 both ask for right 6, and code 9 asks for right
// 10. A rightAsked of 0 means the authoriser was not called.
void TestWaiterLock::adminGate_data() {
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("password");
    QTest::addColumn<int>("result"); // 0 no action, 1 refused, 2 accepted
    QTest::addColumn<int>("rightAsked");
    QTest::addColumn<int>("by");

    QTest::newRow("deposit by cash right alone") << 5 << "kasse" << 2 << 6 << 4;
    QTest::newRow("withdrawal") << 6 << "kasse" << 2 << 6 << 4;
    QTest::newRow("closing without the right") << 2 << "kasse" << 1 << 2 << 0;
    QTest::newRow("closing by the manager") << 2 << "chef" << 2 << 2 << 1;
    QTest::newRow("bill list asks right 1") << 1 << "chef" << 2 << 1 << 1;
    QTest::newRow("happy hour asks right 3") << 4 << "chef" << 2 << 3 << 1;
    QTest::newRow("immediate storno asks right 10") << 9 << "chef" << 2 << 10 << 1;
    QTest::newRow("storno after Saldo asks right 11") << 10 << "chef" << 2 << 11 << 1;
    QTest::newRow("reactivation asks right 1") << 11 << "anna" << 1 << 1 << 0;
    QTest::newRow("unknown password") << 5 << "nobody" << 1 << 6 << 0;
    QTest::newRow("empty password is not looked up") << 5 << "" << 1 << 0 << 0;
    // The manager holds right 3, but code 3 is no known action, so the gate neither asks nor
    // closes.
    QTest::newRow("unknown code keeps the panel") << 3 << "chef" << 0 << 0 << 0;
}

void TestWaiterLock::adminGate() {
    QFETCH(int, code);
    QFETCH(QString, password);
    QFETCH(int, result);
    QFETCH(int, rightAsked);
    QFETCH(int, by);
    int asked = 0;
    // Notes the right it was asked for, then returns the staff id only if the password exists and
    // carries that right. "kasse" asked for right 6 gives 4, asked for right 2 gives 0.
    const AdminGate::Authoriser authorise = [&asked](const QString& pw, int right) {
        asked = right;
        const auto it = staffTable().find(pw);
        return it != staffTable().end() && it->rights.contains(right) ? it->id : 0;
    };
    AdminGate gate;
    gate.open(code);
    int action = 0, authorisedBy = 0;
    QCOMPARE(static_cast<int>(gate.confirm(password, authorise, &action, &authorisedBy)), result);
    QCOMPARE(asked, rightAsked);
    QCOMPARE(authorisedBy, by);
    // A refusal or no action keeps the gate open with its code; acceptance
    // resets it.
    QCOMPARE(gate.isOpen(), result != 2);
    // Acceptance clears the pending code, so a caller must take the action from the out parameter.
    QCOMPARE(gate.pendingAction(), result == 2 ? 0 : code);
    if (result == 2) QCOMPARE(action, code);
}

// A refused password must leave action 2 pending, so that the second confirm() works without
// another open().
void TestWaiterLock::adminGateRetry() {
    const AdminGate::Authoriser authorise = [](const QString& pw, int right) {
        return pw == QLatin1String("chef") && right == 2 ? 1 : 0;
    };
    AdminGate gate;
    gate.open(2);
    QCOMPARE(gate.confirm(QStringLiteral("anna"), authorise), AdminGate::Result::Refused);
    int action = 0;
    QCOMPARE(gate.confirm(QStringLiteral("chef"), authorise, &action), AdminGate::Result::Accepted);
    QCOMPARE(action, 2);
    // Closed: a further Enter does nothing.
    QCOMPARE(gate.confirm(QStringLiteral("chef"), authorise), AdminGate::Result::NoAction);
    QVERIFY(adminGateJournalText(2, 1, QStringLiteral("1815")).contains(QStringLiteral("1815")));
}

void TestWaiterLock::keyDeliveryCountsEachEventOnce_data() {
    // The second event is built in the memory of the first; it either is the
    // first handed on to another widget, or a new event.
    QTest::addColumn<QString>("to");      // where the second stop is: same, parent, other
    QTest::addColumn<QString>("change");  // what differs: none, time, key, type
    QTest::addColumn<bool>("counted");

    // The one row not counted: the event matches the first in address, time, key and type, and the
    // receiver is the parent of the widget that had it before.
    QTest::newRow("handed on to the parent") << "parent" << "none" << false;
    // An event is handed on to a parent, not back to the same widget, so an identical event at the
    // same box must be a new key press.
    QTest::newRow("same key again to the same box") << "same" << "none" << true;
    QTest::newRow("same key later to the same box") << "same" << "time" << true;
    QTest::newRow("next key to the same box") << "same" << "key" << true;
    QTest::newRow("its release") << "same" << "type" << true;
    QTest::newRow("same key later to the parent") << "parent" << "time" << true;
    QTest::newRow("another key to the parent") << "parent" << "key" << true;
    QTest::newRow("same key to another widget") << "other" << "none" << true;
}

void TestWaiterLock::keyDeliveryCountsEachEventOnce() {
    QFETCH(QString, to);
    QFETCH(QString, change);
    QFETCH(bool, counted);
    QWidget window;
    auto* panel = new QWidget(&window);
    auto* box = new QWidget(panel);
    auto* other = new QWidget(&window);
    KeyDeliveryMemo memo;

    // Both events are built in this one aligned buffer, which guarantees them the same address.
    // With two heap objects that would be left to chance.
    alignas(QKeyEvent) unsigned char slot[sizeof(QKeyEvent)];
    auto* first = new (slot) QKeyEvent(QEvent::KeyPress, Qt::Key_O, Qt::NoModifier, QStringLiteral("o"));
    first->setTimestamp(1000);
    QVERIFY(memo.firstStop(*first, box));
    const void* firstAddress = first;
    // Placement new needs an explicit destructor call; the buffer itself stays and is used again
    // for the second event.
    first->~QKeyEvent();

    const bool release = change == QLatin1String("type");
    const bool nextKey = change == QLatin1String("key");
    auto* second = new (slot) QKeyEvent(release ? QEvent::KeyRelease : QEvent::KeyPress,
                                        nextKey ? Qt::Key_U : Qt::Key_O, Qt::NoModifier,
                                        nextKey ? QStringLiteral("u") : QStringLiteral("o"));
    second->setTimestamp(change == QLatin1String("time") ? 1012 : 1000);
    // Guards the setup: with equal addresses, the memo cannot pass the rows by comparing pointers
    // alone.
    QCOMPARE(static_cast<const void*>(second), firstAddress);
    QWidget* receiver = to == QLatin1String("parent") ? panel : to == QLatin1String("other") ? other : box;
    QCOMPARE(memo.firstStop(*second, receiver), counted);
    second->~QKeyEvent();
}

QTEST_MAIN(TestWaiterLock)
#include "tst_waiterlock.moc"

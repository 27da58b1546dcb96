#include "core/journal.h"
#include "core/msgbox.h"
#include "core/windowhold.h"
#include "windowsystem.h"

#include <QApplication>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <QtTest>

// A window over another is that window's own: transient for it, without a
// minimise key, closed when it is closed, hidden by the program or
// destroyed.  While the program waits inside a step with the screen's events
// running, the window system's close of a window waits for the step.
class TestWindowHold : public QObject {
    Q_OBJECT
private slots:
    void ownedWindowGoesWithItsOwner_data();
    void ownedWindowGoesWithItsOwner();
    void ownedWindowEndsOnTheScreen();
    void windowSystemCloseWaitsForTheStep_data();
    void windowSystemCloseWaitsForTheStep();
};

void TestWindowHold::ownedWindowGoesWithItsOwner_data() {
    QTest::addColumn<QString>("ownerEnds");
    QTest::addColumn<bool>("ownedStays");
    QTest::newRow("owner closed") << "close" << false;
    QTest::newRow("owner destroyed") << "delete" << false;
    QTest::newRow("owner hidden by the program") << "hide" << false;
    QTest::newRow("owner disabled") << "disable" << true;
}

void TestWindowHold::ownedWindowGoesWithItsOwner() {
    QFETCH(QString, ownerEnds);
    QFETCH(bool, ownedStays);
    QPointer<QWidget> owner = new QWidget;
    owner->setAttribute(Qt::WA_DeleteOnClose);
    owner->show();
    QPointer<QWidget> owned = new QWidget(nullptr, Qt::Window);
    owned->setAttribute(Qt::WA_DeleteOnClose);
    ownWindow(owned, owner);
    owned->show();
    QVERIFY(isTransientFor(owned, owner));
    QCOMPARE(windowOwner(owned), owner.data());
    QVERIFY(!(owned->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    QVERIFY(owned->windowFlags() & Qt::WindowCloseButtonHint);
    // The kind of window whose owner X11 honours (WM_TRANSIENT_FOR).
    QCOMPARE(owned->windowType(), Qt::Dialog);
    // A window manager that minimises it anyway: it comes back.
    owned->setWindowState(Qt::WindowMinimized);
    QTRY_VERIFY(!(owned->windowState() & Qt::WindowMinimized));
    QVERIFY(owned->isVisible());

    if (ownerEnds == "close") {
        owner->close();
    } else if (ownerEnds == "delete") {
        delete owner.data();
    } else if (ownerEnds == "hide") {
        owner->hide();
    } else {
        // Not a child: the owner's disabling leaves the owned window usable.
        owner->setEnabled(false);
        QVERIFY(owned->isEnabled());
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(!owned.isNull() && owned->isVisible(), ownedStays);
    delete owned.data();
    delete owner.data();
}

// A window placed so that its frame would end under the screen's lower edge
// (a window manager's title bar pushes it down) moves up until it ends on it.
void TestWindowHold::ownedWindowEndsOnTheScreen() {
    QWidget owner;
    owner.show();
    const QRect room = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget owned(nullptr, Qt::Window);
    owned.setGeometry(room.left() + 10, room.bottom() - 100, 200, 300);
    ownWindow(&owned, &owner);
    owned.show();
    QTRY_VERIFY(owned.frameGeometry().bottom() <= room.bottom());
    QVERIFY(owned.frameGeometry().top() >= room.top());
    QCOMPARE(owned.height(), 300);
}

void TestWindowHold::windowSystemCloseWaitsForTheStep_data() {
    QTest::addColumn<QString>("wait");
    QTest::addColumn<bool>("byProgram");
    QTest::addColumn<bool>("refused");
    QTest::newRow("a pause with the screen alive") << "pause" << false << true;
    QTest::newRow("a pump of the screen's events") << "pump" << false << true;
    QTest::newRow("no wait") << "none" << false << false;
    // A log-off or a screen change closes the window whatever waits.
    QTest::newRow("the program's close in a pause") << "pause" << true << false;
}

// The close arrives while the step waits: refused, the window stays and
// takes the next close.  A box open in the wait still closes by its window.
void TestWindowHold::windowSystemCloseWaitsForTheStep() {
    QFETCH(QString, wait);
    QFETCH(bool, byProgram);
    QFETCH(bool, refused);
    QPointer<QWidget> window = new QWidget;
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    const auto closeIt = [window, byProgram] {
        if (window && byProgram) window->close();
        if (window && !byProgram) closeByWindowSystem(window);
    };
    if (wait == "pause") {
        QTimer::singleShot(20, window, closeIt);
        pauseKeepingScreenAlive(200);
    } else if (wait == "pump") {
        QTimer::singleShot(0, window, closeIt);
        pumpMessages();
    } else {
        closeIt();
    }
    QVERIFY(!ScreenWait::active());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(!window.isNull() && window->isVisible(), refused);
    if (window) {
        closeByWindowSystem(window);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(window.isNull());
    }

    // A modal box open inside a wait is closed by its window.
    if (wait != "pause" || byProgram) return;
    bool boxClosed = false;
    QTimer::singleShot(0, [&boxClosed] {
        const ScreenWait inStep;
        QTimer::singleShot(50, [] {
            if (QWidget* box = QApplication::activeModalWidget()) closeByWindowSystem(box);
        });
        boxClosed = MsgCstm("Frage", "Titel", 4, 1, false, {"ja", "nein"}) == 2;
    });
    pauseKeepingScreenAlive(400);
    QVERIFY(boxClosed);
}

QTEST_MAIN(TestWindowHold)
#include "tst_windowhold.moc"

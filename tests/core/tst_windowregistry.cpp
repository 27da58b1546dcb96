/*
 * Takes a window name through registration, creation, lookup and removal. initTestCase registers
 * the factory before the first row runs, and the second row uses a name without one. The first row
 * removes its registration at the end, so a later test needing that window must register it again.
 */
#include "core/windowregistry.h"

#include <QApplication>
#include <QtTest>

class RegisteredWindow : public QWidget {};

class TestWindowRegistry : public QObject {
    Q_OBJECT
private slots:
    // Registered the way an install function does it.
    void initTestCase() {
        registerProgramWindow(QStringLiteral("frmRegisteredForTest"),
                              [](QWidget*) -> QWidget* { return new RegisteredWindow; });
    }
    void registrations_data();
    void registrations();
};

void TestWindowRegistry::registrations_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("registered");
    QTest::newRow("registered") << "frmRegisteredForTest" << true;
    QTest::newRow("nobody registered it") << "frmNobody" << false;
}

void TestWindowRegistry::registrations() {
    QFETCH(QString, name);
    QFETCH(bool, registered);
    QCOMPARE(hasProgramWindow(name), registered);
    // Owned here, so the window is also destroyed when a failed check leaves the function early.
    std::unique_ptr<QWidget> w(createProgramWindow(name));
    QCOMPARE(bool(w), registered);
    if (!w) return;
    QCOMPARE(w->objectName(), name); // named after the registration
    w->show();
    QCOMPARE(findTopLevelWindow(name), w.get());
    unregisterProgramWindow(name);
    QVERIFY(!hasProgramWindow(name));
    QVERIFY(!createProgramWindow(name));
}

QTEST_MAIN(TestWindowRegistry)
#include "tst_windowregistry.moc"

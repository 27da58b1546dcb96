// scripts/check-packages.sh: every CMake package configuration the build
// loaded must come from a package that scripts/setup.sh installs or pulls in.
// dpkg and apt-cache are stand-ins here, answering from a small table.
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

class TestPackageGuard : public QObject {
    Q_OBJECT
private slots:
    void ownersOfTheLoadedConfigs_data();
    void ownersOfTheLoadedConfigs();
    void skipsWithoutDpkg();
};

namespace {
void writeFile(const QString& path, const QByteArray& bytes, bool executable = false) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.close();
    if (executable)
        f.setPermissions(f.permissions() | QFileDevice::ExeOwner | QFileDevice::ExeUser);
}

struct GuardRun {
    int exitCode = -1;
    QString out;
    QString err;
};

GuardRun runGuard(const QString& buildDir, const QString& path) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("PATH", path);
    p.setProcessEnvironment(env);
    p.start("/bin/bash", {sourceFolder() + "/scripts/check-packages.sh", buildDir});
    GuardRun r;
    if (!p.waitForFinished(120000)) return r;
    r.exitCode = p.exitCode();
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}
} // namespace

void TestPackageGuard::ownersOfTheLoadedConfigs_data() {
    QTest::addColumn<QString>("owner");     // dpkg -S answer for the file ("" = none)
    QTest::addColumn<bool>("holds");
    QTest::addColumn<QString>("named");     // what the failure must name

    // qt6-base-dev is in setup.sh's list; libqt6dep-dev only in the closure.
    QTest::newRow("listed package") << "qt6-base-dev" << true << "";
    QTest::newRow("listed, with architecture") << "qt6-base-dev:amd64" << true << "";
    QTest::newRow("dependency of a listed one") << "libqt6dep-dev:amd64" << true << "";
    QTest::newRow("outside the closure") << "libqt6stray-dev:amd64" << false << "libqt6stray-dev";
    QTest::newRow("no package") << "" << false << "belongs to no Debian package";
}

void TestPackageGuard::ownersOfTheLoadedConfigs() {
    QFETCH(QString, owner);
    QFETCH(bool, holds);
    QFETCH(QString, named);

    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    const QString root = tmp.path();
    // Two loaded configurations (both spellings), an include folder and a
    // package that was not found: only the two files count.
    const QString good = root + "/cmake/Qt6Core/Qt6CoreConfig.cmake";
    const QString tested = root + "/cmake/Tested/tested-config.cmake";
    writeFile(good, "");
    writeFile(tested, "");
    writeFile(root + "/build/CMakeCache.txt",
              QString("Qt6Core_DIR:PATH=%1/cmake/Qt6Core\n"
                      "Tested_DIR:PATH=%1/cmake/Tested\n"
                      "CUPS_INCLUDE_DIR:PATH=/usr/include\n"
                      "Missing_DIR:PATH=Missing_DIR-NOTFOUND\n"
                      "kasse_BINARY_DIR:STATIC=%1/build\n")
                  .arg(root)
                  .toUtf8());

    QByteArray owners = "qt6-base-dev:amd64: " + good.toUtf8() + "\n";
    if (!owner.isEmpty()) owners += owner.toUtf8() + ": " + tested.toUtf8() + "\n";
    writeFile(root + "/table/owners", owners);
    writeFile(root + "/table/closure",
              "qt6-base-dev\n  Depends: libqt6dep-dev\n  Depends: <virtual-thing>\n"
              "libqt6dep-dev\n  Depends: libc6\nlibc6\n<virtual-thing>\n");
    const QString stubs = root + "/stubs";
    writeFile(stubs + "/dpkg",
              "#!/bin/sh\n[ \"$1\" = -S ] || exit 2\nshift\nst=0\n"
              "for f in \"$@\"; do grep -F -e \": $f\" '" + root.toUtf8() + "/table/owners' || "
              "{ echo \"dpkg-query: no path found matching pattern $f\" >&2; st=1; }; done\nexit $st\n",
              true);
    writeFile(stubs + "/apt-cache",
              "#!/bin/sh\n[ \"$1\" = depends ] || exit 2\ncat '" + root.toUtf8() + "/table/closure'\n", true);

    const GuardRun r = runGuard(root + "/build", stubs + ":" + qEnvironmentVariable("PATH"));
    QCOMPARE(r.exitCode, holds ? 0 : 1);
    QCOMPARE(r.out, QString());
    if (holds) {
        QCOMPARE(r.err, QString());
    } else {
        QVERIFY2(r.err.contains(named), qPrintable(r.err));
        QVERIFY2(r.err.contains(tested), qPrintable(r.err));
        QVERIFY2(!r.err.contains(good), qPrintable(r.err));
        QVERIFY2(!r.err.contains(":amd64"), qPrintable(r.err));
    }
    // The closure is kept for the next run, which answers the same.
    QVERIFY(QFile::exists(root + "/build/package-closure.txt"));
    QCOMPARE(runGuard(root + "/build", stubs + ":" + qEnvironmentVariable("PATH")).exitCode, r.exitCode);
}

void TestPackageGuard::skipsWithoutDpkg() {
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    writeFile(tmp.path() + "/build/CMakeCache.txt", "Qt6Core_DIR:PATH=/nowhere\n");
    // A PATH with only what the script needs before it looks for dpkg.
    QVERIFY(QDir().mkpath(tmp.path() + "/bin"));
    QVERIFY(QFile::link(QStandardPaths::findExecutable("dirname"), tmp.path() + "/bin/dirname"));
    const GuardRun r = runGuard(tmp.path() + "/build", tmp.path() + "/bin");
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.out.count('\n'), 1);
    QVERIFY2(r.out.contains("skipped"), qPrintable(r.out));
}

QTEST_GUILESS_MAIN(TestPackageGuard)
#include "tst_packageguard.moc"

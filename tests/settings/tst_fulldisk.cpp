#include "../billing/billingfixture.h"
#include "billing/billbooking.h"
#include "billing/customers.h"
#include "core/database.h"
#include "core/filehelpers.h"
#include "core/language.h"
#include "core/msgbox.h"
#include "core/programfolder.h"
#include "core/programstate.h"
#include "core/settings.h"
#include "pos/exchangefiles.h"
#include "settings/articleexchange.h"
#include "settings/fiskalcheck.h"
#include "settings/gdpdu.h"
#include "settings/receiptsetup.h"
#include "smallfilesystem.h"
#include "testsupport.h"

#include <QDirIterator>
#include <QtTest>

#include <sys/stat.h>

// Writes of files the program owns on a file system filled to its last
// byte (a small tmpfs of its own): every write says that it failed, and the
// earlier file stays whole, byte for byte, with nothing of the failed write
// left beside it.
class TestFullDisk : public QObject {
    Q_OBJECT
private slots:
    void init();
    void programFolderFull_data();
    void programFolderFull();
    void exportTargetFull_data();
    void exportTargetFull();
    void taxAuditExportOnFullDisk_data();
    void taxAuditExportOnFullDisk();
    void taxAuditDescriptionMissingOrCut_data();
    void taxAuditDescriptionMissingOrCut();
    void dataFilesAreOwnerOnly_data();
    void dataFilesAreOwnerOnly();
};

namespace {

// Every file below `folder` (hidden ones too, the filler left out) with its bytes.
QMap<QString, QByteArray> snapshot(const QString& folder) {
    QMap<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (it.fileName() == QLatin1String(".filler")) continue;
        QFile f(path);
        files[QDir(folder).relativeFilePath(path)] =
            f.open(QIODevice::ReadOnly) ? f.readAll() : "<nicht lesbar>";
    }
    return files;
}

QString longText(char c) {
    QString text;
    for (int i = 0; i < 100; ++i)
        text += QString(58, QLatin1Char(c)) + QStringLiteral("\r\n");
    return text; // 6,000 characters
}

GdpduExportOptions exportOptions(const QString& target, bool zip) {
    GdpduExportOptions o;
    o.supplier = {"Müller, Anna", "79100 Freiburg", "Müller, 12/345"};
    o.targetFolder = target;
    o.mediumName = "CD 1";
    o.zip = o.encrypt = zip;
    o.password = zip ? "geheim" : "";
    o.replaceConfirmed = true;
    return o;
}

} // namespace

void TestFullDisk::init() {
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    strLanguage = QStringLiteral("german");
    intKassenID = 1;
}

// The program folder itself on a full disk.  Each writer runs once with
// room (it must work) and once on the full disk (it must say so, in words
// that name the full disk, and change nothing).
void TestFullDisk::programFolderFull_data() {
    QTest::addColumn<QString>("writer");
    QTest::newRow("config.ini (writeSetting)") << "config";
    QTest::newRow("receipt header and footer (saveBonTexts)") << "receipt";
    QTest::newRow("update log (appendUpdateLog)") << "updatelog";
    QTest::newRow("open-table exchange file (writeImpoFiles)") << "impo";
    QTest::newRow("program log rotation (copyFileBinary)") << "copy";
}

void TestFullDisk::programFolderFull() {
    QFETCH(QString, writer);
    TempProgramFolder folder;
    SmallFileSystem disk(folder.path(), 256 * 1024);
    if (!disk.ok()) QSKIP(qPrintable(disk.why()));
    resetSettingsCache();
    auto write = [&](int round) -> QString {
        const QString value = QString::number(round);
        if (writer == "config") {
            if (writeSetting("GLOBAL", "Status", value) &&
                writeSetting("FIRMA", "Firma", "Zur Post " + value))
                return {};
            return settingsWriteError();
        }
        if (writer == "receipt") {
            BonTexts texts;
            texts.header.text = longText(round == 1 ? 'k' : 'K');
            texts.footer.text = longText(round == 1 ? 'f' : 'F');
            return saveBonTexts(1, texts).value_or(QString());
        }
        if (writer == "updatelog") {
            const FileWriteResult w = appendUpdateLog(round == 1 ? "INSERT 1" : QString(20000, 'x'));
            return w.error();
        }
        if (writer == "impo") {
            const FileWriteResult w =
                writeImpoFiles("DELETE FROM tbl_temp; -- " + value, folder.file("postemp"), "import_1", "");
            return w.error();
        }
        const FileWriteResult w = copyFileBinary("logs/quelle" + value + ".log", "logs/kopie.log");
        return w.error();
    };
    folder.writeFile("logs/quelle1.log", QByteArray(6000, 'a'));
    folder.writeFile("logs/quelle2.log", QByteArray(6000, 'b'));
    QDir().mkpath(folder.file("postemp"));
    QVERIFY(QDir().mkpath(folder.file("backupdata")));
    const QString first = write(1);
    QVERIFY2(first.isEmpty(), qPrintable(first));
    const QMap<QString, QByteArray> before = snapshot(folder.path());
    QVERIFY(disk.fill());
    const QString failed = write(2);
    QVERIFY2(failed.contains("Der Datenträger ist voll"), qPrintable(failed));
    const QMap<QString, QByteArray> after = snapshot(folder.path());
    QCOMPARE(after.keys(), before.keys()); // nothing of the failed write beside it
    QCOMPARE(after, before);
    // With room again the same write goes through: nothing was left locked or half-made.
    disk.release();
    const QString again = write(2);
    QVERIFY2(again.isEmpty(), qPrintable(again));
}

// An export into a folder whose disk is full.
void TestFullDisk::exportTargetFull_data() {
    QTest::addColumn<QString>("writer");
    QTest::newRow("article CSV export (writeArticleCsv)") << "csv";
    QTest::newRow("master-data script (writeMasterDataScript)") << "script";
    QTest::newRow("journal check report (copyFiskalReport)") << "fiskal";
}

void TestFullDisk::exportTargetFull() {
    QFETCH(QString, writer);
    KASSE_BILLING_FIXTURE(fx, TestBackend::SQLite);
    QTemporaryDir target;
    SmallFileSystem disk(target.path(), 256 * 1024);
    if (!disk.ok()) QSKIP(qPrintable(disk.why()));
    auto write = [&](int round) -> QString {
        if (writer == "csv") {
            QList<QStringList> rows;
            for (int i = 0; i < 200; ++i)
                rows << QStringList{
                    QString::number(8000 + i), "Limo " + QString::number(round), "2,80", "0,00", "7,7", "21"};
            return writeArticleCsv(target.filePath("export.csv"), rows).value_or(QString());
        }
        if (writer == "script")
            return writeMasterDataScript(target.filePath("stamm.sql")).value_or(QString());
        fx.folder().writeFile("postemp/Checksum.csv", QByteArray(8000, round == 1 ? 'a' : 'b'));
        return copyFiskalReport(target.path()).error();
    };
    const QString first = write(1);
    QVERIFY2(first.isEmpty(), qPrintable(first));
    const QMap<QString, QByteArray> before = snapshot(target.path());
    QVERIFY(!before.isEmpty());
    QVERIFY(disk.fill());
    const QString failed = write(2);
    QVERIFY2(failed.contains("Der Datenträger ist voll"), qPrintable(failed));
    QCOMPARE(snapshot(target.path()), before);
}

// The tax-audit export (archive and folder) with the program folder's
// working folder full, and with the target full: the export says it
// failed and the earlier complete export stays as it was.
void TestFullDisk::taxAuditExportOnFullDisk_data() {
    QTest::addColumn<bool>("zip");
    QTest::addColumn<bool>("programFolderFull"); // else the target is full
    QTest::newRow("archive, program folder full") << true << true;
    QTest::newRow("archive, target full") << true << false;
    QTest::newRow("folder, program folder full") << false << true;
    QTest::newRow("folder, target full") << false << false;
}

void TestFullDisk::taxAuditExportOnFullDisk() {
    QFETCH(bool, zip);
    QFETCH(bool, programFolderFull);
    KASSE_BILLING_FIXTURE(fx, TestBackend::SQLite);
    QTemporaryDir target;
    SmallFileSystem disk(programFolderFull ? fx.folder().file("gdpdu") : target.path(), 1024 * 1024);
    if (!disk.ok()) QSKIP(qPrintable(disk.why()));
    const GdpduExportOptions o = exportOptions(target.path(), zip);
    MsgBoxAnswerer answers;
    const GdpduExportResult first = runGdpduExport(o);
    QVERIFY2(first.ok(), qPrintable(first.error));
    const QMap<QString, QByteArray> before = snapshot(target.path());
    QCOMPARE(before.size(), zip ? 1 : 10);
    for (auto it = before.begin(); it != before.end(); ++it)
        QVERIFY2(!it.value().isEmpty(), qPrintable(it.key()));

    QVERIFY(disk.fill());
    const GdpduExportResult next = runGdpduExport(o);
    QVERIFY(!next.ok());
    QVERIFY2(next.error.contains("Der Datenträger ist voll"), qPrintable(next.error));
    QCOMPARE(snapshot(target.path()), before);
}

// A description of the tables (gdpdu/index.txt) that is missing or cut
// short gives no index.xml and no export, and says which file is at fault.
void TestFullDisk::taxAuditDescriptionMissingOrCut_data() {
    QTest::addColumn<int>("keep"); // bytes of index.txt kept, -1: the file is missing
    QTest::newRow("missing") << -1;
    QTest::newRow("cut after the first table") << 0;
    QTest::newRow("cut inside a table") << 300;
}

void TestFullDisk::taxAuditDescriptionMissingOrCut() {
    QFETCH(int, keep);
    KASSE_BILLING_FIXTURE(fx, TestBackend::SQLite);
    const QString indexTxt = fx.folder().file("gdpdu/index.txt");
    const QByteArray whole = fx.folder().readFile("gdpdu/index.txt");
    QVERIFY(whole.size() > 1000);
    if (keep < 0) {
        QVERIFY(QFile::remove(indexTxt));
    } else {
        const qsizetype cut = keep > 0 ? keep : whole.indexOf("</Table>") + 8;
        fx.folder().writeFile("gdpdu/index.txt", whole.left(cut));
    }
    for (bool zip : {true, false}) {
        QTemporaryDir target;
        MsgBoxAnswerer answers;
        const GdpduExportResult r = runGdpduExport(exportOptions(target.path(), zip));
        QVERIFY(!r.ok());
        QVERIFY2(r.error.contains("index.xml wurde nicht geschrieben") && r.error.contains("index.txt"),
                 qPrintable(r.error));
        QCOMPARE(snapshot(target.path()).size(), 0);
        QVERIFY(!QFile::exists(fx.folder().file("gdpdu/index.xml")));
    }
}

// Files with orders, customers or staff are their owner's alone, also when
// the process would let others read what it makes and when an earlier file
// of the name could be read by others.
void TestFullDisk::dataFilesAreOwnerOnly_data() {
    QTest::addColumn<QString>("writer");
    QTest::addColumn<QString>("file");
    QTest::newRow("open tables (writeOpenTablesFile)") << "opentables"
                                                       << "postemp/import_1.impo";
    QTest::newRow("terminal exchange file (writeImpoFiles)") << "impo"
                                                             << "postemp/2-import_1.impo";
    QTest::newRow("terminal line file (appendTerminalFiles)") << "append"
                                                              << "postemp/2-Checksum.csv";
    QTest::newRow("customer deletion (deleteCustomer)") << "customer"
                                                        << "backupdata/1-import";
    QTest::newRow("update log (appendUpdateLog)") << "updatelog"
                                                  << "backupdata/update.log";
}

void TestFullDisk::dataFilesAreOwnerOnly() {
    QFETCH(QString, writer);
    QFETCH(QString, file);
    KASSE_BILLING_FIXTURE(fx, TestBackend::SQLite);
    setSetting("GLOBAL", "KassenID", "1");
    const mode_t mask = ::umask(022);
    const auto restoreMask = qScopeGuard([mask] { ::umask(mask); });
    QVERIFY(QDir().mkpath(fx.folder().file("postemp")));
    QVERIFY(QDir().mkpath(fx.folder().file("backupdata")));
    auto write = [&]() -> bool {
        const QString postemp = fx.folder().file("postemp");
        if (writer == "opentables") return bool(writeOpenTablesFile(objConn(), 1));
        if (writer == "impo") return bool(writeImpoFiles("DELETE FROM tbl_temp", postemp, "import_1", "2"));
        if (writer == "append") return bool(appendTerminalFiles("1;2", postemp, "Checksum.csv", "2"));
        if (writer == "customer") {
            const customers::DeleteResult r = customers::deleteCustomer(qint64(4711), 2);
            return r.outcome == customers::DeleteResult::Deleted && r.importError.isEmpty();
        }
        return bool(appendUpdateLog("INSERT INTO tbl_kunden VALUES (1)"));
    };
    const QString path = fx.folder().file(file);
    const auto others =
        QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther;
    QVERIFY(write());
    QCOMPARE(int(QFileInfo(path).permissions() & others), 0);
    // An earlier file that others could read is theirs no more after a write.
    QVERIFY(QFile::setPermissions(path, QFileInfo(path).permissions() | QFileDevice::ReadOther |
                                            QFileDevice::ReadGroup));
    QVERIFY(write());
    QCOMPARE(int(QFileInfo(path).permissions() & others), 0);
    QVERIFY(QFileInfo(path).permissions().testFlags(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
}

QTEST_MAIN(TestFullDisk)
#include "tst_fulldisk.moc"

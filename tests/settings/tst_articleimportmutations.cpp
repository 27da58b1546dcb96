/*
 * Feeds damaged input to the article import in two stages that share one random generator and one
 * mutation helper. The first passes byte arrays through parseImportCsv, mapCsvRows and importPrice
 * and checks no result, so only a crash or a sanitizer report can fail it. The second exports a
 * script from a fixture database, damages it and imports it again, comparing table snapshots
 * whenever the import refuses. Its rounds all work on one database, so an accepted script can
 * change what later rounds start from.
 */
#include "../billing/billingfixture.h"
#include "core/database.h"
#include "core/language.h"
#include "core/programstate.h"
#include "settings/articleexchange.h"

#include <QRandomGenerator>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QtTest>

// The long robustness run of the article import (ctest label "long", run by
// ./test.sh long on the sanitizer build): 100,000 random and mutated import
// files through the reader and the mapping, and mutated master-data scripts
// against the database.
class TestArticleImportMutations : public QObject {
    Q_OBJECT
private slots:
    void init() {
        strLanguage = QStringLiteral("german");
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    }
    void mutatedFiles();
};

// Random and mutated variants of a valid import file and script: the reader
// never crashes, and a script that is refused leaves every table as it was.
void TestArticleImportMutations::mutatedFiles() {
    // The fixed seed repeats the same draws on every run, so a failing round can be reproduced. An
    // extra draw in the first loop also changes the scripts of the second.
    QRandomGenerator rng(4711);
    // \xe4 is a Latin-1 byte and not valid UTF-8 here; the last row also has a thousands point and
    // an empty HH field.
    const QByteArray valid =
        "PLU;Name;VK;HH;MwSt;\r\n8001;Limo;2,80;2,50;7,7;\r\n8002;K\xe4se;1.234,50;;2,5;\r\n";
    auto mutate = [&rng](QByteArray b) {
        const int edits = 1 + int(rng.bounded(6));
        for (int e = 0; e < edits; ++e) {
            // An emptied array gets position 0, which only the inserting cases then use.
            const int at = b.isEmpty() ? 0 : int(rng.bounded(b.size()));
            switch (rng.bounded(4)) {
            case 0:
                b.insert(at, char(rng.bounded(256)));
                break;
            case 1:
                if (!b.isEmpty()) b.remove(at, 1 + int(rng.bounded(4)));
                break;
            case 2:
                if (!b.isEmpty()) b[at] = char(rng.bounded(256));
                break;
            default:
                // Start 1 with length 2 gives a line break; start 4 gives a single semicolon,
                // because mid stops at the end.
                b.insert(at, QByteArray(";\r\n;;").mid(int(rng.bounded(5)), 1 + int(rng.bounded(2))));
                break;
            }
        }
        return b;
    };
    for (int i = 0; i < 100000; ++i) {
        QByteArray bytes;
        if (i % 10 == 0) {
            bytes.resize(int(rng.bounded(200)));
            for (char& c : bytes)
                c = char(rng.bounded(256));
        } else {
            bytes = mutate(valid);
        }
        const CsvImportFile f = parseImportCsv(bytes);
        // The valid header names columns 0 to 4, so draws up to 7 also point past the end of a
        // row.
        const CsvFieldChoice fields{int(rng.bounded(8)), int(rng.bounded(8)), int(rng.bounded(8)),
                                    int(rng.bounded(8)), int(rng.bounded(8))};
        for (const ImportRow& r : mapCsvRows(f, fields, i % 2 == 0))
            (void)importPrice(r.price);
    }

    KASSE_BILLING_FIXTURE(fx, TestBackend::SQLite);
    strKellnerID = "181";
    QTemporaryDir dir;
    const QString script = dir.filePath("menu.sql");
    QVERIFY(!writeMasterDataScript(script));
    QFile in(script);
    QVERIFY(in.open(QIODevice::ReadOnly));
    const QByteArray good = in.readAll();
    auto snapshot = [&] {
        QStringList rows;
        for (const char* t : {"tbl_kategorien", "tbl_artikel", "tbl_beilage", "tbl_zutaten"}) {
            QSqlQuery q(objConn());
            q.exec(QString("SELECT * FROM %1 ORDER BY 1").arg(t));
            while (q.next()) {
                QStringList r;
                for (int c = 0; c < q.record().count(); ++c)
                    r << q.value(c).toString();
                rows << r.join('|');
            }
        }
        return rows;
    };
    const QString mutated = dir.filePath("mutated.sql");
    int refused = 0;
    for (int i = 0; i < 300; ++i) {
        QFile out(mutated);
        QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // Each round damages the good script afresh, so edits do not pile up.
        out.write(mutate(good));
        out.close();
        const QStringList before = snapshot();
        QString error;
        if (!importMasterDataScript(mutated, &error)) {
            ++refused;
            QCOMPARE(snapshot(), before);
        }
    }
    // Without one refusal the snapshot comparison would never have run.
    QVERIFY(refused > 0);
}

QTEST_MAIN(TestArticleImportMutations)
#include "tst_articleimportmutations.moc"

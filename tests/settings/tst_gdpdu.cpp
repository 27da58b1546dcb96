/*
 * Drives the export and the integrity check against a fixture database and compares placed bytes,
 * message texts, file modes and archive entries with fixed expectations. A test creates its
 * fixture first, because bookOne() and the other database calls work on the connection objConn()
 * hands out. It then fills GdpduExportOptions through options(), runs the export into a temporary
 * folder and reads the result back with fileBytes(), indexUrls() or exportContents(). The programs
 * xmllint, unzip and gdpdu_worker run as child processes and must be available at run time. init()
 * sets the shared language, locale and till number again before each data row.
 */
#include "../billing/billingfixture.h"
#include "billing/billbooking.h"
#include "core/clszip.h"
#include "core/convert.h"
#include "core/database.h"
#include "core/journal.h"
#include "core/language.h"
#include "core/msgbox.h"
#include "core/programstate.h"
#include "core/settings.h"
#include "core/sqldialect.h"
#include "printing/rawprint.h"
#include "reports/reportexport.h"
#include "settings/fiskalcheck.h"
#include "settings/gdpdu.h"
#include "settings/of_frmGDPdU.h"
#include "settings/receiptsetup.h"

#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QtTest>

#include <zip.h>

// The tax-audit data export (index.xml, table files, folder or zip archive)
// and the journal integrity check, on the shipped database.
class TestGdpdu : public QObject {
    Q_OBJECT
private slots:
    void init();

    // Qt Test pairs the slots by name: supplier_data() fills the rows that supplier() fetches. A
    // renamed test needs its _data slot renamed with it, and the column names must match the
    // QFETCH names.
    void supplier_data();
    void supplier();
    void indexXml();
    void csvBytes_data();
    void csvBytes();

    // The rows carry a "backend" column, and the test body runs once for each of them. Tests that
    // pass TestBackend::SQLite to the fixture themselves do not need this slot.
    void exportToFolder_data() { backendRows(); }
    void exportToFolder();
    void exportToZip();
    void passwordAsTyped_data();
    void passwordAsTyped();
    void exportFailures_data();
    void exportFailures();
    void refusedOptions_data();
    void refusedOptions();
    void exportReplacesAnEarlierOne_data();
    void exportReplacesAnEarlierOne();
    void killedExportKeepsTheEarlierOne_data();
    void killedExportKeepsTheEarlierOne();
    void leftoversOfAKilledExport_data();
    void leftoversOfAKilledExport();
    void closingsBelongToTheDayTheyWereMade_data() { backendRows(); }
    void closingsBelongToTheDayTheyWereMade();
    void dataFilesAreOwnerOnly_data();
    void dataFilesAreOwnerOnly();
    void secondExportWhileOneIsBuilding_data();
    void secondExportWhileOneIsBuilding();
    void twoTillsExportIntoOneFolder_data();
    void twoTillsExportIntoOneFolder();
    void lineBreaksStayInTheirRecord();
    void supplierFieldsRefuseWhatXmlCannotHold();
    void companyFieldsRefuseWhatXmlCannotHold();
    void storedControlCharacterWritesNoIndex();
    void oddButFitSupplierValidates();

    void periodRule_data();
    void periodRule();
    void fiskalCheck_data() { backendRows(); }
    void fiskalCheck();
    void fiskalCheckEmptiedStamp();
    void fiskalCheckUndoneBooking_data() { backendRows(); }
    void fiskalCheckUndoneBooking();
};

namespace {

// Returns the exit code, or -1 when the program could not be started or has not finished after 30
// seconds; out is left as it was in that case. A child still running then is killed when the
// QProcess goes out of scope. Arguments go to the program without a shell, so blanks and quotes in
// a password arrive unchanged.
int run(const QString& program, const QStringList& args, QByteArray* out = nullptr,
        const QString& folder = QString()) {
    QProcess p;
    if (!folder.isEmpty()) p.setWorkingDirectory(folder);
    // Error output is merged into the normal output, so the complaints of xmllint end up in out
    // and in the failure text of the test.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    if (!p.waitForFinished(30000)) return -1;
    if (out) *out = p.readAll();
    return p.exitCode();
}

// A file that cannot be opened gives the same empty array as an empty file. Callers therefore
// compare with expected content instead of asking whether the read worked.
QByteArray fileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Options for a plain folder export; a test sets zip, encrypt, password or period itself. The
// supplier is given in the order name, location, comment. Its umlauts and "&" make the exports
// that keep it go through transliteration and XML escaping.
GdpduExportOptions options(const QString& target, const QString& medium) {
    GdpduExportOptions o;
    o.supplier = {"Müller & Söhne, Anna", "79100 Freiburg", "Müller & Söhne, 12/345"};
    o.targetFolder = target;
    o.mediumName = medium;
    return o;
}

// The order matters: it is the order in which the export reports and returns its files and in
// which they stand in the archive. The first two are the DTD and the description, so mid(2) gives
// exactly the tables that index.xml names. Tests that compare with a directory listing sort a copy
// first.
const QStringList kShippedFiles = {
    "gdpdu-01-09-2004.dtd", "index.xml",         "artikel.csv", "auswertung.csv",
    "rechnungen.csv",       "warengruppen.csv",  "kunden.csv",  "verkaufte_artikel.csv",
    "tagesabschluesse.csv", "zaehlprotokoll.csv"};

// A bill of one line booked by the booking code at `at`.
BookingResult bookOne(const QString& name, double price, const QDateTime& at) {
    // The booking code takes the cells by position, 0 to 18. Cells not set here keep their
    // default, among them r[0], which fiskalCheckUndoneBooking() fills with the id of the sold
    // line to be reversed.
    LineRow r(19);
    r[1] = "0101";
    r[3] = name;
    r[4] = "1";
    r[5] = formatAmount(price);
    r[6] = "2,5";
    r[7] = formatAmount(price);
    r[8] = "21";
    r[10] = "1";
    // exportToFolder() looks for this value between the price and the day of the sold line:
    // ";Tagessuppe;1.234,50;7,7;1;20260305;".
    r[17] = "7,7";
    BillBooking b;
    b.lines << r;
    b.operatorId = "182";
    b.cashmode = "Bar";
    QSqlDatabase db = objConn();
    return bookRechnungOn(db, b, at);
}

// The entry names of an archive in order, with whether each is encrypted.
QStringList zipEntries(const QString& archive, QList<bool>* encrypted = nullptr) {
    int error = 0;
    zip_t* z = zip_open(QFile::encodeName(archive).constData(), ZIP_RDONLY, &error);
    // An archive that does not open yields one marker entry instead of an empty list, so a
    // comparison of names or of their number fails and the marker shows why.
    if (!z) return {"<kein Archiv>"};
    QStringList names;
    for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i) {
        zip_stat_t st;
        zip_stat_index(z, zip_uint64_t(i), 0, &st);
        // st.name points into memory of the open archive; fromUtf8() copies it, which keeps the
        // names usable after zip_close().
        names << QString::fromUtf8(st.name);
        if (encrypted) *encrypted << (st.encryption_method != ZIP_EM_NONE);
    }
    zip_close(z);
    return names;
}

// The <URL>s that a description names, in order.
QStringList indexUrls(const QByteArray& xml) {
    QStringList urls;
    // The match is non-greedy so that two elements on one line give two names; a greedy one would
    // run to the last closing tag of the line. The captured text is raw, XML escapes are not
    // undone.
    static const QRegularExpression url("<URL>(.*?)</URL>");
    for (auto it = url.globalMatch(QString::fromUtf8(xml)); it.hasNext();)
        urls << it.next().captured(1);
    return urls;
}

// Qt also reports the rights of the current user as separate flags. Without the mask a file of
// mode 0600 would come back as ReadOwner, WriteOwner, ReadUser and WriteUser and would not equal
// kOwnerFile.
QFileDevice::Permissions modeOf(const QString& path) {
    return QFileInfo(path).permissions() &
           (QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
            QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
            QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther);
}
// The files of a placed export (folder or archive) with their bytes;
// index.xml as the tables it names.
QMap<QString, QByteArray> exportContents(const QString& placed, bool zip) {
    QMap<QString, QByteArray> files;
    if (zip) {
        int error = 0;
        // ZIP_CHECKCONS makes opening fail when the archive contradicts itself, for example when
        // it is cut off. The caller then gets an empty map, which differs from the contents of a
        // whole export.
        zip_t* z = zip_open(QFile::encodeName(placed).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
        if (!z) return files;
        for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i) {
            zip_stat_t st;
            zip_stat_index(z, zip_uint64_t(i), 0, &st);
            QByteArray bytes(qsizetype(st.size), '\0');
            zip_file_t* f = zip_fopen_index(z, zip_uint64_t(i), 0);
            // The buffer has the uncompressed size from the archive's directory, and the read
            // counts as good when exactly that many bytes arrive. A failed open or a short read
            // puts a marker in place of the bytes, so the comparison with a good export fails for
            // that file.
            const bool read = f && zip_fread(f, bytes.data(), st.size) == zip_int64_t(st.size);
            if (f) zip_fclose(f);
            files[QString::fromUtf8(st.name)] = read ? bytes : QByteArray("<nicht lesbar>");
        }
        zip_close(z);
    } else {
        const QDir medium(placed);
        // Hidden entries and folders are listed too, so anything left inside the medium shows up
        // as an extra key. A subfolder gets empty bytes, since it cannot be read as a file.
        for (const QString& name : medium.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
            files[name] = fileBytes(medium.filePath(name));
    }
    // The comment in the description contains a date, as indexXml() shows. Reducing the file to
    // its table names, in their order, keeps two exports comparable without depending on the day
    // they were made.
    if (files.contains("index.xml")) files["index.xml"] = indexUrls(files["index.xml"]).join('|').toUtf8();
    return files;
}

// Modes 0600 and 0700. A folder needs the execute bit as well, or its owner could not enter it.
constexpr QFileDevice::Permissions kOwnerFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
constexpr QFileDevice::Permissions kOwnerFolder = kOwnerFile | QFileDevice::ExeOwner;

} // namespace

// Qt Test calls this before each test function and each data row. The three values are global, so
// setting them here keeps a change in one test from reaching the next; the expected texts below
// are German.
void TestGdpdu::init() {
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    strLanguage = QStringLiteral("german");
    intKassenID = 1;
}

// The "name" column has two uses: the expected supplier name, or a refusal code beginning with
// "01", which supplier() recognises by that beginning.
void TestGdpdu::supplier_data() {
    QTest::addColumn<QString>("firma");
    QTest::addColumn<QString>("inhaber");
    QTest::addColumn<QString>("plz");
    QTest::addColumn<QString>("ort");
    QTest::addColumn<QString>("name"); // or the refusal code
    QTest::addColumn<QString>("comment");
    // Name and comment are joined from different parts: the name from company and owner, the
    // comment from company and tax number. The owner does not appear in the comment.
    QTest::newRow("company and owner") << "Linde"
                                       << "Meier"
                                       << "79100"
                                       << "Freiburg"
                                       << "Linde, Meier"
                                       << "Linde, 12/345";
    // Without a company no stray comma may remain: the name is the owner and the comment the bare
    // tax number. A postal code without a town is enough as a location.
    QTest::newRow("owner alone") << ""
                                 << "Meier"
                                 << "79100"
                                 << ""
                                 << "Meier"
                                 << "12/345";
    QTest::newRow("no name") << ""
                             << ""
                             << "79100"
                             << "Freiburg"
                             << "0185"
                             << "";
    QTest::newRow("no location") << "Linde"
                                 << ""
                                 << ""
                                 << ""
                                 << "0186"
                                 << "";
}

void TestGdpdu::supplier() {
    QFETCH(QString, firma);
    QFETCH(QString, inhaber);
    QFETCH(QString, plz);
    QFETCH(QString, ort);
    QFETCH(QString, name);
    QFETCH(QString, comment);
    QString refusal;
    const auto s = gdpduSupplier(firma, inhaber, plz, ort, "12/345", &refusal);
    // A code marks a refusal row, so no row may expect a real supplier name that starts with "01".
    // On refusal the result is empty and the code arrives through the last argument.
    if (name.startsWith("01")) {
        QVERIFY(!s);
        QCOMPARE(refusal, name);
        return;
    }
    QVERIFY(s);
    QCOMPARE(s->name, name);
    QCOMPARE(s->comment, comment);
}

void TestGdpdu::indexXml() {
    // The leading blanks of the name and those around the medium name have to vanish, umlauts have
    // to become two letters, and "&", "<" and ">" have to be escaped. The table text is handled
    // differently: it is trimmed but inserted with its tags as they are, so it brings its own
    // closing tags.
    const GdpduSupplier s{"  Müller & Söhne <Küche>", "79100 Freiburg", "Müller & Söhne, 12/345"};
    const QByteArray xml =
        gdpduIndexXml(s, " Prüfung 2026 ", QDate(2026, 12, 14), "  <Table/>\r\n</Media>  ");
    // The whole document is compared byte by byte, line ends included. The expected comment shows
    // how it is put together: a fixed phrase with the date written as "14 Dezember 2026", then the
    // supplier's comment.
    QCOMPARE(xml, QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
                             "<!DOCTYPE DataSet SYSTEM \"gdpdu-01-09-2004.dtd\">\r\n"
                             "<DataSet>\r\n"
                             "<Version>1.0</Version>\r\n"
                             "<DataSupplier>\r\n"
                             "<Name>Mueller &amp; Soehne &lt;Kueche&gt;</Name>\r\n"
                             "<Location>79100 Freiburg</Location>\r\n"
                             "<Comment>Datentraegerueberlassung nach GDPdU vom 14 Dezember 2026, "
                             "Mueller &amp; Soehne, 12/345</Comment>\r\n"
                             "</DataSupplier>\r\n"
                             "<Media>\r\n"
                             "<Name>Pruefung 2026</Name>\r\n"
                             "<Table/>\r\n</Media>\r\n"));
    // A capital umlaut turns into a capital and a small letter, "Ä" into "Ae" and not "AE". The
    // result is longer than the input, here 14 letters from 7.
    QCOMPARE(transliterateUmlauts("ÄÜÖäüöß"), QString("AeUeOeaeueoess"));
}

void TestGdpdu::csvBytes_data() {
    QTest::addColumn<QStringList>("columns");
    QTest::addColumn<QList<QStringList>>("rows");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("changed");
    // The separator ends a field instead of standing between two, so two columns give two ";" and
    // an empty last value still writes its own: "2;;". The byte \xe4 is "ä" in Windows-1252.
    QTest::newRow("every field followed by ;")
        << QStringList{"ID", "Catname"} << QList<QStringList>{{"1", "Getränke"}, {"2", ""}}
        << QByteArray("ID;Catname;\r\n1;Getr\xe4nke;\r\n2;;\r\n") << QStringList();
    // The head line is written even without columns, which leaves a bare CR LF and not an empty
    // file.
    QTest::newRow("a table without any row")
        << QStringList() << QList<QStringList>() << QByteArray("\r\n") << QStringList();
    QTest::newRow("column names only")
        << QStringList{"zZNr"} << QList<QStringList>() << QByteArray("zZNr;\r\n") << QStringList();
    // Stored data beyond Windows-1252: the file stays whole and says nothing
    // itself, the export names the lines it had to change.
    QTest::newRow("characters outside Windows-1252 named by line")
        << QStringList{"ID", "ProdName"}
        << QList<QStringList>{{"1", "Łódź Pierogi"}, {"2", "Käse"}, {"3", "Tee ☕"}}
        << QByteArray("ID;ProdName;\r\n1;?\xf3"
                      "d? Pierogi;\r\n2;K\xe4se;\r\n3;Tee ?;\r\n")
        << QStringList{"Zeile 2: „Ł“ (U+0141), „ź“ (U+017A)", "Zeile 4: „☕“ (U+2615)"};
}

void TestGdpdu::csvBytes() {
    QFETCH(QStringList, columns);
    QFETCH(QList<QStringList>, rows);
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, changed);
    // The list starts with an entry so that the rows expecting no changes also prove that
    // gdpduCsvBytes() clears what the caller passed in.
    QStringList named{"stale"};
    QCOMPARE(gdpduCsvBytes(GdpduTable{columns, rows}, &named), bytes);
    QCOMPARE(named, changed);
}

void TestGdpdu::exportToFolder() {
    QFETCH(TestBackend, backend);
    KASSE_BILLING_FIXTURE(fx, backend);
    // One category name holds the separator and one is Null; both are looked up again in
    // warengruppen.csv below.
    fx.exec("UPDATE tbl_kategorien SET Catname = ? WHERE ID = 1", {"Kaffee;Tee"});
    fx.exec("UPDATE tbl_kategorien SET Catname = NULL WHERE ID = 2");
    // The amount is large enough to show the thousands separator and has one decimal digit, so
    // "1.234,50" proves both grouping and padding. The day is the one the period checks at the end
    // include and leave out.
    const BookingResult bill = bookOne("Tagessuppe", 1234.5, QDateTime(QDate(2026, 3, 5), QTime(12, 0, 0)));
    QVERIFY2(bill.ok, qPrintable(bill.error));
    // An article from older or imported data with a name beyond Windows-1252.
    fx.exec("UPDATE tbl_artikel SET ProdName = ? WHERE ID = (SELECT MIN(ID) FROM tbl_artikel)",
            {QString("Łódź Pierogi")});
    QTemporaryDir target;
    QStringList progress;
    GdpduExportOptions o = options(target.path(), "CD 1");
    // The callback receives a running number starting at 1 and the file name; the collected texts
    // are checked for the first and the last file below.
    const GdpduExportResult r =
        runGdpduExport(o, [&](int n, const QString& name) { progress << QString::number(n) + " " + name; });
    QVERIFY2(r.ok(), qPrintable(r.error));
    {
        const QList<QByteArray> articleLines = fileBytes(target.filePath("CD 1/artikel.csv")).split('\n');
        int line = 0;
        // The changed article is searched for by its converted bytes, so the test need not know
        // its row. The literal is split after \xf3 for the hex escape, as in csvBytes_data().
        while (line < articleLines.size() && !articleLines.at(line).contains("?\xf3"
                                                                             "d? Pierogi"))
            ++line;
        QVERIFY(line < articleLines.size());
        // The list index counts from 0 and the note from 1, hence line + 1. Comparing the whole
        // list also proves that no other file produced a note.
        QCOMPARE(
            r.changedNotes,
            QStringList{"In artikel.csv stehen Zeichen, die Windows-1252 nicht kennt, als „?“:\r\nZeile " +
                        QString::number(line + 1) + ": „Ł“ (U+0141), „ź“ (U+017A)"});
    }
    // Compared unsorted, since the order of the result is part of what the export promises its
    // caller.
    QCOMPARE(r.files, kShippedFiles);
    QCOMPARE(progress.first(), QString("1 gdpdu-01-09-2004.dtd"));
    QCOMPARE(progress.last(), QString("10 zaehlprotokoll.csv"));
    const QDir medium(target.filePath("CD 1"));
    QStringList placed = kShippedFiles;
    // The directory listing comes sorted by name, so the expected names are sorted before the
    // comparison.
    placed.sort();
    QCOMPARE(medium.entryList(QDir::Files, QDir::Name), placed);
    // The working files below the program folder are gone again.
    QVERIFY(QDir(fx.folder().file("gdpdu")).entryList({"*.csv", "index.xml"}, QDir::Files).isEmpty());
    // The DTD is shipped unchanged and the description validates against it.
    QCOMPARE(fileBytes(medium.filePath("gdpdu-01-09-2004.dtd")),
             fileBytes(sourceFolder() + "/dist/gdpdu/gdpdu-01-09-2004.dtd"));
    QByteArray out;
    // The description is checked twice: here against the DTD named on the command line, below
    // through the DOCTYPE inside index.xml. That one names the DTD without a path, so xmllint has
    // to run in the medium folder.
    const int valid =
        run("xmllint", {"--noout", "--dtdvalid", "gdpdu-01-09-2004.dtd", "index.xml"}, &out, medium.path());
    QVERIFY2(valid == 0, out.constData());
    QVERIFY2(run("xmllint", {"--noout", "--valid", "index.xml"}, &out, medium.path()) == 0, out.constData());
    // Categories: ";" in a value becomes "|", Null is empty.
    const QByteArray groups = fileBytes(medium.filePath("warengruppen.csv"));
    // The head has five columns, each followed by ";". The checks after it look for a CR LF in
    // front of the id, so they match the start of a record and not an id inside another value.
    QVERIFY(groups.startsWith("ID;Catname;Catcolor;Index;Checkprotocol;\r\n"));
    QVERIFY(groups.contains("\r\n1;Kaffee|Tee;"));
    QVERIFY(groups.contains("\r\n2;;"));
    QVERIFY(groups.endsWith(";\r\n"));
    // The bill: day as yyyyMMdd, amounts as "#,##0.00".
    const QByteArray bills = fileBytes(medium.filePath("rechnungen.csv"));
    QVERIFY2(bills.contains(";20260305;") && bills.contains(";1.234,50;"), bills.constData());
    const QByteArray lines = fileBytes(medium.filePath("verkaufte_artikel.csv"));
    QVERIFY2(lines.contains(";Tagessuppe;1.234,50;7,7;1;20260305;"), lines.constData());

    // A period of whole days leaves the bill out when it lies outside.
    MsgBoxAnswerer replace({1, 1});
    // Two answers are held ready because both exports below find "CD 1" in place and ask before
    // replacing it.
    o.from = "06.03.2026";
    o.to = "31.03.2026";
    QVERIFY(runGdpduExport(o).ok());
    // One CR LF is the head alone: the bill of 5 March lies before the period.
    QCOMPARE(fileBytes(medium.filePath("rechnungen.csv")).count("\r\n"), 1);
    o.from = "05.03.2026";
    o.to = "05.03.2026";
    QVERIFY(runGdpduExport(o).ok());
    // Head and bill make two lines. The bill was booked at 12:00, so a period that starts and ends
    // on the same date has to cover that whole day.
    QCOMPARE(fileBytes(medium.filePath("rechnungen.csv")).count("\r\n"), 2);
}

void TestGdpdu::exportToZip() {
    KASSE_BILLING_FIXTURE(fx, TestBackend::SQLite);
    QTemporaryDir target;
    GdpduExportOptions o = options(target.path(), "CD 1");
    o.zip = true;
    o.encrypt = true;
    o.password = "geheim";
    const GdpduExportResult r = runGdpduExport(o);
    QVERIFY2(r.ok(), qPrintable(r.error));
    // The zip export must not leave the same medium as a readable folder beside the encrypted
    // archive.
    QVERIFY(!QFileInfo::exists(target.filePath("CD 1")));
    const QString archive = target.filePath("CD 1.zip");
    int error = 0;
    zip_t* z = zip_open(QFile::encodeName(archive).constData(), ZIP_RDONLY, &error);
    QVERIFY(z);
    QStringList names;
    for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i) {
        zip_stat_t st;
        zip_stat_index(z, zip_uint64_t(i), 0, &st);
        names << QString::fromUtf8(st.name);
        // Checked for each entry, the DTD and index.xml included. The traditional PKWARE method is
        // the one the unzip calls below can open with a password.
        QCOMPARE(int(st.encryption_method), ZIP_EM_TRAD_PKWARE);
    }
    zip_close(z);
    QStringList expected = kShippedFiles;
    // Archive order is the order in which the entries were added, so this list is compared without
    // sorting.
    QCOMPARE(names, expected);
    // unzip -t unpacks the entries in memory and verifies their checksums, so exit code 0 proves
    // that the data is readable with the password and not just that the archive opens.
    QCOMPARE(run("unzip", {"-t", "-P", "geheim", archive}), 0);
    QVERIFY(run("unzip", {"-t", "-P", "falsch", archive}) != 0);
    // A second export without the password option: no entry stays encrypted.
    MsgBoxAnswerer replace({1});
    // The same options object is used again, so the password is cleared along with the flag. The
    // one prepared answer agrees to replacing the first archive.
    o.encrypt = false;
    o.password.clear();
    const GdpduExportResult plain = runGdpduExport(o);
    QVERIFY2(plain.ok(), qPrintable(plain.error));
    QCOMPARE(run("unzip", {"-t", archive}), 0);
}

// The archive opens with the password exactly as typed, blanks included;
// one the archive cannot hold as typed makes no archive and is named.
void TestGdpdu::passwordAsTyped_data() {
    QTest::addColumn<QString>("password");
    QTest::addColumn<QStringList>("opensWith");   // empty: refused
    QTest::addColumn<QStringList>("refusedWith"); // for a refusal: what the message names
    // The wrong passwords are the typed one with its blanks trimmed at both ends or just at the
    // end. Either would open the archive if the export shortened the input.
    QTest::newRow("blanks around") << QString("  Schluessel 2026 ") << QStringList{"  Schluessel 2026 "}
                                   << QStringList{"Schluessel 2026", "  Schluessel 2026"};
    // Quotes, a backslash and a semicolon belong to the password. The shorter text ends before the
    // backslash and would fit if the password had been cut there.
    QTest::newRow("marks") << QString("a\"b'c\\d;e") << QStringList{"a\"b'c\\d;e"} << QStringList{"a\"b'c"};
    // "ü" and "€" lie outside printable ASCII, so the message names both with their code points
    // and says what is allowed. The blank at the end is permitted and not named.
    QTest::newRow("umlaut and euro") << QString("Schlüssel€ 2026 ") << QStringList{}
                                     << QStringList{"„ü“ (U+00FC), „€“ (U+20AC)", "druckbares ASCII"};
}

void TestGdpdu::passwordAsTyped() {
    QFETCH(QString, password);
    QFETCH(QStringList, opensWith);
    QFETCH(QStringList, refusedWith);
    KASSE_BILLING_FIXTURE(fx, TestBackend::SQLite);
    QTemporaryDir target;
    GdpduExportOptions o = options(target.path(), "CD 1");
    o.zip = true;
    o.encrypt = true;
    o.password = password;
    const GdpduExportResult r = runGdpduExport(o);
    const QString archive = target.filePath("CD 1.zip");
    // An empty opensWith marks the refusal rows. For them refusedWith holds parts of the message,
    // otherwise it holds passwords that must not open the archive.
    if (opensWith.isEmpty()) {
        QVERIFY(!r.ok());
        for (const QString& named : refusedWith)
            QVERIFY2(r.error.contains(named), qPrintable(r.error));
        QVERIFY(!QFileInfo::exists(archive));
        return;
    }
    QVERIFY2(r.ok(), qPrintable(r.error));
    for (const QString& typed : opensWith)
        QCOMPARE(run("unzip", {"-t", "-P", typed, archive}), 0);
    for (const QString& other : refusedWith)
        QVERIFY(run("unzip", {"-t", "-P", other, archive}) != 0);
}

void TestGdpdu::exportFailures_data() {
    // A line of the list reads table, file name and number of columns, separated by "|#|". An
    // empty value keeps the list the fixture brought along.
    QTest::addColumn<QByteArray>("list");
    QTest::addColumn<QString>("obstacle"); // "file" medium folder is a file, "dir" archive is a folder
    QTest::addColumn<bool>("zip");
    QTest::addColumn<QString>("named");
    // The first line is valid and the second is not, so one bad entry has to fail the export as a
    // whole.
    QTest::newRow("unknown table") << QByteArray("tbl_kategorien|#|wg|#|3\r\ntbl_unbekannt|#|x|#|2") << ""
                                   << false << "tbl_unbekannt";
    // SQLite would find the table in any case of letters, so the refusal has to come from the
    // export's own comparison of names.
    QTest::newRow("table name in other case")
        << QByteArray("TBL_ARTIKEL|#|a|#|2") << "" << false << "TBL_ARTIKEL";
    // Two parts instead of three: there is no number of columns, and the message points to the
    // line by its number.
    QTest::newRow("too few parts") << QByteArray("tbl_kategorien|#|wg") << "" << false << "Zeile 1";
    QTest::newRow("count not a number") << QByteArray("tbl_kategorien|#|wg|#|drei") << "" << false << "drei";
    // The category table has five columns, as the head in exportToFolder() shows, so 6 is the
    // first count that is too large.
    QTest::newRow("more columns than the table")
        << QByteArray("tbl_kategorien|#|wg|#|6") << "" << false << "tbl_kategorien";
    // With a file called "CD 1" in the way the folder of that name cannot be made; the next row
    // blocks the archive with a folder named "CD 1.zip".
    QTest::newRow("medium folder cannot be made") << QByteArray() << "file" << false << "CD 1";
    QTest::newRow("archive cannot be written") << QByteArray() << "dir" << true << "CD 1.zip";
}

void TestGdpdu::exportFailures() {
    QFETCH(QByteArray, list);
    QFETCH(QString, obstacle);
    QFETCH(bool, zip);
    QFETCH(QString, named);
    KASSE_BILLING_FIXTURE(fx, TestBackend::SQLite);
    if (!list.isEmpty()) fx.folder().writeFile("data/import_csv.ini", list);
    QTemporaryDir target;
    // Opening for writing creates the empty file, and the temporary QFile closes it again at the
    // end of the statement.
    if (obstacle == "file") QFile(target.filePath("CD 1")).open(QIODevice::WriteOnly);
    if (obstacle == "dir") QDir(target.path()).mkdir("CD 1.zip");
    GdpduExportOptions o = options(target.path(), "CD 1");
    o.zip = zip;
    const GdpduExportResult r = runGdpduExport(o);
    QVERIFY(!r.ok());
    QVERIFY2(r.error.contains(named), qPrintable(r.error));
}

void TestGdpdu::refusedOptions_data() {
    QTest::addColumn<QString>("medium");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("repeated");
    QTest::addColumn<QString>("refusal"); // "" accepted, "0187" the language text
    // A blank counts as no name. The password is empty in this row too, yet the message has to
    // speak of the medium name.
    QTest::newRow("no medium name") << " "
                                    << ""
                                    << ""
                                    << "Namen der Medien";
    QTest::newRow("passwords differ") << "CD 1"
                                      << "geheim"
                                      << "geheimm"
                                      << "0187";
    // Both entries agree here, but since encryption is switched on an empty password is refused
    // all the same.
    QTest::newRow("empty password") << "CD 1"
                                    << ""
                                    << ""
                                    << "Passwort";
    QTest::newRow("accepted") << "CD 1"
                              << "geheim"
                              << "geheim"
                              << "";
    QTest::newRow("umlaut and euro named") << "CD 1" << QString("Schlüssel€ 2026 ")
                                           << QString("Schlüssel€ 2026 ") << "„ü“ (U+00FC), „€“ (U+20AC)";
    QTest::newRow("a tab named") << "CD 1" << QString("ge\theim") << QString("ge\theim")
                                 << "Steuerzeichen (U+0009)";
    // First length beyond the limit; the last row has 255 characters and is accepted, so the two
    // rows pin the boundary from both sides.
    QTest::newRow("256 characters") << "CD 1" << QString(256, 'a') << QString(256, 'a') << "256 Zeichen";
    QTest::newRow("blanks around and every ASCII mark are part of it")
        << "CD 1" << QString(" !\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~ ")
        << QString(" !\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~ ") << "";
    QTest::newRow("255 characters") << "CD 1" << QString(255, 'a') << QString(255, 'a') << "";
}

void TestGdpdu::refusedOptions() {
    QFETCH(QString, medium);
    QFETCH(QString, password);
    QFETCH(QString, repeated);
    QFETCH(QString, refusal);
    GdpduExportOptions o = options(QDir::tempPath(), medium);
    // Both flags are set in all rows, so that the rules for the password and its repetition apply.
    // checkGdpduOptions() judges the options without an export being run.
    o.zip = o.encrypt = true;
    o.password = password;
    const auto r = checkGdpduOptions(o, repeated);
    if (refusal.isEmpty()) {
        QVERIFY(!r);
    } else {
        QVERIFY(r);
        // A result that holds a value is the refusal text. For "0187" the expected wording is
        // taken from the language texts; the other rows name a part of the message directly.
        QVERIFY2(r->contains(refusal == "0187" ? getLangText("0187") : refusal), qPrintable(*r));
    }
}

// A second export of the same name replaces the first whole (after "ja"):
// the medium holds exactly the files index.xml describes, under the new
// password alone; "nein" leaves the first one as it was.
void TestGdpdu::exportReplacesAnEarlierOne_data() {
    QTest::addColumn<bool>("zip");
    QTest::newRow("zip archive") << true;
    QTest::newRow("folder") << false;
}

void TestGdpdu::exportReplacesAnEarlierOne() {
    QFETCH(bool, zip);
    KASSE_BILLING_FIXTURE(fx, TestBackend::SQLite);
    QVERIFY(bookOne("Tagessuppe", 4.5, QDateTime::currentDateTime().addSecs(-60)).ok);
    QTemporaryDir target;
    GdpduExportOptions o = options(target.path(), "CD 1");
    // Encryption follows the kind of export: the folder row runs without it and with an empty
    // password.
    o.zip = o.encrypt = zip;
    o.password = zip ? "geheim" : "";
    const QString placed = target.filePath(zip ? "CD 1.zip" : "CD 1");
    auto entries = [&] {
        // Archive entries come in the order they were written, folder entries sorted by name. The
        // expectation further down is sorted for the folder for that reason.
        if (zip) return zipEntries(placed);
        return QDir(placed).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    };
    auto indexBytes = [&] {
        if (!zip) return fileBytes(QDir(placed).filePath("index.xml"));
        QByteArray out;
        // unzip -p writes nothing but the content of the entry to its output. The lambda uses the
        // password that o holds at the time of the call, so o.password must match the archive that
        // is in place.
        run("unzip", {"-p", "-P", o.password, placed, "index.xml"}, &out);
        return out;
    };
    {
        MsgBoxAnswerer none;
        QVERIFY(runGdpduExport(o).ok());
        QVERIFY(none.calls().isEmpty()); // nothing to replace: no question
    }
    QCOMPARE(entries().size(), kShippedFiles.size());
    const QByteArray firstIndex = indexBytes();
    // mid(2) drops the DTD and index.xml, which the description does not list as tables.
    QCOMPARE(indexUrls(firstIndex), kShippedFiles.mid(2));

    // Yesterday, one table, another password.
    fx.folder().writeFile("data/import_csv.ini", "tbl_kategorien|#|warengruppen|#|5\r\n");
    // The second export differs in its tables, its password and its period, so any remainder of
    // the first would show up in the checks below.
    o.password = zip ? "anders" : "";
    const QString yesterday = QDate::currentDate().addDays(-1).toString("dd.MM.yyyy");
    o.from = o.to = yesterday;
    {
        // The answers are positions in the list of buttons, counted from 1. With "ja" and "nein"
        // offered, 2 declines and 1 agrees.
        MsgBoxAnswerer no({2});
        const GdpduExportResult r = runGdpduExport(o);
        // Declining is a state of its own: the export is not ok, but there is no error text
        // either, so a caller can tell a "nein" from a failure.
        QVERIFY(r.cancelled && !r.ok() && r.error.isEmpty());
        QCOMPARE(no.calls().size(), 1);
        QCOMPARE(no.calls()[0].buttons, (QStringList{"ja", "nein"}));
        QVERIFY2(no.calls()[0].prompt.contains(zip ? "„CD 1.zip“" : "„CD 1“"),
                 qPrintable(no.calls()[0].prompt));
    }
    QCOMPARE(entries().size(), kShippedFiles.size());
    // The first export is still in place, so indexBytes() needs the first password again; the new
    // one is restored for the next attempt.
    o.password = zip ? "geheim" : "";
    QCOMPARE(indexBytes(), firstIndex);
    o.password = zip ? "anders" : "";
    {
        MsgBoxAnswerer yes({1});
        const GdpduExportResult r = runGdpduExport(o);
        QVERIFY2(r.ok(), qPrintable(r.error));
        QCOMPARE(yes.calls().size(), 1);
    }
    // Export order, which the archive keeps. The folder listing is sorted, so the expectation is
    // sorted for that case.
    QStringList expected{"gdpdu-01-09-2004.dtd", "index.xml", "warengruppen.csv"};
    if (!zip) expected.sort();
    QCOMPARE(entries(), expected);
    QCOMPARE(indexUrls(indexBytes()), QStringList{"warengruppen.csv"});
    // Nothing of the build is left beside it.
    QCOMPARE(QDir(target.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{zip ? "CD 1.zip" : "CD 1"});
    if (zip) {
        QCOMPARE(run("unzip", {"-t", "-P", "anders", placed}), 0);
        // The earlier password must not open the archive any more, which would still work if
        // entries of the first export had been carried over.
        QVERIFY(run("unzip", {"-t", "-P", "geheim", placed}) != 0);
    } else {
        QByteArray out;
        QVERIFY2(run("xmllint", {"--noout", "--valid", "index.xml"}, &out, placed) == 0, out.constData());
    }
}

void TestGdpdu::killedExportKeepsTheEarlierOne_data() {
    QTest::addColumn<bool>("zip");
    QTest::newRow("folder") << false;
    QTest::newRow("zip archive") << true;
}

// A till writing the export is killed (SIGKILL) at 20 random moments while
// it replaces an earlier export again and again: each time the medium holds
// a whole export, file for file as an uninterrupted one wrote it, and the
// next export clears what the killed ones left beside it.
void TestGdpdu::killedExportKeepsTheEarlierOne() {
    QFETCH(bool, zip);
    KASSE_BILLING_FIXTURE(fx, TestBackend::SQLite);
    QVERIFY(bookOne("Tagessuppe", 4.5, QDateTime::currentDateTime().addSecs(-60)).ok);
    QTemporaryDir target;
    GdpduExportOptions o = options(target.path(), "CD 1");
    o.zip = zip;
    // No one answers questions here, so the options state in advance that the earlier export may
    // be replaced.
    o.replaceConfirmed = true;
    const QString placed = target.filePath(zip ? "CD 1.zip" : "CD 1");
    // Every file of the export with its bytes (index.xml by the tables it names).
    auto contents = [&] {
        QMap<QString, QByteArray> files;
        if (zip) {
            int error = 0;
            // The consistency check matters in this test: an archive cut off by the kill would
            // give an empty map and fail the comparison with the whole export.
            zip_t* z = zip_open(QFile::encodeName(placed).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
            if (!z) return files;
            for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i) {
                zip_stat_t st;
                zip_stat_index(z, zip_uint64_t(i), 0, &st);
                QByteArray bytes(qsizetype(st.size), '\0');
                zip_file_t* f = zip_fopen_index(z, zip_uint64_t(i), 0);
                const bool read = f && zip_fread(f, bytes.data(), st.size) == zip_int64_t(st.size);
                if (f) zip_fclose(f);
                files[QString::fromUtf8(st.name)] = read ? bytes : QByteArray("<nicht lesbar>");
            }
            zip_close(z);
        } else {
            const QDir medium(placed);
            for (const QString& name :
                 medium.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
                files[name] = fileBytes(medium.filePath(name));
        }
        if (files.contains("index.xml"))
            files["index.xml"] = indexUrls(files["index.xml"]).join('|').toUtf8();
        return files;
    };
    QElapsedTimer clock;
    clock.start();
    const GdpduExportResult first = runGdpduExport(o);
    QVERIFY2(first.ok(), qPrintable(first.error));
    // The duration of one undisturbed export sets the range of the random delays. The floor of 20
    // ms keeps that range at 60 ms or more when an export is quicker than the clock shows.
    const qint64 oneExportMs = std::max<qint64>(clock.elapsed(), 20);
    // This export ran to its end and is the reference for all rounds. The size check makes sure
    // that the reference itself is complete.
    const QMap<QString, QByteArray> whole = contents();
    QCOMPARE(whole.size(), kShippedFiles.size());

    // The seed is drawn anew in each run and stands in the failure messages together with the
    // round, so the delays of a failing run can be produced again.
    const quint32 seed = QRandomGenerator::global()->generate();
    QRandomGenerator random(seed);
    int leftBehind = 0;
    for (int round = 0; round < 20; ++round) {
        const QString where = QString("seed %1, round %2").arg(seed).arg(round);
        QProcess worker;
        worker.setProcessChannelMode(QProcess::MergedChannels);
        // The worker gets the program folder, the target, the medium name and the kind of export.
        // No number of runs is passed, unlike in twoTillsExportIntoOneFolder(), and the check for
        // CrashExit below requires that it is still running when it is killed.
        worker.start(QCoreApplication::applicationDirPath() + "/gdpdu_worker",
                     {fx.folder().path(), target.path(), "CD 1", zip ? "zip" : "folder"});
        // The delay starts after the worker has said READY, so the time it takes to start does not
        // use up the range meant for the exports.
        QVERIFY2(worker.waitForReadyRead(30000), qPrintable(where));
        QVERIFY2(worker.readLine().startsWith("READY"), qPrintable(where));
        // Somewhere within the first three exports.
        QThread::msleep(random.bounded(quint32(oneExportMs * 3)));
        // The worker cannot catch this kill, so none of its own clean-up code runs and the folder
        // stays as it was at that moment.
        worker.kill();
        QVERIFY(worker.waitForFinished(30000));
        const QByteArray said = worker.readAll();
        // A FAILED in the output means that an export went wrong before the kill, which would be a
        // fault of its own and not a result of the interruption.
        QVERIFY2(!said.contains("FAILED"), qPrintable(where + ": " + said));
        QCOMPARE(worker.exitStatus(), QProcess::CrashExit);
        const QStringList beside =
            QDir(target.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        // More than the export itself in the folder means that the kill hit a build or a swap. The
        // sum is checked after the loop, since a single round may well fall between two exports.
        if (beside.size() > 1) ++leftBehind;
        QVERIFY2(contents() == whole, qPrintable(where + ": " + QStringList(contents().keys()).join(", ") +
                                                 " / beside: " + beside.join(", ")));
    }
    // The kills did land in the middle of exports, not only between them.
    QVERIFY(leftBehind > 0);
    // The next export clears what the killed ones left and replaces the export whole.
    const GdpduExportResult next = runGdpduExport(o);
    QVERIFY2(next.ok(), qPrintable(next.error));
    QCOMPARE(QDir(target.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{zip ? "CD 1.zip" : "CD 1"});
    QVERIFY(contents() == whole);
}

void TestGdpdu::leftoversOfAKilledExport_data() {
    QTest::addColumn<bool>("placed"); // the medium folder was in its place when the export died
    QTest::newRow("killed between moving the earlier export aside and the new one in") << false;
    QTest::newRow("killed while deleting the earlier export") << true;
}

// What a killed folder export leaves beside the medium is put right before
// the next export asks about replacing: the earlier export moved aside goes
// back in its place, builds and earlier exports beside a placed one go, and
// what belongs to the zip export of the same name stays.
void TestGdpdu::leftoversOfAKilledExport() {
    QFETCH(bool, placed);
    KASSE_BILLING_FIXTURE(fx, TestBackend::SQLite);
    QTemporaryDir target;
    GdpduExportOptions o = options(target.path(), "CD 1");
    QVERIFY(runGdpduExport(o).ok());
    QDir dir(target.path());
    // QVERIFY returns from the lambda alone when it fails; the failure is recorded, but the test
    // body goes on after the call.
    auto put = [&](const QString& name, const QByteArray& bytes) {
        QFile f(target.filePath(name));
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size());
    };
    const QStringList files = QDir(target.filePath("CD 1")).entryList(QDir::Files);
    QCOMPARE(files.size(), kShippedFiles.size());
    // In the first case the export stays in place and an older one lies beside it, with a
    // subfolder, so clearing it has to be recursive. In the second the finished export is renamed,
    // so "CD 1" is missing and its data exists just under the hidden name.
    if (placed) {
        QVERIFY(dir.mkpath(".CD 1.alt-4711/sub"));
        put(".CD 1.alt-4711/sub/rechnungen.csv", "alt");
    } else {
        QVERIFY(dir.rename("CD 1", ".CD 1.alt-4711"));
    }
    QVERIFY(dir.mkpath(".CD 1.neu-AbC123"));
    put(".CD 1.neu-AbC123/index.xml", "<halb");
    // o.zip is not set, so this file belongs to an export of another kind and has to survive the
    // clearing; it appears in the expected listing below.
    put(".CD 1.zip.neu-XyZ789", "PK");
    MsgBoxAnswerer no({2});
    // The leftovers are put right although the answer is no, since the clearing comes before the
    // question.
    QVERIFY(!confirmGdpduReplace(o));
    QCOMPARE(no.calls().size(), 1); // asked about the earlier export, which is back
    QCOMPARE(dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name),
             (QStringList{".CD 1.zip.neu-XyZ789", "CD 1"}));
    // The names inside match those before the rename, so the folder in place is the earlier export
    // and not the half-written build.
    QCOMPARE(QDir(target.filePath("CD 1")).entryList(QDir::Files), files);
}

void TestGdpdu::secondExportWhileOneIsBuilding_data() {
    QTest::addColumn<bool>("zip");
    QTest::newRow("folder") << false;
    QTest::newRow("zip archive") << true;
}

// A second export of the same name into the same folder starts while the
// first is still building (here: as soon as the first has placed its DTD).
// It is refused at once and touches nothing; the first goes on and places
// a whole export.  (Before, the second cleared the first's unfinished build
// and the first placed what was left of it as a success.)
void TestGdpdu::secondExportWhileOneIsBuilding() {
    QFETCH(bool, zip);
    KASSE_BILLING_FIXTURE(fx, TestBackend::SQLite);
    QTemporaryDir target;
    GdpduExportOptions o = options(target.path(), "CD 1");
    o.zip = zip;
    o.replaceConfirmed = true;
    const QString placed = target.filePath(zip ? "CD 1.zip" : "CD 1");
    // An optional, so that the callback can tell whether the second export has run already and
    // starts it no more than once.
    std::optional<GdpduExportResult> second;
    // The callback runs inside the first export, so the second one is started in the middle of the
    // build, in the same process. It gets no callback of its own and therefore starts no third.
    // The first goes on when the callback returns.
    const GdpduExportResult first = runGdpduExport(o, [&](int n, const QString&) {
        if (n == 1 && !second) second = runGdpduExport(o);
    });
    QVERIFY(second);
    QVERIFY(!second->ok());
    // A busy target has its own flag beside the error text, so a caller can offer to try again
    // without reading the message.
    QVERIFY(second->busy);
    QVERIFY2(second->error.contains("gerade ein anderer Export"), qPrintable(second->error));
    QVERIFY(second->files.isEmpty());
    QVERIFY2(first.ok(), qPrintable(first.error));
    QCOMPARE(first.files, kShippedFiles);
    QStringList names = exportContents(placed, zip).keys();
    QStringList expected = kShippedFiles;
    expected.sort();
    names.sort();
    QCOMPARE(names, expected);
    // Nothing of either is left beside the export, the lock included.
    QCOMPARE(QDir(target.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{zip ? "CD 1.zip" : "CD 1"});
}

void TestGdpdu::twoTillsExportIntoOneFolder_data() {
    QTest::addColumn<bool>("zip");
    QTest::newRow("folder") << false;
    QTest::newRow("zip archive") << true;
}

// Two tills (processes) export under one name into one folder, 20 exports
// each, their runs overlapping: an export either places a whole export or
// is refused at once ("BUSY", tried again); none fails otherwise, and
// whenever the folder is looked at it holds a whole export.
void TestGdpdu::twoTillsExportIntoOneFolder() {
    QFETCH(bool, zip);
    KASSE_BILLING_FIXTURE(fx, TestBackend::SQLite);
    QVERIFY(bookOne("Tagessuppe", 4.5, QDateTime::currentDateTime().addSecs(-60)).ok);
    QTemporaryDir target;
    GdpduExportOptions o = options(target.path(), "CD 1");
    o.zip = zip;
    o.replaceConfirmed = true;
    const QString placed = target.filePath(zip ? "CD 1.zip" : "CD 1");
    // An export is put in place before the two processes start, so the loop below has something to
    // look at from the beginning, and its contents serve as the reference.
    QVERIFY(runGdpduExport(o).ok());
    const QMap<QString, QByteArray> whole = exportContents(placed, zip);
    QCOMPARE(whole.size(), kShippedFiles.size());

    // Each till its own program folder on the one database file.
    std::shared_ptr<QTemporaryDir> second = terminalFolder(fx, 2);
    QVERIFY(second);
    QDir().mkpath(second->filePath("gdpdu"));
    // The second program folder needs the files the export reads from there: the DTD, the table
    // descriptions and the list of tables.
    for (const QString& f :
         {QString("gdpdu/gdpdu-01-09-2004.dtd"), QString("gdpdu/index.txt"), QString("data/import_csv.ini")})
        QVERIFY(QFile::copy(fx.folder().file(f), second->filePath(f)));
    // A QProcess cannot be copied, so the list holds shared pointers to them.
    QList<std::shared_ptr<QProcess>> workers;
    for (const QString& folder : {fx.folder().path(), second->path()}) {
        auto worker = std::make_shared<QProcess>();
        worker->setProcessChannelMode(QProcess::MergedChannels);
        // The last argument is the number of exports a till has to finish; the count of "OK" lines
        // is compared with it at the end.
        worker->start(QCoreApplication::applicationDirPath() + "/gdpdu_worker",
                      {folder, target.path(), "CD 1", zip ? "zip" : "folder", "20"});
        workers << worker;
    }
    int looks = 0;
    while (workers[0]->state() != QProcess::NotRunning || workers[1]->state() != QProcess::NotRunning) {
        // The export in place is whole at any moment (read between swaps).
        const QMap<QString, QByteArray> now = exportContents(placed, zip);
        // An empty map means that the look fell into the moment between two swaps, or that the
        // archive could not be opened. Such a look is not counted; the check of looks after the
        // loop demands at least one that found an export.
        if (!now.isEmpty()) {
            QCOMPARE(QStringList(now.keys()), QStringList(whole.keys()));
            QCOMPARE(now, whole);
            ++looks;
        }
        // Without a running event loop the state of a QProcess advances during such wait calls, so
        // they are what lets the loop end. They also put a short pause between two looks.
        workers[0]->waitForFinished(5);
        workers[1]->waitForFinished(5);
    }
    int busy = 0;
    for (const auto& worker : workers) {
        const QByteArray said = worker->readAll();
        QVERIFY2(worker->exitStatus() == QProcess::NormalExit && worker->exitCode() == 0, said.constData());
        QVERIFY2(!said.contains("FAILED"), said.constData());
        // Refused attempts are repeated, so each worker reports 20 finished exports however often
        // it was busy. The "BUSY" lines are summed over both, and their number depends on how the
        // runs overlap.
        QCOMPARE(said.count("OK\n"), 20);
        busy += int(said.count("BUSY\n"));
    }
    // The runs did overlap: each till was refused while the other exported.
    QVERIFY2(busy > 0, "the exports never overlapped");
    QVERIFY(looks > 0);
    QCOMPARE(QDir(target.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{zip ? "CD 1.zip" : "CD 1"});
    QVERIFY(exportContents(placed, zip) == whole);
}

// A line break in any text of any exported table stays inside its record:
// index.txt declares ";" and CR LF with no quoting, so like ";" each line
// break (a CR LF pair as one) becomes "|".
void TestGdpdu::lineBreaksStayInTheirRecord() {
    KASSE_BILLING_FIXTURE(fx, TestBackend::SQLite);
    QVERIFY(bookOne("Tagessuppe", 4.5, QDateTime::currentDateTime().addSecs(-60)).ok);
    // The customer, the closing and the journal line make sure that the tables concerned hold a
    // row for the UPDATE below to change.
    fx.exec("INSERT INTO TBL_KUNDEN (KNUMMER, KNAME, oKID) VALUES ('10002', 'Brandt', 1)");
    fx.exec("INSERT INTO tbl_zabschlag (Nr, Datumvon, Datumbis, PersonalName) VALUES ('1', ?, ?, 'Anna')",
            {sql::dateValue(objConn(), QDateTime::currentDateTime().addSecs(-3600)),
             sql::dateValue(objConn(), QDateTime::currentDateTime())});
    writeJournal("Zeile");
    // Four breaks of different kinds: CR LF counts as one, then ";", a lone LF and a lone CR. The
    // result is "A|B|C|D|E"; replacing CR and LF one by one would give "A||B" at the start.
    const QString broken = "A\r\nB;C\nD\rE";
    const QString mended = "A|B|C|D|E";
    // Every text column of every exported table, in every row.
    QTemporaryDir target;
    GdpduExportOptions o = options(target.path(), "CD 1");
    // The first export serves to learn the columns: the loop below reads the head line of each
    // file before the data is changed.
    QVERIFY(runGdpduExport(o).ok());
    QMap<QString, int> changed; // file -> text columns changed
    const QStringList list =
        QString::fromUtf8(fileBytes(fx.folder().file("data/import_csv.ini"))).trimmed().split("\r\n");
    for (const QString& line : list) {
        const QStringList parts = line.split("|#|");
        // A line gives table, file name without ending and number of columns; lines with fewer
        // parts name no table to export and are passed over.
        if (parts.size() < 3 || parts[0].isEmpty()) continue;
        const QString file = parts[1] + ".csv";
        const QByteArray header = fileBytes(QDir(target.filePath("CD 1")).filePath(file)).split('\r').first();
        const QStringList columns = QString::fromLatin1(header).split(';', Qt::SkipEmptyParts);
        // The journal table lives in a database of its own, so it has to be reached through the
        // other connection here and in the update below.
        const bool protocol = parts[0] == "TBL_AUSWERTUNG";
        QSqlQuery info(protocol ? objConnProtokol() : objConn());
        QVERIFY(info.exec(QString("PRAGMA table_info(%1)").arg(parts[0])));
        QStringList textColumns;
        while (info.next()) {
            const QString type = info.value(2).toString().toUpper();
            const QString name = info.value(1).toString();
            // A column is taken when it is declared as text and appears in the exported head.
            // "Index" is left out: it is a reserved word in SQL, and the UPDATE below inserts the
            // column names without quotes.
            if ((type.contains("CHAR") || type.contains("TEXT")) &&
                columns.contains(name, Qt::CaseInsensitive) &&
                name.compare("Index", Qt::CaseInsensitive) != 0)
                textColumns << name;
        }
        // A dated table's date columns are text in the embedded file: they
        // keep their dates, so that the rows stay in the export.
        textColumns.removeIf([](const QString& c) {
            return c.startsWith("Datum", Qt::CaseInsensitive) ||
                   c.compare("Date", Qt::CaseInsensitive) == 0 ||
                   c.startsWith("KDatum", Qt::CaseInsensitive) ||
                   c.startsWith("KGeburtstag", Qt::CaseInsensitive);
        });
        for (const QString& c : textColumns) {
            QSqlQuery q(protocol ? objConnProtokol() : objConn());
            // There is no WHERE, so all rows of the table get the broken text. Table and column
            // name are put into the statement, the value is bound, so its line breaks need no
            // escaping.
            QVERIFY(q.prepare(QString("UPDATE %1 SET %2 = ?").arg(parts[0], c)));
            q.addBindValue(broken);
            QVERIFY2(q.exec(), qPrintable(parts[0] + "." + c));
        }
        changed[file] = int(textColumns.size());
    }
    // Guards the loop that follows: without any changed column its count of mended values would be
    // skipped and the test would prove nothing for that file.
    QVERIFY(changed.value("artikel.csv") > 0 && changed.value("kunden.csv") > 0 &&
            changed.value("rechnungen.csv") > 0 && changed.value("verkaufte_artikel.csv") > 0 &&
            changed.value("auswertung.csv") > 0 && changed.value("tagesabschluesse.csv") > 0);
    MsgBoxAnswerer replace({1});
    const GdpduExportResult r = runGdpduExport(o);
    QVERIFY2(r.ok(), qPrintable(r.error));
    const QByteArray mendedBytes = mended.toLatin1();
    for (auto it = changed.cbegin(); it != changed.cend(); ++it) {
        const QByteArray bytes = fileBytes(QDir(target.filePath("CD 1")).filePath(it.key()));
        QVERIFY(bytes.endsWith("\r\n"));
        QList<QByteArray> records = bytes.split('\n');
        // The last CR LF is followed by an empty piece, which is taken off so that just real
        // records are checked.
        QVERIFY(records.takeLast().isEmpty()); // after the last CR LF
        // The head sets the number of separators. A ";" that had survived in a value would give
        // its record one more than this.
        const qsizetype fields = records.first().count(';');
        for (QByteArray record : records) {
            // Every record ends in ";" CR, and holds no other line break.
            QVERIFY2(record.endsWith(";\r"), qPrintable(it.key() + ": " + record));
            // After removing the CR of the line end no other may be left. A lone LF in a value
            // would already have split the record, and its first part would not end in ";" and CR.
            record.chop(1);
            QVERIFY2(!record.contains('\r'), qPrintable(it.key() + ": " + record));
            QCOMPARE(record.count(';'), fields);
        }
        // At least one mended value for each changed column; files with several rows hold more.
        if (it.value() > 0)
            QVERIFY2(bytes.count(mendedBytes) >= it.value(), qPrintable(it.key() + ": " + bytes));
    }
}

// Every supplier field of the export page holding a control character is
// refused there, naming the field and the character; the page stays on its
// first step.
void TestGdpdu::supplierFieldsRefuseWhatXmlCannotHold() {
    KASSE_BILLING_FIXTURE(fx, TestBackend::SQLite);
    QTemporaryDir target;
    of_frmGDPdU page(nullptr);
    // Replaces the folder dialog, so that the click handler gets a path without a user.
    page.chooseFolder = [&] { return target.path(); };
    // The label is the name the message uses for the box, which is not the name of the member:
    // txtEmail is shown as "E-Mail".
    const QList<std::pair<QLineEdit*, QString>> fields = {
        {page.txtFirma, "Firma"},       {page.txtInhaber, "Inhaber"}, {page.txtStrasse, "Strasse"},
        {page.txtPLZ, "PLZ"},           {page.txtOrt, "Ort"},         {page.txtTelefon, "Telefon"},
        {page.txtFax, "Fax"},           {page.txtEmail, "E-Mail"},    {page.txtUStID, "USt.-IdNr."},
        {page.txtSteuernr, "Steuernr."}};
    for (const auto& [box, label] : fields) {
        // All boxes are filled with fit text first, so the box under test is the one with a
        // control character and the message can name no other.
        for (const auto& [other, unused] : fields)
            other->setText("Müller & Söhne");
        // The character stands after "Mül", in fourth place. The message counts from 1, hence
        // "Stelle 4".
        box->setText(QString("Mül") + QChar(0x1) + "ler");
        MsgBoxAnswerer answers;
        // The path box shows how far the page has come: it is filled once step 1 is passed.
        // Clearing it before the click makes the empty check below meaningful.
        page.txtSavePath->clear();
        page.cmdCSVSave1_Click();
        QCOMPARE(answers.calls().size(), 1);
        const QString prompt = answers.calls()[0].prompt;
        QVERIFY2(prompt.contains("„" + label + "“") && prompt.contains("U+0001") &&
                     prompt.contains("Stelle 4"),
                 qPrintable(prompt));
        QVERIFY2(page.txtSavePath->text().isEmpty(), qPrintable(label)); // still at step 1
    }
    // A medium name with one is refused at step 2.
    for (const auto& [box, unused] : fields)
        box->setText("Müller & Söhne");
    page.cmdCSVSave1_Click();
    // With fit fields the same click goes through and takes over the folder, which shows that the
    // refusals above came from the character.
    QCOMPARE(page.txtSavePath->text(), target.path());
    page.txtNameMedien->setText(QString("CD") + QChar(0x1b) + "1");
    MsgBoxAnswerer answers;
    page.cmdCSVSave2_Click();
    QCOMPARE(answers.calls().size(), 1);
    QVERIFY2(answers.calls()[0].prompt.contains("U+001B"), qPrintable(answers.calls()[0].prompt));
    // The refused step must not have created anything in the target folder, hidden files included.
    QVERIFY(QDir(target.path()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
}

// The company page refuses a control character in any of its fields, naming
// the field: the fields become the supplier of the export.
void TestGdpdu::companyFieldsRefuseWhatXmlCannotHold() {
    KASSE_BILLING_FIXTURE(fx, TestBackend::SQLite);
    // The order has to match the list of members in the loop, since both are used with the same
    // index: keys[i] is the setting and the name in the message, fields[i] the text that is
    // spoiled.
    const char* const keys[] = {"Firma", "Inhaber", "Strasse", "PLZ",      "Ort",    "Telefon",
                                "Fax",   "Email",   "UstId",   "Steuernr", "Sonstig"};
    for (int i = 0; i < 11; ++i) {
        // Loaded anew in each round, so the field spoiled in the round before does not cause the
        // refusal.
        CompanyData d = loadCompanyData();
        QString* const fields[] = {&d.firma, &d.inhaber, &d.strasse, &d.plz,      &d.ort,    &d.telefon,
                                   &d.fax,   &d.email,   &d.ustId,   &d.steuernr, &d.sonstig};
        const QString before = readSetting("FIRMA", keys[i]);
        *fields[i] = QString("Am ") + QChar(0x7) + "Markt";
        const auto refusal = saveCompanyData(d, false);
        QVERIFY2(refusal && refusal->contains(QString("„%1“").arg(keys[i])) && refusal->contains("U+0007"),
                 qPrintable(refusal.value_or("saved")));
        // The stored setting has to be the old one, so the refusal comes before anything is
        // written for this field.
        QCOMPARE(readSetting("FIRMA", keys[i]), before);
    }
    // Line breaks are text XML holds, and the free text is several lines on
    // the receipt; a tab XML holds too, but the receipt printer would take it
    // as a command: refused by the printer's rule.
    CompanyData d = loadCompanyData();
    d.sonstig = "Zeile 1\r\nZeile 2";
    QVERIFY(!saveCompanyData(d, false));
    d.sonstig = "Zeile 1\r\nZeile\t2";
    const auto tab = saveCompanyData(d, false);
    // This refusal calls the field "Sonstiges", while the one for control characters above used
    // the setting's key "Sonstig". The expected text tells which of the two rules answered.
    QVERIFY2(tab && tab->contains("„Sonstiges“") && tab->contains("Steuerzeichen (U+0009)"),
             qPrintable(tab.value_or("saved")));
}

// A supplier stored with a control character before such characters were
// refused: the export writes no index.xml and places nothing, and says why.
void TestGdpdu::storedControlCharacterWritesNoIndex() {
    KASSE_BILLING_FIXTURE(fx, TestBackend::SQLite);
    QTemporaryDir target;
    for (int field = 0; field < 4; ++field) {
        GdpduExportOptions o = options(target.path(), "CD 1");
        // The four texts that end up in index.xml, the medium name among them. The options are
        // built anew in each round, so exactly one of them holds the character.
        QString* const texts[] = {&o.supplier.name, &o.supplier.location, &o.supplier.comment, &o.mediumName};
        texts[field]->insert(2, QChar(0x1));
        const GdpduExportResult r = runGdpduExport(o);
        QVERIFY(!r.ok());
        QVERIFY2(r.error.contains("index.xml wurde nicht geschrieben") && r.error.contains("U+0001"),
                 qPrintable(r.error));
        QVERIFY(QDir(target.path()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
        // The working copy below the program folder must not exist either, since a later run could
        // otherwise find a description that was never valid.
        QVERIFY(!QFileInfo::exists(fx.folder().file("gdpdu/index.xml")));
    }
}

// What XML holds with escapes or as it is passes the DTD check.
void TestGdpdu::oddButFitSupplierValidates() {
    KASSE_BILLING_FIXTURE(fx, TestBackend::SQLite);
    QTemporaryDir target;
    // The medium name is both the name of the folder and a text in index.xml. It is escaped in the
    // file but has to stay as typed on disk, where xmllint is started below.
    GdpduExportOptions o = options(target.path(), "CD <1> & \"2\"");
    // The text collects special cases: "]]>" may not stand unescaped in XML text, a tab is a
    // control character XML allows, and U+1D11E takes two UTF-16 units in a QString, so a check of
    // single units would take it for a broken character.
    const QString odd =
        QString("Müller & Söhne <Küche> \"Tab\t]]> 'x' ") + QString::fromUtf8("\U0001D11E \u00A0");
    o.supplier = {odd, odd, odd};
    const GdpduExportResult r = runGdpduExport(o);
    QVERIFY2(r.ok(), qPrintable(r.error));
    QByteArray out;
    const int valid = run("xmllint", {"--noout", "--dtdvalid", "gdpdu-01-09-2004.dtd", "index.xml"}, &out,
                          target.filePath(o.mediumName));
    QVERIFY2(valid == 0, out.constData());
}

// A closing starts where the one before ended (often the evening before) and
// belongs to the day it was made; so does the cash count it took over.
void TestGdpdu::closingsBelongToTheDayTheyWereMade() {
    QFETCH(TestBackend, backend);
    KASSE_BILLING_FIXTURE(fx, backend);
    const QDate day(2026, 3, 5);
    struct Closing {
        QString nr;
        QDateTime from, to;
    };
    // Three closings around 5 March. Number 8 starts the evening before and ends on the day at
    // 22:30, so it belongs there. Number 9 starts on the day but ends at 00:15 on the next, and
    // number 7 ends the day before.
    const QList<Closing> closings{
        {"7", QDateTime(day.addDays(-2), QTime(23, 0)), QDateTime(day.addDays(-1), QTime(23, 0))},
        {"8", QDateTime(day.addDays(-1), QTime(23, 0)), QDateTime(day, QTime(22, 30))},
        {"9", QDateTime(day, QTime(22, 30)), QDateTime(day.addDays(1), QTime(0, 15))},
    };
    const QSqlDatabase db = objConn();
    for (const Closing& c : closings) {
        fx.exec("INSERT INTO tbl_zabschlag (Nr, Datumvon, Datumbis, KassenID) VALUES (?, ?, ?, 1)",
                {c.nr, sql::dateValue(db, c.from), sql::dateValue(db, c.to)});
        // The count refers to its closing by number and has no date here, so its day can come from
        // the closing alone. The value is ten times the number, which makes the exported row
        // "8;80" easy to tell from the others.
        fx.exec("INSERT INTO TBL_ZPROTOKOLL (zZNr, z500) VALUES (?, ?)", {c.nr.toInt(), c.nr.toInt() * 10});
    }
    fx.exec("INSERT INTO TBL_ZPROTOKOLL (zZNr, z500) VALUES (9999999, 1)"); // still waiting for its closing
    // The list cuts the tables to their first four and two columns, so head and rows can be
    // compared exactly.
    fx.folder().writeFile("data/import_csv.ini",
                          "tbl_zabschlag|#|tagesabschluesse|#|4\r\nTBL_ZPROTOKOLL|#|zaehlprotokoll|#|2\r\n");
    QTemporaryDir target;
    GdpduExportOptions o = options(target.path(), "Tag");
    o.from = o.to = day.toString("dd.MM.yyyy");
    const GdpduExportResult r = runGdpduExport(o);
    QVERIFY2(r.ok(), qPrintable(r.error));
    const QDir medium(target.filePath("Tag"));
    const QList<QByteArray> lines = fileBytes(medium.filePath("tagesabschluesse.csv")).split('\n');
    QCOMPARE(lines.size(), 3); // the head, one closing, the end
    QCOMPARE(lines[0], QByteArray("ID;Nr;Datumvon;Datumbis;\r"));
    // Compared from the end, because the id in front is given by the database.
    QVERIFY2(lines[1].endsWith(";8;04.03.2026 23:00:00;05.03.2026 22:30:00;\r"), lines[1].constData());
    QCOMPARE(fileBytes(medium.filePath("zaehlprotokoll.csv")), QByteArray("zZNr;z500;\r\n8;80;\r\n"));
}

// Files that hold bills, customers or the audit log are their owner's alone,
// also where they replace a file that others could read.
void TestGdpdu::dataFilesAreOwnerOnly_data() {
    // One row per writer and starting state; the names also choose the branch in the test, so they
    // have to stay the same in both places.
    QTest::addColumn<QString>("writer");
    QTest::addColumn<bool>("existing"); // a file readable by all lies there already
    for (const char* w :
         {"tax-audit zip", "tax-audit folder", "report export", "file printer", "integrity report"}) {
        QTest::newRow(qPrintable(QString(w) + ", new")) << w << false;
        QTest::newRow(qPrintable(QString(w) + ", over an old one")) << w << true;
    }
}

void TestGdpdu::dataFilesAreOwnerOnly() {
    QFETCH(QString, writer);
    QFETCH(bool, existing);
    KASSE_BILLING_FIXTURE(fx, TestBackend::SQLite);
    QTemporaryDir target;
    const QString file = target.filePath(writer == "tax-audit zip"      ? "CD 1.zip"
                                         : writer == "tax-audit folder" ? "CD 1/index.xml"
                                         : writer == "integrity report" ? "Checksum.csv"
                                                                        : "liste.csv");
    if (existing) {
        // For the folder export this creates "CD 1" itself, for the other writers the folder is
        // the temporary one that exists already.
        QDir().mkpath(QFileInfo(file).absolutePath());
        QFile old(file);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.close();
        // Mode 0644, and the folder around it is opened for others as well. A writer that kept the
        // rights of the old file or folder would be noticed by the checks at the end.
        QVERIFY(old.setPermissions(kOwnerFile | QFileDevice::ReadGroup | QFileDevice::ReadOther));
        QFile::setPermissions(QFileInfo(file).absolutePath(),
                              kOwnerFolder | QFileDevice::ReadOther | QFileDevice::ExeOther);
    }
    MsgBoxAnswerer yes({1});
    if (writer.startsWith("tax-audit")) {
        GdpduExportOptions o = options(target.path(), "CD 1");
        o.zip = writer == "tax-audit zip";
        const GdpduExportResult r = runGdpduExport(o);
        QVERIFY2(r.ok(), qPrintable(r.error));
        if (!o.zip) {
            QCOMPARE(modeOf(target.filePath("CD 1")), kOwnerFolder);
            // The folder is checked apart from its files: closed to others itself, with each file
            // in it restricted too, so that a copy moved elsewhere stays private as well.
            for (const QString& name : kShippedFiles)
                QCOMPARE(modeOf(target.filePath("CD 1/" + name)), kOwnerFile);
        }
    } else if (writer == "report export") {
        QString error;
        QVERIFY2(writeExportFile(file, "Rechnung;Summe;\r\n", &error), qPrintable(error));
    } else if (writer == "file printer") {
        // The "file:" prefix makes the print job write its bytes to the path that follows it
        // instead of a device.
        QVERIFY(sendRawPrintJob("file:" + file, "\x1b@Bon").ok());
    } else {
        QVERIFY2(
            runFiskalCheck(parseDateTimeText("01.03.2026 00:00:00"), parseDateTimeText("02.03.2026 00:00:00"))
                .error.isEmpty(),
            "check");
        // The report is first written below the program folder and then copied to the target. Both
        // files hold the same data, so both modes are checked.
        QCOMPARE(modeOf(fx.folder().file("postemp/Checksum.csv")), kOwnerFile);
        QVERIFY(copyFiskalReport(target.path()));
    }
    // A file printer appends to a file that is there and leaves its rights.
    const bool kept = existing && writer == "file printer";
    // Owner read and write is expected for all writers, with one exception: the file printer over
    // an existing file, where the mode 0644 set above has to be unchanged.
    QCOMPARE(modeOf(file), kept ? kOwnerFile | QFileDevice::ReadGroup | QFileDevice::ReadOther : kOwnerFile);
}

void TestGdpdu::periodRule_data() {
    QTest::addColumn<QString>("to");
    QTest::addColumn<bool>("allowed");
    // The rule counts midnights and not elapsed hours. From 1 March 00:00 to 1 April 23:59 there
    // are 31 of them, though almost 32 days pass; one minute later the 32nd is reached and the
    // period is refused.
    QTest::newRow("31 day boundaries") << "01.04.2026 23:59:00" << true;
    QTest::newRow("32 day boundaries") << "02.04.2026 00:00:00" << false;
}

void TestGdpdu::periodRule() {
    QFETCH(QString, to);
    QFETCH(bool, allowed);
    QCOMPARE(fiskalPeriodAllowed(parseDateTimeText("01.03.2026 00:00:00"), parseDateTimeText(to)), allowed);
}

void TestGdpdu::fiskalCheck() {
    QFETCH(TestBackend, backend);
    KASSE_BILLING_FIXTURE(fx, backend);
    // The expected rows are the complete result for this day, so nothing else may be booked on it.
    const QDate day(2030, 3, 4);
    QStringList numbers;
    for (int i = 0; i < 4; ++i) {
        // Price and minute follow the index: "Essen 0" costs 10 at 12:00, "Essen 3" costs 13 at
        // 12:03. The rows can be told apart by time in the expectations.
        const BookingResult b = bookOne(QString("Essen %1").arg(i), 10 + i, QDateTime(day, QTime(12, i, 0)));
        QVERIFY2(b.ok, qPrintable(b.error));
        numbers << b.rechnungsnr;
    }
    // A bill exactly at the end of the period is not checked.
    QVERIFY(bookOne("zu spaet", 1, QDateTime(day, QTime(20, 0, 0))).ok);
    // The bills become 10, 11, 12, 13; 12 goes missing.
    const qint64 first = fx.scalar("SELECT MIN(ID) FROM tbl_bestellungen").toLongLong();
    // The ids are moved in two jumps of about a thousand, so that no moved id meets one that is
    // not yet moved, which a unique key would reject. With first = 1 the bills go from 1 to 1001
    // and then, less 991, to 10. The late bill moves along and becomes 14.
    fx.exec("UPDATE tbl_bestellungen SET ID = ID + ? WHERE ID >= ?", {1000, first});
    fx.exec("UPDATE tbl_bestellungen SET ID = ID - ? WHERE ID >= ?", {1000 + first - 10, 1000 + first});
    fx.exec("DELETE FROM tbl_bestellungen WHERE ID = 12");
    // A sold line's price changed after booking.
    const qint64 soldFirst =
        fx.scalar("SELECT MIN(ID) FROM tbl_vwaren WHERE ProdName = ?", {"Essen 0"}).toLongLong();
    // The id after the first sold line belongs to "Essen 1", whose price was 11. Its stored
    // checksum no longer fits the row, while the bill itself is untouched and stays ok.
    fx.exec("UPDATE tbl_vwaren SET ProdPrice = 9.5 WHERE ID = ?", {soldFirst + 1});
    // Two journal lines, one shortened afterwards.
    QVERIFY(writeJournalAt("Tagesabschluss; gedruckt", QDateTime(day, QTime(13, 0, 0))));
    QVERIFY(writeJournalAt("Bon-Texte geändert", QDateTime(day, QTime(13, 5, 0))));
    QSqlQuery q(objConnProtokol());
    // The journal text is changed directly in its own database, past writeJournalAt(), so the
    // checksum stored with it still belongs to the longer text.
    QVERIFY(q.exec("UPDATE TBL_AUSWERTUNG SET Aktion = 'Bon-Texte' WHERE Aktion = 'Bon-Texte geändert'"));

    const FiskalCheckResult r =
        runFiskalCheck(QDateTime(day, QTime(0, 0, 0)), QDateTime(day, QTime(20, 0, 0)));
    QVERIFY2(r.complete(), qPrintable(r.error));
    const QString d = "04.03.2030 ";
    QStringList got;
    // The rows are flattened to text so that a mismatch shows the whole line. They are expected in
    // the order bills, sold articles, journal.
    for (const FiskalRow& row : r.rows)
        got << row.time + "|" + row.auswertung + "|" + row.area + "|" + row.result;
    const QString bad = "Prüfsumme nicht bestätigt";
    // The gap has no bill number and carries the time of the next bill that exists, 12:03, because
    // the missing one can no longer tell its own. It is listed before that bill.
    const QStringList expected = {
        d + "12:00:00|" + numbers[0] + "|Rechnung|ok",
        d + "12:01:00|" + numbers[1] + "|Rechnung|ok",
        d + "12:03:00||Rechnung|Datensatz (12) fehlt",
        d + "12:03:00|" + numbers[3] + "|Rechnung|ok",
        d + "12:00:00|Essen 0|verkaufte Artikel|ok",
        d + "12:01:00|Essen 1|verkaufte Artikel|" + bad,
        d + "12:02:00|Essen 2|verkaufte Artikel|ok",
        d + "12:03:00|Essen 3|verkaufte Artikel|ok",
        d + "13:00:00|Tagesabschluss; gedruckt|Auswertung|ok",
        d + "13:05:00|Bon-Texte|Auswertung|" + bad,
    };
    QCOMPARE(got, expected);
    // The file has a blank line before the first area and after each one, and an empty third
    // column. A ";" in a text becomes " | ", so with the blank that followed it "Tagesabschluss;
    // gedruckt" shows two blanks after the bar. The result rows above keep the text as it was
    // written.
    const QString csv =
        "\r\n" + d + "12:00:00;" + numbers[0] + ";;Rechnung;ok\r\n" + d + "12:01:00;" + numbers[1] +
        ";;Rechnung;ok\r\n" + d + "12:03:00;;;Rechnung;Datensatz (12) fehlt\r\n" + d + "12:03:00;" +
        numbers[3] + ";;Rechnung;ok\r\n\r\n" + d + "12:00:00;Essen 0;;verkaufte Artikel;ok\r\n" + d +
        "12:01:00;Essen 1;;verkaufte Artikel;" + bad + "\r\n" + d +
        "12:02:00;Essen 2;;verkaufte Artikel;ok\r\n" + d + "12:03:00;Essen 3;;verkaufte Artikel;ok\r\n\r\n" +
        d + "13:00:00;Tagesabschluss |  gedruckt;;Auswertung;ok\r\n" + d + "13:05:00;Bon-Texte;;Auswertung;" +
        bad + "\r\n\r\n";
    QStringEncoder enc("Windows-1252");
    // Compared as Windows-1252 bytes, the encoding of the file, which matters for the "ü" in the
    // checksum message.
    QCOMPARE(fx.folder().readFile("postemp/Checksum.csv"), QByteArray(enc.encode(csv)));
    // The report is copied where the user says.
    QTemporaryDir copy;
    QVERIFY(copyFiskalReport(copy.path()));
    QCOMPARE(fileBytes(copy.filePath("Checksum.csv")), fx.folder().readFile("postemp/Checksum.csv"));
}

// A booking that is refused and undone leaves no hole in the ids the check
// reads, on a server database too; a row deleted afterwards is still found,
// the last bill of the table included once another follows it.
void TestGdpdu::fiskalCheckUndoneBooking() {
    QFETCH(TestBackend, backend);
    KASSE_BILLING_FIXTURE(fx, backend);
    const QDate day(2030, 6, 7);
    auto at = [&](int minute) { return QDateTime(day, QTime(10, minute, 0)); };
    // Runs the check over the whole day up to the next midnight and leaves out the times, so that
    // the result shows area, text and outcome in order.
    auto check = [&] {
        QStringList got;
        for (const FiskalRow& row :
             runFiskalCheck(QDateTime(day, QTime(0, 0)), QDateTime(day.addDays(1), QTime(0, 0))).rows)
            got << row.area + "|" + row.auswertung + "|" + row.result;
        return got;
    };
    QVERIFY(bookOne("Suppe", 5, at(0)).ok);
    // The highest ids after the first booking are the base for all that follows: later rows are
    // expected at fixed distances from them.
    const qint64 bill = fx.scalar("SELECT MAX(ID) FROM tbl_bestellungen").toLongLong();
    const qint64 line = fx.scalar("SELECT MAX(ID) FROM tbl_vwaren").toLongLong();
    LineRow r(19);
    // Names the sold line to be reversed by its id. Quantity and amounts are negative, the rest
    // repeats the original line.
    r[0] = QString::number(line);
    r[1] = "0101";
    r[3] = "Suppe";
    r[4] = "-1";
    r[5] = formatAmount(-5);
    r[6] = "2,5";
    r[7] = formatAmount(-5);
    r[8] = "21";
    r[10] = "1";
    StornoBooking storno;
    storno.lines << r;
    storno.operatorId = "182";
    storno.cashmode = "Bar";
    QSqlDatabase db = objConn();
    // The first reversal succeeds and takes one id in each table, bill + 1 and line + 1.
    const BookingResult first = bookStornoBonOn(db, storno, at(1));
    QVERIFY2(first.ok, qPrintable(first.error));
    // The same line once more: refused after its bill and line were written,
    // and undone.
    const BookingResult again = bookStornoBonOn(db, storno, at(2));
    QVERIFY(!again.ok);
    QVERIFY2(again.error.contains("bereits storniert"), qPrintable(again.error));
    QVERIFY(bookOne("Salat", 7, at(3)).ok);

    QCOMPARE(fx.scalar("SELECT COUNT(*) FROM tbl_bestellungen WHERE ID > ?", {bill}).toInt(), 2);
    // The bill for "Salat" has bill + 2 directly after the reversal, so the refused attempt
    // between them has used up no id. The same holds for the sold lines.
    QCOMPARE(fx.scalar("SELECT MAX(ID) FROM tbl_bestellungen").toLongLong(), bill + 2);
    QCOMPARE(fx.scalar("SELECT MAX(ID) FROM tbl_vwaren").toLongLong(), line + 2);
    const QString nr0 = fx.scalar("SELECT Rechnungsnr FROM tbl_bestellungen WHERE ID = ?", {bill}).toString();
    const QString nr1 =
        fx.scalar("SELECT Rechnungsnr FROM tbl_bestellungen WHERE ID = ?", {bill + 1}).toString();
    const QString nr2 =
        fx.scalar("SELECT Rechnungsnr FROM tbl_bestellungen WHERE ID = ?", {bill + 2}).toString();
    // Three bills and three lines, without a gap. "Suppe" appears twice because the reversal
    // writes a sold line of its own under the same name.
    QCOMPARE(check(), QStringList({"Rechnung|" + nr0 + "|ok", "Rechnung|" + nr1 + "|ok",
                                   "Rechnung|" + nr2 + "|ok", "verkaufte Artikel|Suppe|ok",
                                   "verkaufte Artikel|Suppe|ok", "verkaufte Artikel|Salat|ok"}));

    // The storno's line and the last bill go; the next bill shows the hole.
    fx.exec("DELETE FROM tbl_vwaren WHERE ID = ?", {line + 1});
    // bill + 2 is the last id in the table at this point. Its gap can be noticed only when a later
    // bill gets a higher id, so one more is booked.
    fx.exec("DELETE FROM tbl_bestellungen WHERE ID = ?", {bill + 2});
    const BookingResult tee = bookOne("Tee", 4, at(4));
    QVERIFY(tee.ok);
    // The new bill must get bill + 3. If the database gave out the freed id again, the ids would
    // have no gap and the deletion would stay hidden.
    QCOMPARE(fx.scalar("SELECT MAX(ID) FROM tbl_bestellungen").toLongLong(), bill + 3);
    const QString missingBill = QString("Datensatz (%1) fehlt").arg(bill + 2);
    const QString missingLine = QString("Datensatz (%1) fehlt").arg(line + 1);
    // The gaps stand where the deleted rows were: the bill before "Tee", the line between "Suppe"
    // and "Salat". The line of "Salat" is still there and ok, although its bill is gone.
    QCOMPARE(check(), QStringList({"Rechnung|" + nr0 + "|ok", "Rechnung|" + nr1 + "|ok",
                                   "Rechnung||" + missingBill, "Rechnung|" + tee.rechnungsnr + "|ok",
                                   "verkaufte Artikel|Suppe|ok", "verkaufte Artikel||" + missingLine,
                                   "verkaufte Artikel|Salat|ok", "verkaufte Artikel|Tee|ok"}));
}

void TestGdpdu::fiskalCheckEmptiedStamp() {
    KASSE_BILLING_FIXTURE(fx, TestBackend::SQLite);
    const QDate day(2030, 5, 6);
    for (int i = 0; i < 3; ++i)
        QVERIFY(bookOne("Suppe", 5, QDateTime(day, QTime(9, i, 0))).ok);
    const qint64 first = fx.scalar("SELECT MIN(ID) FROM tbl_bestellungen").toLongLong();
    // The row of the second bill stays in the table and loses just its stored checksum.
    fx.exec("UPDATE tbl_bestellungen SET Checkprotocol = '' WHERE ID = ?", {first + 1});
    const FiskalCheckResult r =
        runFiskalCheck(QDateTime(day, QTime(0, 0)), QDateTime(day.addDays(1), QTime(0, 0)));
    QStringList bills;
    for (const FiskalRow& row : r.rows)
        if (row.area == "Rechnung") bills << row.result;
    // A bill without a checksum is reported like a deleted one, with its id, and not as one whose
    // checksum does not match. The bills around it stay ok.
    QCOMPARE(bills, QStringList({"ok", QString("Datensatz (%1) fehlt").arg(first + 1), "ok"}));
    // A table that cannot be read stops the check and says so.
    fx.exec("ALTER TABLE tbl_vwaren RENAME TO tbl_vwaren_weg");
    const FiskalCheckResult broken =
        runFiskalCheck(QDateTime(day, QTime(0, 0)), QDateTime(day.addDays(1), QTime(0, 0)));
    // Sold articles are read after the bills, so the renamed table stops the check at that point.
    // The result is marked incomplete and its error names the area, while the three rows found
    // before it are kept.
    QVERIFY(!broken.complete());
    QVERIFY(broken.error.contains("verkaufte Artikel"));
    QCOMPARE(broken.rows.size(), 3); // the bills as far as they were checked
}

// Supplies main() with the application object that the export page, a widget, needs, and runs the
// slots. The moc file is included below because the class with Q_OBJECT is declared in a source
// file and not in a header.
QTEST_MAIN(TestGdpdu)
#include "tst_gdpdu.moc"

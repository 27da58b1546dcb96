/*
 * Follows a report list from its rows to what the user gets: the bytes of the CSV file, the order
 * after column clicks, the messages of the export and the pages of a PDF. Rows are fed in as plain
 * texts, without a database. The export runs with the save dialog replaced and the message boxes
 * answered by code. The printed pages are read back with the command line tools pdftotext and
 * pdfinfo, so both must be installed for the page test to pass.
 */
#include "core/convert.h"
#include "core/listsort.h"
#include "core/msgbox.h"
#include "printing/a4listprint.h"
#include "reports/reportexport.h"
#include "reports/reportlist.h"
#include "reports/reportperiod.h"
#include "testsupport.h"

#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

// The report kernel: the semicolon file of a list, the column-click sort,
// the period fields, the export button's steps and the A4 list print.

class tst_reportkernel : public QObject {
    Q_OBJECT
private slots:
    void csvBytes_data();
    void csvBytes();
    void csvChangedLines();
    void columnSort_data();
    void columnSort();
    void readPeriod_data();
    void readPeriod();
    void exportButton_data();
    void exportButton();
    void a4Pages_data();
    void a4Pages();
};

// Expected files byte by byte: each field, the last one included, is followed by a semicolon, and
// each line ends with CR LF. An empty totals list means that no totals line is written.
void tst_reportkernel::csvBytes_data() {
    QTest::addColumn<QStringList>("headers");
    QTest::addColumn<ReportRows>("rows");
    QTest::addColumn<int>("first");
    QTest::addColumn<QStringList>("totals");
    QTest::addColumn<QByteArray>("bytes");
    const QStringList h{"", "Datum", "Artikel", "Gesamt"};
    const ReportRows rows{{"", "01.03.2024 10:00:00", "Bier", "4,50"}, {"", "01.03.2024 11:00:00", "Wein", "1.234,00"}};
    QTest::newRow("all columns: the hidden first one makes every line start with ;")
        << h << rows << 0 << QStringList()
        << QByteArray(";Datum;Artikel;Gesamt;\r\n;01.03.2024 10:00:00;Bier;4,50;\r\n"
                      ";01.03.2024 11:00:00;Wein;1.234,00;\r\n");
    QTest::newRow("an empty list is the header line alone")
        << h << ReportRows() << 0 << QStringList() << QByteArray(";Datum;Artikel;Gesamt;\r\n");
    // The index counts from 0, so 1 leaves out the hidden first column, in the header and in the
    // rows alike.
    QTest::newRow("from column 2 on") << h << rows << 1 << QStringList()
                                      << QByteArray("Datum;Artikel;Gesamt;\r\n01.03.2024 10:00:00;Bier;4,50;\r\n"
                                                    "01.03.2024 11:00:00;Wein;1.234,00;\r\n");
    // The totals are cut at the same column: "x" is dropped, and the empty second cell leaves the
    // leading semicolon.
    QTest::newRow("totals line after the rows, also for an empty list")
        << h << ReportRows() << 1 << QStringList{"x", "", "Total", "-3,00"}
        << QByteArray("Datum;Artikel;Gesamt;\r\n;Total;-3,00;\r\n");
    // The literal is split after \xdf because the following e is a hex digit and would otherwise
    // be read as part of the escape.
    QTest::newRow("Windows-1252: ä is E4, € is 80; a ; in a text is written as it is")
        << QStringList{"Größe"} << ReportRows{{"5 €"}, {"a;b"}} << 0 << QStringList()
        << QByteArray("Gr\xf6\xdf" "e;\r\n5 \x80;\r\na;b;\r\n");
    QTest::newRow("umlaut in a row") << QStringList{"A"} << ReportRows{{"Käse"}} << 0 << QStringList()
                                     << QByteArray("A;\r\nK\xe4se;\r\n");
}

// A stored text with characters Windows-1252 lacks: the file is whole, with
// "?" for them, and the lines that changed are named with their characters.
void tst_reportkernel::csvChangedLines() {
    const ReportRows rows{{"Anna"}, {"Łukasz"}, {"Kaffee ☕ Ω, Ω"}, {"Käse"}};
    const QStringList totals{"Zoë"};
    // Filled beforehand to show that the call replaces the list and does not append to it.
    QStringList changed{"stale"};
    const auto made = listCsvBytes({"Bediener"}, rows, 0, &totals, &changed);
    QVERIFY(made.has_value());
    QCOMPARE(*made, QByteArray("Bediener;\r\nAnna;\r\n?ukasz;\r\nKaffee ? ?, ?;\r\nK\xe4se;\r\nZo\xeb;\r\n"));
    QCOMPARE(changed, QStringList({"Zeile 3: „Ł“ (U+0141)", "Zeile 4: „☕“ (U+2615), „Ω“ (U+03A9)"}));
    // A call without replaced characters has to empty the list, or the two entries from above
    // would be reported for the wrong file.
    listCsvBytes({"Bediener"}, {{"Anna"}}, 0, nullptr, &changed);
    QCOMPARE(changed, QStringList());
}

void tst_reportkernel::csvBytes() {
    QFETCH(QStringList, headers);
    QFETCH(ReportRows, rows);
    QFETCH(int, first);
    QFETCH(QStringList, totals);
    QFETCH(QByteArray, bytes);
    // An empty totals list is turned into a null pointer here; the table has no other way to say
    // "no totals line".
    const auto made = listCsvBytes(headers, rows, first, totals.isEmpty() ? nullptr : &totals);
    QVERIFY(made.has_value());
    QCOMPARE(*made, bytes);
}

// Each click flips the direction before sorting: an empty start becomes ASC, ASC becomes DESC. The
// order column lists the names left in the rows after the last click.
void tst_reportkernel::columnSort_data() {
    QTest::addColumn<QString>("initial");
    QTest::addColumn<QList<int>>("clicks");
    QTest::addColumn<QString>("direction");
    QTest::addColumn<QStringList>("order"); // column 1 texts afterwards
    // Rows: name, amount, date.
    QTest::newRow("cash journal: empty start, first click ascending")
        << "" << QList<int>{2} << "ASC" << QStringList{"b", "c", "a"};
    QTest::newRow("article window: ASC start, first click descending")
        << "ASC" << QList<int>{2} << "DESC" << QStringList{"a", "c", "b"};
    QTest::newRow("two clicks on one column: one way, then the other")
        << "" << QList<int>{1, 1} << "DESC" << QStringList{"c", "b", "a"};
    QTest::newRow("a column without sort type keeps the order but toggles")
        << "" << QList<int>{0} << "ASC" << QStringList{"a", "b", "c"};
    // The direction is shared by all columns: the click on column 0 sets ASC without sorting, so
    // the next click gives DESC on the dates, 05.03., 02.03., 01.03.
    QTest::newRow("after an untyped click the next column starts descending")
        << "" << QList<int>{0, 3} << "DESC" << QStringList{"b", "a", "c"};
    QTest::newRow("amounts sort by value, not by text")
        << "" << QList<int>{2} << "ASC" << QStringList{"b", "c", "a"};
}

void tst_reportkernel::columnSort() {
    QFETCH(QString, initial);
    QFETCH(QList<int>, clicks);
    QFETCH(QString, direction);
    QFETCH(QStringList, order);
    ReportListModel model;
    model.setColumns({{""}, {"Name"}, {"Betrag"}, {"Datum"}});
    model.setRows({{"", "a", "1.200,00", "02.03.2024 10:00:00"},
                   {"", "b", "9,50", "05.03.2024 10:00:00"},
                   {"", "c", "100,00", "01.03.2024 10:00:00"}});
    // Maps column numbers to their way of comparing; column 0 is missing on purpose for the
    // untyped click. The direction lives in this object, so one instance has to serve all clicks
    // of a list.
    ReportColumnSort sort(initial, {{1, CompareNatural}, {2, CompareAmount}, {3, CompareDate}});
    for (int c : clicks)
        sort.columnClicked(model, c);
    QCOMPARE(sort.direction(), direction);
    QStringList got;
    for (const ReportRow& r : model.rows())
        got << r.value(1);
    QCOMPARE(got, order);
}

void tst_reportkernel::readPeriod_data() {
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    // Carried as an int, so that the table needs built-in types only.
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("hasFrom");
    QTest::addColumn<bool>("hasTo");
    QTest::newRow("both bounds") << "01.03.2024 00:00:00" << "02.03.2024 12:30:00" << int(ReportPeriod::Ok) << true
                                 << true;
    // Blanks alone count as an empty field, which leaves that side of the period open and is no
    // error.
    QTest::newRow("only the start") << "01.03.2024 00:00:00" << "  " << int(ReportPeriod::Ok) << true << false;
    QTest::newRow("only the end") << "" << "02.03.2024 12:30:00" << int(ReportPeriod::Ok) << false << true;
    // The time of day counts in the comparison, not just the date. Both bounds are still handed
    // back although the status is Inverted.
    QTest::newRow("same day, end time before start time")
        << "02.03.2024 18:00:00" << "02.03.2024 12:00:00" << int(ReportPeriod::Inverted) << true << true;
    // One unreadable field sets the status, yet the other bound is still read.
    QTest::newRow("typed text that is no date") << "gestern" << "02.03.2024 12:00:00"
                                                << int(ReportPeriod::NotADate) << false << true;
    // Refused, not rolled over into March. The empty end has no part in the status.
    QTest::newRow("an impossible date") << "31.02.2024 00:00:00" << "" << int(ReportPeriod::NotADate) << false
                                        << false;
}

void tst_reportkernel::readPeriod() {
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(int, status);
    QFETCH(bool, hasFrom);
    QFETCH(bool, hasTo);
    const ReportPeriod p = readReportPeriod(from, to);
    QCOMPARE(int(p.status), status);
    QCOMPARE(p.from.isValid(), hasFrom);
    QCOMPARE(p.to.isValid(), hasTo);
}

void tst_reportkernel::exportButton_data() {
    QTest::addColumn<QString>("target"); // below the temporary folder; "" = cancelled
    QTest::addColumn<QString>("cell");
    QTest::addColumn<bool>("written");
    QTest::addColumn<QString>("message"); // the one message shown; "" = none
    QTest::newRow("written: the confirmation") << "liste.csv"
                                               << "1" << true << "fertig";
    QTest::newRow("a name outside Windows-1252: written, its line named")
        << "liste.csv"
        << "Łukasz" << true
        << "fertig\r\n\r\nIn liste.csv stehen Zeichen, die Windows-1252 nicht kennt, als „?“:\r\n"
           "Zeile 2: „Ł“ (U+0141)";
    QTest::newRow("cancelled: nothing, no message") << ""
                                                    << "1" << false << "";
    QTest::newRow("folder missing: the error, no confirmation") << "fehlt/liste.csv"
                                                                << "1" << false << "Die Datei";
    // Resolves to the temporary folder itself, which exists but cannot be opened as a file for
    // writing.
    QTest::newRow("path is a folder: the error, no confirmation") << "."
                                                                  << "1" << false << "Die Datei";
}

void tst_reportkernel::exportButton() {
    QFETCH(QString, target);
    QFETCH(QString, cell);
    QFETCH(bool, written);
    QFETCH(QString, message);
    QTemporaryDir dir;
    // An empty path is what the save dialog gives back when the user cancels.
    const QString path = target.isEmpty() ? QString() : dir.filePath(target);
    QString asked;
    // Takes the place of the save dialog and notes the suggested file name. The function holds
    // references to local variables, so it must not outlive this slot.
    setReportSaveFileAsker([&](const QString& name, QWidget*) {
        asked = name;
        return path;
    });
    ReportListModel model;
    model.setColumns({{""}, {"A"}});
    model.setRows({{"", cell}});
    // Created before the export starts, so that no message box waits for a click and each text can
    // be checked afterwards.
    MsgBoxAnswerer answers;
    // The export asks for the path, passes it to the first function, which writes the file, and on
    // success shows the text of the second. The writer reports through its two pointers, the
    // reason for a failure and the changed lines.
    const bool ok = runListExport(
        nullptr, "Kassenjournal",
        [&](const QString& p, QString* error, QStringList* changed) {
            return exportListViewCsv(p, model, 0, nullptr, error, changed);
        },
        [](const QString&) { return QStringLiteral("fertig"); });
    // Put back before the first check: a failing QCOMPARE leaves the slot at once, and the next
    // row would then call a function with dead references.
    setReportSaveFileAsker({});
    QCOMPARE(asked, QString("Kassenjournal"));
    QCOMPARE(ok, written);
    if (written) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The semicolon at the start of both lines is the hidden first column, exported because
        // the column index passed above is 0.
        QCOMPARE(f.readAll(), QByteArray(";A;\r\n;") + toWindows1252(cell) + ";\r\n");
    }
    if (message.isEmpty()) {
        QVERIFY(answers.prompts().isEmpty());
    } else {
        QCOMPARE(answers.prompts().size(), 1);
        // After success the whole text has to match, after a failure just its beginning.
        QVERIFY2(written ? answers.prompts().first() == message
                         : answers.prompts().first().startsWith(message),
                 qPrintable(answers.prompts().first()));
    }
}

namespace {

// Words of each PDF page with their left edges (pdftotext -bbox).
QList<QList<QPair<QString, double>>> pdfWords(const QString& pdf) {
    // Runs pdftotext, which writes an XHTML page with one word element per word to standard
    // output. A cell with blanks therefore comes back as several words. If the tool is missing or
    // runs past the 30 seconds, the output has no pages and the caller's page count fails.
    QProcess p;
    p.start("pdftotext", {"-bbox", pdf, "-"});
    p.waitForFinished(30000);
    const QString html = QString::fromUtf8(p.readAllStandardOutput());
    QList<QList<QPair<QString, double>>> pages;
    static const QRegularExpression word(R"re(<word xMin="([0-9.]+)"[^>]*>([^<]*)</word>)re");
    // The piece before the first page tag is the document head and is dropped.
    for (const QString& page : html.split("<page").mid(1)) {
        QList<QPair<QString, double>> words;
        auto it = word.globalMatch(page);
        while (it.hasNext()) {
            const auto m = it.next();
            // The pattern captures the left edge first and the text second; the pair holds them
            // the other way round.
            words.append({m.captured(2), m.captured(1).toDouble()});
        }
        pages.append(words);
    }
    return pages;
}

} // namespace

// Page counts are given relative to what a page holds, so the cases survive a change of font or
// margins.
void tst_reportkernel::a4Pages_data() {
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("fullPages"); // rows filling that many pages exactly; -1: 2.5 pages
    QTest::addColumn<int>("pages");
    QTest::newRow("two and a half pages with a title: three pages") << "Kassenjournal" << -1 << 3;
    // The last row fills the second page to the end, the place where a page break made too early
    // would add an empty sheet.
    QTest::newRow("exactly two pages: no blank third page") << "" << 2 << 2;
    QTest::newRow("an empty list: the title alone") << "Titel" << 0 << 1;
}

// Works in two passes: the layout of a long list tells how many rows fit on the first page, then a
// list cut to that measure is printed to PDF and its pages are read back.
void tst_reportkernel::a4Pages() {
    QFETCH(QString, title);
    QFETCH(int, fullPages);
    QFETCH(int, pages);
    QTemporaryDir dir;
    const QString pdf = dir.filePath("liste.pdf");
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    printer.setPageSize(QPageSize(QPageSize::A4));
    const QStringList headers{"Nr", "Artikel", "Gesamt"};

    // How many rows a page holds, from the layout of a long list.
    ReportRows rows;
    // The numbers R1 to R400 are single, unique words, so a row can be found again in the PDF. The
    // stock is enough for two and a half pages of up to 160 rows each; with more per page it would
    // have to grow.
    for (int i = 0; i < 400; ++i)
        rows.append({QString("R%1").arg(i + 1), i == 7 ? "Ein sehr langer Artikelname" : "Bier", "4,50"});
    double pageHeight = 0;
    {
        // Opened just to learn the page height. Its painter is ended before the printer is used
        // again below, as a printer takes one active painter at a time.
        A4Document probe(printer);
        pageHeight = probe.pageHeight();
        probe.painter().end();
    }
    // Removes whatever the probe wrote, so the checks below cannot read an old file.
    QFile::remove(pdf);
    const A4ListLayout full = layoutListA4(headers, rows, !title.isEmpty(), pageHeight, a4ListBodyFont());
    const int perPage = full.rowsPerPage.first();
    QVERIFY(perPage > 10);
    // Multiplies before dividing, because 5 / 2 alone is 2 in whole numbers. With 50 rows a page
    // this gives 125, that is 50 + 50 + 25; with fullPages = 0 the list becomes empty.
    rows = rows.mid(0, fullPages < 0 ? perPage * 5 / 2 : perPage * fullPages);

    {
        A4Document doc(printer);
        QVERIFY(doc.isActive());
        printListViewA4(doc, headers, rows, title, "gedruckt", 1400);
        // Finishes the PDF; the tools below need the complete file.
        QVERIFY(doc.end());
    }
    QProcess info;
    info.start("pdfinfo", {pdf});
    info.waitForFinished(30000);
    const QString infoText = QString::fromUtf8(info.readAllStandardOutput());
    // The line break in the pattern closes the number, so that 3 does not match 30.
    QVERIFY2(infoText.contains(QRegularExpression(QString("Pages:\\s+%1\\n").arg(pages))), qPrintable(infoText));

    const auto words = pdfWords(pdf);
    QCOMPARE(words.size(), pages);
    if (!title.isEmpty()) {
        QVERIFY(!words.first().isEmpty());
        // Works with titles of one word, as pdftotext splits at blanks.
        QCOMPARE(words.first().first().first, title);
    }
    // Without rows there is nothing more to compare, and rows.last() further down needs at least
    // one.
    if (rows.isEmpty()) return;
    // Every page repeats the column titles at the same places; cells stand in
    // their column.
    QList<double> firstPage;
    for (int p = 0; p < words.size(); ++p) {
        QList<double> at;
        // Finds the column titles by their text. No cell may therefore hold a word equal to a
        // title; "Artikelname" is a different word from "Artikel".
        for (const auto& w : words.at(p))
            if (headers.contains(w.first)) at << w.second;
        QCOMPARE(at.size(), 3);
        if (p == 0)
            firstPage = at;
        else
            QCOMPARE(at, firstPage);
        // The amounts start at the same left edge as their title "Gesamt", on later pages too.
        for (const auto& w : words.at(p))
            if (w.first == "4,50") QCOMPARE(w.second, firstPage.at(2));
    }
    // The last row is on the last page, and each page starts where the one
    // before stopped.
    QVERIFY(std::any_of(words.last().begin(), words.last().end(),
                        [&](const auto& w) { return w.first == rows.last().first(); }));
    // With 50 rows on the first page, R51 has to stand on the second: no row is lost at the break
    // and the page does not start too early.
    QVERIFY(std::any_of(words.at(pages > 1 ? 1 : 0).begin(), words.at(pages > 1 ? 1 : 0).end(),
                        [&](const auto& w) { return w.first == QString("R%1").arg(pages > 1 ? perPage + 1 : 1); }));
}

// As the class is declared in a .cpp, the moc output is included at the end.
QTEST_MAIN(tst_reportkernel)
#include "tst_reportkernel.moc"

/*
 * Turns report lists into semicolon text files and wraps the steps around an export or an A4
 * print. For an export, runListExport gets a path, hands it to the caller's writer and reports the
 * outcome. The two list functions build the whole text in memory and convert it with
 * windows1252File before anything is written, so a refused list leaves an existing file alone.
 * Printing goes through runA4Print, which printReportListA4 uses with a list as its drawing. Both
 * dialogs can be replaced through static hooks that stay set for later calls.
 */
#include "reports/reportexport.h"

#include "core/filehelpers.h"

#include "core/convert.h"
#include "core/msgbox.h"
#include "core/programfolder.h"
#include "printing/a4listprint.h"
#include "reports/reportlist.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>

namespace {

// The static is built on first use and returned by reference, so the setter and
// askReportSaveFileName work on the same object.
SaveFileAsker& saveAsker() {
    static SaveFileAsker asker;
    return asker;
}

PrintDialogRunner& printRunner() {
    static PrintDialogRunner runner;
    return runner;
}

// `count` is the end index, not the number of fields: first 1 and count 4 write cells 1, 2 and 3.
// Callers must make sure that `cells` holds at least `count` entries, because at() does not
// tolerate an index past the end.
void appendFields(QString& out, const QStringList& cells, int first, int count) {
    for (int c = first; c < count; ++c) {
        out += cells.at(c);
        out += QLatin1Char(';');
    }
    out += QStringLiteral("\r\n");
}

} // namespace

std::optional<QByteArray> listCsvBytes(const QStringList& headers, const ReportRows& rows, int firstColumn,
                                       const QStringList* totals, QStringList* changedLines) {
    const int count = int(headers.size());
    QString out;
    appendFields(out, headers, firstColumn, count);
    for (const ReportRow& row : rows) {
        // A row longer than the headers is accepted and its extra cells are left out; only a
        // shorter one is refused.
        if (row.size() < count) return std::nullopt;
        appendFields(out, row, firstColumn, count);
    }
    if (totals) {
        if (totals->size() < count) return std::nullopt;
        appendFields(out, *totals, firstColumn, count);
    }
    Windows1252File file = windows1252File(out);
    if (changedLines) *changedLines = file.changedLines;
    return file.bytes;
}

bool writeExportFile(const QString& path, const QByteArray& bytes, QString* error) {
    // Lists of bills, customers and staff: for the owner's eyes only.
    const FileWriteResult written = replaceFileContents(path, bytes, {.ownerOnly = true});
    // `error` is written on failure only, so after a success it keeps what the caller had in it.
    if (!written && error) *error = written.error();
    return written.ok();
}

bool exportListViewCsv(const QString& path, const ReportListModel& list, int firstColumn,
                       const QStringList* totals, QString* error, QStringList* changedLines) {
    // Every cell is read before the file is opened; the model holds every
    // cell the list shows, an empty one included.
    const int count = int(list.columns().size());
    // Checked before the text is built, since appendFields would index past a short list: 4 totals
    // for 5 columns end here, with the file at `path` untouched.
    if (totals && totals->size() < count) {
        if (error) *error = QStringLiteral("Summenzeile unvollständig");
        return false;
    }
    QString out;
    QStringList cells = list.headers();
    appendFields(out, cells, firstColumn, count);
    for (int r = 0; r < list.count(); ++r) {
        for (int c = firstColumn; c < count; ++c) {
            out += list.cell(r, c);
            out += QLatin1Char(';');
        }
        out += QStringLiteral("\r\n");
    }
    if (totals) appendFields(out, *totals, firstColumn, count);
    Windows1252File file = windows1252File(out);
    // Set before the write, so the caller has the changed lines even when writing fails.
    if (changedLines) *changedLines = file.changedLines;
    return writeExportFile(path, file.bytes, error);
}

QString askReportSaveFileName(const QString& defaultName, QWidget* parent) {
    // A replacement gets the bare default name, without the program folder in front.
    if (saveAsker()) return saveAsker()(defaultName, parent);
    return QFileDialog::getSaveFileName(parent, QString::fromUtf8("Ausgabedatei wählen"),
                                        QDir(programFolder()).filePath(defaultName),
                                        QStringLiteral("csv (*.csv)"));
}

void setReportSaveFileAsker(SaveFileAsker asker) {
    saveAsker() = std::move(asker);
}

// false means either a cancelled dialog or a failed write; only the second has shown a message.
bool runListExport(QWidget* parent, const QString& defaultName, const ListExportWriter& write,
                   const std::function<QString(const QString& path)>& confirmation) {
    const QString path = askReportSaveFileName(defaultName, parent);
    if (path.isEmpty()) return false;
    QString error;
    QStringList changed;
    if (!write(path, &error, &changed)) {
        systemMessage(QStringLiteral("Die Datei '%1' konnte nicht geschrieben werden: %2").arg(path, error),
                      QString(), 3, parent);
        return false;
    }
    // The confirmation text is asked for only now, after the write succeeded, and the note about
    // changed characters is added below it.
    const QString note = changedLinesNote(QFileInfo(path).fileName(), changed);
    systemMessage(note.isEmpty() ? confirmation(path)
                                 : confirmation(path) + QStringLiteral("\r\n\r\n") + note,
                  QString(), 0, parent);
    return true;
}

void setReportPrintDialogRunner(PrintDialogRunner runner) {
    printRunner() = std::move(runner);
}

bool printReportListA4(QWidget* owner, QWidget* windowToDisable, const QStringList& headers,
                       const ReportRows& rows, const QString& title, const QString& footer, double left,
                       bool withDialog) {
    // The lambda can capture by reference because runA4Print calls it, if at all, before
    // returning.
    return runA4Print(
        owner, windowToDisable,
        [&](A4Document& doc) { printListViewA4(doc, headers, rows, title, footer, left); }, withDialog);
}

bool runA4Print(QWidget* owner, QWidget* windowToDisable, const std::function<void(A4Document&)>& paint,
                bool withDialog) {
    if (windowToDisable) windowToDisable->setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    bool printed = false;
    bool confirmed = true;
    if (withDialog) {
        // Override cursors are stacked. The hourglass is taken off for the dialog and put back
        // afterwards, so exactly one is left for the restore at the end, with or without a dialog.
        QApplication::restoreOverrideCursor();
        confirmed = printRunner() ? printRunner()(owner) : showPrinterDialog(owner);
        QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    if (confirmed) {
        A4Document doc(currentA4Printer());
        if (doc.isActive()) paint(doc);
        // end() is called even when the document did not become active, and its result alone
        // decides the return value; after a cancel `printed` stays false.
        printed = doc.end();
    }
    QApplication::restoreOverrideCursor();
    if (windowToDisable) windowToDisable->setEnabled(true);
    return printed;
}

bool sayReportBonPrint(const PrintResult& result) {
    if (!result.failed()) return true;
    MsgCstm(QStringLiteral("Der Bericht wurde nicht gedruckt:\r\n") + result.error,
            QStringLiteral("Drucker..."), 3, 1, false, {QStringLiteral("Ok")});
    return false;
}

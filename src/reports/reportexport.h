#pragma once

#include "printing/reportlists.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QWidget;
class ReportListModel;

// Semicolon files of report lists and the print buttons' common steps.

// The file of a list: the titles of the columns from `firstColumn` on, each
// followed by ";", then one line per row with its cells as shown, each
// followed by ";"; every line ends with CR LF.  Windows-1252, no quotes, no
// escaping (a ";" in a text splits its field).  `totals`: one more line with
// those cells (the cancellation report's totals).  A row without a cell of
// the range gives nullopt (nothing is written then).  A character the code
// page lacks becomes "?"; `changedLines` gets each line that held one
// (windows1252File).
std::optional<QByteArray> listCsvBytes(const QStringList& headers, const ReportRows& rows, int firstColumn,
                                       const QStringList* totals = nullptr,
                                       QStringList* changedLines = nullptr);

// Writes bytes built in memory to `path` with one write, replacing a file
// there.  false with the reason in `error`.
[[nodiscard]] bool writeExportFile(const QString& path, const QByteArray& bytes, QString* error = nullptr);

// exportListViewCsv: the list as it stands (rows in the order shown) from
// `firstColumn` (0 = all columns) into `path`.
bool exportListViewCsv(const QString& path, const ReportListModel& list, int firstColumn = 0,
                       const QStringList* totals = nullptr, QString* error = nullptr,
                       QStringList* changedLines = nullptr);

// The save dialog of the report exports: start in the program folder with
// the default name, title "Ausgabedatei wählen", filter "csv (*.csv)"; ""
// when cancelled.  No extension is added.
QString askReportSaveFileName(const QString& defaultName, QWidget* parent = nullptr);

// What an export button does: asks for the file (stops without a message on
// cancel), writes it, and confirms with `confirmation(path)`, or shows the
// error when the file could not be written (no confirmation then).  `write`
// puts the lines it had to change (characters outside Windows-1252 in
// stored texts) into `changedLines`: the confirmation names them.  The
// dialog is replaceable for tests.
using SaveFileAsker = std::function<QString(const QString& defaultName, QWidget* parent)>;
void setReportSaveFileAsker(SaveFileAsker asker); // empty: the real dialog
using ListExportWriter = std::function<bool(const QString& path, QString* error, QStringList* changedLines)>;
bool runListExport(QWidget* parent, const QString& defaultName, const ListExportWriter& write,
                   const std::function<QString(const QString& path)>& confirmation);

// What an A4 print button does: disables `windowToDisable` and shows the
// hourglass, shows the print dialog (a cancel prints nothing), prints the
// list at the left offset and ends the document, then restores.  The dialog
// is replaceable for tests (it returns whether to print).
class A4Document;
using PrintDialogRunner = std::function<bool(QWidget* owner)>;
void setReportPrintDialogRunner(PrintDialogRunner runner); // empty: the real dialog
bool printReportListA4(QWidget* owner, QWidget* windowToDisable, const QStringList& headers,
                       const ReportRows& rows, const QString& title, const QString& footer, double left,
                       bool withDialog = true);
// The same steps around any drawing on the program's A4 printer: `paint`
// draws into the document, which is then ended.
bool runA4Print(QWidget* owner, QWidget* windowToDisable, const std::function<void(A4Document&)>& paint,
                bool withDialog = true);

// What a "Bon" print button of a report does with its print: one that
// failed is said in a box; true when it printed (or no printer is set up).
bool sayReportBonPrint(const PrintResult& result);

#pragma once

#include "core/filehelpers.h"

#include <QSqlDatabase>
#include <QString>

// Files a main till leaves for the other side of the terminal link: the
// open-table script (every open order of this terminal and its lines as SQL
// statements, one per line) and the small helpers that write, append to or
// delete one file per target terminal of a "|" list.

// The open-table script of terminal `kassenId`, each statement ending CR LF.
// Reads tbl_tische and tbl_temp; changes nothing.  Values are written as
// literals (numbers with a point, texts in single quotes with each quote
// doubled, dates as cdate('dd.mm.yyyy hh:mm:ss')) because the script is
// replayed by a runner on the other side; nothing here runs it.
QString buildOpenTablesSql(const QSqlDatabase& db, int kassenId);

// `<folder>/<target>-<name>.impo` per non-empty target of `targets` ("|"
// list), or `<folder>/<name>.impo` for an empty list: the text plus one line
// end, Windows-1252, replacing earlier files whole.  The files hold orders,
// waiters and customers: their owner's alone (0600).  Stops at the first
// file that cannot be written and gives why.
FileWriteResult writeImpoFiles(const QString& text, const QString& folder, const QString& name,
                               const QString& targets);
// The same names without ".impo"; the text is appended as one line (0600).
FileWriteResult appendTerminalFiles(const QString& text, const QString& folder, const QString& name,
                                    const QString& targets);
// Deletes what writeImpoFiles would write; stops at the first failure.
void deleteImpoFiles(const QString& folder, const QString& name, const QString& targets);

// The main till's writer: postemp/import_<n>.impo below the program folder.
FileWriteResult writeOpenTablesFile(const QSqlDatabase& db, int kassenId);

// The master-data record file: ";"-separated records, one per CR LF line,
// field 0 the record type (1 category slot, 2 article, 3 ingredient, 4 side
// dish, 5 happy-hour rule, 6 floor level, 7 table of a level, 8 customer).
// The file is read as UTF-8 when it is valid UTF-8, else as Windows-1252.
// `mode` 1 replaces the articles and master data, 2 the customers, 3 the
// floor plan (the tables of the mode are cleared first; mode 1 deletes every
// article the file does not name); another mode reads the file and imports
// nothing.  A file refused as a whole changes nothing and gives false with
// the reason in `error`: one without a record of what its mode replaces (an
// article, a customer, a level: an empty, cut or foreign file would empty
// the tables), and one with a record that cannot be stored: a record type
// not listed above, a control character or a character outside Windows-1252
// (named), too few fields, a value that is no number or
// date where one is needed, a price that is not a plain amount from 0 to
// 9.999.999,99, an article number that is no whole number above 0, a PLU
// that another article keeps, a refused statement.  A new article takes the
// file's number as its oID and its ID (the POS finds articles by oID, the
// back office by ID).  Everything runs in one transaction on the main
// connection; the audit-log lines follow the commit.  Nothing of the file
// runs as SQL: every value is bound.
bool importMasterDataFile(const QString& path, int mode, QString* error = nullptr);

#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <optional>

// The rules of the database page "Datensicherung": its saves, the backup
// folder and its copies, compaction of the embedded file and the two resets
// of the business data.  The connection settings themselves and the backup
// list are shared with the database settings dialog (settings/frmsetting.h).

// Each of these gives nullopt when stored, else the message that says what
// was not saved (and then writes no audit line).
// Switching the connection type writes GLOBAL/DBConn at once ("ODBC" or "").
[[nodiscard]] std::optional<QString> writeConnectionType(bool server);
// The saves of the page: the connection settings (not for a blank path or
// name) and the audit line; the page then ends the program for a restart.
[[nodiscard]] std::optional<QString> saveDatabasePageFile(const QString& path, const QString& plainPassword);
[[nodiscard]] std::optional<QString> saveDatabasePageServer(const QString& name,
                                                            const QString& plainPassword);
// SERVICE/DBsave ("1"/"0") and SERVICE/DBsavepath in one write, with the
// audit line.
[[nodiscard]] std::optional<QString> saveBackupSettings(bool backupAtEnd, const QString& folder);

// Whether the folder holds at least one file of any kind ("Verzeichnis
// leeren" is offered then).
bool backupFolderHasFiles(const QString& folder);
// Deletes one backup copy of the folder: only a plain file name (no folder
// part) that the list shows, i.e. ending in ".mdb".  false with the reason.
bool deleteBackupFile(const QString& folder, const QString& name, QString* error = nullptr);
// Deletes every ".mdb" file of the folder itself (other files and subfolders
// stay); files that cannot be deleted are passed over.  The names deleted.
QStringList emptyBackupFolder(const QString& folder);

// The tables the first-operation reset empties, in their order.
QStringList firstOperationTables();
// "Datenbank für den Erstbetrieb vorbereiten": empties the sales, closing
// and journal tables and blanks every bill number, in one transaction (a
// failing statement leaves the data as they were); then the audit line is
// written and GLOBAL/StartBonNummer becomes "00000" (false with `error` when
// that cannot be stored).  `error` is the whole message for the user.
bool prepareFirstOperation(const QSqlDatabase& db, QString* error = nullptr);
// "Warengruppen und Artikel löschen": every article goes, the category slots
// stay empty; one transaction, then the audit line.
bool deleteCategoriesAndArticles(const QSqlDatabase& db, QString* error = nullptr);

// Compacts the embedded file `path`: ends the companion program this POS
// started, compacts through the database layer (the file keeps its name) and
// opens the main connection again, whatever the outcome.
bool compactMainDatabase(const QString& path, QString* error = nullptr);
// The wait after ending the companion (1000 ms; tests shorten it).
void setCompanionEndPauseMs(int ms);

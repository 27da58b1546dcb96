#pragma once

#include <QByteArray>
#include <QColor>
#include <QFile>
#include <QString>

class QWidget;

// Small file services.  Text written here is Windows-1252 with CR LF line ends
// (files read by other programs); text read here accepts UTF-8 too.

bool pathExists(const QString& path);
// These three report failures through their result (false) and `error`.
bool createEmptyFile(const QString& path, QString* error = nullptr);
bool createFileWithHeader(const QString& path, QString* error = nullptr);
bool resetFileWithHeader(const QString& path, QString* error = nullptr);
bool createFileWithFolder(const QString& path, QString* error = nullptr);
void appendLineToFile(const QString& text, const QString& path);
void writeTextFile(const QString& text, const QString& path);
bool writeAppFile(const QString& relativePath, const QString& text, QString* error = nullptr);
// The text as it stands (Windows-1252), no blanks taken off, no line end added.
bool writeAppFileAsIs(const QString& relativePath, const QString& text, QString* error = nullptr);
// nullopt-like: `ok` false when the file cannot be read.
QString readFileTrimmed(const QString& path, bool* ok = nullptr);
qint64 getFileLength(const QString& path);
// `ownerOnly`: the copy is readable by its owner alone (database files hold
// the staff password hashes).
bool copyFileBinary(const QString& source, const QString& target, bool ownerOnly = false);
// Creates an empty file that only its owner may read and write (0600) from
// the first moment; false when it exists already or cannot be made.
bool createOwnerOnlyFile(const QString& path, QString* error = nullptr);
// Opens `file` (its name as set, not resolved against the program folder) for
// writing so that no one but its owner can read what goes in: a file it
// creates is 0600 from the first moment, and a regular file that `mode`
// truncates becomes 0600, since what it held is replaced.  An existing file
// that is appended to keeps its rights.  For files that hold bills,
// customers, the audit log or other personal or financial data.
bool openOwnerOnlyFile(QFile& file, QIODevice::OpenMode mode);

// The header line of a new file: "dd.mm.yyyy hh:nn:ss;Datei erstellt".
QString fileHeaderLine();

// Dialogs (thin wrappers; tests do not call them).
QString askSaveFileName(const QString& defaultName, QWidget* parent = nullptr);
// The chosen colour as a stored colour number, -1 when cancelled.
qint64 chooseColorDlg(QWidget* owner = nullptr);
bool isInternetConnected();

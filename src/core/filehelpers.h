#pragma once

#include <QByteArray>
#include <QColor>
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
// nullopt-like: `ok` false when the file cannot be read.
QString readFileTrimmed(const QString& path, bool* ok = nullptr);
qint64 getFileLength(const QString& path);
// `ownerOnly`: the copy is readable by its owner alone (database files hold
// the staff password hashes).
bool copyFileBinary(const QString& source, const QString& target, bool ownerOnly = false);
// Creates an empty file that only its owner may read and write (0600) from
// the first moment; false when it exists already or cannot be made.
bool createOwnerOnlyFile(const QString& path, QString* error = nullptr);

// The header line of a new file: "dd.mm.yyyy hh:nn:ss;Datei erstellt".
QString fileHeaderLine();

// Dialogs (thin wrappers; tests do not call them).
QString askSaveFileName(const QString& defaultName, QWidget* parent = nullptr);
// The chosen colour as a stored colour number, -1 when cancelled.
qint64 chooseColorDlg(QWidget* owner = nullptr);
bool isInternetConnected();

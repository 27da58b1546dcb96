#pragma once

#include <QByteArray>
#include <QColor>
#include <QFile>
#include <QString>

class QWidget;

// Small file services.  Text written here is Windows-1252 with CR LF line ends
// (files read by other programs); text read here accepts UTF-8 too.

// The outcome of writing a file this program owns: done, or why not ("path:
// the system's reason", e.g. "Der Datenträger ist voll (…).").  Never dropped:
// a write nobody looked at is a write that may have lost data unsaid.
class [[nodiscard]] FileWriteResult {
public:
    static FileWriteResult done() { return FileWriteResult(QString()); }
    static FileWriteResult failed(const QString& reason) {
        return FileWriteResult(reason.isEmpty() ? QStringLiteral("Unbekannter Fehler.") : reason);
    }
    bool ok() const { return m_error.isEmpty(); }
    explicit operator bool() const { return ok(); }
    QString error() const { return m_error; }

private:
    explicit FileWriteResult(QString error) : m_error(std::move(error)) {}
    QString m_error;
};

struct FileWriteOptions {
    // The file becomes readable and writable by its owner alone (0600):
    // files with bills, orders, customers, staff or the audit log.
    bool ownerOnly = false;
    // Pushed to the disk (fsync) before it counts as written.  Off only for
    // files whose loss in a power cut costs nothing.
    bool sync = true;
};

// Every write of a file the program owns goes through these two.  `path` is
// used as given (not resolved against the program folder).
//
// Replaces the file whole: the bytes go to a new file beside it, which is
// written, flushed, synced and checked at every step and then renamed over
// the old one.  On any failure the new file goes and the earlier file stays
// as it was.  A replaced file keeps its rights unless `ownerOnly`.
FileWriteResult replaceFileContents(const QString& path, const QByteArray& bytes,
                                    FileWriteOptions options = {});
// Adds the bytes at the end (creating the file if missing).  On any failure
// the file is cut back to its earlier length, so no half line stays.
FileWriteResult appendToFileEnd(const QString& path, const QByteArray& bytes, FileWriteOptions options = {});

// Pushes a file that another library wrote (an archive) to the disk.
FileWriteResult syncFileToDisk(const QString& path);

bool pathExists(const QString& path);
// Paths below are relative to the program folder unless absolute.
FileWriteResult createEmptyFile(const QString& path);
FileWriteResult createFileWithHeader(const QString& path);
FileWriteResult resetFileWithHeader(const QString& path);
FileWriteResult createFileWithFolder(const QString& path);
// One line (Windows-1252, CR LF) at the end of the file.
FileWriteResult appendLineToFile(const QString& text, const QString& path, FileWriteOptions options = {});
// The file replaced by the text and one CR LF.
FileWriteResult writeTextFile(const QString& text, const QString& path, FileWriteOptions options = {});
FileWriteResult writeAppFile(const QString& relativePath, const QString& text);
// The text as it stands (Windows-1252), no blanks taken off, no line end added.
FileWriteResult writeAppFileAsIs(const QString& relativePath, const QString& text);
// nullopt-like: `ok` false when the file cannot be read.
QString readFileTrimmed(const QString& path, bool* ok = nullptr);
qint64 getFileLength(const QString& path);
// `ownerOnly`: the copy is readable by its owner alone (database files hold
// the staff password hashes).
FileWriteResult copyFileBinary(const QString& source, const QString& target, bool ownerOnly = false);
// Creates an empty file that only its owner may read and write (0600) from
// the first moment; false when it exists already or cannot be made.
[[nodiscard]] bool createOwnerOnlyFile(const QString& path, QString* error = nullptr);
// Opens `file` (its name as set, not resolved against the program folder) for
// writing so that no one but its owner can read what goes in: a file it
// creates is 0600 from the first moment, and a regular file that `mode`
// truncates becomes 0600, since what it held is replaced.  An existing file
// that is appended to keeps its rights.  For files that hold bills,
// customers, the audit log or other personal or financial data.
[[nodiscard]] bool openOwnerOnlyFile(QFile& file, QIODevice::OpenMode mode);

// The header line of a new file: "dd.mm.yyyy hh:nn:ss;Datei erstellt".
QString fileHeaderLine();

// Dialogs (thin wrappers; tests do not call them).
QString askSaveFileName(const QString& defaultName, QWidget* parent = nullptr);
// The chosen colour as a stored colour number, -1 when cancelled.
qint64 chooseColorDlg(QWidget* owner = nullptr);
bool isInternetConnected();

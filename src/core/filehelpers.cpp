/*
 * Reads, writes, appends and copies the program's files, with a few small helpers for dialogs and
 * network state. Whole-file writes end in replaceFileContents, which fills a temporary file beside
 * the target and renames it over; single lines go through appendToFileEnd, which cuts a failed
 * write off again. Those two and syncFileToDisk take paths as given, while the functions built on
 * them resolve paths with appPath first. Text is written as Windows-1252, and write failures come
 * back as a FileWriteResult with a German message.
 */
#include "core/filehelpers.h"

#include "core/convert.h"
#include "core/ini.h"
#include "core/programfolder.h"

#include <QColorDialog>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QNetworkInterface>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// An exhausted quota (EDQUOT) is reported like a full disk. The system's own wording is kept in
// brackets, or stands alone for other errors.
QString systemReason(int err) {
    if (err == ENOSPC || err == EDQUOT)
        return QStringLiteral("Der Datenträger ist voll (%1).")
            .arg(QString::fromLocal8Bit(std::strerror(err)));
    if (err == EROFS)
        return QStringLiteral("Der Datenträger ist schreibgeschützt (%1).")
            .arg(QString::fromLocal8Bit(std::strerror(err)));
    return QString::fromLocal8Bit(std::strerror(err)) + QLatin1Char('.');
}

// Takes the error number as a value because later calls such as close or unlink may change errno.
FileWriteResult failedWith(const QString& path, int err) {
    return FileWriteResult::failed(
        QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), systemReason(err)));
}

// Writes all of `bytes` to `fd`; 0 or the errno of the failing step.
int writeAll(int fd, const QByteArray& bytes) {
    // A write may take fewer bytes than asked: if 4096 of 10000 go in, the next round starts at
    // offset 4096 with 5904 left. An interrupted call (EINTR) is repeated from the same offset.
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        // No progress and no error would loop forever, so it counts as a full disk.
        if (n == 0) return ENOSPC;
        done += n;
    }
    return 0;
}

// The name the bytes of a file really go to: a link is followed, so the
// file it leads to is replaced and the link stays.
QString writtenPath(const QString& path) {
    const QFileInfo fi(path);
    if (!fi.isSymLink()) return path;
    const QString target = fi.symLinkTarget();
    return target.isEmpty() ? path : target;
}

// A rename changes the folder, so the folder needs its own sync for the new name to survive a
// power cut. Failures are ignored, as the new contents are already in place by then.
void syncFolderOf(const QString& path) {
    const int dir = ::open(QFile::encodeName(QFileInfo(path).absolutePath()).constData(),
                           O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return;
    ::fsync(dir); // a folder that cannot be synced still holds the renamed file
    ::close(dir);
}
} // namespace

// Readers see either the old file or the complete new one. The temporary file must be in the same
// folder, because a rename is atomic only within one file system; the folder itself must therefore
// be writable.
FileWriteResult replaceFileContents(const QString& givenPath, const QByteArray& bytes,
                                    FileWriteOptions options) {
    const QString path = writtenPath(givenPath);
    const QFileInfo target(path);
    if (target.exists() && !target.isFile())
        return FileWriteResult::failed(QStringLiteral("%1 ist keine Datei und kann nicht geschrieben werden.")
                                           .arg(QDir::toNativeSeparators(path)));
    // With ownerOnly the result is 0600 whatever the old file had. Otherwise an existing file
    // keeps its permission bits, and a new one gets what a plain create would give: 0644 under a
    // umask of 022.
    mode_t mode = 0600;
    struct stat st {};
    const QByteArray name = QFile::encodeName(path);
    const bool existed = ::stat(name.constData(), &st) == 0;
    if (!options.ownerOnly) {
        if (existed) {
            mode = st.st_mode & 07777;
        } else {
            // The umask can be read only by setting it, hence the second call that puts it back.
            const mode_t mask = ::umask(0);
            ::umask(mask);
            mode = 0666 & ~mask;
        }
    }
    // mkstemp replaces the six X in this buffer, so they must come last, and `temp` holds the real
    // name afterwards.
    QByteArray temp = QFile::encodeName(QFileInfo(path).absolutePath() + QLatin1Char('/') + QLatin1Char('.') +
                                        target.fileName() + QStringLiteral(".neu-XXXXXX"));
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) return failedWith(path, errno);
    ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    int err = 0;
    // mkstemp creates the file as 0600; the final permissions are set before any byte goes in.
    // From here on each step runs only while `err` is 0, so the first failure is the one reported.
    if (::fchmod(fd, mode) != 0) err = errno;
    if (!err) err = writeAll(fd, bytes);
    // Must precede the rename, or a power cut could leave the name on contents that never reached
    // the disk.
    if (!err && options.sync && ::fsync(fd) != 0) err = errno;
    // Closed after a failure too. A late write error may show up only here, so it also stops the
    // rename.
    if (::close(fd) != 0 && !err) err = errno;
    if (!err && ::rename(temp.constData(), name.constData()) != 0) err = errno;
    // The rename is the only step that touches the target, so after any failure the old file is
    // unchanged and only the temporary one has to go.
    if (err) {
        ::unlink(temp.constData());
        return failedWith(path, err);
    }
    if (options.sync) syncFolderOf(path);
    return FileWriteResult::done();
}

// Adds in place instead of replacing the file. If 20 of 80 bytes reach a file of 500 before an
// error, it is cut back from 520 to 500, so no half line stays.
FileWriteResult appendToFileEnd(const QString& path, const QByteArray& bytes, FileWriteOptions options) {
    const QByteArray name = QFile::encodeName(path);
    const int fd =
        ::open(name.constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, options.ownerOnly ? 0600 : 0666);
    if (fd < 0) return failedWith(path, errno);
    int err = 0;
    struct stat st {};
    if (::fstat(fd, &st) != 0) err = errno;
    // After a failed fstat `st` is still all zero, which S_ISREG rejects below, so the file is not
    // cut to this 0.
    const off_t before = st.st_size;
    // The mode given to open counts only for a file it creates; an existing one is narrowed here
    // before the new bytes go in.
    if (!err && options.ownerOnly && (st.st_mode & 07777) != 0600 && S_ISREG(st.st_mode) &&
        ::fchmod(fd, 0600) != 0)
        err = errno;
    if (!err) err = writeAll(fd, bytes);
    if (!err && options.sync && ::fsync(fd) != 0) err = errno;
    if (err && S_ISREG(st.st_mode)) {
        // What went in of the failed write comes out again.
        if (::ftruncate(fd, before) == 0 && options.sync) ::fsync(fd);
    }
    if (::close(fd) != 0 && !err) err = errno;
    if (err) return failedWith(path, err);
    return FileWriteResult::done();
}

namespace {
// Strips spaces and tabs only; line ends stay, unlike in readFileTrimmed.
QString trimBlanks(const QString& s) {
    int b = 0, e = int(s.size());
    while (b < e && (s.at(b) == ' ' || s.at(b) == '\t'))
        ++b;
    while (e > b && (s.at(e - 1) == ' ' || s.at(e - 1) == '\t'))
        --e;
    return s.mid(b, e - b);
}
} // namespace

// A read-only descriptor is enough for fsync, so the contents cannot be changed here.
FileWriteResult syncFileToDisk(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return failedWith(path, errno);
    int err = ::fsync(fd) != 0 ? errno : 0;
    if (::close(fd) != 0 && !err) err = errno;
    if (err) return failedWith(path, err);
    return FileWriteResult::done();
}

bool pathExists(const QString& path) {
    return QFileInfo::exists(appPath(path));
}

QString fileHeaderLine() {
    return formatDateTimeText(QDateTime::currentDateTime()) + QStringLiteral(";Datei erstellt");
}

FileWriteResult createEmptyFile(const QString& path) {
    return replaceFileContents(appPath(path), {});
}

FileWriteResult createFileWithHeader(const QString& path) {
    return replaceFileContents(appPath(path), toWindows1252(fileHeaderLine() + "\r\n"));
}

FileWriteResult resetFileWithHeader(const QString& path) {
    // Replaced in one step: the old file stays until the new one is written.
    return createFileWithHeader(path);
}

// mkdir creates only the last folder of the path, so its parent must exist. A file already there
// is replaced by the header line.
FileWriteResult createFileWithFolder(const QString& path) {
    const QString p = appPath(path);
    const QString dir = QFileInfo(p).absolutePath();
    if (!QFileInfo::exists(dir) && !QDir().mkdir(dir))
        return FileWriteResult::failed(QStringLiteral("Der Ordner %1 kann nicht angelegt werden.").arg(dir));
    return createFileWithHeader(p);
}

FileWriteResult appendLineToFile(const QString& text, const QString& path, FileWriteOptions options) {
    return appendToFileEnd(appPath(path), toWindows1252(text + "\r\n"), options);
}

FileWriteResult writeTextFile(const QString& text, const QString& path, FileWriteOptions options) {
    return replaceFileContents(appPath(path), toWindows1252(text + "\r\n"), options);
}

// Blanks around the text go and one line end is added; writeAppFileAsIs does neither.
FileWriteResult writeAppFile(const QString& relativePath, const QString& text) {
    return replaceFileContents(appPath(relativePath), toWindows1252(trimBlanks(text) + "\r\n"));
}

FileWriteResult writeAppFileAsIs(const QString& relativePath, const QString& text) {
    return replaceFileContents(appPath(relativePath), toWindows1252(text));
}

// An unreadable file and an empty one both give an empty text; only `ok` tells them apart.
QString readFileTrimmed(const QString& path, bool* ok) {
    QFile f(appPath(path));
    if (!f.open(QIODevice::ReadOnly)) {
        if (ok) *ok = false;
        return {};
    }
    if (ok) *ok = true;
    QString text = decodeTextFile(f.readAll());
    // Blanks and line ends around the whole text go; those inside stay.
    int b = 0, e = int(text.size());
    auto blank = [](QChar c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (b < e && blank(text.at(b)))
        ++b;
    while (e > b && blank(text.at(e - 1)))
        --e;
    return text.mid(b, e - b);
}

// -1 for a missing path or a folder, so 0 means an existing empty file.
qint64 getFileLength(const QString& path) {
    const QFileInfo fi(appPath(path));
    if (!fi.exists() || !fi.isFile()) return -1;
    return fi.size();
}

// NewOnly makes this fail when the file exists. The permissions go in with the open call, so the
// file never has wider ones.
bool createOwnerOnlyFile(const QString& path, QString* error) {
    QFile f(appPath(path));
    if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly,
                QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        if (error) *error = QStringLiteral("%1: %2").arg(f.fileName(), f.errorString());
        return false;
    }
    return true;
}

// The permissions passed to open apply only to a file it creates. An existing file opened with
// Truncate gets them afterwards, and one opened without that flag keeps its own.
bool openOwnerOnlyFile(QFile& file, QIODevice::OpenMode mode) {
    constexpr QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    // Has to be asked before the open, which may create the file.
    const QFileInfo before(file.fileName());
    const bool replaced = before.exists() && before.isFile() && (mode & QIODevice::Truncate);
    if (!file.open(mode, ownerOnly)) return false;
    if (replaced && !file.setPermissions(ownerOnly)) {
        file.close();
        return false;
    }
    return true;
}

FileWriteResult copyFileBinary(const QString& source, const QString& target, bool ownerOnly) {
    QFile in(appPath(source));
    if (!in.open(QIODevice::ReadOnly))
        return FileWriteResult::failed(
            QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(in.fileName()), in.errorString()));
    const QByteArray bytes = in.readAll();
    // readAll returns what it got even after an error; without this check a partial copy would
    // replace the target.
    if (in.error() != QFileDevice::NoError)
        return FileWriteResult::failed(
            QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(in.fileName()), in.errorString()));
    in.close();
    return replaceFileContents(appPath(target), bytes, {.ownerOnly = ownerOnly});
}

QString askSaveFileName(const QString& defaultName, QWidget* parent) {
    return QFileDialog::getSaveFileName(parent, QString(), QDir(programFolder()).filePath(defaultName));
}

// Cancelling gives an invalid colour and so -1, which callers must check before using the number.
qint64 chooseColorDlg(QWidget* owner) {
    const QColor c = QColorDialog::getColor(Qt::white, owner);
    return c.isValid() ? rgbNumberFromColor(c) : -1;
}

// Goes by the state of the network interfaces alone: true for the first one that is up, running
// and not loopback. No host is contacted.
bool isInternetConnected() {
    for (const QNetworkInterface& iface : QNetworkInterface::allInterfaces()) {
        const auto flags = iface.flags();
        if (flags.testFlag(QNetworkInterface::IsUp) && flags.testFlag(QNetworkInterface::IsRunning) &&
            !flags.testFlag(QNetworkInterface::IsLoopBack))
            return true;
    }
    return false;
}

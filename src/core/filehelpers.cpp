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
#include <QSaveFile>

namespace {
bool writeBytes(const QString& path, const QByteArray& bytes, QIODevice::OpenMode mode, QString* error) {
    QFile f(path);
    if (!f.open(mode)) {
        if (error) *error = QStringLiteral("%1: %2").arg(path, f.errorString());
        return false;
    }
    if (f.write(bytes) != bytes.size()) {
        if (error) *error = QStringLiteral("%1: %2").arg(path, f.errorString());
        return false;
    }
    return true;
}

QString trimBlanks(const QString& s) {
    int b = 0, e = int(s.size());
    while (b < e && (s.at(b) == ' ' || s.at(b) == '\t'))
        ++b;
    while (e > b && (s.at(e - 1) == ' ' || s.at(e - 1) == '\t'))
        --e;
    return s.mid(b, e - b);
}
} // namespace

bool pathExists(const QString& path) {
    return QFileInfo::exists(appPath(path));
}

QString fileHeaderLine() {
    return formatDateTimeText(QDateTime::currentDateTime()) + QStringLiteral(";Datei erstellt");
}

bool createEmptyFile(const QString& path, QString* error) {
    return writeBytes(appPath(path), {}, QIODevice::WriteOnly | QIODevice::Truncate, error);
}

bool createFileWithHeader(const QString& path, QString* error) {
    return writeBytes(appPath(path), toWindows1252(fileHeaderLine() + "\r\n"),
                      QIODevice::WriteOnly | QIODevice::Truncate, error);
}

bool resetFileWithHeader(const QString& path, QString* error) {
    const QString p = appPath(path);
    if (QFileInfo::exists(p) && !QFile::remove(p)) {
        if (error) *error = QStringLiteral("%1 kann nicht gelöscht werden.").arg(p);
        return false;
    }
    return createFileWithHeader(p, error);
}

bool createFileWithFolder(const QString& path, QString* error) {
    const QString p = appPath(path);
    const QString dir = QFileInfo(p).absolutePath();
    if (!QFileInfo::exists(dir) && !QDir().mkdir(dir)) {
        if (error) *error = QStringLiteral("Der Ordner %1 kann nicht angelegt werden.").arg(dir);
        return false;
    }
    return createEmptyFile(p, error) && createFileWithHeader(p, error);
}

void appendLineToFile(const QString& text, const QString& path) {
    const QString p = appPath(path);
    if (!QFileInfo::exists(p) && !createEmptyFile(p)) return;
    writeBytes(p, toWindows1252(text + "\r\n"), QIODevice::WriteOnly | QIODevice::Append, nullptr);
}

void writeTextFile(const QString& text, const QString& path) {
    writeBytes(appPath(path), toWindows1252(text + "\r\n"), QIODevice::WriteOnly | QIODevice::Truncate,
               nullptr);
}

bool writeAppFile(const QString& relativePath, const QString& text, QString* error) {
    return writeBytes(appPath(relativePath), toWindows1252(trimBlanks(text) + "\r\n"),
                      QIODevice::WriteOnly | QIODevice::Truncate, error);
}

bool writeAppFileAsIs(const QString& relativePath, const QString& text, QString* error) {
    return writeBytes(appPath(relativePath), toWindows1252(text), QIODevice::WriteOnly | QIODevice::Truncate,
                      error);
}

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

qint64 getFileLength(const QString& path) {
    const QFileInfo fi(appPath(path));
    if (!fi.exists() || !fi.isFile()) return -1;
    return fi.size();
}

bool createOwnerOnlyFile(const QString& path, QString* error) {
    QFile f(appPath(path));
    if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly,
                QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        if (error) *error = QStringLiteral("%1: %2").arg(f.fileName(), f.errorString());
        return false;
    }
    return true;
}

bool openOwnerOnlyFile(QFile& file, QIODevice::OpenMode mode) {
    constexpr QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    const QFileInfo before(file.fileName());
    const bool replaced = before.exists() && before.isFile() && (mode & QIODevice::Truncate);
    if (!file.open(mode, ownerOnly)) return false;
    if (replaced && !file.setPermissions(ownerOnly)) {
        file.close();
        return false;
    }
    return true;
}

bool copyFileBinary(const QString& source, const QString& target, bool ownerOnly) {
    QFile in(appPath(source));
    if (!in.open(QIODevice::ReadOnly)) return false;
    const QByteArray bytes = in.readAll();
    if (in.error() != QFileDevice::NoError) return false;
    in.close();
    // Written beside the target and renamed over it, so a failed copy never
    // leaves a truncated target behind.
    QSaveFile out(appPath(target));
    if (!out.open(QIODevice::WriteOnly)) return false;
    if (ownerOnly && !out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) return false;
    if (out.write(bytes) != bytes.size()) return false;
    return out.commit();
}

QString askSaveFileName(const QString& defaultName, QWidget* parent) {
    return QFileDialog::getSaveFileName(parent, QString(), QDir(programFolder()).filePath(defaultName));
}

qint64 chooseColorDlg(QWidget* owner) {
    const QColor c = QColorDialog::getColor(Qt::white, owner);
    return c.isValid() ? rgbNumberFromColor(c) : -1;
}

bool isInternetConnected() {
    for (const QNetworkInterface& iface : QNetworkInterface::allInterfaces()) {
        const auto flags = iface.flags();
        if (flags.testFlag(QNetworkInterface::IsUp) && flags.testFlag(QNetworkInterface::IsRunning) &&
            !flags.testFlag(QNetworkInterface::IsLoopBack))
            return true;
    }
    return false;
}

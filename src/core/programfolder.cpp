/*
 * Remembers one program folder for the process and builds paths from it. The folder is set
 * explicitly or taken from the default at the first request, and that value then holds until the
 * next setProgramFolder.
 */
#include "core/programfolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {
QString& folderRef() {
    static QString folder;
    return folder;
}
} // namespace

void setProgramFolder(const QString& folder) {
    folderRef() = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
}

QString programFolder() {
    if (folderRef().isEmpty()) setProgramFolder(defaultProgramFolder());
    return folderRef();
}

QString programFolderWithSlash() {
    QString f = programFolder();
    // A root folder such as "/" already ends with the slash.
    if (!f.endsWith('/')) f += '/';
    return f;
}

QString normalizeSeparators(const QString& storedPath) {
    QString p = storedPath;
    p.replace('\\', '/');
    return p;
}

// Separators are converted before the absolute test, because outside Windows a backslash is an
// ordinary character in a file name. With the folder /opt/pos, "data\config.ini" gives
// /opt/pos/data/config.ini.
QString appPath(const QString& storedPath) {
    const QString p = normalizeSeparators(storedPath);
    if (p.isEmpty()) return programFolder();
    if (QDir::isAbsolutePath(p)) return QDir::cleanPath(p);
    return QDir::cleanPath(programFolderWithSlash() + p);
}

QString defaultProgramFolder() {
    const QString env = qEnvironmentVariable("POS_PROGRAM_DIR");
    if (!env.isEmpty()) return env;
    if (QCoreApplication::instance()) return QCoreApplication::applicationDirPath();
    return QDir::currentPath();
}

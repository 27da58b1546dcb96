/*
 * Gives tests a program folder of their own plus helpers for settings, locale and process checks.
 * TempProgramFolder fills a temporary folder, makes it the current program folder and clears the
 * settings cache, so settings read afterwards come from there. The staged, source and shipped
 * folders come from environment variables and are empty strings when these are unset; without a
 * staged folder, CopyOfStaged yields the same as Empty.
 */
#include "testsupport.h"

#include "core/programfolder.h"
#include "core/settings.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <csignal>

namespace {
void copyTree(const QString& from, const QString& to) {
    QDir().mkpath(to);
    QDirIterator it(from, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString src = it.next();
        // The whole relative path is compared below, so only a file "kasse" directly in the folder
        // is left out; "sub/kasse" would be copied.
        const QString rel = QDir(from).relativeFilePath(src);
        const QString dst = to + '/' + rel;
        if (it.fileInfo().isDir())
            QDir().mkpath(dst);
        else if (rel != QLatin1String("kasse")) // the till itself: tests run it from the staged folder
            QFile::copy(src, dst);
    }
}
} // namespace

QString stagedProgramFolder() {
    return qEnvironmentVariable("KASSE_PROGRAM_DIR");
}
QString sourceFolder() {
    return qEnvironmentVariable("KASSE_SOURCE_DIR");
}
QString shippedFolder() {
    return qEnvironmentVariable("KASSE_SHIPPED_DIR");
}

TempProgramFolder::TempProgramFolder(Content content) : m_dir(std::make_unique<QTemporaryDir>()) {
    if (content == CopyOfStaged && !stagedProgramFolder().isEmpty()) {
        copyTree(stagedProgramFolder(), m_dir->path());
        // A staged folder used by run.sh may hold a till's own settings and
        // audit log; tests start without, and with the databases as the
        // build generates them now (the staged ones are only added when missing).
        QFile::remove(m_dir->path() + "/data/config.ini");
        QFile::remove(m_dir->path() + "/data/protokol.posdb");
        const QString shipped = shippedFolder();
        if (!shipped.isEmpty()) {
            QDirIterator sit(shipped, QDir::Files, QDirIterator::Subdirectories);
            while (sit.hasNext()) {
                const QString src = sit.next();
                // Files ending in .part are not taken over.
                if (src.endsWith(QLatin1String(".part"))) continue;
                const QString dst = m_dir->path() + '/' + QDir(shipped).relativeFilePath(src);
                QDir().mkpath(QFileInfo(dst).absolutePath());
                // QFile::copy() refuses to overwrite, so the staged database must go before the
                // shipped one can take its place.
                QFile::remove(dst);
                QFile::copy(src, dst);
            }
        }
    }
    QDir().mkpath(m_dir->path() + "/data");
    // The folder is switched before the cache is cleared; in the other order a read in between
    // could cache the previous folder's settings again.
    setProgramFolder(m_dir->path());
    resetSettingsCache();
}

// Runs before m_dir deletes the folder, so that no cached setting outlives the files it came from.
TempProgramFolder::~TempProgramFolder() {
    resetSettingsCache();
}

QString TempProgramFolder::path() const {
    return m_dir->path();
}
QString TempProgramFolder::file(const QString& relative) const {
    return m_dir->path() + '/' + relative;
}
bool TempProgramFolder::isValid() const {
    return m_dir->isValid();
}

void TempProgramFolder::writeFile(const QString& relative, const QByteArray& bytes) const {
    const QString p = file(relative);
    QDir().mkpath(QFileInfo(p).absolutePath());
    QFile f(p);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(bytes);
}

// A file that cannot be opened gives the same empty result as an empty file.
QByteArray TempProgramFolder::readFile(const QString& relative) const {
    QFile f(file(relative));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void setMachineLocale(const QByteArray& lang) {
    qunsetenv("LC_ALL");
    qunsetenv("LC_TIME");
    qputenv("LANG", lang);
}

bool ignoresBrokenPipes(qint64 pid) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly)) return false;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (!line.startsWith("SigIgn:")) continue;
        bool ok = false;
        // The mask is hexadecimal with bit n-1 for signal n. SIGPIPE is 13 on Linux, so "SigIgn:
        // 0000000000001000" has bit 12 set and gives true.
        const qulonglong mask = line.mid(7).trimmed().toULongLong(&ok, 16);
        return ok && (mask & (1ULL << (SIGPIPE - 1))) != 0;
    }
    return false;
}

void setSetting(const QString& section, const QString& key, const QString& value) {
    // qFatal() aborts the whole test executable, not just the running test function.
    if (!writeSetting(section, key, value))
        qFatal("setSetting [%s] %s: %s", qPrintable(section), qPrintable(key),
               qPrintable(settingsWriteError()));
}

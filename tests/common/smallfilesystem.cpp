/*
 * Puts a tmpfs of limited size over a folder so that a test can run it out of space. The
 * constructor saves the folder's files, mounts, and copies them back in; fill() and release() then
 * grow and remove one filler file, and the destructor unmounts. A failure at any of the
 * constructor's steps leaves ok() false with the reason in why().
 */
#include "smallfilesystem.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

namespace {
// Copies the files below `from` to `to` (folders made), keeping their rights.
bool copyTree(const QString& from, const QString& to) {
    QDirIterator it(from, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString src = it.next();
        const QString dst = to + QLatin1Char('/') + QDir(from).relativeFilePath(src);
        if (it.fileInfo().isDir()) {
            if (!QDir().mkpath(dst)) return false;
        } else if (!QFile::copy(src, dst)) {
            return false;
        }
    }
    return true;
}
} // namespace

SmallFileSystem::SmallFileSystem(const QString& folder, qint64 bytes) : m_folder(folder) {
    QDir().mkpath(folder);
    // The mount hides what the folder holds, so the files wait here until they can be copied onto
    // the new file system.
    QTemporaryDir keep;
    if (!keep.isValid() || !copyTree(folder, keep.path())) {
        m_why = QStringLiteral("cannot keep the files of ") + folder;
        return;
    }
    const QByteArray options = "size=" + QByteArray::number(bytes) + ",mode=0755";
    if (::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", 0, options.constData()) != 0) {
        m_why =
            QStringLiteral("mount tmpfs on %1: %2").arg(folder, QString::fromLocal8Bit(std::strerror(errno)));
        return;
    }
    m_mounted = true;
    if (!copyTree(keep.path(), folder))
        m_why = QStringLiteral("the files do not fit on the small file system");
    m_mounted = m_why.isEmpty();
    // MNT_DETACH takes the mount away from the folder at once even if a file on it is still open.
    if (!m_mounted) ::umount2(QFile::encodeName(folder).constData(), MNT_DETACH);
    m_filler = folder + QStringLiteral("/.filler");
}

SmallFileSystem::~SmallFileSystem() {
    if (m_mounted) ::umount2(QFile::encodeName(m_folder).constData(), MNT_DETACH);
}

bool SmallFileSystem::fill() {
    if (!m_mounted) return false;
    const int fd =
        ::open(QFile::encodeName(m_filler).constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    const QByteArray block(4096, 'f');
    // Large blocks first, then single bytes, until nothing more goes in.
    for (qsizetype size : {qsizetype(4096), qsizetype(1)}) {
        // A short or failed write ends each pass; the single bytes then use up what was too small
        // for a 4096 byte block.
        while (::write(fd, block.constData(), size_t(size)) == ssize_t(size)) {
        }
    }
    // Only ENOSPC counts as full; another write error makes fill() return false.
    const bool full = ::write(fd, "f", 1) < 0 && errno == ENOSPC;
    ::close(fd);
    return full;
}

void SmallFileSystem::release() {
    QFile::remove(m_filler);
}

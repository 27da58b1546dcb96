/*
 * Takes write access to a file away for the object's lifetime by permission bits and, as root, by
 * the immutable flag too, since root ignores the bits. A trial open then decides ok().
 */
#include "readonlyfile.h"

#include <QFile>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

bool setImmutable(const QString& path, bool on) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    int flags = 0;
    bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (done) {
        // Changes one bit and keeps the file's other flags.
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return done;
}

} // namespace

ReadOnlyFile::ReadOnlyFile(const QString& path) : m_path(path) {
    QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    if (::geteuid() == 0) m_immutable = setImmutable(path, true);
    QFile probe(path);
    // Append keeps the content whole should the open succeed.
    m_ok = !probe.open(QIODevice::WriteOnly | QIODevice::Append);
}

ReadOnlyFile::~ReadOnlyFile() {
    // The flag goes first: permissions of an immutable file cannot be changed.
    if (m_immutable) setImmutable(m_path, false);
    QFile::setPermissions(m_path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
}

#pragma once

#include <QString>

// A small file system of its own (tmpfs) mounted on a folder for as long as
// the object lives, to be filled to its last byte: what a full disk does to
// a write, for real.  Mounting needs root; ok() is false (with why()) where
// the system refuses, and the test then skips.
//
// The folder may hold files already: they are copied onto the new file
// system first and are back as they were (the mount goes) at the end.
class SmallFileSystem {
public:
    explicit SmallFileSystem(const QString& folder, qint64 bytes = 1024 * 1024);
    ~SmallFileSystem();
    SmallFileSystem(const SmallFileSystem&) = delete;
    SmallFileSystem& operator=(const SmallFileSystem&) = delete;
    bool ok() const { return m_mounted; }
    QString why() const { return m_why; }
    // Takes every free byte with a filler file of its own; true when a write
    // of one more byte fails for lack of space.
    bool fill();
    // Gives the space of the filler back.
    void release();

private:
    QString m_folder;
    QString m_filler;
    QString m_why;
    bool m_mounted = false;
};

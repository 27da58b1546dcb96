#pragma once

#include <QString>

// Makes an existing file unwritable for this process, also when it runs as
// root (then through the file system's immutable flag), and writable again
// when it goes.  ok() is false where the file system cannot do that.
class ReadOnlyFile {
public:
    explicit ReadOnlyFile(const QString& path);
    ~ReadOnlyFile();
    ReadOnlyFile(const ReadOnlyFile&) = delete;
    ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;
    bool ok() const { return m_ok; }

private:
    QString m_path;
    bool m_immutable = false;
    bool m_ok = false;
};

#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// Builds zip archives from a list of files (libzip).  Each run adds the
// listed files to the archive, which is created when missing; an entry of the
// same name is replaced.  With Encrypt every entry gets the traditional
// PKWARE encryption, which the archive tools of auditors and older systems
// read; the password comes from PasswordRequest at each run.
// What an archive password may hold: the traditional encryption defines no
// character set, so only printable ASCII (blank to "~", at most 255
// characters) opens the archive with the same password in every tool.
QString zipPasswordRule();
// The message naming what `password` holds beyond that rule, or nullopt
// when the password is used as typed.  An empty password is not checked here.
std::optional<QString> zipPasswordRefusal(const QString& password);

class clsZip {
public:
    QString ZipFile;
    QString BasePath; // relative specs are taken from this folder
    bool Encrypt = false;
    bool StoreFolderNames = false; // false: the entry is the file name alone
    bool RecurseSubDirs = false;   // specs are files; folders are not searched

    void ClearFileSpecs() { m_specs.clear(); }
    void AddFileSpec(const QString& spec) { m_specs << spec; }
    int FileSpecCount() const { return int(m_specs.size()); }
    // 1-based, as the specs are counted.
    QString FileSpec(int index) const { return m_specs.value(index - 1); }

    // Asked for the password when Encrypt is on: fill `password`, or set
    // `cancel`.  `confirm` is true when a password was given before in this
    // run.  A cancelled or empty answer stops the run (nothing is added); so
    // does one that zipPasswordRefusal refuses.  The password is used as
    // typed, blanks included.
    std::function<void(QString& password, int maxLength, bool confirm, bool& cancel)> PasswordRequest;

    // Runs the archive; the result code (0 success) is kept for Success().
    int Zip();
    bool Success() const { return m_result == 0; }
    // Why the last run failed ("" after a success).
    QString errorString() const { return m_error; }

private:
    QStringList m_specs;
    int m_result = -1;
    QString m_error;
};

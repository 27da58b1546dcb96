#pragma once

#include "testsupport.h"
#include <QString>
#include <QTemporaryDir>
#include <memory>

// A temporary program folder for one test: made empty (with a data/ folder) or
// as a copy of the staged program folder, and made the current program folder
// for as long as it lives.
class TempProgramFolder {
public:
    enum Content { Empty, CopyOfStaged };
    explicit TempProgramFolder(Content content = Empty);
    ~TempProgramFolder();
    QString path() const;
    QString file(const QString& relative) const;
    bool isValid() const;
    // Writes a file below the folder (folders are created).
    void writeFile(const QString& relative, const QByteArray& bytes) const;
    QByteArray readFile(const QString& relative) const;

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};

// The staged program folder of the build (executable, language files,
// shipped databases) and the source tree.
QString stagedProgramFolder();

// Whether the running process `pid` ignores SIGPIPE (its SigIgn mask in
// /proc), as every program of ours does from its start.
bool ignoresBrokenPipes(qint64 pid);
QString sourceFolder();
// The databases as the build generates them (data/db_source.mdb,
// defaultbackup/protokol.posdb).
QString shippedFolder();

// Sets the machine's locale as the C library reads it (LC_ALL and LC_TIME
// unset, LANG as given): printed dates follow it, so tests of printed
// bytes fix it ("C": the program's language decides).
void setMachineLocale(const QByteArray& lang);

// Stores a setting a test starts from in data/config.ini.  A write that
// fails ends the run at once: a test on settings other than it set would
// test something else.
void setSetting(const QString& section, const QString& key, const QString& value);

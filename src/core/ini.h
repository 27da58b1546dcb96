#pragma once

#include <QHash>
#include <QString>
#include <QVector>

// An INI file held whole in memory in file order and written back whole.
// Names keep their case; lookups ignore it.  Duplicate sections and keys stay
// in memory and are written back, and every lookup uses the first one.
class clsINI {
public:
    clsINI() = default;

    // Loads the file (replacing what the instance held).  A missing file loads
    // as empty; broken lines are skipped.
    void setFilename(const QString& path);
    QString Filename() const { return m_filename; }

    bool RemoveSection(const QString& section);
    bool SectionExists(const QString& section) const;
    // Writes the whole file; false (with errorString()) when it cannot be written.
    [[nodiscard]] bool UpdateFile();
    bool ValueExists(const QString& section, const QString& valueName) const;
    QString ValueName(const QString& section, int index) const;
    bool RemoveValue(const QString& section, const QString& valueName);
    bool AddValue(const QString& section, const QString& valueName, const QString& lValue);
    int ValuesCount(const QString& section) const;
    QString value(const QString& section, const QString& valueName) const;
    void setValue(const QString& section, const QString& valueName, const QString& vData);
    QString SectionName(int index) const;
    bool AddSection(const QString& section);
    int SectionsCount() const { return int(m_sections.size()); }

    // Set when the file exists but could not be read completely: its content
    // in memory is then partial, and writing it back would lose keys.
    bool loadFailed() const { return !m_loadError.isEmpty(); }
    QString loadError() const { return m_loadError; }
    QString errorString() const { return m_writeError; }
    // The file ends inside a line: its last line has no line end, which our
    // own writes never leave (a copy or a write cut short).
    bool endsInsideLine() const { return m_endsInsideLine; }

    // A file this instance creates is made readable by its owner only.
    void setCreateOwnerOnly(bool on) { m_ownerOnly = on; }

    // Parses INI text (used by the loader; public for callers that hold text).
    // Values come back as they were set: a value the plain line cannot hold
    // (";", CR, LF, NUL, blanks at its end) is written escaped behind "%%"
    // and unescaped here; every other line reads as the format says.
    void parse(const QString& text);
    QByteArray serialize() const;

private:
    struct Key {
        QString name;
        QString value;
    };
    struct Section {
        QString name;
        QVector<Key> keys;
    };
    int sectionIndex(const QString& section) const;
    int keyIndex(const Section& s, const QString& valueName) const;

    QString m_filename;
    QVector<Section> m_sections;
    QString m_loadError;
    QString m_writeError;
    bool m_ownerOnly = false;
    bool m_endsInsideLine = false;
};

// Reads INI-style text files of our own line by line: a line that is valid
// UTF-8 is read as UTF-8, any other as Windows-1252 (a line added by hand
// with an older editor).
QString decodeTextFile(const QByteArray& bytes);

// Why a section or key name cannot be written so that the reader finds it
// under the same name ("" when it can): values are escaped where needed,
// names are not.
QString iniNameProblem(const QString& section, const QString& key);

// One INI file of the data folder with the load/read/write/save pattern the
// settings use: every read loads the file again (unless it is unchanged on
// disk), every write loads, sets and rewrites it.
class IniFileModule {
public:
    explicit IniFileModule(QString relativePath, bool ownerOnly = false);
    void load();
    QString read(const QString& section, const QString& key);
    // false with errorString() when the name cannot stand in the file or the
    // file cannot be read whole or written.
    [[nodiscard]] bool write(const QString& section, const QString& key, const QString& value);
    // Sets every value and writes the file once: all are stored or none.
    struct Value {
        QString section;
        QString key;
        QString value;
    };
    [[nodiscard]] bool writeAll(const QList<Value>& values);
    [[nodiscard]] bool save();
    QString errorString() const { return m_error; }
    clsINI& ini() { return m_ini; }
    QString path() const;
    // Forgets the remembered file state so the next read parses again.
    void invalidate();

private:
    QString m_relative;
    clsINI m_ini;
    QString m_error;
    struct Stamp {
        QString path;
        bool exists = false;
        qint64 size = -1;
        qint64 mtimeNs = -1;
        quint64 inode = 0;
        bool operator==(const Stamp&) const = default;
    };
    static Stamp stampOf(const QString& path);
    Stamp m_stamp;
    bool m_valid = false;
};

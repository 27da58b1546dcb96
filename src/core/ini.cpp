#include "core/ini.h"

#include "core/convert.h"
#include "core/filehelpers.h"
#include "core/programfolder.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <sys/stat.h>

namespace {
bool sameName(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

QString trimSpaces(const QString& s) {
    int b = 0, e = int(s.size());
    while (b < e && s.at(b) == ' ')
        ++b;
    while (e > b && s.at(e - 1) == ' ')
        --e;
    return s.mid(b, e - b);
}
} // namespace

QString decodeTextFile(const QByteArray& bytes) {
    QByteArray b = bytes;
    if (b.startsWith("\xEF\xBB\xBF")) b.remove(0, 3);
    // Line by line: one line saved by an older editor in Windows-1252 must not
    // turn the UTF-8 umlauts of every other line into two characters each.
    // CR and LF bytes never stand inside a UTF-8 sequence, so the cuts are safe.
    QStringDecoder whole(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = whole.decode(b);
    if (!whole.hasError()) return text;
    text.clear();
    qsizetype start = 0;
    while (start < b.size()) {
        qsizetype end = start;
        while (end < b.size() && b.at(end) != '\n' && b.at(end) != '\r')
            ++end;
        end = end < b.size() ? end + 1 : end;
        const QByteArrayView line(b.constData() + start, end - start);
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString decoded = utf8.decode(line);
        text += utf8.hasError() ? fromWindows1252(line.toByteArray()) : decoded;
        start = end;
    }
    return text;
}

namespace {
// A value that this reader could not give back as it stands (a ";" cuts it,
// a line break or NUL ends its line, blanks at its end are trimmed) is
// written behind this mark with those characters as "%XX".  Plain values
// are written as they are, so the file stays readable and files written
// elsewhere read as before; only a value that itself begins with the mark
// (never seen in such files) is escaped too.
const QString kEscapeMark = QStringLiteral("%%");

bool needsEscape(const QString& value) {
    if (value.startsWith(kEscapeMark) || value.endsWith(' ')) return true;
    for (const QChar c : value)
        if (c == ';' || c == '\r' || c == '\n' || c == QChar(0)) return true;
    return false;
}

QString escapedValue(const QString& value) {
    if (!needsEscape(value)) return value;
    qsizetype plainEnd = value.size();
    while (plainEnd > 0 && value.at(plainEnd - 1) == ' ')
        --plainEnd;
    QString out = kEscapeMark;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        if (c == '%' || c == ';' || c == '\r' || c == '\n' || c == QChar(0) || i >= plainEnd)
            out += QLatin1Char('%') + QString::number(c.unicode(), 16).toUpper().rightJustified(2, '0');
        else
            out += c;
    }
    return out;
}

int hexDigit(QChar c) {
    if (c >= '0' && c <= '9') return c.unicode() - '0';
    if (c >= 'A' && c <= 'F') return c.unicode() - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c.unicode() - 'a' + 10;
    return -1;
}

QString unescapedValue(const QString& stored) {
    if (!stored.startsWith(kEscapeMark)) return stored;
    QString out;
    for (qsizetype i = kEscapeMark.size(); i < stored.size(); ++i) {
        const QChar c = stored.at(i);
        if (c == '%' && i + 2 < stored.size() && hexDigit(stored.at(i + 1)) >= 0 &&
            hexDigit(stored.at(i + 2)) >= 0) {
            out += QChar(char16_t(hexDigit(stored.at(i + 1)) * 16 + hexDigit(stored.at(i + 2))));
            i += 2;
        } else {
            out += c;
        }
    }
    return out;
}
} // namespace

QString iniNameProblem(const QString& section, const QString& key) {
    auto unfit = [](const QString& name) {
        if (name.isEmpty() || name.startsWith(' ') || name.endsWith(' ')) return true;
        for (const QChar c : name)
            if (c == ';' || c == '\r' || c == '\n' || c == QChar(0)) return true;
        return false;
    };
    if (unfit(section) || section.contains(']'))
        return QStringLiteral("Der Abschnittsname „%1“ kann in einer INI-Datei nicht stehen "
                              "(leer, Leerzeichen am Rand, „;“, „]“ oder Zeilenumbruch).")
            .arg(section);
    if (unfit(key) || key.contains('=') || key.startsWith('['))
        return QStringLiteral("Der Schlüsselname „%1“ kann in einer INI-Datei nicht stehen "
                              "(leer, Leerzeichen am Rand, „;“, „=“, „[“ am Anfang oder Zeilenumbruch).")
            .arg(key);
    return QString();
}

void clsINI::setFilename(const QString& path) {
    m_filename = path;
    m_sections.clear();
    m_loadError.clear();
    m_endsInsideLine = false;
    QFileInfo fi(path);
    if (path.isEmpty() || !fi.exists()) return;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        m_loadError = QStringLiteral("%1: %2").arg(path, f.errorString());
        return;
    }
    const QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError) {
        m_loadError = QStringLiteral("%1: %2").arg(path, f.errorString());
    }
    m_endsInsideLine = !bytes.isEmpty() && !bytes.endsWith('\n') && !bytes.endsWith('\r');
    parse(decodeTextFile(bytes));
}

void clsINI::parse(const QString& text) {
    QString all = text;
    all.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    all.replace('\r', '\n');
    const QStringList lines = all.split('\n');
    Section* current = nullptr;
    for (const QString& raw : lines) {
        QString line = trimSpaces(raw);
        if (line.isEmpty() || line.startsWith(';')) continue;
        const int semi = int(line.indexOf(';'));
        if (semi >= 0) line.truncate(semi);
        if (line.startsWith('[')) {
            const int close = int(line.indexOf(']'));
            if (close >= 2) { // position 3 or later, counted from 1
                m_sections.push_back(Section{line.mid(1, close - 1), {}});
                current = &m_sections.last();
            }
            continue;
        }
        if (!current) continue;
        const int eq = int(line.indexOf('='));
        if (eq < 1) continue; // needs "=" at position 2 or later
        current->keys.push_back(Key{line.left(eq), unescapedValue(line.mid(eq + 1))});
    }
}

QByteArray clsINI::serialize() const {
    QString out;
    for (const Section& s : m_sections) {
        out += '[' + s.name + "]\r\n";
        for (const Key& k : s.keys)
            out += k.name + '=' + escapedValue(k.value) + "\r\n";
        out += QStringLiteral("\r\n");
    }
    return out.toUtf8();
}

bool clsINI::UpdateFile() {
    m_writeError.clear();
    // Written beside the old file, flushed and synced, and renamed over it:
    // a full disk, a crash or a power cut leaves either the old file or the
    // new one, never a file cut short or empty.
    const FileWriteResult written =
        replaceFileContents(m_filename, serialize(), {.ownerOnly = m_ownerOnly, .sync = true});
    if (!written) m_writeError = written.error();
    return written.ok();
}

int clsINI::sectionIndex(const QString& section) const {
    for (int i = 0; i < m_sections.size(); ++i)
        if (sameName(m_sections[i].name, section)) return i;
    return -1;
}

int clsINI::keyIndex(const Section& s, const QString& valueName) const {
    for (int i = 0; i < s.keys.size(); ++i)
        if (sameName(s.keys[i].name, valueName)) return i;
    return -1;
}

bool clsINI::RemoveSection(const QString& section) {
    const int i = sectionIndex(section);
    if (i < 0) return false;
    m_sections.removeAt(i);
    return true;
}

bool clsINI::SectionExists(const QString& section) const {
    return sectionIndex(section) >= 0;
}

bool clsINI::ValueExists(const QString& section, const QString& valueName) const {
    const int s = sectionIndex(section);
    return s >= 0 && keyIndex(m_sections[s], valueName) >= 0;
}

QString clsINI::ValueName(const QString& section, int index) const {
    const int s = sectionIndex(section);
    if (s < 0 || index < 1 || index > m_sections[s].keys.size()) return {};
    return m_sections[s].keys[index - 1].name;
}

bool clsINI::RemoveValue(const QString& section, const QString& valueName) {
    const int s = sectionIndex(section);
    if (s < 0) return false;
    const int k = keyIndex(m_sections[s], valueName);
    if (k < 0) return false;
    m_sections[s].keys.removeAt(k);
    return true;
}

bool clsINI::AddValue(const QString& section, const QString& valueName, const QString& lValue) {
    int s = sectionIndex(section);
    if (s < 0) {
        m_sections.push_back(Section{section, {}});
        s = int(m_sections.size()) - 1;
    }
    if (keyIndex(m_sections[s], valueName) >= 0) return false;
    m_sections[s].keys.push_back(Key{valueName, lValue});
    return true;
}

int clsINI::ValuesCount(const QString& section) const {
    const int s = sectionIndex(section);
    return s < 0 ? -1 : int(m_sections[s].keys.size());
}

QString clsINI::value(const QString& section, const QString& valueName) const {
    const int s = sectionIndex(section);
    if (s < 0) return {};
    const int k = keyIndex(m_sections[s], valueName);
    return k < 0 ? QString() : m_sections[s].keys[k].value;
}

void clsINI::setValue(const QString& section, const QString& valueName, const QString& vData) {
    const int s = sectionIndex(section);
    if (s < 0) {
        m_sections.push_back(Section{section, {Key{valueName, vData}}});
        return;
    }
    const int k = keyIndex(m_sections[s], valueName);
    if (k < 0)
        m_sections[s].keys.push_back(Key{valueName, vData});
    else
        m_sections[s].keys[k].value = vData;
}

QString clsINI::SectionName(int index) const {
    if (index < 1 || index > m_sections.size()) return {};
    return m_sections[index - 1].name;
}

bool clsINI::AddSection(const QString& section) {
    if (sectionIndex(section) >= 0) return false;
    m_sections.push_back(Section{section, {}});
    return true;
}

// ---------------------------------------------------------------------------

IniFileModule::IniFileModule(QString relativePath, bool ownerOnly) : m_relative(std::move(relativePath)) {
    m_ini.setCreateOwnerOnly(ownerOnly);
}

QString IniFileModule::path() const {
    return appPath(m_relative);
}

IniFileModule::Stamp IniFileModule::stampOf(const QString& path) {
    Stamp st;
    st.path = path;
    struct stat sb {};
    if (::stat(QFile::encodeName(path).constData(), &sb) == 0) {
        st.exists = true;
        st.size = sb.st_size;
        st.mtimeNs = qint64(sb.st_mtim.tv_sec) * 1000000000LL + sb.st_mtim.tv_nsec;
        st.inode = sb.st_ino;
    }
    return st;
}

void IniFileModule::invalidate() {
    m_valid = false;
}

void IniFileModule::load() {
    const QString p = path();
    const Stamp st = stampOf(p);
    // The file is parsed again whenever it changed on disk; an unchanged file
    // keeps the parse of its last load or write.
    if (m_valid && st == m_stamp && !m_ini.loadFailed()) return;
    m_ini.setFilename(p);
    m_stamp = st;
    m_valid = !m_ini.loadFailed();
}

QString IniFileModule::read(const QString& section, const QString& key) {
    load();
    return m_ini.value(section, key);
}

bool IniFileModule::save() {
    const bool ok = m_ini.UpdateFile();
    m_error = m_ini.errorString();
    m_stamp = stampOf(path());
    m_valid = ok;
    return ok;
}

bool IniFileModule::write(const QString& section, const QString& key, const QString& value) {
    return writeAll({Value{section, key, value}});
}

bool IniFileModule::writeAll(const QList<Value>& values) {
    for (const Value& v : values) {
        m_error = iniNameProblem(v.section, v.key);
        if (!m_error.isEmpty()) return false;
    }
    load();
    if (m_ini.loadFailed()) { // never write back a partly read file
        m_error = m_ini.loadError();
        return false;
    }
    for (const Value& v : values)
        m_ini.setValue(v.section, v.key, v.value);
    // A failed save leaves the values set in memory only; save() marks the
    // parse stale, so the next read sees the file as it is on disk.
    return save();
}

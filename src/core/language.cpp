/*
 * Looks up texts in INI files and writes them into the title, captions and tabs of a window. A
 * lookup runs from readProfileString to a cache held per file path, which parses a file again once
 * its size or modification time differs. Sections and keys are lower-cased both when stored and
 * when searched, so the two sides must stay alike. translateForm walks the named children of a
 * window and asks for one key per caption or tab. The cache is a plain static without a lock, so
 * lookups belong on one thread.
 */
#include "core/language.h"

#include "core/ini.h"
#include "core/programfolder.h"
#include "core/programstate.h"

#include <QAbstractButton>
#include <QAction>
#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QLibraryInfo>
#include <QMenu>
#include <QMovie>
#include <QTabBar>
#include <QTabWidget>
#include <QTranslator>
#include <QWidget>

namespace {

constexpr int kMaxText = 511; // the profile read's buffer of 512 with its NUL

// A parsed INI text: lower-case section -> lower-case key -> value (first wins).
using Profile = QHash<QString, QHash<QString, QString>>;

QString unquote(const QString& v) {
    // Two characters are the least that can form a pair, so a lone quote stays as text.
    if (v.size() >= 2) {
        const QChar f = v.front();
        if ((f == '"' || f == '\'') && v.back() == f) return v.mid(1, v.size() - 2);
    }
    return v;
}

// The pointer `current` leads into p and stays valid because p gains entries only at a section
// header, where `current` is set anew. It is null before the first header and inside a repeated
// section, and key lines are dropped then.
Profile parseProfile(const QString& text) {
    Profile p;
    QHash<QString, QString>* current = nullptr;
    QString all = text;
    all.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    all.replace('\r', '\n');
    const QStringList lines = all.split('\n');
    for (const QString& raw : lines) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(';')) continue;
        if (line.startsWith('[')) {
            const int close = int(line.indexOf(']'));
            // A header without its closing bracket is skipped, and the section before it stays
            // open.
            if (close < 0) continue;
            const QString name = line.mid(1, close - 1).trimmed().toLower();
            // A repeated section is not searched: the first one counts.
            current = p.contains(name) ? nullptr : &p[name];
            continue;
        }
        if (!current) continue;
        const int eq = int(line.indexOf('='));
        // Only the first equals sign splits a line: a=b=c stores b=c under a. A line without one,
        // or starting with one, is dropped.
        if (eq < 1) continue;
        const QString key = line.left(eq).trimmed().toLower();
        if (key.isEmpty() || current->contains(key)) continue;
        // Outer blanks go before the quotes do, so blanks inside the quotes survive.
        current->insert(key, unquote(line.mid(eq + 1).trimmed()));
    }
    return p;
}

// The files are read on every lookup in principle; a parse is kept while the
// file is unchanged on disk, so several hundred lookups do not re-read it.
struct CachedProfile {
    // No file has this size, so a fresh entry differs from the disk and is parsed on first use.
    qint64 size = -1;
    QDateTime modified;
    Profile profile;
};

// The result points into the static cache, where a later call may insert, remove or parse again.
// Use it before the next call and do not keep it.
const Profile* profileOf(const QString& file) {
    static QHash<QString, CachedProfile> cache;
    const QFileInfo fi(file);
    if (!fi.exists() || !fi.isFile()) {
        cache.remove(file);
        return nullptr;
    }
    CachedProfile& c = cache[file];
    const QDateTime modified = fi.lastModified();
    if (c.size != fi.size() || c.modified != modified) {
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly)) {
            // Dropping the entry makes the next lookup try the file again instead of serving an
            // old parse.
            cache.remove(file);
            return nullptr;
        }
        c.profile = parseProfile(decodeTextFile(f.readAll()));
        c.size = fi.size();
        c.modified = modified;
    }
    return &c.profile;
}

QString cut(QString text) {
    // The NUL is looked for first, so the length limit applies to what is left before it.
    const int nul = int(text.indexOf(QChar(0)));
    if (nul >= 0) text.truncate(nul);
    if (text.size() > kMaxText) text.truncate(kMaxText);
    return text;
}

// Tries the widget kinds in turn; an object of another kind, such as an input field, keeps its
// content.
void setCaption(QObject* o, const QString& text) {
    if (auto* b = qobject_cast<QAbstractButton*>(o)) {
        b->setText(text);
    } else if (auto* l = qobject_cast<QLabel*>(o)) {
        // A label that shows a picture is an image control: it has no caption.
        if (l->pixmap().isNull() && !l->movie()) l->setText(text);
    } else if (auto* g = qobject_cast<QGroupBox*>(o)) {
        g->setTitle(text);
    } else if (auto* m = qobject_cast<QMenu*>(o)) {
        m->setTitle(text);
    } else if (auto* a = qobject_cast<QAction*>(o)) {
        a->setText(text);
    }
}

} // namespace

QString readProfileString(const QString& file, const QString& section, const QString& key) {
    const Profile* p = profileOf(file);
    if (!p) return {};
    const auto s = p->constFind(section.trimmed().toLower());
    if (s == p->constEnd()) return {};
    // A missing key and a key with an empty value both come back as an empty string, so callers
    // cannot tell them apart.
    return cut(s->value(key.trimmed().toLower()));
}

// The path is put together on each call, so a changed strLanguage takes effect with the next
// lookup.
QString languageFilePath() {
    return programFolderWithSlash() + QStringLiteral("language/") + strLanguage + ".lng";
}

QString getLangText(const QString& code) {
    return readProfileString(languageFilePath(), QStringLiteral("Strings"), code);
}

// translateForm needs both parts: the shared object name gives the key its stem and the property
// gives the number in brackets.
void setControlArrayMember(QObject* control, const QString& arrayName, int index) {
    control->setObjectName(arrayName);
    control->setProperty("controlIndex", index);
}

int controlArrayIndex(const QObject* control) {
    const QVariant v = control->property("controlIndex");
    return v.isValid() ? v.toInt() : -1;
}

void translateForm(QWidget* form, const QString& formName) {
    if (!form) return;
    // This name serves twice, as the section and as the first part of the window's own keys.
    const QString name = !formName.isEmpty() ? formName
                         : !form->objectName().isEmpty()
                             ? form->objectName()
                             : QString::fromLatin1(form->metaObject()->className());
    const QString file = languageFilePath();
    auto read = [&](const QString& key) { return readProfileString(file, name, key); };

    if (!form->windowTitle().isEmpty()) form->setWindowTitle(read(name + ".Caption"));
    form->setProperty("Tag", read(name + ".Tag"));

    const QList<QObject*> controls = form->findChildren<QObject*>();
    for (QObject* c : controls) {
        const QString cn = c->objectName();
        // Qt names internal children with this prefix. The tab bar inside a QTabWidget is one:
        // handled here under its own name, it would overwrite the tab texts set through the tab
        // widget.
        if (cn.isEmpty() || cn.startsWith(QLatin1String("qt_"))) continue;
        // Member 2 of an array named opt reads opt(2).Caption; a control without an index reads
        // opt.Caption.
        const int index = controlArrayIndex(c);
        const QString text =
            index >= 0 ? read(QStringLiteral("%1(%2).Caption").arg(cn).arg(index)) : read(cn + ".Caption");
        if (!text.isEmpty()) setCaption(c, text);
        if (auto* tw = qobject_cast<QTabWidget*>(c)) {
            for (int n = 0; n < tw->count(); ++n)
                tw->setTabText(n, read(QStringLiteral("%1.TabCaption(%2)").arg(cn).arg(n)));
        } else if (auto* tb = qobject_cast<QTabBar*>(c)) {
            for (int n = 0; n < tb->count(); ++n)
                tb->setTabText(n, read(QStringLiteral("%1.TabCaption(%2)").arg(cn).arg(n)));
        }
    }
}

bool installQtTranslations() {
    auto* app = QCoreApplication::instance();
    if (!app) return false;
    // installTranslator does not take ownership, so the application is made the parent and keeps
    // the translator alive as long as it is in use.
    auto* translator = new QTranslator(app);
    if (!translator->load(QStringLiteral("qtbase_de"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

// Writes a ready-made SQLite database from schema and seed scripts; the build
// runs it to make the databases the program folder is shipped with.
//   kasse_mkdb --out FILE --schema SCRIPT [--seed SCRIPT]
#include "core/database.h"
#include "core/sqldialect.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QStringList>
#include <QTextStream>

namespace {
int fail(const QString& text) {
    QTextStream(stderr) << "kasse_mkdb: " << text << '\n';
    return 1;
}

bool readScript(const QString& path, QString* text) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return false;
    *text = QString::fromUtf8(f.readAll());
    return true;
}
} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QString out;
    QStringList scripts;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--out"))
            out = args[i + 1];
        else if (args[i] == QLatin1String("--schema") || args[i] == QLatin1String("--seed"))
            scripts << args[i + 1];
        else
            return fail(QStringLiteral("unknown option ") + args[i]);
    }
    if (out.isEmpty() || scripts.isEmpty())
        return fail(QStringLiteral("usage: --out FILE --schema SCRIPT [--seed SCRIPT]"));

    // Built under a temporary name and renamed, so an interrupted build never
    // leaves a half-made database behind.
    const QString tmp = out + QStringLiteral(".part");
    QFile::remove(tmp);
    bool ok = true;
    QString error;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("mkdb"));
        db.setDatabaseName(tmp);
        if (!db.open()) return fail(QStringLiteral("cannot create ") + tmp);
        for (const QString& s : scripts) {
            QString text;
            if (!readScript(s, &text)) {
                ok = false;
                error = QStringLiteral("cannot read ") + s;
                break;
            }
            if (!sql::runScript(db, text, &error)) {
                ok = false;
                error = QFileInfo(s).fileName() + QStringLiteral(": ") + error;
                break;
            }
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("mkdb"));
    if (!ok) {
        QFile::remove(tmp);
        return fail(error);
    }
    QFile::remove(out);
    if (!QFile::rename(tmp, out)) return fail(QStringLiteral("cannot write ") + out);
    return 0;
}

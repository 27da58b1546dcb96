/*
 * Packs a list of files into a ZIP archive through libzip, optionally encrypted with a password
 * obtained from a callback. Zip() resolves the files first, then asks for and checks the password,
 * and opens the archive after both have succeeded. Entries are queued one by one and written when
 * the archive is closed. A failure leaves its message in m_error and returns 1; once the archive
 * is open, it is also discarded, dropping the queued changes.
 */
#include "core/clszip.h"

#include "core/convert.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <zip.h>

namespace {
constexpr int kMaxPassword = 256;

QString zipErrorText(zip_error_t* e) {
    const QString text = QString::fromLocal8Bit(zip_error_strerror(e));
    const int system = zip_error_code_system(e);
    // The system code is an errno only for this error type; for others it may be, say, a zlib
    // code, so the type is tested too.
    if (zip_error_system_type(e) == ZIP_ET_SYS && (system == ENOSPC || system == EDQUOT))
        return QStringLiteral("Der Datenträger ist voll (%1).").arg(text);
    return text;
}
} // namespace

QString zipPasswordRule() {
    return QStringLiteral(
               "Erlaubt sind die Buchstaben A-Z und a-z ohne Umlaute, Ziffern, Leerzeichen und die "
               "Satzzeichen der Tastatur (druckbares ASCII), höchstens %1 Zeichen.")
        .arg(kMaxPassword - 1);
}

std::optional<QString> zipPasswordRefusal(const QString& password) {
    QStringList outside;
    for (qsizetype i = 0; i < password.size(); ++i) {
        QString character(password.at(i));
        // A surrogate pair is taken as one character and the index moves past its second half, so
        // an emoji is listed once and whole. A lone surrogate is listed as well.
        if (password.at(i).isHighSurrogate() && i + 1 < password.size() &&
            password.at(i + 1).isLowSurrogate())
            character += password.at(++i);
        else if (password.at(i).unicode() >= 0x20 && password.at(i).unicode() < 0x7F)
            continue;
        if (!outside.contains(character)) outside << character;
    }
    if (!outside.isEmpty())
        return QStringLiteral("Das Passwort enthält Zeichen, die das Archiv nicht sicher aufnimmt: %1. %2")
            .arg(namedCharacters(outside), zipPasswordRule());
    // By now every character is ASCII, so size() counts real characters: 255 pass, 256 are
    // refused.
    if (password.size() >= kMaxPassword)
        return QStringLiteral("Das Passwort ist %1 Zeichen lang. %2")
            .arg(password.size())
            .arg(zipPasswordRule());
    return std::nullopt;
}

int clsZip::Zip() {
    m_error.clear();
    // Stays 1 until the archive has been closed successfully.
    m_result = 1;
    auto fail = [this](const QString& why) {
        m_error = why;
        return m_result = 1;
    };
    if (ZipFile.trimmed().isEmpty()) return fail(QStringLiteral("Kein Archiv angegeben."));
    if (m_specs.isEmpty()) return fail(QStringLiteral("Keine Datei angegeben."));

    const QDir base(BasePath.trimmed().isEmpty() ? QDir::currentPath() : BasePath.trimmed());
    QStringList files;
    for (const QString& spec : std::as_const(m_specs)) {
        // A relative path is resolved against the base folder, an absolute one ignores it. A
        // directory fails the test below like a missing file.
        const QFileInfo fi(base, QString(spec).replace(QLatin1Char('\\'), QLatin1Char('/')));
        if (!fi.isFile()) return fail(QStringLiteral("%1: Datei nicht gefunden").arg(spec));
        files << fi.absoluteFilePath();
    }

    QByteArray password;
    if (Encrypt) {
        if (!zip_encryption_method_supported(ZIP_EM_TRAD_PKWARE, 1))
            return fail(QStringLiteral("Die Verschlüsselung wird von dieser libzip nicht unterstützt."));
        QString answer;
        bool cancel = false;
        // Without a callback the answer stays empty and ends as a missing password.
        if (PasswordRequest) PasswordRequest(answer, kMaxPassword, false, cancel);
        if (cancel || answer.isEmpty()) return fail(QStringLiteral("Kein Passwort angegeben."));
        if (const auto refusal = zipPasswordRefusal(answer)) return fail(*refusal);
        password = answer.toLatin1();
    }

    int error = 0;
    // ZIP_CREATE keeps the entries of an existing archive and starts a new one where there is
    // none.
    zip_t* archive = zip_open(QFile::encodeName(ZipFile).constData(), ZIP_CREATE, &error);
    if (!archive) {
        zip_error_t e;
        zip_error_init_with_code(&e, error);
        const QString text = zipErrorText(&e);
        zip_error_fini(&e);
        return fail(QStringLiteral("%1: %2").arg(ZipFile, text));
    }
    for (const QString& file : std::as_const(files)) {
        const QByteArray path = QFile::encodeName(file);
        zip_source_t* source = zip_source_file(archive, path.constData(), 0, -1);
        // With base /a, the file /a/b/c.txt is stored as b/c.txt or as c.txt. Without folders,
        // files of equal name share one entry and the last one wins.
        const QString entry =
            StoreFolderNames ? QDir(base).relativeFilePath(file) : QFileInfo(file).fileName();
        const zip_int64_t index = source ? zip_file_add(archive, entry.toUtf8().constData(), source,
                                                        ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8)
                                         : -1;
        if (index < 0) {
            // The archive owns the source only after a successful add; until then it must be freed
            // here.
            if (source) zip_source_free(source);
            // The text is fetched before zip_discard, which frees the archive and its error.
            const QString why = QStringLiteral("%1: %2").arg(file, zipErrorText(zip_get_error(archive)));
            zip_discard(archive);
            return fail(why);
        }
        // A replaced entry keeps the encryption of the old one unless told
        // otherwise, so the method is set either way.
        if (zip_file_set_encryption(archive, zip_uint64_t(index), Encrypt ? ZIP_EM_TRAD_PKWARE : ZIP_EM_NONE,
                                    Encrypt ? password.constData() : nullptr) < 0) {
            const QString why = QStringLiteral("%1: %2").arg(file, zipErrorText(zip_get_error(archive)));
            zip_discard(archive);
            return fail(why);
        }
    }
    // File contents are read and compressed here, so an unreadable file or a full disk may show up
    // only now. A failed close leaves the archive open, hence the discard.
    if (zip_close(archive) < 0) {
        const QString why = QStringLiteral("%1: %2").arg(ZipFile, zipErrorText(zip_get_error(archive)));
        zip_discard(archive);
        return fail(why);
    }
    return m_result = 0;
}

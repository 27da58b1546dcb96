#include "core/startup.h"

#include "core/convert.h"
#include "core/database.h"
#include "core/defaults.h"
#include "core/filehelpers.h"
#include "core/frmdbmessage.h"
#include "core/frmsetup.h"
#include "core/journal.h"
#include "core/language.h"
#include "core/loginstandin.h"
#include "core/msgbox.h"
#include "core/portnumber.h"
#include "core/printclaims.h"
#include "core/programfolder.h"
#include "core/programstate.h"
#include "core/scrambler.h"
#include "core/settings.h"
#include "core/version.h"
#include "core/windowregistry.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QLockFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

namespace {

std::unique_ptr<QLockFile>& lockRef() {
    static std::unique_ptr<QLockFile> lock;
    return lock;
}

// Reads a whole-number setting; the error names it when it is none.
std::optional<SettingError> readInt(const QString& section, const QString& key, int& out) {
    const QString text = readSetting(section, key);
    const auto v = vbCInt(text);
    if (!v) return SettingError{section, key, text, QStringLiteral("eine ganze Zahl")};
    out = *v;
    return std::nullopt;
}

} // namespace

QString singleInstanceLockPath() {
    return appPath(QStringLiteral("data/kasse.lock"));
}

namespace {

// Why no file can be written into `folder`: a small file is written there
// and removed again, and the system's reason is named.
QString writeFailureCause(const QString& folder) {
    const QByteArray path = QFile::encodeName(folder + QStringLiteral("/.kasse.lock.probe"));
    int err = 0;
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        err = errno;
    } else {
        const char block[512] = {};
        if (::write(fd, block, sizeof block) != ssize_t(sizeof block)) err = errno ? errno : ENOSPC;
        if (!err && ::fsync(fd) != 0) err = errno;
        ::close(fd);
        ::unlink(path.constData());
    }
    const QString reason = err ? QString::fromLocal8Bit(std::strerror(err)) : QString();
    if (err == ENOSPC || err == EDQUOT) return QStringLiteral("Der Datenträger ist voll (%1).").arg(reason);
    if (err == EROFS) return QStringLiteral("Der Datenträger ist schreibgeschützt (%1).").arg(reason);
    if (err) return reason + QLatin1Char('.');
    return QStringLiteral("Der Grund ist unbekannt.");
}

} // namespace

InstanceLock acquireSingleInstanceLock() {
    InstanceLock out;
    if (lockRef() && lockRef()->isLocked()) {
        out.status = InstanceLock::Acquired;
        return out;
    }
    const QString folder = appPath(QStringLiteral("data"));
    QDir().mkpath(folder);
    auto lock = std::make_unique<QLockFile>(singleInstanceLockPath());
    // Only a live owner counts: a lock left by a crashed instance is taken over.
    lock->setStaleLockTime(0);
    if (lock->tryLock(0)) {
        lockRef() = std::move(lock);
        out.status = InstanceLock::Acquired;
        return out;
    }
    switch (lock->error()) {
    case QLockFile::LockFailedError:
        out.status = InstanceLock::HeldByRunningInstance;
        break;
    case QLockFile::PermissionError:
        // A folder we cannot write to cannot hold the lock; the settings file
        // will report that problem more clearly than a false "already running".
        out.status = InstanceLock::Acquired;
        break;
    default:
        out.status = InstanceLock::Failed;
        out.error = QStringLiteral("Das Programm kann nicht starten: die Sperrdatei %1 kann nicht angelegt "
                                   "werden.\n%2")
                        .arg(QDir::toNativeSeparators(singleInstanceLockPath()), writeFailureCause(folder));
        break;
    }
    return out;
}

void releaseSingleInstanceLock() {
    lockRef().reset();
}

QString settingErrorMessage(const SettingError& e) {
    if (!e.writeFailure.isEmpty())
        return e.writeFailure +
               QStringLiteral("\nBitte sorgen Sie für Platz und Schreibrechte und starten Sie "
                              "das Programm neu.");
    return QStringLiteral("Die Einstellung [%1] %2 in data\\config.ini ist nicht %3: \"%4\".\n"
                          "Bitte korrigieren Sie den Wert und starten Sie das Programm neu.")
        .arg(e.section, e.key, e.expected, e.value);
}

double startGeldValue(const QString& text) {
    const auto v = parseNumber(text);
    if (!v) return 0;
    return parseNumber(formatAmount(*v)).value_or(0);
}

std::optional<SettingError> readProgramState() {
    const QString P = QStringLiteral("PROGRAMM"), G = QStringLiteral("GLOBAL");
    if (auto e = readInt(P, QStringLiteral("KassenBtnFont"), intKassenBtnFont)) return e;
    if (auto e = readInt(P, QStringLiteral("KassenTextFont"), intKassenTextFont)) return e;
    if (auto e = readInt(P, QStringLiteral("KassenFormFont"), intKassenFormFont)) return e;
    blnHauptkasseOnline = true;
    strKassenID = readSetting(G, QStringLiteral("KassenID"));
    dblStartGeld = startGeldValue(readSetting(G, QStringLiteral("StartGeld")));
    pumpMessages();
    if (auto e = readInt(G, QStringLiteral("KassenID"), intKassenID)) return e;
    // Checked only: a port that is none stops the start (TCP ports run to 65535).
    const QString terminalPort = readSetting(P, QStringLiteral("TerminalPort"));
    if (!parsePortNumber(terminalPort))
        return SettingError{P, QStringLiteral("TerminalPort"), terminalPort,
                            QStringLiteral("eine Portnummer von 1 bis 65535")};
    strTerminalIP = readSetting(P, QStringLiteral("TerminalIP"));
    if (strTerminalIP.isEmpty()) strTerminalIP = QStringLiteral("127.0.0.1");
    if (auto e = readInt(G, QStringLiteral("KassenStatus"), intKassenStatus)) return e;
    if (auto e = readInt(G, QStringLiteral("ArtikelPosition"), intArtikelPosition)) return e;
    varBackground = readSetting(G, QStringLiteral("Background"));
    strCustomerDisplayPort = readSetting(QStringLiteral("DRUCKER"), QStringLiteral("CustomerDisplayPort"));
    int farbschema = 1;
    if (auto e = readInt(G, QStringLiteral("Farbschema"), farbschema)) return e;
    applyColorScheme(farbschema);
    // Read at each print job; a value the printing would pass over in silence
    // is named here instead.
    const QString timeout = readSetting(QStringLiteral("DRUCKER"), QStringLiteral("PrinterTimeout"));
    const auto ms = parseNumber(timeout);
    if (!timeout.trimmed().isEmpty() && (!ms || *ms < 100 || *ms > 60000))
        return SettingError{QStringLiteral("DRUCKER"), QStringLiteral("PrinterTimeout"), timeout,
                            QStringLiteral("eine Zahl von 100 bis 60000 (Millisekunden)")};
    return std::nullopt;
}

std::optional<SettingError> migrateSettings(const QString& versionText) {
    const SettingError bad{QStringLiteral("GLOBAL"), QStringLiteral("Version"), versionText,
                           QStringLiteral("eine Versionsnummer")};
    if (versionText.isEmpty()) return std::nullopt;
    bool ok1 = true, ok2 = true;
    const int major = getVersionPart(versionText, 1, &ok1);
    const int minor = getVersionPart(versionText, 2, &ok2);
    if (!ok1 || !ok2) return bad;
    if (major == 3 && minor == 2) {
        bool ok3 = true;
        const int revision = getVersionPart(versionText, 3, &ok3);
        if (!ok3) return bad;
        if (revision < 7) {
            // These versions kept the database password in plain text.
            const QString plain = readSetting(QStringLiteral("GLOBAL"), QStringLiteral("DBPass"));
            // Both at once: a password scrambled under the old version number
            // would be scrambled again at the next start.
            if (const auto error = writeSettingsOrSay(
                    {{QStringLiteral("GLOBAL"), QStringLiteral("DBPass"),
                      scrambleText(plain, scrambleKey(ScrambleKey::DatabasePassword), kScramble)},
                     {QStringLiteral("GLOBAL"), QStringLiteral("Version"),
                      QString::fromLatin1(kasse::versionText)}})) {
                SettingError failed = bad;
                failed.writeFailure = *error;
                return failed;
            }
            pumpMessages();
        }
    }
    pumpMessages();
    return std::nullopt;
}

FileWriteResult provideProtokolDatabase() {
    const QString target = QStringLiteral("data/protokol.posdb");
    if (fileExists(target)) return FileWriteResult::done();
    // Without a shipped copy there is nothing to provide (the connection
    // then says what is missing).
    if (!fileExists(QStringLiteral("defaultbackup/protokol.posdb"))) return FileWriteResult::done();
    return copyFileBinary(appPath(QStringLiteral("defaultbackup/protokol.posdb")), appPath(target), true);
}

bool identityCheckDue(const QString& dbNetzwerk, int revision) {
    const auto n = vbCInt(dbNetzwerk);
    return n && *n == 0 && revision > 26;
}

QWidget* showLoginWindow() {
    QWidget* login = findTopLevelWindow(programwindows::Login);
    if (!login) login = createProgramWindow(programwindows::Login);
    if (!login) login = new LoginStandIn;
    login->show();
    login->raise();
    login->activateWindow();
    if (auto* pass = login->findChild<QLineEdit*>(QStringLiteral("txtPass"))) pass->setFocus();
    return login;
}

QWidget* showDatabaseSettingsWindow() {
    QWidget* w = findTopLevelWindow(programwindows::DatabaseSettings);
    if (!w) w = createProgramWindow(programwindows::DatabaseSettings);
    if (!w) return nullptr;
    w->show();
    w->raise();
    w->activateWindow();
    return w;
}

StartUpOutcome runStartUp() {
    StartUpOutcome out;

    // 1. One instance per program folder.
    const InstanceLock lock = acquireSingleInstanceLock();
    if (lock.status == InstanceLock::HeldByRunningInstance) {
        out.result = StartUpResult::AlreadyRunning;
        out.detail = QStringLiteral("Das Programm ist bereits gestartet.");
        systemMessage(out.detail);
        return out;
    }
    if (lock.status == InstanceLock::Failed) {
        out.result = StartUpResult::LockFailed;
        out.detail = lock.error;
        systemMessage(out.detail, QStringLiteral("Start"), 3);
        return out;
    }

    // 2. The wait splash stays until the sequence is done.
    frmSetup::showSplash();
    struct CloseSplash {
        ~CloseSplash() { frmSetup::closeSplash(); }
    } closeSplash;

    // 3. and 4. The audit log; a failure here only costs the audit lines of this run.
    if (const FileWriteResult made = provideProtokolDatabase(); !made)
        systemMessage(QStringLiteral("Das Protokoll data\\protokol.posdb konnte nicht angelegt werden; "
                                     "die Protokollzeilen dieses Laufs gehen verloren.\n") +
                          made.error(),
                      QStringLiteral("Einstellungen"), 3);
    pumpMessages();
    openProtokolConnection();

    // 6. Every key of the settings file, then 5. the language: read after the
    // file exists, so that the very first start has its texts too.
    QString error;
    if (!ensureConfigFile(&error)) {
        out.result = StartUpResult::SettingsError;
        out.detail =
            settingsModule().ini().endsInsideLine()
                ? error
                : QStringLiteral("Die Einstellungsdatei data\\config.ini kann nicht geschrieben werden.\n%1")
                      .arg(error);
        systemMessage(out.detail, QStringLiteral("Einstellungen"), 3);
        return out;
    }
    pumpMessages();
    strLanguage = readSetting(QStringLiteral("GLOBAL"), QStringLiteral("Language"));

    // 7. and 8. Program state and migration: an unusable value stops the start
    // with a message that names it.
    const QString version = readSetting(QStringLiteral("GLOBAL"), QStringLiteral("Version"));
    std::optional<SettingError> bad = readProgramState();
    if (!bad) bad = migrateSettings(version);
    if (bad) {
        out.result = StartUpResult::SettingsError;
        out.detail = settingErrorMessage(*bad);
        systemMessage(out.detail, QStringLiteral("Einstellungen"), 3);
        return out;
    }
    pumpMessages();

    // 9. The main database, a second attempt with the settings it was given.
    if (!connectDatabase(&error)) {
        QString second;
        if (!reopenDatabase(&second)) {
            if (!second.isEmpty()) error = second;
            out.result = StartUpResult::DatabaseFailed;
            out.detail = getLangText(QStringLiteral("0044")) + '\n' + getLangText(QStringLiteral("0045")) +
                         '\n' + error;
            systemMessage(out.detail, getLangText(QStringLiteral("0046")));
            frmSetup::closeSplash();
            out.window = showDatabaseSettingsWindow();
            return out;
        }
    }

    // 10. Schema upgrade; its failures are shown but do not stop the start.
    QString upgradeMessage;
    checkSchemaUpgrade(&upgradeMessage);
    if (!upgradeMessage.isEmpty())
        systemMessage(QStringLiteral("Die Aktualisierung der Datenbank ist nicht vollständig gelungen:\n") +
                          upgradeMessage,
                      QStringLiteral("Update"), 1);

    // Prints this terminal left unfinished when it went (claims on order
    // lines, see printclaims.h) are given back: their lines are printed again
    // at the next Saldo or talon, marked as a repeat.  A failure is noted;
    // the next Saldo tries again and says it.
    const QString released = releaseStalePrintClaims(objConn());
    if (!released.isEmpty())
        writeJournal(QStringLiteral("Unterbrochene Drucke nicht freigegeben: ") + released);

    // 11. Database identity (not in this version: it needs a revision above 26).
    if (identityCheckDue(readSetting(QStringLiteral("GLOBAL"), QStringLiteral("DBNetzwerk")),
                         kasse::versionRevision)) {
        const bool same = checkDatabaseIdentity();
        pumpMessages();
        if (const auto error = renewDatabaseIdentity())
            systemMessage(*error, QStringLiteral("Einstellungen"), 3);
        if (!same) {
            frmSetup::closeSplash();
            auto* dbMessage = new frmDBMessage;
            dbMessage->show();
            out.result = StartUpResult::IdentityChanged;
            out.window = dbMessage;
            return out;
        }
    }

    // 12. Hand over to the login.
    out.window = showLoginWindow();
    out.result = StartUpResult::LoginShown;
    return out;
}

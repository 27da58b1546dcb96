/*
 * Offers a last database backup and then ends the program. The constructor fills the labels from
 * the settings and decides who sees the settings button. cmdSichern_Click runs the backup,
 * reconnects, reports and journals the outcome, and ends the program unless intBackupOnly is 1.
 * cmdEnd_Click cleans up and ends without a backup, while cmdSettings_Click gives way to the
 * database settings. These handlers close the window, which also deletes it; a missing backup
 * folder is the case that leaves it open for another try.
 */
#include "core/frmendmessage.h"

#include "core/convert.h"
#include "core/database.h"
#include "core/frmsetup.h"
#include "core/journal.h"
#include "core/language.h"
#include "core/lookups_orders.h"
#include "core/lookups_staff.h"
#include "core/msgbox.h"
#include "core/programend.h"
#include "core/programfolder.h"
#include "core/programstate.h"
#include "core/settings.h"
#include "core/startup.h"

#include <QCheckBox>
#include <QDir>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QMovie>
#include <QPushButton>
#include <QScreen>

frmEndMessage::frmEndMessage(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("frmEndMessage"));
    setWindowTitle(QStringLiteral(" Belamir Rivesk"));
    setAttribute(Qt::WA_DeleteOnClose);
    setAutoFillBackground(true);

    auto* grid = new QGridLayout(this);
    auto* strip = new QLabel(QStringLiteral("Datensicherung..."), this);
    strip->setObjectName(QStringLiteral("lblTitle"));
    strip->setAutoFillBackground(true);
    QPalette sp = strip->palette();
    sp.setColor(QPalette::Window, QColor(0x4F, 0x59, 0x82));
    sp.setColor(QPalette::WindowText, Qt::white);
    strip->setPalette(sp);
    QFont bold = strip->font();
    bold.setBold(true);
    bold.setPointSize(12);
    strip->setFont(bold);
    m_lblLast = new QLabel(QStringLiteral("Letzte Datensicherung:"), this);
    m_lblLast->setObjectName(QStringLiteral("lblLastDatenSicherung"));
    auto* folderCaption = new QLabel(QStringLiteral("Backup - Verzeichnis:"), this);
    folderCaption->setObjectName(QStringLiteral("Label2"));
    m_lblBackupName = new QLabel(this);
    m_lblBackupName->setObjectName(QStringLiteral("lblBackupName"));
    m_cmdSettings = new QPushButton(QStringLiteral("Einstellungen"), this);
    m_cmdSettings->setObjectName(QStringLiteral("cmdSettings"));
    m_chSichern =
        new QCheckBox(QStringLiteral(" Datenbank komprimieren und im Backup-Verzeichnis sichern"), this);
    m_chSichern->setObjectName(QStringLiteral("chSichern"));
    m_chSichern->setChecked(true);
    m_lblWait = new QLabel(QStringLiteral("... warten Sie bitte ..."), this);
    m_lblWait->setObjectName(QStringLiteral("lblWait"));
    m_animation = new QLabel(this);
    m_animation->setObjectName(QStringLiteral("Animation1"));
    m_movie = new QMovie(appPath(QStringLiteral("images/AGleiste.gif")), QByteArray(), this);
    m_animation->setMovie(m_movie);
    auto* cmdSichern = new QPushButton(QStringLiteral("Sicherung beginnen"), this);
    cmdSichern->setObjectName(QStringLiteral("cmdSichern"));
    auto* cmdEnd = new QPushButton(QStringLiteral("Programm beenden"), this);
    cmdEnd->setObjectName(QStringLiteral("cmdEnd"));

    grid->addWidget(strip, 0, 0, 1, 2);
    grid->addWidget(m_lblLast, 1, 0, 1, 2);
    grid->addWidget(folderCaption, 2, 0);
    grid->addWidget(m_cmdSettings, 2, 1);
    grid->addWidget(m_lblBackupName, 3, 0, 1, 2);
    grid->addWidget(m_chSichern, 4, 0, 1, 2);
    grid->addWidget(m_lblWait, 5, 0);
    grid->addWidget(m_animation, 5, 1);
    grid->addWidget(cmdSichern, 6, 0);
    grid->addWidget(cmdEnd, 6, 1);

    connect(cmdSichern, &QPushButton::clicked, this, &frmEndMessage::cmdSichern_Click);
    connect(cmdEnd, &QPushButton::clicked, this, &frmEndMessage::cmdEnd_Click);
    connect(m_cmdSettings, &QPushButton::clicked, this, &frmEndMessage::cmdSettings_Click);

    // Load.
    translateForm(this);
    // An explicit hide is needed here: children that were never hidden would appear together with
    // the window.
    showWait(false);
    // Operator 1 keeps the settings button without a check; others need right 5. The check goes to
    // the installed hasUserRight service if there is one, else to getUserRight, where an ID that
    // is not a number counts as 0.
    const auto operatorNumber = parseNumber(strKellnerID);
    if (!operatorNumber || *operatorNumber != 1) {
        const auto& rights = programEndServices().hasUserRight;
        m_cmdSettings->setVisible(rights ? rights(strKellnerID, 5)
                                         : getUserRight(qint64(operatorNumber.value_or(0)), 5) == 1);
    }
    m_lblBackupName->setText(readSetting(QStringLiteral("SERVICE"), QStringLiteral("DBsavepath")));
    const QString last = readSetting(QStringLiteral("GLOBAL"), QStringLiteral("DBLastSecure"));
    m_lblLast->setText(!last.isEmpty()
                           ? QStringLiteral("vorhanden ") + last
                           : getLangText(QStringLiteral("0057")) + ' ' + getLangText(QStringLiteral("0058")));

    resize(520, 300);
    if (const QScreen* s = QGuiApplication::primaryScreen())
        move(s->geometry().center() - QPoint(width() / 2, height() / 2));
}

// Label, animation and movie switch together, so the movie does not keep running while hidden.
void frmEndMessage::showWait(bool on) {
    m_lblWait->setVisible(on);
    m_animation->setVisible(on);
    if (on)
        m_movie->start();
    else
        m_movie->stop();
}

void frmEndMessage::cmdSichern_Click() {
    const bool ticked = m_chSichern->isChecked();
    if (ticked) showWait(true);
    // The wait label needs pending events handled before it can be drawn, and the backup call
    // below returns only once it has an outcome.
    pumpMessages();
    const BackupOutcome b = runDatabaseBackup(ticked);
    // Leaves before the reconnect, the journal and the program end. The wait display is taken down
    // again so that the dialog is usable as before.
    if (b.kind == BackupOutcome::FolderMissing) {
        systemMessage(backupFolderMissingText(b.folder), QStringLiteral("Datensicherung..."), 0, this);
        showWait(false);
        return; // the user may untick the box, change the folder or end
    }
    pumpMessages();
    showWait(false);
    connectDatabase(); // keeps an open connection; opens it again after a failure
    pumpMessages();

    // Used for the journal only. With folder and file name both empty the path stays empty;
    // otherwise QDir would yield the bare folder that appPath returns for an empty name.
    const QString target = b.folder.isEmpty() && b.fileName.isEmpty()
                               ? QString()
                               : QDir::toNativeSeparators(QDir(appPath(b.folder)).filePath(b.fileName));
    const bool done = b.kind == BackupOutcome::Done;
    QString text = done ? QStringLiteral("Die Sicherung wurde erfolgrech abgeschlossen.")
                        : QStringLiteral("Bei der Sicherung ist ein Fehler aufgetreten.");
    // A copy that was made but whose date could not be noted.
    if (done && !b.error.isEmpty()) text += QStringLiteral("\r\n") + b.error;
    // The journal has its own sentence, followed by the target path; the extra line from b.error
    // is shown on screen but not journalled.
    const QString journal = done ? QStringLiteral("Die Sicherung wurde erfolgreich abgeschlossen.")
                                 : QStringLiteral("Bei der Sicherung ist ein Fehler aufgetreten.");
    // Both journal lines depend on the box returning 1, its Ok button. With another return value
    // they are skipped, but the window still closes and the program end below still applies.
    if (MsgCstm(text, QStringLiteral("Datensicherung..."), 2, 1, false, {QStringLiteral("Ok")}) == 1) {
        writeJournal(journal + target);
        writeJournal(QStringLiteral("Programm beenden"));
    }
    pumpMessages();
    close();
    // With intBackupOnly at 1 just this dialog goes and the program runs on.
    if (intBackupOnly != 1) endProgram(0);
}

void frmEndMessage::cmdEnd_Click() {
    // An installed cleanupTische service takes the place of the built-in function; one of the two
    // runs before the program ends.
    if (programEndServices().cleanupTische)
        programEndServices().cleanupTische();
    else
        cleanupTische();
    pumpMessages();
    close();
    frmSetup::closeSplash();
    endProgram(0);
}

// Closes first because this window stays on top and could cover the settings window. The program
// keeps running and no backup is made.
void frmEndMessage::cmdSettings_Click() {
    close();
    showDatabaseSettingsWindow();
}

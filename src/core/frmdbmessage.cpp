/*
 * Offers the reasons read from a file in a combo box and writes the chosen one to the journal
 * before opening the login. The constructor fills the box and remembers in m_fileFound whether the
 * file could be read; cmdSave_Click uses that flag to decide whether the placeholder counts as an
 * answer.
 */
#include "core/frmdbmessage.h"

#include "core/filehelpers.h"
#include "core/journal.h"
#include "core/language.h"
#include "core/msgbox.h"
#include "core/programfolder.h"
#include "core/startup.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

QStringList dbChangeReasons(bool* fileFound) {
    QStringList entries{QStringLiteral(" -- Grund auswählen -- ")};
    bool ok = false;
    const QString path = appPath(QStringLiteral("data/DBRepair.ini"));
    // A missing file and an unreadable one both leave `ok` false, so the caller gets the
    // placeholder alone in either case.
    const QString text = pathExists(path) ? readFileTrimmed(path, &ok) : QString();
    if (fileFound) *fileFound = ok;
    if (ok) {
        QString all = text;
        // Makes CR LF and bare LF files split alike; otherwise a CR would stay at the end of each
        // entry.
        all.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        entries += all.split('\n');
    }
    return entries;
}

frmDBMessage::frmDBMessage(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName(QStringLiteral("frmDBMessage"));
    setWindowTitle(QStringLiteral("Warnung!"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    auto* heading = new QLabel(QStringLiteral("Datenbank wird gewechselt"), this);
    heading->setObjectName(QStringLiteral("Label1"));
    QFont f = heading->font();
    f.setPointSize(14);
    f.setBold(true);
    heading->setFont(f);
    auto* picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("Image1"));
    picture->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(48, 48));
    m_combo = new QComboBox(this);
    m_combo->setObjectName(QStringLiteral("ComboGround"));
    auto* save = new QPushButton(QStringLiteral("speichern"), this);
    save->setObjectName(QStringLiteral("cmdSave"));
    layout->addWidget(heading);
    layout->addWidget(picture);
    layout->addWidget(m_combo);
    layout->addWidget(save);
    translateForm(this);

    const QStringList entries = dbChangeReasons(&m_fileFound);
    // The item data is the list position, so 0 is the placeholder and the first line of the file
    // has 1.
    for (int i = 0; i < entries.size(); ++i)
        m_combo->addItem(entries[i], i);
    m_combo->setCurrentIndex(0);
    connect(save, &QPushButton::clicked, this, [this] { cmdSave_Click(); });

    resize(420, 220);
    if (const QScreen* s = QGuiApplication::primaryScreen())
        move(s->geometry().center() - QPoint(width() / 2, height() / 2));
}

bool frmDBMessage::cmdSave_Click() {
    const int data = m_combo->currentData().toInt();
    if (data == 0 && m_fileFound) {
        systemMessage(QStringLiteral("Grund auswählen!"));
        return false;
    }
    writeJournal(
        QStringLiteral("Datenbankwechsel: ") +
        (data == 0 ? QStringLiteral("ohne Grund (data\\DBRepair.ini fehlt)") : m_combo->currentText()));
    // Deletion by WA_DeleteOnClose is deferred to the event loop, and nothing after this line
    // touches a member.
    close();
    showLoginWindow();
    return true;
}

/*
 * Shows a fixed-size window with an icon, three paragraphs on a Windows compatibility setting and
 * a button that closes and thereby deletes it. The paragraphs come from a small table of object
 * name and text, from which a loop builds the labels.
 */
#include "core/frminfowindows.h"

#include "core/language.h"

#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

frmInfoWindows::frmInfoWindows(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::MSWindowsFixedSizeDialogHint) {
    setObjectName(QStringLiteral("frmInfoWindows"));
    setWindowTitle(QStringLiteral(" Belamir Rivesk ::: Windows Einstellung"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    auto* picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("Image1"));
    picture->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(64, 64));
    layout->addWidget(picture);
    const char* texts[][2] = {
        {"Label1", "Wichtige Einstellung im Windows 7, 8 und 10."},
        {"Label2", "Klicken Sie mit der rechten Maustaste auf die Programm- Verknüpfung auf dem Desktop  und "
                   "wählen \"Eigenschaften\" aus."},
        {"Label3", "Im Reiter \"Kompatibilität\" aktivieren Sie die Option \"Programm als Administrator "
                   "ausführen\" und speichern die Änderungen abschließend mit \"Ok\"."},
    };
    // The texts hold umlauts and need fromUtf8; the object names are plain ASCII, so fromLatin1 is
    // enough.
    for (const auto& t : texts) {
        auto* l = new QLabel(QString::fromUtf8(t[1]), this);
        l->setObjectName(QString::fromLatin1(t[0]));
        l->setWordWrap(true);
        layout->addWidget(l);
    }
    auto* read = new QPushButton(QStringLiteral("Ich habe gelesen"), this);
    read->setObjectName(QStringLiteral("cmdOK"));
    layout->addWidget(read);
    connect(read, &QPushButton::clicked, this, &QWidget::close);
    // Runs after the labels and the button have been created, so they are there as children to be
    // translated.
    translateForm(this);
    // The window cannot grow with its wrapped labels, so longer texts or another row may need a
    // larger size here.
    setFixedSize(520, 320);
}

/*
 * Tells the user to restart the software and takes the running program down around that message.
 * Building the window already closes frmMain if it is found; closing this window, by the button or
 * otherwise, passes through closeEvent, which queues the closing of the remaining windows.
 */
#include "core/frmreloadform.h"

#include "core/language.h"
#include "core/programstate.h"
#include "core/windowregistry.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

frmReloadForm::frmReloadForm(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("frmReloadForm"));
    setWindowTitle(QStringLiteral(" Belamir Rivesk"));
    setAttribute(Qt::WA_DeleteOnClose);
    setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(this);
    auto* picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("Image1"));
    picture->setPixmap(style()->standardIcon(QStyle::SP_BrowserReload).pixmap(48, 48));
    picture->setAlignment(Qt::AlignCenter);
    auto* title = new QLabel(QStringLiteral("Systemaktualisierung"), this);
    title->setObjectName(QStringLiteral("Label1"));
    QFont f = title->font();
    f.setPointSize(14);
    f.setBold(true);
    title->setFont(f);
    title->setAlignment(Qt::AlignCenter);
    auto* text = new QLabel(QStringLiteral("Starten Sie die Software neu"), this);
    text->setObjectName(QStringLiteral("Label2"));
    text->setAlignment(Qt::AlignCenter);
    auto* ok = new QPushButton(QStringLiteral("Ok"), this);
    ok->setObjectName(QStringLiteral("cmdOk"));
    layout->addWidget(picture);
    layout->addWidget(title);
    layout->addWidget(text);
    layout->addWidget(ok);
    connect(ok, &QPushButton::clicked, this, &frmReloadForm::cmdOk_Click);
    translateForm(this);
    // The size has to be set before the move, which subtracts half of it: 380 x 220 shifts the
    // corner 190 left and 110 up from the screen centre.
    resize(380, 220);
    if (const QScreen* s = QGuiApplication::primaryScreen())
        move(s->geometry().center() - QPoint(width() / 2, height() / 2));
    // The POS screen goes as soon as this window is there.
    if (QWidget* main = findTopLevelWindow(QStringLiteral("frmMain"))) main->close();
}

// The counter is reset by the button alone; closing the window another way leaves intReloadCount
// as it was.
void frmReloadForm::cmdOk_Click() {
    intReloadCount = 0;
    close();
}

// The zero timer lets this close finish before the other windows are closed from the event loop.
// Its context is qApp, not this window: WA_DeleteOnClose deletes the window, and a timer call
// bound to it could be dropped.
void frmReloadForm::closeEvent(QCloseEvent* e) {
    QWidget::closeEvent(e);
    // Every other window goes too, which ends the program.
    QTimer::singleShot(0, qApp, [] { QApplication::closeAllWindows(); });
}

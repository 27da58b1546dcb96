/*
 * Shares one wait window through a guarded pointer: the static functions create it when needed,
 * bring it to the front, close it and hand it out. The window starts its animation when built,
 * stops it on closing and then deletes itself, so callers must not delete it.
 */
#include "core/frmsetup.h"

#include "core/language.h"
#include "core/programfolder.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QMovie>
#include <QPointer>
#include <QScreen>
#include <QVBoxLayout>

namespace {
// The guarded pointer turns null by itself once the window is deleted, so it never dangles.
QPointer<frmSetup>& splashRef() {
    static QPointer<frmSetup> s;
    return s;
}
} // namespace

frmSetup::frmSetup(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("frmSetup"));
    setWindowTitle(QStringLiteral("Setup"));
    setAttribute(Qt::WA_DeleteOnClose);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 18, 24, 18);
    m_lblWait = new QLabel(QStringLiteral("... warten Sie ..."), this);
    m_lblWait->setObjectName(QStringLiteral("lblWait"));
    m_lblWait->setAlignment(Qt::AlignCenter);
    QFont f = m_lblWait->font();
    f.setPointSize(12);
    f.setBold(true);
    m_lblWait->setFont(f);
    m_animation = new QLabel(this);
    m_animation->setObjectName(QStringLiteral("Animation1"));
    m_animation->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_lblWait);
    layout->addWidget(m_animation);

    m_movie = new QMovie(appPath(QStringLiteral("images/AGleiste.gif")), QByteArray(), this);
    m_animation->setMovie(m_movie);
    translateForm(this);
    m_movie->start(); // the file loops by itself

    resize(320, 110);
    // Half of 320 by 110 is (160, 55): a screen centre of (959, 539) puts the top left corner at
    // (799, 484).
    if (const QScreen* s = QGuiApplication::primaryScreen())
        move(s->geometry().center() - QPoint(width() / 2, height() / 2));
}

frmSetup::~frmSetup() = default;

void frmSetup::closeEvent(QCloseEvent* e) {
    m_movie->stop();
    QWidget::closeEvent(e);
}

frmSetup* frmSetup::showSplash() {
    if (!splashRef()) splashRef() = new frmSetup;
    splashRef()->show();
    splashRef()->raise();
    return splashRef();
}

void frmSetup::closeSplash() {
    if (splashRef()) splashRef()->close();
    // Closing only schedules the deletion, so the pointer is cleared at once; a showSplash() right
    // after it builds a new window instead of raising the dying one.
    splashRef() = nullptr;
}

frmSetup* frmSetup::current() {
    return splashRef();
}

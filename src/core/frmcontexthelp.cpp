/*
 * Puts a text label and a close icon side by side in a tool window and closes it on a mouse press.
 * Presses on the two labels arrive through the event filter, presses on the bare background
 * through mousePressEvent; WA_DeleteOnClose then deletes the window.
 */
#include "core/frmcontexthelp.h"
#include "core/childevents.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>

frmContextHelp::frmContextHelp(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName(QStringLiteral("frmContextHelp"));
    setAttribute(Qt::WA_DeleteOnClose);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, pal.color(QPalette::ToolTipBase));
    pal.setColor(QPalette::WindowText, pal.color(QPalette::ToolTipText));
    setPalette(pal);
    auto* layout = new QHBoxLayout(this);
    m_lblInfo = new QLabel(QStringLiteral("Info"), this);
    m_lblInfo->setObjectName(QStringLiteral("lblInfo"));
    m_lblInfo->setWordWrap(true);
    auto* exit = new QLabel(this);
    exit->setObjectName(QStringLiteral("imgExit"));
    exit->setPixmap(style()->standardIcon(QStyle::SP_TitleBarCloseButton).pixmap(16, 16));
    exit->setAlignment(Qt::AlignTop);
    layout->addWidget(m_lblInfo, 1);
    layout->addWidget(exit);
    m_lblInfo->installEventFilter(this);
    exit->installEventFilter(this);
    resize(260, 90);
}

bool frmContextHelp::eventFilter(QObject* watched, QEvent* e) {
    // Once isClosing reports true, events go straight to the base class and close() is not called
    // again.
    if (isClosing(this)) return QWidget::eventFilter(watched, e);
    if (e->type() == QEvent::MouseButtonPress) {
        close();
        // Swallows the press; a plain label would ignore it and Qt would pass it on to
        // mousePressEvent.
        return true;
    }
    return QWidget::eventFilter(watched, e);
}

void frmContextHelp::mousePressEvent(QMouseEvent*) {
    close();
}

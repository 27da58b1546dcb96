#include "pos/touchbutton.h"

#include "core/convert.h"

#include <QFileInfo>

TouchButton::TouchButton(const QString& text, QWidget* parent) : QPushButton(text, parent) {
    setFocusPolicy(Qt::NoFocus); // a touch must not steal the focus from the field being typed into
    setAutoDefault(false);
    connect(this, &QPushButton::pressed, this, [this] {
        if (!m_downPicture.isNull()) setIcon(m_downPicture);
    });
    connect(this, &QPushButton::released, this, [this] {
        if (!m_picture.isNull()) setIcon(m_picture);
    });
    restyle();
}

void TouchButton::setBackColor(qint64 c) {
    m_back = c;
    restyle();
}

void TouchButton::setHoverColor(qint64 c) {
    m_hover = c;
    restyle();
}

void TouchButton::setBackAndHoverColor(qint64 c) {
    m_back = c;
    m_hover = c;
    restyle();
}

void TouchButton::setForeColor(qint64 c) {
    m_fore = c;
    m_hoverFore = c;
    restyle();
}

void TouchButton::setHoverForeColor(qint64 c) {
    m_hoverFore = c;
    restyle();
}

void TouchButton::setFontSize(int points) {
    if (points <= 0) return;
    QFont f = font();
    f.setPointSize(points);
    setFont(f);
}

void TouchButton::setFramed(bool framed) {
    m_framed = framed;
    restyle();
}

void TouchButton::setPictures(const QString& pictureFile, const QString& downPictureFile) {
    // A missing picture leaves the button without one.
    m_picture = QFileInfo::exists(pictureFile) ? QPixmap(pictureFile) : QPixmap();
    m_downPicture = QFileInfo::exists(downPictureFile) ? QPixmap(downPictureFile) : QPixmap();
    setIcon(m_picture);
    if (!m_picture.isNull()) setIconSize(QSize(width() * 2 / 3, height() * 2 / 3));
}

void TouchButton::restyle() {
    const QString back = colorFromRgbNumber(m_back).name();
    const QString hover = colorFromRgbNumber(m_hover).name();
    const QString fore = colorFromRgbNumber(m_fore).name();
    const QString hoverFore = colorFromRgbNumber(m_hoverFore).name();
    const QString border = m_framed ? QStringLiteral("1px solid #808080") : QStringLiteral("none");
    setStyleSheet(
        QStringLiteral("QPushButton { background-color: %1; color: %3; border: %5; }"
                       "QPushButton:pressed, QPushButton:checked { background-color: %2; color: %4; }"
                       "QPushButton:disabled { color: #808080; }")
            .arg(back, hover, fore, hoverFore, border));
}

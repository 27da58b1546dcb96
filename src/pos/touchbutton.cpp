#include "pos/touchbutton.h"

#include "core/convert.h"

#include <QFileInfo>
#include <QPainter>

namespace {
constexpr int kCaptionMargin = 3; // frame and a little air around the caption
// Across, the frame and one pixel of air: a long word on a narrow key (the
// function screen's "Monatsumsatz" at 800x600) then stays whole.
constexpr int kCaptionSideMargin = 2;
} // namespace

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
    if (points <= 0 || font().pointSize() == points) return;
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
    // The face is painted here, not by a style sheet: a screen recolours
    // dozens of keys at a time, and each style sheet set on a key costs a
    // polish of the key.
    update();
}

QRect TouchButton::pictureRect() const {
    if (icon().isNull() || m_picture.isNull()) return {};
    const QRect inner = rect().adjusted(kCaptionMargin, kCaptionMargin, -kCaptionMargin, -kCaptionMargin);
    QSize size = iconSize();
    if (text().isEmpty()) {
        size = size.boundedTo(inner.size());
        return QRect(inner.center() - QPoint(size.width() / 2, size.height() / 2), size);
    }
    if (height() > width()) {
        size = size.boundedTo(QSize(inner.width(), inner.height() / 2));
        return QRect(inner.left() + (inner.width() - size.width()) / 2, inner.top(), size.width(),
                     size.height());
    }
    size = size.boundedTo(QSize(inner.width() / 3, inner.height()));
    return QRect(inner.left(), inner.top() + (inner.height() - size.height()) / 2, size.width(),
                 size.height());
}

QRect TouchButton::captionRect() const {
    QRect inner = rect().adjusted(kCaptionSideMargin, kCaptionMargin, -kCaptionSideMargin, -kCaptionMargin);
    const QRect picture = pictureRect();
    if (!picture.isEmpty()) {
        if (height() > width())
            inner.setTop(picture.bottom() + 1 + kCaptionMargin);
        else
            inner.setLeft(picture.right() + 1 + kCaptionMargin);
    }
    return inner;
}

KeyCaptionFit TouchButton::captionFit() const {
    return m_fit.fit(text(), font(), captionRect().size());
}

QColor TouchButton::faceColor() const {
    const bool pressed = isDown() || isChecked();
    return colorFromRgbNumber(pressed ? m_hover : m_back);
}

QColor TouchButton::captionColor() const {
    if (!isEnabled()) return QColor(0x80, 0x80, 0x80);
    const bool down = isDown() || isChecked();
    return readableTextColor(faceColor(), colorFromRgbNumber(down ? m_hoverFore : m_fore));
}

void TouchButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // A flat face in the back colour (the pressed colour while the finger is
    // down), framed in grey unless the frame is switched off.
    p.fillRect(rect(), faceColor());
    if (m_framed) {
        p.setPen(QColor(0x80, 0x80, 0x80));
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }

    const QRect picture = pictureRect();
    if (!picture.isEmpty()) {
        const QIcon::Mode mode = isEnabled() ? QIcon::Normal : QIcon::Disabled;
        icon().paint(&p, picture, Qt::AlignCenter, mode);
    }
    if (text().isEmpty()) return;
    p.setPen(captionColor());
    drawKeyCaption(p, captionRect(), captionFit());
}

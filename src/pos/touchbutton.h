#pragma once

#include "core/keycaption.h"

#include <QPixmap>
#include <QPushButton>

// The touch button of the POS screens: large, with back colour, a colour for
// the pressed state (touch screens have no hover, so the "hover" colours of
// the design show while the finger is down), text colour, font size and up to
// two pictures.  Colours are stored colour numbers (red in the low byte).
// The caption fills the key by the touch-key rule (keycaption.h): wrapped,
// then a smaller font, elided only past the floor; a picture stands above
// the caption on a key taller than wide, else to its left.
class TouchButton : public QPushButton {
    Q_OBJECT
public:
    explicit TouchButton(const QString& text = QString(), QWidget* parent = nullptr);

    void setBackColor(qint64 rgbNumber);
    void setHoverColor(qint64 rgbNumber); // shown while pressed
    void setBackAndHoverColor(qint64 rgbNumber);
    void setForeColor(qint64 rgbNumber);
    void setHoverForeColor(qint64 rgbNumber);
    void setFontSize(int points);
    // The highlighted navigation button switches its frame off.
    void setFramed(bool framed);
    // First picture shown normally, second while the button is down.
    void setPictures(const QString& pictureFile, const QString& downPictureFile = QString());

    // The caption as this key draws it at its present size, and where.
    KeyCaptionFit captionFit() const;
    QRect captionRect() const;
    QRect pictureRect() const;
    // The colour the caption is drawn in now: the set text colour, or black
    // or white where that would not stand out from the face
    // (readableTextColor); grey on a disabled key.
    QColor captionColor() const;
    QColor faceColor() const;

    qint64 backColor() const { return m_back; }
    qint64 hoverColor() const { return m_hover; }
    qint64 foreColor() const { return m_fore; }
    bool framed() const { return m_framed; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void restyle();
    // Fitting costs text measuring: kept until text, font or size change.
    KeyCaptionCache m_fit;
    qint64 m_back = 0xC0C0C0;
    qint64 m_hover = 0xC0C0C0;
    qint64 m_fore = 0;
    qint64 m_hoverFore = 0;
    bool m_framed = true;
    QPixmap m_picture;
    QPixmap m_downPicture;
};

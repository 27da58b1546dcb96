#pragma once

#include <QColor>
#include <QFont>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

class QPainter;

// How a caption fills a touch key: it wraps at blanks and after hyphens onto
// as many lines as fit; while a single word is wider than the key or the
// lines are taller than it, the font steps down, to no less than
// kKeyCaptionFloor of the set size and no less than kMinKeyCaptionPoints
// (a set size below that stays as set).  Where no size down to that floor
// fits, the same sizes are tried in a narrower cut of the font (semi-, then
// fully condensed).  At the floor a word still wider than the key is broken
// with a hyphen, and only lines that find no room are cut: the caption is
// elided at its end.  Line breaks in the text are kept.
constexpr double kKeyCaptionFloor = 0.6;
constexpr double kMinKeyCaptionPoints = 9;
// The smallest size a caption of the set point size is drawn at.
double keyCaptionFloorPoints(double setPoints);

struct KeyCaptionFit {
    QFont font;        // the font the caption is drawn in
    QStringList lines; // the lines as drawn
    bool elided = false;
    // The space the lines take (width of the widest, height of all).
    QSize used;
};

KeyCaptionFit fitKeyCaption(const QString& text, const QFont& font, const QSize& space);

// The last fit of one key, made again only when its text, font or space
// changed (a key is drawn far more often than its caption changes).
class KeyCaptionCache {
public:
    const KeyCaptionFit& fit(const QString& text, const QFont& font, const QSize& space) const;

private:
    mutable KeyCaptionFit m_fit;
    mutable QString m_key;
};

// Draws a fitted caption centred in `rect` with the painter's pen.
void drawKeyCaption(QPainter& painter, const QRect& rect, const KeyCaptionFit& fit);

// The lines of `text` wrapped to `width` pixels of `font` at blanks and after
// hyphens (explicit line breaks kept); a word wider than the width stands on
// a line of its own, or with `breakWords` is broken with a hyphen.
QStringList wrapKeyCaption(const QString& text, const QFont& font, int width, bool breakWords = false);

// Captions on a face coloured by the data (a category's or an article's
// colour, a table's state) stay readable: the set text colour where it stands
// out from the face by at least kMinTextContrast (WCAG AA for normal text),
// else black or white, whichever stands out more.
constexpr double kMinTextContrast = 4.5;
// The contrast ratio of two colours (1 to 21) from their relative luminance.
double contrastRatio(const QColor& a, const QColor& b);
QColor readableTextColor(const QColor& face, const QColor& wanted);

#include "core/keycaption.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// Pieces of one paragraph: each ends after a blank or a hyphen, so a line
// break may follow it.  Blanks at a line's end are dropped when drawn.
QStringList breakPieces(const QString& paragraph) {
    QStringList pieces;
    QString current;
    for (const QChar c : paragraph) {
        current += c;
        if (c == QLatin1Char(' ') || c == QLatin1Char('-')) {
            pieces << current;
            current.clear();
        }
    }
    if (!current.isEmpty()) pieces << current;
    return pieces;
}

double lineWidth(const QFontMetricsF& fm, const QString& line) {
    return fm.horizontalAdvance(line);
}

QSize usedSize(const QStringList& lines, const QFontMetricsF& fm) {
    double w = 0;
    for (const QString& l : lines)
        w = std::max(w, lineWidth(fm, l));
    const double h = lines.isEmpty() ? 0 : lines.size() * fm.lineSpacing() - fm.leading();
    return QSize(int(std::ceil(w)), int(std::ceil(h)));
}

bool fits(const QStringList& lines, const QFontMetricsF& fm, const QSize& space) {
    for (const QString& l : lines)
        if (lineWidth(fm, l) > space.width()) return false;
    return usedSize(lines, fm).height() <= space.height();
}

QFont withSize(const QFont& font, double size, bool pixels) {
    QFont f = font;
    if (pixels)
        f.setPixelSize(std::max(1, int(std::lround(size))));
    else
        f.setPointSizeF(size);
    return f;
}

} // namespace

QStringList wrapKeyCaption(const QString& text, const QFont& font, int width, bool breakWords) {
    const QFontMetricsF fm(font);
    QString normalised = text;
    normalised.replace(QLatin1String("\r\n"), QLatin1String("\n"))
        .replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines;
    for (const QString& paragraph : normalised.split(QLatin1Char('\n'))) {
        QString line;
        for (const QString& piece : breakPieces(paragraph)) {
            const QString candidate = line + piece;
            if (line.isEmpty() || lineWidth(fm, candidate.trimmed()) <= width) {
                line = candidate;
            } else {
                lines << line.trimmed();
                line = piece;
            }
            // A word wider than the key is broken where the key ends, with
            // a hyphen; its rest goes on with the next words.
            while (breakWords && line.trimmed().size() > 1 && lineWidth(fm, line.trimmed()) > width) {
                // At least three letters go on to the next line.
                int cut = std::max(1, int(line.trimmed().size()) - 3);
                while (cut > 1 && lineWidth(fm, line.left(cut) + QLatin1Char('-')) > width)
                    --cut;
                lines << line.left(cut) + QLatin1Char('-');
                line = line.mid(cut);
            }
        }
        lines << line.trimmed();
    }
    return lines;
}

double keyCaptionFloorPoints(double setPoints) {
    return std::max(setPoints * kKeyCaptionFloor, std::min(setPoints, kMinKeyCaptionPoints));
}

KeyCaptionFit fitKeyCaption(const QString& text, const QFont& font, const QSize& space) {
    KeyCaptionFit fit;
    fit.font = font;
    if (text.isEmpty() || space.width() <= 0 || space.height() <= 0) {
        fit.lines = text.isEmpty() ? QStringList() : QStringList{text};
        return fit;
    }
    const bool pixels = font.pointSizeF() <= 0;
    const double set = pixels ? font.pixelSize() : font.pointSizeF();
    // 9 points are 12 pixels on the 96 dpi screens of the tills.
    const double floor = pixels
                             ? std::max(set * kKeyCaptionFloor, std::min(set, kMinKeyCaptionPoints * 4 / 3))
                             : keyCaptionFloorPoints(set);
    // Half-point steps keep the largest size that fits.
    const double step = pixels ? 1.0 : 0.5;
    for (const int stretch : {0, int(QFont::SemiCondensed), int(QFont::Condensed)}) {
        for (double size = set; size >= floor - 1e-9; size -= step) {
            QFont f = withSize(font, size, pixels);
            if (stretch) f.setStretch(stretch);
            const QStringList lines = wrapKeyCaption(text, f, space.width());
            const QFontMetricsF fm(f);
            if (fits(lines, fm, space)) {
                fit.font = f;
                fit.lines = lines;
                fit.used = usedSize(lines, fm);
                return fit;
            }
        }
    }
    // At the floor: as many lines as the key holds, the last one elided at
    // its end.
    const QFont f = withSize(font, floor, pixels);
    const QFontMetricsF fm(f);
    // A word still wider than the key is broken: a waiter reads the whole
    // name on two lines rather than half of it.
    QStringList lines = wrapKeyCaption(text, f, space.width(), true);
    int room = int(lines.size());
    while (room > 1 && usedSize(lines.mid(0, room), fm).height() > space.height())
        --room;
    // A key lower than one line still shows that line, cut.
    if (usedSize(lines.mid(0, 1), fm).height() > space.height()) fit.elided = true;
    if (lines.size() > room) {
        QStringList rest = lines.mid(room - 1);
        lines = lines.mid(0, room - 1);
        const QString last = rest.join(QLatin1Char(' '));
        QString shown = fm.elidedText(last, Qt::ElideRight, space.width());
        // Lines left out must show as cut even when the last one kept fits.
        if (shown == last) shown = fm.elidedText(last + QChar(0x2026), Qt::ElideRight, space.width());
        lines << shown;
        fit.elided = true;
    }
    for (QString& l : lines) {
        if (lineWidth(fm, l) > space.width()) {
            l = fm.elidedText(l, Qt::ElideRight, space.width());
            fit.elided = true;
        }
    }
    fit.font = f;
    fit.lines = lines;
    fit.used = usedSize(lines, fm);
    return fit;
}

const KeyCaptionFit& KeyCaptionCache::fit(const QString& text, const QFont& font, const QSize& space) const {
    const QString key = text + QChar(0) + font.key() + QChar(0) + QString::number(space.width()) +
                        QLatin1Char('x') + QString::number(space.height());
    if (key != m_key) {
        m_fit = fitKeyCaption(text, font, space);
        m_key = key;
    }
    return m_fit;
}

void drawKeyCaption(QPainter& painter, const QRect& rect, const KeyCaptionFit& fit) {
    if (fit.lines.isEmpty()) return;
    painter.save();
    painter.setFont(fit.font);
    const QFontMetricsF fm(fit.font);
    const double total = fit.lines.size() * fm.lineSpacing() - fm.leading();
    double y = rect.top() + (rect.height() - total) / 2.0;
    for (const QString& line : fit.lines) {
        const QRectF lineRect(rect.left(), y, rect.width(), fm.height());
        painter.drawText(lineRect, Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine, line);
        y += fm.lineSpacing();
    }
    painter.restore();
}

namespace {

double relativeLuminance(const QColor& c) {
    auto channel = [](int v) {
        const double s = v / 255.0;
        return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    const QColor rgb = c.toRgb();
    return 0.2126 * channel(rgb.red()) + 0.7152 * channel(rgb.green()) + 0.0722 * channel(rgb.blue());
}

} // namespace

double contrastRatio(const QColor& a, const QColor& b) {
    const double la = relativeLuminance(a);
    const double lb = relativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor readableTextColor(const QColor& face, const QColor& wanted) {
    if (contrastRatio(face, wanted) >= kMinTextContrast) return wanted;
    const QColor black(Qt::black);
    const QColor white(Qt::white);
    return contrastRatio(face, black) >= contrastRatio(face, white) ? black : white;
}

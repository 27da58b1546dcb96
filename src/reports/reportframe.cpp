/*
 * Builds the common frame of report windows: the bar pbLeiste2, an optional pair of period fields
 * with a popup, and helpers that place widgets in a row. A Design passed to the constructor
 * decides what is made; in panel mode the bar is only hidden and its fields and popup are not
 * created. A press on a bar field reaches eventFilter, which opens the popup, whose signal fills
 * both fields and then calls periodTaken(). In window mode each resize collects the bar's widgets
 * with barRow and places them with layoutPanelRow, which may make the bar taller. Design measures
 * are twips, converted to pixels where they are used.
 */
#include "reports/reportframe.h"

#include "core/childevents.h"
#include "core/convert.h"
#include "core/keycaption.h"
#include "core/programfolder.h"

#include <QDir>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QAbstractButton>
#include <QComboBox>
#include <QFontMetrics>
#include <QToolButton>

namespace {
constexpr int kBarHeight = 600;
// Also the colour of a period field that is not marked, so such a field blends into the window.
constexpr qint64 kWindowBackground = 0xE0E0E0;
constexpr qint64 kBarLabelColour = 0x404040;
} // namespace

// Accepts null because markPeriodFields passes its pointers unchecked. The field's whole style
// sheet is replaced, so any other style set on it is lost.
void setPeriodFieldMarked(QLineEdit* field, bool marked) {
    if (!field) return;
    field->setStyleSheet(
        QStringLiteral("QLineEdit { background-color: %1; }")
            .arg(colorFromRgbNumber(marked ? kPeriodFieldError : kWindowBackground).name()));
}

ReportWindowFrame::ReportWindowFrame(const Design& design, ReportHost host, QWidget* parent)
    : QWidget(parent), m_design(design), m_host(std::move(host)) {
    // The back office's page area paints its own colour over a palette:
    // the window and its bar draw their backgrounds through a style sheet.
    pbLeiste2 = new QWidget(this);
    // The "#pbLeiste2" rule in the style sheet below finds the bar by this name.
    pbLeiste2->setObjectName(QStringLiteral("pbLeiste2"));
    pbLeiste2->setAttribute(Qt::WA_StyledBackground);
    if (design.adminPanel) {
        pbLeiste2->hide();
        return;
    }
    setAttribute(Qt::WA_StyledBackground);
    // The property serves as a selector, which keeps the background on the frame itself instead of
    // passing it to every child. It is set before the sheet so that it already matches when the
    // sheet is applied.
    setProperty("reportFrame", true);
    setStyleSheet(QStringLiteral("*[reportFrame=\"true\"] { background-color: %1; }"
                                 "#pbLeiste2 { background-color: #f8f8f8; border-bottom: 1px solid #b0b0b0; }")
                      .arg(colorFromRgbNumber(kWindowBackground).name()));
    pbLeiste2->setGeometry(0, 0, width(), reportTwipsToPixels(kBarHeight));

    if (design.withPeriod) {
        // With captionLeft given, the label ends 60 twips before the first field: captionLeft 100
        // and fromLeft 1200 give a width of 1040. Otherwise it starts 1000 twips before the field,
        // is 950 wide and right-aligned, which leaves 50 between them.
        if (design.periodCaption.isEmpty()) {
            // The window places its own caption.
        } else if (design.captionLeft >= 0)
            addBarLabel(design.periodCaption, design.captionLeft, design.fieldTop + 40,
                        design.fromLeft - design.captionLeft - 60);
        else
            addBarLabel(design.periodCaption, design.fromLeft - 1000, design.fieldTop + 40, 950)
                ->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        auto field = [this, &design](const char* name, int left) {
            auto* e = new QLineEdit(pbLeiste2);
            e->setObjectName(QString::fromLatin1(name));
            e->setGeometry(reportTwipsRect(QRect(left, design.fieldTop, design.fieldWidth, 315)));
            // The design width is only a minimum: a font that needs more room for a full date and
            // time widens the field.
            const int needed = e->fontMetrics().horizontalAdvance(QStringLiteral("00.00.0000 00:00:00 ")) + 10;
            if (e->width() < needed) e->resize(needed, e->height());
            e->setCursor(Qt::PointingHandCursor);
            setPeriodFieldMarked(e, false);
            e->installEventFilter(this);
            return e;
        };
        txtUserDatumVon1 = field("txtUserDatumVon1", design.fromLeft);
        txtUserDatumBis1 = field("txtUserDatumBis1", design.toLeft);
        // The popup belongs to the frame, not to the bar, because a child widget is clipped to its
        // parent and the bar is only one line high.
        m_popup = new ReportPeriodPopup(design.popup, this);
        m_popup->move(reportTwipsToPixels(design.popupPlace.x()), reportTwipsToPixels(design.popupPlace.y()));
        connect(m_popup, &ReportPeriodPopup::periodTaken, this, [this](const QString& from, const QString& to) {
            txtUserDatumVon1->setText(from);
            txtUserDatumBis1->setText(to);
            // Called after both texts are set, so an override that reads the fields sees the new
            // range.
            periodTaken();
        });
    }
}

ReportWindowFrame::Design ReportWindowFrame::periodDesign(bool adminPanel, int fromLeft, int toLeft,
                                                          QPoint popupPlace) {
    Design d;
    d.fromLeft = fromLeft;
    d.toLeft = toLeft;
    d.fieldWidth = 2100;
    d.popupPlace = popupPlace;
    // A panel gets no fields in the bar, which is hidden there; addPanelPeriodFields can put a
    // pair on the panel itself.
    d.withPeriod = !adminPanel;
    d.adminPanel = adminPanel;
    return d;
}

ReportWindowFrame::Design ReportWindowFrame::plainDesign(bool adminPanel) {
    Design d;
    d.withPeriod = false;
    d.adminPanel = adminPanel;
    return d;
}

void ReportWindowFrame::addPanelPeriodFields(const char* fromName, int fromLeft, const char* toName, int toLeft,
                                             int top) {
    // Unlike the bar's fields, these are children of the frame and get no event filter, so a press
    // on them opens no popup. readPeriodFields does not read them either.
    auto field = [this, top](const char* name, int left) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        e->setGeometry(reportTwipsRect(QRect(left, top, 2100, 375)));
        setPeriodFieldMarked(e, false);
        return e;
    };
    m_panelFrom = field(fromName, fromLeft);
    m_panelTo = field(toName, toLeft);
}

QList<QWidget*> ReportWindowFrame::barRow() const {
    QList<QWidget*> row;
    for (QObject* o : pbLeiste2->children()) {
        auto* w = qobject_cast<QWidget*>(o);
        // isHidden() is true only for widgets hidden explicitly, so the row is also complete
        // before the window is first shown.
        if (!w || w->isHidden() || w->isWindow() || w == m_popup) continue;
        if (!qobject_cast<QLabel*>(w) && !qobject_cast<QComboBox*>(w) && !qobject_cast<QLineEdit*>(w) &&
            !qobject_cast<QAbstractButton*>(w))
            continue;
        // In the order the window placed them.
        if (!w->property("barOrder").isValid()) w->setProperty("barOrder", w->x());
        row << w;
    }
    // Sorts by the x noted when a widget was first seen, not by its present x, because layOutBar
    // moves widgets. One that wrapped to the start of the second line would otherwise sort to the
    // front at the next resize. Widgets with equal x keep their child order.
    std::stable_sort(row.begin(), row.end(), [](const QWidget* a, const QWidget* b) {
        return a->property("barOrder").toInt() < b->property("barOrder").toInt();
    });
    return row;
}

// A positive line height lets the row wrap, and the bar then grows by whole lines.
void ReportWindowFrame::layOutBar(const QList<QWidget*>& row) {
    layoutPanelRow(pbLeiste2, row, reportTwipsToPixels(kBarHeight));
}

// The present height, which exceeds kBarHeight once the row has wrapped; content below the bar has
// to start from this value.
int ReportWindowFrame::barHeight() const {
    return pbLeiste2->height();
}

QLabel* ReportWindowFrame::addBarLabel(const QString& text, int left, int top, int width) {
    auto* l = new QLabel(text, pbLeiste2);
    l->setStyleSheet(QStringLiteral("color: %1;").arg(colorFromRgbNumber(kBarLabelColour).name()));
    l->setGeometry(reportTwipsRect(QRect(left, top, width, 255)));
    return l;
}

QToolButton* ReportWindowFrame::addImageButton(const QString& name, const QString& caption,
                                               const QString& tooltip, int left, int width) {
    auto* b = new QToolButton(pbLeiste2);
    b->setObjectName(name);
    b->setText(caption);
    b->setToolTip(tooltip);
    b->setAutoRaise(true);
    b->setCursor(Qt::PointingHandCursor);
    // 75 above and 450 high leave 75 below, which centres the button in a bar line of 600.
    b->setGeometry(reportTwipsRect(QRect(left, 75, width, 450)));
    return b;
}

ReportPeriod ReportWindowFrame::readPeriodFields() {
    // A field that was not created counts as an empty text.
    const ReportPeriod period = readReportPeriod(txtUserDatumVon1 ? txtUserDatumVon1->text() : QString(),
                                                 txtUserDatumBis1 ? txtUserDatumBis1->text() : QString());
    // Both fields are marked even if only one is unreadable, and a good reading clears both marks.
    markPeriodFields(!period.ok());
    return period;
}

void ReportWindowFrame::markPeriodFields(bool bad) {
    setPeriodFieldMarked(txtUserDatumVon1, bad);
    setPeriodFieldMarked(txtUserDatumBis1, bad);
}

void ReportWindowFrame::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    // Must come before layOutBar, which measures the row against the new width and then sets the
    // height for the lines needed. Done afterwards, it would cut the bar back to one line.
    pbLeiste2->setGeometry(0, 0, width(), reportTwipsToPixels(kBarHeight));
    // The bar's captions, lists, fields and keys left to right at their
    // texts' widths, on a second line where the window is too narrow for
    // them all.
    if (!m_design.adminPanel) layOutBar(barRow());
    // The bar's picture, stretched to the width at its own height; a missing
    // picture leaves the bar as it is.
    const QPixmap picture(QDir(programFolder()).filePath(QStringLiteral("images/hg_leiste_horizontal.jpg")));
    if (!picture.isNull()) {
        pbLeiste2->setAutoFillBackground(true);
        QPalette bp = pbLeiste2->palette();
        // Scaled from the freshly loaded picture at each resize, so repeated stretching does not
        // add up.
        bp.setBrush(QPalette::Window, QBrush(picture.scaled(width(), picture.height())));
        pbLeiste2->setPalette(bp);
    }
}

bool ReportWindowFrame::eventFilter(QObject* watched, QEvent* event) {
    // While the window is closing, the fields and the popup are not looked at any more.
    if (isClosing(this)) return QWidget::eventFilter(watched, event);
    if (event->type() == QEvent::MouseButtonPress &&
        (watched == txtUserDatumVon1 || watched == txtUserDatumBis1) && m_popup)
        m_popup->open();
    // The press is not swallowed: the field still receives it after the popup was opened.
    return QWidget::eventFilter(watched, event);
}

// Places a row from left to right. A `lineHeight` above 0 lets it wrap and sets the panel's
// height; 0 or less keeps one line and shrinks the font instead. Null entries in `row` are
// skipped.
void layoutPanelRow(QWidget* panel, const QList<QWidget*>& row, int lineHeight) {
    const int gap = reportTwipsToPixels(90);
    // Measures with the font the widget has at the moment, so widths must be taken again after
    // each font change.
    auto natural = [](QWidget* w) {
        const QFontMetrics fm = w->fontMetrics();
        if (qobject_cast<QLineEdit*>(w)) return fm.horizontalAdvance(QStringLiteral("00.00.0000 00:00:00")) + 14;
        if (auto* b = qobject_cast<QAbstractButton*>(w)) return fm.horizontalAdvance(b->text()) + 24;
        if (auto* l = qobject_cast<QLabel*>(w)) return fm.horizontalAdvance(l->text()) + 6;
        // A list is as wide as its widest entry in the font it has now (its
        // own size hint keeps the font it was first measured with).
        int widest = fm.horizontalAdvance(QStringLiteral("-- alle Bediener --"));
        if (auto* c = qobject_cast<QComboBox*>(w)) {
            for (int i = 0; i < c->count(); ++i)
                widest = qMax(widest, fm.horizontalAdvance(c->itemText(i)));
            return widest + 30;
        }
        return qMax(w->minimumSizeHint().width(), widest);
    };
    // One gap before the first widget and one after each: widths 50 and 70 with a gap of 6 make 6
    // + 56 + 76 = 138.
    auto total = [&] {
        int t = gap;
        for (QWidget* w : row)
            if (w) t += natural(w) + gap;
        return t;
    };
    // A row that may not wrap takes a smaller font where it does not fit,
    // never below a readable size; one that may wraps instead.
    for (QWidget* w : row)
        if (w) w->setFont(QFont());
    // The fonts were reset just above, so shrinking from earlier calls does not accumulate. The
    // width is measured again before each of at most three steps: 10 points become 8.8, 7.7 and
    // 6.8, unless kMinKeyCaptionPoints stops them earlier. A row that is still too wide then runs
    // past the panel's edge.
    for (int step = 0; lineHeight <= 0 && step < 3 && total() > panel->width(); ++step)
        for (QWidget* w : row)
            if (w) {
                QFont f = w->font();
                f.setPointSizeF(std::max(kMinKeyCaptionPoints, f.pointSizeF() * 0.88));
                w->setFont(f);
            }
    // Taken after the shrinking, and 0 when the row does not fit on one line; buttons then keep
    // their natural width.
    const int spare = qMax(0, panel->width() - total());
    int buttons = 0;
    for (QWidget* w : row)
        if (qobject_cast<QAbstractButton*>(w)) ++buttons;
    int x = gap;
    int line = 0;
    for (int i = 0; i < row.size(); ++i) {
        QWidget* w = row[i];
        if (!w) continue;
        int width = natural(w);
        // Buttons share the spare width equally: 120 spare pixels and 3 buttons take one of 60 to
        // 100, capped at 1500 twips. The outer qMax keeps a caption wider than the cap whole.
        if (qobject_cast<QAbstractButton*>(w) && buttons > 0)
            width = qMax(width, qMin(reportTwipsToPixels(1500), width + spare / buttons));
        if (lineHeight > 0) {
            // A caption goes to the next line with the field it names.
            int keep = width;
            if (qobject_cast<QLabel*>(w) && i + 1 < row.size() && row[i + 1])
                keep += gap + natural(row[i + 1]);
            // With a panel of 400, a gap of 6 and x at 300, a label of 40 before a field of 130
            // needs 40 + 6 + 130 = 176; 476 is too much, so both move down. The test x > gap keeps
            // the first widget of a line in place however wide it is, as a new line would not give
            // it more room.
            if (x > gap && x + keep > panel->width()) {
                x = gap;
                ++line;
            }
            // The place in its line as first laid out.
            if (!w->property("barLineY").isValid()) w->setProperty("barLineY", w->y());
            w->move(w->x(), w->property("barLineY").toInt() + line * lineHeight);
        }
        w->setGeometry(x, w->y(), width, w->height());
        x += width + gap;
    }
    // Lines count from 0, so a row that wrapped once at height 40 makes the panel 80 high.
    if (lineHeight > 0) panel->resize(panel->width(), (line + 1) * lineHeight);
}

// `place` is in twips, and the panel owns the button. The checked colour shows only if the caller
// makes the button checkable.
QPushButton* makePanelButton(QWidget* panel, const char* name, const QString& caption, const QRect& place) {
    auto* b = new QPushButton(caption, panel);
    b->setObjectName(QString::fromLatin1(name));
    b->setGeometry(reportTwipsRect(place));
    // Checked sets only the background and hover only the text colour, so a checked button under
    // the mouse shows both.
    b->setStyleSheet(QStringLiteral("QPushButton { background-color: #303030; color: white; }"
                                    "QPushButton:checked { background-color: #676699; }"
                                    "QPushButton:hover { color: #ff0000; }"));
    return b;
}

/*
 * Shows the program's message boxes and reports which button was chosen, counted from 1. The Msg
 * and MsgCstm calls reach runBox, which creates a form, lets setUp lay it out and runs it;
 * msgBoxButtons and systemMessage use the plain Qt box instead. layoutMsgBox and growMsgBoxForText
 * work out the geometry in twips without touching widgets, and layOut turns it into pixels. While
 * a MsgBoxAnswerer is active, the calls are recorded and answered by it and no window opens. A
 * touch box that ends without a button press answers with msgBoxCancelAnswer.
 */
#include "core/msgbox.h"

#include "core/convert.h"
#include "core/windowhold.h"

#include <QApplication>
#include <QCheckBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <cmath>

namespace {

constexpr int kTwipsPerPixel = 15;
constexpr qint64 kBoxColor = 0x0082594F;
constexpr qint64 kButtonBack = 16761024;
constexpr qint64 kButtonText = 4730142;

int roundEven(double v) {
    return int(std::nearbyint(v));
} // default mode: halves to even

// A length of 1215 twips gives 81 pixels. As 15 is odd, a whole number of twips never falls on an
// exact half here; the halves rule matters in layoutMsgBox.
int px(int twips) {
    return roundEven(double(twips) / kTwipsPerPixel);
}
QRect px(const QRect& r) {
    return QRect(px(r.x()), px(r.y()), px(r.width()), px(r.height()));
}
// QRect::bottom() and right() give the last row or column inside, one less than the edge. The
// layout sums need the edge itself: y 100 with height 50 gives 150, not 149.
int bottomOf(const QRect& r) {
    return r.y() + r.height();
}
int rightOf(const QRect& r) {
    return r.x() + r.width();
}

QString boxTitle(const QString& title) {
    const QString t = title.isEmpty() ? QGuiApplication::applicationDisplayName() : title;
    return t + QStringLiteral("   ");
}

QMessageBox::Icon systemIcon(int code) {
    switch (code) {
    case 1:
        return QMessageBox::Warning;
    case 2:
        return QMessageBox::Information;
    case 3:
        return QMessageBox::Critical;
    case 4:
        return QMessageBox::Question;
    default:
        return QMessageBox::NoIcon;
    }
}

QWidget* ownerWindow() {
    // A box opened from a modal dialog has to belong to that dialog, so the modal widget is asked
    // for before the active window. With neither, the box has no parent.
    if (QWidget* w = QApplication::activeModalWidget()) return w;
    return QApplication::activeWindow();
}

// clicked and dontAsk are the static fields of the form type, cleared before the box opens and
// filled once it has closed. The form is set up before an answerer is asked, so a recorded call
// carries the real layout and default button.
template <class Form>
int runBox(const QString& Promt, const QString& Title, int MsgIcon, int DefaultBtn, bool ShowDontAsk,
           const QStringList& captions, int& clicked, bool& dontAsk) {
    clicked = 0;
    dontAsk = false;
    // Not on the stack: the window the box belongs to may go while the box
    // is open (its loop runs the program's events) and takes the box with
    // it.  A box gone that way answers its cancelling choice, as one closed
    // by its window does.
    QPointer<Form> form = new Form(ownerWindow());
    // Deletes through the QPointer: it is null when the owner window has already destroyed the
    // form, so nothing is deleted twice.
    const auto release = qScopeGuard([&form] { delete form.data(); });
    form->setUp(Promt, Title, MsgIcon, DefaultBtn, ShowDontAsk, captions);
    if (MsgBoxAnswerer* a = MsgBoxAnswerer::active()) {
        MsgBoxCall call;
        call.form = form->objectName();
        call.prompt = Promt;
        call.title = form->windowTitle();
        call.icon = MsgIcon;
        call.defaultBtn = form->layout().defaultButton;
        call.showDontAsk = ShowDontAsk;
        call.buttons = captions;
        call.layout = form->layout();
        // The form is not shown on this path. A valid answer clicks the real button, so
        // btnAction_Click runs as it does for the user; 0 or a number past the last button goes
        // through reject().
        const int answer = a->take(call);
        if (answer >= 1 && answer <= form->buttons().size())
            form->button(answer - 1)->click();
        else
            form->reject();
    } else {
        form->exec();
    }
    // The buttons went with the form, so the cancelling choice is found from the captions passed
    // in; dontAsk keeps its false.
    if (!form) return clicked = msgBoxCancelAnswer(captions);
    clicked = form->clicked();
    dontAsk = form->dontAsk();
    return clicked;
}

} // namespace

// --- Layout ------------------------------------------------------------------

const MsgBoxDesign& msgBoxDesign(int form) {
    // Both designs are in twips. layoutMsgBox replaces the label's width and takes just x and
    // height from the first button's rectangle, so changing that rectangle's y or width does not
    // move the buttons.
    static const MsgBoxDesign narrow{6465,
                                     4650,
                                     QRect(1200, 1320, 4215, 1215),
                                     QRect(1080, 2880, 1815, 885),
                                     1815,
                                     QRect(240, 3960, 4935, 360),
                                     QRect(120, 120, 960, 960),
                                     true,
                                     false};
    static const MsgBoxDesign wide{9915,
                                   4365,
                                   QRect(480, 1080, 8895, 1935),
                                   QRect(480, 3120, 3015, 885),
                                   3000,
                                   QRect(240, 4080, 4935, 360),
                                   QRect(120, 0, 960, 960),
                                   false,
                                   true};
    return form == 2 ? wide : narrow;
}

// Packs equal buttons from the left with 120 twips between them, wraps a button that would pass
// maxRow, widens the box to the widest row and then centres each row with gaps of 240. The height
// follows from the last button or the check box below it.
MsgBoxLayout layoutMsgBox(const MsgBoxDesign& d, int buttonCount, int msgIcon, bool showDontAsk,
                          int defaultBtn, QSize screen) {
    MsgBoxLayout L;
    L.boxWidth = d.boxWidth;
    L.boxHeight = d.boxHeight;
    // The label takes the width of the box less its margins while the box
    // still has its design width; it is not resized when the box widens.
    L.label = d.label;
    // The narrow design gets 6465 - 2 * 1200 = 4065 here instead of its own 4215.
    L.label.setWidth(d.boxWidth - 2 * d.label.x());
    const int count = std::max(1, buttonCount);

    // The space above the label is repeated below it: the narrow box has its first button row at
    // 1215 + 2 * 1320 = 3855. The floor of 1800 takes effect for a design with a smaller or higher
    // placed label.
    int top = roundEven(L.label.height() + 2.0 * L.label.y());
    if (msgIcon != 0 && top < 1800) top = 1800;

    // The share of the screen a row may use rises with the box width. On a screen 15360 twips wide
    // the narrow box of 6465 lies between a quarter (3840) and a half (7680), so maxRow is 7680.
    const double f = d.boxWidth < screen.width() / 4.0   ? 0.25
                     : d.boxWidth < screen.width() / 2.0 ? 0.5
                                                         : 0.75;
    const int maxRow = roundEven(screen.width() * f);

    struct Row {
        int first;
        int total;
    };
    QVector<Row> rows;
    int remembered = 0;
    for (int j = 0; j < count; ++j) {
        QRect b;
        if (j == 0) {
            b = QRect(d.button0.x(), top, d.buttonWidth, d.button0.height());
            rows.push_back({0, 0});
        } else {
            const QRect prev = L.buttons[j - 1];
            b = QRect(rightOf(prev) + 120, prev.y(), d.buttonWidth, prev.height());
            // On that screen three narrow buttons end at 2895, 4830 and 6765. A fourth would end
            // at 8700, and with 240 more it passes 7680, so it opens a second row under the first
            // button.
            if (b.width() + b.x() + 240 > maxRow) {
                b.moveLeft(L.buttons[0].x());
                b.moveTop(bottomOf(prev) + 240);
                // The last button of the widest row finished so far. It stays 0 when nothing
                // wrapped or when the rows hold one button each; in both cases the last button
                // reaches as far right as the others and serves as the measure below.
                if (rightOf(prev) > rightOf(L.buttons[remembered])) remembered = j - 1;
                rows.push_back({j, 0});
            }
        }
        // Counts a gap of 240 after each button, so a row's total is one gap too long until the
        // centring takes it off.
        rows.last().total += b.width() + 240;
        L.buttons.push_back(b);
        L.rowOf.push_back(int(rows.size()) - 1);
    }

    const QRect ref = remembered != 0 ? L.buttons[remembered] : L.buttons.last();
    // The left margin of the first button is repeated on the right: three narrow buttons need 6765
    // + 1080 = 7845, which widens the box from 6465.
    const int needed = rightOf(ref) + L.buttons[0].x();
    if (L.boxWidth < needed) L.boxWidth = needed;

    for (int r = 0; r < rows.size(); ++r) {
        // With four buttons in that box the first row is 3 * 2055 - 240 = 5925 wide and starts at
        // (7845 - 5925) / 2 - 30 = 930; the single button of the second row starts at 2985.
        int left = roundEven((L.boxWidth - (rows[r].total - 240)) / 2.0 - 30);
        for (int j = rows[r].first; j < count && L.rowOf[j] == r; ++j) {
            L.buttons[j].moveLeft(left);
            left = rightOf(L.buttons[j]) + 240;
        }
    }

    // Centred with the design height; the height set below grows downwards.
    L.boxTop = (screen.height() - L.boxHeight) / 2;
    L.boxLeft = (screen.width() - L.boxWidth) / 2;

    const QRect& last = L.buttons.last();
    L.checkVisible = showDontAsk;
    L.check = QRect(d.check.x(), bottomOf(last) + 120, d.check.width(), d.check.height());
    // One narrow button row gives 3855 + 885 + 900 = 5640. The check box adds its distance of 120
    // and its height of 360, which makes 6120.
    L.boxHeight = showDontAsk ? bottomOf(L.check) + 900 : bottomOf(last) + 900;
    if (!showDontAsk) L.check = d.check;

    // Counted from 1 and held within 1..count, because layOut uses it less 1 as an index into the
    // buttons.
    L.defaultButton = defaultBtn > count ? count : defaultBtn <= 0 ? 1 : defaultBtn;
    return L;
}

// Returns the height still missing after growing. A label of 1215 with a text of 2000 lacks 785;
// if the screen leaves the box 360 more, label and box grow by 360, the buttons and check box move
// down by as much, and 425 is returned.
int growMsgBoxForText(MsgBoxLayout& L, int textHeight, QSize screen) {
    const int missing = textHeight - L.label.height();
    if (missing <= 0) return 0;
    // Held at 0 when the box is already higher than the screen, as a negative value would shrink
    // the label.
    const int grow = std::max(0, std::min(missing, screen.height() - L.boxHeight));
    L.label.setHeight(L.label.height() + grow);
    for (QRect& b : L.buttons)
        b.translate(0, grow);
    L.check.translate(0, grow);
    L.boxHeight += grow;
    // Moves the box up just as far as its lower edge needs, but not past the top of the screen.
    if (L.boxTop + L.boxHeight > screen.height()) L.boxTop = std::max(0, screen.height() - L.boxHeight);
    return missing - grow;
}

// The words form the outer loop, so a stronger word wins over an earlier button: Nein, Abbrechen
// gives 2, while Abort, Retry, Ignore gives 1. The & of a shortcut is dropped before comparing.
// With no known word the last button counts as the cancelling one.
int msgBoxCancelAnswer(const QStringList& captions) {
    if (captions.size() <= 1) return 1;
    // The words that stop, strongest first.
    static const QList<QStringList> cancelling = {{QStringLiteral("abbrechen"), QStringLiteral("cancel")},
                                                  {QStringLiteral("nein"), QStringLiteral("no")},
                                                  {QStringLiteral("zurück"), QStringLiteral("abort")}};
    for (const QStringList& words : cancelling)
        for (int i = 0; i < captions.size(); ++i) {
            QString c = captions[i];
            c.remove(QLatin1Char('&'));
            if (words.contains(c.trimmed().toLower())) return i + 1;
        }
    return int(captions.size());
}

// The order of the captions fixes the answers: set 3 gives 1 for Yes, 2 for No and 3 for Cancel.
// An unknown number gives a lone Ok.
QStringList msgButtonCaptions(int Buttons) {
    QString set;
    switch (Buttons) {
    case 1:
        set = QStringLiteral("Ok|Cancel");
        break;
    case 2:
        set = QStringLiteral("Abort|Retry|Ignore");
        break;
    case 3:
        set = QStringLiteral("Yes|No|Cancel");
        break;
    case 4:
        set = QStringLiteral("Yes|No");
        break;
    case 5:
        set = QStringLiteral("Retry|Cancel");
        break;
    default:
        set = QStringLiteral("Ok");
        break;
    }
    return set.split('|');
}

// --- The form ----------------------------------------------------------------

MsgBoxForm::MsgBoxForm(int form, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), m_form(form) {
    // Builds the parts that stay for the life of the form at their design places. The buttons
    // depend on the call and are made in layOut.
    const MsgBoxDesign& d = msgBoxDesign(form);
    setModal(true);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, colorFromRgbNumber(kBoxColor));
    setPalette(pal);
    setFixedSize(px(d.boxWidth), px(d.boxHeight));

    QFont big = font();
    big.setPointSizeF(13.5);
    QFont bold = big;
    bold.setBold(true);

    m_lblMsg = new QLabel(this);
    m_lblMsg->setObjectName("lblMsg");
    m_lblMsg->setGeometry(px(d.label));
    m_lblMsg->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_lblMsg->setWordWrap(true);
    // The message takes the font face of the buttons.
    m_lblMsg->setFont(d.labelBold ? bold : big);
    QPalette lp = m_lblMsg->palette();
    lp.setColor(QPalette::WindowText, Qt::white);
    lp.setColor(QPalette::Window, colorFromRgbNumber(kBoxColor));
    m_lblMsg->setPalette(lp);
    m_lblMsg->setAutoFillBackground(d.labelOpaque);

    m_image3 = new QLabel(this);
    m_image3->setObjectName("Image3");
    m_image3->setGeometry(px(d.image));
    m_image3->setAttribute(Qt::WA_TransparentForMouseEvents);

    m_chkDontAsk = new QCheckBox(QStringLiteral("Don't ask me again"), this);
    m_chkDontAsk->setObjectName("chkDontAsk");
    m_chkDontAsk->setGeometry(px(d.check));
    m_chkDontAsk->setFont(big);
    QPalette cp = m_chkDontAsk->palette();
    cp.setColor(QPalette::WindowText, Qt::white);
    m_chkDontAsk->setPalette(cp);
    m_chkDontAsk->hide();
}

void MsgBoxForm::setUp(const QString& Promt, const QString& Title, int MsgIcon, int DefaultBtn,
                       bool ShowDontAsk, const QStringList& captions) {
    m_clicked = 0;
    m_dontAsk = false;
    setWindowTitle(boxTitle(Title));

    m_icon = MsgIcon;
    switch (MsgIcon) {
    case 1:
    case 2:
    case 3:
        QApplication::beep();
        break;
    default:
        break;
    }

    // layOut reads m_call and m_icon, so both are set before it runs. They are kept because
    // event() may lay the box out again later.
    m_call = {Promt, captions, DefaultBtn, ShowDontAsk};
    layOut();
}

// Everything of the box placed in the room the screen leaves it (its frame
// under a window manager taken off once known).
void MsgBoxForm::layOut() {
    // Runs at setup and possibly again from event(), so it starts from the design and the kept
    // call, not from the present sizes.
    const MsgBoxDesign& d = msgBoxDesign(m_form);
    const QString& Promt = m_call.promt;
    const QStringList& captions = m_call.captions;
    const int MsgIcon = m_icon;
    const bool ShowDontAsk = m_call.showDontAsk;
    const QRect room = windowClientRoom(this);
    // Remembered so that event() can tell whether the room has changed since this layout.
    m_roomTwips = room.size() * kTwipsPerPixel;
    m_lblMsg->setText(Promt);
    // A call without captions still gets one button with an empty text, so the default button set
    // below exists.
    const QStringList texts = captions.isEmpty() ? QStringList{QString()} : captions;
    m_layout = layoutMsgBox(d, int(texts.size()), MsgIcon, ShowDontAsk, m_call.defaultBtn, m_roomTwips);
    // Must come before the geometry is applied: it may enlarge the label and the box in m_layout
    // and shift the buttons and the check box.
    fitMessage(Promt);
    m_lblMsg->setGeometry(px(m_layout.label));

    QFont bold = font();
    bold.setPointSizeF(13.5);
    bold.setBold(true);
    const QString style =
        QStringLiteral("QPushButton { background-color: %1; color: %2; border: 1px solid %2; }"
                       "QPushButton:focus { border: 3px solid %2; }"
                       "QPushButton:pressed { background-color: %2; color: %1; }")
            .arg(colorFromRgbNumber(kButtonBack).name(), colorFromRgbNumber(kButtonText).name());
    // A second layout would otherwise leave the old buttons on the box next to the new ones.
    qDeleteAll(m_buttons);
    m_buttons.clear();
    for (int j = 0; j < texts.size(); ++j) {
        auto* b = new QPushButton(texts[j], this);
        b->setObjectName("btnAction");
        b->setProperty("controlIndex", j);
        b->setFont(bold);
        b->setStyleSheet(style);
        // With autoDefault on, a button would become the default as soon as it takes the focus.
        // Off, Enter stays with the button marked as default below.
        b->setAutoDefault(false);
        b->setGeometry(px(m_layout.buttons[j]));
        connect(b, &QPushButton::clicked, this, [this, j] { btnAction_Click(j); });
        m_buttons.append(b);
    }

    m_chkDontAsk->setChecked(false);
    m_chkDontAsk->setGeometry(px(m_layout.check));
    m_chkDontAsk->setVisible(ShowDontAsk);

    setFixedSize(px(m_layout.boxWidth), px(m_layout.boxHeight));
    // The frame's top left corner: the room's less the frame.
    const QPoint frameOffset = geometry().topLeft() - frameGeometry().topLeft();
    // move() places the frame, while boxLeft and boxTop count from the corner of the client room.
    // Taking off the frame's offset puts the client area where the layout wants it.
    move(room.topLeft() - frameOffset + QPoint(px(m_layout.boxLeft), px(m_layout.boxTop)));

    // The default button comes first in the focus order and answers Enter.
    QPushButton* def = m_buttons[m_layout.defaultButton - 1];
    def->setDefault(true);
    def->setFocus();
}

// The whole message is shown: the label keeps its designed size while the
// text fits, else the box grows (up to the screen), and only then the font
// steps down.  Nothing is cut.
void MsgBoxForm::fitMessage(const QString& text) {
    const MsgBoxDesign& d = msgBoxDesign(m_form);
    // Starts again at 13.5 points, as an earlier run may have left a smaller font on the label.
    QFont f = m_lblMsg->font();
    f.setPointSizeF(13.5);
    f.setBold(d.labelBold);
    const int width = px(m_layout.label.width());
    const auto needed = [&](const QFont& font) {
        // The width is fixed and the height practically open, so the rectangle tells how high the
        // wrapped text becomes and whether a single word sticks out at the side.
        const QRect r = QFontMetrics(font).boundingRect(QRect(0, 0, width, 100000),
                                                        Qt::TextWordWrap | Qt::AlignHCenter, text);
        return r;
    };
    QRect r = needed(f);
    // A word wider than the label (a long address) needs a smaller font.
    while (r.width() > width && f.pointSizeF() > 6) {
        f.setPointSizeF(f.pointSizeF() - 0.5);
        r = needed(f);
    }
    int missing = growMsgBoxForText(m_layout, r.height() * kTwipsPerPixel, m_roomTwips);
    // The box has grown as far as it can, so the label's height is now fixed and the font gives
    // way in half points, down to 6 at the lowest.
    while (missing > 0 && f.pointSizeF() > 6) {
        f.setPointSizeF(f.pointSizeF() - 0.5);
        r = needed(f);
        missing = r.height() * kTwipsPerPixel - m_layout.label.height();
    }
    m_lblMsg->setFont(f);
}

bool MsgBoxForm::event(QEvent* e) {
    // The base class handles the event first. The check below waits in a timer of 0 ms and so sees
    // the frame after the event is done; by then the box may be hidden or gone, which its first
    // test covers.
    const bool done = QDialog::event(e);
    // Under a window manager the frame is known once the box is shown and
    // placed: a frame past the screen's available area lays the box out
    // again in the room the frame leaves.
    if ((e->type() == QEvent::Show || e->type() == QEvent::Move) && !m_call.promt.isNull())
        QTimer::singleShot(0, this, [self = QPointer<MsgBoxForm>(this)] {
            if (!self || !self->isVisible()) return;
            const QRect area = self->screen() ? self->screen()->availableGeometry() : QRect();
            if (area.isEmpty() || area.contains(self->frameGeometry())) return;
            // A new layout rebuilds the buttons and clears the check box, so it is made just when
            // the room has another size. Otherwise moving the box is enough.
            if (windowClientRoom(self).size() * kTwipsPerPixel != self->m_roomTwips) self->layOut();
            moveFrameOntoScreen(self);
        });
    return done;
}

void MsgBoxForm::btnAction_Click(int index) {
    // Buttons are numbered from 0, answers from 1. Both values are stored before done() ends
    // exec(), because runBox reads them right after it.
    m_clicked = index + 1;
    m_dontAsk = m_chkDontAsk->isChecked();
    done(m_clicked);
}

void MsgBoxForm::reject() {
    // Only the window's close gets here (Escape is not a key of the boxes).
    QStringList captions;
    // Read back from the buttons, so the kept captions are not needed and the single empty button
    // of a call without captions counts too.
    for (const QPushButton* b : std::as_const(m_buttons))
        captions << b->text();
    m_clicked = msgBoxCancelAnswer(captions);
    // A tick does not count when no button was pressed.
    m_dontAsk = false;
    done(m_clicked);
}

void MsgBoxForm::paintEvent(QPaintEvent* e) {
    QDialog::paintEvent(e);
    // The table is read at m_icon - 1, so its order must follow the icon codes 1..4 and other
    // codes have to leave here.
    if (m_icon < 1 || m_icon > 4) return;
    static const QStyle::StandardPixmap kind[] = {
        QStyle::SP_MessageBoxWarning, QStyle::SP_MessageBoxInformation, QStyle::SP_MessageBoxCritical,
        QStyle::SP_MessageBoxQuestion};
    const QIcon icon = style()->standardIcon(kind[m_icon - 1], nullptr, this);
    QPainter p(this);
    p.drawPixmap(9, 10, icon.pixmap(32, 32));
}

void MsgBoxForm::keyPressEvent(QKeyEvent* e) {
    // The boxes have no cancel: Escape does not close them.
    if (e->key() == Qt::Key_Escape) {
        // QDialog would answer Escape with reject(); accepting the key also keeps it from going on
        // to the parent.
        e->accept();
        return;
    }
    QDialog::keyPressEvent(e);
}

// --- Calls ---------------------------------------------------------------------

int frmMsgBox::g_lBtnClicked = 0;
// runBox resets and fills these values. The narrow and the wide form have their own pair, so a box
// of one kind leaves the last answer of the other as it was.
bool frmMsgBox::g_bDontAsk = false;
int frmMsgBox2::g_lBtnClicked2 = 0;
bool frmMsgBox2::g_bDontAsk2 = false;

int frmMsgBox::MsgCstm(const QString& Promt, const QString& Title, int MsgIcon, int DefaultBtn,
                       bool ShowDontAsk, const QStringList& btnText) {
    return runBox<frmMsgBox>(Promt, Title, MsgIcon, DefaultBtn, ShowDontAsk, btnText, g_lBtnClicked,
                             g_bDontAsk);
}

int frmMsgBox::Msg(const QString& Promt, int Buttons, const QString& Title, int MsgIcon, int DefaultBtn,
                   bool ShowDontAsk) {
    return MsgCstm(Promt, Title, MsgIcon, DefaultBtn, ShowDontAsk, msgButtonCaptions(Buttons));
}

int frmMsgBox2::MsgCstm2(const QString& Promt, const QString& Title, int MsgIcon, int DefaultBtn,
                         bool ShowDontAsk, const QStringList& btnText) {
    return runBox<frmMsgBox2>(Promt, Title, MsgIcon, DefaultBtn, ShowDontAsk, btnText, g_lBtnClicked2,
                              g_bDontAsk2);
}

int frmMsgBox2::Msg2(const QString& Promt, int Buttons, const QString& Title, int MsgIcon, int DefaultBtn,
                     bool ShowDontAsk) {
    return MsgCstm2(Promt, Title, MsgIcon, DefaultBtn, ShowDontAsk, msgButtonCaptions(Buttons));
}

int MsgCstm(const QString& Promt, const QString& Title, int MsgIcon, int DefaultBtn, bool ShowDontAsk,
            const QStringList& btnText) {
    return frmMsgBox::MsgCstm(Promt, Title, MsgIcon, DefaultBtn, ShowDontAsk, btnText);
}
int MsgCstm2(const QString& Promt, const QString& Title, int MsgIcon, int DefaultBtn, bool ShowDontAsk,
             const QStringList& btnText) {
    return frmMsgBox2::MsgCstm2(Promt, Title, MsgIcon, DefaultBtn, ShowDontAsk, btnText);
}
int Msg(const QString& Promt, int Buttons, const QString& Title, int MsgIcon, int DefaultBtn,
        bool ShowDontAsk) {
    return frmMsgBox::Msg(Promt, Buttons, Title, MsgIcon, DefaultBtn, ShowDontAsk);
}
int Msg2(const QString& Promt, int Buttons, const QString& Title, int MsgIcon, int DefaultBtn,
         bool ShowDontAsk) {
    return frmMsgBox2::Msg2(Promt, Buttons, Title, MsgIcon, DefaultBtn, ShowDontAsk);
}

int msgBoxButtons(QWidget* owner, const QString& prompt, const QString& title, const QString& caption1,
                  const QString& caption2, const QString& caption3, int msgIcon) {
    // On the heap for the same reason as the touch boxes: its owner may go
    // while it is open.
    QPointer<QMessageBox> held =
        new QMessageBox(systemIcon(msgIcon), title, prompt, QMessageBox::NoButton, owner);
    const auto release = qScopeGuard([&held] { delete held.data(); });
    QMessageBox& box = *held;
    // Answers are places in this list, which follows the captions, because Qt may arrange the
    // buttons on screen by their roles.
    QList<QAbstractButton*> buttons;
    QStringList captions;
    if (caption2.isEmpty() && caption3.isEmpty()) {
        captions = {caption1};
        buttons << box.addButton(caption1, QMessageBox::AcceptRole);
        box.setEscapeButton(buttons[0]);
    } else if (caption3.isEmpty()) {
        captions = {caption1, caption2};
        buttons << box.addButton(caption1, QMessageBox::YesRole)
                << box.addButton(caption2, QMessageBox::NoRole);
    } else {
        // A third caption with an empty second one also lands here and shows three buttons, the
        // middle one without text.
        captions = {caption1, caption2, caption3};
        buttons << box.addButton(caption1, QMessageBox::AcceptRole)
                << box.addButton(caption2, QMessageBox::ActionRole)
                << box.addButton(caption3, QMessageBox::RejectRole);
    }
    int result = 0;
    if (MsgBoxAnswerer* a = MsgBoxAnswerer::active()) {
        MsgBoxCall call;
        call.form = QStringLiteral("system");
        call.prompt = prompt;
        call.title = title;
        call.icon = msgIcon;
        call.buttons = captions;
        result = a->take(call);
        if (result < 1 || result > buttons.size()) result = 0;
    } else {
        held->exec();
        // No clicked button gives -1 + 1 = 0. Once the box is gone the pointers in the list are
        // dead, so after this just its size is read.
        result = held ? int(buttons.indexOf(held->clickedButton())) + 1 : 0;
    }
    // Closed by its window: the escape button of the box, its last one.
    if (result == 0) result = int(buttons.size());
    return result;
}

bool refusedOutsideWindows1252(const QList<TypedText>& fields, QWidget* parent) {
    // A refusal text is shown first and then reported as true, so the caller can stop without a
    // message of its own.
    const auto refusal = windows1252Refusal(fields);
    if (refusal) systemMessage(*refusal, QString(), 0, parent);
    return refusal.has_value();
}

void systemMessage(const QString& text, const QString& title, int msgIcon, QWidget* parent) {
    if (MsgBoxAnswerer* a = MsgBoxAnswerer::active()) {
        MsgBoxCall call;
        call.form = QStringLiteral("system");
        call.prompt = text;
        call.title = title;
        call.icon = msgIcon;
        call.buttons = {QStringLiteral("OK")};
        // The answer is dropped, but take() still uses up one queued entry, so a list of test
        // answers needs one for each plain message as well.
        a->take(call);
        return;
    }
    QPointer<QMessageBox> box = new QMessageBox(
        systemIcon(msgIcon), title.isEmpty() ? QGuiApplication::applicationDisplayName() : title, text,
        QMessageBox::Ok, parent ? parent : ownerWindow());
    const auto release = qScopeGuard([&box] { delete box.data(); });
    box->exec();
}

// --- Test answers ----------------------------------------------------------------

namespace {
// Returned by reference so that the constructor and destructor can exchange the pointer. While it
// is null, real boxes open.
MsgBoxAnswerer*& activeAnswerer() {
    static MsgBoxAnswerer* a = nullptr;
    return a;
}
} // namespace

// The former answerer is read before the body puts this one in its place, so answerers can be
// nested. They must be destroyed in reverse order of creation, or one that is already gone becomes
// active again.
MsgBoxAnswerer::MsgBoxAnswerer(QList<int> answers)
    : m_answers(std::move(answers)), m_previous(activeAnswerer()) {
    activeAnswerer() = this;
}

MsgBoxAnswerer::~MsgBoxAnswerer() {
    activeAnswerer() = m_previous;
}

MsgBoxAnswerer* MsgBoxAnswerer::active() {
    return activeAnswerer();
}

int MsgBoxAnswerer::take(const MsgBoxCall& call) {
    MsgBoxCall c = call;
    // With the list used up the answer is 0, which the touch boxes turn into the cancelling choice
    // and msgBoxButtons into its last button.
    c.answer = m_answers.isEmpty() ? 0 : m_answers.takeFirst();
    m_calls.append(c);
    return c.answer;
}

QStringList MsgBoxAnswerer::prompts() const {
    QStringList p;
    for (const MsgBoxCall& c : m_calls)
        p << c.prompt;
    return p;
}

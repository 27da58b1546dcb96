#pragma once

#include "core/convert.h"

#include <QDialog>
#include <QList>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVector>

class QCheckBox;
class QLabel;
class QPushButton;

// The program's own touch message boxes.  Each call shows a modal box with
// one message and a row (or rows) of large buttons with the caller's
// captions and returns the 1-based number of the button pressed.  A box
// closed by its window (Alt+F4, a window manager's close) answers its
// cancelling choice (msgBoxCancelAnswer), so that a caller that acts on "ja"
// or stops on "Ok" sees the answer that does not go on.  frmMsgBox has
// narrow buttons, frmMsgBox2 wide ones and a wider box; they behave alike.
//
// Icon codes: 0 none, 1 warning, 2 information, 3 error, 4 question (other
// values: none).  Questions use "ja"/"nein" with icon 4 and act on result 1.
// All sizes below are twips (15 twips = 1 pixel).

int MsgCstm(const QString& Promt, const QString& Title, int MsgIcon, int DefaultBtn, bool ShowDontAsk,
            const QStringList& btnText);
int MsgCstm2(const QString& Promt, const QString& Title, int MsgIcon, int DefaultBtn, bool ShowDontAsk,
             const QStringList& btnText);
// Standard button sets: 1 Ok|Cancel, 2 Abort|Retry|Ignore, 3 Yes|No|Cancel,
// 4 Yes|No, 5 Retry|Cancel, anything else Ok.
int Msg(const QString& Promt, int Buttons, const QString& Title, int MsgIcon, int DefaultBtn,
        bool ShowDontAsk);
int Msg2(const QString& Promt, int Buttons, const QString& Title, int MsgIcon, int DefaultBtn,
         bool ShowDontAsk);
QStringList msgButtonCaptions(int Buttons);
// The answer of a box closed by its window: a one-button box's only button;
// otherwise the button that cancels ("abbrechen"/"Cancel" before
// "nein"/"No", then "zurück"/"Abort"), else the last one.
int msgBoxCancelAnswer(const QStringList& captions);

// A standard system message box whose buttons get the caller's captions: one
// button (only caption 1), two (captions 1 and 2) or three (caption 3 given;
// an empty caption 2 leaves the middle button blank).  Returns 1, 2 or 3; a
// box closed without a button answers its last button (1 for a one-button
// box, the cancelling caption 2 or 3 otherwise).
int msgBoxButtons(QWidget* owner, const QString& prompt, const QString& title, const QString& caption1,
                  const QString& caption2, const QString& caption3, int msgIcon = 0);

// A plain system message with an OK button (the program's notices that are
// not touch boxes: start-up, database settings, backup folder).
void systemMessage(const QString& text, const QString& title = QString(), int msgIcon = 0,
                   QWidget* parent = nullptr);

// For texts typed for a printer, the customer display or a Windows-1252
// file: shows the message naming the first field with characters the target
// cannot hold or must not get (windows1252Refusal: a control character, a
// line break where the field is one line) and gives true; false when every
// text fits.  The caller then stores nothing.
bool refusedOutsideWindows1252(const QList<TypedText>& fields, QWidget* parent);

// --- Layout ------------------------------------------------------------------

struct MsgBoxDesign {
    int boxWidth;
    int boxHeight;
    QRect label;
    QRect button0;
    int buttonWidth; // every button is made this wide
    QRect check;
    QRect image;
    bool labelBold;
    bool labelOpaque;
};
const MsgBoxDesign& msgBoxDesign(int form); // 1 frmMsgBox, 2 frmMsgBox2

struct MsgBoxLayout {
    int boxLeft = 0;
    int boxTop = 0;
    int boxWidth = 0;
    int boxHeight = 0;
    QRect label;
    QVector<QRect> buttons; // in caption order
    QVector<int> rowOf;     // row number (from 0) of each button
    QRect check;
    bool checkVisible = false;
    int defaultButton = 1; // 1-based
};
// Where everything of a box goes on a screen of the given size (twips).
MsgBoxLayout layoutMsgBox(const MsgBoxDesign& design, int buttonCount, int msgIcon, bool showDontAsk,
                          int defaultBtn, QSize screenTwips);

// A message taller than the label: the label grows by the missing height and
// everything below it moves down with the box, as far as the box still fits
// the screen (a box pushed past the screen's bottom moves up).  Returns the
// height that found no room (0 when the text fits now), twips.
int growMsgBoxForText(MsgBoxLayout& layout, int textHeight, QSize screenTwips);

// --- The forms ---------------------------------------------------------------

class MsgBoxForm : public QDialog {
    Q_OBJECT
public:
    MsgBoxForm(int form, QWidget* parent);
    // Builds the box for one call (title, icon, message, buttons, layout).
    void setUp(const QString& Promt, const QString& Title, int MsgIcon, int DefaultBtn, bool ShowDontAsk,
               const QStringList& captions);
    int clicked() const { return m_clicked; }
    bool dontAsk() const { return m_dontAsk; }
    const MsgBoxLayout& layout() const { return m_layout; }
    QList<QPushButton*> buttons() const { return m_buttons; }
    QPushButton* button(int index) const { return m_buttons.value(index); }
    QLabel* messageLabel() const { return m_lblMsg; }
    QCheckBox* dontAskBox() const { return m_chkDontAsk; }
    int iconCode() const { return m_icon; }

    // The window's close: the cancelling answer.
    void reject() override;

protected:
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void layOut();
    void btnAction_Click(int index);
    void fitMessage(const QString& text);
    struct Call {
        QString promt;
        QStringList captions;
        int defaultBtn = 1;
        bool showDontAsk = false;
    };
    Call m_call;
    QSize m_roomTwips;
    int m_form;
    int m_icon = 0;
    int m_clicked = 0;
    bool m_dontAsk = false;
    MsgBoxLayout m_layout;
    QLabel* m_lblMsg;
    QLabel* m_image3;
    QCheckBox* m_chkDontAsk;
    QList<QPushButton*> m_buttons;
};

class frmMsgBox : public MsgBoxForm {
    Q_OBJECT
public:
    explicit frmMsgBox(QWidget* parent = nullptr) : MsgBoxForm(1, parent) { setObjectName("frmMsgBox"); }
    static int MsgCstm(const QString& Promt, const QString& Title, int MsgIcon, int DefaultBtn,
                       bool ShowDontAsk, const QStringList& btnText);
    static int Msg(const QString& Promt, int Buttons, const QString& Title, int MsgIcon, int DefaultBtn,
                   bool ShowDontAsk);
    static int g_lBtnClicked;
    static bool g_bDontAsk;
};

class frmMsgBox2 : public MsgBoxForm {
    Q_OBJECT
public:
    explicit frmMsgBox2(QWidget* parent = nullptr) : MsgBoxForm(2, parent) { setObjectName("frmMsgBox2"); }
    static int MsgCstm2(const QString& Promt, const QString& Title, int MsgIcon, int DefaultBtn,
                        bool ShowDontAsk, const QStringList& btnText);
    static int Msg2(const QString& Promt, int Buttons, const QString& Title, int MsgIcon, int DefaultBtn,
                    bool ShowDontAsk);
    static int g_lBtnClicked2;
    static bool g_bDontAsk2;
};

// --- Answering boxes in tests -------------------------------------------------

// One box shown while a MsgBoxAnswerer is active.
struct MsgBoxCall {
    QString form; // "frmMsgBox", "frmMsgBox2", "system"
    QString prompt;
    QString title; // as shown (touch boxes: with the three trailing blanks)
    int icon = 0;
    int defaultBtn = 1;
    bool showDontAsk = false;
    QStringList buttons;
    MsgBoxLayout layout; // touch boxes only
    int answer = 0;
};

// While one lives, every box of the program is built as usual but answered
// from the list instead of waiting for a person: the number is the button
// pressed (1-based), 0 closes the box by its window (which answers its
// cancelling choice).  A box for which no answer is left is closed that way
// and still recorded; `answer` of the record is the number given (0 for a
// close).
class MsgBoxAnswerer {
public:
    explicit MsgBoxAnswerer(QList<int> answers = {});
    ~MsgBoxAnswerer();
    MsgBoxAnswerer(const MsgBoxAnswerer&) = delete;
    MsgBoxAnswerer& operator=(const MsgBoxAnswerer&) = delete;
    void addAnswer(int answer) { m_answers.append(answer); }
    const QList<MsgBoxCall>& calls() const { return m_calls; }
    // Prompts of all recorded boxes, for short checks.
    QStringList prompts() const;

    // Used by the boxes.
    static MsgBoxAnswerer* active();
    int take(const MsgBoxCall& call);

private:
    QList<int> m_answers;
    QList<MsgBoxCall> m_calls;
    MsgBoxAnswerer* m_previous;
};

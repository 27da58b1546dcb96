/*
 * Tests the message boxes at three depths. Pure layout functions are compared with worked numbers,
 * the calling functions run with a MsgBoxAnswerer in place of a user, and real modal boxes are
 * opened and operated from a timer. Such a call returns only once its box has closed, so the timer
 * is set first and its lambda finds the box through activeModalWidget. The rows come from the
 * matching _data functions. Form 1 is frmMsgBox, form 2 is frmMsgBox2, and a box answers with the
 * 1-based number of its button.
 */
#include "core/msgbox.h"
#include "testsupport.h"
#include "windowmanager.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QtTest/qtestspontaneevent.h>
#include <QtTest>

using Rects = QVector<QRect>;

class TestMsgBox : public QObject {
    Q_OBJECT
private slots:
    void layout_data();
    void layout();
    void iconKeepsButtonsLow_data();
    void iconKeepsButtonsLow();
    void answers_data();
    void answers();
    void pressedOnScreen_data();
    void pressedOnScreen();
    void msgBoxButtons_data();
    void msgBoxButtons();
    void wholeMessageShown_data();
    void wholeMessageShown();
    void growsDownToTheScreen_data();
    void growsDownToTheScreen();
    void ownerGoesWhileOpen_data();
    void ownerGoesWhileOpen();
    void tallBoxEndsOnTheScreen_data();
    void tallBoxEndsOnTheScreen();
};

// A screen of 1024 x 768 in the unit of the layout functions, 15 to the pixel: 15360 x 11520.
// wholeMessageShown divides by the same 15 to get back to pixels. Tests on a real screen give
// their sizes in pixels, so the two must not be mixed.
static const QSize k1024(1024 * 15, 768 * 15);

void TestMsgBox::layout_data() {
    QTest::addColumn<int>("form");
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("dontAsk");
    QTest::addColumn<int>("defaultBtn");
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<int>("boxWidth");
    QTest::addColumn<int>("boxHeight");
    QTest::addColumn<Rects>("buttons");
    QTest::addColumn<int>("expectedDefault");
    // First row at label height + 2 x label top = 1215 + 2640; rows centred on the box.
    QTest::newRow("narrow, one button") << 1 << 1 << false << 1 << k1024 << 6465 << 3855 + 885 + 900
                                        << Rects{QRect(2295, 3855, 1815, 885)} << 1;
    // Rows are centred in the box width less 60: (6465 - 60 - 1815) / 2 = 2295 for one button. Two
    // buttons with their gap of 240 take 3870, which gives 1267.5 and rounds to the even 1268; the
    // second follows at 1268 + 1815 + 240 = 3323. Default 5 lies beyond the two buttons and
    // becomes the last one.
    QTest::newRow("narrow, two buttons, centring rounds half to even")
        << 1 << 2 << false << 5 << k1024 << 6465 << 5640
        << Rects{QRect(1268, 3855, 1815, 885), QRect(3323, 3855, 1815, 885)} << 2;
    // Half the screen (7680) holds three buttons; the fourth starts a second
    // row.  The first row's end sets the box width: 4950 + 1815 + 1080.
    QTest::newRow("narrow, four buttons wrap on 1024")
        << 1 << 4 << false << 0 << k1024 << 7845 << 4980 + 885 + 900
        << Rects{QRect(930, 3855, 1815, 885), QRect(2985, 3855, 1815, 885), QRect(5040, 3855, 1815, 885),
                 QRect(2985, 4980, 1815, 885)}
        << 1;
    // Default -2, like the 0 of the row above, becomes button 1. The check box is 360 high and
    // starts 120 below the buttons; with the usual 900 under the last element the box is 6120
    // high.
    QTest::newRow("narrow, check box below the last row")
        << 1 << 1 << true << -2 << k1024 << 6465 << 3855 + 885 + 120 + 360 + 900
        << Rects{QRect(2295, 3855, 1815, 885)} << 1;
    QTest::newRow("wide, one button") << 2 << 1 << false << 1 << k1024 << 9915 << 4095 + 885 + 900
                                      << Rects{QRect(3428, 4095, 3000, 885)} << 1;
    // Three quarters of 15360 are 11520. Three buttons with their gaps take 9480 and a fourth
    // would make it 12720, so it opens a second row 885 + 240 lower, at 5220. The box widens from
    // 9915 to 10200 and the first row starts at (10200 - 60 - 9480) / 2 = 330.
    QTest::newRow("wide, four buttons: three fit in three quarters of the screen")
        << 2 << 4 << false << 3 << k1024 << 10200 << 5220 + 885 + 900
        << Rects{QRect(330, 4095, 3000, 885), QRect(3570, 4095, 3000, 885), QRect(6810, 4095, 3000, 885),
                 QRect(3570, 5220, 3000, 885)}
        << 3;
    // 900 pixels: the narrow box is narrower than half the screen, so rows
    // may be 6750 wide: two buttons per row.
    QTest::newRow("narrow, three buttons on 900")
        << 1 << 3 << false << 1 << QSize(900 * 15, 600 * 15) << 6465 << 4980 + 885 + 900
        << Rects{QRect(1268, 3855, 1815, 885), QRect(3323, 3855, 1815, 885), QRect(2295, 4980, 1815, 885)}
        << 1;
}

void TestMsgBox::layout() {
    QFETCH(int, form);
    QFETCH(int, count);
    QFETCH(bool, dontAsk);
    QFETCH(int, defaultBtn);
    QFETCH(QSize, screen);
    QFETCH(int, boxWidth);
    QFETCH(int, boxHeight);
    QFETCH(Rects, buttons);
    QFETCH(int, expectedDefault);
    const MsgBoxLayout L = layoutMsgBox(msgBoxDesign(form), count, 2, dontAsk, defaultBtn, screen);
    QCOMPARE(L.boxWidth, boxWidth);
    QCOMPARE(L.boxHeight, boxHeight);
    QCOMPARE(L.buttons, buttons);
    QCOMPARE(L.defaultButton, expectedDefault);
    QCOMPARE(L.checkVisible, dontAsk);
    if (dontAsk) QCOMPARE(L.check.y(), buttons.last().y() + buttons.last().height() + 120);
    // Centred with the design height.
    QCOMPARE(L.boxLeft, (screen.width() - boxWidth) / 2);
    // A second row or the check box makes the box taller than its design but does not lift its
    // top, so the box extends downwards only.
    QCOMPARE(L.boxTop, (screen.height() - msgBoxDesign(form).boxHeight) / 2);
}

// A nonzero icon code, even an unknown one, keeps the button row from starting above 1800. Without
// an icon the row follows the label, at 300 + 2 x 100 = 500.
void TestMsgBox::iconKeepsButtonsLow_data() {
    QTest::addColumn<int>("icon");
    QTest::addColumn<int>("top");
    QTest::newRow("no icon") << 0 << 500;
    QTest::newRow("information") << 2 << 1800;
    QTest::newRow("unknown code 32 still keeps the minimum") << 32 << 1800;
}

void TestMsgBox::iconKeepsButtonsLow() {
    QFETCH(int, icon);
    QFETCH(int, top);
    // A copy, so the changed label stays in this test. The designed label puts the buttons at
    // 3855, far below 1800, and the minimum would not show.
    MsgBoxDesign d = msgBoxDesign(1);
    d.label = QRect(100, 100, 4000, 300); // a low message: 300 + 2 x 100
    QCOMPARE(layoutMsgBox(d, 1, icon, false, 1, k1024).buttons[0].y(), top);
}

// Answer N from 1 up presses the Nth button and 0 closes the box by its window. The expected title
// carries three added blanks, and an empty title is replaced by the application's display name.
void TestMsgBox::answers_data() {
    QTest::addColumn<int>("form");
    QTest::addColumn<int>("buttonSet"); // -1: custom captions "ja", "nein"
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QStringList>("captions");
    QTest::addColumn<QString>("shownTitle");
    QTest::addColumn<int>("result");
    const QString app = QGuiApplication::applicationDisplayName();
    QTest::newRow("question yes") << 1 << -1 << "Frage" << 1 << QStringList{"ja", "nein"} << "Frage   " << 1;
    QTest::newRow("question no, wide box")
        << 2 << -1 << "" << 2 << QStringList{"ja", "nein"} << app + "   " << 2;
    // A box closed by its window answers its cancelling choice.
    QTest::newRow("ja nein closed: nein")
        << 1 << -1 << "Info" << 0 << QStringList{"ja", "nein"} << "Info   " << 2;
    QTest::newRow("one button closed: its only one")
        << 2 << 9 << "t" << 0 << QStringList{"Ok"} << "t   " << 1;
    // The cancelling choice depends on the button set and is not simply the last button: closing
    // set 3 answers 3 for Cancel, closing set 2 answers 1 for Abort.
    QTest::newRow("Yes No Cancel closed: Cancel")
        << 1 << 3 << "t" << 0 << QStringList{"Yes", "No", "Cancel"} << "t   " << 3;
    QTest::newRow("Abort Retry Ignore closed: Abort")
        << 1 << 2 << "t" << 0 << QStringList{"Abort", "Retry", "Ignore"} << "t   " << 1;
    QTest::newRow("Ok Cancel closed: Cancel")
        << 2 << 1 << "t" << 0 << QStringList{"Ok", "Cancel"} << "t   " << 2;
    QTest::newRow("Abort Retry Ignore: Ignore is 3")
        << 1 << 2 << "Info" << 3 << QStringList{"Abort", "Retry", "Ignore"} << "Info   " << 3;
    QTest::newRow("Ok Cancel") << 2 << 1 << "t" << 2 << QStringList{"Ok", "Cancel"} << "t   " << 2;
    QTest::newRow("Yes No Cancel") << 1 << 3 << "t" << 1 << QStringList{"Yes", "No", "Cancel"} << "t   " << 1;
    QTest::newRow("Yes No") << 1 << 4 << "t" << 2 << QStringList{"Yes", "No"} << "t   " << 2;
    QTest::newRow("Retry Cancel") << 2 << 5 << "t" << 1 << QStringList{"Retry", "Cancel"} << "t   " << 1;
    QTest::newRow("set 9 is Ok") << 1 << 9 << "t" << 1 << QStringList{"Ok"} << "t   " << 1;
    QTest::newRow("answer beyond the buttons closes")
        << 1 << 4 << "t" << 3 << QStringList{"Yes", "No"} << "t   " << 2;
}

void TestMsgBox::answers() {
    QFETCH(int, form);
    QFETCH(int, buttonSet);
    QFETCH(QString, title);
    QFETCH(int, answer);
    QFETCH(QStringList, captions);
    QFETCH(QString, shownTitle);
    QFETCH(int, result);
    // Must exist before the box is called: it answers without a user and records form, captions,
    // title and prompt for the checks below. It gets one answer, for the one box expected.
    MsgBoxAnswerer answerer({answer});
    int r;
    if (buttonSet < 0)
        r = form == 1 ? MsgCstm("Wirklich?", title, 4, 1, false, captions)
                      : MsgCstm2("Wirklich?", title, 4, 1, false, captions);
    else
        r = form == 1 ? Msg("Wirklich?", buttonSet, title, 4, 1, false)
                      : Msg2("Wirklich?", buttonSet, title, 4, 1, false);
    QCOMPARE(r, result);
    QCOMPARE(form == 1 ? frmMsgBox::g_lBtnClicked : frmMsgBox2::g_lBtnClicked2, result);
    QCOMPARE(answerer.calls().size(), 1);
    const MsgBoxCall& c = answerer.calls().first();
    QCOMPARE(c.form, QString(form == 1 ? "frmMsgBox" : "frmMsgBox2"));
    QCOMPARE(c.buttons, captions);
    QCOMPARE(c.title, shownTitle);
    QCOMPARE(c.prompt, QString("Wirklich?"));
}

// The real modal box, pressed the way a person would.
void TestMsgBox::pressedOnScreen_data() {
    QTest::addColumn<int>("form");
    QTest::addColumn<QString>("action"); // click N, enter, close
    // 1-based, as callers pass it, while the clicks in action are 0-based: "click 1" presses the
    // second button and gives result 2.
    QTest::addColumn<int>("defaultBtn");
    QTest::addColumn<bool>("dontAsk");
    QTest::addColumn<int>("result");
    QTest::addColumn<bool>("dontAskResult");
    QTest::newRow("click second") << 1 << "click 1" << 1 << false << 2 << false;
    QTest::newRow("click first with the box ticked") << 2 << "tick click 0" << 1 << true << 1 << true;
    QTest::newRow("enter answers the default button") << 1 << "enter" << 2 << false << 2 << false;
    QTest::newRow("escape does nothing, then click") << 2 << "escape click 2" << 1 << false << 3 << false;
    QTest::newRow("closed by the window manager: abbrechen") << 1 << "close" << 1 << false << 3 << false;
    // Closing drops the tick: the same tick that gives true after a click on "ja" gives false
    // here.
    QTest::newRow("closed by the program: abbrechen") << 2 << "tick programclose" << 1 << true << 3 << false;
}

void TestMsgBox::pressedOnScreen() {
    QFETCH(int, form);
    QFETCH(QString, action);
    QFETCH(int, defaultBtn);
    QFETCH(bool, dontAsk);
    QFETCH(int, result);
    QFETCH(bool, dontAskResult);
    // A failed QVERIFY in the lambda returns from the lambda alone, so this flag carries the fact
    // that a box was found out to the test itself.
    bool seen = false;
    // A zero timer fires once an event loop runs, which here is the loop of the modal box opened
    // further down. The steps can't follow the call, because it blocks until the box closes. The
    // locals captured by reference are still alive then, as the call ends before this function
    // does.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<MsgBoxForm*>(QApplication::activeModalWidget());
        QVERIFY(box);
        seen = true;
        QCOMPARE(box->buttons().size(), 3);
        QCOMPARE(box->button(0)->text(), QString("ja"));
        QCOMPARE(box->dontAskBox()->isVisibleTo(box), dontAsk);
        QVERIFY(box->button(defaultBtn - 1)->isDefault());
        const QStringList steps = action.split(' ');
        // The steps run in order on one box. "click" takes the next word as its button number and
        // moves i past it, so "tick click 0" is two steps.
        for (int i = 0; i < steps.size(); ++i) {
            if (steps[i] == "tick") box->dontAskBox()->setChecked(true);
            if (steps[i] == "escape") QTest::keyClick(box, Qt::Key_Escape);
            if (steps[i] == "enter") QTest::keyClick(box, Qt::Key_Return);
            if (steps[i] == "close") {
                // As the window system delivers it (WM_DELETE_WINDOW).
                QCloseEvent e;
                // Qt marks events from the window system as spontaneous, and this Qt Test class
                // lets a test set that flag. Sent to the window handle, the event takes the path
                // of a real close, unlike the plain close() of "programclose". Both must answer
                // button 3.
                QSpontaneKeyEvent::setSpontaneous(&e);
                QCoreApplication::sendEvent(box->windowHandle(), &e);
            }
            if (steps[i] == "programclose") box->close();
            if (steps[i] == "click") box->button(steps[++i].toInt())->click();
        }
    });
    const QStringList captions{"ja", "nein", "abbrechen"};
    const int r = form == 1 ? MsgCstm("Frage", "Titel", 4, defaultBtn, dontAsk, captions)
                            : MsgCstm2("Frage", "Titel", 4, defaultBtn, dontAsk, captions);
    QVERIFY(seen);
    QCOMPARE(r, result);
    QCOMPARE(form == 1 ? frmMsgBox::g_bDontAsk : frmMsgBox2::g_bDontAsk2, dontAskResult);
}

void TestMsgBox::msgBoxButtons_data() {
    QTest::addColumn<QStringList>("captions");
    QTest::addColumn<int>("press"); // 0-based, -1 closes
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<int>("result");
    QTest::newRow("one button") << QStringList{"Weiter", "", ""} << 0 << QStringList{"Weiter"} << 1;
    QTest::newRow("one button closed") << QStringList{"Weiter", "", ""} << -1 << QStringList{"Weiter"} << 1;
    QTest::newRow("two: second") << QStringList{"Speichern", "Verwerfen", ""} << 1
                                 << QStringList{"Speichern", "Verwerfen"} << 2;
    // Blank captions at the end make no button, but a blank one before a filled one is kept, so
    // that "C" still answers 3.
    QTest::newRow("three, middle blank") << QStringList{"A", "", "C"} << 2 << QStringList{"A", "", "C"} << 3;
    QTest::newRow("three: first") << QStringList{"A", "B", "C"} << 0 << QStringList{"A", "B", "C"} << 1;
}

void TestMsgBox::msgBoxButtons() {
    QFETCH(QStringList, captions);
    QFETCH(int, press);
    QFETCH(QStringList, shown);
    QFETCH(int, result);
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        QVERIFY(box);
        // Checked with contains and later pressed by caption, because QMessageBox need not list
        // its buttons in the order they were added.
        QStringList texts;
        for (QAbstractButton* b : box->buttons())
            texts << b->text();
        QCOMPARE(texts.size(), shown.size());
        for (const QString& s : shown)
            QVERIFY(texts.contains(s));
        // QMessageBox ignores Escape when it has no button to take it for. done(0) then closes a
        // box that is still visible, so the call below returns either way.
        if (press < 0) {
            QTest::keyClick(box, Qt::Key_Escape);
            if (box->isVisible()) box->done(0);
        } else {
            for (QAbstractButton* b : box->buttons())
                if (b->text() == shown[press]) b->click();
        }
    });
    // The :: picks the free function; without it the name would mean this test method.
    QCOMPARE(::msgBoxButtons(nullptr, "Frage", "Titel", captions[0], captions[1], captions[2], 2), result);
}

// The longest printer failure a waiter meets: both ticket printers of a
// Saldo unreachable, then the note that the lines stay open.
namespace {
QString longestPrinterFailure() {
    const QString one = QStringLiteral("%1 (Drucker %2) hat den %3 nicht gedruckt: Der Drucker "
                                       "127.0.0.1:%4 ist nicht erreichbar: Connection refused");
    return one.arg(QStringLiteral("Bondrucker")).arg(1).arg(QStringLiteral("Küchenbon")).arg(59123) +
           QStringLiteral("\r\n") +
           one.arg(QStringLiteral("Thekendrucker")).arg(2).arg(QStringLiteral("Thekenbon")).arg(59124) +
           QStringLiteral("\r\n\r\nDiese Zeilen bleiben offen und werden beim nächsten Saldo gedruckt.");
}
} // namespace

void TestMsgBox::wholeMessageShown_data() {
    QTest::addColumn<int>("form");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("designSize"); // the label keeps its designed height
    QTest::newRow("narrow box, short notice") << 1 << QStringLiteral("Tisch ist besetzt.") << true;
    QTest::newRow("wide box, short notice") << 2 << QStringLiteral("Tisch ist besetzt.") << true;
    QTest::newRow("narrow box, both printers failed") << 1 << longestPrinterFailure() << false;
    QTest::newRow("wide box, both printers failed") << 2 << longestPrinterFailure() << false;
    QTest::newRow("wide box, one long word")
        << 2 << QStringLiteral("socket://drucker-kueche-erdgeschoss.restaurant.example:9100/queue/raw")
        << true;
}

void TestMsgBox::wholeMessageShown() {
    QFETCH(int, form);
    QFETCH(QString, text);
    QFETCH(bool, designSize);
    std::unique_ptr<MsgBoxForm> box;
    if (form == 1)
        box = std::make_unique<frmMsgBox>();
    else
        box = std::make_unique<frmMsgBox2>();
    box->setUp(text, QStringLiteral("Saldo"), 3, 1, false, {QStringLiteral("Ok")});
    const QLabel* label = box->messageLabel();
    // Measures the text apart from the box: wrapped to the label's width, in a rectangle so high
    // that the height sets no limit. The result is the room the label must offer in both
    // directions.
    const QRect needed =
        QFontMetrics(label->font())
            .boundingRect(QRect(0, 0, label->width(), 100000), Qt::TextWordWrap | Qt::AlignHCenter, text);
    QVERIFY2(needed.width() <= label->width() && needed.height() <= label->height(),
             qPrintable(QStringLiteral("text %1x%2, label %3x%4")
                            .arg(needed.width())
                            .arg(needed.height())
                            .arg(label->width())
                            .arg(label->height())));
    const MsgBoxDesign& d = msgBoxDesign(form);
    // The design is in layout units, so the narrow label of 1215 is 1215 / 15 = 81 pixels high. A
    // short text must keep that height and the long one must change it.
    QCOMPARE(label->height() == qRound(d.label.height() / 15.0), designSize);
    // The button stays below the text and the box on the screen.
    QVERIFY(box->button(0)->geometry().top() >= label->geometry().bottom());
    const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
    QVERIFY(box->height() <= screen.height());
    // The position counts as well: a box that has grown may be lower than the screen and still
    // hang over its bottom edge.
    QVERIFY(box->y() >= 0 && box->y() + box->height() <= screen.height());
}

void TestMsgBox::growsDownToTheScreen_data() {
    QTest::addColumn<int>("textHeight");
    QTest::addColumn<int>("screenHeight");
    QTest::addColumn<int>("labelHeight");
    QTest::addColumn<int>("missing");
    // frmMsgBox with an icon and the check box: label 1215 high, buttons at
    // 3855, the check box below them, the box 6120 high.
    QTest::newRow("fits: nothing moves") << 1000 << 9000 << 1215 << 0;
    QTest::newRow("taller text: the label grows") << 2215 << 9000 << 2215 << 0;
    // The text wants 9000, but the box can gain only 9000 - 6120 = 2880. The label stops at 4095
    // and the other 4905 come back as missing. The box then fills the whole screen, so its top has
    // to move up to 0.
    QTest::newRow("as far as the screen allows") << 9000 << 9000 << 1215 + 2880 << 9000 - 1215 - 2880;
}

void TestMsgBox::growsDownToTheScreen() {
    QFETCH(int, textHeight);
    QFETCH(int, screenHeight);
    QFETCH(int, labelHeight);
    QFETCH(int, missing);
    const QSize screen(12000, screenHeight);
    MsgBoxLayout L = layoutMsgBox(msgBoxDesign(1), 2, 3, true, 1, screen);
    // growMsgBoxForText changes L in place, so this copy is what the growth is measured against.
    const MsgBoxLayout before = L;
    QCOMPARE(growMsgBoxForText(L, textHeight, screen), missing);
    const int grow = L.label.height() - before.label.height();
    QCOMPARE(L.label.height(), labelHeight);
    // The box, the buttons and the check box follow the label by the same amount, which keeps the
    // gaps between them. If one stayed behind, the grown text would run into it.
    QCOMPARE(L.boxHeight, before.boxHeight + grow);
    QCOMPARE(L.buttons[1].top(), before.buttons[1].top() + grow);
    QCOMPARE(L.check.top(), before.check.top() + grow);
    QVERIFY(L.boxTop >= 0 && L.boxTop + L.boxHeight <= screen.height());
}

void TestMsgBox::tallBoxEndsOnTheScreen_data() {
    QTest::addColumn<int>("form");
    QTest::addColumn<QSize>("screen");
    QTest::newRow("narrow box, 800x600") << 1 << QSize(800, 600);
    QTest::newRow("wide box, 800x600") << 2 << QSize(800, 600);
    QTest::newRow("narrow box, 1024x768") << 1 << QSize(1024, 768);
}

// A box taller than the screen's room under a window manager (openbox on a
// private X server): its frame with the title bar ends on the screen, the
// whole message shows and the button lies inside the box.
void TestMsgBox::tallBoxEndsOnTheScreen() {
    QFETCH(int, form);
    QFETCH(QSize, screen);
    // The test runs in two rounds. Without a window manager it starts this same row again through
    // runUnderWindowManager, named in the function:row form of Qt Test, and reports the fault of
    // that run. Under the window manager the part below does the checking.
    if (!underWindowManager()) {
        bool skipped = false;
        const QString fault = runUnderWindowManager(
            screen, QStringLiteral("tallBoxEndsOnTheScreen:") + QTest::currentDataTag(), &skipped);
        if (skipped) QSKIP("Xvfb or openbox is not installed");
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
        return;
    }
    // Makes sure the run got the screen it asked for; on a larger one the long text might fit
    // without any effort.
    QCOMPARE(QGuiApplication::primaryScreen()->size(), screen);
    const QString text = longestPrinterFailure() + QStringLiteral("\r\n\r\n") + longestPrinterFailure();
    std::unique_ptr<MsgBoxForm> box;
    if (form == 1)
        box = std::make_unique<frmMsgBox>();
    else
        box = std::make_unique<frmMsgBox2>();
    box->setUp(text, QStringLiteral("Saldo"), 3, 1, false, {QStringLiteral("Ok")});
    box->show();
    // The window manager adds its frame some time after show(), so the frame has to be waited for.
    // An empty string means it ended on the screen.
    const QString frame = waitForFrameOnScreen(box.get());
    QVERIFY2(frame.isEmpty(), qPrintable(frame));
    const QLabel* label = box->messageLabel();
    const QRect needed =
        QFontMetrics(label->font())
            .boundingRect(QRect(0, 0, label->width(), 100000), Qt::TextWordWrap | Qt::AlignHCenter, text);
    QVERIFY2(needed.height() <= label->height(),
             qPrintable(QStringLiteral("text %1 high, label %2").arg(needed.height()).arg(label->height())));
    QVERIFY(box->rect().contains(box->button(0)->geometry()));
    QVERIFY(box->button(0)->geometry().top() >= label->geometry().bottom());
}

void TestMsgBox::ownerGoesWhileOpen_data() {
    QTest::addColumn<QString>("box");
    QTest::newRow("MsgCstm") << "MsgCstm";
    QTest::newRow("MsgCstm2") << "MsgCstm2";
    QTest::newRow("system buttons") << "buttons";
    QTest::newRow("system message") << "message";
}

// Something handled inside a box's loop deletes the window the box belongs
// to: the box goes with it, the call answers the cancelling choice, and
// nothing is freed twice (the sanitizers watch).
void TestMsgBox::ownerGoesWhileOpen() {
    QFETCH(QString, box);
    // On the heap because the timer deletes it. MsgCstm and MsgCstm2 take no owner, so the window
    // is made the active one for them, and wasOpen checks that the box really became its child.
    auto* owner = new QWidget;
    owner->show();
    owner->activateWindow();
    QApplication::setActiveWindow(owner);
    QPointer<QWidget> shown;
    bool wasOpen = false;
    // The order matters: the box and its parent are looked at while both live, and only then is
    // the owner deleted. Qt deletes children with their parent, so the box goes while the call
    // that opened it is still running.
    QTimer::singleShot(50, [&] {
        shown = QApplication::activeModalWidget();
        wasOpen = shown && shown->parentWidget() == owner;
        delete owner;
    });
    int answer = -1;
    if (box == "MsgCstm") answer = MsgCstm("Frage", "Titel", 4, 1, false, {"ja", "nein"});
    if (box == "MsgCstm2") answer = MsgCstm2("Frage", "Titel", 4, 1, false, {"ja", "nein"});
    if (box == "buttons") answer = ::msgBoxButtons(owner, "Frage", "Titel", "ja", "nein", "abbrechen");
    // No answer is taken from systemMessage, so 0 is set by hand to show that the call came back;
    // -1 would mean that no branch ran.
    if (box == "message") {
        systemMessage("Nachricht", "Titel", 0, owner);
        answer = 0;
    }
    QVERIFY(wasOpen);
    QVERIFY(shown.isNull()); // it went with its window
    // "nein" of the touch boxes, "abbrechen" of the system one: what a
    // close by the window answers too.
    QCOMPARE(answer, box == "buttons" ? 3 : box == "message" ? 0 : 2);
}

QTEST_MAIN(TestMsgBox)
#include "tst_msgbox.moc"

/*
 * Shows the cash count dialog and keeps its widgets in step with the CashCount in m_count, which
 * holds the real state. Typing, keypad keys and choosing a field change m_count first; showCount
 * then copies texts, highlight and total back to the widgets. Saving stores the count, emits saved
 * with the total and closes. Several steps let pending events run, and those may close or delete
 * the dialog, so the code checks for that before it touches members again.
 */
#include "closing/frmzaehlprotokoll.h"

#include "core/childevents.h"
#include "core/journal.h"
#include "core/msgbox.h"
#include "pos/touchbutton.h"

#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

namespace {

// Parallel to kLabelNames and kCashCountCaptions: index i means the same denomination in all
// three, in m_fields and in m_count. A change of order must be made in each.
const char* const kFieldNames[kCashDenominationCount] = {"txt500", "txt200", "txt100", "txt50",  "txt20",
                                                         "txt10",  "txt5",   "txt2",   "txt1",   "txt050",
                                                         "txt020", "txt010", "txt005", "txt002", "txt001"};
const char* const kLabelNames[kCashDenominationCount] = {
    "Label4",  "Label5",  "Label6",  "Label7",  "Label8",  "Label9",  "Label10", "Label11",
    "Label12", "Label18", "Label17", "Label16", "Label19", "Label22", "Label21"};
// Yellow is red FF, green FF, blue 00 here, the reverse byte order of a style sheet colour.
constexpr qint64 kYellow = 0x00FFFF; // stored colour numbers, red in the low byte
constexpr qint64 kWhite = 0xFFFFFF;

// Takes the bytes from low to high and writes them as two hex digits each, so 0x00FFFF turns into
// "#ffff00".
void setBack(QLineEdit* field, qint64 rgb) {
    const QString c = QStringLiteral("#%1%2%3")
                          .arg(rgb & 0xFF, 2, 16, QLatin1Char('0'))
                          .arg((rgb >> 8) & 0xFF, 2, 16, QLatin1Char('0'))
                          .arg((rgb >> 16) & 0xFF, 2, 16, QLatin1Char('0'));
    field->setStyleSheet(QStringLiteral("background-color: %1;").arg(c));
}

} // namespace

frmZaehlprotokoll::frmZaehlprotokoll(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmZaehlprotokoll"));
    setWindowTitle(QStringLiteral("Zählprotokoll"));
    setModal(false);
    QFont big = font();
    big.setPointSize(14);
    setFont(big);

    auto* root = new QVBoxLayout(this);
    auto* frames = new QHBoxLayout;
    auto* notes = new QGroupBox(QStringLiteral(" Noten (EUR) "), this);
    auto* coins = new QGroupBox(QStringLiteral(" Münzen (EUR) "), this);
    auto* notesGrid = new QGridLayout(notes);
    auto* coinsGrid = new QGridLayout(coins);
    // The first seven denominations are notes, the other eight coins. Rows start again in the
    // second frame: i = 7 lands in row 0 of the coins.
    for (int i = 0; i < kCashDenominationCount; ++i) {
        QGroupBox* frame = i < 7 ? notes : coins;
        QGridLayout* grid = i < 7 ? notesGrid : coinsGrid;
        const int row = i < 7 ? i : i - 7;
        auto* label = new QLabel(QString::fromLatin1(kCashCountCaptions[i]), frame);
        label->setObjectName(QString::fromLatin1(kLabelNames[i]));
        label->installEventFilter(this);
        auto* field = new QLineEdit(QStringLiteral("0"), frame);
        field->setObjectName(QString::fromLatin1(kFieldNames[i]));
        field->setAlignment(Qt::AlignRight);
        field->installEventFilter(this);
        // textEdited fires for typing only, not for setText, so the texts written by showCount do
        // not come back here as input.
        connect(field, &QLineEdit::textEdited, this, [this, i](const QString& t) {
            m_count.setText(i, t);
            showCount();
        });
        grid->addWidget(label, row, 0);
        grid->addWidget(field, row, 1);
        m_captions[i] = label;
        m_fields[i] = field;
    }
    frames->addWidget(notes);
    frames->addWidget(coins);
    root->addLayout(frames);

    auto* totals = new QHBoxLayout;
    auto* label1 = new QLabel(QStringLiteral("Gesamt:"), this);
    label1->setObjectName(QStringLiteral("Label1"));
    m_txtKIst = new QLineEdit(this);
    m_txtKIst->setObjectName(QStringLiteral("txtKIst"));
    m_txtKIst->setReadOnly(true);
    m_txtKIst->setAlignment(Qt::AlignRight);
    m_lblBestand = new QLabel(QStringLiteral("Kassenbestand:"), this);
    m_lblBestand->setObjectName(QStringLiteral("lblBestand"));
    totals->addWidget(label1);
    totals->addWidget(m_txtKIst);
    totals->addStretch();
    totals->addWidget(m_lblBestand);
    root->addLayout(totals);

    auto* keys = new QGridLayout;
    auto addKey = [&](const QString& name, const QString& text, int row, int col, auto slot) {
        auto* b = new TouchButton(text, this);
        b->setObjectName(name);
        b->setMinimumSize(90, 60);
        // Without focus on the keys a tap leaves the cursor in the chosen amount field and sends
        // no focus event through eventFilter.
        b->setFocusPolicy(Qt::NoFocus);
        connect(b, &QPushButton::clicked, this, slot);
        keys->addWidget(b, row, col);
    };
    const QStringList digits{QStringLiteral("7"), QStringLiteral("8"), QStringLiteral("9"),
                             QStringLiteral("4"), QStringLiteral("5"), QStringLiteral("6"),
                             QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")};
    // Lays the digits out in rows of three: k = 5 is "6" and goes to row 1, column 2.
    for (int k = 0; k < digits.size(); ++k) {
        const QString d = digits[k];
        addKey(QStringLiteral("cmd") + d, d, k / 3, k % 3, [this, d] { pressKey(d); });
    }
    addKey(QStringLiteral("cmd0"), QStringLiteral("0"), 3, 0, [this] { pressKey(QStringLiteral("0")); });
    addKey(QStringLiteral("cmd00"), QStringLiteral("00"), 3, 1, [this] { pressKey(QStringLiteral("00")); });
    addKey(QStringLiteral("cmdBack"), QStringLiteral("<<"), 3, 2, [this] { cmdBack_Click(); });
    addKey(QStringLiteral("cmdClear"), QStringLiteral("C"), 0, 3, [this] { cmdClear_Click(); });
    addKey(QStringLiteral("cmdOK"), QStringLiteral("speichern"), 2, 3, [this] { cmdOK_Click(); });
    addKey(QStringLiteral("cmdClose"), QStringLiteral("abbrechen"), 3, 3, [this] { cmdClose_Click(); });
    root->addLayout(keys);

    // Opening: a count saved earlier and not yet closed is discarded.
    m_count.open();
    // A failure is only written to the journal; the dialog opens all the same and counting can
    // begin.
    QString error;
    if (!discardPendingCashCount(&error))
        writeJournal(QStringLiteral("Zählprotokoll: offenes Zählprotokoll nicht gelöscht: ") + error);
    showCount();
    m_fields[0]->setFocus();
}

TouchButton* frmZaehlprotokoll::key(const QString& name) const {
    return findChild<TouchButton*>(name);
}

void frmZaehlprotokoll::setBestand(const QString& amountText) {
    m_lblBestand->setText(QStringLiteral("Kassenbestand: ") + amountText);
}

// Copies m_count to the widgets. A text is set only where it differs, because setText would move
// the cursor of the field being typed in. While m_showing is set, eventFilter chooses no field, so
// refreshing cannot change the selection it is drawing.
void frmZaehlprotokoll::showCount() {
    m_showing = true;
    for (int i = 0; i < kCashDenominationCount; ++i) {
        if (m_fields[i]->text() != m_count.text(i)) m_fields[i]->setText(m_count.text(i));
        setBack(m_fields[i], i == m_count.current() ? kYellow : kWhite);
    }
    m_txtKIst->setText(m_count.totalText());
    m_showing = false;
}

// Makes a field the target of the keypad. The early return also ends the round trip: setFocus
// below raises a FocusIn that comes back here through eventFilter with the index already current.
void frmZaehlprotokoll::chooseField(int index) {
    if (index == m_count.current()) return;
    m_count.choose(index);
    // The screen catches up first; a key pressed meanwhile may have closed
    // (and deleted) the dialog.
    QPointer<frmZaehlprotokoll> self(this);
    pumpMessages();
    if (!self || isClosing(this)) return;
    showCount();
    m_fields[index]->setFocus();
}

// The digit goes to the current field of m_count, whichever widget has the focus.
void frmZaehlprotokoll::pressKey(const QString& key) {
    m_count.enterDigit(key);
    showCount();
}

void frmZaehlprotokoll::cmdBack_Click() {
    m_count.back();
    showCount();
}

void frmZaehlprotokoll::cmdClear_Click() {
    m_count.clear();
    showCount();
}

// A refused or failed save returns early, so the dialog stays open with the figures still in it
// and can be saved again.
void frmZaehlprotokoll::cmdOK_Click() {
    if (const QString refusal = m_count.refusal(); !refusal.isEmpty()) {
        Msg(refusal + QStringLiteral("\r\nDas Zählprotokoll wurde nicht gespeichert."), 0,
            QStringLiteral("Zählprotokoll"), 3, 1, false);
        return;
    }
    QString error;
    if (!savePendingCashCount(m_count.storedCounts(), &error)) {
        emit saveFailed(error);
        Msg(QStringLiteral("Das Zählprotokoll konnte nicht gespeichert werden: ") + error, 0,
            QStringLiteral("Zählprotokoll"), 3, 1, false);
        return;
    }
    // The count is stored by now. If the dialog is deleted while events run, the signal is left
    // out, since emitting it would use a destroyed object.
    QPointer<frmZaehlprotokoll> self(this);
    pumpMessages();
    if (!self) return;
    emit saved(m_count.totalAsShown());
    close();
}

void frmZaehlprotokoll::cmdClose_Click() {
    close();
}

// Watches the fields and their captions. A label takes no focus by a click, so the mouse press is
// needed to choose a field by its caption; FocusIn covers moving with the keyboard. No event is
// swallowed: each goes on to QDialog, so a line edit still places its cursor.
bool frmZaehlprotokoll::eventFilter(QObject* watched, QEvent* event) {
    if (isClosing(this)) return QDialog::eventFilter(watched, event);
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::MouseButtonPress) {
        for (int i = 0; i < kCashDenominationCount; ++i)
            if (watched == m_fields[i] || watched == m_captions[i]) {
                if (!m_showing) chooseField(i);
                break;
            }
    }
    return QDialog::eventFilter(watched, event);
}

/*
 * Turns key presses into a price text and reports how the dialog ended with one signal,
 * priceConfirmed or cancelled. Keypad buttons go through pressKey(), which lets
 * calculatorAfterKey() compute the new entry, while the line edit also takes typing from a real
 * keyboard. Enter and the OK key meet in cmdOK_Click(), the only place where a price is accepted.
 * Each way out without a price ends in reject(), and m_done, shared by both paths, keeps the
 * second signal from following the first.
 */
#include "pos/frmpreiseingabe.h"

#include "core/childevents.h"
#include "core/convert.h"
#include "pos/poslayout.h"
#include "pos/touchbutton.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

namespace {
QRect px(int left, int top, int width, int height) {
    return twipsToPixels(QRectF(left, top, width, height));
}

QString colourCss(qint64 rgbNumber) {
    return colorFromRgbNumber(rgbNumber).name();
}
} // namespace

// The order of the tests matters: "-" is looked at before the lone "0", so "0" followed by "-"
// gives "-0" and not just "-". After that "0" and "5" give "5", while "1" and "5" give "15".
// Nothing here checks that the result is a number; that waits until cmdOK_Click().
QString calculatorAfterKey(const QString& entry, const QString& key) {
    if (key == QLatin1String("C")) return {};
    if (key == QLatin1String("-"))
        return entry.trimmed().isEmpty() ? QStringLiteral("-") : QLatin1Char('-') + entry;
    if (entry.trimmed() == QLatin1String("0")) return key;
    return entry + key;
}

frmPreisEingabe::frmPreisEingabe(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("frmPreisEingabe"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    // The dialog deletes itself when it closes, so it has to be created with new, and callers must
    // not use the pointer after the dialog has ended.
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(px(0, 0, 6135, 4455).size());
    setStyleSheet(QStringLiteral("frmPreisEingabe { background-color: %1; }").arg(colourCss(0xC0C0C0)));
    setAutoFillBackground(true);

    auto* label = new QLabel(QStringLiteral("Freie Preisangabe"), this);
    label->setGeometry(px(240, 240, 2295, 255));
    m_txtCalculator = new QLineEdit(this);
    m_txtCalculator->setObjectName(QStringLiteral("txtCalculator"));
    m_txtCalculator->setGeometry(px(240, 720, 2415, 615));
    m_txtCalculator->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_txtCalculator->setFont(QFont(QStringLiteral("Arial"), 24));
    m_txtCalculator->setStyleSheet(QStringLiteral("background-color: white;"));
    // The filter lets the dialog see clicks and Enter in the entry before the line edit handles
    // them.
    m_txtCalculator->installEventFilter(this);

    const qint64 white = 0xFFFFFF;
    makeKey(QStringLiteral("cmdMinus"), QStringLiteral("negativ"), QRect(1080, 1560, 1575, 615), 0xFF8080,
            0xC00000);
    makeKey(QStringLiteral("cmdOK"), QStringLiteral("OK"), QRect(360, 3240, 2295, 975), 0x80FF, 0);
    makeKey(QStringLiteral("imgCancel"), QStringLiteral("X"), QRect(5280, 0, 855, 420), 0xC0, white);
    const QStringList digits = {QStringLiteral("7"), QStringLiteral("8"), QStringLiteral("9"),
                                QStringLiteral("4"), QStringLiteral("5"), QStringLiteral("6"),
                                QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")};
    // The column is i % 3 and the row i / 3. For "5", i is 4, so it lies in column 1, row 1, at
    // left 2880 + 1080 = 3960 and top 600 + 960 = 1560 twips.
    for (int i = 0; i < digits.size(); ++i)
        makeKey(QStringLiteral("cmd") + digits[i], digits[i],
                QRect(2880 + 1080 * (i % 3), 600 + 960 * (i / 3), 855, 735), white, 0);
    makeKey(QStringLiteral("cmd0"), QStringLiteral("0"), QRect(2880, 3480, 855, 735), white, 0);
    // Despite its object name this key types a comma, because the connections below send the
    // caption.
    makeKey(QStringLiteral("cmd00"), QStringLiteral(","), QRect(3960, 3480, 855, 735), white, 0);
    makeKey(QStringLiteral("cmdClear"), QStringLiteral("C"), QRect(5040, 3480, 855, 735), 0xC0C0C0, 0x8000);

    // Keys are wired by object name, so they must all exist before this loop. A key without a
    // branch of its own types its caption, which is how the digits and the comma work.
    for (TouchButton* k : findChildren<TouchButton*>()) {
        const QString name = k->objectName();
        if (name == QLatin1String("cmdOK"))
            connect(k, &QPushButton::clicked, this, &frmPreisEingabe::cmdOK_Click);
        else if (name == QLatin1String("imgCancel"))
            connect(k, &QPushButton::clicked, this, &frmPreisEingabe::imgCancel_Click);
        else if (name == QLatin1String("cmdMinus"))
            connect(k, &QPushButton::clicked, this, [this] { pressKey(QStringLiteral("-")); });
        else if (name == QLatin1String("cmdClear"))
            connect(k, &QPushButton::clicked, this, [this] { pressKey(QStringLiteral("C")); });
        else
            connect(k, &QPushButton::clicked, this, [this, k] { pressKey(k->text()); });
    }
    m_txtCalculator->clear();
}

TouchButton* frmPreisEingabe::makeKey(const QString& name, const QString& caption, const QRect& twips,
                                      qint64 back, qint64 fore) {
    auto* k = new TouchButton(caption, this);
    k->setObjectName(name);
    k->setGeometry(px(twips.left(), twips.top(), twips.width(), twips.height()));
    k->setBackAndHoverColor(back);
    k->setForeColor(fore);
    // Without focus of their own, the keys leave it in the entry, so touch and keyboard input can
    // be mixed.
    k->setFocusPolicy(Qt::NoFocus);
    return k;
}

TouchButton* frmPreisEingabe::key(const QString& name) const {
    return findChild<TouchButton*>(name);
}

void frmPreisEingabe::pressKey(const QString& key) {
    // The whole text is replaced, so a digit key adds at the end wherever the cursor stands.
    m_txtCalculator->setText(calculatorAfterKey(m_txtCalculator->text(), key));
}

// On an empty or unparsable entry nothing is emitted and the dialog stays open with the text kept
// for correction. The changed background remains until the entry is clicked, which eventFilter()
// handles. The receiver of the signal gets the text as typed, not the parsed value.
void frmPreisEingabe::cmdOK_Click() {
    const QString text = m_txtCalculator->text();
    if (text.isEmpty() || !parseTypedAmount(text)) {
        m_txtCalculator->setStyleSheet(QStringLiteral("background-color: %1;").arg(colourCss(0xC0C0FF)));
        return;
    }
    // Set before the signal goes out, so that a receiver which closes the dialog does not trigger
    // cancelled() through reject().
    m_done = true;
    emit priceConfirmed(text);
    accept();
}

void frmPreisEingabe::imgCancel_Click() {
    reject();
}

// The X key, Escape and closing the window all arrive here, since QDialog sends the latter two to
// reject() itself.
void frmPreisEingabe::reject() {
    // However the dialog goes without a price, the screen gets its keys back.
    if (!m_done) {
        m_done = true;
        emit cancelled();
    }
    QDialog::reject();
}

void frmPreisEingabe::keyPressEvent(QKeyEvent* event) {
    // The dialog sees every key first: Enter confirms, digits type.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        cmdOK_Click();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool frmPreisEingabe::eventFilter(QObject* watched, QEvent* event) {
    // While the dialog is closing, the event goes straight to the base class, before the entry is
    // touched.
    if (isClosing(this)) return QDialog::eventFilter(watched, event);
    if (watched == m_txtCalculator) {
        if (event->type() == QEvent::MouseButtonPress)
            m_txtCalculator->setStyleSheet(QStringLiteral("background-color: %1;").arg(colourCss(0xE0E0E0)));
        if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                cmdOK_Click();
                // The event is used up here, so one press of Enter cannot travel on to
                // keyPressEvent() and confirm again.
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

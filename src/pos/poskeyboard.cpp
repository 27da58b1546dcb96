/*
 * Builds the free-article entry and the on-screen keyboard, and turns key presses into text in the
 * chosen field. That choice is kept in m_focusField as an object name, not as a widget pointer.
 * The typing keys go through type(), which looks the field up, gives it the focus and hands it to
 * typeTextInto; Clear and Back look it up in editableField() and change its text directly. The
 * constructor gives the widgets no positions, so applyLayout has to run before they stand in their
 * places.
 */
#include "pos/poskeyboard.h"

#include "pos/keyboardkeys.h"
#include "pos/touchbutton.h"

#include <QLineEdit>

namespace {

TouchButton* makeButton(QWidget* parent, const QString& name, const QString& text) {
    auto* b = new TouchButton(text, parent);
    b->setObjectName(name);
    return b;
}

// The object name does real work here: the label keys copy it into m_focusField, and
// focusKeyboardField and editableField compare against it. A field renamed in one place only is no
// longer found.
QLineEdit* makeField(QWidget* parent, const QString& name) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    return e;
}

} // namespace

// Each widget has this keyboard or pbDiverse as its Qt parent, so Qt deletes them together and no
// destructor is needed. The parent also fixes the origin of a widget's rectangle: the fields,
// their label keys and cmdMwst are placed inside pbDiverse.
PosKeyboard::PosKeyboard(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("picBoxKeyboard"));
    setAutoFillBackground(true);
    m_pbDiverse = new QWidget(this);
    m_pbDiverse->setObjectName(QStringLiteral("pbDiverse"));
    m_txtWare = makeField(m_pbDiverse, QStringLiteral("txtWare"));
    m_txtMenge = makeField(m_pbDiverse, QStringLiteral("txtMenge"));
    m_txtPreis = makeField(m_pbDiverse, QStringLiteral("txtPreis"));
    m_cmdOAWare = makeButton(m_pbDiverse, QStringLiteral("cmdOAWare"), QStringLiteral("Artikel"));
    m_cmdOAMenge = makeButton(m_pbDiverse, QStringLiteral("cmdOAMenge"), QStringLiteral("Menge"));
    m_cmdOAPreis = makeButton(m_pbDiverse, QStringLiteral("cmdOAPreis"), QStringLiteral("Preis"));
    m_cmdMwst = makeButton(m_pbDiverse, QStringLiteral("cmdMwst"), QString());
    // A child of the keyboard itself, not of pbDiverse, so its rectangle in the layout counts from
    // the keyboard's corner.
    m_cmdOASave = makeButton(this, QStringLiteral("cmdOASave"), QStringLiteral("speichern"));

    // Choosing a field by its label key or by touching it makes it the target.
    const QList<std::pair<TouchButton*, QLineEdit*>> pairs = {
        {m_cmdOAWare, m_txtWare}, {m_cmdOAMenge, m_txtMenge}, {m_cmdOAPreis, m_txtPreis}};
    for (const auto& [label, field] : pairs) {
        // The init capture copies the pointer, because C++17 does not let a lambda capture a
        // structured binding by its plain name. The copy stays valid after the local list is gone.
        connect(label, &QPushButton::clicked, this, [this, field = field] {
            m_focusField = field->objectName();
            field->setFocus();
        });
    }

    for (int i = 0; i < kPosKeyboardKeys; ++i) {
        auto* k = makeButton(this, QStringLiteral("cmd1all_%1").arg(i), posKeyboardCaption(i));
        k->setProperty("Tag", posKeyboardCaption(i));
        // The index is captured by value; a reference to the loop variable would dangle once the
        // constructor returns.
        connect(k, &QPushButton::clicked, this, [this, i] { pressKey(i); });
        m_keys.append(k);
    }
    m_chbShif = makeButton(this, QStringLiteral("chbShif"), QStringLiteral("Shift"));
    m_chbShif->setCheckable(true);
    m_cmdCancel = makeButton(this, QStringLiteral("cmdCancel"), QStringLiteral("abbrechen"));
    m_cmdSpace = makeButton(this, QStringLiteral("cmdSpace"), QString());
    m_cmdClear = makeButton(this, QStringLiteral("cmdClear"), QStringLiteral("C"));
    m_cmdBack2 = makeButton(this, QStringLiteral("cmdBack2"), QStringLiteral("<-"));
    m_cmdMal = makeButton(this, QStringLiteral("cmdMal"), QStringLiteral("*"));
    m_cmdGeteilt = makeButton(this, QStringLiteral("cmdGeteilt"), QStringLiteral("/"));
    m_cmdSonstigeExit = makeButton(this, QStringLiteral("cmdSonstigeExit"), QStringLiteral("X"));
    connect(m_cmdSpace, &QPushButton::clicked, this, &PosKeyboard::pressSpace);
    connect(m_cmdClear, &QPushButton::clicked, this, &PosKeyboard::pressClear);
    connect(m_cmdBack2, &QPushButton::clicked, this, &PosKeyboard::pressBack);
    connect(m_cmdMal, &QPushButton::clicked, this, &PosKeyboard::pressMal);
    connect(m_cmdGeteilt, &QPushButton::clicked, this, &PosKeyboard::pressGeteilt);
}

// The names are compared on each call, so a changed choice takes effect with the next key. An
// empty name, or txtFreeText before setFreeTextField has supplied a field, ends at txtWare;
// m_focusField itself is not changed by that.
QLineEdit* PosKeyboard::focusKeyboardField() {
    QLineEdit* field = m_txtWare;
    if (m_focusField == QLatin1String("txtMenge"))
        field = m_txtMenge;
    else if (m_focusField == QLatin1String("txtPreis"))
        field = m_txtPreis;
    else if (m_focusField == QLatin1String("txtFreeText") && m_txtFreeText)
        field = m_txtFreeText;
    field->setFocus();
    return field;
}

void PosKeyboard::type(const QString& text) {
    typeTextInto(focusKeyboardField(), text);
}

void PosKeyboard::pressKey(int index) {
    // The shift state is read at the press and not released afterwards: it holds until chbShif is
    // pressed again or setShiftDown changes it.
    type(posKeyboardText(index, shiftDown()));
}
void PosKeyboard::pressSpace() {
    type(QStringLiteral(" "));
}
void PosKeyboard::pressMal() {
    type(QStringLiteral("*"));
}
void PosKeyboard::pressGeteilt() {
    type(QStringLiteral("/"));
}

bool PosKeyboard::shiftDown() const {
    return m_chbShif->isChecked();
}
void PosKeyboard::setShiftDown(bool down) {
    m_chbShif->setChecked(down);
}

// Unlike focusKeyboardField this has no fallback: an empty name or txtFreeText gives null, and the
// callers must test for it.
QLineEdit* PosKeyboard::editableField() const {
    if (m_focusField == QLatin1String("txtWare")) return m_txtWare;
    if (m_focusField == QLatin1String("txtMenge")) return m_txtMenge;
    if (m_focusField == QLatin1String("txtPreis")) return m_txtPreis;
    return nullptr;
}

void PosKeyboard::pressClear() {
    if (QLineEdit* f = editableField()) f->clear();
}

// Cuts the last character whatever the cursor position, so "125" becomes "12". An empty field is
// left alone.
void PosKeyboard::pressBack() {
    QLineEdit* f = editableField();
    if (f && !f->text().isEmpty()) f->setText(f->text().left(f->text().size() - 1));
}

// Takes rectangles in twips and converts each one by itself. It can run again after a change of
// size, since it only sets geometry and fonts and creates nothing.
void PosKeyboard::applyLayout(const KeyboardLayout& l, int keyFontSize, int buttonFontSize) {
    m_pbDiverse->setGeometry(twipsToPixels(l.pbDiverse));
    m_txtWare->setGeometry(twipsToPixels(l.txtWare));
    m_txtMenge->setGeometry(twipsToPixels(l.txtMenge));
    m_txtPreis->setGeometry(twipsToPixels(l.txtPreis));
    // The fields' text as large as their captions: the rows are tall enough.
    for (QLineEdit* field : {m_txtWare, m_txtMenge, m_txtPreis}) {
        if (buttonFontSize <= 0) break; // no size set: the fields keep theirs
        QFont f = field->font();
        f.setPointSize(buttonFontSize);
        field->setFont(f);
    }
    // Pairs each key with its own rectangle, so the order of the rows does not matter. A new
    // single key has to be added here as well, or it keeps its default geometry and font.
    const QList<std::pair<TouchButton*, QRectF>> keys = {{m_cmdOAWare, l.cmdOAWare},
                                                         {m_cmdOAMenge, l.cmdOAMenge},
                                                         {m_cmdOAPreis, l.cmdOAPreis},
                                                         {m_cmdMwst, l.cmdMwst},
                                                         {m_cmdOASave, l.cmdOASave},
                                                         {m_chbShif, l.chbShif},
                                                         {m_cmdCancel, l.cmdCancel},
                                                         {m_cmdSpace, l.cmdSpace},
                                                         {m_cmdClear, l.cmdClear},
                                                         {m_cmdBack2, l.cmdBack2},
                                                         {m_cmdMal, l.cmdMal},
                                                         {m_cmdGeteilt, l.cmdGeteilt},
                                                         {m_cmdSonstigeExit, l.cmdSonstigeExit}};
    for (const auto& [button, rect] : keys) {
        button->setGeometry(twipsToPixels(rect));
        button->setFontSize(buttonFontSize);
    }
    // Stops at the shorter of the two lists: a key without a rectangle keeps its geometry, and a
    // surplus rectangle is ignored.
    for (int i = 0; i < m_keys.size() && i < l.cmd1all.size(); ++i) {
        m_keys[i]->setGeometry(twipsToPixels(l.cmd1all[i]));
        m_keys[i]->setFontSize(keyFontSize);
        m_keys[i]->show();
    }
}

/*
 * Builds the function screen's buttons from one table, reports presses by object name through a
 * single signal, and keeps the panels that share one place on the screen. Panels are created on
 * first use and then kept, so showPanel() mostly switches visibility. What a key does is decided
 * elsewhere: registerFunctionPanel() puts a handler in front of the existing services.runFunction,
 * forming a chain in which each handler takes its own key or passes the press on.
 */
#include "pos/functionpanel.h"

#include "pos/frmmain.h"
#include "pos/posservices.h"
#include "pos/poswindows.h"
#include "pos/touchbutton.h"

namespace {

// The order of this table is the order in which buttons are created and in which buttonNames()
// lists them. Captions are read as UTF-8 because of the umlauts. A new entry also needs a place in
// applyLayout().
const QList<std::pair<const char*, const char*>>& functionButtons() {
    static const QList<std::pair<const char*, const char*>> b = {{"cmdRechnungSuche", "Suche"},
                                                                 {"cmdFBonStorno", "Storno"},
                                                                 {"cmdZAb", "Z-Abschlag"},
                                                                 {"cmdAusgabe", "Entnahme"},
                                                                 {"cmdEingabe", "Einlage"},
                                                                 {"cmdLastBon2", "letzte Rechnung"},
                                                                 {"cmdTischReservieren", "Reservierung"},
                                                                 {"cmdTischUebergeben", "Tisch übergeben"},
                                                                 {"cmdXAb", "X-Bericht"},
                                                                 {"cmdMUmsatz", "Monatsumsatz"}};
    return b;
}

const QStringList kPanels = {QStringLiteral("pbF1"), QStringLiteral("pbF2"), QStringLiteral("pbF3"),
                             QStringLiteral("pbF4"), QStringLiteral("pbF5"), QStringLiteral("pbF6")};

} // namespace

FunctionPanel::FunctionPanel(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("frameM4"));
    for (const auto& [name, caption] : functionButtons()) {
        auto* b = new TouchButton(QString::fromUtf8(caption), this);
        b->setObjectName(QString::fromLatin1(name));
        const QString n = b->objectName();
        connect(b, &QPushButton::clicked, this, [this, n] { emit functionPressed(n); });
        m_buttons.insert(n, b);
    }
    // This key is coloured once here because resetFunctionButtonColors() passes over it.
    m_buttons.value(QStringLiteral("cmdLastBon2"))->setBackAndHoverColor(0x808080);
    m_buttons.value(QStringLiteral("cmdLastBon2"))->setForeColor(0xFFFFFF);
    resetFunctionButtonColors();
}

QStringList FunctionPanel::buttonNames() const {
    QStringList names;
    for (const auto& [name, caption] : functionButtons())
        names << QString::fromLatin1(name);
    return names;
}

// Each name in the list must exist in m_buttons, as the looked-up pointer is used unchecked.
// Calling this again moves the buttons and also the panels already created.
void FunctionPanel::applyLayout(const FunctionScreenLayout& l, int formFont) {
    const QList<std::pair<QString, QRectF>> places = {
        {QStringLiteral("cmdLastBon2"), l.cmdLastBon2},
        {QStringLiteral("cmdTischReservieren"), l.cmdTischReservieren},
        {QStringLiteral("cmdTischUebergeben"), l.cmdTischUebergeben},
        {QStringLiteral("cmdXAb"), l.cmdXAb},
        {QStringLiteral("cmdMUmsatz"), l.cmdMUmsatz},
        {QStringLiteral("cmdRechnungSuche"), l.cmdRechnungSuche},
        {QStringLiteral("cmdFBonStorno"), l.cmdFBonStorno},
        {QStringLiteral("cmdZAb"), l.cmdZAb},
        {QStringLiteral("cmdAusgabe"), l.cmdAusgabe},
        {QStringLiteral("cmdEingabe"), l.cmdEingabe}};
    for (const auto& [name, rect] : places) {
        m_buttons.value(name)->setGeometry(twipsToPixels(rect));
        m_buttons.value(name)->setFontSize(formFont);
    }
    // Remembered for panels that do not exist yet; showPanel() gives them this place when it
    // creates them. Before the first layout the rectangle is empty.
    m_panelPlace = l.pbF;
    for (QWidget* p : std::as_const(m_panels))
        p->setGeometry(twipsToPixels(m_panelPlace));
}

// A name outside pbF1 to pbF6 gives nullptr and leaves the visible panel alone. A new panel
// becomes a child of this widget, which therefore owns it.
QWidget* FunctionPanel::showPanel(const QString& name) {
    if (!kPanels.contains(name)) return nullptr;
    QWidget* p = m_panels.value(name);
    if (!p) {
        p = createPosWindow(name, this);
        p->setGeometry(twipsToPixels(m_panelPlace));
        m_panels.insert(name, p);
    }
    for (QWidget* other : std::as_const(m_panels)) {
        if (other != p) other->hide();
    }
    p->show();
    p->raise();
    return p;
}

void FunctionPanel::hidePanels() {
    for (QWidget* p : std::as_const(m_panels))
        p->hide();
}

// Qt counts a widget as visible only if its parents are too, so this returns nullptr while the
// function screen itself is hidden, even if a panel was shown last.
QWidget* FunctionPanel::visiblePanel() const {
    for (QWidget* p : std::as_const(m_panels)) {
        if (p->isVisible()) return p;
    }
    return nullptr;
}

void FunctionPanel::resetFunctionButtonColors() {
    // The last-bill key keeps its colour: it opens no panel.
    for (auto it = m_buttons.cbegin(); it != m_buttons.cend(); ++it) {
        if (it.key() == QLatin1String("cmdLastBon2")) continue;
        it.value()->setBackAndHoverColor(0x808080);
        it.value()->setForeColor(0xFFFFFF);
    }
}

// Resetting first removes the mark from the key pressed before. An unknown name just leaves the
// keys reset.
void FunctionPanel::highlight(const QString& buttonName) {
    resetFunctionButtonColors();
    if (TouchButton* b = m_buttons.value(buttonName)) b->setBackAndHoverColor(0x202060);
}

void registerFunctionPanel(const QString& panelName, const QString& function, PosWindowFactory factory,
                           std::function<void(QWidget* panel)> onPress) {
    registerPosWindow(panelName, std::move(factory));
    PosServices& services = posServices();
    // The old handler is copied before it is replaced. Calling services.runFunction from inside
    // the new handler instead would call that handler again without end.
    auto previous = services.runFunction;
    services.runFunction = [previous, panelName, function, onPress](frmMain& screen, const QString& pressed,
                                                                    const QString& shown, int actionCode) {
        // The latest registration is asked first, so it wins if two name the same function. A
        // matching press ends here even when the panel has not been created yet; in that case
        // onPress is not called.
        if (pressed == function) {
            if (QWidget* panel = screen.functionPanel()->panel(panelName)) onPress(panel);
            return;
        }
        // The first handler registered may have nothing before it, and calling an empty
        // std::function would throw.
        if (previous) previous(screen, pressed, shown, actionCode);
    };
}

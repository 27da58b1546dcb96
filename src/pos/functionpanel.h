#pragma once

#include "pos/poslayout.h"
#include "pos/poswindows.h"

#include <QHash>
#include <QList>
#include <QWidget>

class TouchButton;

// frameM4 of the POS screen: the function screen.  A column of buttons on the
// right, a row along the top, and one place for the panels pbF1 to pbF6
// (reservations, X report, cash in and out, Z closing, bills, handover) that
// their subsystems fill; a panel not built yet shows as a named placeholder.
class FunctionPanel : public QWidget {
    Q_OBJECT
public:
    explicit FunctionPanel(QWidget* parent = nullptr);

    void applyLayout(const FunctionScreenLayout& layout, int formFont);

    // Shows one panel in front (creating it on first use), hides the others.
    QWidget* showPanel(const QString& name);
    void hidePanels();
    QWidget* panel(const QString& name) const { return m_panels.value(name); }
    QWidget* visiblePanel() const;

    // resetFunctionButtonColors, then the pressed button gets its colour.
    void resetFunctionButtonColors();
    void highlight(const QString& buttonName);
    TouchButton* button(const QString& name) const { return m_buttons.value(name); }
    QStringList buttonNames() const;

signals:
    void functionPressed(const QString& buttonName);

private:
    QHash<QString, TouchButton*> m_buttons;
    QHash<QString, QWidget*> m_panels;
    QRectF m_panelPlace;
};

// Registers a panel of the function screen (pbF1..pbF6) and what its key
// does each time it is pressed, once the panel is shown: `onPress` gets the
// panel.  The key's other handlers run for every other key.
void registerFunctionPanel(const QString& panelName, const QString& function, PosWindowFactory factory,
                           std::function<void(QWidget* panel)> onPress);
// The same for a panel class that shows itself anew with refresh().
template <class Panel>
void registerFunctionPanel(const QString& panelName, const QString& function) {
    registerFunctionPanel(
        panelName, function, [](QWidget* parent) -> QWidget* { return new Panel(parent); },
        [](QWidget* panel) {
            if (auto* p = qobject_cast<Panel*>(panel)) p->refresh();
        });
}

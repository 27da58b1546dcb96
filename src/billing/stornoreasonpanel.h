#pragma once

#include "billing/stornoreason.h"

#include <QWidget>
#include <functional>

class QComboBox;
class QLabel;
class TouchButton;

// pbStornoGR: the reason panel of the POS screen.  It asks for a reason
// before a bill line, a whole bill (bill panel) or a sent order line (order
// screen) is cancelled; the chosen reason stays chosen for the next time.
class StornoReasonPanel : public QWidget {
    Q_OBJECT
public:
    explicit StornoReasonPanel(QWidget* screen);
    // The one panel of the screen, made on first use.
    static StornoReasonPanel* of(QWidget* screen);

    // intStornoArt: 1 bill line, 2 whole bill, 3 sent order line.
    void ask(int stornoArt, std::function<void(const StornoReason&)> confirmed);
    int intStornoArt() const { return m_art; }
    // The reason chosen now (id 0 for the first entry).
    StornoReason chosenReason() const;
    void cmdConformArtStorno_Click();
    void cmdStornoAbbrechen_Click();

    QComboBox* ComboGround() const { return m_combo; }
    QLabel* lblStornoText() const { return m_question; }
    TouchButton* cmdConformArtStorno() const { return m_confirm; }

private:
    QComboBox* m_combo = nullptr;
    QLabel* m_question = nullptr;
    TouchButton* m_confirm = nullptr;
    int m_art = 0;
    std::function<void(const StornoReason&)> m_confirmed;
};

// A grey key of the bill and reason panels.
TouchButton* makePanelKey(const char* name, const QString& caption, QWidget* parent);

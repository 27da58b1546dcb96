#include "core/windowhold.h"

#include <QEvent>
#include <QPointer>
#include <QWidget>

namespace {

// Lives as a child of the window: its end is the window's end.
class WindowHold : public QObject {
public:
    WindowHold(QWidget* window, std::function<void(bool)> setBehindEnabled)
        : QObject(window), m_setBehindEnabled(std::move(setBehindEnabled)) {
        window->installEventFilter(this);
    }
    ~WindowHold() override { giveBack(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // A spontaneous hide is the window system's (minimised): the window
        // is still open.
        if (event->type() == QEvent::Hide && !event->spontaneous() && watched == parent()) {
            giveBack();
            deleteLater();
        }
        return false;
    }

private:
    void giveBack() {
        if (!m_setBehindEnabled) return;
        const auto f = std::move(m_setBehindEnabled);
        m_setBehindEnabled = nullptr;
        f(true);
    }
    std::function<void(bool)> m_setBehindEnabled;
};

} // namespace

void holdWhileOpen(QWidget* window, std::function<void(bool enabled)> setBehindEnabled) {
    if (!setBehindEnabled) return;
    setBehindEnabled(false);
    if (!window) {
        setBehindEnabled(true);
        return;
    }
    new WindowHold(window, std::move(setBehindEnabled));
}

void holdWhileOpen(QWidget* window, QWidget* behind) {
    if (!behind) return;
    QPointer<QWidget> b(behind);
    holdWhileOpen(window, [b](bool enabled) {
        if (b) b->setEnabled(enabled);
    });
}

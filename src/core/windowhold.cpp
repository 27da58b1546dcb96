#include "core/windowhold.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <atomic>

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
    ownWindow(window, behind);
    QPointer<QWidget> b(behind);
    holdWhileOpen(window, [b](bool enabled) {
        if (b) b->setEnabled(enabled);
    });
}

namespace {

const char* const kOwnershipName = "kasseWindowOwnership";

// Lives as a child of the owned window: closes it when its owner goes.
class WindowOwnership : public QObject {
public:
    WindowOwnership(QWidget* window, QWidget* owner) : QObject(window), m_window(window), m_owner(owner) {
        setObjectName(QString::fromLatin1(kOwnershipName));
        owner->installEventFilter(this);
        window->installEventFilter(this);
        connect(owner, &QObject::destroyed, this, [this] { closeOwned(); });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The window system's hide (a minimise) leaves the owner open.
        if (watched == m_owner && event->type() == QEvent::Hide && !event->spontaneous()) closeOwned();
        // A window manager's frame (its title bar) must not push the window's
        // lower edge, and the keys there, under the screen's.
        if (watched == m_window && (event->type() == QEvent::Move || event->type() == QEvent::Show))
            keepOnScreen();
        // A window manager that minimises it anyway (its own title-bar key):
        // it comes back at once, as the owner offers no way to bring it back.
        if (watched == m_window && event->type() == QEvent::WindowStateChange &&
            (m_window->windowState() & Qt::WindowMinimized)) {
            QTimer::singleShot(0, m_window, [w = m_window] {
                if (!w || !w->isVisible()) return;
                w->setWindowState(w->windowState() & ~Qt::WindowMinimized);
                w->raise();
                w->activateWindow();
            });
        }
        return false;
    }

public:
    QWidget* owner() const { return m_owner; }

private:
    void keepOnScreen() { moveFrameOntoScreen(m_window); }
    void closeOwned() {
        if (m_window && m_window->isVisible()) m_window->close();
    }
    QPointer<QWidget> m_window;
    QPointer<QWidget> m_owner;
};

} // namespace

QRect windowClientRoom(const QWidget* window) {
    const QScreen* screen = window ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen) return QRect();
    const QRect area = screen->availableGeometry();
    if (!window || !window->isWindow()) return area;
    const QRect frame = window->frameGeometry();
    const QRect inner = window->geometry();
    return area.adjusted(inner.left() - frame.left(), inner.top() - frame.top(),
                         inner.right() - frame.right(), inner.bottom() - frame.bottom());
}

bool moveFrameOntoScreen(QWidget* window) {
    const QScreen* screen = window ? window->screen() : nullptr;
    if (!screen || !window->isVisible() || !window->isWindow()) return false;
    const QRect room = screen->availableGeometry();
    const QRect frame = window->frameGeometry();
    QPoint shift;
    if (frame.bottom() > room.bottom()) shift.ry() = room.bottom() - frame.bottom();
    if (frame.top() + shift.y() < room.top()) shift.ry() = room.top() - frame.top();
    if (frame.right() > room.right()) shift.rx() = room.right() - frame.right();
    if (frame.left() + shift.x() < room.left()) shift.rx() = room.left() - frame.left();
    if (shift.isNull()) return false;
    window->move(window->pos() + shift);
    return true;
}

namespace {

const char* const kOnScreenName = "kasseKeepOnScreen";

// Lives as a child of the window it keeps on the screen.
class OnScreenKeeper : public QObject {
public:
    explicit OnScreenKeeper(QWidget* window) : QObject(window), m_window(window) {
        setObjectName(QString::fromLatin1(kOnScreenName));
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_window && !m_fitting &&
            (event->type() == QEvent::Show || event->type() == QEvent::Move ||
             event->type() == QEvent::Resize))
            // After the window system's own handling of the event (its frame
            // and place are known then).
            QTimer::singleShot(0, this, [this] { fit(); });
        return false;
    }

private:
    void fit() {
        if (!m_window || !m_window->isVisible() || m_fitting) return;
        m_fitting = true;
        const QRect room = windowClientRoom(m_window);
        if (m_window->height() > room.height() && room.height() > 0)
            m_window->resize(m_window->width(), std::max(m_window->minimumHeight(), room.height()));
        moveFrameOntoScreen(m_window);
        m_fitting = false;
    }
    QPointer<QWidget> m_window;
    bool m_fitting = false;
};

} // namespace

void keepWindowOnScreen(QWidget* window) {
    if (!window ||
        window->findChild<QObject*>(QString::fromLatin1(kOnScreenName), Qt::FindDirectChildrenOnly))
        return;
    new OnScreenKeeper(window);
}

void ownWindow(QWidget* window, QWidget* owner) {
    if (!window || !owner) return;
    owner = owner->window();
    if (window == owner || !window->isWindow()) return;
    // A second owner replaces the first.
    delete window->findChild<QObject*>(QString::fromLatin1(kOwnershipName), Qt::FindDirectChildrenOnly);
    // The window's own decorations without minimise and maximise (the
    // flags hold them unless the window chose its decorations).
    // A plain window becomes a dialog: the X11 window system honours the
    // owner (WM_TRANSIENT_FOR) of dialogs and tool windows only.
    const Qt::WindowFlags minMax = Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint;
    Qt::WindowFlags flags = window->windowFlags();
    if (window->windowType() == Qt::Window) flags = (flags & ~Qt::WindowType_Mask) | Qt::Dialog;
    if (flags & minMax) flags = (flags & ~minMax) | Qt::CustomizeWindowHint;
    if (!window->isVisible() && flags != window->windowFlags()) window->setWindowFlags(flags);
    // The native windows exist before the first show, so the window manager
    // reads the owner when it maps the window.
    window->winId();
    owner->winId();
    if (QWindow* handle = window->windowHandle()) handle->setTransientParent(owner->windowHandle());
    new WindowOwnership(window, owner);
}

QWidget* windowOwner(const QWidget* window) {
    if (!window) return nullptr;
    const QObject* o =
        window->findChild<QObject*>(QString::fromLatin1(kOwnershipName), Qt::FindDirectChildrenOnly);
    return o ? static_cast<const WindowOwnership*>(o)->owner() : nullptr;
}

namespace {

// Counted from whatever thread waits; only the screen thread's events are judged.
std::atomic<int> g_screenWaits{0};

// Refuses the window system's close of every window but an open modal box.
// Judged on the widget: a program's close() passes through the native window
// as a spontaneous event too, and only the widget's event tells them apart.
class CloseRefusal : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Close || !event->spontaneous() || g_screenWaits == 0) return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget) return false;
        if (QWidget* modal = QApplication::activeModalWidget(); modal && widget->window() == modal)
            return false;
        event->ignore();
        return true;
    }
};

} // namespace

ScreenWait::ScreenWait() {
    static CloseRefusal* refusal = nullptr;
    if (QCoreApplication* app = QCoreApplication::instance(); !refusal && app) {
        refusal = new CloseRefusal;
        refusal->moveToThread(app->thread());
        app->installEventFilter(refusal);
    }
    ++g_screenWaits;
}

ScreenWait::~ScreenWait() {
    --g_screenWaits;
}

bool ScreenWait::active() {
    return g_screenWaits > 0;
}

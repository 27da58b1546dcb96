#pragma once

#include <QEvent>
#include <QPointer>
#include <QString>
#include <QWidget>

class QKeyEvent;

// An application-wide key filter sees a key event at every stop: a widget
// that ignores the event hands it on to its parent, and the filter runs
// again with the same event.  The window system, on the other hand, builds
// each new key event in the same place in memory as the last one, so an
// event's address tells nothing.  This tells a stop of the same delivery from
// a new event by what the event is (kind, key, text, native codes, time) and
// where it goes (a parent of the widget it reached last).
class KeyDeliveryMemo {
public:
    // True at an event's first stop, false at its later stops.
    bool firstStop(const QKeyEvent& event, QWidget* receiver);

private:
    struct Signature {
        QEvent::Type type = QEvent::None;
        int key = 0;
        int modifiers = 0;
        quint32 scanCode = 0;
        quint32 virtualKey = 0;
        quint32 nativeModifiers = 0;
        quint64 timestamp = 0;
        QString text;
        bool autoRepeat = false;
        int count = 0;
        bool operator==(const Signature&) const = default;
    };
    Signature m_last;
    QPointer<QWidget> m_lastReceiver;
};

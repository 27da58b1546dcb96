/*
 * Compares each key event with the last one recorded; only a full match arriving at an ancestor of
 * the recorded widget counts as the same delivery.
 */
#include "pos/keydelivery.h"

#include <QKeyEvent>

bool KeyDeliveryMemo::firstStop(const QKeyEvent& event, QWidget* receiver) {
    Signature s;
    s.type = event.type();
    s.key = event.key();
    s.modifiers = int(event.modifiers());
    s.scanCode = event.nativeScanCode();
    s.virtualKey = event.nativeVirtualKey();
    s.nativeModifiers = event.nativeModifiers();
    s.timestamp = event.timestamp();
    s.text = event.text();
    s.autoRepeat = event.isAutoRepeat();
    s.count = event.count();
    const bool handedOn = s == m_last && m_lastReceiver && receiver && receiver != m_lastReceiver &&
                          receiver->isAncestorOf(m_lastReceiver);
    // The memo stays unchanged here, so further ancestors are still measured against the first
    // widget.
    if (handedOn) return false;
    m_last = s;
    m_lastReceiver = receiver;
    return true;
}

/*
 * Climbs from the widget towards its window, stopping at the first explicitly hidden one; null
 * yields false.
 */
#include "core/childevents.h"

#include <QWidget>

bool isClosing(const QWidget* owner) {
    for (const QWidget* w = owner; w; w = w->isWindow() ? nullptr : w->parentWidget())
        if (w->testAttribute(Qt::WA_WState_ExplicitShowHide) && w->testAttribute(Qt::WA_WState_Hidden))
            return true;
    return false;
}

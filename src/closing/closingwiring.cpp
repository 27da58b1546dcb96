// Makes the daily closing known to the POS screen, which cannot call this
// library directly: the closing panel pbF4 of the function screen and the
// start of the open period.

#include "closing/closingpanel.h"
#include "closing/closingperiod.h"
#include "pos/posservices.h"
#include "pos/poswindows.h"

namespace {

const bool closingRegistered = [] {
    registerPosWindow(poswindows::ClosingPanel, [](QWidget* parent) -> QWidget* {
        auto* panel = new ClosingPanel(parent);
        panel->setOpenOnShow(true);
        return panel;
    });
    posServices().getOpenPeriodStart = [] { return getOpenPeriodStart(); };
    return true;
}();

} // namespace

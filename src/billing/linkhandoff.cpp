// The order terminal's hand-off to the main till: bills (message "6"),
// talons ("56") and interim bills ("8") go over the terminal link.

#include "billing/maintillhandoff.h"
#include "pos/terminallinkscreen.h"

namespace {

class LinkHandoff : public MainTillHandoff {
public:
    bool send(const QStringList& fields) override { return sendOnTerminalLink(fields); }
};

LinkHandoff g_linkHandoff;

const bool kHandoffInstalled = [] {
    if (!mainTillHandoff()) setMainTillHandoff(&g_linkHandoff);
    return true;
}();

} // namespace

/*
 * Starts the inherited table report window with its levels option on; all behaviour comes from
 * of_frmTischebericht.
 */
#include "reports/of_frmEbeneStatistik.h"

namespace {
of_frmTischebericht::Options levelOptions() {
    of_frmTischebericht::Options o;
    o.levels = true;
    return o;
}
} // namespace

of_frmEbeneStatistik::of_frmEbeneStatistik(ReportHost host, QWidget* parent)
    : of_frmTischebericht(levelOptions(), std::move(host), parent) {}

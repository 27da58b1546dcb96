#pragma once

#include "reports/of_frmTischebericht.h"

// "Ebene - Bericht" (page code 37): the table report's window grouped per
// floor level.
class of_frmEbeneStatistik : public of_frmTischebericht {
    Q_OBJECT
public:
    explicit of_frmEbeneStatistik(ReportHost host, QWidget* parent = nullptr);
};

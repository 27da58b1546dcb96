#pragma once

#include "reports/reporthost.h"

class OfficeHost;

// Gives the report windows their codes in the back office's page table and
// their panels in the administration area.  installBackOffice does it.
void registerReportPages();

// The report host of a back-office page: the main window's status bar and
// the main window itself.
ReportHost officeReportHost(OfficeHost& host);

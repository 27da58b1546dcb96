// The report host of a back-office page, in a file of its own: pages that
// use it must not pull the report registration (reportpages.cpp) into a
// program that links only them.

#include "backoffice/officehost.h"
#include "backoffice/reportpages.h"

ReportHost officeReportHost(OfficeHost& host) {
    ReportHost r;
    r.setStatus = [&host](const QString& a, const QString& b) { host.setStatusPanels(a, b); };
    r.statusBarHeight = [&host] { return host.statusBarHeight(); };
    r.window = [&host] { return host.hostWindow(); };
    return r;
}

// The report windows join the back office through its page table and the
// administration area through its panel table (installBackOffice).

#include "backoffice/reportpages.h"

#include "backoffice/frmAdminOffice.h"
#include "backoffice/officehost.h"
#include "backoffice/officepages.h"
#include "reports/of_frmBedienerbericht.h"
#include "reports/of_frmBerichtartikel.h"
#include "reports/of_frmEbeneStatistik.h"
#include "reports/of_frmKassenjournal.h"
#include "reports/of_frmMonatsumsatz.h"
#include "reports/of_frmPersonalMonitoring.h"
#include "reports/of_frmStornobericht.h"
#include "reports/of_frmTischebericht.h"
#include "reports/of_frmVerkaufsstatistik.h"
#include "reports/of_frmZAbschlag.h"

// Registers factories only: a report window is built when its lambda is called, with the parent
// given in that call. Monthly turnover, staff report, cash journal and Z closings are registered
// twice, as an office page and as an administration panel; the other six are office pages only.
// The lambdas capture nothing, so each call builds a new window with its own options and no state
// is shared between the two places.
void registerReportPages() {
    // As an office page the window keeps its default options and gets a report host made from the
    // OfficeHost of that call.
    setOfficePageFactory(OfficePage::MonthlyTurnover, [](OfficeHost& host, QWidget* parent) {
        return new of_frmMonatsumsatz(of_frmMonatsumsatz::Options(), officeReportHost(host), parent);
    });
    // As a panel the same class is told through adminPanel that it sits in the administration
    // area. There is no OfficeHost here, so it gets a default-constructed ReportHost. The panel is
    // keyed by a string, which the compiler can't check as it does the OfficePage values.
    setAdminPanelFactory(QStringLiteral("pbMonatUmz"), [](QWidget* parent) -> QWidget* {
        of_frmMonatsumsatz::Options options;
        options.adminPanel = true;
        return new of_frmMonatsumsatz(options, ReportHost(), parent);
    });
    setOfficePageFactory(OfficePage::StaffReport, [](OfficeHost& host, QWidget* parent) {
        return new of_frmBedienerbericht(of_frmBedienerbericht::Options(), officeReportHost(host), parent);
    });
    setAdminPanelFactory(QStringLiteral("pbUserStatistik"), [](QWidget* parent) -> QWidget* {
        of_frmBedienerbericht::Options options;
        options.adminPanel = true;
        return new of_frmBedienerbericht(options, ReportHost(), parent);
    });
    setOfficePageFactory(OfficePage::CashJournal, [](OfficeHost& host, QWidget* parent) {
        return new of_frmKassenjournal(of_frmKassenjournal::Options(), officeReportHost(host), parent);
    });
    setAdminPanelFactory(QStringLiteral("pbKassenJournal"), [](QWidget* parent) -> QWidget* {
        of_frmKassenjournal::Options options;
        options.adminPanel = true;
        return new of_frmKassenjournal(options, ReportHost(), parent);
    });
    setOfficePageFactory(OfficePage::ZClosings, [](OfficeHost& host, QWidget* parent) {
        return new of_frmZAbschlag(of_frmZAbschlag::Options(), officeReportHost(host), parent);
    });
    setAdminPanelFactory(QStringLiteral("pbZAb"), [](QWidget* parent) -> QWidget* {
        of_frmZAbschlag::Options options;
        options.adminPanel = true;
        return new of_frmZAbschlag(options, ReportHost(), parent);
    });
    // From here on the windows take no Options argument and have no panel counterpart.
    setOfficePageFactory(OfficePage::StaffMonitoring, [](OfficeHost& host, QWidget* parent) {
        return new of_frmPersonalMonitoring(officeReportHost(host), parent);
    });
    setOfficePageFactory(OfficePage::CancellationReport, [](OfficeHost& host, QWidget* parent) {
        return new of_frmStornobericht(officeReportHost(host), parent);
    });
    setOfficePageFactory(OfficePage::TableReport, [](OfficeHost& host, QWidget* parent) {
        return new of_frmTischebericht(officeReportHost(host), parent);
    });
    setOfficePageFactory(OfficePage::LevelReport, [](OfficeHost& host, QWidget* parent) {
        return new of_frmEbeneStatistik(officeReportHost(host), parent);
    });
    setOfficePageFactory(OfficePage::SalesStatistics, [](OfficeHost& host, QWidget* parent) {
        return new of_frmVerkaufsstatistik(officeReportHost(host), parent);
    });
    setOfficePageFactory(OfficePage::ArticleReport, [](OfficeHost& host, QWidget* parent) {
        return new of_frmBerichtartikel(officeReportHost(host), parent);
    });
}

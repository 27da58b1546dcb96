// The settings pages join the back office through its page table: each page
// gives its code a factory (installSettings).

#include "settings/settingspages.h"

#include "backoffice/officepages.h"
#include "settings/articlepages.h"
#include "settings/of_frmFiskalCheck.h"
#include "settings/of_frmGDPdU.h"
#include "settings/of_frmHardware.h"
#include "settings/of_frmKommunikation.h"
#include "settings/of_frmSettBon.h"
#include "settings/of_frmSettFirmendaten.h"
#include "settings/of_frmSettFunktion.h"
#include "settings/of_frmSettProgramm.h"
#include "settings/of_frmSettSondernzeichen.h"
#include "settings/of_frmSettStorno.h"
#include "settings/of_frmSettings.h"
#include "settings/of_frmSettTax.h"
#include "settings/of_frmSettTische.h"

// Each lambda captures nothing and builds a new page whenever it is called, so the order of the
// entries does not matter as long as a page's entry is made before the page is opened. The host
// comes in as a reference and goes on as a pointer, so a page opened through this table gets a
// host that is not null. A page code and its class are paired nowhere else in these files.
void registerSettingsPages() {
    setOfficePageFactory(OfficePage::Hardware,
                         [](OfficeHost& host, QWidget* parent) { return new of_frmHardware(&host, parent); });
    setOfficePageFactory(OfficePage::FunctionSettings, [](OfficeHost& host, QWidget* parent) {
        return new of_frmSettFunktion(&host, parent);
    });
    setOfficePageFactory(OfficePage::TaxAndPayments,
                         [](OfficeHost& host, QWidget* parent) { return new of_frmSettTax(&host, parent); });
    setOfficePageFactory(OfficePage::ReceiptTexts,
                         [](OfficeHost& host, QWidget* parent) { return new of_frmSettBon(&host, parent); });
    setOfficePageFactory(OfficePage::CompanyData, [](OfficeHost& host, QWidget* parent) {
        return new of_frmSettFirmendaten(&host, parent);
    });
    setOfficePageFactory(OfficePage::SpecialCharacters, [](OfficeHost& host, QWidget* parent) {
        return new of_frmSettSondernzeichen(&host, parent);
    });
    // The page codes and class names do not follow each other word for word: TaxAuditExport opens
    // of_frmGDPdU, and JournalCheck below opens of_frmFiskalCheck.
    setOfficePageFactory(OfficePage::TaxAuditExport,
                         [](OfficeHost& host, QWidget* parent) { return new of_frmGDPdU(&host, parent); });
    setOfficePageFactory(OfficePage::JournalCheck, [](OfficeHost& host, QWidget* parent) {
        return new of_frmFiskalCheck(&host, parent);
    });
    // The article export, the import and the CSV order have no header of their own in the list
    // above; they come in through articlepages.h.
    setOfficePageFactory(OfficePage::ExportArticles, [](OfficeHost& host, QWidget* parent) {
        return new of_frmExportArtikel(&host, parent);
    });
    setOfficePageFactory(OfficePage::ImportArticles,
                         [](OfficeHost& host, QWidget* parent) { return new of_frmImport(&host, parent); });
    setOfficePageFactory(OfficePage::CsvOrder,
                         [](OfficeHost& host, QWidget* parent) { return new of_frmCSVOrder(&host, parent); });
    // Not to be confused with frmSetting, the dialog that installSettings registers as the
    // database settings window; this is the page inside the back office.
    setOfficePageFactory(OfficePage::Database,
                         [](OfficeHost& host, QWidget* parent) { return new of_frmSettings(&host, parent); });
    // The same class is also registered by installSettings as a POS window, there with a null
    // host, so of_frmKommunikation has to work both with and without one.
    setOfficePageFactory(OfficePage::Communication, [](OfficeHost& host, QWidget* parent) {
        return new of_frmKommunikation(&host, parent);
    });
    setOfficePageFactory(OfficePage::ProgramDisplay, [](OfficeHost& host, QWidget* parent) {
        return new of_frmSettProgramm(&host, parent);
    });
    setOfficePageFactory(OfficePage::TableNames,
                         [](OfficeHost& host, QWidget* parent) { return new of_frmSettTische(&host, parent); });
    setOfficePageFactory(OfficePage::CancellationReasons, [](OfficeHost& host, QWidget* parent) {
        return new of_frmSettStorno(&host, parent);
    });
}

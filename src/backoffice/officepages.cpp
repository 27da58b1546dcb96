/*
 * Maps each page code to a form name, a title and the factory that makes its widget, and creates
 * pages from these entries. The table is filled on first use: codes whose page classes are
 * included here get their factory at once, the others start without one and can receive it through
 * setOfficePageFactory. createOfficePage takes the factory's widget or builds a placeholder, so a
 * listed code still opens as a page while its factory is missing. The set of codes stays fixed
 * once the table is built; only the factories can be exchanged.
 */
#include "backoffice/officepages.h"

#include "backoffice/of_frmBeilage.h"
#include "backoffice/of_frmHH.h"
#include "backoffice/of_frmKundenliste.h"
#include "backoffice/of_frmMain.h"
#include "backoffice/of_frmNewKunden.h"
#include "backoffice/of_frmPersonal.h"
#include "backoffice/of_frmTischEbene.h"
#include "backoffice/of_frmWarenbestand.h"
#include "backoffice/of_frmZutaten.h"
#include "backoffice/of_frm_Start.h"
#include "backoffice/officehost.h"

#include <QLabel>
#include <QMap>
#include <QVBoxLayout>

namespace {

// Info and factory are separate members so that exchanging the factory leaves title, form name and
// the kept flag untouched.
struct PageEntry {
    OfficePageInfo info;
    OfficePageFactory factory;
};

// The one table of back-office pages.  A page that is built gives its code a
// factory (here for this library's pages, through setOfficePageFactory for
// pages of libraries above this one); every other code shows a placeholder.
QMap<int, PageEntry>& pageTable() {
    // Built inside the function on the first call, so the table is ready for whichever caller
    // comes first, including a setOfficePageFactory at start-up.
    static QMap<int, PageEntry> table = [] {
        QMap<int, PageEntry> t;
        auto add = [&t](int code, const char* form, const char* title, OfficePageFactory factory = {},
                        bool kept = false) {
            // QMap::insert replaces an existing entry, so a code added twice would silently keep
            // only the later form and factory. Titles are read as UTF-8 because some contain
            // umlauts.
            t.insert(code, PageEntry{OfficePageInfo{code, QString::fromLatin1(form), QString::fromUtf8(title),
                                                    kept},
                                     std::move(factory)});
        };
        add(OfficePage::Articles, "of_frmMain", "Artikelverwaltung",
            [](OfficeHost& host, QWidget* parent) { return new of_frmMain(&host, parent); });
        add(OfficePage::Database, "of_frmSettings", "Datensicherung");
        add(OfficePage::ExportArticles, "of_frmExportArtikel", "Export Artikel");
        add(OfficePage::CsvOrder, "of_frmCSVOrder", "Import Artikel - Spalten");
        add(OfficePage::Ingredients, "of_frmZutaten", "Zutaten",
            [](OfficeHost& host, QWidget* parent) { return new of_frmZutaten(&host, parent); });
        // The empty braces stand for the missing factory so that the last argument can be given;
        // this is the one entry that sets keptHidden.
        add(OfficePage::ImportArticles, "of_frmImport", "Import Artikel", {}, true);
        add(OfficePage::SideDishes, "of_frmBeilage", "Beilage",
            [](OfficeHost& host, QWidget* parent) { return new of_frmBeilage(&host, parent); });
        add(OfficePage::Hardware, "of_frmHardware", "Geräte Manager");
        add(OfficePage::TableNames, "of_frmSettTische", "Tischverwaltung");
        add(OfficePage::HappyHour, "of_frmHH", "Happy-Hour Preis", [](OfficeHost& host, QWidget* parent) {
            return new of_frmHH(of_frmHH::Options(), &host, parent);
        });
        add(OfficePage::TaxAuditExport, "of_frmGDPdU", "GDPdU-Tools");
        // Codes 12 and 22 carry the same form name and title but are separate entries: a factory
        // installed for 22 does not reach 12, which keeps its placeholder.
        add(OfficePage::ArticleReportUnused, "of_frmBerichtartikel", "Artikelbericht");
        add(OfficePage::StaffReport, "of_frmBedienerbericht", "Bedienerabrechnung");
        add(OfficePage::CashJournal, "of_frmKassenjournal", "Kassenjournal");
        add(OfficePage::SalesStatistics, "of_frmVerkaufsstatistik", "Verkaufsstatistik");
        add(OfficePage::ProgramDisplay, "of_frmSettProgramm", "Programm - Darstellung");
        add(OfficePage::FunctionSettings, "of_frmSettFunktion", "Funktionseinstellungen");
        add(OfficePage::CompanyData, "of_frmSettFirmendaten", "Firmendaten");
        add(OfficePage::ArticleReport, "of_frmBerichtartikel", "Artikelbericht");
        add(OfficePage::TaxAndPayments, "of_frmSettTax", "Steuer und Zahlungen");
        add(OfficePage::SpecialCharacters, "of_frmSettSondernzeichen", "Sondernzeichen");
        add(OfficePage::ReceiptTexts, "of_frmSettBon", "Bon / Rechnung");
        add(OfficePage::ZClosings, "of_frmZAbschlag", "Z-Abschlag - Journal");
        add(OfficePage::MonthlyTurnover, "of_frmMonatsumsatz", "Monatsumsatz");
        add(OfficePage::FloorPlan, "of_frmTischEbene", "Tisch - Ebene",
            [](OfficeHost& host, QWidget* parent) { return new of_frmTischEbene(&host, parent); });
        add(OfficePage::TableReport, "of_frmTischebericht", "Tische - Bericht");
        add(OfficePage::Start, "of_frm_Start", "Start-Statistik", [](OfficeHost& host, QWidget* parent) {
            return new of_frm_Start(of_frm_Start::Options(), &host, parent);
        });
        add(OfficePage::CustomerList, "of_frmKundenliste", "Kundenliste",
            [](OfficeHost& host, QWidget* parent) {
                return new of_frmKundenliste(of_frmKundenliste::Options(), &host, parent);
            });
        add(OfficePage::NewCustomer, "of_frmNewKunden", "neuer Kunde", [](OfficeHost& host, QWidget* parent) {
            return new of_frmNewKunden(of_frmNewKunden::Options(), &host, parent);
        });
        add(OfficePage::Staff, "of_frmPersonal", "Personalverwaltung", [](OfficeHost& host, QWidget* parent) {
            return new of_frmPersonal(of_frmPersonal::Options(), &host, parent);
        });
        add(OfficePage::Stock, "of_frmWarenbestand", "Warenbestand",
            [](OfficeHost& host, QWidget* parent) { return new of_frmWarenbestand(&host, parent); });
        add(OfficePage::LevelReport, "of_frmEbeneStatistik", "Ebene - Bericht");
        add(OfficePage::Communication, "of_frmKommunikation", "Kommunikation");
        add(OfficePage::StaffMonitoring, "of_frmPersonalMonitoring", "Personalüberwachung");
        add(OfficePage::JournalCheck, "of_frmFiskalCheck", "Fiskal Prüfung");
        add(OfficePage::CancellationReasons, "of_frmSettStorno", "Stornogründe");
        add(OfficePage::CancellationReport, "of_frmStornobericht", "Stornobericht");
        return t;
    }();
    return table;
}

// The page belongs to its parent, and the label and layout belong to the page, so deleting the
// page frees them too.
QWidget* makePlaceholder(const OfficePageInfo& info, QWidget* parent) {
    auto* page = new QWidget(parent);
    page->setObjectName(QString::fromLatin1(kOfficePlaceholderName));
    // Placeholders all share one object name, so the code is stored as a property to tell which
    // page this one stands for.
    page->setProperty("officePageCode", info.code);
    page->setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(page);
    auto* label = new QLabel(page);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    // The label shows this as rich text, hence the escaped title. Both values go into a single
    // arg() call, so a "%2" inside a title would not be replaced by the form name.
    label->setText(QStringLiteral("<h2>%1</h2><p>Diese Seite (%2) ist in dieser Programmversion noch nicht "
                                  "enthalten.</p>")
                       .arg(info.title.toHtmlEscaped(), info.formName));
    layout->addWidget(label);
    return page;
}

} // namespace

// QMap keeps its keys sorted, so the result is ascending although the entries above are added in
// another order.
QList<int> officePageCodes() {
    return pageTable().keys();
}

// For an unlisted code such as 16, value() returns a default entry, with code 0 and empty texts,
// and does not add it to the table.
OfficePageInfo officePageInfo(int code) {
    return pageTable().value(code).info;
}

bool isOfficePage(int code) {
    return pageTable().contains(code);
}

// Looks the code up with find() because operator[] would add a nameless entry for an unlisted
// code, and isOfficePage would then accept it. The change applies to pages created later; an open
// page stays as it is.
void setOfficePageFactory(int code, OfficePageFactory factory) {
    auto it = pageTable().find(code);
    if (it != pageTable().end()) it->factory = std::move(factory);
}

// False for an unlisted code as well as for a listed one without a factory; isOfficePage tells the
// two apart.
bool hasOfficePageFactory(int code) {
    const auto it = pageTable().constFind(code);
    return it != pageTable().constEnd() && bool(it->factory);
}

// With no factory installed, code 8 gives a placeholder titled "Geräte Manager", while code 32
// makes an of_frm_Start. Code 0 is not in the table and gives nullptr, so callers must check the
// result.
QWidget* createOfficePage(int code, OfficeHost& host, QWidget* parent) {
    const auto it = pageTable().constFind(code);
    if (it == pageTable().constEnd()) return nullptr;
    // A factory that returns nullptr ends in the placeholder too, just like a missing one.
    QWidget* page = it->factory ? it->factory(host, parent) : nullptr;
    if (!page) {
        page = makePlaceholder(it->info, parent);
        // The placeholder is a plain widget that does not know the host, so its status panels are
        // set here; a factory is handed the host instead.
        host.setStatusPanels(it->info.title, QStringLiteral(" "));
    }
    return page;
}

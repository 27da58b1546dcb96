#pragma once

#include <QSize>
#include <QString>
#include <functional>

class QWidget;
class OfficeHost;

// The pages of the back office.  Each page is known by its page code; the
// main window opens, sizes and closes pages by that code alone, so a page of a
// later subsystem is added by giving its code a factory here (or, for pages of
// the settings library, through setOfficePageFactory at start-up).
namespace OfficePage {
constexpr int None = 0;
constexpr int Articles = 1;
constexpr int Database = 2;
constexpr int ExportArticles = 3;
constexpr int CsvOrder = 4;
constexpr int Ingredients = 5;
constexpr int ImportArticles = 6;
constexpr int SideDishes = 7;
constexpr int Hardware = 8;
constexpr int TableNames = 9;
constexpr int HappyHour = 10;
constexpr int TaxAuditExport = 11;
constexpr int ArticleReportUnused = 12;
constexpr int StaffReport = 13;
constexpr int CashJournal = 14;
constexpr int SalesStatistics = 15;
constexpr int ProgramDisplay = 19;
constexpr int FunctionSettings = 20;
constexpr int CompanyData = 21;
constexpr int ArticleReport = 22;
constexpr int TaxAndPayments = 23;
constexpr int SpecialCharacters = 25;
constexpr int ReceiptTexts = 26;
constexpr int ZClosings = 28;
constexpr int MonthlyTurnover = 29;
constexpr int FloorPlan = 30;
constexpr int TableReport = 31;
constexpr int Start = 32;
constexpr int CustomerList = 33;
constexpr int NewCustomer = 34;
constexpr int Staff = 35;
constexpr int Stock = 36;
constexpr int LevelReport = 37;
constexpr int Communication = 38;
constexpr int StaffMonitoring = 39;
constexpr int JournalCheck = 40;
constexpr int CancellationReasons = 41;
constexpr int CancellationReport = 42;
} // namespace OfficePage

// Makes the page widget of a code as a child of `parent`.
using OfficePageFactory = std::function<QWidget*(OfficeHost& host, QWidget* parent)>;

struct OfficePageInfo {
    int code = 0;
    QString formName;        // the page's class name, e.g. "of_frmPersonal"
    QString title;           // what the page is, for the placeholder of an unbuilt page
    bool keptHidden = false; // closing only hides it (the article import keeps its state)
};

// Every code of the table in ascending order.
QList<int> officePageCodes();
// The entry of a code; nullopt-like empty info (code 0) when the code has no page.
OfficePageInfo officePageInfo(int code);
bool isOfficePage(int code);

// Installs (or replaces) the factory of a code; an empty function removes it.
// Codes outside the table are ignored.
void setOfficePageFactory(int code, OfficePageFactory factory);
bool hasOfficePageFactory(int code);

// The page of a code: the installed factory's widget, or a placeholder that
// names the page and says that it is not part of this version.  nullptr for
// a code without a page.
QWidget* createOfficePage(int code, OfficeHost& host, QWidget* parent);

// Object name of the placeholder widget (tests and the window look for it).
inline constexpr char kOfficePlaceholderName[] = "officePagePlaceholder";

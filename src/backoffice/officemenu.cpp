/*
 * Holds the back-office menu bar as a fixed table and answers, for one control name and one
 * operator context, whether that control is enabled or usable. The table is built on the first
 * call and not changed afterwards, so lookups can hand out pointers into it. officeMenuEnabled
 * judges a control by itself, without regard to its menu or its hidden flag; officeMenuUsable adds
 * both by climbing the parent names. Control names join the table, the parent links and the rules,
 * so a renamed control must be changed in each of these places.
 */
#include "backoffice/officemenu.h"

#include "backoffice/officepages.h"

namespace {

QList<OfficeMenuItem> buildItems() {
    QList<OfficeMenuItem> items;
    // Adds two rows: the item itself and a bar after it, so a bar also follows the last item,
    // mnuExit. Bars have an empty control name and cannot be looked up.
    auto top = [&items](const char* control, const char* caption, OfficeMenuKind kind) {
        items.append({QString::fromLatin1(control), QString(), QString::fromUtf8(caption), kind, 0, false});
        items.append({QString(), QString(), QStringLiteral("|"), OfficeMenuKind::Bar, 0, false});
    };
    auto entry = [&items](const char* parent, const char* control, const char* caption, int page,
                          bool hidden = false) {
        items.append({QString::fromLatin1(control), QString::fromLatin1(parent), QString::fromUtf8(caption),
                      OfficeMenuKind::Entry, page, hidden});
    };
    using namespace OfficePage;

    top("mdiKasse", "   &Kasse  ", OfficeMenuKind::Command);

    top("mnuFile", "  &Artikel   ", OfficeMenuKind::Menu);
    entry("mnuFile", "mnuKatalog", "&Artikelverwaltung", Articles);
    entry("mnuFile", "mnuZutaten", "&Zutaten", Ingredients);
    entry("mnuFile", "mnuBeilage", "&Beilage", SideDishes);
    entry("mnuFile", "mnuKarteDruck", "&Speisekartendruck", None, true);

    top("mnuKunden", " &Kundenverwaltung ", OfficeMenuKind::Menu);
    entry("mnuKunden", "mnuKundenliste", "&Kundenliste", CustomerList);
    entry("mnuKunden", "mnuNewKunde", "&neuer Kunde", NewCustomer);

    top("mnuBerichte", " &Berichte ", OfficeMenuKind::Menu);
    entry("mnuBerichte", "mnuStart", "&Start-Statistik", Start);
    entry("mnuBerichte", "mnuArtikelbericht", "&Artikelbericht", ArticleReport);
    entry("mnuBerichte", "mnuKJ", "&Kassenjournal", CashJournal);
    entry("mnuBerichte", "mnuWarenbestand", "&Warenbestand", Stock);
    entry("mnuBerichte", "mnuZJournal", "&Z-Abschlag - Journal", ZClosings);
    entry("mnuBerichte", "mnuMonat", "&Monatsumsatz", MonthlyTurnover);
    entry("mnuBerichte", "mnuVerkArt", "&Verkaufsstatistik", SalesStatistics);
    entry("mnuBerichte", "mnuEbenebericht", "&Ebene - Bericht", LevelReport, true);
    entry("mnuBerichte", "mnuTischBericht", "&Tische - Bericht", TableReport);
    entry("mnuBerichte", "mnuStornobericht", "&Stornobericht", CancellationReport);
    entry("mnuBerichte", "mnuPersonalMonitoring", "&Personalüberwachung", StaffMonitoring);
    entry("mnuBerichte", "mnuBedienerabr", "&Bedienerabrechnung", StaffReport);
    entry("mnuBerichte", "mnuCheck", "&Fiskal Prüfung", JournalCheck);
    entry("mnuBerichte", "mnuGDPdU", "GDPdU-Tools", TaxAuditExport);

    top("mnuExtras", " &Import/Export ", OfficeMenuKind::Menu);
    entry("mnuExtras", "mnuImport", "&Import Artikel", ImportArticles);
    // Written out by hand because entry() gives its rows the kind Entry, which would turn the line
    // into a normal item.
    items.append({QStringLiteral("s2"), QStringLiteral("mnuExtras"), QStringLiteral("-"),
                  OfficeMenuKind::Separator, 0, false});
    entry("mnuExtras", "mnuExport", "&Export Artikel", ExportArticles);

    top("mnuSettings", " &Einstellungen ", OfficeMenuKind::Menu);
    entry("mnuSettings", "mnuProgramm", "&Programm - Darstellung", ProgramDisplay);
    entry("mnuSettings", "mnuFunktion", "&Funktionseinstellungen", FunctionSettings);
    entry("mnuSettings", "mnuKomm", "&Kommunikation ", Communication, true);
    entry("mnuSettings", "mnuFirmendaten", "&Firmendaten", CompanyData);
    entry("mnuSettings", "mnuHardware", "&Geräte Manager", Hardware);
    entry("mnuSettings", "mnuPersonal", "&Personalverwaltung", Staff);
    entry("mnuSettings", "mnuDB", "&Datensicherung", Database);
    entry("mnuSettings", "mnuTax", "&Steuer und Zahlungen", TaxAndPayments);
    entry("mnuSettings", "mnuStorno", "&Stornogründe", CancellationReasons);
    entry("mnuSettings", "mnuHH", "&Happy-Hour Preis", HappyHour);
    entry("mnuSettings", "mnuSettTisch", "&Tischverwaltung", TableNames);
    entry("mnuSettings", "mnuTischEbene", "&Tisch - Ebene", FloorPlan, true);
    entry("mnuSettings", "mnuBon", "&Bon / Rechnung", ReceiptTexts);
    entry("mnuSettings", "mnuSettSondernzeichen", "&Sondernzeichen", SpecialCharacters);
    entry("mnuSettings", "mnuDBbackup", "&Datenbank-Sicherungskopie erstellen", None);
    entry("mnuSettings", "mnuSprache", "&Sprache", None);
    // The parent is itself an entry, so this is a third level: mnuGerman under mnuSprache under
    // mnuSettings.
    entry("mnuSprache", "mnuGerman", "&Deutsch", None);

    top("mnuExit", "  &beenden  ", OfficeMenuKind::Command);
    return items;
}

// Status 0 and 1 both count as a till here; only 2 restricts the menus.
bool isOrderTerminal(const OfficeMenuContext& c) {
    return c.kassenStatus == 2;
}

} // namespace

const QList<OfficeMenuItem>& officeMenuItems() {
    static const QList<OfficeMenuItem> items = buildItems();
    return items;
}

// Searches from the front and returns nullptr for an unknown name. An empty name is refused first,
// because it would otherwise match the first bar.
const OfficeMenuItem* officeMenuItem(const QString& control) {
    for (const OfficeMenuItem& item : officeMenuItems())
        if (!control.isEmpty() && item.control == control) return &item;
    return nullptr;
}

// The rules for single controls must stay ahead of the general one at the end. mnuSettTisch and
// mnuDBbackup, for example, have mnuSettings as parent, and the general rule alone would enable
// them on a till whatever tischFunktion or dbConn says.
bool officeMenuEnabled(const QString& control, const OfficeMenuContext& c) {
    const bool orderTerminal = isOrderTerminal(c);
    // Top-level menus and commands.
    if (control == QLatin1String("mdiKasse")) return !orderTerminal;
    if (control == QLatin1String("mnuFile")) return c.rightArticles == 1 && !orderTerminal;
    if (control == QLatin1String("mnuKunden")) return c.rightCustomers == 1 && !orderTerminal;
    if (control == QLatin1String("mnuBerichte")) return !orderTerminal;
    if (control == QLatin1String("mnuExtras")) {
        // Ties the constant to the field read below: changing the right's number without also
        // changing the field stops the build.
        static_assert(kImportExportRight == 5, "the import/export menu reads the settings right");
        return c.rightSettings == 1 && !orderTerminal;
    }
    // The terminal role is left out on purpose of the entries that survive it: with kassenStatus 2
    // and rightSettings 1 this menu is enabled, mnuStorno in it is usable and mnuBon is not.
    if (control == QLatin1String("mnuSettings")) return c.rightSettings == 1;
    if (control == QLatin1String("mnuExit")) return true;

    // Entries whose state depends on the settings or the terminal role.
    if (control == QLatin1String("mnuSettTisch")) return c.tischFunktion == 0 && !orderTerminal;
    // The counterpart of mnuSettTisch: tischFunktion 0 enables that one, another value enables
    // these two. Both are marked hidden in the table, so officeMenuUsable still refuses them.
    if (control == QLatin1String("mnuTischEbene") || control == QLatin1String("mnuEbenebericht"))
        return c.tischFunktion != 0 && !orderTerminal;
    if (control == QLatin1String("mnuDBbackup")) return c.dbConn != QLatin1String("ODBC") && !orderTerminal;

    const OfficeMenuItem* item = officeMenuItem(control);
    if (!item) return false;
    // An order terminal keeps only the cancellation reasons and the (hidden)
    // communication page of the settings menu.
    if (item->parent == QLatin1String("mnuSettings") || item->parent == QLatin1String("mnuSprache"))
        return !orderTerminal || control == QLatin1String("mnuStorno") || control == QLatin1String("mnuKomm");
    // Entries of the other menus report true even on an order terminal. mnuKatalog does, for
    // instance, and only officeMenuUsable rejects it, through its disabled menu mnuFile.
    return true;
}

// Climbs until an item has no parent, and one refusal on the way decides. For mnuGerman it checks
// mnuGerman, mnuSprache and mnuSettings, so a missing settings right blocks it two levels down. A
// parent name that is not in the table makes the entry unusable.
bool officeMenuUsable(const QString& control, const OfficeMenuContext& c) {
    const OfficeMenuItem* item = officeMenuItem(control);
    if (!item || item->hidden || !officeMenuEnabled(control, c)) return false;
    return item->parent.isEmpty() || officeMenuUsable(item->parent, c);
}

/*
 * Builds the table of settings a terminal starts with and merges it into the settings file.
 * defaultSettings returns plain rows of section, key and value and touches no file.
 * writeDefaultSettings has the shared settings module read the file again, refuses one that was
 * not read whole, adds the rows and saves. ensureConfigFile is the same run with a second attempt.
 * Rows of one section stand together, because the merge starts a section whenever the name changes
 * from one row to the next.
 */
#include "core/defaults.h"

#include "core/programfolder.h"
#include "core/scrambler.h"
#include "core/settings.h"
#include "core/version.h"

#include <QDir>

namespace {
// Shared by the general CashDraw key and the one of each printer, so a change here alters six
// defaults.
const char* const kCashDraw = "(&H1B)(&H70)(&H0)(60)(120)";
// The groups come in threes, such as (Menge)(3)(x). An empty group holds its place, so each text
// for one line has fifteen groups whatever it leaves out. These two serve the BP, KP and TP keys
// of DRUCKER.
const char* const kFormulaOne = "(Menge)(3)(x)(Artikel)(20)()(Preis)(7)()(Summe)(7)()(MwSt.)(4)(%)";
const char* const kFormulaMany =
    "(Menge)(3)(x)(Artikel)(20)()(Preis)(7)()(Summe)(7)()(MwSt.)(4)(%)()()()()()()()()()()()()()()()";
// Unlike the pair above, Menge has 4 instead of 3, Artikel 23 instead of 20, and the two groups
// after MwSt. are empty.
const char* const kZrFormulaOne = "(Menge)(4)(x)(Artikel)(23)()(Preis)(7)()(Summe)(7)()(MwSt.)()()";
const char* const kZrFormulaMany =
    "(Menge)(4)(x)(Artikel)(23)()(Preis)(7)()(Summe)(7)()(MwSt.)()()()()()()()()()()()()()()()()()";
// Without the MwSt. group, whose place stays empty. Only the BON section uses this pair, for its
// BonFormula and its BBelegFormula keys alike.
const char* const kBonFormulaOne = "(Menge)(3)(x)(Artikel)(23)()(Preis)(7)()(Summe)(7)()()()()";
const char* const kBonFormulaMany =
    "(Menge)(3)(x)(Artikel)(23)()(Preis)(7)()(Summe)(7)()()()()()()()()()()()()()()()()()()()";
// Differs from the pair above only in the 4 after Menge.
const char* const kZrBonFormulaOne = "(Menge)(4)(x)(Artikel)(23)()(Preis)(7)()(Summe)(7)()()()()";
const char* const kZrBonFormulaMany =
    "(Menge)(4)(x)(Artikel)(23)()(Preis)(7)()(Summe)(7)()()()()()()()()()()()()()()()()()()()";

// The password of the shipped embedded database: the SQLite file has none.
const char* const kShippedDatabasePassword = "";
} // namespace

// The rows come out in the order of the add calls below. `now` reaches a single row, InstallDatum;
// everything else depends on the program folder and version or is constant.
QVector<DefaultSetting> defaultSettings(const QDateTime& now) {
    QVector<DefaultSetting> d;
    QString section;
    // Captures `section` by reference, so a row lands in the section assigned last. A new block
    // must set `section` before its first add, or its keys end up in the section above. Without a
    // second argument the value is empty.
    auto add = [&](const QString& key, const QString& value = QString()) {
        d.push_back({section, key, value});
    };
    // Joined directly with names such as "data/db_source.mdb" below, so it has to end in a slash.
    const QString folder = programFolderWithSlash();

    section = QStringLiteral("DRUCKER");
    add("Initializes", "(27)(64)");
    add("CashDraw", kCashDraw);
    // Prefix and suffix go around the middle part of a key: "KP", "Cutter" and "2" give KPCutter2.
    // The first three names are spelled out in full because they carry no prefix.
    struct Printer {
        const char *name, *port, *settings, *prefix, *suffix;
        const char* portDefault;
    };
    // The three kitchen printers share the prefix KP and are told apart by the suffix alone, so
    // two rows with the same pair would produce the same keys twice. Only the first row has a port
    // to start with.
    const Printer printers[] = {
        {"BonPrinter", "BonPrinterPort", "BonPrinterSettings", "BP", "", "COM1:"},
        {"KuechenPrinter", "KuechenPrinterPort", "KuechenPrinterSettings", "KP", "", ""},
        {"KuechenPrinter2", "KuechenPrinterPort2", "KuechenPrinterSettings2", "KP", "2", ""},
        {"KuechenPrinter3", "KuechenPrinterPort3", "KuechenPrinterSettings3", "KP", "3", ""},
        {"ThekePrinter", "ThekePrinterPort", "ThekePrinterSettings", "TP", "", ""},
    };
    // Each printer yields fourteen rows, three with full names and eleven built from prefix and
    // suffix, so the table above makes seventy.
    for (const Printer& p : printers) {
        const QString pre = QString::fromLatin1(p.prefix);
        const QString suf = QString::fromLatin1(p.suffix);
        add(p.name);
        add(p.port, p.portDefault);
        add(p.settings, "Epson TM88");
        add(pre + "Initializes" + suf, "(27)(64)");
        add(pre + "Linefeed" + suf, "(&HA)");
        add(pre + "Cutter" + suf, "(29)(&H56)(66)(&H0)");
        add(pre + "Font" + suf, "(0)");
        add(pre + "TitleFont" + suf, "(0)");
        add(pre + "Paper" + suf, "76");
        add(pre + "CashDraw" + suf, kCashDraw);
        add(pre + "LogoVorne" + suf, "0");
        add(pre + "LogoModusVorne" + suf, "0");
        add(pre + "LogoUnten" + suf, "0");
        add(pre + "LogoModusUnten" + suf, "0");
    }
    add("FormularPrinter");
    add("FormularPrinterStandard");
    add("FormularPrinterPort");
    add("CustomerDisplayPort");
    add("CDisplayTextBefore", "Herzlich willkommen!");
    add("CDisplayTextAfter", "*** Vielen Dank! ***");
    add("CashDrawComp");
    add("CashDrawPort");
    add("RechnungPrint", "1");
    add("KuechenPrint", "1");
    add("ThekePrint", "1");
    add("BerichtPrint", "1");
    add("CopyRechnungPrint", "0");
    add("CopyKuechenPrint", "0");
    add("CopyKuechenPrint2", "0");
    add("CopyThekePrint", "0");
    add("CopyBerichtPrint", "0");
    add("LabelPrinter");
    add("LPrPaperWidth");
    add("LPrPaperHeight");
    add("LPrFontTitel", "12");
    add("LPrFontText", "9");
    add("LPrScaleMode", "6");
    add("LPrPaperSize");
    add("LPrCopies", "1");
    add("LPrCurrentX", "0");
    add("LPrCurrentY", "0");
    add("LPrFontName", "Arial");
    add("LPrTitlePrint", "1");
    add("CashDrawPort2");
    add("CashDrawPort3");
    add("CashDrawPort4");
    add("CashDrawPort5");
    // One set of widths and formulas per prefix, not per printer: there is a KPBonWidth but no
    // KPBonWidth2, although the table above has three KP printers.
    for (const char* pre : {"BP", "KP", "TP"}) {
        const QString p = QString::fromLatin1(pre);
        add(p + "BBelegWidth", "42");
        add(p + "BonWidth", "42");
        add(p + "BonFormulaOne", kFormulaOne);
        add(p + "BonFormulaMany", kFormulaMany);
        add(p + "ZRBonFormulaOne", kZrFormulaOne);
        add(p + "ZRBonFormulaMany", kZrFormulaMany);
        add(p + "BBelegFormulaOne", kFormulaOne);
        add(p + "BBelegFormulaMany", kFormulaMany);
    }

    section = QStringLiteral("FIRMA");
    for (const char* k : {"Firma", "Inhaber", "Strasse", "PLZ", "Ort", "Telefon", "Fax", "Email", "Ust-Id",
                          "Steuernr", "Sonstig"})
        add(k);
    add("CheckData", "1|0|1|1|0|0|0|0|0|0");

    section = QStringLiteral("GLOBAL");
    add("Status", "1");
    // Day, month, year and 24-hour time of this run. Since values already in the file stay, it
    // keeps the time of the run that first added it.
    add("InstallDatum", now.toString(QStringLiteral("dd.MM.yyyy HH:mm")));
    // Added only where the key is missing, so this list does not raise the version in an older
    // file.
    add("Version", kasse::versionText);
    // Empty selects the embedded file at DBPath; any text here selects the server (see
    // DatabaseSettings). A file completed from these defaults therefore describes a terminal with
    // a local database.
    add("DBConn");
    add("DBODBCName");
    add("DBODBCUser");
    add("DBODBCPass");
    add("DBPath", folder + "data/db_source.mdb");
    add("DBUser");
    // Scrambled even as a default, because the settings hold passwords in that form. Reading it
    // back takes the same ScrambleKey::DatabasePassword.
    add("DBPass", scrambleText(QString::fromLatin1(kShippedDatabasePassword),
                               scrambleKey(ScrambleKey::DatabasePassword), kScramble));
    add("DBLastSecure");
    add("Background", "12632256");
    add("DefaultCatButtonColor", "4605510");
    add("DefaultProdButtonColor", "4605510");
    add("Operationstatus", "0");
    add("Operationlogin", "1");
    add("Currency", "CHF");
    add("smCurrency", "CHF");
    add("OpenArtikel", "1000.2000.3000.4000.5000.6000");
    add("StartDate");
    add("StartBonNummer", "00000");
    // Relative, with one backslash in the file (the source doubles it), so whoever opens these
    // files must resolve the path and accept that separator.
    add("ZabschlagFile", "data\\beleg1.ini");
    add("MumsatzFile", "data\\beleg2.ini");
    add("EingabeFile", "data\\beleg3.ini");
    add("AusgabeFile", "data\\beleg4.ini");
    add("MumsatzPrinter", "0");
    add("EinAusPrinter", "0");
    add("DiverseText1", "Diverse Speisen");
    add("DiverseText2", QStringLiteral("Diverse Getränke"));
    // Text with a decimal comma; code that turns it into a number must accept the comma.
    add("StandardTax", "7,7");
    add("TischMenge", "30");
    add("TColorActUser", "16744576");
    add("TColorOtherUser", "16744703");
    add("TColorFree", "8454016");
    add("TColorOtherKasse", "33023");
    add("TReserv", "0");
    add("LogoffAfterOrder", "0");
    add("LogoffAfterVorbon", "0");
    add("LogoffAfterBon", "0");
    add("MaxOrder", "60");
    add("StartKassenGeld", "Diverse Artikel");
    add("SaldoPreis", "0");
    add("HardBlock", "0");
    add("ZutatenPrint", "1");
    add("MonatsUmsatzKellner", "0");
    add("XUmsatzKellner", "0");
    add("AktImHaus", "1");
    add("CombineZwischenrechnung", "1");
    add("CombineRechnung", "1");
    add("CombineOrder", "1");
    add("ProgramStart", "1");
    add("LogWrite", "1");
    add("BedienerName", "1");
    add("DefaultKundenNr", "10001");
    add("TischFunktion", "0");
    add("Language", "german");
    add("CharsetText", "windows-1251");
    add("FontName", "Arial");
    add("CharsetLong", "204");
    add("KassenID", "1");
    add("KassenStatus", "0");
    add("ImportPath", folder + "backupdata");
    add("PrintSitznr", "0");
    add("TalonVisible", "1");
    add("GangVisible", "1");
    add("SitzVisible", "1");
    add("ArtikelPosition", "0");
    add("Farbschema", "1");
    add("NetzNummer");
    add("NetzName");
    add("OfficeSync", "0");
    add("SaldoBon", "1");
    add("SaldoTalon", "0");
    add("ZProtokol", "0");
    add("Gastprotokoll", "0");
    add("CountDBCopy", "0");
    add("DefaultStartGeld", "0");
    add("StartGeld", "0");
    add("Bonnummer", "0");
    add("DBCheckSum");
    add("DBNetzwerk", "0");

    section = QStringLiteral("Kassenlade");
    add("OpenCode", "112");
    add("Port", "0");

    section = QStringLiteral("KundenLCD");
    add("CDisplaySettings", "EPSON");
    add("Initializes1", "0");
    add("Initializes2", "0");
    add("Linefeed", "0");
    add("DisplayClear", "0");
    add("CarriageReturn", "0");
    add("Linevolume", "19");

    section = QStringLiteral("SERVICE");
    add("FTPHost");
    add("FTPUser");
    add("FTPPass");
    add("ShowInfo", "1");
    add("DBsave", "0");
    // The same folder as the ImportPath default in GLOBAL.
    add("DBsavepath", folder + "backupdata");

    section = QStringLiteral("BON");
    add("BonHeaderFile", "data\\bon_header.ini");
    add("BonFooterFile", "data\\bon_footer.ini");
    add("BonHeaderPosition", "2");
    add("BonFooterPosition", "2");
    add("BBelegHeaderFile", "data\\bbeleg_header.ini");
    add("BBelegFooterFile", "data\\bbeleg_footer.ini");
    add("BBelegHeaderPosition", "2");
    add("BBelegFooterPosition", "2");
    // Goes with SZCharcode below by position, eight entries in each: ä is second here and 132 is
    // second there. A character added to one list needs its code at the same place in the other.
    add("Sondernzeichen", QStringLiteral("Ä|ä|Ö|ö|Ü|ü|ß|€"));
    add("SZCharcode", "142|132|153|148|154|129|225|238");
    add("ZCodestart", "32");
    add("ZCodeend", "250");
    add("BBelegWidth", "42");
    add("BonWidth", "42");
    add("Settingsname", "Bon 3");
    // These keys have the names of the DRUCKER formulas without the BP, KP or TP prefix, but their
    // defaults differ: here the MwSt. group is empty.
    add("BonFormulaOne", kBonFormulaOne);
    add("BonFormulaMany", kBonFormulaMany);
    add("ZRSettingsname", "Bon 4");
    add("ZRBonFormulaOne", kZrBonFormulaOne);
    add("ZRBonFormulaMany", kZrBonFormulaMany);
    add("BBelegSettingsname", "Beleg 3");
    add("BBelegFormulaOne", kBonFormulaOne);
    add("BBelegFormulaMany", kBonFormulaMany);
    add("BonHeaderFont", "33");
    add("BonInhaltFont", "0");
    add("BonFooterFont", "8");
    add("BBelegHeaderFont", "33");
    add("BBelegInhaltFont", "0");
    add("BBelegFooterFont", "8");
    // The value is itself the name of a key, FormularPrinter in DRUCKER, not the name of a device.
    add("BBelegPrinter", "FormularPrinter");

    section = QStringLiteral("PROGRAMM");
    add("screenresolution", "0");
    add("TischCols", "5");
    add("TischRows", "6");
    add("ArtTasteSpalten", "4");
    add("ArtTasteZeilen", "7");
    add("WGTasteSpalten", "3");
    add("WGTasteZeilen", "7");
    add("ZutatTasteSpalten", "3");
    add("ZutatTasteZeilen", "8");
    add("KassenBtnFont", "14");
    add("KassenTextFont", "14");
    add("KassenFormFont", "12");
    add("HauptKasseID", "1");
    add("TerminalIP", "127.0.0.1");
    add("TerminalPort", "1035");

    section = QStringLiteral("KELLNERSCHLOSS");
    add("KS", "0");
    add("KSOUT");

    section = QStringLiteral("ZABSCHLAG");
    // Nine switches, all on at first.
    for (const char* k :
         {"CheckWG", "CheckZahlungen", "CheckOTische", "CheckStornoProtokol0", "CheckStornoProtokol1",
          "CheckStornoProtokol2", "CheckSpeiseTheke", "CheckZprot", "CheckSaldoBonnr"})
        add(k, "1");
    return d;
}

// Everything up to save() happens in memory, so each early return leaves the file as it was.
// `error` may be null and is filled only on failure.
bool writeDefaultSettings(QString* error) {
    IniFileModule& module = settingsModule();
    // Drops what the module held, so that the merge starts from the file as it is now and saving
    // does not bring back older values.
    module.invalidate();
    module.load();
    clsINI& ini = module.ini();
    // Keys in the part that could not be read would look missing, get defaults, and be lost for
    // good with the save.
    if (ini.loadFailed()) {
        if (error)
            *error = QStringLiteral("Die Einstellungsdatei kann nicht vollständig gelesen werden (%1). "
                                    "Sie wird nicht überschrieben.")
                         .arg(ini.loadError());
        return false;
    }
    // Completed with defaults, a file cut short would turn a shared-server
    // terminal into a till of its own on the local file without a word.
    if (ini.endsInsideLine()) {
        if (error)
            *error = QStringLiteral("Die Einstellungsdatei %1 endet mitten in einer Zeile: Sie ist "
                                    "unvollständig und wird nicht verändert.\nBitte stellen Sie die Datei "
                                    "wieder her (oder schließen Sie ihre letzte Zeile ab) und starten Sie "
                                    "das Programm neu.")
                         .arg(QDir::toNativeSeparators(ini.Filename()));
        return false;
    }
    QString lastSection;
    for (const DefaultSetting& s : defaultSettings()) {
        // Comparing with the previous row is enough because the rows are grouped: ten sections,
        // ten AddSection calls, each ahead of the section's values.
        if (s.section != lastSection) {
            ini.AddSection(s.section);
            lastSection = s.section;
        }
        // No check for an existing key here; this relies on AddValue leaving one alone. A file
        // with Currency=EUR and no smCurrency keeps EUR and gains smCurrency=CHF.
        ini.AddValue(s.section, s.key, s.value);
    }
    // The only step that writes to disk.
    if (!module.save()) {
        if (error) *error = ini.errorString();
        return false;
    }
    return true;
}

// The second attempt reads the file again, so it does not build on the first one's merge. A file
// refused as incomplete is refused again unless it changed in between. When the second attempt
// succeeds, `error` still holds the text of the first, so callers must go by the return value.
bool ensureConfigFile(QString* error) {
    if (writeDefaultSettings(error)) return true;
    return writeDefaultSettings(error);
}

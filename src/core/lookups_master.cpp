/*
 * Answers single questions about master data and bills, mostly with one parameterised SELECT whose
 * first value is turned into a flag, number or text. Yes/no answers are -1 and 0, so callers
 * should test against 0 and not against 1. The drop-down lists are built in two steps: an
 * ...Entries function collects texts, item data and the selected position without touching a
 * widget, and its partner puts that list into the combo box. The last part maps the page number in
 * the shared intOfficePage to a window name and uses it to find and close that window.
 */
#include "core/lookups_master.h"

#include "core/convert.h"
#include "core/numbertext.h"
#include "core/lookups_sql.h"
#include "core/lookups_staff.h"
#include "core/programstate.h"
#include "core/settings.h"

#include <QApplication>
#include <QComboBox>
#include <QMdiSubWindow>
#include <QSet>
#include <QWidget>
#include <cmath>
#include <optional>

using lookupsql::Run;
using lookupsql::scalar;

namespace {

// Blanks around the number are accepted, but the rest must be a whole decimal number: " 42 " gives
// 42, while "", "4a" and "4.0" give nullopt. Callers use that to skip a query that could not
// match.
std::optional<qint64> toId(const QString& text) {
    bool ok = false;
    const qint64 id = text.trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(id) : std::nullopt;
}

QString textOrEmpty(const QVariant& v) {
    return v.isNull() ? QString() : v.toString();
}

// A number stored as double or as text ("7.7", "7,7").
std::optional<double> numberOf(const QVariant& v) {
    // NULL is sorted out before the text conversion. A double takes the way through its text as
    // well, so both forms of storage end in the same parser.
    if (v.isNull()) return std::nullopt;
    return parseNumber(v.toString());
}

// A VAT rate as the lists show it: German decimal comma, no trailing zeros.
QString rateText(double rate) {
    return plainNumberText(rate);
}

} // namespace

// --- Articles and categories ---------------------------------------------------

int artikelExists(const QString& oid) {
    // An oID that is no whole number is answered with 0 without asking the database.
    const std::optional<qint64> id = toId(oid);
    if (!id) return 0;
    return scalar(QStringLiteral("SELECT COUNT(*) FROM tbl_artikel WHERE oID = ?"), {*id}).toLongLong() > 0
               ? -1
               : 0;
}

// Each failing way out shows one message: a failed query returns right after its own, while an
// unreadable oID skips the query and shares the "nicht vorhanden" text with an unknown article.
// When several rows have the same oID, the one with the lowest ID gives the price.
double getArtikelPreis(const QString& oid) {
    const std::optional<qint64> id = toId(oid);
    if (id) {
        Run run(QStringLiteral("SELECT Price FROM tbl_artikel WHERE oID = ? ORDER BY ID"), {*id});
        if (!run.ok()) {
            lookupsql::showDatabaseMessage(lookupsql::errorText(run.error(), QStringLiteral(" : ")));
            return 0;
        }
        // A row whose Price is NULL counts as found: it gives 0 without a message.
        if (run.next()) return run.value(0).toDouble();
    }
    lookupsql::showDatabaseMessage(QStringLiteral("Der Artikel %1 ist nicht vorhanden.").arg(oid));
    return 0;
}

QString getHHPrice(const QString& plu, int mode) {
    if (mode != 1) return {};
    // The article is found by its PLU here, not by the oID that artikelExists and getArtikelPreis
    // take. ORDER BY ID puts the oldest id first if a PLU occurs more than once.
    const QVariant v =
        scalar(QStringLiteral("SELECT PriceHH FROM tbl_artikel WHERE PLU = ? ORDER BY ID"), {plu});
    lookupsql::pump();
    return v.isNull() ? QStringLiteral("0") : formatAmount(v.toDouble());
}

// Category 0 and weekday 0 are answered before the query, so a rule row stored with a 0 in one of
// these columns has no effect.
int isHappyHour(int catId, int weekday) {
    if (catId == 0 || weekday == 0) return 0;
    return scalar(QStringLiteral("SELECT COUNT(*) FROM tbl_happyhour WHERE CatID = ? AND Wochentag = ?"),
                  {catId, weekday})
                       .toLongLong() > 0
               ? -1
               : 0;
}

int countArtikelInKategorie(int catId) {
    const int n = scalar(QStringLiteral("SELECT COUNT(*) FROM tbl_artikel WHERE CatID = ?"), {catId}).toInt();
    lookupsql::pump();
    return n;
}

// An unknown category and a category without a name both give an empty text; the result cannot
// tell them apart.
QString getKategorieName(int catId) {
    return textOrEmpty(scalar(QStringLiteral("SELECT Catname FROM tbl_kategorien WHERE ID = ?"), {catId}));
}

// --- Customers -----------------------------------------------------------------

QString newKundenNummer() {
    // The setting is the base and not itself a candidate, because k starts at 1: with 10001 in the
    // setting the first number tried is 10002. A negative base or one from 1e15 upwards is treated
    // like an unreadable one, which also keeps llround and first + k well inside the qint64 range.
    const std::optional<double> base =
        parseNumber(readSetting(QStringLiteral("GLOBAL"), QStringLiteral("DefaultKundenNr")));
    // The shipped default when the setting holds no usable number.
    const qint64 first = base && *base >= 0 && *base < 1e15 ? qint64(std::llround(*base)) : 10001;
    // All numbers are read once into a set, so the search below runs in memory instead of sending
    // a query per candidate. If the read fails no number is given out, since it might belong to a
    // customer already.
    Run run(QStringLiteral("SELECT KNummer FROM TBL_KUNDEN"));
    if (!run.ok()) return {};
    QSet<QString> taken;
    while (run.next())
        taken.insert(run.value(0).toString().trimmed());
    // Candidates are compared as text: a stored "10002" blocks 10002, a stored "010002" does not.
    // Nothing is reserved here, so a second call returns the same number until a customer with it
    // has been stored.
    for (qint64 k = 1; k <= 9999999; ++k) {
        const QString candidate = QString::number(first + k);
        if (!taken.contains(candidate)) return candidate;
    }
    return {};
}

// The number is bound as its decimal text, the same form in which newKundenNummer makes its
// candidates.
int existsKundenNummer(qint64 number) {
    return scalar(QStringLiteral("SELECT COUNT(*) FROM TBL_KUNDEN WHERE KNummer = ?"),
                  {QString::number(number)})
                       .toLongLong() > 0
               ? -1
               : 0;
}

// A column name cannot be a bound parameter, so it comes from the fixed choice below and just the
// value is bound. Modes other than 1 and 2 give 0 without a query.
int countKunden(const QString& value, int mode) {
    QString column;
    if (mode == 1)
        column = QStringLiteral("KNummer");
    else if (mode == 2)
        column = QStringLiteral("KKarte");
    else
        return 0;
    return scalar(QStringLiteral("SELECT COUNT(*) FROM TBL_KUNDEN WHERE ") +
                      lookupsql::equalsIgnoringCase(column),
                  {value})
        .toInt();
}

// The key is oKID, not the row's ID; ID merely decides which row comes first when several share an
// oKID.
QString getKundenNummer(qint64 oKID) {
    return textOrEmpty(
        scalar(QStringLiteral("SELECT KNummer FROM TBL_KUNDEN WHERE oKID = ? ORDER BY ID"), {oKID}));
}

QString getKundenAdresse(qint64 oKID) {
    if (oKID == 0) return {};
    Run run(
        QStringLiteral("SELECT KNummer, KFirma, KName, KStrasse, KPLZ, KOrt FROM TBL_KUNDEN WHERE oKID = ? "
                       "ORDER BY ID"),
        {oKID});
    // Without a row the text stays empty, so a caller does not get a lone "Kunden-Nr.: " heading.
    if (!run.next()) return {};
    const QString crlf = QStringLiteral("\r\n");
    QString text = QStringLiteral("Kunden-Nr.: ") + textOrEmpty(run.value(0));
    // These numbers are positions in the SELECT list above: 1 KFirma, 2 KName, 3 KStrasse.
    // Reordering the SELECT would reorder or mix up the address lines.
    for (int column : {1, 2, 3}) {
        const QString part = textOrEmpty(run.value(column));
        if (!part.isEmpty()) text += crlf + part;
    }
    const QString plz = textOrEmpty(run.value(4));
    const QString ort = textOrEmpty(run.value(5));
    // Postcode and town share one line. "12345" and "Ort" give "12345 Ort", an empty postcode
    // gives "Ort", and an empty town leaves the postcode followed by the blank.
    if (!plz.isEmpty())
        text += crlf + plz + QLatin1Char(' ') + ort;
    else if (!ort.isEmpty())
        text += crlf + ort;
    lookupsql::pump();
    return text;
}

int countKundenBons(qint64 kundenId) {
    return scalar(QStringLiteral("SELECT COUNT(*) FROM tbl_bestellungen WHERE KundenID = ?"), {kundenId})
        .toInt();
}

double getKundenUmsatz(qint64 kundenId) {
    return scalar(QStringLiteral("SELECT SUM(Summe) FROM tbl_bestellungen WHERE KundenID = ?"), {kundenId})
        .toDouble();
}

// MAX over no rows is NULL and leaves no valid date, hence the empty text for a customer without
// bills. The time of day of the newest bill is dropped.
QString getKundenLastDate(qint64 kundenId) {
    const QDateTime last = lookupsql::toDateTime(
        scalar(QStringLiteral("SELECT MAX(Datum) FROM tbl_bestellungen WHERE KundenID = ?"), {kundenId}));
    return last.isValid() ? formatDateText(last.date()) : QString();
}

// --- Bills ---------------------------------------------------------------------

qint64 getBonIdByRechnungsnr(const QString& rechnungsnr) {
    // MAX picks the newest row when a bill number occurs more than once, while getBestellungId
    // below puts the lowest ID first: for rows 5 and 9 with the same Rechnungsnr this gives 9 and
    // the other "5". An unknown number gives 0 here and an empty text there.
    return scalar(QStringLiteral("SELECT MAX(ID) FROM tbl_bestellungen WHERE Rechnungsnr = ?"), {rechnungsnr})
        .toLongLong();
}

QString getBestellungId(const QString& rechnungsnr) {
    const QVariant v = scalar(
        QStringLiteral("SELECT ID FROM tbl_bestellungen WHERE Rechnungsnr = ? ORDER BY ID"), {rechnungsnr});
    return v.isNull() ? QString() : QString::number(v.toLongLong());
}

double getBonKundenInfo(qint32 number, int what) {
    // `what` is also the column index used in both queries below, so both SELECT lists must keep
    // the discount first and the customer second. This check keeps other values from being used as
    // an index.
    if (what != 0 && what != 1) return 0;
    // The callers hand over the number of an open order, so its customer and
    // discount come first; a bill of that number is the fallback.
    Run order(QStringLiteral("SELECT KundenRabatt, KundenNr FROM tbl_tische WHERE BonNr = ? AND BonNr <> 0 "
                             "ORDER BY ID"),
              {number});
    double result = 0;
    // An open order decides even when its column is NULL: the result is then 0 and the bill is not
    // looked at. Number 0 cannot match here because of BonNr <> 0, so it goes straight to the
    // bills.
    if (order.next()) {
        result = order.value(what).toDouble();
    } else {
        // Bill numbers are compared as text: 77 looks for the Rechnungsnr "77".
        Run bill(QStringLiteral("SELECT KundenRabatt, KundenID FROM tbl_bestellungen WHERE Rechnungsnr = ? "
                                "ORDER BY ID"),
                 {QString::number(number)});
        if (bill.next()) result = bill.value(what).toDouble();
    }
    lookupsql::pump();
    return result;
}

// The operator id passes through stripKassenPrefix before it is read as a number, and an id that
// still is no number ends without a query. Rows with Eingabe or Ausgabe set are left out even when
// their ID is higher. MAX gives NULL when no bill remains, which becomes an empty text.
QString getLastBonID() {
    const std::optional<qint64> staffId = toId(stripKassenPrefix(lookupsql::currentOperatorId()));
    if (!staffId) return {};
    const QVariant v = scalar(QStringLiteral("SELECT MAX(ID) FROM tbl_bestellungen WHERE PersonalID = ? AND "
                                             "Eingabe = 0 AND Ausgabe = 0"),
                              {*staffId});
    return v.isNull() ? QString() : QString::number(v.toLongLong());
}

// --- Payment methods and cancellation reasons ------------------------------------

QString getZahlungName(int zmid) {
    // 0 is treated as "no payment method" and gives an empty text without a query.
    if (zmid == 0) return {};
    return textOrEmpty(scalar(QStringLiteral("SELECT ZMNAME FROM TBL_ZAHLUNG WHERE ZMID = ?"), {zmid}));
}

int getZahlungFlag(const QString& key, int byName, int which) {
    // `which` counts from 1, so 2 reads columns[1], ZMMESSAGE; the range check below has to stay
    // ahead of the index. The column name becomes part of the SQL text and therefore comes from
    // this fixed table, while the key is bound as a value.
    static const char* const columns[] = {"ZMDRAWER", "ZMMESSAGE", "ZMBAR"};
    if (key.isEmpty() || which < 1 || which > 3) return 0;
    const QString column = QString::fromLatin1(columns[which - 1]);
    QVariant v;
    if (byName == 0) {
        const std::optional<qint64> id = toId(key);
        if (!id) return 0;
        v = scalar(QStringLiteral("SELECT %1 FROM TBL_ZAHLUNG WHERE ZMID = ?").arg(column), {*id});
    } else {
        // Every byName other than 0 ends here. One arg call fills both markers, so text put in for
        // %1 is not searched for %2. When names differ just in case, the lowest ZMID comes first.
        v = scalar(QStringLiteral("SELECT %1 FROM TBL_ZAHLUNG WHERE %2 ORDER BY ZMID")
                       .arg(column, lookupsql::equalsIgnoringCase(QStringLiteral("ZMNAME"))),
                   {key});
    }
    return v.isNull() ? 0 : v.toInt();
}

// Part of the text is enough: "bruch" finds a reason "Glasbruch". containsIgnoringCase builds the
// condition and likeContainsValue the value that fits it, so the two must be used together. 0
// means that no reason matched.
int getStornoGrundID(const QString& text) {
    return scalar(QStringLiteral("SELECT ID FROM TBL_STORNOGROUND WHERE %1 ORDER BY ID")
                      .arg(lookupsql::containsIgnoringCase(QStringLiteral("Bezeichnung"))),
                  {lookupsql::likeContainsValue(text)})
        .toInt();
}

// --- Closings, sales and the storno journal --------------------------------------

QDateTime getLastZAbschlagDate() {
    // The fallbacks form a chain: the end of the latest closing, else the first sale, else the
    // current time. Callers therefore get a valid date even from empty tables.
    const QDateTime last =
        lookupsql::toDateTime(scalar(QStringLiteral("SELECT MAX(DatumBis) FROM tbl_zabschlag")));
    return last.isValid() ? last : getFirstSaleDateOrNow();
}

QDateTime getFirstSaleDateOrNow() {
    const QDateTime first = lookupsql::toDateTime(scalar(QStringLiteral("SELECT MIN(Date) FROM tbl_vwaren")));
    return first.isValid() ? first : QDateTime::currentDateTime();
}

// Asks the same as getFirstSaleDateOrNow but without the fallback to the current time, so an empty
// text tells the caller that there is no sale yet.
QString getFirstSaleDate() {
    const QDateTime first = lookupsql::toDateTime(scalar(QStringLiteral("SELECT MIN(Date) FROM tbl_vwaren")));
    return first.isValid() ? formatDateTimeText(first) : QString();
}

// `from` is included and `to` is not. Two adjoining periods, say day 1 to day 2 and day 2 to day
// 3, both at 00:00, count an entry made at 00:00 on day 2 once, in the second period.
int getMonitoringAnzahl(const QDateTime& from, const QDateTime& to, int mode) {
    return scalar(QStringLiteral("SELECT COUNT(*) FROM TBL_MONITORING WHERE M_MODE = ? AND M_DATUM >= ? AND "
                                 "M_DATUM < ?"),
                  {mode, lookupsql::dateValue(from), lookupsql::dateValue(to)})
        .toInt();
}

// Mode and limits are the same as in getMonitoringAnzahl, so count and sum describe the same rows;
// keep both conditions alike. A row with price 2.50 and quantity 3 adds 7.50, a row where either
// is NULL adds nothing.
double getMonitoringSumme(const QDateTime& from, const QDateTime& to, int mode) {
    return scalar(QStringLiteral(
                      "SELECT SUM(StornoPreis * StornoMenge) FROM TBL_MONITORING WHERE M_MODE = ? AND "
                      "M_DATUM >= ? AND M_DATUM < ?"),
                  {mode, lookupsql::dateValue(from), lookupsql::dateValue(to)})
        .toDouble();
}

double getStartGeld() {
    const std::optional<double> value =
        parseNumber(readSetting(QStringLiteral("GLOBAL"), QStringLiteral("StartGeld")));
    if (!value) return 0;
    // Rounds by writing the amount as display text and reading it back, so the result equals what
    // a user would see: 100.456 becomes 100.46.
    return parseNumber(formatAmount(*value)).value_or(0);
}

// --- Drop-down lists -----------------------------------------------------------

DropDownList kategorieEntries(const QString& selectedName, const QString& firstText) {
    // Position 0 is the first text, so `selected == 0` also means "nothing matched yet" and the
    // first of several equal names wins. With the categories 3 "Bier" and 7 "Wein", the name
    // "Wein" selects position 2, whose item data is 7.
    DropDownList list;
    list.add(firstText);
    Run run(
        QStringLiteral("SELECT ID, Catname FROM tbl_kategorien WHERE Catname IS NOT NULL AND Catname <> '' "
                       "ORDER BY ID"));
    while (run.next()) {
        const QString name = run.value(1).toString();
        list.add(name, run.value(0).toInt());
        if (!selectedName.isEmpty() && list.selected == 0 && name == selectedName)
            list.selected = list.count() - 1;
    }
    return list;
}

void fillComboKategorie(QComboBox& list, const QString& selectedName, const QString& firstText) {
    showDropDown(list, kategorieEntries(selectedName, firstText));
}

DropDownList stornoGrundEntries(const QString& selectedText, const QString& firstText) {
    DropDownList list;
    list.add(firstText);
    Run run(QStringLiteral("SELECT ID, Bezeichnung FROM TBL_STORNOGROUND ORDER BY ID"));
    while (run.next()) {
        const QString text = textOrEmpty(run.value(1));
        // Must run before add, because it writes to the entry that is last at this moment. For the
        // reasons 4 "Bruch" and 9 "Irrtum" the first text gets 4, "Bruch" gets 9, and "Irrtum" is
        // left without an id of its own.
        list.setLastData(run.value(0).toInt());
        list.add(text);
        if (!selectedText.isEmpty() && list.selected == 0 && text == selectedText)
            list.selected = list.count() - 1;
    }
    return list;
}

void fillComboStornoGrund(QComboBox& list, const QString& selectedText, const QString& firstText) {
    showDropDown(list, stornoGrundEntries(selectedText, firstText));
}

DropDownList taxEntries(const QString& selectedRate) {
    DropDownList list;
    const std::optional<double> wanted = parseNumber(selectedRate);
    // There is no header entry here, so position 0 may be a real match and cannot stand for "not
    // found" as in kategorieEntries; that needs a flag of its own.
    bool found = false;
    Run run(QStringLiteral("SELECT ID, Tax FROM tbl_Tax ORDER BY ID"));
    while (run.next()) {
        const std::optional<double> rate = numberOf(run.value(1));
        const QString text = rate ? rateText(*rate) : textOrEmpty(run.value(1));
        list.add(text, run.value(0).toInt());
        // Skips just the comparison. The loop has to run on after a match, or the remaining rates
        // would be missing from the list.
        if (found || selectedRate.isEmpty()) continue;
        // Two readable numbers are compared as numbers, so a wanted "7.7" matches a stored "7,7",
        // and the tolerance absorbs floating-point noise. If either side is no number, the texts
        // have to be equal.
        const bool same =
            (wanted && rate) ? std::abs(*wanted - *rate) < 1e-9 : text == selectedRate.trimmed();
        if (same) {
            list.selected = list.count() - 1;
            found = true;
        }
    }
    return list;
}

void setTax(QComboBox& list, const QString& selectedRate) {
    showDropDown(list, taxEntries(selectedRate));
}

DropDownList zAbschlagEntries(const QString& fromDate, const QString& toDate) {
    DropDownList list;
    list.add(QStringLiteral("Alle"));
    // The condition that is true for every row lets each limit be added with AND, whether none,
    // one or both are given.
    QString sql = QStringLiteral("SELECT Nr FROM tbl_zabschlag WHERE 1 = 1");
    QVariantList values;
    // Condition and value are added in the same pass, which keeps the question marks and the bound
    // values in the same order. Both limits include a closing that ends exactly on them.
    for (const auto& [text, condition] : {std::pair{fromDate, QStringLiteral(" AND DatumBis >= ?")},
                                          std::pair{toDate, QStringLiteral(" AND DatumBis <= ?")}}) {
        if (text.trimmed().isEmpty()) continue;
        const QDateTime limit = parseDateTimeText(text);
        if (!limit.isValid()) return list; // a date that is no date finds no closing
        sql += condition;
        values.append(lookupsql::dateValue(limit));
    }
    Run run(sql + QStringLiteral(" ORDER BY ID DESC"), values);
    while (run.next()) {
        const QString nr = textOrEmpty(run.value(0));
        // The item data is the closing's Nr and not its row ID; an Nr that is no whole number
        // gives 0.
        list.add(nr, nr.trimmed().toInt());
    }
    return list;
}

void fillComboZAbschlag(QComboBox& list, int /*unused*/, const QString& fromDate, const QString& toDate) {
    showDropDown(list, zAbschlagEntries(fromDate, toDate));
}

DropDownList kasseEntries(const QString& selectedNumber, const QString& firstText) {
    DropDownList list;
    list.add(firstText);
    const QString numbersText = readSetting(QStringLiteral("GLOBAL"), QStringLiteral("NetzNummer"));
    const QString namesText = readSetting(QStringLiteral("GLOBAL"), QStringLiteral("NetzName"));
    // Splitting an empty text gives a list with one empty part, not an empty list. Without this
    // test a missing setting would show up as a terminal named " - ".
    const QStringList numbers = numbersText.isEmpty() ? QStringList() : numbersText.split(QLatin1Char('|'));
    const QStringList names = namesText.isEmpty() ? QStringList() : namesText.split(QLatin1Char('|'));
    for (int i = 0; i < numbers.size(); ++i) {
        const QString number = numbers.at(i);
        // Numbers and names belong together by position, and the numbers decide the length:
        // "1|2|3" with "Bar|Garten" gives "1 - Bar", "2 - Garten" and "3 - ". Surplus names are
        // ignored.
        const QString name = i < names.size() ? names.at(i) : QString();
        list.add(number + QStringLiteral(" - ") + name, vbCInt(number).value_or(0));
        if (!selectedNumber.isEmpty() && list.selected == 0 && number.trimmed() == selectedNumber.trimmed())
            list.selected = list.count() - 1;
    }
    return list;
}

void fillComboKasse(QComboBox& list, const QString& selectedNumber, const QString& firstText) {
    DropDownList entries = kasseEntries(selectedNumber, firstText);
    // The terminal list is read from the settings only; there is nothing to wait for.
    list.clear();
    for (const DropDownEntry& e : entries.entries)
        list.addItem(e.text, e.data);
    // The position can be set only after the entries exist; adding items to an empty combo box
    // also selects the first one by itself.
    list.setCurrentIndex(entries.selected);
}

// --- Back office -----------------------------------------------------------------

QString officeChildWindowName(int page) {
    // Built at the first call and kept. Pages 16 to 18 and 24 have no entry and give an empty
    // name, for which unloadOfficeChild does nothing. Pages 12 and 22 share one window.
    static const QHash<int, QString> windows = {
        {1, QStringLiteral("of_frmMain")},
        {2, QStringLiteral("of_frmSettings")},
        {3, QStringLiteral("of_frmExportArtikel")},
        {4, QStringLiteral("of_frmCSVOrder")},
        {5, QStringLiteral("of_frmZutaten")},
        {6, QStringLiteral("of_frmImport")},
        {7, QStringLiteral("of_frmBeilage")},
        {8, QStringLiteral("of_frmHardware")},
        {9, QStringLiteral("of_frmSettTische")},
        {10, QStringLiteral("of_frmHH")},
        {11, QStringLiteral("of_frmGDPdU")},
        {12, QStringLiteral("of_frmBerichtartikel")},
        {13, QStringLiteral("of_frmBedienerbericht")},
        {14, QStringLiteral("of_frmKassenjournal")},
        {15, QStringLiteral("of_frmVerkaufsstatistik")},
        {19, QStringLiteral("of_frmSettProgramm")},
        {20, QStringLiteral("of_frmSettFunktion")},
        {21, QStringLiteral("of_frmSettFirmendaten")},
        {22, QStringLiteral("of_frmBerichtartikel")},
        {23, QStringLiteral("of_frmSettTax")},
        {25, QStringLiteral("of_frmSettSondernzeichen")},
        {26, QStringLiteral("of_frmSettBon")},
        {27, QStringLiteral("of_frmAbout")},
        {28, QStringLiteral("of_frmZAbschlag")},
        {29, QStringLiteral("of_frmMonatsumsatz")},
        {30, QStringLiteral("of_frmTischEbene")},
        {31, QStringLiteral("of_frmTischebericht")},
        {32, QStringLiteral("of_frm_Start")},
        {33, QStringLiteral("of_frmKundenliste")},
        {34, QStringLiteral("of_frmNewKunden")},
        {35, QStringLiteral("of_frmPersonal")},
        {36, QStringLiteral("of_frmWarenbestand")},
        {37, QStringLiteral("of_frmEbeneStatistik")},
        {38, QStringLiteral("of_frmKommunikation")},
        {39, QStringLiteral("of_frmPersonalMonitoring")},
        {40, QStringLiteral("of_frmFiskalCheck")},
        {41, QStringLiteral("of_frmSettStorno")},
        {42, QStringLiteral("of_frmStornobericht")},
    };
    return windows.value(page);
}

void unloadOfficeChild() {
    // Copied once, so that the name and the later test for page 6 refer to the same page even if
    // closing a window changes intOfficePage.
    const int page = intOfficePage;
    const QString name = officeChildWindowName(page);
    // Widgets exist only under a QApplication. With a plain QCoreApplication, or with none, the
    // cast gives null and the function ends here.
    if (name.isEmpty() || !qobject_cast<QApplication*>(QCoreApplication::instance())) return;
    // The back-office windows are found by their class (or object) name, so
    // this works without knowing the classes of the back office.
    for (QWidget* w : QApplication::allWidgets()) {
        if (QLatin1String(w->metaObject()->className()) != name && w->objectName() != name) continue;
        // In an MDI area the page sits inside a QMdiSubWindow. The frame has to be hidden or
        // closed in that case, since acting on the page alone would leave an empty frame behind.
        QWidget* window = qobject_cast<QMdiSubWindow*>(w->parentWidget()) ? w->parentWidget() : w;
        if (page == 6) {
            window->hide();
        } else {
            window->close();
            // The deletion waits for the event loop, so pointers still ahead in the widget list,
            // among them children of this window, stay valid during the loop. The result of
            // close() is not asked for: a window that refuses to close is deleted as well.
            window->deleteLater();
        }
    }
}

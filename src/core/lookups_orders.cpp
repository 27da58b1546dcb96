/*
 * Works on the open orders in tbl_tische and their lines in tbl_temp: it finds free numbers,
 * creates order rows, answers questions about tables and lines, builds the table lists and removes
 * stale rows. An order's BonNr is what its lines carry as tpBonID, and a row with BonNr 0 is a
 * reservation, which is why many conditions test for 0. Looking up a free number reserves nothing;
 * drawAndInsertTisch finds and stores it in one transaction. A failed query does not mean the same
 * everywhere: some functions then answer "nothing there", others "in use".
 */
#include "core/lookups_orders.h"

#include "core/convert.h"
#include "core/lookups_sql.h"
#include "core/numbertext.h"
#include "core/programstate.h"
#include "core/settings.h"
#include "core/sqldialect.h"

#include <QComboBox>
#include <QSet>
#include <limits>
#include <optional>

using lookupsql::Run;
using lookupsql::scalar;

namespace {

// The number of candidates tried, both for the order numbers of one prefix and for the aliases of
// one order mode.
constexpr int kNumberRange = 1000;

std::optional<qint64> toId(const QString& text) {
    bool ok = false;
    const qint64 id = text.trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(id) : std::nullopt;
}

// The order numbers in use; nullopt when they cannot be read.
std::optional<QSet<qint64>> usedBonNrs() {
    Run run(QStringLiteral("SELECT DISTINCT BonNr FROM tbl_tische WHERE BonNr IS NOT NULL"));
    // nullopt and an empty set mean opposite things to firstFreeBonNr: with an empty set the first
    // candidate is free, with nullopt none may be given out.
    if (!run.ok()) return std::nullopt;
    QSet<qint64> used;
    while (run.next())
        used.insert(run.value(0).toLongLong());
    return used;
}

// First free of prefix & 1..1000; 0 when none is free or the numbers in use
// cannot be read (an untested number is never handed out).
qint64 firstFreeBonNr(const QString& prefix) {
    const std::optional<QSet<qint64>> used = usedBonNrs();
    if (!used) return 0;
    for (int n = 1; n <= kNumberRange; ++n) {
        bool ok = false;
        // The counter is appended as text, not added: prefix "12" gives 121 to 129, then 1210 and
        // so on. Later candidates are larger still, so leaving the 32-bit range ends the search:
        // prefix "2147483" is tried up to 2147483647 (n = 647) and gives up at n = 648. A prefix
        // that is no number fails at n = 1.
        const qint64 candidate = (prefix + QString::number(n)).toLongLong(&ok);
        // The column holds 32-bit numbers: a prefix that leaves that range has no free number.
        if (!ok || candidate <= 0 || candidate > std::numeric_limits<qint32>::max()) return 0;
        if (!used->contains(candidate)) return candidate;
    }
    return 0;
}

// Aliases are separate for each order mode, so the same alias may be in use once in two modes. 0
// means that none of the 1000 is free or that the aliases could not be read.
int firstFreeAlias(int orderMode) {
    Run run(QStringLiteral(
                "SELECT DISTINCT TischAlias FROM tbl_tische WHERE settMode = ? AND TischAlias IS NOT NULL"),
            {orderMode});
    if (!run.ok()) return 0;
    QSet<qint64> used;
    while (run.next())
        used.insert(run.value(0).toLongLong());
    for (int n = 1; n <= kNumberRange; ++n)
        if (!used.contains(n)) return n;
    return 0;
}

// Without `ok` a failed query looks like a count of 0. Callers for which "unknown" must not pass
// as "none" hand in the flag, as isTischHeldByOther and hasTempLines do.
qint64 count(const QString& sql, const QVariantList& values, bool* ok = nullptr) {
    return scalar(sql, values, ok).toLongLong();
}

QString textOrEmpty(const QVariant& v) {
    return v.isNull() ? QString() : v.toString();
}

} // namespace

// --- Free order numbers and aliases -----------------------------------------

qint64 getFreeBonNr(const QString& prefix) {
    // The number is merely looked up, so another terminal can take it before the caller stores its
    // row. Where that matters, drawAndInsertTisch does both steps together.
    return firstFreeBonNr(prefix);
}

bool isBonNrUsed(const QString& bonNr) {
    // A text that is no whole number cannot be an order number and counts as unused.
    const std::optional<qint64> nr = toId(bonNr);
    if (!nr) return false;
    return count(QStringLiteral("SELECT COUNT(*) FROM tbl_tische WHERE BonNr = ?"), {*nr}) > 0;
}

int getFreeTischAlias(int orderMode) {
    return firstFreeAlias(orderMode);
}

bool isTischAliasUsed(int alias, int orderMode) {
    return count(QStringLiteral("SELECT COUNT(*) FROM tbl_tische WHERE settMode = ? AND TischAlias = ?"),
                 {orderMode, alias}) > 0;
}

// The row is taken by value because the function fills in its numbers. Drawing the number, drawing
// the alias and inserting run inside one inNumberTransaction call, so they succeed or fail
// together; returning false from the function passed in reports the failure. With an empty prefix
// the caller's own bonNr and tischNr are stored.
OpenedTisch drawAndInsertTisch(NewTischRow row, const QString& bonNrPrefix) {
    OpenedTisch result;
    QString failure;
    const bool done = lookupsql::inNumberTransaction(
        QStringLiteral("tbl_tische"),
        [&]() {
            if (!bonNrPrefix.isEmpty()) {
                row.bonNr = firstFreeBonNr(bonNrPrefix);
                if (row.bonNr == 0) {
                    failure = QStringLiteral("Keine freie Bestellnummer: alle %1 Nummern ab %2 sind von "
                                             "offenen Bestellungen belegt.")
                                  .arg(kNumberRange)
                                  .arg(bonNrPrefix + QLatin1Char('1'));
                    return false;
                }
                // An order with a drawn number has no table of its own, so the number also becomes
                // its table number and replaces the caller's tischNr.
                row.tischNr = row.bonNr;
            } else if (row.bonNr == 0) {
                // BonNr 0 marks a reservation; an order without number would turn into one.
                failure = QStringLiteral("Die Bestellung hat keine Bestellnummer.");
                return false;
            }
            // An alias of 0, when none is free, does not stop the insert; the order is then stored
            // with alias 0.
            result.alias = firstFreeAlias(row.settMode);
            Run insert(QStringLiteral(
                           "INSERT INTO tbl_tische (EbeneID, TischNr, PersonalID, BonNr, Datum, settMode, "
                           "aktive, TischAlias, KassenID) VALUES (?, ?, ?, ?, ?, ?, 0, ?, ?)"),
                       {row.ebeneId, row.tischNr, row.personalId, row.bonNr,
                        lookupsql::dateValue(QDateTime::currentDateTime()), row.settMode, result.alias,
                        row.kassenId});
            if (!insert.ok()) {
                failure = lookupsql::errorText(insert.error());
                return false;
            }
            return true;
        },
        &failure);
    result.ok = done;
    if (done)
        result.bonNr = row.bonNr;
    else {
        // The alias was set before the insert and may be left over from an attempt that failed. It
        // is cleared so that the result carries a number and an alias only for a stored order.
        result.alias = 0;
        // The general text covers a failure for which no message was set.
        result.message =
            failure.isEmpty() ? QStringLiteral("Die Bestellung konnte nicht angelegt werden.") : failure;
    }
    return result;
}

// --- Open orders and tables ---------------------------------------------------

int countOpenTables() {
    // Counts this terminal's rows only, and leaves out reservations (BonNr 0) and rows not marked
    // aktive.
    const int n = int(count(
        QStringLiteral("SELECT COUNT(*) FROM tbl_tische WHERE KassenID = ? AND BonNr <> 0 AND aktive = 1"),
        {intKassenID}));
    lookupsql::pump();
    return n;
}

int isTischBelegt(qint64 tischNr, int ebeneId) {
    Run run(
        QStringLiteral("SELECT COUNT(*) FROM tbl_tische WHERE TischNr = ? AND EbeneID = ? AND BonNr <> 0"),
        {tischNr, ebeneId});
    // A failed query is shown to the user and then answered with 0, the same value as for a free
    // table.
    if (!run.ok()) {
        lookupsql::showDatabaseMessage(lookupsql::errorText(run.error(), QStringLiteral(" : ")));
        return 0;
    }
    return run.next() && run.value(0).toLongLong() > 0 ? -1 : 0;
}

bool isTischHeldByOther(qint64 tischNr) {
    bool ok = false;
    const qint64 n =
        count(QStringLiteral("SELECT COUNT(*) FROM tbl_tische WHERE TischNr = ? AND PersonalID <> ?"),
              {tischNr, lookupsql::currentOperatorId()}, &ok);
    // A failed query counts as held, so tischeEntries leaves the table out instead of offering one
    // that may belong to someone else. Rows whose PersonalID is NULL do not satisfy <> in SQL and
    // are not counted.
    return !ok || n > 0;
}

int getTischAlias(qint64 bonNr) {
    return scalar(QStringLiteral("SELECT TischAlias FROM tbl_tische WHERE BonNr = ? ORDER BY ID"), {bonNr})
        .toInt();
}

int getTischSettMode(qint64 bonNr) {
    const QVariant v =
        scalar(QStringLiteral("SELECT settMode FROM tbl_tische WHERE BonNr = ? ORDER BY ID"), {bonNr});
    bool ok = false;
    const int mode = v.toInt(&ok);
    return ok ? mode : 0;
}

double getTischKundenRabatt(qint64 bonNr) {
    const double v =
        scalar(QStringLiteral("SELECT KundenRabatt FROM tbl_tische WHERE BonNr = ? ORDER BY ID"), {bonNr})
            .toDouble();
    lookupsql::pump();
    return v;
}

double getBonSumme(qint64 bonNr) {
    const double discount = getTischKundenRabatt(bonNr);
    double sum = 0;
    Run run(QStringLiteral("SELECT tpProdVol, tpProdPrice FROM tbl_temp WHERE tpBonID = ?"), {bonNr});
    while (run.next()) {
        // A line without quantity or price adds nothing to the sum.
        if (run.value(0).isNull() || run.value(1).isNull()) continue;
        sum += run.value(0).toDouble() * run.value(1).toDouble();
    }
    // The discount is a percentage of the whole sum: 2 x 4.50 and 1 x 3.00 make 12.00, and a
    // discount of 10 leaves 10.80. The result is not rounded here.
    return discount == 0 ? sum : sum - sum / 100 * discount;
}

QString getReservText(qint64 tischNr, const QDateTime& now) {
    QString text;
    int k = 0;
    Run run(QStringLiteral(
                "SELECT ReservVon, ReservBis, ReservName FROM tbl_tische WHERE TischNr = ? AND BonNr = 0 "
                "ORDER BY ID"),
            {tischNr});
    while (run.next()) {
        QDateTime start = lookupsql::toDateTime(run.value(0));
        QDateTime end = lookupsql::toDateTime(run.value(1));
        // A missing time is replaced by `now`, which is not later than itself. A reservation with
        // neither time is therefore skipped below, while one with just a future end is listed with
        // `now` as its date.
        if (!start.isValid()) start = now;
        if (!end.isValid()) end = now;
        if (!(start > now || end > now)) continue;
        // Only listed reservations are numbered: of one that is over, one running and one for
        // tomorrow, the running one becomes " 1." and tomorrow's " 2.". The line break goes in
        // front of every entry but the first, so the text does not end with one.
        ++k;
        if (k > 1) text += QStringLiteral("\r\n");
        text += QStringLiteral(" %1. Datum: ").arg(k) + start.toString(QStringLiteral("dd.MM.yyyy HH:mm")) +
                QStringLiteral("\r\n     für ") + textOrEmpty(run.value(2));
    }
    lookupsql::pump();
    return text;
}

// --- Lines of open orders ------------------------------------------------------

int hasTempLines(qint64 bonNr) {
    bool ok = false;
    const qint64 n = count(QStringLiteral("SELECT COUNT(*) FROM tbl_temp WHERE tpBonID = ?"), {bonNr}, &ok);
    // If the lines cannot be counted the answer is -1, so a caller does not take an order for
    // empty on the strength of a failed query.
    return !ok || n > 0 ? -1 : 0;
}

QString getMaxTempID() {
    const QVariant v = scalar(QStringLiteral("SELECT MAX(ID) FROM tbl_temp"));
    return v.isNull() ? QStringLiteral("0") : QString::number(v.toLongLong());
}

// Line and order must both match: the id of a line that belongs to another order gives 0.
double getLineMenge(const QString& lineId, qint64 bonNr) {
    const std::optional<qint64> id = toId(lineId);
    if (!id) return 0;
    return scalar(QStringLiteral("SELECT tpProdVol FROM tbl_temp WHERE ID = ? AND tpBonID = ?"), {*id, bonNr})
        .toDouble();
}

// An empty id is answered with an empty text and no message. An id that is unreadable or unknown
// brings the "nicht vorhanden" message, and a line that exists without a terminal gives "0", so an
// empty result means that no line was read.
QString getLineTerminalID(const QString& lineId) {
    if (lineId.isEmpty()) return {};
    const std::optional<qint64> id = toId(lineId);
    if (id) {
        Run run(QStringLiteral("SELECT tpTerminalID FROM tbl_temp WHERE ID = ?"), {*id});
        if (!run.ok()) {
            lookupsql::showDatabaseMessage(lookupsql::errorText(run.error(), QStringLiteral(": ")));
            return {};
        }
        if (run.next())
            return run.value(0).isNull() ? QStringLiteral("0") : QString::number(run.value(0).toLongLong());
    }
    lookupsql::showDatabaseMessage(QStringLiteral("Die Bestellzeile %1 ist nicht vorhanden.").arg(lineId));
    return {};
}

QString getLineText(const QString& lineId) {
    const std::optional<qint64> id = toId(lineId);
    if (!id) return {};
    Run run(QStringLiteral("SELECT tpProdName, tpPLU, tpProdPrice FROM tbl_temp WHERE ID = ?"), {*id});
    if (!run.next()) return {};
    // A line reads like "Wasser | PLU: 17 | Preis: 2,5".
    return textOrEmpty(run.value(0)) + QStringLiteral(" | PLU: ") + textOrEmpty(run.value(1)) +
           QStringLiteral(" | Preis: ") + plainNumberText(run.value(2).toDouble());
}

// `condition` becomes part of the SQL text, so it has to be built from fixed column names with one
// question mark for each entry of `values`. Only the line with the lowest ID is judged: quantities
// 0 and then 3 give 0.
int hasPositiveValue(const QString& condition, const QVariantList& values) {
    Run run(QStringLiteral("SELECT tpProdVol FROM tbl_temp WHERE %1 ORDER BY ID").arg(condition), values);
    return run.next() && run.value(0).toDouble() > 0 ? -1 : 0;
}

void deleteTempLinesWithoutBon() {
    // Creating the Run object executes the statement, so nothing else has to be called; its result
    // is not checked. Rows whose tpBonID is NULL stay.
    Run del(QStringLiteral("DELETE FROM tbl_temp WHERE tpBonID = 0"));
}

// --- Names ---------------------------------------------------------------------

QString getTischNameOrEmpty(qint64 tischNr) {
    const QVariant v = scalar(
        QStringLiteral("SELECT t_name FROM tbl_tisch_settings WHERE t_Nr = ? ORDER BY tID"), {tischNr});
    lookupsql::pump();
    return textOrEmpty(v);
}

// Differs from getTischNameOrEmpty in the fallback: a table without a name gives its number, 7
// becoming "7". A name stored as an empty text is returned as it is.
QString getTischName(qint64 tischNr) {
    const QVariant v = scalar(
        QStringLiteral("SELECT t_name FROM tbl_tisch_settings WHERE t_Nr = ? ORDER BY tID"), {tischNr});
    lookupsql::pump();
    return v.isNull() ? QString::number(tischNr) : v.toString();
}

bool existsTischNr(qint64 tischNr) {
    return count(QStringLiteral("SELECT COUNT(*) FROM tbl_tisch_settings WHERE t_Nr = ?"), {tischNr}) > 0;
}

// Reads the names kept per level in TBL_EBENE_DETAILS, where getTischName reads
// tbl_tisch_settings; the fallback to the number is the same.
QString getEbeneTischName(qint64 tischNr) {
    const QVariant v = scalar(
        QStringLiteral("SELECT ED_NAME FROM TBL_EBENE_DETAILS WHERE ED_OID = ? ORDER BY ED_ID"), {tischNr});
    lookupsql::pump();
    return v.isNull() ? QString::number(tischNr) : v.toString();
}

QString getEbeneName(qint64 ebeneId) {
    const QVariant v =
        scalar(QStringLiteral("SELECT E_NAME FROM TBL_TISCH_EBENE WHERE E_OID = ? ORDER BY E_ID"), {ebeneId});
    lookupsql::pump();
    return textOrEmpty(v);
}

// --- Drop-down lists -----------------------------------------------------------

DropDownList ebeneEntries() {
    DropDownList list;
    list.add(QStringLiteral("Ebene auswählen"));
    // Levels without an E_SORT value are ordered as the smallest, so they come first, and E_ID
    // settles equal values. The item data is E_OID, the key that getEbeneName expects.
    Run run(QStringLiteral("SELECT E_NAME, E_OID FROM TBL_TISCH_EBENE ORDER BY ") +
            sql::nullsSmallest(QStringLiteral("E_SORT")) + QStringLiteral(", E_ID"));
    while (run.next())
        list.add(textOrEmpty(run.value(0)), run.value(1).toInt());
    return list;
}

void fillComboEbene(QComboBox& list) {
    showDropDown(list, ebeneEntries());
}

DropDownList ebeneDetailsEntries(qint64 ebeneId) {
    DropDownList list;
    list.add(QStringLiteral("Tisch auswählen"));
    Run run(QStringLiteral("SELECT ED_NAME, ED_OID FROM TBL_EBENE_DETAILS WHERE E_ID = ? ORDER BY ED_ID"),
            {ebeneId});
    // Tables without a name are left out, so a position in the list says nothing about the table;
    // use the item data, ED_OID.
    while (run.next())
        if (!run.value(0).isNull()) list.add(run.value(0).toString(), run.value(1).toInt());
    return list;
}

void fillComboEbeneDetails(QComboBox& list, qint64 ebeneId) {
    showDropDown(list, ebeneDetailsEntries(ebeneId));
}

DropDownList tischeEntries(qint64 preselect) {
    const int tables = readSettingInt(QStringLiteral("GLOBAL"), QStringLiteral("TischMenge"), 30);
    DropDownList list;
    list.add(QStringLiteral(" -- bitte auswählen -- "));
    // Each table number costs one query for the holder and, if it is offered, a second one for the
    // name. Since held tables are skipped, position and number drift apart: with table 2 held,
    // table 3 stands at position 2 with item data 3. A preselected table that is held leaves the
    // first entry selected.
    for (int n = 1; n <= tables; ++n) {
        if (isTischHeldByOther(n)) continue;
        const QString name = getTischNameOrEmpty(n);
        list.add(name.isEmpty() ? QStringLiteral("Tisch %1").arg(n) : name, n);
        if (preselect != 0 && n == preselect) list.selected = list.count() - 1;
    }
    return list;
}

void fillComboTische(QComboBox& list, qint64 preselect) {
    showDropDown(list, tischeEntries(preselect));
}

// --- Clean-up ---------------------------------------------------------------

void cleanupTische(const QDateTime& now) {
    // All three deletes are limited to the rows of this terminal, so other terminals have to clean
    // up their own.
    const int kasse = intKassenID;
    // An order row that holds lines is an open order whatever its flag says
    // (a reactivated bill, an imported order): only empty ones are stale.
    Run stale(QStringLiteral("DELETE FROM tbl_tische WHERE KassenID = ? AND aktive = 0 AND "
                             "(ReservVon IS NULL OR ReservBis IS NULL) AND NOT EXISTS "
                             "(SELECT 1 FROM tbl_temp WHERE tbl_temp.tpBonID = tbl_tische.BonNr)"),
              {kasse});
    lookupsql::pump();
    // A reservation goes once its start has passed, even if its end is still ahead: one from 18:00
    // to 20:00 is removed by a run at 18:01.
    Run started(QStringLiteral("DELETE FROM tbl_tische WHERE KassenID = ? AND BonNr = 0 AND ReservVon < ?"),
                {kasse, lookupsql::dateValue(now)});
    lookupsql::pump();
    // A comparison with NULL is not true in SQL, so the delete before this one misses reservations
    // without a start; this one removes them once their end has passed.
    Run ended(QStringLiteral("DELETE FROM tbl_tische WHERE KassenID = ? AND BonNr = 0 AND ReservBis < ?"),
              {kasse, lookupsql::dateValue(now)});
}

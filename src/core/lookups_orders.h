#pragma once

#include "core/dropdown.h"

#include <QDateTime>
#include <QString>
#include <QVariantList>

class QComboBox;

// Questions about the open orders (tbl_tische), their lines (tbl_temp), the
// table names and the floor levels.  Unless said otherwise a lookup gives
// its "none" value (0, false, empty text) for a missing row or a database
// error.  Functions that give -1 or 0 follow the program's truth values.

// --- Free order numbers and aliases -----------------------------------------

// The first of prefix & 1 .. prefix & 1000 (read as a number) that no
// tbl_tische row uses as BonNr; 0 when all 1000 are taken.  Terminal 1 passes
// "12" for counter orders (121, 122, ...) and "13" for takeaway orders.
qint64 getFreeBonNr(const QString& prefix);
bool isBonNrUsed(const QString& bonNr);
// The first alias of 1..1000 that no open order of the mode uses; 0 when all
// are taken.
int getFreeTischAlias(int orderMode);
bool isTischAliasUsed(int alias, int orderMode);

// The tbl_tische row of a newly opened order.
struct NewTischRow {
    int ebeneId = 0;       // current level, 0 without levels
    qint64 tischNr = 0;    // table number; counter and takeaway orders take the order number
    qint64 personalId = 0; // operator id
    qint64 bonNr = 0;      // order number of a table order
    int settMode = 1;      // 1 table, 2 counter, 3 takeaway
    int kassenId = 0;      // this terminal
};

struct OpenedTisch {
    bool ok = false;
    qint64 bonNr = 0; // the order number written
    int alias = 0;    // the alias written (0 when all 1000 were taken)
    QString message;  // why nothing was written
};

// Writes the row of a new open order with its alias, and for counter and
// takeaway orders (a non-empty `bonNrPrefix`) with the first free order
// number, which then is also its table number.  Search and insert happen in
// one transaction, so two terminals never write the same number or alias.
// When all 1000 order numbers of the prefix are taken nothing is written and
// `message` says so.
OpenedTisch drawAndInsertTisch(NewTischRow row, const QString& bonNrPrefix = {});

// --- Open orders and tables ---------------------------------------------------

// This terminal's open orders with at least one line (reservations never).
int countOpenTables();
// -1 when an open order (BonNr <> 0) sits on that table of that level.  A
// failing query is shown in a message box and gives 0.
int isTischBelegt(qint64 tischNr, int ebeneId);
// True when a row of that table is held by another operator than the one
// logged in; also true when the query fails.
bool isTischHeldByOther(qint64 tischNr);
int getTischAlias(qint64 bonNr);
int getTischSettMode(qint64 bonNr);
double getTischKundenRabatt(qint64 bonNr);
// Sum of quantity x price of the order's lines less the order's customer
// discount in percent (no rounding).
double getBonSumme(qint64 bonNr);
// The table's coming reservations (start or end after `now`), one block per
// reservation: " k. Datum: dd.mm.yyyy hh:nn" CR LF "     für " name.
QString getReservText(qint64 tischNr, const QDateTime& now = QDateTime::currentDateTime());

// --- Lines of open orders ------------------------------------------------------

// -1 when the order has a line; also -1 when the query fails (an untested
// number is never taken as free).
int hasTempLines(qint64 bonNr);
QString getMaxTempID();
double getLineMenge(const QString& lineId, qint64 bonNr);
// tpTerminalID of the line ("0" when NULL); empty for an empty id.  A missing
// line or failing query is shown ("number: description") and gives "".
QString getLineTerminalID(const QString& lineId);
// "name | PLU: plu | Preis: price" for the audit log.
QString getLineText(const QString& lineId);
// -1 when the first tbl_temp line meeting the condition has a quantity
// above 0.  The condition is written by the program with "?" for each of
// `values` (for example "tpBonID = ? AND ID = ?").
int hasPositiveValue(const QString& condition, const QVariantList& values = {});
void deleteTempLinesWithoutBon();

// --- Names ---------------------------------------------------------------------

QString getTischName(qint64 tischNr);        // the number when unnamed
QString getTischNameOrEmpty(qint64 tischNr); // empty when unnamed
bool existsTischNr(qint64 tischNr);
QString getEbeneTischName(qint64 tischNr); // placed table; the number when unnamed
QString getEbeneName(qint64 ebeneId);

// --- Drop-down lists -----------------------------------------------------------

// "Ebene auswählen", then the levels in E_SORT order (item data E_OID).
DropDownList ebeneEntries();
void fillComboEbene(QComboBox& list);
// "Tisch auswählen", then the named tables of the level (item data ED_OID).
DropDownList ebeneDetailsEntries(qint64 ebeneId);
void fillComboEbeneDetails(QComboBox& list, qint64 ebeneId);
// " -- bitte auswählen -- ", then the numbered tables 1..GLOBAL/TischMenge
// (30 when empty) not held by another operator, by name or "Tisch n".
DropDownList tischeEntries(qint64 preselect);
void fillComboTische(QComboBox& list, qint64 preselect);

// --- Clean-up ---------------------------------------------------------------

// Deletes this terminal's orders that never got a line and its reservations
// whose start or end has passed.
void cleanupTische(const QDateTime& now = QDateTime::currentDateTime());

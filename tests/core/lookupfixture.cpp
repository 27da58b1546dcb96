/*
 * Fills the test database with a small, fixed restaurant: staff, tables, orders, articles,
 * customers, bills and closings. resetFixtureRows() is the way in: within one transaction it
 * empties the tables and has insertFixtureRows() write the rows again, so a test starts from the
 * same data whatever ran before. The small builder functions turn short argument lists into column
 * lists, and insertRow() turns those into prepared statements on objConn(). Dates are constants
 * chosen around fixtureNow(), and many rows exist for one edge case, such as a null, an empty text
 * or a repeated number.
 */
#include "lookupfixture.h"

#include "core/database.h"
#include "core/passwords.h"
#include "core/sqldialect.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

// The moment the dated rows are arranged around: orders opened at 18:30 and lines booked at 18:40
// lie just before it, and one reservation, 18:00 to 20:00, includes it.
QDateTime fixtureNow() {
    return at(QStringLiteral("2024-05-10 19:00"));
}

// The text must match the format exactly, with minutes and without seconds; otherwise the result
// is an invalid QDateTime. The time counts as local time.
QDateTime at(const QString& text) {
    return QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm"));
}

// Table and column names become part of the statement text, so they must be plain identifiers from
// the code; the values are bound and may hold anything, such as the apostrophe in "O'Brien".
bool insertRow(const QString& table, const Columns& columns) {
    QStringList names, marks;
    for (const auto& c : columns) {
        names << c.first;
        marks << QStringLiteral("?");
    }
    QSqlQuery q(objConn());
    q.prepare(
        QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, names.join(", "), marks.join(", ")));
    // Binding goes by position, so this loop must run in the same order as the one that collected
    // the names.
    for (const auto& c : columns) {
        const QVariant& v = c.second;
        // Date values pass through the dialect helper for this connection; every other type is
        // bound as it is.
        q.addBindValue(v.typeId() == QMetaType::QDateTime ? sql::dateValue(objConn(), v.toDateTime()) : v);
    }
    if (!q.exec()) {
        qWarning("insert into %s failed: %s", qPrintable(table), qPrintable(q.lastError().text()));
        return false;
    }
    return true;
}

bool runStatement(const QString& statement) {
    QSqlQuery q(objConn());
    if (!q.exec(statement)) {
        qWarning("%s failed: %s", qPrintable(statement), qPrintable(q.lastError().text()));
        return false;
    }
    return true;
}

namespace {

// An invalid QVariant is bound as SQL NULL, which the rows below keep apart from empty text and
// from 0.
const QVariant null;

// Rights 1..11 as a string of 0/1 digits, then tischFree.
Columns staff(int id, const QString& login, const QString& name, const QString& password,
              const QString& rights, int tischFree, int aktiv, const QVariant& color) {
    Columns c{{"PersonalID", id},       {"Login", login},
              {"Username", name},       {"Password", hashPassword(password)},
              {"tischFree", tischFree}, {"aktiv", aktiv},
              {"tischColor", color}};
    // Digit i of the string fills UserSetting i+1: "00100000010" sets UserSetting3 and
    // UserSetting10 to 1 and the other nine to 0. A string that is too short gives 0 for the
    // missing digits.
    for (int i = 0; i < 11; ++i)
        c.push_back({QStringLiteral("UserSetting%1").arg(i + 1), rights.mid(i, 1).toInt()});
    return c;
}

// An order without customer columns; a caller that needs them appends them to the returned list,
// as order 3 does.
Columns order(int bonNr, int tischNr, int ebene, int mode, int alias, int kasse, int operatorId, int aktive) {
    return {{"BonNr", bonNr},           {"TischNr", tischNr},  {"EbeneID", ebene},
            {"settMode", mode},         {"TischAlias", alias}, {"KassenID", kasse},
            {"PersonalID", operatorId}, {"aktive", aktive},    {"Datum", at("2024-05-10 18:30")}};
}

// Shares tbl_tische with the orders but has BonNr 0, aktive 0 and a time span with a name.
Columns reservation(int tischNr, int kasse, int operatorId, const QString& from, const QString& to,
                    const QString& name) {
    return {{"BonNr", 0},
            {"TischNr", tischNr},
            {"EbeneID", 0},
            {"KassenID", kasse},
            {"PersonalID", operatorId},
            {"aktive", 0},
            {"ReservVon", at(from)},
            {"ReservBis", at(to)},
            {"ReservName", name},
            {"Datum", at("2024-05-01 10:00")}};
}

// `bonNr` ties the line to the BonNr of an order in tbl_tische. `terminalId` is a QVariant so that
// a line can also be stored without one.
Columns line(int id, int bonNr, const QString& plu, const QString& name, double price, int qty,
             const QVariant& terminalId) {
    return {{"ID", id},
            {"tpBonID", bonNr},
            {"tpPLU", plu},
            {"tpProdName", name},
            {"tpProdPrice", price},
            {"tpProdVol", qty},
            {"tpTerminalID", terminalId},
            {"tpKellnerID", "184"},
            {"tpDate", at("2024-05-10 18:40")}};
}

// `kunde` holds a customer's oKID (500), not the ID of the row, and may be 0 or null. `eingabe` is
// 1 only for the cash deposit.
Columns bill(int id, const QString& nr, int staffId, const QString& when, double sum, const QVariant& kunde,
             const QVariant& rabatt, int eingabe = 0) {
    return {{"ID", id},           {"Rechnungsnr", nr}, {"PersonalID", staffId}, {"Datum", at(when)},
            {"Summe", sum},       {"Bezahlt", -1},     {"Cashmode", "Bar"},     {"Zabschlag", "0"},
            {"Eingabe", eingabe}, {"Ausgabe", 0},      {"KundenID", kunde},     {"KundenRabatt", rabatt},
            {"KassenID", 1}};
}

} // namespace

namespace {
bool insertFixtureRows() {
    bool ok = true;
    // insertRow() stands before "&& ok" so that later rows are still tried after a failure and
    // each failing one logs its warning. On PostgreSQL an error makes the rest of the transaction
    // fail too, so there the first warning is the one that matters.
    auto add = [&](const QString& table, const Columns& c) { ok = insertRow(table, c) && ok; };

    // Staff.          rights 1..11   tischFree aktiv colour
    add("tbl_personal", staff(1, "Chef", "Anna Admin", "admin", "11111111111", 1, 1, 255));
    // The string has 0 at the second and tenth digit, so this member lacks UserSetting2 and
    // UserSetting10; the colour is NULL.
    add("tbl_personal", staff(4, "Bea", "Bea Berger", "bea", "10111111101", 0, 1, null));
    // The one staff row with aktiv 0: full rights, but not active.
    add("tbl_personal", staff(5, "Otto", "Otto Alt", "otto", "11111111111", 1, 0, 12));
    add("tbl_personal", staff(7, "Carl", "Carl Clever", "carl", "00100000010", 1, 1, 65280));
    // Same password as Bea (an old row): Bea, the lower id, decides.
    add("tbl_personal", staff(9, "Dora", "Dora Doppel", "bea", "11111111111", 1, 1, 0));
    add("tbl_personal", staff(12, "Zwölf", "Zacharias Zwölf", "zwoelf", "00000000000", 0, 1, 16711680));

    // Names of numbered tables (2 without a name, 7 without a row).
    add("tbl_tisch_settings", {{"tID", 1}, {"t_Nr", 1}, {"t_name", "Fenster"}});
    add("tbl_tisch_settings", {{"tID", 2}, {"t_Nr", 2}, {"t_name", null}});
    // tID 3 belongs to table number 5, so a lookup that mixes up the two columns finds the wrong
    // name or none.
    add("tbl_tisch_settings", {{"tID", 3}, {"t_Nr", 5}, {"t_name", "Terrasse"}});

    // Floor levels and their placed tables.
    add("TBL_TISCH_EBENE", {{"E_ID", 1}, {"E_OID", 10}, {"E_NAME", "Saal"}, {"E_SORT", 2}});
    add("TBL_TISCH_EBENE", {{"E_ID", 2}, {"E_OID", 11}, {"E_NAME", "Bar"}, {"E_SORT", 1}});
    // E_ID refers to the level's E_OID here, not to its E_ID: tables 101 and 102 lie on level 10
    // (Saal), 103 on level 11 (Bar).
    add("TBL_EBENE_DETAILS", {{"ED_ID", 1}, {"ED_OID", 101}, {"E_ID", 10}, {"ED_NAME", "S1"}});
    add("TBL_EBENE_DETAILS", {{"ED_ID", 2}, {"ED_OID", 102}, {"E_ID", 10}, {"ED_NAME", null}});
    add("TBL_EBENE_DETAILS", {{"ED_ID", 3}, {"ED_OID", 103}, {"E_ID", 11}, {"ED_NAME", "B1"}});

    // Open orders of terminal 1 (operators 181, 184) and terminal 2 (2812).
    //                       BonNr Tisch Ebene mode alias kasse operator aktive
    add("tbl_tische", order(121, 121, 0, 2, 1, 1, 184, 1));
    add("tbl_tische", order(122, 122, 0, 2, 2, 1, 184, 1));
    // The only order with a customer: oKID 500 with a discount of 10. Its two lines below come to
    // 2 x 3.5 + 4.0 = 11.0.
    Columns withCustomer = order(3, 3, 0, 1, 1, 1, 181, 1);
    withCustomer.push_back({"KundenNr", 500});
    withCustomer.push_back({"KundenRabatt", 10.0});
    add("tbl_tische", withCustomer);
    add("tbl_tische", order(221, 221, 0, 2, 3, 2, 2812, 1));
    add("tbl_tische", order(4, 4, 0, 1, 2, 2, 2812, 1));
    add("tbl_tische", order(131, 131, 0, 3, 1, 1, 184, 0)); // opened, never got a line
    // The only order on a floor level: table 101 on level 10, matching the placed table with
    // ED_OID 101.
    add("tbl_tische", order(101, 101, 10, 1, 3, 1, 184, 1));
    // Reservations (BonNr 0).
    add("tbl_tische", reservation(5, 1, 184, "2024-05-10 18:00", "2024-05-10 20:00", "Müller"));
    add("tbl_tische", reservation(5, 1, 184, "2024-05-11 12:00", "2024-05-11 14:00", "Schmidt"));
    add("tbl_tische", reservation(6, 1, 184, "2024-05-09 12:00", "2024-05-09 14:00", "Gestern"));
    add("tbl_tische", reservation(6, 2, 2812, "2024-05-09 12:00", "2024-05-09 14:00", "Andere Kasse"));

    // Order lines.
    add("tbl_temp", line(1, 3, "100", "Cola", 3.5, 2, 1));
    // Has no terminal id, unlike the other lines.
    add("tbl_temp", line(2, 3, "101", "Bier", 4.0, 1, null));
    add("tbl_temp", line(3, 121, "100", "Cola", 2.5, 1, 3));
    add("tbl_temp", line(4, 0, "101", "Bier", 4.0, 1, 4)); // left without order
    // A negative quantity, with a PLU that no article row has.
    add("tbl_temp", line(5, 221, "FREE", "Korrektur", 1.0, -1, 5));

    // Categories (2 and 3 free slots) and articles.
    add("tbl_kategorien", {{"ID", 1}, {"Catname", "Getränke"}});
    // The two free slots differ on purpose: one name is empty text, the other NULL, and code has
    // to treat both as free.
    add("tbl_kategorien", {{"ID", 2}, {"Catname", ""}});
    add("tbl_kategorien", {{"ID", 3}, {"Catname", null}});
    add("tbl_kategorien", {{"ID", 4}, {"Catname", "Speisen"}});
    add("tbl_kategorien", {{"ID", 5}, {"Catname", "Desserts"}});
    // The articles cover the cases of PriceHH: lower than Price (2.5 to 3.5), NULL, 0.0 and equal
    // to Price (1234.5).
    add("tbl_artikel", {{"ID", 1},
                        {"oID", 1},
                        {"PLU", "100"},
                        {"ProdName", "Cola"},
                        {"Price", 3.5},
                        {"PriceHH", 2.5},
                        {"CatID", 1}});
    add("tbl_artikel", {{"ID", 2},
                        {"oID", 2},
                        {"PLU", "101"},
                        {"ProdName", "Bier"},
                        {"Price", 4.0},
                        {"PriceHH", null},
                        {"CatID", 1}});
    add("tbl_artikel", {{"ID", 3},
                        {"oID", 3},
                        {"PLU", "200"},
                        {"ProdName", "Schnitzel"},
                        {"Price", 18.5},
                        {"PriceHH", 0.0},
                        {"CatID", 4}});
    // Imported from another terminal: its public id differs from its key.
    add("tbl_artikel", {{"ID", 4},
                        {"oID", 77},
                        {"PLU", "300"},
                        {"ProdName", "Buffet"},
                        {"Price", 1234.5},
                        {"PriceHH", 1234.5},
                        {"CatID", 4}});
    // Zeitbis is the very minute that fixtureNow() returns, so moving either one changes which
    // side of the limit the tests are on.
    add("tbl_happyhour",
        {{"CatID", 1}, {"Wochentag", 5}, {"Zeitvon", "17:00"}, {"Zeitbis", "19:00"}, {"Rabatt", 10}});

    // Customers.
    add("TBL_KUNDEN", {{"ID", 1},
                       {"oKID", 500},
                       {"KNummer", "10002"},
                       {"KFirma", "Muster AG"},
                       {"KName", ""},
                       {"KStrasse", "Hauptstr. 1"},
                       {"KPLZ", "8000"},
                       {"KOrt", "Zürich"},
                       {"KKarte", "K-1"}});
    // The apostrophes in name and card break any statement that pastes them in unescaped. KFirma
    // is NULL here, while the first customer has a company and an empty KName.
    add("TBL_KUNDEN", {{"ID", 2},
                       {"oKID", 501},
                       {"KNummer", "10003"},
                       {"KFirma", null},
                       {"KName", "O'Brien"},
                       {"KStrasse", ""},
                       {"KPLZ", ""},
                       {"KOrt", "Bern"},
                       {"KKarte", "O'Card"}});

    // Bills ("42" is an old number without leading zeros; 6 a cash deposit).
    add("tbl_bestellungen", bill(1, "00041", 4, "2024-05-01 12:00", 20.0, 500, 5.0));
    add("tbl_bestellungen", bill(2, "00042", 4, "2024-05-03 13:00", 30.5, 500, 5.0));
    add("tbl_bestellungen", bill(4, "42", 7, "2024-05-04 13:00", 12.0, 501, 7.0));
    // Repeats number 00042 with the opposite sum, so the two rows add up to 0; a search by number
    // alone finds both.
    add("tbl_bestellungen", bill(5, "00042", 4, "2024-05-04 14:00", -30.5, 0, null));
    add("tbl_bestellungen", bill(6, "00043", 4, "2024-05-04 15:00", 100.0, null, null, 1));

    // Payment methods, cancellation reasons, VAT rates.
    add("TBL_ZAHLUNG",
        {{"ZMID", 1}, {"ZMNAME", "Bar"}, {"ZMAKTIV", 1}, {"ZMDRAWER", 1}, {"ZMMESSAGE", 0}, {"ZMBAR", 1}});
    add("TBL_ZAHLUNG", {{"ZMID", 2},
                        {"ZMNAME", "EC-Karte"},
                        {"ZMAKTIV", 1},
                        {"ZMDRAWER", 0},
                        {"ZMMESSAGE", 1},
                        {"ZMBAR", 0}});
    add("TBL_STORNOGROUND", {{"ID", 5}, {"Bezeichnung", "Falsch gebucht"}});
    add("TBL_STORNOGROUND", {{"ID", 9}, {"Bezeichnung", "Gast unzufrieden"}});
    add("tbl_Tax", {{"ID", 1}, {"Tax", 7.7}, {"bez", "A"}});
    add("tbl_Tax", {{"ID", 2}, {"Tax", 2.5}, {"bez", "B"}});
    // A rate without a letter: bez is NULL.
    add("tbl_Tax", {{"ID", 3}, {"Tax", 8.0}, {"bez", null}});

    // Closings, sales, storno journal.
    add("tbl_zabschlag", {{"ID", 1},
                          {"Nr", "1"},
                          {"DatumVon", at("2024-04-01 08:00")},
                          {"DatumBis", at("2024-04-30 23:00")},
                          {"PersonalID", 181},
                          {"KassenID", 1}});
    add("tbl_zabschlag", {{"ID", 2},
                          {"Nr", "2"},
                          {"DatumVon", at("2024-04-30 23:00")},
                          {"DatumBis", at("2024-05-05 22:00")},
                          {"PersonalID", 181},
                          {"KassenID", 1}});
    add("tbl_vwaren", {{"ID", 1},
                       {"BonNr", 1},
                       {"PLU", "100"},
                       {"ProdName", "Cola"},
                       {"ProdPrice", 3.5},
                       {"ProdVol", 2},
                       {"Date", at("2024-04-02 10:00")},
                       {"KellnerID", "4"}});
    add("tbl_vwaren", {{"ID", 2},
                       {"BonNr", 2},
                       {"PLU", "101"},
                       {"ProdName", "Bier"},
                       {"ProdPrice", 4.0},
                       {"ProdVol", 1},
                       {"Date", at("2024-05-03 13:00")},
                       {"KellnerID", "4"}});
    auto storno = [&](int id, int mode, const QString& when, double price, double qty) {
        add("TBL_MONITORING", {{"MID", id},
                               {"M_USER", "4"},
                               {"M_DATUM", at(when)},
                               {"M_MODE", mode},
                               {"StornoPreis", price},
                               {"StornoMenge", qty},
                               {"KassenID", 1}});
    };
    // Rows 1 and 2 share mode 2 and the same day: 2 x 1.25 + 3.10 = 5.60. Row 3 has mode 1 and
    // must not enter a sum over mode 2.
    storno(1, 2, "2024-05-06 10:00", 1.25, 2);
    storno(2, 2, "2024-05-06 11:00", 3.10, 1);
    storno(3, 1, "2024-05-06 12:00", 9.0, 1);
    storno(4, 2, "2024-05-08 09:00", 5.0, 1); // after the range the tests ask for
    return ok;
}
} // namespace

// Replaces the content of all fixture tables or, when a statement fails, rolls back to what was
// there before. Returns false on any failure, also when the transaction cannot start or be
// committed.
bool resetFixtureRows() {
    // Must name every table that insertFixtureRows() writes to; rows of a table left out would
    // still be there at the next reset and collide with the new ones or double them.
    static const char* const tables[] = {
        "tbl_personal",     "tbl_tisch_settings", "TBL_TISCH_EBENE",  "TBL_EBENE_DETAILS", "tbl_tische",
        "tbl_temp",         "tbl_kategorien",     "tbl_artikel",      "tbl_happyhour",     "TBL_KUNDEN",
        "tbl_bestellungen", "TBL_ZAHLUNG",        "TBL_STORNOGROUND", "tbl_Tax",           "tbl_zabschlag",
        "tbl_vwaren",       "TBL_MONITORING"};
    if (!objConn().transaction()) return false;
    bool ok = true;
    for (const char* table : tables)
        ok = ok && runStatement(QStringLiteral("DELETE FROM %1").arg(QLatin1String(table)));
    // Skipped when a DELETE failed, so the new rows never go on top of old ones.
    ok = ok && insertFixtureRows();
    if (!ok) {
        objConn().rollback();
        return false;
    }
    return objConn().commit();
}

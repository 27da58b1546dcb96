/*
 * Turns bills and sold lines into the text rows of three reports: staff settlement, X report and
 * month turnover. Each build function loads the rates and payment methods, sets up one Conditions
 * object, runs it through countBills and readLines, and adds the lines up in Totals and Tables
 * with addStaffLine or addXLine. Only then are the totals rounded and written as rows. The sums
 * belong to one call, so nothing carries over between runs. When a query cannot be run, the view
 * comes back with the error text and without rows.
 */
#include "reports/staffbilling.h"

#include "core/convert.h"
#include "core/numbertext.h"
#include "core/database.h"
#include "core/journal.h"
#include "core/language.h"
#include "core/lookups_master.h"
#include "core/lookups_staff.h"
#include "core/programstate.h"
#include "core/settings.h"
#include "core/sqldialect.h"
#include "core/storedtext.h"
#include "pos/posservices.h"

#include <QDate>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <cmath>

namespace {

// The category name slots 0..50.
constexpr int kCategorySlots = 51;

// One tax rate with its sums. It serves for the whole run and again inside each payment method, in
// the same order.
struct RateSum {
    QString text; // as read, shown in captions
    double rate = 0;
    double gross = 0;
    double vat = 0;
};

// The gross of a method can be more than its rates add up to: a line whose rate is missing from
// tbl_Tax still counts for the method.
struct MethodSum {
    QString name;
    double gross = 0;
    double vat = 0;
    QList<RateSum> rates;
};

// One line of the lines query, or `count` lines alike (the month's lines
// are summed in the database over groups of equal values).
struct SoldLine {
    int catId = 0;
    QString plu;
    double price = 0;
    double vol = 0;
    double tax = 0;
    bool storno = false;
    int mode = 0;
    bool eingabe = false;
    bool ausgabe = false;
    QString cashmode;
    // The bill's text, read for single lines only. Grouped lines leave it empty, so they must not
    // go to addXLine, which recognises cancelled bills by it.
    QString artikel;
    qint64 count = 1;
    double value() const { return vol * price; }
    // The price includes the tax: 107.70 at 7.7 % has a net of 100 x 107.70 / 107.7 = 100, which
    // leaves 7.70. The result is for one line, without `count`.
    double vatOf() const { return vbRound(value() - 100.0 * value() / (100.0 + tax), 3); }
    // Money put into or taken out of the till is also booked as a line but is no turnover.
    bool isSale() const { return !eingabe && !ausgabe; }
};

// Rates are stored as numbers; the text of a rate equals a line's rate when
// both are the same number.
bool sameRate(double a, double b) {
    return std::fabs(a - b) < 1e-9;
}

// Rates are shown with the German decimal comma ("7,7").
QString rateText(const QVariant& v) {
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok ? plainNumberText(d) : v.toString();
}

bool flagSet(const QVariant& v) {
    // A number other than 0 counts as set, -1 included; NULL reads as 0 and is not set.
    return v.toLongLong() != 0;
}

QString queryError(const QSqlQuery& q) {
    return QStringLiteral("%1 : %2").arg(q.lastError().nativeErrorCode(), q.lastError().text());
}

// The working tables of one run.
struct Tables {
    QStringList categoryNames; // slots 0..50
    QList<RateSum> rates;
    QList<MethodSum> methods;
};

// Fills the tables with all sums at 0. Without categories categoryNames stays an empty list, so a
// caller that looks up names must ask for them.
bool loadTables(const QSqlDatabase& db, Tables& t, bool withCategories, QString& error) {
    QSqlQuery q(db);
    if (withCategories) {
        t.categoryNames = QStringList(kCategorySlots, QString());
        if (!q.exec(QStringLiteral("SELECT ID, Catname FROM tbl_kategorien ORDER BY ID"))) {
            error = queryError(q);
            return false;
        }
        int n = 0;
        while (q.next()) {
            ++n;
            if (n >= kCategorySlots) continue; // no slot beyond 50
            // Slots go by the row's position: the name is taken when the ID equals that position,
            // otherwise the slot holds one blank. Slot 0 stays empty, so lines without a category
            // have no name.
            const bool named = q.value(0).toLongLong() == n && !q.value(1).isNull();
            t.categoryNames[n] = named ? q.value(1).toString() : QStringLiteral(" ");
        }
        pumpMessages();
    }
    // The rates come before the methods, because each method copies the finished list. The ID
    // order is also the order of the rate rows in the reports.
    if (!q.exec(QStringLiteral("SELECT Tax FROM tbl_Tax ORDER BY ID"))) {
        error = queryError(q);
        return false;
    }
    while (q.next()) {
        RateSum r;
        r.text = rateText(q.value(0));
        r.rate = q.value(0).toDouble();
        t.rates.append(r);
    }
    pumpMessages();
    // Lines paid with a method that is not active here still count in the totals but get no block
    // of their own.
    if (!q.exec(QStringLiteral("SELECT ZMNAME FROM TBL_ZAHLUNG WHERE ZMAKTIV = 1 ORDER BY ZMID"))) {
        error = queryError(q);
        return false;
    }
    while (q.next()) {
        MethodSum m;
        m.name = q.value(0).toString();
        // Each method gets its own set of rates with sums at 0, so a line can be counted for the
        // whole run and for its method separately.
        for (const RateSum& r : std::as_const(t.rates)) {
            RateSum mr;
            mr.text = r.text;
            mr.rate = r.rate;
            m.rates.append(mr);
        }
        t.methods.append(m);
    }
    pumpMessages();
    return true;
}

// The period, staff and closing conditions shared by the bills and the lines
// query, with their bound values.
struct Conditions {
    // Each condition has one placeholder and its value is appended in the same step, so both lists
    // stay in the same order. The conditions may name tbl_bestellungen only, because countBills
    // reads that table without the lines.
    QStringList where;
    QVariantList values;
    void bind(QSqlQuery& q) const {
        for (const QVariant& v : values)
            q.addBindValue(v);
    }
    QString clause() const {
        return where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "));
    }
};

// Totals of one run.
struct Totals {
    // Sales only, without deposits and withdrawals. Cancelled lines are not left out: they enter
    // with the sign of their own volume and price.
    double gross = 0, vat = 0;
    qint64 items = 0;
    // addStaffLine fills these by the line's Storno flag, addXLine by the text of the bill, so the
    // two reports can differ for the same lines.
    double cancelledGross = 0, cancelledVat = 0, cancelledQty = 0;
    // Counted per line, not per bill.
    qint64 depositCount = 0, withdrawalCount = 0;
    double depositSum = 0, withdrawalSum = 0;
    double artSum = 0, zwrtSum = 0;
    // The cancelled amounts here and in the next row are a part of the sums beside them, not an
    // addition to them.
    double discountGross = 0, discountVat = 0, discountCancelledGross = 0, discountCancelledVat = 0;
    double noCatGross = 0, noCatVat = 0, noCatCancelledGross = 0, noCatCancelledVat = 0;
    double foodGross = 0, foodVat = 0, foodQty = 0;
    double counterGross = 0, counterVat = 0, counterQty = 0;
    double cash = 0;
    // These two and the tips come from countBills; the rest of the structure is filled from the
    // lines.
    qint64 bills = 0, guests = 0;
    double tips = 0;
};

qint64 wholeNumber(double v) {
    return static_cast<qint64>(vbRound(v, 0));
}

// What both reports count alike.
// Every amount is one line's, rounded as for one line, times the lines
// alike.
void addCommon(Totals& s, const SoldLine& l) {
    const qint64 n = l.count;
    const double v = l.value() * n;
    // The rounding happens before the multiplication, so grouped lines give the same sum as single
    // ones: 1.00 at 7.7 % has 0.071 tax, and 100 such lines give 7.100, not the 7.149 of a rounded
    // sum.
    const double t = l.vatOf() * n;
    if (l.isSale()) {
        s.gross += v;
        s.vat += t;
    }
    if (l.eingabe) {
        s.depositCount += n;
        // Deposits and withdrawals go by the price alone; the volume does not enter.
        s.depositSum += l.price * n;
    }
    if (l.ausgabe) {
        s.withdrawalCount += n;
        s.withdrawalSum += l.price * n;
    }
    // The mode is independent of the sale test above; lines with a mode other than 1 or 2 enter
    // neither sum.
    if (l.mode == 1) {
        s.foodGross += vbRound(l.value(), 3) * n;
        s.foodVat += t;
        s.foodQty += l.vol * n;
    } else if (l.mode == 2) {
        s.counterGross += vbRound(l.value(), 3) * n;
        s.counterVat += t;
        s.counterQty += l.vol * n;
    }
    // Not limited to sales: a deposit or withdrawal whose payment text is "Bar" changes the cash
    // sum too.
    if (sameStoredText(l.cashmode, QStringLiteral("Bar"))) s.cash += v;
}

// The staff settlement's own counting.
void addStaffLine(Totals& s, Tables& tables, const SoldLine& l) {
    addCommon(s, l);
    const qint64 n = l.count;
    const double v = l.value() * n;
    const double t = l.vatOf() * n;
    // The volume is rounded per line before it is multiplied: two lines of 0.4 count as 0 items,
    // not as 1.
    if (l.isSale() && !l.storno) s.items += wholeNumber(l.vol) * n;
    if (l.storno) {
        s.cancelledGross += v;
        s.cancelledVat += t;
        s.cancelledQty += l.vol * n;
    }
    // These two sums only single out lines for rows of their own; as sales the same lines are in
    // the gross as well.
    if (l.plu == QLatin1String("ART")) s.artSum += v;
    if (l.plu == QLatin1String("ZWRT")) s.zwrtSum += v;
    if (l.catId == 0 && l.isSale()) {
        const bool discount = l.plu == QLatin1String("KRT");
        // The references pick the set of sums once: lines without a category go to the discount
        // for the code KRT and to the uncategorised sales otherwise.
        double& g = discount ? s.discountGross : s.noCatGross;
        double& vt = discount ? s.discountVat : s.noCatVat;
        double& cg = discount ? s.discountCancelledGross : s.noCatCancelledGross;
        double& cv = discount ? s.discountCancelledVat : s.noCatCancelledVat;
        g += v;
        vt += t;
        if (l.storno) {
            cg += v;
            cv += t;
        }
    }
    if (!l.isSale()) return;
    // Only the tax is added here. The month turnover adds the gross per rate in its own loop, so
    // adding it here as well would double it there.
    for (RateSum& r : tables.rates) {
        if (sameRate(r.rate, l.tax)) r.vat += t;
    }
    for (MethodSum& m : tables.methods) {
        // The search goes on after a match, so two methods with the same name would both receive
        // the line.
        if (!sameStoredText(m.name, l.cashmode)) continue;
        m.gross += v;
        m.vat += t;
        for (RateSum& r : m.rates) {
            if (!sameRate(r.rate, l.tax)) continue;
            r.gross += v;
            r.vat += t;
        }
    }
}

// The X report's own counting.
void addXLine(Totals& s, Tables& tables, const SoldLine& l) {
    // Expects lines read one by one, as the cancelled test needs the bill's text. The line's own
    // Storno flag plays no part here.
    addCommon(s, l);
    const qint64 n = l.count;
    const double v = l.value() * n;
    const double t = l.vatOf() * n;
    const bool stornoBill = sameStoredText(l.artikel, QStringLiteral("Storno"));
    if (l.isSale() && !stornoBill) s.items += wholeNumber(l.vol) * n;
    if (stornoBill) {
        // Amounts are rounded to three places per line and quantities to whole numbers, while the
        // staff settlement adds both up unrounded.
        s.cancelledGross += vbRound(l.value(), 3) * n;
        s.cancelledVat += t;
        s.cancelledQty += wholeNumber(l.vol) * n;
    }
    // Only the gross is kept, since the X report shows no tax for discounts.
    if (l.catId == 0 && l.plu == QLatin1String("KRT") && l.isSale()) s.discountGross += v;
    if (!l.isSale()) return;
    for (RateSum& r : tables.rates) {
        if (!sameRate(r.rate, l.tax)) continue;
        // Unlike addStaffLine this adds tax and gross, as the X report lists both for each rate.
        r.vat += t;
        r.gross += v;
    }
    // Vouchers are paid with, not sold: they count in no payment method.
    if (l.plu == QLatin1String("GS") || l.plu == QLatin1String("GSA") || l.plu == QLatin1String("SGS"))
        return;
    // Gross and net are rounded first and the tax is their difference, so the three fit together
    // for each line: 1.00 at 7.7 % has a net of 0.929 and therefore 0.071 tax. Vouchers have left
    // the function by now but are already in the totals and the rates.
    const double g1 = vbRound(l.value(), 3);
    const double g3 = g1 * n;
    const double t3 = (g1 - vbRound(100.0 * l.value() / (100.0 + l.tax), 3)) * n;
    for (MethodSum& m : tables.methods) {
        if (!sameStoredText(m.name, l.cashmode)) continue;
        m.gross += g3;
        m.vat += t3;
        for (RateSum& r : m.rates) {
            if (!sameRate(r.rate, l.tax)) continue;
            r.gross += g3;
            r.vat += t3;
        }
    }
}

// Runs the bills query: bills, guests (and tips).
bool countBills(const QSqlDatabase& db, const Conditions& c, Totals& s, QString& error) {
    // Reads the bills without their lines, as a join would repeat a bill once per line and count
    // it too often.
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT Artikel, Eingabe, Ausgabe, GastMenge, Trinkgeld FROM tbl_bestellungen") +
              c.clause());
    c.bind(q);
    if (!q.exec()) {
        error = queryError(q);
        return false;
    }
    while (q.next()) {
        const bool bill =
            !sameStoredText(q.value(0).toString(), QStringLiteral("Storno")) && !flagSet(q.value(1)) && !flagSet(q.value(2));
        if (bill) {
            ++s.bills;
            // A bill without a guest number counts as one guest; a stored 0 stays 0.
            s.guests += q.value(3).isNull() ? 1 : q.value(3).toLongLong();
        }
        // Tips are taken from each row read, also from those that do not count as a bill.
        if (!q.value(4).isNull()) {
            bool ok = false;
            const double tip = q.value(4).toDouble(&ok);
            if (ok) s.tips += tip;
        }
    }
    pumpMessages();
    return true;
}

// How the lines query reads: each line, or groups of lines alike in every
// column the month's turnover counts (summed in the database, so a month
// of lines is not sorted and carried over one by one), each with its count.
enum class LineReading { EachLine, Grouped };

// Runs the lines query, ordered by category.
bool readLines(const QSqlDatabase& db, const Conditions& c, bool onlyNamed, LineReading reading,
               QList<SoldLine>& lines, QString& error) {
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // A copy, so the extra condition stays out of the caller's object. It has no placeholder, and
    // the bound values still fit.
    QStringList where = c.where;
    if (onlyNamed) where.append(QStringLiteral("tbl_vwaren.ProdName IS NOT NULL"));
    // The order of these columns fixes the indexes 0 to 9 below. The same list serves as GROUP BY,
    // so the lines of a group agree in price, volume and rate, and the amounts can be worked out
    // for one line and multiplied.
    const QString columns = QStringLiteral(
        "tbl_vwaren.CatID, tbl_vwaren.PLU, tbl_vwaren.ProdPrice, tbl_vwaren.ProdVol, tbl_vwaren.ProdTax, "
        "tbl_vwaren.Storno, tbl_vwaren.Mode, tbl_bestellungen.Eingabe, tbl_bestellungen.Ausgabe, "
        "tbl_bestellungen.Cashmode");
    const bool grouped = reading == LineReading::Grouped;
    // The categories are summed as they come: a line without one counts as
    // category 0 and must come first, as it does on every backend only
    // when the order says so (SQLite sorts NULL first, PostgreSQL last).
    const QString category = QStringLiteral("COALESCE(tbl_vwaren.CatID, 0)");
    q.prepare(
        QStringLiteral("SELECT ") + columns +
        (grouped ? QStringLiteral(", COUNT(*)") : QStringLiteral(", tbl_bestellungen.Artikel")) +
        QStringLiteral(
            " FROM tbl_bestellungen INNER JOIN tbl_vwaren ON tbl_bestellungen.ID = tbl_vwaren.BonNr") +
        (where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "))) +
        (grouped ? QStringLiteral(" GROUP BY ") + columns + QStringLiteral(" ORDER BY ") + category +
                       QStringLiteral(", ") + columns
                 : QStringLiteral(" ORDER BY ") + category + QStringLiteral(", tbl_vwaren.ID")));
    c.bind(q);
    if (!q.exec()) {
        error = queryError(q);
        return false;
    }
    while (q.next()) {
        SoldLine l;
        l.catId = q.value(0).toInt(); // an empty category counts as none
        l.plu = q.value(1).toString();
        l.price = q.value(2).toDouble();
        l.vol = q.value(3).toDouble();
        l.tax = q.value(4).toDouble();
        l.storno = flagSet(q.value(5));
        l.mode = q.value(6).toInt();
        l.eingabe = flagSet(q.value(7));
        l.ausgabe = flagSet(q.value(8));
        l.cashmode = q.value(9).toString();
        // Column 10 is the only one that depends on the reading: the number of lines in a group,
        // or the bill's text.
        if (grouped)
            l.count = q.value(10).toLongLong();
        else
            l.artikel = q.value(10).toString();
        lines.append(l);
    }
    pumpMessages();
    return true;
}

struct Formatter {
    // Read when the object is made, so one report reads the setting once and uses the same
    // currency throughout.
    QString currency = readSetting(QStringLiteral("GLOBAL"), QStringLiteral("smCurrency"));
    QString operator()(double x) const { return formatAmount(x) + QLatin1Char(' ') + currency; }
};

QString lang(const char* code) {
    return getLangText(QString::fromLatin1(code));
}

QString count(double n) {
    return plainNumberText(n);
}

// The per-method block of the summary; `digits` is the rounding of every
// amount before it is shown or subtracted.
void addMethodRows(SettlementRows& rows, const QList<MethodSum>& methods, const Formatter& fmt, int digits) {
    // Net is the difference of the rounded amounts, so the rows add up as shown: gross 10.004 and
    // tax 0.716 give 10.00, 0.72 and 9.28. Rounding the exact net of 9.288 would show 9.29.
    auto r = [digits](double x) { return vbRound(x, digits); };
    for (const MethodSum& m : methods) {
        // An empty row sets the methods apart. Methods without turnover are listed too, with
        // amounts of 0.
        rows.append({QString(), QString()});
        rows.append({m.name + QLatin1Char(':'), fmt(r(m.gross))});
        rows.append({QStringLiteral("davon ohne MwSt.:"), fmt(r(m.gross) - r(m.vat))});
        rows.append({QStringLiteral("davon MwSt.:"), fmt(r(m.vat))});
        for (const RateSum& rs : m.rates) {
            rows.append(
                {QStringLiteral("davon mit MwSt.") + rs.text + QStringLiteral("%: "), fmt(r(rs.gross))});
            rows.append({QStringLiteral("davon ohne MwSt.") + rs.text + QStringLiteral("%: "),
                         fmt(r(rs.gross) - r(rs.vat))});
            rows.append({QStringLiteral("davon MwSt.") + rs.text + QStringLiteral("%: "), fmt(r(rs.vat))});
        }
    }
}

void addFoodCounterRows(SettlementRows& rows, const Totals& s, const Formatter& fmt) {
    // The gross is already rounded by roundShownTotals, so a sum that rounds to 0.00 hides the
    // whole block, its quantity included.
    if (s.foodGross != 0) {
        rows.append({QString(), QString()});
        rows.append({QStringLiteral("Speisen:"), count(s.foodQty)});
        rows.append({QStringLiteral("Gesamt Speisen:"), fmt(s.foodGross)});
        rows.append({QStringLiteral("davon MwSt.:"), fmt(s.foodVat)});
        rows.append({QStringLiteral("davon ohne MwSt.:"), fmt(s.foodGross - s.foodVat)});
    }
    if (s.counterGross != 0) {
        rows.append({QString(), QString()});
        rows.append({QStringLiteral("Theke:"), count(s.counterQty)});
        rows.append({QStringLiteral("Gesamt Theke:"), fmt(s.counterGross)});
        rows.append({QStringLiteral("davon MwSt.:"), fmt(s.counterVat)});
        rows.append({QStringLiteral("davon ohne MwSt.:"), fmt(s.counterGross - s.counterVat)});
    }
}

void addCashInOutRows(SettlementRows& rows, const Totals& s, const Formatter& fmt) {
    rows.append({QString(), QString()});
    rows.append({lang("0125"), count(s.depositCount)});
    rows.append({lang("0126"), fmt(s.depositSum)});
    rows.append({lang("0127"), count(s.withdrawalCount)});
    // Withdrawals are summed as positive prices and turned negative only for display.
    rows.append({lang("0128"), fmt(-s.withdrawalSum)});
    // The guest count is shown only when the setting is exactly "1" after trimming; an empty
    // setting leaves the row out.
    if (readSetting(QStringLiteral("GLOBAL"), QStringLiteral("Gastprotokoll")).trimmed() ==
        QLatin1String("1"))
        rows.append({QStringLiteral("Kundenanzahl:"), count(s.guests)});
}

// Rounds the totals that are shown rounded.
void roundShownTotals(Totals& s) {
    // Must run after the last line has been added and before the rows use these totals. The net
    // rows then subtract one rounded amount from another and agree with what stands beside them.
    s.gross = vbRound(s.gross, 2);
    s.vat = vbRound(s.vat, 2);
    s.foodGross = vbRound(s.foodGross, 2);
    s.counterGross = vbRound(s.counterGross, 2);
}

} // namespace

StaffBillingView buildStaffBillingView(const QSqlDatabase& db, const QString& from, const QString& to,
                                       const QString& staffId, const QString& staffText,
                                       StaffBillingPlace place) {
    StaffBillingView view;
    const Formatter fmt;
    // The back office shows "Alle" for the id 0; at the other places the given text stands even
    // then.
    const QString shownStaff =
        (place == StaffBillingPlace::BackOffice && staffId.trimmed() == QLatin1String("0"))
            ? QStringLiteral("Alle")
            : staffText;
    Tables tables;
    if (!loadTables(db, tables, true, view.error)) return view;

    Conditions c;
    // An empty text leaves that side of the period open.
    if (!from.trimmed().isEmpty()) {
        c.where.append(QStringLiteral("tbl_bestellungen.Datum >= ?"));
        c.values.append(sql::dateValue(db, parseDateTimeText(from.trimmed())));
    }
    if (!to.trimmed().isEmpty()) {
        // The end is exclusive: with an end of 00:00 a bill booked exactly at midnight belongs to
        // the next period.
        c.where.append(QStringLiteral("tbl_bestellungen.Datum < ?"));
        c.values.append(sql::dateValue(db, parseDateTimeText(to.trimmed())));
    }
    // Only the id "0" drops the staff condition and takes in everybody.
    if (staffId.trimmed() != QLatin1String("0")) {
        c.where.append(QStringLiteral("tbl_bestellungen.PersonalID = ?"));
        c.values.append(staffId.trimmed().toLongLong());
    }

    // The lines come summed over groups alike in every column counted here,
    // in category order: a year's lines are not carried over one by one.
    Totals s;
    QList<SoldLine> lines;
    // Both queries run with the same conditions, so bill counts and line sums cover the same
    // period. If the first one fails, the second is not started.
    if (!countBills(db, c, s, view.error) || !readLines(db, c, false, LineReading::Grouped, lines, view.error))
        return view;

    // Four columns: the first stays empty, then category number, caption and amount.
    SettlementRows& cat = view.categories;
    cat.append({QString(), QString(), lang("0111") + QLatin1Char(' ') + from, QString()});
    cat.append({QString(), QString(), lang("0112") + QLatin1Char(' ') + to, QString()});
    cat.append({QString(), QString(), lang("0157") + QLatin1Char(' ') + shownStaff, QString()});
    cat.append({QString(), QString(), QString(), QString()});

    // The running sums of the category being read. The cancelled amounts are a part of gross and
    // tax, not taken off them.
    struct Block {
        int number = 0;
        QString name;
        double gross = 0, vat = 0, cancelledGross = 0, cancelledVat = 0;
    } block;
    auto slotName = [&tables](int catId) {
        // Numbers below 0 or above 50 have no slot and get an empty name; the block itself is
        // still written.
        return catId >= 0 && catId < kCategorySlots ? tables.categoryNames.at(catId) : QString();
    };
    auto writeBlock = [&] {
        cat.append({QString(), QString::number(block.number), block.name.left(24), fmt(block.gross)});
        cat.append({QString(), QString(), lang("0117"), fmt(block.vat)});
        if (block.cancelledGross != 0) {
            // The cancelled sums are shown with the sign reversed, and only when there are some.
            cat.append({QString(), QString(), lang("0103"), fmt(-block.cancelledGross)});
            cat.append({QString(), QString(), lang("0104"), fmt(-block.cancelledVat)});
        }
    };
    // 0 means that no named category has been read yet. With the categories 0, 0, 3, 3, 5 the
    // first 3 discards the block of 0, the 5 writes block 3, and the last line writes block 5. The
    // sales of category 0 are not lost: addStaffLine keeps them for the rows after the loop.
    int previous = 0;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const SoldLine& l = lines.at(i);
        // Comparing with the line before works only because readLines sorts by category; unsorted
        // lines would split a category into several blocks.
        if (l.catId != 0 && l.catId != previous) {
            // A new category: the block of the one before is complete (the
            // block of category 0 gives way to the first named category).
            if (previous != 0) writeBlock();
            block = Block();
        }
        block.number = l.catId;
        block.name = slotName(l.catId);
        block.gross += l.value() * l.count;
        block.vat += l.vatOf() * l.count;
        if (l.storno) {
            block.cancelledGross += l.value() * l.count;
            block.cancelledVat += l.vatOf() * l.count;
        }
        addStaffLine(s, tables, l);
        previous = l.catId;
        // No later category follows to close the last block. If all lines are without a category,
        // this writes block 0.
        if (i == lines.size() - 1) writeBlock();
    }
    pumpMessages();

    auto fourRows = [&](const char* caption, double g, double v, double cg, double cv) {
        // A group whose gross is 0 is left out completely, tax and cancelled rows included.
        if (g == 0) return;
        cat.append({QString(), QString(), lang(caption), fmt(g)});
        cat.append({QString(), QString(), lang("0117"), fmt(v)});
        if (cg != 0) {
            cat.append({QString(), QString(), lang("0103"), fmt(-cg)});
            cat.append({QString(), QString(), lang("0104"), fmt(-cv)});
        }
    };
    fourRows("0105", s.noCatGross, s.noCatVat, s.noCatCancelledGross, s.noCatCancelledVat);
    fourRows("0107", s.discountGross, s.discountVat, s.discountCancelledGross, s.discountCancelledVat);
    roundShownTotals(s);
    cat.append({QString(), QString(), QString(44, QLatin1Char('-')), QString(20, QLatin1Char('-'))});
    cat.append({QString(), QString(), lang("0108"), fmt(s.gross)});
    cat.append({QString(), QString(), lang("0109"), fmt(s.gross - s.vat)});
    cat.append({QString(), QString(), lang("0110"), fmt(s.vat)});

    // The summary has two columns, caption and value, and uses the same totals as the category
    // list.
    SettlementRows& sum = view.summary;
    sum.append({lang("0111") + QLatin1Char(' ') + from, QString()});
    sum.append({lang("0112") + QLatin1Char(' ') + to, QString()});
    sum.append({lang("0157") + QLatin1Char(' ') + shownStaff, QString()});
    sum.append({QString(), QString()});
    sum.append({lang("0113"), fmt(s.gross)});
    sum.append({lang("0115"), fmt(s.gross - s.vat)});
    sum.append({lang("0116"), fmt(s.vat)});
    // One tax row per rate of tbl_Tax, also for a rate without sales.
    for (const RateSum& r : std::as_const(tables.rates))
        sum.append({lang("0117") + r.text + QStringLiteral("%: "), fmt(r.vat)});
    addMethodRows(sum, tables.methods, fmt, 2);
    sum.append({QString(), QString()});
    sum.append({lang("0120"), fmt(-s.cancelledGross)});
    sum.append({lang("0121"), fmt(-s.cancelledVat)});
    sum.append({lang("0122"), count(s.cancelledQty)});
    sum.append({lang("0123"), count(s.bills)});
    sum.append({lang("0124"), count(s.items)});
    // These three rows appear only when there is something to show, while the cancelled rows above
    // stand there with 0 as well.
    if (s.artSum != 0) sum.append({lang("0158"), fmt(-s.artSum)});
    if (s.discountGross != 0) sum.append({lang("0160"), fmt(-s.discountGross)});
    if (s.zwrtSum != 0) sum.append({lang("0159"), fmt(-s.zwrtSum)});
    addFoodCounterRows(sum, s, fmt);
    addCashInOutRows(sum, s, fmt);
    sum.append({QString(), QString()});
    sum.append({lang("0129"), fmt(s.cash)});
    return view;
}

StaffBillingView buildStaffBillingView(const QString& from, const QString& to, const QString& staffId,
                                       const QString& staffText, StaffBillingPlace place) {
    // The same report on the program's own connection; the other form takes the connection as a
    // parameter.
    return buildStaffBillingView(objConn(), from, to, staffId, staffText, place);
}

XReportView buildXReportView(const QSqlDatabase& db, const QDateTime& from, const QDateTime& to, int mode,
                             qint64 personalId, const QString& operatorName) {
    XReportView view;
    const Formatter fmt;
    Tables tables;
    // No category names are loaded, as this report has no category blocks and addXLine looks none
    // up.
    if (!loadTables(db, tables, false, view.error)) return view;

    Conditions c;
    // This report covers exactly one staff member; there is no id that stands for all.
    c.where.append(QStringLiteral("tbl_bestellungen.PersonalID = ?"));
    c.values.append(personalId);
    // Only the open period is limited by Zabschlag. The month report takes the bills whatever that
    // column holds.
    if (mode == XReportOpenPeriod) {
        c.where.append(QStringLiteral("tbl_bestellungen.Zabschlag = ?"));
        c.values.append(QStringLiteral("0"));
    }
    c.where.append(QStringLiteral("tbl_bestellungen.Datum >= ?"));
    c.values.append(sql::dateValue(db, from));
    // The month report takes the month's last second in.
    c.where.append(mode == XReportOpenPeriod ? QStringLiteral("tbl_bestellungen.Datum < ?")
                                             : QStringLiteral("tbl_bestellungen.Datum <= ?"));
    c.values.append(sql::dateValue(db, to));

    Totals s;
    QList<SoldLine> lines;
    // Lines without a product name are left out, and they are read one by one because addXLine
    // needs the bill's text.
    if (!countBills(db, c, s, view.error) || !readLines(db, c, true, LineReading::EachLine, lines, view.error))
        return view;
    for (const SoldLine& l : std::as_const(lines))
        addXLine(s, tables, l);
    roundShownTotals(s);

    SettlementRows& rows = view.rows;
    rows.append({lang("0111") + QLatin1Char(' ') + formatDateTimeText(from), QString()});
    rows.append({lang("0112") + QLatin1Char(' ') + formatDateTimeText(to), QString()});
    rows.append({QString(), QString()});
    rows.append({lang("0157"), operatorName});
    rows.append({QString(), QString()});
    rows.append({lang("0113"), fmt(s.gross)});
    for (const RateSum& r : std::as_const(tables.rates))
        rows.append({lang("0114") + r.text + QStringLiteral("%: "), fmt(r.gross)});
    rows.append({lang("0115"), fmt(s.gross - s.vat)});
    rows.append({lang("0116"), fmt(s.vat)});
    for (const RateSum& r : std::as_const(tables.rates))
        rows.append({lang("0117") + r.text + QStringLiteral("%: "), fmt(r.vat)});
    // Three places here, matching the rounding of each line in addXLine; the other two reports
    // round to two.
    addMethodRows(rows, tables.methods, fmt, 3);
    rows.append({QString(), QString()});
    // Tips are shown in this report alone, and only when there are some.
    if (s.tips != 0) rows.append({lang("0106"), fmt(s.tips)});
    rows.append({lang("0160"), fmt(-s.discountGross)});
    rows.append({lang("0120"), fmt(-s.cancelledGross)});
    rows.append({lang("0121"), fmt(-s.cancelledVat)});
    rows.append({lang("0122"), count(s.cancelledQty)});
    rows.append({lang("0123"), count(s.bills)});
    rows.append({lang("0124"), count(s.items)});
    addFoodCounterRows(rows, s, fmt);
    addCashInOutRows(rows, s, fmt);
    // The cash row belongs to the open period; the month report ends without it.
    if (mode == XReportOpenPeriod) rows.append({lang("0129"), fmt(s.cash)});
    return view;
}

XReportView buildXReportView(const QDateTime& from, const QDateTime& to, int mode) {
    // Two forms of the id are in use: the bills are selected by the one without the prefix, while
    // the name is looked up with the full one.
    const qint64 operatorId = strKellnerID.trimmed().toLongLong();
    const qint64 personalId = stripKassenPrefix(operatorId).toLongLong();
    return buildXReportView(objConn(), from, to, mode, personalId, getPersonalName(operatorId, 0, 1));
}

QDateTime xReportOpenPeriodStart() {
    // A start supplied by the POS services takes precedence; the date of the last closing is used
    // only when no such function is set.
    if (posServices().getOpenPeriodStart) return posServices().getOpenPeriodStart();
    return getLastZAbschlagDate();
}

QDateTime monthReportStart(const QDate& day) {
    return QDateTime(QDate(day.year(), day.month(), 1), QTime(0, 0, 0));
}

QDateTime monthReportEnd(const QDate& day) {
    // The last second belongs to the month, which fits the "<=" in buildXReportView. daysInMonth
    // takes care of leap years: 29 in February 2024.
    return QDateTime(QDate(day.year(), day.month(), day.daysInMonth()), QTime(23, 59, 59));
}

QString xReportTitle(int mode) {
    if (mode == XReportOpenPeriod) return getLangText(QStringLiteral("0506"));
    if (mode == XReportMonth) return getLangText(QStringLiteral("0489"));
    // An unknown mode gives an empty title.
    return QString();
}

MonthTurnoverView buildMonthTurnoverView(const QSqlDatabase& db, const QDate& monthStart, bool withCategories) {
    MonthTurnoverView view;
    const Formatter fmt;
    // Any day of the month will do; it is set back to the first.
    const QDate first(monthStart.year(), monthStart.month(), 1);
    const QDateTime start(first, QTime(0, 0, 0));
    // For display only. The query stops before the next month instead, so a booking within the
    // last second is counted too.
    const QDateTime end = monthReportEnd(first);
    SettlementRows& rows = view.rows;
    // Three columns, the first of which is filled only with a category number.
    auto row = [&rows](const QString& label, const QString& value = QString()) {
        rows.append({QString(), label, value});
    };

    Tables tables;
    // The names are loaded even without the category part, because the loop below looks up a slot
    // for each line in both cases.
    if (!loadTables(db, tables, true, view.error)) return view;
    // Bound dates; the next month's first second is the first one out.
    Conditions c;
    c.where.append(QStringLiteral("tbl_bestellungen.Datum >= ?"));
    c.values.append(sql::dateValue(db, start));
    c.where.append(QStringLiteral("tbl_bestellungen.Datum < ?"));
    c.values.append(sql::dateValue(db, QDateTime(first.addMonths(1), QTime(0, 0, 0))));

    Totals s;
    QList<SoldLine> lines;
    if (!countBills(db, c, s, view.error) || !readLines(db, c, false, LineReading::Grouped, lines, view.error))
        return view;

    row(lang("0304") + QLatin1Char(' ') + systemMonthName(first.month()));
    row(QString());
    row(lang("0305") + QLatin1Char(' ') + formatDateText(first) + QStringLiteral(" 00:00:00"));
    row(lang("0306") + QLatin1Char(' ') + formatDateTimeText(end));
    if (withCategories) {
        row(QString(48, QLatin1Char('-')), QString(22, QLatin1Char('-')));
        row(lang("0307"));
        row(QString(48, QLatin1Char('-')), QString(22, QLatin1Char('-')));
        row(QString());
    }

    struct Block {
        int number = 0;
        QString name;
        double gross = 0, vat = 0, cancelledGross = 0, cancelledVat = 0;
    } block;
    auto writeBlock = [&] {
        rows.append({QString::number(block.number), block.name.left(24), fmt(block.gross)});
        row(lang("0117"), fmt(block.vat));
        if (block.cancelledGross != 0) {
            row(lang("0103"), fmt(-block.cancelledGross));
            row(lang("0104"), fmt(-block.cancelledVat));
        }
    };
    // Whole numbers per line, unlike the total in Totals, which adds raw volumes: two cancelled
    // lines of 1.4 count as 2 here and as 2.8 there.
    double cancelledQty = 0;
    int previous = 0;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const SoldLine& l = lines.at(i);
        // The same change of category as in the staff settlement. Without the category part the
        // blocks are still added up but not written.
        if (l.catId != 0 && l.catId != previous) {
            if (withCategories && previous != 0) writeBlock();
            block = Block();
        }
        block.number = l.catId;
        block.name = l.catId >= 0 && l.catId < kCategorySlots ? tables.categoryNames.at(l.catId) : QString();
        block.gross += l.value() * l.count;
        block.vat += l.vatOf() * l.count;
        if (l.storno) {
            block.cancelledGross += l.value() * l.count;
            block.cancelledVat += l.vatOf() * l.count;
            cancelledQty += wholeNumber(l.vol) * l.count;
        }
        addStaffLine(s, tables, l);
        // The turnover per rate shows the gross too.
        if (l.isSale())
            for (RateSum& r : tables.rates)
                if (sameRate(r.rate, l.tax)) r.gross += l.value() * l.count;
        previous = l.catId;
        if (withCategories && i == lines.size() - 1) writeBlock();
    }
    pumpMessages();

    if (withCategories) {
        auto closingBlock = [&](const char* caption, double g, double v, double cg, double cv) {
            if (g == 0) return;
            row(lang(caption), fmt(g));
            row(lang("0117"), fmt(v));
            if (cg != 0) {
                row(lang("0103"), fmt(-cg));
                row(lang("0104"), fmt(-cv));
            }
        };
        // Sales without a category and discounts, whose block the loop drops as soon as a named
        // category follows.
        closingBlock("0105", s.noCatGross, s.noCatVat, s.noCatCancelledGross, s.noCatCancelledVat);
        closingBlock("0107", s.discountGross, s.discountVat, s.discountCancelledGross, s.discountCancelledVat);
    }
    roundShownTotals(s);

    // The summary: the shared blocks are laid out as caption and value and
    // take the empty first column here.
    SettlementRows two;
    two.append({QString(28, QLatin1Char('=')), QString(14, QLatin1Char('='))});
    two.append({lang("0113"), fmt(s.gross)});
    for (const RateSum& r : std::as_const(tables.rates))
        two.append({lang("0114") + r.text + QStringLiteral("%: "), fmt(r.gross)});
    two.append({lang("0115"), fmt(s.gross - s.vat)});
    two.append({lang("0116"), fmt(s.vat)});
    for (const RateSum& r : std::as_const(tables.rates))
        two.append({lang("0117") + r.text + QStringLiteral("%: "), fmt(r.vat)});
    addMethodRows(two, tables.methods, fmt, 2);
    two.append({QString(), QString()});
    two.append({lang("0120"), fmt(-s.cancelledGross)});
    two.append({lang("0121"), fmt(-s.cancelledVat)});
    two.append({lang("0122"), count(cancelledQty)});
    two.append({lang("0123"), count(s.bills)});
    two.append({lang("0124"), count(s.items)});
    if (s.discountGross != 0) two.append({lang("0160"), fmt(-s.discountGross)});
    addFoodCounterRows(two, s, fmt);
    addCashInOutRows(two, s, fmt);
    two.append({QString(28, QLatin1Char('=')), QString(14, QLatin1Char('='))});
    two.append({QString(), QString()});
    // Taken once, so the printed date and time belong to the same moment even around midnight.
    const QDateTime now = QDateTime::currentDateTime();
    two.append({lang("0308") + QLatin1Char(' ') + formatDateText(now.date()), QString()});
    two.append({lang("0309") + QLatin1Char(' ') + now.toString(QStringLiteral("HH:mm:ss")), QString()});
    two.append({QString(), QString()});
    // Shifts the two columns one to the right, to line up with the category rows above.
    for (const SettlementRow& r : std::as_const(two))
        rows.append({QString(), r.value(0), r.value(1)});
    return view;
}

MonthTurnoverView buildMonthTurnoverView(const QDate& monthStart, bool withCategories) {
    return buildMonthTurnoverView(objConn(), monthStart, withCategories);
}

SettlementRows monthListRows(const QString& installDatum, const QDate& today) {
    // Stays empty when the installation date cannot be read.
    SettlementRows rows;
    const QDateTime installed = parseDateTimeText(installDatum.trimmed());
    if (!installed.isValid()) return rows;
    const QDate from = installed.date();
    // Months between the two dates, whatever the days: from 15.11.2023 to 10.02.2024 it is 12 + 2
    // - 11 = 3, which gives four rows from February back to November. An installation date in a
    // later month gives a negative number and no rows.
    const int n = (today.year() - from.year()) * 12 + today.month() - from.month();
    for (int i = 0; i <= n; ++i) {
        // addMonths shortens the day where needed: one month before 31 March is the last day of
        // February, so no month is skipped or listed twice.
        const QDate d = today.addMonths(-i);
        rows.append({QStringLiteral("01.%1.%2")
                         .arg(d.month(), 2, 10, QLatin1Char('0'))
                         .arg(d.year(), 4, 10, QLatin1Char('0')),
                     systemMonthName(d.month()), QString::number(d.year())});
    }
    return rows;
}

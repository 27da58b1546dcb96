/*
 * Turns one stored closing number into the finished list of report rows. buildZReportView reads
 * the closing row first and gives up when there is none, then loads names, rates, payment methods,
 * reasons, cash counts and open tables, because the single pass over the line groups adds into
 * those lists. The pass prints category blocks as it goes; everything else is written after it
 * from the gathered sums. Pair holds a gross and VAT sum, Rate and Method wrap it for matching
 * lines, and Builder collects the rows in print order, so the order of the row calls is the
 * layout.
 */
#include "closing/zreport.h"

#include "closing/closinglines.h"
#include "core/convert.h"
#include "core/numbertext.h"
#include "core/database.h"
#include "core/journal.h"
#include "core/language.h"
#include "core/lookups_master.h"
#include "core/lookups_orders.h"
#include "core/lookups_staff.h"
#include "core/settings.h"
#include "core/sqldialect.h"
#include "core/storedtext.h"
#include "printing/receiptnumbers.h"

#include <QMap>
#include <QSqlQuery>
#include <QVector>
#include <cmath>

namespace {

// A setting counts as on only when its text parses to exactly 1; text that gives no number, or
// another number such as 2, counts as off.
bool switchOn(const QString& section, const QString& key) {
    const auto v = parseNumber(readSetting(section, key));
    return v && *v == 1.0;
}

bool zSwitch(const char* key) {
    return switchOn(QStringLiteral("ZABSCHLAG"), QString::fromLatin1(key));
}

QString lang(const char* code) {
    return getLangText(QString::fromLatin1(code));
}

// Adds vol to a whole-number sum n times, rounding to a whole number after each addition. The
// rounding makes the steps matter: from 0, two times 1.5 goes 0, 2, 4 and not 3, and three times
// 0.4 stays 0. A whole vol needs no rounding, so it takes the multiplication shortcut.
qint64 addWhole(qint64 sum, double vol, qint64 n) {
    if (vol == std::trunc(vol)) return sum + qint64(vol) * n;
    double s = double(sum);
    for (qint64 i = 0; i < n; ++i)
        s = vbRound(s + vol, 0);
    return qint64(s);
}

// A gross sum and the VAT belonging to it, kept together so that both cover the same lines.
struct Pair {
    double gross = 0;
    double vat = 0;
    // Adds the line n times instead of adding v * n. A group of equal lines then gives the same
    // floating-point sum as the single lines would, while a product can differ in the last digits
    // and tip a later rounding. A count of 0 adds nothing.
    void add(double v, double t, qint64 n) {
        for (qint64 i = 0; i < n; ++i) {
            gross += v;
            vat += t;
        }
    }
};

// One VAT rate from tbl_Tax with its running sum. The same type serves the overall totals and, as
// separate copies, the split inside each payment method.
struct Rate {
    double tax = 0;
    QString text; // as the captions show it ("7,7")
    Pair sum;
};

// An active payment method. Its name is the key: a line is added here when its cashmode matches
// the name under sameStoredText.
struct Method {
    QString name;
    Pair sum;
    QList<Rate> rates;
};

// One cancellation reason with two independent sets of sums. The after values come from
// TBL_MONITORING, the return values from the closing's own lines that carry this reason's id.
struct Reason {
    qint64 id = 0;
    QString name;
    double afterAmount = 0, afterQty = 0;
    double returnAmount = 0, returnQty = 0;
};

// Running sums of the category being passed over. The storno part is also contained in all, so the
// two must not be added together.
struct Category {
    Pair all;
    Pair storno;
};

class Builder {
public:
    Builder() = default;
    ReportRows rows;

    // The arguments are not in cell order: caption and value come first, and the category number,
    // which fills the leading cell, comes last because few rows have one.
    void row(const QString& c1, const QString& c2 = QString(), const QString& c0 = QString()) {
        rows.append(ReportRow{c0, c1, c2});
    }
    void empty() { row(QString(), QString()); }
    void dashes() { row(QString(55, QLatin1Char('-')), QString(25, QLatin1Char('-'))); }
    void heading(int blanks, const QString& word) {
        dashes();
        row(QString(blanks, QLatin1Char(' ')) + word);
        dashes();
    }
    // Uses the currency member, which has to be set before the first amount is written.
    QString money(double x) const { return formatAmount(x) + QLatin1Char(' ') + currency; }

    QString currency;
};

double r2(double x) {
    return vbRound(x, 2);
}

// Compares two rates by their number text instead of as doubles, so values that print alike count
// as the same rate even when their stored bits differ.
bool taxTextsEqual(double a, double b) {
    return plainNumberText(a) == plainNumberText(b);
}

} // namespace

// Sections are written strictly top to bottom, but most of their figures are known only after the
// pass over the groups, so anything a later section needs must be read or summed before that
// point. When the closing is not found, *cashCountFlag keeps the caller's value.
ReportRows buildZReportView(const QString& closingNumber, ZReportVariant variant, int* cashCountFlag,
                            double posCountedCash, const QDateTime& printedAt,
                            const QList<LineGroup>* lines) {
    QSqlDatabase db = objConn();
    const bool pos = variant == ZReportVariant::Pos;
    Builder b;
    b.currency = readSetting(QStringLiteral("GLOBAL"), QStringLiteral("smCurrency"));
    const QString nr = closingNumber.trimmed();

    // The closing row.
    QDateTime von, bis;
    qint64 personalId = 0, mengeRechnung = 0;
    QString rNummer, bNummer;
    double startGeld = 0; // the opening float the closing expected in the drawer
    {
        QSqlQuery q(db);
        // The bill count, the last numbers and the opening float are taken as stored with the
        // closing, not worked out again from the bills, so a reprint shows the same values.
        q.prepare(QStringLiteral("SELECT DatumVon, DatumBis, PersonalID, MengeRechnung, RNummer, BNummer, "
                                 "Kassenbestand FROM tbl_zabschlag WHERE Nr = ? ORDER BY ID"));
        q.addBindValue(nr);
        // A failed query and an unknown number end the same way, with an empty list. If several
        // rows share the number, the one with the lowest ID is used.
        if (!q.exec() || !q.next()) return {};
        von = sql::readDate(q.value(0));
        bis = sql::readDate(q.value(1));
        personalId = q.value(2).toLongLong();
        mengeRechnung = q.value(3).toLongLong();
        rNummer = q.value(4).toString();
        bNummer = q.value(5).toString();
        startGeld = q.value(6).toDouble();
    }
    pumpMessages();

    // Category names in nameSlots 0..50: the n-th row fills slot n when its ID is n.
    QVector<QString> nameSlots(51);
    QMap<qint64, QString> namesById;
    {
        QSqlQuery q(db);
        q.exec(QStringLiteral("SELECT ID, Catname FROM tbl_kategorien ORDER BY ID"));
        int n = 0;
        while (q.next()) {
            ++n;
            const qint64 id = q.value(0).toLongLong();
            const QString name = q.value(1).toString();
            namesById.insert(id, name);
            // The slot is chosen by row position, not by ID, and a row whose ID differs from its
            // position writes a blank there. The limit of 50 keeps the index inside the 51 slots;
            // later rows are found through namesById alone.
            if (n <= 50) nameSlots[n] = (id == n && !name.isEmpty()) ? name : QStringLiteral(" ");
        }
    }
    // A number above the 50 nameSlots shows the category's own name.
    auto categoryName = [&](qint64 id) {
        // Ids from 0 to 50 are answered from the slots without falling back to namesById. Slot 0
        // is never filled, since n is already 1 at the first row.
        if (id >= 0 && id <= 50) return nameSlots[int(id)];
        return namesById.value(id);
    };

    QList<Rate> rates;
    {
        QSqlQuery q(db);
        q.exec(QStringLiteral("SELECT ID, Tax FROM tbl_Tax ORDER BY ID"));
        while (q.next()) {
            Rate r;
            r.tax = q.value(1).toDouble();
            r.text = plainNumberText(r.tax);
            rates.append(r);
        }
    }

    // What the detail sections need before the pass.
    bool hasCashCount = false;
    qint64 counts[15] = {};
    // The POS caller decides through the flag whether the count is read. When it is not read, the
    // counts stay 0 and hasCashCount stays false, which also drops the cash count section further
    // down.
    const bool readCount = !pos || (cashCountFlag && *cashCountFlag == 1);
    if (readCount) {
        QSqlQuery q(db);
        // The column order must match kCashDenominations, because both are used with the same
        // index: z500 is column 0 and pairs with 500, z001 is column 14 and pairs with 0.01.
        q.prepare(
            QStringLiteral("SELECT z500, z200, z100, z50, z20, z10, z5, z2, z1, z05, z02, z01, z005, z002, "
                           "z001 FROM TBL_ZPROTOKOLL WHERE zZNr = ?"));
        q.addBindValue(nr.toLongLong());
        if (q.exec())
            while (q.next()) { // the last row read gives the counts
                hasCashCount = true;
                for (int i = 0; i < 15; ++i)
                    counts[i] = q.value(i).toLongLong();
            }
        // Reports back whether a count was found; a query that fails also reports 0. This runs
        // only inside the read branch, so a flag other than 1 is left alone.
        if (pos && cashCountFlag) *cashCountFlag = hasCashCount ? 1 : 0;
    }
    double countedTotal = 0;
    for (int i = 0; i < 15; ++i)
        countedTotal += kCashDenominations[i] * double(counts[i]);

    struct OpenTable {
        QString level, table;
        double sum = 0;
    };
    QList<OpenTable> openTables;
    {
        const bool levels =
            readSetting(QStringLiteral("GLOBAL"), QStringLiteral("TischFunktion")).trimmed() ==
            QLatin1String("1");
        QSqlQuery q(db);
        // With levels on, T_NAME holds an ED_OID as text and the join supplies the printed name; a
        // table without a matching detail row drops out of the list. With levels off, T_NAME is
        // read as a table number and turned into a name by getTischName after the rows are read.
        if (levels) {
            q.prepare(
                QStringLiteral("SELECT o.E_NAME, d.ED_NAME, o.T_SUM FROM TBL_ZAB_OTISCHE o INNER JOIN "
                               "TBL_EBENE_DETAILS d ON o.T_NAME = CAST(d.ED_OID AS TEXT) WHERE o.ZID = ?"));
        } else {
            q.prepare(QStringLiteral("SELECT E_NAME, T_NAME, T_SUM FROM TBL_ZAB_OTISCHE WHERE ZID = ?"));
        }
        q.addBindValue(nr.toLongLong());
        QList<OpenTable> read;
        if (q.exec())
            while (q.next())
                read.append({q.value(0).toString(), q.value(1).toString(), q.value(2).toDouble()});
        for (OpenTable& t : read)
            if (!levels) t.table = getTischName(t.table.toLongLong());
        openTables = read;
    }

    QList<Method> methods;
    {
        QSqlQuery q(db);
        q.exec(QStringLiteral("SELECT ZMNAME FROM TBL_ZAHLUNG WHERE ZMAKTIV = 1 ORDER BY ZMID"));
        while (q.next()) {
            Method m;
            m.name = q.value(0).toString();
            // Each method gets its own copy of the rate list, taken while the sums are still zero.
            // The rates therefore have to be loaded before this loop and must not be summed until
            // after it.
            m.rates = rates;
            methods.append(m);
        }
    }
    QList<Reason> reasons;
    {
        QSqlQuery q(db);
        q.exec(QStringLiteral("SELECT ID, Bezeichnung FROM TBL_STORNOGROUND ORDER BY ID"));
        while (q.next())
            reasons.append({q.value(0).toLongLong(), q.value(1).toString()});
    }
    qint64 afterCount = 0;
    {
        QSqlQuery q(db);
        // The period includes von and excludes bis, so an entry made exactly at bis is not counted
        // here and cannot be counted twice when another period starts at that instant.
        q.prepare(
            QStringLiteral("SELECT StornoID, StornoMenge, StornoPreis FROM TBL_MONITORING WHERE M_MODE = 1 "
                           "AND M_DATUM >= ? AND M_DATUM < ? ORDER BY StornoID"));
        q.addBindValue(sql::dateValue(db, von));
        q.addBindValue(sql::dateValue(db, bis));
        if (q.exec())
            while (q.next()) {
                // Counts entries whose StornoID matches no known reason too. The count only
                // decides whether the section is printed; its lines come from the matched reasons.
                ++afterCount;
                for (Reason& r : reasons)
                    if (r.id == q.value(0).toLongLong()) {
                        r.afterAmount += q.value(1).toDouble() * q.value(2).toDouble();
                        r.afterQty += q.value(1).toDouble();
                    }
            }
    }
    pumpMessages();

    // The bills: guests and tips.
    qint64 guests = 0;
    double tips = 0;
    {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        // Equal bills are fetched as one row with their number, so each value below has to be
        // applied COUNT(*) times.
        q.prepare(QStringLiteral("SELECT Artikel, Eingabe, Ausgabe, GastMenge, Trinkgeld, COUNT(*) FROM "
                                 "tbl_bestellungen WHERE Zabschlag = ? GROUP BY Artikel, Eingabe, Ausgabe, "
                                 "GastMenge, Trinkgeld"));
        q.addBindValue(nr);
        if (q.exec())
            while (q.next()) {
                const qint64 n = q.value(5).toLongLong();
                const bool storno = sameStoredText(q.value(0).toString(), QStringLiteral("Storno"));
                const bool cashSlip = flagOf(q.value(1)) == Flag::Yes || flagOf(q.value(2)) == Flag::Yes;
                // Storno bills and cash slips bring no guests, and a bill without a guest number
                // counts as one guest. Three equal bills with GastMenge 2 add 6, and three with
                // NULL add 3. Tips, by contrast, are added for every kind of bill.
                if (!storno && !cashSlip) guests += (q.value(3).isNull() ? 1 : q.value(3).toLongLong()) * n;
                if (!q.value(4).isNull())
                    for (qint64 i = 0; i < n; ++i)
                        tips += q.value(4).toDouble();
            }
    }
    pumpMessages();

    QList<LineGroup> groups;
    // A list passed in is used as it is, without a check that it belongs to this closing number.
    if (lines)
        groups = *lines;
    else
        readLineGroups(db, QStringLiteral("b.Zabschlag = ?"), {nr}, &groups, nullptr);
    pumpMessages();

    // Lines 1 to 7.
    b.row(lang("0569") + QLatin1Char(' ') + nr);
    b.empty();
    b.row(lang("0570") + QLatin1Char(' ') + formatDateTimeText(von));
    b.row(lang("0571") + QStringLiteral("  ") + formatDateTimeText(bis));
    const bool wg = zSwitch("CheckWG");
    if (wg) {
        b.dashes();
        b.row((pos ? QStringLiteral("     ") : QString()) + lang("0572"));
        b.dashes();
    }

    // The pass over the lines, writing each category's block once its last
    // line is summed.
    Pair total, storno, other0, other0Storno, discount, discountStorno, kitchen, counter;
    qint64 stornoQty = 0, soldQty = 0, depositCount = 0, withdrawalCount = 0, returnCount = 0;
    // The expected cash starts at the opening float, and the cash lines are added to it: a float
    // of 200 with cash lines of 50 and -20 gives 230.
    double depositSum = 0, withdrawalSum = 0, cashTarget = startGeld, kitchenQty = 0, counterQty = 0;
    // No category is open yet. The first group triggers a flush, which prints nothing because only
    // ids above 0 get a block.
    qint64 currentCat = -1;
    Category cat;
    // Writes the block of the category just finished and clears its sums. The clearing happens
    // even when nothing is printed, otherwise the sums would run into the next category.
    auto flushCategory = [&]() {
        if (currentCat > 0 && wg) {
            b.row(categoryName(currentCat).left(24), b.money(cat.all.gross), QString::number(currentCat));
            b.row(lang("0117"), b.money(cat.all.vat));
            if (cat.storno.gross != 0) {
                b.row(lang("0103"), b.money(0 - cat.storno.gross));
                b.row(lang("0104"), b.money(0 - cat.storno.vat));
            }
        }
        cat = Category();
    };
    // Needs the groups of one category to stand next to each other, since a block is written as
    // soon as the id changes; a category split in two places would get two blocks. One group can
    // feed several sums at once, for example the total, its rate, its payment method and its
    // category.
    for (const LineGroup& g : groups) {
        if (g.catId != currentCat) {
            flushCategory();
            currentCat = g.catId;
        }
        const double v = g.value();
        const double t = g.vat();
        const qint64 n = g.count;
        const bool cashSlip = g.isDeposit() || g.isWithdrawal();
        const bool sale = !cashSlip;
        const bool stornoLine = g.isStornoBill();
        // Storno lines stay in the total, the rates and the payment methods and are left out only
        // of the sold quantity. A tax rate or cashmode not found in the loaded lists still counts
        // in the total, so the split lines can add up to less than it.
        if (sale) {
            total.add(v, t, n);
            if (!stornoLine) soldQty = addWhole(soldQty, g.vol, n);
            for (Rate& r : rates)
                if (taxTextsEqual(r.tax, g.tax)) r.sum.add(v, t, n);
            for (Method& m : methods)
                if (sameStoredText(m.name, g.cashmode)) {
                    m.sum.add(v, t, n);
                    for (Rate& r : m.rates)
                        if (taxTextsEqual(r.tax, g.tax)) r.sum.add(v, t, n);
                }
        }
        if (stornoLine) {
            storno.add(v, t, n);
            stornoQty = addWhole(stornoQty, g.vol, n);
        }
        // Lines with category 0 get no category block. They are split into discount, recognised by
        // the plu KRT, and the rest; cash slips with category 0 go into neither.
        if (g.catId != 0) {
            cat.all.add(v, t, n);
            if (stornoLine) cat.storno.add(v, t, n);
        } else if (sale && g.plu == QLatin1String("KRT")) {
            discount.add(v, t, n);
            if (stornoLine) discountStorno.add(v, t, n);
        } else if (sale) {
            other0.add(v, t, n);
            if (stornoLine) other0Storno.add(v, t, n);
        }
        if (g.isDeposit()) {
            depositCount += n;
            for (qint64 i = 0; i < n; ++i)
                depositSum += g.price;
        }
        if (g.isWithdrawal()) {
            withdrawalCount += n;
            for (qint64 i = 0; i < n; ++i)
                withdrawalSum += g.price;
        }
        if (g.isCash())
            for (qint64 i = 0; i < n; ++i)
                cashTarget += v;
        // The null test is needed because a null id would convert to 0 and match a reason with ID
        // 0.
        if (!g.stornoId.isNull())
            for (Reason& r : reasons)
                if (r.id == g.stornoId.toLongLong()) {
                    returnCount += n;
                    for (qint64 i = 0; i < n; ++i) {
                        r.returnAmount += v;
                        r.returnQty += g.vol;
                    }
                }
        // Here each line's gross is rounded to three decimals before it is added, and the sum to
        // two after the pass. Twenty lines of 1.2344 give 20 * 1.234 = 24.68, where the unrounded
        // sum 24.688 would give 24.69.
        if (g.mode == 1 || g.mode == 2) {
            Pair& p = g.mode == 1 ? kitchen : counter;
            double& qty = g.mode == 1 ? kitchenQty : counterQty;
            for (qint64 i = 0; i < n; ++i) {
                p.gross += vbRound(v, 3);
                p.vat += t;
                qty += g.vol;
            }
        }
    }
    // The last category has no following group to trigger its block, so it is written here.
    flushCategory();
    // Rounded before the net amount is derived, so that the printed net and VAT add up to the
    // printed gross. With gross 100.004 and VAT 7.147 the rows show 100.00, 7.15 and 92.85;
    // subtracting first would give 92.857, shown as 92.86, one cent too much.
    total.gross = r2(total.gross);
    total.vat = r2(total.vat);
    kitchen.gross = r2(kitchen.gross);
    counter.gross = r2(counter.gross);

    // Lines 8 to 42.
    if (wg) {
        if (other0.gross != 0) {
            b.row(lang("0105"), b.money(other0.gross));
            b.row(lang("0117"), b.money(other0.vat));
            if (other0Storno.gross != 0) {
                b.row(lang("0103"), b.money(0 - other0Storno.gross));
                b.row(lang("0104"), b.money(0 - other0Storno.vat));
            }
        }
        if (discount.gross != 0) {
            b.row(lang("0107"), b.money(discount.gross));
            b.row(lang("0117"), b.money(discount.vat));
            if (discountStorno.gross != 0) {
                b.row(lang("0103"), b.money(0 - discountStorno.gross));
                b.row(lang("0104"), b.money(0 - discountStorno.vat));
            }
        }
    }
    b.row(QString(28, QLatin1Char('=')), QString(13, QLatin1Char('=')));
    b.row(lang("0113"), b.money(total.gross));
    for (const Rate& r : rates)
        b.row(lang("0114") + r.text + QStringLiteral("%: "), b.money(r.sum.gross));
    b.row(lang("0115"), b.money(total.gross - total.vat));
    b.row(lang("0116"), b.money(total.vat));
    for (const Rate& r : rates)
        b.row(lang("0117") + r.text + QStringLiteral("%: "), b.money(r.sum.vat));
    b.empty();
    // Cancellations are shown with the sign turned. Subtracting from 0 gives a plain 0 for an
    // empty sum, where a unary minus would give negative zero.
    b.row(lang("0120"), b.money(0 - storno.gross));
    b.row(lang("0121"), b.money(0 - storno.vat));
    b.row(lang("0122"), QString::number(stornoQty));
    b.row(lang("0123"), QString::number(mengeRechnung));
    b.row(lang("0124"), QString::number(soldQty));
    if (tips != 0) b.row(lang("0576"), b.money(tips));
    // This line depends on the discount alone and appears even when the category blocks are
    // switched off. The sign is turned here, while the category part shows the sum as it was added
    // up.
    if (discount.gross != 0) b.row(lang("0160"), b.money(0 - discount.gross));
    b.empty();
    b.row(lang("0125"), QString::number(depositCount));
    b.row(lang("0126"), b.money(depositSum));
    b.row(lang("0127"), QString::number(withdrawalCount));
    b.row(lang("0128"), b.money(0 - withdrawalSum));
    if (switchOn(QStringLiteral("GLOBAL"), QStringLiteral("Gastprotokoll")))
        b.row(QStringLiteral("Kundenanzahl:"), QString::number(guests));
    b.row(QStringLiteral("letzter Rechnungsnummer:"), rNummer);
    b.row(QStringLiteral("Anzahl den Bestellbons"), bNummer);
    b.empty();
    // The POS uses the amount its caller passes in, even when a stored count was read. The back
    // office uses the stored count, or 0 without one, so the difference is then the whole expected
    // cash with a minus sign.
    const double counted = pos ? posCountedCash : (hasCashCount ? countedTotal : 0.0);
    b.row(QStringLiteral("Kassenendbestand (Soll):"), b.money(cashTarget));
    b.row(QStringLiteral("Kassenbestand (Ist):"), b.money(counted));
    // Negative means cash is missing: 225 counted against 230 expected gives -5.
    b.row(QStringLiteral("Bargeld-Differenz:"), b.money(counted - cashTarget));
    b.empty();

    // The detail sections.
    if (zSwitch("CheckZahlungen")) {
        b.heading(15, QStringLiteral("Zahlungen"));
        const QString end = pos ? QStringLiteral("%:") : QStringLiteral("%: ");
        for (const Method& m : methods) {
            b.row(m.name + QLatin1Char(':'), b.money(r2(m.sum.gross)));
            // Subtracts the two rounded amounts, so the three rows of a method agree to the cent,
            // as in the totals above.
            b.row(QStringLiteral("davon ohne MwSt.:"), b.money(r2(m.sum.gross) - r2(m.sum.vat)));
            b.row(QStringLiteral("davon MwSt.:"), b.money(r2(m.sum.vat)));
            for (const Rate& r : m.rates) {
                b.row(QStringLiteral("davon mit MwSt.") + r.text + end, b.money(r2(r.sum.gross)));
                b.row(QStringLiteral("davon ohne MwSt.") + r.text + end,
                      b.money(r2(r.sum.gross) - r2(r.sum.vat)));
                b.row(QStringLiteral("davon MwSt.") + r.text + end, b.money(r2(r.sum.vat)));
            }
            b.empty();
        }
    }
    if (zSwitch("CheckStornoProtokol0")) {
        const int immediate = getMonitoringAnzahl(von, bis, 2);
        if (immediate > 0) {
            b.heading(13, QStringLiteral("Sofort Storno"));
            b.row(QStringLiteral("Anzahl der storn. Waren:"), QString::number(immediate));
            b.row(QStringLiteral("Gesamt:"), b.money(getMonitoringSumme(von, bis, 2)));
        }
    }
    if (zSwitch("CheckStornoProtokol1") && afterCount > 0) {
        b.heading(11, QStringLiteral("Storno nach Saldo"));
        for (const Reason& r : reasons)
            if (r.afterQty != 0) {
                b.row(r.name + QLatin1Char(':'), plainNumberText(r.afterQty));
                b.row(QStringLiteral("   Gesamt:"), b.money(r2(r.afterAmount)));
            }
    }
    if (zSwitch("CheckStornoProtokol2") && returnCount > 0) {
        b.heading(13, QStringLiteral("Warenrückgabe"));
        for (const Reason& r : reasons)
            if (r.returnQty != 0) {
                b.row(r.name + QLatin1Char(':'), plainNumberText(r.returnQty));
                b.row(QStringLiteral("   Gesamt:"), b.money(r2(r.returnAmount)));
            }
    }
    if (zSwitch("CheckSpeiseTheke")) {
        b.heading(14, QStringLiteral("Hauptsparten"));
        if (kitchen.gross != 0) {
            b.row(QStringLiteral("Speisen:"), plainNumberText(kitchenQty));
            b.row(QStringLiteral("Gesamt Speisen:"), b.money(kitchen.gross));
            b.row(QStringLiteral("davon MwSt.:"), b.money(kitchen.vat));
            b.row(QStringLiteral("davon ohne MwSt.:"), b.money(kitchen.gross - kitchen.vat));
        }
        if (counter.gross != 0) {
            b.empty();
            b.row(QStringLiteral("Theke:"), plainNumberText(counterQty));
            b.row(QStringLiteral("Gesamt Theke:"), b.money(counter.gross));
            b.row(QStringLiteral("davon MwSt.:"), b.money(counter.vat));
            b.row(QStringLiteral("davon ohne MwSt.:"), b.money(counter.gross - counter.vat));
        }
    }
    if (zSwitch("CheckOTische") && !openTables.isEmpty()) {
        b.heading(14, QStringLiteral("Offene Tische"));
        QString lastLevel;
        for (const OpenTable& t : openTables) {
            // A level heading is written when the level differs from that of the row before, so
            // tables of one level share a heading only while they follow each other.
            if (!t.level.isEmpty() && t.level != lastLevel) b.row(QStringLiteral("Ebene: ") + t.level);
            lastLevel = t.level;
            b.row(QStringLiteral("  Tisch: ") + t.table,
                  b.money(parseNumber(formatAmount(t.sum)).value_or(0)));
        }
    }
    // On the POS this needs the switch and also a flag of 1 on entry, because otherwise the count
    // was never read.
    if (zSwitch("CheckZprot") && hasCashCount) {
        b.heading(13, QStringLiteral("Zählprotokoll"));
        for (int i = 0; i < 15; ++i) {
            const QString count = QString::number(counts[i]);
            const QString denomination = formatAmount(kCashDenominations[i]);
            b.row(count.rightJustified(10, QLatin1Char(' ')) + QStringLiteral(" x ") +
                      denomination.rightJustified(7, QLatin1Char(' ')) + QLatin1Char(' ') + b.currency +
                      QStringLiteral(" ="),
                  QLatin1Char(' ') + b.money(kCashDenominations[i] * double(counts[i])));
        }
        b.dashes();
        b.row(QString(18, QLatin1Char(' ')) + QStringLiteral("Gesamt ="), b.money(countedTotal));
        if (pos) b.empty();
    }

    // Lines 43 to 50.
    if (pos) {
        b.row(QString(28, QLatin1Char('=')), QString(13, QLatin1Char('=')));
    } else {
        b.empty();
        b.row(QString(27, QLatin1Char('=')), QString(12, QLatin1Char('=')));
    }
    b.row(lang("0573"));
    b.row(getPersonalName(personalId, 0, 1));
    // Date and time of the closing come from bis, so a reprint repeats them; the moment of
    // printing appears separately below, from printedAt.
    b.row(lang("0574") + QLatin1Char(' ') + formatDateText(bis.date()));
    b.row(lang("0575") + QLatin1Char(' ') + bis.toString(QStringLiteral("HH:mm:ss")));
    b.row(QStringLiteral("Gedruckt am"));
    b.row(formatDateTimeText(printedAt));
    b.empty();
    return b.rows;
}

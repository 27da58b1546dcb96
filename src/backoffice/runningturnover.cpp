/*
 * Sums the bills that no closing has taken into one set of figures and turns these into two lists
 * of ready-formatted rows. Four queries supply the period start, the category names, the tax rates
 * and the bill figures; a fifth loads the sold lines, which a single pass then adds to the
 * category blocks, the payment split, the kitchen and counter sums and the tax rates. The order
 * matters: the period must be known before the bill and line queries, and the sums are rounded
 * before the closing rows and the totals list are written. A failed query ends the run with its
 * error text before a row is written.
 */
#include "backoffice/runningturnover.h"

#include "core/convert.h"
#include "core/database.h"
#include "core/journal.h"
#include "core/language.h"
#include "core/settings.h"
#include "core/sqldialect.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <cmath>

namespace {

// Category numbers run from 1 to 50.
constexpr int kLastCategory = 50;

// One row of tbl_Tax with the sums of the sale lines taxed at that rate. The gross and vat members
// are picked by member pointer when the totals are written, so each stays a plain double.
struct RateFigures {
    QString text; // the rate as shown in captions ("7", "19", "7,7")
    double rate = 0;
    double gross = 0, vat = 0, cashGross = 0, cashVat = 0, otherGross = 0, otherVat = 0;
};

// Running sums of the whole period. They start at zero and are filled unrounded, apart from the
// items and the kitchen and counter gross; some are rounded to the cent before the closing rows
// are written.
struct Figures {
    double gross = 0, vat = 0;
    double cashGross = 0, cashVat = 0, otherGross = 0, otherVat = 0;
    double stornoGross = 0, stornoVat = 0, stornoQty = 0;
    qint64 bills = 0, guests = 0;
    double items = 0;
    double tips = 0;
    double discount = 0, discountVat = 0, discountStorno = 0, discountStornoVat = 0;
    double noCat = 0, noCatVat = 0, noCatStorno = 0, noCatStornoVat = 0;
    double kitchenQty = 0, kitchenGross = 0, kitchenVat = 0;
    double counterQty = 0, counterGross = 0, counterVat = 0;
    qint64 deposits = 0, withdrawals = 0;
    double depositSum = 0, withdrawalSum = 0;
    double cashBalance = 0;
};

// One sold line together with the flags of the bill it belongs to, so the summing pass needs no
// further look at the bill.
struct Line {
    qint64 catId = 0;
    QString plu;
    double price = 0, vol = 0, tax = 0;
    int mode = 0;
    bool deposit = false, withdrawal = false, cash = false, storno = false;
    double gross() const { return vol * price; }
    // Prices include the tax, so the tax is the gross less the net share. A gross of 119 at 19 %
    // gives 119 - 11900 / 119 = 19; a gross of 10 at 7 % gives 10 - 1000 / 107, rounded to 0.654.
    // Three decimals are kept per line so that the sum over many lines stays close before it is
    // cut to the cent.
    double vat() const {
        const double g = gross();
        return vbRound(g - 100.0 * g / (100.0 + tax), 3);
    }
    // Money put into or taken out of the till is not turnover; the lines of storno bills do count
    // as sales.
    bool sale() const { return !deposit && !withdrawal; }
};

// Any number other than 0 is true, so both 1 and -1 work; NULL reads as 0 and is false.
bool flag(const QVariant& v) {
    return v.toLongLong() != 0;
}

QString lang(const char* code) {
    return getLangText(QString::fromLatin1(code));
}

// Up to 15 significant digits without trailing zeros: 3.0 becomes "3" and 2.5 becomes "2.5".
// Binary noise such as 0.1 + 0.2 comes out as "0.3".
QString plain(double n) {
    return QString::number(n, 'g', 15);
}

QString failure(const QSqlQuery& q) {
    return QStringLiteral("%1 : %2").arg(q.lastError().nativeErrorCode(), q.lastError().text());
}

} // namespace

// One query object serves all statements, so each result is read to its end before the next one
// starts. The lists are first written to after the last query, which is why an early return leaves
// them empty.
RunningTurnoverView setUmsatzView(const QSqlDatabase& db, const QDateTime& now) {
    RunningTurnoverView view;
    const QString currency = readSetting(QStringLiteral("GLOBAL"), QStringLiteral("smCurrency"));
    auto money = [&currency](double x) { return formatAmount(x) + QLatin1Char(' ') + currency; };

    QSqlQuery q(db);
    // Rows are read once from front to back, so the driver need not keep them for scrolling. This
    // has to be set before the first exec.
    q.setForwardOnly(true);

    // The period: from the oldest bill no closing has taken, up to now.
    view.to = now;
    // With no open bill the start equals the end, and the half-open period then matches no row.
    view.from = now;
    if (!q.exec(QStringLiteral("SELECT MIN(Datum) FROM tbl_bestellungen WHERE Zabschlag = '0'"))) {
        view.error = failure(q);
        return view;
    }
    // MIN over no rows still returns one row, holding NULL, so a successful next() alone does not
    // mean that a bill was found.
    if (q.next() && !q.value(0).isNull()) {
        const QDateTime oldest = sql::readDate(q.value(0));
        if (oldest.isValid()) view.from = oldest;
    }

    // Category names by row position: row n names category n only when its ID is n.
    QStringList names(kLastCategory + 1, QString());
    if (!q.exec(QStringLiteral("SELECT ID, Catname FROM tbl_kategorien ORDER BY ID"))) {
        view.error = failure(q);
        return view;
    }
    // With the IDs 1, 2 and 4 the third row does not match its position, so slot 3 gets a blank,
    // and slot 4 stays empty because there is no fourth row. Slot 0 is unused.
    for (int n = 1; q.next() && n <= kLastCategory; ++n)
        names[n] = q.value(0).toLongLong() == n && !q.value(1).isNull() ? q.value(1).toString()
                                                                        : QStringLiteral(" ");
    pumpMessages();

    QList<RateFigures> rates;
    if (!q.exec(QStringLiteral("SELECT Tax FROM tbl_Tax ORDER BY ID"))) {
        view.error = failure(q);
        return view;
    }
    while (q.next()) {
        RateFigures r;
        r.rate = q.value(0).toDouble();
        // Only the caption gets a decimal comma (7.7 becomes "7,7"); the number itself is kept for
        // matching the lines.
        r.text = QString::number(r.rate, 'g', 15).replace(QLatin1Char('.'), QLatin1Char(','));
        rates.append(r);
    }
    pumpMessages();

    // Shared by the bill and the line query. The start is included and the end is not. Column
    // names carry the table name because the line query joins a second table.
    const QString period = QStringLiteral(" WHERE tbl_bestellungen.Zabschlag = '0' AND "
                                          "tbl_bestellungen.Datum >= ? AND tbl_bestellungen.Datum < ?");
    // The placeholders are positional: start first, then end. Call it after each prepare, which
    // drops the values bound before.
    auto bindPeriod = [&] {
        q.addBindValue(sql::dateValue(db, view.from));
        q.addBindValue(sql::dateValue(db, view.to));
    };

    Figures f;
    q.prepare(QStringLiteral("SELECT Artikel, Eingabe, Ausgabe, GastMenge, Trinkgeld FROM tbl_bestellungen") +
              period);
    bindPeriod();
    if (!q.exec()) {
        view.error = failure(q);
        return view;
    }
    while (q.next()) {
        // Storno bills, deposits, withdrawals and bills without an Artikel value count neither as
        // bills nor towards the guests.
        const bool counted = !q.value(0).isNull() && q.value(0).toString() != QLatin1String("Storno") &&
                             !flag(q.value(1)) && !flag(q.value(2));
        if (counted) {
            ++f.bills;
            // A bill booked without a guest count was still one party.
            f.guests += q.value(3).isNull() || q.value(3).toString().trimmed().isEmpty()
                            ? 1
                            : q.value(3).toLongLong();
        }
        // Tips are taken from every bill of the period, including those not counted above. The
        // value is read as text, so an empty or non-numeric entry adds nothing.
        bool numeric = false;
        const double tip = q.value(4).toString().toDouble(&numeric);
        if (numeric) f.tips += tip;
    }
    pumpMessages();

    QList<Line> lines;
    // The inner join yields one row per sold line with the flags of its bill repeated. The sort by
    // category is required by the pass below, which closes a category as soon as the next one
    // begins.
    q.prepare(
        QStringLiteral("SELECT tbl_vwaren.CatID, tbl_vwaren.PLU, tbl_vwaren.ProdPrice, tbl_vwaren.ProdVol, "
                       "tbl_vwaren.ProdTax, tbl_vwaren.Mode, tbl_bestellungen.Eingabe, "
                       "tbl_bestellungen.Ausgabe, tbl_bestellungen.Cashmode, tbl_bestellungen.Artikel "
                       "FROM tbl_bestellungen INNER JOIN tbl_vwaren ON tbl_bestellungen.ID = "
                       "tbl_vwaren.BonNr") +
        period +
        // A line without a category counts as category 0 and comes first on
        // every backend (PostgreSQL would sort NULL last).
        QStringLiteral(
            " AND tbl_vwaren.ProdName IS NOT NULL ORDER BY COALESCE(tbl_vwaren.CatID, 0), tbl_vwaren.ID"));
    bindPeriod();
    if (!q.exec()) {
        view.error = failure(q);
        return view;
    }
    // The lines are collected first because the pass below has to know which one is the last.
    while (q.next()) {
        Line l;
        l.catId = q.value(0).toLongLong(); // an empty category is none
        l.plu = q.value(1).toString();
        l.price = q.value(2).toDouble();
        l.vol = q.value(3).toDouble();
        l.tax = q.value(4).toDouble();
        l.mode = q.value(5).toInt();
        l.deposit = flag(q.value(6));
        l.withdrawal = flag(q.value(7));
        // Only "Bar" is cash; any other value, also an empty one, falls under the other payments.
        l.cash = q.value(8).toString() == QLatin1String("Bar");
        l.storno = q.value(9).toString() == QLatin1String("Storno");
        lines.append(l);
    }

    QList<QStringList>& cat = view.categories;
    // The category being summed. An id of 0 means that none has been started yet.
    struct Block {
        qint64 id = 0;
        double gross = 0, vat = 0, stornoGross = 0, stornoVat = 0;
    } block;
    // Writes two rows for a finished category, or four when its storno gross is not 0. Storno sums
    // are shown with their sign turned: -5 appears as 5. Number and name stand in the first row
    // only.
    auto writeBlock = [&] {
        // A category beyond the 50 slots has no name, as a slot whose row is missing.
        const QString name =
            block.id >= 1 && block.id <= kLastCategory ? names.at(block.id) : QStringLiteral(" ");
        cat.append({QString(), QString::number(block.id), name.left(24), money(block.gross)});
        cat.append({QString(), QString(), lang("0102"), money(block.vat)});
        if (block.stornoGross != 0) {
            cat.append({QString(), QString(), lang("0103"), money(-block.stornoGross)});
            cat.append({QString(), QString(), lang("0104"), money(-block.stornoVat)});
        }
    };

    qint64 previous = 0;
    // Categories are closed on change. With the categories 0, 3, 3, 5 the first 3 starts a block
    // and writes nothing, the 5 writes block 3 and starts its own, and the end of the list writes
    // block 5.
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const Line& l = lines.at(i);
        const double g = l.gross();
        const double t = l.vat();
        // A category block takes every line that carries its number, whereas lines without a
        // category are counted here only when they are sales.
        if (l.catId != 0) {
            if (l.catId != previous) {
                if (block.id != 0) writeBlock();
                block = Block();
                block.id = l.catId;
            }
            block.gross += g;
            block.vat += t;
            if (l.storno) {
                block.stornoGross += g;
                block.stornoVat += t;
            }
        } else if (l.sale()) {
            // Among the lines without a category the PLU "KRT" marks a discount; all others go
            // into the sum without category.
            const bool discount = l.plu == QLatin1String("KRT");
            (discount ? f.discount : f.noCat) += g;
            (discount ? f.discountVat : f.noCatVat) += t;
            if (l.storno) {
                (discount ? f.discountStorno : f.noCatStorno) += g;
                (discount ? f.discountStornoVat : f.noCatStornoVat) += t;
            }
        }
        // No later line is left to close the last block. This relies on lines without a category
        // coming first: if they came last, the last category would not be written.
        if (i == lines.size() - 1 && l.catId != 0) writeBlock();
        previous = l.catId;

        if (l.storno) {
            f.stornoQty += l.vol;
            f.stornoVat += t;
            f.stornoGross += g;
        }
        // Deposits and withdrawals add the price alone, without the quantity. They are left out of
        // the turnover, tax rate and item sums.
        if (l.deposit) {
            ++f.deposits;
            f.depositSum += l.price;
        }
        if (l.withdrawal) {
            ++f.withdrawals;
            f.withdrawalSum += l.price;
        }
        // Storno lines stay in the turnover with their own sign but not in the item count. That
        // count is rounded to a whole number after each line, so 2 items plus a quantity of 0.3
        // remain 2.
        if (l.sale()) {
            f.vat += t;
            f.gross += g;
            if (!l.storno) f.items = vbRound(f.items + l.vol, 0);
            (l.cash ? f.cashGross : f.otherGross) += g;
            (l.cash ? f.cashVat : f.otherVat) += t;
        }
        // Modes 1 and 2 feed the "Speisen" and "Theke" blocks; a line with another mode is in
        // neither. The sale flag is not asked here.
        if (l.mode == 1) {
            f.kitchenGross += vbRound(g, 3);
            f.kitchenVat += t;
            f.kitchenQty += l.vol;
        } else if (l.mode == 2) {
            f.counterGross += vbRound(g, 3);
            f.counterVat += t;
            f.counterQty += l.vol;
        }
        // Unlike the cash turnover, this also takes the deposit and withdrawal lines of cash
        // bills, at quantity times price.
        if (l.cash) f.cashBalance += g;
        if (l.sale()) {
            for (RateFigures& r : rates) {
                // Rates are compared with a small tolerance because both are floating-point
                // numbers. A line whose tax is not in tbl_Tax counts in the totals but in no rate
                // row.
                if (std::fabs(r.rate - l.tax) > 1e-9) continue;
                r.gross += g;
                r.vat += t;
                (l.cash ? r.cashGross : r.otherGross) += g;
                (l.cash ? r.cashVat : r.otherVat) += t;
            }
        }
    }
    pumpMessages();

    auto row = [&cat](const QString& label, const QString& value) {
        cat.append({QString(), QString(), label, value});
    };
    // Each optional group depends on its gross sum: when that is exactly 0, its tax and storno
    // rows are left out as well.
    if (f.noCat != 0) {
        row(lang("0105"), money(f.noCat));
        row(lang("0102"), money(f.noCatVat));
        if (f.noCatStorno != 0) {
            row(lang("0103"), money(-f.noCatStorno));
            row(lang("0104"), money(-f.noCatStornoVat));
        }
    }
    if (f.tips != 0) row(lang("0106"), money(f.tips));
    if (f.discount != 0) {
        row(lang("0107"), money(f.discount));
        row(lang("0102"), money(f.discountVat));
        if (f.discountStorno != 0) {
            row(lang("0103"), money(-f.discountStorno));
            row(lang("0104"), money(-f.discountStornoVat));
        }
    }
    // Rounding comes before the net is derived, so the printed figures add up. A gross of 10.004
    // with 1.597 tax becomes 10.00 and 1.60, net 8.40; from the unrounded values the net would
    // show as 8.41 and the sum would be a cent too high.
    for (double* x : {&f.vat, &f.gross, &f.cashGross, &f.cashVat, &f.otherGross, &f.otherVat, &f.kitchenGross,
                      &f.counterGross})
        *x = vbRound(*x, 2);
    view.dblGesamtUmsatz = f.gross;
    row(QString(44, QLatin1Char('-')), QString(20, QLatin1Char('-')));
    row(lang("0108"), money(f.gross));
    row(lang("0109"), money(f.gross - f.vat));
    row(lang("0110"), money(f.vat));

    QList<QStringList>& tot = view.totals;
    auto add = [&tot](const QString& label, const QString& value) { tot.append({label, value}); };
    auto blank = [&add] { add(QString(), QString()); };
    // Writes one row per tax rate in the order of tbl_Tax, also when the sum is 0. The member
    // pointer selects which sum is shown, so one lambda serves gross and tax of all payment
    // groups.
    auto rateRows = [&](const char* code, double RateFigures::*member) {
        for (const RateFigures& r : std::as_const(rates))
            add(lang(code) + r.text + QStringLiteral("%: "), money(r.*member));
    };
    add(lang("0111") + QLatin1Char(' ') + formatDateTimeText(view.from), QString());
    add(lang("0112") + QLatin1Char(' ') + formatDateTimeText(view.to), QString());
    blank();
    add(lang("0113"), money(f.gross));
    rateRows("0114", &RateFigures::gross);
    add(lang("0115"), money(f.gross - f.vat));
    add(lang("0116"), money(f.vat));
    rateRows("0102", &RateFigures::vat);
    blank();
    add(lang("0118"), money(f.cashGross));
    rateRows("0114", &RateFigures::cashGross);
    add(lang("0116"), money(f.cashVat));
    rateRows("0117", &RateFigures::cashVat);
    blank();
    add(lang("0119"), money(f.otherGross));
    rateRows("0114", &RateFigures::otherGross);
    add(lang("0116"), money(f.otherVat));
    rateRows("0117", &RateFigures::otherVat);
    blank();
    // The sign is turned as in the category blocks; the quantity two rows below keeps its own.
    add(lang("0120"), money(-f.stornoGross));
    add(lang("0121"), money(-f.stornoVat));
    add(lang("0122"), plain(f.stornoQty));
    add(lang("0123"), plain(f.bills));
    add(lang("0124"), plain(f.items));
    if (f.tips != 0) add(lang("0106"), money(f.tips));
    // Shown with the opposite sign to the discount row of the category list.
    if (f.discount != 0) add(lang("0107"), money(-f.discount));
    // The kitchen and counter blocks appear only when their rounded gross is not 0.
    if (f.kitchenGross != 0) {
        blank();
        add(QStringLiteral("Speisen:"), plain(f.kitchenQty));
        add(QStringLiteral("Gesamt Speisen:"), money(f.kitchenGross));
        add(QStringLiteral("davon MwSt.:"), money(f.kitchenVat));
        add(QStringLiteral("davon ohne MwSt.:"), money(f.kitchenGross - f.kitchenVat));
    }
    if (f.counterGross != 0) {
        blank();
        add(QStringLiteral("Theke:"), plain(f.counterQty));
        add(QStringLiteral("Gesamt Theke:"), money(f.counterGross));
        add(QStringLiteral("davon MwSt.:"), money(f.counterVat));
        add(QStringLiteral("davon ohne MwSt.:"), money(f.counterGross - f.counterVat));
    }
    blank();
    add(lang("0125"), plain(f.deposits));
    add(lang("0126"), money(f.depositSum));
    add(lang("0127"), plain(f.withdrawals));
    add(lang("0128"), money(-f.withdrawalSum));
    // The guest row depends on a setting that must be exactly "1" apart from blanks; the guests
    // are summed in either case.
    if (readSetting(QStringLiteral("GLOBAL"), QStringLiteral("Gastprotokoll")).trimmed() ==
        QLatin1String("1"))
        add(QStringLiteral("Kundenanzahl:"), plain(f.guests));
    blank();
    add(lang("0129"), money(f.cashBalance));
    return view;
}

// The clock is read once, so the query limit and the printed end time are the same moment.
RunningTurnoverView setUmsatzView() {
    return setUmsatzView(objConn(), QDateTime::currentDateTime());
}

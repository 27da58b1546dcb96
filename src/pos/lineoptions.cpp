/*
 * Handles the side dish and the ingredient options of one order line, from reading its tbl_temp
 * row to writing the choice back. Options are stored as two parallel texts, codes and prices,
 * matched only by position: readLineDetails fetches them, optionsOfLine turns them into rows,
 * addZutatOption and setOptionPrefix change those rows, and optionsForSave folds them into texts
 * again for saveLineZutaten. Both stores go through updateLine, and a terminal message follows
 * only a stored change. The layout functions are plain arithmetic without database access, and
 * nothing is kept between calls.
 */
#include "pos/lineoptions.h"

#include "core/convert.h"
#include "core/sqldialect.h"
#include "pos/lineedit.h"
#include "pos/orderlist.h"
#include "pos/terminalmessages.h"

#include <QSqlQuery>
#include <QVariant>
#include <cmath>

namespace {

// The design size of the first side-dish button.
constexpr int kBeilageButtonWidth = 2535;
constexpr int kBeilageButtonHeight = 735;

// Line IDs arrive as text; blanks around the number are accepted, while empty or non-numeric text
// gives nullopt, so no statement runs for it.
std::optional<qint64> idOf(const QString& text) {
    bool ok = false;
    const qint64 id = text.trimmed().toLongLong(&ok);
    if (!ok) return std::nullopt;
    return id;
}

// Runs an update of the order line `lineId`, whose ID is bound after
// `values`; a statement that changes no row means the line is gone.
LineUpdateResult updateLine(const QSqlDatabase& db, const QString& lineId, const QString& statement,
                            QVariantList values, const QVariantList& after = {}) {
    LineUpdateResult r;
    const std::optional<qint64> id = idOf(lineId);
    if (!id) {
        r.lineMissing = true;
        return r;
    }
    int rows = 0;
    // The values are bound by position: first `values`, then the ID, then `after`, so the
    // placeholders of a statement must stand in that order. When the statement fails, only `error`
    // is set and both flags stay false.
    if (!sql::exec(db, statement, values << *id << after, &r.error, &rows)) return r;
    if (rows == 0) {
        r.lineMissing = true;
        return r;
    }
    r.stored = true;
    return r;
}

} // namespace

// --- Side dishes ----------------------------------------------------------------

BeilageLayout layoutBeilageButtons(int count, QSize dialog, int pbMainWidth, int screenWidth) {
    BeilageLayout l;
    double s = 1;
    if (pbMainWidth > 18000) {
        s = double(screenWidth) / 18000;
        l.fontSize = 14;
    }
    // Without side dishes the single button keeps its unscaled size, even where the font has
    // already grown to 14.
    if (count <= 0) {
        l.buttons << QRect(30, 30, kBeilageButtonWidth, kBeilageButtonHeight);
        return l;
    }
    // Rounds up, so 5 buttons take 3 rows and the last one stands alone on the left.
    const int rows = (count + 1) / 2;
    // w and h are distances from one button to the next, gap included; the drawn button is 30 * s
    // smaller. At s = 1 a dialog 6090 wide gives w = 3000: buttons 2970 wide at x = 30 and x =
    // 3030.
    const double w = (dialog.width() - 90 * s) / 2;
    double h = kBeilageButtonHeight * s;
    // Rows shrink only when they would not fit. 20 buttons in a height of 6000 need 10 rows, and
    // 765 * 10 is too much, so h becomes 600 - 30 = 570 and the last row ends at 5700.
    if ((h + 30 * s) * rows > dialog.height()) h = double(dialog.height()) / rows - 30 * s;
    for (int i = 0; i < count; ++i)
        l.buttons << QRect(int(std::lround(30 * s + w * (i % 2))), int(std::lround(30 * s + h * (i / 2))),
                           int(std::lround(w - 30 * s)), int(std::lround(h - 30 * s)));
    return l;
}

QStringList readBeilageNames(const QSqlDatabase& db) {
    QStringList names;
    QSqlQuery q(db);
    if (!sql::run(q,
                  QStringLiteral("SELECT Beilage FROM tbl_beilage ORDER BY ") +
                      sql::nullsSmallest(QStringLiteral("SortID")) + QStringLiteral(", ID"),
                  {}))
        return names;
    // A Null name still yields an entry, as an empty string, so the list has one entry per table
    // row.
    while (q.next())
        names << (q.value(0).isNull() ? QString() : q.value(0).toString());
    return names;
}

LineUpdateResult storeBeilage(const OrderContext& ctx, const QString& lineId, const QString& name) {
    const LineUpdateResult r =
        updateLine(ctx.db, lineId, QStringLiteral("UPDATE tbl_temp SET tpBeilage = ? WHERE ID = ? AND tpBonID = ?"),
                   {name}, {ctx.bonNr});
    if (r.stored && ctx.isOrderTerminal() && ctx.sendTerminalMessage)
        ctx.sendTerminalMessage(termmsg::lineSideDish(ctx.bonNr, lineId.trimmed(), name));
    return r;
}

// --- Ingredient options ------------------------------------------------------------

qint64 ZutatOption::ingredientId() const {
    // Cuts off the option letter: "15b" gives 15. An empty code, or one whose rest is no number,
    // gives 0.
    return code.left(code.size() - 1).toLongLong();
}

QChar optionLetter(const QString& prefixWord) {
    if (prefixWord == QLatin1String("ohne")) return QLatin1Char('a');
    if (prefixWord == QLatin1String("extra")) return QLatin1Char('b');
    return QLatin1Char('c');
}

ZutatOption makeZutatOption(const QString& prefixWord, const QString& name, qint64 id, double price) {
    ZutatOption o;
    // The letter is provisional: setOptionPrefix reads the ID back out of the code, so a complete
    // code must be there before the call.
    o.code = QString::number(id) + QLatin1Char('c');
    setOptionPrefix(o, prefixWord, name);
    o.priceText = formatAmount(price);
    return o;
}

// The text is rebuilt rather than edited, so `name` has to be the bare ingredient name without an
// earlier prefix. The ID survives and the letter is replaced: "12a" with "extra" becomes "12b".
// The price text is left alone.
void setOptionPrefix(ZutatOption& option, const QString& prefixWord, const QString& name) {
    option.text = prefixWord.isEmpty() ? name : prefixWord + QLatin1Char(' ') + name;
    option.code = QString::number(option.ingredientId()) + optionLetter(prefixWord);
}

int addZutatOption(QList<ZutatOption>& list, const ZutatOption& option) {
    for (int i = 0; i < list.size(); ++i) {
        // Only the ID is compared, not the letter, so "12b" takes the place of "12a".
        if (list[i].ingredientId() == option.ingredientId()) {
            list[i] = option;
            return i;
        }
    }
    list.append(option);
    return int(list.size()) - 1;
}

QList<ZutatOption> optionsOfLine(const QString& codes, const QString& prices,
                                 const QList<std::pair<qint64, QString>>& ingredients) {
    QList<ZutatOption> rows;
    QString t = codes;
    t.remove(QLatin1Char(' '));
    if (t.isEmpty()) return rows;
    const QStringList codeList = t.split(QLatin1Char(','));
    const QStringList priceList = prices.split(QLatin1Char('#'));
    // Walking the ingredients rather than the codes gives the result their order and drops codes
    // of unknown ingredients. For "15b,12a" with "1,00#0,00" and ingredients 12 and 15, the first
    // row is 12 with code index 1 and price 0,00, the second is 15 with index 0 and price 1,00.
    for (const auto& [id, name] : ingredients) {
        const QString key = QString::number(id);
        for (int j = 0; j < codeList.size(); ++j) {
            const QString& code = codeList[j];
            // The length test keeps ID 1 from matching "15b", which also starts with "1".
            if (code.size() != key.size() + 1 || !code.startsWith(key)) continue;
            const QChar letter = code.back();
            if (letter != QLatin1Char('a') && letter != QLatin1Char('b') && letter != QLatin1Char('c')) continue;
            ZutatOption o;
            o.text = letter == QLatin1Char('a')   ? QStringLiteral("ohne ") + name
                     : letter == QLatin1Char('b') ? QStringLiteral("extra ") + name
                                                  : name;
            // j counts every code, including skipped ones, because the price sits at the same
            // position. A missing or unreadable price counts as 0.
            o.priceText = formatAmount(parseNumber(priceList.value(j)).value_or(0));
            o.code = code;
            rows << o;
            break;
        }
    }
    return rows;
}

LineOptionsSave optionsForSave(double basePrice, const QList<ZutatOption>& options) {
    LineOptionsSave s;
    qint64 cents = amountCents(basePrice);
    QStringList codes, prices;
    for (const ZutatOption& o : options) {
        // Sums the price as shown in the row, in whole cents, so binary fractions cannot add up:
        // 7.50 with options of 1,00 and 0,50 is 750 + 100 + 50 = 900 cents.
        cents += amountCents(parseNumber(o.priceText).value_or(0));
        codes << o.code;
        prices << o.priceText;
    }
    s.price = options.isEmpty() ? basePrice : centsAmount(cents);
    s.codes = codes.join(QStringLiteral(", "));
    // The price texts can contain a decimal comma, so a comma could not separate them.
    s.prices = prices.join(QLatin1Char('#'));
    return s;
}

LineUpdateResult saveLineZutaten(const OrderContext& ctx, const QString& lineId, qint64 lineOrder,
                                 const LineOptionsSave& save) {
    const LineUpdateResult r = updateLine(ctx.db, lineId,
                                          QStringLiteral("UPDATE tbl_temp SET tpProdPrice = ?, tpZutaten = ?, "
                                                         "tpZutatenText = ? WHERE ID = ? AND tpBonID = ?"),
                                          {save.price, save.codes, save.prices}, {lineOrder});
    // The message repeats the price and both texts just stored, with the ID that lineTerminalId
    // gives for the line. The order is `lineOrder`, not the one in `ctx`.
    if (r.stored && ctx.isOrderTerminal() && ctx.sendTerminalMessage)
        ctx.sendTerminalMessage(
            termmsg::lineIngredients(lineTerminalId(ctx.db, lineId), lineOrder, save.price, save.codes, save.prices));
    return r;
}

std::optional<LineDetails> readLineDetails(const QSqlDatabase& db, const QString& lineId, int shownHH,
                                           const QDate& today) {
    const std::optional<qint64> id = idOf(lineId);
    if (!id) return std::nullopt;
    QSqlQuery q(db);
    if (!sql::run(q,
                  QStringLiteral("SELECT tpProdName, tpProdTax, tpProdAltPrice, tpBonID, tpHHRabatt, tpCatID, "
                                 "tpMode, tpProdVol, tpZutaten, tpZutatenText, tpPLU FROM tbl_temp WHERE ID = ?"),
                  {*id}) ||
        !q.next())
        return std::nullopt;
    LineDetails d;
    d.name = q.value(0).toString();
    d.tax = q.value(1).toDouble();
    // Taken from tpProdAltPrice, which saveLineZutaten does not write, so option prices saved
    // earlier are not part of the base price.
    d.basePrice = q.value(2).toDouble();
    d.bonNr = q.value(3).toLongLong();
    d.hhFlag = q.value(4).toInt();
    d.catId = q.value(5).toInt();
    d.mode = q.value(6).toInt();
    d.quantity = vbCInt(q.value(7).toDouble()).value_or(0);
    d.codes = q.value(8).isNull() ? QString() : q.value(8).toString();
    d.prices = q.value(9).isNull() ? QString() : q.value(9).toString();
    const QString plu = q.value(10).toString();

    double hhPrice = 0;
    if (d.hhFlag == 1) {
        const QVariant v =
            sql::scalar(db, QStringLiteral("SELECT PriceHH FROM tbl_artikel WHERE PLU = ? ORDER BY ID"), {plu});
        hhPrice = v.isValid() && !v.isNull() ? v.toDouble() : 0;
    }
    const double total = d.basePrice * d.quantity;
    // The category discount steps in when no article price other than 0 was found. A total of
    // 12.00 with 25 percent gives 9.00; without a rule the discount is 0 and the full total
    // stands.
    if (shownHH == 1 && hhPrice == 0) {
        const std::optional<HappyHourRule> rule = readHappyHourRule(db, d.catId, weekdayNumber(today));
        const int rabatt = rule ? rule->rabatt : 0;
        hhPrice = vbRound(total - total / 100 * rabatt, 2);
    }
    d.priceText = formatAmount(total);
    d.quantityText = QString::number(d.quantity);
    d.taxText = plainNumberText(d.tax);
    d.hhPriceText = shownHH == 1 ? formatAmount(hhPrice) : QStringLiteral("kein");
    return d;
}

QList<std::pair<qint64, QString>> readZutatButtons(const QSqlDatabase& db, int mode) {
    QList<std::pair<qint64, QString>> rows;
    QSqlQuery q(db);
    if (!sql::run(q, QStringLiteral("SELECT ID, Zutaten FROM tbl_zutaten WHERE ArtikelMode = ? ORDER BY ID"), {mode}))
        return rows;
    while (q.next())
        rows.append({q.value(0).toLongLong(), q.value(1).isNull() ? QString() : q.value(1).toString()});
    return rows;
}

std::array<std::optional<double>, 4> readZutatPrices(const QSqlDatabase& db, qint64 id) {
    std::array<std::optional<double>, 4> prices{};
    QSqlQuery q(db);
    if (!sql::run(q, QStringLiteral("SELECT Preis1, Preis2, Preis3, Preis4 FROM tbl_zutaten WHERE ID = ?"), {id}) ||
        !q.next())
        return prices;
    // Null stays nullopt while a stored 0 stays 0; shownPriceButtons hides the button for both,
    // except the first.
    for (int i = 0; i < 4; ++i)
        if (!q.value(i).isNull()) prices[size_t(i)] = q.value(i).toDouble();
    return prices;
}

std::array<bool, 4> shownPriceButtons(const std::array<std::optional<double>, 4>& prices) {
    std::array<bool, 4> shown{true, false, false, false};
    for (size_t i = 1; i < 4; ++i)
        shown[i] = prices[i].has_value() && *prices[i] != 0;
    return shown;
}

int zutatButtonColumns(const QString& setting) {
    const std::optional<int> n = vbCInt(setting);
    // Text that is no number gives 3, but a number below 1, such as "0", gives 1.
    if (!n) return 3;
    return std::max(*n, 1);
}

QList<QRect> layoutZutatButtons(int count, int columns, QSize area) {
    QList<QRect> rects;
    if (count <= 0) return rects;
    // Guards the divisions below against a column count of 0. With 7 buttons, 3 columns and an
    // area of 3060 x 1560 there are 3 rows, w = 1000 and h = 500, so button 4 lies at (1035, 535)
    // and measures 955 x 455.
    const int c = std::max(columns, 1);
    const int rows = (count + c - 1) / c;
    const double w = double(area.width() - 60) / c;
    const double h = double(area.height() - 60) / rows;
    for (int i = 0; i < count; ++i)
        rects << QRect(int(std::lround(35 + w * (i % c))), int(std::lround(35 + h * (i / c))),
                       int(std::lround(w - 45)), int(std::lround(h - 45)));
    return rects;
}

/*
 * Turns a key press or typed entry on the till into one stored order line. A booking checks the
 * terminal link, the open order and the input first, then reads the article where there is one,
 * prices it under the happy-hour rule and stores it through storeLine and insertTempLine. What
 * follows a stored line, such as clearing the quantity entry and sending the terminal message,
 * happens only once the transaction has committed, because the message needs the new line id. The
 * state shared between steps is the caller's OrderContext, which is only read, and its
 * QuantityEntry, which survives a refused booking. The remaining functions read keys, names,
 * prices and tax rates for the screen and report a failed query as an empty or default result.
 */
#include "pos/orderentry.h"

#include "core/convert.h"
#include "core/journal.h"
#include "core/orderlocks.h"
#include "core/sqldialect.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <cmath>

namespace {

bool ensureOrderRow(const OrderContext& ctx, QString* error);

// Writes the line; the result says Booked with its id, or DatabaseError.  A
// line of any kind (an article, a free article, a free text) is stored only
// with its order's row: an order whose row went meanwhile (closed or paid at
// another terminal) is opened again, as for its first line, so the line
// stays open on its table instead of landing on the next guest's ticket.
bool storeLine(const OrderContext& ctx, const TempLine& line, bool activate, OrderBookingResult& r) {
    // Set by insertTempLine only when the order's row was looked for and not found. Other failures
    // leave it false, so a plain database error never leads to an order being opened.
    bool missing = false;
    std::optional<qint64> id = insertTempLine(ctx.db, line, activate, &r.error, &missing);
    // One more try, not a loop: if the row vanishes again between opening and inserting, the
    // booking ends as DatabaseError. The first insert's transaction is already rolled back here,
    // so the order is opened outside of it.
    if (missing && ensureOrderRow(ctx, &r.error))
        id = insertTempLine(ctx.db, line, activate, &r.error, &missing);
    r.status = id ? BookingStatus::Booked : BookingStatus::DatabaseError;
    if (id) r.lineId = *id;
    return id.has_value();
}

using sql::run;

// Keeps a database Null apart from other values by giving a null QString, which still tests as
// empty.
QString textOf(const QVariant& v) {
    return v.isNull() ? QString() : v.toString();
}

// A stored colour: a number (or its decimal text); nullopt for empty or Null.
std::optional<qint64> colourOf(const QVariant& v) {
    // Whole numbers are tried first so that large values are not passed through a double. Other
    // number texts are rounded to the nearest whole number; the finite check is needed because
    // llround has no defined result for infinity or NaN.
    const QString text = textOf(v).trimmed();
    if (text.isEmpty()) return std::nullopt;
    bool ok = false;
    const qint64 n = text.toLongLong(&ok);
    if (ok) return n;
    const std::optional<double> d = parseNumber(text);
    if (d && std::isfinite(*d)) return qint64(std::llround(*d));
    return std::nullopt;
}

// The article row a booking reads.
struct ArticleRow {
    // The row is filled by articleFrom, with one exception: catMode stays 0 unless bookPLU sets it
    // from the joined category.
    QString oID, plu, name;
    double tax = 0, tax2 = 0, price = 0, priceHH = 0;
    int catID = 0;
    int catMode = 0;
    bool beilage = false;
};

// Reads by position, so the indexes 0 to 8 must follow the order of kArticleColumns. The query
// must already stand on a row.
ArticleRow articleFrom(const QSqlQuery& q) {
    ArticleRow a;
    a.oID = textOf(q.value(0));
    a.plu = textOf(q.value(1));
    a.name = textOf(q.value(2));
    a.tax = q.value(3).toDouble();
    a.tax2 = q.value(4).toDouble();
    a.price = q.value(5).toDouble();
    // A Null happy-hour price becomes 0, which happyHourPrice takes as "no fixed price" and
    // answers with the percentage discount.
    a.priceHH = q.value(6).isNull() ? 0 : q.value(6).toDouble();
    a.catID = q.value(7).toInt();
    a.beilage = q.value(8).toInt() != 0;
    return a;
}

// Nine columns at positions 0 to 8. A column added here shifts what a query appends after them:
// bookPLU reads the category's Mode at position 9. The prefix "a." obliges each query to give
// tbl_artikel that alias.
const char* kArticleColumns =
    "a.oID, a.PLU, a.ProdName, a.ProdTax, a.ProdTax2, a.Price, a.PriceHH, a.CatID, a.Beilage";

// Opens the order's row when the order has none yet (the first line of a
// table).  False with the error when the database refused.
bool ensureOrderRow(const OrderContext& ctx, QString* error) {
    // An order number of 0 in the answer is the sign of failure; the text then comes from
    // openTisch.
    const OpenedOrder opened = openTisch(ctx.tischContext(), ctx.tischNr, ctx.bonNr, ctx.orderMode);
    if (opened.bonNr == 0) {
        if (error) *error = opened.error;
        return false;
    }
    return true;
}

// Does nothing on a till that is not an order terminal or when no send function is set. Call it
// after the line is stored, since lineId is part of the message.
void sendLine(const OrderContext& ctx, const TempLine& line, qint64 lineId, const QString& priceText,
              const QString& quantityText) {
    if (ctx.isOrderTerminal() && ctx.sendTerminalMessage)
        ctx.sendTerminalMessage(lineMessageFields(line, ctx.tischNr, lineId, priceText, quantityText));
}

// Fills in who books, for which order, seat and course. The rest keeps the defaults of TempLine:
// quantity 1, prices and tax rates 0, category 0 and no prodID. Callers overwrite what differs.
TempLine baseLine(const OrderContext& ctx) {
    TempLine line;
    line.date = ctx.currentTime();
    line.kellnerID = ctx.kellnerID;
    line.bonID = ctx.bonNr;
    line.mode = ctx.prodMode;
    line.bestellMode = ctx.orderMode;
    line.sitz = ctx.sitz;
    line.gang = ctx.gang;
    return line;
}

// The common end of the article and PLU bookings: happy hour, row, message.
OrderBookingResult bookArticleRow(const OrderContext& ctx, const ArticleRow& a, double price, int quantity,
                                  const QString& plu, int mode) {
    // The result is built from scratch here, and both callers assign it over their own, so
    // anything they had set in theirs before the call is gone. Article, category and side-dish
    // flag are filled in even if storing fails.
    OrderBookingResult r;
    r.articleId = a.oID;
    r.catID = a.catID;
    r.offerBeilage = a.beilage;
    // The clock is read once for weekday, time of day and stored date. Separate readings around
    // midnight could price the line by one day's rule and date it on the next.
    const QDateTime now = ctx.currentTime();
    // The caller's price, including one typed by hand, goes through the same rule as the article's
    // own price.
    const PricedLine priced = applyHappyHour(
        price, a.priceHH, readHappyHourRule(ctx.db, a.catID, weekdayNumber(now.date())), now.time());

    TempLine line = baseLine(ctx);
    // Replaces the time baseLine took by itself with the one the price was decided on.
    line.date = now;
    line.prodID = a.oID.toLongLong();
    line.plu = plu;
    line.name = a.name;
    line.tax = a.tax;
    line.tax2 = a.tax2;
    line.price = priced.price;
    // Both price columns start out equal and hold the price after the happy-hour rule, not the
    // article's list price.
    line.altPrice = priced.price;
    line.quantity = quantity;
    line.catID = a.catID;
    line.hhRabatt = priced.hhFlag;
    line.mode = mode;
    // Copied before storing, so the caller has the line for the journal, message and display
    // without reading it back.
    r.line = line;

    storeLine(ctx, line, true, r);
    return r;
}

} // namespace

TischContext OrderContext::tischContext() const {
    // Hands on the part of the context that opening a table needs. A new TischContext field stays
    // at its default for orders opened from here until it is copied too.
    TischContext t;
    t.db = db;
    t.kassenID = kassenID;
    t.kassenStatus = kassenStatus;
    t.kellnerID = kellnerID;
    t.tischFree = tischFree;
    t.ebeneID = ebeneID;
    t.sendTerminalMessage = sendTerminalMessage;
    return t;
}

// --- Happy hour ---------------------------------------------------------------

int weekdayNumber(const QDate& date) {
    // Qt already counts Monday as 1 to Sunday as 7. An invalid date gives 0.
    return date.dayOfWeek();
}

QTime happyHourTime(const QString& text) {
    const QString t = text.trimmed();
    // The whole text must fit a format, so "17:30:00" fails "H:mm" and is taken by "H:mm:ss". Text
    // that fits none gives an invalid QTime, which insideHappyHour treats as being outside.
    for (const char* format : {"H:mm", "H:mm:ss", "HH:mm", "HH:mm:ss"}) {
        const QTime time = QTime::fromString(t, QString::fromLatin1(format));
        if (time.isValid()) return time;
    }
    return {};
}

bool insideHappyHour(const HappyHourRule& rule, const QTime& time) {
    const QTime von = happyHourTime(rule.zeitVon);
    const QTime bis = happyHourTime(rule.zeitBis);
    if (!von.isValid() || !bis.isValid() || !time.isValid()) return false;
    // Both ends are excluded: with 17:00 to 19:00, a booking at exactly 17:00:00 pays the normal
    // price and one a second later the happy-hour price. With 22:00 to 02:00 no time can satisfy
    // both comparisons.
    return von < time && time < bis;
}

double happyHourPrice(double price, double priceHH, int rabatt) {
    if (priceHH > 0) return priceHH;
    // For example a price of 8.50 with 20 percent gives 8.50 - 0.085 * 20 = 6.80.
    return vbRound(price - price / 100.0 * rabatt, 2);
}

PricedLine applyHappyHour(double price, double priceHH, const std::optional<HappyHourRule>& rule,
                          const QTime& time) {
    PricedLine p{price, 0};
    if (!rule) return p;
    // The flag is raised for a category with a rule and dropped again inside the window, so 0
    // covers two cases: no rule today, or a happy-hour price already applied.
    p.hhFlag = 1;
    if (insideHappyHour(*rule, time)) {
        p.price = happyHourPrice(price, priceHH, rule->rabatt);
        p.hhFlag = 0;
    }
    return p;
}

std::optional<HappyHourRule> readHappyHourRule(const QSqlDatabase& db, int catId, int weekday) {
    // A failed query looks the same as a category without a rule: the error is not passed on and
    // the booking goes ahead at the normal price. With several rows the earliest start wins, then
    // the earliest end, so the choice does not depend on storage order.
    QSqlQuery q(db);
    if (!run(q,
             QStringLiteral(
                 "SELECT Zeitvon, Zeitbis, Rabatt FROM tbl_happyhour WHERE CatID = ? AND Wochentag = ? "
                 "ORDER BY Zeitvon, Zeitbis") +
                 sql::limit(db, 1),
             {catId, weekday}, nullptr) ||
        !q.next())
        return std::nullopt;
    return HappyHourRule{textOf(q.value(0)), textOf(q.value(1)), q.value(2).toInt()};
}

// --- Numbers and texts ------------------------------------------------------

std::optional<int> wholeQuantity(const QString& text, QString* refusal) {
    // If the text cannot be read as a number, the parser supplies the refusal; the range message
    // below is only for numbers that were read.
    const std::optional<double> typed = parseTypedNumber(text, refusal);
    if (!typed) return std::nullopt;
    // The lower limit is tested before rounding. Otherwise 0.6 would round to 1 and pass, although
    // less than one unit was typed.
    const std::optional<int> whole = *typed >= 1 ? vbCInt(*typed) : std::nullopt;
    if (!whole && refusal)
        *refusal = QStringLiteral("„%1“ liegt nicht zwischen 1 und 32.767.").arg(text.trimmed());
    return whole;
}

QString displayLineText(const QString& name, int quantity, int lineVolume) {
    // The name is padded to the full width first and then cut, so short and long names both fill
    // the display exactly. With width 20, quantity 3 and "Cola", rest is 20 - 1 - 1 = 18, and "3x"
    // plus 18 characters makes 20. In a width too small for the prefix, the digits and "x" are
    // still returned whole.
    const int width = std::max(lineVolume, 0);
    if (quantity == 1) return (name + QString(width, QLatin1Char(' '))).left(width);
    const QString digits = QString::number(quantity);
    const int rest = std::max(width - int(digits.size()) - 1, 0);
    return digits + QLatin1Char('x') + (name + QString(width, QLatin1Char(' '))).left(rest);
}

// --- The row of a booking -----------------------------------------------------

namespace {

// One attempt at the insert in its own transaction. The steps depend on their order: lock the
// order, confirm its row exists, insert the line, learn its ID, write that ID into the row, mark
// the order active, commit. A failure at any step goes through fail, which rolls back, so no line
// stays behind without its line id.
std::optional<qint64> insertTempLineOnce(const QSqlDatabase& db, const TempLine& line, bool activate,
                                         QString* error, bool* orderRowMissing) {
    sql::WriteTransaction tx(db);
    auto fail = [&](const QString& text) -> std::optional<qint64> {
        tx.rollback();
        if (error) *error = text;
        return std::nullopt;
    };
    if (!tx.isActive()) return fail(tx.error());

    QString text;
    {
        // The order is locked before its line is written, as every terminal
        // locks it: a closing, a bill or a move that takes its last line
        // counts the lines under the same lock.
        if (!lockOrders(db, {line.bonID}, &text)) return fail(text);
        QSqlQuery lock(db);
        lock.setForwardOnly(true);
        // Asked only after the lock is held, so the answer still holds when the line is written.
        // The block around it ends this query before the insert begins.
        if (!run(lock, QStringLiteral("SELECT BonNr FROM tbl_tische WHERE BonNr = ?"), {line.bonID}, &text))
            return fail(text);
        bool found = false;
        while (lock.next())
            found = true;
        // Reported separately from the error text, so that storeLine can tell a vanished order
        // from other failures and open it again.
        if (orderRowMissing) *orderRowMissing = !found;
        if (!found) return fail(QStringLiteral("Die Bestellung %1 hat keinen Tisch mehr.").arg(line.bonID));
    }

    // Columns, marks and values go together by position: 25 columns face 16 question marks and 9
    // fixed values. A new bound column needs its mark and its value at the same place in all three
    // lists.
    QString columns = QStringLiteral(
        "tpPLU, tpProdName, tpProdTax, tpProdTax2, tpProdPrice, tpProdVol, tpDate, tpKellnerID, tpBonID, "
        "tpCatID, tpHHRabatt, tpMode, tpBestellMode, tpBestellTalonPrint, tpZutaten, tpBeilage, tpStorno, "
        "tpProdAltPrice, tpSitzplatz, tpZutatenText, tpGang, tpKeyID, tpKundenNr, tpKundenRabatt, "
        "tpBestellPrint");
    QString marks =
        QStringLiteral("?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, '', '', 0, ?, ?, '', ?, 0, 0, 0, 0");
    QVariantList values = {line.plu,
                           line.name,
                           line.tax,
                           line.tax2,
                           line.price,
                           line.quantity,
                           sql::dateValue(db, line.date),
                           line.kellnerID,
                           line.bonID,
                           line.catID,
                           line.hhRabatt,
                           line.mode,
                           line.bestellMode,
                           line.altPrice,
                           line.sitz,
                           line.gang};
    // Tests whether an ID is present, not whether it is nonzero. The free article leaves it unset
    // and the column is not named at all, while the free text sets 0 and that 0 is written.
    if (line.prodID) {
        columns.prepend(QStringLiteral("tpProdID, "));
        marks.prepend(QStringLiteral("?, "));
        values.prepend(*line.prodID);
    }
    const QString statement = QStringLiteral("INSERT INTO tbl_temp (%1) VALUES (%2)").arg(columns, marks);

    QVariant id;
    if (!sql::insertRow(db, statement, values, &id, &text)) return fail(text);
    if (!id.isValid()) {
        // A source that cannot tell: the newest row of this order and operator,
        // read inside the same transaction.
        QSqlQuery m(db);
        // The order is still locked at this point, which keeps the newest row the one just
        // inserted. MAX returns a row even when nothing matches; its Null then becomes 0 and is
        // caught by the check below.
        if (!run(m, QStringLiteral("SELECT MAX(ID) FROM tbl_temp WHERE tpBonID = ? AND tpKellnerID = ?"),
                 {line.bonID, line.kellnerID}, &text) ||
            !m.next())
            return fail(text);
        id = m.value(0);
    }
    const qint64 lineId = id.toLongLong();
    if (lineId <= 0) return fail(QStringLiteral("Keine Zeilennummer"));

    QSqlQuery u(db);
    // The line id equals the row's own ID, which is known only after the insert, hence a second
    // statement within the same transaction.
    if (!run(u, QStringLiteral("UPDATE tbl_temp SET tpTerminalID = ? WHERE ID = ?"), {lineId, lineId}, &text))
        return fail(text);
    if (activate &&
        !run(u, QStringLiteral("UPDATE tbl_tische SET aktive = 1 WHERE BonNr = ?"), {line.bonID}, &text))
        return fail(text);
    if (!tx.commit()) return fail(tx.error());
    return lineId;
}

} // namespace

std::optional<qint64> insertTempLine(const QSqlDatabase& db, const TempLine& line, bool activate,
                                     QString* error, bool* orderRowMissing) {
    QString text;
    std::optional<qint64> id;
    // Only conflicts with another writer are worth repeating; any other error, a missing order row
    // included, ends the loop at once. There are at most three attempts, each in a fresh
    // transaction, with a pause that grows by 20 ms each time. The pause blocks the calling
    // thread.
    for (int attempt = 0; attempt < 3; ++attempt) {
        text.clear();
        id = insertTempLineOnce(db, line, activate, &text, orderRowMissing);
        if (id || !sql::isConflictText(text)) break;
        QThread::msleep(20 * (attempt + 1));
    }
    // The caller's text is touched only on failure, and it then describes the last attempt.
    if (!id && error) *error = text;
    return id;
}

QStringList lineMessageFields(const TempLine& line, qint64 tischNr, qint64 lineId, const QString& priceText,
                              const QString& quantityText) {
    // The fields carry no names, so their position is their meaning: the empty texts and zeros
    // hold places and must not be dropped. The price text goes in twice, as the seventh and the
    // eighteenth field, and the line id comes last. A line without prodID is sent with 0.
    const QString zero = QStringLiteral("0");
    return {QStringLiteral("3"),
            QString::number(line.prodID.value_or(0)),
            line.plu,
            line.name,
            plainNumberText(line.tax),
            plainNumberText(line.tax2),
            priceText,
            quantityText,
            line.kellnerID,
            QString::number(tischNr),
            QString::number(line.catID),
            QString::number(line.hhRabatt),
            QString::number(line.mode),
            QString::number(line.bestellMode),
            zero,
            QString(),
            QString(),
            priceText,
            line.sitz,
            QString(),
            line.gang,
            zero,
            zero,
            zero,
            zero,
            zero,
            QString::number(lineId)};
}

// --- Bookings ---------------------------------------------------------------------

std::optional<int> QuantityEntry::quantity() const {
    // Digits count only after the quantity key: "3" without "x" still books 1. With the key
    // pressed but no digits it is 1 as well. Digits outside the permitted range give nullopt
    // instead of falling back to 1.
    if (strMengeX == QLatin1String("x") && !strMenge.isEmpty()) return wholeQuantity(strMenge);
    return 1;
}

OrderBookingResult bookArtikel(const OrderContext& ctx, const QString& articleId, int priceSource,
                               const QString& freePriceText, QuantityEntry& quantity, int displayLineVolume) {
    OrderBookingResult r;
    // The cheap checks come first, so that a refused key press neither opens a table nor touches
    // the database.
    if (ctx.linkMissing()) {
        r.status = BookingStatus::NoLink;
        return r;
    }
    if (ctx.bonNr == 0) {
        r.status = BookingStatus::NoOrder;
        return r;
    }
    const std::optional<int> qty = quantity.quantity();
    if (!qty) {
        // quantity() gives no reason for its refusal, so the same text is converted once more just
        // to obtain the message.
        wholeQuantity(quantity.strMenge, &r.error); // the reason
        r.status = BookingStatus::BadQuantity;
        return r;
    }
    std::optional<double> freePrice;
    // The typed price is looked at only for source 1. For other sources freePriceText is ignored
    // and the article's own price applies.
    if (priceSource == 1) {
        freePrice = parseTypedAmount(freePriceText);
        if (!freePrice) {
            r.status = BookingStatus::BadInput;
            r.badPrice = true;
            return r;
        }
    }
    // Here the row is opened ahead of the line only for table orders or with table function 1. In
    // the remaining cases storeLine opens it if the insert finds it missing.
    if ((ctx.tischFunktion == 1 || ctx.orderMode == 1) && !ensureOrderRow(ctx, &r.error)) {
        r.status = BookingStatus::DatabaseError;
        return r;
    }

    QSqlQuery q(ctx.db);
    // An ID text that is no number converts to 0, so the query then looks for oID 0.
    if (!run(q,
             QStringLiteral("SELECT %1 FROM tbl_artikel a WHERE a.oID = ?")
                 .arg(QLatin1String(kArticleColumns)),
             {articleId.trimmed().toLongLong()}, &r.error)) {
        r.status = BookingStatus::DatabaseError;
        return r;
    }
    if (!q.next()) {
        r.status = BookingStatus::DatabaseError;
        r.error = QStringLiteral("Artikel nicht gefunden: ") + articleId;
        return r;
    }
    const ArticleRow a = articleFrom(q);
    // The article query ends before the booking's write transaction begins:
    // a read still open on the connection would keep SQLite from waiting for
    // another terminal's write lock ("database is locked" at once).
    q.finish();
    const double price = freePrice ? *freePrice : a.price;
    r = bookArticleRow(ctx, a, price, *qty, a.plu, ctx.prodMode);
    // Returning here keeps the quantity entry, so the operator can press the article key again
    // without retyping it.
    if (!r.booked()) return r;

    writeJournal(bookingJournalText(r.line, ctx.tischCaption));
    quantity.clear();
    sendLine(ctx, r.line, r.lineId, plainNumberText(r.line.price), QString::number(r.line.quantity));
    if (displayLineVolume > 0) {
        r.displayText = displayLineText(r.line.name, r.line.quantity, displayLineVolume);
        // The display shows the total of the line: 3 units at 2.50 give 7.50.
        r.displayAmount = vbRound(r.line.price * r.line.quantity, 2);
    }
    return r;
}

OrderBookingResult bookPLU(const OrderContext& ctx, const QString& plu, const QString& quantityText,
                           QuantityEntry& quantity, int displayLineVolume) {
    OrderBookingResult r;
    if (ctx.linkMissing()) {
        r.status = BookingStatus::NoLink;
        return r;
    }
    // A line without an order would be lost at the next bill.
    if (ctx.bonNr == 0) {
        r.status = BookingStatus::NoOrder;
        return r;
    }
    int qty = 1;
    // An empty quantity is one unit; anything else typed must be a quantity.
    if (!quantityText.trimmed().isEmpty()) {
        const std::optional<int> whole = wholeQuantity(quantityText, &r.error);
        if (!whole) {
            r.status = BookingStatus::BadQuantity;
            return r;
        }
        qty = *whole;
    }
    // Unlike the article key, a PLU opens the order's row in every order mode, and does so before
    // the PLU is looked up. The row is therefore there even when the PLU turns out to be unknown
    // or to need a price.
    if (!ensureOrderRow(ctx, &r.error)) {
        r.status = BookingStatus::DatabaseError;
        return r;
    }

    QSqlQuery q(ctx.db);
    // The inner join supplies the category's Mode but also hides an article whose category does
    // not exist: it ends as UnknownPlu. If several articles share a PLU, the one with the lowest
    // ID is booked.
    if (!run(q,
             QStringLiteral(
                 "SELECT %1, k.Mode FROM tbl_artikel a INNER JOIN tbl_kategorien k ON k.ID = a.CatID "
                 "WHERE %2 ORDER BY a.ID")
                     .arg(QLatin1String(kArticleColumns),
                          sql::textEquals(ctx.db, QStringLiteral("a.PLU"), QStringLiteral("?"))) +
                 sql::limit(ctx.db, 1),
             {plu}, &r.error)) {
        r.status = BookingStatus::DatabaseError;
        return r;
    }
    if (!q.next()) {
        r.status = BookingStatus::UnknownPlu;
        return r;
    }
    ArticleRow a = articleFrom(q);
    a.catMode = q.value(9).toInt();
    q.finish(); // before the booking's write transaction, as above
    // Tested on the list price before the happy-hour rule. Nothing is booked; the result names the
    // article so that the price can be asked for, and the quantity entry stays as it is.
    if (a.price == 0) {
        r.status = BookingStatus::NeedsPrice;
        r.articleId = a.oID;
        r.catID = a.catID;
        return r;
    }
    // The line takes its mode from the article's category here, while the article key uses the
    // mode set on the screen. The PLU is stored as typed.
    r = bookArticleRow(ctx, a, a.price, qty, plu, a.catMode);
    if (!r.booked()) return r;
    quantity.clear();
    sendLine(ctx, r.line, r.lineId, plainNumberText(r.line.price), QString::number(r.line.quantity));
    if (displayLineVolume > 0) {
        r.displayText = displayLineText(r.line.name, 1, displayLineVolume);
        r.displayAmount = vbRound(r.line.price, 2);
    }
    return r;
}

OrderBookingResult bookFreiArtikel(const OrderContext& ctx, const FreeArticleEntry& entry,
                                   QuantityEntry& quantity) {
    OrderBookingResult r;
    if (ctx.linkMissing()) {
        r.status = BookingStatus::NoLink;
        return r;
    }
    if (ctx.bonNr == 0) {
        r.status = BookingStatus::NoOrder;
        return r;
    }
    // The trimmed name serves only for the checks; the row gets the name as entered.
    const QString name = entry.name.trimmed();
    const std::optional<int> qty = wholeQuantity(entry.quantity.trimmed());
    const std::optional<double> price = parseTypedAmount(entry.price);
    // The three entries are judged together before anything returns, so one attempt can mark every
    // wrong box at once.
    r.badName = name.isEmpty();
    r.badQuantity = !qty;
    r.badPrice = !price;
    // The name is printed on the kitchen ticket and the bill.
    if (auto refusal = windows1252Refusal(QStringLiteral("Artikel"), name)) {
        r.badName = true;
        r.error = *refusal;
    }
    if (r.badName || r.badQuantity || r.badPrice) {
        r.status = BookingStatus::BadInput;
        return r;
    }
    // Opened only after the input has passed, so a mistyped entry does not open a table.
    if (!ensureOrderRow(ctx, &r.error)) {
        r.status = BookingStatus::DatabaseError;
        return r;
    }
    TempLine line = baseLine(ctx);
    line.plu = QStringLiteral("FREE");
    line.name = entry.name;
    // One tax key covers both cases: the same rate is stored for in-house and takeaway.
    line.tax = entry.taxRate;
    line.tax2 = entry.taxRate;
    line.price = *price;
    line.altPrice = *price;
    line.quantity = *qty;
    r.line = line;
    if (!storeLine(ctx, line, true, r)) return r;
    quantity.clear();
    // The price as typed; the quantity as the row keeps it.
    sendLine(ctx, line, r.lineId, entry.price.trimmed(), QString::number(line.quantity));
    return r;
}

OrderBookingResult bookFreeText(const OrderContext& ctx, const QString& text, QuantityEntry& quantity) {
    OrderBookingResult r;
    if (ctx.linkMissing()) {
        r.status = BookingStatus::NoLink;
        return r;
    }
    // Comes before the order check, so an empty text is reported as nothing to book even when no
    // order is open.
    if (text.trimmed().isEmpty()) {
        r.status = BookingStatus::NothingToBook;
        return r;
    }
    if (ctx.bonNr == 0) {
        r.status = BookingStatus::NoOrder;
        return r;
    }
    // The text is printed on the kitchen ticket.
    if (auto refusal = windows1252Refusal(QStringLiteral("Text"), text)) {
        r.status = BookingStatus::BadInput;
        r.badName = true;
        r.error = *refusal;
        return r;
    }
    TempLine line = baseLine(ctx);
    line.prodID = 0;
    line.plu = QStringLiteral("FRTEXT");
    line.name = text;
    // Quantity and price of 0 keep the text from adding to the order's amount. Storing without
    // activation leaves the order's active mark unchanged, and a missing order row is opened by
    // storeLine only when the insert reports it.
    line.quantity = 0;
    r.line = line;
    if (!storeLine(ctx, line, false, r)) return r;
    quantity.clear();
    sendLine(ctx, line, r.lineId, QStringLiteral("0"), QStringLiteral("0"));
    return r;
}

QString getPLUName(const QSqlDatabase& db, const QString& plu) {
    QSqlQuery q(db);
    // Picks the lowest ID among equal PLUs, as bookPLU does, but without the category join, so it
    // can name an article that bookPLU reports as unknown.
    if (!run(q,
             QStringLiteral("SELECT ProdName FROM tbl_artikel WHERE ") +
                 sql::textEquals(db, QStringLiteral("PLU"), QStringLiteral("?")) +
                 QStringLiteral(" ORDER BY ID") + sql::limit(db, 1),
             {plu}, nullptr) ||
        !q.next())
        return {};
    return textOf(q.value(0));
}

QString getLastArtikelLine(const QSqlDatabase& db, const QString& articleId, qint64 bonNr) {
    QSqlQuery q(db);
    // MAX yields one row even if the article is not in the order. The Null test is what separates
    // that case from a real line ID.
    if (!run(q, QStringLiteral("SELECT MAX(ID) FROM tbl_temp WHERE tpProdID = ? AND tpBonID = ?"),
             {articleId.trimmed().toLongLong(), bonNr}, nullptr) ||
        !q.next() || q.value(0).isNull())
        return {};
    return q.value(0).toString();
}

QString bookingJournalText(const TempLine& line, const QString& tischCaption) {
    return QStringLiteral("gebucht Artikel: ") + line.name + QStringLiteral(" | PLU: ") + line.plu +
           QStringLiteral(" | ") + QString::number(line.quantity) + QStringLiteral(" x ") +
           plainNumberText(line.price) + QStringLiteral("; Bestellung: ") + tischCaption;
}

// --- Keys and tax rates ---------------------------------------------------------

QList<CategoryKey> readCategoryKeys(const QSqlDatabase& db, int mode) {
    QList<CategoryKey> keys;
    QSqlQuery q(db);
    // The order column is put in as text because a column name cannot be a bound value; ID settles
    // ties so that keys keep their places.
    if (!run(q,
             QStringLiteral("SELECT ID, Catname, Catcolor FROM tbl_kategorien WHERE Mode = ? ORDER BY %1, ID")
                 .arg(sql::indexColumn(db)),
             {mode}, nullptr))
        return keys;
    while (q.next())
        keys.append(CategoryKey{textOf(q.value(1)), textOf(q.value(0)), colourOf(q.value(2))});
    return keys;
}

QList<ArticleKey> readArticleKeys(const QSqlDatabase& db, int catId) {
    QList<ArticleKey> keys;
    QSqlQuery q(db);
    // Keys with the same or no SortID fall back to ID order. A category without articles and a
    // failed query both give an empty list.
    if (!run(q,
             QStringLiteral("SELECT oID, ProdName, ProdColor FROM tbl_artikel WHERE CatID = ? ORDER BY ") +
                 sql::nullsSmallest(QStringLiteral("SortID")) + QStringLiteral(", ID"),
             {catId}, nullptr))
        return keys;
    while (q.next())
        keys.append(ArticleKey{textOf(q.value(1)), textOf(q.value(0)), colourOf(q.value(2))});
    return keys;
}

std::optional<bool> happyHourKeyEnabled(const QSqlDatabase& db, int catId, const QDateTime& now) {
    const std::optional<HappyHourRule> rule = readHappyHourRule(db, catId, weekdayNumber(now.date()));
    if (!rule) return std::nullopt;
    // The window test is turned around: inside it the booking lowers the price by itself, so the
    // key is off.
    return !insideHappyHour(*rule, now.time());
}

QList<double> loadTaxRates(const QSqlDatabase& db) {
    QList<double> rates;
    QSqlQuery q(db);
    // The position in this list is what nextTaxCaption steps through, so the ID order decides the
    // sequence of the tax key.
    if (!run(q, QStringLiteral("SELECT ID, Tax, bez FROM tbl_Tax ORDER BY ID"), {}, nullptr)) return rates;
    while (q.next())
        rates.append(q.value(1).toDouble());
    return rates;
}

double taxRateOfCaption(const QString& caption) {
    QString text = caption;
    text.remove(QLatin1Char('%'));
    // A caption that holds no number counts as 0 percent.
    return parseNumber(text).value_or(0);
}

QString nextTaxCaption(const QString& caption, const QList<double>& rates) {
    if (rates.isEmpty()) return caption;
    QString text = caption;
    text.remove(QLatin1Char('%'));
    // With rates 19 and 7, "19%" matches index 0 and becomes "7%"; "7%" matches the last index and
    // wraps to "19%". The comparison allows a tiny difference because the values are doubles.
    // Without a match the index stays 0, so the second rate follows, or the only one if there is
    // just one.
    const std::optional<double> shown = parseNumber(text);
    int i = 0;
    for (int k = 0; k < rates.size(); ++k)
        if (shown && std::abs(rates[k] - *shown) < 1e-9) i = k;
    const int next = i >= rates.size() - 1 ? 0 : i + 1;
    return plainNumberText(rates[next]) + QLatin1Char('%');
}

double readArtikelPrice(const QSqlDatabase& db, const QString& articleId, bool* found) {
    QSqlQuery q(db);
    const bool ok = run(q, QStringLiteral("SELECT Price FROM tbl_artikel WHERE oID = ?"),
                        {articleId.trimmed().toLongLong()}, nullptr) &&
                    q.next();
    // Lets the caller tell an article whose price is 0 from one that is missing or could not be
    // read, since both return 0.
    if (found) *found = ok;
    return ok ? q.value(0).toDouble() : 0;
}

#pragma once

// Booking order lines: the rules behind the article keys, the PLU entry, the
// free article, the free text and the free price.  Each booking writes one
// tbl_temp row for the order on screen, marks the order active and gives the
// line its line id; the screen (OrderEntryPanel) shows what the result says
// (message boxes, customer display, side dishes, the refreshed list).  Tests
// call these directly on a database of their own.

#include "core/numbertext.h"
#include "pos/tableplan.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QTime>
#include <functional>
#include <optional>

// Where the order on screen stands and who books: the values the POS screen
// holds when a key is pressed.
struct OrderContext {
    QSqlDatabase db;              // the main connection (objConn) or a test's own
    int kassenID = 1;             // intKassenID
    int kassenStatus = 0;         // 0 single till, 1 main till, 2 order terminal
    bool hauptkasseOnline = true; // blnHauptkasseOnline
    QString kellnerID;            // strKellnerID
    QString ebeneID = QStringLiteral("0");
    int tischFunktion = 0;   // 0 numbered tables, else floor levels
    qint64 bonNr = 0;        // lngBonNr; 0 = no order open
    qint64 tischNr = 0;      // intTischNr
    int orderMode = 1;       // intOrderMode: 1 table, 2 counter, 3 takeaway
    int prodMode = 1;        // intProdMode: 1 kitchen, 2 counter lines
    QString sitz;            // strSitz: seat of the lines booked next
    QString gang;            // strGang: course of the lines booked next
    QString tischCaption;    // caption of lblTisch (audit log, messages)
    bool tischFree = false;  // intTischFree (for the order row)
    qint64 kundenID = 0;     // lngKundenID: customer linked to the order
    double kundenRabatt = 0; // dblKRabatt: the customer's discount in percent
    // Time of the booking; tests fix it (weekday and time of day decide the
    // happy-hour price).
    std::function<QDateTime()> now;
    // Sends one terminal message (type first) to the main till; empty: the
    // terminal link is not there and nothing is sent.
    std::function<void(const QStringList&)> sendTerminalMessage;

    bool isOrderTerminal() const { return kassenStatus == 2; }
    // The order terminal may only book while the main till is reachable.
    bool linkMissing() const { return kassenStatus == 2 && !hauptkasseOnline; }
    QDateTime currentTime() const { return now ? now() : QDateTime::currentDateTime(); }
    TischContext tischContext() const;
};

// --- Happy hour ---------------------------------------------------------------

// The first tbl_happyhour row of a category and weekday.
struct HappyHourRule {
    QString zeitVon, zeitBis; // "hh:nn"
    int rabatt = 0;           // percent, used when the article has no PriceHH
};

// Weekday with Monday = 1 .. Sunday = 7.
int weekdayNumber(const QDate& date);
// A time text "hh:nn" (or "hh:nn:ss") as a time of day; invalid when it is none.
QTime happyHourTime(const QString& text);
// Whether `time` lies strictly between the two times of the rule (a window
// that runs past midnight never does).
bool insideHappyHour(const HappyHourRule& rule, const QTime& time);
// The discounted price: PriceHH when above 0, else price less the discount in
// percent, rounded to cents with a half going to the even cent.
double happyHourPrice(double price, double priceHH, int rabatt);

struct PricedLine {
    double price = 0;
    int hhFlag = 0; // 1: the category has a rule today but the time is outside its window
};
// The price rule of a booking: no rule today keeps the price (flag 0); inside
// the window the happy-hour price (flag 0); outside it the price (flag 1).
PricedLine applyHappyHour(double price, double priceHH, const std::optional<HappyHourRule>& rule,
                          const QTime& time);

// The rule of that category and weekday (the lowest row when several exist);
// nullopt when there is none or the query fails.
std::optional<HappyHourRule> readHappyHourRule(const QSqlDatabase& db, int catId, int weekday);

// --- Numbers and texts ------------------------------------------------------

// A quantity as the quantity column keeps it: the typed number
// (parseTypedNumber's rule: "1.000" is refused as ambiguous, never read as 1)
// taken once to the nearest whole number (halves to the even one, "1,5" -> 2,
// "2,5" -> 2) up to 32767.  nullopt with the reason for a text that is no
// number, lies outside, or is below 1: the payment counts such a line as one
// unit, so the bill would differ from the order.
std::optional<int> wholeQuantity(const QString& text, QString* refusal = nullptr);

// The customer display text of a booked line in a display of `lineVolume`
// characters: the name padded and cut to the width for quantity 1, else the
// digits of the quantity, "x" and the name cut to the rest.
QString displayLineText(const QString& name, int quantity, int lineVolume);

// --- The row of a booking -----------------------------------------------------

// The values of one new tbl_temp row, in the column order of the table.
struct TempLine {
    std::optional<qint64> prodID; // nullopt: the column keeps its default (free article)
    QString plu;
    QString name;
    double tax = 0;  // tpProdTax: in-house rate
    double tax2 = 0; // tpProdTax2: takeaway rate
    double price = 0;
    int quantity = 1;
    QDateTime date;
    QString kellnerID;
    qint64 bonID = 0;
    int catID = 0;
    int hhRabatt = 0;
    int mode = 1;
    int bestellMode = 1;
    double altPrice = 0;
    QString sitz;
    QString gang;
};

// Inserts the row, gives it its line id (tpTerminalID = its own ID) and marks
// the order active, all in one transaction: the line is there whole or not at
// all.  `activate` false leaves tbl_tische alone (a free text).  The order's
// table rows are locked first, so a closing of the order that runs at the
// same moment either counts the line or has removed the rows before it; an
// order without table row (closed at another terminal meanwhile) gets no
// line, whatever its kind, and *orderRowMissing (when given) is set.  The new
// ID, or nullopt with the database's text in `error`.
std::optional<qint64> insertTempLine(const QSqlDatabase& db, const TempLine& line, bool activate,
                                     QString* error = nullptr, bool* orderRowMissing = nullptr);

// The 27 fields of terminal message 3 for a new line (type first).  Price and
// quantity texts are given by the caller (the free article sends what was
// typed).
QStringList lineMessageFields(const TempLine& line, qint64 tischNr, qint64 lineId, const QString& priceText,
                              const QString& quantityText);

// --- Bookings ---------------------------------------------------------------------

enum class BookingStatus {
    Booked,        // a line was written
    NoLink,        // order terminal without its main till: the "WARNUNG!" box, nothing written
    NoOrder,       // no order open: nothing
    NeedsPrice,    // the article has price 0: the free-price dialog opens for `articleId`
    UnknownPlu,    // no article has that PLU: "PLU-Nummer unbekannt"
    BadInput,      // the free article's entries are not valid (see BadFields)
    BadQuantity,   // the quantity does not fit the quantity column: nothing written
    DatabaseError, // the booking stopped at a database error (`error`)
    NothingToBook, // an empty free text
};

struct OrderBookingResult {
    BookingStatus status = BookingStatus::DatabaseError;
    qint64 lineId = 0;         // ID (and line id) of the new row
    QString articleId;         // oID of the article (NeedsPrice, Booked)
    bool offerBeilage = false; // the article asks for a side dish
    int catID = 0;             // category of the booked article (becomes intCatID)
    TempLine line;             // what was written
    // The customer display: shown when `displayText` is not empty.
    QString displayText;
    double displayAmount = 0;
    QString error;
    // Free article: which boxes are wrong.  A name or free text with
    // characters the printers cannot print (outside Windows-1252) is a bad
    // name with the message naming them in `error`.
    bool badName = false, badQuantity = false, badPrice = false;

    bool booked() const { return status == BookingStatus::Booked; }
};

// The quantity state of the screen that the bookings read and reset.
struct QuantityEntry {
    QString strMenge;  // digits taken by the quantity key
    QString strMengeX; // "x" once the quantity key was pressed
    // The quantity of the next article-key booking: strMenge when the
    // quantity key was pressed with digits, else 1.
    std::optional<int> quantity() const;
    void clear() {
        strMenge.clear();
        strMengeX.clear();
    }
};

// An article key or a confirmed free price (priceSource 1: `freePriceText`).
// The quantity entry is cleared when a line is booked.  `displayLineVolume`
// > 0 fills the display text (0: no customer display).
OrderBookingResult bookArtikel(const OrderContext& ctx, const QString& articleId, int priceSource,
                              const QString& freePriceText, QuantityEntry& quantity, int displayLineVolume);

// The PLU entry: the typed PLU and quantity ("1,5" books 2).  A quantity that
// is no number books 1; a number below 1 books nothing (BadQuantity).
OrderBookingResult bookPLU(const OrderContext& ctx, const QString& plu, const QString& quantityText,
                          QuantityEntry& quantity, int displayLineVolume);

// The free article of the entry panel: name, quantity and price as typed, the
// tax rate of the tax key.
struct FreeArticleEntry {
    QString name, quantity, price;
    double taxRate = 0;
};
OrderBookingResult bookFreiArtikel(const OrderContext& ctx, const FreeArticleEntry& entry,
                                  QuantityEntry& quantity);

// A free text line (no price, no order row, no active mark).
OrderBookingResult bookFreeText(const OrderContext& ctx, const QString& text, QuantityEntry& quantity);

// PRODNAME of the article with that PLU; "" when none.
QString getPLUName(const QSqlDatabase& db, const QString& plu);
// The newest line of that article in the order; "" when none.
QString getLastArtikelLine(const QSqlDatabase& db, const QString& articleId, qint64 bonNr);

// The audit line of an article-key booking.
QString bookingJournalText(const TempLine& line, const QString& tischCaption);

// --- Keys and tax rates ---------------------------------------------------------

struct CategoryKey {
    QString caption;              // empty for a Null name
    QString tag;                  // ID
    std::optional<qint64> colour; // Catcolor when set
};
// The categories of a kind in key order.
QList<CategoryKey> readCategoryKeys(const QSqlDatabase& db, int mode);

struct ArticleKey {
    QString caption;
    QString tag; // oID
    std::optional<qint64> colour;
};
QList<ArticleKey> readArticleKeys(const QSqlDatabase& db, int catId);

// Whether the happy-hour key is enabled after opening a category: nullopt when
// the category has no rule today (the key keeps its state), false inside the
// window (the booking gives the price), true outside it.
std::optional<bool> happyHourKeyEnabled(const QSqlDatabase& db, int catId, const QDateTime& now);

// The Tax values of tbl_Tax in ID order.
QList<double> loadTaxRates(const QSqlDatabase& db);
// The caption of the tax key after a press: the rate after the one shown
// (the first after the last; the second when none matches).
QString nextTaxCaption(const QString& caption, const QList<double>& rates);
// The rate a tax-key caption stands for.
double taxRateOfCaption(const QString& caption);

// The price of the article (0 when it is missing).
double readArtikelPrice(const QSqlDatabase& db, const QString& articleId, bool* found = nullptr);

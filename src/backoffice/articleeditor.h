#pragma once

// The rules of the article editor of "Artikelverwaltung": the automatic PLU,
// the VAT lists, reading price fields, loading an article and saving it as a
// new row or as an update.  The page (of_frmMain) only moves field contents
// in and out and shows what a save result says.

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <optional>

namespace articles {

// Field marks of the master-data pages (colour numbers, red in the low byte).
constexpr qint64 kMarkMissing = 8421631;    // RGB 255, 128, 128: missing input
constexpr qint64 kMarkBadNumber = 12632319; // RGB 255, 192, 192: a price that is no number
// A category page shows at most this many articles; "Artikel" (new) does
// nothing once the list is longer than 41.
constexpr int kMaxArticlesForNew = 41;

// --- Automatic PLU -----------------------------------------------------------------

// Candidate n (1..99) of a category: the last two digits of the category id
// followed by n with two digits ("03" + "01").
QString pluCandidate(int catId, int n);
// True when some article has that PLU.
bool PLUExists(const QSqlDatabase& db, const QString& plu);
// The first candidate 1..99 of the category that no article uses; "" when
// all 99 are taken (or the database cannot be read).
QString getFreePLU(const QSqlDatabase& db, int catId);

// --- VAT lists -----------------------------------------------------------------------

struct TaxRate {
    int id = 0;
    double tax = 0;
};
// tbl_Tax in ID order.
QList<TaxRate> readTaxRates(const QSqlDatabase& db);
// The entry a rate text selects: the last one whose rate equals it, the first
// (0) when the text is empty or no rate matches; -1 for an empty list.
int taxIndexFor(const QList<TaxRate>& rates, const QString& rateText);
// How a rate is shown in the lists ("7,7", "2,5", "8").
QString taxText(double rate);

// --- Prices ----------------------------------------------------------------------------

// A price field as the editor reads it: an empty field is 0; a point counts
// as the decimal comma; the amount format's thousands separator is accepted,
// so "1.234,50" (what the editor shows) gives 1234.5 again.  nullopt when the
// text is not a plain amount (parseTypedAmount: no exponent, two decimals at
// most, within 9.999.999,99).
std::optional<double> readPriceField(const QString& text);
// A stored price as the fields and lists show it ("#,##0.00;").
QString showPrice(double price);

// --- Loading -------------------------------------------------------------------------------

// The fields of one article as the editor shows them.
struct ArticleFields {
    QString name;
    QString plu;
    QString price;   // as typed ("3.5", "1.234,50")
    QString priceHH; // as typed; empty = 0
    QString stock;   // as typed; empty leaves the stock alone (0 for a new article)
    int taxId = 0;   // tbl_Tax row selected in "MwSt. im Haus:"
    double tax = 0;
    double tax2 = 0;   // rate selected in "MwSt. außer Haus:"
    qint64 colour = 0; // colour number of the POS key; loadArticle gives -1 for none stored
    bool beilage = false;
};

// The largest stock, either sign, a person may type: 999.999.999.
inline constexpr double kMaxTypedStock = 999999999.0;
// The typed stock: empty is none (nullopt without a reason); otherwise a
// number by parseTypedNumber's rule within kMaxTypedStock, or nullopt with
// the reason in `refusal`.
std::optional<double> typedStock(const QString& text, QString* refusal);

// Reads the article with that oID into fields (prices formatted, stock "0"
// when Null, taxes as stored); nullopt when there is no such article.
std::optional<ArticleFields> loadArticle(const QSqlDatabase& db, const QString& oID);
// The stored rates of an article (for selecting the VAT lists).
struct StoredRates {
    QString tax;
    QString tax2;
};
std::optional<StoredRates> loadArticleRates(const QSqlDatabase& db, const QString& oID);

// --- Saving -----------------------------------------------------------------------------------

struct SaveResult {
    bool saved = false;
    // What blocked the save (the page marks these fields):
    bool nameMissing = false;
    bool pluMissing = false;
    bool badPrice = false;
    bool badPriceHH = false;
    QString badStock;        // why the typed stock is no number (parseTypedNumber's rule)
    bool pluUsed = false;    // a new article with a PLU that exists: box 0248/0249
    bool noCategory = false; // a new article without a working category
    QString databaseError;   // the statement failed: nothing was stored
    QString oID;             // the saved article's public id
    QString journalLine;     // the audit line written for the save
    // The name holds characters the receipt and kitchen printers cannot
    // print (outside Windows-1252): the message naming them; nothing stored.
    QString refusal;

    bool blockedByInput() const {
        return nameMissing || pluMissing || badPrice || badPriceHH || !badStock.isEmpty() || pluUsed ||
               noCategory || !refusal.isEmpty();
    }
};

// The save of "speichern".  `oID` empty appends a new article to category
// `workingCategory` (its SortID after the category's last article, its oID
// its own ID); otherwise the article with that oID is updated (its category,
// order and flags stay).  Nothing is stored when an input is refused, and the
// audit line is written only after the database took the row.
SaveResult saveArticle(const QSqlDatabase& db, const ArticleFields& fields, const QString& oID,
                       int workingCategory);

// The integrity stamp of an article: name and price in the amount format.
QString articleStamp(const QString& name, double price);

} // namespace articles

/*
 * Loads an article into text fields, checks what was typed and stores it again, with helpers for
 * the automatic PLU, the VAT list and prices. saveArticle is the centre: it runs its checks in a
 * fixed order, stops with a mark in SaveResult for the first that fails, and only then calls
 * insertArticle or updateArticle. An empty oID means a new article. The journal line is written
 * after the database has accepted the change.
 */
#include "backoffice/articleeditor.h"

#include "core/convert.h"
#include "core/numbertext.h"
#include "core/journal.h"
#include "core/language.h"
#include "core/scrambler.h"
#include "core/sqldialect.h"
#include "pos/orderentry.h"

#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace articles {

// nullopt stands for two cases, an empty field and a refused text, so a caller that must tell them
// apart tests for emptiness itself, as saveArticle does. Negative stock is accepted down to the
// same limit as positive.
std::optional<double> typedStock(const QString& text, QString* refusal) {
    if (text.trimmed().isEmpty()) return std::nullopt;
    return parseTypedNumberIn(text, -kMaxTypedStock, kMaxTypedStock, refusal);
}

namespace {

using sql::run;

// "7" becomes "07" and "112" becomes "12".
QString lastTwo(const QString& digits) {
    return (QStringLiteral("0") + digits).right(2);
}

} // namespace

// --- Automatic PLU -----------------------------------------------------------------

QString pluCandidate(int catId, int n) {
    // Category 7 and number 5 give "0705".
    return lastTwo(QString::number(catId)) + lastTwo(QString::number(n));
}

bool PLUExists(const QSqlDatabase& db, const QString& plu) {
    return sql::scalar(db, QStringLiteral("SELECT COUNT(*) FROM tbl_artikel WHERE PLU = ?"), {plu})
               .toLongLong() > 0;
}

// Returns the lowest free PLU of the category, or an empty text when all 99 are taken or the read
// fails.
QString getFreePLU(const QSqlDatabase& db, int catId) {
    // One read instead of 99: the PLUs of the category's range in use.
    QSqlQuery q(db);
    // Each underscore in LIKE stands for exactly one character, so "07__" finds four-character
    // PLUs alone; longer ones beginning with 07 do not matter here.
    const QString prefix = lastTwo(QString::number(catId));
    if (!run(q, QStringLiteral("SELECT PLU FROM tbl_artikel WHERE PLU LIKE ?"),
             {prefix + QStringLiteral("__")}, nullptr))
        return {};
    QSet<QString> used;
    while (q.next())
        used.insert(q.value(0).toString());
    // Gaps are filled first: with 0701, 0702 and 0704 in use the result is 0703. Counting starts
    // at 1, so a number ending in 00 is not offered.
    for (int n = 1; n <= 99; ++n) {
        const QString candidate = pluCandidate(catId, n);
        if (!used.contains(candidate)) return candidate;
    }
    return {};
}

// --- VAT lists -----------------------------------------------------------------------

QList<TaxRate> readTaxRates(const QSqlDatabase& db) {
    QList<TaxRate> rates;
    QSqlQuery q(db);
    // The order by ID fixes the positions that taxIndexFor returns; a failed read gives an empty
    // list.
    if (!run(q, QStringLiteral("SELECT ID, Tax FROM tbl_Tax ORDER BY ID"), {}, nullptr)) return rates;
    while (q.next())
        rates.append(TaxRate{q.value(0).toInt(), q.value(1).toDouble()});
    return rates;
}

// Gives the list position to select: -1 for an empty list, and the first entry when the text is no
// number or matches no rate. With rates 19, 7 and 0, "7" gives 1 and "5" gives 0.
int taxIndexFor(const QList<TaxRate>& rates, const QString& rateText) {
    if (rates.isEmpty()) return -1;
    const std::optional<double> wanted = parseNumber(rateText);
    if (!wanted) return 0;
    int found = 0;
    // Doubles are compared with a tolerance, since a parsed and a stored rate may differ in the
    // last bits. The loop runs on after a hit, so of two equal rates the later one wins.
    for (int i = 0; i < rates.size(); ++i)
        if (qAbs(rates.at(i).tax - *wanted) < 1e-9) found = i;
    return found;
}

QString taxText(double rate) {
    return plainNumberText(rate);
}

// --- Prices ----------------------------------------------------------------------------

std::optional<double> readPriceField(const QString& text) {
    // An empty field is a price of 0, while nullopt means a text that cannot be read; saveArticle
    // relies on that difference.
    if (text.trimmed().isEmpty()) return 0.0;
    // The last mark is the decimal one and the others group thousands: the
    // shown "1.234,50" and the typed "1234.5" agree.  A price is an amount a
    // bill must hold to the cent.
    return parseTypedAmount(text);
}

QString showPrice(double price) {
    return formatAmount(price);
}

// The stamp depends on name and price, so insert and update compute it from the same values they
// store in the row.
QString articleStamp(const QString& name, double price) {
    return masterDataStamp(name, price);
}

// --- Loading -------------------------------------------------------------------------------

std::optional<ArticleFields> loadArticle(const QSqlDatabase& db, const QString& oID) {
    // A failed query and an unknown oID both give nullopt.
    QSqlQuery q(db);
    if (!run(q,
             QStringLiteral("SELECT ProdName, PLU, Price, PriceHH, ProdTax, ProdTax2, ProdTaxID, ProdColor, "
                            "Beilage, bestand FROM tbl_artikel WHERE oID = ?"),
             {oID.trimmed().toLongLong()}, nullptr) ||
        !q.next())
        return std::nullopt;
    ArticleFields f;
    f.name = q.value(0).toString();
    f.plu = q.value(1).toString();
    // A NULL price leaves the field at its initial value instead of showing a zero amount.
    if (!q.value(2).isNull()) f.price = showPrice(q.value(2).toDouble());
    if (!q.value(3).isNull()) f.priceHH = showPrice(q.value(3).toDouble());
    f.tax = q.value(4).toDouble();
    f.tax2 = q.value(5).toDouble();
    f.taxId = q.value(6).toInt();
    // NULL becomes -1 for the colour here and "0" for the stock below.
    f.colour = q.value(7).isNull() ? -1 : q.value(7).toLongLong();
    f.beilage = q.value(8).toInt() != 0;
    f.stock = q.value(9).isNull() ? QStringLiteral("0") : plainNumberText(q.value(9).toDouble());
    return f;
}

// Unlike loadArticle, which reads a NULL rate as 0, this leaves the text of such a rate unset, so
// a missing rate can be told from 0.
std::optional<StoredRates> loadArticleRates(const QSqlDatabase& db, const QString& oID) {
    QSqlQuery q(db);
    if (!run(q, QStringLiteral("SELECT ProdTax, ProdTax2 FROM tbl_artikel WHERE oID = ?"),
             {oID.trimmed().toLongLong()}, nullptr) ||
        !q.next())
        return std::nullopt;
    StoredRates r;
    if (!q.value(0).isNull()) r.tax = taxText(q.value(0).toDouble());
    if (!q.value(1).isNull()) r.tax2 = taxText(q.value(1).toDouble());
    return r;
}

// --- Saving -----------------------------------------------------------------------------------

namespace {

// The parts are joined by single blanks: action, name, label 0251, PLU, label 0252, price.
QString journalText(const QString& code, const ArticleFields& f, double price) {
    return QStringList{getLangText(code),
                       f.name,
                       getLangText(QStringLiteral("0251")),
                       f.plu,
                       getLangText(QStringLiteral("0252")),
                       plainNumberText(price)}
        .join(QLatin1Char(' '));
}

bool updateArticle(const QSqlDatabase& db, const ArticleFields& f, const QString& oID, double price,
                   double priceHH, SaveResult& r) {
    QString statement =
        QStringLiteral("UPDATE tbl_artikel SET ProdName = ?, PLU = ?, ProdTax = ?, ProdTaxID = ?, "
                       "ProdTax2 = ?, Price = ?, PriceHH = ?, ProdColor = ?, Checkprotocol = ?, "
                       "Beilage = ?");
    // The values are bound by position and must keep the order of the question marks above; the
    // optional stock and the oID follow in the order their text is appended.
    QVariantList values = {f.name,           f.plu,    f.tax,
                           f.taxId,          f.tax2,   price,
                           priceHH,          f.colour, articleStamp(f.name, price),
                           f.beilage ? 1 : 0};
    QString unused;
    // An empty stock field leaves the stored stock alone. The refusal text can be ignored because
    // saveArticle has already turned away unreadable stock.
    if (const std::optional<double> stock = typedStock(f.stock, &unused)) {
        statement += QStringLiteral(", bestand = ?");
        values.append(*stock);
    }
    statement += QStringLiteral(" WHERE oID = ?");
    values.append(oID.trimmed().toLongLong());
    int rows = 0;
    if (!sql::exec(db, statement, values, &r.databaseError, &rows)) return false;
    if (rows == 0) {
        // Deleted meanwhile (another terminal): saying "saved" would be a lie.
        r.databaseError = QStringLiteral("Der Artikel ist nicht mehr vorhanden.");
        return false;
    }
    r.oID = oID.trimmed();
    return true;
}

bool insertArticle(const QSqlDatabase& db, const ArticleFields& f, int catId, double price, double priceHH,
                   SaveResult& r) {
    // Count, insert and public id belong together: if a later step fails, no row with oID 0 may
    // stay behind.
    sql::WriteTransaction tx(db);
    // Every failing step leaves through here, so the rollback and the error text are never
    // forgotten.
    auto fail = [&](const QString& text) {
        tx.rollback();
        r.databaseError = text;
        return false;
    };
    if (!tx.isActive()) return fail(tx.error());
    QString text;
    const QVariant count =
        sql::scalar(db, QStringLiteral("SELECT COUNT(*) FROM tbl_artikel WHERE CatID = ?"), {catId}, &text);
    if (!count.isValid()) return fail(text);

    // oID starts at 0 because the public id is derived from the row's ID, which the database
    // assigns during the insert.
    const QString statement = QStringLiteral(
        "INSERT INTO tbl_artikel (oID, PLU, ProdName, Price, PriceHH, ProdTax, ProdTaxID, ProdTax2, CatID, "
        "ProdColor, SortID, Beilage, bestand, TaxMode, aktiv_update, Checkprotocol) "
        "VALUES (0, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, 0, ?)");
    QVariant id;
    // Here an empty stock is stored as 0, whereas an update keeps the old value. The new article
    // goes to the end of its category: 4 articles give SortID 5.
    if (!sql::insertRow(db, statement,
                        {f.plu, f.name, price, priceHH, f.tax, f.taxId, f.tax2, catId, f.colour,
                         count.toLongLong() + 1, f.beilage ? 1 : 0, typedStock(f.stock, &text).value_or(0),
                         articleStamp(f.name, price)},
                        &id, &text))
        return fail(text);
    if (!id.isValid()) {
        // A source that cannot tell: inside the transaction the newest row
        // with public id 0 is ours.
        id = sql::scalar(db, QStringLiteral("SELECT MAX(ID) FROM tbl_artikel WHERE oID = 0"), {}, &text);
        if (!id.isValid() || id.isNull()) return fail(text);
    }
    if (!sql::exec(
            db,
            sql::publicIdUpdate(QStringLiteral("tbl_artikel"), QStringLiteral("oID"), QStringLiteral("ID")),
            {}, &text))
        return fail(text);
    if (!tx.commit()) return fail(tx.error());
    // Set after the commit, so a failed save reports no oID.
    r.oID = QString::number(id.toLongLong());
    return true;
}

} // namespace

SaveResult saveArticle(const QSqlDatabase& db, const ArticleFields& fields, const QString& oID,
                       int workingCategory) {
    SaveResult r;
    const bool isNew = oID.trimmed().isEmpty();
    // Asked for new articles only: an existing article would find its own row and block itself.
    if (isNew && !fields.plu.isEmpty() && PLUExists(db, fields.plu)) {
        r.pluUsed = true;
        return r;
    }
    // Both marks are set before returning, so an empty name and an empty PLU are reported
    // together.
    r.nameMissing = fields.name.isEmpty();
    r.pluMissing = fields.plu.isEmpty();
    if (r.nameMissing || r.pluMissing) return r;
    // Name and PLU are tested in turn, and r.refusal holds the text for the first one refused.
    if (auto refusal = windows1252Refusal(QStringLiteral("Artikelname"), fields.name)) {
        r.refusal = *refusal;
        return r;
    }
    if (auto refusal = windows1252Refusal(QStringLiteral("PLU"), fields.plu)) {
        r.refusal = *refusal;
        return r;
    }

    const std::optional<double> price = readPriceField(fields.price);
    const std::optional<double> priceHH = readPriceField(fields.priceHH);
    // The price is tested before the happy-hour price: one mark at a time.
    if (!price) {
        r.badPrice = true;
        return r;
    }
    if (!priceHH) {
        r.badPriceHH = true;
        return r;
    }
    // A stock that is no number is said, never stored as 0 or passed over.
    if (!fields.stock.trimmed().isEmpty() && !typedStock(fields.stock, &r.badStock)) return r;
    if (isNew && workingCategory <= 0) {
        // Without a category the article would never show on a POS key.
        r.noCategory = true;
        return r;
    }

    // Nothing has been written up to this point; both prices are known to hold a value, which
    // makes the dereferences valid.
    const bool ok = isNew ? insertArticle(db, fields, workingCategory, *price, *priceHH, r)
                          : updateArticle(db, fields, oID, *price, *priceHH, r);
    // The reason is already in r.databaseError, and saved has not been set.
    if (!ok) return r;
    r.saved = true;
    // 0250 words a new article, 0253 a changed one.
    r.journalLine = journalText(isNew ? QStringLiteral("0250") : QStringLiteral("0253"), fields, *price);
    writeJournal(r.journalLine);
    return r;
}

} // namespace articles

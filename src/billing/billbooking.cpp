#include "billing/billbooking.h"

#include "billing/billingdb.h"
#include "billing/billnumber.h"
#include "core/convert.h"
#include "core/database.h"
#include "core/filehelpers.h"
#include "core/journal.h"
#include "core/lookups_staff.h"
#include "core/numbertext.h"
#include "core/orderlocks.h"
#include "core/programfolder.h"
#include "core/rowkeys.h"
#include "core/scrambler.h"
#include "core/settings.h"
#include "printing/receiptnumbers.h"

#include <QDir>
#include <QHash>
#include <QSqlQuery>
#include <QVariant>
#include <cmath>
#include <optional>

QString lineCell(const LineRow& row, int column) {
    return column >= 0 && column < row.size() ? row.at(column) : QString();
}

namespace {

struct RateSum {
    QString rate;
    qint64 grossCents = 0; // summed in cents: the bill equals its lines to the cent
    double gross() const { return centsAmount(grossCents); }
};

// The VAT rates of tbl_Tax in the order of their ID.
QList<RateSum> loadRates(QSqlDatabase& db) {
    QList<RateSum> rates;
    QSqlQuery q = runBooking(db, QStringLiteral("SELECT ID, Tax FROM tbl_Tax ORDER BY ID"));
    while (q.next())
        rates.append({plainNumberText(q.value(1).toDouble()), 0});
    return rates;
}

// Amounts as the amount format writes them and reads them back.
double amountOf(const QString& text) {
    return roundHalfAway(parseNumber(text).value_or(0.0), 2);
}

double numberOf(const QString& text) {
    return parseNumber(text).value_or(0.0);
}

// Staff ids are integers in tbl_bestellungen.
QVariant staffValue(const QString& staffId) {
    return QVariant(staffId.trimmed().toLongLong());
}

QVariant zeroless(double v) {
    return numberValue(v == 0.0 ? 0.0 : v);
}

// The keys of one booking's bill and its sold lines: on a server drawn at
// once inside the booking (no hole when the booking is undone, see
// drawRowKey), else invalid and the tables number the rows themselves.
struct BookingKeys {
    QVariant bill;
    QVariant firstLine; // the lines take consecutive keys from here
};

QList<sql::RowKeyRun> bookingKeyRuns(qint64 lineCount) {
    return {{QStringLiteral("tbl_bestellungen"), QStringLiteral("ID"), 1, QVariant()},
            {QStringLiteral("tbl_vwaren"), QStringLiteral("ID"), lineCount, QVariant()}};
}

// The drawing of a booking's keys, prepared before the lock is taken.
QSqlQuery prepareBookingKeys(QSqlDatabase& db, qint64 lineCount) {
    QSqlQuery q(db);
    QString error;
    if (!sql::prepareRowKeys(db, bookingKeyRuns(lineCount), q, &error)) throw BookingError(error);
    return q;
}

BookingKeys drawBookingKeys(QSqlDatabase& db, qint64 lineCount, QSqlQuery& prepared) {
    QList<sql::RowKeyRun> runs = bookingKeyRuns(lineCount);
    QString error;
    if (!sql::drawRowKeys(db, runs, prepared, &error)) throw BookingError(error);
    return {runs.at(0).first, runs.at(1).first};
}

BookingKeys drawBookingKeys(QSqlDatabase& db, qint64 lineCount) {
    QSqlQuery q = prepareBookingKeys(db, lineCount);
    return drawBookingKeys(db, lineCount, q);
}

// Whether the bookings on `db` draw their keys themselves (see drawRowKey).
bool drawsKeys(const QSqlDatabase& db) {
    return sql::backend(db) == sql::Backend::PostgreSQL;
}

// The insert of a bill, with the key as its first value when `keyed`.
QSqlQuery prepareBillInsert(QSqlDatabase& db, const QString& columns, const QString& marks, bool keyed) {
    return prepareBooking(db, keyed ? QStringLiteral("INSERT INTO tbl_bestellungen (ID, %1) VALUES (?, %2)")
                                          .arg(columns, marks)
                                    : QStringLiteral("INSERT INTO tbl_bestellungen (%1) VALUES (%2)")
                                          .arg(columns, marks));
}

// The same with the drawn key (if any) already bound.
QSqlQuery prepareKeyedInsert(QSqlDatabase& db, const QString& table, const QString& columns,
                             const QString& marks, const QVariant& key) {
    Q_ASSERT(table == QLatin1String("tbl_bestellungen"));
    QSqlQuery q = prepareBillInsert(db, columns, marks, key.isValid());
    if (key.isValid()) q.addBindValue(key);
    return q;
}

qint64 headerIdOf(QSqlDatabase& db, const QString& rechnungsnr) {
    QSqlQuery q =
        prepareBooking(db, QStringLiteral("SELECT MAX(ID) FROM tbl_bestellungen WHERE Rechnungsnr = ?"));
    q.addBindValue(rechnungsnr);
    execBooking(q);
    if (!q.next() || q.value(0).isNull())
        throw BookingError(QStringLiteral("Bon %1 nicht gefunden").arg(rechnungsnr));
    return q.value(0).toLongLong();
}

struct SoldLine {
    QString plu;
    QString staffId;
    QString name; // already cut to 50 characters
    double price = 0;
    double rate = 0;
    double quantity = 0;
    qint64 catId = 0;
    double kundenRabatt = 0;
    qint64 mode = 0;
    QString beilage, zutaten, zutatenText;
    qint64 stornoId = 0;
    bool writeStornoId = false;
    bool defaultTexts = false;
};

QString soldLineColumns(bool writeStornoId) {
    return QStringLiteral(
               "PLU, KellnerID, PRODNAME, ProdPrice, ProdTax, ProdVol, date, BonNr, Storno, CatID, "
               "KundenRabatt, mode, KassenID, vBeilage, vZutaten, vZutatenText, Leergut, Checkprotocol%1")
        .arg(writeStornoId ? QStringLiteral(", StornoID") : QString());
}

QString soldLineMarks(bool writeStornoId) {
    return QStringLiteral("?, ?, ?, ?, ?, ?, ?, ?, 0, ?, ?, ?, ?, ?, ?, ?, 0, ?%1")
        .arg(writeStornoId ? QStringLiteral(", ?") : QString());
}

void bindSoldLine(QSqlQuery& q, const QSqlDatabase& db, const SoldLine& l, qint64 billId, int kassenId,
                  const QDateTime& at) {
    q.addBindValue(textValue(l.plu));
    q.addBindValue(textValue(l.staffId));
    q.addBindValue(textValue(l.name));
    q.addBindValue(zeroless(l.price));
    q.addBindValue(numberValue(l.rate));
    q.addBindValue(numberValue(l.quantity));
    q.addBindValue(bookingDateValue(db, at));
    q.addBindValue(billId);
    q.addBindValue(l.catId);
    q.addBindValue(numberValue(l.kundenRabatt));
    q.addBindValue(l.mode);
    q.addBindValue(kassenId);
    // Storno lines and cash slips leave the texts of the order line at the
    // table's default.
    q.addBindValue(l.defaultTexts ? QVariant() : textValue(l.beilage));
    q.addBindValue(l.defaultTexts ? QVariant() : textValue(l.zutaten));
    q.addBindValue(l.defaultTexts ? QVariant() : textValue(l.zutatenText));
    q.addBindValue(soldLineStamp(l.name, l.price));
    if (l.writeStornoId) q.addBindValue(l.stornoId);
}

// The inserts of a bill's sold lines.  With drawn keys a server takes many
// rows in one statement, prepared before the lock is taken; else each line
// is one insert and takes the table's next key.
struct SoldLineInsert {
    QList<QSqlQuery> statements; // with drawn keys: one per run of rows
    QList<qsizetype> ends;       // where each statement's rows end
};

SoldLineInsert prepareSoldLines(QSqlDatabase& db, const QList<SoldLine>& lines, bool keyed) {
    SoldLineInsert insert;
    if (!keyed) return insert;
    constexpr qsizetype kRowsPerInsert = 100;
    qsizetype i = 0;
    while (i < lines.size()) {
        // Rows of one statement share their columns.
        const bool withStornoId = lines.at(i).writeStornoId;
        qsizetype end = i + 1;
        while (end < lines.size() && end - i < kRowsPerInsert && lines.at(end).writeStornoId == withStornoId)
            ++end;
        QStringList rows;
        for (qsizetype k = i; k < end; ++k)
            rows << QStringLiteral("(?, ") + soldLineMarks(withStornoId) + QLatin1Char(')');
        insert.statements << prepareBooking(db, QStringLiteral("INSERT INTO tbl_vwaren (ID, %1) VALUES %2")
                                                    .arg(soldLineColumns(withStornoId),
                                                         rows.join(QStringLiteral(", "))));
        insert.ends << end;
        i = end;
    }
    return insert;
}

// Inserts the sold lines in their order, keyed from `firstKey` on when the
// keys were drawn.
void insertSoldLines(QSqlDatabase& db, SoldLineInsert& insert, const QList<SoldLine>& lines, qint64 billId,
                     int kassenId, const QDateTime& at, const QVariant& firstKey) {
    if (!firstKey.isValid()) {
        for (const SoldLine& l : lines) {
            QSqlQuery q = prepareBooking(db, QStringLiteral("INSERT INTO tbl_vwaren (%1) VALUES (%2)")
                                                 .arg(soldLineColumns(l.writeStornoId),
                                                      soldLineMarks(l.writeStornoId)));
            bindSoldLine(q, db, l, billId, kassenId, at);
            execBooking(q);
        }
        return;
    }
    qint64 key = firstKey.toLongLong();
    qsizetype begin = 0;
    for (qsizetype n = 0; n < insert.statements.size(); ++n) {
        QSqlQuery& q = insert.statements[n];
        for (qsizetype k = begin; k < insert.ends.at(n); ++k) {
            q.addBindValue(key++);
            bindSoldLine(q, db, lines.at(k), billId, kassenId, at);
        }
        execBooking(q);
        begin = insert.ends.at(n);
    }
}

void insertSoldLines(QSqlDatabase& db, const QList<SoldLine>& lines, qint64 billId, int kassenId,
                     const QDateTime& at, const QVariant& firstKey) {
    SoldLineInsert insert = prepareSoldLines(db, lines, firstKey.isValid());
    insertSoldLines(db, insert, lines, billId, kassenId, at, firstKey);
}

// The stock of the sold articles goes down by the quantities sold.  On a
// server in one statement, each article once, prepared before the lock;
// elsewhere one update per line.
struct StockTake {
    QSqlQuery statement;
    QStringList plus;
    QList<double> quantities;
};

StockTake prepareStock(QSqlDatabase& db, const QList<SoldLine>& lines) {
    StockTake take;
    if (sql::backend(db) != sql::Backend::PostgreSQL) return take;
    for (const SoldLine& l : lines) {
        if (l.quantity == 0 || l.plu.isEmpty()) continue;
        const qsizetype at = take.plus.indexOf(l.plu);
        if (at < 0) {
            take.plus << l.plu;
            take.quantities << l.quantity;
        } else {
            take.quantities[at] += l.quantity;
        }
    }
    if (take.plus.isEmpty()) return take;
    QString cases;
    QStringList marks;
    for (qsizetype i = 0; i < take.plus.size(); ++i) {
        cases += QStringLiteral(" WHEN ? THEN CAST(? AS DOUBLE PRECISION)");
        marks << QStringLiteral("?");
    }
    take.statement = prepareBooking(db, QStringLiteral("UPDATE tbl_artikel SET bestand = bestand - CASE PLU%1 "
                                                       "END WHERE PLU IN (%2)")
                                            .arg(cases, marks.join(QStringLiteral(", "))));
    return take;
}

void takeStock(QSqlDatabase& db, StockTake& take, const QList<SoldLine>& lines) {
    if (sql::backend(db) != sql::Backend::PostgreSQL) {
        for (const SoldLine& l : lines) {
            if (l.quantity == 0 || l.plu.isEmpty()) continue;
            QSqlQuery q =
                prepareBooking(db, QStringLiteral("UPDATE tbl_artikel SET bestand = bestand - ? WHERE PLU = ?"));
            q.addBindValue(numberValue(l.quantity));
            q.addBindValue(l.plu);
            execBooking(q);
        }
        return;
    }
    if (take.plus.isEmpty()) return;
    for (qsizetype i = 0; i < take.plus.size(); ++i) {
        take.statement.addBindValue(take.plus.at(i));
        take.statement.addBindValue(numberValue(take.quantities.at(i)));
    }
    for (const QString& plu : std::as_const(take.plus))
        take.statement.addBindValue(plu);
    execBooking(take.statement);
}

qint64 wholeOf(const QString& text) {
    const double v = numberOf(text);
    return std::isfinite(v) ? qint64(std::llround(v)) : 0;
}

// Takes `quantity` units of the open line `lineId` of order `bonNr`: the
// line keeps what is left, or goes with its dependent lines when nothing is.
// The statements are conditional and their row counts are checked, so a line
// that another terminal paid, moved or cancelled meanwhile (gone, or holding
// fewer units) fails the booking instead of being billed a second time.  A
// line without a positive quantity (free text) goes whole.
void takeOpenUnits(QSqlDatabase& db, qint64 bonNr, qint64 lineId, double quantity, const QString& name,
                   bool& linesChanged) {
    QSqlQuery u = prepareBooking(db, QStringLiteral("UPDATE tbl_temp SET tpProdVol = tpProdVol - ? "
                                                    "WHERE ID = ? AND tpBonID = ? AND tpProdVol > ?"));
    u.addBindValue(numberValue(quantity));
    u.addBindValue(lineId);
    u.addBindValue(bonNr);
    u.addBindValue(numberValue(quantity));
    execBooking(u);
    if (u.numRowsAffected() == 1) return;

    QSqlQuery d =
        prepareBooking(db, QStringLiteral("DELETE FROM tbl_temp WHERE ID = ? AND tpBonID = ? AND "
                                          "(COALESCE(tpProdVol, 0) = ? OR COALESCE(tpProdVol, 0) <= 0)"));
    d.addBindValue(lineId);
    d.addBindValue(bonNr);
    d.addBindValue(numberValue(quantity));
    execBooking(d);
    if (d.numRowsAffected() == 1) {
        QSqlQuery k =
            prepareBooking(db, QStringLiteral("DELETE FROM tbl_temp WHERE tpBonID = ? AND tpKeyID = ?"));
        k.addBindValue(bonNr);
        k.addBindValue(lineId);
        execBooking(k);
        return;
    }

    linesChanged = true;
    QSqlQuery q =
        prepareBooking(db, QStringLiteral("SELECT tpProdVol FROM tbl_temp WHERE ID = ? AND tpBonID = ?"));
    q.addBindValue(lineId);
    q.addBindValue(bonNr);
    execBooking(q);
    if (!q.next())
        throw BookingError(QStringLiteral("Die Position %1 (%2) gehört nicht mehr zu dieser Bestellung.")
                               .arg(lineId)
                               .arg(name));
    const QString open = plainNumberText(q.value(0).toDouble());
    q.finish();
    throw BookingError(QStringLiteral("Von der Position %1 (%2) sind nur noch %3 offen, nicht %4.")
                           .arg(lineId)
                           .arg(name, open, plainNumberText(quantity)));
}

// A deadline on a PostgreSQL server: no statement and no lock wait of the
// booking lasts past it (the settings go back to the program's own
// afterwards).  Elsewhere only the check before COMMIT holds it.
class DeadlineWaits {
public:
    DeadlineWaits(QSqlDatabase& db, const QDeadlineTimer& deadline) : m_db(db) {
        if (deadline.isForever() || sql::backend(db) != sql::Backend::PostgreSQL) return;
        const qint64 ms = qMax<qint64>(1, deadline.remainingTime());
        m_set = sql::exec(db, QStringLiteral("SET lock_timeout = %1").arg(ms)) &&
                sql::exec(db, QStringLiteral("SET statement_timeout = %1").arg(ms));
    }
    ~DeadlineWaits() {
        if (!m_set) return;
        // Back to the waits every step of this program runs with.
        sql::applySessionWaits(m_db);
    }
    DeadlineWaits(const DeadlineWaits&) = delete;
    DeadlineWaits& operator=(const DeadlineWaits&) = delete;

private:
    QSqlDatabase& m_db;
    bool m_set = false;
};

const QString kPastDeadline = QStringLiteral("Frist der Rechnung abgelaufen");

// An order terminal's record of its bill (BillBooking::handedRecord),
// prepared before the booking's transaction as its other statements are.
struct HandedRecordClaim {
    QSqlQuery find;
    QSqlQuery claim;
    HandedRecordClaim(QSqlDatabase& db, const QString& record) {
        if (record.isEmpty()) return;
        find = prepareBooking(db, QStringLiteral("SELECT Value FROM TBL_CONFIG WHERE Setting = ?"));
        claim = prepareBooking(db, QStringLiteral("INSERT INTO TBL_CONFIG (Setting, Value) VALUES (?, ?)"));
    }
    // The units of the bill are locked by now, as the order terminal locks
    // them before it withdraws the bill: one of the two comes first.
    void run(const QString& record, qint64 billId) {
        if (record.isEmpty()) return;
        find.addBindValue(record);
        execBooking(find);
        const bool withdrawn = find.next();
        find.finish();
        if (withdrawn)
            throw BookingError(QStringLiteral("Das Bestellterminal hat die Rechnung zurückgezogen"));
        claim.addBindValue(record);
        claim.addBindValue(QString::number(billId));
        execBooking(claim);
    }
};

// The staff id of the order's waiter: the PersonalID of its table row
// ("<terminal>8<staff>") without its terminal prefix.  The prefix is the
// row's terminal or this one; a waiter given from another terminal (a
// handover by the main till) is recognised by the staff member the rest
// names.  nullopt when the order has no row.
std::optional<QString> orderWaiterStaffId(QSqlDatabase& db, qint64 bonNr) {
    QSqlQuery q = prepareBooking(
        db, QStringLiteral("SELECT PersonalID, KassenID FROM tbl_tische WHERE BonNr = ? ORDER BY ID"));
    q.addBindValue(bonNr);
    execBooking(q);
    if (!q.next()) return std::nullopt;
    const QString id = QString::number(q.value(0).toLongLong());
    const int rowKassenId = q.value(1).toInt();
    q.finish();
    for (int kassenId : {rowKassenId, intKassenID}) {
        const QString prefix = QString::number(kassenId) + QLatin1Char('8');
        if (kassenId > 0 && id.startsWith(prefix) && id.size() > prefix.size()) return id.mid(prefix.size());
    }
    QSqlQuery staff =
        prepareBooking(db, QStringLiteral("SELECT COUNT(*) FROM tbl_personal WHERE PersonalID = ?"));
    for (qsizetype i = id.indexOf(QLatin1Char('8'), 1); i > 0 && i + 1 < id.size();
         i = id.indexOf(QLatin1Char('8'), i + 1)) {
        staff.addBindValue(id.mid(i + 1).toLongLong());
        execBooking(staff);
        const bool known = staff.next() && staff.value(0).toLongLong() > 0;
        staff.finish();
        if (known) return id.mid(i + 1);
    }
    return id;
}

// The number of the last document, which the Z closing reads; the document
// itself is booked whatever happens here.
void rememberDocumentNumber(BookingResult& r) {
    if (const auto error =
            writeSettingOrSay(QStringLiteral("GLOBAL"), QStringLiteral("StartBonNummer"), r.rechnungsnr)) {
        r.settingFailure =
            QStringLiteral("Der Beleg %1 ist gebucht, aber seine Nummer wurde nicht gespeichert.\r\n")
                .arg(r.rechnungsnr) +
            *error;
        writeJournal(r.settingFailure);
    }
}

void finishBooking(BookingResult& r) {
    for (const QString& line : r.journal)
        writeJournal(line);
    rememberDocumentNumber(r);
}

} // namespace

// --- bills -----------------------------------------------------------------

namespace {

BookingResult bookRechnungOnce(QSqlDatabase& db, const BillBooking& bill, const QDateTime& stampAt) {
    BookingResult r;
    const bool inHouse = bill.taxMode == 2;
    QString staffId = stripKassenPrefix(bill.operatorId.trimmed().toLongLong(),
                                        bill.operatorKassenId > 0 ? bill.operatorKassenId : intKassenID);
    bool linesChanged = false;
    if (bill.commitBefore.hasExpired()) {
        r.error = kPastDeadline;
        return r;
    }
    const DeadlineWaits waits(db, bill.commitBefore);
    try {
        // The receipt-number lock makes every other terminal's booking wait:
        // what needs no serialising is done before it is taken.  The rates,
        // the sums and the statements come before the transaction (preparing
        // a statement inside it would hold its tables' locks until the end
        // and clash with the number lock of another booking or a closing);
        // the open order's units go inside it, before the lock.  The
        // prepared statements are let go only after the commit.
        const bool keyed = drawsKeys(db);
        QList<RateSum> rates = loadRates(db);
        const double given = bill.given.trimmed().isEmpty() ? 0.0 : numberOf(bill.given);

        // First pass: the bill sum and the gross sum of each rate.
        qint64 billCents = 0;
        for (const LineRow& row : bill.lines) {
            const QString plu = lineCell(row, 1);
            if (plu == QLatin1String("KRT")) continue;
            if (lineCell(row, 4).isEmpty()) continue;
            const qint64 value = amountCents(amountOf(lineCell(row, 5)));
            billCents += value;
            const QString rate = lineCell(row, inHouse ? 17 : 6);
            for (RateSum& rs : rates)
                if (rateTextsMatch(rs.rate, rate)) rs.grossCents += value;
        }

        // Second pass: the sold lines and the paid quantities.
        struct Taken {
            double quantity = 0;
            QString name;
        };
        QHash<qint64, Taken> taken;
        QList<qint64> takenOrder;
        QList<SoldLine> sold;
        QStringList soldTexts; // quantity and price as the journal writes them
        for (const LineRow& row : bill.lines) {
            const QString plu = lineCell(row, 1);
            if (plu == QLatin1String("KRT")) continue;
            SoldLine l;
            l.plu = plu;
            l.staffId = staffId;
            l.name = lineCell(row, 3).left(50);
            l.price = amountOf(lineCell(row, 7));
            l.rate = numberOf(lineCell(row, inHouse ? 17 : 6));
            l.quantity = numberOf(lineCell(row, 4));
            l.catId = wholeOf(lineCell(row, 8));
            l.kundenRabatt = bill.kundenRabatt;
            l.mode = wholeOf(lineCell(row, 10));
            l.beilage = lineCell(row, 14);
            l.zutaten = lineCell(row, 15);
            l.zutatenText = lineCell(row, 16);
            sold << l;
            const QString qtyText = lineCell(row, 4).isEmpty() ? QStringLiteral("0") : lineCell(row, 4);
            const QString priceText = lineCell(row, 7).isEmpty() ? QStringLiteral("0") : lineCell(row, 7);
            soldTexts << qtyText + QStringLiteral(" x ") + priceText;

            bool idOk = false;
            const qlonglong tempId = lineCell(row, 0).trimmed().toLongLong(&idOk);
            if (idOk) {
                if (!taken.contains(tempId)) takenOrder << tempId;
                taken[tempId].quantity += l.quantity;
                if (taken[tempId].name.isEmpty()) taken[tempId].name = l.name;
            }
        }

        // One customer-discount row per rate that has a sum.
        qint64 discountCents = 0;
        const qsizetype articleLines = sold.size();
        if (bill.kundenRabatt > 0) {
            const QString percent = plainNumberText(bill.kundenRabatt);
            for (const RateSum& rs : rates) {
                const double amount = rs.gross() / 100.0 * bill.kundenRabatt;
                if (amount == 0.0) continue;
                SoldLine k;
                k.plu = QStringLiteral("KRT");
                k.staffId = staffId;
                k.name = (QStringLiteral("K-Rabatt ") + percent + QLatin1Char('%')).left(50);
                k.price = -roundHalfAway(amount, 2);
                if (k.price == 0.0) k.price = 0.0;
                k.rate = numberOf(rs.rate);
                k.quantity = 1;
                sold << k;
                discountCents += amountCents(k.price);
            }
        }
        const double summe = centsAmount(billCents + discountCents);

        QSqlQuery billInsert;
        {
            QString cols =
                QStringLiteral("Rechnungsnr, PersonalID, Datum, Artikel, Summe, Gegeben, Bezahlt, "
                               "Cashmode, Zabschlag, Eingabe, Ausgabe, KundenRabatt, KundenText, "
                               "Trinkgeld, TischText, EbeneID, tischID, BStorno, TischMode, KassenID, "
                               "Checkprotocol, GastMenge");
            QString marks =
                QStringLiteral("?, ?, ?, ?, ?, ?, ?, ?, '0', 0, 0, ?, ?, ?, ?, ?, ?, 0, ?, ?, ?, ?");
            if (bill.kundenId != 0) {
                cols += QStringLiteral(", KundenID");
                marks += QStringLiteral(", ?");
            }
            billInsert = prepareBillInsert(db, cols, marks, keyed);
        }
        QSqlQuery numberUpdate = prepareRechnungsnrUpdate(db);
        QSqlQuery keyDraw = prepareBookingKeys(db, sold.size());
        SoldLineInsert lineInsert = prepareSoldLines(db, sold, keyed);
        StockTake stock = prepareStock(db, sold.first(articleLines));
        std::optional<OrderTableRemoval> removal;
        if (bill.removeEmptyOrderTable && bill.orderNumber != 0) removal.emplace(db);
        HandedRecordClaim handedRecord(db, bill.handedRecord);

        BookingTransaction tx(db, BookingTransaction::LockLater);
        // The order first, then its lines: the order every terminal locks in.
        QString lockError;
        if (!lockOrders(db, {bill.orderNumber}, &lockError)) throw BookingError(lockError);
        if (bill.waiterOfOrder && bill.orderNumber != 0) {
            // The waiter as the order's row names it now (a handover may
            // have changed it since the order was listed).
            if (const std::optional<QString> waiter = orderWaiterStaffId(db, bill.orderNumber)) {
                staffId = *waiter;
                for (SoldLine& l : sold)
                    l.staffId = staffId;
            }
        }
        // The paid units leave the open order; a line with nothing left goes
        // together with the lines that belong to it.  Only units still open
        // are billed: another terminal may have paid or moved them since this
        // bill's lines were read.
        for (qint64 id : std::as_const(takenOrder))
            takeOpenUnits(db, bill.orderNumber, id, taken[id].quantity, taken[id].name, linesChanged);
        bool tableRemoved = false;
        if (removal && !removal->removeOrderTableWhenEmpty(bill.orderNumber, &tableRemoved, &lockError))
            throw BookingError(lockError);
        if (bill.alsoBook) bill.alsoBook(db);
        runBooking(db, QStringLiteral("DELETE FROM tbl_temp WHERE tpBonID = 0"));

        tx.lockNumbers();
        // Stamped under the number lock: a Z closing holds the same lock, so
        // it counts this bill exactly when its stamp lies before the closing.
        const QDateTime bookedAt = stampAt.isValid() ? stampAt : bookingTime();
        const QString nr = drawNextRechnungsnr(db, numberUpdate);
        const BookingKeys keys = drawBookingKeys(db, sold.size(), keyDraw);
        const QString artikel = bill.artikelText.isEmpty() ? QStringLiteral(" ") : bill.artikelText;
        {
            QSqlQuery& q = billInsert;
            if (keys.bill.isValid()) q.addBindValue(keys.bill);
            q.addBindValue(nr);
            q.addBindValue(staffValue(staffId));
            q.addBindValue(bookingDateValue(db, bookedAt));
            q.addBindValue(textValue(artikel));
            q.addBindValue(numberValue(summe));
            q.addBindValue(numberValue(given));
            q.addBindValue(bill.bezahlt ? -1 : 0);
            q.addBindValue(textValue(bill.cashmode));
            q.addBindValue(numberValue(bill.kundenRabatt));
            q.addBindValue(textValue(bill.kundenText));
            q.addBindValue(numberValue(bill.trinkgeld));
            q.addBindValue(textValue(bill.tischText));
            q.addBindValue(bill.ebeneId);
            q.addBindValue(bill.tischId);
            q.addBindValue(bill.tischMode);
            q.addBindValue(bill.kassenId);
            q.addBindValue(billStamp(bookedAt, nr));
            q.addBindValue(bill.gastMenge);
            if (bill.kundenId != 0) q.addBindValue(bill.kundenId);
            execBooking(q);
        }
        const qint64 billId = keys.bill.isValid() ? keys.bill.toLongLong() : headerIdOf(db, nr);
        insertSoldLines(db, lineInsert, sold, billId, bill.kassenId, bookedAt, keys.firstLine);
        takeStock(db, stock, sold.first(articleLines));

        r.journal << QStringLiteral("Bon erstellen: ") + nr;
        for (qsizetype i = 0; i < articleLines; ++i)
            r.journal << QStringLiteral("Artikel verkaufen; Bon: %1 | %2 | Preis: %3")
                             .arg(nr, sold.at(i).name, soldTexts.at(i));
        const QString percent = plainNumberText(bill.kundenRabatt);
        for (qsizetype i = articleLines; i < sold.size(); ++i)
            r.journal << QStringLiteral("K-Rabatt %1% für Bon: %2; Betrag: %3")
                             .arg(percent, nr, formatAmount(sold.at(i).price));

        // The last moment the deadline can refuse the bill: its units are
        // locked by now, so an order terminal that reads them back after
        // the deadline waits for this COMMIT or its rollback.
        if (bill.commitBefore.hasExpired()) throw BookingError(kPastDeadline);
        handedRecord.run(bill.handedRecord, billId);
        tx.commit();
        r.ok = true;
        r.status = BookingResult::Booked;
        r.rechnungsnr = nr;
        r.billId = billId;
        r.summe = summe;
        r.orderTableRemoved = tableRemoved;
    } catch (const BookingError& e) {
        r = BookingResult();
        r.status = linesChanged ? BookingResult::LinesChanged : BookingResult::Failed;
        r.error = e.message();
    }
    return r;
}

} // namespace

BookingResult bookRechnungOn(QSqlDatabase& db, const BillBooking& bill, const QDateTime& bookedAt) {
    return sql::retryOnConflict([&] { return bookRechnungOnce(db, bill, bookedAt); },
                                [](const BookingResult& r) { return r.error; });
}

BookingResult bookRechnung(const BillBooking& bill) {
    QSqlDatabase db = objConn();
    BookingResult r = bookRechnungOn(db, bill);
    if (r.ok) finishBooking(r);
    return r;
}

// --- storno bills ----------------------------------------------------------

BookingResult bookStornoBonOn(QSqlDatabase& db, const StornoBooking& storno, const QDateTime& stampAt) {
    BookingResult r;
    const QString staffId = stripKassenPrefix(storno.operatorId.trimmed().toLongLong());
    const double standardTax = numberOf(readSetting(QStringLiteral("GLOBAL"), QStringLiteral("StandardTax")));
    try {
        BookingTransaction tx(db, BookingTransaction::LockLater);
        // The orders the storno bill writes to come first, then the numbers:
        // the order every booking takes its locks in.
        if (!storno.orderNumbers.isEmpty()) {
            QString lockError;
            if (!lockOrders(db, storno.orderNumbers, &lockError)) throw BookingError(lockError);
        }
        tx.lockNumbers();
        const QDateTime bookedAt = stampAt.isValid() ? stampAt : bookingTime();
        const QString nr = drawNextRechnungsnr(db);
        const double given = storno.given.trimmed().isEmpty() ? 0.0 : numberOf(storno.given);

        double summe = 0;
        for (const LineRow& row : storno.lines)
            if (!lineCell(row, 5).isEmpty()) summe += amountOf(lineCell(row, 5));
        summe = roundHalfAway(summe, 2);

        const BookingKeys keys = drawBookingKeys(db, storno.lines.size());
        {
            QSqlQuery q = prepareKeyedInsert(
                db, QStringLiteral("tbl_bestellungen"),
                QStringLiteral("Rechnungsnr, PersonalID, Datum, Artikel, Summe, Gegeben, Bezahlt, Cashmode, "
                               "Zabschlag, Eingabe, Ausgabe, BStorno, EbeneID, tischID, TischText, KassenID, "
                               "Checkprotocol"),
                QStringLiteral("?, ?, ?, 'Storno', ?, ?, ?, ?, '0', 0, 0, 0, 0, 0, 'Storno-Bon', ?, ?"),
                keys.bill);
            q.addBindValue(nr);
            q.addBindValue(staffValue(staffId));
            q.addBindValue(bookingDateValue(db, bookedAt));
            q.addBindValue(numberValue(summe));
            q.addBindValue(numberValue(given));
            q.addBindValue(storno.bezahlt ? -1 : 0);
            q.addBindValue(textValue(storno.cashmode));
            q.addBindValue(storno.kassenId);
            q.addBindValue(billStamp(bookedAt, nr));
            execBooking(q);
        }
        const qint64 billId = keys.bill.isValid() ? keys.bill.toLongLong() : headerIdOf(db, nr);

        QList<SoldLine> sold;
        for (const LineRow& row : storno.lines) {
            SoldLine l;
            l.plu = lineCell(row, 1);
            l.staffId = staffId;
            l.name = lineCell(row, 3).left(50);
            l.price = amountOf(lineCell(row, 7));
            l.rate = storno.taxSource == 1 ? numberOf(lineCell(row, 6)) : standardTax;
            l.quantity = numberOf(lineCell(row, 4));
            l.catId = wholeOf(lineCell(row, 8));
            l.mode = wholeOf(lineCell(row, 10));
            l.stornoId = storno.reasonId;
            l.writeStornoId = true;
            l.defaultTexts = true;
            sold << l;
        }
        insertSoldLines(db, sold, billId, storno.kassenId, bookedAt, keys.firstLine);

        for (const LineRow& row : storno.lines) {
            bool idOk = false;
            const qlonglong lineId = lineCell(row, 0).trimmed().toLongLong(&idOk);
            if (idOk) {
                QSqlQuery q =
                    prepareBooking(db, QStringLiteral("UPDATE tbl_vwaren SET Storno = 1 WHERE ID = ? AND "
                                                      "(Storno = 0 OR Storno IS NULL)"));
                q.addBindValue(lineId);
                execBooking(q);
                if (q.numRowsAffected() < 1)
                    throw BookingError(QStringLiteral("Die Position %1 ist bereits storniert.").arg(lineId));
            }
        }
        if (storno.cancelledBillId != 0) flagBillCancelled(db, storno.cancelledBillId);
        if (storno.alsoBook) storno.alsoBook(db);

        tx.commit();
        r.ok = true;
        r.status = BookingResult::Booked;
        r.rechnungsnr = nr;
        r.billId = billId;
        r.summe = summe;
    } catch (const BookingError& e) {
        r = BookingResult();
        r.error = e.message();
    }
    return r;
}

BookingResult bookStornoBon(const StornoBooking& storno) {
    QSqlDatabase db = objConn();
    BookingResult r = sql::retryOnConflict([&] { return bookStornoBonOn(db, storno); },
                                           [](const BookingResult& b) { return b.error; });
    if (r.ok) rememberDocumentNumber(r);
    return r;
}

// --- cash deposits and withdrawals -----------------------------------------

BookingResult bookEinAusBonOn(QSqlDatabase& db, const CashSlipBooking& slip, const QDateTime& stampAt) {
    BookingResult r;
    const QString staffId = stripKassenPrefix(slip.operatorId.trimmed().toLongLong());
    const QString kind = slip.withdrawal ? QStringLiteral("Entnahme") : QStringLiteral("Einlage");
    const double amount = slip.withdrawal ? -slip.amount : slip.amount;
    try {
        BookingTransaction tx(db);
        const QDateTime bookedAt = stampAt.isValid() ? stampAt : bookingTime();
        const QString nr = drawNextRechnungsnr(db);
        const BookingKeys keys = drawBookingKeys(db, 1);
        {
            QSqlQuery q = prepareKeyedInsert(
                db, QStringLiteral("tbl_bestellungen"),
                QStringLiteral(
                    "Rechnungsnr, PersonalID, Datum, Bezahlt, Cashmode, Artikel, Eingabe, Ausgabe, "
                    "Summe, Zabschlag, BStorno, EbeneID, tischID, KassenID, Checkprotocol"),
                QStringLiteral("?, ?, ?, 1, 'Bar', ?, ?, ?, ?, '0', 0, 0, 0, ?, ?"), keys.bill);
            q.addBindValue(nr);
            q.addBindValue(staffValue(staffId));
            q.addBindValue(bookingDateValue(db, bookedAt));
            q.addBindValue(kind);
            q.addBindValue(slip.withdrawal ? 0 : 1);
            q.addBindValue(slip.withdrawal ? 1 : 0);
            q.addBindValue(zeroless(amount));
            q.addBindValue(slip.kassenId);
            q.addBindValue(billStamp(bookedAt, nr));
            execBooking(q);
        }
        r.journal << QStringLiteral("Bon erstellen: ") + nr;
        const qint64 billId = keys.bill.isValid() ? keys.bill.toLongLong() : headerIdOf(db, nr);
        SoldLine l;
        l.staffId = staffId;
        l.name = kind;
        l.price = amount == 0.0 ? 0.0 : amount;
        l.rate = slip.taxRate;
        l.quantity = 1;
        l.defaultTexts = true;
        insertSoldLines(db, {l}, billId, slip.kassenId, bookedAt, keys.firstLine);
        r.journal
            << QStringLiteral("%1-Bon %2 erstellen | Betrag: %3").arg(kind, nr, plainNumberText(slip.amount));

        tx.commit();
        r.ok = true;
        r.status = BookingResult::Booked;
        r.rechnungsnr = nr;
        r.billId = billId;
        r.summe = amount;
    } catch (const BookingError& e) {
        r = BookingResult();
        r.error = e.message();
    }
    return r;
}

BookingResult bookEinAusBon(const CashSlipBooking& slip) {
    QSqlDatabase db = objConn();
    BookingResult r = bookEinAusBonOn(db, slip);
    if (r.ok) finishBooking(r);
    return r;
}

void flagBillCancelled(QSqlDatabase& db, qint64 billId) {
    QSqlQuery q = prepareBooking(
        db, QStringLiteral(
                "UPDATE tbl_bestellungen SET BStorno = 1 WHERE ID = ? AND (BStorno = 0 OR BStorno IS NULL)"));
    q.addBindValue(billId);
    execBooking(q);
    if (q.numRowsAffected() < 1)
        throw BookingError(QStringLiteral("Die Rechnung %1 ist bereits storniert.").arg(billId));
}

bool setStornoBon(const QString& billId) {
    if (billId.trimmed().isEmpty()) return false;
    QSqlQuery q(objConn());
    q.prepare(QStringLiteral("SELECT BStorno FROM tbl_bestellungen WHERE ID = ?"));
    q.addBindValue(billId.trimmed().toLongLong());
    if (!q.exec() || !q.next()) return false;
    return q.value(0).toInt() != 0;
}

FileWriteResult appendUpdateLog(const QString& text) {
    QDir().mkpath(appPath(QStringLiteral("backupdata")));
    // Statements with bills and customers: the owner's alone.
    return appendLineToFile(text, QStringLiteral("backupdata/update.log"), {.ownerOnly = true});
}

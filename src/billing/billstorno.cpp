/*
 * Books the cancellation of paid bills and puts a bill back onto a table. The whole-bill paths
 * first check the connection, then whether the bill is already cancelled. A bill without lines
 * then goes through bookWithoutStornoBill; one with lines is filled into a StornoBooking and
 * handed to bookStornoBon. Reactivation hangs its table and order writes on that booking through
 * alsoBook, so they stand or fall with the storno bill. Each path ends in a StornoOutcome, which
 * offerStornoReceipt takes once the booking is done.
 */
#include "billing/billstorno.h"

#include "billing/billingdb.h"
#include "billing/billlist.h"
#include "billing/billloader.h"
#include "core/convert.h"
#include "core/database.h"
#include "core/journal.h"
#include "core/language.h"
#include "core/lookups_master.h"
#include "core/lookups_orders.h"
#include "core/msgbox.h"
#include "core/numbertext.h"
#include "core/orderlocks.h"
#include "core/programstate.h"
#include "core/sqldialect.h"
#include "printing/receiptnumbers.h"
#include "printing/receipts.h"

#include <QSqlQuery>
#include <QVariant>
#include <optional>

namespace {

// The German fallback steps in when the language table gives an empty text. It is read as UTF-8,
// so umlauts in it are kept.
QString langOr(const char* code, const char* fallback) {
    const QString t = getLangText(QString::fromLatin1(code));
    return t.isEmpty() ? QString::fromUtf8(fallback) : t;
}

// Text that is no number counts as 0, and 0 becomes an empty cell. A line value of 12.5 comes back
// as the formatted text of -12.5.
QString negatedAmount(const QString& text) {
    const double v = parseNumber(text).value_or(0.0);
    return v == 0.0 ? QString() : formatAmount(-v);
}

// The lines are handed on only for a successful booking, so a failed outcome carries the error
// text and an empty line list.
StornoOutcome fromBooking(const BookingResult& r, const LineList& lines) {
    StornoOutcome o;
    o.booking = r;
    if (r.ok) {
        o.status = StornoOutcome::Booked;
        o.lines = lines;
    } else {
        o.status = StornoOutcome::Failed;
        o.error = r.error;
    }
    return o;
}

// Before a cancellation or a reactivation: the connection lost since the
// last step (a server restarted) is opened again, so that none of the reads
// before the booking (is it cancelled, its payment, its lines) is taken for
// nothing; without it the step stops in the program's words.
std::optional<StornoOutcome> databaseGone() {
    if (databaseReachable(objConn())) return std::nullopt;
    // The status is left at its default, Failed, so setting the error is enough.
    StornoOutcome o;
    o.error = sql::connectionLostText();
    return o;
}

StornoOutcome alreadyCancelled() {
    StornoOutcome o;
    o.status = StornoOutcome::AlreadyCancelled;
    return o;
}

// Runs `write` in one booking transaction; for the cancellations that book
// no storno bill.  The open orders it writes to (`orders`) are locked first,
// then the numbers, as every booking locks them; a lost lock conflict runs
// it again.
StornoOutcome bookWithoutStornoBill(const std::function<void(QSqlDatabase&)>& write,
                                    const QList<qint64>& orders = {}) {
    QSqlDatabase db = objConn();
    return sql::retryOnConflict(
        [&] {
            // Built anew on each run, so the error of a lost attempt does not stick to a later one
            // that succeeds. The status stays Failed until the commit is through.
            StornoOutcome o;
            try {
                BookingTransaction tx(db, BookingTransaction::LockLater);
                QString lockError;
                if (!orders.isEmpty() && !lockOrders(db, orders, &lockError)) throw BookingError(lockError);
                tx.lockNumbers();
                write(db);
                tx.commit();
                o.status = StornoOutcome::FlaggedOnly;
            } catch (const BookingError& e) {
                // The exception ends here and travels on as text: the second lambda gives this
                // text to retryOnConflict, which decides from it whether to run again.
                o.error = e.message();
            }
            return o;
        },
        [](const StornoOutcome& o) { return o.error; });
}

// The bill's header values that the reactivated order takes over.
struct BillHeader {
    QVariant tischMode, kundenId, kundenRabatt;
};

// Throws when the bill's row is missing. Both callers run it as the first step of their writes, so
// a missing bill stops them before the table row is touched.
BillHeader readHeader(QSqlDatabase& db, qint64 billId) {
    QSqlQuery q = prepareBooking(
        db, QStringLiteral("SELECT TischMode, KundenID, KundenRabatt FROM tbl_bestellungen WHERE ID = ?"));
    q.addBindValue(billId);
    execBooking(q);
    if (!q.next()) throw BookingError(QStringLiteral("Die Rechnung %1 wurde nicht gefunden.").arg(billId));
    return {q.value(0), q.value(1), q.value(2)};
}

QVariant numberOr0(const QVariant& v) {
    // The order columns get 0 where the bill holds NULL, for example for a bill without a
    // customer.
    return v.isNull() ? QVariant(0) : numberValue(v.toDouble());
}

// The table's order row, unless the table holds an open order already (the
// reactivated lines join it then, as a line booked there would).  Inside the
// transaction, after lockOrders on the table's order.
void insertReactivatedTisch(QSqlDatabase& db, const BillHeader& h, const ReactivationTarget& target,
                            const QString& operatorId) {
    {
        QSqlQuery open =
            prepareBooking(db, QStringLiteral("SELECT COUNT(*) FROM tbl_tische WHERE BonNr = ?"));
        open.addBindValue(target.tischNr);
        execBooking(open);
        const bool exists = open.next() && open.value(0).toLongLong() > 0;
        // The count is finished, and its query goes out of scope, before the insert runs on the
        // same connection.
        open.finish();
        if (exists) return;
    }
    QSqlQuery q = prepareBooking(
        db,
        QStringLiteral("INSERT INTO tbl_tische (EbeneID, TischNr, PersonalID, BonNr, ReservVon, ReservBis, "
                       "ReservName, Datum, settMode, KundenNr, KundenRabatt, aktive, TischAlias, KassenID) "
                       "VALUES (?, ?, ?, ?, NULL, NULL, '', ?, ?, ?, ?, 0, ?, ?)"));
    q.addBindValue(target.ebeneId);
    q.addBindValue(target.tischNr);
    q.addBindValue(operatorId.trimmed().toLongLong());
    // The table number is bound a second time as BonNr: an open order at a table carries the
    // table's number, which is also what the count above looks for. The row starts with aktive 0
    // until markReactivatedOrderOpen finds lines for it.
    q.addBindValue(target.tischNr);
    q.addBindValue(bookingDateValue(db, bookingTime()));
    q.addBindValue(numberOr0(h.tischMode));
    q.addBindValue(numberOr0(h.kundenId));
    q.addBindValue(numberOr0(h.kundenRabatt));
    q.addBindValue(numberOr0(h.tischMode));
    q.addBindValue(intKassenID);
    execBooking(q);
}

// Copies the reversed lines of the bill onto the table as unsent order
// lines: first the lines of articles that still exist, then the free
// articles; other lines (ingredients, discounts, deleted articles) stay out.
void copyReversedLines(QSqlDatabase& db, const LineList& reversed, const ReactivationTarget& target,
                       const QString& operatorId) {
    // One placeholder is added per usable id, so the marks and the bound values stay equal in
    // number: ids 7 and 9 give "?, ?". Rows whose first cell is no whole number are skipped.
    QStringList marks;
    QVariantList ids;
    for (const LineRow& row : reversed) {
        bool ok = false;
        const qint64 id = lineCell(row, 0).toLongLong(&ok);
        if (!ok) continue;
        marks << QStringLiteral("?");
        ids << id;
    }
    // An empty list would produce "IN ()", which is not valid SQL in common databases.
    if (ids.isEmpty()) return;
    const QString lineCols =
        QStringLiteral("v.PLU, v.KellnerID, v.ProdName, v.ProdPrice, v.ProdTax, v.ProdVol, "
                       "v.Date, v.CatID, v.Mode, v.KundenRabatt, v.vZutaten, v.vBeilage, "
                       "v.vZutatenText");
    const QString in = marks.join(QStringLiteral(", "));
    // The join drops lines whose PLU has no article any more. The second query selects a constant
    // 0 in place of the article id, so that both results have the same column positions and one
    // loop can read them.
    const QList<std::pair<bool, QString>> groups = {
        {true, QStringLiteral("SELECT a.ID, %1 FROM tbl_vwaren v INNER JOIN tbl_artikel a ON a.PLU = v.PLU "
                              "WHERE v.ID IN (%2) ORDER BY v.ID, a.ID")
                   .arg(lineCols, in)},
        {false,
         QStringLiteral("SELECT 0, %1 FROM tbl_vwaren v WHERE v.PLU = 'FREE' AND v.ID IN (%2) ORDER BY v.ID")
             .arg(lineCols, in)}};
    for (const auto& [article, sql] : groups) {
        QSqlQuery s = prepareBooking(db, sql);
        for (const QVariant& id : ids)
            s.addBindValue(id);
        execBooking(s);
        // All rows are read out before the first insert, so reading and writing do not interleave
        // on the connection.
        QList<QVariantList> rows;
        while (s.next()) {
            // 14 cells: the article id at 0, then the 13 columns of lineCols at 1 to 13. A column
            // added to lineCols shifts the indexes used in the binds below.
            QVariantList r;
            for (int i = 0; i < 14; ++i)
                r << s.value(i);
            rows << r;
        }
        for (const QVariantList& r : rows) {
            QSqlQuery q = prepareBooking(
                db,
                QStringLiteral(
                    "INSERT INTO tbl_temp (tpProdID, tpPLU, tpKellnerID, tpProdName, tpProdPrice, tpProdTax, "
                    "tpProdVol, tpDate, tpBonID, tpCatID, tpHHRabatt, tpMode, tpKeyID, tpStorno, "
                    "tpBestellMode, tpBestellPrint, tpKundenNr, tpBestellTalonPrint, tpKundenRabatt, "
                    "tpZutaten, tpBeilage, tpZutatenText, tpSitzplatz, tpProdAltPrice, tpGang, tpProdTax2) "
                    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, ?, 0, 0, 0, 0, 0, 0, ?, ?, ?, ?, ?, ?, ?, ?)"));
            // Values come from the stored rows, not from `reversed`, which supplies only the ids;
            // its amounts are negated, and the order needs the original ones. Article lines keep
            // their stored KellnerID, while free lines get the current operator.
            q.addBindValue(article ? r[0] : QVariant(0));
            q.addBindValue(article ? textValue(r[1].toString()) : QVariant(QStringLiteral("FREE")));
            q.addBindValue(article ? textValue(r[2].toString()) : QVariant(operatorId));
            q.addBindValue(textValue(r[3].toString()));
            q.addBindValue(numberOr0(r[4]));
            q.addBindValue(numberOr0(r[5]));
            q.addBindValue(numberOr0(r[6]));
            q.addBindValue(r[7]);
            q.addBindValue(target.tischNr);
            q.addBindValue(numberOr0(r[8]));
            q.addBindValue(numberOr0(r[9]));
            q.addBindValue(numberOr0(r[10]));
            q.addBindValue(r[11]);
            q.addBindValue(r[12]);
            q.addBindValue(r[13]);
            q.addBindValue(article ? QStringLiteral("0") : QString());
            // Price and tax are each bound twice, here as tpProdAltPrice and below as tpProdTax2.
            // The binds are positional, so their order must follow the column list.
            q.addBindValue(numberOr0(r[4]));
            q.addBindValue(article ? QStringLiteral("0") : QString());
            q.addBindValue(numberOr0(r[5]));
            execBooking(q);
        }
    }
}

// The order got its lines back: it is an open order like any booked one,
// so it stays on the plan, in the open-order counts and through the
// clean-up of never-booked rows.
void markReactivatedOrderOpen(QSqlDatabase& db, const ReactivationTarget& target) {
    // The EXISTS test leaves the row inactive when no line was copied, as with a bill made up only
    // of discounts. It has to run after copyReversedLines, in the same transaction, to see the new
    // lines.
    QSqlQuery q =
        prepareBooking(db, QStringLiteral("UPDATE tbl_tische SET aktive = 1 WHERE BonNr = ? AND KassenID = ? "
                                          "AND EXISTS (SELECT 1 FROM tbl_temp WHERE tpBonID = ?)"));
    q.addBindValue(target.tischNr);
    q.addBindValue(intKassenID);
    q.addBindValue(target.tischNr);
    execBooking(q);
}

} // namespace

// The cells are positional, so their order must stay as it is. The id comes from the LineId cell,
// or from the Id cell when that is empty. A "ZT" line gets no quantity. A price of 4.5 becomes
// -4.5, but 0 is kept apart because negating it would give a floating-point -0.
LineRow stornoLineRow(const LineRow& shownLine) {
    const QString plu = lineCell(shownLine, billLineCol::Plu);
    const double price = parseNumber(lineCell(shownLine, billLineCol::Preis)).value_or(0.0);
    return LineRow{lineCell(shownLine, billLineCol::LineId).isEmpty()
                       ? lineCell(shownLine, billLineCol::Id)
                       : lineCell(shownLine, billLineCol::LineId),
                   plu,
                   lineCell(shownLine, 2),
                   lineCell(shownLine, billLineCol::Name),
                   plu == QLatin1String("ZT") ? QString() : lineCell(shownLine, billLineCol::Menge),
                   negatedAmount(lineCell(shownLine, billLineCol::Wert)),
                   lineCell(shownLine, billLineCol::Tax),
                   plainNumberText(price == 0.0 ? 0.0 : -price),
                   lineCell(shownLine, billLineCol::Cat),
                   QString(),
                   lineCell(shownLine, billLineCol::Mode),
                   QString()};
}

// Books a storno bill of one line. Unlike the whole-bill paths it leaves cancelledBillId unset,
// since the rest of the bill remains valid.
StornoOutcome stornoBonLine(const LineRow& shownLine, const StornoReason& reason, const QString& operatorId) {
    StornoBooking s;
    s.lines << stornoLineRow(shownLine);
    s.operatorId = operatorId;
    s.cashmode = lineCell(shownLine, billLineCol::Cashmode);
    s.reasonId = reason.id;
    return fromBooking(bookStornoBon(s), s.lines);
}

StornoOutcome stornoBon(const QString& billId, const QString& cashmode, bool hasLines,
                        const StornoReason& reason, const QString& operatorId) {
    if (auto gone = databaseGone()) return *gone;
    // Used here as a question, whatever its name suggests: true means the bill is cancelled
    // already, and nothing is booked.
    if (setStornoBon(billId)) return alreadyCancelled();
    const qint64 id = billId.trimmed().toLongLong();
    if (!hasLines) return bookWithoutStornoBill([id](QSqlDatabase& db) { flagBillCancelled(db, id); });
    StornoBooking s;
    // The lines are loaded again from the database instead of being taken from the screen. The
    // same list goes into the booking and, through the outcome, onto the receipt.
    s.lines = loadRechnungLines(billId, BillLoadMode::Negated, LoaderOwner::PosScreen);
    s.operatorId = operatorId;
    s.cashmode = cashmode;
    s.reasonId = reason.id;
    s.cancelledBillId = id;
    return fromBooking(bookStornoBon(s), s.lines);
}

StornoOutcome reactivateBon(const QString& billId, bool hasLines, const ReactivationTarget& target,
                            const QString& operatorId) {
    if (auto gone = databaseGone()) return *gone;
    if (setStornoBon(billId)) return alreadyCancelled();
    const qint64 id = billId.trimmed().toLongLong();
    QString cashmode;
    {
        // The caller passes no payment mode for a reactivation, so it is read from the bill. The
        // block closes the query before the booking begins.
        QSqlQuery q(objConn());
        q.prepare(QStringLiteral("SELECT Cashmode FROM tbl_bestellungen WHERE ID = ?"));
        q.addBindValue(id);
        if (q.exec() && q.next()) cashmode = q.value(0).toString();
    }
    if (!hasLines) {
        // Capturing by reference works here because bookWithoutStornoBill runs the lambda, repeats
        // included, before it returns.
        return bookWithoutStornoBill(
            [&](QSqlDatabase& db) {
                const BillHeader h = readHeader(db, id);
                insertReactivatedTisch(db, h, target, operatorId);
                flagBillCancelled(db, id);
            },
            {target.tischNr});
    }
    StornoBooking s;
    s.lines = loadRechnungLines(billId, BillLoadMode::Negated, LoaderOwner::PosScreen);
    s.operatorId = operatorId;
    s.cashmode = cashmode;
    s.reasonId = getStornoGrundID(QStringLiteral("reaktivieren"));
    s.cancelledBillId = id;
    // insertReactivatedTisch relies on the table's order being locked; this names it to the
    // booking, as the list passed in the branch without lines does.
    s.orderNumbers = {target.tischNr};
    const LineList reversed = s.lines;
    // Captures by value, since the function is stored in `s` and run later by the booking. The
    // order of the steps matters: the header is read before anything is written, and the order is
    // marked open only after its lines are in.
    s.alsoBook = [id, reversed, target, operatorId](QSqlDatabase& db) {
        const BillHeader h = readHeader(db, id);
        insertReactivatedTisch(db, h, target, operatorId);
        copyReversedLines(db, reversed, target, operatorId);
        markReactivatedOrderOpen(db, target);
    };
    return fromBooking(bookStornoBon(s), s.lines);
}

PrintResult offerStornoReceipt(const StornoOutcome& outcome, const QString& cashmode,
                               const QString& operatorId, int openDrawer, const QString& reasonText,
                               const QDateTime& printedAt) {
    // A bill that was only flagged has no storno bill and so no receipt; the operator is not
    // asked.
    if (!outcome.booked()) return PrintResult::notConfigured();
    const int answer =
        MsgCstm(langOr("0529", "Soll der Storno-Bon gedruckt werden?"), langOr("0530", "Storno"), 4, 1, false,
                {QStringLiteral("ja"), QStringLiteral("nein")});
    // The answer is the button's position counted from 1, so 1 is "ja"; any other answer counts as
    // declined and leaves the booking as it is.
    if (answer != 1) return PrintResult::notConfigured();
    return printStornoBon(langOr("0531", "STORNO-RECHNUNG"), outcome.booking.rechnungsnr, outcome.lines,
                          operatorId, QString(), 0, 1, cashmode, QString(), openDrawer, reasonText,
                          printedAt);
}

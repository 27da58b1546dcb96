#include "pos/saldo.h"

#include "core/convert.h"
#include "core/dbfailure.h"
#include "core/journal.h"
#include "core/language.h"
#include "core/lookups_orders.h"
#include "core/orderlocks.h"
#include "core/printclaims.h"
#include "core/settings.h"
#include "core/sqldialect.h"
#include "pos/orderentry.h"
#include "pos/orderlist.h"
#include "printing/printerslots.h"

#include <QCoreApplication>
#include <QMap>
#include <QSqlQuery>
#include <QVariant>
#include <algorithm>

namespace {

QString textOf(const QVariant& v) {
    return v.isNull() ? QString() : v.toString();
}

QString global(const QString& key, const QString& fallback) {
    const QString v = readSetting(QStringLiteral("GLOBAL"), key);
    return v.isEmpty() ? fallback : v;
}

// A copy key's slot; 0 for "0", empty, not a number or outside 1..5.
int copySlot(const QString& key) {
    const int slot = readSettingInt(QStringLiteral("DRUCKER"), key).value_or(0);
    return slot >= 1 && slot <= 5 ? slot : 0;
}

QString slotName(int slot) {
    switch (slot) {
    case SlotBon:
        return QStringLiteral("Bondrucker");
    case SlotKueche:
        return QStringLiteral("Küchendrucker");
    case SlotTheke:
        return QStringLiteral("Thekendrucker");
    case SlotKueche2:
        return QStringLiteral("Küchendrucker 2");
    case SlotKueche3:
        return QStringLiteral("Küchendrucker 3");
    default:
        return QStringLiteral("Drucker %1").arg(slot);
    }
}

struct Line {
    qint64 id = 0;
    QString plu, name, zutaten, beilage, gang, tax, catId, hh;
    double price = 0;
    double vol = 0;
    int mode = 0;
    QString sent;
};

TicketList buildTicketList(const QSqlDatabase& db, const TicketListQuery& query, bool byGang) {
    TicketList out;
    QSqlQuery q(db);
    const QString order =
        byGang ? QStringLiteral("tpGang, tpSitzplatz, tpMode, tpProdName, tpProdPrice, tpZutaten, tpBeilage")
               : QStringLiteral("tpSitzplatz, tpMode, tpProdName, tpProdPrice, tpZutaten, tpBeilage");
    const QString filter =
        query.flag == 0 ? QStringLiteral(" AND ") + printflag::toPrintCondition(kTicketFlag) : QString();
    double total = 0;
    if (q.prepare(
            QStringLiteral(
                "SELECT ID, tpPLU, tpProdName, tpProdPrice, tpProdVol, tpProdTax, tpCatID, tpHHRabatt, "
                "tpMode, tpBestellPrint, tpZutaten, tpBeilage, tpGang FROM tbl_temp WHERE tpBonID = ?") +
            filter + QStringLiteral(" ORDER BY ") + order)) {
        q.addBindValue(query.bonNr);
        if (q.exec()) {
            QList<Line> lines;
            while (q.next()) {
                Line l;
                l.id = q.value(0).toLongLong();
                l.plu = textOf(q.value(1));
                l.name = textOf(q.value(2));
                l.price = q.value(3).toDouble();
                l.vol = q.value(4).toDouble();
                l.tax = q.value(5).isNull() ? QString() : plainNumberText(q.value(5).toDouble());
                l.catId = textOf(q.value(6));
                l.hh = textOf(q.value(7));
                l.mode = q.value(8).toInt();
                l.sent = q.value(9).isNull() ? QStringLiteral("0") : QString::number(q.value(9).toInt());
                l.zutaten = textOf(q.value(10));
                l.beilage = textOf(q.value(11));
                l.gang = textOf(q.value(12));
                out.lines.append({l.id, l.mode});
                lines.append(l);
            }
            // A line printed again stays apart from the fresh ones: its row
            // says so on the ticket.
            auto same = [byGang](const Line& a, const Line& b) {
                return a.name == b.name && a.price == b.price && a.zutaten == b.zutaten && a.sent == b.sent &&
                       a.beilage == b.beilage && a.mode == b.mode && (!byGang || a.gang == b.gang);
            };
            auto writeGroup = [&](const Line& first, double quantity) {
                TicketRow row(13);
                row[0] = QString::number(first.id);
                row[1] = first.plu;
                if (byGang) {
                    const auto course = parseNumber(first.gang);
                    if (course && *course > 0) row[3] = first.gang.trimmed();
                }
                row[4] = first.name;
                row[5] = plainNumberText(quantity);
                row[6] = first.price == 0 ? QString() : formatAmount(quantity * first.price);
                row[7] = first.tax;
                row[8] = plainNumberText(first.price);
                row[9] = first.catId;
                row[10] = first.hh;
                row[11] = QString::number(first.mode);
                row[12] = first.sent;
                out.rows.append(row);
                auto subRow = [&](const QString& marker, const QString& text) {
                    TicketRow sub(13);
                    sub[1] = marker;
                    sub[4] = text;
                    sub[11] = row[11];
                    sub[12] = row[12];
                    out.rows.append(sub);
                };
                if (!first.zutaten.isEmpty()) {
                    const auto ingredients = readIngredients(db, ingredientIds(first.zutaten));
                    for (const QString& name : ingredientLineNames(first.zutaten, ingredients))
                        subRow(QStringLiteral("ZT"), name);
                }
                if (!first.beilage.isEmpty())
                    subRow(QStringLiteral("BL"), QStringLiteral("BL: ") + first.beilage);
                total += quantity * first.price;
            };
            for (int i = 0; i < lines.size();) {
                double quantity = lines[i].vol;
                int j = i + 1;
                while (j < lines.size() && same(lines[i], lines[j]))
                    quantity += lines[j++].vol;
                writeGroup(lines[i], quantity);
                i = j;
            }
        }
    }
    if (query.kRabatt > 0) {
        TicketRow row(13);
        row[1] = QStringLiteral("KRT");
        row[4] = query.discountText + (byGang ? QStringLiteral(" ") : QString()) +
                 plainNumberText(query.kundenRabatt) + QLatin1Char('%');
        row[6] = formatAmount(-(total * query.kundenRabatt / 100));
        row[8] = QStringLiteral("1");
        row[11] = QStringLiteral("1");
        row[12] = QStringLiteral("1");
        out.rows.append(row);
    }
    return out;
}

int countFlag(const QList<OrderListItem>& items, int mode, int flagColumn) {
    const QString modeText = QString::number(mode);
    int n = 0;
    for (const OrderListItem& item : items)
        if (item.col(wareCol::Mode) == modeText && printflag::isToPrint(item.col(flagColumn))) ++n;
    return n;
}

// Marks the lines as sent in one transaction: all of them or none, so that a
// failure leaves no order half marked.  "" or what the database said.
QString markLines(const QSqlDatabase& db, const QString& column, const QList<qint64>& ids) {
    if (ids.isEmpty()) return QString();
    sql::WriteTransaction tx(db);
    if (!tx.isActive()) return tx.error();
    const QString statement = QStringLiteral("UPDATE tbl_temp SET %1 = 1 WHERE ID = ?").arg(column);
    QString error;
    for (qint64 id : ids)
        if (!sql::exec(db, statement, {id}, &error)) return error;
    if (!tx.commit()) return tx.error();
    return QString();
}

// Whether a line the screen lists may be claimed: to be printed, or claimed
// when the screen read it (a claim the release of stale claims may have
// given back since).  The claim itself decides on what the database holds.
bool mayClaim(const QString& flagText) {
    return printflag::isToPrint(flagText) || flagText.trimmed().startsWith(QLatin1Char('-'));
}

// Claims line `id` of the order for `claim` when it is to be printed: its
// flag as the print shows it ("0" afresh, "3" again), or "" when the line
// was not claimed (moved, paid or printed since the screen read it).
QString claimLine(const SaldoContext& ctx, const PrintClaim& claim, qint64 id, QString* error) {
    int rows = 0;
    if (!sql::exec(ctx.db,
                   QStringLiteral("UPDATE tbl_temp SET ") + claim.claimAssignment() +
                       QStringLiteral(" WHERE ID = ? AND tpBonID = ? AND ") +
                       printflag::toPrintCondition(claim.column),
                   claim.claimValues() + QVariantList{id, ctx.bonNr}, error, &rows) ||
        rows != 1)
        return QString();
    const QVariant value = sql::scalar(
        ctx.db, QStringLiteral("SELECT %1 FROM tbl_temp WHERE ID = ?").arg(claim.column), {id}, error);
    if (!value.isValid()) return QString();
    return QString::number(claim.isAgain(value.toLongLong()) ? printflag::PrintAgain : printflag::NotPrinted);
}

// The ticket lines of one send are claimed before anything is printed:
// inside one transaction with the order locked (the lock a move takes too)
// they are read and given the mark of this send's claim, which a unit moved
// to another table meanwhile takes along.  Once the printers have answered,
// the claim is settled: its lines become sent, or stay to be sent for a kind
// whose ticket failed, wherever their units are by then.  A send that never
// settles (the till went) leaves a claim that the next Saldo or the start-up
// releases (see core/printclaims.h).
struct TicketClaim {
    PrintClaim claim;
    QList<TicketRow> list;
    QList<std::pair<qint64, int>> lines;
};

QString claimTicketLines(const SaldoContext& ctx, bool combine, TicketClaim& claim) {
    claim.list.clear();
    claim.lines.clear();
    sql::WriteTransaction tx(ctx.db);
    if (!tx.isActive()) return tx.error();
    QString error;
    if (!lockOrders(ctx.db, {ctx.bonNr}, &error)) return error;
    QList<std::pair<qint64, int>> read;
    if (combine) {
        const TicketListQuery query = ticketListQuery(ctx.bonNr, 0, ctx.kRabatt);
        const TicketList t = ctx.gangVisible == 1 ? buildTicketListByGang(ctx.db, query)
                                                  : buildTicketListBySitz(ctx.db, query);
        claim.list = t.rows;
        read = t.lines;
    } else {
        for (const OrderListItem& item : ctx.items) {
            claim.list.append(item.cols.mid(0, 13));
            bool ok = false;
            const qint64 id = item.col(wareCol::ID).toLongLong(&ok);
            if (ok && mayClaim(item.col(wareCol::BestellPrint)))
                read.append({id, item.col(wareCol::Mode).toInt()});
        }
    }
    QMap<qint64, QString> claimed; // ID -> its flag on the ticket
    for (const auto& [id, mode] : std::as_const(read)) {
        const QString flag = claimLine(ctx, claim.claim, id, &error);
        if (!error.isEmpty()) return error;
        if (flag.isEmpty()) continue; // moved, paid or sent since the screen read it
        claim.lines.append({id, mode});
        claimed.insert(id, flag);
    }
    if (!claim.lines.isEmpty() && !recordPrintClaim(ctx.db, claim.claim, &error)) return error;
    if (!tx.commit()) {
        forgetPrintClaim(claim.claim);
        return tx.error();
    }
    // Only the rows of the lines claimed are printed, with the rows that
    // hang on them (ingredients, side dish).
    QString flag = QString::number(printflag::Printed);
    for (TicketRow& row : claim.list) {
        if (row.size() <= 12) continue;
        bool ok = false;
        const qint64 id = row.at(wareCol::ID).toLongLong(&ok);
        if (ok) flag = claimed.value(id, QString::number(printflag::Printed));
        if (row.at(wareCol::PLU) != QLatin1String("KRT")) row[12] = flag;
    }
    return QString();
}

// The talons claim their lines the same way: the untaloned kitchen and
// counter lines the screen shows are marked for this send under the order's
// lock, and a line gone since the screen read it (moved, paid) is left off
// the talons; its units are taloned where they are now.
QString claimTalonLines(const SaldoContext& ctx, const PrintClaim& claim, QList<OrderListItem>& items) {
    items = ctx.items;
    sql::WriteTransaction tx(ctx.db);
    if (!tx.isActive()) return tx.error();
    QString error;
    if (!lockOrders(ctx.db, {ctx.bonNr}, &error)) return error;
    bool any = false;
    QString flag = QString::number(printflag::Printed);
    for (OrderListItem& item : items) {
        bool ok = false;
        const qint64 id = item.col(wareCol::ID).toLongLong(&ok);
        const QString mode = item.col(wareCol::Mode);
        if (ok) {
            flag = QString::number(printflag::Printed);
            if (mayClaim(item.col(wareCol::TalonPrint)) &&
                (mode == QLatin1String("1") || mode == QLatin1String("2"))) {
                const QString claimed = claimLine(ctx, claim, id, &error);
                if (!error.isEmpty()) return error;
                if (!claimed.isEmpty()) flag = claimed;
            }
            any = any || flag != QString::number(printflag::Printed);
        }
        // A line this send did not claim gets no talon from it; the rows
        // that hang on a line follow it.
        if (item.col(wareCol::PLU) != QLatin1String("KRT")) item.cols[wareCol::TalonPrint] = flag;
    }
    if (any && !recordPrintClaim(ctx.db, claim, &error)) return error;
    if (!tx.commit()) {
        forgetPrintClaim(claim);
        return tx.error();
    }
    return QString();
}

} // namespace

TicketListQuery ticketListQuery(qint64 bonNr, int flag, double kRabatt) {
    TicketListQuery query;
    query.bonNr = bonNr;
    query.flag = flag;
    query.kRabatt = kRabatt;
    query.kundenRabatt = kRabatt > 0 ? getTischKundenRabatt(bonNr) : 0;
    query.discountText = getLangText(QStringLiteral("0513"));
    return query;
}

TicketList buildTicketListByGang(const QSqlDatabase& db, const TicketListQuery& query) {
    return buildTicketList(db, query, true);
}

TicketList buildTicketListBySitz(const QSqlDatabase& db, const TicketListQuery& query) {
    return buildTicketList(db, query, false);
}

QList<BonLineRow> buildTalonList(const QList<OrderListItem>& items) {
    QList<BonLineRow> rows;
    for (const OrderListItem& item : items) {
        // Column n of a talon row: position n of the talon layout.
        BonLineRow row(17);
        row[0] = item.col(wareCol::PLU);
        row[1] = item.col(wareCol::Sitz);
        row[2] = item.col(wareCol::Name);
        row[3] = item.col(wareCol::Menge);
        row[4] = item.col(wareCol::Preis);
        row[5] = item.col(wareCol::Tax);
        row[6] = item.col(wareCol::Betrag);
        row[7] = item.col(wareCol::CatID);
        row[8] = item.col(wareCol::HHRabatt);
        row[9] = item.col(wareCol::Mode);
        row[10] = item.col(wareCol::BestellPrint);
        row[11] = item.col(wareCol::TalonPrint);
        rows.append(row);
    }
    return rows;
}

int countUnsentLines(const QList<OrderListItem>& items, int mode) {
    return countFlag(items, mode, wareCol::BestellPrint);
}

int countUntalonedLines(const QList<OrderListItem>& items, int mode) {
    return countFlag(items, mode, wareCol::TalonPrint);
}

QString SaldoOutcome::message() const {
    if (!refused.isEmpty()) return QStringLiteral("Es wurde nichts gedruckt.\r\n") + refused;
    QStringList parts;
    if (!failures.isEmpty())
        parts << failures.join(QStringLiteral("\r\n")) +
                     QStringLiteral(
                         "\r\n\r\nDiese Zeilen bleiben offen und werden beim nächsten Saldo gedruckt.");
    if (!markFailure.isEmpty())
        parts << markFailure +
                     QStringLiteral("\r\n\r\nDie Bons sind gedruckt; beim nächsten Saldo werden diese Zeilen "
                                    "noch einmal gedruckt.");
    if (!numberFailure.isEmpty()) parts << numberFailure;
    return parts.join(QStringLiteral("\r\n\r\n"));
}

void saldoPause(int ms) {
    pauseKeepingScreenAlive(ms);
}

QString nextTicketNumber() {
    const auto last = parseNumber(readSetting(QStringLiteral("GLOBAL"), QStringLiteral("Bonnummer")));
    const qint64 n = last && *last >= 0 ? qint64(*last) : 0;
    return QString::number(n + 1);
}

SaldoOutcome sendSaldo(const SaldoContext& ctx) {
    SaldoOutcome out;
    if (ctx.items.isEmpty()) {
        out.empty = true;
        return out;
    }
    if (ctx.kassenStatus == 2) {
        if (ctx.hauptkasseOnline && ctx.sendToMainTill) ctx.sendToMainTill();
        return out;
    }
    auto pause = [&](int ms) {
        if (ctx.pause)
            ctx.pause(ms);
        else
            saldoPause(ms);
    };
    const int gang = ctx.gangVisible;
    // Every document goes to its printer at once; the answers are read at the
    // end, so printers that do not answer cost one time limit together.  A
    // document that did not reach its printer keeps its kind's lines unsent.
    struct Sent {
        PendingPrint job;
        int slot;
        QString what;
        int ticketMode; // a ticket whose failure keeps the kind's lines unsent (0: none)
        int talonMode;  // a talon whose failure keeps the kind's talons unprinted (0: none)
    };
    QList<Sent> sent;

    // What an interrupted print left claimed (this till's before it started
    // again or lost its server, another's long ago) is to be printed again
    // first, marked as a repeat.
    const QString releaseError = releaseStalePrintClaims(ctx.db);
    if (!releaseError.isEmpty())
        out.failures << QStringLiteral("Unterbrochene Drucke konnten nicht freigegeben werden: ") +
                            releaseError;

    bool kitchenPrinted = false, counterPrinted = false;
    TicketClaim claim;
    bool claimed = false;
    const bool tickets = global(QStringLiteral("SaldoBon"), QStringLiteral("1")) == QLatin1String("1");
    QList<std::pair<qint64, int>> ticketLines; // (ID, kind) of the lines the tickets show
    if (tickets) {
        const bool combine =
            global(QStringLiteral("CombineOrder"), QStringLiteral("1")) == QLatin1String("1");
        QList<TicketRow> list;
        QList<std::pair<qint64, int>> lines; // what this send may mark
        claim.claim = newPrintClaim(kTicketFlag);
        const QString claimError = sql::retryOnConflict([&] { return claimTicketLines(ctx, combine, claim); },
                                                        [](const QString& e) { return e; });
        claimed = claimError.isEmpty();
        // Lines another till holds (it sends or books them right now) are
        // not printed as read: they might print twice.
        if (sql::isLockWaitText(claimError)) {
            out.refused = claimError;
            return out;
        }
        if (claimed) {
            list = claim.list;
            lines = claim.lines;
        } else if (combine) {
            // The lines cannot be claimed (a database that takes no writes):
            // they print as read and are marked afterwards, if it can be.
            const TicketListQuery query = ticketListQuery(ctx.bonNr, 0, ctx.kRabatt);
            const TicketList t =
                gang == 1 ? buildTicketListByGang(ctx.db, query) : buildTicketListBySitz(ctx.db, query);
            list = t.rows;
            lines = t.lines;
        } else {
            for (const OrderListItem& item : ctx.items) {
                list.append(item.cols.mid(0, 13));
                bool ok = false;
                const qint64 id = item.col(wareCol::ID).toLongLong(&ok);
                if (ok && printflag::isToPrint(item.col(wareCol::BestellPrint)))
                    lines.append({id, item.col(wareCol::Mode).toInt()});
            }
        }
        struct Kind {
            int mode;
            QString langCode, slotKey;
            QStringList copyKeys;
            QString* number;
            bool* printed;
            QString what;
        };
        const Kind kinds[] = {
            {1,
             QStringLiteral("0492"),
             QStringLiteral("KuechenPrint"),
             {QStringLiteral("CopyKuechenPrint"), QStringLiteral("CopyKuechenPrint2")},
             &out.kitchenNumber,
             &kitchenPrinted,
             QStringLiteral("Küchenbon")},
            {2,
             QStringLiteral("0493"),
             QStringLiteral("ThekePrint"),
             {QStringLiteral("CopyThekePrint")},
             &out.counterNumber,
             &counterPrinted,
             QStringLiteral("Thekenbon")},
        };
        for (const Kind& kind : kinds) {
            if (claimed ? std::none_of(lines.begin(), lines.end(),
                                       [&kind](const auto& line) { return line.second == kind.mode; })
                        : countUnsentLines(ctx.items, kind.mode) < 1)
                continue;
            const QString number = nextTicketNumber();
            if (!combine) pause(1000);
            const QString header = getLangText(kind.langCode) + QLatin1Char(' ') + number;
            const int slot = readRoutingSlot(kind.slotKey);
            sent.append({ctx.printers.bestellBon(header, list, ctx.kellnerID, QString(), kind.mode,
                                                 ctx.tableCaption, slot, gang),
                         slot, kind.what, kind.mode, 0});
            pumpMessages();
            for (const QString& copyKey : kind.copyKeys) {
                const int copy = copySlot(copyKey);
                if (copy == 0) continue;
                pause(1000);
                sent.append({ctx.printers.bestellBon(header, list, ctx.kellnerID, QString(), kind.mode,
                                                     ctx.tableCaption, copy, gang),
                             copy, kind.what + QStringLiteral(" (Kopie)"), 0, 0});
                pumpMessages();
                pause(1000);
            }
            if (const auto error =
                    writeSettingOrSay(QStringLiteral("GLOBAL"), QStringLiteral("Bonnummer"), number))
                out.numberFailure = *error;
            *kind.number = number;
            *kind.printed = true;
        }
        ticketLines = lines;
    }

    QList<int> talonModes; // the kinds whose talons went out
    QList<OrderListItem> talonItems = ctx.items;
    const PrintClaim talonClaim = newPrintClaim(kTalonFlag);
    bool talonsClaimed = false;
    if (global(QStringLiteral("SaldoTalon"), QStringLiteral("0")) == QLatin1String("1")) {
        talonsClaimed = sql::retryOnConflict([&] { return claimTalonLines(ctx, talonClaim, talonItems); },
                                             [](const QString& e) { return e; })
                            .isEmpty();
        // A database that takes no writes: the talons print as read and are
        // marked afterwards, if it can be.
        if (!talonsClaimed) talonItems = ctx.items;
        const QList<BonLineRow> talons = buildTalonList(talonItems);
        pumpMessages();
        struct Kind {
            int mode;
            QString slotKey;
            QStringList copyKeys;
            QString ticket;
            bool printed;
        };
        const Kind kinds[] = {
            {1,
             QStringLiteral("KuechenPrint"),
             {QStringLiteral("CopyKuechenPrint"), QStringLiteral("CopyKuechenPrint2")},
             out.kitchenNumber,
             kitchenPrinted},
            {2,
             QStringLiteral("ThekePrint"),
             {QStringLiteral("CopyThekePrint")},
             out.counterNumber,
             counterPrinted},
        };
        for (const Kind& kind : kinds) {
            if (countUntalonedLines(talonItems, kind.mode) < 1) continue;
            const QString number = kind.printed ? kind.ticket : nextTicketNumber();
            pause(1000);
            const int slot = readRoutingSlot(kind.slotKey);
            sent.append(
                {ctx.printers.talon(number, talons, ctx.kellnerID, 1, kind.mode, ctx.tableCaption, slot),
                 slot, QStringLiteral("Talon"), 0, kind.mode});
            pumpMessages();
            for (const QString& copyKey : kind.copyKeys) {
                const int copy = copySlot(copyKey);
                if (copy == 0) continue;
                pause(1000);
                sent.append(
                    {ctx.printers.talon(number, talons, ctx.kellnerID, 1, kind.mode, ctx.tableCaption, copy),
                     copy, QStringLiteral("Talon (Kopie)"), 0, 0});
                pumpMessages();
                pause(1000);
            }
            talonModes.append(kind.mode);
            pumpMessages();
            if (const auto error =
                    writeSettingOrSay(QStringLiteral("GLOBAL"), QStringLiteral("Bonnummer"), number))
                out.numberFailure = *error;
        }
    }

    // Lines count as sent only once their printer has the document.
    QList<PendingPrint> jobs;
    for (const Sent& s : sent)
        jobs.append(s.job);
    waitForPrints(jobs);
    QSet<int> failedTicketModes, failedTalonModes;
    for (const Sent& s : sent) {
        const PrintResult r = s.job.result();
        if (!r.failed()) continue;
        out.failures << QStringLiteral("%1 (Drucker %2) hat den %3 nicht gedruckt: %4")
                            .arg(slotName(s.slot))
                            .arg(s.slot)
                            .arg(s.what, r.error);
        if (s.ticketMode) failedTicketModes.insert(s.ticketMode);
        if (s.talonMode) failedTalonModes.insert(s.talonMode);
    }
    QString markError;
    if (tickets && claimed) {
        markError = settlePrintClaim(ctx.db, claim.claim, failedTicketModes);
    } else if (tickets) {
        QList<qint64> ids;
        for (const auto& [id, mode] : ticketLines)
            if (!failedTicketModes.contains(mode)) ids.append(id);
        markError = markLines(ctx.db, kTicketFlag, ids);
    }
    if (talonsClaimed) {
        const QString error = settlePrintClaim(ctx.db, talonClaim, failedTalonModes);
        if (markError.isEmpty()) markError = error;
    }
    for (const int mode : talonModes) {
        if (talonsClaimed || failedTalonModes.contains(mode)) continue;
        QList<qint64> ids;
        const QString modeText = QString::number(mode);
        for (const OrderListItem& item : ctx.items) {
            bool ok = false;
            const qint64 id = item.col(wareCol::ID).toLongLong(&ok);
            if (ok && item.col(wareCol::Mode) == modeText) ids.append(id);
        }
        const QString error = markLines(ctx.db, kTalonFlag, ids);
        if (markError.isEmpty()) markError = error;
    }
    if (!markError.isEmpty())
        out.markFailure = databaseFailureText(
            QStringLiteral("Die gedruckten Zeilen wurden nicht als gedruckt vermerkt."), markError);

    writeJournal(QStringLiteral("Saldo drücken: ") + ctx.tableCaption);
    return out;
}

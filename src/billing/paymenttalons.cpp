#include "billing/billprint.h"
#include "billing/paymentsession.h"
#include "core/dbfailure.h"
#include "core/journal.h"
#include "core/msgbox.h"
#include "core/orderlocks.h"
#include "core/printclaims.h"
#include "core/settings.h"
#include "core/sqldialect.h"
#include "printing/ordertickets.h"

#include <QHash>
#include <QSqlQuery>

// Separate tickets (talons) for the marked units of one kind: the units stay
// marked and unpaid, and each gets at most one talon.

namespace {

// The printer is given a moment between the runs, as with the receipt copy.
void printerPause() {
    pauseKeepingScreenAlive(receiptCopyPause());
}

} // namespace

PrintResult printSeparateTalons(const QList<BonLineRow>& list, const QString& waiterId, int kind,
                                const QString& tableCaption) {
    printerPause();
    const PrintResult original = printTalon(QStringLiteral("0"), list, waiterId, 1, kind, tableCaption, kind);
    if (original.failed()) return original;
    const QString copy = readSetting(QStringLiteral("DRUCKER"), kind == 1 ? QStringLiteral("CopyKuechenPrint")
                                                                          : QStringLiteral("CopyThekePrint"));
    if (!copy.isEmpty() && copy != QLatin1String("0")) {
        printerPause();
        const PrintResult second =
            printTalon(QStringLiteral("0"), list, waiterId, 1, kind, tableCaption, copy.toInt());
        printerPause();
        if (second.failed()) return second;
    }
    return original;
}

QString talonFailureText(const PrintResult& result) {
    return QStringLiteral("Die Talons wurden nicht gedruckt: %1\r\n\r\nDie Einheiten bleiben ohne Talon und "
                          "können noch einmal gedruckt werden.")
        .arg(result.error);
}

TalonOutcome PaymentSession::printTalons(int kind) {
    TalonOutcome out;
    if (linkMissing()) {
        showLinkMissing();
        out.status = TalonStatus::LinkMissing;
        return out;
    }
    if (grid.rowCount() == 0) return out;
    const QString kindText = QString::number(kind);
    QList<int> rowsOfKind;
    for (int r = 0; r < grid.rowCount(); ++r)
        if (grid.isMarked(r) && grid.cell(r, paygrid::Mode) == kindText) rowsOfKind << r;
    if (rowsOfKind.isEmpty()) return out;
    const LineList lines = grid.collectTalonLines();
    if (lines.isEmpty()) return out;
    // The ticket printer reads its rows from column 1 on, without the row text.
    QList<BonLineRow> list;
    for (const LineRow& row : lines)
        list << row.mid(1);

    if (ctx.order.kassenStatus == 2 && !mainTillHandoff()) {
        MsgCstm2(mainTillHandoffMissingText(), QStringLiteral("Bestellterminal"), 1, 1, false,
                 {QStringLiteral("Ok")});
        out.status = TalonStatus::HandoffMissing;
        return out;
    }

    // The units are claimed before anything is printed, and only those still
    // open without a talon: a unit that another terminal paid, moved or gave
    // its talon meanwhile stops the run with nothing printed or claimed.
    // Once the printer has answered, the claim becomes "printed" or, after a
    // failure, leaves the units as they were; a till that goes in between
    // leaves a claim that the next talon or Saldo, or its start-up, releases
    // (see core/printclaims.h).
    QList<qint64> ids;
    QHash<qint64, int> unitsOf;
    for (int r : std::as_const(rowsOfKind)) {
        bool ok = false;
        const qint64 id = grid.cell(r, paygrid::Id).toLongLong(&ok);
        if (!ok || !printflag::isToPrint(grid.cell(r, paygrid::TalonSent))) continue;
        if (!ids.contains(id)) ids << id;
        ++unitsOf[id];
    }
    auto refuse = [&](TalonStatus status, const QString& error) {
        out.status = status;
        out.error = error;
        MsgCstm(QStringLiteral("Es wurde kein Talon gedruckt:\r\n") + error, QStringLiteral("Talon..."), 3, 1,
                false, {QStringLiteral("Ok")});
        return out;
    };
    {
        const QString released = releaseStalePrintClaims(ctx.order.db);
        if (!released.isEmpty()) return refuse(TalonStatus::Failed, released);
    }
    const PrintClaim claim = newPrintClaim(kTalonFlag);
    {
        sql::WriteTransaction tx(ctx.order.db);
        QString error = tx.error();
        bool changed = false;
        // The order before its lines, as every terminal locks them.
        bool ok = tx.isActive() && lockOrders(ctx.order.db, {ctx.order.bonNr}, &error);
        for (qint64 id : std::as_const(ids)) {
            if (!ok) break;
            int flagged = 0;
            ok = sql::exec(
                ctx.order.db,
                QStringLiteral("UPDATE tbl_temp SET ") + claim.claimAssignment() +
                    QStringLiteral(" WHERE ID = ? AND tpMode = ? AND tpBonID = ? AND ") +
                    printflag::toPrintCondition(kTalonFlag) +
                    QStringLiteral(" AND (COALESCE(tpProdVol, 0) >= ? OR COALESCE(tpProdVol, 0) <= 0)"),
                claim.claimValues() + QVariantList{id, kind, ctx.order.bonNr, unitsOf.value(id)}, &error,
                &flagged);
            if (ok && flagged != 1) {
                ok = false;
                changed = true;
                error = QStringLiteral("Die Position %1 gehört nicht mehr zu dieser Bestellung, hat weniger "
                                       "offene Einheiten oder ihren Talon schon.")
                            .arg(id);
            }
        }
        if (ok && !ids.isEmpty()) ok = recordPrintClaim(ctx.order.db, claim, &error);
        if (ok) ok = tx.commit();
        if (!ok) {
            if (error.isEmpty()) error = tx.error();
            tx.rollback();
            forgetPrintClaim(claim);
            refuse(changed ? TalonStatus::LinesChanged : TalonStatus::Failed, error);
            if (changed) refill(false);
            return out;
        }
    }

    if (ctx.order.kassenStatus == 2) {
        // The main till takes the claim over and prints; until then this
        // terminal holds it.
        const bool sent = mainTillHandoff()->send({QStringLiteral("56"), QString::number(ctx.order.bonNr),
                                                   ctx.order.kellnerID, ctx.order.tischCaption, kindText,
                                                   QString::number(ctx.order.kassenID)});
        if (!sent) {
            const QString settled = settlePrintClaim(ctx.order.db, claim, {kind});
            return refuse(TalonStatus::Failed,
                          mainTillHandoffMissingText() +
                              (settled.isEmpty() ? QString() : QStringLiteral("\r\n") + settled));
        }
        out.status = TalonStatus::SentToMainTill;
    } else {
        const PrintResult printed =
            printSeparateTalons(list, ctx.order.kellnerID, kind, ctx.order.tischCaption);
        const QString settled =
            settlePrintClaim(ctx.order.db, claim, printed.failed() ? QSet<int>{kind} : QSet<int>{});
        if (printed.failed()) {
            out.status = TalonStatus::PrintFailed;
            out.error = talonFailureText(printed);
            if (!settled.isEmpty()) out.error += QStringLiteral("\r\n") + settled;
            MsgCstm(out.error, QStringLiteral("Talon..."), 3, 1, false, {QStringLiteral("Ok")});
            return out;
        }
        if (!settled.isEmpty())
            MsgCstm(
                databaseFailureText(
                    QStringLiteral("Die gedruckten Talons wurden nicht als gedruckt vermerkt."), settled) +
                    QStringLiteral("\r\n\r\nBeim nächsten Talon werden sie noch einmal gedruckt."),
                QStringLiteral("Talon..."), 3, 1, false, {QStringLiteral("Ok")});
        out.status = TalonStatus::Printed;
    }

    for (int r : std::as_const(rowsOfKind)) {
        grid.setCell(r, paygrid::TalonSent, QStringLiteral("1"));
        ++out.units;
    }
    return out;
}

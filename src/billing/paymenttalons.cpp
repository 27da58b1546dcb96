#include "billing/billprint.h"
#include "billing/paymentsession.h"
#include "core/journal.h"
#include "core/msgbox.h"
#include "core/settings.h"
#include "printing/ordertickets.h"

#include <QSqlQuery>

// Separate tickets (talons) for the marked units of one kind: the units stay
// marked and unpaid, and each gets at most one talon.

namespace {

// The printer is given a moment between the runs, as with the receipt copy.
void printerPause() {
    pauseKeepingScreenAlive(receiptCopyPause());
}

} // namespace

void printSeparateTalons(const QList<BonLineRow>& list, const QString& waiterId, int kind,
                         const QString& tableCaption) {
    printerPause();
    printTalon(QStringLiteral("0"), list, waiterId, 1, kind, tableCaption, kind);
    const QString copy = readSetting(QStringLiteral("DRUCKER"),
                                     kind == 1 ? QStringLiteral("CopyKuechenPrint") : QStringLiteral("CopyThekePrint"));
    if (!copy.isEmpty() && copy != QLatin1String("0")) {
        printerPause();
        printTalon(QStringLiteral("0"), list, waiterId, 1, kind, tableCaption, copy.toInt());
        printerPause();
    }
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

    if (ctx.order.kassenStatus == 2) {
        if (!mainTillHandoff()) {
            MsgCstm2(mainTillHandoffMissingText(), QStringLiteral("Bestellterminal"), 1, 1, false,
                     {QStringLiteral("Ok")});
            out.status = TalonStatus::HandoffMissing;
            return out;
        }
        mainTillHandoff()->send({QStringLiteral("56"), QString::number(ctx.order.bonNr), ctx.order.kellnerID,
                                 ctx.order.tischCaption, kindText, QString::number(ctx.order.kassenID)});
        out.status = TalonStatus::SentToMainTill;
    } else {
        printSeparateTalons(list, ctx.order.kellnerID, kind, ctx.order.tischCaption);
        out.status = TalonStatus::Printed;
    }

    // The flags are set whatever the printer did.
    for (int r : rowsOfKind) {
        bool ok = false;
        const qint64 id = grid.cell(r, paygrid::Id).toLongLong(&ok);
        if (!ok) continue;
        QSqlQuery q(ctx.order.db);
        q.prepare(QStringLiteral(
            "UPDATE tbl_temp SET tpBestellTalonPrint = 1 WHERE ID = ? AND tpMode = ? AND tpBonID = ?"));
        q.addBindValue(id);
        q.addBindValue(kind);
        q.addBindValue(ctx.order.bonNr);
        // A database fault ends the run on a till; an order terminal goes on
        // with the other units, as the main till prints from its own flags.
        if (!q.exec()) {
            if (ctx.order.kassenStatus == 2) continue;
            break;
        }
        grid.setCell(r, paygrid::TalonSent, QStringLiteral("1"));
        ++out.units;
    }
    return out;
}

/*
 * Books a Z closing and then reports it. createZAbschlag fixes the instant and calls
 * createZAbschlagOn, which in one transaction takes the next number, records open orders, sums the
 * bills, stores the closing and marks those bills with its number. Any ClosingError in there rolls
 * everything back. Only after the commit come the counter reset, the journal, the report and the
 * print, so trouble in those steps cannot undo a booked closing. The line groups read for the sums
 * travel on in the result to the report.
 */
#include "closing/zclosing.h"

#include "closing/closingperiod.h"
#include "closing/zreport.h"
#include "core/convert.h"
#include "core/database.h"
#include "core/journal.h"
#include "core/lookups_staff.h"
#include "core/orderlocks.h"
#include "core/scrambler.h"
#include "core/settings.h"
#include "core/sqldialect.h"

#include <QDebug>
#include <QSqlError>
#include <QSqlQuery>
#include <cmath>
#include <stdexcept>

namespace {

// Carries a failure out of the nested steps to the one catch in createZAbschlagOn, which rolls
// back. The text passes through std::string as UTF-8, so umlauts survive.
class ClosingError : public std::runtime_error {
public:
    explicit ClosingError(const QString& m) : std::runtime_error(m.toStdString()) {}
    QString message() const { return QString::fromStdString(what()); }
};

// A failed statement of the closing in the program's words; the statement
// goes to the log.
[[noreturn]] void throwFailed(const QString& statement, const QSqlError& e) {
    const QString text = sql::errorText(e);
    qWarning().noquote() << "Z-Abschlag: Anweisung fehlgeschlagen:" << statement << "-" << text;
    throw ClosingError(text);
}

// Prepares, binds and executes, and throws on failure, so callers need no check of their own but
// must run inside the try block. Values are bound by position and must match the question marks in
// number and order.
QSqlQuery run(QSqlDatabase& db, const QString& statement, const QVariantList& values = {}) {
    QSqlQuery q(db);
    // The results are read once from front to back, so the driver need not keep rows for going
    // back.
    q.setForwardOnly(true);
    if (!q.prepare(statement)) throwFailed(statement, q.lastError());
    for (const QVariant& v : values)
        q.addBindValue(v);
    if (!q.exec()) throwFailed(statement, q.lastError());
    return q;
}

// Decides from the wording whether another till is in the way, which makes the closing refused and
// worth repeating, or whether it really failed. "database is locked" counts as busy; a syntax
// error does not.
bool looksBusy(const QString& error) {
    const QString e = error.toLower();
    return e.contains(QStringLiteral("locked")) || e.contains(QStringLiteral("busy")) ||
           e.contains(QStringLiteral("lock timeout")) || e.contains(QStringLiteral("deadlock")) ||
           e.contains(QStringLiteral("gesperrt")) || sql::isConflictText(error);
}

QString busyMessage() {
    return QStringLiteral("Der Z-Abschlag wurde nicht ausgeführt: eine andere Kasse erstellt gerade einen "
                          "Z-Abschlag oder bucht. Bitte versuchen Sie es in einem Moment noch einmal.");
}

// Adds `n` whole quantities one after the other, each running sum made a
// whole number (halves to even) as the closing has always counted.
qint64 addWhole(qint64 sum, double vol, qint64 n) {
    // A whole quantity can be multiplied, as rounding would change nothing. A fraction is rounded
    // after each step: from 0, two times 1.5 gives 2 and then 3.5, rounded to 4, not 3.
    if (vol == std::trunc(vol)) return sum + qint64(vol) * n;
    double s = double(sum);
    for (qint64 i = 0; i < n; ++i)
        s = vbRound(s + vol, 0);
    return qint64(s);
}

} // namespace

// Sums the line groups into the figures of a closing. A group stands for g.count equal lines, and
// its values are added that many times instead of multiplied, because the two can differ in the
// last bits of a double. mengeRechnung is not set here; createZAbschlagOn counts the bills itself.
ZSums sumZAbschlagLines(const QList<LineGroup>& groups) {
    ZSums s;
    for (const LineGroup& g : groups) {
        const double v = g.value();
        const double t = g.vat();
        for (qint64 i = 0; i < g.count; ++i) {
            if (g.isSale()) {
                s.totalSum += v;
                s.totalMwSt += t;
                // Whatever is not cash goes to the EC sums, so the cash and EC parts together make
                // up the total.
                if (g.isCash()) {
                    s.totalSumBar += v;
                    s.totalMwStBar += t;
                } else {
                    s.totalSumEC += v;
                    s.totalMwStEC += t;
                }
                // The amount is already part of totalSum; here it is only shown separately as
                // well.
                if (g.catId == 0 && g.plu == QLatin1String("KRT")) s.totalKundenRabatt += v;
            }
            // Tested apart from isSale, so a group that meets both conditions enters both sets of
            // sums.
            if (g.isStornoBill()) {
                s.stornoSum += v;
                s.stornoMwSt += t;
            }
            if (g.isDeposit()) {
                ++s.eingabe;
                s.eingabeSum += g.price;
            }
            if (g.isWithdrawal()) {
                ++s.ausgabe;
                s.ausgabeSum += g.price;
            }
        }
        if (g.isSale() && g.isNotStornoBill()) s.mengeWare = addWhole(s.mengeWare, g.vol, g.count);
        if (g.isStornoBill()) s.stornoWare = addWhole(s.stornoWare, g.vol, g.count);
    }
    // Rounding comes once, after adding. Three lines of 0.333 make 0.999 and give 1.00; rounded
    // singly they would give 0.99.
    s.totalSum = vbRound(s.totalSum, 2);
    s.totalMwSt = vbRound(s.totalMwSt, 2);
    s.totalSumBar = vbRound(s.totalSumBar, 2);
    s.totalMwStBar = vbRound(s.totalMwStBar, 2);
    s.totalSumEC = vbRound(s.totalSumEC, 2);
    s.totalMwStEC = vbRound(s.totalMwStEC, 2);
    return s;
}

// Does the booking part of a closing, all or nothing, with now as the exclusive end of the period.
// On return either ok is true and everything is committed, or error holds a text for the operator;
// refused then means that trying again can help.
ZClosingResult createZAbschlagOn(QSqlDatabase& db, const ZClosingRequest& request, const QDateTime& now) {
    ZClosingResult r;
    r.bis = now;
    const qint64 personalId = request.operatorId.trimmed().toLongLong();
    // Read before the tables are taken: the name comes from the main connection.
    const QString personalName = getPersonalName(personalId, 0, 1);
    const QString rNummer = readSetting(QStringLiteral("GLOBAL"), QStringLiteral("StartBonNummer"));
    const QString bNummer = readSetting(QStringLiteral("GLOBAL"), QStringLiteral("Bonnummer"));

    // The closing reads and writes the whole period: its statements may take
    // longer than a booking's.
    const sql::LongerWaits longer(db, 300000);
    // tbl_BonNr first, in the order the bookings take their tables: the closing
    // waits for bookings under way, and they wait for it (no deadlock).
    sql::NumberTransaction tx(db, {QStringLiteral("tbl_BonNr"), QStringLiteral("tbl_zabschlag"),
                                   QStringLiteral("tbl_bestellungen")});
    if (!tx.isActive()) {
        // No table was taken and nothing written, so there is nothing to roll back.
        r.refused = looksBusy(tx.error());
        r.error =
            r.refused ? busyMessage() : QStringLiteral("Der Z-Abschlag konnte nicht beginnen: ") + tx.error();
        return r;
    }
    try {
        bool ok = false;
        // Read only once the tables are held: two tills closing together would otherwise both find
        // 41 and both store 42. A failed read must stop here, since its 0 would start the
        // numbering again at 1.
        const qint64 last = lastZNummerOn(db, &ok);
        if (!ok)
            throw ClosingError(QStringLiteral("Die letzte Z-Abschlag-Nummer kann nicht gelesen werden."));
        // Catches a closing made elsewhere since the caller last looked. An empty expected number
        // reads as 0, which matches a table without closings.
        if (request.checkExpectedLastNr) {
            const qint64 expected = request.expectedLastNr.trimmed().toLongLong();
            if (last != expected) {
                QSqlQuery q =
                    run(db, QStringLiteral("SELECT KassenID, DatumBis FROM tbl_zabschlag WHERE Nr = ?"),
                        {QString::number(last)});
                QString where;
                if (q.next())
                    where = QStringLiteral(" an Kasse %1 am %2")
                                .arg(q.value(0).toString(), formatDateTimeText(sql::readDate(q.value(1))));
                r.refused = true;
                r.error =
                    QStringLiteral("Der Z-Abschlag wurde nicht ausgeführt: inzwischen wurde%1 der Z-Abschlag "
                                   "Nr. %2 erstellt. Bitte öffnen Sie den Z-Abschlag neu.")
                        .arg(where)
                        .arg(last);
                return r;
            }
        }
        // Must come before the INSERT into tbl_zabschlag, after which the newest DatumBis would be
        // the end of this very closing.
        r.von = openPeriodStartOn(db);
        const qint64 nr = last + 1;
        r.nr = QString::number(nr);
        // The same value bounds the reading of the bills, is stored as DatumBis and bounds the
        // marking further down. Different instants would let a bill be marked without being
        // summed.
        const QVariant nowValue = sql::dateValue(db, now);

        // Open orders of all terminals (reservations have no order number).
        // Placeholder rows that an interrupted closing of the old program
        // left behind would be numbered as this closing's: they go first.
        run(db, QStringLiteral("DELETE FROM TBL_ZAB_OTISCHE WHERE ZID = ?"), {kPendingClosing});
        {
            QSqlQuery t = run(
                db, QStringLiteral("SELECT BonNr, TischNr, EbeneID, PersonalID FROM tbl_tische "
                                   "WHERE BonNr <> 0 ORDER BY COALESCE(EbeneID, 0), COALESCE(TischNr, 0)"));
            struct Open {
                qint64 bonNr, tischNr, ebeneId, user;
            };
            // All orders are collected first, so the result is read to its end before further
            // statements run on the same connection.
            QList<Open> open;
            while (t.next())
                open.append({t.value(0).toLongLong(), t.value(1).toLongLong(), t.value(2).toLongLong(),
                             t.value(3).toLongLong()});
            for (const Open& o : open) {
                QString level;
                if (o.ebeneId != 0) {
                    QSqlQuery e =
                        run(db, QStringLiteral("SELECT E_NAME FROM TBL_TISCH_EBENE WHERE E_OID = ?"),
                            {o.ebeneId});
                    if (e.next()) level = e.value(0).toString();
                }
                QSqlQuery s = run(
                    db, QStringLiteral("SELECT SUM(tpProdVol * tpProdPrice) FROM tbl_temp WHERE tpBonID = ?"),
                    {o.bonNr});
                // A sum over no lines is null in SQL and becomes 0 here, so an order without lines
                // is still recorded.
                const double sum = s.next() ? s.value(0).toDouble() : 0.0;
                run(db,
                    QStringLiteral("INSERT INTO TBL_ZAB_OTISCHE (ZID, E_NAME, T_NAME, T_SUM, T_USER) VALUES "
                                   "(?, ?, ?, ?, ?)"),
                    {nr, level, QString::number(o.tischNr), sum, o.user});
                ++r.openOrders;
            }
        }

        // The bills of the period: not closed yet and booked before the
        // instant of this closing.
        static const QString open = QStringLiteral("b.Zabschlag = '0' AND b.Datum < ?");
        QList<LineGroup> groups;
        QString error;
        if (!readLineGroups(db, open, {nowValue}, &groups, &error)) throw ClosingError(error);
        r.sums = sumZAbschlagLines(groups);
        // Kept for the report, which is built when these bills no longer carry the '0' that the
        // condition looks for.
        r.lines = groups;
        {
            // Counts bills, not lines, and leaves out cancellations, deposits and withdrawals.
            QSqlQuery c =
                run(db,
                    QStringLiteral("SELECT COUNT(*) FROM tbl_bestellungen b WHERE %1 AND NOT (%2) AND "
                                   "b.Eingabe = 0 AND b.Ausgabe = 0")
                        .arg(open, sql::textEquals(db, QStringLiteral("b.Artikel"), QStringLiteral("'Storno'"))),
                    {nowValue});
            r.sums.mengeRechnung = c.next() ? c.value(0).toLongLong() : 0;
        }

        const ZSums& s = r.sums;
        // The 26 columns, question marks and values correspond by position only, so a new column
        // needs its place in all three. Kassenbestand receives startGeld, not the counted cash.
        run(db,
            QStringLiteral(
                "INSERT INTO tbl_zabschlag (Nr, DatumVon, DatumBis, PersonalID, PersonalName, MengeRechnung, "
                "MengeWare, Eingabe, EingabeSum, Ausgabe, AusgabeSum, StornoWare, StornoSum, StornoMwSt, "
                "TotalSum, "
                "TotalMwSt, TotalSumBar, TotalMwStBar, TotalSumEC, TotalMwStEC, TotalKundenRabatt, KassenID, "
                "Checkprotocol, RNummer, BNummer, Kassenbestand) "
                "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {r.nr,
             sql::dateValue(db, r.von),
             nowValue,
             personalId,
             personalName,
             s.mengeRechnung,
             s.mengeWare,
             s.eingabe,
             s.eingabeSum,
             s.ausgabe,
             s.ausgabeSum,
             s.stornoWare,
             s.stornoSum,
             s.stornoMwSt,
             s.totalSum,
             s.totalMwSt,
             s.totalSumBar,
             s.totalMwStBar,
             s.totalSumEC,
             s.totalMwStEC,
             s.totalKundenRabatt,
             request.kassenId,
             closingStamp(now, nr),
             rNummer,
             bNummer,
             request.startGeld});
        // Has no condition and so sets each row of the table; the date is stored as formatted
        // text.
        run(db, QStringLiteral("UPDATE tbl_zabLastDate SET LastDate = ?"), {formatDateTimeText(now)});
        // Repeats the condition under which the bills were summed. With a closing at 22:15:30, a
        // bill dated 22:15:29 gets the number, while one dated 22:15:30 keeps '0' and falls into
        // the next period.
        run(db,
            QStringLiteral("UPDATE tbl_bestellungen SET Zabschlag = ? WHERE Zabschlag = '0' AND Datum < ?"),
            {r.nr, nowValue});
        // A saved cash count waits under kPendingClosing and gets the real number here, in the
        // same transaction. Finding none is no error; adoptedCashCount then stays false.
        if (request.zaehlFlag == 1) {
            int adopted = 0;
            QSqlQuery u(db);
            u.prepare(QStringLiteral("UPDATE TBL_ZPROTOKOLL SET zZNr = ? WHERE zZNr = ?"));
            u.addBindValue(nr);
            u.addBindValue(kPendingClosing);
            if (!u.exec()) throwFailed(u.lastQuery(), u.lastError());
            adopted = u.numRowsAffected();
            r.adoptedCashCount = adopted > 0;
        }
        if (!tx.commit()) throw ClosingError(tx.error());
    } catch (const ClosingError& e) {
        tx.rollback();
        // Starts the result afresh, so that no number or sums of a closing that was rolled back
        // reach the caller.
        r = ZClosingResult();
        r.refused = looksBusy(e.message());
        r.error = r.refused ? busyMessage()
                            : QStringLiteral("Der Z-Abschlag ist fehlgeschlagen, nichts wurde "
                                             "gespeichert: ") +
                                  e.message();
        return r;
    }
    r.ok = true;
    return r;
}

ZClosingResult createZAbschlag(const ZClosingRequest& request) {
    pumpMessages();
    QDateTime now = QDateTime::currentDateTime();
    // Drops the milliseconds, so the instant used to compare bills is the same one that the
    // formatted texts show.
    now.setTime(QTime(now.time().hour(), now.time().minute(), now.time().second()));
    QSqlDatabase db = objConn();
    ZClosingResult r = createZAbschlagOn(db, request, now);
    // Past this point the closing is committed, and ok stays true whatever the following steps
    // bring.
    if (!r.ok) return r;

    if (readSetting(QStringLiteral("ZABSCHLAG"), QStringLiteral("CheckSaldoBonnr")) == QLatin1String("1")) {
        // The closing is booked; a counter that stays is said, not hidden.
        if (const auto error =
                writeSettingOrSay(QStringLiteral("GLOBAL"), QStringLiteral("Bonnummer"), QStringLiteral("0")))
            r.journal << QStringLiteral("Die Bonnummer wurde nicht auf 0 zurückgesetzt: ") + *error;
    }
    r.journal << QStringLiteral("ZAbschlag erstellen ") + r.nr;
    r.journal << QStringLiteral("erstellt Z-Abschlag %1: von %2 bis %3")
                     .arg(r.nr, formatDateTimeText(r.von), formatDateTimeText(r.bis));
    // Written with the instant of the closing, not the current time, which may be later after
    // waiting for other tills.
    for (const QString& line : r.journal)
        writeJournalAt(line, now);
    pumpMessages();

    // The report takes the flag by pointer and the request is const, so it gets a copy.
    int flag = request.zaehlFlag;
    r.report = buildZReportView(r.nr, ZReportVariant::Pos, &flag, request.countedCash,
                                QDateTime::currentDateTime(), &r.lines);
    pumpMessages();
    // The outcome of printing is kept apart in printed, so a booked closing without a printout can
    // be told from a failed one.
    r.printed = printListViewBonLayout(QString(), r.report, QStringLiteral("BerichtPrint"),
                                       QStringLiteral("28l|14r"), 1);
    return r;
}

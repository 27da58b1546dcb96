/*
 * Finds customers, builds the texts that show one, and links a customer with a discount to an
 * order or removes the link. Linking runs as one transaction that is repeated on a conflict, and
 * every check inside it is made anew on each attempt. Journal, table announcement and terminal
 * message follow only after the commit, so an attempt that failed leaves no trace in them.
 */
#include "pos/customerlink.h"

#include "core/convert.h"
#include "core/journal.h"
#include "core/language.h"
#include "core/lookups_master.h"
#include "core/lookups_sql.h"
#include "core/numbertext.h"
#include "core/orderlocks.h"
#include "core/sqldialect.h"

#include <QSqlQuery>

namespace {

QString text(const QVariant& v) {
    return v.isNull() ? QString() : v.toString();
}

const QString kCrLf = QStringLiteral("\r\n");

} // namespace

// The list shows company and name together where both exist, while kundenDisplayName stops at the
// company: "Muster" and "Meier" give "Muster Meier" here and "Muster" there. The number is the
// last resort in both.
QString kundenListText(const QString& firma, const QString& name, const QString& nummer) {
    if (!firma.isEmpty() && !name.isEmpty()) return firma + QLatin1Char(' ') + name;
    if (!firma.isEmpty()) return firma;
    if (!name.isEmpty()) return name;
    return nummer;
}

QString kundenDisplayName(const QString& firma, const QString& name, const QString& nummer) {
    if (!firma.isEmpty()) return firma;
    if (!name.isEmpty()) return name;
    return nummer;
}

// An empty list means nothing was typed or nothing matched; nullopt means the query failed.
// Callers must keep the two apart.
std::optional<QList<KundenHit>> searchKunden(const QSqlDatabase& db, const QString& typed) {
    QList<KundenHit> hits;
    if (typed.isEmpty()) return hits;
    QSqlQuery q(db);
    bool ok = false;
    const QString columns = QStringLiteral("SELECT oKID, KFirma, KName, KNummer FROM TBL_KUNDEN ");
    // A lone asterisk lists every customer without a condition. Inside a longer text it gets no
    // special treatment here.
    if (typed == QLatin1String("*")) {
        ok = sql::run(q, columns + QStringLiteral("ORDER BY oKID"), {});
    } else {
        QStringList conditions;
        QVariantList values;
        // Each pass adds one condition and one value, so placeholders and bound values stay equal
        // in number and order. A customer matches when any one of the four columns contains the
        // text.
        for (const char* column : {"KNummer", "KKarte", "KFirma", "KName"}) {
            conditions << lookupsql::containsIgnoringCase(QString::fromLatin1(column));
            values << lookupsql::likeContainsValue(typed);
        }
        ok = sql::run(q,
                      columns + QStringLiteral("WHERE ") + conditions.join(QStringLiteral(" OR ")) +
                          QStringLiteral(" ORDER BY ID"),
                      values);
    }
    if (!ok) return std::nullopt;
    while (q.next())
        hits.append(
            {q.value(0).toLongLong(), kundenListText(text(q.value(1)), text(q.value(2)), text(q.value(3)))});
    return hits;
}

// Id 0, a failed query and an unknown customer all give nullopt, so the caller cannot tell them
// apart. If several rows share the oKID, the one with the lowest ID is used.
std::optional<KundenDetails> readKundenDetails(const QSqlDatabase& db, qint64 oKID) {
    if (oKID == 0) return std::nullopt;
    QSqlQuery q(db);
    if (!sql::run(q,
                  QStringLiteral("SELECT KNummer, KFirma, KName, KStrasse, KPLZ, KOrt, KComment, KRabatt, "
                                 "KGeburtstag FROM TBL_KUNDEN WHERE oKID = ? ORDER BY ID"),
                  {oKID}) ||
        !q.next())
        return std::nullopt;
    KundenDetails d;
    d.oKID = oKID;
    const QString nummer = text(q.value(0));
    const QString firma = text(q.value(1));
    const QString name = text(q.value(2));
    d.displayName = kundenDisplayName(firma, name, nummer);
    d.kundenNr = QStringLiteral("Kunden-Nr.: ") + nummer;

    const QDateTime birthday = sql::readDate(q.value(8));
    if (birthday.isValid())
        d.info += kCrLf + getLangText(QStringLiteral("0061")) + formatDateText(birthday.date());
    // Count, last date and turnover come from lookups of their own, not from the row read above.
    // Each adds its line only when it has something to show, and each line begins with the line
    // break, so a filled info text starts with one.
    const int bons = countKundenBons(oKID);
    if (bons > 0) d.info += kCrLf + getLangText(QStringLiteral("0062")) + QString::number(bons);
    const QString last = getKundenLastDate(oKID);
    if (!last.isEmpty()) d.info += kCrLf + getLangText(QStringLiteral("0063")) + last;
    const double umsatz = getKundenUmsatz(oKID);
    if (umsatz > 0) d.info += kCrLf + getLangText(QStringLiteral("0064")) + formatAmount(umsatz);

    // Each filled part ends with a line break, and postcode and town share the last line:
    // "Muster", "Meier", no street, "1010" and "Wien" give three lines, the last being "1010
    // Wien".
    for (const QString& part : {firma, name, text(q.value(3))})
        if (!part.isEmpty()) d.adresse += part + kCrLf;
    const QString plz = text(q.value(4));
    if (!plz.isEmpty()) d.adresse += plz + QLatin1Char(' ');
    d.adresse += text(q.value(5));
    // Without postcode and town the last line break would leave an empty line.
    if (d.adresse.endsWith(kCrLf)) d.adresse.chop(2);

    d.comment = text(q.value(6));
    d.rabatt = q.value(7).toDouble();
    return d;
}

// With the toggle off or a blank field the discount is 0 and the typed text is not checked at all.
// Otherwise the text goes to the parser with the limits 0 and 100, and `refusal` is passed on for
// its message.
std::optional<double> linkDiscount(const QString& typed, bool toggleOn, QString* refusal) {
    if (!toggleOn || typed.trimmed().isEmpty()) return 0.0;
    return parseTypedNumberIn(typed, 0, 100, refusal);
}

namespace {

// One attempt of the link: the order locked (and tbl_tische against another
// terminal opening the same table), the lines counted, the row opened when
// the order has none, customer and discount stored.
CustomerLinkResult linkOnce(const CustomerLinkTarget& target, qint64 oKID, double rabatt,
                            OpenedOrder& opened) {
    CustomerLinkResult r;
    const TischContext& ctx = target.tisch;
    // The caller passes the same object to every attempt, so what an earlier attempt opened must
    // be cleared first.
    opened = OpenedOrder();
    sql::WriteTransaction tx(ctx.db);
    if (!tx.isActive()) {
        r.error = tx.error();
        return r;
    }
    // The lock comes before the counts, because the decisions below rest on them until the commit.
    if (!lockOrders(ctx.db, {target.bonNr}, &r.error, true)) return r;
    const QVariant lines = sql::scalar(
        ctx.db, QStringLiteral("SELECT COUNT(*) FROM tbl_temp WHERE tpBonID = ?"), {target.bonNr}, &r.error);
    // COUNT(*) yields a row even when nothing matches, so an invalid value means the query failed,
    // not that there are no lines.
    if (!lines.isValid()) return r;
    // No lines is an error only if the caller had seen some. A table just chosen may have none yet
    // and goes on.
    if (target.hadLines && lines.toLongLong() == 0) {
        r.error = QStringLiteral("Die Bestellung %1 hat keine offene Position mehr: sie wurde inzwischen an "
                                 "einer anderen Kasse bezahlt oder abgeschlossen.")
                      .arg(target.bonNr);
        return r;
    }
    const QVariant rows = sql::scalar(
        ctx.db, QStringLiteral("SELECT COUNT(*) FROM tbl_tische WHERE BonNr = ?"), {target.bonNr}, &r.error);
    if (!rows.isValid()) return r;
    if (rows.toLongLong() == 0) {
        // A table without lines yet: the link opens its order.
        if (!openTischWithin(ctx, target.tischNr, target.bonNr, target.orderMode, opened, &r.error)) return r;
        // The table may already carry another order. If the target is 120 and the table comes back
        // with 121, linking would put the customer on a foreign order, so the attempt ends with a
        // message and `opened` is cleared.
        if (opened.bonNr != target.bonNr) {
            r.error =
                QStringLiteral("Der Tisch %1 wurde inzwischen an einer anderen Kasse mit der Bestellung %2 "
                               "geöffnet.")
                    .arg(target.tischNr)
                    .arg(opened.bonNr);
            opened = OpenedOrder();
            return r;
        }
    }
    // The customer is stored on the table row and on each order line, the discount on the table
    // row only. Both updates belong to the same transaction, so the two tables change together.
    if (!sql::exec(ctx.db,
                   QStringLiteral("UPDATE tbl_tische SET KundenRabatt = ?, KundenNr = ? WHERE BonNr = ?"),
                   {rabatt, oKID, target.bonNr}, &r.error) ||
        !sql::exec(ctx.db, QStringLiteral("UPDATE tbl_temp SET tpKundenNr = ? WHERE tpBonID = ?"),
                   {oKID, target.bonNr}, &r.error))
        return r;
    if (!tx.commit()) {
        r.error = tx.error();
        return r;
    }
    r.ok = true;
    r.opened = opened.created;
    return r;
}

} // namespace

CustomerLinkResult linkKundeToOrder(const CustomerLinkTarget& target, qint64 oKID, double rabatt,
                                    const QString& kundenNr) {
    const TischContext& ctx = target.tisch;
    OpenedOrder opened;
    // The retry helper reads the error text of each result through the second function. `opened`
    // is captured by reference and holds the state of the last attempt afterwards.
    CustomerLinkResult r = sql::retryOnConflict([&] { return linkOnce(target, oKID, rabatt, opened); },
                                                [](const CustomerLinkResult& c) { return c.error; });
    if (!r.ok) return r;
    // Other listeners hear of the new table once, after the commit, however many attempts it took.
    if (opened.created) announceTischOpened(ctx, opened);
    // The audit line names the discount the order now carries, also when
    // the toggle left a typed percent unused.
    r.journal = QStringLiteral("Kunde mit ") + kundenNr + QStringLiteral(" (Rabatt: ") +
                plainNumberText(rabatt) + QStringLiteral("%) zur Bestellung ") +
                QString::number(target.bonNr) + QStringLiteral(" verknüpft");
    writeJournal(r.journal);
    if (ctx.kassenStatus == 2) {
        // The message is kept in the result even when no sender is set. Its fields are the code,
        // order number, discount and customer id, in that order.
        r.message = {QStringLiteral("33"), QString::number(target.bonNr), plainNumberText(rabatt),
                     QString::number(oKID)};
        if (ctx.sendTerminalMessage) ctx.sendTerminalMessage(r.message);
    }
    return r;
}

bool removeKundeFromOrder(const QSqlDatabase& db, qint64 bonNr, QString* error) {
    if (!sql::exec(db, QStringLiteral("UPDATE tbl_tische SET KundenRabatt = 0, KundenNr = 0 WHERE BonNr = ?"),
                   {bonNr}, error))
        return false;
    // Reached only when the update succeeded, so the journal does not record a removal that
    // failed.
    writeJournal(QStringLiteral("Kunde entfernt: BonNr = ") + QString::number(bonNr));
    return true;
}

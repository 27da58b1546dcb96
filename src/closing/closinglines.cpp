#include "closing/closinglines.h"

#include "core/convert.h"
#include "core/sqldialect.h"

#include <QSqlError>
#include <QSqlQuery>

#include <map>
#include <tuple>

Flag flagOf(const QVariant& v) {
    if (v.isNull() || !v.isValid()) return Flag::Unknown;
    return v.toLongLong() != 0 ? Flag::Yes : Flag::No;
}

double lineVat(double value, double rate) {
    return vbRound(value - 100.0 * value / (100.0 + rate), 3);
}

double LineGroup::vat() const {
    return lineVat(value(), tax);
}

namespace {

// What a group is told apart by: every value the closing and its report read,
// CatID first so that the groups come out in ascending category.
using GroupKey = std::tuple<qint64, bool, QString, Flag, Flag, QString, double, double, double, QString, bool,
                            qint64, qint64>;

GroupKey keyOf(const LineGroup& g) {
    return {g.catId,
            g.artikel.isNull(),
            g.artikel.toString(),
            g.eingabe,
            g.ausgabe,
            g.cashmode,
            g.vol,
            g.price,
            g.tax,
            g.plu,
            g.stornoId.isNull(),
            g.stornoId.toLongLong(),
            g.mode};
}

} // namespace

bool readLineGroups(const QSqlDatabase& db, const QString& billCondition, const QVariantList& values,
                    QList<LineGroup>* groups, QString* error) {
    // The bills first (CROSS JOIN keeps SQLite on the bill index; PostgreSQL
    // plans the join itself), then their lines through the line index.  A
    // server groups the lines itself; the embedded database would sort a
    // year of lines for a GROUP BY, which takes longer than streaming them
    // here, so its lines are grouped below.
    static const QString columns = QStringLiteral(
        "b.Artikel, b.Eingabe, b.Ausgabe, b.Cashmode, l.ProdVol, l.ProdPrice, l.ProdTax, l.PLU, l.CatID, "
        "l.StornoID, l.Mode");
    const bool groupHere = sql::backend(db) == sql::Backend::SQLite;
    const QString statement =
        QStringLiteral("SELECT %1, %2 FROM tbl_bestellungen b CROSS JOIN tbl_vwaren l "
                       "WHERE l.BonNr = b.ID AND l.ProdName IS NOT NULL AND (%3)%4")
            .arg(columns, groupHere ? QStringLiteral("1") : QStringLiteral("COUNT(*)"), billCondition,
                 groupHere ? QString() : QStringLiteral(" GROUP BY ") + columns);
    QSqlQuery q(db);
    q.setForwardOnly(true);
    bool ok = q.prepare(statement);
    if (ok) {
        for (const QVariant& v : values)
            q.addBindValue(v);
        ok = q.exec();
    }
    if (!ok) {
        if (error) *error = q.lastError().text();
        return false;
    }
    std::map<GroupKey, LineGroup> byKey;
    while (q.next()) {
        LineGroup g;
        g.artikel = q.value(0);
        g.eingabe = flagOf(q.value(1));
        g.ausgabe = flagOf(q.value(2));
        g.cashmode = q.value(3).toString();
        g.vol = q.value(4).toDouble();
        g.price = q.value(5).toDouble();
        g.tax = q.value(6).toDouble();
        g.plu = q.value(7).toString();
        g.catId = q.value(8).toLongLong();
        g.stornoId = q.value(9);
        g.mode = q.value(10).toLongLong();
        auto [it, added] = byKey.try_emplace(keyOf(g), g);
        it->second.count += q.value(11).toLongLong();
    }
    if (q.lastError().isValid()) {
        if (error) *error = q.lastError().text();
        return false;
    }
    groups->clear();
    for (const auto& [key, g] : byKey)
        groups->append(g);
    return true;
}

#include "closing/closinglines.h"

#include "core/convert.h"
#include "core/sqldialect.h"

#include <QSqlError>
#include <QSqlQuery>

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

bool readLineGroups(const QSqlDatabase& db, const QString& billCondition, const QVariantList& values,
                    QList<LineGroup>* groups, QString* error) {
    // The bills first (CROSS JOIN keeps SQLite on the bill index; PostgreSQL
    // plans the join itself), then their lines through the line index.
    static const QString columns = QStringLiteral(
        "b.Artikel, b.Eingabe, b.Ausgabe, b.Cashmode, l.ProdVol, l.ProdPrice, l.ProdTax, l.PLU, l.CatID, "
        "l.StornoID, l.Mode");
    const QString statement =
        QStringLiteral(
            "SELECT %1, COUNT(*) FROM tbl_bestellungen b CROSS JOIN tbl_vwaren l "
            "WHERE l.BonNr = b.ID AND l.ProdName IS NOT NULL AND (%2) GROUP BY %1 ORDER BY l.CatID")
            .arg(columns, billCondition);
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
    groups->clear();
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
        g.count = q.value(11).toLongLong();
        groups->append(g);
    }
    return true;
}

/*
 * Builds the article report as rows of finished text. One grouped query counts the lines per
 * article row; the groups are then sorted, merged and formatted here. Each condition added to the
 * statement brings its bound values along, so text and value list must grow in the same order. A
 * query that fails leaves early with the error and no rows, while an empty result still counts as
 * ok and gets a message row.
 */
#include "reports/articlereport.h"

#include "core/convert.h"
#include "core/language.h"
#include "core/sqldialect.h"
#include "reports/reportperiod.h"
#include "reports/salesstatistics.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <algorithm>

QStringList articleReportHeaders() {
    QStringList h;
    for (int code = 190; code <= 196; ++code)
        h << getLangText(QStringLiteral("0%1").arg(code));
    return h;
}

ArticleReport buildArticleReport(const QSqlDatabase& db, const ArticleReportFilter& filter) {
    ArticleReport r;
    // A NULL Storno makes the comparison not true, so both CASEs take their ELSE: 0 sold, 1
    // cancelled. WHERE 1 = 1 lets further conditions be appended with AND.
    QString statement = QStringLiteral(
        "SELECT a.ID, a.CatID, a.PLU, a.ProdName, a.Price, "
        "SUM(CASE WHEN v.Storno = 0 THEN 1 ELSE 0 END), SUM(CASE WHEN v.Storno = 0 THEN 0 ELSE 1 END) "
        "FROM tbl_vwaren v INNER JOIN tbl_artikel a ON a.PLU = v.PLU "
        "INNER JOIN tbl_bestellungen b ON b.ID = v.BonNr WHERE 1 = 1");
    QVariantList values;
    if (!filter.closing.isEmpty()) {
        // A closing's lines, whatever the period says.
        statement += QStringLiteral(" AND b.Zabschlag = ?");
        // The closing is bound before lineSelection adds its values, since its question mark comes
        // first in the statement.
        values << filter.closing;
        statement += lineSelection(db, QDateTime(), QDateTime(), filter.staffId, values);
    } else {
        statement += lineSelection(db, filter.from, filter.to, filter.staffId, values);
    }
    statement += QStringLiteral(" GROUP BY a.ID, a.CatID, a.PLU, a.ProdName, a.Price");
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!sql::run(q, statement, values, &r.error)) return r;

    struct Group {
        qint64 id;
        int category;
        QString plu, name;
        double price;
        qint64 sold, cancelled;
    };
    QList<Group> groups;
    while (q.next())
        groups.append({q.value(0).toLongLong(), q.value(1).toInt(), q.value(2).toString(), q.value(3).toString(),
                       q.value(4).toDouble(), q.value(5).toLongLong(), q.value(6).toLongLong()});
    // next() gives false at the end and on an error alike; without this check a broken read would
    // pass for a short report.
    if (q.lastError().isValid()) {
        r.error = sql::errorText(q.lastError());
        return r;
    }
    // Ordered here rather than by the engine, whose text order depends on
    // its collation.
    std::sort(groups.begin(), groups.end(), [](const Group& a, const Group& b) {
        if (a.category != b.category) return a.category < b.category;
        if (a.plu != b.plu) return pluTextLess(a.plu, b.plu);
        // The lowest ID comes first among equals, which settles whose name and price the merged
        // group takes.
        return a.id < b.id;
    });
    // Two article rows under one number and category make one group, named
    // and priced after the first.
    for (int i = 0; i < groups.size();) {
        Group g = groups[i];
        int j = i + 1;
        for (; j < groups.size() && groups[j].category == g.category && groups[j].plu == g.plu; ++j) {
            g.sold += groups[j].sold;
            g.cancelled += groups[j].cancelled;
        }
        // A price of 2.50 with 3 sold and 1 cancelled gives the values 7.50 and 2.50.
        r.rows.append({g.plu, g.name, formatAmount(g.price), QString::number(g.sold), formatAmount(g.price * g.sold),
                       QString::number(g.cancelled), formatAmount(g.price * g.cancelled)});
        i = j;
    }
    r.found = !r.rows.isEmpty();
    if (!r.found) r.rows.append({QString(), getLangText(QStringLiteral("0197")), QString(), QString(), QString(),
                                 QString(), QString()});
    r.ok = true;
    return r;
}

QString articleReportPrintTitle(const QString& closing, const QString& fromText, const QString& toText) {
    const QChar b(QLatin1Char(' '));
    if (!closing.isEmpty())
        return getLangText(QStringLiteral("0198")) + b + closing + b + getLangText(QStringLiteral("0199")) + b +
               getZabDate(closing, 0) + b + getLangText(QStringLiteral("0200")) + b + getZabDate(closing, 1);
    return getLangText(QStringLiteral("0201")) + b + fromText + b + getLangText(QStringLiteral("0202")) + b + toText;
}

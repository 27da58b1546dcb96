/*
 * Reads one staff member's entries from TBL_MONITORING and turns them into text rows for a list
 * and its CSV export. A kind number links the parts: it filters the query, picks the caption and
 * names the export, with 0 meaning all kinds. Failed queries give empty lists, with no separate
 * error.
 */
#include "reports/staffmonitoring.h"

#include "core/sqldialect.h"
#include "reports/reportexport.h"

#include <QSqlQuery>
#include <QVariant>

namespace {

QString textOf(const QVariant& v) {
    return v.isNull() ? QString() : v.toString();
}

} // namespace

// The position is the kind number stored in M_MODE, so the order must not change.
QStringList monitoringKindTexts() {
    return {QStringLiteral(" --  Alle Aktionen  -- "), QStringLiteral("Storno nach Saldo"),
            QStringLiteral("sofort Storno")};
}

// Kind 0 is a filter choice, not an action, so it gives an empty text, as does an unknown number
// such as 3.
QString monitoringKindText(int kind) {
    return kind == 1 || kind == 2 ? monitoringKindTexts().at(kind) : QString();
}

ReportRows monitoringStaffRows(const QSqlDatabase& db) {
    ReportRows rows;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral(
            "SELECT PersonalID, Username, Login FROM tbl_personal WHERE aktiv <> 0 ORDER BY PersonalID")))
        return rows;
    while (q.next())
        rows.append({q.value(0).toString(), textOf(q.value(1)), textOf(q.value(2))});
    return rows;
}

ReportRows monitoringRows(const QSqlDatabase& db, qint64 staffId, int kind) {
    ReportRows rows;
    if (staffId == 0) return rows;
    QString statement = QStringLiteral("SELECT M_DATUM, M_MODE, M_DESCR FROM TBL_MONITORING WHERE M_USER = ?");
    QVariantList values{QString::number(staffId)};
    if (kind != 0) {
        statement += QStringLiteral(" AND M_MODE = ?");
        values << kind;
    }
    // MID settles the order of entries with the same time.
    statement += QStringLiteral(" ORDER BY ") + sql::nullsSmallest(QStringLiteral("M_DATUM")) +
                 QStringLiteral(", MID");
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!sql::run(q, statement, values)) return rows;
    while (q.next()) {
        const QDateTime at = sql::readDate(q.value(0));
        // The empty first cell matches the empty first header; an unreadable date leaves its cell
        // blank but keeps the row.
        rows.append({QString(), at.isValid() ? at.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")) : QString(),
                     monitoringKindText(q.value(1).toInt()), textOf(q.value(2))});
    }
    return rows;
}

QStringList monitoringHeaders() {
    return {QString(), QStringLiteral("Datum"), QStringLiteral("Aktion"), QStringLiteral("Details")};
}

QByteArray monitoringCsvBytes(const ReportRows& rows, QStringList* changedLines) {
    return listCsvBytes(monitoringHeaders(), rows, 0, nullptr, changedLines).value_or(QByteArray());
}

// Kind 0 needs its own name because monitoringKindText(0) is empty.
QString monitoringExportName(int kind) {
    return kind == 0 ? QStringLiteral("Storno") : monitoringKindText(kind);
}

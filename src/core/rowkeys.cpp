#include "core/rowkeys.h"

#include "core/sqldialect.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

namespace sql {

namespace {

QString markSetting(const QString& table) {
    return QStringLiteral("LastID ") + table;
}

QString sequenceOf(const QString& table, const QString& keyColumn) {
    return QStringLiteral("pg_get_serial_sequence('%1', '%2')::regclass").arg(table.toLower(), keyColumn.toLower());
}

// A table whose mark has no row yet (a database made before keys were
// drawn): the mark starts here, above the table's highest key; the caller's
// lock keeps a second terminal from adding it too.
bool startMark(const QSqlDatabase& db, sql::RowKeyRun& run, QString* error) {
    QSqlQuery q(db);
    if (!sql::run(q, QStringLiteral("SELECT MAX(%1) FROM %2").arg(run.keyColumn, run.table), {}, error))
        return false;
    const qint64 highest = q.next() ? q.value(0).toLongLong() : 0;
    q.finish();
    const qint64 last = highest + run.count;
    if (!sql::exec(db, QStringLiteral("INSERT INTO TBL_CONFIG (Value, Setting) VALUES (?, ?)"),
                   {QString::number(last), markSetting(run.table)}, error))
        return false;
    const QString sequence = sequenceOf(run.table, run.keyColumn);
    if (!sql::exec(db,
                   QStringLiteral("SELECT setval(%1, GREATEST(?, pg_sequence_last_value(%1)))").arg(sequence),
                   {last}, error))
        return false;
    run.first = QVariant(highest + 1);
    return true;
}

} // namespace

QString keySequenceCatchUp(const QSqlDatabase& db, const QString& table, const QString& keyColumn) {
    if (backend(db) != Backend::PostgreSQL) return QString();
    // Unquoted names are folded to lower case; the function wants them so.
    const QString sequence = sequenceOf(table, keyColumn);
    // GREATEST skips NULLs: an empty table or an unused sequence leaves the other
    // value; with both NULL setval (strict) does nothing.
    return QStringLiteral("SELECT setval(%1, GREATEST(MAX(%2), pg_sequence_last_value(%1))) FROM %3")
        .arg(sequence, keyColumn, table);
}

namespace {

// The runs that draw any key.
QList<qsizetype> drawingRuns(const QList<RowKeyRun>& runs) {
    QList<qsizetype> drawn;
    for (qsizetype i = 0; i < runs.size(); ++i)
        if (runs[i].count > 0) drawn << i;
    return drawn;
}

} // namespace

bool prepareRowKeys(const QSqlDatabase& db, const QList<RowKeyRun>& runs, QSqlQuery& q, QString* error) {
    const QList<qsizetype> drawn = drawingRuns(runs);
    if (backend(db) != Backend::PostgreSQL || drawn.isEmpty()) return true;
    // One statement for every table: each mark is raised above both itself
    // and the table's highest key by the number of rows (a mark that is no
    // plain number counts as 0), and each sequence is moved past the last
    // key, so that inserts taking no drawn key (scripts, other programs) do
    // not collide with one.  A mark without its row gives NULL.
    QStringList ctes, columns, sources;
    for (qsizetype n = 0; n < drawn.size(); ++n) {
        const RowKeyRun& run = runs.at(drawn.at(n));
        ctes << QStringLiteral("k%1 AS (UPDATE TBL_CONFIG SET Value = CAST(GREATEST(CASE WHEN TRIM(Value) ~ "
                               "'^[0-9]+$' THEN CAST(TRIM(Value) AS BIGINT) ELSE 0 END, COALESCE((SELECT "
                               "MAX(%2) FROM %3), 0)) + CAST(? AS BIGINT) AS TEXT) WHERE Setting = ? "
                               "RETURNING CAST(Value AS BIGINT) AS last), "
                               "m%1 AS (SELECT MAX(last) AS last FROM k%1)")
                    .arg(n)
                    .arg(run.keyColumn, run.table);
        const QString sequence = sequenceOf(run.table, run.keyColumn);
        columns << QStringLiteral("m%1.last").arg(n)
                << QStringLiteral("setval(%1, GREATEST(m%2.last, pg_sequence_last_value(%1)))")
                       .arg(sequence)
                       .arg(n);
        sources << QStringLiteral("m%1").arg(n);
    }
    q = QSqlQuery(db);
    if (q.prepare(QStringLiteral("WITH ") + ctes.join(QStringLiteral(", ")) + QStringLiteral(" SELECT ") +
                  columns.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") +
                  sources.join(QStringLiteral(", "))))
        return true;
    if (error) *error = errorText(q.lastError());
    return false;
}

bool drawRowKeys(const QSqlDatabase& db, QList<RowKeyRun>& runs, QSqlQuery& q, QString* error) {
    const QList<qsizetype> drawn = drawingRuns(runs);
    for (RowKeyRun& run : runs)
        run.first = QVariant();
    if (backend(db) != Backend::PostgreSQL || drawn.isEmpty()) return true;
    for (qsizetype n = 0; n < drawn.size(); ++n) {
        q.addBindValue(runs.at(drawn.at(n)).count);
        q.addBindValue(markSetting(runs.at(drawn.at(n)).table));
    }
    if (!q.exec()) {
        if (error) *error = errorText(q.lastError());
        return false;
    }
    if (!q.next()) {
        if (error) *error = QStringLiteral("Keine Schlüssel für %1 gezogen.").arg(runs.at(drawn.first()).table);
        return false;
    }
    QList<qsizetype> unmarked;
    for (qsizetype n = 0; n < drawn.size(); ++n) {
        RowKeyRun& run = runs[drawn.at(n)];
        const QVariant last = q.value(int(2 * n));
        if (last.isNull())
            unmarked << drawn.at(n);
        else
            run.first = QVariant(last.toLongLong() - run.count + 1);
    }
    q.finish();
    for (qsizetype i : std::as_const(unmarked))
        if (!startMark(db, runs[i], error)) return false;
    return true;
}

bool drawRowKeys(const QSqlDatabase& db, QList<RowKeyRun>& runs, QString* error) {
    QSqlQuery q(db);
    return prepareRowKeys(db, runs, q, error) && drawRowKeys(db, runs, q, error);
}

std::optional<QVariant> drawRowKey(const QSqlDatabase& db, const QString& table, const QString& keyColumn,
                                   QString* error) {
    QList<RowKeyRun> runs{{table, keyColumn, 1, QVariant()}};
    if (!drawRowKeys(db, runs, error)) return std::nullopt;
    return runs.first().first;
}

} // namespace sql

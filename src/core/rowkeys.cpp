#include "core/rowkeys.h"

#include "core/sqldialect.h"

#include <QSqlQuery>
#include <algorithm>

namespace sql {

QString keySequenceCatchUp(const QSqlDatabase& db, const QString& table, const QString& keyColumn) {
    if (backend(db) != Backend::PostgreSQL) return QString();
    // Unquoted names are folded to lower case; the function wants them so.
    const QString sequence = QStringLiteral("pg_get_serial_sequence('%1', '%2')::regclass")
                                 .arg(table.toLower(), keyColumn.toLower());
    // GREATEST skips NULLs: an empty table or an unused sequence leaves the other
    // value; with both NULL setval (strict) does nothing.
    return QStringLiteral("SELECT setval(%1, GREATEST(MAX(%2), pg_sequence_last_value(%1))) FROM %3")
        .arg(sequence, keyColumn, table);
}

std::optional<QVariant> drawRowKey(const QSqlDatabase& db, const QString& table, const QString& keyColumn,
                                   QString* error) {
    if (backend(db) != Backend::PostgreSQL) return QVariant();
    const QString setting = QStringLiteral("LastID ") + table;
    QSqlQuery q(db);
    if (!run(q, QStringLiteral("SELECT Value FROM TBL_CONFIG WHERE Setting = ?") + forUpdate(db), {setting},
             error))
        return std::nullopt;
    const bool markStored = q.next();
    const qint64 mark = markStored ? q.value(0).toString().trimmed().toLongLong() : 0;
    q.finish();
    if (!run(q, QStringLiteral("SELECT MAX(%1) FROM %2").arg(keyColumn, table), {}, error))
        return std::nullopt;
    const qint64 highest = q.next() ? q.value(0).toLongLong() : 0;
    q.finish();
    const qint64 key = std::max(mark, highest) + 1;
    // Without its row (a database made before keys were drawn) the mark starts
    // here; the caller's lock keeps a second terminal from adding it too.
    if (!exec(db,
              markStored ? QStringLiteral("UPDATE TBL_CONFIG SET Value = ? WHERE Setting = ?")
                         : QStringLiteral("INSERT INTO TBL_CONFIG (Value, Setting) VALUES (?, ?)"),
              {QString::number(key), setting}, error))
        return std::nullopt;
    // Inserts that take no drawn key (scripts, other programs) keep using
    // the sequence: it must not hand out a key drawn here.
    if (!exec(db,
              QStringLiteral("SELECT setval(pg_get_serial_sequence('%1', '%2')::regclass, GREATEST(?, "
                             "pg_sequence_last_value(pg_get_serial_sequence('%1', '%2')::regclass)))")
                  .arg(table.toLower(), keyColumn.toLower()),
              {key}, error))
        return std::nullopt;
    return QVariant(key);
}

} // namespace sql

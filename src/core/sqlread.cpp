/*
 * Copies a query's rows into a list before the caller acts on them, and in debug builds detects
 * SQLite reads that another statement interrupts. select() runs the statement and leaves the
 * fetching to readAll(), so lost rows surface as error text in both. The detector hangs a Watch on
 * a connection through SQLite's trace hook, and traceCallback() compares start counts at each row
 * delivered. readBesideOthers() exempts a statement through a set shared by all connections, hence
 * the mutex; a Watch belongs to a single connection. With NDEBUG defined, the detector's functions
 * are empty shells.
 */
#include "core/sqlread.h"

#include "core/sqldialect.h"

#include <QByteArray>
#include <QHash>
#include <QMutex>
#include <QSet>
#include <QSqlResult>
#include <QSqlDriver>
#include <QSqlError>
#include <QVariant>

#include <sqlite3.h>

#include <cstring>

namespace sql {

// An inactive query gives an empty list plus its error. When fetching breaks off midway, the rows
// read so far are still returned, so callers must look at the error and not at the list's size.
QList<QSqlRecord> readAll(QSqlQuery& q, QString* error) {
    QList<QSqlRecord> rows;
    if (error) error->clear();
    if (!q.isActive()) {
        if (error) *error = errorText(q.lastError());
        return rows;
    }
    while (q.next())
        rows.append(q.record());
    // A row the driver could not deliver (on PostgreSQL: dropped because the
    // connection ran another statement) leaves its error on the query.
    if (q.lastError().isValid() && error) *error = errorText(q.lastError());
    // Must follow the error check above, because finish() resets the query's last error.
    q.finish();
    return rows;
}

bool select(const QSqlDatabase& db, const QString& statement, const QVariantList& values,
            QList<QSqlRecord>* rows, QString* error) {
    QString why;
    QList<QSqlRecord> read;
    for (int attempt = 0;; ++attempt) {
        // Declared outside the block so that it outlives the query, which is destroyed before
        // regainsAfter() is asked about the connection.
        QSqlError failure;
        {
            QSqlQuery q(db);
            q.setForwardOnly(true);
            if (run(q, statement, values)) {
                read = readAll(q, &why);
                break;
            }
            failure = q.lastError();
        }
        // At most one repeat, and only for a statement that failed to run. Rows lost while
        // fetching leave the loop through the break above and are not read again.
        if (attempt == 0 && regainsAfter(db, failure, statement)) continue;
        why = errorText(failure);
        break;
    }
    if (rows) *rows = read;
    if (error) *error = why;
    // Success means no error text; a statement that yields no rows still returns true.
    return why.isEmpty();
}

namespace {

#ifndef NDEBUG
InterleavedReadHandler g_handler = nullptr;
// Statements kept open on purpose (readBesideOthers), until they end.
QMutex g_besideMutex;
QSet<sqlite3_stmt*> g_beside;

bool isBesideOthers(sqlite3_stmt* stmt) {
    QMutexLocker lock(&g_besideMutex);
    return g_beside.contains(stmt);
}

// One per watched connection: which statements are between their start and
// their end, and the start count when each of them last started.
struct Watch {
    quint64 starts = 0;
    QHash<sqlite3_stmt*, quint64> running;
    // A copy of the text, since the statement itself may be finalized before the message needs it.
    QByteArray lastStarted;
};

QByteArray statementText(sqlite3_stmt* stmt) {
    const char* text = sqlite3_sql(stmt);
    return text ? QByteArray(text).simplified() : QByteArray("?");
}

// Example: A starts (count 1), then B (count 2). B's rows match the count and pass; A's next row
// still carries 1 and is reported, even if B has already ended. A is then set to 2, so only a
// further start gets it reported again.
int traceCallback(unsigned type, void* context, void* p, void* x) {
    auto* watch = static_cast<Watch*>(context);
    if (type == SQLITE_TRACE_CLOSE) {
        delete watch;
        return 0;
    }
    auto* stmt = static_cast<sqlite3_stmt*>(p);
    switch (type) {
    case SQLITE_TRACE_STMT: {
        // Also called at the start of each trigger ("-- TRIGGER name"), which
        // belongs to the statement already running.
        const char* text = static_cast<const char*>(x);
        if (text && std::strncmp(text, "--", 2) == 0) break;
        watch->running.insert(stmt, ++watch->starts);
        watch->lastStarted = statementText(stmt);
        break;
    }
    case SQLITE_TRACE_PROFILE: {
        watch->running.remove(stmt);
        // The exemption lasts for one run; it also must not pass to a later statement allocated at
        // the same address.
        QMutexLocker lock(&g_besideMutex);
        g_beside.remove(stmt);
        break;
    }
    case SQLITE_TRACE_ROW: {
        const auto it = watch->running.constFind(stmt);
        if (it == watch->running.cend() || *it == watch->starts || isBesideOthers(stmt)) break;
        const QString message =
            QStringLiteral(
                "A statement was run on a connection while the rows of another were still being read "
                "(PostgreSQL drops those rows; read the result whole with sql::select or "
                "sql::readAll first).\n  still read: %1\n  run meanwhile: %2")
                .arg(QString::fromUtf8(statementText(stmt)), QString::fromUtf8(watch->lastStarted));
        // Report each interleaving once, not on every following row.
        watch->running.insert(stmt, watch->starts);
        if (g_handler)
            g_handler(message);
        else
            qFatal("%s", qPrintable(message));
        break;
    }
    default:
        break;
    }
    return 0;
}
#endif

} // namespace

void watchInterleavedReads(const QSqlDatabase& db) {
#ifndef NDEBUG
    if (db.driverName() != QLatin1String("QSQLITE") || !db.driver()) return;
    const QVariant handle = db.driver()->handle();
    // The cast below reads the variant's raw storage, so the type name has to match exactly first.
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0) return;
    sqlite3* connection = *static_cast<sqlite3* const*>(handle.constData());
    if (!connection) return;
    // The connection takes over the Watch; the CLOSE event is in the mask so that the callback can
    // delete it.
    sqlite3_trace_v2(connection,
                     SQLITE_TRACE_STMT | SQLITE_TRACE_PROFILE | SQLITE_TRACE_ROW | SQLITE_TRACE_CLOSE,
                     traceCallback, new Watch);
#else
    Q_UNUSED(db);
#endif
}

void readBesideOthers(const QSqlQuery& q) {
#ifndef NDEBUG
    if (!q.result() || q.driver() == nullptr || q.driver()->dbmsType() != QSqlDriver::SQLite) return;
    const QVariant handle = q.result()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3_stmt*") != 0) return;
    sqlite3_stmt* stmt = *static_cast<sqlite3_stmt* const*>(handle.constData());
    if (!stmt || !sqlite3_stmt_busy(stmt)) return; // already at its end
    QMutexLocker lock(&g_besideMutex);
    g_beside.insert(stmt);
#else
    Q_UNUSED(q);
#endif
}

bool setInterleavedReadHandler(InterleavedReadHandler handler) {
#ifndef NDEBUG
    g_handler = handler;
    return true;
#else
    Q_UNUSED(handler);
    return false;
#endif
}

} // namespace sql

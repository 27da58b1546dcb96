/*
 * Runs one SQL statement with bound values on the main connection and hands back its rows or its
 * first value. Run does this in its constructor, with one more try when the connection can be
 * regained, and scalar is a short form built on it. The date and text helpers pass the connection
 * on to the sql dialect functions. inNumberTransaction puts a caller's search and insert between
 * begin and commit.
 */
#include "core/lookups_sql.h"

#include "core/database.h"
#include "core/journal.h"
#include "core/msgbox.h"
#include "core/programstate.h"
#include "core/sqldialect.h"

namespace lookupsql {

Run::Run(const QString& sql, const QVariantList& values) : m_query(objConn()) {
    for (int attempt = 0;; ++attempt) {
        m_query.setForwardOnly(true);
        m_ok = m_query.prepare(sql);
        if (m_ok) {
            for (const QVariant& v : values)
                m_query.addBindValue(v);
            m_ok = m_query.exec();
        }
        if (m_ok) return;
        // Kept before the query is replaced, since the reset below would lose it. It stays set
        // when the second attempt succeeds, so ok() decides and not error().
        m_error = m_query.lastError();
        // A connection lost since the last look-up is opened again, and the
        // look-up runs once more on it.
        m_query = QSqlQuery();
        if (attempt > 0 || !sql::regainsAfter(objConn(), m_error, sql)) return;
        m_query = QSqlQuery(objConn());
    }
}

QVariant scalar(const QString& sql, const QVariantList& values, bool* ok) {
    Run run(sql, values);
    if (ok) *ok = run.ok();
    return run.next() ? run.value(0) : QVariant();
}

QVariant dateValue(const QDateTime& dt) {
    return sql::dateValue(objConn(), dt);
}

QDateTime toDateTime(const QVariant& v) {
    return sql::readDate(v);
}

QString equalsIgnoringCase(const QString& column) {
    return sql::textEquals(objConn(), column, QStringLiteral("?"));
}

QString containsIgnoringCase(const QString& column) {
    return sql::textLike(objConn(), column, QStringLiteral("?"));
}

QString likeContainsValue(const QString& text) {
    return sql::containsPattern(text);
}

bool inNumberTransaction(const QString& table, const std::function<bool()>& draw, QString* error) {
    sql::NumberTransaction tx(objConn(), {table});
    if (!tx.isActive()) {
        if (error && error->isEmpty()) *error = tx.error();
        return false;
    }
    // A draw that gives false leaves `error` as it is here, so the reason has to come from draw
    // itself.
    if (!draw()) {
        tx.rollback();
        return false;
    }
    if (!tx.commit()) {
        if (error && error->isEmpty()) *error = tx.error();
        return false;
    }
    return true;
}

void pump() {
    pumpMessages();
}

QString errorText(const QSqlError& error, const QString& separator) {
    const QString number = error.nativeErrorCode().isEmpty() ? QStringLiteral("0") : error.nativeErrorCode();
    const QString text = error.text().trimmed();
    return number + separator + text;
}

void showDatabaseMessage(const QString& message) {
    systemMessage(message);
}

qint64 currentOperatorId() {
    bool ok = false;
    const qint64 id = strKellnerID.trimmed().toLongLong(&ok);
    return ok ? id : 0;
}

} // namespace lookupsql

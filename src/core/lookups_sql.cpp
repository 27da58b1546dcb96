#include "core/lookups_sql.h"

#include "core/database.h"
#include "core/journal.h"
#include "core/msgbox.h"
#include "core/programstate.h"
#include "core/sqldialect.h"

namespace lookupsql {

Run::Run(const QString& sql, const QVariantList& values) : m_query(objConn()) {
    m_query.setForwardOnly(true);
    if (!m_query.prepare(sql)) {
        m_error = m_query.lastError();
        return;
    }
    for (const QVariant& v : values)
        m_query.addBindValue(v);
    m_ok = m_query.exec();
    if (!m_ok) m_error = m_query.lastError();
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

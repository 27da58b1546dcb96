#pragma once

#include "core/database.h"

#include <QDebug>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariantList>

// Runs one statement with bound values on the main connection; false (and
// the error in the log) when it fails.
inline bool execOnMain(const QString& sql, const QVariantList& values = {}) {
    QSqlQuery q(objConn());
    q.prepare(sql);
    for (const QVariant& v : values)
        q.addBindValue(v);
    if (q.exec()) return true;
    qWarning() << sql << q.lastError().text();
    return false;
}

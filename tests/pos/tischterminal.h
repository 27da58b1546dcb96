#pragma once

#include "pos/tableplan.h"

// A till as the table-plan tests need it: its connection, terminal, role,
// operator and serve-all right.
inline TischContext tischTerminal(const QSqlDatabase& db, int kassenID, int kassenStatus,
                                  const QString& kellnerID, bool tischFree = false) {
    TischContext ctx;
    ctx.db = db;
    ctx.kassenID = kassenID;
    ctx.kassenStatus = kassenStatus;
    ctx.kellnerID = kellnerID;
    ctx.tischFree = tischFree;
    return ctx;
}

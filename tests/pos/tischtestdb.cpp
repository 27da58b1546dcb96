/*
 * Gives a test its database: a fresh one held by m_db, further named connections to it, and
 * helpers that put order, line and reservation rows in. The constructor reads the settings once
 * the database is up, connection() opens with them, and the destructor takes those connections
 * down again. The row helpers go through exec(), which binds the values and fails the running test
 * on an error; count() reads results back.
 */
#include "tischtestdb.h"

#include "core/sqldialect.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

TischTestDb::TischTestDb(TestBackend backend) : m_db(backend) {
    if (m_db.ok() && !m_db.skipped()) m_settings = DatabaseSettings::fromSettingsFile();
}

TischTestDb::~TischTestDb() {
    // Runs before the members are destroyed, so these connections are gone by the time m_db goes.
    for (const QString& name : m_names) {
        QSqlDatabase::database(name, false).close();
        QSqlDatabase::removeDatabase(name);
    }
}

QSqlDatabase TischTestDb::db() const {
    return objConn();
}

QSqlDatabase TischTestDb::connection(const QString& name) {
    const QString full = "tischtest_" + name;
    if (!m_names.contains(full)) {
        QString error;
        if (!openDatabaseConnection(full, m_settings, &error))
            qWarning("connection %s: %s", qPrintable(name), qPrintable(error));
        // The name is kept after a failed open too: a second call does not try again, and the
        // destructor still removes it.
        m_names.append(full);
    }
    return QSqlDatabase::database(full, false);
}

void TischTestDb::exec(const QString& statement, const QVariantList& values) const {
    QString error;
    // QVERIFY2 returns from this helper; the test counts as failed, but its function goes on with
    // the next statement.
    QVERIFY2(sql::exec(db(), statement, values, &error), qPrintable(error + " in " + statement));
}

qint64 TischTestDb::count(const QString& statement, const QVariantList& values) const {
    const QVariant v = sql::scalar(db(), statement, values);
    // -1 cannot come from COUNT(*), so a missing value never passes for an expected 0.
    return v.isValid() ? v.toLongLong() : -1;
}

void TischTestDb::addOrder(qint64 tischNr, qint64 bonNr, int settMode, qint64 personalID, int kassenID,
                           int aktive, int alias) const {
    // The values follow the column list, not the parameter list: alias is bound before kassenID.
    exec("INSERT INTO tbl_tische (EbeneID, TischNr, PersonalID, BonNr, Datum, settMode, aktive, TischAlias, "
         "KassenID) VALUES (0, ?, ?, ?, ?, ?, ?, ?, ?)",
         {tischNr, personalID, bonNr, sql::dateValue(db(), QDateTime::currentDateTime()), settMode, aktive,
          alias, kassenID});
}

void TischTestDb::addLine(qint64 bonNr, double vol, double price, const QString& kellnerID) const {
    exec(
        "INSERT INTO tbl_temp (tpBonID, tpProdID, tpPLU, tpProdName, tpProdPrice, tpProdAltPrice, tpProdVol, "
        "tpKellnerID, tpMode, tpBestellMode, tpKeyID, tpStorno, tpBestellPrint) VALUES (?, 1, '1', 'Pils', "
        "?, ?, "
        "?, ?, 2, 1, 0, 0, 0)",
        {bonNr, price, price, vol, kellnerID});
}

void TischTestDb::addReservation(qint64 tischNr, const QDateTime& von, const QDateTime& bis,
                                 const QString& name, int kassenID) const {
    const auto date = [this](const QDateTime& t) {
        // An invalid time is bound as a NULL of type date-time, as for a reservation without an
        // end.
        return t.isValid() ? sql::dateValue(db(), t) : QVariant(QMetaType::fromType<QDateTime>());
    };
    // BonNr 0 tells a reservation from an order row of the same table.
    exec("INSERT INTO tbl_tische (TischNr, PersonalID, BonNr, ReservVon, ReservBis, ReservName, KassenID) "
         "VALUES "
         "(?, 181, 0, ?, ?, ?, ?)",
         {tischNr, date(von), date(bis), name, kassenID});
}

/*
 * Gives the lookup tests one database on either backend and plays a second terminal on it. The
 * constructor builds the TestDatabase first and only then, if that is usable, reads the settings.
 * drawOnOtherTerminal() opens a connection of its own with those settings, so it depends on a
 * constructor run that ended with ok() and without skipped().
 */
#include "lookuptestdb.h"

#include "dbfixture.h"

#include "core/sqldialect.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>

LookupTestDb::LookupTestDb(Backend backend)
    : m_db(
          std::make_unique<TestDatabase>(backend == SQLite ? TestBackend::SQLite : TestBackend::PostgreSQL)) {
    if (m_db->ok() && !m_db->skipped()) m_settings = DatabaseSettings::fromSettingsFile();
}

// Defined here because the header only forward-declares TestDatabase, and unique_ptr needs the
// complete type to delete it.
LookupTestDb::~LookupTestDb() = default;

bool LookupTestDb::skipped() const {
    return m_db->skipped();
}
bool LookupTestDb::ok() const {
    return m_db->ok();
}
QString LookupTestDb::error() const {
    return m_db->error();
}

std::string LookupTestDb::drawOnOtherTerminal(std::promise<void>& drawing) {
    const QString name = QStringLiteral("otherTerminal");
    std::string error;
    bool signalled = false;
    QString openError;
    if (openDatabaseConnection(name, m_settings, &openError)) {
        QSqlDatabase db = QSqlDatabase::database(name, false);
        {
            // This inner block ends the query and the transaction before the connection is closed.
            sql::NumberTransaction tx(db, {QStringLiteral("tbl_tische")});
            QSqlQuery q(db);
            if (!tx.isActive()) {
                error = tx.error().toStdString();
            } else if (!q.exec(QStringLiteral("INSERT INTO tbl_tische (BonNr, TischNr, settMode, TischAlias, "
                                              "KassenID, aktive) VALUES (123, 123, 2, 4, 1, 0)"))) {
                error = q.lastError().text().toStdString();
            } else {
                drawing.set_value();
                signalled = true;
                // Long enough for the other terminal to start its own draw meanwhile.
                QThread::msleep(300);
                if (!tx.commit()) error = tx.error().toStdString();
            }
        }
        db.close();
    } else {
        error = openError.toStdString();
    }
    QSqlDatabase::removeDatabase(name);
    // A thread waiting on the promise must be released after a failure too; a second set_value()
    // would throw, hence the flag.
    if (!signalled) drawing.set_value();
    return error;
}

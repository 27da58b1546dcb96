#pragma once

#include "core/database.h"

#include <QString>
#include <future>
#include <memory>
#include <string>

class TestDatabase;

// The database of the lookup tests, made the program's connection objConn:
// the shipped database of a fresh program folder, as an SQLite file or on
// the PostgreSQL test server (tests/common/dbfixture.h).
class LookupTestDb {
public:
    enum Backend { SQLite, PostgreSQL };

    explicit LookupTestDb(Backend backend);
    ~LookupTestDb();
    bool skipped() const;
    bool ok() const;
    QString error() const;

    // Runs in another thread as a second terminal on the same database:
    // inside a number transaction it writes counter order 123 of terminal 1,
    // fulfils `drawing`, holds the transaction a moment and commits.  Gives
    // an error text, empty when all went well.
    std::string drawOnOtherTerminal(std::promise<void>& drawing);

private:
    std::unique_ptr<TestDatabase> m_db;
    DatabaseSettings m_settings;
};

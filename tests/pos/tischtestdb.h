#pragma once

// A fresh copy of the shipped main database in a temporary program folder,
// with as many connections to it as a test needs (each one a terminal).

#include "testsupport.h"

#include <QSqlDatabase>
#include <QString>
#include <QVariantList>

class TischTestDb {
public:
    TischTestDb();
    ~TischTestDb();
    bool isValid() const { return m_valid; }
    QString error() const { return m_error; }
    const TempProgramFolder& folder() const { return m_folder; }
    // The database file (for connections made in other threads).
    QString path() const { return m_path; }
    // The first connection.
    QSqlDatabase db() const;
    // Another connection to the same database (opened on first use).
    QSqlDatabase connection(const QString& name);

    // Test rows; every value bound.  Fails the running test on an error.
    void exec(const QString& statement, const QVariantList& values = {}) const;
    qint64 count(const QString& statement, const QVariantList& values = {}) const;
    // An order row and its lines as the booking writes them.
    void addOrder(qint64 tischNr, qint64 bonNr, int settMode, qint64 personalID, int kassenID, int aktive = 1,
                  int alias = 1) const;
    void addLine(qint64 bonNr, double vol, double price, const QString& kellnerID = "181") const;
    void addReservation(qint64 tischNr, const QDateTime& von, const QDateTime& bis, const QString& name,
                        int kassenID = 1) const;

private:
    TempProgramFolder m_folder;
    QString m_path;
    QStringList m_names;
    bool m_valid = false;
    QString m_error;
};

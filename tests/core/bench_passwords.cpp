#include "core/passwords.h"

#include <QtTest>

// The login finds the staff member by the typed password alone, so it checks
// the password against every active member: 50 members must stay under 100 ms.
class BenchPasswords : public QObject {
    Q_OBJECT
private slots:
    void loginAmongFiftyStaff();
};

void BenchPasswords::loginAmongFiftyStaff() {
    QStringList stored;
    for (int i = 0; i < 50; ++i)
        stored << hashPassword(QString("pw%1").arg(i));
    int found = 0;
    QBENCHMARK {
        found = 0;
        for (const QString& s : stored)
            found += verifyPassword("pw49", s) ? 1 : 0;
    }
    QCOMPARE(found, 1);
}

QTEST_GUILESS_MAIN(BenchPasswords)
#include "bench_passwords.moc"

#pragma once

#include "billingfixture.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <functional>
#include <memory>

// Terminals as processes of their own (consume_worker), each with its own
// program folder and connection on the fixture's database.

struct Worker {
    std::shared_ptr<QTemporaryDir> folder;
    std::shared_ptr<QProcess> process;
    QString output;
};

// Workers that run many rounds of one job each, one process per terminal:
// round n begins when the test has laid the order afresh, and the workers
// start their step at once when each has read what it needs.
class RoundWorkers {
public:
    bool start(BillingFixture& fx, const QList<QStringList>& jobs, int rounds, QString* why) {
        int terminal = 1;
        for (const QStringList& job : jobs) {
            Worker w;
            w.folder = terminalFolder(fx, ++terminal);
            if (!w.folder) {
                *why = "no terminal folder";
                return false;
            }
            w.process = std::make_shared<QProcess>();
            w.process->setProgram(QCoreApplication::applicationDirPath() + "/consume_worker");
            w.process->setArguments(QStringList{w.folder->path(), QString::number(terminal), "rounds",
                                                QString::number(rounds), m_gate.path()} +
                                    job);
            w.process->start();
            m_workers << w;
        }
        return true;
    }

    // One round: each worker's result line, in the order of the jobs.
    // `afterGo` runs once the workers were let go (a lock the test holds is
    // given up there).
    bool run(int round, QStringList* results, QString* why, const std::function<void()>& afterGo = {}) {
        QFile(QString("%1/round-%2").arg(m_gate.path()).arg(round)).open(QIODevice::WriteOnly);
        for (Worker& w : m_workers) {
            QString line;
            if (!readLine(w, &line, why)) return false;
            if (line != "READY") {
                *why = "worker not ready: " + line;
                return false;
            }
        }
        QFile(QString("%1/go-%2").arg(m_gate.path()).arg(round)).open(QIODevice::WriteOnly);
        if (afterGo) afterGo();
        results->clear();
        for (Worker& w : m_workers) {
            QString line;
            if (!readLine(w, &line, why)) return false;
            *results << line;
        }
        return true;
    }

    bool finish(QString* why) {
        for (Worker& w : m_workers) {
            if (!w.process->waitForFinished(60000) || w.process->exitCode() != 0) {
                *why = "worker failed: " + w.process->readAllStandardError();
                return false;
            }
        }
        return true;
    }

private:
    static bool readLine(Worker& w, QString* line, QString* why) {
        while (!w.process->canReadLine()) {
            if (!w.process->waitForReadyRead(60000)) {
                *why = "worker gave no answer: " + w.process->readAllStandardError();
                return false;
            }
        }
        *line = QString::fromUtf8(w.process->readLine()).trimmed();
        return true;
    }

    QTemporaryDir m_gate;
    QList<Worker> m_workers;
};

#include "printing/deviceexchange.h"

#include "core/windowhold.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QHash>
#include <QThread>
#include <QThreadPool>
#include <QTimer>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>

// The state of one job; the fields below `spec` belong to the engine's lock.
struct DeviceJob {
    DeviceJobSpec spec;
    bool started = false;
    QElapsedTimer startedAt;
    bool finished = false;
    PrintResult result;
};

namespace {

constexpr int kGraceMs = 1500;

struct Lane {
    std::deque<std::shared_ptr<DeviceJob>> waiting;
    std::shared_ptr<DeviceJob> current;
    bool served = false; // a worker takes the lane's jobs
    bool hung = false;   // its current job was given up while the device call still runs
};

struct Engine {
    std::mutex mutex;
    std::condition_variable changed;
    QHash<QString, Lane> lanes;
    QThreadPool pool;
    Engine() {
        // Every lane gets its own thread at once: a dead printer must not
        // hold back the documents of another device.
        pool.setMaxThreadCount(64);
        pool.setExpiryTimeout(30000);
    }
};

// Never destroyed: a device call that overran its wait may still be running
// when the program ends, and the process end stops it.
Engine& engine() {
    static Engine* e = new Engine;
    return *e;
}

// Waits on the screen's thread; touched only there.
QList<std::function<void()>*>& screenWaiters() {
    static QList<std::function<void()>*> waiters;
    return waiters;
}

void checkScreenWaiters() {
    const auto waiters = screenWaiters();
    for (auto* check : waiters)
        if (screenWaiters().contains(check)) (*check)();
}

// Tells every waiter that answers came in.
void wakeWaiters() {
    engine().changed.notify_all();
    if (auto* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, &checkScreenWaiters, Qt::QueuedConnection);
}

QString notAnswering(const DeviceJob& job) {
    return QStringLiteral("Das Gerät %1 antwortet nicht (Zeitüberschreitung).").arg(job.spec.deviceLabel);
}

void finishLocked(DeviceJob& job, const PrintResult& r) {
    job.finished = true;
    job.result = r;
}

// The jobs that were waiting behind a failed one fail with its answer.
void failWaitingLocked(Lane& lane, const PrintResult& r) {
    for (const auto& job : lane.waiting)
        finishLocked(*job, r);
    lane.waiting.clear();
}

void serveLane(const QString& key) {
    Engine& e = engine();
    for (;;) {
        std::shared_ptr<DeviceJob> job;
        {
            std::lock_guard lock(e.mutex);
            Lane& lane = e.lanes[key];
            if (lane.waiting.empty()) {
                lane.served = false;
                return;
            }
            job = lane.waiting.front();
            lane.waiting.pop_front();
            lane.current = job;
            job->started = true;
            job->startedAt.start();
        }
        const PrintResult r = job->spec.work(QDeadlineTimer(job->spec.timeoutMs));
        {
            std::lock_guard lock(e.mutex);
            Lane& lane = e.lanes[key];
            lane.current.reset();
            lane.hung = false;
            if (!job->finished) finishLocked(*job, r);
            if (r.failed()) failWaitingLocked(lane, r);
        }
        wakeWaiters();
    }
}

// True when every job has its answer; a job whose device call overran its
// time limit by more than the grace is given up (`gaveUp` tells).
bool settledLocked(const QList<std::shared_ptr<DeviceJob>>& jobs, bool* gaveUp) {
    Engine& e = engine();
    bool all = true;
    for (const auto& job : jobs) {
        if (job->finished) continue;
        if (job->started && job->startedAt.elapsed() > job->spec.timeoutMs + kGraceMs) {
            const PrintResult r = PrintResult::failed(notAnswering(*job));
            finishLocked(*job, r);
            Lane& lane = e.lanes[job->spec.deviceKey];
            if (lane.current == job) lane.hung = true;
            failWaitingLocked(lane, r);
            *gaveUp = true;
            continue;
        }
        all = false;
    }
    return all;
}

bool settled(const QList<std::shared_ptr<DeviceJob>>& jobs) {
    bool gaveUp = false;
    bool all;
    {
        std::lock_guard lock(engine().mutex);
        all = settledLocked(jobs, &gaveUp);
    }
    if (gaveUp) wakeWaiters();
    return all;
}

} // namespace

PendingPrint::PendingPrint() : m_known(PrintResult::notConfigured()) {}

PendingPrint::PendingPrint(const PrintResult& known) : m_known(known) {}

PendingPrint::PendingPrint(std::shared_ptr<DeviceJob> job) : m_job(std::move(job)) {}

void PendingPrint::alsoAwait(const PendingPrint& other) {
    if (other.m_job) m_companions.append(other.m_job);
    m_companions += other.m_companions;
}

bool PendingPrint::isFinished() const {
    std::lock_guard lock(engine().mutex);
    if (m_job && !m_job->finished) return false;
    for (const auto& c : m_companions)
        if (!c->finished) return false;
    return true;
}

PrintResult PendingPrint::result() const {
    waitForPrints({*this});
    if (!m_job) return m_known;
    std::lock_guard lock(engine().mutex);
    return m_job->result;
}

void waitForPrints(const QList<PendingPrint>& pending) {
    QList<std::shared_ptr<DeviceJob>> jobs;
    for (const PendingPrint& p : pending) {
        if (p.m_job) jobs.append(p.m_job);
        jobs += p.m_companions;
    }
    if (settled(jobs)) return;

    auto* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread()) {
        Engine& e = engine();
        bool gaveUp = false;
        {
            std::unique_lock lock(e.mutex);
            while (!settledLocked(jobs, &gaveUp))
                e.changed.wait_for(lock, std::chrono::milliseconds(50));
        }
        if (gaveUp) wakeWaiters();
        return;
    }

    // The screen's thread: its events run while the devices answer, but no
    // window leaves while the code that waits still runs.
    const ScreenWait wait;
    QEventLoop loop;
    std::function<void()> check = [&] {
        if (settled(jobs)) loop.quit();
    };
    screenWaiters().append(&check);
    QTimer watchdog; // gives up a device call that overruns its time limit
    QObject::connect(&watchdog, &QTimer::timeout, &loop, [&] { check(); });
    watchdog.start(50);
    if (!settled(jobs)) loop.exec();
    screenWaiters().removeOne(&check);
}

PendingPrint submitDeviceJob(DeviceJobSpec spec) {
    Engine& e = engine();
    auto job = std::make_shared<DeviceJob>();
    job->spec = std::move(spec);
    const QString key = job->spec.deviceKey;
    bool startWorker = false;
    {
        std::lock_guard lock(e.mutex);
        Lane& lane = e.lanes[key];
        if (lane.hung) {
            // The device still has not answered the job before.
            finishLocked(*job, PrintResult::failed(notAnswering(*job)));
            return PendingPrint(job);
        }
        if (job->spec.replacesWaiting) {
            for (auto it = lane.waiting.begin(); it != lane.waiting.end();) {
                if ((*it)->spec.replacesWaiting) {
                    finishLocked(**it, PrintResult::notConfigured(
                                           QStringLiteral("Durch eine neuere Anzeige ersetzt.")));
                    it = lane.waiting.erase(it);
                } else {
                    ++it;
                }
            }
        }
        lane.waiting.push_back(job);
        if (!lane.served) lane.served = startWorker = true;
    }
    if (startWorker) e.pool.start([key] { serveLane(key); });
    return PendingPrint(job);
}

int deviceGraceMs() {
    return kGraceMs;
}

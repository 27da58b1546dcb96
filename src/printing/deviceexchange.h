#pragma once

// Every exchange with a device (printer queue, network printer, printer or
// serial device, file target, drawer, customer display) runs here, off the
// screen's thread.  Each device has one lane: its documents go out one after
// the other in the order they were handed over, while the lanes of different
// devices work at the same time.  Whoever needs the answer waits for it in an
// event loop, so the screen keeps drawing and its timers keep running.

#include <QDeadlineTimer>
#include <QList>
#include <QString>
#include <functional>
#include <memory>

// What became of a print job, a drawer kick or a display screen.  A missing or
// unreachable device is a failure with a text the caller can show; a device
// that the settings leave unset is "not configured" (nothing to do, no message).
// "Queued" is a document handed to its device whose answer nobody waits for
// (the customer display).
struct [[nodiscard]] PrintResult {
    enum Status { Done, NotConfigured, Failed, Queued };
    Status status = Failed;
    QString error;

    static PrintResult done() { return {Done, QString()}; }
    static PrintResult notConfigured(const QString& why = QString()) { return {NotConfigured, why}; }
    static PrintResult failed(const QString& why) { return {Failed, why}; }
    static PrintResult queued() { return {Queued, QString()}; }
    bool ok() const { return status == Done; }
    bool failed() const { return status == Failed; }
};

struct DeviceJob;

// A document handed to its device.  A result known at once (no printer set,
// an unusable name) makes a finished one.
class [[nodiscard]] PendingPrint {
public:
    PendingPrint();
    PendingPrint(const PrintResult& known); // NOLINT: a known result stands for a finished job
    explicit PendingPrint(std::shared_ptr<DeviceJob> job);

    // A job of another device that belongs to this one (the drawer kick of a
    // receipt): waited for with it, its answer not reported.
    void alsoAwait(const PendingPrint& other);

    bool isFinished() const;
    // Waits for the answer (see waitForPrints) and returns it.
    PrintResult result() const;

private:
    friend void waitForPrints(const QList<PendingPrint>& jobs);
    std::shared_ptr<DeviceJob> m_job;
    PrintResult m_known;
    QList<std::shared_ptr<DeviceJob>> m_companions;
};

// Waits until every job has its answer.  On the screen's thread the wait runs
// an event loop (the caller has disabled what must not be pressed twice);
// elsewhere it blocks.  A job whose device call overruns its time limit by
// more than a moment is given up as not answering, so no wait is endless.
void waitForPrints(const QList<PendingPrint>& jobs);

// What a lane runs: one exchange with the device, to be finished by the
// deadline (started when the job's turn comes).
using DeviceWork = std::function<PrintResult(const QDeadlineTimer& deadline)>;

struct DeviceJobSpec {
    QString deviceKey;   // one lane per key: the same device under one key
    QString deviceLabel; // the device as messages name it
    int timeoutMs = 3000;
    // A newer screen of the customer display replaces one still waiting.
    bool replacesWaiting = false;
    DeviceWork work;
};

// Hands the job to its device's lane.  When the device failed a job, the jobs
// that were already waiting behind it fail at once with the same answer: a
// switched-off printer costs one time limit per step, not one per document.
PendingPrint submitDeviceJob(DeviceJobSpec spec);

// How long a wait may run past a job's time limit before the job counts as
// not answering.
int deviceGraceMs();

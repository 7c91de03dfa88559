// The long computations off the window's thread: a job runs one command on
// its own copy of the map in a worker thread, reports progress through
// queued signals at a steady rate, and can be cancelled. The document's map
// is never touched by the worker; the caller takes the copy back when the
// job ends and puts it into the document in one step.
#pragma once

#include <QObject>
#include <QThread>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>

class CGameMap;

enum class ComputeKind { CityAreas, PlaceVillages, VillageAreas, CompleteMap };

// The worker's own copy of a map.
std::unique_ptr<CGameMap> CopyGameMap(const CGameMap& from);

class CComputeJob : public QObject {
    Q_OBJECT
public:
    CComputeJob(ComputeKind kind, std::unique_ptr<CGameMap> copy, QObject* parent = nullptr);
    // Cancels a run that is still going and waits for its thread.
    ~CComputeJob() override;

    void Start();
    // Asks the run to stop at its next progress report; finished() follows.
    void Cancel() { cancelRequested.store(true, std::memory_order_relaxed); }
    bool CancelRequested() const { return cancelRequested.load(std::memory_order_relaxed); }
    bool IsRunning() const { return thread && thread->isRunning(); }
    // Blocks until the worker ends (its finished() may still be queued).
    void Wait();

    // Valid once finished() came.
    bool Cancelled() const { return cancelled; }
    // The run ran out of memory: what it wrote into its copy is no result.
    bool OutOfMemory() const { return outOfMemory; }
    int Result() const { return result; }
    const char* Error() const { return error.c_str(); }
    // The complete map: the step that failed and the check's report.
    int FailedStep() const { return failedStep; }
    const std::string& Report() const { return report; }
    double Seconds() const { return seconds; }
    std::unique_ptr<CGameMap> TakeMap() { return std::move(map); }

    // At most this often the worker emits progress (milliseconds).
    static constexpr int kReportInterval = 40;

signals:
    // The latest numbers the computation reported; their meaning is the
    // computation's. Queued to the receiver's thread.
    void progress(int first, int second);
    // The City Areas command is about to run another of its passes.
    void phaseChanged(int phase);
    // The complete map begins another of its steps.
    void stepChanged(int step);
    void finished();

private:
    void Run();
    static void Report(void* self, int first, int second);
    static void Phase(void* self, int phase);
    static void Step(void* self, int step);
    void CheckCancel();

    ComputeKind kind;
    std::unique_ptr<CGameMap> map;
    std::unique_ptr<QThread> thread;
    std::atomic<bool> cancelRequested{false};
    std::chrono::steady_clock::time_point lastReport;
    unsigned calls = 0;
    bool cancelled = false;
    bool outOfMemory = false;
    int result = 0;
    // A copy: the computation's own text may live in its calculator.
    std::string error;
    int failedStep = 0;
    std::string report;
    double seconds = 0;
};

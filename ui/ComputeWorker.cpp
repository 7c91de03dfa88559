#include "ui/ComputeWorker.h"

#include <new>

#include "compute/AreaCalculator.h"
#include "compute/CityAreasCommand.h"
#include "compute/VillageAreasCommand.h"
#include "generate/CompleteMap.h"
#include "model/EditorRules.h"
#include "model/GameMap.h"

namespace {
// Thrown from a progress report to leave the computation when the user
// cancels; the computation's state is its own copy, so nothing needs undoing.
struct CancelledRun {};
}  // namespace

std::unique_ptr<CGameMap> CopyGameMap(const CGameMap& from) { return std::make_unique<CGameMap>(from); }

CComputeJob::CComputeJob(ComputeKind k, std::unique_ptr<CGameMap> copy, QObject* parent)
    : QObject(parent), kind(k), map(std::move(copy)) {}

CComputeJob::~CComputeJob() {
    Cancel();
    Wait();
}

void CComputeJob::Start() {
    if (thread || !map)
        return;
    thread.reset(QThread::create([this] { Run(); }));
    thread->start();
}

void CComputeJob::Wait() {
    if (thread)
        thread->wait();
}

void CComputeJob::CheckCancel() {
    if (!cancelRequested.load(std::memory_order_relaxed))
        return;
    // Some computations turn any exception into their own failure; the
    // flag keeps the run a cancelled one whatever they answer.
    cancelled = true;
    throw CancelledRun{};
}

void CComputeJob::Step(void* data, int step) {
    auto* job = static_cast<CComputeJob*>(data);
    job->CheckCancel();
    emit job->stepChanged(step);
}

void CComputeJob::Report(void* data, int first, int second) {
    auto* job = static_cast<CComputeJob*>(data);
    job->CheckCancel();
    // The clock is read every 64th report only: some passes report for
    // every cell they settle.
    if (++job->calls & 63u && job->calls > 64)
        return;
    const auto now = std::chrono::steady_clock::now();
    if (now - job->lastReport < std::chrono::milliseconds(kReportInterval))
        return;
    job->lastReport = now;
    emit job->progress(first, second);
}

void CComputeJob::Phase(void* data, int phase) {
    auto* job = static_cast<CComputeJob*>(data);
    job->CheckCancel();
    emit job->phaseChanged(phase);
}

void CComputeJob::Run() {
    const auto start = std::chrono::steady_clock::now();
    lastReport = start - std::chrono::milliseconds(kReportInterval);
    try {
        CheckCancel();
        const char* text = nullptr;
        if (kind == ComputeKind::CompleteMap) {
            CompleteMapCallbacks callbacks;
            callbacks.step = Step;
            callbacks.stepData = this;
            callbacks.cityAreas = callbacks.villages = callbacks.villageAreas = Report;
            callbacks.cityAreasData = callbacks.villagesData = callbacks.villageAreasData = this;
            callbacks.cityAreasPhase = Phase;
            callbacks.cityAreasPhaseData = this;
            result = CompleteMap(*map, callbacks, &error, &failedStep, &report);
        } else {
            CAreaCalculator calculator(map.get());
            switch (kind) {
            case ComputeKind::CityAreas:
                result = RunCityAreasCommand(calculator, &text, Report, this, Phase, this);
                break;
            case ComputeKind::PlaceVillages:
                result = calculator.PlaceVillages(&text, Report, this);
                break;
            case ComputeKind::VillageAreas:
                result = RunVillageAreasCommand(calculator, &text, Report, this);
                break;
            case ComputeKind::CompleteMap:
                break;
            }
            if (!result && text) error = text;
        }
    } catch (const CancelledRun&) {
    } catch (const std::bad_alloc&) {
        // An exception must not leave the worker's thread: the run ends with
        // a message, and the document's map was never touched.
        result = 0;
        outOfMemory = true;
        error = kComputationOutOfMemoryMessage;
    }
    if (cancelled) {
        result = 0;
        error.clear();
    }
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    emit finished();
}

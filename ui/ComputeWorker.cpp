#include "ui/ComputeWorker.h"

#include "compute/AreaCalculator.h"
#include "compute/CityAreasCommand.h"
#include "model/GameMap.h"

namespace {
// Thrown from a progress report to leave the computation when the user
// cancels; the computation's state is its own copy, so nothing needs undoing.
struct CancelledRun {};
}  // namespace

std::unique_ptr<CGameMap> CopyGameMap(const CGameMap& from) {
    auto to = std::make_unique<CGameMap>(from.columns, from.rows, from.left, from.bottom,
                                         from.maxCities, from.maxVillages, from.villPerCity,
                                         from.areaPerCity, from.areaPerVill);
    to->cells = from.cells;
    to->columns = from.columns;
    to->rows = from.rows;
    to->left = from.left;
    to->right = from.right;
    to->top = from.top;
    to->bottom = from.bottom;
    to->villPerCity = from.villPerCity;
    to->villages = from.villages;
    to->cities = from.cities;
    to->maxVillages = from.maxVillages;
    to->maxCities = from.maxCities;
    to->villageCount = from.villageCount;
    to->cityCount = from.cityCount;
    to->areaPerVill = from.areaPerVill;
    to->areaPerCity = from.areaPerCity;
    to->areaCountsValid = from.areaCountsValid;
    to->name = from.name;
    to->hasName = from.hasName;
    to->lastEditX = from.lastEditX;
    to->lastEditY = from.lastEditY;
    to->selectedX = from.selectedX;
    to->selectedY = from.selectedY;
    to->passesUnchecked = from.passesUnchecked;
    return to;
}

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
        CAreaCalculator calculator(map.get());
        switch (kind) {
        case ComputeKind::CityAreas:
            result = RunCityAreasCommand(calculator, &error, Report, this, Phase, this);
            break;
        case ComputeKind::PlaceVillages:
            result = calculator.PlaceVillages(&error, Report, this);
            break;
        case ComputeKind::VillageAreas:
            result = calculator.CalcVillageAreas(&error, Report, this);
            break;
        }
    } catch (const CancelledRun&) {
    }
    if (cancelled) {
        result = 0;
        error = nullptr;
    }
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    emit finished();
}

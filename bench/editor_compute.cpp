// The editor's computations against the command-line tool's: each command
// as qvn2map runs it (on the map, no progress) and as the editor runs it (a
// copy of the map, a worker thread, progress reports queued to a window
// thread that runs its event loop meanwhile). Maps: the tiled land with its
// areas removed, which every command completes, at 250 x 250 and 1000 x 1000.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QEventLoop>

#include <array>
#include <memory>

#include "bench/BenchMaps.h"
#include "ui/ComputeWorker.h"

namespace {

// The map each command meets in the designer's sequence.
struct Stages {
    std::unique_ptr<CGameMap> before[3];
};

const Stages& StagesFor(int size) {
    static std::array<std::unique_ptr<Stages>, bench::kSizeCount> cache;
    std::unique_ptr<Stages>& s = cache[size];
    if (s) return *s;
    s = std::make_unique<Stages>();
    bench::MapInfo info;
    auto map = bench::MakeFamilyMap(3, bench::kSizes[size], 1, &info);
    std::string error;
    s->before[0] = bench::CloneMap(*map);
    bench::RunCityAreas(*map, &error);
    s->before[1] = bench::CloneMap(*map);
    bench::RunPlaceVillages(*map, &error);
    s->before[2] = bench::CloneMap(*map);
    return *s;
}

int RunDirect(int kind, CGameMap& map) {
    std::string error;
    return kind == 0 ? bench::RunCityAreas(map, &error)
           : kind == 1 ? bench::RunPlaceVillages(map, &error)
                       : bench::RunVillageAreas(map, &error);
}

void QvnMap(benchmark::State& state) {
    const int kind = static_cast<int>(state.range(0));
    const Stages& stages = StagesFor(static_cast<int>(state.range(1)));
    for (auto _ : state) {
        state.PauseTiming();
        auto map = bench::CloneMap(*stages.before[kind]);
        SeedRandom(5);
        state.ResumeTiming();
        if (!RunDirect(kind, *map)) state.SkipWithError("the command failed");
    }
}

void Editor(benchmark::State& state) {
    const int kind = static_cast<int>(state.range(0));
    const Stages& stages = StagesFor(static_cast<int>(state.range(1)));
    int reports = 0;
    for (auto _ : state) {
        state.PauseTiming();
        SeedRandom(5);
        state.ResumeTiming();
        // The copy is part of the editor's cost.
        CComputeJob job(static_cast<ComputeKind>(kind), CopyGameMap(*stages.before[kind]));
        QObject::connect(&job, &CComputeJob::progress, [&reports] { ++reports; });
        QEventLoop loop;
        QObject::connect(&job, &CComputeJob::finished, &loop, &QEventLoop::quit);
        job.Start();
        loop.exec();
        job.Wait();
        if (!job.Result()) state.SkipWithError("the command failed");
        state.PauseTiming();
        job.TakeMap().reset();
        state.ResumeTiming();
    }
    state.counters["reports"] = benchmark::Counter(reports, benchmark::Counter::kAvgIterations);
}

void Args(benchmark::internal::Benchmark* b) {
    for (int size : {1, 2})
        for (int kind = 0; kind < 3; ++kind) b->Args({kind, size});
    b->ArgNames({"command", "size"})->Unit(benchmark::kMillisecond)->UseRealTime();
}

BENCHMARK(QvnMap)->Apply(Args);
BENCHMARK(Editor)->Apply(Args);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

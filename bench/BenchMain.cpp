// Times the file and registry operations against plain work on the same
// files, side by side in one run (repetitions interleaved at random), and
// prints the ratios of the medians with the heap each operation takes.
#include "Generate.h"
#include "HeapTracker.h"
#include "Operations.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

// Keeps each benchmark's median real time under its registered name, such as "ProtocolRead/1M", so
// that the tables after the run can pair rows; every run still goes on to the console as usual.
class TMedianCollector : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& Runs) override {
        // Of the aggregates over a benchmark's repetitions, only the one named "median" is kept,
        // in the unit the benchmark was registered with, milliseconds here.
        for (const Run& R : Runs)
            if (R.aggregate_name == "median")
                Medians[R.run_name.function_name] = R.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(Runs);
    }
    std::map<std::string, double> Medians;
};

// One row of the timing table: an operation, the plain work it is set against, and its target.
struct TPair {
    std::string Ours;
    std::string Baseline;
    double Limit;       // the ratio ours/baseline may be at most this
    const char* Target; // as the table states it
};

void WriteFile(const std::string& Path, const std::string& Bytes) {
    std::ofstream(Path, std::ios::binary) << Bytes;
}

// Every repetition calls Operation exactly Iterations times, timed by the wall clock; only the
// aggregates over the Repetitions are reported, so the median is taken across repetitions.
void Register(const std::string& Name, int Iterations, int Repetitions,
              std::function<void()> Operation) {
    benchmark::RegisterBenchmark(Name.c_str(),
                                 [Operation](benchmark::State& State) {
                                     for (auto _ : State)
                                         Operation();
                                 })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(Iterations)
        ->Repetitions(Repetitions)
        ->ReportAggregatesOnly(true);
}

// The most heap the operation holds above what was held before it, as a
// multiple of the file's size. A first run leaves out one-time set-up (the
// code page's tables).
double HeapRatio(const std::function<void()>& Operation, size_t FileSize) {
    // With a 1 MB file, a second run that peaks 1.5 MB above the heap in use after the first gives
    // 1.5; the peak is reset only after the floor is taken, so it covers the second run alone.
    Operation();
    size_t Floor = HeapInUse();
    ResetHeapPeak();
    Operation();
    return static_cast<double>(HeapPeak() - Floor) / static_cast<double>(FileSize);
}

} // namespace

int main(int argc, char** argv) {
    std::filesystem::path Work = std::filesystem::temp_directory_path() / "flprotocol-bench";
    std::filesystem::remove_all(Work);
    std::filesystem::create_directories(Work / "prefix");
    // The registry lookups go through $WINEPREFIX, so they read the system.reg written under
    // Work/prefix below.
    setenv("WINEPREFIX", (Work / "prefix").c_str(), 1);

    struct TSize {
        const char* Label;
        size_t Bytes;
        int ReadIterations;
        int WriteIterations;
    };
    // 4 << 10 is 4096 bytes, 1 << 20 is 1048576 and 64 << 20 is 67108864; the larger the file, the
    // fewer iterations each repetition runs.
    const TSize Sizes[] = {
        {"4K", 4 << 10, 200, 20}, {"1M", 1 << 20, 20, 10}, {"64M", 64 << 20, 3, 2}};
    std::vector<TPair> Pairs;
    std::vector<std::pair<std::string, double>> Heap;
    for (const TSize& Size : Sizes) {
        std::string Label = Size.Label;
        std::string Host = (Work / ("host-" + Label + ".ini")).string();
        std::string Copy = (Work / ("copy-" + Label + ".ini")).string();
        std::string Text = GenerateHostFile(Size.Bytes);
        WriteFile(Host, Text);
        // The baseline replaces its own copy, so it never touches the host file that the utility
        // works on.
        WriteFile(Copy, Text);
        Register("ProtocolRead/" + Label, Size.ReadIterations, 9, [Host] { ReadProtocol(Host); });
        Register("PlainRead/" + Label, Size.ReadIterations, 9, [Host] { PlainRead(Host); });
        // The flag lives behind a shared pointer so that every copy of the lambda toggles the same
        // one; successive writes alternate http and ftp, so each of them changes the file.
        auto Flip = std::make_shared<bool>(false);
        Register("WriteString/" + Label, Size.WriteIterations, 7, [Host, Flip] {
            *Flip = !*Flip;
            WriteProtocol(Host, *Flip ? "http" : "ftp");
        });
        Register("PlainReplace/" + Label, Size.WriteIterations, 7, [Copy] { PlainReplace(Copy); });
        // A limit of 0 means no target: the 4K read row is printed with "-" where the target would
        // be met or not.
        Pairs.push_back({"ProtocolRead/" + Label, "PlainRead/" + Label, Label == "4K" ? 0.0 : 1.2,
                         "<= 1.2x at 1 MB and 64 MB"});
        Pairs.push_back({"WriteString/" + Label, "PlainReplace/" + Label,
                         Label == "64M" ? 1.3 : 0.0, "<= 1.3x at 64 MB"});
        Heap.emplace_back("ReadString " + Label,
                          HeapRatio([Host] { ReadProtocol(Host); }, Text.size()));
        Heap.emplace_back("WriteString " + Label,
                          HeapRatio([Host] { WriteProtocol(Host, "http"); }, Text.size()));
        // HeapRatio left the value http; with ftp back, the first timed write, which flips to
        // http, is again a change.
        WriteProtocol(Host, "ftp");
        if (Label == "1M") {
            std::string Ours = (Work / "switch-1M.ini").string();
            std::string Theirs = (Work / "crudini-1M.ini").string();
            WriteFile(Ours, Text);
            WriteFile(Theirs, Text);
            Register("Switch/1M", 5, 5, [Ours] { SwitchBothWays(Ours); });
            // Each of crudini's four steps is a command of its own, so it runs one iteration per
            // repetition.
            Register("CrudiniSwitch/1M", 1, 3, [Theirs] { CrudiniSwitchBothWays(Theirs); });
            // A limit of 0.05 asks that ours take at most 5% of crudini's time, which the table
            // states as 20x faster.
            Pairs.push_back({"Switch/1M", "CrudiniSwitch/1M", 0.05, "at least 20x faster"});
        }
    }

    // 8 << 20 bytes, 8 MiB of system.reg, written where $WINEPREFIX points, which the lookup
    // reads.
    std::string Reg = GenerateSystemReg(8 << 20);
    WriteFile((Work / "prefix" / "system.reg").string(), Reg);
    std::string RegPath = (Work / "prefix" / "system.reg").string();
    Register("RegistryLookup/8M", 20, 9, [] { LookUpServerPath(); });
    Register("PlainRead/8M", 20, 9, [RegPath] { PlainRead(RegPath); });
    Pairs.push_back({"RegistryLookup/8M", "PlainRead/8M", 1.5, "<= 1.5x"});
    Heap.emplace_back("Registry lookup 8M", HeapRatio([] { LookUpServerPath(); }, Reg.size()));

    std::vector<char*> Args(argv, argv + argc);
    std::string Interleave = "--benchmark_enable_random_interleaving=true";
    // Random interleaving is added after the caller's own flags; Initialize takes out the flags it
    // knows and lowers Count to match.
    Args.push_back(Interleave.data());
    int Count = static_cast<int>(Args.size());
    benchmark::Initialize(&Count, Args.data());
    TMedianCollector Collector;
    benchmark::RunSpecifiedBenchmarks(&Collector);
    benchmark::Shutdown();

    std::printf("\n| operation | median ms | baseline | median ms | ratio | target | met |\n");
    std::printf("|---|---|---|---|---|---|---|\n");
    for (const TPair& Pair : Pairs) {
        // A name that did not run, as under a filter, reads here as 0 ms, and a zero baseline
        // gives a ratio of 0.
        double Ours = Collector.Medians[Pair.Ours];
        double Base = Collector.Medians[Pair.Baseline];
        double Ratio = Base > 0 ? Ours / Base : 0;
        const char* Met = Pair.Limit == 0 ? "-" : Ratio <= Pair.Limit ? "yes" : "no";
        // A limit between 0 and 1 is a speed-up target, printed as baseline over ours: 10 ms
        // against 400 ms gives "40.0x faster", and the ratio 0.025 is within 0.05.
        if (Pair.Limit < 1 && Pair.Limit > 0)
            std::printf("| %s | %.3f | %s | %.3f | %.1fx faster | %s | %s |\n", Pair.Ours.c_str(),
                        Ours, Pair.Baseline.c_str(), Base, Base / Ours, Pair.Target, Met);
        else
            std::printf("| %s | %.3f | %s | %.3f | %.2fx | %s | %s |\n", Pair.Ours.c_str(), Ours,
                        Pair.Baseline.c_str(), Base, Ratio, Pair.Limit == 0 ? "" : Pair.Target,
                        Met);
    }
    std::printf("\n| operation | peak heap above the floor, per byte of file | target | met |\n");
    std::printf("|---|---|---|---|\n");
    // Each heap ratio is held to at most 2 bytes of heap per byte of file.
    for (const auto& [Name, Ratio] : Heap)
        std::printf("| %s | %.2f | <= 2 | %s |\n", Name.c_str(), Ratio, Ratio <= 2 ? "yes" : "no");
    std::filesystem::remove_all(Work);
    return 0;
}

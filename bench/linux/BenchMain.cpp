// Times the file and registry operations against plain work on the same
// files, side by side in one run (repetitions interleaved at random), and
// prints the ratios of the medians with the heap each operation takes.
#include "bench/linux/Generate.h"
#include "bench/linux/HeapTracker.h"
#include "bench/linux/Operations.h"
#include "host/HostProduct.h"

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

// Records the median real time of each benchmark under its registered name, then reports to the
// console as the base class does.
class TMedianCollector : public benchmark::ConsoleReporter {
public:
    // Only the aggregate named "median" is kept, in milliseconds as registered.
    void ReportRuns(const std::vector<Run>& Runs) override {
        for (const Run& R : Runs)
            if (R.aggregate_name == "median")
                Medians[R.run_name.function_name] = R.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(Runs);
    }
    std::map<std::string, double> Medians;
};

// A row of the timing table: the operation, its baseline and the target it is held to.
struct TPair {
    std::string Ours;
    std::string Baseline;
    double Limit;       // the ratio ours/baseline may be at most this
    const char* Target; // as the table states it
};

void WriteFile(const std::string& Path, const std::string& Bytes) {
    std::ofstream(Path, std::ios::binary) << Bytes;
}

// Each repetition runs Operation a fixed Iterations times by wall clock, and only the aggregates
// over Repetitions are reported.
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

// The most heap the operation holds above what was held before it, in bytes.
// A first run leaves out one-time set-up (the code page's tables, the
// thread's read buffer).
double HeapBytes(const std::function<void()>& Operation) {
    // The floor is taken after a first run and the peak reset only then, so a second run that
    // peaks 300 KiB above the floor gives 307200.
    Operation();
    size_t Floor = HeapInUse();
    ResetHeapPeak();
    Operation();
    return static_cast<double>(HeapPeak() - Floor);
}

} // namespace

int main(int argc, char** argv) {
    std::filesystem::path Work = std::filesystem::temp_directory_path() / "flprotocol-bench";
    std::filesystem::remove_all(Work);
    std::filesystem::create_directories(Work / "prefix");
    // LookUpServerPath reads the registry of $WINEPREFIX, here the system.reg written into
    // Work/prefix.
    setenv("WINEPREFIX", (Work / "prefix").c_str(), 1);

    struct TSize {
        const char* Label;
        size_t Bytes;
        int ReadIterations;
        int WriteIterations;
    };
    // Sizes of 4096, 1048576 and 67108864 bytes, with fewer iterations as files grow.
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
        // SyncedCopy rewrites its own copy, leaving the host file to the utility.
        WriteFile(Copy, Text);
        Register("ProtocolRead/" + Label, Size.ReadIterations, 9,
                 [Host] { ReadStoredProtocol(Host); });
        Register("StreamRead/" + Label, Size.ReadIterations, 9, [Host] { StreamRead(Host); });
        // Shared so that every copy of the lambda toggles one flag: writes alternate http and ftp,
        // each one a change.
        auto Flip = std::make_shared<bool>(false);
        Register("WriteString/" + Label, Size.WriteIterations, 7, [Host, Flip] {
            *Flip = !*Flip;
            WriteProtocol(Host, *Flip ? "http" : "ftp");
        });
        Register("SyncedCopy/" + Label, Size.WriteIterations, 7, [Copy] { SyncedCopy(Copy); });
        // The 4K rows have limit 0: no target, and "-" in the met column.
        Pairs.push_back({"ProtocolRead/" + Label, "StreamRead/" + Label, Label == "4K" ? 0.0 : 1.3,
                         "<= 1.3x at 1 MB and 64 MB"});
        Pairs.push_back({"WriteString/" + Label, "SyncedCopy/" + Label, Label == "64M" ? 1.3 : 0.0,
                         "<= 1.3x at 64 MB"});
        // Heap is measured during set-up, before any benchmark runs.
        Heap.emplace_back("ReadString " + Label, HeapBytes([Host] { ReadStoredProtocol(Host); }));
        Heap.emplace_back("WriteString " + Label,
                          HeapBytes([Host] { WriteProtocol(Host, "http"); }));
        // Puts back ftp after the heap run wrote http, so the first timed write, flipping to http,
        // changes the file.
        WriteProtocol(Host, "ftp");
        if (Label == "1M") {
            std::string Ours = (Work / "switch-1M.ini").string();
            std::string Theirs = (Work / "crudini-1M.ini").string();
            WriteFile(Ours, Text);
            WriteFile(Theirs, Text);
            Register("Switch/1M", 5, 5, [Ours] { SwitchBothWays(Ours); });
            // One iteration a repetition, each of its four steps being a crudini command of its
            // own.
            Register("CrudiniSwitch/1M", 1, 3, [Theirs] { CrudiniSwitchBothWays(Theirs); });
            // 0.05 is 5% of crudini's time, the "at least 20x faster" of the table.
            Pairs.push_back({"Switch/1M", "CrudiniSwitch/1M", 0.05, "at least 20x faster"});
        }
        if (Label == "64M") {
            std::string Ours = (Work / "switch-64M.ini").string();
            WriteFile(Ours, Text);
            Register("Switch/64M", 2, 7, [Ours] { SwitchOnce(Ours); });
            // The same Copy file synced twice is the baseline that one switch of the 64 MB file is
            // held against, at most 1.5 times its time.
            Register("TwoSyncedCopies/64M", 2, 7, [Copy] {
                SyncedCopy(Copy);
                SyncedCopy(Copy);
            });
            Pairs.push_back({"Switch/64M", "TwoSyncedCopies/64M", 1.5, "<= 1.5x"});
        }
    }

    // 8 << 20 is 8 MiB of system.reg, written where $WINEPREFIX points.
    std::string Reg = GenerateSystemReg(8 << 20);
    WriteFile((Work / "prefix" / "system.reg").string(), Reg);
    std::string RegPath = (Work / "prefix" / "system.reg").string();
    Register("RegistryLookup/8M", 20, 9, [] { LookUpServerPath(); });
    Register("StreamRead/8M", 20, 9, [RegPath] { StreamRead(RegPath); });
    Pairs.push_back({"RegistryLookup/8M", "StreamRead/8M", 1.3, "<= 1.3x"});
    Heap.emplace_back("Registry lookup 8M", HeapBytes([] { LookUpServerPath(); }));

    std::vector<char*> Args(argv, argv + argc);
    std::string Interleave = "--benchmark_enable_random_interleaving=true";
    // Random interleaving joins the caller's flags; Initialize removes the flags it knows and
    // updates Count.
    Args.push_back(Interleave.data());
    int Count = static_cast<int>(Args.size());
    benchmark::Initialize(&Count, Args.data());
    TMedianCollector Collector;
    benchmark::RunSpecifiedBenchmarks(&Collector);
    benchmark::Shutdown();

    std::printf("\n| operation | median ms | baseline | median ms | ratio | target | met |\n");
    std::printf("|---|---|---|---|---|---|---|\n");
    for (const TPair& Pair : Pairs) {
        // A filtered run leaves rows out; they are no figure.
        if (!Collector.Medians.count(Pair.Ours) || !Collector.Medians.count(Pair.Baseline)) {
            std::printf("| %s | not measured | %s | not measured | - | %s | not measured |\n",
                        Pair.Ours.c_str(), Pair.Baseline.c_str(),
                        Pair.Limit == 0 ? "" : Pair.Target);
            continue;
        }
        double Ours = Collector.Medians[Pair.Ours];
        double Base = Collector.Medians[Pair.Baseline];
        // Both medians were found above, so the ratio is taken as it stands.
        double Ratio = Ours / Base;
        const char* Met = Pair.Limit == 0 ? "-" : Ratio <= Pair.Limit ? "yes" : "no";
        // A limit between 0 and 1 targets a speed-up, printed as baseline over ours: 12 ms against
        // 480 ms shows "40.0x faster", a ratio of 0.025 within 0.05.
        if (Pair.Limit < 1 && Pair.Limit > 0)
            std::printf("| %s | %.3f | %s | %.3f | %.1fx faster | %s | %s |\n", Pair.Ours.c_str(),
                        Ours, Pair.Baseline.c_str(), Base, Base / Ours, Pair.Target, Met);
        else
            std::printf("| %s | %.3f | %s | %.3f | %.2fx | %s | %s |\n", Pair.Ours.c_str(), Ours,
                        Pair.Baseline.c_str(), Base, Ratio, Pair.Limit == 0 ? "" : Pair.Target,
                        Met);
    }
    std::printf("\n| operation | peak heap above the floor, KiB |\n");
    std::printf("|---|---|\n");
    // Heap rows carry no target; 307200 bytes prints as 300.0 KiB.
    for (const auto& [Name, Bytes] : Heap)
        std::printf("| %s | %.1f |\n", Name.c_str(), Bytes / 1024.0);
    // The work folder is removed with every file generated in it.
    std::filesystem::remove_all(Work);
    return 0;
}

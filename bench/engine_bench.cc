// Two titles downloaded at once through the whole engine (entries, their
// worker threads, window messages, row updates on a real window) against
// two bare WinINet loops at once, in the same run.
//
// The entries' workers run below normal priority, so the bare loops run
// twice per round: at normal priority and at the workers' priority. On a
// busy Windows machine with two cores, whatever else runs takes the CPU from
// below-normal threads first; only the second baseline compares like with
// like. (Wine 8 does not pass thread priorities on to the Linux scheduler:
// there the two baselines differ only by noise.) Each round runs the three
// in a rotated order, and the spread of the rounds is reported, not one
// figure: on a shared machine the load changes from one run to the next.
//
// Also reports where the engine's time goes (until bytes flow, the bytes,
// the steps after the last byte, which the bare loops do not have: flushing
// the file to the disk, checking the title, renaming it) and the CPU time of
// the window's thread: row updates must not saturate it.
// Usage: engine_bench.exe <store base url> <product a> <product b> [rounds]
#include "bench/bench_support.h"
#include "bench/bench_window.h"
#include "bench/scratch_registry.h"
#include "download/download_entry.h"
#include "win/shell_folders.h"
#include "win/text.h"

#include <cstdio>
#include <thread>

namespace {

// A transfer of two 256 MiB titles takes seconds; a stuck one is a fault.
constexpr double kEngineTimeLimitSeconds = 300;
constexpr double kImportTimeLimitSeconds = 30;

[[noreturn]] void Fail(const std::string& what, const std::string& why)
{
    std::fprintf(stderr, "engine bench: %s failed: %s\n", what.c_str(), why.c_str());
    std::fflush(stderr);
    // Workers may still be inside the engine (a message box of a failed
    // transfer): nothing waits for them.
    ::ExitProcess(1);
}

std::wstring TitleUrl(const std::wstring& base, const std::wstring& product)
{
    return base + L"/cgi-bin/qw_assemble_title_dynamic.qa?user_id=bench&product_id=" + product +
           L"&codec=mp332&qwtype=";
}

std::wstring WriteDescriptor(const std::wstring& base, const std::wstring& product)
{
    std::string text = "user_id=bench&title=Bench " + WideToUtf8(product) + "&product_id=" +
                       WideToUtf8(product) + "&assemble_url=" + WideToUtf8(base) +
                       "/cgi-bin/qw_assemble_title.pl&codec=mp332&qwtype=";
    std::wstring path = ScratchFile(product + L".qdh");
    if (!WriteWholeFile(path, text))
        Fail("writing a descriptor", "cannot write " + WideToUtf8(path) + " (" + LastErrorText(::GetLastError()) + ")");
    return path;
}

// Two bare loops at once, their threads at the given priority; MB/s of both.
double BareLoops(const std::wstring& base, const std::wstring& a, const std::wstring& b, int priority,
                 unsigned long long& bytes)
{
    unsigned long long first = 0, second = 0;
    std::string whyFirst, whySecond;
    bool okFirst = false, okSecond = false;
    auto loop = [&](const std::wstring& product, const wchar_t* file, unsigned long long& got, std::string& why,
                    bool& ok) {
        ::SetThreadPriority(::GetCurrentThread(), priority);
        ok = BareLoop(TitleUrl(base, product), ScratchFile(file), got, why);
    };
    CStopwatch stopwatch;
    std::thread one([&] { loop(a, L"qdm-bare-a", first, whyFirst, okFirst); });
    std::thread two([&] { loop(b, L"qdm-bare-b", second, whySecond, okSecond); });
    one.join();
    two.join();
    double seconds = stopwatch.Seconds();
    ::DeleteFileW(ScratchFile(L"qdm-bare-a").c_str());
    ::DeleteFileW(ScratchFile(L"qdm-bare-b").c_str());
    if (!okFirst || !okSecond)
        Fail("a bare WinINet loop", okFirst ? whySecond : whyFirst);
    bytes = first + second;
    return bytes / 1048576.0 / seconds;
}

struct CEngineRun {
    double seconds = 0;
    // From the descriptors' queueing until bytes flow into both files, and
    // until both files hold all their bytes.
    double firstBytesSeconds = 0;
    double lastBytesSeconds = 0;
    double windowCpuSeconds = 0;
    unsigned long long bytes = 0;
};

std::string EntryState(const CDownloadEntry& entry)
{
    CDownloadEntry::CFlags flags = entry.Flags();
    CDownloadEntry::CProgress progress = entry.Progress();
    return entry.ProductId() + " stopped at " + std::to_string(progress.bytesDownloaded) + " of " +
           std::to_string(progress.totalBytes) + " bytes" + (flags.error ? ", failed" : "") +
           (flags.cancelled ? ", cancelled" : "") + (flags.paused ? ", paused" : "") + ", its row says \"" +
           WideToUtf8(entry.StatusText()) + "\"";
}

// The transfer is over once the title is processed; the steps after it
// (covers, imports) are not the transfer's.
bool Processed(const CDownloadEntry& entry)
{
    CDownloadEntry::CFlags flags = entry.Flags();
    return flags.processing || flags.downloaded;
}

bool Failed(const CDownloadEntry& entry)
{
    CDownloadEntry::CFlags flags = entry.Flags();
    return flags.error || flags.cancelled || flags.paused;
}

CEngineRun RunEngine(const std::wstring& base, const std::wstring& a, const std::wstring& b)
{
    CScratchRegistry registry;
    std::wstring folder = ScratchFile(L"qdm-engine-bench");
    CreateFolderPath(folder);
    PrepareEngineSettings(folder, base.substr(base.find(L"//") + 2));

    CQDHelperDirectDlg window(L"", nullptr);
    std::string why;
    if (!ShowDownloadWindow(window, why))
        Fail("the engine run", why);
    CDownloadEngine& engine = *window.Engine();

    CEngineRun run;
    double cpuStart = ThreadCpuSeconds();
    CStopwatch stopwatch;
    engine.QueueDescriptor(WriteDescriptor(base, a), true);
    engine.QueueDescriptor(WriteDescriptor(base, b), true);
    for (;;) {
        // Every row update is a message sent to this thread, and the last
        // one of a title tells that it is processed: waking on messages alone
        // times the end exactly without polling the entries.
        PumpMessages(window.Handle(), 100);
        const auto& entries = engine.Entries();
        double now = stopwatch.Seconds();
        if (entries.size() < 2) {
            if (now > kImportTimeLimitSeconds)
                Fail("the engine", "the descriptors were not imported within " +
                                       std::to_string(static_cast<int>(kImportTimeLimitSeconds)) + " s");
            continue;
        }
        bool allFlowing = true, allArrived = true, allProcessed = true;
        for (const CDownloadEntry* entry : entries) {
            if (Failed(*entry))
                Fail("the engine's transfer", EntryState(*entry));
            CDownloadEntry::CProgress progress = entry->Progress();
            allFlowing = allFlowing && progress.bytesDownloaded > 0;
            allArrived = allArrived && progress.totalBytes > 0 && progress.bytesDownloaded >= progress.totalBytes;
            allProcessed = allProcessed && Processed(*entry);
        }
        if (allFlowing && run.firstBytesSeconds == 0)
            run.firstBytesSeconds = now;
        if (allArrived && run.lastBytesSeconds == 0)
            run.lastBytesSeconds = now;
        if (allProcessed)
            break;
        if (now > kEngineTimeLimitSeconds) {
            std::string states;
            for (const CDownloadEntry* entry : entries)
                states += (states.empty() ? "" : "; ") + EntryState(*entry);
            Fail("the engine", "not done within " + std::to_string(static_cast<int>(kEngineTimeLimitSeconds)) +
                                   " s: " + states);
        }
    }
    run.seconds = stopwatch.Seconds();
    if (run.lastBytesSeconds == 0)
        run.lastBytesSeconds = run.seconds;
    if (run.firstBytesSeconds == 0)
        run.firstBytesSeconds = run.lastBytesSeconds;
    run.windowCpuSeconds = ThreadCpuSeconds() - cpuStart;
    for (CDownloadEntry* entry : engine.Entries()) {
        run.bytes += entry->Progress().totalBytes;
        ::DeleteFileW(entry->FinalPath().c_str());
    }
    ::DestroyWindow(window.Handle());
    return run;
}

void PrintSpread(const char* label, const std::vector<double>& values, const char* format, const char* note = "")
{
    std::printf("  %-52s %s%s\n", label, SpreadText(SpreadOf(values), format).c_str(), note);
}

// How far the rounds lie from their median, in percent of it.
double SpreadPercent(const std::vector<double>& values)
{
    CSpread spread = SpreadOf(values);
    return spread.median > 0 ? (spread.max - spread.min) / spread.median * 100 : 0;
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: engine_bench <store base url> <product a> <product b> [rounds]\n");
        return 2;
    }
    const std::wstring base = argv[1], a = argv[2], b = argv[3];
    int rounds = argc > 4 ? _wtoi(argv[4]) : 5;
    if (rounds < 1)
        rounds = 1;
    std::vector<double> bareNormal, bareBelow, engine, toNormal, toBelow, bytesToBelow;
    std::vector<double> connecting, flowing, finishing, windowCpu;
    unsigned long long bytes = 0;
    for (int round = 0; round < rounds; ++round) {
        double normal = 0, below = 0;
        CEngineRun run;
        // A rotated order, so that a load that comes and goes, or the disk
        // writing back the previous run's files, falls on each in turn.
        for (int step = 0; step < 3; ++step) {
            switch ((round + step) % 3) {
            case 0:
                normal = BareLoops(base, a, b, THREAD_PRIORITY_NORMAL, bytes);
                break;
            case 1:
                below = BareLoops(base, a, b, THREAD_PRIORITY_BELOW_NORMAL, bytes);
                break;
            default:
                run = RunEngine(base, a, b);
                break;
            }
        }
        if (run.bytes != bytes)
            Fail("the engine", "it moved " + std::to_string(run.bytes) + " bytes where the bare loops moved " +
                                   std::to_string(bytes));
        double ours = run.bytes / 1048576.0 / run.seconds;
        bareNormal.push_back(normal);
        bareBelow.push_back(below);
        engine.push_back(ours);
        toNormal.push_back(ours / normal);
        toBelow.push_back(ours / below);
        bytesToBelow.push_back(run.bytes / 1048576.0 / run.lastBytesSeconds / below);
        connecting.push_back(run.firstBytesSeconds);
        flowing.push_back(run.lastBytesSeconds - run.firstBytesSeconds);
        finishing.push_back(run.seconds - run.lastBytesSeconds);
        windowCpu.push_back(run.windowCpuSeconds / run.seconds * 100);
    }

    std::printf("engine: two %.0f MiB titles at once, %d rounds (min / median / max of the rounds)\n",
                bytes / 2 / 1048576.0, rounds);
    PrintSpread("bare WinINet loops, normal priority (MB/s):", bareNormal, "%.1f");
    PrintSpread("bare WinINet loops, below-normal priority (MB/s):", bareBelow, "%.1f");
    PrintSpread("download engine, workers below normal (MB/s):", engine, "%.1f");
    PrintSpread("  until bytes flow into both files (s):", connecting, "%.2f");
    PrintSpread("  the bytes (s):", flowing, "%.2f");
    PrintSpread("  after the last byte: flush, title check, rename (s):", finishing, "%.2f");
    PrintSpread("ratio engine / bare loops at normal priority:", toNormal, "%.3f");
    PrintSpread("ratio engine / bare loops at the workers' priority:", toBelow, "%.3f",
                "  (goal: median at least 0.9)");
    PrintSpread("  the same until the engine's last byte, without the steps after it:", bytesToBelow, "%.3f");
    PrintSpread("window thread busy (% of the engine's time):", windowCpu, "%.1f");
    std::printf("  noise: the rounds spread over %.0f%% (normal), %.0f%% (below normal), %.0f%% (engine) "
                "of their medians\n",
                SpreadPercent(bareNormal), SpreadPercent(bareBelow), SpreadPercent(engine));
    return 0;
}

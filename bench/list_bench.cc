// The cost of a long download list: the start-up of the download window
// (its engine restores the saved list before the window is shown) and one
// state change saved, with a long list against a short one and an empty one
// in the same run. Reported per entry: a list ten times as long may cost
// ten times as much, not a hundred.
//
// Each list is written as a previous run of the program would have left it:
// one descriptor file per title in a scratch folder, and one sub-key per
// entry under the settings key "Downloads", in a scratch registry. Most
// entries are completed, some paused halfway, some failed, as in a list
// that grew over months.
// Usage: list_bench.exe <short list> <long list> [rounds]
#include "app/resource_ids.h"
#include "app/settings.h"
#include "bench/bench_support.h"
#include "bench/bench_window.h"
#include "bench/scratch_registry.h"
#include "download/download_entry.h"
#include "download/window_messages.h"
#include "win/registry.h"
#include "win/shell_folders.h"
#include "win/text.h"

#include <cstdio>
#include <memory>

namespace {

// Nothing listens there: covers are looked for and not found at once, so
// that no store is needed and no look waits for a time-out.
const wchar_t kClosedContentHost[] = L"127.0.0.1:1";
constexpr int kSavesPerRound = 5;

[[noreturn]] void Fail(const std::string& what, const std::string& why)
{
    std::fprintf(stderr, "list bench: %s failed: %s\n", what.c_str(), why.c_str());
    std::fflush(stderr);
    ::ExitProcess(1);
}

std::string Product(int number)
{
    char text[16];
    std::snprintf(text, sizeof(text), "LB%05d", number);
    return text;
}

// The descriptor of one title, under the name the import gives it
// ("<product>_<codec>_<user>.qdh"), so that restoring it renames nothing.
std::wstring WriteDescriptor(const std::wstring& folder, int number)
{
    std::string product = Product(number);
    std::string text = "user_id=bench&title=List title " + product + "&product_id=" + product +
                       "&assemble_url=http://127.0.0.1:1/cgi-bin/qw_assemble_title.pl&codec=mp332&qwtype=";
    std::wstring path = folder + Utf8ToWide(product) + L"_mp332_bench.qdh";
    if (!WriteWholeFile(path, text))
        Fail("writing a descriptor", "cannot write " + WideToUtf8(path) + " (" + LastErrorText(::GetLastError()) + ")");
    return path;
}

// The sub-key of the entry with that index (1 is the bottom row).
void WriteRecord(const CRegKey& downloads, int index, const std::wstring& folder, const std::wstring& descriptor)
{
    std::string product = Product(index);
    CRegKey key;
    LONG error = key.Create(downloads.Get(), std::to_wstring(index) + L"_" + Utf8ToWide(product) + L"_mp332_bench",
                            KEY_READ | KEY_WRITE);
    if (error != ERROR_SUCCESS)
        Fail("writing the saved list", "cannot create the sub-key of entry " + std::to_string(index) + " (" +
                                           LastErrorText(static_cast<DWORD>(error)) + ")");
    const DWORD size = 20000000 + static_cast<DWORD>(index);
    const bool failed = index % 10 == 0, paused = !failed && index % 5 == 0, completed = !failed && !paused;
    const DWORD have = completed ? size : paused ? size / 2 : 0;
    key.WriteString(L"QDH File", descriptor);
    key.WriteDword(L"Total Bytes", failed ? 0 : size);
    key.WriteDword(L"Bytes Downloaded", have);
    key.WriteDword(L"Start Download Size", 0);
    key.WriteDword(L"Percent Completed", completed ? 100 : paused ? 50 : 0);
    key.WriteString(L"Status", completed ? L"Completed" : paused ? L"Downloading paused"
                                                                 : L"Download error. Processing cleanup on Server");
    key.WriteString(L"File", folder + L"Listtitle" + Utf8ToWide(product) + L"_mp332_bench.qa");
    key.WriteDword(L"Cancel", failed ? 1 : 0);
    key.WriteDword(L"Paused", paused || failed ? 1 : 0);
    key.WriteDword(L"Downloaded", completed ? 1 : 0);
    key.WriteDword(L"Error", failed ? 1 : 0);
    key.WriteDword(L"Download Time", completed ? 1700000000u + static_cast<DWORD>(index) : 0);
}

struct CListRun {
    double startupSeconds = 0;
    double saveSeconds = 0;
    double clearSeconds = 0;
};

// The folder of the descriptors and downloads, emptied.
std::wstring FreshFolder()
{
    std::wstring folder = ScratchFile(L"qdm-list-bench-" + std::to_wstring(::GetCurrentProcessId()));
    CreateFolderPath(folder);
    folder = WithTrailingBackslash(folder);
    WIN32_FIND_DATAW found;
    HANDLE search = ::FindFirstFileW((folder + L"*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
                ::DeleteFileW((folder + found.cFileName).c_str());
        } while (::FindNextFileW(search, &found));
        ::FindClose(search);
    }
    return folder;
}

CListRun RunList(int entries)
{
    CScratchRegistry registry;
    std::wstring folder = FreshFolder();
    PrepareEngineSettings(folder, kClosedContentHost);
    {
        CRegKey downloads;
        downloads.Create(HKEY_CURRENT_USER, std::wstring(kSettingsKeyPath) + L"\\Downloads", KEY_ALL_ACCESS);
        for (int index = 1; index <= entries; ++index)
            WriteRecord(downloads, index, folder, WriteDescriptor(folder, index));
    }

    CListRun run;
    CQDHelperDirectDlg window(L"", nullptr);
    std::string why;
    CStopwatch startup;
    if (!ShowDownloadWindow(window, why))
        Fail("start-up", why);
    run.startupSeconds = startup.Seconds();
    CDownloadEngine& engine = *window.Engine();
    if (static_cast<int>(engine.Entries().size()) != entries)
        Fail("restoring the list", std::to_string(engine.Entries().size()) + " of " + std::to_string(entries) +
                                       " saved entries came back");

    std::vector<double> saves;
    for (int save = 0; save < kSavesPerRound; ++save) {
        // One entry's state changes, as a pause or a failure changes it.
        const std::vector<CDownloadEntry*>& listed = engine.Entries();
        if (!listed.empty())
            listed[static_cast<size_t>(save) % listed.size()]->RestoreStatusText(L"Changed " + std::to_wstring(save));
        CStopwatch saving;
        engine.SaveList();
        saves.push_back(saving.Seconds());
    }
    run.saveSeconds = Median(saves);

    // A state change as the user makes it: the Clear link of the bottom
    // row, a completed title, through the row's message.
    if (entries > 0) {
        HWND list = ::GetDlgItem(window.Handle(), IDC_DOWNLOAD_LIST);
        LRESULT bottom = ::SendMessageW(list, LB_GETCOUNT, 0, 0) - 1;
        LPARAM id = ::SendMessageW(list, LB_GETITEMDATA, bottom, 0);
        CStopwatch clearing;
        ::SendMessageW(window.Handle(), UM_CLEAR_DOWNLOAD, 0, id);
        run.clearSeconds = clearing.Seconds();
        if (static_cast<int>(engine.Entries().size()) != entries - 1)
            Fail("clearing a completed entry", "the entry is still in the list");
    }
    ::DestroyWindow(window.Handle());
    ::RemoveDirectoryW(FreshFolder().c_str());
    return run;
}

void PrintSpread(const std::string& label, const std::vector<double>& values, const char* format,
                 const char* note = "")
{
    std::printf("  %-58s %s%s\n", label.c_str(), SpreadText(SpreadOf(values), format).c_str(), note);
}

std::vector<double> Scaled(const std::vector<double>& values, double factor)
{
    std::vector<double> scaled;
    for (double value : values)
        scaled.push_back(value * factor);
    return scaled;
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: list_bench <short list> <long list> [rounds]\n");
        return 2;
    }
    const int shortList = _wtoi(argv[1]), longList = _wtoi(argv[2]);
    int rounds = argc > 3 ? _wtoi(argv[3]) : 5;
    if (shortList < 1 || longList <= shortList) {
        std::fprintf(stderr, "list_bench: the long list must be longer than the short one, both not empty\n");
        return 2;
    }
    if (rounds < 1)
        rounds = 1;

    const int sizes[3] = {0, shortList, longList};
    std::vector<double> startup[3], save[3], clear[3];
    std::vector<double> startupPerEntry[2], beyondEmptyPerEntry[2], savePerEntry[2], clearPerEntry[2];
    std::vector<double> startupRatio, beyondEmptyRatio, saveRatio, clearRatio;
    for (int round = 0; round < rounds; ++round) {
        CListRun runs[3];
        // A rotated order, so that a load that comes and goes falls on each.
        for (int step = 0; step < 3; ++step) {
            int which = (round + step) % 3;
            runs[which] = RunList(sizes[which]);
        }
        for (int which = 0; which < 3; ++which) {
            startup[which].push_back(runs[which].startupSeconds);
            save[which].push_back(runs[which].saveSeconds);
            clear[which].push_back(runs[which].clearSeconds);
        }
        double perEntry[2][4];
        for (int which = 1; which < 3; ++which) {
            double n = sizes[which];
            double* cost = perEntry[which - 1];
            cost[0] = runs[which].startupSeconds / n;
            cost[1] = (runs[which].startupSeconds - runs[0].startupSeconds) / n;
            cost[2] = runs[which].saveSeconds / n;
            cost[3] = runs[which].clearSeconds / n;
            startupPerEntry[which - 1].push_back(cost[0]);
            beyondEmptyPerEntry[which - 1].push_back(cost[1]);
            savePerEntry[which - 1].push_back(cost[2]);
            clearPerEntry[which - 1].push_back(cost[3]);
        }
        startupRatio.push_back(perEntry[1][0] / perEntry[0][0]);
        beyondEmptyRatio.push_back(perEntry[1][1] / perEntry[0][1]);
        saveRatio.push_back(perEntry[1][2] / perEntry[0][2]);
        clearRatio.push_back(perEntry[1][3] / perEntry[0][3]);
    }

    const std::string s = std::to_string(shortList), l = std::to_string(longList);
    std::printf("list: a saved download list of %d entries against %d, %d rounds (min / median / max of the rounds)\n",
                longList, shortList, rounds);
    std::printf(" start-up to window shown (the engine restores the list first)\n");
    PrintSpread("empty list (ms):", Scaled(startup[0], 1e3), "%.1f");
    PrintSpread(s + " entries (ms):", Scaled(startup[1], 1e3), "%.1f");
    PrintSpread(l + " entries (ms):", Scaled(startup[2], 1e3), "%.1f");
    PrintSpread("per entry, " + s + " (ms):", Scaled(startupPerEntry[0], 1e3), "%.3f");
    PrintSpread("per entry, " + l + " (ms):", Scaled(startupPerEntry[1], 1e3), "%.3f");
    PrintSpread("ratio per entry " + l + " / " + s + ":", startupRatio, "%.2f", "  (goal: median at most 2)");
    PrintSpread("per entry beyond the empty list's start-up, " + s + " (ms):", Scaled(beyondEmptyPerEntry[0], 1e3),
                "%.3f");
    PrintSpread("per entry beyond the empty list's start-up, " + l + " (ms):", Scaled(beyondEmptyPerEntry[1], 1e3),
                "%.3f");
    PrintSpread("ratio of those " + l + " / " + s + ":", beyondEmptyRatio, "%.2f", "  (goal: median at most 2)");
    std::printf(" one state change saved (SaveList after one entry's status changed)\n");
    PrintSpread(s + " entries (ms):", Scaled(save[1], 1e3), "%.2f");
    PrintSpread(l + " entries (ms):", Scaled(save[2], 1e3), "%.2f");
    PrintSpread("per entry, " + s + " (ms):", Scaled(savePerEntry[0], 1e3), "%.4f");
    PrintSpread("per entry, " + l + " (ms):", Scaled(savePerEntry[1], 1e3), "%.4f");
    PrintSpread("ratio per entry " + l + " / " + s + ":", saveRatio, "%.2f", "  (goal: median at most 2)");
    std::printf(" one Clear through the row's message (the row goes, the list is saved)\n");
    PrintSpread(s + " entries (ms):", Scaled(clear[1], 1e3), "%.2f");
    PrintSpread(l + " entries (ms):", Scaled(clear[2], 1e3), "%.2f");
    PrintSpread("ratio per entry " + l + " / " + s + ":", clearRatio, "%.2f");
    return 0;
}

// How long a descriptor takes from the start of a second process of the
// program to its row in the running download window, against the start and
// end of a process that does nothing, in the same run.
// Usage: handover_bench.exe <program.exe> <store base url> <runs>
//        (the store knows the products HB0 .. HB<runs>)
#include "app/resource_ids.h"
#include "bench/bench_support.h"
#include "download/window_messages.h"
#include "win/process_start.h"
#include "win/registry.h"
#include "win/shell_folders.h"
#include "win/text.h"

#include <cstdio>
#include <vector>

namespace {

// The program's per-user settings key; its Downloads subkey holds the saved list.
const wchar_t kSettingsKey[] = L"Software\\Quorva\\DownloruZezizo";

CHandle Start(const std::wstring& commandLine)
{
    CHandle process;
    // When the start fails, the handle stays empty and the callers' checks catch it.
    StartProcess(commandLine, -1, &process);
    return process;
}

int Rows()
{
    // The list is found through the window's class, so the window created by the first process is
    // found from this one.
    HWND window = ::FindWindowW(kDownloadWindowClassName, nullptr);
    HWND list = window ? ::GetDlgItem(window, IDC_DOWNLOAD_LIST) : nullptr;
    // -1 while the window or its list does not exist yet, which is below any wanted count, so
    // waiting goes on.
    return list ? static_cast<int>(::SendMessageW(list, LB_GETCOUNT, 0, 0)) : -1;
}

bool WaitForRows(int rows, DWORD timeoutMs)
{
    CStopwatch waited;
    // Polls every millisecond; with 60000 it gives up after 60 s.
    while (Rows() < rows) {
        if (waited.Seconds() * 1000 > timeoutMs)
            return false;
        ::Sleep(1);
    }
    return true;
}

std::wstring WriteDescriptor(const std::wstring& base, int index)
{
    // Index 3 gives product HB3, written to HB3.qdh in the temporary folder.
    std::string product = "HB" + std::to_string(index);
    std::string text = "user_id=bench&title=Hand-over " + product + "&product_id=" + product +
                       "&assemble_url=" + WideToUtf8(base) + "/cgi-bin/qw_assemble_title.pl&codec=mp332&qwtype=";
    std::wstring path = ScratchFile(Utf8ToWide(product) + L".qdh");
    CHandle file = CreateOutput(path);
    DWORD written = 0;
    ::WriteFile(file.Get(), text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    return path;
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    // The baseline run of this same program: it ends at once.
    if (argc == 2 && std::wstring(argv[1]) == L"--nothing")
        return 0;
    if (argc < 4) {
        std::fprintf(stderr, "usage: handover_bench <program.exe> <store base url> <runs>\n");
        return 2;
    }
    // Quoted so that a path with blanks stays one argument.
    const std::wstring program = L"\"" + std::wstring(argv[1]) + L"\"";
    const std::wstring base = argv[2];
    const int runs = _wtoi(argv[3]);

    // The program keeps its list in the user's settings: start from none
    // and leave none behind.
    CRegKey::DeleteTree(HKEY_CURRENT_USER, std::wstring(kSettingsKey) + L"\\Downloads");
    // The hand-over is measured, not the players: finished titles go into none.
    CRegKey settings;
    settings.Create(HKEY_CURRENT_USER, kSettingsKey, KEY_ALL_ACCESS);
    for (const wchar_t* name : {L"Import Into WMP", L"Import Into QM"})
        settings.WriteDword(name, 0);
    std::wstring folder = ScratchFile(L"qdm-handover-bench");
    CreateFolderPath(folder);
    CRegKey machine;
    machine.Create(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Quorva", KEY_ALL_ACCESS);
    // Kept to put the machine-wide folder back after the runs.
    std::wstring previousFolder;
    machine.ReadString(L"QuorvaProgramsDir", previousFolder);
    machine.WriteString(L"QuorvaProgramsDir", folder);

    // The first process opens the window with HB0; each later process hands its descriptor to it,
    // adding one row, so run n waits for n + 1 rows.
    CHandle first = Start(program + L" " + WriteDescriptor(base, 0));
    if (!first || !WaitForRows(1, 60000)) {
        std::fprintf(stderr, "the first download window did not come up\n");
        return 1;
    }
    std::vector<double> handOver, nothing;
    const std::wstring self = L"\"" + ModuleFilePath() + L"\" --nothing";
    for (int run = 1; run <= runs; ++run) {
        std::wstring descriptor = WriteDescriptor(base, run);
        // Started before the process, so the time covers creating it up to its row appearing, not
        // its exit.
        CStopwatch stopwatch;
        CHandle second = Start(program + L" " + descriptor);
        if (!second || !WaitForRows(run + 1, 60000)) {
            std::fprintf(stderr, "run %d: the descriptor did not arrive\n", run);
            return 1;
        }
        handOver.push_back(stopwatch.Seconds() * 1000);
        ::WaitForSingleObject(second.Get(), 60000);

        // Timed only after the second process has ended, so the baseline never overlaps it.
        CStopwatch baseline;
        CHandle idle = Start(self);
        ::WaitForSingleObject(idle.Get(), 60000);
        nothing.push_back(baseline.Seconds() * 1000);
    }

    ::PostMessageW(::FindWindowW(kDownloadWindowClassName, nullptr), WM_CLOSE, 0, 0);
    ::WaitForSingleObject(first.Get(), 60000);
    // Removes the list the runs left behind; the import values are deleted as well.
    CRegKey::DeleteTree(HKEY_CURRENT_USER, std::wstring(kSettingsKey) + L"\\Downloads");
    for (const wchar_t* name : {L"Import Into WMP", L"Import Into QM"})
        settings.DeleteValue(name);
    // Puts the previous folder back, or removes the value when there was none.
    if (!previousFolder.empty())
        machine.WriteString(L"QuorvaProgramsDir", previousFolder);
    else
        machine.DeleteValue(L"QuorvaProgramsDir");

    const double ours = Median(handOver), bare = Median(nothing);
    std::printf("hand-over: descriptor from a new process to its row, median of %d: %.1f ms\n", runs, ours);
    std::printf("baseline: a process that does nothing, started and ended:    %.1f ms\n", bare);
    std::printf("ratio (hand-over / bare process): %.2f\n", ours / bare);
    return 0;
}

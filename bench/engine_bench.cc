// Two titles downloaded at once through the whole engine (entries, their
// worker threads, window messages, row updates on a real window) against
// two bare WinINet loops at once, in the same run. Also reports the CPU time
// of the window's thread: row updates must not saturate it.
// Usage: engine_bench.exe <store base url> <product a> <product b> [rounds]
#include "app/resource_ids.h"
#include "app/settings.h"
#include "bench/bench_support.h"
#include "download/download_entry.h"
#include "ui/download_window.h"
#include "win/registry.h"
#include "win/shell_folders.h"
#include "win/text.h"

#include <cstdio>
#include <thread>

namespace {

// The engine reads and writes the user's settings: give it keys of its own.
class CScratchRegistry {
public:
    CScratchRegistry()
    {
        m_user.Create(HKEY_CURRENT_USER, L"Software\\QuorvaBench\\HKCU", KEY_ALL_ACCESS);
        m_machine.Create(HKEY_CURRENT_USER, L"Software\\QuorvaBench\\HKLM", KEY_ALL_ACCESS);
        ::RegOverridePredefKey(HKEY_CURRENT_USER, m_user.Get());
        ::RegOverridePredefKey(HKEY_LOCAL_MACHINE, m_machine.Get());
    }
    ~CScratchRegistry()
    {
        ::RegOverridePredefKey(HKEY_CURRENT_USER, nullptr);
        ::RegOverridePredefKey(HKEY_LOCAL_MACHINE, nullptr);
        m_user.Close();
        m_machine.Close();
        CRegKey::DeleteTree(HKEY_CURRENT_USER, L"Software\\QuorvaBench");
    }

private:
    CRegKey m_user, m_machine;
};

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
    CHandle file = CreateOutput(path);
    DWORD written = 0;
    ::WriteFile(file.Get(), text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    return path;
}

struct CEngineRun {
    double seconds = 0;
    double windowCpuSeconds = 0;
    unsigned long long bytes = 0;
};

bool RunEngine(const std::wstring& base, const std::wstring& a, const std::wstring& b, CEngineRun& run)
{
    CScratchRegistry registry;
    std::wstring folder = ScratchFile(L"qdm-engine-bench");
    CreateFolderPath(folder);
    CRegKey machine;
    machine.Create(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Quorva", KEY_ALL_ACCESS);
    machine.WriteString(L"QuorvaProgramsDir", folder);
    // The transfer is measured, not the players: finished titles go into none,
    // and covers come from the same store.
    SetSettingDword(L"", L"Import Into WMP", 0);
    SetSettingDword(L"", L"Import Into QM", 0);
    CRegKey endpoints;
    endpoints.Create(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Quorva\\Endpoints", KEY_ALL_ACCESS);
    endpoints.WriteString(L"ContentHost", base.substr(base.find(L"//") + 2));

    CQDHelperDirectDlg window(L"", nullptr);
    if (!window.Create(IDD_DOWNLOAD_WINDOW, nullptr))
        return false;
    ::ShowWindow(window.Handle(), SW_SHOWNORMAL);
    double cpuStart = ThreadCpuSeconds();
    CStopwatch stopwatch;
    window.Engine()->QueueDescriptor(WriteDescriptor(base, a), true);
    window.Engine()->QueueDescriptor(WriteDescriptor(base, b), true);
    auto finished = [&] {
        const auto& entries = window.Engine()->Entries();
        if (entries.size() != 2)
            return false;
        // The transfer is over once the title is processed; the steps after
        // it (title check, covers, imports) are not the transfer's.
        for (CDownloadEntry* entry : entries) {
            CDownloadEntry::CFlags flags = entry->Flags();
            if (!flags.processing && !flags.downloaded)
                return false;
        }
        return true;
    };
    while (!finished()) {
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
        MSG message;
        while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (!::IsDialogMessageW(window.Handle(), &message)) {
                ::TranslateMessage(&message);
                ::DispatchMessageW(&message);
            }
        }
    }
    run.seconds = stopwatch.Seconds();
    run.windowCpuSeconds = ThreadCpuSeconds() - cpuStart;
    run.bytes = 0;
    for (CDownloadEntry* entry : window.Engine()->Entries()) {
        run.bytes += entry->Progress().totalBytes;
        ::DeleteFileW(entry->FinalPath().c_str());
    }
    ::DestroyWindow(window.Handle());
    return true;
}

double BareLoops(const std::wstring& base, const std::wstring& a, const std::wstring& b,
                 unsigned long long& bytes)
{
    unsigned long long first = 0, second = 0;
    CStopwatch stopwatch;
    std::thread one([&] { BareLoop(TitleUrl(base, a), ScratchFile(L"qdm-bare-a"), first); });
    std::thread two([&] { BareLoop(TitleUrl(base, b), ScratchFile(L"qdm-bare-b"), second); });
    one.join();
    two.join();
    bytes = first + second;
    ::DeleteFileW(ScratchFile(L"qdm-bare-a").c_str());
    ::DeleteFileW(ScratchFile(L"qdm-bare-b").c_str());
    return stopwatch.Seconds();
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: engine_bench <store base url> <product a> <product b> [rounds]\n");
        return 2;
    }
    RegisterDownloadWindowClass();
    int rounds = argc > 4 ? _wtoi(argv[4]) : 3;
    std::vector<double> bare, ours, windowCpu;
    unsigned long long bytes = 0;
    for (int round = 0; round < rounds; ++round) {
        double seconds = BareLoops(argv[1], argv[2], argv[3], bytes);
        bare.push_back(bytes / 1048576.0 / seconds);
        CEngineRun run;
        if (!RunEngine(argv[1], argv[2], argv[3], run) || run.bytes != bytes) {
            std::fprintf(stderr, "engine run failed: %llu of %llu bytes\n", run.bytes, bytes);
            return 1;
        }
        ours.push_back(run.bytes / 1048576.0 / run.seconds);
        windowCpu.push_back(run.windowCpuSeconds / run.seconds);
    }
    double bareMedian = Median(bare), oursMedian = Median(ours);
    std::printf("engine: two %.0f MiB titles at once, %d rounds\n", bytes / 2 / 1048576.0, rounds);
    std::printf("  two bare WinINet loops: %.1f MB/s together (median)\n", bareMedian);
    std::printf("  download engine:        %.1f MB/s together (median)\n", oursMedian);
    std::printf("  ratio engine / bare loops: %.3f (goal: at least 0.9)\n", oursMedian / bareMedian);
    std::printf("  window thread busy: %.1f%% of the transfer time (median)\n", Median(windowCpu) * 100);
    return 0;
}

// Throughput of QDM_OpenURL against a bare WinINet read loop with the same
// chunk size, both writing the body to a file, in the same run.
// The peak working set is read after a small body and again after the large
// ones: it must not grow with the body's size.
// Usage: transfer_bench.exe <large-body-url> <small-body-url> [rounds]
#include "app/log.h"
#include "download/qdm_internet_request.h"
#include "win/internet_handle.h"
#include "win/shell_folders.h"

#include <psapi.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

struct CountingProgress : IQDM_DownloadProgress {
    DWORD calls = 0;
    DWORD last = 0;
    BOOL OnDownloadProgress(DWORD bytesSoFar, DWORD) override
    {
        ++calls;
        last = bytesSoFar;
        return TRUE;
    }
};

std::wstring ScratchFile()
{
    wchar_t temp[MAX_PATH] = L"";
    ::GetTempPathW(MAX_PATH, temp);
    return WithTrailingBackslash(temp) + L"qdm-transfer-bench.partial";
}

CHandle CreateOutput(const std::wstring& path)
{
    return CHandle(::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                 FILE_ATTRIBUTE_NORMAL, nullptr));
}

double Seconds(LARGE_INTEGER start, LARGE_INTEGER end)
{
    LARGE_INTEGER frequency;
    ::QueryPerformanceFrequency(&frequency);
    return static_cast<double>(end.QuadPart - start.QuadPart) / frequency.QuadPart;
}

// The baseline: what WinINet delivers with nothing of ours around it.
bool BareLoop(const std::wstring& url, const std::wstring& path, ULONGLONG& bytes)
{
    CInternetHandle session(::InternetOpenW(L"bench", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr,
                                            INTERNET_FLAG_DONT_CACHE));
    CInternetHandle request(::InternetOpenUrlW(session.Get(), url.c_str(), nullptr, 0,
                                               INTERNET_FLAG_RELOAD | INTERNET_FLAG_DONT_CACHE, 0));
    CHandle file = CreateOutput(path);
    if (!request || !file)
        return false;
    std::vector<char> buffer(kTransferChunkSize);
    bytes = 0;
    for (;;) {
        DWORD read = 0, written = 0;
        if (!::InternetReadFile(request.Get(), buffer.data(), kTransferChunkSize, &read))
            return false;
        if (read == 0)
            return true;
        ::WriteFile(file.Get(), buffer.data(), read, &written, nullptr);
        bytes += read;
    }
}

bool OurTransfer(const std::wstring& url, const std::wstring& path, ULONGLONG& bytes)
{
    CHandle file = CreateOutput(path);
    if (!file)
        return false;
    CFileOutput output(file.Get(), path);
    CountingProgress progress;
    std::wstring contentType, errorText;
    CHandle lock(::CreateMutexW(nullptr, FALSE, nullptr));
    int result = QDM_OpenURL(nullptr, url, output, contentType, &progress, 0, false, L"", lock.Get(),
                             &errorText, true);
    bytes = progress.last;
    return result == kTransferComplete;
}

double PeakWorkingSetMiB()
{
    PROCESS_MEMORY_COUNTERS memory = {sizeof(memory)};
    ::GetProcessMemoryInfo(::GetCurrentProcess(), &memory, sizeof(memory));
    return memory.PeakWorkingSetSize / 1048576.0;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: transfer_bench <large-body-url> <small-body-url> [rounds]\n");
        return 2;
    }
    std::wstring url = argv[1];
    int rounds = argc > 3 ? _wtoi(argv[3]) : 3;
    std::wstring path = ScratchFile();

    ULONGLONG smallBytes = 0;
    if (!OurTransfer(argv[2], path, smallBytes)) {
        std::fprintf(stderr, "transfer of the small body failed\n");
        return 1;
    }
    double peakAfterSmall = PeakWorkingSetMiB();

    // Alternate the two so that a busy machine slows both alike.
    std::vector<double> bare, ours;
    ULONGLONG bytes = 0;
    for (int round = 0; round < rounds; ++round) {
        for (int which = 0; which < 2; ++which) {
            LARGE_INTEGER start, end;
            ::QueryPerformanceCounter(&start);
            bool ok = which == 0 ? BareLoop(url, path, bytes) : OurTransfer(url, path, bytes);
            ::QueryPerformanceCounter(&end);
            if (!ok) {
                std::fprintf(stderr, "transfer failed (%s)\n", which == 0 ? "bare loop" : "QDM_OpenURL");
                return 1;
            }
            (which == 0 ? bare : ours).push_back(bytes / 1048576.0 / Seconds(start, end));
        }
    }
    ::DeleteFileW(path.c_str());

    double bareMedian = Median(bare), oursMedian = Median(ours);
    std::printf("transfer: %.0f MiB body, %d rounds, chunks of %lu bytes\n", bytes / 1048576.0, rounds,
                static_cast<unsigned long>(kTransferChunkSize));
    std::printf("  bare WinINet loop: %.1f MB/s (median)\n", bareMedian);
    std::printf("  QDM_OpenURL:       %.1f MB/s (median)\n", oursMedian);
    std::printf("  ratio QDM_OpenURL / bare loop: %.3f (goal: at least 0.95)\n", oursMedian / bareMedian);
    std::printf("  peak working set: %.1f MiB after a %.0f MiB body, %.1f MiB after the %.0f MiB bodies\n",
                peakAfterSmall, smallBytes / 1048576.0, PeakWorkingSetMiB(), bytes / 1048576.0);
    return 0;
}

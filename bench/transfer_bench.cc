// Throughput of QDM_OpenURL against a bare WinINet read loop with the same
// chunk size, both writing the body to a file, in the same run.
// The peak working set is read after a small body and again after the large
// ones: it must not grow with the body's size.
// Usage: transfer_bench.exe <large-body-url> <small-body-url> [rounds]
#include "bench/bench_support.h"
#include "download/qdm_internet_request.h"
#include "win/text.h"

#include <windows.h>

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

bool OurTransfer(const std::wstring& url, const std::wstring& path, unsigned long long& bytes, std::string& why)
{
    CHandle file = CreateOutput(path);
    if (!file) {
        why = "cannot create " + WideToUtf8(path) + " (" + LastErrorText(::GetLastError()) + ")";
        return false;
    }
    CFileOutput output(file.Get(), path);
    CountingProgress progress;
    std::wstring contentType, errorText;
    CHandle lock(::CreateMutexW(nullptr, FALSE, nullptr));
    int result = QDM_OpenURL(nullptr, url, output, contentType, &progress, 0, false, L"", lock.Get(),
                             &errorText, true);
    bytes = progress.last;
    if (result != kTransferComplete)
        why = "result " + std::to_string(result) + ": " + WideToUtf8(errorText);
    return result == kTransferComplete;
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
    std::wstring path = ScratchFile(L"qdm-transfer-bench.partial");

    unsigned long long smallBytes = 0;
    std::string why;
    if (!OurTransfer(argv[2], path, smallBytes, why)) {
        std::fprintf(stderr, "transfer bench: QDM_OpenURL of the small body failed: %s\n", why.c_str());
        return 1;
    }
    double peakAfterSmall = PeakWorkingSetMiB();

    // Alternate the two so that a busy machine slows both alike.
    std::vector<double> bare, ours;
    unsigned long long bytes = 0;
    for (int round = 0; round < rounds; ++round) {
        for (int which = 0; which < 2; ++which) {
            CStopwatch stopwatch;
            bool ok = which == 0 ? BareLoop(url, path, bytes, why) : OurTransfer(url, path, bytes, why);
            double seconds = stopwatch.Seconds();
            if (!ok) {
                std::fprintf(stderr, "transfer bench: %s failed: %s\n", which == 0 ? "the bare loop" : "QDM_OpenURL",
                             why.c_str());
                return 1;
            }
            (which == 0 ? bare : ours).push_back(bytes / 1048576.0 / seconds);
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

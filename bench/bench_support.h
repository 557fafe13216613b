#pragma once
// What the benchmarks share: the bare WinINet baseline, timing, spreads of
// several rounds and memory.
#include "win/scoped_handle.h"

#include <string>
#include <vector>

// A file in the temporary folder.
std::wstring ScratchFile(const std::wstring& name);
CHandle CreateOutput(const std::wstring& path);
// Writes the bytes as the whole file; false when it cannot be written.
bool WriteWholeFile(const std::wstring& path, const std::string& bytes);

// The baseline: WinINet's own read loop with the transfer's chunk size,
// writing to a file, with nothing of ours around it. On failure, why holds
// what went wrong (the store did not answer, answered an error, ...).
bool BareLoop(const std::wstring& url, const std::wstring& path, unsigned long long& bytes,
              std::string& why);

class CStopwatch {
public:
    CStopwatch();
    double Seconds() const;

private:
    long long m_start;
};

double Median(std::vector<double> values);
// Smallest, median and largest of several rounds: on a shared machine one
// figure says little.
struct CSpread {
    double min = 0, median = 0, max = 0;
};
CSpread SpreadOf(const std::vector<double>& values);
// "min / median / max" with the given printf format for each figure.
std::string SpreadText(const CSpread& spread, const char* format);

double PeakWorkingSetMiB();
// CPU time (kernel and user) of the calling thread, in seconds.
double ThreadCpuSeconds();
// The last error as "error N: text".
std::string LastErrorText(DWORD error);

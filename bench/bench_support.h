#pragma once
// What the benchmarks share: the bare WinINet baseline, timing and memory.
#include "win/scoped_handle.h"

#include <string>
#include <vector>

// A file in the temporary folder.
std::wstring ScratchFile(const std::wstring& name);
CHandle CreateOutput(const std::wstring& path);

// The baseline: WinINet's own read loop with the transfer's chunk size,
// writing to a file, with nothing of ours around it.
bool BareLoop(const std::wstring& url, const std::wstring& path, unsigned long long& bytes);

class CStopwatch {
public:
    CStopwatch();
    double Seconds() const;

private:
    long long m_start;
};

double Median(std::vector<double> values);
double PeakWorkingSetMiB();
// CPU time (kernel and user) of the calling thread, in seconds.
double ThreadCpuSeconds();

#include "bench/bench_support.h"

#include "download/qdm_internet_request.h"
#include "win/internet_handle.h"
#include "win/shell_folders.h"

#include <psapi.h>

#include <algorithm>

std::wstring ScratchFile(const std::wstring& name)
{
    wchar_t temp[MAX_PATH] = L"";
    ::GetTempPathW(MAX_PATH, temp);
    return WithTrailingBackslash(temp) + name;
}

CHandle CreateOutput(const std::wstring& path)
{
    return CHandle(::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                 FILE_ATTRIBUTE_NORMAL, nullptr));
}

bool BareLoop(const std::wstring& url, const std::wstring& path, unsigned long long& bytes)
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

CStopwatch::CStopwatch()
{
    LARGE_INTEGER now;
    ::QueryPerformanceCounter(&now);
    m_start = now.QuadPart;
}

double CStopwatch::Seconds() const
{
    LARGE_INTEGER now, frequency;
    ::QueryPerformanceCounter(&now);
    ::QueryPerformanceFrequency(&frequency);
    return static_cast<double>(now.QuadPart - m_start) / frequency.QuadPart;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

double PeakWorkingSetMiB()
{
    PROCESS_MEMORY_COUNTERS memory = {sizeof(memory)};
    ::GetProcessMemoryInfo(::GetCurrentProcess(), &memory, sizeof(memory));
    return memory.PeakWorkingSetSize / 1048576.0;
}

double ThreadCpuSeconds()
{
    FILETIME created, exited, kernel, user;
    ::GetThreadTimes(::GetCurrentThread(), &created, &exited, &kernel, &user);
    auto seconds = [](const FILETIME& t) {
        return (static_cast<unsigned long long>(t.dwHighDateTime) << 32 | t.dwLowDateTime) / 1e7;
    };
    return seconds(kernel) + seconds(user);
}

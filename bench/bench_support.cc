/*
 * Helpers shared by the benchmark programs: scratch files in the temporary folder, a plain WinINet
 * download loop that streams a URL into a file in fixed-size chunks as a baseline, a
 * performance-counter stopwatch, spreads (smallest, median, largest) of several rounds turned into
 * text, and the process's memory and the thread's CPU time. Failures of the loop and of file
 * writes come back as sentences whose error part LastErrorText builds from the error number and
 * the message text Windows has for it.
 */
#include "bench/bench_support.h"

#include "download/qdm_internet_request.h"
#include "win/internet_handle.h"
#include "win/shell_folders.h"
#include "win/text.h"

#include <psapi.h>

#include <algorithm>
#include <cstdio>

std::wstring ScratchFile(const std::wstring& name)
{
    // Starts empty so that a failing GetTempPathW leaves a terminated string rather than stack
    // contents.
    wchar_t temp[MAX_PATH] = L"";
    ::GetTempPathW(MAX_PATH, temp);
    return WithTrailingBackslash(temp) + name;
}

CHandle CreateOutput(const std::wstring& path)
{
    // CREATE_ALWAYS truncates an existing file, and share mode 0 keeps others from opening it
    // while the handle lives.
    return CHandle(::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                 FILE_ATTRIBUTE_NORMAL, nullptr));
}

bool WriteWholeFile(const std::wstring& path, const std::string& bytes)
{
    CHandle file = CreateOutput(path);
    DWORD written = 0;
    // A short write counts as a failure: written must match the full size, not just WriteFile
    // succeeding.
    return file && ::WriteFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
           written == bytes.size();
}

std::string LastErrorText(DWORD error)
{
    wchar_t* text = nullptr;
    ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                     ::GetModuleHandleW(L"wininet.dll"), error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    // When the first lookup yields no text, it is repeated without a source module; with neither,
    // only the number remains.
    if (text == nullptr)
        ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                         nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    // For example, error 5 with its text gives "error 5: Access is denied.".
    std::string message = "error " + std::to_string(error);
    if (text != nullptr) {
        std::string said = WideToUtf8(text);
        ::LocalFree(text);
        // Message texts end in a line break and blanks; trimming them lets the text sit inside a
        // sentence in parentheses.
        while (!said.empty() && (said.back() == '\n' || said.back() == '\r' || said.back() == ' '))
            said.pop_back();
        message += ": " + said;
    }
    return message;
}

// The session uses the preconfigured proxy, and both handles skip the cache so every round really
// downloads. The output file is created only after a 200 answer. bytes counts what was written so
// far, so it is meaningful on failure too.
bool BareLoop(const std::wstring& url, const std::wstring& path, unsigned long long& bytes, std::string& why)
{
    bytes = 0;
    CInternetHandle session(::InternetOpenW(L"bench", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr,
                                            INTERNET_FLAG_DONT_CACHE));
    // A failed session gives a null request, so both failures land in the same branch with the
    // last error of whichever call failed.
    CInternetHandle request(session ? ::InternetOpenUrlW(session.Get(), url.c_str(), nullptr, 0,
                                                         INTERNET_FLAG_RELOAD | INTERNET_FLAG_DONT_CACHE, 0)
                                    : nullptr);
    if (!request) {
        why = "the store did not answer " + WideToUtf8(url) + " (" + LastErrorText(::GetLastError()) + ")";
        return false;
    }
    // If the query fails, status stays 0 and is reported as status 0.
    DWORD status = 0, size = sizeof(status);
    ::HttpQueryInfoW(request.Get(), HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &size, nullptr);
    if (status != 200) {
        why = "the store answered " + WideToUtf8(url) + " with status " + std::to_string(status);
        return false;
    }
    CHandle file = CreateOutput(path);
    if (!file) {
        why = "cannot create " + WideToUtf8(path) + " (" + LastErrorText(::GetLastError()) + ")";
        return false;
    }
    std::vector<char> buffer(kTransferChunkSize);
    for (;;) {
        DWORD read = 0, written = 0;
        if (!::InternetReadFile(request.Get(), buffer.data(), kTransferChunkSize, &read)) {
            why = "reading from the store failed after " + std::to_string(bytes) + " bytes (" +
                  LastErrorText(::GetLastError()) + ")";
            return false;
        }
        // A successful read of zero bytes marks the end of the data.
        if (read == 0)
            return true;
        if (!::WriteFile(file.Get(), buffer.data(), read, &written, nullptr) || written != read) {
            why = "cannot write " + WideToUtf8(path) + " (" + LastErrorText(::GetLastError()) + ")";
            return false;
        }
        // Added only after the write, so a failure message counts bytes that reached the file.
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
    // Example: 3,000,000 ticks at 10,000,000 ticks per second gives 0.3 s.
    return static_cast<double>(now.QuadPart - m_start) / frequency.QuadPart;
}

double Median(std::vector<double> values)
{
    // The vector is taken by value, so the caller's order is kept.
    std::sort(values.begin(), values.end());
    // For an even count this is the upper middle: {1, 2, 3, 4} gives 3. Empty gives 0.
    return values.empty() ? 0 : values[values.size() / 2];
}

CSpread SpreadOf(const std::vector<double>& values)
{
    CSpread spread;
    // An empty list gives all three figures as 0.
    if (values.empty())
        return spread;
    auto [least, most] = std::minmax_element(values.begin(), values.end());
    spread.min = *least;
    spread.median = Median(values);
    spread.max = *most;
    return spread;
}

std::string SpreadText(const CSpread& spread, const char* format)
{
    // Each figure gets 32 characters; snprintf cuts a longer one short.
    char figures[3][32];
    std::snprintf(figures[0], sizeof(figures[0]), format, spread.min);
    std::snprintf(figures[1], sizeof(figures[1]), format, spread.median);
    std::snprintf(figures[2], sizeof(figures[2]), format, spread.max);
    return std::string(figures[0]) + " / " + figures[1] + " / " + figures[2];
}

double PeakWorkingSetMiB()
{
    // Only the size member is set, the rest zero, so a failing query reports 0 MiB.
    PROCESS_MEMORY_COUNTERS memory = {sizeof(memory)};
    ::GetProcessMemoryInfo(::GetCurrentProcess(), &memory, sizeof(memory));
    return memory.PeakWorkingSetSize / 1048576.0;
}

double ThreadCpuSeconds()
{
    FILETIME created, exited, kernel, user;
    ::GetThreadTimes(::GetCurrentThread(), &created, &exited, &kernel, &user);
    auto seconds = [](const FILETIME& t) {
        // FILETIME counts 100-nanosecond units: 25,000,000 units give 2.5 s.
        return (static_cast<unsigned long long>(t.dwHighDateTime) << 32 | t.dwLowDateTime) / 1e7;
    };
    return seconds(kernel) + seconds(user);
}

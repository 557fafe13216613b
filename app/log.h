#pragma once
// The diagnostic log: one UTF-16 file shared by every process of the
// program, each process appending its own section between "// BEGIN LOG"
// and "// END LOG". Logging never fails the caller and never throws.
#include "win/scoped_handle.h"
#include <mutex>
#include <string>

class CLogDump {
public:
    // Opens (or starts afresh) the log file at path and writes the header;
    // the first instance created becomes the process's log for LogPrint.
    explicit CLogDump(const std::wstring& path) noexcept;
    // Writes the footer and closes the file.
    ~CLogDump();
    CLogDump(const CLogDump&) = delete;
    CLogDump& operator=(const CLogDump&) = delete;

    bool IsOpen() const noexcept { return m_file.IsValid(); }
    // One write of the text's bytes, flushed at once; 0 while closed.
    int Write(const std::wstring& text) noexcept;

    // The log that LogPrint writes to, or null.
    static CLogDump* Current() noexcept;

    // The largest log that is still appended to at the next start.
    static constexpr unsigned long kMaxSize = 2097152;
    // How long opening and closing wait for "LogEvent", which another process
    // holds while it writes its header or footer. A process that died or
    // hangs while holding it costs a start this much, never the start itself.
    static constexpr unsigned long kEventTimeoutMs = 5000;

private:
    void Open(const std::wstring& path);
    void Close();
    // Waits for "LogEvent"; true when this process now holds it, or when
    // there is no event to wait for. False after the time-out.
    bool TakeEvent() noexcept;

    CHandle m_event;
    CHandle m_file;
    std::mutex m_writeLock;
};

// printf-style with the platform's wide rules (%s is wide text), at most
// 1,023 characters; CR LF is added to a message that does not end with a
// line feed. Returns the write's success, or the negative formatting result.
int LogPrint(const wchar_t* format, ...) noexcept;

// The log file of this user: the log folder followed by "QDMDebug.log";
// empty when there is no log folder.
std::wstring DefaultLogFilePath();

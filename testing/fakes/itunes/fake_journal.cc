/*
 * Holds the journal path and the parsed script for the whole process. LoadFakeConfiguration takes
 * both paths from the registration and parses the script into g_script, which Script() hands out.
 * WriteJournal appends one UTF-8 line per call and does nothing without a journal path.
 */
#include "testing/fakes/itunes/fake_journal.h"

#include "testing/fakes/itunes/fake_registration.h"

#include <sstream>

namespace {

std::wstring g_journalPath;
CFakeScript g_script;

std::string ToUtf8(const std::wstring& text)
{
    // Called first with no buffer to get the byte count; empty text gives 0 and an empty string.
    int size = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                     nullptr, nullptr);
    std::string bytes(size, '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(), size, nullptr,
                          nullptr);
    return bytes;
}

std::wstring FromUtf8(const std::string& bytes)
{
    int size = ::MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    std::wstring text(size, L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), text.data(), size);
    return text;
}

void ParseScriptLine(const std::wstring& line)
{
    std::wistringstream words(line);
    std::wstring verb;
    // The first word picks the setting; unknown verbs and empty lines change nothing.
    words >> verb;
    if (verb == L"fail") {
        std::wstring member, times, result;
        words >> member >> times >> result;
        CFakeScript::CFailure failure;
        // Example: "fail Track.Play 2" makes the next two Track.Play calls return E_FAIL; "always"
        // stores -1. Base 0 below accepts a code in hex with 0x or in decimal.
        failure.remaining = times == L"always" ? -1 : _wtoi(times.c_str());
        if (!result.empty())
            failure.result = static_cast<HRESULT>(wcstoul(result.c_str(), nullptr, 0));
        g_script.failures[member] = failure;
    } else if (verb == L"in-progress") {
        words >> g_script.inProgressPolls;
    } else if (verb == L"no-status") {
        g_script.noStatus = true;
    } else if (verb == L"source") {
        std::wstring name;
        words >> name;
        g_script.extraSources.push_back(name);
    } else if (verb == L"media-folder") {
        // The folder takes the rest of the line, so it may hold spaces; source and playlist names
        // end at the first space.
        std::getline(words >> std::ws, g_script.mediaFolder);
    } else if (verb == L"playlist") {
        int source = 0;
        std::wstring name;
        words >> source >> name;
        g_script.playlists.emplace_back(source, name);
    }
}

} // namespace

HRESULT CFakeScript::NextResult(const std::wstring& member)
{
    auto found = failures.find(member);
    if (found == failures.end() || found->second.remaining == 0)
        return S_OK;
    // Only positive counts go down, so -1 fails on every call.
    if (found->second.remaining > 0)
        --found->second.remaining;
    return found->second.result;
}

CFakeScript& Script() { return g_script; }

void LoadFakeConfiguration()
{
    CFakePaths paths = ReadFakePaths();
    g_journalPath = paths.journal;
    // The journal path is kept even without a script, so calls are still logged.
    if (paths.script.empty())
        return;
    HANDLE file = ::CreateFileW(paths.script.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return;
    std::string text;
    char buffer[4096];
    DWORD got = 0;
    while (::ReadFile(file, buffer, sizeof(buffer), &got, nullptr) && got > 0)
        text.append(buffer, got);
    ::CloseHandle(file);
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        // Lines from a file with CRLF endings lose the carriage return before parsing.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        ParseScriptLine(FromUtf8(line));
    }
}

void WriteJournal(const std::wstring& member, const std::wstring& arguments, HRESULT result)
{
    if (g_journalPath.empty())
        return;
    wchar_t head[64];
    wsprintfW(head, L"%lu\t", ::GetTickCount());
    wchar_t tail[32];
    wsprintfW(tail, L"\t0x%08x\n", static_cast<unsigned>(result));
    std::string line = ToUtf8(head + member + L"\t" + arguments + tail);
    // OPEN_ALWAYS creates the file on the first write, and the shared modes let a test read it
    // while the program runs.
    HANDLE file = ::CreateFileW(g_journalPath.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return;
    DWORD written = 0;
    ::WriteFile(file, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
    ::CloseHandle(file);
}

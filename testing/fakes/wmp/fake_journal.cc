#include "testing/fakes/wmp/fake_journal.h"

#include "win/scoped_handle.h"
#include "win/shell_folders.h"
#include "win/text.h"

#include <sstream>

namespace {

CFakeConfig g_config;

std::vector<std::wstring> SplitList(const std::wstring& text)
{
    std::vector<std::wstring> items;
    std::wstringstream stream(text);
    std::wstring item;
    // Empty items are dropped: "a;;b;" gives a and b.
    while (std::getline(stream, item, L';')) {
        if (!item.empty())
            items.push_back(item);
    }
    return items;
}

} // namespace

std::string ReadFakeFile(const std::wstring& path)
{
    CHandle file(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                               OPEN_EXISTING, 0, nullptr));
    std::string bytes;
    char buffer[4096];
    DWORD read = 0;
    // A file that cannot be opened yields no bytes rather than an error.
    while (file && ::ReadFile(file.Get(), buffer, sizeof(buffer), &read, nullptr) && read > 0)
        bytes.append(buffer, read);
    return bytes;
}

CFakeConfig LoadFakeConfig()
{
    CFakeConfig config;
    std::wstringstream lines(Utf8ToWide(ReadFakeFile(ModuleFolder(CurrentModule()) + L"fake_wmp.ini")));
    std::wstring line;
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == L'\r')
            line.pop_back();
        // Splits at the first '=', so values may themselves contain '='. Keys match
        // case-sensitively, unknown keys are ignored and a later line overrides an earlier one.
        // HasCurrentMedia is true only for exactly "1".
        size_t equals = line.find(L'=');
        if (equals == std::wstring::npos)
            continue;
        std::wstring key = line.substr(0, equals), value = line.substr(equals + 1);
        if (key == L"Journal")
            config.journalPath = value;
        else if (key == L"Library")
            config.libraryPath = value;
        else if (key == L"ReadOnly")
            config.readOnly = SplitList(value);
        else if (key == L"HasCurrentMedia")
            config.hasCurrentMedia = value == L"1";
    }
    g_config = config;
    return config;
}

void Journal(const std::vector<std::wstring>& fields)
{
    std::wstring line;
    for (const std::wstring& field : fields) {
        if (!line.empty())
            line += L'\t';
        // Tabs and line breaks inside a field become spaces, so each record stays on one line with
        // exactly one tab between fields.
        for (wchar_t c : field)
            line += (c == L'\t' || c == L'\r' || c == L'\n') ? L' ' : c;
    }
    std::string bytes = WideToUtf8(line) + "\n";
    CHandle file(::CreateFileW(g_config.journalPath.c_str(), FILE_APPEND_DATA,
                               FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS, 0, nullptr));
    DWORD written = 0;
    // Nothing is written if the journal cannot be opened.
    if (file)
        ::WriteFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

/*
 * Drives the fake player through one fixed settings file. Configure writes the journal and library
 * paths inside this object's scratch folder, together with the read-only attribute names and the
 * current-media flag, and the destructor empties that file. Journal and Calls read back the
 * tab-separated journal of calls the player received. LibraryAttribute looks up one attribute
 * value in the library file the player writes.
 */
#include "tests/titles/wmp_fake_env.h"

#include "tests/support/tab_journal.h"
#include "win/text.h"


const wchar_t CFakeWMP::kPlayerPath[] =
    L"C:\\Program Files\\Quorva Test Fakes\\WMP\\qdm_fake_wmplayer.exe";

std::wstring CFakeWMP::ConfigPath()
{
    return L"C:\\Program Files\\Quorva Test Fakes\\WMP\\fake_wmp.ini";
}

CFakeWMP::CFakeWMP(const COptions& options) { Configure(options); }

CFakeWMP::~CFakeWMP() { WriteFileBytes(ConfigPath(), ""); }

void CFakeWMP::Configure(const COptions& options)
{
    std::wstring text = L"Journal=" + JournalPath() + L"\r\nLibrary=" + (m_folder / L"library.txt") +
                        L"\r\nReadOnly=" + options.readOnly +
                        L"\r\nHasCurrentMedia=" + (options.hasCurrentMedia ? L"1" : L"0") + L"\r\n";
    WriteFileBytes(ConfigPath(), WideToUtf8(text));
}

std::vector<std::vector<std::wstring>> CFakeWMP::Journal() const { return ReadTabSeparatedLines(JournalPath()); }

std::vector<std::vector<std::wstring>> CFakeWMP::Calls(const std::wstring& call) const
{
    std::vector<std::vector<std::wstring>> found;
    for (const auto& line : Journal()) {
        // Empty lines are skipped before their first field is compared.
        if (!line.empty() && line[0] == call)
            found.push_back(line);
    }
    return found;
}

std::wstring CFakeWMP::LibraryAttribute(size_t media, const std::wstring& name) const
{
    std::wstring value;
    for (const auto& line : ReadTabSeparatedLines(m_folder / L"library.txt")) {
        // A library line has the fields "a", the media index, the attribute name and its value.
        // The loop keeps the last match, so a later line for the same attribute overrides an
        // earlier one.
        if (line.size() >= 4 && line[0] == L"a" && line[1] == std::to_wstring(media) && line[2] == name)
            value = line[3];
    }
    return value;
}

#include "testing/fakes/wmp/fake_library.h"

#include "testing/fakes/wmp/fake_journal.h"
#include "win/scoped_handle.h"
#include "win/text.h"

#include <sstream>
#include <windows.h>

// The file: one line per fact, fields separated by tabs.
//   m <source> <tracking id> <name>   a media, numbered from 0 in file order
//   a <media> <attribute> <value>
//   p <name>                          a playlist
//   i <media>                         an item of the latest playlist
namespace {

// getline stops at each tab and drops an empty field after a final tab, while inner empty fields
// stay: "a\t\tb" gives three fields and "a\tb\t" gives two.
std::vector<std::wstring> SplitTabs(const std::wstring& line)
{
    std::vector<std::wstring> fields;
    std::wstringstream stream(line);
    std::wstring field;
    while (std::getline(stream, field, L'\t'))
        fields.push_back(field);
    return fields;
}

// Without this, a tab or line break in a value would add fields or lines to the saved file; "x\ty"
// is saved as "x y".
std::wstring Clean(const std::wstring& text)
{
    std::wstring clean = text;
    for (wchar_t& c : clean) {
        if (c == L'\t' || c == L'\r' || c == L'\n')
            c = L' ';
    }
    return clean;
}

} // namespace

// An unreadable or missing file reads as empty, so the loop never runs and the library is empty.
// Lines are taken in order: an "a" line for a media not yet read, an "i" line before any "p" line
// and unknown tags are all skipped.
std::shared_ptr<CFakeLibrary> CFakeLibrary::Load(const std::wstring& path)
{
    auto library = std::make_shared<CFakeLibrary>();
    library->m_path = path;
    std::wstringstream lines(Utf8ToWide(ReadFakeFile(path)));
    std::wstring line;
    while (std::getline(lines, line)) {
        std::vector<std::wstring> f = SplitTabs(line);
        // The name in an "m" line and the value in an "a" line are optional and default to empty,
        // as SplitTabs drops a trailing empty field.
        if (f.size() >= 3 && f[0] == L"m")
            library->media.push_back({f[1], f[2], f.size() > 3 ? f[3] : L"", {}});
        else if (f.size() >= 3 && f[0] == L"a" && std::stoul(f[1]) < library->media.size())
            library->media[std::stoul(f[1])].attributes.emplace_back(f[2], f.size() > 3 ? f[3] : L"");
        else if (f.size() >= 2 && f[0] == L"p")
            library->playlists.push_back({f[1], {}});
        else if (f.size() >= 2 && f[0] == L"i" && !library->playlists.empty())
            library->playlists.back().media.push_back(std::stoul(f[1]));
    }
    return library;
}

void CFakeLibrary::Save() const
{
    std::wstring text;
    // Each media is followed by its attribute lines, which carry the media's vector index i,
    // matching the count from 0 that Load keeps over "m" lines.
    for (size_t i = 0; i < media.size(); ++i) {
        text += L"m\t" + Clean(media[i].source) + L"\t" + media[i].trackingId + L"\t" +
                Clean(media[i].name) + L"\n";
        for (const auto& attribute : media[i].attributes)
            text += L"a\t" + std::to_wstring(i) + L"\t" + Clean(attribute.first) + L"\t" +
                    Clean(attribute.second) + L"\n";
    }
    for (const CFakePlaylistItem& playlist : playlists) {
        text += L"p\t" + Clean(playlist.name) + L"\n";
        for (size_t item : playlist.media)
            text += L"i\t" + std::to_wstring(item) + L"\n";
    }
    std::string bytes = WideToUtf8(text);
    // CREATE_ALWAYS truncates the old file, so the file holds exactly the current state; if it
    // cannot be opened, nothing is written and Save returns quietly.
    CHandle file(::CreateFileW(m_path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    DWORD written = 0;
    if (file)
        ::WriteFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

// The number is the new media count, so with two media already the third gets a tracking id ending
// in 000000000003, padded to twelve digits, and its index 2 is returned.
size_t CFakeLibrary::AddMedia(const std::wstring& source)
{
    // Tracking identifiers in the player's brace form, numbered so that
    // tests know the album-art file name in advance.
    wchar_t trackingId[64];
    ::wsprintfW(trackingId, L"{00000000-0000-0000-0000-%012u}", static_cast<unsigned>(media.size() + 1));
    media.push_back({source, trackingId, L"", {}});
    return media.size() - 1;
}

// TrackingID and SourceURL come from their own fields, never from the attribute list, so setting
// them through SetAttribute does not change what is read here. An unknown name gives an empty
// string, and the first matching pair wins.
std::wstring CFakeLibrary::Attribute(size_t index, const std::wstring& name) const
{
    if (name == L"TrackingID")
        return media[index].trackingId;
    if (name == L"SourceURL")
        return media[index].source;
    for (const auto& attribute : media[index].attributes) {
        if (attribute.first == name)
            return attribute.second;
    }
    return std::wstring();
}

// Replaces the first pair with this name, or appends one, so names set only this way stay unique
// per media.
void CFakeLibrary::SetAttribute(size_t index, const std::wstring& name, const std::wstring& value)
{
    for (auto& attribute : media[index].attributes) {
        if (attribute.first == name) {
            attribute.second = value;
            return;
        }
    }
    media[index].attributes.emplace_back(name, value);
}

// The dialogs of the program in each of its languages: every template
// exists in English (United States), German and French, the translations
// carry the English controls (ids, kinds, styles) with texts of their own,
// and every text has room in its control.
#include "app/resource_ids.h"
#include "tests/support/screenshot.h"
#include "ui/download_window.h"
#include "win/text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

const LANGID kEnglish = MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US);
const LANGID kGerman = MAKELANGID(LANG_GERMAN, SUBLANG_GERMAN);
const LANGID kFrench = MAKELANGID(LANG_FRENCH, SUBLANG_FRENCH);

struct CDialogCase {
    UINT id;
    const char* name;
};
const CDialogCase kDialogs[] = {
    {IDD_DOWNLOAD_WINDOW, "download window"},
    {IDD_BROWSER_PROMPT, "browser prompt"},
};

struct CControl {
    DWORD id = 0;
    std::wstring windowClass;
    DWORD style = 0;
    std::wstring text;
};

struct CTemplate {
    DWORD style = 0;
    short width = 0, height = 0;
    std::wstring windowClass;
    std::wstring caption;
    std::vector<CControl> controls;
};

// Reads the extended template format that the resource compiler writes
// for DIALOGEX: a header, the font, then one DWORD-aligned item per control.
class CTemplateReader {
public:
    CTemplateReader(const BYTE* data, size_t size) : m_data(data), m_size(size) {}

    bool Read(CTemplate& dialog)
    {
        // The extended format starts with the version 1 and then 0xFFFF; the older DLGTEMPLATE
        // format has neither, so it is refused rather than misread.
        if (Word() != 1 || Word() != 0xFFFF)
            return false;
        Dword();  // help id
        Dword();  // extended style
        dialog.style = Dword();
        // count only bounds the control loop below; the help id, extended style, x and y are read
        // just to move past them.
        WORD count = Word();
        Word();  // x
        Word();  // y
        dialog.width = static_cast<short>(Word());
        dialog.height = static_cast<short>(Word());
        NameOrOrdinal();  // menu
        dialog.windowClass = NameOrOrdinal();
        dialog.caption = String();
        // The font block is present only when DS_SETFONT is in the style, and it must be skipped
        // exactly, or the first control is read from the wrong offset.
        if (dialog.style & DS_SETFONT) {
            Word();   // point size
            Word();   // weight
            Word();   // italic, character set
            String(); // face name
        }
        // Each item starts on a four-byte boundary counted from the template's start; the loop
        // also stops at the first read that ran past the end.
        for (WORD i = 0; i < count && m_ok; ++i) {
            Align();
            CControl control;
            Dword();  // help id
            Dword();  // extended style
            control.style = Dword();
            for (int coordinate = 0; coordinate < 4; ++coordinate)
                Word();
            control.id = Dword();
            control.windowClass = NameOrOrdinal();
            // The text can itself be an ordinal, as for an icon resource, and then comes back as
            // "#" and its number.
            control.text = NameOrOrdinal();
            // extra is a byte count of creation data after the item; skipping it can push m_at
            // past m_size, which the return value then reports as failure.
            WORD extra = Word();
            m_at += extra;
            dialog.controls.push_back(control);
        }
        return m_ok && m_at <= m_size;
    }

private:
    // Past the end it returns 0 and clears m_ok, and every later read fails the same way, so Read
    // checks m_ok once at the end instead of after each field.
    WORD Word()
    {
        if (m_at + 2 > m_size) {
            m_ok = false;
            return 0;
        }
        WORD value;
        std::memcpy(&value, m_data + m_at, 2);
        m_at += 2;
        return value;
    }
    // Low word first: the words 0x0001 then 0x0002 give 0x00020001.
    DWORD Dword()
    {
        DWORD low = Word();
        return low | (static_cast<DWORD>(Word()) << 16);
    }
    // Ends at a zero character or at the end of the data; a string cut off by the end comes back
    // partial with m_ok false.
    std::wstring String()
    {
        std::wstring text;
        while (m_ok) {
            WORD c = Word();
            if (c == 0)
                break;
            text += static_cast<wchar_t>(c);
        }
        return text;
    }
    // A name, or an ordinal (0xFFFF, then the number); the predefined
    // control classes are ordinals, given here by their names.
    std::wstring NameOrOrdinal()
    {
        // The two bytes are looked at before being consumed, so a name is still read from its
        // first character.
        if (m_at + 2 <= m_size && m_data[m_at] == 0xFF && m_data[m_at + 1] == 0xFF) {
            Word();
            WORD ordinal = Word();
            static const wchar_t* const kClasses[] = {L"Button", L"Edit", L"Static", L"ListBox",
                                                      L"ScrollBar", L"ComboBox"};
            // Ordinals 0x80 to 0x85 are the six predefined classes in kClasses' order; any other,
            // e.g. 0x86, becomes "#134".
            if (ordinal >= 0x80 && ordinal <= 0x85)
                return kClasses[ordinal - 0x80];
            return L"#" + std::to_wstring(ordinal);
        }
        return String();
    }
    // Rounds up to a multiple of four: 13 becomes 16, 16 stays 16.
    void Align() { m_at = (m_at + 3) & ~static_cast<size_t>(3); }

    const BYTE* m_data;
    size_t m_size;
    size_t m_at = 0;
    // Turns false at the first read that runs out of data and never turns back.
    bool m_ok = true;
};

// Called once per language the resource exists in; found is the set TemplateLanguages passes as
// lParam, and returning TRUE continues the enumeration.
BOOL CALLBACK CollectLanguage(HMODULE, LPCWSTR, LPCWSTR, WORD language, LONG_PTR found)
{
    reinterpret_cast<std::set<LANGID>*>(found)->insert(language);
    return TRUE;
}

// A null module means the running executable; an id with no dialog leaves the set empty.
std::set<LANGID> TemplateLanguages(UINT id)
{
    std::set<LANGID> found;
    ::EnumResourceLanguagesW(nullptr, RT_DIALOG, MAKEINTRESOURCEW(id), &CollectLanguage,
                             reinterpret_cast<LONG_PTR>(&found));
    return found;
}

// The template of exactly that language, never a fallback.
const DLGTEMPLATE* TemplateData(UINT id, LANGID language, size_t& size)
{
    // Checking the enumerated languages first is what keeps a missing translation from being
    // answered with some other language's template.
    if (TemplateLanguages(id).count(language) == 0)
        return nullptr;
    HRSRC resource = ::FindResourceExW(nullptr, RT_DIALOG, MAKEINTRESOURCEW(id), language);
    HGLOBAL loaded = resource ? ::LoadResource(nullptr, resource) : nullptr;
    // size is 0 whenever the resource is not found; otherwise it is the byte count the reader is
    // bounded by.
    size = resource ? ::SizeofResource(nullptr, resource) : 0;
    return loaded ? static_cast<const DLGTEMPLATE*>(::LockResource(loaded)) : nullptr;
}

bool ReadTemplate(UINT id, LANGID language, CTemplate& dialog)
{
    size_t size = 0;
    const DLGTEMPLATE* data = TemplateData(id, language, size);
    // False both for a template that is missing in that language and for one the reader cannot
    // parse.
    return data && CTemplateReader(reinterpret_cast<const BYTE*>(data), size).Read(dialog);
}

TEST(DialogLanguagesTest, EveryDialogExistsInEnglishGermanAndFrench)
{
    // Whole sets are compared, so an extra language fails as much as a missing one.
    for (const CDialogCase& dialog : kDialogs)
        EXPECT_EQ((std::set<LANGID>{kEnglish, kGerman, kFrench}), TemplateLanguages(dialog.id))
            << dialog.name;
}

// An exact text a translation must carry, for a control found by id or for the caption.
struct CTextCase {
    UINT dialog;
    LANGID language;
    int control;  // 0: the caption
    const wchar_t* text;
};

TEST(DialogLanguagesTest, TranslationsKeepTheEnglishControlsWithTextsOfTheirOwn)
{
    // The window class and the program's name stay: other processes find
    // the download window by its class, and the name is never translated.
    const CTextCase expected[] = {
        {IDD_DOWNLOAD_WINDOW, kGerman, 0, L"Quorva-Downloads"},
        {IDD_DOWNLOAD_WINDOW, kGerman, IDHELP, L"Hilfe"},
        {IDD_DOWNLOAD_WINDOW, kGerman, IDC_DOWNLOADS_FOLDER, L"Download-Ordner"},
        {IDD_DOWNLOAD_WINDOW, kGerman, IDC_CLEAR_COMPLETED, L"Abgeschlossene entfernen"},
        {IDD_DOWNLOAD_WINDOW, kFrench, 0, L"Téléchargements Quorva"},
        {IDD_DOWNLOAD_WINDOW, kFrench, IDHELP, L"Aide"},
        {IDD_DOWNLOAD_WINDOW, kFrench, IDC_DOWNLOADS_FOLDER, L"Dossier de téléchargement"},
        {IDD_DOWNLOAD_WINDOW, kFrench, IDC_CLEAR_COMPLETED, L"Effacer les terminés"},
        {IDD_BROWSER_PROMPT, kGerman, 0, L"Quorva Download Manager"},
        {IDD_BROWSER_PROMPT, kGerman, IDC_DONT_SHOW_AGAIN, L"Diese Meldung nicht mehr anzeigen"},
        {IDD_BROWSER_PROMPT, kGerman, IDCANCEL, L"Abbrechen"},
        {IDD_BROWSER_PROMPT, kGerman, IDHELP, L"Hilfe"},
        {IDD_BROWSER_PROMPT, kFrench, 0, L"Quorva Download Manager"},
        {IDD_BROWSER_PROMPT, kFrench, IDC_DONT_SHOW_AGAIN, L"Ne plus afficher ce message"},
        {IDD_BROWSER_PROMPT, kFrench, IDCANCEL, L"Annuler"},
        {IDD_BROWSER_PROMPT, kFrench, IDHELP, L"Aide"},
    };
    // Texts that read the same in every language.
    const std::set<std::wstring> international = {L"OK", L""};

    // English is the reference each translation is compared with.
    for (const CDialogCase& dialog : kDialogs) {
        CTemplate english;
        ASSERT_TRUE(ReadTemplate(dialog.id, kEnglish, english)) << dialog.name;
        for (LANGID language : {kGerman, kFrench}) {
            SCOPED_TRACE(std::string(dialog.name) + (language == kGerman ? " in German" : " in French"));
            CTemplate translated;
            ASSERT_TRUE(ReadTemplate(dialog.id, language, translated));
            EXPECT_EQ(english.style, translated.style);
            EXPECT_EQ(english.windowClass, translated.windowClass);
            // An assertion, because the loop below pairs controls by position: a translation must
            // list the same controls in the same order, not only the same set.
            ASSERT_EQ(english.controls.size(), translated.controls.size());
            for (size_t i = 0; i < english.controls.size(); ++i) {
                const CControl& theirs = english.controls[i];
                const CControl& ours = translated.controls[i];
                EXPECT_EQ(theirs.id, ours.id) << i;
                EXPECT_EQ(theirs.windowClass, ours.windowClass) << i;
                EXPECT_EQ(theirs.style, ours.style) << i;
                // A text that is empty in English must stay empty, and one that is not must not
                // become empty.
                EXPECT_EQ(theirs.text.empty(), ours.text.empty()) << i;
                // A text outside the international set that equals the English one counts as
                // untranslated: "Cancel" left in the German template fails, while "OK" passes.
                if (international.count(theirs.text) == 0)
                    EXPECT_NE(theirs.text, ours.text) << "untranslated: " << WideToUtf8(ours.text);
            }
            // Only the rows for this dialog and language apply; their controls are looked up by
            // id, not by position.
            for (const CTextCase& c : expected) {
                if (c.dialog != dialog.id || c.language != language)
                    continue;
                if (c.control == 0) {
                    EXPECT_EQ(c.text, translated.caption);
                    continue;
                }
                auto control = std::find_if(translated.controls.begin(), translated.controls.end(),
                                            [&](const CControl& x) { return x.id == static_cast<DWORD>(c.control); });
                // An assertion, because control is dereferenced on the next line.
                ASSERT_NE(translated.controls.end(), control) << c.control;
                EXPECT_EQ(c.text, control->text) << c.control;
            }
        }
    }
}

// TRUE for WM_INITDIALOG lets the system set the default focus; FALSE for every other message
// leaves it to the default dialog handling, so the template shows as compiled.
INT_PTR CALLBACK PlainDialogProc(HWND, UINT message, WPARAM, LPARAM)
{
    return message == WM_INITDIALOG;
}

std::wstring WindowText(HWND window)
{
    // Longer texts come back cut to 1023 characters.
    wchar_t text[1024] = L"";
    ::GetWindowTextW(window, text, 1024);
    return text;
}

std::wstring ClassOf(HWND window)
{
    wchar_t name[64] = L"";
    ::GetClassNameW(window, name, 64);
    return name;
}

// Why a control's text does not fit it, or empty when it does. Pushbuttons
// and check boxes keep their text on one line; static texts wrap by words.
std::string WhyTextDoesNotFit(HWND control)
{
    std::wstring text = WindowText(control);
    // A list box shows items rather than its window text, so it is skipped like an empty text.
    if (text.empty() || ClassOf(control) == L"ListBox")
        return std::string();
    RECT client;
    ::GetClientRect(control, &client);
    HDC dc = ::GetDC(control);
    // Measures with the font the control draws with; the previously selected object is kept so it
    // can be put back before the DC is released.
    HGDIOBJ old = ::SelectObject(dc, reinterpret_cast<HGDIOBJ>(::SendMessageW(control, WM_GETFONT, 0, 0)));
    // Starting at the control's width lets DT_WORDBREAK wrap where the static control would;
    // DT_CALCRECT only fills in the size and draws nothing.
    RECT needed = {0, 0, client.right, 0};
    LONG style = ::GetWindowLongW(control, GWL_STYLE);
    std::string why;
    if (ClassOf(control) == L"Static") {
        ::DrawTextW(dc, text.c_str(), -1, &needed, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
        // E.g. a text that wraps to three lines of 16 pixels needs 48; in a 40-pixel-high static
        // this reports "needs 48 pixels of height, has 40".
        if (needed.bottom > client.bottom)
            why = "needs " + std::to_string(needed.bottom) + " pixels of height, has " +
                  std::to_string(client.bottom);
    } else {
        ::DrawTextW(dc, text.c_str(), -1, &needed, DT_CALCRECT | DT_SINGLELINE);
        // Room for the button's frame and focus rectangle, or for the box.
        bool checkBox = (style & BS_TYPEMASK) == BS_AUTOCHECKBOX || (style & BS_TYPEMASK) == BS_CHECKBOX;
        // For a text 60 pixels wide, a 66-pixel pushbutton needs 60 + 8 = 68 and fails; a check
        // box needs the system's check mark width plus 4 instead of 8.
        LONG decoration = checkBox ? ::GetSystemMetrics(SM_CXMENUCHECK) + 4 : 8;
        if (needed.right + decoration > client.right)
            why = "needs " + std::to_string(needed.right + decoration) + " pixels of width, has " +
                  std::to_string(client.right);
    }
    ::SelectObject(dc, old);
    ::ReleaseDC(control, dc);
    // The message leads with the quoted text, so a failure names its control.
    return why.empty() ? why : "\"" + WideToUtf8(text) + "\" " + why;
}

std::vector<HWND> Children(HWND dialog)
{
    std::vector<HWND> children;
    // Only direct children, in z-order; controls inside a nested child window are not visited.
    for (HWND child = ::GetWindow(dialog, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
        children.push_back(child);
    return children;
}

TEST(DialogLanguagesTest, EveryTextHasRoomAndNoControlOverlapsAnother)
{
    // The download window's template names its own window class, which must be registered before
    // CreateDialogIndirectParamW can build the dialog.
    ASSERT_TRUE(RegisterDownloadWindowClass());
    const std::wstring screenshots = ScreenshotFolder();
    // Screenshots are optional: an empty folder name turns them off.
    if (!screenshots.empty())
        ::CreateDirectoryW(screenshots.c_str(), nullptr);
    const std::pair<LANGID, const char*> languages[] = {
        {kEnglish, "en"}, {kGerman, "de"}, {kFrench, "fr"}};
    for (const CDialogCase& dialog : kDialogs) {
        for (const auto& [language, code] : languages) {
            SCOPED_TRACE(std::string(dialog.name) + " " + code);
            size_t size = 0;
            const DLGTEMPLATE* data = TemplateData(dialog.id, language, size);
            ASSERT_NE(nullptr, data);
            HWND window = ::CreateDialogIndirectParamW(::GetModuleHandleW(nullptr), data, nullptr,
                                                       &PlainDialogProc, 0);
            ASSERT_NE(nullptr, window);
            RECT client;
            ::GetClientRect(window, &client);
            std::vector<HWND> children = Children(window);
            std::vector<RECT> places;
            for (HWND child : children) {
                EXPECT_EQ("", WhyTextDoesNotFit(child));
                RECT place;
                ::GetWindowRect(child, &place);
                ::MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&place), 2);
                RECT inside;
                ::IntersectRect(&inside, &place, &client);
                // The intersection equals the control's rectangle only when the control lies
                // wholly inside the client area.
                EXPECT_TRUE(::EqualRect(&inside, &place)) << "outside the window: " << WideToUtf8(WindowText(child));
                places.push_back(place);
            }
            // Each pair once; rectangles that only touch at an edge do not intersect, so adjacent
            // controls pass.
            for (size_t i = 0; i < places.size(); ++i) {
                for (size_t j = i + 1; j < places.size(); ++j) {
                    RECT both;
                    EXPECT_FALSE(::IntersectRect(&both, &places[i], &places[j]))
                        << WideToUtf8(WindowText(children[i])) << " overlaps "
                        << WideToUtf8(WindowText(children[j]));
                }
            }
            if (!screenshots.empty()) {
                // One picture per dialog and language, e.g. dialog_<id>_de.png.
                std::wstring path = screenshots + L"\\dialog_" + std::to_wstring(dialog.id) + L"_" +
                                    Utf8ToWide(code) + L".png";
                ::ShowWindow(window, SW_SHOWNOACTIVATE);
                EXPECT_TRUE(SaveWindowScreenshot(window, path)) << WideToUtf8(path);
            }
            ::DestroyWindow(window);
        }
    }
}

} // namespace

/*
 * A thread started by the constructor polls every 50 ms, until the timeout, for a #32770 window of
 * this process. It then samples the window's child control texts every 100 ms until they stay the
 * same eight times running or 100 samples pass. It records the caption, optionally ticks a check
 * box, posts a click of the chosen button and sets m_answered. The thread writes those fields
 * without a lock, so Join must return before they are read.
 */
#include "tests/support/dialog_answerer.h"

#include "win/window_search.h"

#include <algorithm>

namespace {

BOOL CALLBACK CollectText(HWND child, LPARAM param)
{
    wchar_t text[1024] = L"";
    ::GetWindowTextW(child, text, 1024);
    // Controls with no text are skipped, so the list holds only controls that show text.
    if (text[0] != L'\0')
        reinterpret_cast<std::vector<std::wstring>*>(param)->push_back(text);
    return TRUE;
}

} // namespace

CDialogAnswerer::CDialogAnswerer(int button, DWORD timeoutMs, int checkBox)
    : m_thread([this, button, timeoutMs, checkBox] { Watch(button, timeoutMs, checkBox); })
{
}

CDialogAnswerer::~CDialogAnswerer() { Join(); }

bool CDialogAnswerer::Join()
{
    if (m_thread.joinable())
        m_thread.join();
    return m_answered;
}

bool CDialogAnswerer::HasControlText(const std::wstring& text) const
{
    return std::find(m_controlTexts.begin(), m_controlTexts.end(), text) != m_controlTexts.end();
}

void CDialogAnswerer::Watch(int button, DWORD timeoutMs, int checkBox)
{
    DWORD start = ::GetTickCount();
    // Unsigned subtraction keeps the timeout correct across the tick count's wraparound.
    while (::GetTickCount() - start < timeoutMs) {
        HWND dialog = FindProcessWindow(::GetCurrentProcessId(), L"#32770", true);
        if (dialog) {
            // The dialog fills its controls after it shows: read them once
            // they have stopped changing.
            std::vector<std::wstring> previous;
            int unchanged = 0;
            for (int sample = 0; sample < 100 && unchanged < 8; ++sample) {
                ::Sleep(100);
                m_controlTexts.clear();
                ::EnumChildWindows(dialog, CollectText, reinterpret_cast<LPARAM>(&m_controlTexts));
                unchanged = m_controlTexts == previous ? unchanged + 1 : 0;
                previous = m_controlTexts;
            }
            wchar_t caption[256] = L"";
            ::GetWindowTextW(dialog, caption, 256);
            m_caption = caption;
            if (checkBox != 0)
                ::SendMessageW(::GetDlgItem(dialog, checkBox), BM_SETCHECK, BST_CHECKED, 0);
            ::PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), 0);
            m_answered = true;
            return;
        }
        ::Sleep(50);
    }
}

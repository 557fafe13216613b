#pragma once
// Answers a dialog the way a user would: a thread watches for a visible
// dialog window of this process, records the texts of its controls, and
// presses a button. Starts watching when constructed; joins when destroyed.
#include <windows.h>
#include <string>
#include <thread>
#include <vector>

class CDialogAnswerer {
public:
    // checkBox, when not 0, is a check box the user ticks before pressing.
    explicit CDialogAnswerer(int button, DWORD timeoutMs = 20000, int checkBox = 0);
    ~CDialogAnswerer();

    // Waits for the answer; true when a dialog was found and answered.
    bool Join();
    const std::wstring& Caption() const { return m_caption; }
    const std::vector<std::wstring>& ControlTexts() const { return m_controlTexts; }
    bool HasControlText(const std::wstring& text) const;

private:
    void Watch(int button, DWORD timeoutMs, int checkBox);

    std::thread m_thread;
    bool m_answered = false;
    std::wstring m_caption;
    std::vector<std::wstring> m_controlTexts;
};

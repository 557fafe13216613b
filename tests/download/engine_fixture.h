#pragma once
// The download window with its engine, on this thread's real message loop,
// against the store simulator, in a registry and a download folder of its own.
#include "download/download_engine.h"
#include "download/download_entry.h"
#include "tests/support/registry_sandbox.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/store_sim_client.h"
#include "ui/download_window.h"

#include <gtest/gtest.h>
#include <functional>
#include <memory>

// The download window with its questions and notices answered by the test:
// yes to every question, notices kept instead of shown. onQuestion, when
// set, runs while the question is "open", as the user's other clicks and
// the workers' messages would be handled by a real message box.
class CScriptedDownloadWindow : public CQDHelperDirectDlg {
public:
    CScriptedDownloadWindow() : CQDHelperDirectDlg(L"", nullptr) {}
    bool AskYesNo(UINT stringId) override
    {
        questions.push_back(stringId);
        if (onQuestion)
            onQuestion();
        return true;
    }
    void ShowNotice(const std::wstring& text, UINT) override { notices.push_back(text); }
    std::vector<UINT> questions;
    std::vector<std::wstring> notices;
    std::function<void()> onQuestion;
};

// States of an entry that may not be there yet (null).
inline bool Running(CDownloadEntry* entry) { return entry && entry->IsRunning(); }
inline bool Done(CDownloadEntry* entry) { return entry && entry->Flags().downloaded; }
inline bool Failed(CDownloadEntry* entry) { return entry && entry->Flags().error && entry->Flags().cancelled; }
// Failed for now, waiting for its automatic retry.
inline bool RetryWaiting(CDownloadEntry* entry)
{
    return entry && entry->Flags().error && !entry->Flags().cancelled && !entry->IsRunning();
}

class EngineTest : public ::testing::Test {
protected:
    CRegistrySandbox sandbox;
    CScratchFolder downloads;
    CScratchFolder descriptors;
    CStoreSimClient store;
    std::unique_ptr<CScriptedDownloadWindow> window;

    void SetUp() override;
    void TearDown() override;

    void OpenWindow();
    // Closes the window as the user would; the engine saves the list.
    void CloseWindow();
    CDownloadEngine& Engine() { return *window->Engine(); }

    // Adds a title to the store and writes a descriptor for it; returns its path.
    std::wstring Descriptor(const std::wstring& productId, unsigned size, const std::wstring& extra = L"");
    // Writes a descriptor for a title the store already has; returns its path.
    std::wstring WriteDescriptor(const std::wstring& productId, const std::string& userId,
                                 const std::string& title, const std::wstring& extra = L"");
    CDownloadEntry* Find(const std::string& productId);
    // Dispatches messages until the condition holds or the time is up.
    bool PumpUntil(const std::function<bool()>& condition, DWORD timeoutMs = 30000);
    void Send(UINT message, CDownloadEntry* entry, WPARAM wParam = 0);
    std::vector<std::string> Requests(const std::string& productId);
    std::string FileBytes(const std::wstring& path) { return ReadFileBytes(path); }
};

#pragma once
// What a test asks of the QuorvaManager stand-in: each option is read from
// an environment variable (for tests that start it themselves) or else from
// a value under HKCU\Software\QDMTestFakes\QuorvaManager (written by the
// harness's install step).
#include <string>

// Journal / QDM_FAKE_QM_JOURNAL: the file the stand-in appends a JSON line
// to for every event.
// RefuseKinds / QDM_FAKE_QM_REFUSE_KINDS: data kinds answered with 0, as
// "2" or "1,2".
// HoldContentFile / QDM_FAKE_QM_HOLD_CONTENT: a content file kept open
// exclusively for the stand-in's whole run.
// Hidden / QDM_FAKE_QM_HIDDEN: "1" gives the window the class
// "QuorvaWndClassStarting" instead, as while QuorvaManager is still starting.
std::wstring FakeOption(const wchar_t* registryName, const wchar_t* environmentName);

// Appends one line (UTF-8) to the journal, if one is set.
void WriteJournalLine(const std::string& line);

std::string JsonText(const std::wstring& text);
std::string JsonBytesText(const std::string& bytes, unsigned codePage);

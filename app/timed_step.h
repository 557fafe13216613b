#pragma once
// A step whose start and duration go to the log: the label when it begins,
// "<label>: execution took <time>" when it ends.
#include <windows.h>
#include <string>

class CTimedStep {
public:
    explicit CTimedStep(std::wstring label);
    ~CTimedStep();
    CTimedStep(const CTimedStep&) = delete;
    CTimedStep& operator=(const CTimedStep&) = delete;

private:
    std::wstring m_label;
    DWORD m_start;
};

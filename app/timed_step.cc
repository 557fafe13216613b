/*
 * Logs its label when created and the elapsed tick count when destroyed; unsigned subtraction
 * survives a tick wrap.
 */
#include "app/timed_step.h"

#include "app/elapsed_time.h"
#include "app/log.h"

CTimedStep::CTimedStep(std::wstring label) : m_label(std::move(label)), m_start(::GetTickCount())
{
    LogPrint(L"%s\n", m_label.c_str());
}

CTimedStep::~CTimedStep()
{
    std::wstring elapsed = FormatElapsedTime(::GetTickCount() - m_start);
    LogPrint(L"%s: execution took %s\n", m_label.c_str(), elapsed.c_str());
}

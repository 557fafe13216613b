#pragma once
// Runs a piece of clean-up when the scope is left, on every path.
#include <utility>

template <typename Action>
class CScopeExit {
public:
    explicit CScopeExit(Action action) : m_action(std::move(action)) {}
    ~CScopeExit() { m_action(); }
    CScopeExit(const CScopeExit&) = delete;
    CScopeExit& operator=(const CScopeExit&) = delete;

private:
    Action m_action;
};

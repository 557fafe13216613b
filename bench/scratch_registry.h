#pragma once
// The engine reads and writes the user's and the machine's settings: a
// benchmark gives it keys of its own, so that it neither sees nor changes
// the prefix's real ones.
#include "win/registry.h"

class CScratchRegistry {
public:
    CScratchRegistry();
    ~CScratchRegistry();
    CScratchRegistry(const CScratchRegistry&) = delete;
    CScratchRegistry& operator=(const CScratchRegistry&) = delete;

private:
    CRegKey m_user, m_machine;
};

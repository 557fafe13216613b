#pragma once
// The usage trace sent after a download session: which of a few things
// happened on this computer, each reported to the store once.
#include <string>

struct UsageConditions {
    bool iPodSeen = false;             // an iPod has been connected to this computer
    bool iTunesImport = false;         // a title went into iTunes in this session
    bool quorvaManagerImport = false;  // the latest import into QuorvaManager succeeded
};

// The conditions as this computer and this process show them.
UsageConditions CurrentUsageConditions();
// The base identifier followed by the identifier of each condition that holds.
std::wstring UsageApplicationText(const UsageConditions& conditions);
// Marks what holds as reported (sub-key \Notify) and, when something that
// holds had not been reported before, tells the store. True when it did.
bool SendUsageTrace(const UsageConditions& conditions, const std::wstring& userAlias);

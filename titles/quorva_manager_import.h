#pragma once
// Adding a title to QuorvaManager, the desktop library application: handed
// to its main window when it runs, else written into its content file.
#include "titles/quorva_manager_install.h"
#include "titles/title_record.h"
#include <string>

// What QuorvaManager does around an import.
enum : int {
    kQuorvaManagerLeaveAsIs = 0,
    // Bring a running QuorvaManager to the front, or start it after writing
    // the content file.
    kQuorvaManagerShowOrStart = 1,
    // Bring a running QuorvaManager to the front; never start it.
    kQuorvaManagerShowIfRunning = 2,
};

// 1 when done (also when there was nothing to do), 0 when not; a running
// QuorvaManager's own answer otherwise. The outcome is noted for the usage
// trace.
int ImportIntoQuorvaManager(const std::wstring& titlePath, int importMode, const CTitleRecord& title);

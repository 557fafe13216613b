#pragma once
// Finding a running program by the file name of one of its modules.

// True when some process has a module whose file name and extension equal
// executableName (case-insensitive). False as well when the system has no
// process-status functions or the processes cannot be listed.
bool IsProcessRunning(const wchar_t* executableName);

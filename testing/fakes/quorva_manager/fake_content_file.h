#pragma once
// QuorvaManager's content file as the stand-in keeps it: made empty for a
// test, and written out as JSON lines for tests that cannot read compound
// files themselves.
#include <string>

// A new content file with a "Settings" storage and, when asked, an inbox
// storage of QuorvaManager's inbox class named "Library Inbox" (QuorvaManager
// finds its inbox by class, never by name).
bool MakeContentFile(const std::wstring& path, bool withInbox);
// One JSON line per element, depth first: storages with their class,
// streams with their bytes in hex and as ANSI text up to the first zero.
bool DumpContentFile(const std::wstring& path, const std::wstring& outputPath);

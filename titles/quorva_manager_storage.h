#pragma once
// Streams of QuorvaManager's content file: text is stored in the thread's
// ANSI code page with one terminating zero byte.
#include "win/com.h"
#include <objidl.h>
#include <string>

// The bytes of a text stream: ANSI text and its terminator.
std::string AnsiStreamText(const std::wstring& text);
std::string StreamText(const std::string& ansiText);

// Creates a stream anew (replacing one of that name) for writing.
HRESULT CreateNewStream(IStorage* storage, const wchar_t* name, ComPtr<IStream>& stream);
// A short write counts as a full medium.
HRESULT WriteAll(IStream* stream, const void* data, size_t size);
// Creates the stream anew and writes the bytes; a failure is logged.
HRESULT WriteStream(IStorage* storage, const wchar_t* name, const std::string& bytes);

// Reads at most maxBytes of a text stream, up to its first zero byte.
bool ReadTextStream(IStorage* storage, const wchar_t* name, size_t maxBytes, std::string& text);

// Opening an existing child storage for reading, to look at it.
HRESULT OpenChildForReading(IStorage* parent, const std::wstring& name, ComPtr<IStorage>& child);

#pragma once
// Paths of the program's own files and of the shell's special folders.
#include <windows.h>
#include <string>

// Full path of a loaded module's file (nullptr: the program's own file).
std::wstring ModuleFilePath(HMODULE module = nullptr);
// Drive and directory of a module's file, with a trailing backslash.
std::wstring ModuleFolder(HMODULE module = nullptr);
// The folder part of a file's path, with its trailing separator; empty when
// the path names no folder.
std::wstring FolderOfPath(const std::wstring& path);
// The module whose code contains this function: the DLL when called from one.
HMODULE CurrentModule();

// A special folder by CSIDL; empty when it cannot be resolved.
std::wstring GetSpecialFolder(int csidl, bool create);
std::wstring WindowsSystemFolder();

std::wstring WithTrailingBackslash(std::wstring path);
std::wstring WithoutTrailingBackslash(std::wstring path);

// Whether two paths name the same file as the file system compares names:
// without regard to case.
bool IsSamePath(const std::wstring& a, const std::wstring& b);

bool PathExists(const std::wstring& path);
bool DirectoryExists(const std::wstring& path);
bool FileExists(const std::wstring& path);
// Creates a folder and any missing parents; true when it exists afterwards.
bool CreateFolderPath(const std::wstring& path);

#pragma once
// The file types, MIME types and player entries that let the browser and
// the shell hand the store's files to this program, and the players play
// the maker's audio files.
#include <windows.h>

// ".qdh" (descriptor) and ".ard" (subscription) with their MIME types and
// opening command, the Netscape-family viewer entries of every user on the
// machine, and then the gathering of playback-position files. Failures are
// logged; the next start tries again. Returns TRUE.
BOOL RegisterDescriptorTypes();

// "LowRiskFileTypes" = ".qdh" for the machine and the current user, so that
// the browser opens a descriptor without a security prompt. Returns TRUE.
BOOL RegisterLowRiskTypes();

// The format code that says "none": no per-user "FormatCode" is written.
constexpr DWORD kNoAudioFormatCode = static_cast<DWORD>(-1);

// Registers one audio extension (without its dot) with Windows Media Player
// and, when portableDeviceFormat is not null, the portable-device format
// map. False at the first key that cannot be created; what was written
// before it stays.
bool RegisterAudioType(const wchar_t* extension, const wchar_t* mimeType, DWORD formatCode,
                       const wchar_t* portableDeviceFormat);

// ".qa" and ".qax", the maker's two audio formats. False when either failed.
bool RegisterQuorvaAudioTypes();

// The uninstall verb: removes the descriptor type, its MIME entry and the
// current user's Netscape viewer entry. The subscription type, Explorer's
// per-user entries, the low-risk list and the audio types stay. Missing
// keys and values are fine. Returns TRUE.
BOOL UnregisterDescriptorTypes();

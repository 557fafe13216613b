#pragma once
// Public interface of QAXSDKWin.dll, the audio-title library. Every function
// returns 0 on success and a QAX_E_ code otherwise (QAXSDKResults.h). The
// program and its other deliverables bind these late (delay-loaded) and find
// the library file themselves. The title file format is described in
// qaxsdk/FORMAT.md.
#include <windows.h>

#include "QAXSDKResults.h"

#ifdef QAXSDK_BUILDING
#define QAXAPI_(type) extern "C" __declspec(dllexport) type __stdcall
#else
#define QAXAPI_(type) extern "C" type __stdcall
#endif
#define QAXAPI QAXAPI_(int)

// An open title: a 32-bit value, valid from a successful open until
// QAXCloseFile. Handles are never reused within a process.
typedef DWORD QAXHANDLE;

// Metadata keys: four ASCII characters packed into 32 bits, the first in the
// top byte, e.g. QAX_KEY('@','t','i','t').
#define QAX_KEY(a, b, c, d) \
    ((DWORD(BYTE(a)) << 24) | (DWORD(BYTE(b)) << 16) | (DWORD(BYTE(c)) << 8) | DWORD(BYTE(d)))

// Read access to a title that is not a local file. Pass a pointer to this
// descriptor as the name of QAXOpenFile: its first field, 0, reads as an
// empty name, which no file has. Every callback returns 0 on success.
#define QAX_STREAM_SIGNATURE 0x42435351u  // "QSCB"
struct QAXStreamCallbacks {
    DWORD emptyName;  // 0
    DWORD signature;  // QAX_STREAM_SIGNATURE
    void* context;    // handed to every callback
    // Exactly count bytes at the current offset, which then advances by count.
    int(__stdcall* read)(void* context, void* buffer, DWORD count);
    // origin 0: from the start; 1: from the current offset; 2: the length minus offset.
    int(__stdcall* seek)(void* context, LONG offset, int origin);
    int(__stdcall* tell)(void* context, DWORD* offset);
    // Told when the library starts and stops using the stream; may do nothing.
    int(__stdcall* open)(void* context);
    int(__stdcall* close)(void* context);
};

// Opening and closing. QAXOpenFile takes a file name in the thread's ANSI
// code page, or a QAXStreamCallbacks descriptor; flags must be 0.
QAXAPI QAXOpenFileWinW(QAXHANDLE* handle, const wchar_t* path);
QAXAPI QAXOpenFile(QAXHANDLE* handle, const void* nameOrStream, DWORD flags);
QAXAPI QAXCloseFile(QAXHANDLE handle);

// Metadata by key. Text is handed out in the thread's ANSI code page, without
// a terminator unless the buffer has room for one; @car (cover image) and
// @tnu (track number low 16 bits, track count high 16) are bytes. A key the
// title lacks has length 0. QAXGetMetadata copies at most byteCount bytes.
QAXAPI QAXGetMetadataInfo(QAXHANDLE handle, DWORD key, void* reserved, DWORD* byteCount);
QAXAPI QAXGetMetadata(QAXHANDLE handle, DWORD key, void* buffer, DWORD byteCount);

// Facts of the audio: milliseconds, bits per second, samples per second,
// channels, and the format code (3 enhanced, 4 to 7 for formats 4 to 1).
QAXAPI QAXGetDuration(QAXHANDLE handle, DWORD* milliseconds);
QAXAPI QAXGetAvgBitrate(QAXHANDLE handle, DWORD* bitsPerSecond);
QAXAPI QAXGetSampleRate(QAXHANDLE handle, DWORD* samplesPerSecond);
QAXAPI QAXGetAudioChannelCount(QAXHANDLE handle, DWORD* channels);
QAXAPI QAXGetFileType(QAXHANDLE handle, DWORD* formatCode);

// The store account name of the title. length: in, the buffer's size in
// characters; out, the characters written before the terminator.
QAXAPI QAXGetUseralias(QAXHANDLE handle, wchar_t* buffer, DWORD* length);
// Seven values the store keeps about the title's origin; null outputs are skipped.
QAXAPI QAXGetOriginalTitle(QAXHANDLE handle, DWORD* value1, DWORD* value2, DWORD* value3,
                           DWORD* value4, DWORD* value5, DWORD* value6, DWORD* value7);

// Chapters: start times in milliseconds for index 0 to count - 1; index
// count gives the end of the title.
QAXAPI QAXGetChapterCount(QAXHANDLE handle, DWORD* count);
QAXAPI QAXGetChapterStartTime(QAXHANDLE handle, DWORD index, DWORD* milliseconds);

// Playback: the position of the next sample, and seeking to a millisecond
// (a position past the end seeks to the end).
QAXAPI QAXGetPlaybackPosition(QAXHANDLE handle, DWORD* milliseconds);
QAXAPI QAXSeek(QAXHANDLE handle, DWORD milliseconds);

// The next encoded frame (at most 1,024 bytes); QAX_E_END_OF_AUDIO after the
// last, QAX_E_DAMAGED_FRAME for a frame that fails its check.
QAXAPI QAXGetEncodedAudio(QAXHANDLE handle, void* frame, DWORD capacity, DWORD* bytes);
// Decodes a frame into interleaved 16-bit PCM appended at pcm. When not all
// of it fits, what fits is written, the rest is kept and QAX_E_BUFFER_FULL
// (-19) is returned; the next call writes the kept PCM first. A null frame of
// 0 bytes writes only the kept PCM.
QAXAPI QAXDecodePCMFrame(QAXHANDLE handle, const void* frame, DWORD frameBytes, void* pcm,
                         DWORD capacity, DWORD* produced);

// Decodes image bytes (BMP, JPEG, GIF, PNG: whatever the platform's picture
// loader reads) into a 32-bit bitmap the caller deletes; null on failure.
// width and height: in, the size to fit to (null or 0: the image's own
// size); out, the bitmap's size. background: the colour around a fitted
// image, or -1 for the window colour. flags: QAX_IMAGE_KEEP_ASPECT keeps the
// proportions (otherwise the image is stretched to the size);
// QAX_IMAGE_CENTER makes the bitmap exactly the size with the image centred
// (otherwise it is as large as the fitted image); -1 means both.
#define QAX_IMAGE_KEEP_ASPECT 2
#define QAX_IMAGE_CENTER 4
QAXAPI_(HBITMAP) LoadImageFromData(const void* bytes, DWORD count, int* width, int* height,
                                   COLORREF background, int flags);

// Security helpers: open a registry key (and its sub-keys), a folder (and
// what it holds) or one file to every user account, so that all users of the
// computer may write there.
QAXAPI EnableRegistryKeySecurity(HKEY root, const wchar_t* keyPath);
QAXAPI EnableDirectorySecurity(const wchar_t* folderPath);
QAXAPI SetFileEveryoneAllowedAccess(const wchar_t* filePath);

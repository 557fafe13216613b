#pragma once
// Result codes of QAXSDKWin.dll. Every function returns 0 on success; the
// codes below tell the failures apart. Free of Windows headers so that the
// title-file reader, which uses them too, builds on any system.

#define QAX_OK 0
#define QAX_E_INVALID_HANDLE 1    // no open title has this handle
#define QAX_E_INVALID_ARGUMENT 2  // a required pointer is null or a value is out of range
#define QAX_E_CANNOT_OPEN 3       // the file or stream cannot be opened or read
#define QAX_E_NOT_A_TITLE 4       // the bytes are not a title, or its tables are damaged
#define QAX_E_DAMAGED_FRAME 5     // an audio frame fails its check; the frames before it are fine
#define QAX_E_END_OF_AUDIO 6      // no more encoded audio after the current position
#define QAX_E_BUFFER_TOO_SMALL 7  // the caller's buffer cannot hold one frame
#define QAX_E_OUT_OF_MEMORY 8
#define QAX_E_NO_IMAGE 9          // image bytes the platform cannot decode
// The PCM buffer is full: what fitted was written, the rest of the frame is
// kept and handed out first by the next decoding call.
#define QAX_E_BUFFER_FULL (-19)

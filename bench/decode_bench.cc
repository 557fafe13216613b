// Decoding speed of the library: seconds of audio decoded per second of CPU
// for a long title, as a player pulls it (one-second buffers), against a
// baseline of reading the same file's bytes in frame-sized reads.
// Usage: decode_bench.exe <title>
#include "bench/bench_support.h"
#include "qaxsdk/include/QAXSDKWin.h"
#include "win/scoped_handle.h"

#include <cstdio>
#include <vector>

namespace {

// Bytes of PCM, or -1 when decoding failed before the end.
long long DecodeAll(QAXHANDLE handle, DWORD bufferBytes)
{
    std::vector<BYTE> buffer(bufferBytes);
    BYTE frame[1024];
    long long total = 0;
    DWORD filled = 0;
    for (;;) {
        DWORD bytes = 0;
        int result = QAXGetEncodedAudio(handle, frame, sizeof frame, &bytes);
        if (result == QAX_E_END_OF_AUDIO)
            return total + filled;
        if (result != QAX_OK)
            return -1;
        DWORD produced = 0;
        result = QAXDecodePCMFrame(handle, frame, bytes, buffer.data() + filled, bufferBytes - filled, &produced);
        filled += produced;
        // As a player does: a full buffer, or one nearly full, is handed on.
        while (result == QAX_E_BUFFER_FULL || bufferBytes - filled < 4096) {
            total += filled;
            filled = 0;
            if (result != QAX_E_BUFFER_FULL)
                break;
            result = QAXDecodePCMFrame(handle, nullptr, 0, buffer.data(), bufferBytes, &produced);
            filled = produced;
        }
        if (result != QAX_OK)
            return -1;
    }
}

long long ReadAll(const wchar_t* path)
{
    CHandle file(::CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    if (!file.IsValid())
        return -1;
    BYTE buffer[1024];
    long long total = 0;
    DWORD read = 0;
    while (::ReadFile(file.Get(), buffer, sizeof buffer, &read, nullptr) && read != 0)
        total += read;
    return total;
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: qaxsdk_decode_bench <title>\n");
        return 2;
    }
    QAXHANDLE handle = 0;
    if (QAXOpenFileWinW(&handle, argv[1]) != QAX_OK) {
        std::fprintf(stderr, "cannot open the title\n");
        return 1;
    }
    DWORD durationMs = 0, rate = 0, channels = 0;
    QAXGetDuration(handle, &durationMs);
    QAXGetSampleRate(handle, &rate);
    QAXGetAudioChannelCount(handle, &channels);

    double start = ThreadCpuSeconds();
    long long readBytes = ReadAll(argv[1]);
    double readCpu = ThreadCpuSeconds() - start;

    start = ThreadCpuSeconds();
    long long pcmBytes = DecodeAll(handle, rate * channels * 2);
    double decodeCpu = ThreadCpuSeconds() - start;
    QAXCloseFile(handle);
    if (pcmBytes < 0 || readBytes < 0) {
        std::fprintf(stderr, "decoding or reading failed\n");
        return 1;
    }

    const double audioSeconds = pcmBytes / 2.0 / channels / rate;
    // The thread clock ticks coarsely under some systems: never divide by 0.
    const double tick = 0.001;
    std::printf("title: %.0f s of audio (%lu ms), %lld bytes\n", audioSeconds, durationMs, readBytes);
    std::printf("decoding: %.2f s of CPU, %.0f seconds of audio per CPU second (x real time)\n",
                decodeCpu, audioSeconds / (decodeCpu > tick ? decodeCpu : tick));
    std::printf("baseline, reading the file in 1,024-byte reads: %.2f s of CPU\n", readCpu);
    std::printf("decoding costs %.1f times the plain read\n", decodeCpu / (readCpu > tick ? readCpu : tick));
    return 0;
}

/*
 * Works on the operation status object iTunes returns for an add. WaitForITunesOperation polls the
 * object's InProgress property and handles the thread's messages between polls, until the add ends
 * or the object stops answering. FirstTrackLocation and SetITunesTrackProperties then read its
 * Tracks collection, which counts from one. SetITunesTrackProperties walks every track and sets
 * comment, album, track numbering and artwork from the title record. Each change except the
 * comment goes through WithAttempts, so a track iTunes is still busy with gets up to three tries,
 * two seconds apart.
 */
#include "titles/itunes_tracks.h"

#include "app/log.h"
#include "titles/automation_call.h"

#include <windows.h>

namespace {

constexpr DWORD kPollIntervalMs = 100;
constexpr int kAttempts = 3;
// iTunes refuses changes to a track it is still processing; it accepts them
// a little later.
constexpr DWORD kRetryPauseMs = 2000;

// Handles this thread's messages for about the given time, so windows keep working during the
// wait. MsgWaitForMultipleObjects sleeps until a message arrives or the rest of the time is used
// up: for example, 100 ms with 30 already spent waits at most 70 more.
void DispatchMessagesFor(DWORD milliseconds)
{
    DWORD start = ::GetTickCount();
    for (;;) {
        MSG message;
        while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT) {
                // The thread's own loop must still see it.
                ::PostQuitMessage(static_cast<int>(message.wParam));
                return;
            }
            ::TranslateMessage(&message);
            ::DispatchMessageW(&message);
        }
        // The unsigned subtraction still gives the right difference when GetTickCount wraps
        // between start and now.
        DWORD elapsed = ::GetTickCount() - start;
        if (elapsed >= milliseconds)
            return;
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, milliseconds - elapsed, QS_ALLINPUT);
    }
}

// Calls change once and, while it fails, up to kAttempts - 1 more times with kRetryPauseMs between
// calls, returning the last result. With 3 attempts, a lasting failure costs two 2-second pauses
// (4 seconds), and Sleep handles no messages during them.
template <typename Change>
HRESULT WithAttempts(Change change)
{
    HRESULT hr = change();
    for (int attempt = 1; FAILED(hr) && attempt < kAttempts; ++attempt) {
        ::Sleep(kRetryPauseMs);
        hr = change();
    }
    return hr;
}

// True only for an existing file; a directory of that name counts as missing.
bool FileExists(const std::wstring& path)
{
    DWORD attributes = ::GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// The comment is set once and its result is ignored. Album, track numbers and artwork each get
// retries and only log a lasting failure, so one refused property does not stop the others.
void SetTrackProperties(IDispatch* track, long index, const CTitleRecord& title,
                        const std::wstring& titlePath, const std::wstring& coverImagePath)
{
    PutProperty(track, L"Comment", CVariant(title.shortDescription));

    // A child title goes into its parent title's album, so all children of one parent share it; a
    // title without a parent uses its own short title.
    const std::wstring& album = title.parentTitle.empty() ? title.shortTitle : title.parentTitle;
    HRESULT hr = WithAttempts([&] { return PutProperty(track, L"Album", CVariant(album)); });
    if (FAILED(hr))
        LogPrint(L"IITTrack::put_Album(%s) returned 0x%08x for index = %d and file %s (2)", album.c_str(), hr,
                 index, titlePath.c_str());

    // Numbering is written only when both number and count are non-zero, so either both values are
    // set or neither is.
    if (title.trackNumber != 0 && title.trackCount != 0) {
        long number = title.trackNumber;
        hr = WithAttempts([&] { return PutProperty(track, L"TrackNumber", CVariant(number)); });
        if (FAILED(hr))
            LogPrint(L"IITTrack::put_TrackNumber(%d) returned 0x%08x for index = %d and file %s (2)", number, hr,
                     index, titlePath.c_str());
        long count = title.trackCount;
        hr = WithAttempts([&] { return PutProperty(track, L"TrackCount", CVariant(count)); });
        if (FAILED(hr))
            LogPrint(L"IITTrack::put_TrackCount(%d) returned 0x%08x for index = %d and file %s (2)", count, hr,
                     index, titlePath.c_str());
    }

    // Artwork is added only when a cover path is given and a file exists at that path.
    if (!coverImagePath.empty() && FileExists(coverImagePath)) {
        hr = WithAttempts([&] {
            return CallMethod(track, L"AddArtworkFromFile", Arguments(coverImagePath));
        });
        if (FAILED(hr))
            LogPrint(L"IITTrack::raw_AddArtworkFromFile(%s) returned 0x%08x for index = %d (2)",
                     coverImagePath.c_str(), hr, index);
    }
}

} // namespace

void WaitForITunesOperation(IDispatch* operation)
{
    // A status object that can no longer answer (iTunes went away) has
    // nothing more to wait for.
    bool inProgress = false;
    while (SUCCEEDED(GetBoolProperty(operation, L"InProgress", inProgress)) && inProgress)
        DispatchMessagesFor(kPollIntervalMs);
}

// Takes item 1 because iTunes collections count from one. Any failed call, a null object or an
// empty collection gives an empty string.
std::wstring FirstTrackLocation(IDispatch* operation)
{
    ComPtr<IDispatch> tracks;
    long count = 0;
    if (FAILED(GetObjectProperty(operation, L"Tracks", {}, tracks)) || !tracks ||
        FAILED(GetLongProperty(tracks.Get(), L"Count", count)) || count < 1)
        return L"";
    ComPtr<IDispatch> track;
    std::wstring location;
    if (FAILED(GetObjectProperty(tracks.Get(), L"Item", Arguments(1L), track)) || !track ||
        FAILED(GetTextProperty(track.Get(), L"Location", location)))
        return L"";
    return location;
}

HRESULT SetITunesTrackProperties(IDispatch* operation, const CTitleRecord& title,
                                 const std::wstring& titlePath, const std::wstring& coverImagePath,
                                 ComPtr<IDispatch>& lastTrack)
{
    ComPtr<IDispatch> tracks;
    HRESULT hr = GetObjectProperty(operation, L"Tracks", {}, tracks);
    if (FAILED(hr)) {
        LogPrint(L"IITTrackCollection::raw_GetTracks returned 0x%08x", hr);
        return hr;
    }
    long count = 0;
    // Without a collection or a count there is nothing to set, and the call counts as done; only
    // failures to get the collection or an item are returned.
    if (!tracks || FAILED(GetLongProperty(tracks.Get(), L"Count", count)))
        return S_OK;
    for (long index = 1; index <= count; ++index) {
        ComPtr<IDispatch> track;
        hr = GetObjectProperty(tracks.Get(), L"Item", Arguments(index), track);
        if (FAILED(hr)) {
            LogPrint(L"IITTrackCollection::get_Item returned 0x%08x for index = %d", hr, index);
            return hr;
        }
        // A null item is skipped and leaves lastTrack as it was.
        if (!track)
            continue;
        // lastTrack is replaced before the properties are set, so it holds the final non-null
        // track even when that track's changes failed.
        lastTrack = track;
        SetTrackProperties(track.Get(), index, title, titlePath, coverImagePath);
    }
    return S_OK;
}

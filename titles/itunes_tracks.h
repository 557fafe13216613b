#pragma once
// What iTunes answers an add with: an operation status object that runs on
// for a while and then holds the tracks it added.
#include "titles/title_record.h"
#include "win/com.h"

#include <oaidl.h>
#include <string>

// Waits while the operation is in progress, dispatching this thread's
// messages in between so that windows stay responsive.
void WaitForITunesOperation(IDispatch* operation);

// The file location of the operation's first track; empty when it has none.
std::wstring FirstTrackLocation(IDispatch* operation);

// Sets comment, album, track numbering and artwork on every track the
// operation holds; lastTrack receives the last track handled (it stays as
// it was when there is none). Returns the failure that stopped the walk.
HRESULT SetITunesTrackProperties(IDispatch* operation, const CTitleRecord& title,
                                 const std::wstring& titlePath, const std::wstring& coverImagePath,
                                 ComPtr<IDispatch>& lastTrack);

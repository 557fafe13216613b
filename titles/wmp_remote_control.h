#pragma once
// The player control, created remotely in a hidden host window of this
// thread. The window and the control live as long as the object.
#include "win/control_host.h"

#include <wmp.h>

class CRemoteWMPControl {
public:
    // Creates the host, the remote host behind its site and the control;
    // each failure is logged and its result returned.
    HRESULT Create();
    IWMPPlayer4* Player() const { return m_player.Get(); }

private:
    // Declared first: the player is released before the host goes away.
    CControlHost m_host;
    ComPtr<IWMPPlayer4> m_player;
};

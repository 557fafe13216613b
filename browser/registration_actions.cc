#include "browser/registration_actions.h"

#include "app/log.h"
#include "app/settings_values.h"
#include "browser/file_types.h"
#include "qaxsdk/include/QAXSDKWin.h"

void PerformRegistrationActions()
{
    RegisterDescriptorTypes();
    // UpdateChrome(): comes with the browser-configuration work.
    // QuorvaUpdateFireFoxConfig() with its "Before"/"After" log lines: comes with the
    // browser-configuration work.

    // The registrations may have created these keys under this account;
    // every other user of the machine must be able to write them too.
    EnableRegistryKeySecurity(HKEY_LOCAL_MACHINE, MachineSettings::KeyPath);
    EnableRegistryKeySecurity(HKEY_CURRENT_USER, MachineSettings::UserKeyPath);
    LogPrint(L"PerformRegistrationActions:\tEnd of QuorvaUpdateFireFoxConfig\n");
}

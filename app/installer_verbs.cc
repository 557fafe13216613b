/*
 * Carries out an installer verb. RegServer and Install both add shortcuts, run the registration
 * actions and mark the program installed; Install also adds the startup shortcut. UnregServer
 * removes the descriptor types and clears the mark, and other verbs do nothing.
 */
#include "app/installer_verbs.h"

#include "app/settings.h"
#include "app/settings_values.h"
#include "app/shortcuts.h"
#include "browser/file_types.h"
#include "browser/registration_actions.h"

// A step that fails is logged by itself and the next step still runs.
void RunInstallerVerb(QdmInstallerVerb verb)
{
    switch (verb) {
    case QdmInstallerVerb::RegServer:
        CreateDownloadManagerShortcuts(kStartMenuShortcut);
        PerformRegistrationActions();
        SetSettingDword(L"", Settings::DownloadManagerInstalled, 1);
        break;
    case QdmInstallerVerb::Install:
        CreateDownloadManagerShortcuts(kStartMenuShortcut | kStartupShortcut);
        PerformRegistrationActions();
        SetSettingDword(L"", Settings::DownloadManagerInstalled, 1);
        break;
    case QdmInstallerVerb::UnregServer:
        UnregisterDescriptorTypes();
        SetSettingDword(L"", Settings::DownloadManagerInstalled, 0);
        break;
    default:
        break;
    }
}

#include "titles/format_warning.h"

#include <atomic>

namespace {
// Installed by the window thread, used by the post-download worker.
std::atomic<IFormatWarning*> g_warning{nullptr};
} // namespace

void InstallFormatWarning(IFormatWarning* warning) { g_warning = warning; }

void ShowFormatWarning(const std::wstring& playerName)
{
    if (IFormatWarning* warning = g_warning)
        warning->Show(playerName);
}

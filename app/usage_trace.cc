/*
 * Collects three yes-or-no facts about this computer and session and builds an application text
 * from a base identifier plus one identifier per fact that holds. That text is sent to a store
 * endpoint. The Notify sub-key stores 1 under each identifier once it is reported, and this
 * decides whether a later call sends anything.
 */
#include "app/usage_trace.h"

#include "app/endpoints.h"
#include "app/settings.h"
#include "app/settings_values.h"
#include "download/qdm_internet_request.h"
#include "titles/import_session.h"
#include "win/registry.h"

namespace {

const wchar_t kBaseIdentifier[] = L"QRVV2342QM042604_";

struct Identifier {
    const wchar_t* name;
    // A member pointer into UsageConditions, so the one table drives both the text and the
    // reporting.
    bool UsageConditions::*condition;
};

const Identifier kIdentifiers[] = {
    {L"QRVV2340QM042604_", &UsageConditions::iPodSeen},
    {L"QRVV2341QM042604_", &UsageConditions::iTunesImport},
    {L"QRVV2343QM042604_", &UsageConditions::quorvaManagerImport},
};

bool IPodSeen()
{
    CRegKey deviceLibrary;
    std::wstring drive;
    return deviceLibrary.Open(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Apple Computer, Inc.\\iPod\\DeviceLib",
                              KEY_READ) == ERROR_SUCCESS &&
           deviceLibrary.ReadString(L"LastSeenDriveLetter", drive) == ERROR_SUCCESS;
}

} // namespace

UsageConditions CurrentUsageConditions()
{
    UsageConditions conditions;
    conditions.iPodSeen = IPodSeen();
    conditions.iTunesImport = ITunesImportedThisSession();
    conditions.quorvaManagerImport = LastQuorvaManagerImportSucceeded();
    return conditions;
}

std::wstring UsageApplicationText(const UsageConditions& conditions)
{
    std::wstring text = kBaseIdentifier;
    for (const Identifier& identifier : kIdentifiers) {
        if (conditions.*identifier.condition)
            text += identifier.name;
    }
    return text;
}

bool SendUsageTrace(const UsageConditions& conditions, const std::wstring& userAlias)
{
    bool due = false;
    for (const Identifier& identifier : kIdentifiers) {
        if (!(conditions.*identifier.condition))
            continue;
        // due turns true once any holding condition was not yet stored as 1. Every holding one is
        // then marked before the request is made, whatever the request answers.
        due = due || GetSettingDword(Settings::NotifySubPath, identifier.name, 0) != 1;
        SetSettingDword(Settings::NotifySubPath, identifier.name, 1);
    }
    if (!due)
        return false;
    const std::wstring url = EndpointUrl(Endpoint::MainStore, L"/cgi-bin/quorvamanager/dhtrace.pl?useralias=") +
                             userAlias + L"&application=" + UsageApplicationText(conditions) + L"&device=";
    CMemoryOutput answer;
    std::wstring contentType;
    // The answer and content type are discarded; true means only that the request was made.
    QDM_OpenURL(nullptr, url, answer, contentType, nullptr, 0, false, L"", nullptr, nullptr, false);
    return true;
}

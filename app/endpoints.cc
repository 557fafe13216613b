/*
 * A fixed table maps each Endpoint to a value name and a built-in host. A machine registry value
 * of that name can replace the host for that endpoint, and every lookup reads it afresh.
 */
#include "app/endpoints.h"

#include "win/registry.h"

namespace {

struct EndpointDefault {
    Endpoint endpoint;
    const wchar_t* name;
    const wchar_t* host;
};

const EndpointDefault kEndpoints[] = {
    {Endpoint::MainStore, L"MainStore", L"www.quorva.com"},
    {Endpoint::BritishStore, L"BritishStore", L"www.quorva.co.uk"},
    {Endpoint::GermanStore, L"GermanStore", L"www.quorva.de"},
    {Endpoint::FrenchStore, L"FrenchStore", L"www.quorva.fr"},
    {Endpoint::ChildrenStore, L"ChildrenStore", L"kids.quorva.com"},
    {Endpoint::ContentHost, L"ContentHost", L"content.quorva.com"},
    {Endpoint::FeedsHost, L"FeedsHost", L"feeds.quorva.com"},
    {Endpoint::DownloadHost, L"DownloadHost", L"download.quorva.com"},
    {Endpoint::HelpHost, L"HelpHost", L"help.quorva.com"},
};

const EndpointDefault& DefaultOf(Endpoint endpoint)
{
    for (const EndpointDefault& entry : kEndpoints) {
        if (entry.endpoint == endpoint)
            return entry;
    }
    // A value missing from the table falls back to the first entry, the main store.
    return kEndpoints[0];
}

} // namespace

const wchar_t* EndpointName(Endpoint endpoint)
{
    return DefaultOf(endpoint).name;
}

std::wstring EndpointHost(Endpoint endpoint)
{
    const EndpointDefault& entry = DefaultOf(endpoint);
    CRegKey overrides;
    std::wstring host;
    // A host name is short; anything longer than this is not one.
    if (overrides.Open(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Quorva\\Endpoints", KEY_READ) == ERROR_SUCCESS &&
        overrides.ReadString(entry.name, host, 255) == ERROR_SUCCESS && !host.empty())
        return host;
    return entry.host;
}

std::wstring EndpointUrl(Endpoint endpoint, const std::wstring& path)
{
    // No separator is added, so the path must begin with "/".
    return L"http://" + EndpointHost(endpoint) + path;
}

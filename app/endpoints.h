#pragma once
// The hosts the program talks to. Each has a built-in name and can be
// pointed elsewhere (a test store, a staging site) by a string value of the
// same name under the machine key SOFTWARE\Quorva\Endpoints; a value may
// carry a port ("127.0.0.1:8080").
#include <string>

enum class Endpoint {
    MainStore,
    BritishStore,
    GermanStore,
    FrenchStore,
    ChildrenStore,
    ContentHost,
    FeedsHost,
    DownloadHost,
    HelpHost,
};

// The value's name under the Endpoints key, e.g. "MainStore".
const wchar_t* EndpointName(Endpoint endpoint);
// The host (and port), from the override when one is set.
std::wstring EndpointHost(Endpoint endpoint);
// "http://" + host + path (path begins with "/").
std::wstring EndpointUrl(Endpoint endpoint, const std::wstring& path);

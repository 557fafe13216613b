/*
 * Finds the simulator's port through a file in its state folder and reaches its control paths with
 * one-shot WinINet GETs. A missing or non-200 answer becomes a gtest failure rather than an
 * exception. Every helper builds a query string and goes through Control, and Journal splits the
 * journal answer into lines for Field to pick values from. A client whose variable is unset keeps
 * port 0, which IsRunning reports as false.
 */
#include "tests/support/store_sim_client.h"

#include "tests/support/scratch_folder.h"
#include "win/internet_handle.h"
#include "win/text.h"

#include <gtest/gtest.h>
#include <cstdlib>
#include <sstream>

namespace {

// A bare GET; status and body.
bool Get(const std::wstring& url, DWORD& status, std::string& body)
{
    CInternetHandle session(::InternetOpenW(L"qdm-tests", INTERNET_OPEN_TYPE_DIRECT, nullptr,
                                            nullptr, 0));
    CInternetHandle request(::InternetOpenUrlW(session.Get(), url.c_str(), nullptr, 0,
                                               INTERNET_FLAG_RELOAD | INTERNET_FLAG_DONT_CACHE |
                                                   INTERNET_FLAG_NO_CACHE_WRITE,
                                               0));
    // A null request handle means the URL could not be opened, or the session before it failed. In
    // that case status and body are left untouched.
    if (!request)
        return false;
    // The status query's result is not checked; if it fails, status keeps the caller's value,
    // which Control sets to 0.
    DWORD size = sizeof(status);
    ::HttpQueryInfoW(request.Get(), HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &size,
                     nullptr);
    char buffer[65536];
    DWORD read = 0;
    body.clear();
    // Reads until the call fails or returns zero bytes, which WinINet uses to mark the end of the
    // body.
    while (::InternetReadFile(request.Get(), buffer, sizeof(buffer), &read) && read > 0)
        body.append(buffer, read);
    return true;
}

} // namespace

CStoreSimClient::CStoreSimClient()
{
    const wchar_t* folder = _wgetenv(L"QDM_STORE_SIM_DIR");
    // When the variable is unset or empty, m_port stays 0 and IsRunning is false.
    if (folder == nullptr || *folder == L'\0')
        return;
    std::wstring path = std::wstring(folder) + L"\\port";
    // Forward slashes become backslashes, so a folder given with / still forms a Windows path.
    for (wchar_t& c : path) {
        if (c == L'/')
            c = L'\\';
    }
    // atoi gives 0 for text that does not start with digits, which also leaves the client not
    // running. A newline after the digits is ignored.
    m_port = static_cast<unsigned>(std::atoi(ReadFileBytes(path).c_str()));
}

std::wstring CStoreSimClient::BaseUrl() const
{
    return L"http://127.0.0.1:" + std::to_wstring(m_port);
}

std::wstring CStoreSimClient::TitleUrl(const std::wstring& productId, const std::wstring& codec) const
{
    return BaseUrl() + L"/cgi-bin/qw_assemble_title_dynamic.qa?user_id=tester&product_id=" +
           productId + L"&codec=" + codec + L"&qwtype=";
}

std::string CStoreSimClient::Control(const std::wstring& action, const std::wstring& query) const
{
    DWORD status = 0;
    std::string body;
    // The query is appended only when one is given; for example Control(L"reset") requests
    // /_sim/reset with no question mark.
    std::wstring url = BaseUrl() + L"/_sim/" + action + (query.empty() ? L"" : L"?" + query);
    // EXPECT rather than ASSERT, so the test goes on and the caller still gets the body, which may
    // be empty.
    EXPECT_TRUE(Get(url, status, body)) << "simulator unreachable";
    EXPECT_EQ(200u, status) << WideToUtf8(url) << ": " << body;
    return body;
}

void CStoreSimClient::AddProduct(const std::wstring& productId, const std::wstring& codec,
                                 unsigned size, unsigned seed) const
{
    Control(L"product", L"product_id=" + productId + L"&codec=" + codec + L"&size=" +
                            std::to_wstring(size) + L"&seed=" + std::to_wstring(seed));
}

void CStoreSimClient::SetFault(const std::wstring& productId, const std::wstring& fields) const
{
    Control(L"fault", L"product_id=" + productId + L"&" + fields);
}

void CStoreSimClient::Reset() const { Control(L"reset"); }

std::string CStoreSimClient::Body(const std::wstring& productId, const std::wstring& codec) const
{
    return Control(L"body", L"product_id=" + productId + L"&codec=" + codec);
}

std::vector<std::string> CStoreSimClient::Journal() const
{
    std::vector<std::string> lines;
    std::istringstream text(Control(L"journal"));
    std::string line;
    while (std::getline(text, line)) {
        if (!line.empty())
            lines.push_back(line);
    }
    return lines;
}

std::string CStoreSimClient::Field(const std::string& line, const std::string& name)
{
    // Matches the quoted name followed by a colon, as in "size":1024. The first match anywhere in
    // the line wins, even one inside a nested object.
    std::string key = "\"" + name + "\":";
    size_t at = line.find(key);
    if (at == std::string::npos)
        return std::string();
    at += key.size();
    if (line.compare(at, 4, "null") == 0)
        return std::string();
    // An unquoted value such as a number runs to the next comma or closing brace, so {"size":1024}
    // gives "1024". Without either character, end is npos and substr takes the rest of the line.
    if (line[at] != '"') {
        size_t end = line.find_first_of(",}", at);
        return line.substr(at, end - at);
    }
    std::string value;
    // A quoted value drops each backslash and keeps the character after it, so \" becomes " and \n
    // comes out as a bare n. The value stops at the first unescaped quote or at the end of the
    // line.
    for (size_t i = at + 1; i < line.size() && line[i] != '"'; ++i) {
        if (line[i] == '\\' && i + 1 < line.size())
            ++i;
        value += line[i];
    }
    return value;
}

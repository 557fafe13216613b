#pragma once
// The store simulator as a test under Wine sees it: its address, and its
// control paths (/_sim/...) reached with plain WinINet GETs. The simulator
// is started for the test run by CTest; its state folder (holding the port)
// is named by the environment variable QDM_STORE_SIM_DIR.
#include <string>
#include <vector>

class CStoreSimClient {
public:
    CStoreSimClient();

    bool IsRunning() const { return m_port != 0; }
    unsigned Port() const { return m_port; }
    // "http://127.0.0.1:<port>"
    std::wstring BaseUrl() const;
    // The download URL of a title, as the program builds it.
    std::wstring TitleUrl(const std::wstring& productId, const std::wstring& codec) const;

    // GET /_sim/<action>?<query>; the answer's body ("" and a test failure
    // when the simulator did not answer 200).
    std::string Control(const std::wstring& action, const std::wstring& query = L"") const;
    void AddProduct(const std::wstring& productId, const std::wstring& codec, unsigned size,
                    unsigned seed) const;
    // One fault rule for the product, replacing its others (query: the rule's
    // fields, e.g. L"drop_after=1000&times=1").
    void SetFault(const std::wstring& productId, const std::wstring& fields) const;
    void Reset() const;
    // The title's bytes as the simulator serves them without faults.
    std::string Body(const std::wstring& productId, const std::wstring& codec) const;
    // The journal, one JSON object per line, and the value of one field of a
    // line as text (strings unquoted; "" when absent or null).
    std::vector<std::string> Journal() const;
    static std::string Field(const std::string& line, const std::string& name);

private:
    unsigned m_port = 0;
};

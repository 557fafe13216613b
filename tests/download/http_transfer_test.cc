#include "download/qdm_internet_request.h"
#include "download/transfer_platform.h"
#include "tests/support/registry_sandbox.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/store_sim_client.h"
#include "win/internet_handle.h"
#include "win/text.h"

#include <gtest/gtest.h>
#include <thread>

namespace {

const wchar_t kCodec[] = L"mp332";
const unsigned kTitleSize = 100000;

// Counts calls and can stop the transfer after a number of them.
struct CRecordingProgress : IQDM_DownloadProgress {
    DWORD stopAfter = 0;
    DWORD calls = 0;
    DWORD firstPosition = 0, lastPosition = 0, lastTotal = 0;
    HANDLE inBody = nullptr; // signalled at the first chunk, when set
    HANDLE resume = nullptr; // waited for at the first chunk, when set
    BOOL OnDownloadProgress(DWORD bytesSoFar, DWORD totalBytes) override
    {
        if (calls++ == 0) {
            firstPosition = bytesSoFar;
            if (inBody)
                ::SetEvent(inBody);
            if (resume)
                ::WaitForSingleObject(resume, 30000);
        }
        lastPosition = bytesSoFar;
        lastTotal = totalBytes;
        return stopAfter == 0 || calls < stopAfter;
    }
};

// Answers the credential prompt as a user would: with a name and a
// password (the proxy's, or one it refuses), or by cancelling.
class CScriptedCredentials : public CTransferPlatform {
public:
    explicit CScriptedCredentials(bool answer, const wchar_t* password = L"secret")
        : m_answer(answer), m_password(password)
    {
        m_previous = Install(this);
    }
    ~CScriptedCredentials() override { Install(m_previous); }
    DWORD AskForCredentials(HWND, HINTERNET request) override
    {
        ++prompts;
        if (!m_answer)
            return ERROR_CANCELLED;
        ::InternetSetOptionW(request, INTERNET_OPTION_PROXY_USERNAME, const_cast<wchar_t*>(L"reader"), 6);
        ::InternetSetOptionW(request, INTERNET_OPTION_PROXY_PASSWORD, const_cast<wchar_t*>(m_password),
                             static_cast<DWORD>(wcslen(m_password)));
        return ERROR_INTERNET_FORCE_RETRY;
    }
    int prompts = 0;

private:
    bool m_answer;
    const wchar_t* m_password;
    CTransferPlatform* m_previous;
};

class CSmallDisk : public CTransferPlatform {
public:
    CSmallDisk() { m_previous = Install(this); }
    ~CSmallDisk() override { Install(m_previous); }
    bool FreeBytes(const std::wstring&, ULONGLONG& freeBytes) override
    {
        freeBytes = 5000;
        return true;
    }

private:
    CTransferPlatform* m_previous;
};

class HttpTransferTest : public ::testing::Test {
protected:
    CStoreSimClient store;
    CScratchFolder scratch;
    std::wstring path = scratch / L"title.partial";
    CHandle lock{::CreateMutexW(nullptr, FALSE, nullptr)};
    std::string body;
    // The window credential prompts belong to, and the resume support; none by default.
    HWND parent = nullptr;
    CResumeSupport* resume = nullptr;

    struct Outcome {
        int result = -1;
        std::string file;
        std::wstring contentType, errorText;
    };

    void SetUp() override
    {
        ASSERT_TRUE(store.IsRunning()) << "the store simulator is not running";
        store.Reset();
        store.AddProduct(L"P1", kCodec, kTitleSize, 7);
        body = store.Body(L"P1", kCodec);
        ASSERT_EQ(kTitleSize, body.size());
    }

    // Fetches P1 into the partial file, which holds `partial` before.
    Outcome Fetch(const std::string& partial = "", IQDM_DownloadProgress* progress = nullptr,
                  bool textCheck = true)
    {
        WriteFileBytes(path, partial);
        Outcome outcome;
        {
            CHandle file(::CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                       OPEN_EXISTING, 0, nullptr));
            ::SetFilePointer(file.Get(), 0, nullptr, FILE_END);
            CFileOutput output(file.Get(), path);
            CRecordingProgress counting;
            outcome.result = QDM_OpenURL(parent, store.TitleUrl(L"P1", kCodec), output,
                                         outcome.contentType, progress ? progress : &counting,
                                         static_cast<DWORD>(partial.size()), false, L"", lock.Get(),
                                         &outcome.errorText, textCheck, resume);
        }
        outcome.file = ReadFileBytes(path);
        return outcome;
    }

    std::vector<std::string> TitleRequests()
    {
        std::vector<std::string> titles;
        for (const std::string& line : store.Journal()) {
            if (line.find("P1") != std::string::npos)
                titles.push_back(line);
        }
        return titles;
    }
};

TEST_F(HttpTransferTest, AWholeBodyArrivesWithProgressAfterEveryRead)
{
    CRecordingProgress progress;
    Outcome outcome = Fetch("", &progress);
    EXPECT_EQ(kTransferComplete, outcome.result);
    EXPECT_TRUE(outcome.file == body) << "file differs from the served title";
    EXPECT_EQ(L"application/octet-stream", outcome.contentType);
    // One call per chunk of at most 8000 bytes, and one for the final empty read.
    EXPECT_GE(progress.calls, kTitleSize / kTransferChunkSize + 2);
    EXPECT_EQ(kTitleSize, progress.lastPosition);
    EXPECT_EQ(kTitleSize, progress.lastTotal);

    std::vector<std::string> requests = TitleRequests();
    ASSERT_EQ(1u, requests.size());
    EXPECT_EQ("", CStoreSimClient::Field(requests[0], "range"));
    EXPECT_EQ(0u, CStoreSimClient::Field(requests[0], "user_agent").find("Quorva QDM 1.0.0.1;Windows "))
        << requests[0];
}

TEST_F(HttpTransferTest, AResumeAsksForTheRestAndAppendsIt)
{
    CRecordingProgress progress;
    Outcome outcome = Fetch(body.substr(0, 1500), &progress);
    EXPECT_EQ(kTransferComplete, outcome.result);
    EXPECT_TRUE(outcome.file == body);
    EXPECT_GT(progress.firstPosition, 1500u);
    EXPECT_EQ(kTitleSize, progress.lastTotal);
    std::vector<std::string> requests = TitleRequests();
    ASSERT_EQ(1u, requests.size());
    EXPECT_EQ("bytes=1500-", CStoreSimClient::Field(requests[0], "range"));
    EXPECT_EQ("206", CStoreSimClient::Field(requests[0], "status"));
}

// A server that ignores the range must not have its whole body spliced onto
// the partial data; one that answers from the wrong byte is refused.
TEST_F(HttpTransferTest, ARangeAnswerThatDoesNotContinueThePartialFileIsNeverSpliced)
{
    store.SetFault(L"P1", L"ignore_range=1");
    Outcome whole = Fetch(body.substr(0, 1500));
    EXPECT_EQ(kTransferComplete, whole.result);
    EXPECT_TRUE(whole.file == body) << "size " << whole.file.size();

    store.SetFault(L"P1", L"range_shift=100");
    Outcome shifted = Fetch(body.substr(0, 1500));
    EXPECT_EQ(kTransferFailed, shifted.result);
    EXPECT_TRUE(shifted.file == body.substr(0, 1500)) << "partial file changed";
}

TEST_F(HttpTransferTest, ServerAnswersOtherThanTheTitle)
{
    struct Case {
        const wchar_t* fault;
        int result;
        const wchar_t* errorText;
        size_t fileSize;
    } cases[] = {
        {L"status=404&error_page=Order%20not%20found&content_type=text/html", kTransferServerText,
         L"Order not found", 0},
        {L"status=200&error_page=Try%20later&content_type=text/plain", kTransferServerText,
         L"Try later", 0},
        {L"status=500&body=&content_type=application/octet-stream", kTransferFailed,
         L"The server answered 500 instead of your title. The download will go on from where it stopped.", 0},
        {L"no_length=1", kTransferComplete, L"", kTitleSize},
        {L"drop_after=10000", kTransferFailed, L"", 10000},
    };
    for (const Case& c : cases) {
        store.SetFault(L"P1", c.fault);
        Outcome outcome = Fetch();
        EXPECT_EQ(c.result, outcome.result) << WideToUtf8(c.fault);
        EXPECT_EQ(c.errorText, outcome.errorText) << WideToUtf8(c.fault);
        EXPECT_EQ(c.fileSize, outcome.file.size()) << WideToUtf8(c.fault);
        EXPECT_TRUE(outcome.file == body.substr(0, outcome.file.size()));
    }
}

// Collects what the transfer tells the resume support.
struct CRecordingResume : CResumeSupport {
    std::vector<std::wstring> validators;
    void OnValidator(const std::wstring& validator) override { validators.push_back(validator); }
};

// On a resume only an answer that proves where its bytes belong is stored:
// every other one leaves the partial file as it was, and the next try
// completes it.
TEST_F(HttpTransferTest, AResumeAnsweredWithAnythingButThePartKeepsThePartialFile)
{
    const std::string partial = body.substr(0, 1500);
    struct Case {
        const wchar_t* fault;
        int result;
    } cases[] = {
        {L"status=503&body=%3Cerror%3Ebusy%3C/error%3E&content_type=application/xml", kTransferFailed},
        {L"status=503&error_page=Busy&content_type=text/html", kTransferServerText},
        {L"status=404&body=gone&content_type=application/octet-stream", kTransferFailed},
        {L"status=416&body=&content_range=bytes%20*/999", kTransferFailed},
        {L"status=416&body=&content_type=application/octet-stream", kTransferFailed},
        {L"status=302&body=&location=/help/session-expired", kTransferServerText},
        {L"status=200&body=&content_type=application/octet-stream", kTransferFailed},
        {L"status=204&body=&content_type=application/octet-stream", kTransferFailed},
        {L"range_shift=100", kTransferFailed},
        {L"range_shift=-1", kTransferFailed},
    };
    for (const Case& c : cases) {
        store.SetFault(L"P1", std::wstring(c.fault) + L"&times=1");
        Outcome refused = Fetch(partial);
        EXPECT_EQ(c.result, refused.result) << WideToUtf8(c.fault);
        EXPECT_TRUE(refused.file == partial) << WideToUtf8(c.fault) << ": partial file changed to "
                                             << refused.file.size() << " bytes";
        Outcome next = Fetch(refused.file);
        EXPECT_EQ(kTransferComplete, next.result) << WideToUtf8(c.fault);
        EXPECT_TRUE(next.file == body) << WideToUtf8(c.fault);
    }
}

// A partial file that already holds the whole title (the transfer ended
// before it was renamed) is finished by the server's 416, not failed for ever.
TEST_F(HttpTransferTest, ARangeRefusedAtTheTitlesEndCompletesIt)
{
    CRecordingProgress progress;
    CRecordingResume support;
    resume = &support;
    Outcome outcome = Fetch(body, &progress);
    EXPECT_EQ(kTransferComplete, outcome.result);
    EXPECT_TRUE(support.lengthVerified);
    EXPECT_TRUE(outcome.file == body);
    EXPECT_EQ(kTitleSize, progress.lastPosition);
    EXPECT_EQ(kTitleSize, progress.lastTotal);
    EXPECT_EQ("416", CStoreSimClient::Field(TitleRequests().at(0), "status"));
}

// The validator of the first answer goes back as If-Range: the same title
// continues, a title that changed on the server comes whole.
TEST_F(HttpTransferTest, IfRangeResumesTheSameTitleAndRestartsAChangedOne)
{
    CRecordingResume first;
    resume = &first;
    CRecordingProgress stopEarly;
    stopEarly.stopAfter = 2;
    Outcome cut = Fetch("", &stopEarly);
    ASSERT_EQ(kTransferStopped, cut.result);
    ASSERT_EQ(1u, first.validators.size());
    ASSERT_FALSE(first.validators[0].empty());
    EXPECT_FALSE(first.lengthVerified);

    CRecordingResume same;
    same.ifRange = first.validators[0];
    resume = &same;
    Outcome resumed = Fetch(cut.file);
    EXPECT_EQ(kTransferComplete, resumed.result);
    EXPECT_TRUE(same.lengthVerified);
    EXPECT_TRUE(resumed.file == body);
    EXPECT_EQ(WideToUtf8(first.validators[0]), CStoreSimClient::Field(TitleRequests().back(), "if_range"));

    // The title is made anew on the server between the cut and the resume.
    store.AddProduct(L"P1", kCodec, kTitleSize, 8);
    std::string changed = store.Body(L"P1", kCodec);
    ASSERT_FALSE(changed == body);
    CRecordingResume stale;
    stale.ifRange = first.validators[0];
    resume = &stale;
    Outcome restarted = Fetch(cut.file);
    EXPECT_EQ(kTransferComplete, restarted.result);
    EXPECT_TRUE(restarted.file == changed) << "old and new title spliced";
    EXPECT_EQ("200", CStoreSimClient::Field(TitleRequests().back(), "status"));
    ASSERT_EQ(1u, stale.validators.size());
    EXPECT_NE(first.validators[0], stale.validators[0]);
}

// Without a length the end of the stream is all there is: the result says
// the body ended, but not that its length was checked.
TEST_F(HttpTransferTest, ABodyWithoutALengthIsNotCalledVerified)
{
    CRecordingResume support;
    resume = &support;
    store.SetFault(L"P1", L"no_length=1");
    Outcome outcome = Fetch();
    EXPECT_EQ(kTransferComplete, outcome.result);
    EXPECT_FALSE(support.lengthVerified);
    EXPECT_TRUE(outcome.file == body);
}

TEST_F(HttpTransferTest, TheCallbackStopsTheTransferAfterOneChunk)
{
    CRecordingProgress progress;
    progress.stopAfter = 1;
    Outcome outcome = Fetch("", &progress);
    EXPECT_EQ(kTransferStopped, outcome.result);
    EXPECT_EQ(1u, progress.calls);
    EXPECT_EQ(progress.lastPosition, outcome.file.size());
    EXPECT_GT(outcome.file.size(), 0u);
    EXPECT_LE(outcome.file.size(), kTransferChunkSize);
}

TEST_F(HttpTransferTest, TooLittleDiskSpaceStopsBeforeWriting)
{
    CSmallDisk disk;
    Outcome outcome = Fetch();
    EXPECT_EQ(kTransferDiskFull, outcome.result);
    EXPECT_EQ(L"97 KB required to download this title. You have only 4 KB available. Please free up "
              L"more disk space and try again.",
              outcome.errorText);
    EXPECT_EQ(0u, outcome.file.size());
}

TEST(InternetErrorResultTest, ATimeOutIsReportedAsSuchAndOtherErrorsAsFailures)
{
    struct Case {
        DWORD error;
        int result;
    } cases[] = {{ERROR_INTERNET_TIMEOUT, kTransferTimedOut},
                 {ERROR_INTERNET_CANNOT_CONNECT, kTransferFailed},
                 {ERROR_INTERNET_CONNECTION_ABORTED, kTransferFailed}};
    for (const Case& c : cases) {
        std::wstring text;
        EXPECT_EQ(c.result, InternetErrorResult(c.error, &text)) << c.error;
        EXPECT_FALSE(text.empty()) << c.error;
        EXPECT_NE(L'\n', text.back());
    }
}

// A server that stops answering ends the transfer with an error instead of
// leaving it hanging. (Wine reports a receive time-out as an aborted
// connection, Windows as a time-out: either way the result says so.)
class CImpatientRequest : public CTransferPlatform {
public:
    CImpatientRequest() { m_previous = Install(this); }
    ~CImpatientRequest() override { Install(m_previous); }
    void PrepareRequest(HINTERNET request) override
    {
        DWORD timeout = 1500;
        ::InternetSetOptionW(request, INTERNET_OPTION_RECEIVE_TIMEOUT, &timeout, sizeof(timeout));
    }

private:
    CTransferPlatform* m_previous;
};

TEST_F(HttpTransferTest, AServerThatStopsAnsweringEndsTheTransfer)
{
    CImpatientRequest impatient;
    store.SetFault(L"P1", L"delay=5&times=1");
    Outcome outcome = Fetch();
    EXPECT_TRUE(outcome.result == kTransferTimedOut || outcome.result == kTransferFailed)
        << outcome.result;
    EXPECT_FALSE(outcome.errorText.empty());
    EXPECT_EQ(0u, outcome.file.size());
}

// A hidden window for credential prompts to belong to.
class CPromptOwner {
public:
    CPromptOwner() : m_window(::CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr)) {}
    ~CPromptOwner() { ::DestroyWindow(m_window); }
    CPromptOwner(const CPromptOwner&) = delete;
    CPromptOwner& operator=(const CPromptOwner&) = delete;
    HWND Get() const { return m_window; }

private:
    HWND m_window;
};

class ProxiedTransferTest : public HttpTransferTest {
protected:
    CRegistrySandbox sandbox;
    CPromptOwner owner;
    void SetUp() override
    {
        HttpTransferTest::SetUp();
        parent = owner.Get();
        CRegKey settings;
        ASSERT_EQ(ERROR_SUCCESS,
                  settings.Create(HKEY_CURRENT_USER,
                                  L"Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings",
                                  KEY_ALL_ACCESS));
        settings.WriteDword(L"ProxyEnable", 1);
        settings.WriteString(L"ProxyServer", L"127.0.0.1:" + std::to_wstring(store.Port()));
        store.Control(L"proxy", L"user=reader&password=secret");
    }
    void TearDown() override { store.Control(L"proxy", L"off=1"); }
};

TEST_F(ProxiedTransferTest, AnsweredCredentialsRetryTheSameRange)
{
    CScriptedCredentials user(true);
    Outcome outcome = Fetch(body.substr(0, 1500));
    EXPECT_EQ(kTransferComplete, outcome.result);
    EXPECT_TRUE(outcome.file == body);
    EXPECT_GE(user.prompts, 1);
    std::vector<std::string> requests = TitleRequests();
    ASSERT_GE(requests.size(), 2u);
    EXPECT_EQ("407", CStoreSimClient::Field(requests.front(), "status"));
    EXPECT_EQ("206", CStoreSimClient::Field(requests.back(), "status"));
    for (const std::string& request : requests)
        EXPECT_EQ("bytes=1500-", CStoreSimClient::Field(request, "range")) << request;
}

// Credentials that the proxy keeps refusing are asked for a few times, not
// for ever, and a pause meanwhile ends the asking.
struct CPausedAfterPrompts : CResumeSupport {
    const CScriptedCredentials* user = nullptr;
    int pauseAfter = 0;
    bool StopRequested() override { return user->prompts >= pauseAfter; }
};

TEST_F(ProxiedTransferTest, RefusedCredentialsAreAskedForThreeTimesThenTheTransferStops)
{
    CScriptedCredentials user(true, L"wrong");
    Outcome outcome = Fetch(body.substr(0, 1500));
    EXPECT_EQ(kTransferStopped, outcome.result);
    EXPECT_EQ(kMaxCredentialPrompts, user.prompts);
    EXPECT_TRUE(outcome.file == body.substr(0, 1500));
}

TEST_F(ProxiedTransferTest, APauseDuringTheCredentialPromptsEndsThem)
{
    CScriptedCredentials user(true, L"wrong");
    CPausedAfterPrompts paused;
    paused.user = &user;
    paused.pauseAfter = 1;
    resume = &paused;
    Outcome outcome = Fetch(body.substr(0, 1500));
    EXPECT_EQ(kTransferStopped, outcome.result);
    EXPECT_EQ(1, user.prompts);
}

// Without a window nobody can be asked: the transfer stops at once instead
// of sending the request again and again (the usage trace has no window).
TEST_F(HttpTransferTest, AnAuthenticationAnswerWithNoWindowToAskInStops)
{
    for (const wchar_t* fault : {L"status=401", L"status=407"}) {
        store.SetFault(L"P1", fault);
        CScriptedCredentials user(true, L"wrong");
        Outcome outcome = Fetch(body.substr(0, 1500));
        EXPECT_EQ(kTransferStopped, outcome.result) << WideToUtf8(fault);
        EXPECT_EQ(0, user.prompts) << WideToUtf8(fault);
        EXPECT_EQ(1u, TitleRequests().size()) << WideToUtf8(fault);
        EXPECT_TRUE(outcome.file == body.substr(0, 1500));
        store.Reset();
        store.AddProduct(L"P1", kCodec, kTitleSize, 7);
    }
}

TEST_F(ProxiedTransferTest, CancelledCredentialsStopTheTransfer)
{
    CScriptedCredentials user(false);
    Outcome outcome = Fetch(body.substr(0, 1500));
    EXPECT_EQ(kTransferStopped, outcome.result);
    EXPECT_EQ(1, user.prompts);
    EXPECT_TRUE(outcome.file == body.substr(0, 1500));
}

// The lock covers the connection and the header checks, not the body: a
// transfer waits for it before it sends anything, and another may take it
// while the first one is still reading its body.
TEST_F(HttpTransferTest, TheLockSerialisesConnectionsButNotBodies)
{
    ::WaitForSingleObject(lock.Get(), INFINITE);
    CHandle inBody(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    CHandle resume(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    CRecordingProgress progress;
    progress.inBody = inBody.Get();
    progress.resume = resume.Get();
    Outcome outcome;
    std::thread transfer([&] { outcome = Fetch("", &progress); });

    ::Sleep(500);
    EXPECT_TRUE(TitleRequests().empty()) << "requested while another held the lock";
    ::ReleaseMutex(lock.Get());

    ASSERT_EQ(WAIT_OBJECT_0, ::WaitForSingleObject(inBody.Get(), 30000));
    // The first transfer is inside its body: the lock is free for the next.
    EXPECT_EQ(WAIT_OBJECT_0, ::WaitForSingleObject(lock.Get(), 0));
    // A second transfer runs completely meanwhile.
    {
        std::wstring contentType;
        CMemoryOutput memory;
        EXPECT_EQ(kTransferComplete,
                  QDM_OpenURL(nullptr, store.TitleUrl(L"P1", kCodec), memory, contentType, nullptr, 0,
                              false, L"", nullptr, nullptr, true));
        EXPECT_EQ(kTitleSize, memory.Bytes().size());
    }
    ::ReleaseMutex(lock.Get());
    ::SetEvent(resume.Get());
    transfer.join();
    EXPECT_EQ(kTransferComplete, outcome.result);
    EXPECT_TRUE(outcome.file == body);
}

} // namespace

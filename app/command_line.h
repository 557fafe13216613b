#pragma once
// The program's command line: its parameters handed one by one to a parser,
// and the installer verbs, which take the whole line.
#include <string>
#include <vector>

// Hands every parameter, in order, to ParseParam: a parameter that begins
// with "-" or "/" is a switch and is passed without that character.
class CCommandLineParser {
public:
    virtual ~CCommandLineParser() = default;
    void Parse(const std::vector<std::wstring>& parameters);

protected:
    virtual void ParseParam(const std::wstring& parameter, bool isSwitch, bool isLast) = 0;
};

enum class QdmRole : int {
    Register = 0,
    Unregister = 1,
    Download = 2,
    IdleStart = 3,
    LogonStart = 4,
    SubscriptionFile = 5,
};

// The role of this start: the last parameter that names one decides.
class CQDHelperCmdLine : public CCommandLineParser {
public:
    QdmRole Role() const { return m_role; }
    void SetRole(QdmRole role) { m_role = role; }

protected:
    void ParseParam(const std::wstring& parameter, bool isSwitch, bool isLast) override;

private:
    QdmRole m_role = QdmRole::Download;
};

enum class QdmInstallerVerb { None, RegServer, Install, UnregServer, NoOptionsDialog };

// The verb a whole command line (after the program's name) names: "-" or
// "/" and the word, in any case, and nothing else.
QdmInstallerVerb InstallerVerbOf(const std::wstring& commandLine);

/*
 * Finds the generated test titles and reads the files beside them. A .expect file holds
 * tab-separated fields, whose values HexToBytes and NumberList decode. A .pcm file holds the
 * source samples that SignalToNoiseDb compares decoded output against. Reads go through
 * ReadFileBytes, so a missing file gives empty results rather than an error.
 */
#include "tests/qaxsdk/test_titles.h"

#include "tests/support/scratch_folder.h"

#include <windows.h>

#include <cmath>
#include <cstring>
#include <sstream>

std::wstring TestTitlePath(const std::wstring& name)
{
    wchar_t folder[MAX_PATH] = {};
    DWORD length = ::GetEnvironmentVariableW(L"QDM_TEST_TITLES", folder, MAX_PATH);
    // A result of 0 means the variable is unset, and one of MAX_PATH or more means the value did
    // not fit; either way the bare name is returned.
    if (length == 0 || length >= MAX_PATH)
        return name;
    std::wstring path(folder);
    for (wchar_t& c : path) {
        if (c == L'/')
            c = L'\\';
    }
    // After the slash swap, /tmp/t reads \tmp\t and becomes Z:\tmp\t.
    if (!path.empty() && path[0] == L'\\')
        path = L"Z:" + path;
    return path + L"\\" + name;
}

std::map<std::string, std::string> TestTitleExpectations(const std::wstring& name)
{
    std::map<std::string, std::string> fields;
    std::istringstream lines(ReadFileBytes(TestTitlePath(name + L".expect")));
    std::string line;
    while (std::getline(lines, line)) {
        size_t tab = line.find('\t');
        if (tab != std::string::npos)
            fields[line.substr(0, tab)] = line.substr(tab + 1);
    }
    return fields;
}

std::string HexToBytes(const std::string& hex)
{
    std::string bytes;
    // A trailing odd digit is ignored: "41a" gives one byte.
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

std::vector<uint32_t> NumberList(const std::string& text)
{
    std::vector<uint32_t> numbers;
    std::istringstream items(text);
    std::string item;
    while (std::getline(items, item, ','))
        numbers.push_back(static_cast<uint32_t>(std::stoul(item)));
    return numbers;
}

std::vector<int16_t> TestTitleSourcePcm(const std::wstring& name)
{
    std::string bytes = ReadFileBytes(TestTitlePath(name + L".pcm"));
    std::vector<int16_t> samples(bytes.size() / 2);
    if (!samples.empty())
        std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    return samples;
}

double SignalToNoiseDb(const std::vector<int16_t>& source, const std::vector<int16_t>& decoded)
{
    double signal = 0, noise = 0;
    for (size_t i = 0; i < source.size() && i < decoded.size(); ++i) {
        signal += double(source[i]) * source[i];
        double error = double(source[i]) - decoded[i];
        noise += error * error;
    }
    // Only the shorter of the two lengths is compared. Identical samples give zero noise, so 1000
    // is returned instead of dividing by zero.
    return noise == 0 ? 1000.0 : 10.0 * std::log10(signal / noise);
}

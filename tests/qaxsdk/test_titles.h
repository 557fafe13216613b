#pragma once
// The titles that testing/titles/make_test_titles.py writes before the tests
// run (a CTest fixture), with the fields and source PCM they were made from.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

// Path of a generated title; the folder comes from QDM_TEST_TITLES (a Linux
// path, which Wine shows as drive Z:).
std::wstring TestTitlePath(const std::wstring& name);

// The "name<TAB>value" lines of <title>.expect.
std::map<std::string, std::string> TestTitleExpectations(const std::wstring& name);
// Bytes of a hex-encoded expectation (text values are UTF-8).
std::string HexToBytes(const std::string& hex);
// Comma-separated numbers of an expectation.
std::vector<uint32_t> NumberList(const std::string& text);

// The 16-bit samples the title was encoded from.
std::vector<int16_t> TestTitleSourcePcm(const std::wstring& name);

// Signal-to-noise ratio in dB of decoded samples against their source.
double SignalToNoiseDb(const std::vector<int16_t>& source, const std::vector<int16_t>& decoded);

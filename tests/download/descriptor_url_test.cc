/*
 * Tests how the assembly request URL is built. BuildAssembleUrl reads script and full-URL
 * settings, the ones named with Qax for qwtype qax or m4b in any case and the plain ones
 * otherwise. AssembleDownloadUrl is given the script and full URL directly. Every
 * "qw_assemble_title.pl" in the record's base is replaced by the script name, unless a full URL
 * replaces the whole base. BuildAssembleUrl also stores the new base back in the record. The query
 * is user_id, product_id, codec and qwtype as raw bytes, then cust_id and asin when they are set.
 */
#include "app/settings_values.h"
#include "download/assemble_url.h"
#include "download/build_assemble_url.h"
#include "download/descriptor_parser.h"
#include "tests/support/registry_sandbox.h"

#include <gtest/gtest.h>

namespace {

DescriptorRecord RecordOf(const std::string& text)
{
    DescriptorRecord record{};
    ParseDescriptor(text, &record, 1);
    return record;
}

const char kClassic[] = "assemble_url=http://dl.store.example/cgi-bin/qw_assemble_title.pl&"
                        "user_id=reader42&product_id=BK_1&codec=mp332&qwtype=qa";

class DescriptorUrlTest : public ::testing::Test {
protected:
    // Settings are read inside this sandbox, so each test starts with none set.
    CRegistrySandbox sandbox;
};

TEST_F(DescriptorUrlTest, AClassicTitleWithNoSettingsGetsTheDynamicScript)
{
    DescriptorRecord record = RecordOf(kClassic);
    EXPECT_EQ("http://dl.store.example/cgi-bin/qw_assemble_title_dynamic.qa"
              "?user_id=reader42&product_id=BK_1&codec=mp332&qwtype=qa",
              BuildAssembleUrl(record));
    // The base written back no longer holds "qw_assemble_title.pl". A second build has nothing to
    // replace and so yields the same URL.
    EXPECT_EQ("http://dl.store.example/cgi-bin/qw_assemble_title_dynamic.qa",
              FieldText(record.assembleUrl));
    // Built again (a retry), the URL is the same.
    EXPECT_EQ("http://dl.store.example/cgi-bin/qw_assemble_title_dynamic.qa"
              "?user_id=reader42&product_id=BK_1&codec=mp332&qwtype=qa",
              BuildAssembleUrl(record));
}

TEST_F(DescriptorUrlTest, EnhancedTitlesReadTheQaxSettingsInAnyCase)
{
    for (const char* type : {"qax", "QAX", "m4b", "M4b"}) {
        DescriptorRecord record = RecordOf(
            std::string("assemble_url=http://h/qw_assemble_title.pl&user_id=u&product_id=p&"
                        "codec=LC_64_22050&qwtype=") + type);
        // With no settings, either enhanced type uses "qax_download.pl", and qwtype is sent with
        // its case unchanged.
        EXPECT_EQ(std::string("http://h/qax_download.pl?user_id=u&product_id=p&codec=LC_64_22050&"
                              "qwtype=") + type,
                  BuildAssembleUrl(record));
    }
    ASSERT_TRUE(SetSettingString(L"", Settings::QaxAssemblyScript.name, L"qax2.cgi"));
    ASSERT_TRUE(SetSettingString(L"", Settings::AssemblyScript.name, L"classic.cgi"));
    DescriptorRecord enhanced = RecordOf("assemble_url=http://h/qw_assemble_title.pl&qwtype=qax");
    EXPECT_EQ("http://h/qax2.cgi?user_id=&product_id=&codec=&qwtype=qax", BuildAssembleUrl(enhanced));
    // "qaxx" is not one of the enhanced types, so the plain script setting applies.
    DescriptorRecord classic = RecordOf("assemble_url=http://h/qw_assemble_title.pl&qwtype=qaxx");
    EXPECT_EQ("http://h/classic.cgi?user_id=&product_id=&codec=&qwtype=qaxx", BuildAssembleUrl(classic));

    // The enhanced full-URL setting replaces the whole base, host and port included, for an m4b
    // title.
    ASSERT_TRUE(SetSettingString(L"", Settings::QaxAssemblyFullUrl.name, L"http://127.0.0.1:8080/q"));
    enhanced = RecordOf("assemble_url=http://h/qw_assemble_title.pl&qwtype=m4b&user_id=u");
    EXPECT_EQ("http://127.0.0.1:8080/q?user_id=u&product_id=&codec=&qwtype=m4b",
              BuildAssembleUrl(enhanced));
}

TEST_F(DescriptorUrlTest, TheFullUrlSettingReplacesTheWholeBase)
{
    // The full URL wins even though a script name is also set.
    ASSERT_TRUE(SetSettingString(L"", Settings::AssemblyScript.name, L"ignored.pl"));
    ASSERT_TRUE(SetSettingString(L"", Settings::AssemblyFullUrl.name,
                                 L"http://127.0.0.1:5000/cgi-bin/assemble"));
    DescriptorRecord record = RecordOf(kClassic);
    EXPECT_EQ("http://127.0.0.1:5000/cgi-bin/assemble"
              "?user_id=reader42&product_id=BK_1&codec=mp332&qwtype=qa",
              BuildAssembleUrl(record));
    EXPECT_EQ("http://127.0.0.1:5000/cgi-bin/assemble", FieldText(record.assembleUrl));
}

TEST_F(DescriptorUrlTest, SettingsReachTheUrlAsUtf8)
{
    ASSERT_TRUE(SetSettingString(L"", Settings::AssemblyScript.name, L"t\u00e9l\u00e9charger.qa"));
    DescriptorRecord record = RecordOf(kClassic);
    // The wide setting reaches the URL as UTF-8 bytes with no percent-encoding.
    EXPECT_EQ("http://dl.store.example/cgi-bin/t\xC3\xA9l\xC3\xA9" "charger.qa"
              "?user_id=reader42&product_id=BK_1&codec=mp332&qwtype=qa",
              BuildAssembleUrl(record));
}

struct CUrlCase {
    const char* descriptor;
    const char* script;
    const char* fullUrl;
    const char* expected;
};

TEST(AssembleDownloadUrlTest, BuildsTheQueryInOrderWithValuesAsStored)
{
    // Each case lists the descriptor, the script, the full URL and the expected URL. With no
    // assemble_url the base is empty, so the last case only works because a full URL is given.
    const CUrlCase cases[] = {
        // Every occurrence is replaced, case-sensitively.
        {"assemble_url=http://h/qw_assemble_title.pl/qw_assemble_title.pl/QW_ASSEMBLE_TITLE.PL",
         "s.qa", "", "http://h/s.qa/s.qa/QW_ASSEMBLE_TITLE.PL?user_id=&product_id=&codec=&qwtype="},
        // No script name in the base: it stays.
        {"assemble_url=http://h/other.cgi&user_id=u", "s.qa", "",
         "http://h/other.cgi?user_id=u&product_id=&codec=&qwtype="},
        // cust_id and asin only when not empty, in that order.
        {"assemble_url=b&cust_id=C 1&asin=", "s", "", "b?user_id=&product_id=&codec=&qwtype=&cust_id=C 1"},
        {"assemble_url=b&asin=B0&cust_id=", "s", "", "b?user_id=&product_id=&codec=&qwtype=&asin=B0"},
        {"assemble_url=b&asin=B0&cust_id=C", "s", "",
         "b?user_id=&product_id=&codec=&qwtype=&cust_id=C&asin=B0"},
        // No encoding of any byte.
        {"assemble_url=b&user_id=a%20b+c\xC3\xA9&product_id=P&codec=c&qwtype=t", "s", "",
         "b?user_id=a%20b+c\xC3\xA9&product_id=P&codec=c&qwtype=t"},
        {"", "s", "http://full/x", "http://full/x?user_id=&product_id=&codec=&qwtype="},
    };
    for (const CUrlCase& c : cases) {
        DescriptorRecord record = RecordOf(c.descriptor);
        EXPECT_EQ(c.expected, AssembleDownloadUrl(record, {c.script, c.fullUrl})) << c.descriptor;
    }
}

TEST(AssembleDownloadUrlTest, ALongerScriptNameIsNotCutFromTheUrl)
{
    // 120 bytes of base grow past the field's 127 by the longer script name:
    // the URL keeps all of it, the record keeps what fits.
    std::string base = "http://h/" + std::string(90, 'p') + "/qw_assemble_title.pl";
    // 9 + 90 + 21 = 120 bytes.
    ASSERT_EQ(120u, base.size());
    DescriptorRecord record = RecordOf("assemble_url=" + base);
    std::string url = AssembleDownloadUrl(record, {kDefaultAssemblyScript, ""});
    // The script name grows by 8 bytes, so the new base is 128 bytes. The field holds 127 plus its
    // terminator, so the record keeps the first 127 bytes while the URL keeps all 128.
    std::string expectedBase = "http://h/" + std::string(90, 'p') + "/qw_assemble_title_dynamic.qa";
    EXPECT_EQ(expectedBase + "?user_id=&product_id=&codec=&qwtype=", url);
    EXPECT_EQ(expectedBase.substr(0, 127), FieldText(record.assembleUrl));
}

} // namespace

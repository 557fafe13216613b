// Importing a descriptor into the download window: a record whose values
// could reach the request line or another scheme is refused on its own.
#include "tests/download/descriptor_test_env.h"
#include "tests/download/engine_fixture.h"
#include "win/text.h"

#include <string>

namespace {

size_t CountOf(const std::wstring& text, const std::wstring& line)
{
    size_t count = 0;
    for (size_t at = text.find(line); at != std::wstring::npos; at = text.find(line, at + 1))
        ++count;
    return count;
}

TEST_F(EngineTest, ARecordWithAnUnsafeUrlValueIsRefusedAndTheOthersOfItsDescriptorGoOn)
{
    CDescriptorTestEnv env;
    OpenWindow();
    const std::string script = WideToUtf8(store.BaseUrl()) + "/cgi-bin/qw_assemble_title.pl";
    // Each piece replaces record 1's values with one unsafe value, paired with the key name the
    // refusal should give.
    const std::pair<std::string, const char*> hostile[] = {
        {"qwtype1=qax\rX", "qwtype"},
        {"qwtype1=m4b\x7F", "qwtype"},
        {"cust_id1=K\r\nX-Evil: 1", "cust_id"},
        {"cust_id1=K\nL", "cust_id"},
        {"asin1=A\x7F", "asin"},
        {"asin1=A\x01", "asin"},
        {"assemble_url1=ftp://h/qw_assemble_title.pl", "assemble_url"},
        {"assemble_url1=file:///C:/Windows/qw_assemble_title.pl", "assemble_url"},
        {"assemble_url1=javascript:alert(1)", "assemble_url"},
    };
    int n = 0;
    for (const auto& [piece, key] : hostile) {
        // Each descriptor gets its own ids, so Find sees only this iteration's entries.
        const std::string id = "IMP" + std::to_string(++n);
        // Records 0 and 2 are sound; record 1 carries the hostile value. The
        // store's line feed ends the descriptor on the catalogue number,
        // which every record takes from record 0.
        const std::string text = "user_id=reader@example.com&codec=mp332&assemble_url=" + script +
                                 "&product_id=" + id + "A&title=First&product_id1=" + id +
                                 "B&title1=Second&" + piece + "&product_id2=" + id +
                                 "C&title2=Third&asin=B00" + std::to_string(n) + "\n";
        const std::wstring path = descriptors / Utf8ToWide(id + ".qdh");
        WriteFileBytes(path, text);
        const std::wstring refusal = L"Descriptor record refused: its " + Utf8ToWide(key) +
                                     L" is not safe in a file name, registry key or URL\n";
        // The log accumulates across iterations, so the refusal count is compared with its earlier
        // value.
        const size_t refusedBefore = CountOf(env.LogText(), refusal);

        // The import still succeeds when one of its records is refused.
        ASSERT_TRUE(Engine().ImportDescriptor(path, false, false)) << piece;
        EXPECT_EQ(refusedBefore + 1, CountOf(env.LogText(), refusal)) << piece;
        // The sound records keep the descriptor's shared assemble URL and catalogue number.
        EXPECT_EQ(nullptr, Find(id + "B")) << piece;
        for (const char* kept : {"A", "C"}) {
            CDownloadEntry* entry = Find(id + kept);
            ASSERT_NE(nullptr, entry) << piece << " " << kept;
            EXPECT_EQ("B00" + std::to_string(n), FieldText(entry->Record().asin)) << piece;
            EXPECT_EQ(script, FieldText(entry->Record().assembleUrl)) << piece;
        }
    }
    // Each descriptor keeps two of its three records: with 9 pieces, 18 entries.
    EXPECT_EQ(2u * n, Engine().Entries().size());
}

} // namespace

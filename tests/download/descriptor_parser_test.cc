/*
 * Tests for turning an ampersand-separated key=value text into DescriptorRecord structs, plus
 * RemoveTrailingLineFeeds and LookUpTargets. A key with a numeric suffix addresses the record of
 * that index. Record 0's shared fields are filled down into the others, while product id, order
 * number, qwtype, agg id and size are not. ParseDescriptor writes into caller storage up to a
 * capacity and returns the count. ParseDescriptorRecords grows a vector to at most
 * kMaxDescriptorRecords and flags when a key's index was skipped. Values are stored as raw bytes,
 * cut to fit their fixed-width fields.
 */
#include "download/descriptor_parser.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Uses every plain key once. size is "-1234abc" to show the number reading, and Import and Play
// are present but are not parsed into the record.
const char kStoreDescriptor[] =
    "assemble_url=http://store.example/cgi-bin/qw_assemble_title.pl&cleanup_url=http://store."
    "example/cgi-bin/cleanup.pl&user_id=reader42&order_number=9001&product_id=BK_QRVV_000123&"
    "qwtype=qa&agg_id=77&domain=www.store.example&title=Der%20Proze\xC3\x9F&codec=mp332&"
    "DownloadType=purchase&transfer_player=1&size=-1234abc&browser_type=QM&cust_id=C-1&"
    "asin=B000X&Import=QM,WMP&Play=WMP";

// The vector is value-initialised, so any record the parser does not touch stays all zero. The
// count comes back through the reference.
std::vector<DescriptorRecord> Parse(const std::string& text, int capacity, int& count)
{
    std::vector<DescriptorRecord> records(static_cast<size_t>(capacity));
    count = ParseDescriptor(text, records.data(), capacity);
    return records;
}

TEST(DescriptorParserTest, PlainKeysFillExactlyOneRecordByteForByte)
{
    int count = 0;
    // The capacity is 4, but the count is 1 because no key carries an index.
    auto records = Parse(kStoreDescriptor, 4, count);
    ASSERT_EQ(1, count);
    const DescriptorRecord& r = records[0];
    EXPECT_EQ("http://store.example/cgi-bin/qw_assemble_title.pl", FieldText(r.assembleUrl));
    EXPECT_EQ("http://store.example/cgi-bin/cleanup.pl", FieldText(r.cleanupUrl));
    EXPECT_EQ("reader42", FieldText(r.userId));
    EXPECT_EQ("9001", FieldText(r.orderNumber));
    EXPECT_EQ("BK_QRVV_000123", FieldText(r.productId));
    EXPECT_EQ("qa", FieldText(r.qwtype));
    EXPECT_EQ("77", FieldText(r.aggId));
    EXPECT_EQ("www.store.example", FieldText(r.domain));
    // Not URL-decoded: the title's bytes stand as the store sent them.
    EXPECT_EQ("Der%20Proze\xC3\x9F", FieldText(r.title));
    EXPECT_EQ("mp332", FieldText(r.codec));
    EXPECT_EQ("purchase", FieldText(r.downloadType));
    EXPECT_EQ("1", FieldText(r.transferPlayer));
    // The digits of "-1234abc" stop at the first letter, giving -1234.
    EXPECT_EQ(-1234, r.size);
    EXPECT_EQ("QM", FieldText(r.browserType));
    EXPECT_EQ("C-1", FieldText(r.custId));
    EXPECT_EQ("B000X", FieldText(r.asin));
    // Targets are not part of the parse.
    EXPECT_EQ(0u, r.importTargets);
    EXPECT_EQ(0, r.playTarget);
    // Records beyond the count are zero.
    EXPECT_EQ("", FieldText(records[1].productId));
}

TEST(DescriptorParserTest, IndexedTitleFillsDownSharedFieldsButNotItsOwn)
{
    int count = 0;
    // title1 is the only indexed key, so record 1 gets its own title and every other value comes
    // from record 0.
    auto records = Parse("user_id=u&codec=acelp16&assemble_url=http://h/a.pl&cleanup_url=c&"
                         "domain=d&DownloadType=t&transfer_player=2&browser_type=wmp&cust_id=k&"
                         "asin=s&product_id=P0&order_number=5&qwtype=qax&agg_id=9&size=12&"
                         "title=Zero&title1=One",
                         8, count);
    // The count is the last index seen plus one: 1 + 1 = 2.
    ASSERT_EQ(2, count);
    const DescriptorRecord& one = records[1];
    EXPECT_EQ("One", FieldText(one.title));
    EXPECT_EQ("u", FieldText(one.userId));
    EXPECT_EQ("acelp16", FieldText(one.codec));
    EXPECT_EQ("http://h/a.pl", FieldText(one.assembleUrl));
    EXPECT_EQ("c", FieldText(one.cleanupUrl));
    EXPECT_EQ("d", FieldText(one.domain));
    EXPECT_EQ("t", FieldText(one.downloadType));
    EXPECT_EQ("2", FieldText(one.transferPlayer));
    EXPECT_EQ("wmp", FieldText(one.browserType));
    EXPECT_EQ("k", FieldText(one.custId));
    EXPECT_EQ("s", FieldText(one.asin));
    // Never filled down.
    EXPECT_EQ("", FieldText(one.productId));
    EXPECT_EQ("", FieldText(one.orderNumber));
    EXPECT_EQ("", FieldText(one.qwtype));
    EXPECT_EQ("", FieldText(one.aggId));
    EXPECT_EQ(0, one.size);
    // A record's own value wins over record 0's.
    records = Parse("codec=mp332&codec1=acelp85&product_id1=P1", 8, count);
    EXPECT_EQ("acelp85", FieldText(records[1].codec));
    EXPECT_EQ("P1", FieldText(records[1].productId));
}

struct CCountCase {
    const char* text;
    int capacity;
    int expectedCount;
};

TEST(DescriptorParserTest, TheCountFollowsTheLastIndexedKey)
{
    // The count is one more than the index of the last indexed key. For example,
    // "title2=b&title1=a" ends on index 1, giving 2. An explicit index 0, as in "cust_id0=z", sets
    // the count back to 1, unlike a plain key. "size12=7" gives 12 + 1 = 13.
    const CCountCase cases[] = {
        {"", 4, 1},
        {"title=a", 4, 1},
        {"title2=b&title1=a", 4, 2},                 // not a maximum
        {"title1=a&title2=b", 4, 3},
        {"title1=a&title2=b&title=c", 4, 3},          // plain keys do not reset it
        {"product_id5=x", 2, 6},                      // beyond the capacity: still counted
        {"codecs=x", 4, 1},                           // a prefix without digits is index 0
        {"title1=a&product_id=b&title=c&cust_id0=z", 4, 1},
        {"size12=7", 4, 13},
        {"title99999999999999999999=x", 4, 1},        // beyond the cap: skipped
        {"title-3=x", 4, 1},                          // no sign: no digits, index 0
    };
    for (const CCountCase& c : cases) {
        int count = 0;
        Parse(c.text, c.capacity, count);
        EXPECT_EQ(c.expectedCount, count) << c.text;
    }
}

TEST(DescriptorParserTest, ValuesBeyondTheCapacityAreDroppedAndTheRestFilled)
{
    int count = 0;
    // Capacity 2 keeps title0 and title1. title2 and title3 are dropped, but they still raise the
    // count to 3 + 1 = 4.
    auto records = Parse("user_id=u&title=0&title1=1&title2=2&title3=3", 2, count);
    EXPECT_EQ(4, count);
    EXPECT_EQ("1", FieldText(records[1].title));
    EXPECT_EQ("u", FieldText(records[1].userId));
    // A zero capacity parses and counts without touching any record.
    EXPECT_EQ(3, ParseDescriptor("title2=x", nullptr, 0));
}

struct CCapCase {
    const char* text;
    size_t records;
    bool capped;
    size_t keptIndex;  // a record whose title must survive
    const char* keptTitle;
};

TEST(DescriptorParserTest, IndicesAtOrBeyondTheCapAreSkippedNeverAllocated)
{
    // Valid indices are therefore 0 to 255.
    static_assert(kMaxDescriptorRecords == 256, "the table's indices assume 256");
    // Record 0 always exists, even for empty text. Leading zeros are read away, so "00255" is
    // index 255, which fits, while "0256" is 256, which is capped. A skipped key neither allocates
    // records nor changes the count, so "title1=a&title256=b" still gives 2 records.
    const CCapCase cases[] = {
        {"title100000=x", 1, true, 0, ""},
        {"product_id2147483647=", 1, true, 0, ""},
        {"title99999999999999999999=x", 1, true, 0, ""},
        {"title255=a", 256, false, 255, "a"},
        {"title00255=a", 256, false, 255, "a"},
        {"title256=a", 1, true, 0, ""},
        {"title0256=a", 1, true, 0, ""},
        {"size300=7&title=plain", 1, true, 0, "plain"},
        // A skipped key does not move the count, wherever it stands.
        {"title1=a&title256=b", 2, true, 1, "a"},
        {"title256=b&title1=a", 2, true, 1, "a"},
        {"title2=b&title1=a", 2, false, 1, "a"},
        {"", 1, false, 0, ""},
    };
    for (const CCapCase& c : cases) {
        CDescriptorParse parse = ParseDescriptorRecords(c.text);
        EXPECT_EQ(c.records, parse.records.size()) << c.text;
        // The vector's capacity never goes past the cap, so an out-of-range index cannot make it
        // reserve more.
        EXPECT_GE(static_cast<size_t>(kMaxDescriptorRecords), parse.records.capacity()) << c.text;
        EXPECT_EQ(c.capped, parse.capped) << c.text;
        if (c.keptIndex < parse.records.size()) {
            EXPECT_EQ(c.keptTitle, FieldText(parse.records[c.keptIndex].title)) << c.text;
        }
        // The fixed-array form counts the same records.
        EXPECT_EQ(static_cast<int>(c.records), ParseDescriptor(c.text, nullptr, 0)) << c.text;
    }
}

TEST(DescriptorParserTest, AFloodOfIndexedKeysStopsAtTheCap)
{
    // Every index from 0 to 999, the largest ones last: 256 records, each
    // with its own title and the user id filled down, the rest dropped.
    std::string text = "user_id=u";
    // The keys run from title0 to title999. Indices 256 to 999 are skipped, and title0 sets record
    // 0's title to "0".
    for (int i = 0; i < 1000; ++i)
        text += "&title" + std::to_string(i) + "=" + std::to_string(i);
    CDescriptorParse parse = ParseDescriptorRecords(text);
    ASSERT_EQ(static_cast<size_t>(kMaxDescriptorRecords), parse.records.size());
    // Capacity is exactly the cap, so growth did not overshoot it.
    EXPECT_EQ(static_cast<size_t>(kMaxDescriptorRecords), parse.records.capacity());
    EXPECT_TRUE(parse.capped);
    EXPECT_EQ("255", FieldText(parse.records[255].title));
    EXPECT_EQ("u", FieldText(parse.records[255].userId));

    // A descriptor-sized text of nothing but hostile keys costs one record.
    std::string hostile;
    // Each repeat adds two keys whose indices are beyond the cap, until the text reaches at least
    // 64 KiB. Only record 0 is ever allocated.
    while (hostile.size() < 64 * 1024)
        hostile += "product_id2147483647=x&title100000=y&";
    parse = ParseDescriptorRecords(hostile);
    EXPECT_EQ(1u, parse.records.capacity());
    EXPECT_TRUE(parse.capped);

    // The fixed-array form fills what fits and never reports more than the cap.
    std::vector<DescriptorRecord> records(4);
    // The last index kept is 255, and skipped keys after it do not move the count, so 256 is
    // returned. Only the 4 records of storage are written.
    EXPECT_EQ(kMaxDescriptorRecords, ParseDescriptor(text, records.data(), 4));
    EXPECT_EQ("3", FieldText(records[3].title));
    EXPECT_EQ("u", FieldText(records[3].userId));
}

TEST(DescriptorParserTest, KeysAreExactAndCaseSensitive)
{
    int count = 0;
    // None of the mixed-case keys match. Pieces with no '=' or an empty key, and empty pieces
    // between ampersands, are passed over, and Import is not a record field. Codec1 is not
    // recognised, so it adds no index and the count stays 1.
    auto records = Parse("Title=wrong&PRODUCT_ID=wrong&product_ID=wrong&Codec1=wrong&"
                         "novalue&=orphan&&&title=right&Import=QM",
                         4, count);
    EXPECT_EQ(1, count);
    EXPECT_EQ("right", FieldText(records[0].title));
    EXPECT_EQ("", FieldText(records[0].productId));
    EXPECT_EQ("", FieldText(records[0].codec));
}

TEST(DescriptorParserTest, TheFirstEqualsSignSplitsAndEmptyValuesStayEmpty)
{
    int count = 0;
    // The leading '&' yields an empty piece. The value after the first '=' keeps any later '=', so
    // the URL keeps "?a=b" and "codec==x" stores "=x".
    auto records = Parse("&assemble_url=http://h/s.pl?a=b&product_id=&codec==x", 4, count);
    EXPECT_EQ("http://h/s.pl?a=b", FieldText(records[0].assembleUrl));
    EXPECT_EQ("", FieldText(records[0].productId));
    EXPECT_EQ("=x", FieldText(records[0].codec));
}

TEST(DescriptorParserTest, ATrailingLineFeedIsTakenOffWhicheverValueIsLast)
{
    // The store's line feed sits on whichever value comes last; the parse
    // keeps the bytes, and then one line feed (only one) leaves every field.
    using Field = std::string_view (*)(const DescriptorRecord&);
    // Each text field is paired with its key and an accessor, so one loop can test every field the
    // same way.
    const std::pair<const char*, Field> fields[] = {
        {"assemble_url", [](const DescriptorRecord& r) { return FieldText(r.assembleUrl); }},
        {"cleanup_url", [](const DescriptorRecord& r) { return FieldText(r.cleanupUrl); }},
        {"user_id", [](const DescriptorRecord& r) { return FieldText(r.userId); }},
        {"order_number", [](const DescriptorRecord& r) { return FieldText(r.orderNumber); }},
        {"product_id", [](const DescriptorRecord& r) { return FieldText(r.productId); }},
        {"qwtype", [](const DescriptorRecord& r) { return FieldText(r.qwtype); }},
        {"agg_id", [](const DescriptorRecord& r) { return FieldText(r.aggId); }},
        {"domain", [](const DescriptorRecord& r) { return FieldText(r.domain); }},
        {"title", [](const DescriptorRecord& r) { return FieldText(r.title); }},
        {"codec", [](const DescriptorRecord& r) { return FieldText(r.codec); }},
        {"DownloadType", [](const DescriptorRecord& r) { return FieldText(r.downloadType); }},
        {"transfer_player", [](const DescriptorRecord& r) { return FieldText(r.transferPlayer); }},
        {"browser_type", [](const DescriptorRecord& r) { return FieldText(r.browserType); }},
        {"cust_id", [](const DescriptorRecord& r) { return FieldText(r.custId); }},
        {"asin", [](const DescriptorRecord& r) { return FieldText(r.asin); }},
    };
    for (const auto& [key, field] : fields) {
        // Exactly one final line feed goes: "v\n\n" becomes "v\n", a lone "\n" becomes empty, and
        // a line feed inside a value stays.
        for (const auto& [value, kept] : {std::pair<const char*, const char*>{"v\n", "v"}, {"v\n\n", "v\n"},
                                          {"\n", ""}, {"a\nb", "a\nb"}}) {
            int count = 0;
            // product_id=P1 comes first. When the key under test is product_id, its later value
            // must replace P1 for the first check to pass.
            DescriptorRecord record = Parse(std::string("product_id=P1&") + key + "=" + value, 1, count)[0];
            EXPECT_EQ(value, field(record)) << key;
            RemoveTrailingLineFeeds(record);
            EXPECT_EQ(kept, field(record)) << key << " " << value;
        }
    }
    // The size is a number: its line feed ends the digits.
    int count = 0;
    // 4200 is read and the line feed ends the number.
    EXPECT_EQ(4200, Parse("size=4200\n", 1, count)[0].size);
}

TEST(DescriptorParserTest, TheTextEndsAtItsFirstZeroByte)
{
    int count = 0;
    // The explicit length of 22 carries the zero byte into the string. The parse stops there, so
    // title1 is never seen and the count stays 1.
    auto records = Parse(std::string("product_id=A\0&title1=B", 22), 4, count);
    EXPECT_EQ(1, count);
    EXPECT_EQ("A", FieldText(records[0].productId));
}

TEST(DescriptorParserTest, OverlongValuesAreCutToStayTerminated)
{
    struct CWidthCase {
        const char* key;
        size_t width;
        std::string_view (*field)(const DescriptorRecord&);
    };
    const CWidthCase cases[] = {
        {"assemble_url", 128, [](const DescriptorRecord& r) { return FieldText(r.assembleUrl); }},
        {"user_id", 64, [](const DescriptorRecord& r) { return FieldText(r.userId); }},
        {"product_id", 32, [](const DescriptorRecord& r) { return FieldText(r.productId); }},
        {"title", 128, [](const DescriptorRecord& r) { return FieldText(r.title); }},
        {"codec", 16, [](const DescriptorRecord& r) { return FieldText(r.codec); }},
        {"cust_id", 1024, [](const DescriptorRecord& r) { return FieldText(r.custId); }},
    };
    for (const CWidthCase& c : cases) {
        // The value is 40 bytes over the field width. 'L' sits at width - 2, the last of the width
        // - 1 bytes kept before the terminator. For codec, width 16 keeps 15 bytes, and 'L' is at
        // index 14.
        std::string value(c.width + 40, 'v');
        value[c.width - 2] = 'L';  // the last byte that survives
        int count = 0;
        auto records = Parse(std::string(c.key) + "=" + value + "&asin=next", 2, count);
        std::string_view stored = c.field(records[0]);
        EXPECT_EQ(c.width - 1, stored.size()) << c.key;
        EXPECT_EQ('L', stored.back()) << c.key;
        // The cut value must not spill into the next key, so asin is still parsed.
        EXPECT_EQ("next", FieldText(records[0].asin)) << c.key;
    }
}

TEST(DescriptorParserTest, SizeReadsLikeAtoi)
{
    // Leading spaces are skipped and a sign is taken. Reading stops at the first non-digit, no
    // digits gives 0, and values past the int range stop at INT_MAX or INT_MIN.
    const std::pair<const char*, int> cases[] = {
        {"size=42", 42},       {"size=+7", 7},          {"size=  -3x", -3},
        {"size=abc", 0},       {"size=", 0},            {"size=99999999999", 2147483647},
        {"size=-99999999999", -2147483647 - 1},
    };
    for (const auto& c : cases) {
        int count = 0;
        EXPECT_EQ(c.second, Parse(c.first, 1, count)[0].size) << c.first;
    }
}

struct CTargetCase {
    const char* text;
    int index;
    unsigned importTargets;
    int playTarget;
};

TEST(DescriptorParserTest, ImportAndPlayAreLookedUpInTheRawText)
{
    // Record 0 looks up "Import=" and "Play="; record N looks up "ImportN=" and "PlayN=". Only the
    // first occurrence is read, by a plain case-sensitive search of the raw text. Words are
    // matched against the target names, and Play takes the first of them in the lookup order.
    // Index 2 finds no "Import2=", so both stay 0.
    const CTargetCase cases[] = {
        {"Import=WMP,iTunes&Play=QM", 0, kTargetWmp | kTargetITunes, kTargetQM},
        {"Import=QM iTunes WMP&Play=iTunes", 0, 7, kTargetITunes},
        {"Import=none of them&Play=Winamp", 0, 0, 0},
        {"Import=&Play=", 0, 0, 0},
        {"title=x", 0, 0, 0},
        {"Play=WMP iTunes", 0, 0, kTargetWmp},                // first word in order wins
        {"Import=wmp&Play=qm", 0, 0, 0},                      // case-sensitive
        {"Import=QM&Import1=WMP&Play1=iTunes", 1, kTargetWmp, kTargetITunes},
        {"Import11=WMP&Import1=QM", 1, kTargetQM, 0},         // "Import1=" is not in "Import11="
        {"Import=QM&Import=WMP", 0, kTargetQM, 0},            // the first occurrence
        {"xImport=iTunes", 0, kTargetITunes, 0},              // a plain substring search
        {"Import=QM", 2, 0, 0},
    };
    for (const CTargetCase& c : cases) {
        DescriptorRecord record{};
        LookUpTargets(c.text, c.index, record);
        EXPECT_EQ(c.importTargets, record.importTargets) << c.text << " #" << c.index;
        EXPECT_EQ(c.playTarget, record.playTarget) << c.text << " #" << c.index;
    }
}

} // namespace

/*
 * Tests the value checks that decide whether a record's fields may be used in file names, registry
 * keys and request URLs. It also covers the fixed text and file name written for a record, and the
 * grid used to place launched windows. Records are built by parsing a query-style text into a
 * single record.
 */
#include "download/descriptor_parser.h"
#include "download/descriptor_text.h"
#include "download/descriptor_values.h"
#include "download/window_grid.h"

#include <gtest/gtest.h>
#include <cstring>
#include <string>

namespace {

DescriptorRecord RecordOf(const std::string& text)
{
    DescriptorRecord record{};
    ParseDescriptor(text, &record, 1);
    return record;
}

TEST(DescriptorValuesTest, RefusesWhatCouldLeaveAFolderNestAKeyOrBreakARequest)
{
    // Rejected: ".." anywhere, either slash, a drive-style colon, and control bytes including CR,
    // LF, tab, 0x01 and 0x7F. The accepted list shows that a single dot, a space, percent signs
    // and bytes above 0x7F all pass.
    const char* unsafe[] = {
        "..",         "../etc",    "a..b",       "a\\b",     "a/b",    "C:x",      "a\r\nHost: x",
        "line\n",     "tab\there", "\x01",       "del\x7F",  "\\\\srv", "/abs",
    };
    for (const char* value : unsafe)
        EXPECT_FALSE(IsSafeDescriptorValue(value)) << value;
    // Well-formed values of every kind the store sends, kept byte for byte.
    const char* safe[] = {
        "",          "BK_QRVV_000123", "mp332",  "LC_64_22050", "reader42", "first.last@example.com",
        "a%2Fb",     "n\xC3\xA4me",     "a.b",    "x y",         "Q+1",      "-_~!$'()*,;=",
    };
    for (const char* value : safe)
        EXPECT_TRUE(IsSafeDescriptorValue(value)) << value;
}

TEST(DescriptorValuesTest, NamesTheFirstUnsafeNamingField)
{
    // The title is not one of the fields checked, so "../x" there passes. Fields are checked
    // product_id first, then codec, then user_id. When product_id is bad it is named, even though
    // user_id is bad too.
    EXPECT_EQ(nullptr, DescribeUnsafeRecord(RecordOf("product_id=P&codec=mp332&user_id=u&title=../x")));
    EXPECT_STREQ("product_id", DescribeUnsafeRecord(RecordOf("product_id=..\\..\\evil&user_id=u/x")));
    EXPECT_STREQ("codec", DescribeUnsafeRecord(RecordOf("product_id=P&codec=mp3:32")));
    EXPECT_STREQ("user_id", DescribeUnsafeRecord(RecordOf("product_id=P&user_id=u\r\nX-Evil: 1")));
}

// The title type, customer id and catalogue number go into the request
// line as they stand, and the assemble URL is what the program fetches and
// may hand to a browser.
TEST(DescriptorValuesTest, RefusesControlBytesInTheUrlFieldsAndAnyAddressButHttp)
{
    // Each text also carries an acceptable product_id, codec and user_id, so the field named can
    // only be the one under test.
    const std::pair<std::string, const char*> cases[] = {
        {"qwtype=qax\r", "qwtype"},
        {"qwtype=m4b\x7F", "qwtype"},
        {"qwtype=q\nax", "qwtype"},
        {"cust_id=K\r\nX-Evil: 1", "cust_id"},
        {"cust_id=K\x01", "cust_id"},
        {"asin=A\tB", "asin"},
        {"asin=A\x7F", "asin"},
        {"assemble_url=ftp://h/qw_assemble_title.pl", "assemble_url"},
        {"assemble_url=file:///C:/Windows/x.pl", "assemble_url"},
        {"assemble_url=javascript:alert(1)", "assemble_url"},
        {"assemble_url=h/qw_assemble_title.pl", "assemble_url"},
        {"assemble_url=http://h/a.pl\r\nHost: evil", "assemble_url"},
        {"assemble_url=http://h/a\x7F.pl", "assemble_url"},
    };
    for (const auto& [piece, key] : cases)
        EXPECT_STREQ(key, DescribeUnsafeRecord(RecordOf("product_id=P&codec=mp332&user_id=u&" + piece))) << piece;

    // Values the store sends: slashes, colons and any case of the scheme are
    // fine where they are no file name; an empty address leaves the whole
    // address to the assembly settings.
    for (const char* piece :
         {"qwtype=QAX", "cust_id=a/b:c?d", "asin=B00-X_1", "assemble_url=http://h/cgi-bin/qw_assemble_title.pl",
          "assemble_url=HTTPS://h:8443/a.pl?x=1", "assemble_url=", "cust_id=\xC3\xA4"})
        EXPECT_EQ(nullptr, DescribeUnsafeRecord(RecordOf(std::string("product_id=P&") + piece))) << piece;

    // Only an http or https scheme followed by "://" counts as a web address, with the scheme in
    // any case. A leading space, a control byte or any other scheme fails.
    EXPECT_TRUE(IsWebAddress("http://h/x"));
    EXPECT_TRUE(IsWebAddress("Https://h/x"));
    for (const char* address : {"", "http:/h", "httpx://h", "mailto:a@b", "\\\\srv\\share", "C:\\x.exe",
                                "http://h/\n", " http://h/"})
        EXPECT_FALSE(IsWebAddress(address)) << address;
}

TEST(DescriptorTextTest, WritesTheTenFieldsInOrderAsRawBytes)
{
    // The '&' inside the title ends it at "Episode \xC3\xA9 " with its trailing space, and " more"
    // becomes a piece with no '=' that is passed over.
    DescriptorRecord record = RecordOf(
        "user_id=u 1&product_id=RSS_42&title=Episode \xC3\xA9 & more&assemble_url=http://h/"
        "cgi-bin/qw_assemble_title.pl&cleanup_url=http://h/c.pl&DownloadType=podcast&domain=www.h&"
        "codec=mp332&transfer_player=1&browser_type=&order_number=42&cust_id=K&asin=A&size=5");
    // The ten fields are always written in this order, and an empty browser_type is still written.
    // order_number, cust_id, asin and size are left out.
    EXPECT_EQ("user_id=u 1&product_id=RSS_42&title=Episode \xC3\xA9 &assemble_url=http://h/cgi-bin/"
              "qw_assemble_title.pl&cleanup_url=http://h/c.pl&DownloadType=podcast&domain=www.h&"
              "codec=mp332&transfer_player=1&browser_type=",
              FormatDescriptorText(record));
    // The file name joins product_id, user_id and codec with underscores and keeps the space in
    // the user id.
    EXPECT_EQ("RSS_42_u 1_mp332.qdh", DescriptorFileName(record));
}

TEST(DescriptorTextTest, TheTitlesLastByteIsForcedToZero)
{
    DescriptorRecord record{};
    // All 128 bytes of the title are 'T' and there is no terminator. FormatDescriptorText writes a
    // zero into the last byte of the record it is given, so 127 'T's are printed.
    std::memset(record.title, 'T', sizeof(record.title));
    std::string text = FormatDescriptorText(record);
    EXPECT_NE(std::string::npos, text.find("&title=" + std::string(127, 'T') + "&assemble_url="));
    EXPECT_EQ('\0', record.title[127]);
}

TEST(WindowGridTest, ShapesFollowTheWindowCount)
{
    // Entry n - 1 of each table holds the rows and columns expected for n windows.
    const int rows[] = {1, 2, 3, 2, 3, 3, 3, 3, 3, 4, 4, 4};
    const int columns[] = {1, 1, 1, 2, 2, 2, 3, 3, 3, 3, 3, 3};
    for (int n = 1; n <= 12; ++n) {
        CGridShape shape = GridShapeFor(n);
        EXPECT_EQ(rows[n - 1], shape.rows) << n;
        EXPECT_EQ(columns[n - 1], shape.columns) << n;
    }
}

TEST(WindowGridTest, FillsRowByRowCentredAndLeavesExtraWindowsAlone)
{
    CGridShape shape = GridShapeFor(5);  // 3 rows, 2 columns
    // 2 columns of 400 take 800 of 1024 pixels, so x starts at (1024 - 800) / 2 = 112 and the next
    // column at 512. 3 rows of 150 take 450 of 768 pixels, so y starts at (768 - 450) / 2 = 159,
    // then 309 and 459. Slot 4 is row 2, column 0.
    const CGridPosition expected[] = {{112, 159}, {512, 159}, {112, 309}, {512, 309}, {112, 459}};
    for (int slot = 0; slot < 5; ++slot) {
        CGridPosition position{};
        ASSERT_TRUE(GridPosition(shape, slot, 1024, 768, 400, 150, position));
        EXPECT_EQ(expected[slot].x, position.x) << slot;
        EXPECT_EQ(expected[slot].y, position.y) << slot;
    }
    CGridPosition position{};
    // Slot 12 with 13 windows gets no cell, so false is returned.
    EXPECT_FALSE(GridPosition(GridShapeFor(13), 12, 1024, 768, 100, 100, position));
    // Windows larger than the screen share go off its edge, as the grid says.
    ASSERT_TRUE(GridPosition(GridShapeFor(1), 0, 800, 600, 1000, 700, position));
    // One 1000x700 window centred on an 800x600 screen starts at (800 - 1000) / 2 = -100 and (600
    // - 700) / 2 = -50.
    EXPECT_EQ(-100, position.x);
    EXPECT_EQ(-50, position.y);
}

} // namespace

/*
 * Checks that NameEntry turns a descriptor record's title, codec, type and user id into a file
 * base name, an extension and a format icon number. Record starts from a zero-filled
 * DescriptorRecord and fills four fields with StoreField, so any field it leaves out stays empty.
 * Each case traces one rule: spaces and punctuation leave the title, the codec picks the suffix
 * and icon, and the part of the user id before its "@" ends the name.
 */
#include "download/entry_naming.h"

#include <gtest/gtest.h>

namespace {

DescriptorRecord Record(const char* title, const char* codec, const char* type, const char* user)
{
    DescriptorRecord record = {};
    StoreField(record.title, title);
    StoreField(record.codec, codec);
    StoreField(record.qwtype, type);
    StoreField(record.userId, user);
    return record;
}

TEST(EntryNamingTest, TitleSuffixAndUserPartMakeTheBaseName)
{
    struct Case {
        const char *title, *codec, *type, *user;
        const wchar_t *baseName, *extension;
        int icon;
    } cases[] = {
        {"Deep Water: Part", "mp332", "", "ann@example.com", L"DeepWaterPart_mp332_ann", L".qa", 3},
        {"Two Words", "acelp85", "qa", "bob", L"TwoWords_acelp85_bob", L".qa", 1},
        {"X", "ACELP16", "", "@home", L"X_ACELP16_home", L".qa", 2},
        {"Enhanced", "lc_64_44100", "qax", "eve", L"Enhanced_ep9_eve", L".qax", 4},
        {"Enhanced", "x_LC_128_44100", "QAX", "eve", L"Enhanced_ep7_eve", L".qax", 4},
        {"Book", "LC_64_22050", "m4b", "eve", L"Book_ep6_eve", L".m4b", 4},
        {"Book", "other", "m4b", "eve", L"Book_epx_eve", L".m4b", 4},
        {"What? \"Now\" (1/2) #1, <a> & b|c*d", "wma", "", "u", L"WhatNow121abcd_wma_u", L".qa", 0},
        {"Gr\xC3\xBC\xC3\x9F" "e", "mp332", "", "u", L"Grüße_mp332_u", L".qa", 3},
    };
    // The title is streamed with each failure, so a failing case can be told apart from the others
    // in the table.
    for (const Case& c : cases) {
        CEntryNames names = NameEntry(Record(c.title, c.codec, c.type, c.user));
        EXPECT_EQ(c.baseName, names.baseName) << c.title;
        EXPECT_EQ(c.extension, names.extension) << c.title;
        EXPECT_EQ(c.icon, names.formatIcon) << c.title;
    }
}

// A user id that begins with "@" is used whole (the "@" itself is one of the
// characters removed from file names).
TEST(EntryNamingTest, AUserIdBeginningWithAtIsUsedWhole)
{
    EXPECT_EQ(L"T_mp332_homeexample.com", NameEntry(Record("T", "mp332", "", "@home@example.com")).baseName);
}

} // namespace

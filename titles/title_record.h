#pragma once
// The facts of one audio-title file, read through the audio-title library:
// what the imports, the download window and the shell extension work from.
// The fields keep the library's order; reserved ones are not filled here.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

class CTitleRecord {
public:
    // Opens the title at path and reads every field it has; false when the
    // library cannot open the file, and then the record is left as it was.
    // Fields the title lacks keep their values.
    bool Open(const std::wstring& path);

    std::wstring shortTitle;          // @sti, or the title when the file has none
    std::wstring title;               // @tit
    std::wstring author;              // @aut
    std::string productId;            // @pid, 8-bit as stored
    std::wstring parentId;            // not in the file; the imports fill it
    std::wstring publicationDate;     // @pda
    std::wstring longDescription;     // @lde
    std::wstring shortDescription;    // @sde
    std::wstring provider;            // @pro
    std::wstring narrator;            // @nar
    std::wstring copyright;           // @cop
    std::wstring reserved11;
    std::wstring reserved12;
    std::wstring userAlias;           // the store account name, up to 256 characters
    std::wstring reserved14;
    std::wstring category;            // @cat
    std::wstring reserved16;
    std::wstring parentTitle;         // @pti
    std::wstring reserved18;
    std::wstring reserved19;
    std::wstring reserved20;
    std::vector<uint8_t> coverArt;    // @car image bytes
    uint32_t durationMs = 0;
    std::vector<uint8_t> secondBuffer;
    std::array<uint32_t, 7> titleOrigin{};
    uint16_t trackNumber = 0;         // @tnu low half
    uint16_t trackCount = 0;          // @tnu high half
    uint32_t averageBitrate = 0;
    uint32_t sampleRate = 0;
    uint32_t channelCount = 0;
    uint32_t formatCode = 0;
};

#pragma once
// The download URL of one title: the record's assemble URL with the store's
// script name put in (or replaced whole by a full URL), followed by the query
// keys. Values go in as stored, byte for byte.
#include "download/descriptor_record.h"

#include <string>
#include <string_view>

// The script name that replaces "qw_assemble_title.pl" when no setting says
// otherwise, for classic and for enhanced titles.
extern const char kDefaultAssemblyScript[];
extern const char kDefaultQaxAssemblyScript[];

// The assembly settings that apply to one title: its format's script name and
// full URL (empty: none).
struct CAssemblySettings {
    std::string script;
    std::string fullUrl;
};

// Puts the base actually used back into the record's assemble URL (cut to
// the field) and returns the whole URL, built from the uncut base.
std::string AssembleDownloadUrl(DescriptorRecord& record, const CAssemblySettings& settings);

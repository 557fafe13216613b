#pragma once
// The text and file name of a descriptor that the program writes itself to
// hand a title to a new instance (podcast episodes).
#include "download/descriptor_record.h"

#include <string>

// "user_id=...&product_id=...&title=...&assemble_url=...&cleanup_url=...&
// DownloadType=...&domain=...&codec=...&transfer_player=...&browser_type=..."
// with the raw field bytes and no line end. Forces the title's last byte to 0.
std::string FormatDescriptorText(DescriptorRecord& record);

// Product id, "_", user id, "_", codec and ".qdh".
std::string DescriptorFileName(const DescriptorRecord& record);

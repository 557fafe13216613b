#pragma once
// How the store names a product's cover images: locally by an image key,
// remotely by a content path. Pure text rules.
#include <string>

// The product id without its format suffixes ("_mp332", "_acelp85",
// "_acelp16", "_rev1", "_qax") and without the trailing edition letters the
// store adds (one lower-case letter, or two when the second-to-last is
// one), keeping a trailing market code ("de", "fr", "uk").
std::string CoverImageKey(const std::string& productId);
// The product id in capitals with "/" for "_": the folder of its images on
// the content host.
std::string CoverContentId(const std::string& productId);
// A key or id that can stand in a file name and a URL path: letters, digits,
// "_", "-" and single dots only.
bool IsSafeCoverName(const std::string& text);

#pragma once
// A title's cover pictures: kept in "Quorva Device Images" in the temporary
// folder, fetched from the store's content host, and decoded for the rows.
#include <windows.h>

#include <string>
#include <vector>

// The local file of one image ("lg_image.jpg", "med_image.jpg",
// "full_image.jpg"); empty when the product id cannot name a file there.
std::wstring CoverImagePath(const std::string& productId, const wchar_t* imageName);
// Removes the title's image files from this computer (its entry is cleared).
void DeleteCoverImages(const std::string& productId);
// The image on the content host; empty when the product id cannot name one.
std::wstring RemoteCoverUrl(const std::string& productId, const wchar_t* imageName);

// One JPEG image from the content host, into memory or into a file: only
// a 200 answer with all of its announced length counts, and the file form
// leaves either the whole image or no new file. Failures are logged and
// answered false.
bool DownloadFile(const std::wstring& url, std::vector<char>& bytes);
bool DownloadFile(const std::wstring& url, const std::wstring& path);

// A side x side picture of the image, kept in shape and centred on the
// window colour; null when the bytes are no picture or one too large to
// decode (the refusal is logged). The caller owns it.
HBITMAP DecodeCoverImage(const std::vector<char>& bytes, int side);

// Fetches what the title's row and the imports need from the content host:
// the large image (not for the enhanced format), then the medium image or,
// failing that, the full one. On the post-download worker, never on a
// window's thread.
void FetchCoverImages(const std::string& productId, const std::string& titleType);

// The row's picture from what lies on this computer: the medium or full
// image, else the cover inside the finished title at finalPath. Null when
// there is none (the row shows its placeholder). The caller owns it. Reads
// files and decodes: on the post-download worker, never on a window's thread.
HBITMAP GetCoverBitmap(const std::string& productId, const std::wstring& finalPath, int size);

#pragma once
// Tidying of the texts a server or the Internet library hands back.
#include <string>

// Cuts a final double CR LF (from a text of at least 5 characters), then a
// final "0": what the store's error pages end with.
void TrimServerText(std::wstring& text);

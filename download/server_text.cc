/*
 * Cuts the final "\r\n\r\n" first, then a final "0" that stood before it.
 */
#include "download/server_text.h"

void TrimServerText(std::wstring& text)
{
    if (text.size() >= 5 && text.compare(text.size() - 4, 4, L"\r\n\r\n") == 0)
        text.resize(text.size() - 4);
    if (!text.empty() && text.back() == L'0')
        text.pop_back();
}

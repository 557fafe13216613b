#include "tests/support/tab_journal.h"

#include "tests/support/scratch_folder.h"
#include "win/text.h"

#include <sstream>

// Decodes the whole file from UTF-8 first, then splits it on newlines and tabs. An empty line
// gives an empty field list, a trailing tab adds no empty last field, and a carriage return before
// a newline stays in the last field.
std::vector<std::vector<std::wstring>> ReadTabSeparatedLines(const std::wstring& path)
{
    std::vector<std::vector<std::wstring>> lines;
    std::wistringstream text(Utf8ToWide(ReadFileBytes(path)));
    std::wstring line;
    while (std::getline(text, line)) {
        std::vector<std::wstring> fields;
        std::wistringstream cells(line);
        std::wstring field;
        while (std::getline(cells, field, L'\t'))
            fields.push_back(field);
        lines.push_back(fields);
    }
    return lines;
}

/*
 * Admits a record when DescribeUnsafeRecord names no unsafe field; otherwise logs that field's
 * name, widened from ANSI text, and refuses it.
 */
#include "download/descriptor_guard.h"

#include "app/log.h"
#include "download/descriptor_values.h"
#include "win/text.h"

bool AcceptDescriptorRecord(const DescriptorRecord& record)
{
    const char* unsafe = DescribeUnsafeRecord(record);
    if (!unsafe)
        return true;
    LogPrint(L"Descriptor record refused: its %s is not safe in a file name, registry key or URL\n",
             AnsiToWide(unsafe).c_str());
    return false;
}

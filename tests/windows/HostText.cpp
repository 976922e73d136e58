/*
 * Turns the SDK's UTF-16 text and raw bytes into plain strings that the checks can compare and
 * print. hexBytes keeps the order in memory, while classIdText regroups the bytes into four words,
 * so the two give different digits for the same class ID.
 */
#include "HostChecks.h"

#include <cstdio>

std::string hostText (const Steinberg::char16* text)
{
    std::string result;
    // A character beyond ASCII becomes one '?' per UTF-16 unit.
    for (; *text != 0; ++text)
        result += *text < 0x80 ? static_cast<char> (*text) : '?';
    return result;
}

std::string hexBytes (const void* data, size_t size)
{
    std::string result;
    char digits[3];
    for (size_t i = 0; i < size; ++i)
    {
        std::snprintf (digits, sizeof (digits), "%02X", static_cast<unsigned> (static_cast<const unsigned char*> (data)[i]));
        result += digits;
    }
    return result;
}

std::string classIdText (const Steinberg::TUID id)
{
    const auto byte = [&] (int i) { return static_cast<unsigned> (static_cast<unsigned char> (id[i])); };
    // Bytes 01 EF CD AB give the word ABCDEF01, and 82 91 EB FA give 9182FAEB.
    const unsigned words[4] = {
        byte (0) | byte (1) << 8 | byte (2) << 16 | byte (3) << 24,
        (byte (4) | byte (5) << 8) << 16 | (byte (6) | byte (7) << 8),
        byte (8) << 24 | byte (9) << 16 | byte (10) << 8 | byte (11),
        byte (12) << 24 | byte (13) << 16 | byte (14) << 8 | byte (15),
    };
    char text[33];
    std::snprintf (text, sizeof (text), "%08X%08X%08X%08X", words[0], words[1], words[2], words[3]);
    return text;
}

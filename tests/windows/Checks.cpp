/*
 * Keeps one process-wide tally of checks, which report() turns into the exit code; nothing here
 * locks it.
 */
#include "Checks.h"

#include <cstdio>

namespace checks
{
namespace
{
std::string currentSection;
int passedCount = 0;
int failedCount = 0;
} // namespace

void section (const std::string& name)
{
    currentSection = name;
    std::printf ("[ %s ]\n", name.c_str());
    std::fflush (stdout);
}

bool expect (bool passed, const std::string& what)
{
    if (passed)
    {
        ++passedCount;
        return true;
    }

    ++failedCount;
    std::printf ("FAILED in %s: %s\n", currentSection.c_str(), what.c_str());
    std::fflush (stdout);
    return false;
}

int report()
{
    std::printf ("%d checks, %d passed, %d failed\n", passedCount + failedCount, passedCount, failedCount);
    std::fflush (stdout);
    // A run that recorded no checks fails too: 0 passed and 0 failed returns 1.
    return failedCount == 0 && passedCount > 0 ? 0 : 1;
}
} // namespace checks

#pragma once

#include <sstream>
#include <string>

/** A test host's bookkeeping: every check is counted, every failure is printed with what was
    expected, and the summary decides the exit code. */
namespace checks
{
/** Starts a named group of checks; failures name the group they belong to. */
void section (const std::string& name);

/** Records one check. Returns `passed`, so that a caller can skip what depends on it. */
bool expect (bool passed, const std::string& what);

template <typename Actual, typename Expected>
bool expectEqual (const Actual& actual, const Expected& expected, const std::string& what)
{
    if (actual == expected)
        return expect (true, what);

    std::ostringstream message;
    message << what << ": got " << actual << ", expected " << expected;
    return expect (false, message.str());
}

/** Prints the totals; returns the process exit code (0 when every check passed). */
int report();
} // namespace checks

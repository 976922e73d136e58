#pragma once

// The tests' message loop: JUCE's own pump, since runDispatchLoopUntil is compiled out without
// modal loops.

#include "support/SystemMessageQueue.h"

/** Dispatches messages until @p done answers true or @p milliseconds have passed; returns what
    @p done answers last. */
template <typename Predicate>
bool runMessageLoopUntil (Predicate&& done, int milliseconds)
{
    const auto end = juce::Time::currentTimeMillis() + milliseconds;

    while (! done())
    {
        if (juce::Time::currentTimeMillis() >= end)
            return done();
        if (! dispatchNextSystemMessage (true))
            juce::Thread::sleep (1);
    }

    return true;
}

/** Dispatches messages for @p milliseconds. */
inline void runMessageLoopFor (int milliseconds)
{
    runMessageLoopUntil ([] { return false; }, milliseconds);
}

/** Dispatches the messages that are waiting now, @p atMost of them, and returns at once when none
    is left: the message thread's share of work without ever waiting for more. */
inline void dispatchWaitingMessages (int atMost)
{
    for (int i = 0; i < atMost; ++i)
        if (! dispatchNextSystemMessage (true))
            return;
}

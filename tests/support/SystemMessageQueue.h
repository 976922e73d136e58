#pragma once

// JUCE's own message pump, for loops of the tests' and benchmarks' own: runDispatchLoopUntil is
// compiled out without modal loops. JUCE declares the pump in no header; JUCE 8 moved it into its
// detail namespace.

#include <juce_events/juce_events.h>

#if JUCE_MAJOR_VERSION >= 8
namespace juce::detail
{
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce::detail
#else
namespace juce
{
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce
#endif

/** Dispatches the next message of the system's queue, waiting for one unless
    @p returnIfNoPendingMessages; false when there was none to dispatch. */
inline bool dispatchNextSystemMessage (bool returnIfNoPendingMessages)
{
#if JUCE_MAJOR_VERSION >= 8
    return juce::detail::dispatchNextMessageOnSystemQueue (returnIfNoPendingMessages);
#else
    return juce::dispatchNextMessageOnSystemQueue (returnIfNoPendingMessages);
#endif
}

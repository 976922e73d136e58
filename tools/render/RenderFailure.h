#pragma once

#include <juce_core/juce_core.h>

/** What stops a render: one line for the user, who gets exit code 2. */
struct RenderFailure
{
    juce::String message;
};

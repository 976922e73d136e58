#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

// Parameters, value trees and timers expect JUCE's message thread to exist.
int main (int argc, char** argv)
{
    testing::InitGoogleTest (&argc, argv);
    const juce::ScopedJuceInitialiser_GUI framework;
    return RUN_ALL_TESTS();
}

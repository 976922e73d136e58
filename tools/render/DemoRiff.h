#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/** An 8-second stereo guitar-like riff at 44.1 kHz, synthesised with plucked strings from a fixed
    seed, so every run (and every machine) gets exactly the same samples. */
juce::AudioBuffer<float> makeDemoRiff();

constexpr double demoRiffSampleRate = 44100.0;

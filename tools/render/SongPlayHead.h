#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** The song a render plays: from a position, in quarter notes, at a fixed tempo in 4/4, always
    playing. The render loop moves it on after every block; positions are computed from the
    samples played, so that long renders do not drift and two renders of one command are equal. */
class SongPlayHead : public juce::AudioPlayHead
{
public:
    SongPlayHead (double tempoBpm, double startQuarters, double sampleRate) noexcept;

    juce::Optional<PositionInfo> getPosition() const override;

    /** Moves the song on past a block of @p numSamples. */
    void advance (int numSamples) noexcept { samplesPlayed += numSamples; }

private:
    double tempoBpm, startQuarters, sampleRate;
    juce::int64 samplesPlayed = 0;
};

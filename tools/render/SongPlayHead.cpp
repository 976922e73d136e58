/*
 * Answers a position query by turning the count of samples played into seconds and quarter notes,
 * offset by the start.
 */
#include "SongPlayHead.h"

#include <cmath>

SongPlayHead::SongPlayHead (double tempo, double start, double rate) noexcept
    : tempoBpm (tempo), startQuarters (start), sampleRate (rate)
{
}

juce::Optional<juce::AudioPlayHead::PositionInfo> SongPlayHead::getPosition() const
{
    const auto seconds = static_cast<double> (samplesPlayed) / sampleRate;
    const auto quarters = startQuarters + seconds * tempoBpm / 60.0;

    PositionInfo info;
    info.setBpm (tempoBpm);
    info.setTimeSignature (TimeSignature { 4, 4 });
    info.setPpqPosition (quarters);
    // Rounding down, not towards zero, keeps a pre-roll right: at -1.5 quarters the bar is -1 and
    // starts at -4, not at 0.
    info.setPpqPositionOfLastBarStart (4.0 * std::floor (quarters / 4.0));
    info.setBarCount (static_cast<juce::int64> (std::floor (quarters / 4.0)));
    info.setTimeInSeconds (startQuarters * 60.0 / tempoBpm + seconds);
    info.setTimeInSamples (static_cast<juce::int64> (std::llround (startQuarters * 60.0 / tempoBpm * sampleRate)) + samplesPlayed);
    info.setIsPlaying (true);
    return info;
}

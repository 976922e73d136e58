/*
 * Lists the notes of a short riff, then adds each one into a cleared stereo buffer with a
 * plucked-string model and scales the sum to a fixed peak. All notes draw their noise from one
 * seeded generator, so adding, removing or reordering notes changes the sound of those that
 * follow. Times are counted in eighth notes until pluck turns them into samples.
 */
#include "DemoRiff.h"

#include <juce_core/juce_core.h>

#include <cmath>
#include <vector>

namespace
{
// Holds two repeats of 16 eighths at 0.25 s each; a change to the pattern or tempo needs a
// matching length.
constexpr int riffSeconds = 8;
constexpr double eighthNoteSeconds = 0.25; // 120 beats per minute
constexpr juce::int64 seed = 0x5eed;

struct Note
{
    int midiNote;
    int startEighth;
    int lengthEighths;
    float pan; // 0 left .. 1 right
};

float midiToHz (int midiNote) { return 440.0f * std::pow (2.0f, static_cast<float> (midiNote - 69) / 12.0f); }

/** Karplus-Strong: a burst of filtered noise circulating through a damped delay the length of
    one period. */
void pluck (juce::AudioBuffer<float>& out, const Note& note, juce::Random& random)
{
    const auto sampleRate = static_cast<float> (demoRiffSampleRate);
    // The delay's length sets the pitch: note 40 is about 82.4 Hz, which gives 535 samples. At
    // least two are kept so that there is a neighbour to average with.
    const auto period = std::max (2, juce::roundToInt (sampleRate / midiToHz (note.midiNote)));
    std::vector<float> string (static_cast<size_t> (period));

    float smoothed = 0.0f;
    for (auto& s : string)
    {
        smoothed += 0.5f * ((2.0f * random.nextFloat() - 1.0f) - smoothed); // a softer, pick-like burst
        s = smoothed;
    }

    const auto start = juce::roundToInt (note.startEighth * eighthNoteSeconds * demoRiffSampleRate);
    // Each note rings 0.15 s past its written length, so an eighth lasts 17640 samples and
    // overlaps the next. The last notes are cut at the buffer's end, and their fade is counted
    // from there.
    const auto length = juce::roundToInt ((note.lengthEighths * eighthNoteSeconds + 0.15) * demoRiffSampleRate);
    const auto end = std::min (out.getNumSamples(), start + length);
    // Cosine and sine gains keep the power constant across the pan: 0.35 gives about 0.85 left and
    // 0.52 right.
    const auto leftGain = std::cos (note.pan * juce::MathConstants<float>::halfPi);
    const auto rightGain = std::sin (note.pan * juce::MathConstants<float>::halfPi);
    const auto fadeSamples = 400;

    size_t position = 0;
    for (int i = start; i < end; ++i)
    {
        const auto next = (position + 1) % string.size();
        const auto sample = string[position];
        // Averaging two neighbours dulls the tone a little on each round, and the 0.996 makes it
        // die away.
        string[position] = 0.996f * 0.5f * (string[position] + string[next]);
        position = next;

        const auto fade = std::min (1.0f, static_cast<float> (end - i) / static_cast<float> (fadeSamples)); // a damped, not clicked, release
        out.addSample (0, i, sample * leftGain * fade);
        out.addSample (1, i, sample * rightGain * fade);
    }
}
} // namespace

juce::AudioBuffer<float> makeDemoRiff()
{
    // E minor: a driving low riff answered by higher notes, two bars repeated with a turnaround.
    const int bar[] = { 40, 40, 43, 40, 45, 40, 47, 45 };
    const int answer[] = { 52, 55, 57, 55, 59, 57, 55, 52 };

    std::vector<Note> notes;
    for (int repeat = 0; repeat < 2; ++repeat)
    {
        const auto offset = repeat * 16;
        for (int i = 0; i < 8; ++i)
            notes.push_back ({ bar[i], offset + i, 1, 0.35f });
        // The second time round, the last two answers are raised by two semitones, from 55 and 52
        // to 57 and 54.
        for (int i = 0; i < 8; ++i)
            notes.push_back ({ repeat == 1 && i >= 6 ? answer[i] + 2 : answer[i], offset + 8 + i, 1, 0.65f });
        notes.push_back ({ 28, offset, 8, 0.5f });     // low E under the first half
        notes.push_back ({ 31, offset + 8, 8, 0.5f }); // then G
    }

    juce::AudioBuffer<float> riff (2, juce::roundToInt (riffSeconds * demoRiffSampleRate));
    riff.clear();
    juce::Random random (seed);
    for (const auto& note : notes)
        pluck (riff, note, random);

    // The peak is taken over both channels and one gain is applied, which keeps the stereo
    // balance.
    const auto peak = riff.getMagnitude (0, riff.getNumSamples());
    if (peak > 0.0f)
        riff.applyGain (0.8f / peak);
    return riff;
}

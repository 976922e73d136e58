#pragma once

#include "framework/dsp/PedalTransport.h"
#include "framework/dsp/StepDisplayFrame.h"

#include <juce_audio_basics/juce_audio_basics.h>

/** The sound of one pedal, driven by the generic processor.

    For every processed block the processor calls setParameter once for each index of the
    descriptor's parameter list (in ascending order), then setTransport and then process. Everything here runs on
    the audio thread except construction, prepare and destruction; implementations must not
    allocate, lock or wait in setParameter and process.
*/
class PedalDSP
{
public:
    virtual ~PedalDSP() = default;

    /** Sizes the audio buffers, clears all running state and makes the next block jump to the
        current settings without ramps. May allocate. */
    virtual void prepare (double sampleRate) = 0;

    /** Stores the raw value of parameter @p index (choice index, 0/1 or 0..1); unknown indices are
        ignored. Derived work belongs in process. */
    virtual void setParameter (int index, float value) = 0;

    /** The host's tempo, song position and transport at the block's first sample. A pedal whose
        sound does not follow the host's tempo ignores it. */
    virtual void setTransport (const PedalTransport&) noexcept {}

    /** Processes the block in place. Channels the pedal does not handle pass unchanged. */
    virtual void process (juce::AudioBuffer<float>& buffer) = 0;

    /** What a step display shows after the last processed block: the pattern's levels, its length
        and the step that plays. The processor asks once per block, on the audio thread, and only
        when the descriptor has a step display; a pedal without one keeps this default. Returns
        false when there is nothing to show. Must not allocate, lock or wait. */
    virtual bool describeSteps (StepDisplayFrame&) const noexcept { return false; }

    /** Latency that the processor reports to the host, in samples. */
    virtual int getLatencySamples() const { return 0; }
};

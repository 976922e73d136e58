#pragma once

// What a host may do to the product processor between two blocks, as the block-time benchmark and
// the real-time safety test both drive it: one scenario per kind of settings change, each a setup
// and a change made before every block (on the host's side, so outside the timed block).

#include "framework/processor/PedalPluginProcessor.h"

#include <array>
#include <functional>
#include <memory>
#include <vector>

namespace blockScenarios
{
/** Sets a parameter from its raw value (choice index, 0/1, or 0..1) through its parameter object,
    as a host does. */
inline void setRaw (PedalPluginProcessor& processor, const char* id, float rawValue)
{
    auto* parameter = processor.getValueTreeState().getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (rawValue));
}

/** The middle of pattern index i's range of the Pattern control (0 to 7). */
inline float patternValueFor (int index)
{
    return (static_cast<float> (index) + 0.5f) / 8.0f;
}

struct Scenario
{
    const char* name;
    std::function<void (PedalPluginProcessor&)> setUp;
    std::function<void (PedalPluginProcessor&, int block)> beforeBlock; // block counts from 0
};

/** A pattern index that differs from the previous block's on every block, at 16 steps. */
inline Scenario patternEveryBlock (const char* name, int mode)
{
    return { name,
             [mode] (PedalPluginProcessor& p) {
                 setRaw (p, "mode", static_cast<float> (mode));
                 setRaw (p, "steps", 4.0f);
             },
             [] (PedalPluginProcessor& p, int block) { setRaw (p, "pattern", patternValueFor ((block * 3) % 8)); } };
}

/** Two saved states far apart, restored in turn before every block. */
class AlternatingStates
{
public:
    explicit AlternatingStates (PedalPluginProcessor& processor)
    {
        const std::array<std::array<float, 5>, 2> settings { {
            { 4.0f, 1.0f, 1.0f, 0.9f, 2.0f }, // 16 steps, fastest, full depth, "Difference"
            { 3.0f, 0.2f, 0.3f, 0.1f, 1.0f }, // 8 steps, slow, "Analytical"
        } };

        for (size_t i = 0; i < states.size(); ++i)
        {
            setRaw (processor, "steps", settings[i][0]);
            setRaw (processor, "rate", settings[i][1]);
            setRaw (processor, "depth", settings[i][2]);
            setRaw (processor, "pattern", settings[i][3]);
            setRaw (processor, "mode", settings[i][4]);
            processor.getStateInformation (states[i]);
        }
    }

    void restore (PedalPluginProcessor& processor, int block) const
    {
        const auto& state = states[static_cast<size_t> (block % 2)];
        processor.setStateInformation (state.getData(), static_cast<int> (state.getSize()));
    }

private:
    std::array<juce::MemoryBlock, 2> states;
};

/** Every scenario the block-time benchmark measures. */
inline std::vector<Scenario> all()
{
    const auto nothing = [] (PedalPluginProcessor&) {};
    const auto steady = [] (PedalPluginProcessor&, int) {};
    auto restorer = std::make_shared<std::unique_ptr<AlternatingStates>>();

    return {
        { "Defaults, steady", nothing, steady },
        patternEveryBlock ("Pattern every block, Binary, 16 steps", 0),
        patternEveryBlock ("Pattern every block, Analytical, 16 steps", 1),
        patternEveryBlock ("Pattern every block, Difference, 16 steps", 2),
        { "Mode every block, 16 steps", [] (PedalPluginProcessor& p) { setRaw (p, "steps", 4.0f); },
          [] (PedalPluginProcessor& p, int block) { setRaw (p, "mode", static_cast<float> (block % 3)); } },
        { "Steps every block", nothing,
          [] (PedalPluginProcessor& p, int block) { setRaw (p, "steps", static_cast<float> ((block * 2) % 5)); } },
        { "Difference, 16 steps, fastest rate", [] (PedalPluginProcessor& p) {
             setRaw (p, "mode", 2.0f);
             setRaw (p, "steps", 4.0f);
             setRaw (p, "rate", 1.0f);
             setRaw (p, "depth", 1.0f); },
          steady },
        { "State restore every block", [restorer] (PedalPluginProcessor& p) { *restorer = std::make_unique<AlternatingStates> (p); },
          [restorer] (PedalPluginProcessor& p, int block) { (*restorer)->restore (p, block); } },
        { "One step (oscillator)", [] (PedalPluginProcessor& p) { setRaw (p, "steps", 0.0f); }, steady },
    };
}
} // namespace blockScenarios

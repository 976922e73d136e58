#pragma once

#include <array>
#include <cstddef>
#include <initializer_list>
#include <utility>

/** The Tessary pedal's parameters, named once. Their order is the host's order and the index the
    engine receives each value by; the descriptor's parameter list, the engine's starting values and
    the settings below are all derived from the table. The ids are stored in hosts' projects (and
    hashed into VST3 parameter IDs), so neither they nor the order may ever change. */
enum class TessaryParameter
{
    steps,
    rate,
    depth,
    pattern,
    mix,
    mode,
    active,
    sync
};

constexpr int numTessaryParameters = 8;

/** The parameter's index: its position in the host's list and in the engine. */
constexpr int indexOf (TessaryParameter parameter) noexcept
{
    return static_cast<int> (parameter);
}

struct TessaryParameterEntry
{
    TessaryParameter parameter;
    const char* id;
    const char* name;
    float defaultValue; // raw: the choice index, 0 or 1 for the switch, or 0..1
    bool isBool;
    const char* choices; // the choices' labels separated by commas, or nullptr
};

inline constexpr std::array<TessaryParameterEntry, numTessaryParameters> tessaryParameterTable { {
    { TessaryParameter::steps, "steps", "Steps", 2.0f, false, "1,2,4,8,16" },
    { TessaryParameter::rate, "rate", "Rate", 0.5f, false, nullptr },
    { TessaryParameter::depth, "depth", "Depth", 0.5f, false, nullptr },
    { TessaryParameter::pattern, "pattern", "Pattern", 0.5f, false, nullptr },
    { TessaryParameter::mix, "mix", "Mix", 0.5f, false, nullptr },
    { TessaryParameter::mode, "mode", "Mode", 1.0f, false, "Binary,Analytical,Difference" },
    { TessaryParameter::active, "active", "Active", 1.0f, true, nullptr },
    { TessaryParameter::sync, "sync", "Sync", 0.0f, true, nullptr },
} };

constexpr bool tableFollowsTheEnumeration()
{
    for (int i = 0; i < numTessaryParameters; ++i)
        if (indexOf (tessaryParameterTable[static_cast<std::size_t> (i)].parameter) != i)
            return false;

    return true;
}

static_assert (tableFollowsTheEnumeration(), "each table row must sit at its parameter's index");

constexpr const TessaryParameterEntry& entryOf (TessaryParameter parameter) noexcept
{
    return tessaryParameterTable[static_cast<std::size_t> (indexOf (parameter))];
}

/** Every parameter's raw default, by index. */
constexpr std::array<float, numTessaryParameters> tessaryDefaultValues() noexcept
{
    std::array<float, numTessaryParameters> values {};

    for (const auto& entry : tessaryParameterTable)
        values[static_cast<std::size_t> (indexOf (entry.parameter))] = entry.defaultValue;

    return values;
}

/** Raw parameter values by name (the choice index for steps and mode), as tests, benchmarks and
    tools hand them to the engine; each starts at its default. */
struct TessarySettings
{
    float steps = entryOf (TessaryParameter::steps).defaultValue;
    float rate = entryOf (TessaryParameter::rate).defaultValue;
    float depth = entryOf (TessaryParameter::depth).defaultValue;
    float pattern = entryOf (TessaryParameter::pattern).defaultValue;
    float mix = entryOf (TessaryParameter::mix).defaultValue;
    float mode = entryOf (TessaryParameter::mode).defaultValue;
    float active = entryOf (TessaryParameter::active).defaultValue;
    float sync = entryOf (TessaryParameter::sync).defaultValue;

    float& operator[] (TessaryParameter parameter) noexcept { return fieldOf (*this, parameter); }
    float operator[] (TessaryParameter parameter) const noexcept { return fieldOf (*this, parameter); }

    /** A copy with one value changed: TessarySettings().with (TessaryParameter::mix, 1.0f). */
    TessarySettings with (TessaryParameter parameter, float value) const noexcept
    {
        return with ({ { parameter, value } });
    }

    /** A copy with the named values changed: with ({ { TessaryParameter::mix, 1.0f }, ... }). */
    TessarySettings with (std::initializer_list<std::pair<TessaryParameter, float>> values) const noexcept
    {
        auto changed = *this;

        for (const auto& [parameter, value] : values)
            changed[parameter] = value;

        return changed;
    }

    /** The values in parameter order. */
    std::array<float, numTessaryParameters> byIndex() const noexcept
    {
        std::array<float, numTessaryParameters> values {};

        for (const auto& entry : tessaryParameterTable)
            values[static_cast<std::size_t> (indexOf (entry.parameter))] = (*this)[entry.parameter];

        return values;
    }

    /** Hands every value to an engine (anything with setParameter (index, value)). */
    template <typename Engine>
    void applyTo (Engine& engine) const
    {
        const auto values = byIndex();

        for (int i = 0; i < numTessaryParameters; ++i)
            engine.setParameter (i, values[static_cast<std::size_t> (i)]);
    }

private:
    template <typename Settings>
    static auto fieldOf (Settings& settings, TessaryParameter parameter) noexcept -> decltype ((settings.steps))
    {
        switch (parameter)
        {
            case TessaryParameter::steps: return settings.steps;
            case TessaryParameter::rate: return settings.rate;
            case TessaryParameter::depth: return settings.depth;
            case TessaryParameter::pattern: return settings.pattern;
            case TessaryParameter::mix: return settings.mix;
            case TessaryParameter::mode: return settings.mode;
            case TessaryParameter::active: return settings.active;
            case TessaryParameter::sync: break;
        }

        return settings.sync;
    }
};

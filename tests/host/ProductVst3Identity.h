#pragma once

// What the built module must show a host about itself: class IDs, the parameter IDs and the
// parameter list. Shared by the Linux host tests and the Windows test host.

#include <pluginterfaces/vst/ivsteditcontroller.h>

#include <cstdint>

namespace productVst3
{
/** The class IDs as the SDK writes them. */
constexpr const char* componentClass = "ABCDEF019182FAEB5172766E54737279";
constexpr const char* controllerClass = "ABCDEF011234ABCD5172766E54737279";
constexpr const char* compatibilityClass = "ABCDEF01C0DEF00D5172766E54737279";

/** The VST3 parameter ID of a parameter: the hash JUCE applies to its id text. */
inline Steinberg::Vst::ParamID parameterIdFor (const char* id)
{
    std::uint32_t h = 0;
    for (; *id != 0; ++id)
        h = 31u * h + static_cast<std::uint32_t> (static_cast<unsigned char> (*id));
    return h & 0x7fffffffu;
}

/** The bypass parameter JUCE's wrapper adds, with the ID "byps" spelt as four bytes. */
constexpr Steinberg::Vst::ParamID bypassParameterId = 0x62797073;

/** One parameter as the controller lists it. */
struct ExpectedParameter
{
    const char* id; // the id text, or nullptr for the wrapper's bypass parameter
    const char* title;
    Steinberg::int32 stepCount;
    double defaultValue;
    Steinberg::int32 flags;

    Steinberg::Vst::ParamID vstId() const { return id != nullptr ? parameterIdFor (id) : bypassParameterId; }
};

/** The controller's parameters, in its order. Written out rather than derived from the
    descriptor: this is what hosts have saved projects and automation against. */
constexpr ExpectedParameter expectedParameters[] = {
    { "steps", "Steps", 4, 0.5, Steinberg::Vst::ParameterInfo::kCanAutomate },
    { "rate", "Rate", 0, 0.5, Steinberg::Vst::ParameterInfo::kCanAutomate },
    { "depth", "Depth", 0, 0.5, Steinberg::Vst::ParameterInfo::kCanAutomate },
    { "pattern", "Pattern", 0, 0.5, Steinberg::Vst::ParameterInfo::kCanAutomate },
    { "mix", "Mix", 0, 0.5, Steinberg::Vst::ParameterInfo::kCanAutomate },
    { "mode", "Mode", 2, 0.5, Steinberg::Vst::ParameterInfo::kCanAutomate },
    { "active", "Active", 1, 1.0, Steinberg::Vst::ParameterInfo::kCanAutomate },
    { "sync", "Sync", 1, 0.0, Steinberg::Vst::ParameterInfo::kCanAutomate },
    { nullptr, "Bypass", 1, 0.0, Steinberg::Vst::ParameterInfo::kCanAutomate | Steinberg::Vst::ParameterInfo::kIsBypass },
};
} // namespace productVst3

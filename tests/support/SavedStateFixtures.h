#pragma once

// Saved states that released versions of the product wrote, kept in tests/data/saved-states/ so
// that a change which would break projects people have saved fails the build: a fresh instance of
// today's product must read each of them back to exactly the values it was saved with.
//
// Each version has a folder with two settings, each as two files:
//     <setting>.processor   the processor's own block, as getStateInformation writes it;
//     <setting>.vst3        the VST3 component state, as a host stores it (the processor's block
//                           followed by the plug-in client's private block).
//
// When a release changes what it writes, keep the old folders and add the new version's beside
// them: list the version below, then run `make update-saved-states`, which from the top of the
// source tree runs
//     FERROLUME_WRITE_SAVED_STATES=1 build/tests/ferrolume_tests --gtest_filter='SavedStates.*'
//     FERROLUME_WRITE_SAVED_STATES=1 xvfb-run -a build/tests/host/ferrolume_juce_host_tests --gtest_filter='SavedVst3States.*'
// to write the files of the newest version listed, and commit them. With the variable set the two
// tests write and then skip: they compare nothing, and must not pass for a check.

#include "pedals/tessary/TessaryParameters.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <vector>

namespace savedStates
{
/** Versions whose saved states are kept, oldest first; the last is the one written on request. */
inline const std::vector<juce::String>& versions()
{
    static const std::vector<juce::String> list { "0.3.0", "0.3.0-sync" };
    return list;
}

/** Whether a version's states hold the sync parameter; those of earlier versions must load with
    Sync off. */
inline bool hasSync (const juce::String& version)
{
    return version != "0.3.0";
}

struct Setting
{
    const char* name;
    TessarySettings values; // raw values, as the instance had them when it saved
};

/** The defaults, and one setting where every parameter differs from its default. */
inline std::vector<Setting> settings()
{
    using P = TessaryParameter;
    return { { "defaults", TessarySettings() },
             { "all-changed", TessarySettings().with ({ { P::steps, 4.0f }, { P::rate, 0.25f }, { P::depth, 0.8f }, { P::pattern, 0.125f }, { P::mix, 0.3f }, { P::mode, 2.0f }, { P::active, 0.0f }, { P::sync, 1.0f } }) } };
}

inline juce::File file (const juce::String& version, const Setting& setting, const char* kind)
{
    return juce::File (FERROLUME_SAVED_STATES).getChildFile (version).getChildFile (juce::String (setting.name) + "." + kind);
}

/** The folder of the newest version listed, the one written on request. */
inline juce::File newestFolder()
{
    return juce::File (FERROLUME_SAVED_STATES).getChildFile (versions().back());
}

/** Runs check (isNewest, setting, bytes) on every kept file of a kind; a missing file fails. */
template <typename Check>
void forEachKept (const char* kind, Check&& check)
{
    for (const auto& version : versions())
    {
        for (const auto& setting : settings())
        {
            const auto source = file (version, setting, kind);
            SCOPED_TRACE ((version + " " + setting.name).toStdString());

            juce::MemoryBlock saved;
            if (! source.loadFileAsData (saved))
            {
                ADD_FAILURE() << "missing " << source.getFullPathName();
                continue;
            }

            auto asSaved = setting;
            if (! hasSync (version))
                asSaved.values.sync = 0.0f;

            check (version == versions().back(), asSaved, saved);
        }
    }
}

inline bool writeRequested()
{
    return juce::SystemStats::getEnvironmentVariable ("FERROLUME_WRITE_SAVED_STATES", {}).isNotEmpty();
}
} // namespace savedStates

#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** Hands a .vstpreset file to a plug-in hosted through JUCE's VST3 hosting, which reads it the way a
    host's preset browser does. False when the instance is no VST3 plug-in or refuses the file. */
inline bool loadVst3Preset (juce::AudioPluginInstance& instance, const juce::MemoryBlock& presetFile)
{
    struct Visitor final : juce::ExtensionsVisitor
    {
        explicit Visitor (const juce::MemoryBlock& fileToUse) : file (fileToUse) {}

        void visitVST3Client (const VST3Client& client) override { loaded = client.setPreset (file); }

        const juce::MemoryBlock& file;
        bool loaded = false;
    };

    Visitor visitor (presetFile);
    instance.getExtensions (visitor);
    return visitor.loaded;
}

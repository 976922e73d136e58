#pragma once

#include <juce_audio_utils/juce_audio_utils.h>

#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

/** The Standalone app's window: JUCE's, holding the pedal and its Options menu (the audio and MIDI
    settings, saving and loading a state, the default state), with a Presets button beside Options
    whose menu loads a factory preset (FactoryPresetMenu.h).

    Until the user chooses audio devices in the settings, the app opens ALSA's default device and no
    other (SystemAudioDevices.h).

    The keyboard is on the pedal from the start: whenever the window itself would take the keyboard
    focus (when it opens, comes back to the front or its frame is clicked), it hands the focus to
    the editor, where the first Tab goes to the first control. The buttons in the title bar leave
    the focus where it is. */
class PedalStandaloneWindow : public juce::StandaloneFilterWindow
{
public:
    /** settings: where the app keeps the audio setup and the pedal's state between runs. */
    PedalStandaloneWindow (const juce::String& title, juce::PropertySet* settings);

    void resized() override;
    void focusGained (FocusChangeType cause) override;

    /** Opens the Presets menu under its button; the chosen preset is loaded when it closes. */
    void showPresetMenu();

private:
    PedalStandaloneWindow (const juce::String& title, juce::PropertySet* settings,
                           const juce::AudioDeviceManager::AudioDeviceSetup& devices);

    void focusEditor();

    juce::TextButton presetsButton { "Presets" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PedalStandaloneWindow)
};

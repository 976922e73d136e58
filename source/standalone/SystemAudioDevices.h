#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

/** The devices the Standalone app opens until the user chooses others in its audio settings: ALSA's
    default device, for output and input, by the names JUCE lists it under, and nothing else.

    Named, so that JUCE opens that device alone. Left to choose by itself, JUCE 7.0.5 opens every
    device ALSA lists, one after the other, when the default does not open (no sound card, the card
    in use): among them JACK's ALSA device, where one is configured (Debian's libasound2-plugins),
    whose client library then tells the terminal that no JACK server runs, or starts one. When the
    default device does not open, the app opens none, and the user chooses one in its settings.

    When ALSA lists no device named "default", JUCE lists the default device under the names given
    here, if it opens. */
juce::AudioDeviceManager::AudioDeviceSetup systemAudioDevices();

/** JUCE's names for ALSA's default device when ALSA describes no device named "default". */
inline const juce::String alsaDefaultOutputName { "Default ALSA Output" }, alsaDefaultInputName { "Default ALSA Input" };

#include "standalone/SystemAudioDevices.h"

#include <alsa/asoundlib.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace
{
struct ListedDefault
{
    bool output = false, input = false;
};

/** Whether ALSA's list of devices, as JUCE reads it, names the default device, for each direction. */
ListedDefault alsaListsDefault()
{
    ListedDefault listed;
    void** hints = nullptr;

    if (snd_device_name_hint (-1, "pcm", &hints) != 0)
        return listed;

    const auto hint = [] (void* entry, const char* field) {
        std::unique_ptr<char, decltype (&std::free)> value (snd_device_name_get_hint (entry, field), &std::free);
        return juce::String (value != nullptr ? value.get() : "");
    };

    for (auto** entry = hints; *entry != nullptr; ++entry)
    {
        if (hint (*entry, "NAME") != "default")
            continue;

        // As JUCE reads the hint: no direction named means both.
        const auto direction = hint (*entry, "IOID");
        listed.output = listed.output || direction != "Input";
        listed.input = listed.input || direction != "Output";
    }

    snd_device_name_free_hint (hints);
    return listed;
}
} // namespace

juce::AudioDeviceManager::AudioDeviceSetup systemAudioDevices()
{
    juce::AudioDeviceManager::AudioDeviceSetup setup;
    setup.outputDeviceName = alsaDefaultOutputName;
    setup.inputDeviceName = alsaDefaultInputName;

    const auto listed = alsaListsDefault();
    if (! listed.output && ! listed.input)
        return setup;

    // JUCE lists the devices ALSA describes under their descriptions, the default first; listing
    // them opens none.
    const std::unique_ptr<juce::AudioIODeviceType> alsa (juce::AudioIODeviceType::createAudioIODeviceType_ALSA());
    if (alsa == nullptr)
        return setup;

    alsa->scanForDevices();
    const auto nameOfDefault = [&alsa] (bool input) { return alsa->getDeviceNames (input)[alsa->getDefaultDeviceIndex (input)]; };

    if (listed.output)
        setup.outputDeviceName = nameOfDefault (false);
    if (listed.input)
        setup.inputDeviceName = nameOfDefault (true);

    return setup;
}

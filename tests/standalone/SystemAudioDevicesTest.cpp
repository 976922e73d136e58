// The devices the Standalone app opens until the user chooses: ALSA's default device by the name
// JUCE lists it under, and, when ALSA describes no default, the names JUCE gives the default when
// it opens it itself, never another device. Each case reads an ALSA configuration of its own.

#include "standalone/SystemAudioDevices.h"

#include <alsa/asoundlib.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>

namespace
{
/** ALSA reads the configuration in @p text, and only it, while this lives. */
class AlsaConfiguration
{
public:
    explicit AlsaConfiguration (const juce::String& text)
    {
        file.getFile().replaceWithText (text);
        setenv ("ALSA_CONFIG_PATH", file.getFile().getFullPathName().toRawUTF8(), 1);
        snd_config_update_free_global();
    }

    ~AlsaConfiguration()
    {
        unsetenv ("ALSA_CONFIG_PATH");
        snd_config_update_free_global();
    }

private:
    juce::TemporaryFile file { ".conf" };
};

// A device that opens and one that does not; "other" stands for any further device ALSA lists.
const juce::String nullDevice = "type null";
const juce::String missingCard = "type hw\ncard 99";

/** A device ALSA lists under its description, when it has one. */
juce::String device (const juce::String& name, const juce::String& body, const juce::String& description = {})
{
    juce::String text = "pcm." + name + " {\n" + body + "\n";
    if (description.isNotEmpty())
        text << "hint {\nshow on\ndescription \"" << description << "\"\n}\n";
    return text + "}\n";
}

struct DevicesCase
{
    const char* name;
    juce::String configuration;
    juce::String output, input;
};

void PrintTo (const DevicesCase& devicesCase, std::ostream* out)
{
    *out << devicesCase.name;
}

class SystemAudioDevices : public testing::TestWithParam<DevicesCase>
{
};
} // namespace

TEST_P (SystemAudioDevices, AreTheDefaultDeviceAndNoOther)
{
    const AlsaConfiguration configuration (GetParam().configuration);
    const auto setup = systemAudioDevices();

    EXPECT_EQ (setup.outputDeviceName, GetParam().output);
    EXPECT_EQ (setup.inputDeviceName, GetParam().input);
}

INSTANTIATE_TEST_SUITE_P (
    Configurations, SystemAudioDevices,
    testing::Values (
        // ALSA describes the default (a sound server's, for one): JUCE lists it under its description.
        DevicesCase { "DescribedDefault",
                      device ("default", nullDevice, "Through the sound server") + device ("other", nullDevice, "Other device"),
                      "Through the sound server", "Through the sound server" },
        // The default undescribed: JUCE's own names for it, whether it opens or not, and not the
        // device ALSA describes.
        DevicesCase { "UndescribedDefaultThatOpens", device ("default", nullDevice) + device ("other", nullDevice, "Other device"),
                      alsaDefaultOutputName, alsaDefaultInputName },
        DevicesCase { "DefaultThatDoesNotOpen", device ("default", missingCard) + device ("other", nullDevice, "Other device"),
                      alsaDefaultOutputName, alsaDefaultInputName },
        DevicesCase { "NoDeviceAtAll", {}, alsaDefaultOutputName, alsaDefaultInputName }),
    [] (const testing::TestParamInfo<DevicesCase>& parameter) { return std::string (parameter.param.name); });

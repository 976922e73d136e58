// The Standalone app: JUCE's standalone application with the pedal's own window
// (StandaloneWindow.h). The build defines JUCE_USE_CUSTOM_PLUGIN_STANDALONE_APP, so JUCE's
// standalone client asks this file for the application.

#include "standalone/StandaloneWindow.h"

#include <memory>

namespace
{
class PedalStandaloneApp final : public juce::JUCEApplication
{
public:
    PedalStandaloneApp()
    {
        // Where JUCE's own standalone app keeps them: ~/.config/Ferrolume.settings on Linux.
        juce::PropertiesFile::Options options;
        options.applicationName = getApplicationName();
        options.filenameSuffix = ".settings";
        options.osxLibrarySubFolder = "Application Support";
#if JUCE_LINUX || JUCE_BSD
        options.folderName = "~/.config";
#endif
        settings.setStorageParameters (options);
    }

    const juce::String getApplicationName() override { return JucePlugin_Name; }
    const juce::String getApplicationVersion() override { return JucePlugin_VersionString; }
    bool moreThanOneInstanceAllowed() override { return true; }
    void anotherInstanceStarted (const juce::String&) override {}

    void initialise (const juce::String&) override
    {
        window = std::make_unique<PedalStandaloneWindow> (getApplicationName(), settings.getUserSettings());
        window->setVisible (true);
    }

    void shutdown() override
    {
        // However the app ends (the window closed, the desktop's quit, Ctrl+C in a terminal), the
        // pedal's settings are there at the next start.
        if (window != nullptr)
            window->pluginHolder->savePluginState();

        window = nullptr;
        settings.saveIfNeeded();
    }

    void systemRequestedQuit() override
    {
        // An open menu or dialog closes first; then the app quits.
        if (juce::ModalComponentManager::getInstance()->cancelAllModalComponents())
        {
            juce::Timer::callAfterDelay (100, [] {
                if (auto* app = juce::JUCEApplicationBase::getInstance())
                    app->systemRequestedQuit();
            });
        }
        else
        {
            quit();
        }
    }

private:
    juce::ApplicationProperties settings;
    std::unique_ptr<PedalStandaloneWindow> window;
};
} // namespace

juce::JUCEApplicationBase* juce_CreateApplication();

juce::JUCEApplicationBase* juce_CreateApplication()
{
    return new PedalStandaloneApp();
}

#include "standalone/StandaloneWindow.h"

#include "framework/processor/PedalPluginProcessor.h"
#include "standalone/FactoryPresetMenu.h"
#include "standalone/PedalIcon.h"
#include "standalone/SystemAudioDevices.h"

namespace
{
// The Options button's place in the title bar, as JUCE lays it out; Presets follows it.
constexpr int buttonLeft = 8, buttonTop = 6, buttonWidth = 60, buttonGap = 4;

// The window's icon, which the desktop shows in its task bar and window list.
constexpr int iconSide = 64;
} // namespace

PedalStandaloneWindow::PedalStandaloneWindow (const juce::String& title, juce::PropertySet* settings)
    : PedalStandaloneWindow (title, settings, systemAudioDevices())
{
}

PedalStandaloneWindow::PedalStandaloneWindow (const juce::String& title, juce::PropertySet* settings,
                                              const juce::AudioDeviceManager::AudioDeviceSetup& devices)
    : juce::StandaloneFilterWindow (title,
                                    juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId),
                                    settings,
                                    false,
                                    {},
                                    &devices)
{
    Component::addAndMakeVisible (presetsButton);
    presetsButton.setTriggeredOnMouseDown (true);
    presetsButton.onClick = [this] { showPresetMenu(); };

    if (auto* pedal = dynamic_cast<PedalPluginProcessor*> (getAudioProcessor()))
        setIcon (createPedalIcon (pedal->getDescriptor(), iconSide));

    // Options, Presets and the title bar's own buttons open menus and dialogs or act on the window:
    // none of them keeps the keyboard from the pedal.
    for (auto* child : getChildren())
        if (auto* button = dynamic_cast<juce::Button*> (child))
            button->setWantsKeyboardFocus (false);

    resized();
}

void PedalStandaloneWindow::resized()
{
    juce::StandaloneFilterWindow::resized();
    presetsButton.setBounds (buttonLeft + buttonWidth + buttonGap, buttonTop, buttonWidth, getTitleBarHeight() - 8);
}

void PedalStandaloneWindow::focusGained (FocusChangeType)
{
    // The window has the keyboard only when nothing inside it took it: the pedal takes it.
    focusEditor();
}

void PedalStandaloneWindow::focusEditor()
{
    if (auto* processor = getAudioProcessor())
        if (auto* editor = processor->getActiveEditor(); editor != nullptr && editor->isShowing())
            editor->grabKeyboardFocus();
}

void PedalStandaloneWindow::showPresetMenu()
{
    auto* pedal = dynamic_cast<PedalPluginProcessor*> (getAudioProcessor());
    if (pedal == nullptr)
        return;

    createFactoryPresetMenu (pedal->getValueTreeState())
        .showMenuAsync (juce::PopupMenu::Options().withTargetComponent (presetsButton),
                        [window = SafePointer<PedalStandaloneWindow> (this)] (int itemId) {
                            if (window == nullptr)
                                return;

                            // The processor may have been made anew (Options, "Reset to default state").
                            auto* processor = dynamic_cast<PedalPluginProcessor*> (window->getAudioProcessor());
                            if (const auto* preset = factoryPresetForMenuItem (itemId); preset != nullptr && processor != nullptr)
                                applyFactoryPreset (processor->getValueTreeState(), *preset);

                            window->focusEditor();
                        });
}

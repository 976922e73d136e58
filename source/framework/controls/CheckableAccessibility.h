#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <utility>

/** What assistive technology sees of a control that is on or off: checkable, checked while
    isChecked says so, and pressing or toggling it runs activate, as a click on it does. */
class CheckableAccessibilityHandler : public juce::AccessibilityHandler
{
public:
    CheckableAccessibilityHandler (juce::Component& componentToWrap, juce::AccessibilityRole roleToUse,
                                   const std::function<void()>& activate, std::function<bool()> isCheckedFunction)
        : juce::AccessibilityHandler (componentToWrap,
                                      roleToUse,
                                      juce::AccessibilityActions()
                                          .addAction (juce::AccessibilityActionType::press, activate)
                                          .addAction (juce::AccessibilityActionType::toggle, activate)),
          isChecked (std::move (isCheckedFunction))
    {
    }

    juce::AccessibleState getCurrentState() const override
    {
        const auto state = juce::AccessibilityHandler::getCurrentState().withCheckable();
        return isChecked() ? state.withChecked() : state;
    }

private:
    std::function<bool()> isChecked;
};

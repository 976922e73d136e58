#include "framework/controls/FootSwitchArea.h"

namespace
{
class FootSwitchAccessibilityHandler : public juce::AccessibilityHandler
{
public:
    explicit FootSwitchAccessibilityHandler (FootSwitchArea& areaToWrap)
        : juce::AccessibilityHandler (areaToWrap,
                                      juce::AccessibilityRole::toggleButton,
                                      juce::AccessibilityActions()
                                          .addAction (juce::AccessibilityActionType::press, [&areaToWrap] { click (areaToWrap); })
                                          .addAction (juce::AccessibilityActionType::toggle, [&areaToWrap] { click (areaToWrap); })),
          area (areaToWrap)
    {
    }

    juce::AccessibleState getCurrentState() const override
    {
        const auto state = juce::AccessibilityHandler::getCurrentState().withCheckable();
        return area.isOn != nullptr && area.isOn() ? state.withChecked() : state;
    }

private:
    static void click (FootSwitchArea& area)
    {
        if (area.onClick != nullptr)
            area.onClick();
    }

    FootSwitchArea& area;
};
} // namespace

FootSwitchArea::FootSwitchArea()
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

FootSwitchArea::~FootSwitchArea() = default;

void FootSwitchArea::mouseUp (const juce::MouseEvent& e)
{
    // Only a release over the visible part of the area counts as a click.
    if (contains (e.getPosition().toFloat()) && onClick != nullptr)
        onClick();
}

void FootSwitchArea::stateChanged()
{
    if (auto* handler = getAccessibilityHandler())
        handler->notifyAccessibilityEvent (juce::AccessibilityEvent::valueChanged);
}

std::unique_ptr<juce::AccessibilityHandler> FootSwitchArea::createAccessibilityHandler()
{
    return std::make_unique<FootSwitchAccessibilityHandler> (*this);
}

void toggleFootSwitchParameter (juce::AudioProcessorParameter& parameter)
{
    parameter.setValueNotifyingHost (parameter.getValue() > 0.5f ? 0.0f : 1.0f);
}

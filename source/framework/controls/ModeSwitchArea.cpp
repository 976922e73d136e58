/*
 * Turns clicks, keys and assistive technology actions into a position index and hands it to
 * onSelect. The area stores no position itself: it asks getPosition each time it needs the current
 * one, and the owner calls positionChanged() after a change so that the new value is announced.
 * setPositionNames() builds one child per name; their bands match the clickable ones only while
 * the number of names equals numPositions.
 */
#include "framework/controls/ModeSwitchArea.h"

#include "framework/controls/CheckableAccessibility.h"

/** One position of the lever as assistive technology sees it: a radio button over its band that
    takes no mouse clicks (the area handles those) and paints nothing. */
class ModeSwitchArea::PositionChoice : public juce::Component
{
public:
    PositionChoice (ModeSwitchArea& owner, int positionIndex)
        : area (owner), position (positionIndex)
    {
        setInterceptsMouseClicks (false, false);
    }

private:
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override
    {
        return std::make_unique<CheckableAccessibilityHandler> (
            *this, juce::AccessibilityRole::radioButton,
            [this] { area.select (position); },
            [this] { return area.getPosition != nullptr && area.getPosition() == position; });
    }

    ModeSwitchArea& area;
    const int position;
};

namespace
{
/** The lever's value: the name of its position, and a name to choose one by. */
class LeverValue : public juce::AccessibilityTextValueInterface
{
public:
    explicit LeverValue (ModeSwitchArea& areaToWrap) : area (areaToWrap) {}

    bool isReadOnly() const override { return area.onSelect == nullptr; }

    juce::String getCurrentValueAsString() const override
    {
        // StringArray returns an empty string for an index outside the list, so a position without
        // a name reads as an empty value.
        return area.getPosition != nullptr ? area.getPositionNames()[area.getPosition()] : juce::String();
    }

    void setValueAsString (const juce::String& newValue) override
    {
        // Case and surrounding spaces are ignored. An unknown name gives -1 and selects nothing;
        // of two equal names the upper one wins.
        const auto position = area.getPositionNames().indexOf (newValue.trim(), true);

        if (position >= 0)
            area.select (position);
    }

private:
    ModeSwitchArea& area;
};
} // namespace

ModeSwitchArea::ModeSwitchArea()
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);

    // Assistive technology lists the position choices inside the lever, not beside it.
    setFocusContainerType (FocusContainerType::focusContainer);
}

// Defined here, where PositionChoice is complete, because destroying the OwnedArray deletes the
// choices.
ModeSwitchArea::~ModeSwitchArea() = default;

void ModeSwitchArea::mouseUp (const juce::MouseEvent& e)
{
    if (! contains (e.getPosition().toFloat()) || onSelect == nullptr)
        return;

    // The unrounded position decides the band; the horizontal position plays no part.
    auto index = static_cast<int> (e.position.y / static_cast<float> (getHeight())
                                   * static_cast<float> (numPositions));

    // With a height of 90 and 3 positions, y = 59.5 gives 1.98, cut to band 1, and y = 60 gives
    // band 2. The clamp keeps an edge value inside 0 to numPositions - 1.
    if (index < 0)
        index = 0;
    else
        index = juce::jmin (index, numPositions - 1);

    onSelect (index);
}

void ModeSwitchArea::resized()
{
    // Each choice covers its band, so that a screen reader shows it where it is on the lever.
    const auto count = positionChoices.size();

    for (int i = 0; i < count; ++i)
    {
        // Each band ends where the next begins, so integer division leaves no gap: a height of 100
        // with 3 names gives tops 0, 33 and 66 and heights 33, 33 and 34.
        const auto top = getHeight() * i / count;
        positionChoices.getUnchecked (i)->setBounds (0, top, getWidth(), getHeight() * (i + 1) / count - top);
    }
}

void ModeSwitchArea::setPositionNames (const juce::StringArray& names)
{
    positionChoices.clear();
    positionNames = names;

    for (int i = 0; i < names.size(); ++i)
    {
        auto* choice = positionChoices.add (new PositionChoice (*this, i));
        choice->setTitle (names[i]);
        addAndMakeVisible (choice);
    }

    // New children start with empty bounds, and adding them does not trigger a layout, so names
    // set after the area got its size need this call.
    resized();
}

void ModeSwitchArea::select (int position)
{
    if (onSelect != nullptr)
        onSelect (position);
}

bool ModeSwitchArea::handleKey (const juce::KeyPress& key)
{
    if (! isPlainKey (key) || getPosition == nullptr)
        return false;

    const auto code = key.getKeyCode();
    const auto current = getPosition();
    auto target = current;

    if (code == juce::KeyPress::upKey || code == juce::KeyPress::leftKey)
        target = current - 1;
    else if (code == juce::KeyPress::downKey || code == juce::KeyPress::rightKey)
        target = current + 1;
    else if (code == juce::KeyPress::homeKey)
        target = 0;
    else if (code == juce::KeyPress::endKey)
        target = numPositions - 1;
    else
        return false;

    // Up at position 0 gives -1 and selects nothing, yet the key still counts as handled. Home at
    // the top likewise makes no redundant selection.
    if (target != current && target >= 0 && target < numPositions)
        select (target);

    return true;
}

void ModeSwitchArea::positionChanged()
{
    if (auto* handler = getAccessibilityHandler())
        handler->notifyAccessibilityEvent (juce::AccessibilityEvent::valueChanged);
}

std::unique_ptr<juce::AccessibilityHandler> ModeSwitchArea::createAccessibilityHandler()
{
    return std::make_unique<juce::AccessibilityHandler> (*this,
                                                         juce::AccessibilityRole::group,
                                                         juce::AccessibilityActions(),
                                                         juce::AccessibilityHandler::Interfaces { std::make_unique<LeverValue> (*this) });
}

void selectLeverPosition (juce::RangedAudioParameter& parameter, int position)
{
    parameter.beginChangeGesture();
    // The host takes normalised values: with a range of 0 to 2, position 1 is sent as 0.5.
    parameter.setValueNotifyingHost (parameter.convertTo0to1 (static_cast<float> (position)));
    parameter.endChangeGesture();
}

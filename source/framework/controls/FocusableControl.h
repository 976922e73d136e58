#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Hears what the focusable controls of a skin do with the keyboard focus and the keys. */
class ControlFocusListener
{
public:
    virtual ~ControlFocusListener() = default;

    virtual void controlGainedFocus (juce::Component& control, juce::Component::FocusChangeType cause) = 0;
    virtual void controlLostFocus (juce::Component& control) = 0;

    /** control took a key press as one of its own. */
    virtual void controlUsedKey (juce::Component& control) = 0;
};

/** A control of the skin that the keyboard reaches: it takes the keyboard focus, by Tab, by a
    click or directly, answers the keys handleKey takes, and tells its listener of both.
    ComponentType is juce::Component or one of JUCE's controls. */
template <typename ComponentType>
class FocusableControl : public ComponentType
{
public:
    FocusableControl() { this->setWantsKeyboardFocus (true); }

    /** The listener must outlive the control or be removed first; nullptr: none. */
    void setFocusListener (ControlFocusListener* listenerToUse) noexcept { focusListener = listenerToUse; }

    bool keyPressed (const juce::KeyPress& key) final
    {
        if (! handleKey (key))
            return false;

        if (focusListener != nullptr)
            focusListener->controlUsedKey (*this);

        return true;
    }

protected:
    /** Does what key asks of the control. True when the key is one of the control's, even where
        the control already stands where the key would move it; false passes the key on. */
    virtual bool handleKey (const juce::KeyPress& key) = 0;

    void focusGained (juce::Component::FocusChangeType cause) override
    {
        ComponentType::focusGained (cause);

        if (focusListener != nullptr)
            focusListener->controlGainedFocus (*this, cause);
    }

    void focusLost (juce::Component::FocusChangeType cause) override
    {
        ComponentType::focusLost (cause);

        if (focusListener != nullptr)
            focusListener->controlLostFocus (*this);
    }

private:
    ControlFocusListener* focusListener = nullptr;
};

/** Whether a key press comes without Command, Control or Alt: such presses belong to the host's
    shortcuts, not to a control. Shift is left for the control to read. */
inline bool isPlainKey (const juce::KeyPress& key) noexcept
{
    const auto modifiers = key.getModifiers();
    return ! (modifiers.isCommandDown() || modifiers.isCtrlDown() || modifiers.isAltDown());
}

/** Whether a key press presses a button: a plain Space or Enter. */
inline bool isButtonKey (const juce::KeyPress& key) noexcept
{
    return isPlainKey (key) && (key.isKeyCode (juce::KeyPress::spaceKey) || key.isKeyCode (juce::KeyPress::returnKey));
}

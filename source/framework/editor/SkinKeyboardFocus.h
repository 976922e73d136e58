#pragma once

#include "framework/controls/FocusableControl.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

/** The outline the focus ring follows: a circle inside the control's square, or the control's
    rectangle with rounded corners. */
enum class FocusRingShape
{
    circle,
    roundedRectangle
};

/** The order a reader meets the areas in: rows from the top, each row from the left. An area
    joins the row of the area above it when its centre lies above that area's bottom edge, so
    controls set a pixel or two apart on one line stay one row. Returns indices into areas. */
std::vector<size_t> readingOrder (const std::vector<juce::Rectangle<int>>& areas);

/** The keyboard's way through the controls of a skin and the ring that shows where it stands.

    Tab and Shift+Tab go round the controls in reading order; from the skin itself (what the
    window focuses first) they go to the first or the last control. Screen readers are given the
    same order. The ring is drawn around the focused control while the keyboard is in use: from a
    Tab, or a key a control takes, until a mouse button goes down anywhere on the skin. A click on
    a control focuses it without a ring. Each change repaints only the ring that appears or
    disappears. */
class SkinKeyboardFocus : private ControlFocusListener,
                          private juce::MouseListener
{
public:
    /** skin: the component the controls lie on, which paints the ring with paintRing.
        skinScale: the skin's component pixels per skin pixel. */
    SkinKeyboardFocus (juce::Component& skin, std::function<float()> skinScale);
    ~SkinKeyboardFocus() override;

    /** Adds a control to the way round, where skinArea (skin pixels) puts it in reading order. */
    template <typename ComponentType>
    void addControl (FocusableControl<ComponentType>& control, juce::Rectangle<int> skinArea, FocusRingShape shape)
    {
        control.setFocusListener (this);
        addEntry (control, skinArea, shape);
    }

    /** What Tab and Shift+Tab follow inside the skin. */
    std::unique_ptr<juce::ComponentTraverser> createTraverser() const;

    /** The control the ring is drawn around now, or nullptr. */
    juce::Component* getRingControl() const noexcept;

    /** The pixels the ring around control may touch, in the skin's coordinates; empty for a
        component that is not one of the controls. */
    juce::Rectangle<int> getRingBounds (const juce::Component& control) const;

    void paintRing (juce::Graphics& g) const;

private:
    class Traverser;

    struct Entry
    {
        juce::Component* control;
        juce::Rectangle<int> skinArea;
        FocusRingShape shape;
    };

    void addEntry (juce::Component& control, juce::Rectangle<int> skinArea, FocusRingShape shape);
    const Entry* findEntry (const juce::Component& control) const;

    /** Repaints the rings that differ between ringBefore and the ring now. */
    void repaintChangedRing (const juce::Component* ringBefore);

    void controlGainedFocus (juce::Component& control, juce::Component::FocusChangeType cause) override;
    void controlLostFocus (juce::Component& control) override;
    void controlUsedKey (juce::Component& control) override;
    void mouseDown (const juce::MouseEvent& e) override;

    juce::Component& skinComponent;
    std::function<float()> getSkinScale;
    std::vector<Entry> entries; // in reading order

    juce::Component* focusedControl = nullptr;
    bool keyboardInUse = false;
};

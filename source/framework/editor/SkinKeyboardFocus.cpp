#include "framework/editor/SkinKeyboardFocus.h"

#include <algorithm>
#include <numeric>

namespace
{
// The ring, in skin pixels, with floors in component pixels so that it stays visible at the
// smallest window: a bright line of ringThickness, edged on both sides by a dark halo of
// haloFraction of the line's thickness, kept ringGap clear of the control.
constexpr float ringThickness = 5.0f, minimumRingThickness = 2.5f;
constexpr float haloFraction = 0.5f, minimumHalo = 1.0f;
constexpr float ringGap = 3.0f, minimumRingGap = 1.5f;
constexpr float cornerRadius = 10.0f; // of a rectangle's outline, before the ring's own offset

// An amber that reads on the dark metal and matches the lit LED; the halo separates it from
// light print.
const juce::Colour ringColour (0xffffc24d);
const juce::Colour haloColour (0xa0000000);

// Anti-aliased edges reach into the pixel next to a shape's bounds.
constexpr int edgePixels = 1;

/** The ring around one control at one scale: the line its stroke is centred on, in the skin's
    component coordinates. */
struct Ring
{
    FocusRingShape shape;
    juce::Rectangle<float> line;
    float thickness, halo, corner;

    juce::Rectangle<int> getBounds() const
    {
        return line.expanded (thickness * 0.5f + halo).getSmallestIntegerContainer().expanded (edgePixels);
    }

    void stroke (juce::Graphics& g, float width) const
    {
        if (shape == FocusRingShape::circle)
            g.drawEllipse (line, width);
        else
            g.drawRoundedRectangle (line, corner, width);
    }
};

Ring ringAround (const juce::Component& control, FocusRingShape shape, float scale)
{
    const auto thickness = juce::jmax (ringThickness * scale, minimumRingThickness);
    const auto halo = juce::jmax (thickness * haloFraction, minimumHalo);
    const auto offset = juce::jmax (ringGap * scale, minimumRingGap) + halo + thickness * 0.5f;

    auto area = control.getBounds().toFloat();

    if (shape == FocusRingShape::circle)
    {
        const auto side = juce::jmin (area.getWidth(), area.getHeight());
        area = area.withSizeKeepingCentre (side, side);
    }

    return { shape, area.expanded (offset), thickness, halo, cornerRadius * scale + offset };
}
} // namespace

std::vector<size_t> readingOrder (const std::vector<juce::Rectangle<int>>& areas)
{
    // Centres are compared doubled, so that they stay whole numbers.
    const auto centreY = [&areas] (size_t i) { return 2 * areas[i].getY() + areas[i].getHeight(); };
    const auto centreX = [&areas] (size_t i) { return 2 * areas[i].getX() + areas[i].getWidth(); };

    std::vector<size_t> order (areas.size());
    std::iota (order.begin(), order.end(), size_t { 0 });
    std::stable_sort (order.begin(), order.end(), [&] (size_t a, size_t b) { return centreY (a) < centreY (b); });

    for (auto rowStart = order.begin(); rowStart != order.end();)
    {
        const auto rowBottom = 2 * areas[*rowStart].getBottom();
        const auto rowEnd = std::find_if (rowStart, order.end(), [&] (size_t i) { return centreY (i) >= rowBottom; });

        std::stable_sort (rowStart, rowEnd, [&] (size_t a, size_t b) { return centreX (a) < centreX (b); });
        rowStart = rowEnd;
    }

    return order;
}

/** Round and round the controls that can take the focus now; from anything else, such as the
    skin, forwards to the first and backwards to the last. */
class SkinKeyboardFocus::Traverser : public juce::ComponentTraverser
{
public:
    explicit Traverser (const std::vector<Entry>& entries)
    {
        for (const auto& entry : entries)
            if (entry.control->isShowing() && entry.control->getWantsKeyboardFocus())
                controls.push_back (entry.control);
    }

    juce::Component* getDefaultComponent (juce::Component* parent) override
    {
        const auto all = getAllComponents (parent);
        return all.empty() ? nullptr : all.front();
    }

    juce::Component* getNextComponent (juce::Component* current) override { return step (current, 1); }
    juce::Component* getPreviousComponent (juce::Component* current) override { return step (current, -1); }

    std::vector<juce::Component*> getAllComponents (juce::Component* parent) override
    {
        std::vector<juce::Component*> inside;

        for (auto* control : controls)
            if (parent != nullptr && parent->isParentOf (control))
                inside.push_back (control);

        return inside;
    }

private:
    juce::Component* step (juce::Component* current, int direction) const
    {
        if (controls.empty())
            return nullptr;

        const auto count = static_cast<int> (controls.size());
        const auto found = std::find (controls.begin(), controls.end(), current);

        if (found == controls.end())
            return direction > 0 ? controls.front() : controls.back();

        const auto index = (static_cast<int> (found - controls.begin()) + direction + count) % count;
        return controls[static_cast<size_t> (index)];
    }

    std::vector<juce::Component*> controls;
};

SkinKeyboardFocus::SkinKeyboardFocus (juce::Component& skin, std::function<float()> skinScale)
    : skinComponent (skin),
      getSkinScale (std::move (skinScale))
{
    skinComponent.addMouseListener (this, true);
}

SkinKeyboardFocus::~SkinKeyboardFocus()
{
    skinComponent.removeMouseListener (this);
}

void SkinKeyboardFocus::addEntry (juce::Component& control, juce::Rectangle<int> skinArea, FocusRingShape shape)
{
    entries.push_back ({ &control, skinArea, shape });

    std::vector<juce::Rectangle<int>> areas;

    for (const auto& entry : entries)
        areas.push_back (entry.skinArea);

    std::vector<Entry> ordered;

    for (const auto index : readingOrder (areas))
        ordered.push_back (entries[index]);

    entries = std::move (ordered);

    // JUCE's traverser for assistive technology follows the explicit order, counted from 1.
    for (size_t i = 0; i < entries.size(); ++i)
        entries[i].control->setExplicitFocusOrder (static_cast<int> (i) + 1);
}

const SkinKeyboardFocus::Entry* SkinKeyboardFocus::findEntry (const juce::Component& control) const
{
    const auto found = std::find_if (entries.begin(), entries.end(), [&control] (const Entry& e) { return e.control == &control; });
    return found != entries.end() ? &*found : nullptr;
}

std::unique_ptr<juce::ComponentTraverser> SkinKeyboardFocus::createTraverser() const
{
    return std::make_unique<Traverser> (entries);
}

juce::Component* SkinKeyboardFocus::getRingControl() const noexcept
{
    return keyboardInUse ? focusedControl : nullptr;
}

juce::Rectangle<int> SkinKeyboardFocus::getRingBounds (const juce::Component& control) const
{
    const auto* entry = findEntry (control);
    return entry != nullptr ? ringAround (control, entry->shape, getSkinScale()).getBounds() : juce::Rectangle<int>();
}

void SkinKeyboardFocus::paintRing (juce::Graphics& g) const
{
    const auto* control = getRingControl();
    const auto* entry = control != nullptr ? findEntry (*control) : nullptr;

    if (entry == nullptr)
        return;

    const auto ring = ringAround (*control, entry->shape, getSkinScale());

    if (! g.clipRegionIntersects (ring.getBounds()))
        return;

    const juce::Graphics::ScopedSaveState savedState (g);
    g.setColour (haloColour);
    ring.stroke (g, ring.thickness + 2.0f * ring.halo);
    g.setColour (ringColour);
    ring.stroke (g, ring.thickness);
}

void SkinKeyboardFocus::repaintChangedRing (const juce::Component* ringBefore)
{
    const auto* ringNow = getRingControl();

    if (ringNow == ringBefore)
        return;

    if (ringBefore != nullptr)
        skinComponent.repaint (getRingBounds (*ringBefore));

    if (ringNow != nullptr)
        skinComponent.repaint (getRingBounds (*ringNow));
}

void SkinKeyboardFocus::controlGainedFocus (juce::Component& control, juce::Component::FocusChangeType cause)
{
    const auto* ringBefore = getRingControl();
    focusedControl = &control;

    // Focus given directly (the window coming back, a screen reader) keeps the ring as it was.
    if (cause == juce::Component::focusChangedByTabKey)
        keyboardInUse = true;
    else if (cause == juce::Component::focusChangedByMouseClick)
        keyboardInUse = false;

    repaintChangedRing (ringBefore);
}

void SkinKeyboardFocus::controlLostFocus (juce::Component& control)
{
    const auto* ringBefore = getRingControl();

    if (focusedControl == &control)
        focusedControl = nullptr;

    repaintChangedRing (ringBefore);
}

void SkinKeyboardFocus::controlUsedKey (juce::Component&)
{
    const auto* ringBefore = getRingControl();
    keyboardInUse = true;
    repaintChangedRing (ringBefore);
}

void SkinKeyboardFocus::mouseDown (const juce::MouseEvent&)
{
    const auto* ringBefore = getRingControl();
    keyboardInUse = false;
    repaintChangedRing (ringBefore);
}

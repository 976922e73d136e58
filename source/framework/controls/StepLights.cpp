/*
 * Draws a grid of lights from the last frame given to show() and describes the same frame in
 * words. show() reduces the levels to bytes, compares them with the stored ones, invalidates the
 * cells that differ and stores the new state; paint() later draws from that state alone. Cell
 * geometry is worked out in sprite pixels and scaled to the component, so invalidating and
 * painting agree at any size.
 */
#include "framework/controls/StepLights.h"

#include <algorithm>
#include <cmath>

namespace
{
// Cuts one of three stacked frames out of the sprite; with a height of 50, frame 2 starts at y =
// 100 and the sprite must be at least 150 high. A sprite too small for all three yields a null
// image for every frame, which makes paintLight() draw discs.
juce::Image frameOf (const juce::Image& sprite, int frame, int width, int height)
{
    if (sprite.isNull() || sprite.getWidth() < width || sprite.getHeight() < 3 * height)
        return {};

    return sprite.getClippedImage ({ 0, frame * height, width, height });
}

// Maps a level to 0..255, so 0.5 becomes 128 and anything above 1 becomes 255. Comparing these
// bytes instead of floats spares a repaint for changes too small to alter the stored brightness.
std::uint8_t quantised (float level) noexcept
{
    if (! (level > 0.0f)) // also NaN
        return 0;

    return static_cast<std::uint8_t> (std::lround (std::min (level, 1.0f) * 255.0f));
}

/** A read-only value for assistive technology: the display's words. */
class ReadOnlyText : public juce::AccessibilityTextValueInterface
{
public:
    explicit ReadOnlyText (const StepLights& lightsToDescribe) : lights (lightsToDescribe) {}

    bool isReadOnly() const override { return true; }
    juce::String getCurrentValueAsString() const override { return lights.getValueText(); }
    void setValueAsString (const juce::String&) override {}

private:
    const StepLights& lights;
};
} // namespace

// The three frames are cut using the member spec, so spec must stay declared before them in the
// class.
StepLights::StepLights (const StepDisplaySpec& specToUse, juce::Image sprite)
    : spec (specToUse),
      dark (frameOf (sprite, 0, spec.width, spec.height)),
      lit (frameOf (sprite, 1, spec.width, spec.height)),
      mark (frameOf (sprite, 2, spec.width, spec.height))
{
    setInterceptsMouseClicks (false, false);
    setWantsKeyboardFocus (false);
    setTitle (spec.title);
    valueText = describe ({}, spec);
}

StepLights::~StepLights() = default;

std::unique_ptr<juce::AccessibilityHandler> StepLights::createAccessibilityHandler()
{
    return std::make_unique<juce::AccessibilityHandler> (*this,
                                                         juce::AccessibilityRole::staticText,
                                                         juce::AccessibilityActions(),
                                                         juce::AccessibilityHandler::Interfaces { std::make_unique<ReadOnlyText> (*this) });
}

juce::Rectangle<float> StepLights::cellInSprite (int row, int light) const noexcept
{
    // Subtracting the display's corner turns skin coordinates into sprite ones: with firstLightX
    // 120, x 100 and pitchX 30, light 2 has its centre at 80 and its cell runs from 65 to 95.
    const auto centreX = static_cast<float> (spec.firstLightX - spec.x + light * spec.pitchX);
    const auto centreY = static_cast<float> (spec.firstLightY - spec.y + row * spec.pitchY);
    return juce::Rectangle<float> (static_cast<float> (spec.pitchX), static_cast<float> (spec.pitchY)).withCentre ({ centreX, centreY });
}

juce::Rectangle<int> StepLights::getLightBounds (int row, int light) const
{
    if (spec.width <= 0 || spec.height <= 0)
        return {};

    const auto scaleX = static_cast<float> (getWidth()) / static_cast<float> (spec.width);
    const auto scaleY = static_cast<float> (getHeight()) / static_cast<float> (spec.height);
    // Rounding outwards makes the repainted area cover the whole cell at fractional scales;
    // neighbouring bounds may then overlap by a pixel.
    return cellInSprite (row, light).transformedBy (juce::AffineTransform::scale (scaleX, scaleY)).getSmallestIntegerContainer();
}

float StepLights::getShownBrightness (int row, int light) const noexcept
{
    if (row < 0 || row >= StepDisplayFrame::maxRows || light < 0 || light >= StepDisplayFrame::maxLights)
        return 0.0f;

    return static_cast<float> (shown[static_cast<size_t> (row)][static_cast<size_t> (light)]) / 255.0f;
}

void StepLights::show (const StepDisplayFrame& frame)
{
    const auto rows = std::min (spec.rows, StepDisplayFrame::maxRows);
    const auto count = std::min (spec.count, StepDisplayFrame::maxLights);
    // A stopped pedal has no lights in use, so the loop below darkens every light and the mark
    // goes away.
    const auto inUse = frame.playing ? std::clamp (frame.numLights, 0, count) : 0;
    const auto newMark = inUse > 0 && frame.currentLight >= 0 && frame.currentLight < inUse ? frame.currentLight : -1;

    for (int row = 0; row < rows; ++row)
    {
        for (int light = 0; light < count; ++light)
        {
            auto& brightness = shown[static_cast<size_t> (row)][static_cast<size_t> (light)];
            const auto wanted = light < inUse ? quantised (frame.levels[static_cast<size_t> (row)][static_cast<size_t> (light)]) : std::uint8_t { 0 };
            // True just for the light that loses the mark and the one that gains it: when the mark
            // moves from 3 to 4, those two repaint in each row and the others only if their level
            // changed.
            const auto markChanged = (light == newMark) != (light == shownMark);

            if (wanted != brightness || markChanged)
                repaint (getLightBounds (row, light));

            brightness = wanted;
        }
    }

    // Stored after the loop, because every row compares against the old mark.
    shownMark = newMark;

    const auto text = describe (frame, spec);
    // The text leaves out the playing step, so a moving mark alone sends no event.
    if (text != valueText)
    {
        valueText = text;
        if (auto* handler = getAccessibilityHandler())
            handler->notifyAccessibilityEvent (juce::AccessibilityEvent::valueChanged);
    }
}

juce::String StepLights::describe (const StepDisplayFrame& frame, const StepDisplaySpec& spec)
{
    if (! frame.playing || frame.numLights <= 0)
        return "Off";

    // Limits the listed levels to the lights the display has; the step count in the text is the
    // frame's own number and may be larger.
    const auto lights = std::min ({ frame.numLights, spec.count, StepDisplayFrame::maxLights });
    auto text = juce::String (frame.numSteps) + (frame.numSteps == 1 ? " step" : " steps");

    for (int row = 0; row < std::min (spec.rows, StepDisplayFrame::maxRows); ++row)
    {
        juce::StringArray levels;
        // Percentages come from the byte that is shown: level 0.5 is stored as 128, and 128 / 2.55
        // rounds to 50.
        for (int light = 0; light < lights; ++light)
            levels.add (juce::String (std::lround (quantised (frame.levels[static_cast<size_t> (row)][static_cast<size_t> (light)]) / 2.55)));

        const auto name = row < spec.rowNames.size() ? spec.rowNames[row] : "Row " + juce::String (row + 1);
        text << "; " << name << ": " << levels.joinIntoString (", ") << " percent";
    }

    return text;
}

void StepLights::paint (juce::Graphics& g)
{
    if (spec.width <= 0 || spec.height <= 0)
        return;

    const auto spriteToComponent = juce::AffineTransform::scale (static_cast<float> (getWidth()) / static_cast<float> (spec.width),
                                                                 static_cast<float> (getHeight()) / static_cast<float> (spec.height));
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);

    if (dark.isValid())
        g.drawImage (dark, 0, 0, getWidth(), getHeight(), 0, 0, spec.width, spec.height);

    // After a partial repaint this skips lights outside the invalid region; it is a bounding box,
    // so unchanged lights between two changed ones may be redrawn too.
    const auto clip = g.getClipBounds();

    for (int row = 0; row < std::min (spec.rows, StepDisplayFrame::maxRows); ++row)
        for (int light = 0; light < std::min (spec.count, StepDisplayFrame::maxLights); ++light)
            if (clip.intersects (getLightBounds (row, light)))
                paintLight (g, row, light, spriteToComponent);
}

void StepLights::paintLight (juce::Graphics& g, int row, int light, const juce::AffineTransform& spriteToComponent) const
{
    const auto brightness = getShownBrightness (row, light);
    const auto cell = cellInSprite (row, light).transformedBy (spriteToComponent);
    const auto marked = light == shownMark;

    if (dark.isNull() || lit.isNull() || mark.isNull())
    {
        // No sprite: discs in the display's colours, a ring round the marked one.
        const auto disc = cell.withSizeKeepingCentre (cell.getWidth() * 0.45f, cell.getWidth() * 0.45f);
        g.setColour (juce::Colour (spec.darkColour));
        g.fillEllipse (disc);
        // The lit colour goes over the dark disc with the brightness as its alpha, so the dark
        // colour shows through at low levels.
        g.setColour (juce::Colour (spec.litColour).withMultipliedAlpha (brightness));
        g.fillEllipse (disc);
        if (marked)
        {
            g.setColour (juce::Colour (spec.markColour));
            g.drawEllipse (disc.expanded (cell.getWidth() * 0.12f), std::max (1.0f, cell.getWidth() * 0.06f));
        }
        return;
    }

    // Restores the clip and opacity on return; otherwise each light would narrow the clip of the
    // next until nothing was drawn.
    const juce::Graphics::ScopedSaveState saved (g);
    g.reduceClipRegion (cell.toNearestInt());

    if (brightness > 0.0f)
    {
        g.setOpacity (brightness);
        // The full frame is drawn at the component's size and the clip lets only this cell
        // through, which keeps it aligned with the dark frame.
        g.drawImage (lit, 0, 0, getWidth(), getHeight(), 0, 0, spec.width, spec.height);
    }

    if (marked)
    {
        // Full opacity again, so that the ring stays equally visible on a dim or dark light.
        g.setOpacity (1.0f);
        g.drawImage (mark, 0, 0, getWidth(), getHeight(), 0, 0, spec.width, spec.height);
    }
}

#include "framework/editor/PedalSkinComponent.h"

#include "framework/descriptor/SwitchThreshold.h"
#include "framework/editor/EmbeddedImage.h"

#include <limits>

namespace
{
// What an LED shows: the photograph's lit LED, or the unlit overlay painted over it. A lever shows
// its frame index, or nothing of its own (noFrame) without a sprite or a parameter.
constexpr int ledLit = 1, ledUnlit = 0;
constexpr int noFrame = -1;

// Not painted yet: differs from every state, so the first paint is always recorded.
constexpr int notShown = std::numeric_limits<int>::min();

// Anti-aliased edges reach into the pixel next to a shape's bounds.
constexpr int edgePixels = 1;

// The LED-off glow keeps its full colour out to this fraction of its radius, then fades out.
constexpr double glowSolidFraction = 0.65;

// Lens radius as a fraction of the glow radius when the descriptor gives none.
constexpr float defaultLensFraction = 0.58f;

// Ring around the lens: thickness as a fraction of the lens radius, never below one pixel.
constexpr float ringThicknessFraction = 0.12f;
constexpr float minimumRingThickness = 1.0f;
constexpr float ringDarkening = 0.6f;

// Longer than any parameter name or value text: the whole text.
constexpr int wholeText = 1024;

juce::String getParameterTitle (const juce::AudioProcessorParameter& parameter)
{
    return parameter.getName (wholeText);
}

/** The parameter's own text for each position of a lever, top to bottom. */
juce::StringArray getPositionNames (const juce::RangedAudioParameter& parameter, int numPositions)
{
    juce::StringArray names;

    for (int i = 0; i < numPositions; ++i)
        names.add (parameter.getText (parameter.convertTo0to1 (static_cast<float> (i)), wholeText));

    return names;
}

/** Maps skin coordinates to component coordinates. Each integer difference is taken first and
    converted to float; everything after that is single precision, in the order written. */
struct SkinMapping
{
    SkinRectangle crop;
    float scale;

    float x (int skinX) const noexcept { return static_cast<float> (skinX - crop.x) * scale; }
    float y (int skinY) const noexcept { return static_cast<float> (skinY - crop.y) * scale; }
    float length (int skinLength) const noexcept { return static_cast<float> (skinLength) * scale; }

    /** The integer square of side 2 x radius centred on (centreX, centreY). */
    juce::Rectangle<int> centredSquare (int centreX, int centreY, int radius) const noexcept
    {
        const auto r = static_cast<float> (radius);
        const auto side = juce::roundToInt ((r + r) * scale);

        return { juce::roundToInt (x (centreX) - r * scale),
                 juce::roundToInt (y (centreY) - r * scale),
                 side,
                 side };
    }

    /** The integer rectangle with its top-left corner at (left, top). */
    juce::Rectangle<int> rectangle (int left, int top, int width, int height) const noexcept
    {
        return { juce::roundToInt (x (left)),
                 juce::roundToInt (y (top)),
                 juce::roundToInt (length (width)),
                 juce::roundToInt (length (height)) };
    }
};

/** The photograph shows the LED lit; a footswitch without a parameter stays so. */
bool footSwitchIsOn (const std::atomic<float>* value)
{
    return value == nullptr || isSwitchOn (value->load());
}

/** The lever position a raw value shows: the choice index, rounded and kept to the positions. */
int leverPosition (const std::atomic<float>& value, int numPositions)
{
    const auto position = juce::roundToInt (value.load());
    return position < 0 ? 0 : juce::jmin (position, numPositions - 1);
}

/** The unlit LED's lens radius, in component pixels, for a glow of glowRadius. */
float lensRadiusOf (const FootSwitchSpec& footSwitch, const SkinMapping& mapping, float glowRadius)
{
    return footSwitch.ledLensRadius > 0 ? mapping.length (footSwitch.ledLensRadius) : glowRadius * defaultLensFraction;
}
} // namespace

PedalSkinComponent::PedalSkinComponent (const PedalDescriptor& descriptorToUse,
                                        juce::AudioProcessorValueTreeState& state,
                                        const juce::String& idPrefix)
    : descriptor (descriptorToUse),
      valueTreeState (state),
      parameterIdPrefix (idPrefix),
      skinImage (loadEmbeddedPng (descriptor.skinImageData, descriptor.skinImageSize)),
      keyboardFocus (*this, [this] { return getSkinScale(); })
{
    // Where the window's keyboard focus rests until a Tab or a click takes it to a control.
    setWantsKeyboardFocus (true);

    const auto r = descriptor.knobRadius;

    for (const auto& knob : descriptor.knobs)
    {
        // A sub-image sharing the skin's pixels, cut down to the image where it reaches past it.
        auto picture = skinImage.getClippedImage ({ knob.x - r, knob.y - r, 2 * r, 2 * r });

        auto* sprite = knobSprites.add (new KnobSprite (std::move (picture), knob.sweepDegrees, knob.offsetDegrees));
        addAndMakeVisible (sprite);

        // Without a parameter of this id the attachment binds nothing and the knob stays free.
        const auto fullId = getFullParameterId (knob.paramId);
        knobAttachments.push_back (std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (valueTreeState, fullId, *sprite));

        if (auto* parameter = valueTreeState.getParameter (fullId))
        {
            sprite->setDoubleClickReturnValue (true, sprite->proportionOfLengthToValue (parameter->getDefaultValue()));
            sprite->setTitle (getParameterTitle (*parameter));
            sprite->setMovesInWholeSteps (parameter->isDiscrete());
        }

        keyboardFocus.addControl (*sprite, { knob.x - r, knob.y - r, 2 * r, 2 * r }, FocusRingShape::circle);
    }

    for (const auto& footSwitch : descriptor.footSwitches)
    {
        auto* area = footSwitchAreas.add (new FootSwitchArea());
        const auto fullId = getFullParameterId (footSwitch.paramId);
        const auto* value = valueTreeState.getRawParameterValue (fullId);
        footSwitchValues.push_back (value);

        area->onClick = [this, fullId] {
            if (auto* parameter = valueTreeState.getParameter (fullId))
                toggleFootSwitchParameter (*parameter);
        };

        if (auto* parameter = valueTreeState.getParameter (fullId))
        {
            area->setTitle (getParameterTitle (*parameter));
            area->isOn = [value] { return footSwitchIsOn (value); };
        }

        const auto side = 2 * footSwitch.radius;
        keyboardFocus.addControl (*area, { footSwitch.x - footSwitch.radius, footSwitch.y - footSwitch.radius, side, side }, FocusRingShape::circle);
        addAndMakeVisible (area);
    }

    for (const auto& lever : descriptor.modeSwitches)
    {
        leverImages.push_back (loadEmbeddedPng (lever.spriteImageData, lever.spriteImageSize));

        auto* area = modeSwitchAreas.add (new ModeSwitchArea());
        area->numPositions = lever.numPositions;
        const auto fullId = getFullParameterId (lever.paramId);
        const auto* value = valueTreeState.getRawParameterValue (fullId);
        leverValues.push_back (value);

        area->onSelect = [this, fullId] (int position) {
            if (auto* parameter = valueTreeState.getParameter (fullId))
                selectLeverPosition (*parameter, position);
        };

        if (auto* parameter = valueTreeState.getParameter (fullId))
        {
            area->setTitle (getParameterTitle (*parameter));
            area->setPositionNames (getPositionNames (*parameter, lever.numPositions));
            area->getPosition = [value, positions = lever.numPositions] { return leverPosition (*value, positions); };
        }

        keyboardFocus.addControl (*area, { lever.x, lever.y, lever.width, lever.height }, FocusRingShape::roundedRectangle);
        addAndMakeVisible (area);
    }

    for (const auto& toggle : descriptor.toggleSwitches)
    {
        auto* control = toggleSwitches.add (new ToggleSwitch (loadEmbeddedPng (toggle.spriteImageData, toggle.spriteImageSize),
                                                              toggle.frameWidth, toggle.frameHeight));
        const auto fullId = getFullParameterId (toggle.paramId);

        control->onClick = [this, fullId] {
            if (auto* parameter = valueTreeState.getParameter (fullId))
                flipToggleParameter (*parameter);
        };

        if (auto* parameter = valueTreeState.getParameter (fullId))
        {
            control->setTitle (getParameterTitle (*parameter));
            control->isOn = [value = valueTreeState.getRawParameterValue (fullId)] { return isSwitchOn (value->load()); };
        }

        keyboardFocus.addControl (*control, { toggle.x, toggle.y, toggle.width, toggle.height }, FocusRingShape::roundedRectangle);
        addAndMakeVisible (control);
    }

    for (const auto& display : descriptor.stepDisplays)
        addAndMakeVisible (stepLights.add (new StepLights (display, loadEmbeddedPng (display.spriteImageData, display.spriteImageSize))));

    shownLedStates.assign (descriptor.footSwitches.size(), notShown);
    shownLeverFrames.assign (descriptor.modeSwitches.size(), notShown);

    startTimer (refreshIntervalMs);
}

PedalSkinComponent::~PedalSkinComponent() = default;

std::unique_ptr<juce::AccessibilityHandler> PedalSkinComponent::createAccessibilityHandler()
{
    // Nothing to read out of the skin itself: when it takes the focus, a screen reader moves on
    // to its first control.
    return createIgnoredAccessibilityHandler (*this);
}

std::unique_ptr<juce::ComponentTraverser> PedalSkinComponent::createKeyboardFocusTraverser()
{
    return keyboardFocus.createTraverser();
}

juce::Rectangle<int> PedalSkinComponent::getFocusRingBounds (const juce::Component& control) const
{
    return keyboardFocus.getRingBounds (control);
}

juce::Component* PedalSkinComponent::getFocusRingControl() const noexcept
{
    return keyboardFocus.getRingControl();
}

float PedalSkinComponent::getSkinScale() const noexcept
{
    return static_cast<float> (getWidth()) / static_cast<float> (descriptor.skinCrop.width);
}

juce::String PedalSkinComponent::getFullParameterId (const juce::String& paramId) const
{
    return parameterIdPrefix + paramId;
}

void PedalSkinComponent::resized()
{
    scaledSkin.clear();

    const SkinMapping mapping { descriptor.skinCrop, getSkinScale() };

    for (size_t i = 0; i < descriptor.knobs.size(); ++i)
    {
        const auto& knob = descriptor.knobs[i];
        knobSprites.getUnchecked (static_cast<int> (i))
            ->setBounds (mapping.centredSquare (knob.x, knob.y, descriptor.knobRadius));
    }

    for (size_t i = 0; i < descriptor.footSwitches.size(); ++i)
    {
        const auto& footSwitch = descriptor.footSwitches[i];
        footSwitchAreas.getUnchecked (static_cast<int> (i))
            ->setBounds (mapping.centredSquare (footSwitch.x, footSwitch.y, footSwitch.radius));
    }

    for (size_t i = 0; i < descriptor.modeSwitches.size(); ++i)
    {
        const auto& lever = descriptor.modeSwitches[i];
        modeSwitchAreas.getUnchecked (static_cast<int> (i))
            ->setBounds (mapping.rectangle (lever.x, lever.y, lever.width, lever.height));
    }

    for (size_t i = 0; i < descriptor.toggleSwitches.size(); ++i)
    {
        const auto& toggle = descriptor.toggleSwitches[i];
        auto* control = toggleSwitches.getUnchecked (static_cast<int> (i));
        const auto bounds = getToggleBounds (i);
        control->setBounds (bounds);
        control->setClickArea (mapping.rectangle (toggle.x, toggle.y, toggle.width, toggle.height) - bounds.getPosition());
    }

    for (size_t i = 0; i < descriptor.stepDisplays.size(); ++i)
        stepLights.getUnchecked (static_cast<int> (i))->setBounds (getStepLightsBounds (i));
}

juce::Rectangle<int> PedalSkinComponent::getStepLightsBounds (size_t displayIndex) const
{
    const SkinMapping mapping { descriptor.skinCrop, getSkinScale() };
    const auto& display = descriptor.stepDisplays.at (displayIndex);

    return mapping.rectangle (display.x, display.y, display.width, display.height);
}

juce::Rectangle<int> PedalSkinComponent::getToggleBounds (size_t toggleIndex) const
{
    const SkinMapping mapping { descriptor.skinCrop, getSkinScale() };
    const auto& toggle = descriptor.toggleSwitches.at (toggleIndex);

    return mapping.rectangle (toggle.spriteX, toggle.spriteY, toggle.frameWidth, toggle.frameHeight);
}

juce::Rectangle<int> PedalSkinComponent::getLeverFrameBounds (size_t leverIndex) const
{
    const SkinMapping mapping { descriptor.skinCrop, getSkinScale() };
    const auto& lever = descriptor.modeSwitches.at (leverIndex);

    return mapping.rectangle (lever.spriteX, lever.spriteY, lever.frameWidth, lever.frameHeight);
}

juce::Rectangle<int> PedalSkinComponent::getLeverRepaintBounds (size_t leverIndex) const
{
    return getLeverFrameBounds (leverIndex).expanded (edgePixels);
}

juce::Rectangle<int> PedalSkinComponent::getLedBounds (size_t footSwitchIndex) const
{
    const SkinMapping mapping { descriptor.skinCrop, getSkinScale() };
    const auto& footSwitch = descriptor.footSwitches.at (footSwitchIndex);

    // The glow, or the lens with its ring where the descriptor makes the lens the larger.
    const auto glowRadius = mapping.length (footSwitch.ledRadius);
    const auto lensRadius = lensRadiusOf (footSwitch, mapping, glowRadius);
    const auto ring = juce::jmax (lensRadius * ringThicknessFraction, minimumRingThickness);
    const auto radius = juce::jmax (glowRadius, lensRadius + ring);

    return juce::Rectangle<float> (mapping.x (footSwitch.ledX) - radius, mapping.y (footSwitch.ledY) - radius,
                                   radius * 2.0f, radius * 2.0f)
        .getSmallestIntegerContainer()
        .expanded (edgePixels);
}

int PedalSkinComponent::getLedState (size_t footSwitchIndex) const
{
    return footSwitchIsOn (footSwitchValues[footSwitchIndex]) ? ledLit : ledUnlit;
}

int PedalSkinComponent::getLeverFrame (size_t leverIndex) const
{
    const auto& lever = descriptor.modeSwitches[leverIndex];
    const auto* value = leverValues[leverIndex];

    if (leverImages[leverIndex].isNull() || value == nullptr)
        return noFrame;

    // Frames are stacked top to bottom in position order.
    return leverPosition (*value, lever.numPositions);
}

void PedalSkinComponent::paint (juce::Graphics& g)
{
    scaledSkin.draw (g, *this, [this] (juce::Graphics& skinGraphics) { paintSkin (skinGraphics); });

    const auto scale = getSkinScale();

    for (size_t i = 0; i < descriptor.footSwitches.size(); ++i)
    {
        const auto state = getLedState (i);

        if (state == ledUnlit)
            paintUnlitLed (g, descriptor.footSwitches[i], scale);

        if (g.clipRegionIntersects (getLedBounds (i)))
            shownLedStates[i] = state;
    }

    for (size_t i = 0; i < descriptor.modeSwitches.size(); ++i)
    {
        const auto frame = getLeverFrame (i);

        if (frame != noFrame)
            paintLeverFrame (g, i, frame);

        if (g.clipRegionIntersects (getLeverRepaintBounds (i)))
            shownLeverFrames[i] = frame;
    }

    keyboardFocus.paintRing (g);
}

void PedalSkinComponent::paintSkin (juce::Graphics& g) const
{
    g.fillAll (juce::Colours::black);
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);

    const auto& crop = descriptor.skinCrop;
    g.drawImage (skinImage, 0, 0, getWidth(), getHeight(), crop.x, crop.y, crop.width, crop.height);
}

void PedalSkinComponent::paintUnlitLed (juce::Graphics& g, const FootSwitchSpec& footSwitch, float scale) const
{
    // The LED's colours must not leak into what is drawn after it (image opacity follows them).
    const juce::Graphics::ScopedSaveState savedState (g);

    const SkinMapping mapping { descriptor.skinCrop, scale };
    const auto cx = mapping.x (footSwitch.ledX);
    const auto cy = mapping.y (footSwitch.ledY);
    const auto glowRadius = mapping.length (footSwitch.ledRadius);

    const juce::Colour glowColour (footSwitch.ledGlowColour);
    juce::ColourGradient glow (glowColour, cx, cy, glowColour.withAlpha (static_cast<juce::uint8> (0)), cx + glowRadius, cy, true);
    glow.addColour (glowSolidFraction, glowColour);

    g.setGradientFill (glow);
    g.fillEllipse (cx - glowRadius, cy - glowRadius, glowRadius * 2.0f, glowRadius * 2.0f);

    const juce::Colour lensColour (footSwitch.ledLensColour);

    if (lensColour.getAlpha() == 0)
        return;

    const auto lensRadius = lensRadiusOf (footSwitch, mapping, glowRadius);
    const juce::Rectangle<float> lens (cx - lensRadius, cy - lensRadius, lensRadius * 2.0f, lensRadius * 2.0f);

    g.setColour (lensColour);
    g.fillEllipse (lens);

    g.setColour (lensColour.darker (ringDarkening));
    g.drawEllipse (lens, juce::jmax (lensRadius * ringThicknessFraction, minimumRingThickness));
}

void PedalSkinComponent::paintLeverFrame (juce::Graphics& g, size_t leverIndex, int frame) const
{
    const auto& lever = descriptor.modeSwitches[leverIndex];
    const auto destination = getLeverFrameBounds (leverIndex);

    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    g.drawImage (leverImages[leverIndex],
                 destination.getX(), destination.getY(), destination.getWidth(), destination.getHeight(),
                 0, frame * lever.frameHeight, lever.frameWidth, lever.frameHeight);
}

void PedalSkinComponent::timerCallback()
{
    // A window that is hidden or minimised is painted afresh when it shows again.
    if (! isShowing())
        return;

    for (size_t i = 0; i < descriptor.footSwitches.size(); ++i)
    {
        if (getLedState (i) != shownLedStates[i])
        {
            repaint (getLedBounds (i));
            footSwitchAreas.getUnchecked (static_cast<int> (i))->stateChanged();
        }
    }

    for (size_t i = 0; i < descriptor.modeSwitches.size(); ++i)
    {
        if (getLeverFrame (i) != shownLeverFrames[i])
        {
            repaint (getLeverRepaintBounds (i));
            modeSwitchAreas.getUnchecked (static_cast<int> (i))->positionChanged();
        }
    }

    for (auto* toggle : toggleSwitches)
        toggle->refresh();

    refreshStepLights();
}

void PedalSkinComponent::setStepSource (std::function<bool (StepDisplayFrame&)> readLatest)
{
    readSteps = std::move (readLatest);
    refreshStepLights();
}

void PedalSkinComponent::refreshStepLights()
{
    if (readSteps != nullptr && ! stepLights.isEmpty() && readSteps (stepFrame))
        for (auto* lights : stepLights)
            lights->show (stepFrame);
}

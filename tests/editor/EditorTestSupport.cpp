/*
 * Draws a small skin and lever sprite in code, encodes them as PNG and builds a pedal descriptor
 * that points at the encoded bytes, so tests can predict the pixels an editor should show. The
 * remaining helpers stand in for the host and the window system: they open editors in real
 * windows, send keys through the window's peer and call a component's mouse handlers directly.
 * Pictures are made on first use and kept until the program ends, since descriptors hold raw
 * pointers to them. The display has to be prepared before JUCE first connects to it, which a
 * static initialiser takes care of.
 */
#include "EditorTestSupport.h"

#include "support/TestDescriptors.h"

#include "support/XDisplay.h"

#include <gtest/gtest.h>

namespace skinFixture
{
namespace
{
// PNG is lossless, so the decoded picture has exactly the pixels that were drawn. The returned
// block is a copy and does not depend on the stream.
juce::MemoryBlock encodePng (const juce::Image& image)
{
    juce::MemoryOutputStream stream;
    juce::PNGImageFormat().writeImageToStream (image, stream);
    return stream.getMemoryBlock();
}

// Fills the whole square, not just a disc: for "steps" at (80, 60) with radius 30 that is x 50 to
// 109 and y 30 to 89.
void paintKnobPicture (juce::Image& skin, int centreX, int centreY)
{
    for (int v = 0; v < 2 * knobRadius; ++v)
        for (int u = 0; u < 2 * knobRadius; ++u)
            skin.setPixelAt (centreX - knobRadius + u, centreY - knobRadius + v,
                             knobPictureColour (static_cast<float> (u), static_cast<float> (v)));
}

juce::Image drawSkin()
{
    // Later steps paint over earlier ones, so the background comes first and the knobs and LED
    // disc follow.
    juce::Image skin (juce::Image::RGB, skinWidth, skinHeight, true);

    // A busy background: any misplaced copy of it shows.
    for (int y = 0; y < skinHeight; ++y)
        for (int x = 0; x < skinWidth; ++x)
            skin.setPixelAt (x, y, juce::Colour (static_cast<juce::uint8> ((x * 5) % 256), static_cast<juce::uint8> ((y * 7) % 256), static_cast<juce::uint8> (((x + y) * 3) % 256)));

    paintKnobPicture (skin, stepsX, stepsY);
    paintKnobPicture (skin, rateX, rateY);

    // A filled disc of radius 38: an offset of (38, 0) is inside, while (27, 27) is outside, as
    // 1458 exceeds 1444.
    for (int y = ledY - litLedRadius; y <= ledY + litLedRadius; ++y)
        for (int x = ledX - litLedRadius; x <= ledX + litLedRadius; ++x)
            if ((x - ledX) * (x - ledX) + (y - ledY) * (y - ledY) <= litLedRadius * litLedRadius)
                skin.setPixelAt (x, y, juce::Colour (litLedColour));

    return skin;
}
} // namespace

const juce::Image& skinImage()
{
    static const juce::Image image = drawSkin();
    return image;
}

// Takes fractions so that a test can ask for the colour between two pixels. Within the knob square
// nothing is clipped: u = 59 gives 10 + 236 = 246. The limits matter for positions outside it,
// such as u = -3, where -2 becomes 0.
juce::Colour knobPictureColour (float u, float v)
{
    return juce::Colour (static_cast<juce::uint8> (juce::jlimit (0, 255, juce::roundToInt (10.0f + 4.0f * u))),
                         static_cast<juce::uint8> (juce::jlimit (0, 255, juce::roundToInt (10.0f + 4.0f * v))),
                         static_cast<juce::uint8> (120));
}

const juce::MemoryBlock& skinPng()
{
    static const juce::MemoryBlock data = encodePng (skinImage());
    return data;
}

const juce::MemoryBlock& leverPng()
{
    static const juce::MemoryBlock data = [] {
        // Three frames stacked downwards in a 30 by 120 picture; frame 2 fills rows 80 to 119.
        juce::Image sprite (juce::Image::ARGB, frameWidth, 3 * frameHeight, true);
        juce::Graphics g (sprite);

        for (int frame = 0; frame < 3; ++frame)
        {
            g.setColour (juce::Colour (frameColours[frame]));
            g.fillRect (0, frame * frameHeight, frameWidth, frameHeight);
        }

        return encodePng (sprite);
    }();
    return data;
}

const juce::MemoryBlock& notAPicture()
{
    // The length is that of the text without its terminating zero.
    static const juce::MemoryBlock data ("plain text, no picture", 22);
    return data;
}

const juce::MemoryBlock& corruptPng()
{
    // The hex escape ends before the P, which is no hex digit, so the data begins with byte 0x89
    // and "PNG", as a PNG file does.
    static const juce::MemoryBlock data ("\x89PNG but not really a picture", 29);
    return data;
}

const juce::MemoryBlock& truncatedPng()
{
    // The start of the file is intact and the picture data breaks off, so a decoder recognises the
    // format before it runs out of bytes.
    static const juce::MemoryBlock data (skinPng().getData(), skinPng().getSize() / 2);
    return data;
}

PedalDescriptor makeDescriptor()
{
    // Supplies the parameters; the ids used below have to be among them for the controls to be
    // bound.
    auto d = makeSevenParameterDescriptor();
    d.skinImageData = skinPng().getData();
    d.skinImageSize = static_cast<int> (skinPng().getSize());
    d.skinCrop = crop;
    d.knobRadius = knobRadius;
    // The order matters: tests take the knob at index 1 to be "rate".
    d.knobs = {
        { "steps", stepsX, stepsY, 96.0f, 7.0f },
        { "rate", rateX, rateY, 300.0f, 0.0f },
    };

    FootSwitchSpec footSwitch;
    footSwitch.paramId = "active";
    footSwitch.x = footX;
    footSwitch.y = footY;
    footSwitch.radius = footRadius;
    footSwitch.ledX = ledX;
    footSwitch.ledY = ledY;
    footSwitch.ledRadius = ledRadius;
    footSwitch.ledGlowColour = ledGlowColour;
    footSwitch.ledLensColour = ledLensColour;
    footSwitch.ledLensRadius = ledLensRadius;
    d.footSwitches = { footSwitch };

    ModeSwitchSpec lever;
    lever.paramId = "mode";
    lever.x = leverX;
    lever.y = leverY;
    lever.width = leverWidth;
    lever.height = leverHeight;
    // The drawn frame has its own position and size, apart from the area that takes clicks: it
    // starts 5 pixels higher and is only half as wide.
    lever.spriteX = spriteX;
    lever.spriteY = spriteY;
    lever.frameWidth = frameWidth;
    lever.frameHeight = frameHeight;
    lever.spriteImageData = leverPng().getData();
    lever.spriteImageSize = static_cast<int> (leverPng().getSize());
    // Has to agree with the number of frames in the sprite.
    lever.numPositions = 3;
    d.modeSwitches = { lever };

    // As wide as the crop, so an editor opens at scale 1.
    d.editorWidth = crop.width;
    return d;
}
} // namespace skinFixture

namespace
{
// JUCE looks the window manager's atoms up once, when it first connects to the display:
// they must exist before that (see support/XDisplay.h).
const bool displayPrepared = reliability::prepareDisplay();
} // namespace

void putOnDesktop (juce::Component& component)
{
    // A failed assertion leaves only this function; the test itself goes on, with the component
    // not on the desktop.
    ASSERT_TRUE (displayPrepared) << "no display: run under xvfb-run";
    component.addToDesktop (juce::ComponentPeer::windowIgnoresKeyPresses);
    component.setVisible (true);
}

void focusWindow (juce::Component& component)
{
    auto* peer = component.getPeer();
    ASSERT_NE (peer, nullptr) << "not on the desktop";
    peer->handleFocusGain();
}

// Returns a value, so it cannot use ASSERT_NE; the null check is repeated to return false when
// there is no window.
bool pressKey (juce::Component& component, const juce::KeyPress& key)
{
    auto* peer = component.getPeer();
    EXPECT_NE (peer, nullptr) << "not on the desktop";
    return peer != nullptr && peer->handleKeyPress (key);
}

// Takes ownership of the editor. As createEditorIfNeeded returns an editor that is already active,
// a processor may have only one OpenEditor at a time, or both would own the same editor.
OpenEditor::OpenEditor (PedalPluginProcessor& processorToEdit)
    : processor (processorToEdit),
      editorComponent (dynamic_cast<PedalPluginEditor*> (processorToEdit.createEditorIfNeeded()))
{
    putOnDesktop (*editorComponent);
}

OpenEditor::~OpenEditor()
{
    // Runs before the member deletes the editor: JUCE expects the processor to have let go of an
    // editor by the time it is destroyed.
    processor.editorBeingDeleted (editorComponent.get());
}

PedalSkinComponent& OpenEditor::skin() const
{
    // Throws std::out_of_range if the editor has no skin component as a direct child.
    return *childrenOfType<PedalSkinComponent> (*editorComponent).at (0);
}

juce::Image render (juce::Component& component)
{
    return component.createComponentSnapshot (component.getLocalBounds());
}

int colourDistance (juce::Colour a, juce::Colour b)
{
    const auto channel = [] (juce::uint8 x, juce::uint8 y) { return std::abs (static_cast<int> (x) - static_cast<int> (y)); };

    return juce::jmax (channel (a.getAlpha(), b.getAlpha()), channel (a.getRed(), b.getRed()),
                       channel (a.getGreen(), b.getGreen()), channel (a.getBlue(), b.getBlue()));
}

// Both positions are relative to the target, which is also given as the originating component.
// Press and event carry the same time, so a gesture has no duration.
juce::MouseEvent makeMouseEvent (juce::Component& target,
                                 juce::Point<float> position,
                                 juce::Point<float> mouseDownPosition,
                                 juce::ModifierKeys modifiers,
                                 bool wasDragged,
                                 int numberOfClicks)
{
    const auto now = juce::Time::getCurrentTime();

    return { juce::Desktop::getInstance().getMainMouseSource(),
             position,
             modifiers,
             juce::MouseInputSource::defaultPressure,
             juce::MouseInputSource::defaultOrientation,
             juce::MouseInputSource::defaultRotation,
             juce::MouseInputSource::defaultTiltX,
             juce::MouseInputSource::defaultTiltY,
             &target,
             &target,
             now,
             mouseDownPosition,
             now,
             numberOfClicks,
             wasDragged };
}

void pressAndRelease (juce::Component& target, juce::Point<float> down, juce::Point<float> up, juce::ModifierKeys buttons)
{
    // Compared exactly: with equal points no drag is sent and the release is marked as not
    // dragged, which makes it a click.
    const auto dragged = up != down;
    target.mouseDown (makeMouseEvent (target, down, down, buttons, false));

    if (dragged)
        target.mouseDrag (makeMouseEvent (target, up, down, buttons, true));

    // The release still names the buttons, as JUCE reports in mouseUp those that were down just
    // before.
    target.mouseUp (makeMouseEvent (target, up, down, buttons, dragged));
}

void click (juce::Component& target, juce::Point<float> position, juce::ModifierKeys buttons)
{
    pressAndRelease (target, position, position, buttons);
}

ParameterEventLog::ParameterEventLog (juce::AudioProcessorParameter& parameterToWatch)
    : parameter (parameterToWatch)
{
    parameter.addListener (this);
}

ParameterEventLog::~ParameterEventLog()
{
    // The parameter must still exist here, so a log has to be destroyed before its processor.
    parameter.removeListener (this);
}

void ParameterEventLog::parameterValueChanged (int, float newValue)
{
    // The value is the normalised one, from 0 to 1, with three decimals; smaller differences do
    // not show in the text.
    events.push_back ("value " + juce::String (newValue, 3).toStdString());
}

void ParameterEventLog::parameterGestureChanged (int, bool gestureIsStarting)
{
    events.push_back (gestureIsStarting ? "begin" : "end");
}

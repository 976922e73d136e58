#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** An opaque picture of a component kept at the physical pixel size of its current bounds, so
    that an expensive paint (a photograph resampled to the window's size) is done once per size and
    display scale, and every paint after it is a copy.

    The picture is painted exactly as the component would paint itself, at the same scale and with
    the same operations, then copied 1:1 onto the window's physical pixels: the same pixels as
    painting directly. Where the component does not lie on whole physical pixels (a fractional
    display scale that puts an edge between two pixels, or a transformed component) it paints
    directly instead. */
class PixelCache
{
public:
    using Painter = std::function<void (juce::Graphics&)>;

    /** Draws the area (0, 0, width, height) of `component` as `painter` paints it, painting the
        picture first when the component's size or the display scale of g changed since the last
        time. painter must cover the whole area with opaque colour and paint the same for the same
        size. */
    void draw (juce::Graphics& g, const juce::Component& component, const Painter& painter);

    /** Lets the picture go; the next draw paints it afresh. */
    void clear();

private:
    juce::Image picture;
    float pictureScale = 0.0f;
};

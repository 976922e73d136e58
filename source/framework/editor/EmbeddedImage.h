#pragma once

#include <juce_graphics/juce_graphics.h>

/** Decodes a PNG held in static data through the process-wide image cache, keyed by the data's
    address: a second call for the same data finds the image already decoded. Data that does not
    decode gives a null image. */
juce::Image loadEmbeddedPng (const void* data, int size);

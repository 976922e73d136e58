#pragma once

#include "framework/descriptor/PedalDescriptor.h"

#include <juce_graphics/juce_graphics.h>

/** The app's icon: the part of the pedal's photograph the editor shows, whole, centred in a
    transparent square of side pixels. A null image when the photograph does not decode. */
juce::Image createPedalIcon (const PedalDescriptor& descriptor, int side);

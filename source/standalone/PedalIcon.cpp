#include "standalone/PedalIcon.h"

#include "framework/editor/EmbeddedImage.h"

juce::Image createPedalIcon (const PedalDescriptor& descriptor, int side)
{
    const auto skin = loadEmbeddedPng (descriptor.skinImageData, descriptor.skinImageSize);
    const auto& crop = descriptor.skinCrop;
    if (skin.isNull() || side <= 0 || crop.width <= 0 || crop.height <= 0)
        return {};

    // Halved step by step while more than twice the size wanted: each step's resampling then reads
    // every pixel, where one step down to an icon's size would skip most of them.
    auto picture = skin.getClippedImage ({ crop.x, crop.y, crop.width, crop.height }).createCopy();
    const auto scale = static_cast<float> (side) / static_cast<float> (juce::jmax (crop.width, crop.height));
    const auto width = juce::jmax (1, juce::roundToInt (static_cast<float> (crop.width) * scale));
    const auto height = juce::jmax (1, juce::roundToInt (static_cast<float> (crop.height) * scale));

    while (picture.getWidth() > 2 * width && picture.getHeight() > 2 * height)
        picture = picture.rescaled (picture.getWidth() / 2, picture.getHeight() / 2, juce::Graphics::highResamplingQuality);

    juce::Image icon (juce::Image::ARGB, side, side, true);
    juce::Graphics g (icon);
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    g.drawImage (picture, (side - width) / 2, (side - height) / 2, width, height, 0, 0, picture.getWidth(), picture.getHeight());
    return icon;
}

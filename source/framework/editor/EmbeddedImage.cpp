/*
 * Looks in the image cache first, so checking and decoding a PNG happen only on a miss.
 */
#include "framework/editor/EmbeddedImage.h"

#if FERROLUME_JUCE_FIXES
 #include "jucefixes/PngCheck.h"
#endif

juce::Image loadEmbeddedPng (const void* data, int size)
{
    if (data == nullptr)
        return {};

    // Must equal the key getFromMemory makes from the same address, or the lookup below would
    // miss.
    const auto cacheKey = static_cast<juce::int64> (reinterpret_cast<juce::pointer_sized_int> (data));

    if (auto cached = juce::ImageCache::getFromHashCode (cacheKey); cached.isValid())
        return cached;

#if FERROLUME_JUCE_FIXES
    if (! pngDecodesCleanly (data, size))
        return {};
#endif

    return juce::ImageCache::getFromMemory (data, size);
}

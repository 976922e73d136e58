#include "framework/editor/EmbeddedImage.h"

#if ! JUCE_INCLUDE_PNGLIB_CODE
 #include <png.h>

 #include <vector>
#endif

namespace
{
/** The framework's PNG reader, when built on the system's libpng, cannot recover from a libpng
    error: its error handler returns into a jump buffer of a finished call and the process
    crashes. So the data reaches it only after libpng has read the whole picture once cleanly. */
bool decodesCleanly ([[maybe_unused]] const void* data, [[maybe_unused]] int size)
{
#if JUCE_INCLUDE_PNGLIB_CODE
    return true;
#else
    if (data == nullptr || size <= 0)
        return false;

    png_image image {};
    image.version = PNG_IMAGE_VERSION;

    if (png_image_begin_read_from_memory (&image, data, static_cast<size_t> (size)) == 0)
        return false;

    image.format = PNG_FORMAT_RGBA;
    std::vector<png_byte> pixels (static_cast<size_t> (PNG_IMAGE_SIZE (image)));

    const auto complete = png_image_finish_read (&image, nullptr, pixels.data(), 0, nullptr) != 0;
    png_image_free (&image);
    return complete;
#endif
}
} // namespace

juce::Image loadEmbeddedPng (const void* data, int size)
{
    if (data == nullptr)
        return {};

    const auto cacheKey = static_cast<juce::int64> (reinterpret_cast<juce::pointer_sized_int> (data));

    if (auto cached = juce::ImageCache::getFromHashCode (cacheKey); cached.isValid())
        return cached;

    if (! decodesCleanly (data, size))
        return {};

    return juce::ImageCache::getFromMemory (data, size);
}

// JUCE (7.0.5 and 8.0.6) on the system's libpng crashes on a damaged PNG: libpng reads it first (see
// PngCheck.h for the test that says when this can go).

#include "jucefixes/PngCheck.h"

#include <juce_graphics/juce_graphics.h>

#if ! JUCE_INCLUDE_PNGLIB_CODE
 #include <png.h>

 #include <vector>
#endif

bool pngDecodesCleanly ([[maybe_unused]] const void* data, [[maybe_unused]] int size)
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

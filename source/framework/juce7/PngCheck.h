#pragma once

// JUCE 7.0.5 built on the system's libpng (as Debian builds it) cannot recover from a libpng error:
// its error handler jumps into a finished call and the process crashes on a damaged PNG. Goes when
// JUCE's reader survives libpng errors, or when JUCE is built with its own copy of libpng.

/** Whether libpng reads the whole picture cleanly (always true with JUCE's own libpng). */
bool pngDecodesCleanly (const void* data, int size);

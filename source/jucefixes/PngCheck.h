#pragma once

// JUCE (7.0.5 and 8.0.6) built on the system's libpng (as Debian builds it) cannot recover from a libpng error:
// its error handler jumps into a finished call and the process crashes on a damaged PNG. Goes when
// the editor test SkinPainting.UndecodableSkinShowsBlackWithEveryControlInPlaceAndBound passes
// without it.

/** Whether libpng reads the whole picture cleanly (always true with JUCE's own libpng). */
bool pngDecodesCleanly (const void* data, int size);

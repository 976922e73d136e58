#pragma once

#include "Session.h"

#include <cstdint>
#include <string>
#include <vector>

/** What the Linux build produces for the session, kept in a text file in the repository:
    the recorded output blocks, the saved state and a grid of editor pixels.

    File format, one item per line (lines starting with '#' are comments):
        audio <block> <channel> <blockSize samples>
        state <bytes in hexadecimal>
        pixel <x> <y> <RRGGBB>
*/
struct ReferenceData
{
    struct Pixel
    {
        int x = 0, y = 0;
        std::uint32_t rgb = 0;
    };

    std::vector<session::RecordedBlock> audio;
    std::vector<char> state;
    std::vector<Pixel> pixels;

    /** The editor pixels that the reference keeps: a grid every 32 pixels, from (16, 16). */
    static std::vector<std::pair<int, int>> pixelGrid (int editorWidth, int editorHeight);

    bool write (const std::string& path, const std::string& header) const;

    /** Reads a file; returns false, with `error` set, when it cannot be read or parsed. */
    bool read (const std::string& path, std::string& error);
};

/** The largest difference between the samples of two sets of recorded blocks; infinity when they
    do not cover the same blocks. */
double largestSampleDifference (const std::vector<session::RecordedBlock>& a, const std::vector<session::RecordedBlock>& b);

/** The largest difference of any colour channel between two 0xRRGGBB values. */
int colourDifference (std::uint32_t a, std::uint32_t b);

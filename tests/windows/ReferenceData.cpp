/*
 * Keeps the session's expected results as text and measures how far other results lie from them.
 * write() and read() are two halves of one line format, so a change to either needs the same
 * change in the other. The two free functions return a distance rather than a verdict, which
 * leaves the tolerance to the caller.
 */
#include "ReferenceData.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <sstream>

std::vector<std::pair<int, int>> ReferenceData::pixelGrid (int editorWidth, int editorHeight)
{
    std::vector<std::pair<int, int>> grid;
    // Goes row by row: an editor of 100 by 50 gives x = 16, 48, 80 at y = 16 and again at y = 48,
    // six points. A side of 16 pixels or less gives an empty grid.
    for (int y = 16; y < editorHeight; y += 32)
        for (int x = 16; x < editorWidth; x += 32)
            grid.emplace_back (x, y);
    return grid;
}

bool ReferenceData::write (const std::string& path, const std::string& header) const
{
    // Binary mode keeps '\n' as a single byte on Windows too, so the same data gives the same file
    // on both platforms.
    std::ofstream file (path, std::ios::binary);
    if (! file)
        return false;

    // A header of several lines gets the mark on each of them, as read() would reject an unmarked
    // one as an unknown line.
    std::istringstream headerLines (header);
    for (std::string line; std::getline (headerLines, line);)
        file << "# " << line << '\n';

    char number[32];
    for (const auto& recorded : audio)
    {
        for (int ch = 0; ch < 2; ++ch)
        {
            file << "audio " << recorded.block << ' ' << ch;
            // Nine significant digits give every float back exactly.
            for (const auto sample : recorded.channels[ch])
            {
                std::snprintf (number, sizeof (number), " %.9g", static_cast<double> (sample));
                file << number;
            }
            file << '\n';
        }
    }

    file << "state ";
    for (const auto byte : state)
    {
        // Going through unsigned char prevents sign extension: the byte -1 becomes "ff", not
        // "ffffffff", and every byte takes exactly two digits.
        std::snprintf (number, sizeof (number), "%02x", static_cast<unsigned> (static_cast<unsigned char> (byte)));
        file << number;
    }
    file << '\n';

    for (const auto& pixel : pixels)
    {
        std::snprintf (number, sizeof (number), "%06x", static_cast<unsigned> (pixel.rgb));
        file << "pixel " << pixel.x << ' ' << pixel.y << ' ' << number << '\n';
    }

    return static_cast<bool> (file);
}

bool ReferenceData::read (const std::string& path, std::string& error)
{
    std::ifstream file (path, std::ios::binary);
    if (! file)
    {
        error = "cannot open " + path;
        return false;
    }

    // Old contents go only once the file is open. A parse error further down leaves whatever was
    // read before the bad line.
    audio.clear();
    state.clear();
    pixels.clear();

    int lineNumber = 0;
    for (std::string line; std::getline (file, line);)
    {
        ++lineNumber;
        // Binary reading keeps the '\r' of a file checked out with Windows line ends.
        if (! line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == '#')
            continue;

        std::istringstream fields (line);
        std::string kind;
        fields >> kind;
        const auto fail = [&] (const char* what) {
            error = path + ":" + std::to_string (lineNumber) + ": " + what;
            return false;
        };

        if (kind == "audio")
        {
            int block = -1, channel = -1;
            fields >> block >> channel;
            // The channel indexes a two-element array below, so it is checked before use.
            if (! fields || channel < 0 || channel > 1)
                return fail ("bad audio line");

            // Lines join the last block only when its number matches, so both channels of a block
            // must stand next to each other in the file.
            if (audio.empty() || audio.back().block != block)
                audio.push_back ({ block, {} });

            auto& samples = audio.back().channels[channel];
            for (std::string value; fields >> value;)
                samples.push_back (std::strtof (value.c_str(), nullptr));
            // Also catches a repeated line: a second "audio 0 0" would append to the same channel
            // and reach 512 samples instead of 256.
            if (samples.size() != static_cast<size_t> (session::blockSize))
                return fail ("wrong number of samples");
        }
        else if (kind == "state")
        {
            std::string hex;
            fields >> hex;
            if (hex.size() % 2 != 0)
                return fail ("odd number of hexadecimal digits");
            // Two digits make one byte: "0aff" gives 0x0a and 0xff.
            for (size_t i = 0; i < hex.size(); i += 2)
                state.push_back (static_cast<char> (std::strtoul (hex.substr (i, 2).c_str(), nullptr, 16)));
        }
        else if (kind == "pixel")
        {
            Pixel pixel;
            std::string hex;
            fields >> pixel.x >> pixel.y >> hex;
            if (! fields || hex.size() != 6)
                return fail ("bad pixel line");
            pixel.rgb = static_cast<std::uint32_t> (std::strtoul (hex.c_str(), nullptr, 16));
            pixels.push_back (pixel);
        }
        else
        {
            return fail ("unknown line");
        }
    }

    if (audio.empty() || state.empty() || pixels.empty())
    {
        error = path + ": audio, state or pixels missing";
        return false;
    }
    return true;
}

double largestSampleDifference (const std::vector<session::RecordedBlock>& a, const std::vector<session::RecordedBlock>& b)
{
    // Blocks are compared by position, so both sets need the same length and the same block
    // numbers in the same order.
    if (a.size() != b.size())
        return std::numeric_limits<double>::infinity();

    double largest = 0.0;
    for (size_t i = 0; i < a.size(); ++i)
    {
        if (a[i].block != b[i].block)
            return std::numeric_limits<double>::infinity();

        for (int ch = 0; ch < 2; ++ch)
        {
            const auto& x = a[i].channels[ch];
            const auto& y = b[i].channels[ch];
            if (x.size() != y.size())
                return std::numeric_limits<double>::infinity();

            for (size_t n = 0; n < x.size(); ++n)
            {
                const auto difference = std::abs (static_cast<double> (x[n]) - static_cast<double> (y[n]));
                // Written as a negation because every comparison with NaN is false, so NaN enters
                // the branch. Once infinity is stored, no later finite difference replaces it.
                if (! (difference <= largest)) // NaN counts as infinitely different
                    largest = std::isnan (difference) ? std::numeric_limits<double>::infinity() : difference;
            }
        }
    }
    return largest;
}

int colourDifference (std::uint32_t a, std::uint32_t b)
{
    int largest = 0;
    // Takes blue, green and red in turn: 0x102030 against 0x10253a differs by 10, 5 and 0, so the
    // result is 10.
    for (int shift = 0; shift < 24; shift += 8)
        largest = std::max (largest, std::abs (static_cast<int> ((a >> shift) & 0xffu) - static_cast<int> ((b >> shift) & 0xffu)));
    return largest;
}

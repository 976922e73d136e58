// The editor as a Windows host opens it: a view attached to a window of the host's, painting the
// pedal's skin.

#include "Checks.h"
#include "EditorWindow.h"
#include "HostChecks.h"
#include "host/Vst3PluginInstance.h"

#include <pluginterfaces/gui/iplugview.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

using namespace Steinberg;

namespace
{
constexpr int editorWidth = 640, editorHeight = 666;

/** The largest colour difference allowed between this module's editor and the Linux build's: none.
    Both draw with the same software renderer from the same code, and the editor's pictures are
    compared exactly everywhere (as the Linux editor tests compare theirs): a pixel that moves
    is a change in what the user sees, on either platform. */
constexpr int pixelTolerance = 0;

/** Where a point of the skin photograph shows in the editor at its initial size: the editor shows
    the crop (70, 20, 1115 x 1160) scaled to 640 pixels wide. */
std::pair<int, int> onScreen (int skinX, int skinY)
{
    constexpr double scale = editorWidth / 1115.0;
    return { static_cast<int> ((skinX - 70) * scale), static_cast<int> ((skinY - 20) * scale) };
}

int red (std::uint32_t rgb) { return static_cast<int> (rgb >> 16 & 0xff); }
int green (std::uint32_t rgb) { return static_cast<int> (rgb >> 8 & 0xff); }
int blue (std::uint32_t rgb) { return static_cast<int> (rgb & 0xff); }
int brightness (std::uint32_t rgb) { return std::max ({ red (rgb), green (rgb), blue (rgb) }); }

std::string colourText (std::uint32_t rgb)
{
    char text[8];
    std::snprintf (text, sizeof (text), "#%06X", static_cast<unsigned> (rgb & 0xffffffu));
    return text;
}

void checkPicture (const std::vector<std::uint32_t>& pixels, const ReferenceData& reference)
{
    const auto at = [&] (int x, int y) { return pixels[static_cast<size_t> (y * editorWidth + x)]; };

    // The lit LED above the footswitch glows orange.
    const auto [ledX, ledY] = onScreen (626, 737);
    const auto led = at (ledX, ledY);
    checks::expect (red (led) > 150 && red (led) > green (led) && green (led) > blue (led),
                    "the LED is lit orange (found " + colourText (led) + ")");

    // The five knob faces are bright metal.
    const std::pair<int, int> knobs[] = { { 232, 216 }, { 428, 216 }, { 629, 217 }, { 828, 217 }, { 1028, 216 } };
    for (const auto& [skinX, skinY] : knobs)
    {
        const auto [x, y] = onScreen (skinX, skinY + 30);
        checks::expect (brightness (at (x, y)) > 100, "the knob face at (" + std::to_string (x) + ", " + std::to_string (y)
                                                          + ") is lit (found " + colourText (at (x, y)) + ")");
    }

    // The pedal's body is dark grey, not black, and so is no part of the window left unpainted.
    const auto [bodyX, bodyY] = onScreen (300, 1000);
    checks::expect (brightness (at (bodyX, bodyY)) > 12, "the pedal's body is painted (found " + colourText (at (bodyX, bodyY)) + ")");

    // The whole grid against the editor of the Linux build.
    int mismatches = 0, worst = 0;
    std::string firstMismatch;
    for (const auto& pixel : reference.pixels)
    {
        if (pixel.x >= editorWidth || pixel.y >= editorHeight)
            continue;
        const auto difference = colourDifference (at (pixel.x, pixel.y), pixel.rgb);
        worst = std::max (worst, difference);
        if (difference > pixelTolerance && mismatches++ == 0)
            firstMismatch = " (first at " + std::to_string (pixel.x) + ", " + std::to_string (pixel.y) + ")";
    }
    checks::expectEqual (mismatches, 0, std::to_string (reference.pixels.size()) + "-pixel grid against the Linux editor" + firstMismatch);
    std::printf ("  largest colour difference from the Linux editor: %d\n", worst);
}
} // namespace

void checkEditor (const WindowsModule& module, const ReferenceData& reference)
{
    checks::section ("editor");

    Vst3Ptr<IPluginFactory> factory (module.createFactory());
    PClassInfo info {};
    if (factory == nullptr || factory->getClassInfo (0, &info) != kResultOk)
        return;
    Vst3PluginInstance instance (factory.get(), info.cid);
    if (! checks::expect (instance.isComplete(), "the instance exists"))
        return;

    Vst3Ptr<IPlugView> view (instance.getController().createView (Vst::ViewType::kEditor));
    if (! checks::expect (view != nullptr, "createView (\"editor\") gives a view"))
        return;

    checks::expectEqual (view->isPlatformTypeSupported (kPlatformTypeHWND), kResultTrue, "the view supports HWND");
    ViewRect size {};
    checks::expectEqual (view->getSize (&size), kResultOk, "getSize");
    checks::expectEqual (size.getWidth(), editorWidth, "view width");
    checks::expectEqual (size.getHeight(), editorHeight, "view height");

    {
        EditorWindow window (editorWidth, editorHeight);
        if (! checks::expect (window.handle() != nullptr, "the host window exists"))
            return;

        if (checks::expectEqual (view->attached (window.handle(), kPlatformTypeHWND), kResultOk, "attached"))
        {
            EditorWindow::pumpMessages (50);
            window.repaint();
            EditorWindow::pumpMessages (50);

            checks::expect (window.countChildWindows() >= 1, "the editor put a window of its own into the host's");

            const auto pixels = window.capture();
            if (checks::expectEqual (pixels.size(), static_cast<size_t> (editorWidth * editorHeight), "pixels read back"))
                checkPicture (pixels, reference);

            checks::expectEqual (view->removed(), kResultOk, "removed");
            EditorWindow::pumpMessages (5);
        }
    }

    view.reset();
}

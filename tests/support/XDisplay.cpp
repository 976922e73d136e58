/*
 * Connects to the X server, creates the atoms the editor tests need, and opens plain windows for
 * plug-in views to be embedded in. prepareDisplay does its work once and keeps its connection for
 * the whole process, while each HostWindow opens and closes a connection of its own. A HostWindow
 * that gets no connection stays closed, and its methods then do nothing.
 */
#include "support/XDisplay.h"

#include <X11/Xlib.h>

#include <chrono>
#include <cstdlib>
#include <initializer_list>
#include <thread>

namespace reliability
{
namespace
{
Display* openDisplay()
{
    // Without this check a machine that has no display would go through all the retries below
    // before giving up.
    if (std::getenv ("DISPLAY") == nullptr)
        return nullptr;

    // A server resetting after another test process left refuses connections for a moment.
    auto* display = XOpenDisplay (nullptr);
    // Up to 100 more attempts, 20 ms apart: about two seconds of waiting before null is returned.
    for (int attempt = 0; display == nullptr && attempt < 100; ++attempt)
    {
        std::this_thread::sleep_for (std::chrono::milliseconds (20));
        display = XOpenDisplay (nullptr);
    }
    return display;
}
} // namespace

bool prepareDisplay()
{
    // The static's initialiser runs once, even with several threads calling, and its result is
    // final: after a failure later calls return false without trying again.
    static const bool prepared = [] {
        // Kept open on purpose, and reachable, so that leak checkers know it is.
        static Display* const display = openDisplay();
        if (display == nullptr)
            return false;

        // False as the last argument of XInternAtom means "create it if it does not exist", which
        // is the purpose of the loop; the returned atoms are not needed.
        for (const auto* name : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "WM_CHANGE_STATE", "WM_STATE",
                                  "_NET_WM_PING", "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_NORMAL",
                                  "_NET_WM_WINDOW_TYPE_COMBO", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN",
                                  "_XEMBED", "_XEMBED_INFO" })
            XInternAtom (display, name, False);

        XSync (display, False);
        return true;
    }();

    return prepared;
}

HostWindow::HostWindow (int width, int height)
{
    // The atoms have to exist before this window's own connection is opened.
    if (! prepareDisplay())
        return;

    auto* d = openDisplay();
    if (d == nullptr)
        return;

    display = d;
    window = XCreateSimpleWindow (d, DefaultRootWindow (d), 0, 0, static_cast<unsigned> (width),
                                  static_cast<unsigned> (height), 0, 0, 0);
    XMapWindow (d, window);
    XSync (d, False);
}

HostWindow::~HostWindow()
{
    if (display == nullptr)
        return;

    auto* d = static_cast<Display*> (display);
    if (window != 0)
        XDestroyWindow (d, window);
    XCloseDisplay (d);
}

void HostWindow::setSize (int width, int height)
{
    if (display == nullptr)
        return;

    XResizeWindow (static_cast<Display*> (display), window, static_cast<unsigned> (width), static_cast<unsigned> (height));
    flush();
}

void HostWindow::flush()
{
    if (display == nullptr)
        return;

    auto* d = static_cast<Display*> (display);
    XSync (d, False);
    // The sync has brought in what the server had sent, so this empties the queue. The events are
    // dropped without being acted on.
    while (XPending (d) > 0)
    {
        XEvent event;
        XNextEvent (d, &event);
    }
}
} // namespace reliability

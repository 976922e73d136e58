#pragma once

// The X display the editor tests draw on. A bare virtual X server (xvfb-run) has no window manager,
// so atoms such as WM_PROTOCOLS may not exist yet; JUCE looks them up without creating
// them and then sets window properties with them, which a plug-in, having no X error handler of
// its own, does not survive. prepareDisplay creates them on a connection kept open for the life of
// the process (the server forgets atoms when its last client leaves). Call it before anything
// connects to the display: before the first plug-in instance or editor is made.

namespace reliability
{
/** False when there is no display to use. */
bool prepareDisplay();

/** A plain top-level X window, as a host makes to embed a plug-in's view in. */
class HostWindow
{
public:
    HostWindow (int width, int height);
    ~HostWindow();

    HostWindow (const HostWindow&) = delete;
    HostWindow& operator= (const HostWindow&) = delete;

    bool isOpen() const noexcept { return window != 0; }
    unsigned long getWindowId() const noexcept { return window; }

    void setSize (int width, int height);

    /** Handles the window's own pending events. */
    void flush();

private:
    void* display = nullptr; // Display*
    unsigned long window = 0;
};
} // namespace reliability

#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

/** A host's plug-in window: a top-level window with a client area of the given size, into which
    a plug-in view attaches its own window. */
class EditorWindow
{
public:
    EditorWindow (int clientWidth, int clientHeight);
    ~EditorWindow();

    EditorWindow (const EditorWindow&) = delete;
    EditorWindow& operator= (const EditorWindow&) = delete;

    HWND handle() const noexcept { return window; }

    /** Dispatches the thread's messages for the given number of rounds, about 10 ms apart, the
        way a host's event loop keeps running while the window is open. */
    static void pumpMessages (int rounds);

    /** Asks every window inside to repaint now. */
    void repaint() const;

    int countChildWindows() const;

    /** Reads back what the window shows: 0xRRGGBB per pixel of the client area, row by row from
        the top; empty when the read failed. */
    std::vector<std::uint32_t> capture() const;

    int getWidth() const noexcept { return width; }
    int getHeight() const noexcept { return height; }

private:
    HWND window = nullptr;
    int width, height;
};

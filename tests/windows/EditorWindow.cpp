/*
 * Hosts a plug-in view in a real top-level window and reads its client area back as pixels. The
 * constructor shows the window, and the thread that made it must then call pumpMessages(), since
 * painting and timers advance only while messages are dispatched. A capture therefore belongs
 * after a repaint and some pumping.
 */
#include "EditorWindow.h"

namespace
{
const wchar_t* const windowClassName = L"FerrolumeTestHostWindow";

void registerWindowClass()
{
    // The static initialiser registers the class once per process, however many windows are made.
    // If it fails, CreateWindowExW fails as well and the window handle stays null.
    static const bool registered = [] {
        WNDCLASSEXW windowClass {};
        windowClass.cbSize = sizeof (windowClass);
        windowClass.lpfnWndProc = DefWindowProcW;
        windowClass.hInstance = GetModuleHandleW (nullptr);
        windowClass.hCursor = LoadCursor (nullptr, IDC_ARROW);
        windowClass.hbrBackground = static_cast<HBRUSH> (GetStockObject (BLACK_BRUSH));
        windowClass.lpszClassName = windowClassName;
        return RegisterClassExW (&windowClass) != 0;
    }();
    (void) registered;
}
} // namespace

EditorWindow::EditorWindow (int clientWidth, int clientHeight)
    : width (clientWidth), height (clientHeight)
{
    registerWindowClass();

    const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
    // Grows the client rectangle by the frame and caption. Its left and top turn negative, so the
    // outer size has to be taken as right - left and bottom - top.
    RECT bounds { 0, 0, clientWidth, clientHeight };
    AdjustWindowRect (&bounds, style, FALSE);

    window = CreateWindowExW (0, windowClassName, L"Ferrolume", style, 0, 0,
                              bounds.right - bounds.left, bounds.bottom - bounds.top,
                              nullptr, nullptr, GetModuleHandleW (nullptr), nullptr);
    if (window != nullptr)
    {
        ShowWindow (window, SW_SHOWNORMAL);
        UpdateWindow (window);
    }
}

EditorWindow::~EditorWindow()
{
    if (window != nullptr)
        DestroyWindow (window);
    pumpMessages (1);
}

// Drains the queue of the calling thread, then sleeps 10 ms, in each round: 50 rounds give timers
// about half a second.
void EditorWindow::pumpMessages (int rounds)
{
    for (int round = 0; round < rounds; ++round)
    {
        MSG message;
        while (PeekMessageW (&message, nullptr, 0, 0, PM_REMOVE))
        {
            TranslateMessage (&message);
            DispatchMessageW (&message);
        }
        Sleep (10);
    }
}

void EditorWindow::repaint() const
{
    RedrawWindow (window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
}

int EditorWindow::countChildWindows() const
{
    int count = 0;
    EnumChildWindows (
        window, [] (HWND, LPARAM counter) -> BOOL {
            ++*reinterpret_cast<int*> (counter);
            return TRUE;
        },
        reinterpret_cast<LPARAM> (&count));
    return count;
}

// Returns width * height pixels row by row, or an empty vector if the window, the bitmap or the
// copy failed.
std::vector<std::uint32_t> EditorWindow::capture() const
{
    std::vector<std::uint32_t> pixels;
    if (window == nullptr)
        return pixels;

    BITMAPINFO info {};
    info.bmiHeader.biSize = sizeof (info.bmiHeader);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height; // top-down rows
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;

    void* bits = nullptr;
    HDC windowContext = GetDC (window);
    HDC memoryContext = CreateCompatibleDC (windowContext);
    HBITMAP bitmap = CreateDIBSection (windowContext, &info, DIB_RGB_COLORS, &bits, nullptr, 0);

    if (bitmap != nullptr && bits != nullptr)
    {
        auto* previous = SelectObject (memoryContext, bitmap);
        if (BitBlt (memoryContext, 0, 0, width, height, windowContext, 0, 0, SRCCOPY))
        {
            // GDI may batch drawing calls, so the copy must be finished before the bitmap's memory
            // is read directly.
            GdiFlush();
            const auto* source = static_cast<const std::uint32_t*> (bits);
            pixels.assign (source, source + static_cast<size_t> (width) * static_cast<size_t> (height));
            for (auto& pixel : pixels)
                pixel &= 0xffffffu; // the DIB's BGRA words read as 0x00RRGGBB
        }
        // A bitmap can't be deleted while it is selected into a context.
        SelectObject (memoryContext, previous);
    }

    if (bitmap != nullptr)
        DeleteObject (bitmap);
    DeleteDC (memoryContext);
    ReleaseDC (window, windowContext);
    return pixels;
}

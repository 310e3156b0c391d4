#pragma once

#include <cstdlib>
#include <dlfcn.h>

namespace veltraxon::test
{
/** Creates the atoms that a window manager would, on the display the tests use.

    The framework looks some of them up without creating them and sends them to the display
    unchecked; on a bare virtual display (Xvfb, no window manager) the first desktop window then
    ends the process with BadAtom. The connection stays open for the whole test run: a virtual
    display resets, forgetting its atoms, whenever its last client leaves. Does nothing when
    there is no display or no X library.
*/
inline void createWindowManagerAtoms()
{
    if (std::getenv ("DISPLAY") == nullptr)
        return;

    auto* x11 = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);

    if (x11 == nullptr)
        return;

    using OpenDisplay = void* (*) (const char*);
    using InternAtom = unsigned long (*) (void*, const char*, int);

    auto openDisplay = reinterpret_cast<OpenDisplay> (dlsym (x11, "XOpenDisplay"));
    auto internAtom = reinterpret_cast<InternAtom> (dlsym (x11, "XInternAtom"));

    static void* display = nullptr;

    if (openDisplay != nullptr && internAtom != nullptr && display == nullptr)
    {
        if ((display = openDisplay (nullptr)) != nullptr)
        {
            for (const auto* name : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING", "WM_CHANGE_STATE",
                                      "WM_STATE", "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN" })
                internAtom (display, name, 0);
        }
    }
}
} // namespace veltraxon::test

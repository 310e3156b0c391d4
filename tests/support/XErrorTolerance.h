#pragma once

// For tests that put plug-in windows on a bare virtual X display.

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <dlfcn.h>

#include <atomic>

namespace veltraxon::test
{
/** X errors other than BadAtom since the handler was installed or the count was last reset. */
inline std::atomic<int>& otherXErrors()
{
    static std::atomic<int> count { 0 };
    return count;
}

/** A bare virtual display has no window manager, so the atoms a manager registers do not exist and the
    framework's window set-up draws BadAtom errors, on which Xlib's default handler ends the process.
    A standalone app installs its own handler; this host process does the same.
*/
inline void tolerateMissingWindowManagerAtoms()
{
    static const bool installed = [] {
        // The framework loads Xlib at run time; so does this, to set the handler for every connection in the process.
        auto* xlib = dlopen ("libX11.so.6", RTLD_NOW | RTLD_GLOBAL);
        auto* setHandler = xlib != nullptr ? reinterpret_cast<XErrorHandler (*) (XErrorHandler)> (dlsym (xlib, "XSetErrorHandler"))
                                           : nullptr;

        if (setHandler != nullptr)
            setHandler ([] (Display*, XErrorEvent* event) {
                            if (event->error_code != BadAtom)
                                ++otherXErrors();

                            return 0; });

        return setHandler != nullptr;
    }();

    ASSERT_TRUE (installed) << "Xlib could not be loaded";
}
} // namespace veltraxon::test

// The online viewer, as this host provides it (ours: the console's viewer is a system program that
// the host does not have). The three big games start it at "disc0:/PSP_GAME/USRDIR/basic/
// htmlviewer.prx" with their own module path as the launch argument; it tells the player in the
// system message dialog that the viewer is not available here, and then comes back the way the
// system's viewer does: a hand-over to the caller's module with the word "RETURN", which brings a
// big game straight back to its title.
#pragma once

#include <string>

namespace platform::viewer {

constexpr char kViewerPath[] = "disc0:/PSP_GAME/USRDIR/basic/htmlviewer.prx";
// Where the viewer goes when its argument names no module it may return to: the launcher, with the
// empty word every game returns to it with.
constexpr char kLauncherPath[] = "disc0:/PSP_GAME/USRDIR/topmenu/src/entry.qmx.prx";
constexpr char kReturnWord[] = "RETURN";
// The dialog's text (UTF-8).
constexpr char kNotAvailable[] = "オンラインビューアはここではご利用になれません。";

// The module path to hand back to for the launch argument: the argument itself when it names a
// module file below "disc0:/PSP_GAME/USRDIR/" in plain steps (no empty, "." or ".." step, no
// backslash or control character) and is not the viewer itself; otherwise "". The argument comes
// from outside: whether a module is installed there is for the hand-over to find out.
std::string returnPath(const char* argument);

// The viewer's main: the dialog until it is answered, then the hand-over back (to the launcher
// when the caller's path is refused or holds no module). Returns only when no hand-over succeeded.
int viewerMain(int argc, char** argv);

}  // namespace platform::viewer

#pragma once
// Handing a picture file to the desktop as its wallpaper. Each desktop family
// has its own program for it; programs are started with argument lists, never
// through a shell, and whatever they answer is not reported.

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace tg {

enum class Desktop { Unknown, Gnome, Cinnamon, Kde, Xfce, Mate, Lxqt, Lxde };

// The desktop of the session, from XDG_CURRENT_DESKTOP (a ":"-separated list,
// the first known entry wins) or else DESKTOP_SESSION.
Desktop DetectDesktop(const QProcessEnvironment& environment);

struct DesktopCommand {
    QString Program;
    QStringList Arguments;
    // Started and left running (a program that shows the picture while it
    // runs), not waited for.
    bool Detached = false;
    bool operator==(const DesktopCommand&) const = default;
};

// Runs one program and returns what it wrote to standard output (empty when
// it could not be started or failed).
using CommandRunner = std::function<QByteArray(const DesktopCommand&)>;

// The runner every following wallpaper call uses; an empty one restores the
// real one, which starts the program and waits a few seconds for it.
void SetCommandRunner(CommandRunner runner);
QByteArray RunDesktopCommand(const DesktopCommand& command);

// Makes the image file at path the wallpaper of the desktop. On a desktop it
// does not know, a wallpaper setter for bare window managers is used where
// one is installed: feh (X11) or swaybg (Wayland, left running). False when
// nothing could be asked to show it.
bool SetDesktopWallpaper(const QString& path, Desktop desktop,
                         const QProcessEnvironment& environment = QProcessEnvironment());

// Whether a program of that name lies in the PATH of the environment (the
// process's own when it has none).
using ProgramFinder = std::function<bool(const QString& program)>;
void SetProgramFinder(ProgramFinder finder);

} // namespace tg

/*
 * Sets the desktop picture by running each desktop's own tool: gsettings for GNOME-like desktops,
 * Cinnamon and MATE, plasma-apply-wallpaperimage for KDE, xfconf-query for Xfce, pcmanfm or
 * pcmanfm-qt for LXDE and LXQt, and swaybg or feh for a bare window manager. DetectDesktop reads
 * XDG_CURRENT_DESKTOP first, then DESKTOP_SESSION. Every command goes through Run and every
 * program lookup through Installed. These use the function set by SetCommandRunner or
 * SetProgramFinder when one is set, and otherwise start the process or search PATH.
 */
#include "output/Wallpaper.h"

#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace tg {

Desktop DetectDesktop(const QProcessEnvironment& environment) {
    // Lowered names are checked in order: lxqt and lxde must match exactly, the rest may be
    // substrings. "X-Cinnamon" gives Cinnamon, "KDE" gives Kde and "pop" gives Gnome.
    const auto classify = [](const QString& name) {
        const QString n = name.trimmed().toLower();
        if (n.isEmpty())
            return Desktop::Unknown;
        if (n == QLatin1String("lxqt"))
            return Desktop::Lxqt;
        if (n == QLatin1String("lxde"))
            return Desktop::Lxde;
        if (n.contains(QLatin1String("cinnamon")))
            return Desktop::Cinnamon;
        if (n.contains(QLatin1String("mate")))
            return Desktop::Mate;
        if (n.contains(QLatin1String("xfce")))
            return Desktop::Xfce;
        if (n == QLatin1String("kde") || n.contains(QLatin1String("plasma")))
            return Desktop::Kde;
        if (n.contains(QLatin1String("gnome")) || n == QLatin1String("unity") ||
            n.contains(QLatin1String("budgie")) || n == QLatin1String("pantheon") ||
            n == QLatin1String("ubuntu") || n == QLatin1String("pop") ||
            n == QLatin1String("cosmic"))
            return Desktop::Gnome;
        return Desktop::Unknown;
    };
    // The variable may list several names separated by ':', and the first one recognised wins:
    // "ubuntu:GNOME" gives Gnome from "ubuntu". An unset variable splits to one empty entry, which
    // is Unknown.
    for (const QString& entry :
         environment.value(QStringLiteral("XDG_CURRENT_DESKTOP")).split(QLatin1Char(':'))) {
        const Desktop desktop = classify(entry);
        if (desktop != Desktop::Unknown)
            return desktop;
    }
    return classify(environment.value(QStringLiteral("DESKTOP_SESSION")));
}

namespace {
CommandRunner& Runner() {
    // Function-local statics stay empty until set, so Run and Installed fall back to the real
    // process and the PATH search.
    static CommandRunner runner;
    return runner;
}

QByteArray Run(const DesktopCommand& command) {
    return Runner() ? Runner()(command) : RunDesktopCommand(command);
}

ProgramFinder& Finder() {
    static ProgramFinder finder;
    return finder;
}

bool Installed(const QString& program) {
    return Finder() ? Finder()(program) : !QStandardPaths::findExecutable(program).isEmpty();
}

DesktopCommand Gsettings(const QString& schema, const QString& key, const QString& value) {
    return {QStringLiteral("gsettings"), {QStringLiteral("set"), schema, key, value}};
}
} // namespace

void SetProgramFinder(ProgramFinder finder) {
    Finder() = std::move(finder);
}

void SetCommandRunner(CommandRunner runner) {
    Runner() = std::move(runner);
}

QByteArray RunDesktopCommand(const DesktopCommand& command) {
    if (command.Detached)
        return QProcess::startDetached(command.Program, command.Arguments) ? QByteArray("started")
                                                                           : QByteArray();
    QProcess process;
    process.setProgram(command.Program);
    process.setArguments(command.Arguments);
    // Standard input comes from the null device, so a tool that reads it gets end of file instead
    // of waiting.
    process.setStandardInputFile(QProcess::nullDevice());
    process.start();
    // The command gets five seconds to finish. After that it is killed and given one more second,
    // and the timeout counts as failure with empty output.
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished(1000);
        return {};
    }
    // A crash or a non-zero exit also yields empty output, the same as a command that printed
    // nothing.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return {};
    return process.readAllStandardOutput();
}

bool SetDesktopWallpaper(const QString& path, Desktop desktop,
                         const QProcessEnvironment& environment) {
    const QString uri = QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded);
    switch (desktop) {
    case Desktop::Gnome: {
        const QString schema = QStringLiteral("org.gnome.desktop.background");
        // Both keys are set because GNOME uses picture-uri-dark under the dark style. The results
        // of Run are ignored, and each desktop case returns true once its commands are issued.
        Run(Gsettings(schema, QStringLiteral("picture-uri"), uri));
        Run(Gsettings(schema, QStringLiteral("picture-uri-dark"), uri));
        return true;
    }
    case Desktop::Cinnamon:
        Run(Gsettings(QStringLiteral("org.cinnamon.desktop.background"),
                      QStringLiteral("picture-uri"), uri));
        return true;
    case Desktop::Mate:
        Run(Gsettings(QStringLiteral("org.mate.background"), QStringLiteral("picture-filename"),
                      path));
        return true;
    case Desktop::Kde:
        Run({QStringLiteral("plasma-apply-wallpaperimage"), {path}});
        return true;
    case Desktop::Xfce: {
        // Every monitor and workspace has its own property; set each that
        // the desktop lists.
        const QString channel = QStringLiteral("xfce4-desktop");
        // -l lists every property of the channel, one per line; only those under /backdrop/ that
        // end in /last-image are set.
        const QByteArray listed = Run({QStringLiteral("xfconf-query"),
                                       {QStringLiteral("-c"), channel, QStringLiteral("-l")}});
        for (const QByteArray& line : listed.split('\n')) {
            const QString property = QString::fromUtf8(line.trimmed());
            if (property.startsWith(QLatin1String("/backdrop/")) &&
                property.endsWith(QLatin1String("/last-image")))
                Run({QStringLiteral("xfconf-query"),
                     {QStringLiteral("-c"), channel, QStringLiteral("-p"), property,
                      QStringLiteral("-s"), path}});
        }
        return true;
    }
    case Desktop::Lxqt:
        Run({QStringLiteral("pcmanfm-qt"), {QStringLiteral("--set-wallpaper=") + path}});
        return true;
    case Desktop::Lxde:
        Run({QStringLiteral("pcmanfm"), {QStringLiteral("--set-wallpaper=") + path}});
        return true;
    case Desktop::Unknown:
        break;
    }
    // A bare window manager: the picture setters people use with them.
    const QProcessEnvironment env =
        environment.isEmpty() ? QProcessEnvironment::systemEnvironment() : environment;
    // A non-empty WAYLAND_DISPLAY marks a Wayland session, which uses swaybg; any other session is
    // treated as X and uses feh.
    const bool wayland = !env.value(QStringLiteral("WAYLAND_DISPLAY")).isEmpty();
    if (wayland && Installed(QStringLiteral("swaybg"))) {
        // swaybg shows the picture for as long as it runs.
        Run({QStringLiteral("swaybg"),
             {QStringLiteral("-m"), QStringLiteral("fill"), QStringLiteral("-i"), path},
             true});
        return true;
    }
    if (!wayland && Installed(QStringLiteral("feh"))) {
        Run({QStringLiteral("feh"),
             {QStringLiteral("--no-fehbg"), QStringLiteral("--bg-fill"), path}});
        return true;
    }
    // False only here: the desktop is unknown and the setter for the session is not installed.
    return false;
}

} // namespace tg

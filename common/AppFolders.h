#pragma once
// Where the application finds its data files and keeps the files it writes,
// whether it runs from its build folder or installed.

#include <QString>

namespace tg {

// The folder, with trailing separator, that holds the "language" folder and
// the sample "images": baseFolder itself where they lie beside the
// executable, else the installed share/tessaglyph beside its bin folder;
// baseFolder when neither exists.
QString DataFolder(const QString& baseFolder);

// Where a file that belongs beside the executable (the settings file, the
// wallpaper) is written: baseFolder + name where that file may be written or
// created, else the user's configuration folder "tessaglyph" (created when
// needed).
QString WritablePlace(const QString& baseFolder, const QString& name);

// The folder, with trailing separator, that the save dialogs start in:
// baseFolder + "saves" where the data files lie beside the executable (it is
// not made there); for an installed program, "tessaglyph/saves" in the
// user's data folder (XDG_DATA_HOME, ~/.local/share), made when make is true.
QString SavesFolder(const QString& baseFolder, bool make = true);

} // namespace tg

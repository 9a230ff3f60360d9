#pragma once
// The banner command's line: parse, render, write.

#include <QByteArray>
#include <QStringList>
#include <cstdio>
#include <vector>

namespace tg {

// Runs tessaglyph-banner with the arguments (without the program name);
// returns the exit status. Errors are one line on err, and so is the note
// on a font family that is not installed.
int RunBanner(const QStringList& arguments, FILE* out, FILE* err);
// The same with the arguments as the system gives them: one that is not
// valid UTF-8 is a usage error naming it.
int RunBanner(const std::vector<QByteArray>& arguments, FILE* out, FILE* err);

} // namespace tg

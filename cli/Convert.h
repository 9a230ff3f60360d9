#pragma once
// The converter's command line: parse, convert, write.

#include <cstdio>

// Runs the converter with the program's arguments; returns the exit status:
// 0 when every picture was written, 1 when any failed, 2 for a mistake in
// the command line. It makes the application object itself, a GUI one only
// where an image is drawn. Errors are one line each on err.
int RunConvert(int argc, char** argv, FILE* out, FILE* err);

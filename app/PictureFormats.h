#pragma once
// The open dialog's picture filter, made from the formats the picture
// readers have when the program runs.

#include <QString>
#include <QStringList>
#include <functional>

// The file extensions of every format a picture can be read from, lower
// case, sorted: those of Qt's image readers (with the plugins installed)
// and those of the program's own decoders.
QStringList PictureFormats();

// The texts of the filter in the current language, by key and English text.
using FilterText = std::function<QString(const QString& key, const QString& english)>;

// "description|patterns" pairs: every picture first, then every file, then
// each format family (JPEG, TIFF, ...) in the order of its name. A pattern
// matches its extension in any case (".JPG", ".Jpeg"). An empty text
// function gives the English texts.
QString PictureOpenFilter(const QStringList& extensions, const FilterText& text);

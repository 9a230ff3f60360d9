#pragma once
// The converter's work: which file each picture goes to, decided before any
// work, and the pictures converted several at once, each result written whole.

#include "common/TextCodec.h"
#include "convert/ArtSession.h"
#include "convert/Render.h"
#include "output/OutputTypes.h"

#include <QByteArray>
#include <QColor>
#include <QFont>
#include <QString>
#include <QStringList>
#include <cstdio>
#include <functional>
#include <optional>
#include <vector>

namespace tg::cli {

// One operation of the Image page, applied in command-line order.
using SessionStep = std::function<void(ArtSession&)>;

struct ConvertOptions {
    QStringList Pictures; // "-" for standard input
    std::vector<SessionStep> Steps;
    bool Turns = false;                 // a turn may bring the picture's height across
    int Width = 0;                      // the last --width; 0 for none
    QString Output;                     // -o; may hold {name}
    QString OutputDir;                  // --output-dir
    const OutputType* Format = nullptr; // null: by the extension of Output
    QColor Background = QColor(255, 255, 255);
    bool BackgroundGiven = false;
    std::optional<QString> Title;
    QFont Font = DefaultRenderingFont();
    bool FamilyGiven = false;
    int Jobs = 0;                         // 0: the number of cores
    std::optional<TextEncoding> Encoding; // --encoding of the rows and txt
    bool OutputIsTerminal = false;        // standard output is a terminal
    const ArtStyle* Style = &ClassicStyle();
    StyleOptions Options;
    int Columns = 0; // the last --columns; 0 for none
};

struct ConvertPlan {
    const OutputType* Type = nullptr; // null: the bare rows
    QByteArray Encoder;               // an image encoding that no type lists, by extension
    QStringList Outputs;              // one a picture; empty for standard output
};

// The type and the file of every picture. Throws UsageError, before any
// work, for -o naming a directory, several pictures to one file (also
// through {name}), a file written over a picture, standard input named
// twice, and several images to standard output; makes --output-dir.
ConvertPlan PlanConversion(const ConvertOptions& options);

// Converts every picture, options.Jobs at once, writing each result as the
// plan says; a failure is one line on err naming the picture. Returns 0 when
// every picture was written, 1 otherwise.
int RunConversion(const ConvertOptions& options, const ConvertPlan& plan, FILE* out, FILE* err);

} // namespace tg::cli

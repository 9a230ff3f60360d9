#include "cli/ConvertBatch.h"

#include "cli/CommandLine.h"
#include "cli/CommandText.h"
#include "common/AppError.h"
#include "common/SafeFile.h"
#include "convert/Picture.h"
#include "output/ImageWriter.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <new>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace tg::cli {

namespace {

const QString StandardInput = QStringLiteral("-");
// The largest picture read from standard input.
constexpr qint64 MaxInputBytes = qint64(1) << 30;
// The largest image drawn with every cell, in pixels (1 GiB at 32 bits).
constexpr qint64 MaxImagePixels = qint64(1) << 28;

// The name of a picture in an output name: its file name without the last
// extension; "stdin" for standard input.
QString NameOf(const QString& picture) {
    if (picture == StandardInput)
        return QStringLiteral("stdin");
    const QFileInfo info(picture);
    const QString name = info.completeBaseName();
    return name.isEmpty() ? info.fileName() : name;
}

QString Cleaned(const QString& path) {
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

// The type: -f, else the extension of -o; null for the bare rows. An
// extension that no type lists but an image encoder knows gives an image in
// that encoding, as the window's Save does.
const OutputType* TypeOf(const ConvertOptions& options, QByteArray& encoder) {
    if (options.Format != nullptr || options.Output.isEmpty())
        return options.Format;
    if (const OutputType* type = OutputTypeForPath(options.Output))
        return type;
    encoder = ImageFormatFor(options.Output);
    return encoder.isEmpty() ? nullptr : OutputTypeNamed(QStringLiteral("png"));
}

// Why a picture file cannot be read, before anything opens it (a FIFO would
// block the open); empty when it can.
QString FileProblem(const QString& path) {
    struct stat status {};
    const QByteArray name = QFile::encodeName(path);
    if (::stat(name.constData(), &status) != 0)
        return errno == ENOENT ? QStringLiteral("no such file")
                               : QString::fromLocal8Bit(std::strerror(errno));
    if (S_ISDIR(status.st_mode))
        return QStringLiteral("is a directory");
    if (!S_ISREG(status.st_mode))
        return QStringLiteral("is not a regular file (give - to read standard input)");
    if (::access(name.constData(), R_OK) != 0)
        return QStringLiteral("cannot be read: %1")
            .arg(QString::fromLocal8Bit(std::strerror(errno)));
    if (status.st_size == 0)
        return QStringLiteral("is empty");
    return QString();
}

// The document the options ask for: the window's own for the type, or the
// bare rows.
OutputDocument Output(const ConvertOptions& options, const ConvertPlan& plan, const QString& output,
                      const QImage& work, const ArtText& art) {
    // Standard output on a terminal takes UTF-8 unless told otherwise.
    const std::optional<TextEncoding> encoding =
        RowsEncoding(options.Encoding, output.isEmpty() && options.OutputIsTerminal);
    if (plan.Type == nullptr)
        return {{}, RowsBytes(art.Lines, encoding), {}};
    ArtDocument document;
    document.Encoding = encoding;
    // A drawn image for a file is drawn and encoded as it is written.
    document.Streamed = !output.isEmpty();
    document.KeepLines = false;
    document.Encoder = plan.Encoder;
    document.Work = work;
    document.Lines = art.Lines;
    document.Art = &art;
    document.Back = options.Background;
    document.BackGiven = options.BackgroundGiven;
    document.Title = options.Title ? *options.Title : TitleOf(output);
    // The rendering font, as the window gives it to the picture and to its
    // rich text rows (in the start-up colour).
    document.Font = options.Font;
    document.RichRows = art.Lines;
    document.RichFont = options.Font;
    if (plan.Type->Image) {
        qint64 width = 0, height = 0;
        if (art.CellChars == 1) {
            const QSize size = ArtBitmapSize(document);
            width = size.width();
            height = size.height();
        } else {
            const double pitch = CellPitch(FontPoints(options.Font));
            width = qint64(std::ceil(pitch * work.width()));
            height = qint64(std::ceil(pitch * work.height()));
        }
        if (width * height > MaxImagePixels)
            throw AppError(QStringLiteral("the image would be %1 x %2 pixels, more than %3 "
                                          "million; give a smaller --width or --font-size")
                               .arg(width)
                               .arg(height)
                               .arg(MaxImagePixels / 1000000));
    }
    return BuildOutput(*plan.Type, document);
}

// Converts one picture: returns its bytes for standard output, or writes its
// file and returns nothing. Throws on any failure.
QByteArray ConvertOne(const ConvertOptions& options, const ConvertPlan& plan, qsizetype index,
                      const QByteArray& input) {
    const QString& picture = options.Pictures[index];
    // Without a turn the working image is as wide as the last width asked
    // for (or at most the widest width), so a JPEG may be decoded at a
    // reduced scale; a turn may bring the picture's height across, and then
    // it is read in full. The styles of one character a cell read
    // CellSamplesX samples across a cell, so their picture stays that wide.
    const int width = options.Turns ? 0 : options.Width > 0 ? options.Width : MaxArtWidth;
    PictureRequest request;
    request.TargetWidth = options.Style->OneChar ? width * CellSamplesX : width;
    // A picture whose working image would be too large is refused before it
    // is decoded; later steps are refused by the session.
    request.Refusal = [&](QSize size) { return ArtSession::TakeRefusal(size, options.Width); };
    // Only the level of the picture that the conversion uses is kept.
    request.Cover = [&](QSize size) {
        return ArtSession::UsableSize(size, width, options.Style->OneChar);
    };
    PictureLoad load;
    if (picture == StandardInput) {
        if (input.isEmpty())
            throw AppError(QStringLiteral("is empty"));
        QByteArray bytes = input; // shared, not copied
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        load = LoadPicture(buffer, QStringLiteral("standard input"), request);
    } else {
        const QString problem = FileProblem(picture);
        if (!problem.isEmpty())
            throw AppError(problem);
        load = LoadPicture(picture, request);
    }
    if (!load.Ok())
        throw AppError(load.Error);
    // The working size follows the picture's full size, as in the window,
    // even where the reader decoded at a reduced scale. Taken at the width
    // asked for: a width step resets the working size from the picture, so
    // the rows are those of the window, whose slider first goes to the
    // picture's width; only a too large working image on the way is not asked
    // for.
    ArtSession session;
    session.SetStyle(*options.Style);
    session.SetStyleOptions(options.Options);
    session.SetFont(options.Font);
    session.SetBackground(options.Background);
    session.TakePicture(std::move(load.Image), load.FullSize, options.Width, std::move(load.Below));
    load = PictureLoad();
    for (const SessionStep& step : options.Steps)
        step(session);
    if (session.WorkImage().isNull())
        throw AppError(QStringLiteral("out of memory"));
    const ArtText art = session.Render();
    const QString& output = plan.Outputs[index];
    const OutputDocument document = Output(options, plan, output, session.WorkImage(), art);
    if (output.isEmpty())
        return document.Bytes;
    SaveOutput(output, document);
    return QByteArray();
}

// The line on a terminal's standard error that counts the pictures done.
class Progress {
public:
    Progress(FILE* err, qsizetype total)
        : Err(err), Total(total), On(total > 1 && IsTerminal(err)),
          Columns(On ? TerminalColumns(err) : 0) {}
    void Show(qsizetype done, const QString& name) {
        if (!On)
            return;
        QString line =
            QStringLiteral("tessaglyph-convert: %1/%2 %3").arg(done).arg(Total).arg(name);
        if (Columns > 1 && line.size() >= Columns)
            line = line.left(Columns - 1);
        std::fprintf(Err, "\r\x1b[K%s", line.toLocal8Bit().constData());
        std::fflush(Err);
        Shown = true;
    }
    void Clear() {
        if (Shown)
            std::fputs("\r\x1b[K", Err);
        Shown = false;
    }

private:
    FILE* Err;
    qsizetype Total;
    bool On;
    int Columns;
    bool Shown = false;
};

struct Result {
    bool Ok = false;
    QByteArray Bytes; // for standard output
    QString Error;
};

} // namespace

ConvertPlan PlanConversion(const ConvertOptions& options) {
    ConvertPlan plan;
    const qsizetype count = options.Pictures.size();
    if (!options.Output.isEmpty() && !options.OutputDir.isEmpty())
        throw UsageError(QStringLiteral("--output-dir"), QStringLiteral("cannot go with -o"));
    if (options.Pictures.count(StandardInput) > 1)
        throw UsageError(StandardInput, QStringLiteral("standard input can be read only once"));
    plan.Type = TypeOf(options, plan.Encoder);
    QString option;
    if (!options.OutputDir.isEmpty()) {
        option = QStringLiteral("--output-dir");
        if (plan.Type == nullptr)
            throw UsageError(option, QStringLiteral("needs -f to choose the type of the files"));
        const QFileInfo folder(options.OutputDir);
        if (folder.exists() && !folder.isDir())
            throw UsageError(option,
                             QStringLiteral("'%1' is not a directory").arg(options.OutputDir));
        const QString base = options.OutputDir.endsWith(QLatin1Char('/'))
                                 ? options.OutputDir
                                 : options.OutputDir + QLatin1Char('/');
        for (const QString& picture : options.Pictures)
            plan.Outputs.append(base + NameOf(picture) + plan.Type->Extension());
    } else if (!options.Output.isEmpty()) {
        option = QStringLiteral("-o");
        const QString name = QStringLiteral("{name}");
        if (!options.Output.contains(name) && count > 1)
            throw UsageError(option, QStringLiteral("%1 pictures would be written to one file; "
                                                    "put {name} in it or use --output-dir")
                                         .arg(count));
        for (const QString& picture : options.Pictures)
            plan.Outputs.append(QString(options.Output).replace(name, NameOf(picture)));
    } else {
        if (count > 1 && plan.Type != nullptr && plan.Type->Image)
            throw UsageError(QStringLiteral("-f"),
                             QStringLiteral("several %1 images cannot go to standard output; "
                                            "use -o with {name} or --output-dir")
                                 .arg(QString::fromLatin1(plan.Type->Name)));
        for (qsizetype i = 0; i < count; ++i)
            plan.Outputs.append(QString());
        return plan;
    }
    // Every file written is a new name, and none is a picture.
    QHash<QString, qsizetype> written;
    QHash<QString, qsizetype> pictures;
    for (qsizetype i = 0; i < count; ++i)
        if (options.Pictures[i] != StandardInput)
            pictures.insert(Cleaned(options.Pictures[i]), i);
    for (qsizetype i = 0; i < count; ++i) {
        const QString& output = plan.Outputs[i];
        if (QFileInfo(output).isDir())
            throw UsageError(option, QStringLiteral("'%1' is a directory").arg(output));
        const QString key = Cleaned(output);
        if (const auto same = written.constFind(key); same != written.constEnd())
            throw UsageError(option,
                             QStringLiteral("'%1' and '%2' would both be written to '%3'")
                                 .arg(options.Pictures[*same], options.Pictures[i], output));
        if (pictures.contains(key))
            throw UsageError(
                option,
                QStringLiteral("'%1' would be written over the picture itself").arg(output));
        written.insert(key, i);
    }
    if (!options.OutputDir.isEmpty() && !QDir().mkpath(options.OutputDir))
        throw AppError(
            QStringLiteral("--output-dir: cannot make the directory '%1'").arg(options.OutputDir));
    return plan;
}

int RunConversion(const ConvertOptions& options, const ConvertPlan& plan, FILE* out, FILE* err) {
    const qsizetype count = options.Pictures.size();
    std::vector<Result> results(static_cast<size_t>(count));
    // Standard input is read once, before the work starts.
    QByteArray input;
    QString inputError;
    if (options.Pictures.contains(StandardInput)) {
        try {
            input = ReadStandardInput(MaxInputBytes);
        } catch (const std::exception& error) {
            inputError = QString::fromStdString(error.what());
        }
    }
    const auto convert = [&](qsizetype index) {
        Result result;
        try {
            if (options.Pictures[index] == StandardInput && !inputError.isEmpty())
                throw AppError(inputError);
            result.Bytes = ConvertOne(options, plan, index, input);
            result.Ok = true;
        } catch (const std::bad_alloc&) {
            result.Error = QStringLiteral("out of memory");
        } catch (const std::exception& error) {
            result.Error = QString::fromStdString(error.what());
        }
        return result;
    };

    // What the main thread does with each picture as it is finished: its
    // error line, then the results that are next for standard output, in the
    // pictures' order, a blank line between two.
    Progress progress(err, count);
    qsizetype done = 0, nextOut = 0;
    // Which pictures the main thread has seen finished; the workers write
    // only results it has not seen yet.
    std::vector<char> seen(size_t(count), 0);
    bool failed = false, written = false;
    const QByteArray separator =
        plan.Type != nullptr && plan.Type->Name == QLatin1String("ansi") ? "\n" : "\r\n";
    const auto finished = [&](qsizetype index) {
        ++done;
        seen[size_t(index)] = 1;
        Result& result = results[size_t(index)];
        if (!result.Ok) {
            failed = true;
            progress.Clear();
            std::fprintf(err, "tessaglyph-convert: %s: %s\n", qPrintable(options.Pictures[index]),
                         qPrintable(result.Error));
            std::fflush(err);
        }
        for (; nextOut < count && seen[size_t(nextOut)]; ++nextOut) {
            Result& next = results[size_t(nextOut)];
            if (next.Ok && plan.Outputs[nextOut].isEmpty()) {
                try {
                    progress.Clear(); // the terminal may show both
                    if (written)
                        WriteAll(out, separator);
                    WriteAll(out, next.Bytes);
                    written = true;
                } catch (const std::exception& error) {
                    progress.Clear();
                    std::fprintf(err, "tessaglyph-convert: %s: %s\n",
                                 qPrintable(options.Pictures[nextOut]), error.what());
                    failed = true;
                }
            }
            next.Bytes = QByteArray();
        }
        progress.Show(done, options.Pictures[index]);
    };

    const int jobs = int(std::min<qsizetype>(
        count, options.Jobs > 0 ? options.Jobs : std::max(1, QThread::idealThreadCount())));
    if (jobs <= 1) {
        for (qsizetype i = 0; i < count; ++i) {
            results[size_t(i)] = convert(i);
            finished(i);
        }
    } else {
        std::mutex mutex;
        std::condition_variable ready;
        std::deque<qsizetype> queue;
        std::atomic<qsizetype> next{0};
        std::vector<std::thread> workers;
        for (int j = 0; j < jobs; ++j)
            workers.emplace_back([&] {
                for (qsizetype i = next++; i < count; i = next++) {
                    Result result = convert(i);
                    const std::lock_guard<std::mutex> lock(mutex);
                    results[size_t(i)] = std::move(result);
                    queue.push_back(i);
                    ready.notify_one();
                }
            });
        for (qsizetype reported = 0; reported < count; ++reported) {
            qsizetype index;
            {
                std::unique_lock<std::mutex> lock(mutex);
                ready.wait(lock, [&] { return !queue.empty(); });
                index = queue.front();
                queue.pop_front();
            }
            finished(index);
        }
        for (std::thread& worker : workers)
            worker.join();
    }
    progress.Clear();
    std::fflush(err);
    return failed ? ExitFailed : ExitDone;
}

} // namespace tg::cli

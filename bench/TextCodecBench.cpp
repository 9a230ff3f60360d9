// Reading and writing text files of 16 MiB, the largest editor file: UTF-8
// box drawing and Windows-1252 letters, decoded, the format chosen and
// encoded back.
#include "common/TextCodec.h"

#include <benchmark/benchmark.h>

namespace {

// Builds two text files of about 16 MiB by repeating one encoded line, then times decoding them
// and times encoding the decoded text back. Each line is encoded in the format FormatForNewText
// picks for it, and re-encoding uses the format FormatToKeep keeps from the read. Throughput
// counts the whole file's bytes on every iteration.
constexpr qsizetype Size = qsizetype(16) << 20;

QByteArray Repeated(const QString& line) {
    const QByteArray bytes =
        tg::EncodeText(line + QStringLiteral("\r\n"), tg::FormatForNewText(line));
    // Only whole lines are repeated: Size / bytes.size() rounds down, so the file is at or just
    // under 16 MiB and never ends inside a line or its CR LF.
    return bytes.repeated(Size / bytes.size());
}

QByteArray Utf8File() {
    return Repeated(QStringLiteral(u"┌──┐ café █▓▒░ ⣿⣀ abcdefghijklmnopqrstuvwxyz 0123456789"));
}

QByteArray CodePageFile() {
    return Repeated(QStringLiteral(u"ÀÀ éé €€ ““ abcdefghijklmnopqrstuvwxyz 0123456789 ++--"));
}

void Decode(benchmark::State& state, const QByteArray& bytes) {
    for (auto _ : state)
        benchmark::DoNotOptimize(tg::DecodeText(bytes));
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

void Encode(benchmark::State& state, const QByteArray& bytes) {
    // The text is decoded once, outside the loop, so only the encode is timed; the format found on
    // reading decides the format written back.
    const tg::DecodedText read = tg::DecodeText(bytes);
    for (auto _ : state)
        benchmark::DoNotOptimize(
            tg::EncodeText(read.Text, tg::FormatToKeep(read.Format, read.Text)));
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

void BM_DecodeUtf8(benchmark::State& state) {
    Decode(state, Utf8File());
}
BENCHMARK(BM_DecodeUtf8)->Unit(benchmark::kMillisecond);

void BM_DecodeCodePage(benchmark::State& state) {
    Decode(state, CodePageFile());
}
BENCHMARK(BM_DecodeCodePage)->Unit(benchmark::kMillisecond);

void BM_EncodeUtf8(benchmark::State& state) {
    Encode(state, Utf8File());
}
BENCHMARK(BM_EncodeUtf8)->Unit(benchmark::kMillisecond);

void BM_EncodeCodePage(benchmark::State& state) {
    Encode(state, CodePageFile());
}
BENCHMARK(BM_EncodeCodePage)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

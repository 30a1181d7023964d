// Broken height files, one table per reader: each is refused with one line that names the file
// and the reason, and nothing of it is kept.
#include "heightsource/ExportFolderSource.h"
#include "heightsource/HeightSource.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <functional>
#include <limits>

#include "SourceFiles.h"
#include "export/PngFile.h"
#include "heightsource/SourceReaders.h"

using namespace source_test;

namespace {

// One broken input together with the refusal it must cause. The name only labels the trace when a
// check fails.
struct BadFile {
    const char* name;
    // Writes the file (and what lies beside it) into the folder; returns the path to read.
    std::function<std::string(const std::filesystem::path&)> make;
    const char* reason;  // a part of the refusal's text
};

// The bitwise CRC-32 that PNG uses, low bit first. The register starts with all bits set and is
// inverted at the end; without either step the checksum would not match.
std::uint32_t Crc32(const unsigned char* data, std::size_t size)
{
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        // Subtracting the low bit from zero gives a mask of all ones or all zeros, so the
        // polynomial is applied only when a set bit is shifted out.
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// Overwrites four existing bytes, high byte first as PNG stores numbers: 4097 becomes 00 00 10 01.
// The vector must already reach past at + 3, since it is not enlarged.
void PutBigEndian(Bytes& bytes, std::size_t at, std::uint32_t value)
{
    for (int b = 0; b < 4; ++b)
        bytes[at + b] = static_cast<unsigned char>(value >> (24 - 8 * b));
}

// A valid 16-bit grey PNG whose header then claims `width` x `height`, its CRC made right again,
// so only the size is wrong.
Bytes PngClaiming(std::uint32_t width, std::uint32_t height)
{
    Bytes png;
    std::string error;
    EncodeGrey16Png(2, 2, {1, 2, 3, 4}, png, error);
    // The signature takes bytes 0 to 7 and the chunk length 8 to 11, so the type starts at 12, the
    // width at 16 and the height at 20.
    PutBigEndian(png, 16, width);
    PutBigEndian(png, 20, height);
    // The checksum covers the 4-byte type and 13 data bytes, 17 in all from byte 12, and is stored
    // right behind them at 29. It must be computed after both sizes are changed, or the file would
    // be refused for its checksum instead.
    PutBigEndian(png, 29, Crc32(&png[12], 17));
    return png;
}

Bytes ValidPng16()
{
    Bytes png;
    std::string error;
    EncodeGrey16Png(4, 4, std::vector<std::uint16_t>(16, 1000), png, error);
    return png;
}

// Uses the fixed names under which the readers find the pair. It returns the path of height.r32;
// tests that open the whole folder ignore that and pass the folder.
std::string WithJson(const std::filesystem::path& folder, const std::string& json, const Bytes& r32)
{
    std::ofstream(folder / "terrain.json") << json;
    return WriteFile(folder / "height.r32", r32);
}

// Each entry aims at a single rule. For example, 61 bytes are no whole number of floats, 12 floats
// have no whole square root, and one float is a square but its side is too small. An empty raw
// file passes the even-length check and is stopped by the square check.
const std::vector<BadFile>& BadFiles()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const std::vector<BadFile> files = {
        {"r32 cut mid-float", [](const auto& f) { return WriteFile(f / "cut.r32", Bytes(4 * 16 - 3)); },
         "is not a whole number of 32-bit floats"},
        {"r32 not square, no json", [](const auto& f) { return WriteFile(f / "long.r32", FloatsLE(std::vector<float>(12))); },
         "is not a square of 32-bit floats"},
        {"r32 of one float", [](const auto& f) { return WriteFile(f / "one.r32", FloatsLE({1.0f})); },
         "is not a square of 32-bit floats"},
        {"r32 with NaN",
         [](const auto& f) {
             // Four floats form a 2 x 2 grid, so index 2 is row 1, column 0, the position the
             // message must name.
             return WriteFile(f / "nan.r32", FloatsLE({1.0f, 2.0f, std::numeric_limits<float>::quiet_NaN(), 3.0f}));
         },
         "row 1, column 0 is NaN (refused"},
        {"r32 with infinity",
         [](const auto& f) {
             // Negative infinity is used, and the message reports it simply as infinite.
             return WriteFile(f / "inf.r32", FloatsLE({1.0f, -std::numeric_limits<float>::infinity(), 2.0f, 3.0f}));
         },
         "row 0, column 1 is infinite (refused"},
        {"r32 beside malformed json",
         [](const auto& f) { return WithJson(f, "{\"grid\": {\"width\": 2,", FloatsLE(std::vector<float>(4))); },
         "terrain.json beside it: not a JSON object"},
        {"r32 beside json of the wrong size",
         [](const auto& f) { return WithJson(f, TerrainJson("3", "3", "30"), FloatsLE(std::vector<float>(4))); },
         "names 3 x 3 heights (36 bytes), the file holds 16 bytes"},
        {"r32 beside json whose size overflows",
         [](const auto& f) {
             // 4294967298 is 2^32 + 2. Cut to 32 bits it would become 2 and agree with the four
             // floats in the file, so the range has to be checked before the number is narrowed.
             return WithJson(f, TerrainJson("4294967298", "4294967298", "30"), FloatsLE(std::vector<float>(4)));
         },
         "grid.width is 4294967298, outside 2 .. 2048"},
        {"r32 beside json with a negative size",
         [](const auto& f) { return WithJson(f, TerrainJson("-2", "-2", "30"), FloatsLE(std::vector<float>(4))); },
         "grid.width is -2, outside 2 .. 2048"},
        {"r32 beside json without a maximum height",
         [](const auto& f) { return WithJson(f, TerrainJson("2", "2", "\"high\""), FloatsLE(std::vector<float>(4))); },
         "grid.maxHeight is missing or not a number"},
        {"raw of odd length", [](const auto& f) { return WriteFile(f / "odd.raw", Bytes(9)); },
         "is not a whole number of 16-bit samples"},
        {"raw not square", [](const auto& f) { return WriteFile(f / "long.raw", Bytes(2 * 6)); },
         "is not a square of 16-bit samples"},
        {"empty raw", [](const auto& f) { return WriteFile(f / "empty.raw", Bytes()); },
         "is not a square of 16-bit samples"},
        {"hgt cut short", [](const auto& f) { return WriteFile(f / "cut.hgt", Bytes(1201 * 1201 * 2 - 2)); },
         "is neither a 1201 x 1201 nor a 3601 x 3601 tile"},
        {"hgt of voids only",
         [](const auto& f) { return WriteFile(f / "void.hgt", HgtTile([](int, int) { return -32768; })); },
         "every cell is a void (-32768)"},
        {"png16 cut short",
         [](const auto& f) {
             Bytes png = ValidPng16();
             // The closing chunk of a PNG takes 12 bytes, so removing 20 also cuts into the chunk
             // before it.
             png.resize(png.size() - 20);
             return WriteFile(f / "cut.png", png);
         },
         "not a PNG libspng reads"},
        {"png16 claiming a huge size",
         [](const auto& f) { return WriteFile(f / "huge.png", PngClaiming(0x7FFFFFFFu, 0x7FFFFFFFu)); },
         "names a size beyond 4096 x 4096"},
        {"png16 claiming just over the limit",
         [](const auto& f) { return WriteFile(f / "wide.png", PngClaiming(4097, 2)); }, "names a size beyond 4096 x 4096"},
        {"folder named as a height file",
         [](const auto& f) {
             // A directory can carry the extension of a height file, so the kind of file has to be
             // checked as well as the name.
             std::filesystem::create_directories(f / "folder.r32");
             return (f / "folder.r32").string();
         },
         "not a regular file"},
        {"named pipe",
         [](const auto& f) {
             ::mkfifo((f / "pipe.raw").c_str(), 0600);
             // Reading a pipe that has no writer would block, so the refusal must come without
             // waiting for data.
             return (f / "pipe.raw").string();
         },
         "not a regular file"},
        {"missing file", [](const auto& f) { return (f / "missing.hgt").string(); }, "cannot open the file (No such file"},
        {"path through a file",
         [](const auto& f) { return WriteFile(f / "plain", Bytes(8)) + "/below.r32"; }, "cannot open the file (Not a directory"},
        {"very long path", [](const auto& f) { return (f / std::string(5000, 'x')).string() + ".r32"; },
         "the path is too long"},
    };
    return files;
}

}  // namespace

// Runs every table entry through ReadHeightSource and checks the result, the message and the state
// of the output.
TEST(BadHeightSource, EveryBrokenFileIsRefusedNamingTheFileAndWhy)
{
    for (const BadFile& bad : BadFiles()) {
        SCOPED_TRACE(bad.name);
        const auto folder = ScratchFolder() / "case";
        std::filesystem::create_directories(folder);
        const std::string path = bad.make(folder);
        HeightSource source;
        // A leftover width from earlier use; the reader must set it back to 0 even when it fails.
        source.grid.width = 9;
        std::string problem;
        EXPECT_FALSE(ReadHeightSource(path, source, problem));
        EXPECT_NE(problem.find(bad.reason), std::string::npos) << problem;
        // The file is named at the start (a very long path by its start and its end).
        EXPECT_EQ(problem.rfind(path.substr(0, 40), 0), 0u) << problem;
        // The refusal has to fit on one line, so it must not contain a newline.
        EXPECT_EQ(problem.find('\n'), std::string::npos) << problem;
        // Nothing half-read is kept.
        EXPECT_EQ(source.grid.width, 0);
        EXPECT_TRUE(source.grid.values.empty());
    }
}

// The same kind of table for whole export folders, where terrain.json and height.r32 must both be
// present and agree.
TEST(BadHeightSource, ExportFoldersThatCannotBeOpened)
{
    const struct {
        const char* name;
        // Prepares the folder and returns the path to open, which in one case is a plain file
        // inside it.
        std::function<std::string(const std::filesystem::path&)> make;
        const char* reason;
    } folders[] = {
        {"a folder without heights", [](const auto& f) { return f.string(); }, "not an export folder (no terrain.json or no height.r32"},
        {"a file, not a folder", [](const auto& f) { return WriteFile(f / "file", Bytes(4)); }, "not a folder"},
        {"malformed terrain.json",
         [](const auto& f) {
             WithJson(f, "not json", FloatsLE(std::vector<float>(4)));
             return f.string();
         },
         "terrain.json: not a JSON object"},
        {"terrain.json naming another size",
         [](const auto& f) {
             // 16 x 16 floats need 1024 bytes, but four floats take only 16.
             WithJson(f, TerrainJson("16", "16", "30"), FloatsLE(std::vector<float>(4)));
             return f.string();
         },
         "names 16 x 16 heights (1024 bytes), the file holds 16 bytes"},
        {"a grid that is not square",
         [](const auto& f) {
             // Eight floats match 4 x 2 exactly, so the sizes agree and only the rule that a map
             // is square can refuse it.
             WithJson(f, TerrainJson("4", "2", "30"), FloatsLE(std::vector<float>(8)));
             return f.string();
         },
         "the grid is 4 x 2, the map must be square"},
        {"a height.r32 holding NaN",
         [](const auto& f) {
             // The NaN is at index 1 of a 2 x 2 grid, so the message must name row 0, column 1.
             WithJson(f, TerrainJson("2", "2", "30"), FloatsLE({0.0f, std::nanf(""), 1.0f, 2.0f}));
             return f.string();
         },
         "height.r32: the value at row 0, column 1 is NaN"},
    };
    for (const auto& bad : folders) {
        SCOPED_TRACE(bad.name);
        const auto folder = ScratchFolder() / "export";
        std::filesystem::create_directories(folder);
        ExportFolderSource source;
        std::string problem;
        // The files are written while the arguments are evaluated, so they exist before the reader
        // starts.
        EXPECT_FALSE(ReadExportFolder(bad.make(folder), source, problem));
        EXPECT_NE(problem.find(bad.reason), std::string::npos) << problem;
        EXPECT_TRUE(source.heights.grid.values.empty());
    }
}

// SquareSide returns 0 for counts it refuses: 10 is no square, 1 is too small, and 4097 x 4097 is
// a true square but over the limit. 4096 x 4096 is the largest count accepted.
TEST(BadHeightSource, SizesAreCheckedBeforeUse)
{
    // A square side from the length alone, never past the limit.
    for (const auto& [count, side] : std::vector<std::pair<std::size_t, int>>{
             {4, 2}, {9, 3}, {4096u * 4096u, 4096}, {4097u * 4097u, 0}, {1, 0}, {0, 0}, {10, 0}})
        EXPECT_EQ(SquareSide(count), side) << count;
}

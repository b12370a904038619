// The cache frame file: names, the archive written, round trips and files that must be refused.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <boost/archive/binary_oarchive.hpp>
#include <boost/serialization/map.hpp>
#include <boost/serialization/string.hpp>
#include <boost/serialization/vector.hpp>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <new>
#include <sstream>

#include "cacheTesting.h"
#include "common/cache/cacheFrame.h"

// The largest single allocation while a read is watched: a corrupt count must never turn into a
// request for more memory than the file holds.
namespace {
// Only allocations made while this is true are measured, so building the reference files and other
// test setup never counts.
std::atomic<bool> watching{false};
// Highest size seen since watchedRead last reset it. A read passes only if this stays within the
// file's size plus kFixedBuffers.
std::atomic<std::size_t> largestAllocation{0};
}  // namespace

// Out of line, like the deletes below, so that the compiler does not pair malloc() and free()
// with the new-expressions it sees.
__attribute__((noinline)) void* operator new(std::size_t size) {
    // Every allocation in the program comes through here, but it is compared with the largest so
    // far only while watching is set.
    if (watching.load(std::memory_order_relaxed) && size > largestAllocation.load())
        largestAllocation.store(size);
    // malloc(0) may return null, so a zero-byte request asks for one byte. Otherwise an empty
    // allocation could be mistaken for exhaustion and thrown as bad_alloc.
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
__attribute__((noinline)) void operator delete(void* p) noexcept { std::free(p); }
__attribute__((noinline)) void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

using cacheTesting::ScratchDir;

// The file stream's own buffer and the like, whatever the file holds.
constexpr std::size_t kFixedBuffers = 16 * 1024;

// What one measured read returned, together with the largest allocation made during it.
struct WatchedRead {
    CacheReadResult result;
    std::size_t largestAllocation;
};

// The frame is built before watching starts and the maximum is reset first, so only allocations
// made inside readCacheFrame are counted.
WatchedRead watchedRead(const std::string& path) {
    CacheFrame frame;
    largestAllocation = 0;
    watching = true;
    const CacheReadResult result = readCacheFrame(path, frame);
    watching = false;
    return {result, largestAllocation.load()};
}

// Little-endian 8-byte encoding, least significant byte first, the form in which the archive's
// counts and lengths are found: 22 becomes 0x16 followed by seven zero bytes.
std::string le64(std::uint64_t value) {
    std::string bytes(8, '\0');
    for (int i = 0; i < 8; ++i) bytes[i] = char((value >> (8 * i)) & 0xFF);
    return bytes;
}

// Inverse of le64: it starts at the last of the eight bytes and shifts each earlier byte in below
// it. bytes.at throws if fewer than eight bytes follow at.
std::uint64_t readLe64(const std::string& bytes, std::size_t at) {
    std::uint64_t value = 0;
    for (int i = 7; i >= 0; --i)
        value = (value << 8) | static_cast<unsigned char>(bytes.at(at + i));
    return value;
}

// The float's in-memory bytes, used to find where a vector's data starts in the file.
std::string floatBytes(float value) {
    return std::string(reinterpret_cast<const char*>(&value), sizeof value);
}

// Where a byte pattern stands in a file; it must stand there once.
std::size_t uniqueOffset(const std::string& bytes, const std::string& pattern) {
    const std::size_t at = bytes.find(pattern);
    // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a value;
    // the failure is recorded and the function still returns.
    EXPECT_NE(at, std::string::npos);
    EXPECT_EQ(bytes.find(pattern, at + 1), std::string::npos) << "pattern is not unique";
    return at;
}

// Doubles are compared by bit pattern so that -0.0 and 0.0, which compare equal as numbers, still
// count as different. The empty check keeps memcpy away from an empty vector's data pointer.
std::vector<std::uint64_t> bitsOf(const std::vector<double>& values) {
    std::vector<std::uint64_t> bits(values.size());
    if (!values.empty()) std::memcpy(bits.data(), values.data(), values.size() * sizeof(double));
    return bits;
}

// ---- names

TEST(CacheFrameFile, NameHasThePlainFrameNumber) {
    // The frame number is written in plain decimal with no padding, and a negative number keeps
    // its minus sign. The prefix is used as given, with or without a folder in it.
    EXPECT_EQ(cacheFrameFileName("/caches/crowd", 0), "/caches/crowd_0.zuc");
    EXPECT_EQ(cacheFrameFileName("/caches/crowd", 7), "/caches/crowd_7.zuc");
    EXPECT_EQ(cacheFrameFileName("/caches/crowd", -12), "/caches/crowd_-12.zuc");
    EXPECT_EQ(cacheFrameFileName("crowd", 1001), "crowd_1001.zuc");
}

// ---- writing and reading back

struct RoundTrip {
    const char* name;
    CacheFrame frame;
};

// Each frame lists ints, doubles and vectors in that member order. EveryKind carries edge values:
// the largest 32-bit unsigned value, -0.0, the smallest subnormal double, minus infinity, an empty
// array and the smallest subnormal float.
const RoundTrip kRoundTrips[] = {
    {"EveryKind",
     {{{"objectIndex", {5, 6, 7}}, {"pointID", {0, 1, 4294967295u, 2147483648u}}},
      {{"fallof", {0.1, -0.0, 1e300, 4.9e-324, -std::numeric_limits<double>::infinity()}},
       {"age", {}}},
      {{"position", {0.1f, -2.5f, 3e38f, 1e-45f, -0.0f, 7.0f}}, {"normal", {0.f, 0.f, 1.f}}}}},
    {"VectorsOnly", {{}, {}, {{"position", {1.f, 2.f, 3.f}}}}},
    {"NoArrays", {}},
};

// Gives each parameter its name in gtest's failure output instead of a dump of its bytes.
void PrintTo(const RoundTrip& r, std::ostream* out) { *out << r.name; }

class CacheFrameRoundTrip : public ::testing::TestWithParam<RoundTrip> {};

TEST_P(CacheFrameRoundTrip, ReadsBackWhatWasWrittenBitForBit) {
    ScratchDir dir;
    const CacheFrame& written = GetParam().frame;
    // The same frame is written under three numbers, showing that the number changes only the
    // name. The expected listing is in byte order, where '-' comes before the digits.
    for (int frame : {0, 7, -12})
        cacheTesting::writeFrame(cacheFrameFileName(dir / "crowd", frame), written);
    EXPECT_EQ(cacheTesting::filesIn(dir.path()),
              (std::vector<std::string>{"crowd_-12.zuc", "crowd_0.zuc", "crowd_7.zuc"}));
    for (int frame : {0, 7, -12}) {
        CacheFrame read;
        ASSERT_EQ(readCacheFrame(cacheFrameFileName(dir / "crowd", frame), read),
                  CacheReadResult::kRead);
        EXPECT_EQ(read.ints, written.ints);
        // Sizes are asserted first because read.doubles[name] would insert an empty array for a
        // missing name rather than fail.
        ASSERT_EQ(read.doubles.size(), written.doubles.size());
        for (const auto& [name, values] : written.doubles)
            EXPECT_EQ(bitsOf(read.doubles[name]), bitsOf(values));
        EXPECT_EQ(read.vectors, written.vectors);
    }
}

INSTANTIATE_TEST_SUITE_P(Frames, CacheFrameRoundTrip, ::testing::ValuesIn(kRoundTrips),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CacheFrameFile, HoldsExactlyTheStandardBinaryArchiveOfTheThreeMaps) {
    ScratchDir dir;
    const CacheFrame& frame = kRoundTrips[0].frame;
    cacheTesting::writeFrame(dir / "f_1.zuc", frame);
    std::ostringstream expected(std::ios::binary);
    {
        // The archive has its own scope so that it is finished and destroyed before expected.str()
        // is read. The three maps go in the order the file must hold them.
        boost::archive::binary_oarchive archive(expected);
        archive << frame.ints << frame.doubles << frame.vectors;
    }
    EXPECT_EQ(cacheTesting::readBytes(dir / "f_1.zuc"), expected.str());
}

// A folder that does not exist makes opening fail. The writer reports this through isOpen, and
// save returns false instead of throwing.
TEST(CacheFrameFile, WriterThatCannotCreateTheFileSaysSo) {
    CacheFrameWriter writer("/nonexistent-folder/crowd_1.zuc");
    EXPECT_FALSE(writer.isOpen());
    EXPECT_FALSE(writer.save(CacheFrame{}));
}

// ---- files that must be refused

// A small frame (for cutting at every length) and a large one, whose double count can be made
// to fit the bytes left at one byte per value but not at eight.
const CacheFrame kSmall = {
    {{"objectIndex", {5, 6, 7}}}, {{"fallof", {0.5, 0.25}}}, {{"position", {1, 2, 3, 4, 5, 6}}}};

// Same as kSmall but with 50000 doubles, so the double count can be found by its bytes and is
// close to the number of bytes left after it.
CacheFrame largeFrame() {
    CacheFrame frame = kSmall;
    frame.doubles["fallof"].assign(50000, 0.25);
    return frame;
}

// Reference bytes built fresh for each test. header is what a writer leaves when it is destroyed
// without saving, and its length marks where the header ends in every file.
struct Files {
    ScratchDir dir;
    std::string header, small, large;
    Files() {
        { CacheFrameWriter headerOnly(dir / "header.zuc"); }
        header = cacheTesting::readBytes(dir / "header.zuc");
        cacheTesting::writeFrame(dir / "small.zuc", kSmall);
        small = cacheTesting::readBytes(dir / "small.zuc");
        cacheTesting::writeFrame(dir / "large.zuc", largeFrame());
        large = cacheTesting::readBytes(dir / "large.zuc");
    }
};

// Overwrites with.size() bytes starting at at, on a copy, so the length and every later offset
// stay as they were.
std::string patched(std::string bytes, std::size_t at, const std::string& with) {
    return bytes.replace(at, with.size(), with);
}

struct Corruption {
    const char* name;
    std::function<std::string(const Files&)> bytes;
    CacheReadResult expected;
};

// Each entry builds its bytes from the reference files and names the part that must reject them.
// The first eight bytes hold the signature's length and the 22-byte signature follows, so the
// library version sits at 8 + 22 = 30; the size and byte-order bytes named below come just after
// it.
const Corruption kCorruptions[] = {
    {"Empty", [](const Files&) { return std::string(); }, CacheReadResult::kBadHeader},
    {"NotAnArchive", [](const Files&) { return std::string("position 1 2 3\n"); },
     CacheReadResult::kBadHeader},
    {"WrongSignature",
     [](const Files& f) {
         return patched(f.small, uniqueOffset(f.small, "serialization::archive"), "S");
     },
     CacheReadResult::kBadHeader},
    {"SignatureLength2Pow60",
     [](const Files& f) {
         // Checking that the first eight bytes hold 22 confirms the layout before that length is
         // raised to 2^60, far more than any file holds.
         EXPECT_EQ(readLe64(f.small, 0), 22u);
         return patched(f.small, 0, le64(1ull << 60));
     },
     CacheReadResult::kBadHeader},
    {"LibraryVersionFromTheFuture", [](const Files& f) { return patched(f.small, 30, "\xff\xff"); },
     CacheReadResult::kBadHeader},
    // Native archives of other systems: a 4-byte long (Windows), another byte order.
    {"ForeignIntSize", [](const Files& f) { return patched(f.small, 32, "\x02"); },
     CacheReadResult::kOtherSystem},
    {"ForeignLongSize", [](const Files& f) { return patched(f.small, 33, "\x04"); },
     CacheReadResult::kOtherSystem},
    {"ForeignByteOrder",
     [](const Files& f) { return patched(f.small, 36, std::string("\0\0\0\x01", 4)); },
     CacheReadResult::kOtherSystem},
    {"HeaderOnly", [](const Files& f) { return f.header; }, CacheReadResult::kBadIntMap},
    {"IntMapCount2Pow60",
     [](const Files& f) {
         const std::size_t at = f.header.size() + 5;  // after the map's tracking and version
         // kSmall has one int array, so the count found here must be 1 before it is replaced.
         EXPECT_EQ(readLe64(f.small, at), 1u);
         return patched(f.small, at, le64(1ull << 60));
     },
     CacheReadResult::kBadIntMap},
    {"NameLength2Pow60",
     [](const Files& f) {
         // Finds the name's 8-byte length 11 followed by the 11 letters of objectIndex, and
         // replaces only the length.
         return patched(f.small, uniqueOffset(f.small, le64(11) + "objectIndex"), le64(1ull << 60));
     },
     CacheReadResult::kBadIntMap},
    {"DoubleCountBeyondTheFile",
     [](const Files& f) {
         // The count of 50000 is replaced by the number of bytes after it. With 400,100 bytes
         // left, for example, 400,100 doubles would need 3,200,800 bytes, so the count passes a
         // check of one byte per value but cannot fit at eight bytes per double.
         const std::size_t at = uniqueOffset(f.large, le64(50000));
         return patched(f.large, at, le64(f.large.size() - at - 8));
     },
     CacheReadResult::kBadDoubleMap},
    {"VectorCount2Pow60",
     [](const Files& f) {
         // The vector count 6 comes directly before position's first float, 1.0f; kSmall's six
         // floats make this pair unique.
         return patched(f.small, uniqueOffset(f.small, le64(6) + floatBytes(1.0f)),
                        le64(1ull << 60));
     },
     CacheReadResult::kBadVectorMap},
    {"CutInsideTheVectorMap", [](const Files& f) { return f.small.substr(0, f.small.size() - 4); },
     CacheReadResult::kBadVectorMap},
};

void PrintTo(const Corruption& c, std::ostream* out) { *out << c.name; }

class CorruptCacheFrame : public ::testing::TestWithParam<Corruption> {};

// Whatever the corruption, the read must end with the expected result and never request more than
// the file's size plus kFixedBuffers.
TEST_P(CorruptCacheFrame, FailsWithoutAskingForMoreThanTheFileHolds) {
    Files files;
    const std::string bytes = GetParam().bytes(files);
    cacheTesting::writeBytes(files.dir / "corrupt.zuc", bytes);
    const WatchedRead read = watchedRead(files.dir / "corrupt.zuc");
    EXPECT_EQ(read.result, GetParam().expected);
    EXPECT_LE(read.largestAllocation, bytes.size() + kFixedBuffers);
}

INSTANTIATE_TEST_SUITE_P(Table, CorruptCacheFrame, ::testing::ValuesIn(kCorruptions),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CorruptCacheFrame, EveryCutOfAFileFails) {
    Files files;
    // Tries every proper prefix, from empty up to one byte short, since the whole file would read
    // successfully.
    for (std::size_t length = 0; length < files.small.size(); ++length) {
        cacheTesting::writeBytes(files.dir / "cut.zuc", files.small.substr(0, length));
        const WatchedRead read = watchedRead(files.dir / "cut.zuc");
        EXPECT_NE(read.result, CacheReadResult::kRead) << "cut at " << length;
        // Comparing the two booleans checks both directions: a cut inside the header gives
        // kBadHeader, and a cut after it gives some other failure.
        EXPECT_EQ(read.result == CacheReadResult::kBadHeader, length < files.header.size())
            << "cut at " << length;
        EXPECT_LE(read.largestAllocation, length + kFixedBuffers) << "cut at " << length;
    }
}

// Sets each byte of the small file to 0, 2 and 0xff in turn. Any result is accepted here; only the
// allocation bound is checked.
TEST(CorruptCacheFrame, AnyByteOverwrittenIsReadSafely) {
    Files files;
    for (std::size_t at = 0; at < files.small.size(); ++at)
        for (char value : {'\x00', '\x02', '\xff'}) {
            cacheTesting::writeBytes(files.dir / "bad.zuc",
                                     patched(files.small, at, std::string(1, value)));
            EXPECT_LE(watchedRead(files.dir / "bad.zuc").largestAllocation,
                      files.small.size() + kFixedBuffers)
                << "byte " << at << " set to " << int(value);
        }
}

TEST(CorruptCacheFrame, OnlyRegularFilesAreOpened) {
    ScratchDir dir;
    ASSERT_EQ(mkfifo((dir / "pipe_1.zuc").c_str(), 0600), 0);  // opening it would wait for a writer
    CacheFrame frame;
    // A folder, a missing file and a FIFO must all give kCannotOpen.
    for (const std::string& path : {dir.path(), dir / "missing_1.zuc", dir / "pipe_1.zuc"})
        EXPECT_EQ(readCacheFrame(path, frame), CacheReadResult::kCannotOpen) << path;
}

}  // namespace

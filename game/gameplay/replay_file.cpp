/*
 * Turns a recorded mission into bytes and back, and carries those bytes to and from disk. Writing
 * settles on a format version first, because the version decides which fields exist and how wide a
 * run's keys are. Reading works in stages: size, magic and version, then the header, then the
 * runs, each stage checked before the next relies on it. Writer and reader must go through the
 * fields in the same order with the same widths, so a change to one needs the same change in the
 * other.
 */
#include "replay_file.h"

#include <sys/stat.h>

#include "kplat/paths.h"

namespace bulwark {

namespace {

constexpr uint8_t MAGIC[4] = {'B', 'W', 'R', 'P'};

// Wider values are written as two halves, low half first, so the output is little-endian whatever
// the host's byte order: u32(0x01020304) appends 04 03 02 01. u8 keeps just the low 8 bits of what
// it gets.
class Writer {
public:
    void u8(uint32_t v) { bytes.push_back(static_cast<uint8_t>(v)); }
    void u16(uint32_t v) {
        u8(v & 0xFF);
        u8(v >> 8 & 0xFF);
    }
    void u32(uint32_t v) {
        u16(v & 0xFFFF);
        u16(v >> 16);
    }
    void u64(uint64_t v) {
        u32(static_cast<uint32_t>(v));
        u32(static_cast<uint32_t>(v >> 32));
    }
    std::vector<uint8_t> bytes;
};

// Reads fields front to back; once a read runs past the end every later read
// gives 0 and ok() stays false.
class Reader {
public:
    Reader(const uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool take(std::size_t n) {
        // at_ never passes size_, so the subtraction cannot wrap, whereas at_ + n could for a huge
        // n. A failed take leaves at_ where it was, and ok_ keeps later, smaller reads from
        // succeeding on the bytes that remain.
        if (!ok_ || size_ - at_ < n) {
            ok_ = false;
            return false;
        }
        at_ += n;
        return true;
    }
    uint32_t u8() { return take(1) ? data_[at_ - 1] : 0; }
    uint32_t u16() {
        // The low half is read in a statement of its own because C++ does not fix the order in
        // which the operands of | are evaluated.
        const uint32_t lo = u8();
        return lo | u8() << 8;
    }
    uint32_t u32() {
        const uint32_t lo = u16();
        return lo | u16() << 16;
    }
    uint64_t u64() {
        const uint64_t lo = u32();
        return lo | static_cast<uint64_t>(u32()) << 32;
    }
    const uint8_t* bytes(std::size_t n) { return take(n) ? data_ + at_ - n : nullptr; }
    bool ok() const { return ok_; }
    std::size_t left() const { return size_ - at_; }

private:
    const uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
    bool ok_ = true;
};

bool outcomeIsKnown(int32_t outcome) { return outcome == 1 || outcome == 2; }

}  // namespace

const char* replayErrorText(ReplayError error) {
    switch (error) {
        case ReplayError::None: return "no error";
        case ReplayError::CannotRead: return "the replay file cannot be read";
        case ReplayError::TooLarge: return "the file is too large to be a replay";
        case ReplayError::NotAReplay: return "the file is not a replay";
        case ReplayError::UnknownVersion: return "the replay was written in a format version this game does not know";
        case ReplayError::Truncated: return "the replay file is cut short";
        case ReplayError::BadField: return "the replay file is damaged (a field holds an impossible value)";
        case ReplayError::BadRuns: return "the replay file is damaged (its steps do not add up)";
        case ReplayError::MapChanged: return "the map has changed since the replay was recorded";
        case ReplayError::MapMissing: return "the replay's level cannot be loaded";
        case ReplayError::CannotPlay: return "the replay was recorded with settings this game cannot play";
    }
    return "unknown error";
}

bool replayCampaignNameIsSafe(const std::string& name) {
    if (name.empty() || name.size() > REPLAY_CAMPAIGN_NAME_MAX) return false;
    for (char c : name) {
        // Explicit ASCII ranges keep the locale out of the answer and refuse bytes above 0x7F,
        // whether char is signed or not.
        const bool allowed =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
        if (!allowed) return false;
    }
    return true;
}

uint16_t replayVersionFor(const Replay& r) {
    uint16_t needed = 1;
    if (r.playerCount != 1 || r.rules != 0) needed = 2;
    for (const ReplayRun& run : r.runs)
        if ((run.keys & ~MISSION_KEY_BITS_V1) != 0) needed = 2;
    // A version the replay came with is kept when it is newer than needed, so a one-player replay
    // read as version 2 is written as version 2 again. A new replay has version 0 and gets the
    // needed one, and so does a version above REPLAY_VERSION.
    return r.version > needed && r.version <= REPLAY_VERSION ? r.version : needed;
}

std::vector<uint8_t> encodeReplay(const Replay& r) {
    Writer w;
    const uint16_t version = replayVersionFor(r);
    for (uint8_t b : MAGIC) w.u8(b);
    w.u16(version);
    w.u8(r.difficulty);
    w.u8(r.playerCount);
    if (version >= 2) w.u8(r.rules);
    const std::size_t nameLength =
        r.campaign.size() < REPLAY_CAMPAIGN_NAME_MAX ? r.campaign.size() : REPLAY_CAMPAIGN_NAME_MAX;
    w.u8(static_cast<uint32_t>(nameLength));
    for (std::size_t i = 0; i < nameLength; ++i) w.u8(static_cast<uint8_t>(r.campaign[i]));
    w.u16(static_cast<uint32_t>(r.levelIndex));
    w.u64(r.mapChecksum);
    w.u32(static_cast<uint32_t>(r.start.gameRandom));
    w.u32(r.start.effectSeed);
    w.u8(static_cast<uint32_t>(r.start.animationCounter));
    w.u64(static_cast<uint64_t>(r.recordedAt));
    w.u8(static_cast<uint32_t>(r.outcome));
    w.u32(r.stepCount);
    w.u64(r.finalStateHash);
    w.u32(static_cast<uint32_t>(r.runs.size()));
    for (const ReplayRun& run : r.runs) {
        // The 16-bit form loses nothing: replayVersionFor gives version 1 only when no run has a
        // key bit above bit 12.
        if (version >= 2)
            w.u32(run.keys);
        else
            w.u16(run.keys);
        w.u16(run.steps);
    }
    // bytes is a member of a local, which a plain return would copy.
    return std::move(w.bytes);
}

ReplayError decodeReplay(const uint8_t* data, std::size_t size, Replay& r) {
    // Null data counts as an empty file and ends as Truncated at the magic.
    if (!data) size = 0;
    if (size > REPLAY_FILE_LIMIT) return ReplayError::TooLarge;
    Reader in(data, size);
    const uint8_t* magic = in.bytes(4);
    if (!magic) return ReplayError::Truncated;
    for (int i = 0; i < 4; ++i)
        if (magic[i] != MAGIC[i]) return ReplayError::NotAReplay;
    const uint32_t version = in.u16();
    if (!in.ok()) return ReplayError::Truncated;
    if (version < 1 || version > REPLAY_VERSION) return ReplayError::UnknownVersion;
    r.version = static_cast<uint16_t>(version);

    r.difficulty = static_cast<uint8_t>(in.u8());
    r.playerCount = static_cast<uint8_t>(in.u8());
    r.rules = version >= 2 ? static_cast<uint8_t>(in.u8()) : 0;
    const uint32_t nameLength = in.u8();
    const uint8_t* name = in.bytes(nameLength);
    r.campaign.assign(name ? reinterpret_cast<const char*>(name) : "", name ? nameLength : 0);
    r.levelIndex = static_cast<int32_t>(in.u16());
    r.mapChecksum = in.u64();
    r.start.gameRandom = static_cast<int32_t>(in.u32());
    r.start.effectSeed = in.u32();
    r.start.animationCounter = static_cast<int32_t>(in.u8());
    r.recordedAt = static_cast<int64_t>(in.u64());
    r.outcome = static_cast<int32_t>(in.u8());
    r.stepCount = in.u32();
    r.finalStateHash = in.u64();
    const uint32_t runCount = in.u32();
    // This test comes before the field checks because reads past the end give 0: a file cut before
    // the player count would otherwise be reported as BadField.
    if (!in.ok()) return ReplayError::Truncated;

    // A Park-Miller state is 1 to 2^31 - 2; the animation counter wraps at 3.
    const bool fieldsValid = r.difficulty <= REPLAY_HARD && (r.playerCount == 1 || r.playerCount == 2) &&
                             replayCampaignNameIsSafe(r.campaign) && r.start.gameRandom >= 1 &&
                             r.start.gameRandom <= 2147483646 && r.start.animationCounter <= 2 &&
                             outcomeIsKnown(r.outcome) && r.stepCount <= REPLAY_MAX_STEPS &&
                             (r.rules & ~REPLAY_RULE_NO_RESPAWN) == 0 && runCount <= REPLAY_MAX_RUNS;
    if (!fieldsValid) return ReplayError::BadField;
    // Version 1 keeps one player's keys in 16 bits a run, version 2 every key in 32.
    const std::size_t runSize = version >= 2 ? 6 : 4;
    const KeyMask keyBits = version >= 2 ? MISSION_KEY_BITS : MISSION_KEY_BITS_V1;
    // The run table's size must be exact, and is checked before reserve so that a false runCount
    // cannot ask for memory the file does not back. With 3 runs of version 2, 17 bytes left is
    // Truncated, 19 is BadRuns and 18 goes on. runCount is at most 2^20 here, so the product stays
    // near 6 million.
    if (in.left() < std::size_t{runCount} * runSize) return ReplayError::Truncated;
    if (in.left() != std::size_t{runCount} * runSize) return ReplayError::BadRuns;

    r.runs.clear();
    r.runs.reserve(runCount);
    // Summed in 64 bits: 2^20 runs of 65535 steps make 68,718,428,160, which would wrap in 32 bits
    // and might then equal stepCount by chance.
    uint64_t steps = 0;
    for (uint32_t i = 0; i < runCount; ++i) {
        ReplayRun run;
        run.keys = static_cast<KeyMask>(version >= 2 ? in.u32() : in.u16());
        run.steps = static_cast<uint16_t>(in.u16());
        if ((run.keys & ~keyBits) != 0) return ReplayError::BadField;
        if (run.steps == 0) return ReplayError::BadRuns;
        steps += run.steps;
        r.runs.push_back(run);
    }
    if (steps != r.stepCount) return ReplayError::BadRuns;
    return ReplayError::None;
}

ReplayError readReplayFile(const std::string& path, Replay& replay) {
    // Only a regular file: a FIFO or a device would block or never end.
    struct stat info {};
    const std::string native = kplat::resolvePath(path);
    if (native.empty() || ::stat(native.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return ReplayError::CannotRead;
    if (static_cast<uint64_t>(info.st_size) > REPLAY_FILE_LIMIT) return ReplayError::TooLarge;
    std::string bytes;
    if (!kplat::readFile(native, bytes, REPLAY_FILE_LIMIT)) return ReplayError::CannotRead;
    return decodeReplay(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), replay);
}

bool writeReplayFile(const std::string& path, const Replay& replay) {
    const std::vector<uint8_t> bytes = encodeReplay(replay);
    return kplat::replaceFileAtomically(path, bytes.data(), bytes.size());
}

}  // namespace bulwark

/*
 * Checks the blend tables and the blit loops that use them, at 16 and 32 bits. The table tests
 * compare entries with hand-worked values and with the defining formulas; the loop tests then take
 * the tables as the reference and recompute expected pixels channel by channel. Keyed pixels,
 * padding beside the block, out-of-range alpha levels, both vector widths and row widths from 1 to
 * 50 are covered. The tests share one set of tables built before the first of them, and the random
 * input comes from fixed seeds, so a failure repeats.
 */
#include "blend_tables.h"
#include "blitters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

const BlendMode ADD{BlendKind::Add, 0};
const BlendMode MULTIPLY{BlendKind::Multiply, 0};

// Owns the shared tables for the whole suite. The two formats are static members initialised
// before main, so the set-up can already use them to build the channel tables.
class BlendTest : public ::testing::Test {
protected:
    // Builds the tables once, since the tests read them and filling them for each test would cost
    // time; release hands ownership to the raw pointer that TearDownTestSuite deletes.
    static void SetUpTestSuite() {
        tables_ = buildBlendTables().release();
        channels_ = new ChannelTables;
        buildChannelTables(F565, channels_);
    }
    static void TearDownTestSuite() {
        delete tables_;
        delete channels_;
    }
    static inline BlendTables* tables_ = nullptr;
    static inline ChannelTables* channels_ = nullptr;
    static inline const DisplayPixelFormat F565 = analysePixelFormat(16, 0xF800, 0x07E0, 0x001F, 0, false);
    static inline const DisplayPixelFormat F8888 = analysePixelFormat(32, 0xFF0000, 0xFF00, 0xFF, 0, false);
};

// Entries are indexed by destination first and source second; alpha has the level in front. 200 x
// 100 / 255 is 78.4, doubled 156.9, and both are truncated. At level 16 white over black gives 255
// x 16 / 31 = 131.6 and black over white 255 x 15 / 31 = 123.4.
TEST_F(BlendTest, TableArithmetic) {
    const BlendTables& t = *tables_;
    struct {
        const char* name;
        uint8_t got, expected;
    } cases[] = {
        {"add 200 over 100", t.add[100][200], 255},
        {"add 10 over 20", t.add[20][10], 30},
        {"multiply 200 by 100", t.multiply[100][200], 78},
        {"doubled multiply", t.multiply2x[100][200], 156},
        {"doubled multiply saturates", t.multiply2x[255][200], 255},
        {"alpha 16 white over black", t.alpha[16][0][255], 131},
        {"alpha 16 black over white", t.alpha[16][255][0], 123},
        {"alpha 0 keeps the destination", t.alpha[0][77][200], 77},
        {"alpha 31 of white", t.alpha[31][0][255], 254},
        {"multiply by black", t.multiply[0][255], 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.got, c.expected);
    }
    for (int a = 0; a < 32; ++a)
        for (int d = 0; d < 256; d += 15)
            for (int s = 0; s < 256; s += 15) ASSERT_LE(t.alpha[a][d][s], 255);
}

// The builder works from columns of parts; every entry must still be what the
// definitions give one by one: the two weighted channels truncated apart, and the
// products of the channels as fractions of 255.
TEST_F(BlendTest, EveryEntryIsWhatItsDefinitionGives) {
    const BlendTables& t = *tables_;
    // The constants are single-precision values widened to long double, so their rounding is part
    // of the definition. 0.032258064f lies just below 1/31, so level 31 of 255 comes to 254.99999
    // and is truncated to 254.
    const long double k = static_cast<long double>(0.032258064f);
    const long double f = static_cast<long double>(0.003921569f);
    for (int a = 0; a < 32; ++a)
        for (int d = 0; d < 256; ++d)
            for (int s = 0; s < 256; ++s) {
                // Truncating the halves apart can lose a step: white over white at level 16 is 123
                // + 131 = 254.
                const long long v = static_cast<long long>(d * (1.0L - a * k)) + static_cast<long long>(s * (a * k));
                ASSERT_EQ(t.alpha[a][d][s], std::min(255LL, v)) << a << " " << d << " " << s;
            }
    for (int d = 0; d < 256; ++d)
        for (int s = 0; s < 256; ++s) {
            // Truncation follows the whole product, so the doubled form can differ from twice the
            // plain one: 100 and 150 give 58.8 and so 58, but doubled 117.6 and so 117.
            const long long m = static_cast<long long>(255.0L * (s * f) * (d * f));
            const long long m2 = static_cast<long long>(255.0L * 2.0L * (s * f) * (d * f));
            ASSERT_EQ(t.multiply[d][s], std::min(255LL, m)) << d << " " << s;
            ASSERT_EQ(t.multiply2x[d][s], std::min(255LL, m2)) << d << " " << s;
            ASSERT_EQ(t.add[d][s], std::min(255, d + s));
        }
}

TEST_F(BlendTest, ConstantBlend32KeepsOnlyTheChannelsAndHonoursTheKey) {
    // 5 x 2 source over destination, rows of different pitches.
    std::vector<uint32_t> src = {0x00C8C8C8, 0x00FF00FF, 0x00C8C8C8, 0xFF000000, 0x00010203, 0x00123456,
                                 0,          0,          0,          0,  // row pitch 8 pixels for the source (padding)
                                 0,          0};
    std::vector<uint32_t> dst(2 * 6, 0xAA646464);
    // Both pitches are six pixels, 24 bytes, for a block five pixels wide, so the sixth pixel of a
    // row is padding that must not be touched.
    BlendBlock block{
        reinterpret_cast<uint8_t*>(dst.data()), 6 * 4, reinterpret_cast<const uint8_t*>(src.data()), 6 * 4, 5, 2};
    blend32(block, *tables_, ADD, F8888, true, 0x00FF00FF);
    EXPECT_EQ(dst[0], 0x00FFFFFFu);  // 200 + 100 saturates; bits 24..31 dropped
    EXPECT_EQ(dst[1], 0xAA646464u);  // the colour key leaves the destination
    EXPECT_EQ(dst[3], 0x00646464u);  // source alpha byte is not a channel
    EXPECT_EQ(dst[4], 0x00656667u);
    EXPECT_EQ(dst[5], 0xAA646464u);  // outside the block
    EXPECT_EQ(dst[6], 0x00646464u);  // second row: black source
    // Runs on the result of the first blend. Pixel 1 still holds 100 in each channel there;
    // magenta keeps red and blue and clears green.
    blend32(block, *tables_, MULTIPLY, F8888, false, 0);
    EXPECT_EQ(dst[1], 0x00640064u);  // without the key the key colour blends too
}

TEST_F(BlendTest, ConstantBlend16GoesThroughTheChannelTables) {
    std::vector<uint16_t> src = {0xFFFF, 0x0000, 0xF800, 0x1234};
    std::vector<uint16_t> dst = {0x0000, 0xFFFF, 0x07E0, 0x5555};
    BlendBlock block{reinterpret_cast<uint8_t*>(dst.data()), 8, reinterpret_cast<const uint8_t*>(src.data()), 8, 4, 1};
    blend16(block, *tables_, BlendMode{BlendKind::Alpha, 16}, F565, *channels_, true, 0x1234);
    // white (248, 252, 248) at 16/31 over black: 127, 130, 127 -> 0x7C0F
    EXPECT_EQ(dst[0], narrowPixel(*channels_, tables_->alpha[16][0][248], tables_->alpha[16][0][252],
                                  tables_->alpha[16][0][248]));
    // 248 x 16 / 31 would be exactly 128, but the weight lies just below 16/31 and the entry is
    // 127. That decides the pixel: 127 / 8 is 15, where 128 would give 16.
    EXPECT_EQ(dst[0], 0x7C0F);
    EXPECT_EQ(dst[3], 0x5555);  // keyed
    // Starts again from the first destination, because the blend writes in place.
    dst = {0x0000, 0xFFFF, 0x07E0, 0x5555};
    blend16(block, *tables_, ADD, F565, *channels_, false, 0);
    EXPECT_EQ(dst[2], 0xFFE0);  // red + green
}

TEST_F(BlendTest, AlphaMapLevelsPerPixel) {
    std::vector<uint32_t> src(4, 0x00FFFFFF);
    std::vector<uint32_t> dst(4, 0x00000000);
    const uint8_t levels[4] = {0, 16, 31, 200};  // out-of-range levels count as 31
    BlendBlock block{
        reinterpret_cast<uint8_t*>(dst.data()), 16, reinterpret_cast<const uint8_t*>(src.data()), 16, 4, 1};
    blendAlphaMap32(block, *tables_, levels, 4, F8888);
    EXPECT_EQ(dst[0], 0u);
    EXPECT_EQ(dst[1], 0x838383u);
    EXPECT_EQ(dst[2], 0xFEFEFEu);
    // Level 200 ends like level 31 beside it, at 254 and not 255.
    EXPECT_EQ(dst[3], 0xFEFEFEu);
    std::vector<uint16_t> src16(4, 0xFFFF), dst16(4, 0);
    BlendBlock block16{
        reinterpret_cast<uint8_t*>(dst16.data()), 8, reinterpret_cast<const uint8_t*>(src16.data()), 8, 4, 1};
    blendAlphaMap16(block16, *tables_, levels, 4, F565, *channels_);
    EXPECT_EQ(dst16[0], 0);
    EXPECT_EQ(dst16[1], 0x7C0F);
}

// The vector loops must give exactly what the tables give, for every mode, in
// both depths, keyed or not, with rows that don't fill whole vectors.
TEST_F(BlendTest, VectorLoopsMatchTheTablesExactly) {
    const BlendTables& t = *tables_;
    EXPECT_TRUE(t.multiplyExact);
    EXPECT_TRUE(t.mapExact);
    for (int a = 1; a < 31; ++a) EXPECT_TRUE(t.alphaExact[a]) << a;

    // 37 pixels leave one over after groups of 4 and five over after groups of 8 or 16, so the
    // ends of the rows are run too.
    const int w = 37, h = 5;
    std::mt19937 rng(1);
    std::vector<uint32_t> src32(w * h), dst32(w * h);
    std::vector<uint16_t> src16(w * h), dst16(w * h);
    std::vector<uint8_t> levels(w * h);
    for (int i = 0; i < w * h; ++i) {
        // Keeps the top byte of the source zero, so a pixel matches the key by its channels alone;
        // the destination has random top bytes to show that blending clears them.
        src32[i] = rng() & 0xFFFFFF;
        dst32[i] = rng();
        src16[i] = static_cast<uint16_t>(rng());
        dst16[i] = static_cast<uint16_t>(rng());
        // Every fifth level is any byte, so some exceed 31; the others stay in range.
        levels[i] = static_cast<uint8_t>(i % 5 == 0 ? rng() : rng() % 32);
    }
    // Plants the key in two places, since random pixels would hardly ever hit it. 0xF81F is the
    // same magenta in 565.
    src32[3] = src32[9] = 0x00FF00FF;
    src16[3] = src16[9] = 0xF81F;
    // Works out the pixel from the tables alone: a per-pixel level picks its alpha table, clamped
    // to 31, and a null perPixel leaves the given table. Bits 24 to 31 of the result are zero,
    // except in a keyed pixel, which keeps the whole destination.
    auto expect32 = [&](BlendTable table, const uint8_t* perPixel, bool keyed, const std::vector<uint32_t>& got) {
        for (int i = 0; i < w * h; ++i) {
            const BlendTable tt = perPixel ? t.alpha[perPixel[i] > 31 ? 31 : perPixel[i]] : table;
            const uint32_t s = src32[i], d = dst32[i];
            uint32_t e = (uint32_t(tt[(d >> 16) & 255][(s >> 16) & 255]) << 16) |
                         (uint32_t(tt[(d >> 8) & 255][(s >> 8) & 255]) << 8) | tt[d & 255][s & 255];
            if (keyed && s == 0x00FF00FF) e = d;
            ASSERT_EQ(got[i], e) << "pixel " << i;
        }
    };
    // The same rule at 16 bits: both pixels are widened through expand, blended as 8-bit channels
    // and narrowed again. The key is compared with the raw 16-bit source, not the widened one.
    auto expect16 = [&](BlendTable table, const uint8_t* perPixel, bool keyed, const std::vector<uint16_t>& got) {
        for (int i = 0; i < w * h; ++i) {
            const BlendTable tt = perPixel ? t.alpha[perPixel[i] > 31 ? 31 : perPixel[i]] : table;
            const uint32_t se = channels_->expand[src16[i]], de = channels_->expand[dst16[i]];
            uint16_t e = narrowPixel(*channels_, tt[de >> 16][se >> 16], tt[(de >> 8) & 255][(se >> 8) & 255],
                                     tt[de & 255][se & 255]);
            if (keyed && src16[i] == 0xF81F) e = dst16[i];
            ASSERT_EQ(got[i], e) << "pixel " << i;
        }
    };
    std::vector<BlendMode> modes = {ADD, MULTIPLY, BlendMode{BlendKind::Multiply2x, 0}};
    for (int a = 1; a <= 30; ++a) modes.push_back(BlendMode{BlendKind::Alpha, a});
    for (const BlendMode& mode : modes)
        for (bool keyed : {false, true}) {
            SCOPED_TRACE(testing::Message()
                         << "kind " << int(mode.kind) << " level " << mode.level << " keyed " << keyed);
            // The blend overwrites its destination, so each mode gets a fresh copy and dst32 stays
            // for working out the expected pixels.
            std::vector<uint32_t> out32 = dst32;
            blend32(BlendBlock{reinterpret_cast<uint8_t*>(out32.data()), w * 4,
                               reinterpret_cast<const uint8_t*>(src32.data()), w * 4, w, h},
                    t, mode, F8888, keyed, 0x00FF00FF);
            expect32(blendTable(t, mode), nullptr, keyed, out32);
            std::vector<uint16_t> out16 = dst16;
            blend16(BlendBlock{reinterpret_cast<uint8_t*>(out16.data()), w * 2,
                               reinterpret_cast<const uint8_t*>(src16.data()), w * 2, w, h},
                    t, mode, F565, *channels_, keyed, 0xF81F);
            expect16(blendTable(t, mode), nullptr, keyed, out16);
        }
    std::vector<uint32_t> map32 = dst32;
    blendAlphaMap32(BlendBlock{reinterpret_cast<uint8_t*>(map32.data()), w * 4,
                               reinterpret_cast<const uint8_t*>(src32.data()), w * 4, w, h},
                    t, levels.data(), w, F8888);
    expect32(nullptr, levels.data(), false, map32);
    std::vector<uint16_t> map16 = dst16;
    blendAlphaMap16(BlendBlock{reinterpret_cast<uint8_t*>(map16.data()), w * 2,
                               reinterpret_cast<const uint8_t*>(src16.data()), w * 2, w, h},
                    t, levels.data(), w, F565, *channels_);
    expect16(nullptr, levels.data(), false, map16);
}

// The per-pixel loop against the tables for every one of the 256 level bytes,
// in rows that end short of a whole vector and with source, destination and
// level rows of different, odd pitches.
TEST_F(BlendTest, AlphaMap32MatchesTheTablesForEveryLevel) {
    const BlendTables& t = *tables_;
    // All three pitches differ from the width and from one another, so a loop that steps by the
    // wrong one reads or writes shifted pixels.
    const int w = 45, h = 9, destPitch = 47, sourcePitch = 51, levelPitch = 53;
    std::mt19937 rng(7);
    std::vector<uint32_t> src(sourcePitch * h), dst(destPitch * h);
    std::vector<uint8_t> levels(levelPitch * h);
    for (uint32_t& p : src) p = rng();
    for (uint32_t& p : dst) p = rng();
    // 37 is odd and so has no factor in common with 256: any 256 entries in a row hold each byte
    // once.
    for (size_t i = 0; i < levels.size(); ++i) levels[i] = static_cast<uint8_t>(i * 37);  // each value in turn
    // White over white at pixel 3, where the level byte is 3 x 37 = 111 and counts as 31; the
    // expected channels are 254, not 255.
    src[3] = 0x00FFFFFF;
    dst[3] = 0x00FFFFFF;
    const std::vector<uint32_t> before = dst;
    // Runs both vector widths from the same saved destination against one expectation.
    for (bool wide : {true, false}) {
        SCOPED_TRACE(wide ? "wide vectors" : "baseline vectors");
        dst = before;
        blendAlphaMap32(BlendBlock{reinterpret_cast<uint8_t*>(dst.data()), destPitch * 4,
                                   reinterpret_cast<const uint8_t*>(src.data()), sourcePitch * 4, w, h},
                        t, levels.data(), levelPitch, F8888, wide);
        bool seen[256] = {};
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < destPitch; ++x) {
                const uint32_t d = before[y * destPitch + x], got = dst[y * destPitch + x];
                // Two pixels beyond the block must keep their old value, top byte included.
                if (x >= w) {
                    ASSERT_EQ(got, d) << "outside the block at " << x << "," << y;
                    continue;
                }
                const uint8_t level = levels[y * levelPitch + x];
                seen[level] = true;
                const BlendTable tt = t.alpha[level > 31 ? 31 : level];
                const uint32_t s = src[y * sourcePitch + x];
                const uint32_t e = (uint32_t(tt[(d >> 16) & 255][(s >> 16) & 255]) << 16) |
                                   (uint32_t(tt[(d >> 8) & 255][(s >> 8) & 255]) << 8) | tt[d & 255][s & 255];
                ASSERT_EQ(got, e) << "pixel " << x << "," << y << " level " << int(level);
            }
        // The block leaves out 8 levels of each row's 53, so it is checked that the 405 inside
        // still include every byte.
        EXPECT_EQ(std::count(std::begin(seen), std::end(seen), true), 256);
    }
}

// Every vector loop at both vector widths against the tables, in rows of each
// width from 1 to 50 pixels (narrower than a vector, whole vectors, vectors and
// a rest), with destination, source and level rows of different odd pitches
// and every level byte; the pixels beside the block stay as they were.
TEST_F(BlendTest, BothVectorWidthsMatchTheTablesAtEveryWidth) {
    const BlendTables& t = *tables_;
    // Constant blends take 3 rows; alpha maps as many as every level byte
    // needs at the width (257 at width 1).
    const int rows = 257, destPitch = 61, sourcePitch = 53, levelPitch = 59;
    const uint32_t key32 = 0x00FF00FF, key16 = 0xF81F;
    std::mt19937 rng(11);
    std::vector<uint32_t> src32(sourcePitch * rows), dst32(destPitch * rows);
    std::vector<uint16_t> src16(sourcePitch * rows), dst16(destPitch * rows);
    std::vector<uint8_t> levels(levelPitch * rows);
    // Every seventh source pixel is the key. The pitch of 53 is no multiple of 7, so the key moves
    // to other columns from row to row.
    for (int i = 0; i < sourcePitch * rows; ++i) {
        src32[i] = i % 7 == 3 ? key32 : rng();
        src16[i] = static_cast<uint16_t>(i % 7 == 3 ? key16 : rng());
    }
    for (int i = 0; i < destPitch * rows; ++i) {
        dst32[i] = rng();
        dst16[i] = static_cast<uint16_t>(rng());
    }

    // With map set the level bytes choose the tables, and mode and keyed play no part in the
    // calls.
    struct Case {
        BlendMode mode;
        bool map, keyed;
    };
    std::vector<Case> cases;
    for (BlendMode mode : {ADD, MULTIPLY, BlendMode{BlendKind::Multiply2x, 0}})
        for (bool keyed : {false, true}) cases.push_back({mode, false, keyed});
    for (int a = 1; a <= 30; ++a)
        for (bool keyed : {false, true}) cases.push_back({BlendMode{BlendKind::Alpha, a}, false, keyed});
    cases.push_back({BlendMode{BlendKind::Alpha, 0}, true, false});

    for (const Case& c : cases)
        for (bool wide : {true, false})
            for (int w = 1; w <= 50; ++w) {
                // The division rounds 256 / w up and one row is added: width 50 takes 6 + 1 = 7
                // rows, 350 pixels, and width 1 takes 257, which is the number of rows allocated.
                const int h = c.map ? (255 + w) / w + 1 : 3;
                // Numbers the pixels of the block without the padding, so for alpha maps at least
                // 256 successive multiples of 37 lie inside it whatever the width.
                for (int y = 0; y < h; ++y)
                    for (int x = 0; x < w; ++x)
                        levels[y * levelPitch + x] = static_cast<uint8_t>((y * w + x) * 37);  // each value in turn
                bool seen[256] = {};
                SCOPED_TRACE(testing::Message() << "kind " << int(c.mode.kind) << " level " << c.mode.level << " map "
                                                << c.map << " keyed " << c.keyed << " wide " << wide << " width " << w);
                std::vector<uint32_t> out32 = dst32;
                std::vector<uint16_t> out16 = dst16;
                const BlendBlock b32{reinterpret_cast<uint8_t*>(out32.data()),
                                     destPitch * 4,
                                     reinterpret_cast<const uint8_t*>(src32.data()),
                                     sourcePitch * 4,
                                     w,
                                     h};
                const BlendBlock b16{reinterpret_cast<uint8_t*>(out16.data()),
                                     destPitch * 2,
                                     reinterpret_cast<const uint8_t*>(src16.data()),
                                     sourcePitch * 2,
                                     w,
                                     h};
                if (c.map) {
                    blendAlphaMap32(b32, t, levels.data(), levelPitch, F8888, wide);
                    blendAlphaMap16(b16, t, levels.data(), levelPitch, F565, *channels_, wide);
                } else {
                    blend32(b32, t, c.mode, F8888, c.keyed, key32, wide);
                    blend16(b16, t, c.mode, F565, *channels_, c.keyed, key16, wide);
                }
                for (int y = 0; y < h; ++y)
                    for (int x = 0; x < destPitch; ++x) {
                        const uint32_t d32 = dst32[y * destPitch + x], d16 = dst16[y * destPitch + x];
                        if (x >= w) {
                            ASSERT_EQ(out32[y * destPitch + x], d32) << "outside the block at " << x << "," << y;
                            ASSERT_EQ(out16[y * destPitch + x], d16) << "outside the block at " << x << "," << y;
                            continue;
                        }
                        const uint8_t level = levels[y * levelPitch + x];
                        seen[level] = true;
                        const BlendTable tt = c.map ? t.alpha[level > 31 ? 31 : level] : blendTable(t, c.mode);
                        const uint32_t s32 = src32[y * sourcePitch + x], s16 = src16[y * sourcePitch + x];
                        uint32_t e32 = (uint32_t(tt[(d32 >> 16) & 255][(s32 >> 16) & 255]) << 16) |
                                       (uint32_t(tt[(d32 >> 8) & 255][(s32 >> 8) & 255]) << 8) |
                                       tt[d32 & 255][s32 & 255];
                        const uint32_t se = channels_->expand[s16], de = channels_->expand[d16];
                        uint32_t e16 = narrowPixel(*channels_, tt[de >> 16][se >> 16],
                                                   tt[(de >> 8) & 255][(se >> 8) & 255], tt[de & 255][se & 255]);
                        // Comes after the blend so that a keyed pixel takes back its destination
                        // whole, including bits 24 to 31.
                        if (c.keyed && s32 == key32) e32 = d32;
                        if (c.keyed && s16 == key16) e16 = d16;
                        ASSERT_EQ(out32[y * destPitch + x], e32) << "32-bit pixel " << x << "," << y;
                        ASSERT_EQ(out16[y * destPitch + x], e16) << "16-bit pixel " << x << "," << y;
                    }
                if (c.map) {
                    EXPECT_EQ(std::count(std::begin(seen), std::end(seen), true), 256);
                }
            }
}

// Other layouts take the table loops and still blend each channel in place.
TEST_F(BlendTest, OtherLayoutsUseTheTables) {
    // Red sits in the low byte here, so shift 0 belongs to red and 16 to blue.
    const DisplayPixelFormat bgr = analysePixelFormat(32, 0xFF, 0xFF00, 0xFF0000, 0, false);
    std::vector<uint32_t> src = {0x0000C8}, dst = {0x000064};  // red 200 over red 100
    blend32(
        BlendBlock{reinterpret_cast<uint8_t*>(dst.data()), 4, reinterpret_cast<const uint8_t*>(src.data()), 4, 1, 1},
        *tables_, ADD, bgr, false, 0);
    // 200 + 100 saturates to 255 in the red byte, and the zero channels stay zero.
    EXPECT_EQ(dst[0], 0x0000FFu);
}

}  // namespace

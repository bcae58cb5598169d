/*
 * Blends a block of 32-bit or 16-bit source pixels into a destination, with one mode for the whole
 * block or with a level byte per pixel. The four entry points at the end compare the pixel format
 * with one fixed layout and ask the tables whether their multipliers are exact. If both hold, the
 * rows go to SSE2 loops or, on request and where the processor has them, AVX2 loops; otherwise
 * they go pixel by pixel through the look-up tables. One row can mix vector and table pixels, so
 * both ways must agree bit for bit. Nothing is kept between calls except the processor check.
 */
#include "blitters.h"

#if defined(__SSE2__)
#include <emmintrin.h>
// Left undefined without SSE2, which makes the #if tests below zero, so the table loops then do
// all the work.
#define K2D_VECTOR_BLITS 1
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
// Needs a compiler with GNU extensions, for the target attribute here and for
// __builtin_cpu_supports in hasAvx2.
#define K2D_AVX2_BLITS 1
// Lets single functions use AVX2 while the rest of the program is built for a plainer processor.
// Such a function may run only after hasAvx2 has said yes.
#define K2D_AVX2 __attribute__((target("avx2")))
#endif
#endif

namespace {

// ---- table loops: every layout, every pixel ----------------------------------

struct Shifts {
    // Bit position of the lowest bit of each 8-bit channel, 16, 8 and 0 for x8r8g8b8.
    int r, g, b;
};

// The result is put together from the three channels alone, so bits outside them come out zero,
// whatever source and destination held there. The vector loops mask their results to match this.
inline uint32_t tablePixel32(BlendTable t, uint32_t dp, uint32_t sp, Shifts sh) {
    return (uint32_t(t[(dp >> sh.r) & 0xFF][(sp >> sh.r) & 0xFF]) << sh.r) |
           (uint32_t(t[(dp >> sh.g) & 0xFF][(sp >> sh.g) & 0xFF]) << sh.g) |
           (uint32_t(t[(dp >> sh.b) & 0xFF][(sp >> sh.b) & 0xFF]) << sh.b);
}

// expand turns a 16-bit pixel into 8-bit channels packed as red << 16, green << 8 and blue. Red is
// taken with a bare shift and no mask, so the top byte of an entry must be zero or the table index
// would pass 255.
inline uint16_t tablePixel16(BlendTable t, uint16_t dp, uint16_t sp, const ChannelTables& c) {
    const uint32_t se = c.expand[sp];
    const uint32_t de = c.expand[dp];
    return narrowPixel(c, t[de >> 16][se >> 16], t[(de >> 8) & 0xFF][(se >> 8) & 0xFF], t[de & 0xFF][se & 0xFF]);
}

// Levels are clamped here and not by the callers: a level byte of 200 gets the table of level 31,
// the same as the map factors in BlendTables give it.
inline BlendTable levelTable(const BlendTables& tables, uint8_t level) { return tables.alpha[level > 31 ? 31 : level]; }

// Pixels [from, to) of one row through the tables.
template <bool Keyed>
void tableRow32(uint32_t* d, const uint32_t* s, int from, int to, BlendTable t, Shifts sh, uint32_t key) {
    // The key is compared with the whole 32-bit source pixel, top byte included. A pixel that
    // matches is written back as it was, with its own top byte, while a blended one gets a zero
    // top byte.
    for (int x = from; x < to; ++x) {
        const uint32_t sp = s[x];
        const uint32_t out = tablePixel32(t, d[x], sp, sh);
        if constexpr (Keyed)
            d[x] = sp == key ? d[x] : out;
        else
            d[x] = out;
    }
}

template <bool Keyed>
void tableRow16(uint16_t* d, const uint16_t* s, int from, int to, BlendTable t, const ChannelTables& c, uint32_t key) {
    // Compares the raw 16-bit pixel with the key before any widening. The sides are compared as
    // wider integers, so a key with bits above the low sixteen matches no pixel here.
    for (int x = from; x < to; ++x) {
        const uint16_t sp = s[x];
        const uint16_t out = tablePixel16(t, d[x], sp, c);
        if constexpr (Keyed)
            d[x] = sp == key ? d[x] : out;
        else
            d[x] = out;
    }
}

// The table is chosen anew for each pixel from its level byte. Level 0 selects a table that
// returns the destination channel unchanged, yet the pixel still passes through tablePixel32 and
// so loses its top byte.
void mapRow32(uint32_t* d, const uint32_t* s, const uint8_t* a, int from, int to, const BlendTables& t, Shifts sh) {
    for (int x = from; x < to; ++x) d[x] = tablePixel32(levelTable(t, a[x]), d[x], s[x], sh);
}

void mapRow16(uint16_t* d, const uint16_t* s, const uint8_t* a, int from, int to, const BlendTables& t,
              const ChannelTables& c) {
    for (int x = from; x < to; ++x) d[x] = tablePixel16(levelTable(t, a[x]), d[x], s[x], c);
}

template <typename Pixel>
Pixel* destRow(const BlendBlock& k, int y) {
    // The pitch counts bytes, so it is added before the cast to the pixel type. Widening y first
    // keeps the product from overflowing an int in large surfaces, and a negative pitch works as
    // well.
    return reinterpret_cast<Pixel*>(k.dest + static_cast<std::ptrdiff_t>(y) * k.destPitch);
}

template <typename Pixel>
const Pixel* sourceRow(const BlendBlock& k, int y) {
    return reinterpret_cast<const Pixel*>(k.source + static_cast<std::ptrdiff_t>(y) * k.sourcePitch);
}

// True when a row's source and destination pixels share memory (a surface
// blended onto itself within the same rows). The loops that blend a row's last
// vector ahead of the rest would then read pixels the row has already written,
// so such blocks keep to the loops that go strictly left to right.
bool overlapsInRow(const BlendBlock& k, int bytesPerPixel) {
    // The distance is in bytes and is tested both ways. With 10 pixels of 4 bytes a row takes 40
    // bytes: a source 8 bytes to either side overlaps, one 40 bytes away does not. A block blended
    // exactly onto itself has distance 0 and counts as overlapping.
    const std::ptrdiff_t apart = k.source - k.dest;
    const std::ptrdiff_t rowBytes = static_cast<std::ptrdiff_t>(k.width) * bytesPerPixel;
    return k.sourcePitch == k.destPitch && apart < rowBytes && -apart < rowBytes;
}

// The vector loops finish their rows with the fixed shifts 16, 8 and 0, so another channel order
// must fail this test and take the table loops with the format's own shifts.
bool isXrgb8888(const DisplayPixelFormat& f) {
    return f.depth == 32 && f.redMask == 0xFF0000 && f.greenMask == 0xFF00 && f.blueMask == 0xFF;
}

// widen565 and narrow565 have these bit positions built in, so any other 16-bit layout has to go
// through ChannelTables instead.
bool isRgb565(const DisplayPixelFormat& f) {
    return f.depth == 16 && f.redMask == 0xF800 && f.greenMask == 0x07E0 && f.blueMask == 0x001F;
}

// True when the vector loops reproduce the mode's table exactly.
bool vectorExact(const BlendTables& t, BlendMode mode) {
    // For alpha the range test comes first because the level then indexes alphaExact. Level 0 and
    // levels above 31 are refused here and go to the tables, where levelTable takes care of them.
    // Addition needs no check, since a saturating add is just what its table holds.
    switch (mode.kind) {
        case BlendKind::Alpha: return mode.level >= 1 && mode.level <= 31 && t.alphaExact[mode.level];
        case BlendKind::Add: return true;
        case BlendKind::Multiply: return t.multiplyExact;
        case BlendKind::Multiply2x: return t.multiply2xExact;
    }
    return false;
}

#if K2D_VECTOR_BLITS

// ---- vector loops: 8-bit channels in 16-bit lanes ----------------------------
//
// A row of at least one vector whose width is no multiple of it has its last
// vector blended first, from the pixels as they were, and stored after the
// others: the pixels it shares with the vector before it come out the same
// both times, and no pixel is left over for the tables. (Not where a row's
// source overlaps its destination: see overlapsInRow.)

// Runs a row of w pixels, n per vector: blend(x) returns pixels [x, x + n)
// blended, store(x, v) writes them. Returns the first pixel not done.
template <int N, typename V, typename Blend, typename Store>
inline int vectorRow(int w, bool tailFirst, Blend blend, Store store) {
    // With w = 10 and N = 4, last is 6: pixels 6 to 9 are blended first, then 0 to 3 and 4 to 7
    // are stored, then 6 to 9. Blending the tail after the loop would read pixels 6 and 7 already
    // blended and blend them twice. Without tailFirst the same row returns 8, and a row shorter
    // than N returns 0, which leaves the rest to the caller's table loop.
    int x = 0;
    if (tailFirst) {
        const int last = w - N;
        const V tail = blend(last);
        for (; x < last; x += N) store(x, blend(x));
        store(last, tail);
        return w;
    }
    for (; x + N <= w; x += N) store(x, blend(x));
    return x;
}

// A width above n makes the start of the last vector, width - n, a pixel inside the row. A width
// equal to n has no remainder and needs no tail.
inline bool tailFirst(const BlendBlock& k, int n, int bytesPerPixel) {
    return k.width > n && k.width % n != 0 && !overlapsInRow(k, bytesPerPixel);
}

// One mode's arithmetic on channel values 0..255 held in 16-bit lanes.
struct LaneOp {
    // The lanes functions take the kind as a template argument, so this field does not steer them.
    // Factors that a mode does not use are zero or are not read.
    BlendKind kind;
    __m128i destFactor;    // alpha
    __m128i sourceFactor;  // alpha
    __m128i product;       // multiply: productFactor - 65536
};

// Call it only after vectorExact has accepted the mode: the level is used as an index without a
// check, and the factors are meaningful only when exact. The casts to short keep the bit pattern,
// and the unsigned high multiply reads it back, so 65535 passes as -1 and still counts as 65535.
LaneOp laneOp(const BlendTables& t, BlendMode mode) {
    LaneOp op{mode.kind, _mm_setzero_si128(), _mm_setzero_si128(), _mm_setzero_si128()};
    if (mode.kind == BlendKind::Alpha) {
        op.destFactor = _mm_set1_epi16(static_cast<short>(t.alphaDest[mode.level]));
        op.sourceFactor = _mm_set1_epi16(static_cast<short>(t.alphaSource[mode.level]));
    } else {
        op.product = _mm_set1_epi16(static_cast<short>(t.productFactor - 65536));
    }
    return op;
}

// Kind is a template argument so that each mode gets a loop of its own.
template <BlendKind Kind>
inline __m128i lanes(const LaneOp& op, __m128i d, __m128i s) {
    // The high half of each product is (v * factor) >> 16, truncated separately for destination
    // and source as in the table. The sum needs no clamp because a level is exact only if white
    // over white stays within 255. White over black at level 16 gives 0 + 131.
    if constexpr (Kind == BlendKind::Alpha) {
        return _mm_add_epi16(_mm_mulhi_epu16(d, op.destFactor), _mm_mulhi_epu16(s, op.sourceFactor));
    } else if constexpr (Kind == BlendKind::Add) {
        // The sum is at most 510, so the signed minimum is good enough.
        return _mm_min_epi16(_mm_add_epi16(d, s), _mm_set1_epi16(255));
    } else {
        // (d * s * factor) >> 24 as p + (p * (factor - 65536) >> 16), then >> 8.
        const __m128i p = _mm_mullo_epi16(d, s);
        // Here 65025, the largest product, gains at most 263, so the sum stays below 65536 and
        // does not wrap. For 200 and 100, p is 20000 and gains between 76 and 81; shifted by 8
        // that is 78, the table's value, and shifted by 7 for the doubled mode it is 156.
        const __m128i q = _mm_add_epi16(p, _mm_mulhi_epu16(p, op.product));
        if constexpr (Kind == BlendKind::Multiply)
            return _mm_srli_epi16(q, 8);
        else
            return _mm_min_epi16(_mm_srli_epi16(q, 7), _mm_set1_epi16(255));
    }
}

// Works bit by bit, so keep must be all ones or all zeros across a whole pixel or channel, which
// is what the compare instructions and mapKeep deliver.
inline __m128i select(__m128i keep, __m128i d, __m128i out) {
    return _mm_or_si128(_mm_and_si128(keep, d), _mm_andnot_si128(keep, out));
}

inline __m128i load128(const void* p) { return _mm_loadu_si128(static_cast<const __m128i*>(p)); }
inline void store128(void* p, __m128i v) { _mm_storeu_si128(static_cast<__m128i*>(p), v); }

// Four x8r8g8b8 pixels.
template <BlendKind Kind, bool Keyed>
inline __m128i blend32x4(const LaneOp& op, __m128i keyv, const uint32_t* d, const uint32_t* s) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i sv = load128(s);
    const __m128i dv = load128(d);
    __m128i out;
    if constexpr (Kind == BlendKind::Add) {
        // Saturating byte addition is min(255, d + s) for sixteen bytes at once, so this mode
        // needs no widening.
        out = _mm_adds_epu8(dv, sv);
    } else {
        // Interleaving with zero turns pixels 0 and 1 into eight 16-bit lanes, and the next line
        // does the same for pixels 2 and 3. The pack afterwards restores the order; its saturation
        // changes nothing, as the lanes are already within 255.
        const __m128i lo = lanes<Kind>(op, _mm_unpacklo_epi8(dv, zero), _mm_unpacklo_epi8(sv, zero));
        const __m128i hi = lanes<Kind>(op, _mm_unpackhi_epi8(dv, zero), _mm_unpackhi_epi8(sv, zero));
        out = _mm_packus_epi16(lo, hi);
    }
    // Clears the top byte as tablePixel32 does, or pixels done by vectors would differ from those
    // finished by the table loop.
    out = _mm_and_si128(out, _mm_set1_epi32(0x00FFFFFF));
    // Has to follow the mask: a keyed pixel must keep the destination's top byte, as it does in
    // tableRow32.
    if constexpr (Keyed) out = select(_mm_cmpeq_epi32(sv, keyv), dv, out);
    return out;
}

template <BlendKind Kind, bool Keyed>
void vectorBlend32(const BlendBlock& k, const LaneOp& op, BlendTable t, uint32_t key) {
    const __m128i keyv = _mm_set1_epi32(static_cast<int>(key));
    // Decided once for the block, because width and the distance between source and destination
    // are the same for all rows.
    const bool first = tailFirst(k, 4, 4);
    for (int y = 0; y < k.height; ++y) {
        uint32_t* d = destRow<uint32_t>(k, y);
        const uint32_t* s = sourceRow<uint32_t>(k, y);
        const int x = vectorRow<4, __m128i>(
            k.width, first, [&](int i) { return blend32x4<Kind, Keyed>(op, keyv, d + i, s + i); },
            [&](int i, __m128i v) { store128(d + i, v); });
        // Does nothing after a tail-first row, where x is already the width. It finishes rows
        // whose source overlaps the destination, and does the whole row when the block is narrower
        // than four pixels.
        tableRow32<Keyed>(d, s, x, k.width, t, Shifts{16, 8, 0}, key);
    }
}

// 565: the channels of 8 pixels, widened to 8-bit values (v << 3, v << 2).
struct Channels565 {
    __m128i r, g, b;
};

// Red needs no mask because the logical shift brings in zeros. White, 0xFFFF, becomes 248, 252 and
// 248, not 255. The pixels left to the table loop match these only while ChannelTables::expand
// widens 565 the same way.
inline Channels565 widen565(__m128i p) {
    const __m128i six = _mm_set1_epi16(0x3F);
    const __m128i five = _mm_set1_epi16(0x1F);
    return Channels565{_mm_slli_epi16(_mm_srli_epi16(p, 11), 3),
                       _mm_slli_epi16(_mm_and_si128(_mm_srli_epi16(p, 5), six), 2),
                       _mm_slli_epi16(_mm_and_si128(p, five), 3)};
}

// Drops the low bits without rounding, so a red of 131 becomes 16. The inputs must be within 255:
// a green of 256 would shift to 2048 and set the lowest red bit, which is why the lanes functions
// clamp first.
inline __m128i narrow565(__m128i r, __m128i g, __m128i b) {
    return _mm_or_si128(_mm_or_si128(_mm_slli_epi16(_mm_srli_epi16(r, 3), 11), _mm_slli_epi16(_mm_srli_epi16(g, 2), 5)),
                        _mm_srli_epi16(b, 3));
}

// Eight 565 pixels.
template <BlendKind Kind, bool Keyed>
inline __m128i blend16x8(const LaneOp& op, __m128i keyv, const uint16_t* d, const uint16_t* s) {
    const __m128i sv = load128(s);
    const __m128i dv = load128(d);
    const Channels565 sc = widen565(sv);
    const Channels565 dc = widen565(dv);
    const __m128i out =
        narrow565(lanes<Kind>(op, dc.r, sc.r), lanes<Kind>(op, dc.g, sc.g), lanes<Kind>(op, dc.b, sc.b));
    // The key is compared with the source as loaded, before widening, and a match takes the
    // untouched destination pixel.
    if constexpr (Keyed) return select(_mm_cmpeq_epi16(sv, keyv), dv, out);
    return out;
}

template <BlendKind Kind, bool Keyed>
void vectorBlend16(const BlendBlock& k, const LaneOp& op, BlendTable t, const ChannelTables& c, uint32_t key) {
    // Takes the low 16 bits of the key, whereas tableRow16 compares the full value. The key
    // therefore has to fit in 16 bits for vector and leftover pixels of a row to agree.
    const __m128i keyv = _mm_set1_epi16(static_cast<short>(key));
    const bool first = tailFirst(k, 8, 2);
    for (int y = 0; y < k.height; ++y) {
        uint16_t* d = destRow<uint16_t>(k, y);
        const uint16_t* s = sourceRow<uint16_t>(k, y);
        const int x = vectorRow<8, __m128i>(
            k.width, first, [&](int i) { return blend16x8<Kind, Keyed>(op, keyv, d + i, s + i); },
            [&](int i, __m128i v) { store128(d + i, v); });
        tableRow16<Keyed>(d, s, x, k.width, t, c, key);
    }
}

// Two pixels' levels: the destination factors of both (first pixel in the low
// half) and their source factors, one 16-byte load per pixel. A zero source
// factor marks level 0, which keeps the destination.
inline __m128i mapLanes(const BlendTables& t, const uint8_t* a, __m128i d, __m128i s) {
    // The level byte indexes 256 entries directly and needs no clamp, since the builder filled
    // entries 32 to 255 with the factors of level 31. The aligned load relies on the alignas(16)
    // of mapFactors4.
    const __m128i first = _mm_load_si128(reinterpret_cast<const __m128i*>(t.mapFactors4[a[0]]));
    const __m128i second = _mm_load_si128(reinterpret_cast<const __m128i*>(t.mapFactors4[a[1]]));
    // The upper half of each entry holds the source factor four times, the lower half the
    // destination factor. Joining like halves gives factors that line up with the channels of the
    // two widened pixels.
    const __m128i sf = _mm_unpackhi_epi64(first, second);
    const __m128i out = _mm_add_epi16(_mm_mulhi_epu16(d, _mm_unpacklo_epi64(first, second)), _mm_mulhi_epu16(s, sf));
    // For levels 0 and 40 the first pixel has zero factors and would come out black, so it is
    // taken from d, while the second is blended as level 31. Were mapExact false, another level
    // could have a zero source factor and be mistaken for level 0.
    return select(_mm_cmpeq_epi16(sf, _mm_setzero_si128()), d, out);
}

// Four pixels.
inline __m128i map32x4(const BlendTables& t, const uint32_t* d, const uint32_t* s, const uint8_t* a) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i sv = load128(s);
    const __m128i dv = load128(d);
    const __m128i lo = mapLanes(t, a, _mm_unpacklo_epi8(dv, zero), _mm_unpacklo_epi8(sv, zero));
    const __m128i hi = mapLanes(t, a + 2, _mm_unpackhi_epi8(dv, zero), _mm_unpackhi_epi8(sv, zero));
    // The mask also applies to pixels of level 0: they keep their three channels but lose the top
    // byte, just as in mapRow32. This differs from a keyed pixel, which is kept whole.
    return _mm_and_si128(_mm_packus_epi16(lo, hi), _mm_set1_epi32(0x00FFFFFF));
}

void vectorMap32(const BlendBlock& k, const BlendTables& t, const uint8_t* levels, int levelPitch) {
    const bool first = tailFirst(k, 4, 4);
    for (int y = 0; y < k.height; ++y) {
        uint32_t* d = destRow<uint32_t>(k, y);
        const uint32_t* s = sourceRow<uint32_t>(k, y);
        // One byte per pixel, with a pitch of its own in bytes, so levels advance with x like the
        // pixels but step by levelPitch from row to row.
        const uint8_t* a = levels + static_cast<std::ptrdiff_t>(y) * levelPitch;
        const int x = vectorRow<4, __m128i>(
            k.width, first, [&](int i) { return map32x4(t, d + i, s + i, a + i); },
            [&](int i, __m128i v) { store128(d + i, v); });
        mapRow32(d, s, a, x, k.width, t, Shifts{16, 8, 0});
    }
}

// The intrinsic takes the highest lane first, so listing a[7] first puts the factor of a[0] in
// lane 0, under the leftmost pixel. It reads eight level bytes, and any byte value is a valid
// index into the 256 entries.
inline __m128i eightFactors(const uint16_t* table, const uint8_t* a) {
    return _mm_set_epi16(static_cast<short>(table[a[7]]), static_cast<short>(table[a[6]]),
                         static_cast<short>(table[a[5]]), static_cast<short>(table[a[4]]),
                         static_cast<short>(table[a[3]]), static_cast<short>(table[a[2]]),
                         static_cast<short>(table[a[1]]), static_cast<short>(table[a[0]]));
}

// Eight 565 pixels.
inline __m128i map16x8(const BlendTables& t, const uint16_t* d, const uint16_t* s, const uint8_t* a) {
    const __m128i sv = load128(s);
    const __m128i dv = load128(d);
    const __m128i df = eightFactors(t.mapDest, a);
    const __m128i sf = eightFactors(t.mapSource, a);
    const Channels565 sc = widen565(sv);
    const Channels565 dc = widen565(dv);
    // A lane here is a whole pixel and not a channel, so the same two factor registers serve red,
    // green and blue.
    auto mix = [&](__m128i dch, __m128i sch) {
        return _mm_add_epi16(_mm_mulhi_epu16(dch, df), _mm_mulhi_epu16(sch, sf));
    };
    const __m128i out = narrow565(mix(dc.r, sc.r), mix(dc.g, sc.g), mix(dc.b, sc.b));
    // Level 0 has zero for both factors, so without this step its pixels would turn black.
    return select(eightFactors(t.mapKeep, a), dv, out);
}

void vectorMap16(const BlendBlock& k, const BlendTables& t, const uint8_t* levels, int levelPitch,
                 const ChannelTables& c) {
    const bool first = tailFirst(k, 8, 2);
    for (int y = 0; y < k.height; ++y) {
        uint16_t* d = destRow<uint16_t>(k, y);
        const uint16_t* s = sourceRow<uint16_t>(k, y);
        const uint8_t* a = levels + static_cast<std::ptrdiff_t>(y) * levelPitch;
        const int x = vectorRow<8, __m128i>(
            k.width, first, [&](int i) { return map16x8(t, d + i, s + i, a + i); },
            [&](int i, __m128i v) { store128(d + i, v); });
        mapRow16(d, s, a, x, k.width, t, c);
    }
}

#if K2D_AVX2_BLITS
// ---- the same in 256-bit registers -------------------------------------------
//
// Each loop here computes what its 128-bit twin above computes, twice as many
// pixels a step (the byte widening and narrowing work within each 128-bit half,
// which keeps the pixels in order). Blocks narrower than one 256-bit vector go
// to the 128-bit loops. (The row loops are written out: a lambda would not get
// the functions' instruction set.)

struct LaneOp256 {
    __m256i destFactor, sourceFactor, product;
};

// Every lane of a 128-bit factor holds the same value, so repeating the register is the same as
// setting all sixteen lanes. The kind is dropped because the 256-bit loops have it as a template
// argument.
K2D_AVX2 inline LaneOp256 wide(const LaneOp& op) {
    return LaneOp256{_mm256_broadcastsi128_si256(op.destFactor), _mm256_broadcastsi128_si256(op.sourceFactor),
                     _mm256_broadcastsi128_si256(op.product)};
}

template <BlendKind Kind>
K2D_AVX2 inline __m256i lanes256(const LaneOp256& op, __m256i d, __m256i s) {
    // The bounds shown for the 128-bit lanes hold here too: sums reach at most 510 and products at
    // most 65288, so no 16-bit lane wraps.
    if constexpr (Kind == BlendKind::Alpha) {
        return _mm256_add_epi16(_mm256_mulhi_epu16(d, op.destFactor), _mm256_mulhi_epu16(s, op.sourceFactor));
    } else if constexpr (Kind == BlendKind::Add) {
        return _mm256_min_epi16(_mm256_add_epi16(d, s), _mm256_set1_epi16(255));
    } else {
        const __m256i p = _mm256_mullo_epi16(d, s);
        const __m256i q = _mm256_add_epi16(p, _mm256_mulhi_epu16(p, op.product));
        if constexpr (Kind == BlendKind::Multiply)
            return _mm256_srli_epi16(q, 8);
        else
            return _mm256_min_epi16(_mm256_srli_epi16(q, 7), _mm256_set1_epi16(255));
    }
}

K2D_AVX2 inline __m256i load256(const void* p) { return _mm256_loadu_si256(static_cast<const __m256i*>(p)); }
K2D_AVX2 inline void store256(void* p, __m256i v) { _mm256_storeu_si256(static_cast<__m256i*>(p), v); }

// Eight x8r8g8b8 pixels.
template <BlendKind Kind, bool Keyed>
K2D_AVX2 inline __m256i blend32x8(const LaneOp256& op, __m256i keyv, const uint32_t* d, const uint32_t* s) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i sv = load256(s);
    const __m256i dv = load256(d);
    __m256i out;
    if constexpr (Kind == BlendKind::Add) {
        out = _mm256_adds_epu8(dv, sv);
    } else {
        // Unpacking within halves puts pixels 0, 1, 4 and 5 in lo and 2, 3, 6 and 7 in hi. The
        // pack also works within halves and brings them back as 0 to 7, so no permute is needed.
        const __m256i lo = lanes256<Kind>(op, _mm256_unpacklo_epi8(dv, zero), _mm256_unpacklo_epi8(sv, zero));
        const __m256i hi = lanes256<Kind>(op, _mm256_unpackhi_epi8(dv, zero), _mm256_unpackhi_epi8(sv, zero));
        out = _mm256_packus_epi16(lo, hi);
    }
    out = _mm256_and_si256(out, _mm256_set1_epi32(0x00FFFFFF));
    // The blend takes its second operand where the mask is set, the reverse of the argument order
    // of select. As in the 128-bit loop, it comes after the mask so that a keyed pixel keeps its
    // top byte.
    if constexpr (Keyed) out = _mm256_blendv_epi8(out, dv, _mm256_cmpeq_epi32(sv, keyv));
    return out;
}

template <BlendKind Kind, bool Keyed>
K2D_AVX2 void vectorBlend32Avx2(const BlendBlock& k, const LaneOp& op128, BlendTable t, uint32_t key) {
    // A width of 4 to 7 still gets vectors this way, which the loop below could not give it.
    if (k.width < 8) return vectorBlend32<Kind, Keyed>(k, op128, t, key);
    const LaneOp256 op = wide(op128);
    const __m256i keyv = _mm256_set1_epi32(static_cast<int>(key));
    const bool first = tailFirst(k, 8, 4);
    for (int y = 0; y < k.height; ++y) {
        uint32_t* d = destRow<uint32_t>(k, y);
        const uint32_t* s = sourceRow<uint32_t>(k, y);
        int x = 0;
        // With a width of 20, last is 12: pixels 12 to 19 are blended first, stores go to 0 and 8,
        // and the saved tail goes over 12 to 19. The tail must be computed before the loop changes
        // pixels 12 to 15. The row is then complete, so the table loop is skipped.
        if (first) {
            const int last = k.width - 8;
            const __m256i tail = blend32x8<Kind, Keyed>(op, keyv, d + last, s + last);
            for (; x < last; x += 8) store256(d + x, blend32x8<Kind, Keyed>(op, keyv, d + x, s + x));
            store256(d + last, tail);
            continue;
        }
        for (; x + 8 <= k.width; x += 8) store256(d + x, blend32x8<Kind, Keyed>(op, keyv, d + x, s + x));
        tableRow32<Keyed>(d, s, x, k.width, t, Shifts{16, 8, 0}, key);
    }
}

struct Channels565x16 {
    __m256i r, g, b;
};

// Shifts and masks stay inside each 16-bit lane, so sixteen pixels remain in order with no
// unpacking or packing, unlike the 32-bit case.
K2D_AVX2 inline Channels565x16 widen565x16(__m256i p) {
    const __m256i six = _mm256_set1_epi16(0x3F);
    const __m256i five = _mm256_set1_epi16(0x1F);
    return Channels565x16{_mm256_slli_epi16(_mm256_srli_epi16(p, 11), 3),
                          _mm256_slli_epi16(_mm256_and_si256(_mm256_srli_epi16(p, 5), six), 2),
                          _mm256_slli_epi16(_mm256_and_si256(p, five), 3)};
}

K2D_AVX2 inline __m256i narrow565x16(__m256i r, __m256i g, __m256i b) {
    return _mm256_or_si256(
        _mm256_or_si256(_mm256_slli_epi16(_mm256_srli_epi16(r, 3), 11), _mm256_slli_epi16(_mm256_srli_epi16(g, 2), 5)),
        _mm256_srli_epi16(b, 3));
}

// Sixteen 565 pixels.
template <BlendKind Kind, bool Keyed>
K2D_AVX2 inline __m256i blend16x16(const LaneOp256& op, __m256i keyv, const uint16_t* d, const uint16_t* s) {
    const __m256i sv = load256(s);
    const __m256i dv = load256(d);
    const Channels565x16 sc = widen565x16(sv);
    const Channels565x16 dc = widen565x16(dv);
    const __m256i out =
        narrow565x16(lanes256<Kind>(op, dc.r, sc.r), lanes256<Kind>(op, dc.g, sc.g), lanes256<Kind>(op, dc.b, sc.b));
    if constexpr (Keyed) return _mm256_blendv_epi8(out, dv, _mm256_cmpeq_epi16(sv, keyv));
    return out;
}

template <BlendKind Kind, bool Keyed>
K2D_AVX2 void vectorBlend16Avx2(const BlendBlock& k, const LaneOp& op128, BlendTable t, const ChannelTables& c,
                                uint32_t key) {
    // Widths of 8 to 15 can still use the eight-pixel loop, and narrower ones end in the table
    // loop there.
    if (k.width < 16) return vectorBlend16<Kind, Keyed>(k, op128, t, c, key);
    const LaneOp256 op = wide(op128);
    const __m256i keyv = _mm256_set1_epi16(static_cast<short>(key));
    // At 2 bytes a pixel this vector spans 32 bytes, and a width such as 24 gets a last vector
    // from pixel 8 on, unless source and destination overlap in the row.
    const bool first = tailFirst(k, 16, 2);
    for (int y = 0; y < k.height; ++y) {
        uint16_t* d = destRow<uint16_t>(k, y);
        const uint16_t* s = sourceRow<uint16_t>(k, y);
        int x = 0;
        if (first) {
            const int last = k.width - 16;
            const __m256i tail = blend16x16<Kind, Keyed>(op, keyv, d + last, s + last);
            for (; x < last; x += 16) store256(d + x, blend16x16<Kind, Keyed>(op, keyv, d + x, s + x));
            store256(d + last, tail);
            continue;
        }
        for (; x + 16 <= k.width; x += 16) store256(d + x, blend16x16<Kind, Keyed>(op, keyv, d + x, s + x));
        tableRow16<Keyed>(d, s, x, k.width, t, c, key);
    }
}

// The factors of sixteen level bytes in pixel order, looked up with byte
// shuffles in BlendTables::mapShuffle (levels above 31 count as 31).
K2D_AVX2 inline void shuffleFactors(const BlendTables& t, const uint8_t* a, __m256i* dest, __m256i* source) {
    // The clamp is essential: the tables hold 32 levels, and a byte shuffle looks at the low four
    // bits and returns zero when the top bit is set, so a level of 200 would give a zero factor.
    // Sixteen level bytes are read, so the row must have that many from a on.
    const __m128i levels = _mm_min_epu8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a)), _mm_set1_epi8(31));
    // With the same levels in both halves, one shuffle looks up destination bytes in the low half
    // and source bytes in the high half.
    const __m256i index = _mm256_broadcastsi128_si256(levels);
    // Level 20 finds entry 4 in both the table for 0 to 15 and the one for 16 to 31, and this mask
    // picks the second. The signed compare is right because the levels are at most 31 by now.
    const __m256i high = _mm256_cmpgt_epi8(index, _mm256_set1_epi8(15));
    const __m256i* table = reinterpret_cast<const __m256i*>(t.mapShuffle);
    // The low bytes of the destination factors in the low half, of the source
    // factors in the high half; the same of the high bytes.
    const __m256i lowBytes = _mm256_blendv_epi8(_mm256_shuffle_epi8(_mm256_load_si256(table), index),
                                                _mm256_shuffle_epi8(_mm256_load_si256(table + 1), index), high);
    const __m256i highBytes = _mm256_blendv_epi8(_mm256_shuffle_epi8(_mm256_load_si256(table + 2), index),
                                                 _mm256_shuffle_epi8(_mm256_load_si256(table + 3), index), high);
    // Interleaving low bytes before high bytes forms little-endian 16-bit factors. The permutes
    // then join the two low halves into sixteen destination factors and the two high halves into
    // sixteen source factors, both in pixel order.
    const __m256i first = _mm256_unpacklo_epi8(lowBytes, highBytes);  // levels 0-7: destination | source
    const __m256i next = _mm256_unpackhi_epi8(lowBytes, highBytes);   // levels 8-15
    *dest = _mm256_permute2x128_si256(first, next, 0x20);
    *source = _mm256_permute2x128_si256(first, next, 0x31);
}

// One register holds pixels x, x+1 (low half) and x+4, x+5 (high half) after
// the byte widening, the other x+2, x+3 and x+6, x+7.
K2D_AVX2 inline __m256i laneFactors(const BlendTables& t, uint8_t low, uint8_t high) {
    return _mm256_inserti128_si256(
        _mm256_castsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(t.mapFactors4[low]))),
        _mm_load_si128(reinterpret_cast<const __m128i*>(t.mapFactors4[high])), 1);
}

K2D_AVX2 inline __m256i mapLanes8(const BlendTables& t, const uint8_t* a, __m256i d, __m256i s) {
    // The levels are picked to follow the unpacked pixels: 0 and 4 share a position in the two
    // halves, and so do 1 and 5. The caller passes a + 2 for the other register, which selects 2,
    // 6, 3 and 7.
    const __m256i first = laneFactors(t, a[0], a[4]);
    const __m256i second = laneFactors(t, a[1], a[5]);
    const __m256i sf = _mm256_unpackhi_epi64(first, second);
    const __m256i out =
        _mm256_add_epi16(_mm256_mulhi_epu16(d, _mm256_unpacklo_epi64(first, second)), _mm256_mulhi_epu16(s, sf));
    return _mm256_blendv_epi8(out, d, _mm256_cmpeq_epi16(sf, _mm256_setzero_si256()));
}

// Eight pixels from their levels and their destination and source values.
K2D_AVX2 inline __m256i map32x8(const BlendTables& t, const uint8_t* a, __m256i dv, __m256i sv) {
    // Takes values instead of pointers so that full loads and the masked loads of a short row end
    // share the same arithmetic.
    const __m256i zero = _mm256_setzero_si256();
    const __m256i lo = mapLanes8(t, a, _mm256_unpacklo_epi8(dv, zero), _mm256_unpacklo_epi8(sv, zero));
    const __m256i hi = mapLanes8(t, a + 2, _mm256_unpackhi_epi8(dv, zero), _mm256_unpackhi_epi8(sv, zero));
    return _mm256_and_si256(_mm256_packus_epi16(lo, hi), _mm256_set1_epi32(0x00FFFFFF));
}

K2D_AVX2 inline __m256i map32x8(const BlendTables& t, const uint32_t* d, const uint32_t* s, const uint8_t* a) {
    return map32x8(t, a, load256(d), load256(s));
}

// The first n (1 to 8) of eight pixels; only those are read and written.
K2D_AVX2 inline void map32Masked(uint32_t* d, const uint32_t* s, const uint8_t* a, const BlendTables& t, int n) {
    // For n = 3 the compare sets lanes 0, 1 and 2. The masked loads give zero in the others
    // without touching their memory, so the row may end right at the edge of a surface.
    const __m256i lanes = _mm256_cmpgt_epi32(_mm256_set1_epi32(n), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
    const __m256i sv = _mm256_maskload_epi32(reinterpret_cast<const int*>(s), lanes);
    const __m256i dv = _mm256_maskload_epi32(reinterpret_cast<const int*>(d), lanes);
    uint8_t at[8] = {};
    // The levels are copied because the arithmetic looks at eight of them, and reading those
    // straight from the map could run past its end. The unused ones stay 0, and their pixels are
    // not stored.
    for (int i = 0; i < n; ++i) at[i] = a[i];
    _mm256_maskstore_epi32(reinterpret_cast<int*>(d), lanes, map32x8(t, at, dv, sv));
}

// Narrow blocks are not handed to the 128-bit loop here, since the masked step can do a whole
// short row. With a width of 5 the vector loop does not run, and map32Masked gets all five pixels.
K2D_AVX2 void vectorMap32Avx2(const BlendBlock& k, const BlendTables& t, const uint8_t* levels, int levelPitch) {
    const bool first = tailFirst(k, 8, 4);
    for (int y = 0; y < k.height; ++y) {
        uint32_t* d = destRow<uint32_t>(k, y);
        const uint32_t* s = sourceRow<uint32_t>(k, y);
        const uint8_t* a = levels + static_cast<std::ptrdiff_t>(y) * levelPitch;
        int x = 0;
        if (first) {
            const int last = k.width - 8;
            const __m256i tail = map32x8(t, d + last, s + last, a + last);
            for (; x < last; x += 8) store256(d + x, map32x8(t, d + x, s + x, a + x));
            store256(d + last, tail);
            continue;
        }
        for (; x + 8 <= k.width; x += 8) store256(d + x, map32x8(t, d + x, s + x, a + x));
        // Reached with 1 to 7 pixels left, either in a narrow block or in a row whose source
        // overlaps its destination.
        if (x < k.width) map32Masked(d + x, s + x, a + x, t, k.width - x);
    }
}

// Sixteen 565 pixels.
K2D_AVX2 inline __m256i map16x16(const BlendTables& t, const uint16_t* d, const uint16_t* s, const uint8_t* a) {
    const __m256i sv = load256(s);
    const __m256i dv = load256(d);
    __m256i df, sf;
    // Sixteen look-ups in one go, where the eight-pixel version fetches its factors from memory
    // one by one. Both give a zero source factor for level 0, which the last step depends on.
    shuffleFactors(t, a, &df, &sf);
    const Channels565x16 sc = widen565x16(sv);
    const Channels565x16 dc = widen565x16(dv);
    const __m256i r = _mm256_add_epi16(_mm256_mulhi_epu16(dc.r, df), _mm256_mulhi_epu16(sc.r, sf));
    const __m256i g = _mm256_add_epi16(_mm256_mulhi_epu16(dc.g, df), _mm256_mulhi_epu16(sc.g, sf));
    const __m256i b = _mm256_add_epi16(_mm256_mulhi_epu16(dc.b, df), _mm256_mulhi_epu16(sc.b, sf));
    // A zero source factor marks level 0, which keeps the destination.
    return _mm256_blendv_epi8(narrow565x16(r, g, b), dv, _mm256_cmpeq_epi16(sf, _mm256_setzero_si256()));
}

K2D_AVX2 void vectorMap16Avx2(const BlendBlock& k, const BlendTables& t, const uint8_t* levels, int levelPitch,
                              const ChannelTables& c) {
    // Needed for more than speed: map16x16 reads sixteen pixels and sixteen level bytes at once,
    // which a narrower row does not have.
    if (k.width < 16) return vectorMap16(k, t, levels, levelPitch, c);
    const bool first = tailFirst(k, 16, 2);
    for (int y = 0; y < k.height; ++y) {
        uint16_t* d = destRow<uint16_t>(k, y);
        const uint16_t* s = sourceRow<uint16_t>(k, y);
        const uint8_t* a = levels + static_cast<std::ptrdiff_t>(y) * levelPitch;
        int x = 0;
        if (first) {
            const int last = k.width - 16;
            const __m256i tail = map16x16(t, d + last, s + last, a + last);
            for (; x < last; x += 16) store256(d + x, map16x16(t, d + x, s + x, a + x));
            store256(d + last, tail);
            continue;
        }
        for (; x + 16 <= k.width; x += 16) store256(d + x, map16x16(t, d + x, s + x, a + x));
        // There is no masked step for 16-bit pixels, so what is left of an overlapping row goes
        // through the tables.
        mapRow16(d, s, a, x, k.width, t, c);
    }
}

// Checked once, at the first blend.
bool hasAvx2() {
    // The static is initialised on the first call and safely so even with several threads. Without
    // the check, an AVX2 function would stop the program with an illegal instruction on a
    // processor that lacks it.
    static const bool avx2 = __builtin_cpu_supports("avx2");
    return avx2;
}
#endif  // K2D_AVX2_BLITS

// Turns the run-time choice of key into a template argument, so the pixel loops carry no test for
// it. wideVectors is a request, not a promise: without AVX2 the call falls through to the 128-bit
// loops, which give the same pixels.
template <BlendKind Kind>
void vector32(const BlendBlock& k, const LaneOp& op, BlendTable t, bool useKey, uint32_t key, bool wideVectors) {
#if K2D_AVX2_BLITS
    if (wideVectors && hasAvx2())
        return useKey ? vectorBlend32Avx2<Kind, true>(k, op, t, key) : vectorBlend32Avx2<Kind, false>(k, op, t, key);
#else
    (void)wideVectors;
#endif
    useKey ? vectorBlend32<Kind, true>(k, op, t, key) : vectorBlend32<Kind, false>(k, op, t, key);
}

template <BlendKind Kind>
void vector16(const BlendBlock& k, const LaneOp& op, BlendTable t, const ChannelTables& c, bool useKey, uint32_t key,
              bool wideVectors) {
#if K2D_AVX2_BLITS
    if (wideVectors && hasAvx2())
        return useKey ? vectorBlend16Avx2<Kind, true>(k, op, t, c, key)
                      : vectorBlend16Avx2<Kind, false>(k, op, t, c, key);
#else
    (void)wideVectors;
#endif
    // Receives the channel tables as well as the factors because the pixels that fill no vector
    // are still blended through them.
    useKey ? vectorBlend16<Kind, true>(k, op, t, c, key) : vectorBlend16<Kind, false>(k, op, t, c, key);
}

#endif  // K2D_VECTOR_BLITS

}  // namespace

BlendTable blendTable(const BlendTables& t, BlendMode mode) {
    switch (mode.kind) {
        case BlendKind::Add: return t.add;
        case BlendKind::Multiply: return t.multiply;
        case BlendKind::Multiply2x: return t.multiply2x;
        case BlendKind::Alpha: break;
    }
    // A negative level becomes 0 before the cast, and 32 to 255 are taken as 31 by levelTable. The
    // cast keeps the low eight bits, so the level has to fit in a byte.
    return levelTable(t, static_cast<uint8_t>(mode.level < 0 ? 0 : mode.level));
}

void blend32(const BlendBlock& block, const BlendTables& tables, BlendMode mode, const DisplayPixelFormat& format,
             bool useKey, uint32_t key, bool wideVectors) {
    // Fetched even when the vector loops run, since they use it for the pixels that fill no
    // vector.
    const BlendTable table = blendTable(tables, mode);
#if K2D_VECTOR_BLITS
    // Both conditions are needed: the layout because the loops assume its channel positions, and
    // exactness because the multipliers replace the table only where they reproduce all its
    // entries.
    if (isXrgb8888(format) && vectorExact(tables, mode)) {
        const LaneOp op = laneOp(tables, mode);
        switch (mode.kind) {
            case BlendKind::Alpha: return vector32<BlendKind::Alpha>(block, op, table, useKey, key, wideVectors);
            case BlendKind::Add: return vector32<BlendKind::Add>(block, op, table, useKey, key, wideVectors);
            case BlendKind::Multiply: return vector32<BlendKind::Multiply>(block, op, table, useKey, key, wideVectors);
            case BlendKind::Multiply2x:
                return vector32<BlendKind::Multiply2x>(block, op, table, useKey, key, wideVectors);
        }
    }
#endif
    // Reached for other channel orders, for alpha levels outside 1 to 31 and for modes whose
    // multipliers are not exact. The channels may lie anywhere in the pixel but must be eight bits
    // wide.
    const Shifts sh{format.redShift, format.greenShift, format.blueShift};
    for (int y = 0; y < block.height; ++y) {
        uint32_t* d = destRow<uint32_t>(block, y);
        const uint32_t* s = sourceRow<uint32_t>(block, y);
        useKey ? tableRow32<true>(d, s, 0, block.width, table, sh, key)
               : tableRow32<false>(d, s, 0, block.width, table, sh, key);
    }
}

void blend16(const BlendBlock& block, const BlendTables& tables, BlendMode mode, const DisplayPixelFormat& format,
             const ChannelTables& channels, bool useKey, uint32_t key, bool wideVectors) {
    const BlendTable table = blendTable(tables, mode);
#if K2D_VECTOR_BLITS
    if (isRgb565(format) && vectorExact(tables, mode)) {
        const LaneOp op = laneOp(tables, mode);
        switch (mode.kind) {
            case BlendKind::Alpha:
                return vector16<BlendKind::Alpha>(block, op, table, channels, useKey, key, wideVectors);
            case BlendKind::Add: return vector16<BlendKind::Add>(block, op, table, channels, useKey, key, wideVectors);
            case BlendKind::Multiply:
                return vector16<BlendKind::Multiply>(block, op, table, channels, useKey, key, wideVectors);
            case BlendKind::Multiply2x:
                return vector16<BlendKind::Multiply2x>(block, op, table, channels, useKey, key, wideVectors);
        }
    }
#else
    (void)format;
#endif
    // Format plays no part from here on: the layout is held entirely in ChannelTables, so other
    // 16-bit formats work through the same loop.
    for (int y = 0; y < block.height; ++y) {
        uint16_t* d = destRow<uint16_t>(block, y);
        const uint16_t* s = sourceRow<uint16_t>(block, y);
        useKey ? tableRow16<true>(d, s, 0, block.width, table, channels, key)
               : tableRow16<false>(d, s, 0, block.width, table, channels, key);
    }
}

void blendAlphaMap32(const BlendBlock& block, const BlendTables& tables, const uint8_t* levels, int levelPitch,
                     const DisplayPixelFormat& format, bool wideVectors) {
#if K2D_VECTOR_BLITS
    // One vector can mix any levels, so the multipliers must be exact for all of 1 to 31 together.
    // A single inexact level sends the whole block to the tables.
    if (isXrgb8888(format) && tables.mapExact) {
#if K2D_AVX2_BLITS
        if (wideVectors && hasAvx2()) return vectorMap32Avx2(block, tables, levels, levelPitch);
#endif
        return vectorMap32(block, tables, levels, levelPitch);
    }
#endif
    (void)wideVectors;
    // Colour keys have no place in the map blends; a pixel is left out by giving it level 0.
    const Shifts sh{format.redShift, format.greenShift, format.blueShift};
    for (int y = 0; y < block.height; ++y)
        mapRow32(destRow<uint32_t>(block, y), sourceRow<uint32_t>(block, y),
                 levels + static_cast<std::ptrdiff_t>(y) * levelPitch, 0, block.width, tables, sh);
}

void blendAlphaMap16(const BlendBlock& block, const BlendTables& tables, const uint8_t* levels, int levelPitch,
                     const DisplayPixelFormat& format, const ChannelTables& channels, bool wideVectors) {
#if K2D_VECTOR_BLITS
    if (isRgb565(format) && tables.mapExact) {
#if K2D_AVX2_BLITS
        // The request is tested before the processor, so a caller that passes false gets the
        // 128-bit loop on any machine.
        if (wideVectors && hasAvx2()) return vectorMap16Avx2(block, tables, levels, levelPitch, channels);
#endif
        return vectorMap16(block, tables, levels, levelPitch, channels);
    }
#else
    (void)format;
#endif
    (void)wideVectors;
    // Rows run top to bottom and pixels left to right, so when source and destination overlap,
    // later pixels see what earlier ones have written.
    for (int y = 0; y < block.height; ++y)
        mapRow16(destRow<uint16_t>(block, y), sourceRow<uint16_t>(block, y),
                 levels + static_cast<std::ptrdiff_t>(y) * levelPitch, 0, block.width, tables, channels);
}

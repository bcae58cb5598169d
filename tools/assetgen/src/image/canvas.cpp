/*
 * Whole-image operations on premultiplied canvases and masks: compositing, box downsampling,
 * blurring, quarter turns and plain copies. Downsampling and rotation return a new image, while
 * drawing, blurring and copying change their target in place. Both blurs turn the radius into a
 * box half-width, then smooth the rows and after them the columns, three times over, sharing one
 * scratch line. Because colour is stored multiplied by alpha, pixels can be averaged channel by
 * channel without transparent ones tinting the edges.
 */
#include "image/canvas.h"

namespace img {

void Canvas::draw(const Canvas& src, int dx, int dy, float opacity) {
    for (int y = 0; y < src.height(); ++y)
        for (int x = 0; x < src.width(); ++x) {
            if (!inside(x + dx, y + dy)) continue;
            const Pixel& s = src.at(x, y);
            Pixel& d = at(x + dx, y + dy);
            // The source colour already contains its own alpha, so opacity alone scales it. Red
            // 0.5 with alpha 0.5 at opacity 0.5 gives a = 0.25; over opaque red 1 the result is
            // 0.25 + 0.75 = 1.
            float a = s.a * opacity;
            d.r = s.r * opacity + d.r * (1 - a);
            d.g = s.g * opacity + d.g * (1 - a);
            d.b = s.b * opacity + d.b * (1 - a);
            d.a = a + d.a * (1 - a);
        }
}

Canvas downsample(const Canvas& src, int f) {
    // Integer division drops columns and rows that do not fill a whole block: width 10 with f = 4
    // gives 2, and source columns 8 and 9 are not read. f must not be zero.
    Canvas out(src.width() / f, src.height() / f);
    float k = 1.0f / float(f * f);
    for (int y = 0; y < out.height(); ++y)
        for (int x = 0; x < out.width(); ++x) {
            Pixel s;
            for (int j = 0; j < f; ++j)
                for (int i = 0; i < f; ++i) {
                    const Pixel& p = src.at(x * f + i, y * f + j);
                    s.r += p.r, s.g += p.g, s.b += p.b, s.a += p.a;
                }
            out.at(x, y) = {s.r * k, s.g * k, s.b * k, s.a * k};
        }
    return out;
}

Mask downsample(const Mask& src, int f) {
    Mask out(src.width() / f, src.height() / f);
    float k = 1.0f / float(f * f);
    for (int y = 0; y < out.height(); ++y)
        for (int x = 0; x < out.width(); ++x) {
            float s = 0;
            for (int j = 0; j < f; ++j)
                for (int i = 0; i < f; ++i) s += src.at(x * f + i, y * f + j);
            out.at(x, y) = s * k;
        }
    return out;
}

namespace {

// One box pass along a line of n values with the given stride, edges clamped.
template <typename T, typename Get, typename Set>
void boxLine(int n, int r, Get get, Set set, std::vector<T>& tmp) {
    if (r <= 0) return;
    tmp.resize(static_cast<size_t>(n));
    T sum{};
    auto g = [&](int i) { return get(std::clamp(i, 0, n - 1)); };
    // The window starts centred on index 0. With r = 2 it covers -2 to 2, where -2 and -1 both
    // read element 0.
    for (int i = -r; i <= r; ++i) sum = sum + g(i);
    float k = 1.0f / float(2 * r + 1);
    for (int i = 0; i < n; ++i) {
        // Results wait in tmp because the window still subtracts original values behind i; storing
        // them at once would feed blurred values back into the sum.
        tmp[static_cast<size_t>(i)] = sum * k;
        // Moves the window one step, so the cost per value does not depend on r.
        sum = sum + g(i + r + 1) - g(i - r);
    }
    for (int i = 0; i < n; ++i) set(i, tmp[static_cast<size_t>(i)]);
}

// Gives the canvas blur the zero start and the arithmetic that boxLine needs and Pixel lacks.
struct P4 {
    float r = 0, g = 0, b = 0, a = 0;
    P4 operator+(const P4& o) const { return {r + o.r, g + o.g, b + o.b, a + o.a}; }
    P4 operator-(const P4& o) const { return {r - o.r, g - o.g, b - o.b, a - o.a}; }
    P4 operator*(float k) const { return {r * k, g * k, b * k, a * k}; }
};

// Solves the equation below for w and returns the half-width. Radius 2 gives w = 4.12 and 1.56,
// rounded to 2, a box of 5. Below about 0.87 the result is 0 and the blurs return without change.
int boxRadius(float radius) {
    // Three passes of a box of width w have variance 3 (w^2 - 1) / 12 = sigma^2.
    float w = std::sqrt(4.0f * radius * radius + 1.0f);
    return std::max(0, int(std::lround((w - 1) / 2)));
}

}  // namespace

void blur(Mask& m, float radius) {
    int r = boxRadius(radius);
    if (r == 0) return;
    std::vector<float> tmp;
    for (int pass = 0; pass < 3; ++pass) {
        for (int y = 0; y < m.height(); ++y)
            boxLine<float>(
                m.width(), r, [&](int i) { return m.at(i, y); }, [&](int i, float v) { m.at(i, y) = v; }, tmp);
        for (int x = 0; x < m.width(); ++x)
            boxLine<float>(
                m.height(), r, [&](int i) { return m.at(x, i); }, [&](int i, float v) { m.at(x, i) = v; }, tmp);
    }
}

void blur(Canvas& c, float radius) {
    int r = boxRadius(radius);
    if (r == 0) return;
    std::vector<P4> tmp;
    auto get = [&](int x, int y) {
        const Pixel& p = c.at(x, y);
        return P4{p.r, p.g, p.b, p.a};
    };
    auto set = [&](int x, int y, P4 v) { c.at(x, y) = {v.r, v.g, v.b, v.a}; };
    for (int pass = 0; pass < 3; ++pass) {
        for (int y = 0; y < c.height(); ++y)
            boxLine<P4>(
                c.width(), r, [&](int i) { return get(i, y); }, [&](int i, P4 v) { set(i, y, v); }, tmp);
        for (int x = 0; x < c.width(); ++x)
            boxLine<P4>(
                c.height(), r, [&](int i) { return get(x, i); }, [&](int i, P4 v) { set(x, i, v); }, tmp);
    }
}

Canvas rotate90(const Canvas& src, int q) {
    // The remainder of a negative number is negative in C++, so it is shifted into 0 to 3: -1
    // becomes 3.
    q = ((q % 4) + 4) % 4;
    int w = src.width(), h = src.height();
    Canvas out = (q % 2) ? Canvas(h, w) : Canvas(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // In a 3 x 2 source turned once, (0, 0) moves to (1, 0), the top right of the 2 x 3
            // result.
            int nx = x, ny = y;
            if (q == 1) nx = h - 1 - y, ny = x;
            if (q == 2) nx = w - 1 - x, ny = h - 1 - y;
            if (q == 3) nx = y, ny = w - 1 - x;
            out.at(nx, ny) = src.at(x, y);
        }
    return out;
}

// Alpha is replaced too, so transparent source pixels erase dst. Pixels landing outside dst are
// skipped, which allows negative offsets.
void copyInto(Canvas& dst, const Canvas& src, int dx, int dy) {
    for (int y = 0; y < src.height(); ++y)
        for (int x = 0; x < src.width(); ++x)
            if (dst.inside(x + dx, y + dy)) dst.at(x + dx, y + dy) = src.at(x, y);
}

}  // namespace img

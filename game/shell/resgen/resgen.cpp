// resgen - draws the program's own bitmaps (publisher logo, cursor, dialog banner)
// and writes them as a C++ source that registers them with kplat at start.
//
//   resgen <output.cpp>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

struct Rgb {
    double r, g, b;
};

struct Image {
    int width, height;
    std::vector<Rgb> pixels;
    Image(int w, int h, Rgb fill) : width(w), height(h), pixels(static_cast<size_t>(w) * h, fill) {}
    Rgb& at(int x, int y) { return pixels[static_cast<size_t>(y) * width + x]; }
    void blend(int x, int y, Rgb c, double a) {
        if (x < 0 || y < 0 || x >= width || y >= height || a <= 0) return;
        Rgb& p = at(x, y);
        a = a > 1 ? 1 : a;
        p = {p.r + (c.r - p.r) * a, p.g + (c.g - p.g) * a, p.b + (c.b - p.b) * a};
    }
};

// 5 x 7 capitals for the words the pictures carry (rows top-down, 35 cells).
const char* glyph(char c) {
    switch (c) {
    case 'A': return " ### #   ##   #######   ##   ##   #";
    case 'B': return "#### #   ##   ##### #   ##   ##### ";
    case 'E': return "######    #    #### #    #    #####";
    case 'K': return "#   ##  # # #  ##   # #  #  # #   #";
    case 'L': return "#    #    #    #    #    #    #####";
    case 'N': return "#   ###  ## # ## # ##  ###   ##   #";
    case 'R': return "#### #   ##   ##### # #  #  # #   #";
    case 'U': return "#   ##   ##   ##   ##   ##   # ### ";
    case 'V': return "#   ##   ##   ##   # # #  # #   #  ";
    case 'W': return "#   ##   ##   ## # ## # ### ###   #";
    default: return nullptr;
    }
}

// Draws text in block capitals of `cell` pixels, with a bevel: a light upper-left
// edge and a dark shadow, the way game title lettering looks.
void drawText(Image& img, int x0, int y0, int cell, const std::string& text, Rgb top, Rgb bottom) {
    int x = x0;
    for (char c : text) {
        const char* g = glyph(c);
        if (!g) {
            x += cell * 4;
            continue;
        }
        for (int row = 0; row < 7; ++row) {
            for (int col = 0; col < 5; ++col) {
                if (g[row * 5 + col] != '#') continue;
                for (int dy = 0; dy < cell; ++dy) {
                    for (int dx = 0; dx < cell; ++dx) {
                        const int px = x + col * cell + dx, py = y0 + row * cell + dy;
                        img.blend(px + cell / 3 + 1, py + cell / 3 + 1, {0, 0, 0}, 0.55);
                    }
                }
            }
        }
        for (int row = 0; row < 7; ++row) {
            for (int col = 0; col < 5; ++col) {
                if (g[row * 5 + col] != '#') continue;
                for (int dy = 0; dy < cell; ++dy) {
                    const double t = (row * cell + dy) / (7.0 * cell);
                    const Rgb c{top.r + (bottom.r - top.r) * t, top.g + (bottom.g - top.g) * t,
                                top.b + (bottom.b - top.b) * t};
                    for (int dx = 0; dx < cell; ++dx) {
                        const bool edge = dy == 0 || dx == 0;
                        img.blend(x + col * cell + dx, y0 + row * cell + dy, edge ? Rgb{1, 1, 0.9} : c,
                                  edge ? 0.8 : 1.0);
                    }
                }
            }
        }
        x += cell * 6;
    }
}

int textWidth(const std::string& text, int cell) { return static_cast<int>(text.size()) * cell * 6 - cell; }

// Publisher logo: a gold ring around a stylised peak over a night sky, and the name.
Image makeLogo() {
    Image img(360, 210, {0, 0, 0});
    const double cx = 180, cy = 76;
    for (int y = 0; y < img.height; ++y) {
        for (int x = 0; x < img.width; ++x) {
            const double d = std::hypot(x - cx, y - cy);
            // Soft glow behind the emblem.
            img.blend(x, y, {0.10, 0.16, 0.32}, std::exp(-d * d / 1800.0));
            if (d < 48) {
                // The peak: two slopes meeting at the top, snow on its summit.
                const double slope = std::fabs(x - cx) * 1.1 + (cy - 30);
                const double sky = (y - (cy - 48)) / 96.0;
                Rgb c = {0.08 + 0.10 * sky, 0.12 + 0.16 * sky, 0.30 + 0.25 * sky};
                if (y > slope) c = y < slope + 10 ? Rgb{0.92, 0.94, 1.0} : Rgb{0.20, 0.28, 0.36};
                if (y > cy + 18) c = {0.12, 0.18, 0.24};
                img.blend(x, y, c, 1.0);
            }
            const double ring = std::fabs(d - 52);
            if (ring < 5) {
                const double shade = 0.75 + 0.25 * std::cos((std::atan2(y - cy, x - cx) + 0.8) * 1.0);
                img.blend(x, y, {0.95 * shade, 0.72 * shade, 0.25 * shade}, 1.0 - ring / 5.0 * 0.6);
            }
        }
    }
    const std::string name = "ARVEN";
    const int cell = 6;
    drawText(img, (img.width - textWidth(name, cell)) / 2, 142, cell, name, {1.0, 0.86, 0.45}, {0.80, 0.50, 0.12});
    return img;
}

// Mouse cursor: a white arrow with a dark outline on the magenta colour key.
Image makeCursor() {
    Image img(24, 24, {1, 0, 1});
    auto inside = [](int x, int y) {
        if (y < 0 || y > 18 || x < 0) return false;
        if (y <= 12 && x <= y * 0.75) return true;
        return y >= 9 && x >= (y - 9) * 0.6 + 2 && x <= (y - 9) * 0.6 + 5;  // the tail
    };
    for (int y = 0; y < img.height; ++y) {
        for (int x = 0; x < img.width; ++x) {
            if (inside(x, y)) {
                const double t = y / 17.0;
                img.at(x, y) = {1.0 - 0.2 * t, 0.95 - 0.25 * t, 0.75 - 0.35 * t};
            } else if (inside(x - 1, y) || inside(x + 1, y) || inside(x, y - 1) || inside(x, y + 1)) {
                img.at(x, y) = {0.05, 0.05, 0.05};
            }
        }
    }
    return img;
}

// Dialog banner: a steel plate with rivets, the game's name and a tank silhouette.
Image makeBanner() {
    Image img(400, 62, {0, 0, 0});
    for (int y = 0; y < img.height; ++y) {
        for (int x = 0; x < img.width; ++x) {
            const double t = y / 61.0;
            const double brushed = 0.02 * std::sin(x * 0.9 + y * 0.3) + 0.015 * std::sin(x * 0.13);
            const double v = 0.42 - 0.22 * t + brushed;
            img.at(x, y) = {v * 0.85, v * 0.95, v * 1.05};
            if (y < 2 || y >= img.height - 2 || x < 2 || x >= img.width - 2) img.at(x, y) = {0.1, 0.1, 0.12};
        }
    }
    for (int rx : {10, 389}) {
        for (int ry : {10, 51}) {
            for (int y = -3; y <= 3; ++y)
                for (int x = -3; x <= 3; ++x)
                    if (x * x + y * y <= 9) img.blend(rx + x, ry + y, {0.75, 0.78, 0.8}, x + y < 0 ? 1.0 : 0.5);
        }
    }
    // Tank: hull, turret and barrel in dark olive at the right.
    auto box = [&img](int x0, int y0, int x1, int y1, Rgb c) {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) img.blend(x, y, c, 1.0);
    };
    box(300, 36, 372, 48, {0.16, 0.20, 0.10});
    box(296, 46, 376, 52, {0.08, 0.08, 0.06});
    box(318, 26, 350, 37, {0.22, 0.27, 0.13});
    box(350, 29, 386, 32, {0.18, 0.22, 0.11});
    drawText(img, 22, 14, 5, "BULWARK", {0.98, 0.82, 0.36}, {0.78, 0.42, 0.10});
    return img;
}

// A 24-bit bottom-up BMP file.
std::vector<uint8_t> bmpFile(const Image& img) {
    const int rowBytes = (img.width * 3 + 3) & ~3;
    const uint32_t pixelBytes = static_cast<uint32_t>(rowBytes * img.height);
    std::vector<uint8_t> out;
    auto u16 = [&out](uint32_t v) { out.push_back(v & 0xFF); out.push_back((v >> 8) & 0xFF); };
    auto u32 = [&u16](uint32_t v) { u16(v & 0xFFFF); u16(v >> 16); };
    out.push_back('B');
    out.push_back('M');
    u32(14 + 40 + pixelBytes);
    u32(0);
    u32(14 + 40);
    u32(40);
    u32(static_cast<uint32_t>(img.width));
    u32(static_cast<uint32_t>(img.height));
    u16(1);
    u16(24);
    u32(0);
    u32(pixelBytes);
    u32(2835);
    u32(2835);
    u32(0);
    u32(0);
    auto byte = [](double v) { return static_cast<uint8_t>(std::lround((v < 0 ? 0 : v > 1 ? 1 : v) * 255)); };
    for (int y = img.height - 1; y >= 0; --y) {
        for (int x = 0; x < img.width; ++x) {
            const Rgb& p = img.pixels[static_cast<size_t>(y) * img.width + x];
            out.push_back(byte(p.b));
            out.push_back(byte(p.g));
            out.push_back(byte(p.r));
        }
        for (int pad = img.width * 3; pad < rowBytes; ++pad) out.push_back(0);
    }
    return out;
}

void writeArray(std::FILE* f, const char* name, const std::vector<uint8_t>& bytes) {
    std::fprintf(f, "const unsigned char %s[%zu] = {", name, bytes.size());
    for (size_t i = 0; i < bytes.size(); ++i) std::fprintf(f, "%s%u,", i % 24 ? "" : "\n", bytes[i]);
    std::fprintf(f, "\n};\n\n");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: resgen <output.cpp>\n");
        return 2;
    }
    std::FILE* f = std::fopen(argv[1], "w");
    if (!f) {
        std::perror(argv[1]);
        return 1;
    }
    std::fprintf(f, "// Generated by resgen: the program's own bitmaps. Do not edit.\n"
                    "#include \"program_resources.h\"\n\n#include \"kplat/resources.h\"\n\n"
                    "namespace bulwark {\n\nnamespace {\n\n");
    writeArray(f, "LOGO_BMP", bmpFile(makeLogo()));
    writeArray(f, "CURSOR_BMP", bmpFile(makeCursor()));
    writeArray(f, "BANNER_BMP", bmpFile(makeBanner()));
    std::fprintf(f,
                 "}  // namespace\n\n"
                 "bool registerProgramResources() {\n"
                 "    bool ok = kplat::registerBmpFileAsBitmap(nullptr, \"LOGO_ARVEN\", LOGO_BMP, sizeof LOGO_BMP);\n"
                 "    ok = kplat::registerBmpFileAsBitmap(nullptr, \"BMP_CURSOR\", CURSOR_BMP, sizeof CURSOR_BMP) && ok;\n"
                 "    ok = kplat::registerBmpFileAsBitmap(nullptr, kplat::resourceNumber(121), BANNER_BMP,\n"
                 "                                        sizeof BANNER_BMP) && ok;\n"
                 "    return ok;\n}\n\n}  // namespace bulwark\n");
    const bool ok = std::fclose(f) == 0;
    return ok ? 0 : 1;
}

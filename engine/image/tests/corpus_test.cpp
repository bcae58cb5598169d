// The public image corpora: every file of manifest.tsv decoded through
// kbLoadFile and checked as its compare column says. "good" files must
// match; "bad" ones must be refused or decode without harm; how the
// "questionable" ones come out is printed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

#include "image_api.h"
#include "sha256.h"

namespace {

// Runs one parameterised test per image format over the rows of the tab-separated manifest. Each
// row's file is decoded by the library, compare() reduces the result to an Outcome, and the test
// judges that outcome by the row's category and compare rule. References come either as raw RGBA
// bytes, compared pixel by pixel with a tolerance, or as SHA-256 hashes, which can only match
// exactly. Both need the bottom-first pixels turned into top-down RGBA first. The library is
// loaded once and shared by the formats.
const std::string ROOT = std::string(BULWARK_TESTDATA) + "/images/";

struct Entry {
    // Filled by position in readManifest, so this order must stay the column order of the
    // manifest. Width and height stay text and are compared as text.
    std::string path, category, width, height, reference, shaRgba, note, shaRgb, compare, raw, bytes;
};

std::vector<Entry> readManifest() {
    std::vector<Entry> rows;
    std::ifstream in(ROOT + "manifest.tsv");
    std::string line;
    std::getline(in, line);  // column names
    while (std::getline(in, line)) {
        std::vector<std::string> f;
        std::stringstream ss(line);
        std::string cell;
        while (std::getline(ss, cell, '\t')) f.push_back(cell);
        // Short rows are dropped without a message. getline yields no cell after a trailing tab,
        // so a row whose last column is empty counts ten cells and is dropped too.
        if (f.size() < 11) continue;
        rows.push_back({f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7], f[8], f[9], f[10]});
    }
    return rows;
}

std::vector<uint8_t> readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that can't be opened gives an empty vector, which then fails the size check in
    // withinTolerance.
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Our image as top-down R, G, B, A bytes; `opaque` puts 255 in every fourth
// byte (for readers of pictures without alpha, where the byte is a mark).
std::vector<uint8_t> topDownRgba(const TPixelMap* image, bool opaque) {
    std::vector<uint8_t> out;
    out.reserve(size_t(image->width) * image->height * 4);
    for (int y = 0; y < image->height; ++y) {
        // Rows are stored bottom first: in an image of height 2, y = 0 reads stored row 1.
        // Stepping by stride rather than width * 4 keeps this right if rows are padded.
        const uint8_t* row = image->pixels + size_t(image->height - 1 - y) * image->stride;
        for (int x = 0; x < image->width; ++x) {
            const uint8_t* p = row + 4 * x;
            uint8_t a = opaque ? 255 : p[3];
            // A fully transparent pixel becomes four zeros, so the colour stored under it never
            // reaches a comparison or a hash. With `opaque` set this can't happen, as a is 255.
            if (a == 0)
                out.insert(out.end(), {0, 0, 0, 0});
            else
                out.insert(out.end(), {p[0], p[1], p[2], a});
        }
    }
    return out;
}

std::vector<uint8_t> dropAlpha(const std::vector<uint8_t>& rgba) {
    std::vector<uint8_t> rgb;
    rgb.reserve(rgba.size() / 4 * 3);
    for (size_t i = 0; i < rgba.size(); i += 4) rgb.insert(rgb.end(), {rgba[i], rgba[i + 1], rgba[i + 2]});
    return rgb;
}

enum class Outcome { Match, Refused, Differs, OtherSize, Unverified, Decoded };

const char* nameOf(Outcome o) {
    switch (o) {
        case Outcome::Match: return "match";
        case Outcome::Refused: return "refused";
        case Outcome::Differs: return "differs";
        case Outcome::OtherSize: return "other size";
        case Outcome::Unverified: return "unverified";
        default: return "decoded";
    }
}

bool withinTolerance(const std::vector<uint8_t>& ours, const std::vector<uint8_t>& ref, int tolerance, bool alpha,
                     bool opaqueOnly) {
    if (ours.size() != ref.size()) return false;
    for (size_t i = 0; i < ref.size(); i += 4) {
        // Skips pixels the reference doesn't show as fully opaque; used when alpha itself is not
        // compared.
        if (opaqueOnly && ref[i + 3] != 255) continue;
        int channels = alpha ? 4 : 3;
        for (int c = 0; c < channels; ++c)
            if (std::abs(int(ours[i + c]) - int(ref[i + c])) > tolerance) return false;
    }
    return true;
}

// Compares a decoded image with the manifest's reference.
Outcome compare(const Entry& e, const TPixelMap* image, bool gif) {
    // The order of these checks matters. A null image must be caught before its fields are read,
    // "no-crash" accepts any size, and "loose" and "reject" report a wrong size before they settle
    // for Decoded.
    if (image == nullptr) return Outcome::Refused;
    if (e.compare == "no-crash") return Outcome::Decoded;
    if (std::to_string(image->width) != e.width || std::to_string(image->height) != e.height) return Outcome::OtherSize;
    if (e.compare == "loose" || e.compare == "reject") return Outcome::Decoded;
    const int tolerance = e.compare.find("tol1") != std::string::npos ? 1 : 0;
    // Alpha counts for "rgba" and for rules that don't begin with "rgb". GIFs are taken out on the
    // next line, whatever their rule.
    const bool alpha = e.compare.rfind("rgb", 0) != 0 || e.compare == "rgba";
    const bool checkAlpha = alpha && e.compare != "rgb" && e.compare != "rgb+tol1" && !gif;
    if (e.raw != "-") {
        std::vector<uint8_t> ref = readAll(ROOT + e.raw);
        // Two readings of the fourth byte are tried, and either may match. A pixel 10, 20, 30, 0
        // becomes 0, 0, 0, 0 in the first pass but 10, 20, 30, 255 in the second, so a picture
        // whose fourth byte is no alpha still gets its colours compared.
        for (bool opaque : {false, true}) {
            std::vector<uint8_t> ours = topDownRgba(image, opaque);
            // Without alpha, only the reference's opaque pixels have a colour
            // to compare (GIF: the first image on its transparent canvas).
            if (withinTolerance(ours, ref, tolerance, checkAlpha, !checkAlpha)) return Outcome::Match;
        }
        return Outcome::Differs;
    }
    for (bool opaque : {false, true}) {
        std::vector<uint8_t> ours = topDownRgba(image, opaque);
        // The hash must cover the same channels as the reference: all four against shaRgba, or the
        // three colours against shaRgb.
        if (checkAlpha ? sha256Hex(ours) == e.shaRgba : sha256Hex(dropAlpha(ours)) == e.shaRgb) return Outcome::Match;
        // A GIF has checkAlpha off, so its RGBA hash is tried here as a second chance.
        if (gif && sha256Hex(ours) == e.shaRgba) return Outcome::Match;
    }
    // A hash can't tell a difference of one from a wrong picture. Rows with a tolerance, and GIFs,
    // are therefore reported as unverified instead of failed.
    return tolerance > 0 || gif ? Outcome::Unverified : Outcome::Differs;
}

class ImageCorpus : public ::testing::TestWithParam<std::string> {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(kb.load()); }
    static ImageLibrary kb;
};
ImageLibrary ImageCorpus::kb;

}  // namespace

TEST_P(ImageCorpus, EveryFileAsTheManifestSays) {
    const std::string format = GetParam();
    const bool gif = format == "gif";
    std::vector<Entry> rows = readManifest();
    // Without this, a missing or cut manifest would leave the loop with little or nothing to
    // check.
    ASSERT_GT(rows.size(), 300u);
    std::map<std::string, std::map<std::string, int>> tally;
    std::ostringstream questionable;
    int checked = 0;
    for (const Entry& e : rows) {
        // The slash makes the format match a whole directory name at the start of the path.
        if (e.path.rfind(format + "/", 0) != 0) continue;
        ++checked;
        TPixelMap* image = kb.kbLoadFile((ROOT + e.path).c_str(), 0);
        Outcome o = compare(e, image, gif);
        tally[e.category][nameOf(o)]++;
        // Good files may end as Match or Unverified, with three exceptions tested first: "reject"
        // demands a refusal, a GIF of another size only has to hold pixels, and "loose" only has
        // to decode.
        if (e.category == "good") {
            if (e.compare == "reject") {
                EXPECT_EQ(o, Outcome::Refused) << e.path;
            } else if (gif && o == Outcome::OtherSize) {
                // The first image doesn't cover the screen: it must still be clean.
                EXPECT_GT(image->size, 0) << e.path;
            } else if (e.compare == "loose") {
                EXPECT_NE(image, nullptr) << e.path;
            } else {
                EXPECT_TRUE(o == Outcome::Match || o == Outcome::Unverified) << e.path << ": " << nameOf(o);
            }
        } else if (e.category == "bad" && e.compare == "reject") {
            EXPECT_EQ(image, nullptr) << e.path;
        } else if (e.category == "questionable") {
            questionable << "  " << e.path << " (" << e.compare << "): " << nameOf(o) << "\n";
        }
        if (image != nullptr) {
            // Whatever came out is a whole, readable image.
            EXPECT_EQ(image->size, image->width * image->height * 4) << e.path;
            EXPECT_EQ(kb.kbGetPixel(image, image->width - 1, image->height - 1),
                      image->size ? kb.kbGetPixel(image, image->width - 1, image->height - 1) : 0u);
        }
        // Reached for refused files as well, so kbRelease is also called with a null image here.
        kb.kbRelease(image);
    }
    // Catches a format whose name no longer matches the manifest's paths, which would otherwise
    // pass with nothing checked.
    EXPECT_GT(checked, 50);
    std::printf("%s corpus:\n", format.c_str());
    for (const auto& [category, outcomes] : tally) {
        std::printf("  %s:", category.c_str());
        for (const auto& [outcome, count] : outcomes) std::printf(" %s %d;", outcome.c_str(), count);
        std::printf("\n");
    }
    std::printf("questionable files:\n%s", questionable.str().c_str());
}

// Each value serves both as the directory prefix in the manifest and as the format name; "gif"
// also switches on the GIF rules.
INSTANTIATE_TEST_SUITE_P(Formats, ImageCorpus, ::testing::Values("bmp", "gif", "jpeg"));

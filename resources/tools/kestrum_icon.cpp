// kestrum-icon: draws the program's icon picture (the character picture of the resource script's
// icon file, such as a frame of . - | ` around a letter) as a square PNG image for the desktop.
//
//   kestrum-icon PICTURE SIZE OUT.png
//
// Each character of the picture is one cell of a grid over the image. Frame characters become
// lines through the middle of their cells: - and _ across, | down, . , ` ' as rounded corners and
// + as a square joint, each joined to the frame characters beside it. The inside of the frame is
// filled; a letter or digit is drawn in the cell it stands in, widened into the frame cells next
// to it. Every pixel is sampled 4 x 4 times, so that edges are smooth at any size. The PNG is
// 8-bit RGBA, its image data in stored (uncompressed) deflate blocks: the icons are small, and
// nothing beyond the standard library is needed to write them.
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// ---- PNG ----

uint32_t Crc32(const uint8_t* data, size_t size, uint32_t crc = 0) {
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    crc = ~crc;
    for (size_t i = 0; i < size; ++i) crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

void PutBig32(std::vector<uint8_t>& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

// One chunk: length, type, data, and the CRC of type and data.
void PutChunk(std::vector<uint8_t>& png, const char* type, const std::vector<uint8_t>& data) {
    PutBig32(png, static_cast<uint32_t>(data.size()));
    std::vector<uint8_t> body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    png.insert(png.end(), body.begin(), body.end());
    PutBig32(png, Crc32(body.data(), body.size()));
}

// A zlib stream of stored deflate blocks (at most 65535 bytes each) and its Adler-32.
std::vector<uint8_t> StoredZlib(const std::vector<uint8_t>& raw) {
    std::vector<uint8_t> z = {0x78, 0x01};
    size_t at = 0;
    do {
        const size_t n = std::min<size_t>(65535, raw.size() - at);
        const bool last = at + n == raw.size();
        z.push_back(last ? 1 : 0);
        z.push_back(static_cast<uint8_t>(n));
        z.push_back(static_cast<uint8_t>(n >> 8));
        z.push_back(static_cast<uint8_t>(~n));
        z.push_back(static_cast<uint8_t>(~n >> 8));
        z.insert(z.end(), raw.begin() + static_cast<long>(at), raw.begin() + static_cast<long>(at + n));
        at += n;
    } while (at < raw.size());
    uint32_t a = 1, b = 0;
    for (uint8_t byte : raw) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    PutBig32(z, (b << 16) | a);
    return z;
}

// `rgba` holds size x size pixels, four bytes each, row by row.
std::vector<uint8_t> EncodePng(int size, const std::vector<uint8_t>& rgba) {
    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> header;
    PutBig32(header, static_cast<uint32_t>(size));
    PutBig32(header, static_cast<uint32_t>(size));
    header.insert(header.end(), {8, 6, 0, 0, 0});  // 8 bits, RGBA, deflate, no filter, no interlace
    PutChunk(png, "IHDR", header);
    std::vector<uint8_t> raw;
    const size_t row = static_cast<size_t>(size) * 4;
    for (int y = 0; y < size; ++y) {
        raw.push_back(0);  // filter: none
        raw.insert(raw.end(), rgba.begin() + static_cast<long>(y * row),
                   rgba.begin() + static_cast<long>((y + 1) * row));
    }
    PutChunk(png, "IDAT", StoredZlib(raw));
    PutChunk(png, "IEND", {});
    return png;
}

// ---- The picture ----

// 5 x 7 letters and digits, one row a string, '#' for ink.
const char* Glyph(char c) {
    static const char* const letters[26] = {
        " ### #   ##   #######   ##   ##   #",  // A
        "#### #   ##   ##### #   ##   ##### ",  // B
        " ### #   ##    #    #    #   # ### ",  // C
        "#### #   ##   ##   ##   ##   ##### ",  // D
        "######    #    #### #    #    #####",  // E
        "######    #    #### #    #    #    ",  // F
        " ### #   ##    # ####   ##   # ####",  // G
        "#   ##   ##   #######   ##   ##   #",  // H
        " ###   #    #    #    #    #   ### ",  // I
        "  ###   #    #    #    ##   # ###  ",  // J
        "#   ##  # # #  ##   # #  #  # #   #",  // K
        "#    #    #    #    #    #    #####",  // L
        "#   ### ### # ##   ##   ##   ##   #",  // M
        "#   ###  ## # ##  ###   ##   ##   #",  // N
        " ### #   ##   ##   ##   ##   # ### ",  // O
        "#### #   ##   ##### #    #    #    ",  // P
        " ### #   ##   ##   ## # ##  #  ## #",  // Q
        "#### #   ##   ##### # #  #  # #   #",  // R
        " ### #   ##     ###     ##   # ### ",  // S
        "#####  #    #    #    #    #    #  ",  // T
        "#   ##   ##   ##   ##   ##   # ### ",  // U
        "#   ##   ##   ##   # # #  # #   #  ",  // V
        "#   ##   ##   ## # ## # ## # # # # ",  // W
        "#   ##   # # #   #   # # #   ##   #",  // X
        "#   ##   # # #   #    #    #    #  ",  // Y
        "#####    #   #   #   #   #    #####",  // Z
    };
    static const char* const digits[10] = {
        " ### #   ##  ### # ###  ##   # ### ", "  #   ##    #    #    #    #   ### ",
        " ### #   #    #  ##  #   #    #####", " ### #   #    #  ##     ##   # ### ",
        "   #   ##  # # #  # #####   #    # ", "######    ####     #    ##   # ### ",
        " ### #   ##    #### #   ##   # ### ", "#####    #   #   #   #    #    #   ",
        " ### #   ##   # ### #   ##   # ### ", " ### #   ##   # ####    ##   # ### ",
    };
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c >= 'A' && c <= 'Z') return letters[c - 'A'];
    if (c >= '0' && c <= '9') return digits[c - '0'];
    return nullptr;
}

bool IsFrame(char c) { return c == '-' || c == '_' || c == '|' || c == '.' || c == ',' || c == '`' || c == '\'' || c == '+'; }
bool IsCorner(char c) { return c == '.' || c == ',' || c == '`' || c == '\''; }

class Picture {
public:
    explicit Picture(std::vector<std::string> lines) : lines_(std::move(lines)) {
        for (const std::string& l : lines_) columns_ = std::max(columns_, static_cast<int>(l.size()));
    }
    int rows() const { return static_cast<int>(lines_.size()); }
    int columns() const { return columns_; }
    char at(int r, int c) const {
        if (r < 0 || r >= rows() || c < 0 || c >= static_cast<int>(lines_[static_cast<size_t>(r)].size())) return ' ';
        return lines_[static_cast<size_t>(r)][static_cast<size_t>(c)];
    }
    // The arms of a frame cell: towards left, right, up, down.
    std::array<bool, 4> arms(int r, int c) const {
        const char ch = at(r, c);
        if (ch == '-' || ch == '_') return {true, true, false, false};
        if (ch == '|') return {false, false, true, true};
        const auto across = [](char n) { return n == '-' || n == '_' || n == '+' || IsCorner(n); };
        const auto down = [](char n) { return n == '|' || n == '+' || IsCorner(n); };
        return {across(at(r, c - 1)), across(at(r, c + 1)), down(at(r - 1, c)), down(at(r + 1, c))};
    }

private:
    std::vector<std::string> lines_;
    int columns_ = 0;
};

constexpr int Samples = 4;  // per pixel and axis

struct Colour {
    uint8_t r, g, b;
};
constexpr Colour FrameColour{0x1B, 0x4F, 0x72};
constexpr Colour FillColour{0xF4, 0xEB, 0xCF};
constexpr Colour LetterColour{0x8A, 0x1C, 0x1C};

enum Ink : uint8_t { None, Frame, Fill, Letter };

std::vector<uint8_t> Draw(const Picture& picture, int size) {
    const int n = size * Samples;
    const double cw = static_cast<double>(n) / picture.columns();
    const double ch = static_cast<double>(n) / picture.rows();
    const double half = std::max(1.0, n / 28.0);  // half the thickness of a frame line
    std::vector<Ink> ink(static_cast<size_t>(n) * static_cast<size_t>(n), None);
    auto set = [&](int x, int y, Ink i) { ink[static_cast<size_t>(y) * static_cast<size_t>(n) + static_cast<size_t>(x)] = i; };
    auto get = [&](int x, int y) { return ink[static_cast<size_t>(y) * static_cast<size_t>(n) + static_cast<size_t>(x)]; };

    // The frame.
    for (int y = 0; y < n; ++y) {
        for (int x = 0; x < n; ++x) {
            const double px = x + 0.5, py = y + 0.5;
            const int c = static_cast<int>(px / cw), r = static_cast<int>(py / ch);
            const char k = picture.at(r, c);
            if (!IsFrame(k)) continue;
            const double cx = (c + 0.5) * cw, cy = (r + 0.5) * ch;
            const std::array<bool, 4> a = picture.arms(r, c);
            bool on = false;
            if (IsCorner(k) && (a[0] != a[1]) && (a[2] != a[3])) {
                // A quarter ellipse from the middle of the side of one arm to that of the other.
                const double ex = cx + (a[1] ? cw / 2 : -cw / 2), ey = cy + (a[3] ? ch / 2 : -ch / 2);
                const double dx = (px - ex) / (cw / 2), dy = (py - ey) / (ch / 2);
                const double d = std::sqrt(dx * dx + dy * dy);
                const bool facing = (a[1] ? px <= ex : px >= ex) && (a[3] ? py <= ey : py >= ey);
                on = facing && std::fabs(d - 1.0) * std::min(cw, ch) / 2 <= half;
            } else {
                const bool across = std::fabs(py - cy) <= half && ((a[0] && px <= cx + half) || (a[1] && px >= cx - half));
                const bool down = std::fabs(px - cx) <= half && ((a[2] && py <= cy + half) || (a[3] && py >= cy - half));
                on = across || down;
            }
            if (on) set(x, y, Frame);
        }
    }
    // The inside: frame on both sides along the row and along the column.
    std::vector<int> left(static_cast<size_t>(n), n), right(static_cast<size_t>(n), -1), top(static_cast<size_t>(n), n),
        bottom(static_cast<size_t>(n), -1);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
            if (get(x, y) == Frame) {
                left[static_cast<size_t>(y)] = std::min(left[static_cast<size_t>(y)], x);
                right[static_cast<size_t>(y)] = std::max(right[static_cast<size_t>(y)], x);
                top[static_cast<size_t>(x)] = std::min(top[static_cast<size_t>(x)], y);
                bottom[static_cast<size_t>(x)] = std::max(bottom[static_cast<size_t>(x)], y);
            }
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
            if (get(x, y) == None && x > left[static_cast<size_t>(y)] && x < right[static_cast<size_t>(y)] &&
                y > top[static_cast<size_t>(x)] && y < bottom[static_cast<size_t>(x)])
                set(x, y, Fill);
    // The letters, each in its cell widened into the frame cells beside it.
    for (int r = 0; r < picture.rows(); ++r) {
        for (int c = 0; c < picture.columns(); ++c) {
            const char* glyph = Glyph(picture.at(r, c));
            if (!glyph) continue;
            double x0 = c * cw, x1 = (c + 1) * cw, y0 = r * ch, y1 = (r + 1) * ch;
            const double gap = 3 * half;
            if (IsFrame(picture.at(r, c - 1))) x0 -= cw / 2 - gap;
            if (IsFrame(picture.at(r, c + 1))) x1 += cw / 2 - gap;
            if (IsFrame(picture.at(r - 1, c))) y0 -= ch / 2 - gap;
            if (IsFrame(picture.at(r + 1, c))) y1 += ch / 2 - gap;
            // Keep the glyph's shape: 5 wide for 7 high.
            const double unit = std::min((x1 - x0) / 5, (y1 - y0) / 7);
            const double gx = (x0 + x1 - 5 * unit) / 2, gy = (y0 + y1 - 7 * unit) / 2;
            for (int y = std::max(0, static_cast<int>(gy)); y < std::min(n, static_cast<int>(gy + 7 * unit) + 1); ++y)
                for (int x = std::max(0, static_cast<int>(gx)); x < std::min(n, static_cast<int>(gx + 5 * unit) + 1); ++x) {
                    const double u = (x + 0.5 - gx) / unit, v = (y + 0.5 - gy) / unit;
                    if (u < 0 || v < 0 || u >= 5 || v >= 7) continue;
                    if (glyph[static_cast<int>(v) * 5 + static_cast<int>(u)] == '#') set(x, y, Letter);
                }
        }
    }
    // Each pixel: the average of its samples, with the coverage as its alpha.
    std::vector<uint8_t> rgba(static_cast<size_t>(size) * static_cast<size_t>(size) * 4);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            double r = 0, g = 0, b = 0, covered = 0;
            for (int sy = 0; sy < Samples; ++sy)
                for (int sx = 0; sx < Samples; ++sx) {
                    const Ink i = get(x * Samples + sx, y * Samples + sy);
                    if (i == None) continue;
                    const Colour col = i == Frame ? FrameColour : i == Fill ? FillColour : LetterColour;
                    r += col.r;
                    g += col.g;
                    b += col.b;
                    covered += 1;
                }
            uint8_t* p = &rgba[(static_cast<size_t>(y) * static_cast<size_t>(size) + static_cast<size_t>(x)) * 4];
            if (covered > 0) {
                p[0] = static_cast<uint8_t>(std::lround(r / covered));
                p[1] = static_cast<uint8_t>(std::lround(g / covered));
                p[2] = static_cast<uint8_t>(std::lround(b / covered));
            }
            p[3] = static_cast<uint8_t>(std::lround(255 * covered / (Samples * Samples)));
        }
    }
    return rgba;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: kestrum-icon PICTURE SIZE OUT.png\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "kestrum-icon: cannot read %s\n", argv[1]);
        return 1;
    }
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    while (!lines.empty() && lines.back().empty()) lines.pop_back();
    const int size = std::atoi(argv[2]);
    if (lines.empty() || size < 8 || size > 1024) {
        std::fprintf(stderr, "kestrum-icon: %s\n", lines.empty() ? "the picture is empty" : "SIZE is 8 to 1024");
        return 2;
    }
    const std::vector<uint8_t> png = EncodePng(size, Draw(Picture(std::move(lines)), size));
    const std::string part = std::string(argv[3]) + ".part";
    std::ofstream out(part, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    out.close();
    if (!out || std::rename(part.c_str(), argv[3]) != 0) {
        std::remove(part.c_str());
        std::fprintf(stderr, "kestrum-icon: cannot write %s\n", argv[3]);
        return 1;
    }
    return 0;
}

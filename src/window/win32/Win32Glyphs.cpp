/*
 * Draws the two glyphs as icons with soft edges. ShapeOf gives the strokes as polylines in a unit
 * square, Coverage turns a pixel's distance from the nearest stroke into a share from 0 to 1, and
 * MakeGlyph writes that share as the pixel's alpha. The finished colour bitmap and a one-bit mask
 * then go to the system, which makes the icon from them.
 */
#include "Win32Glyphs.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace tarvelin {

namespace {

struct Point {
    double x;
    double y;
};

struct Stroke {
    std::vector<Point> points;  // a polyline, in units of the glyph's side
};

struct Shape {
    std::vector<Stroke> strokes;
    std::uint8_t red, green, blue;
};

Shape ShapeOf(Glyph glyph) {
    if (glyph == Glyph::Ok)
        return {{{{{0.16, 0.55}, {0.40, 0.78}, {0.84, 0.24}}}}, 0x1E, 0x8C, 0x2A};
    return {{{{{0.24, 0.24}, {0.76, 0.76}}}, {{{0.76, 0.24}, {0.24, 0.76}}}}, 0xC8, 0x22, 0x1E};
}

// The nearest point is the projection of `p` on the line, held between the two ends by the clamp;
// this gives strokes round ends and joints. `a` and `b` must differ, or the division is by zero.
double DistanceToSegment(Point p, Point a, Point b) {
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    const double t =
        std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
    return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

// How much of the pixel centred on `p` (in pixels) the strokes of a glyph `size` pixels square
// cover, from 0 to 1, with one pixel of soft edge.
double Coverage(const Shape& shape, int size, Point p, double halfWidth) {
    const auto scaled = [size](Point q) { return Point{q.x * size, q.y * size}; };
    double nearest = 1e9;
    for (const Stroke& stroke : shape.strokes)
        for (std::size_t i = 0; i + 1 < stroke.points.size(); ++i)
            nearest = std::min(nearest, DistanceToSegment(p, scaled(stroke.points[i]),
                                                          scaled(stroke.points[i + 1])));
    // At size 16 the stroke is 2.24 pixels wide and `halfWidth` is 1.12: a centre up to 0.62 from
    // the line is fully covered, one at 1.12 half covered, and one at 1.62 or more not at all.
    return std::clamp(halfWidth + 0.5 - nearest, 0.0, 1.0);
}

}  // namespace

HICON MakeGlyph(Glyph glyph, int size) {
    const Shape shape = ShapeOf(glyph);
    BITMAPV5HEADER header{};
    header.bV5Size = sizeof header;
    header.bV5Width = size;
    header.bV5Height = -size;  // top row first
    header.bV5Planes = 1;
    header.bV5BitCount = 32;
    header.bV5Compression = BI_BITFIELDS;
    header.bV5RedMask = 0x00FF0000;
    header.bV5GreenMask = 0x0000FF00;
    header.bV5BlueMask = 0x000000FF;
    header.bV5AlphaMask = 0xFF000000;
    void* bits = nullptr;
    const HDC screen = ::GetDC(nullptr);
    const HBITMAP color = ::CreateDIBSection(screen, reinterpret_cast<BITMAPINFO*>(&header),
                                             DIB_RGB_COLORS, &bits, nullptr, 0);
    ::ReleaseDC(nullptr, screen);
    if (color == nullptr) return nullptr;

    auto* pixels = static_cast<std::uint32_t*>(bits);
    // The mask is unused where the colours carry alpha, but the system wants one.
    const int maskStride = ((size + 15) / 16) * 2;
    // CreateBitmap wants rows padded to 16 bits: 16 pixels take 2 bytes a row, 20 pixels take 4.
    std::vector<std::uint8_t> mask(static_cast<std::size_t>(maskStride) * size, 0);
    const double halfWidth = std::max(1.0, size * 0.14) / 2;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const double covered = Coverage(shape, size, {x + 0.5, y + 0.5}, halfWidth);
            const auto alpha = static_cast<std::uint32_t>(std::lround(covered * 255));
            pixels[y * size + x] = (alpha << 24) | (std::uint32_t{shape.red} << 16) |
                                   (std::uint32_t{shape.green} << 8) | shape.blue;
            // A set bit means transparent, and the leftmost pixel of a byte is its highest bit.
            if (alpha == 0)
                mask[y * maskStride + x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
        }
    }
    const HBITMAP monochrome = ::CreateBitmap(size, size, 1, 1, mask.data());
    ICONINFO info{TRUE, 0, 0, monochrome, color};
    // The system copies both bitmaps into the icon, so they are deleted here whether or not it was
    // made.
    const HICON icon = ::CreateIconIndirect(&info);
    ::DeleteObject(monochrome);
    ::DeleteObject(color);
    return icon;
}

}  // namespace tarvelin

/*
 * Encodes movie pieces into SWF bytes and reads finished movies back. Writer gathers bits
 * most-significant first in acc_ and pushes each full byte; every byte-aligned field calls Align
 * first, so bit fields and byte fields can follow one another freely. The outline builders work in
 * pixels, and DefineShape3 rounds every point to twips, measures the bounds, then writes the style
 * tables and shape records through one Writer. ReadMovie parses with a private Reader that uses
 * the same bit order, checking each length against the buffer.
 */
#include "Swf.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace swf {

// Align first so a byte never starts inside a partly filled bit byte; only the low 8 bits of v are
// kept.
void Writer::U8(unsigned v) {
    Align();
    buf_.push_back(static_cast<std::uint8_t>(v & 0xFF));
}

// Little-endian, low byte first: 0x1234 is written as 34 12.
void Writer::U16(unsigned v) {
    U8(v);
    U8(v >> 8);
}

void Writer::U32(std::uint32_t v) {
    U16(v & 0xFFFF);
    U16(v >> 16);
}

// Negative values wrap to 16-bit two's complement, so -1 is written as FF FF.
void Writer::S16(int v) {
    U16(static_cast<unsigned>(v) & 0xFFFF);
}

void Writer::Str(const std::string& s) {
    for (char c : s)
        U8(static_cast<unsigned char>(c));
    U8(0);
}

void Writer::Append(const Bytes& b) {
    Align();
    buf_.insert(buf_.end(), b.begin(), b.end());
}

// Shifts the low n bits of v into acc_, highest first, and pushes a byte each time 8 bits have
// gathered. Bits above n are dropped, so n must come from UnsignedBits or SignedBits.
void Writer::Bits(std::uint32_t v, int n) {
    for (int i = n - 1; i >= 0; --i) {
        acc_ = static_cast<std::uint8_t>(acc_ << 1 | ((v >> i) & 1));
        if (++used_ == 8) {
            buf_.push_back(acc_);
            acc_ = 0;
            used_ = 0;
        }
    }
}

// The cast keeps the two's complement pattern, so its low n bits are the signed field.
void Writer::SBits(std::int32_t v, int n) {
    Bits(static_cast<std::uint32_t>(v), n);
}

// Zero bits pad the partial byte to 8, which makes Bits push it.
void Writer::Align() {
    if (used_ > 0)
        Bits(0, 8 - used_);
}

// After Align, acc_ and used_ are zero, and the swap leaves buf_ empty, so the writer starts
// afresh.
Bytes Writer::Take() {
    Align();
    Bytes out;
    out.swap(buf_);
    return out;
}

// The smallest n with v >> n equal to 0, at least 1 and at most 32: 5 (101) gives 3, and 0 gives
// 1.
int UnsignedBits(std::uint32_t v) {
    int n = 1;
    while (n < 32 && (v >> n) != 0)
        ++n;
    return n;
}

// For negatives ~v is the magnitude minus one: -4 gives 3, so 2 bits plus the sign makes 3 (100).
// Both 0 and -1 need 1 bit.
int SignedBits(std::int32_t v) {
    // one more than the magnitude needs, for the sign
    std::uint32_t m = v < 0 ? static_cast<std::uint32_t>(~v) : static_cast<std::uint32_t>(v);
    return m == 0 ? 1 : UnsignedBits(m) + 1;
}

// The 5-bit count is shared by all four values, so the widest value decides it; the rectangle then
// ends on a byte boundary.
void WriteRect(Writer& w, const Rect& r) {
    int n =
        std::max({SignedBits(r.xmin), SignedBits(r.xmax), SignedBits(r.ymin), SignedBits(r.ymax)});
    w.Bits(static_cast<std::uint32_t>(n), 5);
    w.SBits(r.xmin, n);
    w.SBits(r.xmax, n);
    w.SBits(r.ymin, n);
    w.SBits(r.ymax, n);
    w.Align();
}

void WriteTranslate(Writer& w, int tx, int ty) {
    w.Bits(0, 1); // no scale
    w.Bits(0, 1); // no rotation
    if (tx == 0 && ty == 0) {
        w.Bits(0, 5);
    } else {
        // Both offsets share one width: tx 40 needs 7 bits and ty -20 needs 6, so both are written
        // in 7.
        int n = std::max(SignedBits(tx), SignedBits(ty));
        w.Bits(static_cast<std::uint32_t>(n), 5);
        w.SBits(tx, n);
        w.SBits(ty, n);
    }
    w.Align();
}

void WriteTag(Writer& w, unsigned code, const Bytes& body) {
    // the short header holds lengths up to 62; 63 marks a 32-bit length
    if (body.size() < 0x3F) {
        // The code fills the upper 10 bits and the length the low 6, so code 1 with an empty body
        // gives 40 00.
        w.U16(code << 6 | static_cast<unsigned>(body.size()));
    } else {
        w.U16(code << 6 | 0x3F);
        w.U32(static_cast<std::uint32_t>(body.size()));
    }
    w.Append(body);
}

namespace {

constexpr double Pi = std::numbers::pi;

// Appends quadratic segments of at most 45 degrees along a circle arc.
void Arc(Outline& o, double cx, double cy, double r, double a0, double a1) {
    // Each part spans at most 45 degrees: a full turn gives 8 and a quarter gives 2. The small
    // epsilon keeps rounding on an exact multiple from adding a part.
    int parts = std::max(1, static_cast<int>(std::ceil(std::abs(a1 - a0) / (Pi / 4) - 1e-9)));
    double step = (a1 - a0) / parts;
    for (int i = 0; i < parts; ++i) {
        double mid = a0 + step * (i + 0.5);
        double end = a0 + step * (i + 1);
        // The control point is where the tangents at both ends of the part meet, which lies r /
        // cos(half step) from the centre along the middle angle.
        double k = r / std::cos(step / 2);
        o.segments.push_back({true, cx + k * std::cos(mid), cy + k * std::sin(mid),
                              cx + r * std::cos(end), cy + r * std::sin(end)});
    }
}

// 20 twips to a pixel, rounded to the nearest: 1.26 px gives 25.
int Twips(double px) {
    return static_cast<int>(std::lround(px * 20.0));
}

} // namespace

Outline RectOutline(double x, double y, double w, double h, double radius) {
    // The radius is clamped to the range from 0 to half the shorter side, so the corner arcs
    // cannot overlap; 0 or less gives square corners.
    double r = std::clamp(radius, 0.0, std::min(w, h) / 2);
    Outline o;
    if (r <= 0) {
        o.startX = x;
        o.startY = y;
        o.segments = {{false, 0, 0, x + w, y},
                      {false, 0, 0, x + w, y + h},
                      {false, 0, 0, x, y + h},
                      {false, 0, 0, x, y}};
        return o;
    }
    // clockwise on screen (y grows downwards), starting after the top-left corner
    o.startX = x + r;
    o.startY = y;
    o.segments.push_back({false, 0, 0, x + w - r, y});
    Arc(o, x + w - r, y + r, r, -Pi / 2, 0);
    o.segments.push_back({false, 0, 0, x + w, y + h - r});
    Arc(o, x + w - r, y + h - r, r, 0, Pi / 2);
    o.segments.push_back({false, 0, 0, x + r, y + h});
    Arc(o, x + r, y + h - r, r, Pi / 2, Pi);
    o.segments.push_back({false, 0, 0, x, y + r});
    Arc(o, x + r, y + r, r, Pi, 3 * Pi / 2);
    return o;
}

// Starts at angle 0 and sweeps one full turn, so the last curve ends on the start point.
Outline CircleOutline(double cx, double cy, double r) {
    Outline o;
    o.startX = cx + r;
    o.startY = cy;
    Arc(o, cx, cy, r, 0, 2 * Pi);
    return o;
}

// Needs an even count of at least six numbers; the final segment returns to the first point to
// close the polygon.
Outline PolyOutline(const std::vector<double>& xy) {
    Outline o;
    if (xy.size() < 6 || xy.size() % 2 != 0)
        throw Error("a polygon needs at least three points");
    o.startX = xy[0];
    o.startY = xy[1];
    for (std::size_t i = 2; i < xy.size(); i += 2)
        o.segments.push_back({false, 0, 0, xy[i], xy[i + 1]});
    o.segments.push_back({false, 0, 0, xy[0], xy[1]});
    return o;
}

// Unlike PolyOutline, no closing segment is added.
Outline LinesOutline(const std::vector<double>& xy) {
    if (xy.size() < 4 || xy.size() % 2 != 0)
        throw Error("a line needs at least two points");
    Outline o;
    o.startX = xy[0];
    o.startY = xy[1];
    for (std::size_t i = 2; i < xy.size(); i += 2)
        o.segments.push_back({false, 0, 0, xy[i], xy[i + 1]});
    return o;
}

std::vector<Outline> StrokeText(const std::string& text, double x, double y, double size) {
    // strokes on a 4 x 6 grid, each a polyline; letters are 4 wide plus 2 apart
    static const std::map<char, std::vector<std::vector<double>>> font = {
        {'E', {{4, 0, 0, 0, 0, 6, 4, 6}, {0, 3, 3, 3}}},
        {'G', {{4, 0, 0, 0, 0, 6, 4, 6, 4, 3, 2, 3}}},
        {'L', {{0, 0, 0, 6, 4, 6}}},
        {'M', {{0, 6, 0, 0, 2, 3, 4, 0, 4, 6}}},
        {'O', {{0, 0, 4, 0, 4, 6, 0, 6, 0, 0}}},
        {'R', {{0, 6, 0, 0, 4, 0, 4, 3, 0, 3, 4, 6}}},
        {'T', {{0, 0, 4, 0}, {2, 0, 2, 6}}},
        {'U', {{0, 0, 0, 6, 4, 6, 4, 0}}},
        {'>', {{1, 1, 3, 3, 1, 5}}},
        {' ', {}},
    };
    // The grid is 6 high, so one unit is size / 6, and each letter advances 6 units (4 wide plus a
    // 2 gap). With size 12 a letter is 8 px wide and the pen moves 12; a space draws nothing but
    // still advances.
    const double unit = size / 6;
    std::vector<Outline> out;
    double pen = x;
    for (char c : text) {
        auto it = font.find(c);
        if (it == font.end())
            throw Error(std::string("no strokes for the letter ") + c);
        for (const auto& stroke : it->second) {
            std::vector<double> pts;
            for (std::size_t i = 0; i < stroke.size(); i += 2) {
                pts.push_back(pen + stroke[i] * unit);
                pts.push_back(y + stroke[i + 1] * unit);
            }
            out.push_back(LinesOutline(pts));
        }
        pen += 6 * unit;
    }
    return out;
}

Bytes DefineShape3(unsigned id, const Shape& shape) {
    // Absolute points are rounded to twips first, so each outline closes exactly.
    struct Pt {
        int x, y;
    };
    if (shape.outlines.empty())
        throw Error("a shape needs an outline");
    // The bounds start inverted so the first point sets all four sides; the check above guarantees
    // at least one point.
    Rect bounds{INT32_MAX, INT32_MIN, INT32_MAX, INT32_MIN};
    auto grow = [&](Pt p) {
        bounds.xmin = std::min(bounds.xmin, p.x);
        bounds.xmax = std::max(bounds.xmax, p.x);
        bounds.ymin = std::min(bounds.ymin, p.y);
        bounds.ymax = std::max(bounds.ymax, p.y);
    };
    for (const Outline& o : shape.outlines) {
        grow({Twips(o.startX), Twips(o.startY)});
        for (const Segment& s : o.segments) {
            if (s.curve)
                grow({Twips(s.cx), Twips(s.cy)});
            grow({Twips(s.x), Twips(s.y)});
        }
    }
    // A line is centred on the path, so half its width reaches past the outermost points on every
    // side.
    int half = Twips(shape.lineWidth / 2);
    bounds.xmin -= half;
    bounds.ymin -= half;
    bounds.xmax += half;
    bounds.ymax += half;

    Writer w;
    w.U16(id);
    WriteRect(w, bounds);
    // fill styles
    if (shape.hasFill) {
        // One solid style, colour written as RGBA because DefineShape3 colours carry alpha.
        w.U8(1);
        w.U8(0x00); // solid
        w.U8(shape.fill.r);
        w.U8(shape.fill.g);
        w.U8(shape.fill.b);
        w.U8(shape.fill.a);
    } else {
        w.U8(0);
    }
    // line styles
    bool hasLine = shape.lineWidth > 0;
    if (hasLine) {
        w.U8(1);
        w.U16(static_cast<unsigned>(Twips(shape.lineWidth)));
        w.U8(shape.line.r);
        w.U8(shape.line.g);
        w.U8(shape.line.b);
        w.U8(shape.line.a);
    } else {
        w.U8(0);
    }
    // With at most one style of each kind, a 1-bit index is enough; absent styles take 0 bits.
    const int fillBits = shape.hasFill ? 1 : 0;
    const int lineBits = hasLine ? 1 : 0;
    w.Bits(static_cast<std::uint32_t>(fillBits), 4);
    w.Bits(static_cast<std::uint32_t>(lineBits), 4);

    bool first = true;
    for (const Outline& o : shape.outlines) {
        Pt start{Twips(o.startX), Twips(o.startY)};
        // style change: move to the start; the first one selects the styles
        w.Bits(0, 1);                         // non-edge record
        w.Bits(0, 1);                         // no new styles
        // Only the first style-change record selects the styles; later outlines keep them and only
        // move. Move coordinates are absolute, while edges below are deltas.
        w.Bits(first && hasLine ? 1 : 0, 1);  // line style
        w.Bits(first && fillBits ? 1 : 0, 1); // fill style 1
        w.Bits(0, 1);                         // fill style 0
        w.Bits(1, 1);                         // move to
        int mb = std::max(SignedBits(start.x), SignedBits(start.y));
        w.Bits(static_cast<std::uint32_t>(mb), 5);
        w.SBits(start.x, mb);
        w.SBits(start.y, mb);
        if (first && fillBits)
            w.Bits(1, fillBits);
        if (first && lineBits)
            w.Bits(1, lineBits);
        first = false;

        Pt at = start;
        for (const Segment& s : o.segments) {
            Pt end{Twips(s.x), Twips(s.y)};
            if (s.curve) {
                Pt c{Twips(s.cx), Twips(s.cy)};
                // A curve stores the control point as a delta from the current point and the end
                // as a delta from the control point. n starts at 2 because the 4-bit field holds n
                // - 2.
                int d[4] = {c.x - at.x, c.y - at.y, end.x - c.x, end.y - c.y};
                int n = 2;
                for (int v : d)
                    n = std::max(n, SignedBits(v));
                w.Bits(1, 1); // edge
                w.Bits(0, 1); // curved
                w.Bits(static_cast<std::uint32_t>(n - 2), 4);
                for (int v : d)
                    w.SBits(v, n);
            } else {
                int dx = end.x - at.x, dy = end.y - at.y;
                // A straight segment that rounds to zero length writes nothing, and the current
                // point stays where it is.
                if (dx == 0 && dy == 0)
                    continue;
                w.Bits(1, 1); // edge
                w.Bits(1, 1); // straight
                int n = std::max({2, SignedBits(dx), SignedBits(dy)});
                w.Bits(static_cast<std::uint32_t>(n - 2), 4);
                // When one delta is zero, only the other is written, with a flag telling vertical
                // from horizontal. For dx 0 and dy -40 the width is 7, so the field holds 5.
                if (dx != 0 && dy != 0) {
                    w.Bits(1, 1); // general line
                    w.SBits(dx, n);
                    w.SBits(dy, n);
                } else {
                    w.Bits(0, 1);
                    w.Bits(dx == 0 ? 1 : 0, 1); // vertical?
                    w.SBits(dx == 0 ? dy : dx, n);
                }
            }
            at = end;
        }
    }
    // A non-edge flag followed by five clear flags marks the end record.
    w.Bits(0, 6); // end of shape
    w.Align();
    return w.Take();
}

namespace {

// Reads with the same bit order as Writer. Byte reads call Align, which drops what is left of the
// current bit byte. The Reader holds a reference, so the buffer must outlive it.
class Reader {
  public:
    explicit Reader(const Bytes& b) : b_(b) {}
    unsigned U8() {
        Align();
        if (pos_ >= b_.size())
            throw Error("the movie is cut short");
        return b_[pos_++];
    }
    unsigned U16() {
        unsigned lo = U8();
        return lo | U8() << 8;
    }
    std::uint32_t U32() {
        std::uint32_t lo = U16();
        return lo | static_cast<std::uint32_t>(U16()) << 16;
    }
    std::uint32_t Bits(int n) {
        std::uint32_t v = 0;
        for (int i = 0; i < n; ++i) {
            if (bit_ == 0) {
                if (pos_ >= b_.size())
                    throw Error("the movie is cut short");
                cur_ = b_[pos_++];
                bit_ = 8;
            }
            --bit_;
            v = v << 1 | ((cur_ >> bit_) & 1);
        }
        return v;
    }
    std::int32_t SBits(int n) {
        std::uint32_t v = Bits(n);
        // Sign-extends when the top bit of the n-bit field is set: 3 bits holding 100 give -4. n
        // of 0 gives 0.
        if (n > 0 && n < 32 && (v >> (n - 1)) & 1)
            v |= ~0u << n;
        return static_cast<std::int32_t>(v);
    }
    void Align() { bit_ = 0; }
    std::size_t Pos() const { return pos_; }
    Bytes Take(std::size_t n) {
        Align();
        // Written as n > size - pos so that pos + n cannot overflow; pos never passes the size.
        if (n > b_.size() - pos_)
            throw Error("a tag runs past the end of the movie");
        Bytes out(b_.begin() + static_cast<long>(pos_), b_.begin() + static_cast<long>(pos_ + n));
        pos_ += n;
        return out;
    }

  private:
    const Bytes& b_;
    std::size_t pos_ = 0;
    std::uint8_t cur_ = 0;
    int bit_ = 0;
};

} // namespace

MovieInfo ReadMovie(const Bytes& movie) {
    Reader r(movie);
    MovieInfo info;
    for (int i = 0; i < 3; ++i)
        info.signature += static_cast<char>(r.U8());
    if (info.signature != "FWS")
        throw Error("not an uncompressed movie");
    info.version = r.U8();
    info.fileLength = r.U32();
    // The length in the header must equal the size of the whole buffer.
    if (info.fileLength != movie.size())
        throw Error("the header's file length differs from the file's size");
    int n = static_cast<int>(r.Bits(5));
    info.frame.xmin = r.SBits(n);
    info.frame.xmax = r.SBits(n);
    info.frame.ymin = r.SBits(n);
    info.frame.ymax = r.SBits(n);
    r.Align();
    // The frame rate is 8.8 fixed point: 0x1800 gives 24.0.
    info.frameRate = r.U16() / 256.0;
    info.frameCount = r.U16();
    // Reads tags up to and including the End tag (code 0), which is recorded too; a short length
    // of 63 means a 32-bit length follows.
    for (;;) {
        unsigned head = r.U16();
        unsigned code = head >> 6;
        std::uint32_t len = head & 0x3F;
        if (len == 0x3F)
            len = r.U32();
        info.tags.push_back(code);
        info.bodies.push_back(r.Take(len));
        if (code == 0)
            break;
    }
    // Any bytes after the End tag are rejected.
    if (r.Pos() != movie.size())
        throw Error("bytes follow the End tag");
    return info;
}

} // namespace swf

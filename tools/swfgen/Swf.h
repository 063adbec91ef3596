#pragma once
// The pieces of our player movies: a bit-level SWF writer, a small assembler
// for ActionScript 2 (AVM1) actions and the reader of a movie description.
// Everything here is plain C++ so the generator builds before anything else.

#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace swf {

using Bytes = std::vector<std::uint8_t>;

// A mistake in a description or a listing; the text names the line.
class Error : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Writes SWF's little-endian fields and its most-significant-bit-first bit
// fields. Bit fields are padded to a byte before any byte-aligned field.
class Writer {
  public:
    void U8(unsigned v);
    void U16(unsigned v);
    void U32(std::uint32_t v);
    void S16(int v);
    void Str(const std::string& s); // zero-terminated
    void Append(const Bytes& b);
    void Bits(std::uint32_t v, int n); // unsigned bit field
    void SBits(std::int32_t v, int n); // signed bit field
    void Align();
    const Bytes& Data() const { return buf_; }
    Bytes Take();

  private:
    Bytes buf_;
    std::uint8_t acc_ = 0;
    int used_ = 0; // bits used in acc_
};

// Bits a signed bit field needs for v (at least 1).
int SignedBits(std::int32_t v);
// Bits an unsigned bit field needs for v (at least 1).
int UnsignedBits(std::uint32_t v);

struct Rect {
    int xmin = 0, xmax = 0, ymin = 0, ymax = 0; // twips
};
void WriteRect(Writer& w, const Rect& r);
// Matrix with translation only (twips), the only kind our movies place with.
void WriteTranslate(Writer& w, int tx, int ty);
// A tag header plus its body, long form when needed.
void WriteTag(Writer& w, unsigned code, const Bytes& body);

struct Colour {
    std::uint8_t r = 0, g = 0, b = 0, a = 255;
};

// A closed outline in pixels: straight points and quadratic curves.
struct Segment {
    bool curve = false;
    double cx = 0, cy = 0; // control point of a curve
    double x = 0, y = 0;   // end point
};
struct Outline {
    double startX = 0, startY = 0;
    std::vector<Segment> segments;
};
Outline RectOutline(double x, double y, double w, double h, double radius);
Outline CircleOutline(double cx, double cy, double r);
Outline PolyOutline(const std::vector<double>& xy);

Outline LinesOutline(const std::vector<double>& xy); // open polyline
// Capital letters drawn as strokes in a box SIZE high, for short labels
// (letters we have no strokes for are refused).
std::vector<Outline> StrokeText(const std::string& text, double x, double y, double size);

// DefineShape3 body: outlines sharing one fill and/or one line style.
struct Shape {
    std::vector<Outline> outlines;
    bool hasFill = false;
    Colour fill;
    double lineWidth = 0; // pixels, 0 = no line
    Colour line;
};
Bytes DefineShape3(unsigned id, const Shape& shape);

// AVM1 action codes by their lower-case mnemonic.
const std::map<std::string, std::uint8_t>& ActionCodes();
// Assembles a listing into action records (without the closing 0 byte).
// `name` is used in error texts.
Bytes Assemble(const std::string& listing, const std::string& name);

// Builds a whole movie from a description; files it names (its actions
// listing) are read relative to baseDir.
Bytes BuildMovie(const std::string& description, const std::string& name,
                 const std::string& baseDir);

// What a movie holds, for checks: header fields and the tag codes in order.
struct MovieInfo {
    std::string signature;
    unsigned version = 0;
    std::uint32_t fileLength = 0;
    Rect frame;
    double frameRate = 0;
    unsigned frameCount = 0;
    std::vector<unsigned> tags;
    std::vector<Bytes> bodies;
};
// Reads an uncompressed movie; throws Error when it is cut or malformed.
MovieInfo ReadMovie(const Bytes& movie);

} // namespace swf

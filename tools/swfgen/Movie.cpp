// Reads a movie description and writes the SWF 8 movie it describes.
//
//   movie WIDTH HEIGHT [fps=N] [background=#rrggbb]
//   actions FILE                      frame script, an assembler listing
//   shape NAME rect X Y W H [r=R] [fill=#rrggbb[aa]] [line=W:#rrggbb[aa]]
//   shape NAME circle CX CY R [fill=..] [line=..]
//   shape NAME poly X1 Y1 X2 Y2 X3 Y3 ... [fill=..] [line=..]
//   shape NAME lines X1 Y1 X2 Y2 ... line=..     an open polyline
//   shape NAME text X Y SIZE WORD... line=..     capitals drawn as strokes
//   button NAME call=FUNCTION         then lines: up|over|down|hit SHAPE..., end
//   sprite NAME SHAPE...              a movie clip of shapes, for scripting
//   place NAME [as INSTANCE] [at X Y] onto the stage, bottom to top
//
// Sizes are in pixels. Shapes use stage coordinates, so buttons are placed
// at 0 0; a sprite is drawn around its own origin and placed where it goes.
#include "Swf.h"

#include <cmath>
#include <fstream>
#include <sstream>

namespace swf {

namespace {

// Ids are handed out from 1 in definition order. The kind decides where a name may be used:
// buttons and sprites take only shapes, and only non-shapes may be named when placed.
struct Character {
    unsigned id = 0;
    enum Kind { ShapeKind, ButtonKind, SpriteKind } kind = ShapeKind;
};

class Builder {
  public:
    Builder(std::string name, std::string baseDir)
        : name_(std::move(name)), baseDir_(std::move(baseDir)) {}

    Bytes Run(const std::string& text) {
        std::istringstream in(text);
        std::string raw;
        // Statements are handled in order, so Find only sees names defined on earlier lines.
        while (std::getline(in, raw)) {
            ++line_;
            auto hash = raw.find('#');
            // '#' starts a comment only at the start of a word (colours use it too)
            while (hash != std::string::npos && hash > 0 &&
                   !std::isspace(static_cast<unsigned char>(raw[hash - 1])))
                hash = raw.find('#', hash + 1);
            std::string line = hash == std::string::npos ? raw : raw.substr(0, hash);
            std::istringstream words(line);
            std::vector<std::string> w;
            // Words are split on whitespace, so no quoting is possible.
            for (std::string s; words >> s;)
                w.push_back(s);
            if (!w.empty())
                Statement(w);
        }
        // After the last line a button must be closed and a movie line must have been seen.
        if (inButton_)
            Fail("button " + buttonName_ + " has no end");
        if (width_ <= 0)
            Fail("no movie line");
        return Finish();
    }

  private:
    [[noreturn]] void Fail(const std::string& what) const {
        throw Error(name_ + ":" + std::to_string(line_) + ": " + what);
    }

    // Rejects empty text, trailing characters, infinity and NaN.
    double Number(const std::string& s) const {
        char* end = nullptr;
        double v = std::strtod(s.c_str(), &end);
        if (s.empty() || *end != '\0' || !std::isfinite(v))
            Fail("not a number: " + s);
        return v;
    }

    // #ff8000 gives 255, 128, 0 with alpha 255; a ninth and tenth digit set the alpha.
    Colour ParseColour(const std::string& s) const {
        if ((s.size() != 7 && s.size() != 9) || s[0] != '#')
            Fail("colours are written #rrggbb or #rrggbbaa, found " + s);
        auto hex = [&](std::size_t at) {
            unsigned v = 0;
            for (std::size_t i = at; i < at + 2; ++i) {
                char c = static_cast<char>(std::tolower(static_cast<unsigned char>(s[i])));
                if (!std::isxdigit(static_cast<unsigned char>(c)))
                    Fail("not a colour: " + s);
                v = v * 16 + static_cast<unsigned>(std::isdigit(c) ? c - '0' : c - 'a' + 10);
            }
            return static_cast<std::uint8_t>(v);
        };
        Colour c{hex(1), hex(3), hex(5), 255};
        if (s.size() == 9)
            c.a = hex(7);
        return c;
    }

    const Character& Find(const std::string& name) const {
        auto it = chars_.find(name);
        if (it == chars_.end())
            Fail("nothing named " + name + " is defined above");
        return it->second;
    }

    // A name can be defined only once, and each definition takes the next id.
    unsigned Define(const std::string& name, Character::Kind kind) {
        if (chars_.count(name))
            Fail(name + " is defined twice");
        Character c{nextId_++, kind};
        chars_[name] = c;
        return c.id;
    }

    void Statement(const std::vector<std::string>& w) {
        const std::string& k = w[0];
        // Inside a button every line goes to ButtonLine until end.
        if (inButton_) {
            ButtonLine(w);
            return;
        }
        if (k == "movie")
            MovieLine(w);
        else if (k == "actions")
            ActionsLine(w);
        else if (k == "shape")
            ShapeLine(w);
        else if (k == "button")
            ButtonStart(w);
        else if (k == "sprite")
            SpriteLine(w);
        else if (k == "place")
            PlaceLine(w);
        else
            Fail("unknown statement " + k);
    }

    void MovieLine(const std::vector<std::string>& w) {
        if (w.size() < 3)
            Fail("write: movie WIDTH HEIGHT [fps=N] [background=#rrggbb]");
        width_ = Number(w[1]);
        height_ = Number(w[2]);
        if (width_ <= 0 || height_ <= 0 || width_ > 2000 || height_ > 2000)
            Fail("the movie size must be from 1 to 2000 pixels");
        for (std::size_t i = 3; i < w.size(); ++i) {
            if (w[i].rfind("fps=", 0) == 0)
                fps_ = Number(w[i].substr(4));
            else if (w[i].rfind("background=", 0) == 0)
                background_ = ParseColour(w[i].substr(11));
            else
                Fail("unknown movie option " + w[i]);
        }
        // Checked even when no fps option is given, against the default of 12.
        if (fps_ <= 0 || fps_ > 120)
            Fail("fps must be from 1 to 120");
    }

    void ActionsLine(const std::vector<std::string>& w) {
        if (w.size() != 2)
            Fail("write: actions FILE");
        // The path is taken relative to baseDir_ when one is set. Several actions lines are joined
        // into one frame script, and errors name the file as it was written.
        std::string path = baseDir_.empty() ? w[1] : baseDir_ + "/" + w[1];
        std::ifstream f(path, std::ios::binary);
        if (!f)
            Fail("cannot read " + path);
        std::stringstream ss;
        ss << f.rdbuf();
        Bytes code = Assemble(ss.str(), w[1]);
        actions_.insert(actions_.end(), code.begin(), code.end());
    }

    void ShapeLine(const std::vector<std::string>& w) {
        if (w.size() < 3)
            Fail("write: shape NAME rect|circle|poly ...");
        Shape shape;
        std::vector<double> nums;
        std::string words;
        double radius = 0;
        // Options are recognised by prefix anywhere after the kind. For text, once three numbers
        // are read, the other words are joined as the text. For example, "text 10 20 12 HELLO
        // WORLD line=1:#000000" gives {10, 20, 12} and "HELLO WORLD".
        for (std::size_t i = 3; i < w.size(); ++i) {
            const std::string& a = w[i];
            if (a.rfind("fill=", 0) == 0) {
                shape.hasFill = true;
                shape.fill = ParseColour(a.substr(5));
            } else if (a.rfind("line=", 0) == 0) {
                auto colon = a.find(':');
                if (colon == std::string::npos)
                    Fail("write a line as line=WIDTH:#colour");
                shape.lineWidth = Number(a.substr(5, colon - 5));
                shape.line = ParseColour(a.substr(colon + 1));
            } else if (a.rfind("r=", 0) == 0) {
                radius = Number(a.substr(2));
            } else if (w[2] == "text" && nums.size() == 3) {
                words += (words.empty() ? "" : " ") + a;
            } else {
                nums.push_back(Number(a));
            }
        }
        // Every shape needs a fill or a positive line width.
        if (!shape.hasFill && shape.lineWidth <= 0)
            Fail("shape " + w[1] + " has neither fill nor line");
        const std::string& kind = w[2];
        if (kind == "rect") {
            if (nums.size() != 4)
                Fail("rect takes X Y W H");
            shape.outlines = {RectOutline(nums[0], nums[1], nums[2], nums[3], radius)};
        } else if (kind == "circle") {
            if (nums.size() != 3)
                Fail("circle takes CX CY R");
            shape.outlines = {CircleOutline(nums[0], nums[1], nums[2])};
        } else if (kind == "poly") {
            if (nums.size() < 6 || nums.size() % 2)
                Fail("poly takes three or more X Y pairs");
            shape.outlines = {PolyOutline(nums)};
        } else if (kind == "lines") {
            if (nums.size() < 4 || nums.size() % 2 || shape.hasFill)
                Fail("lines take two or more X Y pairs and a line, no fill");
            shape.outlines = {LinesOutline(nums)};
        } else if (kind == "text") {
            if (nums.size() != 3 || words.empty() || shape.hasFill)
                Fail("text takes X Y SIZE, capital words and a line, no fill");
            try {
                shape.outlines = StrokeText(words, nums[0], nums[1], nums[2]);
            } catch (const Error& e) {
                // StrokeText errors are thrown again with this file and line prefixed.
                Fail(e.what());
            }
        } else {
            Fail("unknown shape kind " + kind);
        }
        unsigned id = Define(w[1], Character::ShapeKind);
        // Tag 32 (DefineShape3) goes into defs_, which Finish writes before any placement.
        WriteTag(defs_, 32, DefineShape3(id, shape));
    }

    void ButtonStart(const std::vector<std::string>& w) {
        // The function name after call= must not be empty.
        if (w.size() != 3 || w[2].rfind("call=", 0) != 0 || w[2].size() == 5)
            Fail("write: button NAME call=FUNCTION");
        buttonName_ = w[1];
        buttonCall_ = w[2].substr(5);
        buttonRecords_ = Writer();
        buttonDepth_ = 1;
        buttonHasHit_ = false;
        inButton_ = true;
    }

    void ButtonLine(const std::vector<std::string>& w) {
        const std::string& k = w[0];
        if (k == "end") {
            if (w.size() != 1)
                Fail("end stands alone");
            ButtonEnd();
            return;
        }
        // These are the state bits of a button record. Naming a shape on several lines gives one
        // record per line.
        unsigned state = k == "up"     ? 0x01
                         : k == "over" ? 0x02
                         : k == "down" ? 0x04
                         : k == "hit"  ? 0x08
                                       : 0;
        if (state == 0)
            Fail("a button line starts with up, over, down, hit or end");
        if (w.size() < 2)
            Fail(k + " needs at least one shape");
        if (state == 0x08)
            buttonHasHit_ = true;
        for (std::size_t i = 1; i < w.size(); ++i) {
            const Character& c = Find(w[i]);
            if (c.kind != Character::ShapeKind)
                Fail(w[i] + " is not a shape");
            buttonRecords_.U8(state); // no blend mode, no filters
            buttonRecords_.U16(c.id);
            // Each record takes the next depth inside the button, in the order listed.
            buttonRecords_.U16(buttonDepth_++);
            WriteTranslate(buttonRecords_, 0, 0);
            // colour transform with alpha, left as it is: no add, no multiply
            buttonRecords_.Bits(0, 1);
            buttonRecords_.Bits(0, 1);
            buttonRecords_.Bits(1, 4);
            buttonRecords_.Align();
        }
    }

    // Tag 34 (DefineButton2) holds the id, the flags, an offset to the condition, the records with
    // their end byte, then one condition. The offset counts its own 2 bytes, the records and the
    // end byte.
    void ButtonEnd() {
        inButton_ = false;
        if (!buttonHasHit_)
            Fail("button " + buttonName_ + " has no hit area");
        unsigned id = Define(buttonName_, Character::ButtonKind);
        Bytes records = buttonRecords_.Take();
        // on release: call the movie's function of that name
        Bytes call = Assemble("push 0, \"" + buttonCall_ + "\"\ncallfunction\npop\n", buttonName_);
        call.push_back(0);

        Writer w;
        w.U16(id);
        w.U8(0); // push button, not a menu
        w.U16(static_cast<unsigned>(2 + records.size() + 1));
        w.Append(records);
        w.U8(0);    // end of records
        w.U16(0);   // the only (last) condition
        w.U8(0x08); // OverDownToOverUp: released over the button
        w.U8(0x00);
        w.Append(call);
        WriteTag(defs_, 34, w.Take());
    }

    // Tag 39 (DefineSprite) holds the id, one frame, and its own tags: one PlaceObject2 (26) per
    // shape at depths from 1, ShowFrame (1) and End (0).
    void SpriteLine(const std::vector<std::string>& w) {
        if (w.size() < 3)
            Fail("write: sprite NAME SHAPE...");
        Writer inner;
        unsigned depth = 1;
        for (std::size_t i = 2; i < w.size(); ++i) {
            const Character& c = Find(w[i]);
            if (c.kind != Character::ShapeKind)
                Fail(w[i] + " is not a shape");
            Writer p;
            p.U8(0x06); // has character, has matrix
            p.U16(depth++);
            p.U16(c.id);
            WriteTranslate(p, 0, 0);
            WriteTag(inner, 26, p.Take());
        }
        WriteTag(inner, 1, {});
        WriteTag(inner, 0, {});
        unsigned id = Define(w[1], Character::SpriteKind);
        Writer body;
        body.U16(id);
        body.U16(1);
        body.Append(inner.Take());
        WriteTag(defs_, 39, body.Take());
    }

    void PlaceLine(const std::vector<std::string>& w) {
        if (w.size() < 2)
            Fail("write: place NAME [as INSTANCE] [at X Y]");
        const Character& c = Find(w[1]);
        std::string instance;
        double x = 0, y = 0;
        // The as and at options may come in either order, and a later one overrides an earlier
        // one.
        for (std::size_t i = 2; i < w.size();) {
            if (w[i] == "as" && i + 1 < w.size()) {
                instance = w[i + 1];
                i += 2;
            } else if (w[i] == "at" && i + 2 < w.size()) {
                x = Number(w[i + 1]);
                y = Number(w[i + 2]);
                i += 3;
            } else {
                Fail("unexpected " + w[i]);
            }
        }
        if (!instance.empty() && c.kind == Character::ShapeKind)
            Fail("a shape cannot be named; wrap it in a sprite");
        Writer p;
        // 0x20 marks that an instance name follows the matrix.
        p.U8(0x06 | (instance.empty() ? 0 : 0x20));
        // Each place takes the next stage depth, so later lines draw above earlier ones.
        p.U16(nextDepth_++);
        p.U16(c.id);
        // Pixels become twips at 20 each: at 12.5 3 gives 250, 60.
        WriteTranslate(p, static_cast<int>(std::lround(x * 20)),
                       static_cast<int>(std::lround(y * 20)));
        if (!instance.empty())
            p.Str(instance);
        WriteTag(places_, 26, p.Take());
    }

    Bytes Finish() {
        Writer tags;
        WriteTag(tags, 69, {0x01, 0x00, 0x00, 0x00}); // network access, AS2
        // Tag 9 sets the background colour.
        WriteTag(tags, 9, {background_.r, background_.g, background_.b});
        tags.Append(defs_.Take());
        tags.Append(places_.Take());
        // The frame script goes into a DoAction tag (12), ended with a zero byte, after all
        // placements.
        if (!actions_.empty()) {
            Bytes a = actions_;
            a.push_back(0);
            WriteTag(tags, 12, a);
        }
        WriteTag(tags, 1, {});
        WriteTag(tags, 0, {});
        Bytes body = tags.Take();

        Writer head;
        Writer frame;
        // The stage rectangle is in twips: 400 pixels becomes 8000.
        WriteRect(frame, {0, static_cast<int>(std::lround(width_ * 20)), 0,
                          static_cast<int>(std::lround(height_ * 20))});
        // The rate is 8.8 fixed point: 12 fps becomes 3072. One frame follows.
        frame.U16(static_cast<unsigned>(std::lround(fps_ * 256)));
        frame.U16(1);
        Bytes frameBytes = frame.Take();
        // FWS marks an uncompressed file, version 8. The length covers this 8-byte header, the
        // frame fields and all tags.
        head.U8('F');
        head.U8('W');
        head.U8('S');
        head.U8(8);
        head.U32(static_cast<std::uint32_t>(8 + frameBytes.size() + body.size()));
        head.Append(frameBytes);
        head.Append(body);
        return head.Take();
    }

    std::string name_, baseDir_;
    int line_ = 0;
    double width_ = 0, height_ = 0, fps_ = 12;
    Colour background_{255, 255, 255, 255};
    std::map<std::string, Character> chars_;
    unsigned nextId_ = 1;
    // nextDepth_ is the stage depth for place lines. defs_ and places_ collect tags that Finish
    // joins in that order.
    unsigned nextDepth_ = 1;
    Writer defs_, places_;
    Bytes actions_;
    bool inButton_ = false;
    std::string buttonName_, buttonCall_;
    Writer buttonRecords_;
    // This state is reset by ButtonStart and used until end.
    unsigned buttonDepth_ = 1;
    bool buttonHasHit_ = false;
};

} // namespace

Bytes BuildMovie(const std::string& description, const std::string& name,
                 const std::string& baseDir) {
    return Builder(name, baseDir).Run(description);
}

} // namespace swf

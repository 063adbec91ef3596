// A small assembler for AVM1 actions. One action per line, `;` starts a
// comment, `name:` defines a jump target. Operands:
//   push "text", 12, -3, 1.5, true, false, null, undefined, r0 .. r255
//   jump LABEL / if LABEL          (targets inside the same function body)
//   storeregister N
//   function NAME(a, b) ... endfunction      (DefineFunction; no NAME: a value)
//   geturl "url", "target"    geturl2 FLAGS    gotoframe N    settarget "path"
// Everything else is a plain action by its lower-case name (getvariable,
// setmember, callmethod, ...).
#include "Swf.h"

#include <bit>
#include <cctype>
#include <cstring>
#include <sstream>

namespace swf {

// Maps each lower-case mnemonic to its action code. Codes from 0x80 up carry length-prefixed data
// (see Record). The table is a function-local static, built once on first use.
const std::map<std::string, std::uint8_t>& ActionCodes() {
    static const std::map<std::string, std::uint8_t> codes = {
        {"nextframe", 0x04},
        {"prevframe", 0x05},
        {"play", 0x06},
        {"stop", 0x07},
        {"togglequality", 0x08},
        {"stopsounds", 0x09},
        {"add", 0x0A},
        {"subtract", 0x0B},
        {"multiply", 0x0C},
        {"divide", 0x0D},
        {"equals", 0x0E},
        {"less", 0x0F},
        {"and", 0x10},
        {"or", 0x11},
        {"not", 0x12},
        {"stringequals", 0x13},
        {"stringlength", 0x14},
        {"stringextract", 0x15},
        {"pop", 0x17},
        {"tointeger", 0x18},
        {"getvariable", 0x1C},
        {"setvariable", 0x1D},
        {"settarget2", 0x20},
        {"stringadd", 0x21},
        {"getproperty", 0x22},
        {"setproperty", 0x23},
        {"clonesprite", 0x24},
        {"removesprite", 0x25},
        {"trace", 0x26},
        {"startdrag", 0x27},
        {"enddrag", 0x28},
        {"stringless", 0x29},
        {"throw", 0x2A},
        {"castop", 0x2B},
        {"implementsop", 0x2C},
        {"randomnumber", 0x30},
        {"mbstringlength", 0x31},
        {"chartoascii", 0x32},
        {"asciitochar", 0x33},
        {"gettime", 0x34},
        {"mbstringextract", 0x35},
        {"mbchartoascii", 0x36},
        {"mbasciitochar", 0x37},
        {"delete", 0x3A},
        {"delete2", 0x3B},
        {"definelocal", 0x3C},
        {"callfunction", 0x3D},
        {"return", 0x3E},
        {"modulo", 0x3F},
        {"newobject", 0x40},
        {"definelocal2", 0x41},
        {"initarray", 0x42},
        {"initobject", 0x43},
        {"typeof", 0x44},
        {"targetpath", 0x45},
        {"enumerate", 0x46},
        {"add2", 0x47},
        {"less2", 0x48},
        {"equals2", 0x49},
        {"tonumber", 0x4A},
        {"tostring", 0x4B},
        {"pushduplicate", 0x4C},
        {"stackswap", 0x4D},
        {"getmember", 0x4E},
        {"setmember", 0x4F},
        {"increment", 0x50},
        {"decrement", 0x51},
        {"callmethod", 0x52},
        {"newmethod", 0x53},
        {"instanceof", 0x54},
        {"enumerate2", 0x55},
        {"bitand", 0x60},
        {"bitor", 0x61},
        {"bitxor", 0x62},
        {"bitlshift", 0x63},
        {"bitrshift", 0x64},
        {"biturshift", 0x65},
        {"strictequals", 0x66},
        {"greater", 0x67},
        {"stringgreater", 0x68},
        {"extends", 0x69},
        {"gotoframe", 0x81},
        {"geturl", 0x83},
        {"storeregister", 0x87},
        {"settarget", 0x8B},
        {"push", 0x96},
        {"jump", 0x99},
        {"geturl2", 0x9A},
        {"function", 0x9B},
        {"if", 0x9D},
    };
    return codes;
}

namespace {

// Holds one body under assembly: the top-level script, or a function between function and
// endfunction. Label offsets count within this body's code only, so a jump cannot reach another
// body.
struct Body {
    Bytes code;
    std::map<std::string, std::size_t> labels;
    struct Fixup {
        std::size_t field; // where the 16-bit offset goes
        std::size_t after; // address the offset counts from
        std::string label;
        int line;
    };
    // These are jump and if operands whose label may come later. Resolve patches them once the
    // body is complete.
    std::vector<Fixup> fixups;
    // header of the function this body belongs to
    std::string name;
    std::vector<std::string> params;
    int line = 0;
};

class Assembler {
  public:
    // The first stack entry is the top-level body. Function pushes a body and EndFunction pops it.
    explicit Assembler(std::string name) : name_(std::move(name)) { stack_.emplace_back(); }

    // Lines are numbered from 1 for messages. At the end only the top-level body may remain, and
    // its jumps are resolved last.
    Bytes Run(const std::string& listing) {
        std::istringstream in(listing);
        std::string raw;
        while (std::getline(in, raw)) {
            ++line_;
            Line(StripComment(raw));
        }
        if (stack_.size() != 1)
            Fail("function at line " + std::to_string(stack_.back().line) + " has no endfunction");
        Resolve(stack_.back());
        return stack_.back().code;
    }

  private:
    // The message reads NAME:LINE: what, using whichever line line_ holds at the time.
    [[noreturn]] void Fail(const std::string& what) const {
        throw Error(name_ + ":" + std::to_string(line_) + ": " + what);
    }

    static std::string Trim(const std::string& s) {
        std::size_t a = 0, b = s.size();
        while (a < b && std::isspace(static_cast<unsigned char>(s[a])))
            ++a;
        while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1])))
            --b;
        return s.substr(a, b - a);
    }

    // Tracks quotes so that a ';' inside a text is kept, and a backslash inside a text skips the
    // next character so that \" does not close it. For example, push "a;b" ; note keeps push
    // "a;b".
    static std::string StripComment(const std::string& s) {
        bool quoted = false;
        for (std::size_t i = 0; i < s.size(); ++i) {
            if (quoted && s[i] == '\\')
                ++i;
            else if (s[i] == '"')
                quoted = !quoted;
            else if (!quoted && s[i] == ';')
                return s.substr(0, i);
        }
        return s;
    }

    // Splits operands at commas outside quotes.
    std::vector<std::string> Operands(const std::string& s) const {
        std::vector<std::string> out;
        std::string cur;
        bool quoted = false;
        for (std::size_t i = 0; i < s.size(); ++i) {
            char c = s[i];
            // An escape is kept as written, backslash and character, for Text to decode. It must
            // not toggle the quote state.
            if (quoted && c == '\\' && i + 1 < s.size()) {
                cur += c;
                cur += s[++i];
                continue;
            }
            if (c == '"')
                quoted = !quoted;
            if (c == ',' && !quoted) {
                out.push_back(Trim(cur));
                cur.clear();
            } else {
                cur += c;
            }
        }
        if (quoted)
            Fail("a text is not closed with \"");
        // An empty operand string gives no operands. A trailing comma leaves an empty last
        // operand: "1," gives {"1", ""}, which fails below.
        if (!Trim(cur).empty() || !out.empty())
            out.push_back(Trim(cur));
        for (const auto& o : out)
            if (o.empty())
                Fail("an operand is missing between commas");
        return out;
    }

    std::string Text(const std::string& op) const {
        if (op.size() < 2 || op.front() != '"' || op.back() != '"')
            Fail("expected a text in double quotes, found " + op);
        std::string out;
        for (std::size_t i = 1; i + 1 < op.size(); ++i) {
            char c = op[i];
            if (c == '\\') {
                char e = op[++i];
                out += e == 'n' ? '\n' : e == 't' ? '\t' : e;
            } else {
                out += c;
            }
        }
        if (out.find('\0') != std::string::npos)
            Fail("a text cannot hold a zero character");
        return out;
    }

    // Base 0 accepts 0x10 as 16 and treats a leading 0 as octal (010 is 8). The whole operand must
    // be consumed and lie within [lo, hi].
    long Integer(const std::string& op, long lo, long hi) const {
        char* end = nullptr;
        long v = std::strtol(op.c_str(), &end, 0);
        if (op.empty() || *end != '\0' || v < lo || v > hi)
            Fail("expected a whole number from " + std::to_string(lo) + " to " +
                 std::to_string(hi) + ", found " + op);
        return v;
    }

    // Codes below 0x80 are a single byte and their data is ignored. From 0x80 up, the code is
    // followed by a 16-bit little-endian length and the data.
    static void Record(Bytes& out, std::uint8_t code, const Bytes& data) {
        out.push_back(code);
        if (code >= 0x80) {
            out.push_back(static_cast<std::uint8_t>(data.size() & 0xFF));
            out.push_back(static_cast<std::uint8_t>(data.size() >> 8));
            out.insert(out.end(), data.begin(), data.end());
        }
    }

    // Picks a push type by the first test that matches: 0 text, 2 null, 3 undefined, 5 boolean, 4
    // register (r and a digit), 6 double (any '.', 'e' or 'E'), otherwise 7, a 32-bit integer. For
    // example 12 becomes type 7, and 1.5 and 1e3 become type 6.
    void PushValue(Writer& w, const std::string& op) const {
        if (op.front() == '"') {
            w.U8(0);
            w.Str(Text(op));
        } else if (op == "null") {
            w.U8(2);
        } else if (op == "undefined") {
            w.U8(3);
        } else if (op == "true" || op == "false") {
            w.U8(5);
            w.U8(op == "true" ? 1 : 0);
        } else if (op.size() > 1 && op[0] == 'r' &&
                   std::isdigit(static_cast<unsigned char>(op[1]))) {
            w.U8(4);
            w.U8(static_cast<unsigned>(Integer(op.substr(1), 0, 255)));
        } else if (op.find_first_of(".eE") != std::string::npos) {
            char* end = nullptr;
            double d = std::strtod(op.c_str(), &end);
            if (*end != '\0')
                Fail("not a number: " + op);
            // SWF keeps the high word of a double first, each word little-endian
            auto bits = std::bit_cast<std::uint64_t>(d);
            w.U8(6);
            w.U32(static_cast<std::uint32_t>(bits >> 32));
            w.U32(static_cast<std::uint32_t>(bits));
        } else {
            w.U8(7);
            w.U32(static_cast<std::uint32_t>(Integer(op, INT32_MIN, INT32_MAX)));
        }
    }

    void Line(const std::string& text) {
        std::string s = Trim(text);
        if (s.empty())
            return;
        Body& body = stack_.back();
        // A label is a line ending in ':' with no space, tab or quote. It records the current code
        // size of the current body as its offset.
        if (s.back() == ':' && s.find_first_of(" \t\"") == std::string::npos) {
            std::string label = s.substr(0, s.size() - 1);
            if (!body.labels.emplace(label, body.code.size()).second)
                Fail("label " + label + " is defined twice");
            return;
        }
        // The mnemonic ends at a space, tab or '(', so "function(a)" still splits into function
        // and "(a)". Mnemonics are lower-cased; label names keep their case.
        std::size_t sp = s.find_first_of(" \t(");
        std::string op = s.substr(0, sp);
        std::string rest = sp == std::string::npos ? "" : Trim(s.substr(sp));
        for (auto& c : op)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));

        if (op == "function") {
            Function(rest);
            return;
        }
        if (op == "endfunction") {
            EndFunction();
            return;
        }
        auto it = ActionCodes().find(op);
        if (it == ActionCodes().end())
            Fail("unknown action " + op);
        const std::uint8_t code = it->second;
        auto ops = Operands(rest);
        auto want = [&](std::size_t n) {
            if (ops.size() != n)
                Fail(op + " takes " + std::to_string(n) + " operand(s)");
        };
        Writer w;
        switch (code) {
        case 0x96: // push
            if (ops.empty())
                Fail("push needs at least one value");
            for (const auto& o : ops)
                PushValue(w, o);
            break;
        case 0x99: // jump
        case 0x9D: // if
            want(1);
            // A jump record is the code, a 2-byte length and a 2-byte offset, so the offset field
            // sits 3 bytes in and counts from the record's end, 5 bytes in. A record starting at
            // 10 patches bytes 13 and 14 relative to 15.
            body.fixups.push_back({body.code.size() + 3, body.code.size() + 5, ops[0], line_});
            w.U16(0);
            break;
        case 0x87: // storeregister
            want(1);
            w.U8(static_cast<unsigned>(Integer(ops[0], 0, 255)));
            break;
        case 0x83: // geturl
            want(2);
            w.Str(Text(ops[0]));
            w.Str(Text(ops[1]));
            break;
        case 0x9A: // geturl2
            want(1);
            w.U8(static_cast<unsigned>(Integer(ops[0], 0, 255)));
            break;
        case 0x81: // gotoframe
            want(1);
            w.U16(static_cast<unsigned>(Integer(ops[0], 0, 65535)));
            break;
        case 0x8B: // settarget
            want(1);
            w.Str(Text(ops[0]));
            break;
        // Function is handled above and every other code from 0x80 has a case, so the actions
        // reaching here are one byte with no operands.
        default:
            if (!ops.empty())
                Fail(op + " takes no operands");
        }
        Record(body.code, code, w.Take());
    }

    // The name is whatever precedes '(' and may be empty. The last ')' closes the list, and
    // nothing may follow it. Empty parameters between commas are dropped. The new body takes all
    // lines until endfunction.
    void Function(const std::string& rest) {
        std::size_t open = rest.find('('), close = rest.rfind(')');
        if (open == std::string::npos || close == std::string::npos || close < open ||
            !Trim(rest.substr(close + 1)).empty())
            Fail("write a function as: function NAME(a, b)");
        Body b;
        b.name = Trim(rest.substr(0, open));
        b.line = line_;
        std::string params = rest.substr(open + 1, close - open - 1);
        std::istringstream in(params);
        std::string p;
        while (std::getline(in, p, ','))
            if (!Trim(p).empty())
                b.params.push_back(Trim(p));
        stack_.push_back(std::move(b));
    }

    void EndFunction() {
        if (stack_.size() < 2)
            Fail("endfunction without function");
        // The function's own labels are resolved before its bytes are copied, since its offsets
        // are relative to its own body.
        Body fn = std::move(stack_.back());
        stack_.pop_back();
        Resolve(fn);
        if (fn.code.size() > 0xFFFF)
            Fail("function " + fn.name + " is longer than 65535 bytes");
        // Writes the DefineFunction data: the name, the parameter count, the parameters and the
        // body's byte size. The body bytes follow the record directly in the enclosing body, and
        // later labels there count past them.
        Writer w;
        w.Str(fn.name);
        w.U16(static_cast<unsigned>(fn.params.size()));
        for (const auto& p : fn.params)
            w.Str(p);
        w.U16(static_cast<unsigned>(fn.code.size()));
        Bytes& out = stack_.back().code;
        Record(out, 0x9B, w.Take());
        out.insert(out.end(), fn.code.begin(), fn.code.end());
    }

    void Resolve(Body& b) {
        for (const auto& f : b.fixups) {
            auto it = b.labels.find(f.label);
            if (it == b.labels.end()) {
                // The line is reset to the jump's own line so the message points at it.
                line_ = f.line;
                Fail("no label " + f.label + " in this body");
            }
            // The offset is stored as 16-bit two's complement, little-endian. A label at 4 with
            // after at 15 gives -11, stored as bytes F5 FF.
            long off = static_cast<long>(it->second) - static_cast<long>(f.after);
            if (off < -32768 || off > 32767) {
                line_ = f.line;
                Fail("jump to " + f.label + " is too far");
            }
            auto u = static_cast<std::uint16_t>(off);
            b.code[f.field] = static_cast<std::uint8_t>(u & 0xFF);
            b.code[f.field + 1] = static_cast<std::uint8_t>(u >> 8);
        }
    }

    std::string name_;
    int line_ = 0;
    std::vector<Body> stack_;
};

} // namespace

// Uses one assembler per listing and throws Error at the first problem.
Bytes Assemble(const std::string& listing, const std::string& name) {
    return Assembler(name).Run(listing);
}

} // namespace swf

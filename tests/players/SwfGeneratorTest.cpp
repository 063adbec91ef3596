// The SWF generator: bit fields, action assembly, description errors, and
// the shipped movies read back as SWF 8 with the parts the script relies on.
#include "Swf.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <gtest/gtest.h>

#include <algorithm>

using swf::Bytes;

namespace {

QString SwfDir() {
    return qEnvironmentVariable("MURMELO_BIN_DIR") + "/SWF";
}

Bytes ReadBytes(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QByteArray a = f.readAll();
    return Bytes(a.begin(), a.end());
}

std::string Hex(const Bytes& b) {
    std::string out;
    char buf[4];
    for (auto v : b) {
        std::snprintf(buf, sizeof buf, "%02X ", v);
        out += buf;
    }
    if (!out.empty())
        out.pop_back();
    return out;
}

bool Contains(const Bytes& hay, const std::string& needle) {
    return std::search(hay.begin(), hay.end(), needle.begin(), needle.end()) != hay.end();
}

} // namespace

TEST(SwfWriter, RectAndSignedFieldsPackMostSignificantBitFirst) {
    swf::Writer w;
    // a 550 x 400 pixel frame: 15-bit fields
    swf::WriteRect(w, {0, 11000, 0, 8000});
    // The rect values are twentieths of a pixel: 550 * 20 = 11000 and 400 * 20 = 8000. The same
    // scale turns movie 100 50 into 2000 by 1000 further down.
    EXPECT_EQ(Hex(w.Take()), "78 00 05 5F 00 00 0F A0 00");

    // SignedBits counts the bits of a two's-complement field, sign included. 4000 lies below 2^12
    // = 4096, so it needs 12 value bits plus a sign, 13. -4096 is exactly the lowest value 13 bits
    // hold. 0 and -1 still take one bit, and 1 takes two.
    EXPECT_EQ(swf::SignedBits(0), 1);
    EXPECT_EQ(swf::SignedBits(1), 2);
    EXPECT_EQ(swf::SignedBits(-1), 1);
    EXPECT_EQ(swf::SignedBits(-2), 2);
    EXPECT_EQ(swf::SignedBits(4000), 13);
    EXPECT_EQ(swf::SignedBits(-4096), 13);

    // Three tags straddle the header limit: an empty tag, a 62-byte body and a 63-byte body.
    swf::Writer t;
    swf::WriteTag(t, 1, {});
    swf::WriteTag(t, 12, Bytes(62, 0));
    swf::WriteTag(t, 12, Bytes(63, 0));
    // Take hands over everything written so far. Its first four bytes hold the short headers of
    // the empty tag and of the 62-byte tag.
    Bytes tags = t.Take();
    // short header for up to 62 bytes, long form from 63
    EXPECT_EQ(Hex(Bytes(tags.begin(), tags.begin() + 4)), "40 00 3E 03");
    // The third tag starts at 2 + 2 + 62 = 66. Six bytes from there cover its long header: the
    // usual two bytes followed by a separate four-byte length.
    EXPECT_EQ(Hex(Bytes(tags.begin() + 66, tags.begin() + 72)), "3F 03 3F 00 00 00");
}

TEST(SwfAssembler, ListingsAssembleToKnownActionBytes) {
    // Each case pairs a listing with the exact action bytes it must assemble to: pushes of every
    // operand kind, comments after text, escaped quotes, forward and backward jumps, register
    // stores, URL actions, and named and anonymous functions.
    struct Case {
        const char* listing;
        const char* bytes;
    };
    const Case cases[] = {
        {"stop\nplay", "07 06"},
        {"push \"ab\", 1, true, null, undefined, r2",
         "96 0F 00 00 61 62 00 07 01 00 00 00 05 01 02 03 04 02"},
        {"push -1", "96 05 00 07 FF FF FF FF"},
        // doubles keep their high word first
        {"push 1.5", "96 09 00 06 00 00 F8 3F 00 00 00 00"},
        {"push \"a;b\" ; the comment starts after the text", "96 05 00 00 61 3B 62 00"},
        {"push \"say \\\"hi\\\"\"", "96 0A 00 00 73 61 79 20 22 68 69 22 00"},
        // offsets count from the end of the jump
        {"jump over\nstop\nover:", "99 02 00 01 00 07"},
        {"top:\nstop\nif top", "07 9D 02 00 FA FF"},
        {"getvariable\nsetmember\ncallmethod\nnewobject\nequals2\nadd2", "1C 4F 52 40 49 47"},
        {"storeregister 1", "87 01 00 01"},
        {"geturl2 0", "9A 01 00 00"},
        {"geturl \"u\", \"_blank\"", "83 09 00 75 00 5F 62 6C 61 6E 6B 00"},
        {"function f(a, b)\nstop\nendfunction", "9B 0A 00 66 00 02 00 61 00 62 00 01 00 07"},
        // an anonymous function, with a label of its own body
        {"function ()\nx:\njump x\nendfunction", "9B 05 00 00 00 00 05 00 99 02 00 FB FF"},
    };
    // The second argument is the file name that error messages begin with, as the next test shows.
    // A failing case prints its listing.
    for (const auto& c : cases)
        EXPECT_EQ(Hex(swf::Assemble(c.listing, "t.asm")), c.bytes) << c.listing;
}

TEST(SwfAssembler, MistakesNameTheirLine) {
    // Each bad listing must throw swf::Error whose text contains the expected message. A substring
    // match lets a message such as the unclosed function one be checked without fixing its prefix.
    struct Case {
        const char* listing;
        const char* message;
    };
    const Case cases[] = {
        {"stop\nfrobnicate", "t.asm:2: unknown action frobnicate"},
        {"jump nowhere", "t.asm:1: no label nowhere in this body"},
        {"function f()\nstop", "has no endfunction"},
        {"endfunction", "t.asm:1: endfunction without function"},
        {"push \"open", "t.asm:1: a text is not closed"},
        {"push 1,,2", "t.asm:1: an operand is missing"},
        {"stop 3", "t.asm:1: stop takes no operands"},
        {"a:\na:", "t.asm:2: label a is defined twice"},
        {"storeregister 300", "t.asm:1: expected a whole number from 0 to 255"},
        // a label in the outer body is not reachable from a function
        {"out:\nfunction f()\njump out\nendfunction", "t.asm:3: no label out"},
    };
    for (const auto& c : cases) {
        // ADD_FAILURE does not stop the loop, so a listing that is wrongly accepted is reported
        // and the remaining cases still run.
        try {
            swf::Assemble(c.listing, "t.asm");
            ADD_FAILURE() << "accepted: " << c.listing;
        } catch (const swf::Error& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos)
                << c.listing << " -> " << e.what();
        }
    }
}

TEST(SwfMovie, SmallDescriptionGivesTheTagsInOrder) {
    // The description defines two shapes, a button with up and hit states that calls go, and a
    // sprite of s, then places three of them. The text after # is a comment.
    const char* desc = "movie 100 50 fps=24 background=#102030\n"
                       "shape s rect 0 0 10 10 fill=#ff0000  # a red square\n"
                       "shape t text 0 0 6 MURMELO line=1:#ffffff\n"
                       "button b call=go\n up s\n hit s\nend\n"
                       "sprite k s\n"
                       "place s\nplace b as bee\nplace k as kay at 5 5\n";
    Bytes movie = swf::BuildMovie(desc, "d.swfd", ".");
    // ReadMovie gives the header fields, the tag codes and their bodies in the same order, so the
    // index of a code in tags is the index of its body.
    swf::MovieInfo info = swf::ReadMovie(movie);
    EXPECT_EQ(info.signature, "FWS");
    EXPECT_EQ(info.version, 8u);
    EXPECT_EQ(info.frame.xmax, 2000);
    EXPECT_EQ(info.frame.ymax, 1000);
    EXPECT_EQ(info.frameRate, 24.0);
    EXPECT_EQ(info.frameCount, 1u);
    // Tags follow the description order: FileAttributes, the background colour, one 32 per shape,
    // the button, the sprite, one 26 per place line, then ShowFrame and End. So bodies[4] is the
    // button, and bodies[7] and bodies[8] are the second and third placements.
    EXPECT_EQ(info.tags, (std::vector<unsigned>{69, 9, 32, 32, 34, 39, 26, 26, 26, 1, 0}));
    EXPECT_EQ(Hex(info.bodies[0]), "01 00 00 00"); // network access
    EXPECT_EQ(Hex(info.bodies[1]), "10 20 30");
    // the button calls its function on release: push 0, "go"; callfunction; pop
    const Bytes call = {0x96, 0x09, 0x00, 0x07, 0, 0, 0, 0, 0x00, 'g', 'o', 0, 0x3D, 0x17, 0x00};
    // The call sequence is searched for anywhere in the button body, so other button data around
    // it does not matter.
    EXPECT_NE(std::search(info.bodies[4].begin(), info.bodies[4].end(), call.begin(), call.end()),
              info.bodies[4].end());
    // Instance names given with as are stored in the place tags. The unnamed placement of s,
    // bodies[6], is not checked.
    EXPECT_TRUE(Contains(info.bodies[7], "bee"));
    EXPECT_TRUE(Contains(info.bodies[8], "kay"));
}

TEST(SwfMovie, DescriptionMistakesNameTheirLine) {
    struct Case {
        const char* desc;
        const char* message;
    };
    const Case cases[] = {
        {"# nothing\n\n", "d:2: no movie line"},
        {"movie 100 50\nwobble\n", "d:2: unknown statement wobble"},
        {"movie 0 50\n", "d:1: the movie size must be from 1 to 2000 pixels"},
        {"movie 10 10\nshape s rect 0 0 1 1\n", "d:2: shape s has neither fill nor line"},
        {"movie 10 10\nshape s rect 0 0 1 1 fill=#ggg000\n", "d:2: not a colour: #ggg000"},
        {"movie 10 10\nshape s circle 1 1 fill=#000000\n", "d:2: circle takes CX CY R"},
        {"movie 10 10\nshape s text 0 0 6 HELLO line=1:#000000\n", "no strokes for the letter H"},
        {"movie 10 10\nplace nothing\n", "d:2: nothing named nothing is defined above"},
        {"movie 10 10\nshape s rect 0 0 1 1 fill=#000000\nplace s as x\n",
         "d:3: a shape cannot be named"},
        {"movie 10 10\nshape s rect 0 0 1 1 fill=#000000\nbutton b call=f\nup s\nend\n",
         "d:5: button b has no hit area"},
        {"movie 10 10\nbutton b call=f\n", "button b has no end"},
        {"movie 10 10\nshape s rect 0 0 1 1 fill=#000000\nshape s circle 1 1 1 fill=#000000\n",
         "d:3: s is defined twice"},
        {"movie 10 10\nactions missing.asm\n", "d:2: cannot read"},
    };
    for (const auto& c : cases) {
        try {
            swf::BuildMovie(c.desc, "d", "/nonexistent");
            ADD_FAILURE() << "accepted: " << c.desc;
        } catch (const swf::Error& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos)
                << c.desc << " -> " << e.what();
        }
    }
}

TEST(SwfMovie, ReaderRefusesBrokenMovies) {
    // A movie with only its movie line is valid and small enough for its whole byte length to fit
    // the single byte rewritten below.
    Bytes good = swf::BuildMovie("movie 10 10\n", "d", ".");
    ASSERT_NO_THROW(swf::ReadMovie(good));
    // Dropping the last two bytes removes the End tag. Byte 4 is the low byte of the header's
    // length field, so writing the new size there keeps the length consistent, and only the
    // missing End tag is left to be refused.
    Bytes cut(good.begin(), good.end() - 2);
    cut[4] = static_cast<std::uint8_t>(cut.size()); // consistent length, but no End tag
    EXPECT_THROW(swf::ReadMovie(cut), swf::Error);
    Bytes longer = good;
    // A header claiming one byte more than the data holds must also be refused.
    longer[4] += 1;
    EXPECT_THROW(swf::ReadMovie(longer), swf::Error);
    Bytes compressed = good;
    // A signature starting with C marks a compressed movie, which ReadMovie refuses.
    compressed[0] = 'C';
    EXPECT_THROW(swf::ReadMovie(compressed), swf::Error);
}

// Every player in the program folder: a movie of SWF 8 that shows at 200 x 75
// and carries the script and the named buttons the page relies on.
TEST(ShippedPlayers, MoviesAreSwf8WithTheScriptedParts) {
    const QStringList movies = QDir(SwfDir()).entryList({"*.swf"}, QDir::Files);
    // At least three players must ship. The folder is printed on failure, since an unset
    // MURMELO_BIN_DIR points at /SWF.
    ASSERT_GE(movies.size(), 3) << SwfDir().toStdString();
    for (const QString& name : movies) {
        SCOPED_TRACE(name.toStdString());
        swf::MovieInfo info;
        // An unreadable file gives empty bytes, which must fail here too. A throw ends the whole
        // test, since every check below needs info.
        ASSERT_NO_THROW(info = swf::ReadMovie(ReadBytes(SwfDir() + "/" + name)));
        EXPECT_EQ(info.signature, "FWS");
        EXPECT_EQ(info.version, 8u);
        EXPECT_EQ(info.frame.xmin, 0);
        EXPECT_EQ(info.frame.ymin, 0);
        // The frame is in twentieths of a pixel, so 200 by 75 pixels is 4000 by 1500.
        EXPECT_EQ(info.frame.xmax, 200 * 20);
        EXPECT_EQ(info.frame.ymax, 75 * 20);
        ASSERT_GE(info.tags.size(), 4u);
        EXPECT_EQ(info.tags.front(), 69u); // FileAttributes first
        EXPECT_EQ(info.bodies.front()[0] & 0x01, 1) << "network access";
        EXPECT_EQ(info.bodies.front()[0] & 0x08, 0) << "ActionScript 2, not 3";
        EXPECT_EQ(info.tags[info.tags.size() - 2], 1u); // ShowFrame
        EXPECT_EQ(info.tags.back(), 0u);                // End

        Bytes script, placed;
        int buttons = 0;
        // Script bodies (tag 12) and placement bodies (tag 26) are concatenated, so a word is
        // found whichever tag holds it. Each tag 34 counts as one button.
        for (std::size_t i = 0; i < info.tags.size(); ++i) {
            if (info.tags[i] == 12)
                script.insert(script.end(), info.bodies[i].begin(), info.bodies[i].end());
            if (info.tags[i] == 26)
                placed.insert(placed.end(), info.bodies[i].begin(), info.bodies[i].end());
            buttons += info.tags[i] == 34;
        }
        EXPECT_EQ(buttons, 4);
        for (const char* instance : {"playBtn", "pauseBtn", "stopBtn", "link", "bar"})
            EXPECT_TRUE(Contains(placed, std::string(instance) + '\0')) << instance;
        for (const char* word :
             {"_url", "LoadVars", ".txt", "loadSound", ".mp3", "onSoundComplete", "playbtn",
              "pausebtn", "stopbtn", "autostart", "powered", "affiliate"})
            EXPECT_TRUE(Contains(script, word)) << word;
    }
}

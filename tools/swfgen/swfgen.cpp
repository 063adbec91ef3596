// swfgen DESCRIPTION OUT.swf
// Writes the player movie a description defines; run by the build.
#include "Swf.h"

#include <cstdio>
#include <fstream>
#include <sstream>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: swfgen DESCRIPTION OUT.swf\n");
        return 2;
    }
    const std::string in = argv[1], out = argv[2];
    std::ifstream f(in, std::ios::binary);
    if (!f) {
        std::fprintf(stderr, "swfgen: cannot read %s\n", in.c_str());
        return 1;
    }
    std::stringstream text;
    text << f.rdbuf();
    auto slash = in.find_last_of('/');
    std::string dir = slash == std::string::npos ? "." : in.substr(0, slash);
    std::string name = slash == std::string::npos ? in : in.substr(slash + 1);
    try {
        swf::Bytes movie = swf::BuildMovie(text.str(), name, dir);
        swf::ReadMovie(movie); // never ship a movie our own reader rejects
        // write beside the target and rename, so a failed run leaves no half movie
        std::string tmp = out + ".part";
        {
            std::ofstream o(tmp, std::ios::binary | std::ios::trunc);
            o.write(reinterpret_cast<const char*>(movie.data()),
                    static_cast<std::streamsize>(movie.size()));
            if (!o.flush()) {
                std::fprintf(stderr, "swfgen: cannot write %s\n", tmp.c_str());
                return 1;
            }
        }
        if (std::rename(tmp.c_str(), out.c_str()) != 0) {
            std::fprintf(stderr, "swfgen: cannot replace %s\n", out.c_str());
            return 1;
        }
    } catch (const swf::Error& e) {
        std::fprintf(stderr, "%s/%s\n", dir.c_str(), e.what());
        return 1;
    }
    return 0;
}

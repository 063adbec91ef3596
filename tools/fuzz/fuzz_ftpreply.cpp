// The FTP reply parser on arbitrary server bytes, fed in pieces whose sizes
// the input chooses: it must never crash, keep a line past its limit, or
// end a reply with a code that is not one.
#include "FuzzFile.h"
#include "publish/FtpReply.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    TFtpReplyParser parser;
    // the first byte picks the piece size, so splits inside line ends are met
    const size_t piece = 1 + data[0] % 64;
    for (size_t at = 1; at < size; at += piece) {
        const size_t n = size - at < piece ? size - at : piece;
        const QByteArray bytes(reinterpret_cast<const char*>(data + at), qsizetype(n));
        for (const TFtpReplyLine& line : parser.Feed(bytes)) {
            FUZZ_CHECK(line.Text.size() <= TFtpReplyParser::MaxLineLength);
            FUZZ_CHECK(!line.EndsReply || (line.Code >= 100 && line.Code <= 599));
        }
    }
    return 0;
}

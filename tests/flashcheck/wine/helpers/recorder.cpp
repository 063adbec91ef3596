// Stands in for the browser behind the "http" scheme:
//   recorder LOGFILE ADDRESS
// Appends "url=ADDRESS" and "show=N" (the show command it was started with, -1 for none)
// to LOGFILE, as UTF-8.
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

std::string utf8(const wchar_t* text) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string bytes(size > 0 ? size : 1, '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, bytes.data(), size, nullptr, nullptr);
    return bytes.c_str();
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 3)
        return 2;
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    GetStartupInfoW(&startup);
    const int show = (startup.dwFlags & STARTF_USESHOWWINDOW) ? startup.wShowWindow : -1;
    FILE* log = _wfopen(argv[1], L"ab");
    if (!log)
        return 1;
    std::fprintf(log, "url=%s\nshow=%d\n", utf8(argv[2]).c_str(), show);
    std::fclose(log);
    return 0;
}

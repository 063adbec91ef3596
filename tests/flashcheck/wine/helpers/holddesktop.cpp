// Keeps wine's desktop up for a whole run of checks:
//   holddesktop READYFILE
// Wine starts the desktop process for the first window and ends it with the last program,
// so without a program holding it every check would start it again, which on a busy
// machine can take longer than a program waits for it. This makes a (hidden) window,
// writes READYFILE and then waits until it is ended.
#include <windows.h>

#include <cstdio>

int wmain(int argc, wchar_t** argv) {
    if (argc != 2)
        return 2;
    HWND window = CreateWindowExW(0, L"STATIC", L"holddesktop", WS_POPUP, 0, 0, 1, 1, nullptr,
                                  nullptr, GetModuleHandleW(nullptr), nullptr);
    if (!window)
        return 1;
    FILE* ready = _wfopen(argv[1], L"wb");
    if (!ready)
        return 1;
    std::fclose(ready);
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0)
        DispatchMessageW(&message);
    return 0;
}

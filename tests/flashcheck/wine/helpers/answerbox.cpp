// Finds a message box by its caption, prints what it shows and presses one of its buttons:
//   answerbox CAPTION yes|no
// Prints "owner=<0|1>", "icon=<0|1>", "text=<static text>" and "buttons=<ids>" lines, then
// "pressed=<id>". Exits with 1 when no such box is shown within ten seconds.
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

namespace {

struct Contents {
    bool icon = false;
    std::vector<std::wstring> texts;
    std::vector<int> buttons;
};

std::wstring classOf(HWND window) {
    wchar_t name[64] = {};
    GetClassNameW(window, name, 63);
    return name;
}

std::wstring textOf(HWND window) {
    wchar_t text[1024] = {};
    GetWindowTextW(window, text, 1023);
    return text;
}

BOOL CALLBACK visit(HWND child, LPARAM param) {
    auto& contents = *reinterpret_cast<Contents*>(param);
    if (!IsWindowVisible(child))
        return TRUE;
    const std::wstring cls = classOf(child);
    const LONG style = GetWindowLongW(child, GWL_STYLE);
    if (_wcsicmp(cls.c_str(), L"Button") == 0) {
        contents.buttons.push_back(GetDlgCtrlID(child));
    } else if (_wcsicmp(cls.c_str(), L"Static") == 0) {
        if ((style & SS_TYPEMASK) == SS_ICON) {
            if (SendMessageW(child, STM_GETICON, 0, 0) != 0)
                contents.icon = true;
        } else if (!textOf(child).empty()) {
            contents.texts.push_back(textOf(child));
        }
    }
    return TRUE;
}

void printUtf8(const char* label, const std::wstring& text) {
    const int size =
        WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string utf8(size > 0 ? size : 1, '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, utf8.data(), size, nullptr, nullptr);
    std::printf("%s=%s\n", label, utf8.c_str());
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 3)
        return 2;
    const bool yes = _wcsicmp(argv[2], L"yes") == 0;
    // The box exists before its controls do; wait until it is shown with its buttons.
    HWND box = nullptr;
    Contents contents;
    for (int i = 0; i < 100; ++i) {
        box = FindWindowW(L"#32770", argv[1]);
        if (box && IsWindowVisible(box)) {
            contents = Contents{};
            EnumChildWindows(box, visit, reinterpret_cast<LPARAM>(&contents));
            if (!contents.buttons.empty())
                break;
        }
        box = nullptr;
        Sleep(100);
    }
    if (!box) {
        std::printf("no box\n");
        return 1;
    }
    std::printf("owner=%d\n", GetWindow(box, GW_OWNER) != nullptr ? 1 : 0);
    std::printf("icon=%d\n", contents.icon ? 1 : 0);
    for (const std::wstring& text : contents.texts)
        printUtf8("text", text);
    std::printf("buttons=");
    for (size_t i = 0; i < contents.buttons.size(); ++i)
        std::printf(i ? ",%d" : "%d", contents.buttons[i]);
    std::printf("\n");
    const int id = yes ? IDYES : IDNO;
    PostMessageW(box, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(box, id)));
    std::printf("pressed=%d\n", id);
    std::fflush(stdout);
    return 0;
}

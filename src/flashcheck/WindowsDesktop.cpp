#include "WindowsDesktop.h"

#include <windows.h>

#include <objbase.h>
#include <shellapi.h>

namespace flashcheck {

namespace {

std::wstring widen(std::string_view utf8) {
    if (utf8.empty())
        return {};
    const int length =
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length > 0 ? length : 0), L'\0');
    if (length > 0)
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(),
                            length);
    return wide;
}

} // namespace

DefaultValue RegistryClassesRoot::readDefaultValue(const std::string& keyPath) const {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CLASSES_ROOT, keyPath.c_str(), 0, KEY_QUERY_VALUE, &key) !=
        ERROR_SUCCESS)
        return {};
    // The ANSI read converts a string value to the system code page and fails with
    // ERROR_MORE_DATA when it does not fit; the type is not asked for.
    char buffer[kReadBufferSize];
    DWORD size = sizeof(buffer);
    const LONG status =
        RegQueryValueExA(key, nullptr, nullptr, nullptr, reinterpret_cast<BYTE*>(buffer), &size);
    RegCloseKey(key);
    if (status != ERROR_SUCCESS || size > sizeof(buffer))
        return {DefaultValue::Status::ReadFailed, {}};
    return {DefaultValue::Status::Read, std::string(buffer, size)};
}

bool MessageBoxPrompt::askYesNo(std::string_view text, std::string_view caption) {
    const std::wstring wideText = widen(text);
    const std::wstring wideCaption = widen(caption);
    // A failed box (0) counts as No.
    return MessageBoxW(nullptr, wideText.c_str(), wideCaption.c_str(), MB_YESNO) == IDYES;
}

void MessageBoxPrompt::openAddress(std::string_view address) {
    // Some "open" handlers are reached through COM or DDE, which want an apartment on
    // the calling thread; a failure here leaves the plain launch to try anyway.
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    const std::wstring url = widen(address);
    ShellExecuteW(nullptr, L"open", url.c_str(), nullptr, nullptr, SW_SHOWMAXIMIZED);
    if (SUCCEEDED(com))
        CoUninitialize();
}

} // namespace flashcheck

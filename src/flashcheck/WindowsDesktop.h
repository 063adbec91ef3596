#pragma once

#include "FlashCheck.h"

// The Windows platform layer: the registry itself, the system message box and the shell.
// Plain Win32, so the program is one file that runs on a bare Windows.

namespace flashcheck {

// HKEY_CLASSES_ROOT, opened for query access only; the value is read as 8-bit text into a
// buffer of kReadBufferSize bytes.
class RegistryClassesRoot : public ClassesRoot {
  public:
    DefaultValue readDefaultValue(const std::string& keyPath) const override;
};

// MessageBoxW with no owner and no icon; ShellExecuteW "open", shown maximised.
class MessageBoxPrompt : public DownloadPrompt {
  public:
    bool askYesNo(std::string_view text, std::string_view caption) override;
    void openAddress(std::string_view address) override;
};

} // namespace flashcheck

#pragma once

// The check itself, in plain C++ so that the Windows build needs nothing but the Win32 API.
// Only the registry lookup and the question box differ between platforms.

#include <cstddef>
#include <string>
#include <string_view>

namespace flashcheck {

inline constexpr char kCurVerKey[] = "ShockwaveFlash.ShockwaveFlash\\CurVer";
// The value is read into a buffer of this many bytes; it is usable only when its returned
// size, terminating zero included, is smaller, i.e. at most kReadBufferSize - 2 characters.
inline constexpr std::size_t kReadBufferSize = 80;
inline constexpr char kOldestCurrentVersion = '7';

inline constexpr char kQuestionText[] =
    "You do not have the latest Macromedia Flash player would you like to download it now?";
inline constexpr char kQuestionCaption[] = "Latest Flash Not Found";
inline constexpr char kDownloadHost[] = "www.macromedia.com";

std::string downloadAddress();

// What a read-only lookup of a key's default (unnamed) value under the classes root gives.
struct DefaultValue {
    enum class Status {
        CannotOpen, // no such key (or no lookup source at all)
        ReadFailed, // the key is there but its default value could not be read into the buffer
        Read,
    };
    Status status = Status::CannotOpen;
    // The 8-bit bytes the read returned, as many as its returned size: a string value
    // carries its terminating zero. Only meaningful when status == Read.
    std::string data;
};

// Read-only view of the classes root. The program never writes there.
class ClassesRoot {
  public:
    virtual ~ClassesRoot() = default;
    // keyPath is relative to the root, components separated by '\'.
    virtual DefaultValue readDefaultValue(const std::string& keyPath) const = 0;
};

// True when the returned size, terminating zero included, is below kReadBufferSize.
bool fitsReadBuffer(std::size_t returnedSize);

// The returned bytes taken as text: their whole length less a terminating zero. The type of
// the value is not looked at, so a number or binary value is judged by its bytes too.
std::string_view valueText(const std::string& data);

// The last character compared with '7' as a signed 8-bit code. Only that one character
// counts, so "...10" fails and a code above 127 counts as smaller. An empty value has no
// last character and is not current.
bool passesVersionRule(std::string_view text);

// The whole judgement on a lookup result: read, fits the buffer, passes the rule.
bool flashIsCurrent(const DefaultValue& value);

// The question box and the browser, replaceable so the decision runs without a display.
class DownloadPrompt {
  public:
    virtual ~DownloadPrompt() = default;
    // Yes/No question with no icon and no owner; true for Yes. The texts are UTF-8.
    virtual bool askYesNo(std::string_view text, std::string_view caption) = 0;
    // Opens the address in the default browser, maximised where the desktop allows.
    // Whether that worked is of no concern to the check.
    virtual void openAddress(std::string_view address) = 0;
};

// Reads the Flash control's current version and offers the download page when it is not
// current. Returns the exit code, which is always 0.
int runFlashCheck(const ClassesRoot& root, DownloadPrompt& prompt);

} // namespace flashcheck

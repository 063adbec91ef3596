/*
 * Judges one classes-root lookup and, only when it fails, asks the user and opens the download
 * page. runFlashCheck passes the CurVer default value to flashIsCurrent. That check needs a
 * successful read, a size below the buffer and a last character of at least '7'. The platform
 * supplies both the lookup and the prompt.
 */
#include "FlashCheck.h"

namespace flashcheck {

std::string downloadAddress() {
    return std::string("http://") + kDownloadHost +
           "/shockwave/download/download.cgi?P1_Prod_Version=ShockwaveFlash";
}

bool fitsReadBuffer(std::size_t returnedSize) {
    return returnedSize < kReadBufferSize;
}

std::string_view valueText(const std::string& data) {
    std::string_view text(data);
    // A returned 9 followed by its terminating zero is judged as 9 alone; bytes without a final
    // zero are taken whole.
    if (!text.empty() && text.back() == '\0')
        text.remove_suffix(1);
    return text;
}

bool passesVersionRule(std::string_view text) {
    if (text.empty())
        return false;
    // Signed on purpose: a code above 127 is negative and so counts as older.
    const auto last = static_cast<signed char>(text.back());
    return last >= static_cast<signed char>(kOldestCurrentVersion);
}

bool flashIsCurrent(const DefaultValue& value) {
    return value.status == DefaultValue::Status::Read && fitsReadBuffer(value.data.size()) &&
           passesVersionRule(valueText(value.data));
}

int runFlashCheck(const ClassesRoot& root, DownloadPrompt& prompt) {
    if (flashIsCurrent(root.readDefaultValue(kCurVerKey)))
        return 0;
    if (prompt.askYesNo(kQuestionText, kQuestionCaption))
        prompt.openAddress(downloadAddress());
    return 0;
}

} // namespace flashcheck

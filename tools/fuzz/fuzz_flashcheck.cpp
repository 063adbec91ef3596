// flashcheck's registry export reader on any bytes: the lookup never fails,
// the file and the byte reader agree, a value comes back as the 8-bit string
// a registry read returns, and the question is asked exactly when the value
// does not pass.
#include "ClassesRoot.h"
#include "FlashCheck.h"
#include "FuzzFile.h"

namespace {

// The value already read, so the check's decision costs no second read.
struct ReadRoot : flashcheck::ClassesRoot {
    flashcheck::DefaultValue Value;
    flashcheck::DefaultValue readDefaultValue(const std::string& key) const override {
        FUZZ_CHECK(key == flashcheck::kCurVerKey);
        return Value;
    }
};

struct CountingPrompt : flashcheck::DownloadPrompt {
    int asked = 0;
    bool askYesNo(std::string_view, std::string_view) override {
        ++asked;
        return false;
    }
    void openAddress(std::string_view) override { FUZZ_CHECK(false); }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using Status = flashcheck::DefaultValue::Status;
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString key = QString::fromLatin1(flashcheck::kCurVerKey);
    const flashcheck::RegTextValue parsed = flashcheck::readDefaultValueFromRegText(bytes, key);
    if (parsed.status != Status::Read)
        FUZZ_CHECK(parsed.text.isEmpty());
    // a value is one line of the file
    FUZZ_CHECK(!parsed.text.contains(u'\n'));

    const flashcheck::RegFileClassesRoot root(fuzzFile(data, size));
    const flashcheck::DefaultValue value = root.readDefaultValue(flashcheck::kCurVerKey);
    FUZZ_CHECK(value.status == parsed.status);
    if (value.status == Status::Read) {
        FUZZ_CHECK(!value.data.empty() && value.data.back() == '\0');
        FUZZ_CHECK(value.data == flashcheck::toAnsiBytes(parsed.text).toStdString() + '\0');
        // one byte per character, a surrogate pair being one
        FUZZ_CHECK(value.data.size() - 1 <= size_t(parsed.text.size()));
    } else {
        FUZZ_CHECK(value.data.empty());
    }

    ReadRoot read;
    read.Value = value;
    CountingPrompt prompt;
    FUZZ_CHECK(flashcheck::runFlashCheck(read, prompt) == 0);
    FUZZ_CHECK(prompt.asked == (flashcheck::flashIsCurrent(value) ? 0 : 1));
    return 0;
}

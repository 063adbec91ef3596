/*
 * Checks the rule that decides whether the installed Flash player is current, the conversion of
 * text to 8-bit bytes, the full check run against a fake registry root and a recording prompt, and
 * the desktop yes/no box. The rule is fed values built as a registry read would return them and
 * judged only on their final character. The run tests use two fakes: FixedRoot hands back one
 * value for whatever key is asked and records each key path, and RecordingPrompt gives a fixed
 * answer and records each question and each opened address.
 */
#include "FlashCheck.h"
#include "ClassesRoot.h"
#include "DesktopPrompt.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using flashcheck::DefaultValue;
using Status = DefaultValue::Status;
using namespace std::string_literals;

namespace {

// The prefix of the versioned name a player's CurVer value holds; only the character after it
// changes from case to case.
const std::string kPrefix = "ShockwaveFlash.ShockwaveFlash.";

// A string value as a registry read returns it: the bytes and the terminating zero.
DefaultValue read(const std::string& text) {
    return {Status::Read, text + '\0'};
}

} // namespace

TEST(FlashVersionRule, JudgesTheLastCharacterOfAValueThatFitsTheBuffer) {
    struct Case {
        const char* what;
        DefaultValue value;
        bool current;
    };
    // The 78 and 79 character cases mark the edge: 78 characters plus the appended zero make 79
    // bytes and pass, one more character fails even with a '9' last, while 79 bytes with no zero
    // still pass.
    const Case cases[] = {
        {".7 is the oldest current", read(kPrefix + "7"), true},
        {".9", read(kPrefix + "9"), true},
        {".6", read(kPrefix + "6"), false},
        {".10 ends in 0", read(kPrefix + "10"), false},
        {"codes above '7' pass, digit or not", read(kPrefix + "A"), true},
        {"78 characters fit with the zero", read(std::string(77, 'x') + '9'), true},
        {"79 characters do not", read(std::string(78, 'x') + '9'), false},
        {"empty value has no last character", read(""), false},
        {"nothing returned at all", DefaultValue{Status::Read, ""}, false},
        {"e-acute is above 127, so smaller", read(kPrefix + "\xE9"), false},
        {"0x80 too", read(kPrefix + "\x80"), false},
        // The type is not examined: data without a terminating zero is text of its length,
        // and a number is judged by its last byte.
        {"no terminating zero", DefaultValue{Status::Read, kPrefix + "9"}, true},
        {"79 bytes without a zero still fit", DefaultValue{Status::Read, std::string(79, '9')},
         true},
        {"a DWORD 9", DefaultValue{Status::Read, "\x09\0\0\0"s}, false},
        {"key missing", DefaultValue{Status::CannotOpen, kPrefix + "9"}, false},
        {"value unreadable", DefaultValue{Status::ReadFailed, kPrefix + "9"}, false},
    };
    for (const Case& c : cases) {
        // Names the failing case in the output, since every case shares one EXPECT line.
        SCOPED_TRACE(c.what);
        EXPECT_EQ(flashcheck::flashIsCurrent(c.value), c.current);
    }
}

TEST(FlashVersionRule, EightBitTextIsWindows1252WithASubstituteForTheRest) {
    // The emoji is two UTF-16 units but becomes one substitute byte, as do the CJK character, the
    // lone surrogate and the fullwidth digit. So conversion goes by character, not by unit: eight
    // characters give eight bytes.
    const QString text = QStringLiteral("a") + QChar(0xE9) + QChar(0x20AC) + QChar(0x2122) +
                         QString::fromUcs4(U"\U0001F600") + QChar(0x4E00) + QChar(0xD800) +
                         QChar(0xFF17);
    EXPECT_EQ(flashcheck::toAnsiBytes(text), QByteArray("a\xE9\x80\x99\x1A\x1A\x1A\x1A"));
}

namespace {

// Returns the same value for every key, so a test controls the outcome through the value alone.
class FixedRoot : public flashcheck::ClassesRoot {
  public:
    explicit FixedRoot(DefaultValue value) : m_value(std::move(value)) {}
    DefaultValue readDefaultValue(const std::string& keyPath) const override {
        keys.push_back(keyPath);
        return m_value;
    }
    // Mutable because readDefaultValue is const; it lets the test see which keys the run asked
    // for.
    mutable std::vector<std::string> keys;

  private:
    DefaultValue m_value;
};

// Answers every question with the same fixed value and opens nothing, only recording the text,
// caption and addresses it was given.
class RecordingPrompt : public flashcheck::DownloadPrompt {
  public:
    explicit RecordingPrompt(bool answer) : m_answer(answer) {}
    bool askYesNo(std::string_view text, std::string_view caption) override {
        questions.emplace_back(text, caption);
        return m_answer;
    }
    void openAddress(std::string_view address) override { opened.emplace_back(address); }

    std::vector<std::pair<std::string, std::string>> questions;
    std::vector<std::string> opened;

  private:
    bool m_answer;
};

const std::string kQuestion =
    "You do not have the latest Macromedia Flash player would you like to download it now?";
const std::string kCaption = "Latest Flash Not Found";

} // namespace

TEST(FlashCheckRun, CurrentPlayerEndsWithoutAsking) {
    FixedRoot root(read(kPrefix + "9"));
    RecordingPrompt prompt(true);
    EXPECT_EQ(flashcheck::runFlashCheck(root, prompt), 0);
    // A current player is found by reading a single key, the CurVer default value under the
    // prefix's class name, with no other reads.
    EXPECT_EQ(root.keys, std::vector<std::string>{"ShockwaveFlash.ShockwaveFlash\\CurVer"});
    EXPECT_TRUE(prompt.questions.empty());
    EXPECT_TRUE(prompt.opened.empty());
}

TEST(FlashCheckRun, OldOrMissingPlayerAsksAndOpensTheDownloadPageOnlyOnYes) {
    // An old version and a default-constructed value must lead to the same question and the same
    // outcome.
    for (const DefaultValue& value : {read(kPrefix + "6"), DefaultValue{}}) {
        for (bool yes : {true, false}) {
            SCOPED_TRACE(yes ? "Yes" : "No");
            FixedRoot root(value);
            RecordingPrompt prompt(yes);
            EXPECT_EQ(flashcheck::runFlashCheck(root, prompt), 0);
            ASSERT_EQ(prompt.questions.size(), 1);
            EXPECT_EQ(prompt.questions[0].first, kQuestion);
            EXPECT_EQ(prompt.questions[0].second, kCaption);
            if (yes) {
                ASSERT_EQ(prompt.opened.size(), 1);
                EXPECT_EQ(prompt.opened[0], "http://www.macromedia.com/shockwave/download/"
                                            "download.cgi?P1_Prod_Version=ShockwaveFlash");
            } else {
                EXPECT_TRUE(prompt.opened.empty());
            }
        }
    }
}

TEST(FlashDesktopPrompt, AsksWithAnIconlessOwnerlessYesNoBox) {
    for (auto [button, expected] :
         {std::pair{QMessageBox::Yes, true}, std::pair{QMessageBox::No, false}}) {
        bool inspected = false;
        QTimer poll;
        // askYesNo blocks in the box's own modal loop, so a 10 ms timer firing inside that loop is
        // how the test reaches the box. It returns until a modal QMessageBox is active, then stops
        // polling so it inspects and clicks only once.
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            poll.stop();
            inspected = true;
            EXPECT_EQ(box->windowTitle().toStdString(), kCaption);
            EXPECT_EQ(box->text().toStdString(), kQuestion);
            EXPECT_EQ(box->icon(), QMessageBox::NoIcon);
            EXPECT_EQ(box->standardButtons(), QMessageBox::Yes | QMessageBox::No);
            EXPECT_EQ(box->parentWidget(), nullptr);
            box->button(button)->click();
        });
        poll.start(10);
        flashcheck::DesktopPrompt prompt;
        EXPECT_EQ(prompt.askYesNo(kQuestion, kCaption), expected);
        // Proves the box really appeared; without this, a prompt that returned without showing
        // anything could still match the expected answer.
        EXPECT_TRUE(inspected);
    }
}

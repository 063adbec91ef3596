// The Rec/Stop/Play/Pause machine: its transitions, and the looks it shows.

#include "core/Transport.h"

#include <gtest/gtest.h>

namespace {
using Mode = TTransport::TMode;
using Look = TTransportLook;

class TransportTest : public ::testing::Test {
  protected:
    WizardState S;
    TTransport T{S};

    void ExpectAt(Mode mode, Look look) {
        EXPECT_EQ(T.Mode(), mode);
        EXPECT_EQ(T.Look(), look);
        // what the rest of the window reads
        EXPECT_EQ(S.Playing, mode == Mode::Playing || mode == Mode::Paused);
        EXPECT_EQ(S.Paused, mode == Mode::Paused);
    }
};

TEST_F(TransportTest, RecordingRoundTrip) {
    ExpectAt(Mode::RecReady, Look::Rec);
    T.Rec();
    ExpectAt(Mode::Recording, Look::Recording);
    EXPECT_EQ(S.SourceMode, "rec");
    EXPECT_FALSE(T.Finished()); // the player's end means nothing while recording
    EXPECT_TRUE(T.Lost());
    EXPECT_EQ(T.Stop(), TTransport::TStopped::Recording);
    ExpectAt(Mode::Ready, Look::Play);
    EXPECT_FALSE(T.Lost()); // a loss after the stop stops nothing more
    T.NothingRecorded();
    ExpectAt(Mode::NoFile, Look::None);
}

TEST_F(TransportTest, PlayPauseResumeAndTheEnd) {
    T.ChoosePlayback(false);
    ExpectAt(Mode::NoFile, Look::None);
    EXPECT_EQ(T.Pause(), TTransport::TPaused::Ignored);
    T.FileOpened();
    ExpectAt(Mode::Ready, Look::Play);
    EXPECT_FALSE(T.Finished());
    T.Play();
    ExpectAt(Mode::Playing, Look::Playing);
    EXPECT_FALSE(T.Lost());
    EXPECT_EQ(T.Pause(), TTransport::TPaused::Paused);
    ExpectAt(Mode::Paused, Look::Pause);
    EXPECT_FALSE(T.Finished()); // a paused player stopping is not the end
    EXPECT_EQ(T.Pause(), TTransport::TPaused::Resumed);
    ExpectAt(Mode::Playing, Look::Playing);
    EXPECT_TRUE(T.Finished());
    EXPECT_EQ(T.Stop(), TTransport::TStopped::Playback);
    ExpectAt(Mode::Ready, Look::Play);
}

TEST_F(TransportTest, StopEndsAPlaybackWhateverTheSource) {
    // Play was pressed on a new take's source (after a recording converted)
    T.ChooseRecording();
    T.FileOpened();
    T.Play();
    EXPECT_EQ(T.Stop(), TTransport::TStopped::Playback);
    // from the list, Stop with nothing playing is still a playback's stop
    T.ChoosePlayback(true);
    EXPECT_EQ(T.Stop(), TTransport::TStopped::Playback);
    ExpectAt(Mode::Ready, Look::Play);
}

TEST_F(TransportTest, ChoosingASourceEndsPlaybackAndPause) {
    T.ChoosePlayback(true);
    T.Play();
    T.Pause();
    T.ChooseRecording();
    ExpectAt(Mode::RecReady, Look::Rec);
    EXPECT_EQ(S.SourceMode, "rec");
    T.ChoosePlayback(true);
    T.Play();
    T.FileClosed();
    ExpectAt(Mode::NoFile, Look::None);
}

TEST(TransportLooks, ButtonsByName) {
    struct Case {
        const char* Name;
        Look L;
        TTransportButtons B; // Play, Pause, Stop, Rec
    };
    const Case cases[] = {
        {"none", Look::None, {false, false, false, false}},
        {"rec", Look::Rec, {false, false, false, true}},
        {"recording", Look::Recording, {false, false, true, false}},
        {"play", Look::Play, {true, false, false, false}},
        {"playing", Look::Playing, {false, true, true, false}},
        {"pause", Look::Pause, {true, true, true, false}},
        {"play-rec", Look::PlayRec, {true, false, false, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        ASSERT_EQ(LookNamed(QString::fromLatin1(c.Name)), c.L);
        EXPECT_EQ(ButtonsOf(c.L), c.B);
    }
    EXPECT_FALSE(LookNamed("Play")); // names match exactly
    EXPECT_FALSE(LookNamed(""));
}

} // namespace

/*
 * Tests the FTP upload window's wording, layout and log toggle. Each case builds a fresh TWindow,
 * which pairs an upload job with the send form that shows it, and reads texts back from widgets
 * found by object name. Catalogue tests call WriteCatalogue before constructing the window, so the
 * texts read back come from that catalogue. Destinations and kPieceMessages list the window's
 * catalogue keys, so one test can write a value for each key and check where it lands. Keyboard
 * tests deliver events with sendEvent, then run processEvents before checking geometry.
 */
#include "CatalogueFolder.h"
#include "WindowFit.h"
#include "publish/FTPSendUnit.h"

#include <QApplication>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <functional>

namespace {
using Texts = TUploadMessages;

// The upload window with the job it shows; the job speaks in the window's
// words.
struct TWindow {
    // Declared before Form because members are built in declaration order, so Form{Job} receives a
    // job that is already constructed.
    TUploadJob Job;
    TFTPSendForm Form{Job};
    // Refers into Job, so it reads the same texts the form was built from.
    const TUploadMessages& Messages = Job.Messages;
    // Looks up a child of the form by object type and name; findChild returns null when none
    // matches, and most callers dereference the result directly.
    template <class T> T* Part(const char* name) const {
        return Form.findChild<T*>(QLatin1String(name));
    }
    QLabel* Label(const char* name) const { return Part<QLabel>(name); }
    QPushButton* CancelBtn() const { return Part<QPushButton>("CancelBtn"); }
};

// Pairs a catalogue key with a function that reads where its text ends up: a widget's text, the
// window title or a message field of the job.
struct Destination {
    const char* Key;
    std::function<QString(const TWindow&)> Shown;
};

// Every single-text key of the window and where its text ends up.
const std::vector<Destination>& Destinations() {
    // Built once on the first call and shared by every test after that.
    static const std::vector<Destination> d = {
        {"UploadFilesLbl", [](const TWindow& w) { return w.Label("LMDLabel21")->text(); }},
        {"FormCpt", [](const TWindow& w) { return w.Form.windowTitle(); }},
        {"UploadingWaitLbl", [](const TWindow& w) { return w.Label("Label1")->text(); }},
        {"MessageLbl", [](const TWindow& w) { return w.Label("ErrorLabel")->text(); }},
        {"MessageListLbl", [](const TWindow& w) { return w.Label("MessageLabel")->text(); }},
        {"CancelBtn", [](const TWindow& w) { return w.CancelBtn()->text(); }},
        {"UploadDoneDlg", [](const TWindow& w) { return w.Messages.UploadDoneDlg; }},
        {"CloseBtn", [](const TWindow& w) { return w.Messages.CloseBtn; }},
        {"ErrorHostConnectDlg",
         [](const TWindow& w) { return w.Messages.ErrorHostConnectDlg; }},
        {"UploadFilesDlg", [](const TWindow& w) { return w.Messages.UploadFilesDlg; }},
        {"UploadedClickNextDlg",
         [](const TWindow& w) { return w.Messages.UploadedClickNextDlg; }},
    };
    return d;
}

// A message stored as a list of pieces, whose catalogue keys are Key followed by an index from 0
// to Count-1, so ErrorUploadDlg with Count 3 uses ErrorUploadDlg0 to ErrorUploadDlg2. Pieces is a
// pointer to member that selects the matching list in TUploadMessages.
struct PieceMessage {
    const char* Key;
    int Count;
    QStringList Texts::*Pieces;
};

const std::vector<PieceMessage> kPieceMessages = {
    {"ErrorAuthenticDlg", 4, &Texts::ErrorAuthenticDlg},
    {"ErrorDirNotExistsDlg", 5, &Texts::ErrorDirNotExistsDlg},
    {"ErrorSteNameNotCorrectDlg", 4, &Texts::ErrorSteNameNotCorrectDlg},
    {"ErrorCanNotOpenConnectDlg", 3, &Texts::ErrorCanNotOpenConnectDlg},
    {"ErrorIncorLocationDlg", 4, &Texts::ErrorIncorLocationDlg},
    {"ErrorFTPLocNotCorrectDlg", 3, &Texts::ErrorFTPLocNotCorrectDlg},
    {"ErrorUploadDlg", 3, &Texts::ErrorUploadDlg},
};

// Sends only a key press, with no release; sendEvent delivers it synchronously to the target
// widget.
void PressKey(QWidget* target, int key, Qt::KeyboardModifiers mods) {
    QKeyEvent press(QEvent::KeyPress, key, mods);
    QApplication::sendEvent(target, &press);
}

using UploadWindow = CatalogueFolder;
} // namespace

TEST_F(UploadWindow, WithoutCatalogueShowsTheDesignedWording) {
    TWindow w;
    TFTPSendForm& f = w.Form;
    EXPECT_EQ(f.windowTitle(), "FTP Upload");
    EXPECT_EQ(w.Label("LMDLabel21")->text(), "Uploading Files");
    EXPECT_EQ(w.Label("Label1")->text(), "Uploading Files. Please wait at least 20 seconds to connect...");
    EXPECT_EQ(w.Label("ErrorLabel")->text(), "Message:");
    EXPECT_EQ(w.Label("MessageLabel")->text(), "Files Uploaded!");
    EXPECT_EQ(w.CancelBtn()->text(), "Cancel");
    EXPECT_EQ(w.Messages.UploadDoneDlg, "Upload Done! Please click on next to continue.");
    EXPECT_EQ(w.Messages.CloseBtn, "Close");
    // The pieces carry their own blanks: the designed messages read whole
    // once the code goes between the first two.
    const Texts& m = w.Messages;
    // The code goes between pieces 0 and 1, so piece 0 must end in "(" and piece 1 must begin with
    // ")".
    EXPECT_EQ(m.ErrorCanNotOpenConnectDlg[0] + "425" + m.ErrorCanNotOpenConnectDlg[1] +
                  m.ErrorCanNotOpenConnectDlg[2],
              "Can't open data connection (425). Check that you are online, if you are, reboot "
              "your PC and try again.");
    EXPECT_EQ(m.ErrorUploadDlg[0] + "421" + m.ErrorUploadDlg[1] + m.ErrorUploadDlg[2],
              "Upload Error (421) - Double check all entries, be sure to ask your hosting "
              "provider for your specific FTP settings.");
    // This message has no slot for a code, so its pieces are simply joined with an empty
    // separator.
    EXPECT_EQ(m.ErrorAuthenticDlg.join(QString()),
              "530 - Error: Authentication error - Double check if the User name and Passwords "
              "you are entering are correct. They are case sensitive. Please check with your "
              "hosting provider to be sure you are entering in the exact FTP login user name and "
              "password assigned by your hosting provider.");
}

TEST_F(UploadWindow, ReadsEveryTextFromItsOwnSection) {
    // Each key gets a value of its own in the window's section, and a decoy in
    // the sections of the other windows.
    QByteArray own = "[FTPUploadForm]\n", decoys;
    for (const Destination& d : Destinations()) {
        // For example, this writes the line CancelBtn=U-CancelBtn.
        own += QByteArray(d.Key) + "=U-" + d.Key + "\n";
        decoys += QByteArray(d.Key) + "=wrong\n";
    }
    for (const PieceMessage& p : kPieceMessages)
        for (int i = 0; i < p.Count; ++i) {
            // For example, ErrorUploadDlg with index 2 gives the key ErrorUploadDlg2.
            const QByteArray key = QByteArray(p.Key) + QByteArray::number(i);
            own += key + "=U-" + key + "\n";
            decoys += key + "=wrong\n";
        }
    WriteCatalogue("[Strings]\n" + decoys + "[RecOptionsForm]\n" + decoys + own);

    TWindow w;
    for (const Destination& d : Destinations())
        EXPECT_EQ(d.Shown(w), QStringLiteral("U-") + d.Key) << d.Key;
    for (const PieceMessage& p : kPieceMessages) {
        const QStringList& pieces = w.Messages.*p.Pieces;
        // Stops this test when the count differs, so the indexing below stays in range.
        ASSERT_EQ(pieces.size(), p.Count) << p.Key;
        for (int i = 0; i < p.Count; ++i)
            EXPECT_EQ(pieces[i], QStringLiteral("U-%1%2").arg(p.Key).arg(i));
    }
}

TEST_F(UploadWindow, CaptionAccelerators) {
    // A doubled ampersand on a label should show as one, a single ampersand on the button stays as
    // it is, and an empty value should replace the default.
    WriteCatalogue("[FTPUploadForm]\nUploadFilesLbl=Up && Down\nMessageLbl=\nCancelBtn=&Stop\n");
    TWindow w;
    EXPECT_EQ(w.Label("LMDLabel21")->text(), "Up & Down");
    EXPECT_EQ(w.Label("ErrorLabel")->text(), ""); // present but empty: no default
    EXPECT_EQ(w.CancelBtn()->text(), "&Stop");
}

TEST_F(UploadWindow, StartsSmallWithTheLogAndMessageHidden) {
    TWindow w;
    TFTPSendForm& f = w.Form;
    f.show();
    EXPECT_EQ(f.height(), TFTPSendForm::LogHiddenHeight);
    // Equal minimum and maximum sizes mean the user cannot resize the window.
    EXPECT_EQ(f.minimumSize(), f.maximumSize());
    EXPECT_FALSE(w.Part<QFrame>("BackPanel")->isVisible());
    EXPECT_FALSE(w.Label("ErrorLabel")->isVisible());
    EXPECT_FALSE(w.Label("MessageLabel")->isVisible());
    EXPECT_TRUE(w.CancelBtn()->isVisible());
    // The job has no client until the first upload starts.
    EXPECT_EQ(w.Job.Client(), nullptr) << "no client before the first job";
    EXPECT_TRUE(f.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_FALSE(f.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(f.windowFlags() & Qt::WindowMaximizeButtonHint);
}

TEST_F(UploadWindow, CtrlAltTTogglesTheLog) {
    struct Case {
        int Key;
        Qt::KeyboardModifiers Mods;
        bool Toggles;
    };
    // An extra Shift still toggles the log; leaving out Ctrl or Alt, or pressing another letter,
    // does not.
    const Case cases[] = {
        {Qt::Key_T, Qt::ControlModifier | Qt::AltModifier, true},
        {Qt::Key_T, Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier, true},
        {Qt::Key_T, Qt::ControlModifier, false},
        {Qt::Key_T, Qt::AltModifier, false},
        {Qt::Key_Y, Qt::ControlModifier | Qt::AltModifier, false},
    };
    for (const Case& c : cases) {
        // A new window for each case, so every case starts with the log hidden.
        TWindow w;
    TFTPSendForm& f = w.Form;
        f.show();
        w.CancelBtn()->setFocus();
        // Recorded before the toggle so the checks below can show that the upper part did not
        // move.
        const QPoint cancelAt = w.CancelBtn()->mapTo(&f, QPoint());
        // sent to the focused button: the keys must reach the window from any control
        PressKey(w.CancelBtn(), c.Key, c.Mods);
        // Lets any deferred resize or show work run before the geometry is checked.
        QApplication::processEvents();
        if (!c.Toggles) {
            EXPECT_EQ(f.height(), TFTPSendForm::LogHiddenHeight) << c.Key << " " << c.Mods;
            EXPECT_FALSE(w.Part<QFrame>("BackPanel")->isVisible());
            continue;
        }
        EXPECT_EQ(f.height(), TFTPSendForm::LogShownHeight) << c.Mods;
        EXPECT_EQ(f.minimumHeight(), f.maximumHeight());
        EXPECT_TRUE(w.Part<QPlainTextEdit>("LogMemo")->isVisible());
        // the upper part stays in place; the log opens below it, inside the window
        EXPECT_EQ(w.CancelBtn()->mapTo(&f, QPoint()), cancelAt);
        const QRect log(w.Part<QPlainTextEdit>("LogMemo")->mapTo(&f, QPoint()), w.Part<QPlainTextEdit>("LogMemo")->size());
        // The top of the log lies strictly below the bottom edge of the Cancel button.
        EXPECT_GT(log.top(), cancelAt.y() + w.CancelBtn()->height());
        EXPECT_TRUE(f.rect().contains(log));
        // Requires a log of usable height, not just a sliver.
        EXPECT_GT(log.height(), 150);

        // The second press goes to the log itself and should collapse the window again.
        PressKey(w.Part<QPlainTextEdit>("LogMemo"), c.Key, c.Mods);
        QApplication::processEvents();
        EXPECT_EQ(f.height(), TFTPSendForm::LogHiddenHeight);
        EXPECT_FALSE(w.Part<QFrame>("BackPanel")->isVisible());
        EXPECT_EQ(w.CancelBtn()->mapTo(&f, QPoint()), cancelAt);
    }
}

TEST_F(UploadWindow, LongestDesignedTextsFit) {
    TWindow w;
    TFTPSendForm& f = w.Form;
    // the longest texts the labels show in a session
    w.Label("MessageLabel")->setText(w.Messages.UploadDoneDlg);
    // These labels start hidden; showing them makes the layout include their sizes.
    w.Label("ErrorLabel")->show();
    w.Label("MessageLabel")->show();
    f.show();
    QApplication::processEvents();
    const auto* top = f.findChild<QWidget*>(QStringLiteral("TopPanel"));
    // Stops here when the panel is missing, so LayoutFits never receives a null pointer.
    ASSERT_NE(top, nullptr);
    EXPECT_TRUE(LayoutFits(top));
    // heightForWidth gives the height the wrapped text needs at the label's current width, so a
    // label at least that tall does not cut off lines.
    EXPECT_GE(w.Label("Label1")->height(), w.Label("Label1")->heightForWidth(w.Label("Label1")->width()));
    EXPECT_GE(w.Label("LMDLabel21")->width(), w.Label("LMDLabel21")->sizeHint().width());
    EXPECT_GE(w.Label("MessageLabel")->height(), w.Label("MessageLabel")->heightForWidth(w.Label("MessageLabel")->width()));
}

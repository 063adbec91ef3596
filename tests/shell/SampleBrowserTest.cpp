// A sample browser really loads a player's template page.

#include "WindowTestSupport.h"

#include "shell/SampleBrowser.h"

#include <QEventLoop>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>

namespace {

// Adds nothing to WindowTest, whose ProgramDir and Touch helpers the tests use.
class SampleBrowserTest : public WindowTest {};

TEST_F(SampleBrowserTest, LoadsAFixtureTemplatePage) {
    const QString page = ProgramDir() + "SWF/Blue.htm";
    // The page's script appends " ready" to the title, so the final title proves the script ran,
    // not just that the HTML was parsed.
    Touch(page, "<html><head><title>Blue sample</title></head><body>"
                "<script>document.title += ' ready';</script></body></html>");
    TSampleBrowser browser;
    browser.resize(320, 200);
    browser.show();
    browser.Navigate(QUrl::fromLocalFile(page));
    ASSERT_NE(browser.View(), nullptr);
    // A local event loop waits for loadFinished or a one-minute timer. Both end the loop, so
    // finished tells the two apart.
    QEventLoop wait;
    bool finished = false, ok = false;
    QObject::connect(browser.View(), &QWebEngineView::loadFinished, &wait, [&](bool success) {
        finished = true;
        ok = success;
        wait.quit();
    });
    QTimer::singleShot(60000, &wait, &QEventLoop::quit);
    wait.exec();
    ASSERT_TRUE(finished) << "the page did not load within a minute";
    EXPECT_TRUE(ok);
    EXPECT_EQ(browser.LocationURL(), QUrl::fromLocalFile(page));
    EXPECT_EQ(browser.View()->title(), "Blue sample ready");

    // only a sample in sight is heard
    EXPECT_FALSE(browser.View()->page()->isAudioMuted());
    // Hiding the browser mutes it at once, and showing it again unmutes it.
    browser.hide();
    EXPECT_TRUE(browser.View()->page()->isAudioMuted());
    browser.show();
    EXPECT_FALSE(browser.View()->page()->isAudioMuted());
}

// The browser is a child of a widget that is not yet shown, so it starts muted, and showing the
// parent unmutes it. The page file need not exist because only muting is checked.
TEST_F(SampleBrowserTest, SampleOnAHiddenPageStartsMuted) {
    QWidget page;
    auto* browser = new TSampleBrowser(&page);
    browser->Navigate(QUrl::fromLocalFile(ProgramDir() + "SWF/none.htm"));
    EXPECT_TRUE(browser->View()->page()->isAudioMuted());
    page.show();
    EXPECT_FALSE(browser->View()->page()->isAudioMuted());
}

} // namespace

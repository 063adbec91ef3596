// The shipped template pages and demo sounds, and a template shown in the
// program's own sample browser the way Step 2 shows it.
#include "audio/MPEGaudio.h"
#include "shell/SampleBrowser.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <gtest/gtest.h>

namespace {

QString SwfDir() {
    return qEnvironmentVariable("MURMELO_BIN_DIR") + "/SWF";
}

QStringList Players() {
    QStringList names;
    for (const QString& f : QDir(SwfDir()).entryList({"*.swf"}, QDir::Files))
        names << f.chopped(4);
    return names;
}

QString ReadText(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

} // namespace

// The published page is the template with the player name replaced in any
// letter case, and the e-mail page rewrites its "<BODY": so the name must
// stand only where the player's own files are named, and the body tag once.
TEST(PlayerTemplates, NameOnlyTheirOwnFilesAndShareOneScript) {
    const QStringList players = Players();
    ASSERT_GE(players.size(), 3);
    QString firstScript;
    for (const QString& p : players) {
        SCOPED_TRACE(p.toStdString());
        const QString page = ReadText(SwfDir() + "/" + p + ".htm");
        ASSERT_FALSE(page.isEmpty());
        for (const QString& expected :
             {"<object type=\"application/x-shockwave-flash\" data=\"" + p +
                  ".swf\" width=\"200\" height=\"75\">",
              "<param name=\"movie\" value=\"" + p + ".swf\">",
              "<audio id=\"vmAudio\" src=\"" + p + ".mp3\"", "x.open(\"GET\", \"" + p + ".txt\""})
            EXPECT_TRUE(page.contains(expected)) << expected.toStdString();
        EXPECT_EQ(page.count(p, Qt::CaseInsensitive), 4);
        EXPECT_EQ(page.count("<body", Qt::CaseInsensitive), 1);
        EXPECT_FALSE(page.contains("http://", Qt::CaseInsensitive) &&
                     page.contains("<script src", Qt::CaseInsensitive))
            << "a page loads no script from elsewhere";

        // one script for all players, so a fix reaches every page
        static const QRegularExpression scriptRe("<script>.*</script>",
                                                 QRegularExpression::DotMatchesEverythingOption);
        QString script = scriptRe.match(page).captured(0);
        script.replace(p, "P");
        ASSERT_FALSE(script.isEmpty());
        if (firstScript.isEmpty())
            firstScript = script;
        EXPECT_EQ(script, firstScript)
            << "the page script differs from " << players[0].toStdString();
    }
}

TEST(PlayerTemplates, EveryPlayerHasItsPageAndAPlayableDemoSound) {
    ASSERT_GE(Players().size(), 3);
    for (const QString& p : Players()) {
        SCOPED_TRACE(p.toStdString());
        EXPECT_TRUE(QFile::exists(SwfDir() + "/" + p + ".htm"));
        TMPEGaudio mp3;
        ASSERT_TRUE(mp3.ScanFile(SwfDir() + "/" + p + ".mp3"));
        EXPECT_TRUE(mp3.IsValid());
        EXPECT_GT(mp3.Duration(), 1.5);
        EXPECT_LT(mp3.Duration(), 5.0);
    }
}

namespace {

// Records what the page's scripts report as errors.
class TRecordingPage : public QWebEnginePage {
  public:
    using QWebEnginePage::QWebEnginePage;
    QStringList Errors;

  protected:
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message,
                                  int line, const QString& source) override {
        if (level == ErrorMessageLevel)
            Errors << source + ":" + QString::number(line) + ": " + message;
    }
};

QString RunScript(QWebEnginePage* page, const QString& js) {
    QString result;
    QEventLoop loop;
    page->runJavaScript(js, [&](const QVariant& v) {
        result = v.toString();
        loop.quit();
    });
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    loop.exec();
    return result;
}

} // namespace

// Step 2's sample opens the template from disk beside the parameter file the
// program just wrote; the page must read it and show the chosen buttons.
TEST(PlayerSample, SampleBrowserShowsTheParameterFilesChoice) {
    struct Case {
        const char* params; // nullptr: no parameter file
        const char* expected;
    };
    const Case cases[] = {
        {"autostart=0&powered=1&playbtn=1&stopbtn=0&pausebtn=0&end=yes\r\n",
         "read play=1 pause=0 stop=0"},
        {"autostart=0&powered=0&playbtn=1&stopbtn=1&pausebtn=0&affiliate=abc&end=yes\r\n",
         "read play=1 pause=0 stop=1"},
        {nullptr, "missing play=1 pause=1 stop=1"},
    };
    const QString probe =
        "(function(){var v=document.getElementById('vm');var s=v.getAttribute('data-params');"
        "if(!s)return '';function b(a){return v.querySelector('[data-act='+a+']').hidden?0:1;}"
        "return s+' play='+b('play')+' pause='+b('pause')+' stop='+b('stop');})()";

    ASSERT_GE(Players().size(), 3);
    for (const QString& p : Players()) {
        for (const Case& c : cases) {
            SCOPED_TRACE(p.toStdString() + " " + (c.params ? c.params : "(no file)"));
            QTemporaryDir dir;
            ASSERT_TRUE(dir.isValid());
            for (const char* ext : {".htm", ".swf", ".mp3"})
                ASSERT_TRUE(QFile::copy(SwfDir() + "/" + p + ext, dir.filePath(p + ext)));
            if (c.params) {
                QFile f(dir.filePath(p + ".txt"));
                ASSERT_TRUE(f.open(QIODevice::WriteOnly));
                f.write(c.params);
            }

            TSampleBrowser browser;
            browser.resize(366, 218);
            browser.show();
            browser.Navigate(QUrl("about:blank"));
            auto* page = new TRecordingPage(browser.View());
            browser.View()->setPage(page);
            QSignalSpy loaded(page, &QWebEnginePage::loadFinished);
            // as the program does: "file://" and the path
            browser.Navigate(QUrl("file://" + dir.filePath(p + ".htm")));
            ASSERT_TRUE(loaded.wait(30000));
            EXPECT_TRUE(loaded.first().first().toBool());

            QString state;
            for (int i = 0; i < 100 && state.isEmpty(); ++i) {
                state = RunScript(page, probe);
                if (state.isEmpty())
                    QTest::qWait(100);
            }
            EXPECT_EQ(state.toStdString(), c.expected);
            EXPECT_TRUE(page->Errors.isEmpty()) << page->Errors.join("\n").toStdString();
        }
    }
}

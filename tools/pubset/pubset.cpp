// pubset --mp3-folder DIR --swf-folder DIR --gen-folder DIR --recording NAME
//        --player NAME [--url U] [--autostart 0|1] [--playbtn 0|1] [--stopbtn 0|1]
//        [--pausebtn 0|1] [--reseller 0|1] [--affiliate TEXT] [--remove-link 0|1]
//        [--transcript-file FILE] [--catalogue FILE]
// Runs the wizard's own code: the sample parameter file of Step 2, the
// generation of Step 3 (the URL as the URL box leaves it, the transcript as
// the file holds it, the pages' language and names from the catalogue: the
// program's English.ini beside this tool unless another is named) and the
// texts of Step 5. Exit code 0 on success, 1 when a file could not be
// written, 2 on wrong arguments.

#include "core/PublishedFiles.h"
#include "core/TextCatalogue.h"
#include "web/EmbedCode.h"
#include "web/PlayerStyles.h"
#include "web/PublishedPage.h"
#include "web/PublishedSet.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QString>
#include <cstdio>

namespace {

const char kUsage[] =
    "usage: pubset --mp3-folder DIR --swf-folder DIR --gen-folder DIR --recording NAME\n"
    "              --player NAME [--url U] [--autostart 0|1] [--playbtn 0|1] [--stopbtn 0|1]\n"
    "              [--pausebtn 0|1] [--reseller 0|1] [--affiliate TEXT] [--remove-link 0|1]\n"
    "              [--transcript-file FILE] [--catalogue FILE]\n";

int Usage(const QString& why) {
    std::fprintf(stderr, "pubset: %s\n%s", why.toLocal8Bit().constData(), kUsage);
    return 2;
}

void Line(const QString& text) {
    std::printf("%s\n", text.toLocal8Bit().constData());
}

QString Folder(const QString& dir) {
    return dir.endsWith(QChar('/')) ? dir : dir + QChar('/');
}

} // namespace

int main(int argc, char** argv) {
    const QCoreApplication app(argc, argv); // where the program's catalogue is
    static const QStringList kText = {"--mp3-folder", "--swf-folder",      "--gen-folder",
                                      "--recording",  "--player",          "--url",
                                      "--affiliate",  "--transcript-file", "--catalogue"};
    static const QStringList kFlags = {"--autostart", "--playbtn",  "--stopbtn",
                                       "--pausebtn",  "--reseller", "--remove-link"};
    QHash<QString, QString> args;
    for (int i = 1; i < argc; ++i) {
        const QString name = QString::fromLocal8Bit(argv[i]);
        if (!kText.contains(name) && !kFlags.contains(name))
            return Usage(QStringLiteral("unknown option %1").arg(name));
        if (i + 1 >= argc)
            return Usage(QStringLiteral("%1 needs a value").arg(name));
        const QString value = QString::fromLocal8Bit(argv[++i]);
        if (kFlags.contains(name) && value != "0" && value != "1")
            return Usage(QStringLiteral("%1 takes 0 or 1").arg(name));
        args.insert(name, value);
    }
    for (const char* required :
         {"--mp3-folder", "--swf-folder", "--gen-folder", "--recording", "--player"})
        if (args.value(required).isEmpty())
            return Usage(QStringLiteral("%1 is required").arg(required));

    // the wizard refuses such a name where it is typed or imported
    if (CheckRecordingName(args.value("--recording")) != TNameProblem::None)
        return Usage(QStringLiteral("%1 cannot be a recording's name").arg(args.value("--recording")));

    // defaults as the settings' defaults
    TPlayerOptions o;
    auto flag = [&args](const char* name, bool def) {
        return args.contains(name) ? args.value(name) == "1" : def;
    };
    o.AutoStart = flag("--autostart", false);
    o.PlayBtn = flag("--playbtn", true);
    o.StopBtn = flag("--stopbtn", true);
    o.PauseBtn = flag("--pausebtn", true);
    o.Reseller = flag("--reseller", false);
    o.RemoveLink = flag("--remove-link", false);
    o.Affiliate = args.value("--affiliate");

    TPublishInput in;
    in.Mp3Folder = Folder(args.value("--mp3-folder"));
    in.SwfFolder = Folder(args.value("--swf-folder"));
    in.GenFolder = Folder(args.value("--gen-folder"));
    in.Recording = args.value("--recording");
    in.Player = args.value("--player");
    in.Options = o;
    if (args.contains("--transcript-file")) {
        const QString file = args.value("--transcript-file");
        if (!QFileInfo(file).isFile())
            return Usage(QStringLiteral("no transcript file %1").arg(file));
        in.Transcript = LoadTranscript(file);
    }
    const TTextCatalogue catalogue(args.value("--catalogue", TTextCatalogue::DefaultPath()));
    in.Texts = PageTextsFrom([&catalogue](const char* key) {
        return catalogue.Text("Strings", QString::fromLatin1(key));
    });
    const QString url = StripHttp(args.value("--url"));

    QString why;
    if (!WriteSampleParamFile(in.SwfFolder, in.Player, o, &why)) {
        std::fprintf(
            stderr, "Cannot create file \"%s\". %s\n",
            QDir::toNativeSeparators(in.SwfFolder + in.Player + ".txt").toLocal8Bit().constData(),
            why.toLocal8Bit().constData());
        return 1;
    }
    const TPublishResult r = GeneratePublishedSet(in);
    if (!r.Ok) {
        std::fprintf(stderr, "%s\n",
                     GenerationErrorText(
                         r, TTextCatalogue::FromBytes({}).Text("Strings", "MainFormFileErrorDlg"))
                         .replace(QChar('\r'), QChar('\n'))
                         .toLocal8Bit()
                         .constData());
        return 1;
    }
    const TPublishedFiles set(in.Recording);
    Line("sample-params: " + PlayerParamString(o, TParamUse::Sample));
    Line("published-params: " + r.ParamLine);
    Line("email: " + EmailLink(set, url));
    Line("code:");
    for (const QString& l : EmbedCodeLines(set, url))
        Line(l);
    Line("page-code: " + PageCodeLine(set, url));
    Line("files:");
    for (const QString& f : set.WriteOrder())
        Line(f);
    return 0;
}

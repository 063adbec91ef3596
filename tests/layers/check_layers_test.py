#!/usr/bin/env python3
"""The layer checker on small source trees: what it must refuse, and what it
must let through."""

import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

CHECKER = None

# the state's header as the checker reads it: plain fields, a list of them,
# an initialiser with a call, a setter and a const method
STATE_H = """struct TUploadAccounts {
    QString FtpHost, FtpUser;
    bool UsesSftp() const { return false; }
    bool operator==(const TUploadAccounts&) const = default;
};
struct TPlayerChoice {
    bool PlayBtn = true;
    void SetPlayBtn(bool on) {
        PlayBtn = on;
    }
};
struct WizardState : TUploadAccounts, TPlayerChoice {
    QStringList PageLines;
    QString CodeMode = QStringLiteral("email");
    int CaptureDevice = -1;
};
"""

# A few headers of a Qt include folder, enough to tell modules apart.
QT_HEADERS = {
    "QtCore": ["QString", "QObject", "QFile"],
    "QtNetwork": ["QTcpSocket"],
    "QtGui": ["QPixmap"],
    "QtWidgets": ["QWidget", "QDialog", "QLabel"],
    "QtMultimedia": ["QAudioSink"],
}


def run(files):
    """Writes `files` ({path: text}) under a fresh src/ and runs the checker."""
    with tempfile.TemporaryDirectory() as tmp:
        qt = Path(tmp) / "qt"
        for module, names in QT_HEADERS.items():
            (qt / module).mkdir(parents=True)
            for name in names:
                (qt / module / name).write_text(f'#include "{name.lower()}.h"\n')
        src = Path(tmp) / "src"
        for folder in ("platform", "core", "audio", "web", "publish", "options", "ui", "shell"):
            (src / folder).mkdir(parents=True)
        files = {"core/WizardState.h": STATE_H, **files}
        for rel, text in files.items():
            path = src / rel
            path.parent.mkdir(parents=True, exist_ok=True)
            path.write_text(text)
        done = subprocess.run([sys.executable, CHECKER, "--qt-headers", str(qt), str(src)],
                              capture_output=True, text=True)
        return done.returncode, done.stdout


class CheckLayers(unittest.TestCase):
    def test_refused(self):
        cases = [
            ("dialog reaching into the main window",
             {"options/OptionsUnit.cpp": '#include <QDialog>\n#include "shell/MainUnit1.h"\n'},
             ["options/OptionsUnit.cpp:2", "options may not include shell"]),
            ("core using a window piece",
             {"core/State.h": '#include <QString>\n  #  include "ui/Texts.h"\n'},
             ["core/State.h:2", "core may not include ui"]),
            ("GUI-free rule of a dialog area using a window piece",
             {"web/Rules.cpp": '#include "web/Rules.h"\n#include "ui/Texts.h"\n',
              "web/Rules.h": "#include <QString>\n#include <QTcpSocket>\n"},
             ["web/Rules.cpp:2", "web may not include ui (a GUI-free file"]),
            ("audio is no dialog area",
             {"audio/Meter.cpp": '#include <QWidget>\n#include "ui/Widgets.h"\n'},
             ["audio may not include ui"]),
            ("core including a widget header, by class or by module",
             {"core/Session.h": "#include <QObject>\n#include <QPixmap>\n",
              "core/Session.cpp": "#include <QtWidgets/QLabel>\n"},
             ["core/Session.h:2: core is GUI-free, yet includes <QPixmap> of QtGui",
              "core/Session.cpp:1: core is GUI-free, yet includes <QLabel> of QtWidgets"]),
            ("GUI-free file including another area's window file, made one by its own folder",
             {"web/Pages.cpp": '#include "web/Pages.h"\n#include "audio/Player.h"\n',
              "audio/Player.h": '#include "PlayerBase.h"\n',
              "audio/PlayerBase.h": "#include <QAudioSink>\n"},
             ["web/Pages.cpp:2: GUI-free web/Pages.cpp may not include the window file "
              "audio/Player.h"]),
            ("core including a window file of the platform",
             {"core/Store.cpp": '#include "platform/Boxes.h"\n',
              "platform/Boxes.h": "#include <QDialog>\n"},
             ["core/Store.cpp:1: GUI-free core/Store.cpp may not include the window file "
              "platform/Boxes.h"]),
            ("areas that each may include the other, in a circle",
             {"audio/A.cpp": '#include "web/B.h"\n',
              "web/B.cpp": '#include "publish/C.h"\n',
              "publish/C.cpp": '#include "audio/A.h"\n'},
             ["folder cycle: audio -> web -> publish -> audio"]),
            ("state fields written outside core",
             {"shell/Page.cpp": "void f() {\n"
                                "    State->FtpHost = x;\n"
                                "    main.State.CodeMode = QStringLiteral(\"code\");\n"
                                "    Session.State().PageLines.clear();\n"
                                "    State->PageLines << line;\n"
                                "    State->CaptureDevice++;\n"
                                "}\n",
              "options/Dialog.cpp": "State.FtpUser =\n    other;\n"},
             ["shell/Page.cpp:2", "shell/Page.cpp:3", "shell/Page.cpp:4", "shell/Page.cpp:5",
              "shell/Page.cpp:6", "options/Dialog.cpp:1", "state is written outside core"]),
            ("the state changed through a setter, a cast or a mutable reference",
             {"shell/Page.cpp": "State->SetPlayBtn(on);\n"
                                "static_cast<TUploadAccounts&>(State) = v.Accounts;\n"
                                "TPlayerChoice& choice = *State;\n"
                                "WizardState& State = Session.State;\n"},
             ["shell/Page.cpp:1", "shell/Page.cpp:2", "shell/Page.cpp:3", "shell/Page.cpp:4"]),
            ("a folder the layers do not know",
             {"extra/X.cpp": '#include "core/WizardState.h"\n'},
             ["extra/: folder has no place in the layers"]),
        ]
        for name, files, expected in cases:
            with self.subTest(name):
                rc, out = run(files)
                self.assertEqual(rc, 1, out)
                for text in expected:
                    self.assertIn(text, out)

    def test_allowed(self):
        rc, out = run({
            "shell/Main.cpp": '#include "options/OptionsUnit.h"\n#include "ui/Texts.h"\n',
            "options/OptionsRules.cpp": '#include "core/WizardState.h"\n#include "options/X.h"\n',
            # a dialog: a window file through its own header, so ui is open to it
            "options/OptionsUnit.h": "#include <QDialog>\n",
            "options/OptionsUnit.cpp": '#include "options/OptionsUnit.h"\n'
                                       '#include "ui/AlertForms.h"\n#include "audio/MP3Player.h"\n',
            "ui/Texts.cpp": '#include "core/TextCatalogue.h"\n#include "platform/Art.h"\n',
            "core/SettingsIO.cpp": '#include "platform/ProgramFolder.h"\n',
            # a GUI-free header of the platform whose source is a window file
            "platform/Worker.h": "#include <functional>\n",
            "platform/Worker.cpp": '#include "platform/Worker.h"\n#include <QWidget>\n',
            "web/PublishedSet.h": '#include "platform/Worker.h"\n#include <QFile>\n',
            # a name that is no folder of src/ is a system or local header
            "core/Other.cpp": '#include "QtCore/QString"\n#include <QtNetwork/QTcpSocket>\n',
            # the session writes the state; everyone else reads it
            "core/WizardSession.cpp": "State.FtpHost = host;\nState.SetPlayBtn(on);\n",
            "shell/Page.cpp": "Recorder->Device = State->CaptureDevice;\n"
                              "if (c.State == TCopyOutcome::Copied)\n"
                              "    failed.State = TCopyOutcome::Copied;\n"
                              "const TPlayerChoice& choice = *State;\n"
                              "ok = State->FtpHost == host && State->UsesSftp();\n"
                              "// State->FtpHost = x; was the old way\n"
                              "Session->SetSiteName(FTPEdit->text());\n",
        })
        self.assertEqual(rc, 0, out)

    def test_without_qt_headers(self):
        with tempfile.TemporaryDirectory() as tmp:
            (Path(tmp) / "src").mkdir()
            done = subprocess.run([sys.executable, CHECKER, "--qt-headers",
                                   str(Path(tmp) / "none"), str(Path(tmp) / "src")],
                                  capture_output=True, text=True)
        self.assertEqual(done.returncode, 2, done.stdout)
        self.assertIn("Qt's headers not found", done.stderr)


if __name__ == "__main__":
    CHECKER = sys.argv.pop(1)
    unittest.main()

#pragma once
// The main window with the options dialog and the alert dialogs it uses,
// and helpers that act on the dialog as a user does.

#include "WindowTestSupport.h"

#include "options/OptionsUnit.h"
#include "ui/AlertForms.h"
#include "shell/MainUnit1.h"
#include "shell/PeerWindows.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>

class OptionsTest : public WindowTest {
  protected:
    void TearDown() override {
        delete Main;
        WindowTest::TearDown();
    }
    // The wizard shown with its settings loaded; the dialog is not open yet.
    void Open() {
        Main = new TMainForm1;
        MakePeerWindows(*Main);
        Opt = Main->PeerWindows().OptionsForm;
        Main->move(100, 50);
        Main->show();
    }
    // What a modal showing does before the user acts.
    void ShowDialog() {
        Opt->setResult(mrNone);
        Opt->FormShow();
    }
    // The user picks a list entry.
    static void Pick(QComboBox* combo, const QString& text) {
        const int i = combo->findText(text);
        ASSERT_GE(i, 0) << text.toStdString();
        combo->setCurrentIndex(i);
        emit combo->activated(i);
    }
    // The user replaces the text of a settings combo by typing.
    static void Type(QComboBox* combo, const QString& text) {
        QLineEdit* edit = combo->lineEdit();
        edit->selectAll();
        QKeyEvent key(QEvent::KeyPress, text.isEmpty() ? Qt::Key_Backspace : Qt::Key_unknown,
                      Qt::NoModifier, text);
        QApplication::sendEvent(edit, &key);
    }
    int Result() const { return Opt->result(); }

    TMainForm1* Main = nullptr;
    TOptionsForm* Opt = nullptr;
};

// Every text of the main window and the alert dialogs comes from its own key
// of its own section: each key gets a value of its own, and the same keys in
// the other sections carry decoys that must never show.

#include "WindowTestSupport.h"

#include "audio/LevelChart.h"
#include "platform/Dialogs.h"
#include "publish/FTPSendUnit.h"
#include "ui/AlertForms.h"
#include "shell/MainUnit1.h"
#include "shell/PeerWindows.h"
#include "core/TextCatalogue.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <set>

namespace {

using MainCatalogueTest = WindowTest;

// Every text a window shows or keeps for its messages.
QStringList ShownTexts(QWidget* window) {
    QStringList texts{window->windowTitle(), window->toolTip()};
    for (QWidget* w : window->findChildren<QWidget*>()) {
        texts << w->toolTip() << w->windowTitle();
        if (auto* l = qobject_cast<QLabel*>(w))
            texts << l->text();
        else if (auto* b = qobject_cast<QAbstractButton*>(w))
            texts << b->text();
        else if (auto* g = qobject_cast<QGroupBox*>(w))
            texts << g->title();
        else if (auto* e = qobject_cast<QLineEdit*>(w))
            texts << e->text() << e->placeholderText();
        else if (auto* p = qobject_cast<QPlainTextEdit*>(w))
            texts << p->toPlainText();
        else if (auto* list = qobject_cast<QListWidget*>(w))
            for (int i = 0; i < list->count(); ++i)
                texts << list->item(i)->text();
    }
    return texts;
}

// The catalogue: own value "<prefix><key>" for the keys of `sections`, and
// "wrong" for the same keys in every other section the catalogue knows.
QByteArray Catalogue(const std::set<QString>& sections) {
    std::set<QString> allSections, keys, owned;
    for (const TCatalogueEntry& e : CatalogueDefaults()) {
        const QString section = QString::fromLatin1(e.Section);
        allSections.insert(section);
        if (sections.count(section)) {
            keys.insert(QString::fromLatin1(e.Key));
            owned.insert(section + ':' + e.Key);
        }
    }
    QByteArray text;
    for (const QString& section : allSections) {
        text += "[" + section.toLatin1() + "]\n";
        for (const QString& key : keys) {
            const QString own = section + ':' + key;
            text += key.toLatin1() + "=" + (owned.count(own) ? own.toLatin1() : "wrong") + "\n";
        }
    }
    return text;
}

} // namespace

TEST_F(MainCatalogueTest, EveryStringsKeyReachesTheMainWindowFromItsOwnSection) {
    WriteCatalogue(Catalogue({"Strings"}));
    // our own players, whose list entries the catalogue names
    for (const char* player : {"RoundButton", "SlimBar", "CompactPanel"})
        Touch(ProgramDir() + "SWF/" + player + ".swf");
    auto* main = new TMainForm1;
    MakePeerWindows(*main);
    main->show();
    QStringList texts = ShownTexts(main);
    for (const TCatalogueEntry& e : CatalogueDefaults())
        if (QLatin1String(e.Section) == QLatin1String("Strings"))
            texts << main->Msg(e.Key);
    texts << ApplicationTitle() << main->SourcePage().Chart1->Title()
          << main->SourcePage().Chart2->Title();
    // the site label's words for SFTP, shown once SFTP is chosen
    ChangeAccounts(main->Session, [](TUploadAccounts& a) { a.FtpSftp = true; });
    main->UploadPage().ShowSiteScheme();
    texts << main->UploadPage().FTPLabel->text();
    const QString all = texts.join(u'\x1f');
    EXPECT_FALSE(all.contains("wrong")) << "a text read from another section";
    for (const TCatalogueEntry& e : CatalogueDefaults()) {
        if (QLatin1String(e.Section) != QLatin1String("Strings") ||
            QLatin1String(e.Window) != QLatin1String("TMainForm1"))
            continue;
        // the name box's text gives way at once to the proposed free name,
        // whose base is fixed
        if (QLatin1String(e.Key) == QLatin1String("Step1FNameEdit"))
            continue;
        EXPECT_TRUE(all.contains(QStringLiteral("Strings:%1").arg(e.Key))) << e.Key;
    }
    delete main;
    SetApplicationTitle("Murmelo.NET");
}

TEST_F(MainCatalogueTest, AlertDialogsReadTheirOwnSections) {
    WriteCatalogue(Catalogue({"MessageForm", "MessageOKCancelForm", "AlertUploadForm"}));
    TMessageForm message;
    TMessageOKCancelForm okCancel;
    TMessageCloseForm closeForm;
    TAlertUploadForm reminder;
    struct Case {
        QString Shown, Expected;
    } cases[] = {
        {message.windowTitle(), "MessageForm:MessageFormCpt"},
        {message.NotShowCheckBox->text(), "MessageForm:NotShowChk"},
        {message.OkButton->text(), "MessageForm:OkBtn"},
        {okCancel.windowTitle(), "MessageOKCancelForm:MessageOKCancelFormCpt"},
        {okCancel.NotShowCheckBox->text(), "MessageOKCancelForm:NotShowChk"},
        {okCancel.Button1->text(), "MessageOKCancelForm:CancelBtn"},
        {okCancel.OkButton->text(), "MessageOKCancelForm:OkButton"},
        // the no-close dialog reads the Continue/Cancel dialog's section
        {closeForm.windowTitle(), "MessageOKCancelForm:MessageOKCancelFormCpt"},
        {closeForm.NotShowCheckBox->text(), "MessageOKCancelForm:NotShowChk"},
        {closeForm.OkButton->text(), "MessageOKCancelForm:OkButton"},
        {reminder.windowTitle(), "AlertUploadForm:AlertUploadFormCpt"},
        {reminder.FtpInfoButton->text(), "AlertUploadForm:FtpInfoBtn"},
        {reminder.ContinueButton->text(), "AlertUploadForm:ContinueBtn"},
        {reminder.RemindCheckBox->text(), "AlertUploadForm:RemindChk"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.Shown, c.Expected);
    // and every key of those sections has a place above
    std::set<QString> covered;
    for (const Case& c : cases)
        covered.insert(c.Expected);
    for (const TCatalogueEntry& e : CatalogueDefaults()) {
        const QString section = QString::fromLatin1(e.Section);
        if (section == "MessageForm" || section == "MessageOKCancelForm" ||
            section == "AlertUploadForm") {
            EXPECT_TRUE(covered.count(section + ":" + e.Key)) << e.Key;
        }
    }
}

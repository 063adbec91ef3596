// Step 2: the players in the players folder, the buttons and options of the
// chosen one, its parameter file and the live sample.

#include "core/WizardSession.h"
#include "shell/Pages.h"
#include "shell/SampleBrowser.h"
#include "ui/AlertForms.h"
#include "ui/Texts.h"
#include "web/LinkOptionsUnit.h"
#include "web/PlayerStyles.h"
#include "web/PublishedPage.h"

#include <QCheckBox>
#include <QDir>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QUrl>

namespace {
// where a list entry keeps the player's own name
constexpr int kPlayerRole = Qt::UserRole;

// Runs the options group's resize handler whenever its size changes.
class TResizeWatch : public QObject {
  public:
    TResizeWatch(QObject* parent, std::function<void()> onResize)
        : QObject(parent), OnResize(std::move(onResize)) {}

  protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() == QEvent::Resize)
            OnResize();
        return QObject::eventFilter(watched, e);
    }

  private:
    std::function<void()> OnResize;
};
} // namespace

void TPlayerPage::Wire() {
    // the file system's order is no order; the players come sorted by name
    swfList->setSortingEnabled(false);
    // One path for a click, the arrow keys and a choice made by the program:
    // the selection. A click makes the item current before it selects it, so
    // the current item's signal would still see the previous choice.
    connect(swfList, &QListWidget::itemSelectionChanged, this, [this] { swfListClick(); });
    connect(PlayBtnCheck, &QCheckBox::toggled, this, &TPlayerPage::PlayBtnCheckChange);
    connect(PauseBtnCheck, &QCheckBox::toggled, this, &TPlayerPage::PauseBtnCheckChange);
    connect(StopBtnCheck, &QCheckBox::toggled, this, &TPlayerPage::StopBtnCheckChange);
    connect(AutoStartCheck, &QCheckBox::toggled, this, &TPlayerPage::AutoStartCheckChange);
    buttonsGroup->installEventFilter(new TResizeWatch(this, [this] { SpreadOptions(); }));
    connect(LinkOptionsBtn, &QPushButton::clicked, this, &TPlayerPage::LinkOptionsBtnClick);
}

QString TPlayerPage::SelectedPlayer() const {
    const QList<QListWidgetItem*> chosen = swfList->selectedItems();
    return chosen.isEmpty() ? QString() : chosen.first()->data(kPlayerRole).toString();
}

void TPlayerPage::GetSWFs() {
    const QSignalBlocker quiet(swfList);
    swfList->clear();
    // the entry reads well; the player stays known by its own name
    const QStringList players = ListPlayers(State->SwfFolder);
    const QStringList labels = PlayerLabels(players, ProgramCatalogue());
    for (qsizetype i = 0; i < players.size(); ++i) {
        auto* item = new QListWidgetItem(labels[i], swfList);
        item->setData(kPlayerRole, players[i]);
    }
    swfList->setCurrentItem(nullptr);
}

void TPlayerPage::SelectFirstPlayer() {
    if (swfList->count() == 0)
        return;
    {
        const QSignalBlocker quiet(swfList);
        swfList->setCurrentRow(0);
    }
    swfListClick();
}

bool TPlayerPage::MakeTxtFile() {
    const QString player = SelectedPlayer();
    Session->SetParamLine(PlayerParamString(PlayerOptionsOf(*State, *State), TParamUse::Sample));
    QString why;
    if (!WriteSampleParamFile(State->SwfFolder, player, PlayerOptionsOf(*State, *State), &why)) {
        ShowException(
            QStringLiteral("Cannot create file \"%1\". %2")
                .arg(QDir::toNativeSeparators(State->SwfFolder + player + QStringLiteral(".txt")),
                     why));
        return false;
    }
    return true;
}

void TPlayerPage::swfListClick() {
    if (SelectedPlayer().isEmpty())
        return;
    if (!MakeTxtFile())
        return;
    // the published set and its upload belonged to the previous choice
    Session->ChoosePlayer(SelectedPlayer());
    const QUrl sample = QUrl::fromLocalFile(State->TemplateFileName);
    WB2->Navigate(sample);
    Host->SampleChosen(sample);
}

// A player keeps a Play button or starts by itself (the rule of the player
// choice); the other box only shows what the rule made of it.
void TPlayerPage::PlayBtnCheckChange() {
    Session->SetPlayBtn(PlayBtnCheck->isChecked());
    {
        const QSignalBlocker quiet(AutoStartCheck);
        AutoStartCheck->setChecked(State->AutoStart);
    }
    swfListClick();
}

void TPlayerPage::AutoStartCheckChange() {
    Session->SetAutoStart(AutoStartCheck->isChecked());
    {
        const QSignalBlocker quiet(PlayBtnCheck);
        PlayBtnCheck->setChecked(State->PlayBtn);
    }
    swfListClick();
}

void TPlayerPage::StopBtnCheckChange() {
    Session->SetStopBtn(StopBtnCheck->isChecked());
    swfListClick();
}

void TPlayerPage::PauseBtnCheckChange() {
    Session->SetPauseBtn(PauseBtnCheck->isChecked());
    swfListClick();
}

void TPlayerPage::LinkOptionsBtnClick() {
    TLinkOptionsForm* dialog = Peers().LinkOptionsForm;
    if (!dialog)
        return;
    const TLinkOptions before = *State;
    dialog->SetValues(before);
    CentreOn(dialog, Host->Window());
    if (ShowAlertModal(dialog) == mrOk)
        Session->SetLinkOptions(dialog->Values());
    // accepted changes show in the sample at once, like the option boxes
    if (!(static_cast<const TLinkOptions&>(*State) == before))
        swfListClick();
}

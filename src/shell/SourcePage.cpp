// Step 1: the source of the recording, its transport buttons and level
// charts, and the encoding progress.

#include "audio/DspRecorder.h"
#include "audio/LevelChart.h"
#include "audio/LevelMeter.h"
#include "audio/MP3Player.h"
#include "core/TextCatalogue.h"
#include "core/Transport.h"
#include "platform/Art.h"
#include "shell/PageParts.h"
#include "shell/Pages.h"
#include "ui/Texts.h"
#include "ui/Widgets.h"

#include <QCheckBox>
#include <QEvent>
#include <QFontMetrics>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QRadioButton>
#include <QVBoxLayout>

using namespace PageParts;

namespace {
// Shows and hides one widget whenever the watched one is shown or hidden.
class TVisibilityFollower : public QObject {
  public:
    // The filter is parented to the watched widget, so it is deleted along with it.
    TVisibilityFollower(QWidget* watched, QWidget* follower) : QObject(watched), f_(follower) {}
    bool eventFilter(QObject* watched, QEvent* e) override {
        // ShowToParent and HideToParent arrive when the watched widget itself is shown or hidden,
        // not when an ancestor is, so the follower copies only the name box's own show and hide
        // calls.
        if (e->type() == QEvent::ShowToParent)
            f_->show();
        else if (e->type() == QEvent::HideToParent)
            f_->hide();
        // The event is passed on, never swallowed.
        return QObject::eventFilter(watched, e);
    }

  private:
    QWidget* f_;
};

// A check box does not wrap its text: break it into lines that fit beside
// the box.
QString WrapToWidth(const QString& text, QCheckBox* box) {
    const QFontMetrics fm(box->font());
    // Room is the box width less its icon width and 12 px; with the 266 px box and a 16 px icon, a
    // line may take 238 px.
    const int room = box->width() - box->iconSize().width() - 12;
    QStringList lines;
    QString line;
    // Splitting skips empty parts, so repeated spaces collapse into one.
    for (const QString& word : text.split(u' ', Qt::SkipEmptyParts)) {
        const QString longer = line.isEmpty() ? word : line + u' ' + word;
        // A word starts a new line only when the current line is non-empty, so a single word wider
        // than the room stays whole on its own line.
        if (!line.isEmpty() && fm.horizontalAdvance(longer) > room) {
            lines << line;
            line = word;
        } else {
            line = longer;
        }
    }
    if (!line.isEmpty())
        lines << line;
    return lines.join(u'\n');
}
} // namespace

// Builds the left column (source group with the list or name box, then the encoding progress) and
// the right column (transport buttons over two level-chart panels).
TSourcePage::TSourcePage() : TWizardPage(1) {
    BuildBanner(LMDLabel2, &LMDLabel3, &LMDLabel1);
    named(LMDLabel2, "LMDLabel2");
    named(LMDLabel3, "LMDLabel3");
    named(LMDLabel1, "LMDLabel1");

    sourceGroup = group(this, "sourceGroup", {8, 68, 290, 196});
    RecRadio = named(new QRadioButton(sourceGroup), "RecRadio");
    RecRadio->setGeometry(12, 22, 130, 20);
    PlayRadio = named(new QRadioButton(sourceGroup), "PlayRadio");
    PlayRadio->setGeometry(145, 22, 140, 20);
    FilesList = named(new QListWidget(sourceGroup), "FilesList");
    FilesList->setGeometry(12, 48, 266, 108);
    // Sorting keeps the recordings in alphabetical order however they are added.
    FilesList->setSortingEnabled(true);
    // The name caption, edit and polish box lie within the list's area (y 48 to 156), so they take
    // its place when the list is hidden.
    FnameLabel = label(sourceGroup, "FnameLabel", {12, 56, 266, 18});
    FnameEdit = named(new QLineEdit(sourceGroup), "FnameEdit");
    FnameEdit->setGeometry(12, 76, 266, 24);
    FnameLabel->setBuddy(FnameEdit);
    PolishCheck = named(new QCheckBox(sourceGroup), "PolishCheck");
    PolishCheck->setGeometry(12, 106, 266, 50);
    // The box belongs to a new recording: it comes and goes with the name box,
    // in the place the list of existing files takes otherwise.
    FnameEdit->installEventFilter(new TVisibilityFollower(FnameEdit, PolishCheck));
    RecOptionsBtn = button(sourceGroup, "RecOptionsBtn", {12, 162, 120, kBtnH});
    imgHelp1 = helpImage(sourceGroup, "imgHelp1", {136, 164});
    ImportBtn = button(sourceGroup, "ImportBtn", {176, 162, 80, kBtnH});
    imgHelp2 = helpImage(sourceGroup, "imgHelp2", {260, 164});

    controlsGroup = group(this, "controlsGroup", {306, 68, 296, 92});
    // Each Btn refers to the page's member pointers, so the loop fills imgPlay, imgPlayDisabled,
    // PlayLabel and the rest directly.
    struct Btn {
        TImageButton*& img;
        QLabel*& twin;
        TEffectLabel*& cap;
        const char *name, *twinName, *capName, *art;
    };
    Btn btns[] = {
        {imgPlay, imgPlayDisabled, PlayLabel, "imgPlay", "imgPlayDisabled", "PlayLabel", "play"},
        {imgPause, imgPauseDisabled, PauseLabel, "imgPause", "imgPauseDisabled", "PauseLabel",
         "pause"},
        {imgStop, imgStopDisabled, StopLabel, "imgStop", "imgStopDisabled", "StopLabel", "stop"},
        {imgRec, imgRecDisabled, RecLabel, "imgRec", "imgRecDisabled", "RecLabel", "rec"},
    };
    // Buttons go at x 22, 92, 162 and 232, each 44 px wide with 26 px between.
    int x = 22;
    for (Btn& b : btns) {
        b.img = named(new TImageButton(controlsGroup), b.name);
        b.img->setGeometry(x, 20, 44, 44);
        b.img->setArt(QString::fromLatin1(b.art), QSize(40, 40));
        // The greyed twin sits exactly above its button and swallows clicks.
        b.twin = named(new QLabel(controlsGroup), b.twinName);
        b.twin->setGeometry(x, 20, 44, 44);
        b.twin->setAlignment(Qt::AlignCenter);
        // The greyed art is named after the button's art with a suffix, such as play_disabled.
        b.twin->setPixmap(ArtPixmap(QString::fromLatin1(b.art) + "_disabled", QSize(40, 40), this));
        b.twin->raise();
        b.cap = named(new TEffectLabel(controlsGroup), b.capName);
        // The 60 px caption starts 8 px left of the 44 px button, centring it: (60 - 44) / 2 = 8.
        b.cap->setGeometry(x - 8, 66, 60, 18);
        x += 70;
    }

    LeftChanPanel = named(new QFrame(this), "LeftChanPanel");
    LeftChanPanel->setGeometry(306, 166, 146, 120);
    RightChanPanel = named(new QFrame(this), "RightChanPanel");
    RightChanPanel->setGeometry(456, 166, 146, 120);
    // Both panels get the same sunken frame and a 2 px-margin layout that the level chart fills.
    for (QWidget* p : {LeftChanPanel, RightChanPanel}) {
        static_cast<QFrame*>(p)->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
        auto* lay = new QVBoxLayout(p);
        lay->setContentsMargins(2, 2, 2, 2);
    }
    Chart1 = named(new TLevelChart(LeftChanPanel), "Chart1");
    Chart2 = named(new TLevelChart(RightChanPanel), "Chart2");
    LeftChanPanel->layout()->addWidget(Chart1);
    RightChanPanel->layout()->addWidget(Chart2);

    encodeGroup = group(this, "encodeGroup", {8, 270, 290, 64});
    MP3Progress = named(new QProgressBar(encodeGroup), "MP3Progress");
    MP3Progress->setGeometry(12, 26, 266, 22);
    // The bar counts in percent, 0 to 100.
    MP3Progress->setRange(0, 100);
    MP3Progress->setValue(0);
    BuildBottomBar();
}

void TSourcePage::LoadTexts(const TTextCatalogue& cat) {
    TWizardPage::LoadTexts(cat);
    const auto T = StringsOf(cat);
    const auto parts = PartsOf(cat);
    caption(LMDLabel2, T("Step1RecVoiceLbl"));
    caption(LMDLabel3, T("Step1SelRecordingLbl"));
    caption(LMDLabel1, T("Step1Step1Lbl"));
    sourceGroup->setTitle(T("Step1AudSrcGrp"));
    RecRadio->setText(T("Step1NewRecRadio"));
    PlayRadio->setText(T("Step1ExtRecRadio"));
    FnameLabel->setText(T("Step1RecNameLbl"));
    FnameEdit->setText(T("Step1FNameEdit"));
    RecOptionsBtn->setText(T("Step1RecOptBtn"));
    ImportBtn->setText(T("Step1ImportBtn"));
    controlsGroup->setTitle(T("Step1RecCntrlGrp"));
    PlayLabel->setText(LabelText(T("Step1PlayLbl")));
    PauseLabel->setText(LabelText(T("Step1PauseLbl")));
    StopLabel->setText(LabelText(T("Step1StopLbl")));
    RecLabel->setText(LabelText(T("Step1RecLbl")));
    Chart1->SetTitle(T("Step1LeftChnlChart"));
    Chart2->SetTitle(T("Step1RightChnlChart"));
    encodeGroup->setTitle(T("Step1EncodePrcGrp"));
    hint(FilesList, T("Step1FilesListHint"));
    hint(imgHelp1, JoinCR(parts({"Step1imgHelp1Hint0", "Step1imgHelp1Hint1"}), 2));
    hint(imgHelp2, JoinCR(parts({"Step1imgHelp2Hint0", "Step1imgHelp2Hint1"}), 2));
    // Wrapped here, after the box has its 266 px width from the constructor, because WrapToWidth
    // measures against that width.
    PolishCheck->setText(WrapToWidth(T("Step1PolishCheck"), PolishCheck));
    hint(PolishCheck, T("Step1PolishCheckHint"));
}

// The four arrays are parallel, in the order Play, Pause, Stop, Rec; an inactive button gets its
// greyed twin shown over it and a sunken caption, an active one an extruded caption.
void TSourcePage::ShowTransport(const TTransportButtons& b) {
    const bool active[4] = {b.Play, b.Pause, b.Stop, b.Rec};
    TImageButton* imgs[4] = {imgPlay, imgPause, imgStop, imgRec};
    QLabel* twins[4] = {imgPlayDisabled, imgPauseDisabled, imgStopDisabled, imgRecDisabled};
    TEffectLabel* caps[4] = {PlayLabel, PauseLabel, StopLabel, RecLabel};
    for (int i = 0; i < 4; ++i) {
        twins[i]->setVisible(!active[i]);
        // a covered button is out of the keyboard's reach as well
        imgs[i]->setEnabled(active[i]);
        caps[i]->setStyle3D(active[i] ? TEffectLabel::tdExtrude : TEffectLabel::tdSunken);
    }
}

void TSourcePage::SetButtonsEnabled(bool enabled) {
    // The transport buttons and radios are not touched here; ShowTransport and SetRadiosEnabled
    // handle them.
    for (QWidget* w : std::initializer_list<QWidget*>{BackBtn, NextBtn, ImportBtn, RecOptionsBtn})
        w->setEnabled(enabled);
}

void TSourcePage::SetRadiosEnabled(bool enabled) {
    PlayRadio->setEnabled(enabled);
    RecRadio->setEnabled(enabled);
}

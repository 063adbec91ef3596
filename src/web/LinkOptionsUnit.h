#pragma once
// The dialog for the player's end-of-play link: no link at all, or the link
// with a reseller's affiliate identifier. Its wording is fixed; it reads
// nothing from the catalogue.

#include "core/WizardState.h"

#include <QDialog>
#include <QString>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPixmap;
class QPushButton;

class TLinkOptionsForm : public QDialog {
    Q_OBJECT
  public:
    explicit TLinkOptionsForm(QWidget* parent = nullptr);

    // Takes the main window's logo picture; called once, after creation.
    void FormCreate(const QPixmap& mainLogo);

    // The values each opening starts from; the owner sets them before
    // showing the dialog.
    void SetValues(const TLinkOptions& values);
    // The edited values; the owner takes them when the dialog closed with OK.
    const TLinkOptions& Values() const { return Work; }

    TLinkOptions Given;
    TLinkOptions Work;

    Q_INVOKABLE void FormShow();
    void AffiliateEditChange();
    void ResellerCheckChange();
    void LinkCheckChange();
    void OKBtnClick();
    void CancelBtnClick();
    void TellMeMoreBtnClick();
    void SignUpClick();

    // the maker's reseller pages
    static const char* const kResellerInfoUrl;
    static const char* const kResellerSignUpUrl;

    QLabel* LMDLabel21 = nullptr; // heading
    QLabel* Logo = nullptr;
    QGroupBox* chanGroup = nullptr;
    QLabel* LMDLabel12 = nullptr; // explanation
    QPushButton* TellMeMoreBtn = nullptr;
    QGroupBox* LMDGroupBox1 = nullptr;
    QCheckBox* ResellerCheck = nullptr;
    QLabel* LMDLabel3 = nullptr;
    QLabel* LMDSimpleLabel1 = nullptr; // sign-up link
    QLabel* LMDLabel2 = nullptr;
    QLineEdit* AffiliateEdit = nullptr;
    QLabel* LMDLabel1 = nullptr; // note
    QGroupBox* LMDGroupBox2 = nullptr;
    QCheckBox* LinkCheck = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

  public slots:
    void reject() override; // Escape and the close box count as Cancel

  protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
};

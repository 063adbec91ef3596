#pragma once

#include "FlashCheck.h"

#include <memory>

class QApplication;

namespace flashcheck {

// The question box (QMessageBox) and browser launcher where the build uses Qt. The application
// object is only made when the question is actually asked, so a current player needs no display.
class DesktopPrompt : public DownloadPrompt {
  public:
    DesktopPrompt();
    ~DesktopPrompt() override;

    bool askYesNo(std::string_view text, std::string_view caption) override;
    void openAddress(std::string_view address) override;

  private:
    void ensureApplication();

    // QApplication keeps references to these for its whole life.
    int m_argc = 1;
    char m_programName[11] = "flashcheck";
    char* m_argv[2] = {m_programName, nullptr};
    std::unique_ptr<QApplication> m_app;
};

} // namespace flashcheck

/*
 * Chooses the platform pieces at compile time (the registry and message box on Windows, the export
 * file and Qt prompt elsewhere), then runs the check.
 */
#include "FlashCheck.h"

#ifdef _WIN32
#include "WindowsDesktop.h"
#else
#include "ClassesRoot.h"
#include "DesktopPrompt.h"
#endif

// No arguments are taken; the exit code is always 0.
int main(int, char**) {
#ifdef _WIN32
    const flashcheck::RegistryClassesRoot root;
    flashcheck::MessageBoxPrompt prompt;
#else
    const flashcheck::RegFileClassesRoot root(flashcheck::RegFileClassesRoot::defaultFilePath());
    flashcheck::DesktopPrompt prompt;
#endif
    return flashcheck::runFlashCheck(root, prompt);
}

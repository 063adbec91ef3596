#include "publish/SystemSound.h"

#include <QApplication>

namespace {
SystemSound::Hook& CurrentHook() {
    static SystemSound::Hook hook;
    return hook;
}
} // namespace

void SystemSound::SetHook(Hook hook) {
    CurrentHook() = std::move(hook);
}

void SystemSound::Play(const QString& name) {
    if (CurrentHook()) {
        CurrentHook()(name);
        return;
    }
    // The desktop has no named event sounds to ask for; its bell is the
    // nearest thing and returns at once.
    QApplication::beep();
}

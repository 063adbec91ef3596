#pragma once
// Plays one of the desktop's named event sounds without waiting for it.
// Tests install a hook that records the names instead.

#include <QString>
#include <functional>

namespace SystemSound {
void Play(const QString& name);
using Hook = std::function<void(const QString& name)>;
void SetHook(Hook hook); // an empty hook restores the desktop
} // namespace SystemSound

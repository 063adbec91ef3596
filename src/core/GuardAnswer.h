#pragma once
// What a guarded move of the wizard answers: go ahead, a refusal, or a
// question the user answers first. Refusals and questions name the message
// of the text catalogue that the window shows, with the values for its
// placeholders, so the rules never hold a text of their own.

#include <QString>
#include <QStringList>

struct TGuardAnswer {
    enum TKind { Allowed, Refused, Confirm };
    TKind Kind = Allowed;
    QString Key;      // catalogue key of the message (not for Allowed)
    QStringList Args; // for the message's %1, %2, ...
    // A message made of two catalogue texts around one value: Key, the
    // value (Args[0]), then KeyAfter.
    QString KeyAfter;

    bool IsAllowed() const { return Kind == Allowed; }
    static TGuardAnswer Allow() { return {}; }
    static TGuardAnswer Refuse(const char* key, QStringList args = {}) {
        return {Refused, QString::fromLatin1(key), std::move(args), {}};
    }
    static TGuardAnswer Ask(const char* key) { return {Confirm, QString::fromLatin1(key), {}, {}}; }
    static TGuardAnswer RefuseAround(const char* key, QString value, const char* keyAfter) {
        return {Refused, QString::fromLatin1(key), {std::move(value)}, QString::fromLatin1(keyAfter)};
    }
    bool operator==(const TGuardAnswer&) const = default;
};

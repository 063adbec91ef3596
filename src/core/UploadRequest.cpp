/*
 * Turns the account edits into a host, user, password and folder, and splits an optional port off
 * the host text. The upload request then gets that port, or the protocol's default port.
 */
#include "core/UploadRequest.h"

TUploadAccount UploadAccountFor(bool ownServerMode, const TUploadAccountEdits& edits) {
    if (ownServerMode)
        return {edits.Host, edits.User, edits.Pass, edits.Folder};
    // Hosted mode: the user name plus the hosted suffix serves as both the host and the login.
    const QString hosted = edits.User + QLatin1String(HostedDomainSuffix);
    return {hosted, hosted, edits.Pass, edits.Folder};
}

// Examples: "[::1]:2121" gives host ::1 and port 2121; "[::1]" keeps the default port; "host:21"
// gives host and 21; "fe80::1" has two colons and stays whole with the default. "host:" and
// "host:70000" set Ok to false.
TSiteName ParseSiteName(const QString& text, quint16 defaultPort) {
    const QString t = text.trimmed();
    TSiteName site{t, defaultPort, true};
    QString port;
    if (t.startsWith(QLatin1Char('['))) {
        const qsizetype close = t.indexOf(QLatin1Char(']'));
        if (close < 0)
            return site; // not an address form we know: the lookup will say so
        site.Host = t.mid(1, close - 1);
        const QString rest = t.mid(close + 1);
        if (rest.isEmpty())
            return site;
        if (!rest.startsWith(QLatin1Char(':'))) {
            site.Ok = false;
            return site;
        }
        port = rest.mid(1);
    } else {
        const qsizetype colon = t.indexOf(QLatin1Char(':'));
        if (colon < 0 || t.indexOf(QLatin1Char(':'), colon + 1) >= 0)
            return site; // no port, or a bare IPv6 address
        site.Host = t.left(colon);
        port = t.mid(colon + 1);
    }
    // digits only: "+21" or " 21" are no port numbers
    bool ok = !port.isEmpty() && port.size() <= 5;
    for (const QChar c : port)
        ok = ok && c >= QLatin1Char('0') && c <= QLatin1Char('9');
    // toUInt runs only on one to five digits, so it cannot overflow before the range check; an
    // empty or non-digit port becomes 0 and fails.
    const uint value = ok ? port.toUInt() : 0;
    if (value < 1 || value > 65535) {
        site.Ok = false;
        return site;
    }
    site.Port = quint16(value);
    return site;
}

quint16 DefaultPortOf(TUploadProtocol protocol) {
    return protocol == TUploadProtocol::Sftp ? 22 : 21;
}

TUploadRequest UploadRequestOf(const TUploadAccount& account, TUploadProtocol protocol,
                               bool passive, const QStringList& files, quint16 defaultPort) {
    // A zero defaultPort means the protocol's own port: 22 for SFTP, 21 otherwise.
    const quint16 port = defaultPort ? defaultPort : DefaultPortOf(protocol);
    const TSiteName site = ParseSiteName(account.Host, port);
    TUploadRequest r;
    // The split-off host part is used even when the port was rejected.
    r.Host = site.Host;
    // a port the guards let through is a good one; otherwise the default
    r.Port = site.Ok ? site.Port : port;
    r.User = account.User;
    r.Password = account.Pass;
    r.Folder = account.Folder;
    r.Protocol = protocol;
    r.Passive = passive;
    r.Files = files;
    return r;
}

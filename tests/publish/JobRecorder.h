#pragma once
// Runs upload jobs as the upload window does, without a window: builds each
// request from an account and its modes, answers the job's questions and
// records everything the job reports.

#include "core/UploadRequest.h"
#include "publish/FtpClient.h"
#include "publish/SftpClient.h"
#include "publish/UploadJob.h"

#include <QStringList>
#include <functional>
#include <utility>
#include <vector>

// Client settings for a job's next clients, applied once each is made:
// shorter timeouts, a test's own key folder and the like.
struct TClientTuning {
    std::vector<std::function<void(TFtpClient&)>> Ftp;
    std::vector<std::function<void(TSftpClient&)>> Sftp;

    void Attach(TUploadJob& job) {
        QObject::connect(&job, &TUploadJob::ClientReady, [this](TTransferClient* c) {
            if (auto* ftp = qobject_cast<TFtpClient*>(c))
                for (const auto& tune : Ftp)
                    tune(*ftp);
            if (auto* sftp = qobject_cast<TSftpClient*>(c))
                for (const auto& tune : Sftp)
                    tune(*sftp);
        });
    }
};

class TJobRecorder : public TUploadQuestions {
  public:
    // the account and modes of the next request
    QString Host = "127.0.0.1", User = "tester", Pass = "s3cret!", Folder;
    bool Passive = false, Tls = false, Sftp = false;
    QStringList Files;
    QString KnownHostsFile, KnownCertsFile;

    // the answers
    bool TrustKeys = false, TrustCerts = false;
    QStringList KeyQuestions; // "server|type|fingerprint"
    std::vector<TServerCertificate> Asked;
    QStringList CertQuestions;

    // what the job reported
    QStringList Log, ServerMessages, Statuses;
    std::vector<int> Errors;
    QStringList ErrorTexts;
    std::vector<std::pair<qint64, qint64>> FileStarts; // (file index, size)
    std::vector<qint64> Progress;
    QStringList ProgressTexts;
    int Started = 0, Completed = 0, Closed = 0;
    bool Ok = false; // the last outcome
    std::vector<TUploadOutcome> Outcomes;

    TUploadRequest Request(quint16 defaultPort) const {
        const TUploadProtocol protocol = Sftp  ? TUploadProtocol::Sftp
                                         : Tls ? TUploadProtocol::FtpTls
                                               : TUploadProtocol::Ftp;
        TUploadRequest r =
            UploadRequestOf({Host, User, Pass, Folder}, protocol, Passive, Files, defaultPort);
        r.KnownHostsFile = KnownHostsFile;
        r.KnownCertsFile = KnownCertsFile;
        return r;
    }

    // Listens to `job` (once per job) and answers its questions. The
    // recorder may be assigned afresh between runs; it stays attached.
    void Attach(TUploadJob& job) {
        job.SetQuestions(this);
        QObject::connect(&job, &TUploadJob::Started, [this] { ++Started; });
        QObject::connect(&job, &TUploadJob::LogLine, [this](const QString& l) { Log << l; });
        QObject::connect(&job, &TUploadJob::Status, [this](const QString& t) { Statuses << t; });
        QObject::connect(&job, &TUploadJob::ServerMessage,
                         [this](const QString& l) { ServerMessages << l; });
        QObject::connect(&job, &TUploadJob::FileStarted, [this](qint64 size) {
            FileStarts.push_back({qint64(FileStarts.size()), size});
            Progress.push_back(0);
        });
        QObject::connect(&job, &TUploadJob::Progress, [this](qint64 sent, const QString& text) {
            Progress.push_back(sent);
            ProgressTexts << text;
        });
        QObject::connect(&job, &TUploadJob::Failed, [this](int code, const TUploadErrorMessage& m) {
            Errors.push_back(code);
            ErrorTexts << m.Text;
        });
        QObject::connect(&job, &TUploadJob::Finished, [this](const TUploadOutcome& o) {
            Outcomes.push_back(o);
            Ok = o.Ok;
            if (o.Ok)
                ++Completed;
            ++Closed;
        });
    }

    // Forgets what was reported; the account, modes and tuning stay.
    void ClearRecord() {
        KeyQuestions.clear();
        Asked.clear();
        CertQuestions.clear();
        Log.clear();
        ServerMessages.clear();
        Statuses.clear();
        Errors.clear();
        ErrorTexts.clear();
        FileStarts.clear();
        Progress.clear();
        ProgressTexts.clear();
        Started = Completed = Closed = 0;
        Ok = false;
        Outcomes.clear();
    }

    bool TrustHostKey(const QString& server, const QString& type, const QString& fp) override {
        KeyQuestions << server + "|" + type + "|" + fp;
        return TrustKeys;
    }
    bool TrustCertificate(const TServerCertificate& c, const QString& question) override {
        Asked.push_back(c);
        CertQuestions << question;
        return TrustCerts;
    }
};

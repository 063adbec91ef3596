// The kept fuzz corpus, the seeds and the inputs kept from findings, each fed
// to its reader through the fuzz target's own checks, so a regression on any
// kept input fails here without a fuzzing build.

#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <gtest/gtest.h>
#include <ostream>

extern "C" {
int FuzzOne_mpegaudio(const uint8_t* data, size_t size);
int FuzzOne_id3v2(const uint8_t* data, size_t size);
int FuzzOne_id3v1(const uint8_t* data, size_t size);
int FuzzOne_store(const uint8_t* data, size_t size);
int FuzzOne_catalogue(const uint8_t* data, size_t size);
int FuzzOne_ftpreply(const uint8_t* data, size_t size);
int FuzzOne_flashcheck(const uint8_t* data, size_t size);
}

void FuzzCheckFailed(const char* cond, const char* file, int line) {
    ADD_FAILURE_AT(file, line) << "check failed: " << cond;
}

namespace {

struct Target {
    const char* Name;
    int (*Run)(const uint8_t*, size_t);
};

void PrintTo(const Target& t, std::ostream* os) {
    *os << t.Name;
}

const Target kTargets[] = {
    {"mpegaudio", FuzzOne_mpegaudio}, {"id3v2", FuzzOne_id3v2},
    {"id3v1", FuzzOne_id3v1},         {"store", FuzzOne_store},
    {"catalogue", FuzzOne_catalogue}, {"ftpreply", FuzzOne_ftpreply},
    {"flashcheck", FuzzOne_flashcheck},
};

QStringList FilesIn(const QString& dir) {
    QStringList files;
    QDirIterator it(dir, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    files.sort();
    return files;
}

class CorpusReplay : public ::testing::TestWithParam<Target> {};

TEST_P(CorpusReplay, EveryKeptInputPassesTheTargetsChecks) {
    const QString name = QString::fromLatin1(GetParam().Name);
    const QString fuzz = QStringLiteral(MURMELO_FUZZ_DIR);
    const QStringList corpus = FilesIn(fuzz + "/corpus/" + name);
    // a target without its kept corpus would pass here on nothing
    ASSERT_FALSE(corpus.isEmpty()) << "no kept corpus for " << name.toStdString();
    const QStringList files = corpus + FilesIn(fuzz + "/seeds/" + name) +
                              FilesIn(QStringLiteral(MURMELO_READER_REGRESSIONS) + '/' + name);
    for (const QString& path : files) {
        SCOPED_TRACE(path.toStdString());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        QElapsedTimer clock;
        clock.start();
        GetParam().Run(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()));
        // what the fuzzers count as a hang
        EXPECT_LT(clock.elapsed(), 1000);
    }
}

INSTANTIATE_TEST_SUITE_P(Targets, CorpusReplay, ::testing::ValuesIn(kTargets),
                         [](const ::testing::TestParamInfo<Target>& info) {
                             return std::string(info.param.Name);
                         });

} // namespace

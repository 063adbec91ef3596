/*
 * Runs a private pulseaudio server as a child process in a fresh temporary folder, and a
 * background thread that writes 20 ms chunks of sine tone or queued samples into the server's pipe
 * source at real-time pace. Start must come first: it makes the folder, forks and execs the
 * server, polls until it answers, opens the fifo, points this process's PULSE_SERVER and
 * XDG_RUNTIME_DIR at the server and starts the feeder. Stop undoes these steps in reverse order
 * and checks each one first, so it can run when nothing was started. Play and the feeder share
 * play_ and playAt_ under playMutex_, while the tone frequency and the byte count are atomics.
 */
#include "PulseFixture.h"

#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace murmelo::test {

namespace {

// Returns the first PATH entry holding an executable with this name, or an empty string. An empty
// entry means the current folder, and "start <= p.size()" lets a trailing colon count as one: "a:"
// tries "a/prog" and then "./prog". When PATH is unset, "/usr/bin:/bin" is searched.
std::string FindOnPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::string p = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    while (start <= p.size()) {
        const size_t end = p.find(':', start);
        const std::string dir =
            p.substr(start, end == std::string::npos ? std::string::npos : end - start);
        const std::string candidate = (dir.empty() ? "." : dir) + "/" + program;
        if (access(candidate.c_str(), X_OK) == 0)
            return candidate;
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return {};
}

// Polls without blocking: true only once the child has ended and been reaped, and false while it
// runs or on error.
bool Exited(pid_t pid, int* status) {
    return waitpid(pid, status, WNOHANG) == pid;
}

// Gives the whole file, or an empty string when it cannot be opened; used to put the server log
// into error messages.
std::string ReadFile(const std::string& path) {
    std::string out;
    if (FILE* f = std::fopen(path.c_str(), "r")) {
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
            out.append(buf, n);
        std::fclose(f);
    }
    return out;
}

} // namespace

bool PulseFixture::Installed() {
    return !FindOnPath("pulseaudio").empty();
}

PulseFixture& PulseFixture::Global() {
    static PulseFixture fixture;
    return fixture;
}

bool ListingTestsOnly() {
    return GTEST_FLAG_GET(list_tests);
}

PulseFixture::~PulseFixture() {
    Stop();
}

// The command runs through the shell with PULSE_SERVER set for pactl alone, and stderr is merged
// into the output. Returns -1 when popen fails or pactl did not exit normally.
int PulseFixture::Pactl(const std::string& args, std::string* output) const {
    const std::string cmd = "PULSE_SERVER='" + server_ + "' pactl " + args + " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p)
        return -1;
    std::string out;
    char buf[1024];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
        out.append(buf, n);
    const int status = pclose(p);
    if (output)
        *output = out;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool PulseFixture::Start(const PulseOptions& options) {
    // Stopping first means a second Start replaces the earlier server instead of leaving it
    // running.
    Stop();
    options_ = options;
    toneHz_.store(options.ToneHz);
    fed_.store(0);
    error_.clear();

    // mkdtemp fills in the XXXXXX in place, so afterwards tmpl holds the created path.
    char tmpl[] = "/tmp/murmelo-pulse-XXXXXX";
    if (!mkdtemp(tmpl)) {
        error_ = std::string("cannot create a runtime folder: ") + std::strerror(errno);
        return false;
    }
    dir_ = tmpl;
    chmod(dir_.c_str(), 0700);
    // The server's native socket sits under the runtime folder it is given, at pulse/native.
    server_ = "unix:" + dir_ + "/pulse/native";

    const std::string exe = FindOnPath("pulseaudio");
    // The pipe source reads raw s16le at the requested rate and channels, which is exactly the
    // format Feed writes.
    const std::string source = "module-pipe-source source_name=mic file=" + FifoPath() +
                               " format=s16le rate=" + std::to_string(options.Rate) +
                               " channels=" + std::to_string(options.Channels);
    std::vector<std::string> args = {exe,
                                     "--daemonize=no",
                                     "-n",
                                     "--exit-idle-time=-1",
                                     "--load=module-native-protocol-unix",
                                     "--load=module-null-sink sink_name=out",
                                     "--load=" + source};
    // The server's environment: ours, with its runtime folder pointing at the
    // fresh folder and nothing that would send it to another server's files.
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string kv = *e;
        if (kv.rfind("XDG_RUNTIME_DIR=", 0) == 0 || kv.rfind("PULSE_", 0) == 0)
            continue;
        env.push_back(kv);
    }
    env.push_back("XDG_RUNTIME_DIR=" + dir_);
    // These pointers point into args and env, which stay alive until execve in the child.
    std::vector<char*> argv, envp;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    const std::string log = dir_ + "/server.log";

    // The pid is recorded before fork so the child can tell whether its parent died before the
    // death signal was armed.
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid < 0) {
        error_ = std::string("fork failed: ") + std::strerror(errno);
        std::filesystem::remove_all(dir_);
        return false;
    }
    if (pid == 0) {
        // A test that dies must not leave the server behind.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        // If the parent is already gone, PR_SET_PDEATHSIG would never fire, so the child gives up.
        if (getppid() != parent)
            _exit(127);
        const int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fd >= 0) {
            dup2(fd, 1);
            dup2(fd, 2);
            close(fd);
        }
        execve(argv[0], argv.data(), envp.data());
        // execve returns only on failure. _exit skips static destructors, so the copied Global
        // fixture does not run Stop in the child.
        _exit(127);
    }
    pid_ = pid;

    // Wait until the server answers and the pipe source has made its fifo.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    bool ready = false;
    // The server counts as ready once the fifo exists (the pipe source is loaded) and "pactl info"
    // succeeds. Polling runs every 50 ms.
    while (std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        // The child is already reaped here, so pid_ is reset and no signal is later sent to a
        // reused pid.
        if (Exited(pid_, &status)) {
            pid_ = -1;
            error_ = "pulseaudio exited at start: " + ReadFile(log);
            std::filesystem::remove_all(dir_);
            return false;
        }
        struct stat st {};
        if (stat(FifoPath().c_str(), &st) == 0 && S_ISFIFO(st.st_mode) && Pactl("info") == 0) {
            ready = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (!ready) {
        error_ = "pulseaudio did not answer within 15 s: " + ReadFile(log);
        Stop();
        return false;
    }
    // The server holds the fifo open for reading by now. O_NONBLOCK keeps a full pipe from
    // stalling the feeder: that write fails and the chunk is dropped.
    fifo_ = open(FifoPath().c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fifo_ < 0) {
        error_ = std::string("cannot open the source fifo: ") + std::strerror(errno);
        Stop();
        return false;
    }

    // Saved values let Stop put back this process's environment.
    hadPulseServer_ = std::getenv("PULSE_SERVER") != nullptr;
    if (hadPulseServer_)
        savedPulseServer_ = std::getenv("PULSE_SERVER");
    hadRuntimeDir_ = std::getenv("XDG_RUNTIME_DIR") != nullptr;
    if (hadRuntimeDir_)
        savedRuntimeDir_ = std::getenv("XDG_RUNTIME_DIR");
    setenv("PULSE_SERVER", server_.c_str(), 1);
    setenv("XDG_RUNTIME_DIR", dir_.c_str(), 1);

    // A test may unload the source (a microphone pulled out): writing into
    // its closed fifo must fail, not kill the test program.
    std::signal(SIGPIPE, SIG_IGN);
    feeding_.store(true);
    feeder_ = std::thread([this] { Feed(); });
    return true;
}

void PulseFixture::Play(std::vector<int16_t> samples) {
    std::lock_guard<std::mutex> lock(playMutex_);
    play_ = std::move(samples);
    playAt_ = 0;
}

bool PulseFixture::Playing() const {
    std::lock_guard<std::mutex> lock(playMutex_);
    return playAt_ < play_.size();
}

void PulseFixture::Feed() {
    using clock = std::chrono::steady_clock;
    const int rate = options_.Rate;
    const int channels = options_.Channels;
    // Each chunk holds 20 ms of audio. At 22050 Hz mono that is 441 frames, or 882 bytes.
    const int frames = rate / 50; // 20 ms
    std::vector<int16_t> chunk(size_t(frames) * channels);
    double phase = 0;
    auto next = clock::now();
    while (feeding_.load()) {
        const double hz = toneHz_.load();
        // The tone is read once per chunk, so SetTone takes effect at the next chunk. At 1000 Hz
        // and 22050 Hz the phase advances about 0.285 rad per frame.
        const double step = 2 * M_PI * hz / rate;
        for (int i = 0; i < frames; ++i) {
            // With amplitude 0.5 the peak is lround(16383.5) = 16384, and the same value goes to
            // every channel.
            const auto v = int16_t(std::lround(options_.Amplitude * 32767 * std::sin(phase)));
            for (int c = 0; c < channels; ++c)
                chunk[size_t(i) * channels + c] = v;
            // Wrapping keeps the phase in [0, 2π), so it never grows large enough to lose
            // precision.
            phase = std::fmod(phase + step, 2 * M_PI);
        }
        {
            // given samples take the tone's place while they last
            std::lock_guard<std::mutex> lock(playMutex_);
            // Queued samples overwrite the tone one by one. A chunk where the queue runs out keeps
            // the tone for its remainder.
            for (size_t k = 0; k < chunk.size() && playAt_ < play_.size(); ++k)
                chunk[k] = play_[playAt_++];
        }
        const size_t bytes = chunk.size() * sizeof(int16_t);
        const ssize_t n = write(fifo_, chunk.data(), bytes);
        if (n > 0)
            fed_ += n;
        // The deadline advances from the previous one, not from now, so write time causes no
        // drift. A late loop sends chunks back to back until it catches up.
        next += std::chrono::milliseconds(20);
        std::this_thread::sleep_until(next);
    }
}

void PulseFixture::Stop() {
    // The feeder is joined before the fifo is closed, so Feed never writes to a closed descriptor.
    if (feeder_.joinable()) {
        feeding_.store(false);
        feeder_.join();
    }
    if (fifo_ >= 0) {
        close(fifo_);
        fifo_ = -1;
    }
    if (pid_ > 0) {
        // The server gets SIGTERM and up to 5 s to exit, then SIGKILL and a blocking wait so no
        // zombie remains.
        kill(pid_, SIGTERM);
        int status = 0;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        bool gone = false;
        while (std::chrono::steady_clock::now() < deadline) {
            if (Exited(pid_, &status)) {
                gone = true;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        if (!gone) {
            kill(pid_, SIGKILL);
            waitpid(pid_, &status, 0);
        }
        pid_ = -1;
        if (hadPulseServer_)
            setenv("PULSE_SERVER", savedPulseServer_.c_str(), 1);
        else
            unsetenv("PULSE_SERVER");
        if (hadRuntimeDir_)
            setenv("XDG_RUNTIME_DIR", savedRuntimeDir_.c_str(), 1);
        else
            unsetenv("XDG_RUNTIME_DIR");
    }
    if (!dir_.empty()) {
        std::error_code ec;
        // The error_code overload does not throw, which matters because the destructor calls Stop.
        std::filesystem::remove_all(dir_, ec);
        dir_.clear();
    }
}

} // namespace murmelo::test

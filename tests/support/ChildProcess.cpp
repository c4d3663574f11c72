#include "support/ChildProcess.h"

#include <QFile>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

ChildProcess::ChildProcess(const Options& options)
{
    std::vector<QByteArray> args;
    for (const QString& a : options.arguments)
        args.push_back(QFile::encodeName(a));
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    // Everything is prepared before fork: the child only calls async-safe functions.
    QMap<QByteArray, QByteArray> merged;
    for (char** e = environ; *e; ++e) {
        const QByteArray entry(*e);
        const qsizetype eq = entry.indexOf('=');
        if (eq > 0)
            merged.insert(entry.left(eq), entry.mid(eq + 1));
    }
    for (auto it = options.environment.begin(); it != options.environment.end(); ++it)
        merged.insert(it.key(), it.value());
    for (const QByteArray& name : options.unset)
        merged.remove(name);
    std::vector<QByteArray> env;
    for (auto it = merged.begin(); it != merged.end(); ++it)
        env.push_back(it.key() + '=' + it.value());
    std::vector<char*> envp;
    for (auto& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    const QByteArray outputFile = options.outputFile.isEmpty() ? QByteArray("/dev/null") : options.outputFile;

    pid_ = ::fork();
    if (pid_ == 0) {
        ::setpgid(0, 0);
        const int out = ::open(outputFile.constData(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        if (out >= 0) {
            ::dup2(out, 1);
            ::dup2(out, 2);
        }
        const int in = ::open("/dev/null", O_RDONLY);
        if (in >= 0)
            ::dup2(in, 0);
        if (options.passFd >= 0) {
            const int flags = ::fcntl(options.passFd, F_GETFD);
            ::fcntl(options.passFd, F_SETFD, flags & ~FD_CLOEXEC);
        }
        ::execvpe(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    if (pid_ > 0)
        ::setpgid(pid_, pid_);
}

ChildProcess::~ChildProcess() { terminateGroup(); }

void ChildProcess::signal(int sig) const
{
    if (pid_ > 0)
        ::kill(pid_, sig);
}

std::optional<int> ChildProcess::waitForExit(std::chrono::milliseconds deadline)
{
    if (status_)
        return status_;
    const auto end = std::chrono::steady_clock::now() + deadline;
    while (pid_ > 0) {
        int raw = 0;
        const pid_t r = ::waitpid(pid_, &raw, WNOHANG);
        if (r == pid_) {
            status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
            return status_;
        }
        if (r < 0)
            return std::nullopt;
        if (std::chrono::steady_clock::now() >= end)
            return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return std::nullopt;
}

bool ChildProcess::isRunning() { return started() && !waitForExit(std::chrono::milliseconds(0)); }

bool ChildProcess::groupAlive() const { return pid_ > 0 && (::kill(-pid_, 0) == 0 || errno != ESRCH); }

void ChildProcess::terminateGroup()
{
    if (pid_ <= 0)
        return;
    if (groupAlive()) {
        ::kill(-pid_, SIGTERM);
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        while (groupAlive() && std::chrono::steady_clock::now() < end) {
            waitForExit(std::chrono::milliseconds(10));
        }
        if (groupAlive())
            ::kill(-pid_, SIGKILL);
    }
    waitForExit(std::chrono::seconds(3));
}

std::optional<QByteArray> readLineFrom(int fd, std::chrono::milliseconds deadline)
{
    QByteArray line;
    const auto end = std::chrono::steady_clock::now() + deadline;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return std::nullopt;
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, int(left.count())) <= 0)
            continue;
        char c;
        const ssize_t n = ::read(fd, &c, 1);
        if (n <= 0)
            return line.isEmpty() ? std::nullopt : std::optional<QByteArray>(line);
        if (c == '\n')
            return line;
        line.append(c);
    }
}

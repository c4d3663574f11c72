#include "support/PulseServer.h"

#include "support/WaitFor.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <csignal>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// The socket file appears at bind(); the server answers only once it listens.
bool accepts(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    sockaddr_un address{};
    if (name.size() >= qsizetype(sizeof address.sun_path))
        return false;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, name.constData(), std::size_t(name.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    const bool ok = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return ok;
}

} // namespace

PulseServer::PulseServer(Options options)
    : options_(options)
{
    if (!dir_.isValid()) {
        failure_ = QStringLiteral("no temporary folder");
        return;
    }
    for (const char* sub : {"runtime", "home", "config", "state"})
        QDir(dir_.path()).mkpath(QString::fromLatin1(sub));
    QFile::setPermissions(dir_.path() + QStringLiteral("/runtime"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    start();
}

PulseServer::~PulseServer() { kill(); }

bool PulseServer::start()
{
    failure_.clear();
    if (QStandardPaths::findExecutable(QStringLiteral("pulseaudio")).isEmpty()) {
        failure_ = QStringLiteral("pulseaudio is not installed");
        return false;
    }
    // Only what the test needs: the null sink and a socket in our own folder.
    const QString script = dir_.path() + QStringLiteral("/server.pa");
    QFile file(script);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        failure_ = QStringLiteral("cannot write the server script");
        return false;
    }
    file.write(QStringLiteral("load-module module-null-sink sink_name=%1 rate=%2 channels=%3\n"
                              "load-module module-native-protocol-unix auth-anonymous=1 socket=%4\n"
                              "set-default-sink %1\n")
                   .arg(sinkName())
                   .arg(options_.rate)
                   .arg(options_.channels)
                   .arg(socketPath())
                   .toUtf8());
    file.close();
    QFile::remove(socketPath());

    ChildProcess::Options run;
    // -n: no default script; as root it runs in user mode when told so plainly.
    run.arguments = {QStringLiteral("pulseaudio"),
                     QStringLiteral("-n"),
                     QStringLiteral("--daemonize=no"),
                     QStringLiteral("--system=no"),
                     QStringLiteral("--exit-idle-time=-1"),
                     QStringLiteral("--disallow-exit"),
                     QStringLiteral("--use-pid-file=no"),
                     QStringLiteral("--disable-shm=yes"),
                     QStringLiteral("--no-cpu-limit"),
                     QStringLiteral("--log-target=stderr"),
                     QStringLiteral("-F"),
                     script};
    const QByteArray root = QFile::encodeName(dir_.path());
    run.environment = {{"HOME", root + "/home"},
                       {"XDG_RUNTIME_DIR", root + "/runtime"},
                       {"XDG_CONFIG_HOME", root + "/config"},
                       {"XDG_STATE_HOME", root + "/state"},
                       {"PULSE_RUNTIME_PATH", root + "/runtime/pulse"},
                       {"PULSE_STATE_PATH", root + "/state/pulse"},
                       {"DBUS_SESSION_BUS_ADDRESS", "disabled:"},
                       {"DISPLAY", ""}};
    run.outputFile = root + "/server.log";
    process_ = std::make_unique<ChildProcess>(run);
    if (!process_->started()) {
        failure_ = QStringLiteral("could not start pulseaudio");
        process_.reset();
        return false;
    }
    const bool up =
        waitFor([this] { return accepts(socketPath()) || !process_->isRunning(); }, std::chrono::seconds(15));
    if (!up || !accepts(socketPath())) {
        QFile log(dir_.path() + QStringLiteral("/server.log"));
        log.open(QIODevice::ReadOnly);
        failure_ = QStringLiteral("pulseaudio did not open its socket: ") + QString::fromUtf8(log.readAll().right(600));
        process_.reset();
        return false;
    }
    return true;
}

void PulseServer::kill()
{
    if (!process_)
        return;
    process_->signal(SIGKILL);
    process_->waitForExit(std::chrono::seconds(5));
    process_.reset();
}

void PulseServer::pause()
{
    if (process_)
        process_->signal(SIGSTOP);
}

void PulseServer::resume()
{
    if (process_)
        process_->signal(SIGCONT);
}

std::unique_ptr<ChildProcess> PulseServer::play(const std::vector<float>& interleaved)
{
    const QString path = dir_.path() + QStringLiteral("/play%1.raw").arg(played_++);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return nullptr;
    file.write(reinterpret_cast<const char*>(interleaved.data()), qint64(interleaved.size() * sizeof(float)));
    file.close();
    ChildProcess::Options run;
    run.arguments = {QStringLiteral("pacat"),
                     QStringLiteral("--playback"),
                     QStringLiteral("--raw"),
                     QStringLiteral("--server=") + address(),
                     QStringLiteral("--device=") + sinkName(),
                     QStringLiteral("--format=float32le"),
                     QStringLiteral("--rate=%1").arg(options_.rate),
                     QStringLiteral("--channels=%1").arg(options_.channels),
                     path};
    // The player never starts a server of its own.
    const QString clientConfig = dir_.path() + QStringLiteral("/client.conf");
    QFile config(clientConfig);
    if (config.open(QIODevice::WriteOnly | QIODevice::Truncate))
        config.write("autospawn = no\n");
    config.close();
    run.environment = {{"PULSE_CLIENTCONFIG", QFile::encodeName(clientConfig)}};
    run.outputFile = QFile::encodeName(dir_.path()) + "/pacat.log";
    auto player = std::make_unique<ChildProcess>(run);
    return player->started() ? std::move(player) : nullptr;
}

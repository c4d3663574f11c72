#include "platform/LoginItem.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

const QString kEntryName = QStringLiteral("orvella.desktop");

// One argument of an Exec key: quoted, with the characters that stay special
// inside quotes escaped, and % doubled so it is no field code. Nothing when
// the path cannot be written in an entry at all.
std::optional<QString> quotedExecArgument(const QString& path)
{
    QString quoted = QStringLiteral("\"");
    for (const QChar c : path) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return std::nullopt;
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            quoted += u'\\';
        else if (c == u'%')
            quoted += u'%';
        quoted += c;
    }
    quoted += u'"';
    // The key's value is itself escaped: a backslash is written twice.
    quoted.replace(QStringLiteral("\\"), QStringLiteral("\\\\"));
    return quoted;
}

class XdgAutostartLoginItem final : public LoginItem {
public:
    XdgAutostartLoginItem(QString folder, QString programPath)
        : folder_(std::move(folder))
        , programPath_(std::move(programPath))
    {}

    Status status() const override
    {
        const std::optional<QByteArray> wanted = execValue();
        if (!wanted)
            return Status::notFound;
        QFile file(entryPath());
        if (!QFileInfo(file).isFile() || !file.open(QIODevice::ReadOnly))
            return Status::notRegistered;
        bool ours = false;
        bool inMainGroup = false;
        // Only an entry that starts this program, and that the desktop would
        // not skip, counts as ours.
        for (const QByteArray& raw : file.readAll().split('\n')) {
            const QByteArray line = raw.trimmed();
            if (line.startsWith('[')) {
                inMainGroup = line == "[Desktop Entry]";
                continue;
            }
            const qsizetype equals = line.indexOf('=');
            if (!inMainGroup || equals < 0)
                continue;
            const QByteArray key = line.left(equals).trimmed();
            const QByteArray value = line.mid(equals + 1).trimmed();
            if (key == "Exec")
                ours = value == *wanted;
            else if ((key == "Hidden" && value == "true") || (key == "X-GNOME-Autostart-enabled" && value == "false"))
                return Status::notRegistered;
        }
        return ours ? Status::enabled : Status::notRegistered;
    }

    std::optional<QString> registerItem() override
    {
        const std::optional<QByteArray> exec = execValue();
        if (!exec)
            return QStringLiteral("the program's own path cannot be put in a login entry");
        if (!QDir().mkpath(folder_))
            return QStringLiteral("cannot create the folder %1").arg(folder_);
        QSaveFile file(entryPath());
        if (!file.open(QIODevice::WriteOnly))
            return file.errorString();
        QByteArray entry = "[Desktop Entry]\n"
                           "Type=Application\n"
                           "Name=Orvella\n";
        entry += "Exec=" + *exec + '\n';
        entry += "Terminal=false\n"
                 "X-GNOME-Autostart-enabled=true\n";
        file.write(entry);
        if (!file.commit())
            return file.errorString();
        return std::nullopt;
    }

    std::optional<QString> unregisterItem() override
    {
        QFile file(entryPath());
        if (!file.exists())
            return std::nullopt;
        if (!file.remove())
            return file.errorString();
        return std::nullopt;
    }

private:
    QString entryPath() const { return folder_ + u'/' + kEntryName; }

    std::optional<QByteArray> execValue() const
    {
        if (programPath_.isEmpty() || !QDir::isAbsolutePath(programPath_))
            return std::nullopt;
        const std::optional<QString> argument = quotedExecArgument(programPath_);
        if (!argument)
            return std::nullopt;
        return argument->toUtf8();
    }

    QString folder_;
    QString programPath_;
};

QString userConfigFolder()
{
    // A relative XDG_CONFIG_HOME is invalid and ignored.
    const QString configured = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (QDir::isAbsolutePath(configured))
        return QDir::cleanPath(configured);
    return QDir::homePath() + QStringLiteral("/.config");
}

} // namespace

std::unique_ptr<LoginItem> LoginItem::createXdgAutostart(const QString& autostartFolder, const QString& programPath)
{
    return std::make_unique<XdgAutostartLoginItem>(autostartFolder, programPath);
}

std::unique_ptr<LoginItem> LoginItem::createXdgAutostart()
{
    return createXdgAutostart(userConfigFolder() + QStringLiteral("/autostart"),
                              QCoreApplication::applicationFilePath());
}

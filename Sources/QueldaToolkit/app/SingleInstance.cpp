#include "SingleInstance.h"

#include "PathBytes.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>

#include <memory>

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// One message: the paths as their own bytes (PathBytes, so a GBK name is not turned
// into another), each ended by a NUL (a path cannot hold one), then a line feed
// that ends the message. A connection that closes without it (a probe, a launch
// that died) hands nothing over.
QByteArray encode(const QStringList& paths)
{
    QByteArray out;
    for (const QString& p : paths) {
        out += PathBytes::encode(p);
        out += '\0';
    }
    out += '\n';
    return out;
}

std::optional<QStringList> decode(QByteArray data)
{
    if (!data.endsWith('\n'))
        return std::nullopt;
    data.chop(1);
    QStringList paths;
    for (const QByteArray& piece : data.split('\0')) {
        if (!piece.isEmpty())
            paths.append(PathBytes::decode(piece));
    }
    return paths;
}

constexpr qint64 kMaxMessage = 1 << 20;

// The process at the other end of a connected local socket, when it runs as this
// user; the kernel records who connected or listened, so it cannot be forged.
std::optional<qint64> sameUserPeer(qintptr descriptor)
{
    ucred credentials{};
    socklen_t length = sizeof credentials;
    if (descriptor < 0 || getsockopt(int(descriptor), SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0
        || length != sizeof credentials || credentials.uid != geteuid()) {
        return std::nullopt;
    }
    return qint64(credentials.pid);
}

// The display as a piece of a file name.
QString displayTag()
{
    QString display = qEnvironmentVariable("DISPLAY");
    if (display.isEmpty())
        display = qEnvironmentVariable("WAYLAND_DISPLAY");
    if (display.isEmpty())
        return QStringLiteral("none");
    display.truncate(32);
    for (QChar& c : display) {
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != u'.' && c != u':' && c != u'-')
            c = u'_';
    }
    return display;
}

} // namespace

SingleInstance::SingleInstance(const QString& path, QObject* parent)
    : QObject(parent)
    , m_path(path)
{
}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::isPrivate(const QString& folder)
{
    struct stat st {};
    return !folder.isEmpty() && lstat(QFile::encodeName(folder).constData(), &st) == 0 && S_ISDIR(st.st_mode)
        && st.st_uid == geteuid() && (st.st_mode & 077) == 0;
}

QString SingleInstance::privateFolder()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (isPrivate(runtime))
        return runtime;
    // Without a runtime folder of the session (a plain console, su, a container), a
    // folder of our own; one that another account made first is not used.
    const QString own = QDir::tempPath() + QStringLiteral("/quelda-toolkit-") + QString::number(geteuid());
    ::mkdir(QFile::encodeName(own).constData(), 0700);
    return isPrivate(own) ? own : QString();
}

QString SingleInstance::defaultPath()
{
    const QString folder = privateFolder();
    if (folder.isEmpty())
        return {};
    // Another display or another home folder is another desktop: it gets its own
    // instance rather than handing off to one nobody there can see.
    const QByteArray home = QCryptographicHash::hash(QFile::encodeName(QDir::homePath()), QCryptographicHash::Sha256);
    return folder + QStringLiteral("/com.quelda.toolkit-") + displayTag() + u'-'
        + QString::fromLatin1(home.toHex().left(12));
}

std::optional<qint64> SingleInstance::handOff(const QStringList& paths, int timeoutMs) const
{
    if (m_path.isEmpty())
        return std::nullopt;
    QLocalSocket socket;
    socket.connectToServer(m_path);
    if (!socket.waitForConnected(timeoutMs))
        return std::nullopt;
    const std::optional<qint64> receiver = sameUserPeer(socket.socketDescriptor());
    if (!receiver) {
        socket.abort();
        return std::nullopt;
    }
    socket.write(encode(paths));
    socket.flush();
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(timeoutMs);
    return receiver;
}

bool SingleInstance::listen()
{
    if (m_path.isEmpty())
        return false;
    // An instance that started at the same moment may answer there already. A
    // socket left by one that crashed does not, and is replaced (listening would
    // replace even a live one's).
    QLocalSocket probe;
    probe.connectToServer(m_path);
    if (probe.waitForConnected(500))
        return false;
    QLocalServer::removeServer(m_path);
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(m_path))
        return false;
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = m_server->nextPendingConnection()) {
            if (!sameUserPeer(socket->socketDescriptor())) {
                socket->abort();
                socket->deleteLater();
                continue;
            }
            auto buffer = std::make_shared<QByteArray>();
            connect(socket, &QLocalSocket::readyRead, socket, [socket, buffer] {
                buffer->append(socket->readAll());
                if (buffer->size() > kMaxMessage)
                    socket->abort();
            });
            connect(socket, &QLocalSocket::disconnected, this, [this, socket, buffer] {
                buffer->append(socket->readAll());
                socket->deleteLater();
                if (buffer->size() > kMaxMessage)
                    return;
                if (const std::optional<QStringList> paths = decode(*buffer))
                    emit received(*paths);
            });
        }
    });
    return true;
}

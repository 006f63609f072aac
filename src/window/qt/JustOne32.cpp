#include "JustOne32.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QByteArrayView>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QThread>
#include <QWidget>
#include <cerrno>

#include "window/system/Paths.h"

namespace tarvelin {

namespace {

constexpr QByteArrayView kActivate = "activate\n";
// How long a new copy keeps trying to reach the first one, which takes its lock a moment
// before it starts listening; a copy that never answers must not hold this one up for longer.
constexpr int kReachTimeoutMs = 3000;

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Lock and socket are named after a hash of the title, so that any title makes a valid name.
QString InstanceBaseName(const std::string& title) {
    const QByteArray hash = QCryptographicHash::hash(QByteArrayView(title.data(), title.size()),
                                                     QCryptographicHash::Sha256);
    return "tarvelin-instance-" + QString::fromLatin1(hash.toHex().left(32));
}

}  // namespace

std::string DefaultApplicationTitle(const std::string& executableFileName) {
    std::string name = executableFileName.substr(executableFileName.rfind('/') + 1);
    name = name.substr(0, name.find('.'));
    if (name.empty()) return name;

    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder(QByteArrayView(name.data(), name.size()));
    if (!decoder.hasError()) {
        const qsizetype first = text.size() > 1 && text.at(0).isHighSurrogate() ? 2 : 1;
        return (text.left(first) + text.mid(first).toLower()).toStdString();
    }
    for (std::size_t i = 1; i < name.size(); ++i) name[i] = LowerAscii(name[i]);
    return name;
}

TJustOne32::TJustOne32(QWidget* owner)
    : TJustOne32(owner, DefaultApplicationTitle(ExecutableFileName())) {}

TJustOne32::TJustOne32(QWidget* owner, const std::string& title) : QObject(owner), owner_(owner) {
    // The runtime folder belongs to this user alone (Qt makes a private one when the session
    // has none); without it every copy runs on its own.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty()) return;
    const QString base = folder + "/" + InstanceBaseName(title);

    // A lock the kernel holds for this process and drops when it ends, however it ends.
    lockFd_ =
        ::open(QFile::encodeName(base + ".lock").constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lockFd_ < 0) return;
    if (::flock(lockFd_, LOCK_EX | LOCK_NB) == 0) {
        BecomeFirst(base + ".socket");
        return;
    }
    const bool heldByAnotherCopy = errno == EWOULDBLOCK;
    ::close(lockFd_);
    lockFd_ = -1;
    if (!heldByAnotherCopy) return;
    previous_ = true;
    AskToActivate(base + ".socket");
}

TJustOne32::~TJustOne32() {
    delete server_;  // stops listening before the lock lets the next copy be first
    if (lockFd_ >= 0) ::close(lockFd_);
}

void TJustOne32::BecomeFirst(const QString& serverName) {
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    // A socket file left by a copy that crashed would make listening fail; the lock says that
    // no copy uses it now.
    QLocalServer::removeServer(serverName);
    if (!server_->listen(serverName)) return;
    connect(server_, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = server_->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            const auto readRequest = [this, socket] {
                if (socket->canReadLine()) {
                    if (socket->readLine(64) == kActivate) Activate();
                    socket->disconnectFromServer();
                } else if (socket->bytesAvailable() > 64) {
                    socket->abort();
                }
            };
            connect(socket, &QLocalSocket::readyRead, this, readRequest);
            readRequest();
        }
    });
}

void TJustOne32::AskToActivate(const QString& serverName) {
    QLocalSocket socket;
    const QDeadlineTimer deadline(kReachTimeoutMs);
    for (;;) {
        socket.connectToServer(serverName);
        if (socket.waitForConnected(static_cast<int>(deadline.remainingTime()))) break;
        if (deadline.hasExpired()) return;
        QThread::msleep(20);
    }
    socket.write(kActivate.data(), kActivate.size());
    socket.waitForBytesWritten(1000);
    socket.disconnectFromServer();
}

void TJustOne32::Activate() {
    QWidget* window = owner_ ? owner_->window() : nullptr;
    if (!window) return;
    window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    window->activateWindow();
}

}  // namespace tarvelin

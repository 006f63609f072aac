// The single-instance guard on a freedesktop system: a lock that the kernel drops with the process
// that holds it, and a local socket on which the first copy hears from later ones. Both live in
// the user's private runtime folder, so no other user can reach or block them.

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QByteArrayView>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QFile>
#include <QGuiApplication>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>
#include <cerrno>
#include <cstdlib>
#include <optional>

#include "InstancePlace.h"
#include "JustOne32.h"
#include "Paths.h"
#include "engine/io/Utf8.h"

namespace tarvelin {

namespace {

// "activate", or "activate " and the launch token, on a line of its own.
constexpr QByteArrayView kActivate = "activate";
constexpr QByteArrayView kActivated = "activated\n";
// How long a new copy keeps trying to reach the first one, which takes its lock a moment before
// it listens; a copy that never answers must not hold this one up for longer.
constexpr int kReachTimeoutMs = 3000;
constexpr int kLongestRequest = 16 + static_cast<int>(TJustOne32::kLongestLaunchToken);

bool UsableToken(const std::string& token) {
    if (token.size() > TJustOne32::kLongestLaunchToken) return false;
    for (const char c : token)
        if (c <= ' ' || c > '~') return false;
    return true;
}

QByteArray Request(const std::string& token) {
    QByteArray request(kActivate.data(), kActivate.size());
    if (!token.empty() && UsableToken(token)) request += ' ' + QByteArray::fromStdString(token);
    return request + '\n';
}

// The token of a request line; nullopt when the line is no request.
std::optional<std::string> RequestedToken(const QByteArray& line) {
    if (!line.endsWith('\n')) return std::nullopt;
    const QByteArray text = line.chopped(1);
    if (text == kActivate) return std::string();
    if (!text.startsWith(QByteArray(kActivate.data(), kActivate.size()) + ' ')) return std::nullopt;
    std::string token = text.mid(kActivate.size() + 1).toStdString();
    if (token.empty() || !UsableToken(token)) return std::nullopt;
    return token;
}

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string Variable(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// The window system this copy's window is on: Qt's choice once it has made one.
std::string Platform() {
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return QGuiApplication::platformName().toStdString();
    const std::string requested = Variable("QT_QPA_PLATFORM");
    return requested.substr(0, requested.find_first_of(";:"));
}

// Lock and socket are named after a hash of the title and the place, so that any title makes a
// valid name.
QString InstanceBaseName(const std::string& title, const std::string& place) {
    const std::string identity = title + '\0' + place;
    const QByteArray hash = QCryptographicHash::hash(
        QByteArrayView(identity.data(), static_cast<qsizetype>(identity.size())),
        QCryptographicHash::Sha256);
    return "tarvelin-instance-" + QString::fromLatin1(hash.toHex().left(32));
}

enum class Answer { Activated, NoListener, Silent };

// Asks the copy that listens on `serverName` to bring its window to the front. NoListener when
// nobody listens, or the listener closed without an answer because it is itself closing.
Answer AskToActivate(const QString& serverName, int timeoutMs, const std::string& token) {
    const QDeadlineTimer deadline(timeoutMs);
    QLocalSocket socket;
    socket.connectToServer(serverName);
    if (!socket.waitForConnected(timeoutMs)) return Answer::NoListener;
    socket.write(Request(token));
    while (!socket.canReadLine()) {
        if (socket.state() != QLocalSocket::ConnectedState) return Answer::NoListener;
        if (deadline.hasExpired()) return Answer::Silent;
        socket.waitForReadyRead(static_cast<int>(deadline.remainingTime()));
    }
    return socket.readLine(kLongestRequest) == kActivated ? Answer::Activated : Answer::Silent;
}

}  // namespace

std::string DefaultApplicationTitle(const std::string& executableFileName) {
    std::string name = executableFileName.substr(executableFileName.rfind('/') + 1);
    name = name.substr(0, name.find('.'));
    if (name.empty()) return name;

    if (IsUtf8(name)) {
        const QString text = QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
        const qsizetype first = text.size() > 1 && text.at(0).isHighSurrogate() ? 2 : 1;
        return (text.left(first) + text.mid(first).toLower()).toStdString();
    }
    // Not UTF-8: lowered byte by byte, in ASCII only.
    for (std::size_t i = 1; i < name.size(); ++i) name[i] = LowerAscii(name[i]);
    return name;
}

struct TJustOne32::Impl {
    ~Impl() { ReleasePlace(); }

    void Start(const std::string& title) {
        // The runtime folder belongs to this user alone (Qt makes a private one when the session
        // has none); without it every copy runs on its own.
        const QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
        if (folder.isEmpty()) return;
        const QString base =
            folder + "/" + InstanceBaseName(title, InstancePlace(Platform(), Variable));
        const QString serverName = base + ".socket";

        // The first copy may be closing: once it has let go of the lock, this one takes it.
        const QDeadlineTimer deadline(kReachTimeoutMs);
        bool tokenAsked = false;
        std::string token;
        for (;;) {
            const int fd = ::open(QFile::encodeName(base + ".lock").constData(),
                                  O_RDWR | O_CREAT | O_CLOEXEC, 0600);
            if (fd < 0) return;
            if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
                lockFd = fd;
                Listen(serverName);
                return;
            }
            const bool heldByAnotherCopy = errno == EWOULDBLOCK;
            ::close(fd);
            if (!heldByAnotherCopy) return;
            if (!tokenAsked) {
                tokenAsked = true;
                if (launchToken) token = launchToken();
            }
            const Answer answer =
                AskToActivate(serverName, static_cast<int>(deadline.remainingTime()), token);
            // A first copy that does not answer in time may still come to the front later.
            if (answer != Answer::NoListener || deadline.hasExpired()) {
                previous = true;
                return;
            }
            QThread::msleep(20);
        }
    }

    void Listen(const QString& serverName) {
        server = new QLocalServer;
        server->setSocketOptions(QLocalServer::UserAccessOption);
        // A socket file left by a copy that crashed would make listening fail; the lock says
        // that no copy uses it now.
        QLocalServer::removeServer(serverName);
        if (!server->listen(serverName)) return;
        QObject::connect(server, &QLocalServer::newConnection, server, [this] {
            while (QLocalSocket* socket = server->nextPendingConnection()) {
                QObject::connect(socket, &QLocalSocket::disconnected, socket,
                                 &QObject::deleteLater);
                const auto readRequest = [this, socket] {
                    if (socket->canReadLine()) {
                        if (auto token = RequestedToken(socket->readLine(kLongestRequest + 1))) {
                            socket->write(kActivated.data(), kActivated.size());
                            // From the event loop, outside this socket's signal: the window may
                            // do anything there, begin to close included.
                            QMetaObject::invokeMethod(
                                server,
                                [this, token = std::move(*token)] {
                                    launchTokenNow = token;
                                    if (bringToFront) bringToFront();
                                    launchTokenNow.clear();
                                },
                                Qt::QueuedConnection);
                        }
                        socket->disconnectFromServer();
                    } else if (socket->bytesAvailable() > kLongestRequest) {
                        socket->abort();
                    }
                };
                QObject::connect(socket, &QLocalSocket::readyRead, socket, readRequest);
                readRequest();
            }
        });
    }

    // The server goes first: the socket file it removes must not be one that the next first
    // copy, free to start once the lock is gone, has made already. The connections it has
    // accepted go with it, unanswered, so their copies try the lock again.
    void ReleasePlace() {
        delete server;
        server = nullptr;
        if (lockFd >= 0) ::close(lockFd);
        lockFd = -1;
    }

    std::function<void()> bringToFront;
    std::function<std::string()> launchToken;
    std::string launchTokenNow;
    int lockFd = -1;
    bool previous = false;
    QLocalServer* server = nullptr;
};

TJustOne32::TJustOne32(std::function<void()> bringToFront)
    : TJustOne32(std::move(bringToFront), DefaultApplicationTitle(ExecutableFileName())) {}

TJustOne32::TJustOne32(std::function<void()> bringToFront, const std::string& title)
    : TJustOne32(std::move(bringToFront), title, nullptr) {}

TJustOne32::TJustOne32(std::function<void()> bringToFront, const std::string& title,
                       std::function<std::string()> launchToken)
    : impl_(std::make_unique<Impl>()) {
    impl_->bringToFront = std::move(bringToFront);
    impl_->launchToken = std::move(launchToken);
    impl_->Start(title);
}

TJustOne32::~TJustOne32() = default;

bool TJustOne32::PreviousInstance() const { return impl_->previous; }

const std::string& TJustOne32::LaunchToken() const { return impl_->launchTokenNow; }

void TJustOne32::ReleasePlace() { impl_->ReleasePlace(); }

}  // namespace tarvelin

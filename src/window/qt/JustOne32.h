#pragma once

#include <QObject>
#include <QPointer>
#include <string>

class QLocalServer;
class QWidget;

namespace tarvelin {

// The application's default title, by which copies of one program know each other: the
// executable's file name after the last folder delimiter, cut at its first ".", every character
// after the first in lower case ("/opt/TARVELIN.bin" gives "Tarvelin"). Names that are not valid
// UTF-8 are lowered byte by byte in ASCII only.
std::string DefaultApplicationTitle(const std::string& executableFileName);

// The single-instance guard. The first copy of a program (by default title) to start holds a
// lock and listens on a local socket; a later copy finds the lock taken, asks that copy through
// the socket to bring its window to the front, and reports PreviousInstance(). Nothing else
// passes between the two. Lock and socket live in the user's private runtime folder, so no
// other user can reach or block them, and the system drops the lock with the process that
// held it, so a copy that crashed never stops the next start.
class TJustOne32 : public QObject {
  public:
    // `owner`'s window is the one the first copy restores and raises.
    explicit TJustOne32(QWidget* owner);
    TJustOne32(QWidget* owner, const std::string& title);
    ~TJustOne32() override;
    TJustOne32(const TJustOne32&) = delete;
    TJustOne32& operator=(const TJustOne32&) = delete;

    // True when another copy was running as this one started.
    bool PreviousInstance() const { return previous_; }

  private:
    void BecomeFirst(const QString& serverName);
    static void AskToActivate(const QString& serverName);
    void Activate();

    QPointer<QWidget> owner_;
    int lockFd_ = -1;
    bool previous_ = false;
    QLocalServer* server_ = nullptr;
};

}  // namespace tarvelin

#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

namespace tarvelin {

// The application's default title, by which copies of one program know each other: the
// executable's file name after the last folder delimiter, cut at its first ".", every character
// after the first in lower case ("/opt/TARVELIN.bin" gives "Tarvelin").
std::string DefaultApplicationTitle(const std::string& executableFileName);

// The single-instance guard: one copy of a program (by default title) per user and place, where
// the place is the display or session the copy's window appears on, so that a person at another
// display of the same user gets a window of their own. The first copy to start holds the place;
// a later one asks it to bring its window to the front and reports PreviousInstance(). Nothing
// else passes between the two. A copy that ends, however it ends, leaves the place to the next.
class TJustOne32 {
  public:
    // `bringToFront` restores and raises this copy's window; it runs on the main thread, in the
    // first copy, when a later one starts.
    explicit TJustOne32(std::function<void()> bringToFront);
    TJustOne32(std::function<void()> bringToFront, const std::string& title);
    // The same, and `launchToken`, asked only when another copy runs, gives what this start
    // hands it to come to the front with: the token by which the desktop lets a window that a
    // launcher has just started take the focus (on Wayland the activation token, on X11 the
    // start-up notification's ID). Systems without such tokens hand nothing over.
    TJustOne32(std::function<void()> bringToFront, const std::string& title,
               std::function<std::string()> launchToken);
    ~TJustOne32();
    TJustOne32(const TJustOne32&) = delete;
    TJustOne32& operator=(const TJustOne32&) = delete;

    // True when another copy was running as this one started.
    bool PreviousInstance() const;
    // While bringToFront runs: the token that the later start handed over; empty when it had
    // none. Printable ASCII without blanks, at most kLongestLaunchToken bytes.
    const std::string& LaunchToken() const;
    static constexpr std::size_t kLongestLaunchToken = 255;

    // Gives the place up at once: called when the window begins to close, so that a copy started
    // while this one finishes a file and saves becomes the first itself instead of asking a
    // window that is going away.
    void ReleasePlace();

    struct Impl;

  private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace tarvelin

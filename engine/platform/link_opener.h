// The link opener: hands http and https links to the desktop's browser.
//
// Only well-formed absolute http(s) links are opened. A link is refused (logged,
// nothing started) when it
//   - has another scheme (file:, javascript:, data:, mailto:, ...), or none;
//   - contains whitespace, control characters or anything outside printable ASCII;
//   - contains characters that shells and launcher scripts treat specially:
//     $ ` ; ' " ( ) ! * | < > \ { } ^ - even those that are legal in a URL. The
//     desktop opener is a shell script that passes the link on to other programs,
//     so these must be percent-encoded by whoever builds the link;
//   - has a bad percent escape, user info ("user@host"), an empty or malformed
//     host, a bad port, or is longer than kMaxUrlLength.
//
// The link is passed to the opener as one element of an argument vector
// (fork + execvp), never through a shell. Without a desktop session (no DISPLAY
// and no WAYLAND_DISPLAY) nothing is started. Tests and headless runs replace
// the opener with a recorder (UrlRecorder).
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace ic {

constexpr size_t kMaxUrlLength = 2048;

// True when `url` may be opened; otherwise false with the reason in `reason`.
bool IsOpenableUrl(std::string_view url, std::string* reason = nullptr);

// Opens the link with the current opener. Returns false (and logs why) when the
// link is refused or the opener could not be started.
bool OpenURL(const std::string& url);

// Receives links that passed the check. Returns whether it could open them.
using UrlOpener = std::function<bool(const std::string& url)>;
// Replaces the opener; an empty function restores the desktop opener.
void SetUrlOpener(UrlOpener opener);
UrlOpener GetUrlOpener();
// The desktop opener: xdg-open started with an argument vector, not waited for.
bool OpenWithDesktop(const std::string& url);

// Records opened links instead of starting anything, for as long as it lives;
// then the opener that was set before comes back.
class UrlRecorder {
  public:
    UrlRecorder();
    ~UrlRecorder();
    UrlRecorder(const UrlRecorder&) = delete;
    UrlRecorder& operator=(const UrlRecorder&) = delete;
    const std::vector<std::string>& urls() const { return urls_; }

  private:
    std::vector<std::string> urls_;
    UrlOpener previous_;
};

} // namespace ic

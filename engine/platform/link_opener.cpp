/*
 * Vets a web link against a strict http/https grammar and hands it to an opener, either a
 * replaceable callback or the xdg-open program. OpenURL drives the path: IsOpenableUrl must accept
 * the text first, then the installed opener runs, and OpenWithDesktop steps in when none is set.
 * The opener is one process-wide slot that UrlRecorder borrows for its own lifetime, collecting
 * links instead of launching them.
 */
#include "engine/platform/link_opener.h"

#include "engine/platform/platform_log.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace ic {

namespace {

// Built on the first call, so it is ready even for static initialisers elsewhere. An empty
// function here means the desktop path.
UrlOpener& CurrentOpener() {
    static UrlOpener opener;
    return opener;
}

bool IsAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsHex(char c) { return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// Characters allowed in path, query and fragment besides percent escapes: the
// unreserved set and the delimiters that are not special to shells.
bool IsPlainUrlChar(char c) {
    if (IsAlpha(c) || IsDigit(c)) return true;
    switch (c) {
    case '-': case '.': case '_': case '~':
    case '&': case '=': case '+': case ',': case ':': case '@': case '/': case '?': case '%': case '#':
        return true;
    default:
        return false;
    }
}

bool Fail(std::string* reason, std::string text) {
    if (reason) *reason = std::move(text);
    return false;
}

std::string Describe(char c) {
    // Where char is signed, byte 0xc3 would otherwise be sign-extended and printed as 0xffffffc3.
    unsigned char u = static_cast<unsigned char>(c);
    if (u < 0x20 || u >= 0x7f) {
        char buf[16];
        std::snprintf(buf, sizeof buf, "byte 0x%02x", u);
        return buf;
    }
    if (c == ' ') return "a space";
    return std::string("'") + c + "'";
}

bool CheckHost(std::string_view host, std::string* reason) {
    if (host.empty()) return Fail(reason, "empty host");
    if (host.front() == '[') {
        // The shortest bracketed form is "[::]", four characters.
        if (host.size() < 4 || host.back() != ']') return Fail(reason, "malformed IPv6 host");
        for (char c : host.substr(1, host.size() - 2))
            if (!IsHex(c) && c != ':' && c != '.') return Fail(reason, "malformed IPv6 host");
        return true;
    }
    if (host.size() > 253) return Fail(reason, "host name too long");
    size_t start = 0;
    // The bound is inclusive so that a trailing dot is caught: for "a.com." the last start is 6,
    // equal to the size, and that extra pass finds an empty label and refuses the host.
    while (start <= host.size()) {
        size_t dot = host.find('.', start);
        std::string_view label = host.substr(start, dot == std::string_view::npos ? std::string_view::npos
                                                                                  : dot - start);
        if (label.empty()) return Fail(reason, "empty label in host name");
        if (label.size() > 63) return Fail(reason, "host name label too long");
        if (label.front() == '-' || label.back() == '-')
            return Fail(reason, "host name label starts or ends with '-'");
        for (char c : label)
            if (!IsAlpha(c) && !IsDigit(c) && c != '-')
                return Fail(reason, "host name contains " + Describe(c));
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
    return true;
}

} // namespace

bool IsOpenableUrl(std::string_view url, std::string* reason) {
    if (url.empty()) return Fail(reason, "empty link");
    if (url.size() > kMaxUrlLength) return Fail(reason, "link longer than " + std::to_string(kMaxUrlLength));
    // Character screening first, so control characters and shell characters are
    // named as such whatever else is wrong with the link.
    for (size_t i = 0; i < url.size(); ++i) {
        char c = url[i];
        if (!IsPlainUrlChar(c) && c != '[' && c != ']')
            return Fail(reason, "link contains " + Describe(c) + " at offset " + std::to_string(i));
        // The length test comes first and keeps the two look-ahead reads in bounds: "%4" at the
        // very end has i + 2 equal to the size and is refused unread.
        if (c == '%' && (i + 2 >= url.size() || !IsHex(url[i + 1]) || !IsHex(url[i + 2])))
            return Fail(reason, "bad percent escape at offset " + std::to_string(i));
    }

    size_t schemeEnd = url.find("://");
    if (schemeEnd == std::string_view::npos) return Fail(reason, "not an http or https link");
    // Lowercased in a copy for the comparison; the link itself is passed on with its original
    // case.
    std::string scheme(url.substr(0, schemeEnd));
    for (char& c : scheme)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    if (scheme != "http" && scheme != "https")
        return Fail(reason, "scheme '" + scheme + "' is not http or https");

    std::string_view rest = url.substr(schemeEnd + 3);
    size_t authorityEnd = rest.find_first_of("/?#");
    std::string_view authority = rest.substr(0, authorityEnd);
    std::string_view tail = authorityEnd == std::string_view::npos ? std::string_view{} : rest.substr(authorityEnd);

    // In "a@b" the real host is b although a is read first, so the form is refused. An '@' later,
    // in the path or query, is still accepted.
    if (authority.find('@') != std::string_view::npos) return Fail(reason, "user info in link");
    std::string_view host = authority;
    size_t colon = authority.rfind(':');
    // A colon with a ']' after it belongs to an IPv6 address. "[::1]" therefore has no port, while
    // "[::1]:80" splits into host "[::1]" and port "80".
    if (colon != std::string_view::npos && authority.find(']', colon) == std::string_view::npos) {
        host = authority.substr(0, colon);
        std::string_view port = authority.substr(colon + 1);
        // Five digits at most keeps strtol far from overflow; 99999 still gets through here and
        // falls to the range test.
        if (port.empty() || port.size() > 5) return Fail(reason, "bad port");
        for (char c : port)
            if (!IsDigit(c)) return Fail(reason, "bad port");
        long value = std::strtol(std::string(port).c_str(), nullptr, 10);
        if (value < 1 || value > 65535) return Fail(reason, "bad port");
    }
    if (!CheckHost(host, reason)) return false;

    // The character screening let brackets through for IPv6 hosts, so the rest of the link is
    // checked for them here.
    if (tail.find_first_of("[]") != std::string_view::npos) return Fail(reason, "'[' or ']' outside the host");
    size_t hash = tail.find('#');
    if (hash != std::string_view::npos && tail.find('#', hash + 1) != std::string_view::npos)
        return Fail(reason, "more than one '#'");
    return true;
}

// True means the program was started, not that a page was shown. The link travels as a single
// argument with no shell in between.
bool OpenWithDesktop(const std::string& url) {
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if ((!display || !*display) && (!wayland || !*wayland)) {
        platform_log::Warning("OpenURL: no desktop session, link not opened");
        return false;
    }

    // Everything the child needs is prepared before fork: after it only
    // async-signal-safe calls are made.
    std::string program = "xdg-open";
    std::vector<char*> argv{program.data(), const_cast<char*>(url.c_str()), nullptr};
    int devnull = open("/dev/null", O_RDWR | O_CLOEXEC);
    int report[2];
    // Close-on-exec is what makes success visible: a successful exec closes the grandchild's write
    // end and the parent reads end of file.
    if (pipe2(report, O_CLOEXEC) != 0) {
        if (devnull >= 0) close(devnull);
        platform_log::Error(std::string("OpenURL: pipe failed: ") + std::strerror(errno));
        return false;
    }

    // Double fork so the opener is never left as a zombie of the game; the pipe
    // (closed by a successful exec) tells whether the program could be started.
    pid_t child = fork();
    if (child < 0) {
        close(report[0]);
        close(report[1]);
        if (devnull >= 0) close(devnull);
        platform_log::Error(std::string("OpenURL: fork failed: ") + std::strerror(errno));
        return false;
    }
    if (child == 0) {
        pid_t grandchild = fork();
        // The middle process leaves at once, so the parent's wait is short and the orphaned
        // grandchild is reaped by the system. Status 1 reports a failed second fork.
        if (grandchild != 0) _exit(grandchild < 0 ? 1 : 0);
        setsid();
        if (devnull >= 0) {
            // The duplicates do not inherit close-on-exec, so they stay open in the started
            // program.
            dup2(devnull, STDIN_FILENO);
            dup2(devnull, STDOUT_FILENO);
        }
        execvp(argv[0], argv.data());
        int err = errno;
        ssize_t ignored = write(report[1], &err, sizeof err);
        (void)ignored;
        // Unlike exit, this skips the exit handlers and stdio buffers copied from the game.
        _exit(127);
    }

    // Must happen before the read below: while the parent held a write end, end of file would
    // never arrive.
    close(report[1]);
    if (devnull >= 0) close(devnull);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    int execError = 0;
    ssize_t got;
    do {
        got = read(report[0], &execError, sizeof execError);
    } while (got < 0 && errno == EINTR);
    close(report[0]);
    // A full int is the errno of a failed exec; zero bytes means no exec error was reported.
    if (got == static_cast<ssize_t>(sizeof execError)) {
        platform_log::Error(std::string("OpenURL: cannot start xdg-open: ") + std::strerror(execError));
        return false;
    }
    // Covers the failed second fork, where the pipe closes with nothing written just as it does on
    // success.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        platform_log::Error("OpenURL: cannot start xdg-open");
        return false;
    }
    return true;
}

void SetUrlOpener(UrlOpener opener) { CurrentOpener() = std::move(opener); }
UrlOpener GetUrlOpener() { return CurrentOpener(); }

bool OpenURL(const std::string& url) {
    std::string reason;
    if (!IsOpenableUrl(url, &reason)) {
        // Only the length and the reason are logged: the refused text may be
        // anything and is not echoed into the log.
        platform_log::Warning("OpenURL refused a link (" + std::to_string(url.size()) + " bytes): " + reason);
        return false;
    }
    platform_log::Info("OpenURL: " + url);
    // A replacement opener sees vetted links alone, and its result becomes the caller's.
    const UrlOpener& opener = CurrentOpener();
    return opener ? opener(url) : OpenWithDesktop(url);
}

// The previous opener is saved before the lambda replaces it. The lambda holds this object's
// address, so the recorder must stay in place while installed, and nested recorders must be
// destroyed in reverse order of creation.
UrlRecorder::UrlRecorder() : previous_(GetUrlOpener()) {
    SetUrlOpener([this](const std::string& url) {
        urls_.push_back(url);
        return true;
    });
}

UrlRecorder::~UrlRecorder() { SetUrlOpener(std::move(previous_)); }

} // namespace ic

/*
 * Delivers push messages by polling a folder for JSON files and passing each parsed one to a
 * single subscriber. CheckDependencies must succeed first, since it alone sets available_, and
 * both Update and PollNow do nothing without it. Update, driven once per frame by PushSubsystem,
 * only keeps time; PollNow hands out the token, then reads, parses, removes and delivers the
 * files. Handlers run synchronously inside PollNow and may unsubscribe while it is working.
 */
#include "packages/push/messaging.h"
#include "engine/core/json_text.h"

#include "engine/core/log.h"
#include "engine/platform/platform.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <vector>

namespace push {

namespace fs = std::filesystem;

Messaging& Messaging::Get() {
    static Messaging m;
    return m;
}

void Messaging::SetDataFolder(const std::string& folder) {
    folder_ = folder;
    // The new folder has not been checked, so polling stops until CheckDependencies runs again.
    available_ = false;
}

std::string Messaging::InboxPath() const {
    std::string base = folder_.empty() ? ic::DataDirPath() : folder_;
    if (base.empty()) return {};
    return (fs::path(base) / kInboxFolder).string();
}

DependencyStatus Messaging::CheckDependencies() {
    available_ = false;
    std::string inbox = InboxPath();
    if (inbox.empty()) {
        ic::Log::Warning("push: no data folder; messaging unavailable");
        return DependencyStatus::Unavailable;
    }
    std::error_code ec;
    fs::create_directories(inbox, ec);
    // symlink_status does not follow links, so an inbox that is itself a symbolic link is refused.
    if (ec || !fs::is_directory(fs::symlink_status(inbox, ec))) {
        ic::Log::Warning("push: inbox folder " + inbox + " cannot be used" + (ec ? ": " + ec.message() : "") +
                         "; messaging unavailable");
        return DependencyStatus::Unavailable;
    }
    // Opening the folder once proves that it can be listed, which its mere existence does not.
    fs::directory_iterator it(inbox, ec);
    if (ec) {
        ic::Log::Warning("push: inbox folder " + inbox + " cannot be read: " + ec.message() +
                         "; messaging unavailable");
        return DependencyStatus::Unavailable;
    }
    available_ = true;
    return DependencyStatus::Available;
}

void Messaging::SubscribeToken(TokenHandler h) {
    onToken_ = std::move(h);
    // The new handler gets the token at the next poll; token_ is kept, so it is the same one as
    // before.
    tokenSent_ = false;
}
void Messaging::SubscribeMessages(MessageHandler h) { onMessage_ = std::move(h); }
void Messaging::Unsubscribe() {
    onToken_ = nullptr;
    onMessage_ = nullptr;
}

// Both keys are optional, so {} is a valid message with tapped false and no data. On failure out
// may be partly filled and should not be used.
bool Messaging::Parse(const std::string& text, Message& out, std::string& error) {
    ic::Json j;
    // Strict reading (no repeated keys, nesting or numbers beyond limits); the log line says only that.
    if (!ic::ParseJsonText(text, "message", j, error)) return error = "not valid JSON", false;
    if (!j.is_object()) return error = "expected an object {\"tapped\": bool, \"data\": {...}}", false;
    out = Message{};
    for (auto& [k, v] : j.items()) {
        if (k == "tapped") {
            if (!v.is_boolean()) return error = "\"tapped\" must be true or false", false;
            out.tapped = v.get<bool>();
        } else if (k == "data") {
            if (!v.is_object()) return error = "\"data\" must be an object of texts", false;
            for (auto& [dk, dv] : v.items()) {
                if (!dv.is_string()) return error = "data \"" + dk + "\" must be a text", false;
                out.data[dk] = dv.get<std::string>();
            }
        } else {
            // An unknown key rejects the whole message, so a misspelt "taped" is reported instead
            // of being read as false.
            return error = "unknown key \"" + k + "\"", false;
        }
    }
    return true;
}

void Messaging::Update(float dt) {
    if (!available_ || !onMessage_) return;
    // Negative steps count as zero. The surplus is dropped at each poll: frames of 0.2 s poll at
    // 0.6 s, not 0.5.
    sincePoll_ += std::max(0.0f, dt);
    if (sincePoll_ < 0.5f) return;
    sincePoll_ = 0;
    PollNow();
}

int Messaging::PollNow() {
    if (!available_) return 0;
    if (onToken_ && !tokenSent_) {
        if (token_.empty()) {
            // Not from the game's seeded random source: a token must not shift seeded runs.
            static const char* hex = "0123456789abcdef";
            std::random_device rd;
            for (int i = 0; i < 32; ++i) token_ += hex[rd() % 16];
        }
        tokenSent_ = true;
        // The handler is called through a copy because it may replace or clear onToken_, which
        // would destroy the function while it runs.
        auto h = onToken_;
        h(token_);
    }
    // Checked after the token handler, which may have unsubscribed.
    if (!onMessage_) return 0;
    std::string inbox = InboxPath();
    std::error_code ec;
    std::vector<fs::path> files;
    for (auto& e : fs::directory_iterator(inbox, ec)) {
        std::error_code sec;
        if (!e.is_regular_file(sec) || e.is_symlink(sec)) continue;
        if (e.path().extension() != ".json") continue;
        files.push_back(e.path());
    }
    if (ec) {
        ic::Log::Warning("push: inbox " + inbox + " cannot be read: " + ec.message());
        return 0;
    }
    // Directory order is unspecified, so sorting fixes the delivery order. It compares text:
    // "10.json" comes before "2.json".
    std::sort(files.begin(), files.end());
    int delivered = 0;
    for (auto& f : files) {
        std::string name = f.filename().string();
        std::error_code sec;
        auto size = fs::file_size(f, sec);
        if (sec) continue;
        // The size is checked before reading, so an oversized file is not loaded into memory.
        if (size > kMaxMessageBytes) {
            ic::Log::Warning("push: " + name + " is larger than 64 KiB; left in the inbox, not delivered");
            continue;
        }
        std::ifstream in(f, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        // An empty file sets the fail bit on ss, not on in, so it goes on to Parse as empty text.
        if (!in) {
            ic::Log::Warning("push: " + name + " cannot be read; skipped");
            continue;
        }
        Message m;
        std::string err;
        if (!Parse(ss.str(), m, err)) {
            ic::Log::Warning("push: " + inbox + "/" + name + ": " + err + "; message skipped");
            // The new extension keeps the file out of later polls. If renaming fails, the file is
            // deleted so that it is not parsed and logged each time.
            fs::rename(f, f.string() + ".bad", sec);
            if (sec) fs::remove(f, sec);
            continue;
        }
        // Removal comes before the handler call, so a message is delivered at most once, even if
        // the handler fails.
        fs::remove(f, sec);
        if (sec) {
            // A file that cannot be removed would be delivered again and again.
            ic::Log::Warning("push: " + name + " cannot be removed from the inbox; not delivered");
            continue;
        }
        m.source = name;
        ++delivered;
        auto h = onMessage_;
        h(m);
        // Once the handler has unsubscribed, the files not yet reached stay in the inbox for a
        // later subscriber.
        if (!onMessage_) break;
    }
    return delivered;
}

void Messaging::Reset() {
    folder_.clear();
    available_ = false;
    onToken_ = nullptr;
    onMessage_ = nullptr;
    // Clearing the token, unlike Unsubscribe, means that the next token handler gets a newly drawn
    // one.
    token_.clear();
    tokenSent_ = false;
    sincePoll_ = 0;
}

void PushSubsystem::Frame() { Messaging::Get().Update(ic::Engine::Get().unscaledDeltaTime()); }

} // namespace push

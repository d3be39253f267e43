// Stand-in for the push-messaging service.
//
// A message is a JSON file dropped into the "inbox" folder of the data folder:
//   {"tapped": true, "data": {"link": "https://example.com/offer"}}
// "tapped" (bool, default false) says whether the player opened it from its
// notification; "data" (object of texts, optional) is its key-value data.
// While the game runs and someone is subscribed, the service looks at the inbox
// about twice a second (real time) and delivers the files in name order, one
// delivery per file: a delivered file is removed; a file that cannot be read
// or is not a message is logged (file and problem), renamed to "<name>.bad" and
// skipped. Files over 64 KiB, other extensions and anything that is not a
// regular file are left alone.
//
// CheckDependencies reports Unavailable (logged) when the inbox folder cannot
// be created or used. The registration token is handed to the token handler
// only; the service never logs it.
#pragma once

#include "engine/core/engine.h"

#include <functional>
#include <map>
#include <string>

namespace push {

struct Message {
    bool tapped = false;                     // delivered through a tapped notification
    std::map<std::string, std::string> data; // key -> value, keys in order
    std::string source;                      // inbox file name, for log lines
};

enum class DependencyStatus { Available, Unavailable };

class Messaging {
  public:
    static constexpr const char* kInboxFolder = "inbox";
    static constexpr size_t kMaxMessageBytes = 64 * 1024;

    static Messaging& Get();

    // Data folder whose inbox/ is read; empty: the platform's data folder.
    void SetDataFolder(const std::string& folder);
    std::string InboxPath() const;

    DependencyStatus CheckDependencies();

    using TokenHandler = std::function<void(const std::string& token)>;
    using MessageHandler = std::function<void(const Message&)>;
    // One handler of each kind; subscribing again replaces it.
    void SubscribeToken(TokenHandler h);
    void SubscribeMessages(MessageHandler h);
    void Unsubscribe();
    bool subscribed() const { return bool(onMessage_); }

    // Polls the inbox when due (every 0.5 s of real time); PollNow reads it at once.
    void Update(float unscaledDt);
    int PollNow(); // messages delivered

    // Parses one message; false with the problem in `error`.
    static bool Parse(const std::string& text, Message& out, std::string& error);

    void Reset();

  private:
    std::string folder_;
    bool available_ = false;
    TokenHandler onToken_;
    MessageHandler onMessage_;
    std::string token_;
    bool tokenSent_ = false;
    float sincePoll_ = 0;
};

class PushSubsystem : public ic::Subsystem {
  public:
    const char* name() const override { return "push"; }
    void Frame() override;
};

} // namespace push

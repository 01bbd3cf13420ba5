// A page's protocol session over a fake channel: commands wait for the page
// and then go out in order after its set-up, every callback runs once (also
// for commands that can no longer be sent), answers and events arrive typed,
// and only this page's events reach its handlers.

#include <memory>
#include <string>
#include <vector>

#include "cdp/page.h"
#include "cdp/runtime.h"
#include "cdp/session.h"
#include "cdp/target.h"
#include "fake_raw_channel.h"
#include "gtest/gtest.h"

namespace {

using devtools::CommandResult;
using devtools::Json;

using FakeChannel = testing_fakes::FakeRawChannel;

// The session reaches its channel only through this getter, and the getter returns null once
// channel_gone is set; tests use that to stand for an engine whose channel no longer exists.
struct SessionFixture : ::testing::Test {
  FakeChannel channel;
  bool channel_gone = false;
  cdp::Session session{[this]() -> cdp::RawChannel* {
    return channel_gone ? nullptr : &channel;
  }};
};

// Before Attach nothing reaches the channel. On Attach, the set-up callback's Page.enable goes out
// first, then Navigate and Reload in the order they were sent, all tagged with session id S1.
TEST_F(SessionFixture, CommandsBeforeThePageWaitAndFollowItsSetUp) {
  std::vector<std::string> answered;
  session.Send(cdp::page::Navigate{"http://a/", ""},
               [&](const cdp::Response<cdp::page::NavigateResult>& r) {
                 answered.push_back(r.ok ? r.result.loader_id : "failed");
               });
  session.Send(cdp::page::Reload{});
  EXPECT_TRUE(channel.sent.empty());

  // The third argument runs before the waiting commands are released, so what it sends goes ahead
  // of them.
  session.Attach("S1", nullptr, [&] { session.Send(cdp::page::Enable{}); });
  EXPECT_EQ(channel.Methods(),
            (std::vector<std::string>{"Page.enable", "Page.navigate",
                                      "Page.reload"}));
  for (const auto& sent : channel.sent)
    EXPECT_EQ(sent.session_id, "S1");
  // Navigate's second field is an empty string and is left out, so the params hold only the url.
  EXPECT_EQ(channel.sent[1].params, Json({{"url", "http://a/"}}));

  CommandResult ok;
  ok.ok = true;
  ok.result = {{"frameId", "F"}, {"loaderId", "L7"}};
  // sent[1] is the navigate. Calling its stored callback stands in for the browser's reply, and
  // the typed handler reads loaderId as loader_id, giving "L7".
  channel.sent[1].callback(ok);
  EXPECT_EQ(answered, std::vector<std::string>{"L7"});

  // Once attached, a command goes straight to the channel instead of waiting.
  session.Send(cdp::page::StopLoading{});
  EXPECT_EQ(channel.sent.back().method, "Page.stopLoading");
  EXPECT_EQ(channel.sent.back().session_id, "S1");
}

// The failure count climbs by one per command: Close answers the queued one (1), a send after
// Close (2), Abandon (3), and two sends with no channel (5).
TEST_F(SessionFixture, EveryCommandIsAnsweredOnceWhenItCannotBeSent) {
  int failures = 0;
  auto count = [&](const cdp::Response<cdp::Empty>& r) {
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error_code, CommandResult::kConnectionLost);
    EXPECT_FALSE(r.error_message.empty());
    ++failures;
  };
  // Waiting for a page that never came, then closed or abandoned.
  session.Send(cdp::page::Reload{}, count);
  // Close answers the waiting Reload with kConnectionLost and a non-empty message, bringing
  // failures from 0 to 1.
  session.Close();
  EXPECT_EQ(failures, 1);
  // After the close, new commands fail at once and never reach the channel.
  session.Send(cdp::page::Reload{}, count);
  EXPECT_EQ(failures, 2);
  EXPECT_TRUE(channel.sent.empty());
  EXPECT_TRUE(session.closed());

  // A second session on the same channel shows that Abandon also answers a waiting command,
  // bringing the count to 3.
  cdp::Session abandoned([this]() -> cdp::RawChannel* { return &channel; });
  abandoned.Send(cdp::page::Reload{}, count);
  abandoned.Abandon();
  EXPECT_EQ(failures, 3);

  // With no channel at all (the engine is gone) nothing waits.
  channel_gone = true;
  // The getter already returns null here, so the page command and the browser command both fail at
  // once (3 + 2 = 5) and nothing is recorded on the channel.
  cdp::Session orphan([this]() -> cdp::RawChannel* {
    return channel_gone ? nullptr : &channel;
  });
  orphan.Send(cdp::page::Reload{}, count);
  orphan.SendToBrowser(cdp::target::CloseTarget{"T"}, count);
  EXPECT_EQ(failures, 5);
  EXPECT_TRUE(channel.sent.empty());
}

// Three identical commands get three replies: a result decoded into the typed struct, a protocol
// error passed through with its code and message, and a result that is an array rather than an
// object, reported as kMalformed.
TEST_F(SessionFixture, AnswersAreDecodedOrReportedAsErrors) {
  session.Attach("S1", nullptr, nullptr);
  std::vector<cdp::Response<cdp::page::NavigationHistory>> answers;
  for (int i = 0; i < 3; ++i) {
    session.Send(cdp::page::GetNavigationHistory{},
                 [&](const cdp::Response<cdp::page::NavigationHistory>& r) {
                   answers.push_back(r);
                 });
  }
  CommandResult ok;
  ok.ok = true;
  // Entries are kept only as a count, so this three-element array gives entry_count 3.
  ok.result = {{"currentIndex", 1}, {"entries", Json::array({1, 2, 3})}};
  channel.sent[0].callback(ok);
  CommandResult refused;
  refused.error_code = -32000;
  refused.error_message = "No history";
  channel.sent[1].callback(refused);
  CommandResult not_object;
  not_object.ok = true;
  not_object.result = Json::array();
  channel.sent[2].callback(not_object);

  ASSERT_EQ(answers.size(), 3u);
  EXPECT_TRUE(answers[0].ok);
  EXPECT_EQ(answers[0].result.current_index, 1);
  EXPECT_EQ(answers[0].result.entry_count, 3);
  EXPECT_FALSE(answers[1].ok);
  EXPECT_EQ(answers[1].error_code, -32000);
  EXPECT_EQ(answers[1].error_message, "No history");
  EXPECT_FALSE(answers[2].ok);
  EXPECT_EQ(answers[2].error_code, CommandResult::kMalformed);
}

TEST_F(SessionFixture, OnlyThisPagesEventsReachItsHandlersUntilClosed) {
  std::vector<std::string> heard;
  session.On<cdp::page::FrameStartedLoading>(
      [&](const cdp::page::FrameStartedLoading& e) {
        heard.push_back("started " + e.frame_id);
      });
  session.On<cdp::runtime::BindingCalled>(
      [&](const cdp::runtime::BindingCalled& e) {
        heard.push_back("binding " + e.name + " " + e.payload);
      });
  session.OnBrowser<cdp::target::TargetDestroyed>(
      [&](const cdp::target::TargetDestroyed& e) {
        heard.push_back("destroyed " + e.target_id);
      });

  // Nothing is heard before the page exists.
  channel.Emit("Page.frameStartedLoading", {{"frameId", "early"}}, "S1");
  // The "early" event emitted before this Attach reached no handler; handlers registered
  // beforehand only start hearing from the page once it is attached.
  session.Attach("S1", nullptr, nullptr);
  channel.Emit("Page.frameStartedLoading", {{"frameId", "F1"}}, "S1");
  // S2 is another page's session, so this event never reaches this session's handlers.
  channel.Emit("Page.frameStartedLoading", {{"frameId", "other"}}, "S2");
  // No handler is registered for frameStoppedLoading, so nothing is recorded.
  channel.Emit("Page.frameStoppedLoading", {{"frameId", "F1"}}, "S1");
  channel.Emit("Runtime.bindingCalled", {{"name", "b"}, {"payload", "p"}},
               "S1");
  // Params that are an array cannot be decoded into the event type, so the handler is not called
  // at all.
  channel.Emit("Page.frameStartedLoading", Json::array(), "S1");  // unusable
  // An empty session id marks the browser's own event, which reaches OnBrowser handlers.
  channel.Emit("Target.targetDestroyed", {{"targetId", "T1"}}, "");
  // A browser-target event that came through some page's session is not
  // the browser's own.
  channel.Emit("Target.targetDestroyed", {{"targetId", "T2"}}, "S1");
  // Handlers added after the page exists hear it too.
  session.On<cdp::page::FrameDetached>([&](const cdp::page::FrameDetached& e) {
    heard.push_back("detached " + e.frame_id);
  });
  session.OnBrowser<cdp::target::TargetCrashed>(
      [&](const cdp::target::TargetCrashed& e) {
        heard.push_back("crashed " + e.target_id + " " + e.status);
      });
  channel.Emit("Page.frameDetached", {{"frameId", "F2"}}, "S1");
  channel.Emit("Target.targetCrashed", {{"targetId", "T1"}, {"status", "oom"}},
               "");
  // After Close, neither page events nor browser events are heard, and every subscription the
  // session made on the channel has been removed.
  session.Close();
  channel.Emit("Page.frameStartedLoading", {{"frameId", "late"}}, "S1");
  channel.Emit("Target.targetDestroyed", {{"targetId", "late"}}, "");

  // Trace: "early" came before Attach, "other" belongs to S2, the stopped and array events have no
  // usable handler, T2 came through S1, and both "late" events follow Close, which leaves these
  // five entries.
  EXPECT_EQ(heard, (std::vector<std::string>{"started F1", "binding b p",
                                             "destroyed T1", "detached F2",
                                             "crashed T1 oom"}));
  for (const auto& s : channel.subscriptions)
    EXPECT_TRUE(s.removed) << s.method;
}

// The browser process died and a new page takes the old one's place: the
// same handlers hear the new page only, and commands sent in between wait
// for it instead of going to the dead one.
TEST_F(SessionFixture, ADetachedSessionWaitsForItsNextPage) {
  std::vector<std::string> heard;
  session.On<cdp::page::FrameStartedLoading>(
      [&](const cdp::page::FrameStartedLoading& e) {
        heard.push_back("started " + e.frame_id);
      });
  session.OnBrowser<cdp::target::TargetDestroyed>(
      [&](const cdp::target::TargetDestroyed& e) {
        heard.push_back("destroyed " + e.target_id);
      });
  // The session holds the owner while attached. Once the local copy is reset, only the session
  // keeps the int alive.
  auto owner = std::make_shared<int>(1);
  std::weak_ptr<int> watch = owner;
  session.Attach("OLD", owner, nullptr);
  owner.reset();
  channel.Emit("Page.frameStartedLoading", {{"frameId", "A"}}, "OLD");

  // Detach drops the page but not the session: the owner is released, the id becomes empty and all
  // channel subscriptions go, yet the registered handlers and the open state remain for the next
  // Attach.
  session.Detach();
  EXPECT_TRUE(watch.expired());
  EXPECT_FALSE(session.closed());
  EXPECT_EQ("", session.id());
  for (const auto& s : channel.subscriptions)
    EXPECT_TRUE(s.removed) << s.method;
  // While detached, both an event for the old id and a browser event go unheard.
  channel.Emit("Page.frameStartedLoading", {{"frameId", "lost"}}, "OLD");
  channel.Emit("Target.targetDestroyed", {{"targetId", "lost"}}, "");
  // A command sent while detached waits instead of going to "OLD".
  bool answered = false;
  session.Send(cdp::page::Navigate{"http://again/", ""},
               [&](const cdp::Response<cdp::page::NavigateResult>& r) {
                 answered = r.ok;
               });
  EXPECT_TRUE(channel.sent.empty());

  // The new page's set-up again goes first, then the navigate that waited, all addressed to "NEW".
  session.Attach("NEW", nullptr, [&] { session.Send(cdp::page::Enable{}); });
  EXPECT_EQ(channel.Methods(),
            (std::vector<std::string>{"Page.enable", "Page.navigate"}));
  for (const auto& sent : channel.sent)
    EXPECT_EQ(sent.session_id, "NEW");
  CommandResult ok;
  ok.ok = true;
  ok.result = {{"frameId", "F"}, {"loaderId", "L"}};
  channel.sent[1].callback(ok);
  EXPECT_TRUE(answered);
  channel.Emit("Page.frameStartedLoading", {{"frameId", "B"}}, "NEW");
  channel.Emit("Target.targetDestroyed", {{"targetId", "T"}}, "");
  // "started A" came from the old page before Detach; the "lost" events are missing, and the new
  // page's events reach the same handlers.
  EXPECT_EQ(heard, (std::vector<std::string>{"started A", "started B",
                                             "destroyed T"}));

  // A closed session stays closed.
  session.Close();
  // Detach after Close leaves the session closed rather than ready for a new page.
  session.Detach();
  EXPECT_TRUE(session.closed());
}

// Runs once ending with Close and once with Abandon, against one channel shared by both passes.
TEST_F(SessionFixture, TheOwnerLivesWhileAttachedAndIsLetGoAtTheEnd) {
  for (bool abandon : {false, true}) {
    cdp::Session page([this]() -> cdp::RawChannel* { return &channel; });
    auto owner = std::make_shared<int>(1);
    std::weak_ptr<int> watch = owner;
    // The handler also captures owner, so its expiry after Close or Abandon shows the session has
    // let go of both the attach-time owner and its handlers.
    page.On<cdp::page::LoadEventFired>(
        [owner](const cdp::page::LoadEventFired&) {});
    page.Attach("S9", owner, nullptr);
    owner.reset();
    EXPECT_FALSE(watch.expired());
    // The closed first pass leaves nothing live, so each pass counts only its own page's single
    // subscription.
    size_t live_before = 0;
    for (const auto& s : channel.subscriptions)
      live_before += !s.removed;
    if (abandon)
      page.Abandon();
    else
      page.Close();
    EXPECT_TRUE(watch.expired()) << (abandon ? "abandon" : "close");
    size_t live_after = 0;
    for (const auto& s : channel.subscriptions)
      live_after += !s.removed;
    // Abandoning leaves the dying channel alone; closing unsubscribes.
    EXPECT_EQ(live_after, abandon ? live_before : live_before - 1);
    // Events that still come through a left subscription are dropped.
    channel.Emit("Page.loadEventFired", Json::object(), "S9");
  }
}

// SendToBrowser works with no page attached: it is sent at once with an empty session id, and
// CreateTarget's two fields become url and browserContextId.
TEST_F(SessionFixture, BrowserCommandsGoWithoutASessionAndNeverWait) {
  std::string target;
  session.SendToBrowser(
      cdp::target::CreateTarget{"about:blank", "ctx"},
      [&](const cdp::Response<cdp::target::CreateTargetResult>& r) {
        target = r.result.target_id;
      });
  ASSERT_EQ(channel.sent.size(), 1u);
  EXPECT_EQ(channel.sent[0].session_id, "");
  EXPECT_EQ(channel.sent[0].method, "Target.createTarget");
  EXPECT_EQ(channel.sent[0].params,
            Json({{"url", "about:blank"}, {"browserContextId", "ctx"}}));
  CommandResult ok;
  ok.ok = true;
  ok.result = {{"targetId", "T5"}};
  channel.sent[0].callback(ok);
  EXPECT_EQ(target, "T5");
}

}  // namespace

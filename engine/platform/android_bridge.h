// AndroidBridge: the seam between the game and the Android side. Outgoing,
// the game calls methods of the current activity or static methods of Android
// classes by name with string, bool and number arguments. Incoming, the
// Android side sends a message (method name and one string) addressed to a
// named receiver the game registered, like "SdkManager". Messages may arrive
// on any thread; they are queued and delivered on the main thread when the
// loop calls DispatchMessages(). The JNI implementation and the desktop
// stand-in (DesktopAndroidBridge) both live behind this interface.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace engine {

using BridgeValue = std::variant<std::string, bool, int64_t, double>;
using BridgeArgs = std::vector<BridgeValue>;

class AndroidBridge {
 public:
  using MessageReceiver = std::function<void(const std::string& method, const std::string& payload)>;

  AndroidBridge() = default;
  AndroidBridge(const AndroidBridge&) = delete;
  AndroidBridge& operator=(const AndroidBridge&) = delete;
  virtual ~AndroidBridge() = default;

  // Calls an instance method of the current activity. The method's result when
  // it returns one (a bool for "canShowAd", a string for "getPrice"); nullopt
  // when it returns nothing or could not be called.
  virtual std::optional<BridgeValue> CallActivityMethod(std::string_view method, const BridgeArgs& args) = 0;
  // Calls a static method of an Android class ("com.example.Config").
  virtual std::optional<BridgeValue> CallStaticMethod(std::string_view className, std::string_view method,
                                                      const BridgeArgs& args) = 0;

  // Receive path. One receiver per object name; registering again replaces it.
  void RegisterReceiver(std::string objectName, MessageReceiver receiver);
  void UnregisterReceiver(std::string_view objectName);
  // Called by the platform side, from any thread. A flood beyond
  // kMaxQueuedMessages waiting is dropped (and reported at the next dispatch),
  // so a misbehaving platform side cannot grow the queue without bound.
  static constexpr size_t kMaxQueuedMessages = 1024;
  void SendMessage(std::string objectName, std::string method, std::string payload);
  // Main thread, once a frame: delivers the queued messages in order and
  // returns how many there were. Messages sent meanwhile wait for the next call.
  // A message for an unknown receiver is dropped with a warning. An empty
  // queue costs one atomic load; the buffers are reused, so a frame allocates nothing.
  size_t DispatchMessages();
  size_t PendingMessages() const { return pending_.load(std::memory_order_acquire); }

  // The bridge in use: the desktop stand-in unless a platform set another.
  static AndroidBridge& Current();
  // nullptr restores the stand-in. The bridge must outlive its use.
  static void SetCurrent(AndroidBridge* bridge);

  // `("text", true, 3, 2.5)` for log lines.
  static std::string Describe(const BridgeArgs& args);

 private:
  struct Message {
    std::string objectName;
    std::string method;
    std::string payload;
  };

  std::mutex queueMutex_;
  std::vector<Message> queue_;
  std::vector<Message> dispatching_;
  std::atomic<size_t> pending_{0};
  size_t dropped_ = 0;  // messages refused since the last dispatch (under queueMutex_)
  bool inDispatch_ = false;
  std::map<std::string, MessageReceiver, std::less<>> receivers_;
};

}  // namespace engine

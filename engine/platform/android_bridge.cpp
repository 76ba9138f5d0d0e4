// AndroidBridge: the message queue, receivers and the current bridge.
#include "engine/platform/android_bridge.h"

#include <atomic>
#include <charconv>

#include "engine/core/log.h"
#include "engine/platform/desktop_android_bridge.h"

namespace engine {
namespace {

// Queues messages that arrive on any thread, hands them to named receivers on the dispatching
// thread, and tracks which bridge is in use. SendMessage appends to queue_ under the mutex and
// publishes its size in pending_; DispatchMessages swaps the queue out under the same lock, then
// calls the receivers without holding it. The receiver map has no lock, so registering belongs on
// the dispatching thread.
std::atomic<AndroidBridge*> currentBridge{nullptr};

AndroidBridge& StandIn() {
  // Built on first use, so it comes into being only when Current() finds no bridge set.
  static DesktopAndroidBridge bridge;
  return bridge;
}

}  // namespace

void AndroidBridge::RegisterReceiver(std::string objectName, MessageReceiver receiver) {
  receivers_[std::move(objectName)] = std::move(receiver);
}

void AndroidBridge::UnregisterReceiver(std::string_view objectName) {
  auto it = receivers_.find(objectName);
  if (it != receivers_.end()) receivers_.erase(it);
}

void AndroidBridge::SendMessage(std::string objectName, std::string method, std::string payload) {
  std::lock_guard<std::mutex> lock(queueMutex_);
  if (queue_.size() >= kMaxQueuedMessages) {
    ++dropped_;  // reported by the next dispatch, on the main thread
    return;
  }
  queue_.push_back({std::move(objectName), std::move(method), std::move(payload)});
  pending_.store(queue_.size(), std::memory_order_release);
}

size_t AndroidBridge::DispatchMessages() {
  // Nearly every frame has nothing to deliver.
  if (pending_.load(std::memory_order_acquire) == 0 || inDispatch_) return 0;
  size_t dropped = 0;
  {
    std::lock_guard<std::mutex> lock(queueMutex_);
    // dispatching_ was emptied by the previous round, so senders get back an empty buffer that
    // keeps its capacity, and a receiver can call SendMessage without meeting a lock held here.
    dispatching_.swap(queue_);
    pending_.store(0, std::memory_order_release);
    std::swap(dropped, dropped_);
  }
  if (dropped > 0) {
    Log::Warning("[AndroidBridge] " + std::to_string(dropped) + " message(s) from the platform dropped: more than " +
                 std::to_string(kMaxQueuedMessages) + " were waiting");
  }
  // A receiver that calls DispatchMessages again gets 0 at once, which keeps dispatching_ from
  // being swapped while the loop walks it.
  inDispatch_ = true;
  for (const Message& message : dispatching_) {
    auto it = receivers_.find(message.objectName);
    if (it == receivers_.end() || !it->second) {
      Log::Warning("AndroidBridge: no receiver '" + message.objectName.substr(0, 64) + "' for message '" +
                   message.method.substr(0, 64) + "'; dropped it");
      continue;
    }
    // A copy: the receiver may unregister itself while handling the message.
    MessageReceiver receiver = it->second;
    receiver(message.method, message.payload);
  }
  inDispatch_ = false;
  // Messages dropped for lack of a receiver count here too.
  const size_t delivered = dispatching_.size();
  dispatching_.clear();
  return delivered;
}

AndroidBridge& AndroidBridge::Current() {
  AndroidBridge* bridge = currentBridge.load();
  return bridge ? *bridge : StandIn();
}

void AndroidBridge::SetCurrent(AndroidBridge* bridge) { currentBridge.store(bridge); }

std::string AndroidBridge::Describe(const BridgeArgs& args) {
  std::string out = "(";
  for (size_t i = 0; i < args.size(); ++i) {
    if (i > 0) out += ", ";
    if (const std::string* text = std::get_if<std::string>(&args[i])) {
      out += '"';
      for (char c : *text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c == '\n' ? ' ' : c;
      }
      out += '"';
    } else if (const bool* flag = std::get_if<bool>(&args[i])) {
      out += *flag ? "true" : "false";
    } else if (const int64_t* integer = std::get_if<int64_t>(&args[i])) {
      out += std::to_string(*integer);
    } else {
      char buffer[32];
      // to_chars writes the shortest text that reads back as the same double, and no terminator,
      // so the end pointer marks where the text stops.
      auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, std::get<double>(args[i]));
      out.append(buffer, ec == std::errc() ? end : buffer);
    }
  }
  return out + ")";
}

}  // namespace engine

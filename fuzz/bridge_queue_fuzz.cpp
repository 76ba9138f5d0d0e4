// The bridge's message queue: the input as messages (object, method, payload
// separated by NUL bytes, messages by newlines) queued and dispatched;
// receivers register, unregister and send more while being called.

#include "engine/platform/desktop_android_bridge.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::Quiet();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  engine::DesktopAndroidBridge bridge;
  size_t delivered = 0;
  bridge.RegisterReceiver("SdkManager", [&](const std::string& method, const std::string& payload) {
    ++delivered;
    if (method == "again") bridge.SendMessage("SdkManager", "late", payload);
    if (method == "drop") bridge.UnregisterReceiver("SdkManager");
    if (method == "other") bridge.RegisterReceiver(payload, [](const std::string&, const std::string&) {});
  });
  size_t sent = 0;
  for (const std::string& message : fuzz::Split(fuzz::AsText(data, size), '\n')) {
    std::vector<std::string> parts = fuzz::Split(message, '\0');
    parts.resize(3);
    bridge.SendMessage(parts[0], parts[1], parts[2]);
    ++sent;
  }
  const size_t first = bridge.DispatchMessages();
  if (first != sent) __builtin_trap();  // every message sent before a dispatch is dispatched by it
  bridge.DispatchMessages();
  (void)delivered;
  return 0;
}

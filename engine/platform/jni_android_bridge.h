// JniAndroidBridge: the Android bridge over JNI. Calls go to instance methods
// of the current activity by name, and to static methods of classes found
// through the activity's class loader. Arguments map to String, boolean,
// java.lang.Long and java.lang.Double; "canShowAd" returns a boolean and
// "getPrice" a String, every other method returns nothing. The Java side
// answers through a static native method it declares,
//   static native void sendMessageToGame(String objectName, String method, String payload);
// which this bridge registers; answers are queued and delivered on the game
// thread by DispatchMessages(). Any thread may call in: threads the JVM does
// not know are attached on first use.
#pragma once

#include <jni.h>

#include <memory>
#include <string>
#include <string_view>

#include "engine/platform/android_bridge.h"

namespace engine {

class JniAndroidBridge : public AndroidBridge {
 public:
  static constexpr const char* kNativeMethod = "sendMessageToGame";
  static constexpr size_t kMaxName = 128;
  static constexpr size_t kMaxPayload = 64 * 1024;

  // `activity` is the current activity; `messageClass` declares the native
  // method (empty: the activity's own class, binary name with dots otherwise).
  // Null (with one logged line) when the JVM refuses any step. One bridge at a
  // time receives messages: the most recently created.
  static std::unique_ptr<JniAndroidBridge> Create(JavaVM* vm, jobject activity, std::string_view messageClass = {});
  ~JniAndroidBridge() override;

  std::optional<BridgeValue> CallActivityMethod(std::string_view method, const BridgeArgs& args) override;
  std::optional<BridgeValue> CallStaticMethod(std::string_view className, std::string_view method,
                                              const BridgeArgs& args) override;

  // The JNI signature of a call: "(Ljava/lang/String;Ljava/lang/Long;)V".
  static std::string Signature(const BridgeArgs& args, char returnType);
  // What the activity's method returns: 'Z', 'S' (String) or 'V'.
  static char ReturnTypeOf(std::string_view method);
  // UTF-8 <-> UTF-16 for Java strings (invalid UTF-8 becomes U+FFFD).
  static std::u16string ToUtf16(std::string_view text);
  static std::string ToUtf8(std::u16string_view text);

 private:
  JniAndroidBridge() = default;
  JNIEnv* Env();
  // Logs and clears a pending Java exception; true when there was one.
  bool CheckException(JNIEnv* env, std::string_view what);
  std::optional<BridgeValue> Invoke(JNIEnv* env, jobject target, jclass cls, bool isStatic, std::string_view method,
                                    const BridgeArgs& args, char returnType);
  static void JNICALL NativeSendMessage(JNIEnv* env, jclass, jstring objectName, jstring method, jstring payload);
  static bool ReadString(JNIEnv* env, jstring text, size_t limit, std::string& out);

  JavaVM* vm_ = nullptr;
  jobject activity_ = nullptr;
  jobject classLoader_ = nullptr;
  jclass stringClass_ = nullptr;
  jclass longClass_ = nullptr;
  jclass doubleClass_ = nullptr;
  jclass messageClass_ = nullptr;
  jmethodID loadClass_ = nullptr;
  jmethodID longValueOf_ = nullptr;
  jmethodID doubleValueOf_ = nullptr;
};

}  // namespace engine

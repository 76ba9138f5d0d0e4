// JniAndroidBridge: calls by name through JNI, answers through a registered native.
#include "engine/platform/jni_android_bridge.h"

#include <atomic>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/utf8.h"

namespace engine {
namespace {

// Connects the game to Java in both directions. Create gathers global references, the activity's
// class loader and the boxing methods, registers NativeSendMessage and publishes the bridge in
// receivingBridge. Outgoing calls fetch the thread's JNIEnv, open a LocalFrame, find the class and
// let Invoke build the signature, convert the arguments and turn the answer into a BridgeValue.
// Incoming calls read their strings and join the inherited queue. CheckException clears and logs a
// Java exception so that later JNI calls can go ahead.
std::atomic<JniAndroidBridge*> receivingBridge{nullptr};

// Local references of one call, released together.
class LocalFrame {
 public:
  LocalFrame(JNIEnv* env, jint capacity) : env_(env), pushed_(env->PushLocalFrame(capacity) == 0) {}
  ~LocalFrame() {
    // Popping only a frame that was pushed keeps the caller's frame intact. With nullptr no
    // reference survives, so whatever must outlive the frame needs a global one.
    if (pushed_) env_->PopLocalFrame(nullptr);
  }
  bool ok() const { return pushed_; }

 private:
  JNIEnv* env_;
  bool pushed_;
};

// ClassLoader.loadClass expects com.example.Config, while JNI itself writes com/example/Config;
// both spellings work for callers.
std::string DottedName(std::string_view className) {
  std::string name(className);
  for (char& c : name) {
    if (c == '/') c = '.';
  }
  return name;
}

}  // namespace

// Strings go to Java as UTF-16 through NewString, because NewStringUTF expects modified UTF-8,
// which encodes NUL and characters above U+FFFF differently.
std::u16string JniAndroidBridge::ToUtf16(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    char32_t point = 0;
    const size_t length = utf8::DecodeOne(text, i, point);
    if (length == 0) {
      // One undecodable byte becomes one U+FFFD and decoding resumes at the next byte, so the loop
      // advances even when DecodeOne returns 0.
      out += u'\uFFFD';
      ++i;
      continue;
    }
    if (point >= 0x10000) {
      // Example: U+1F600 less 0x10000 is 0xF600; its top ten bits give 0xD83D and its low ten
      // 0xDE00.
      point -= 0x10000;
      out += static_cast<char16_t>(0xD800 + (point >> 10));
      out += static_cast<char16_t>(0xDC00 + (point & 0x3FF));
    } else {
      out += static_cast<char16_t>(point);
    }
    i += length;
  }
  return out;
}

std::string JniAndroidBridge::ToUtf8(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    uint32_t point = text[i];
    // The bound is tested before the next unit is read, so a high surrogate at the very end falls
    // to the next branch and becomes U+FFFD.
    if (point >= 0xD800 && point <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      point = 0x10000 + ((point - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (point >= 0xD800 && point <= 0xDFFF) {
      point = 0xFFFD;  // a lone surrogate
    }
    if (point < 0x80) {
      out += static_cast<char>(point);
    } else if (point < 0x800) {
      out += static_cast<char>(0xC0 | (point >> 6));
      out += static_cast<char>(0x80 | (point & 0x3F));
    } else if (point < 0x10000) {
      out += static_cast<char>(0xE0 | (point >> 12));
      out += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (point & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (point >> 18));
      out += static_cast<char>(0x80 | ((point >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (point & 0x3F));
    }
  }
  return out;
}

// Integers and doubles travel boxed, so the Java method must declare Long and Double, while a bool
// stays a primitive boolean. The arguments ("a", true, 3) with 'V' give
// (Ljava/lang/String;ZLjava/lang/Long;)V.
std::string JniAndroidBridge::Signature(const BridgeArgs& args, char returnType) {
  std::string signature = "(";
  for (const BridgeValue& value : args) {
    if (std::holds_alternative<std::string>(value)) {
      signature += "Ljava/lang/String;";
    } else if (std::holds_alternative<bool>(value)) {
      signature += "Z";
    } else if (std::holds_alternative<int64_t>(value)) {
      signature += "Ljava/lang/Long;";
    } else {
      signature += "Ljava/lang/Double;";
    }
  }
  signature += ")";
  // In JNI descriptors S means short; here it is this class's own marker for a String result.
  signature += returnType == 'S' ? std::string("Ljava/lang/String;") : std::string(1, returnType);
  return signature;
}

// The return type is part of the JNI lookup and only the name decides it here. An activity method
// that returns a value must be listed, or it is looked up as void and not found.
char JniAndroidBridge::ReturnTypeOf(std::string_view method) {
  if (method == "canShowAd") return 'Z';
  if (method == "getPrice") return 'S';
  return 'V';
}

std::unique_ptr<JniAndroidBridge> JniAndroidBridge::Create(JavaVM* vm, jobject activity,
                                                           std::string_view messageClass) {
  if (!vm || !activity) {
    Log::Error("AndroidBridge (JNI): no virtual machine or no activity");
    return nullptr;
  }
  std::unique_ptr<JniAndroidBridge> bridge(new JniAndroidBridge());
  // Set first: Env() needs it, and so does the destructor, which frees the global references
  // already taken when a later step returns nullptr.
  bridge->vm_ = vm;
  JNIEnv* env = bridge->Env();
  if (!env) return nullptr;
  LocalFrame frame(env, 16);
  if (!frame.ok()) return nullptr;
  // Local references die with the frame and belong to one thread, so the objects the bridge keeps
  // are made global.
  auto global = [env](jobject local) { return local ? env->NewGlobalRef(local) : nullptr; };

  bridge->activity_ = global(activity);
  jclass activityClass = env->GetObjectClass(activity);
  // Class.getClassLoader() of the activity's class: the loader that knows the application's classes.
  jclass classClass = env->FindClass("java/lang/Class");
  jmethodID classLoaderOf = classClass ? env->GetMethodID(classClass, "getClassLoader", "()Ljava/lang/ClassLoader;")
                                       : nullptr;
  if (bridge->CheckException(env, "Class.getClassLoader") || !classLoaderOf) return nullptr;
  jobject loader = env->CallObjectMethod(activityClass, classLoaderOf);
  if (bridge->CheckException(env, "the activity's class loader") || !loader) return nullptr;
  bridge->classLoader_ = global(loader);
  jclass loaderClass = env->FindClass("java/lang/ClassLoader");
  bridge->loadClass_ = loaderClass ? env->GetMethodID(loaderClass, "loadClass", "(Ljava/lang/String;)Ljava/lang/Class;")
                                   : nullptr;

  bridge->stringClass_ = static_cast<jclass>(global(env->FindClass("java/lang/String")));
  bridge->longClass_ = static_cast<jclass>(global(env->FindClass("java/lang/Long")));
  bridge->doubleClass_ = static_cast<jclass>(global(env->FindClass("java/lang/Double")));
  if (bridge->CheckException(env, "the boxing classes") || !bridge->longClass_ || !bridge->doubleClass_ ||
      !bridge->loadClass_) {
    return nullptr;
  }
  // Method ids are not references, so the destructor has nothing to release for them; they hold
  // while their class stays loaded.
  bridge->longValueOf_ = env->GetStaticMethodID(bridge->longClass_, "valueOf", "(J)Ljava/lang/Long;");
  bridge->doubleValueOf_ = env->GetStaticMethodID(bridge->doubleClass_, "valueOf", "(D)Ljava/lang/Double;");
  if (bridge->CheckException(env, "valueOf") || !bridge->longValueOf_ || !bridge->doubleValueOf_) return nullptr;

  // Without a message class, the activity's own class must declare the native method.
  jclass receiverClass = activityClass;
  if (!messageClass.empty()) {
    const std::u16string dotted = ToUtf16(DottedName(messageClass));
    jstring name = env->NewString(reinterpret_cast<const jchar*>(dotted.data()), static_cast<jsize>(dotted.size()));
    // FindClass on a thread attached from native code sees only system classes, so application
    // classes are loaded through the activity's loader.
    receiverClass = static_cast<jclass>(env->CallObjectMethod(bridge->classLoader_, bridge->loadClass_, name));
    if (bridge->CheckException(env, "loading " + std::string(messageClass)) || !receiverClass) return nullptr;
  }
  static const JNINativeMethod kNatives[] = {
      {const_cast<char*>(kNativeMethod), const_cast<char*>("(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V"),
       reinterpret_cast<void*>(&JniAndroidBridge::NativeSendMessage)},
  };
  if (env->RegisterNatives(receiverClass, kNatives, 1) != JNI_OK) {
    bridge->CheckException(env, "registering sendMessageToGame");
    Log::Error("AndroidBridge (JNI): the Java side declares no static native sendMessageToGame(String, String, String)");
    return nullptr;
  }
  bridge->messageClass_ = static_cast<jclass>(global(receiverClass));
  // Published last, once the fields are filled, because Java may call in from another thread. A
  // message that arrives between the registration and this store finds no bridge of its own.
  receivingBridge.store(bridge.get());
  return bridge;
}

JniAndroidBridge::~JniAndroidBridge() {
  JniAndroidBridge* self = this;
  // Clears the pointer only if it still names this bridge, so destroying an older one leaves its
  // successor receiving.
  receivingBridge.compare_exchange_strong(self, nullptr);
  JNIEnv* env = vm_ ? Env() : nullptr;
  if (!env) return;
  for (jobject ref : {activity_, classLoader_, static_cast<jobject>(stringClass_), static_cast<jobject>(longClass_),
                      static_cast<jobject>(doubleClass_), static_cast<jobject>(messageClass_)}) {
    if (ref) env->DeleteGlobalRef(ref);
  }
}

// A JNIEnv is valid only on its own thread, so it is fetched for each call and not kept.
JNIEnv* JniAndroidBridge::Env() {
  void* env = nullptr;
  const jint state = vm_->GetEnv(&env, JNI_VERSION_1_6);
  if (state == JNI_OK) return static_cast<JNIEnv*>(env);
  if (state == JNI_EDETACHED) {
    // A thread of the game that calls in for the first time stays attached.
    if (vm_->AttachCurrentThread(&env, nullptr) == JNI_OK) return static_cast<JNIEnv*>(env);
  }
  Log::Error("AndroidBridge (JNI): this thread cannot reach the virtual machine");
  return nullptr;
}

// JNI permits few calls while an exception is pending, so it is cleared before its text is
// fetched. True means there was one, and the caller must then ignore what its JNI call returned.
bool JniAndroidBridge::CheckException(JNIEnv* env, std::string_view what) {
  if (!env->ExceptionCheck()) return false;
  jthrowable thrown = env->ExceptionOccurred();
  env->ExceptionClear();
  std::string description = "a Java exception";
  if (thrown) {
    jclass throwable = env->FindClass("java/lang/Throwable");
    jmethodID toString = throwable ? env->GetMethodID(throwable, "toString", "()Ljava/lang/String;") : nullptr;
    if (toString) {
      auto text = static_cast<jstring>(env->CallObjectMethod(thrown, toString));
      if (env->ExceptionCheck()) {
        env->ExceptionClear();
      } else {
        ReadString(env, text, 512, description);
      }
      if (text) env->DeleteLocalRef(text);
    }
    if (throwable) env->DeleteLocalRef(throwable);
    env->DeleteLocalRef(thrown);
  }
  Log::Error("AndroidBridge (JNI): " + std::string(what) + " failed: " + description);
  return true;
}

// The limit counts UTF-16 units, and a longer text fails before anything is copied. A null string
// succeeds and reads as empty.
bool JniAndroidBridge::ReadString(JNIEnv* env, jstring text, size_t limit, std::string& out) {
  out.clear();
  if (!text) return true;
  const jsize length = env->GetStringLength(text);
  if (length < 0 || static_cast<size_t>(length) > limit) return false;
  std::u16string units(static_cast<size_t>(length), u'\0');
  env->GetStringRegion(text, 0, length, reinterpret_cast<jchar*>(units.data()));
  if (env->ExceptionCheck()) {
    env->ExceptionClear();
    return false;
  }
  out = ToUtf8(units);
  return out.size() <= limit * 3;
}

// For a static call target is unused and cls is the class itself. The caller must hold an open
// LocalFrame, since the references made for the arguments are not released here.
std::optional<BridgeValue> JniAndroidBridge::Invoke(JNIEnv* env, jobject target, jclass cls, bool isStatic,
                                                    std::string_view method, const BridgeArgs& args,
                                                    char returnType) {
  const std::string name(method);
  const std::string signature = Signature(args, returnType);
  // Name and signature must match the Java declaration exactly, boxed types included; otherwise
  // the lookup throws, which is logged and ends in nullopt.
  jmethodID id = isStatic ? env->GetStaticMethodID(cls, name.c_str(), signature.c_str())
                          : env->GetMethodID(cls, name.c_str(), signature.c_str());
  if (CheckException(env, "finding " + name + signature) || !id) return std::nullopt;
  // The call variants ending in A take a jvalue array, which suits a list whose length is known
  // only at run time.
  std::vector<jvalue> values(args.size());
  for (size_t i = 0; i < args.size(); ++i) {
    if (const std::string* text = std::get_if<std::string>(&args[i])) {
      const std::u16string units = ToUtf16(*text);
      values[i].l = env->NewString(reinterpret_cast<const jchar*>(units.data()), static_cast<jsize>(units.size()));
    } else if (const bool* flag = std::get_if<bool>(&args[i])) {
      values[i].z = *flag ? JNI_TRUE : JNI_FALSE;
    } else if (const int64_t* integer = std::get_if<int64_t>(&args[i])) {
      values[i].l = env->CallStaticObjectMethod(longClass_, longValueOf_, static_cast<jlong>(*integer));
    } else {
      values[i].l = env->CallStaticObjectMethod(doubleClass_, doubleValueOf_, std::get<double>(args[i]));
    }
    // Checked after each argument, because the next NewString or valueOf must not run with an
    // exception pending.
    if (CheckException(env, "an argument of " + name)) return std::nullopt;
  }
  std::optional<BridgeValue> result;
  switch (returnType) {
    case 'Z': {
      const jboolean answer = isStatic ? env->CallStaticBooleanMethodA(cls, id, values.data())
                                       : env->CallBooleanMethodA(target, id, values.data());
      if (!CheckException(env, name)) result = BridgeValue(answer == JNI_TRUE);
      break;
    }
    case 'S': {
      auto answer = static_cast<jstring>(isStatic ? env->CallStaticObjectMethodA(cls, id, values.data())
                                                  : env->CallObjectMethodA(target, id, values.data()));
      std::string text;
      // A null String answer comes back as empty text; an exception or an answer over kMaxPayload
      // gives nullopt.
      if (!CheckException(env, name) && ReadString(env, answer, kMaxPayload, text)) result = BridgeValue(text);
      break;
    }
    default:
      if (isStatic) {
        env->CallStaticVoidMethodA(cls, id, values.data());
      } else {
        env->CallVoidMethodA(target, id, values.data());
      }
      // The result stays nullopt whether the void call succeeded or threw; only the log tells them
      // apart.
      CheckException(env, name);
      break;
  }
  return result;
}

std::optional<BridgeValue> JniAndroidBridge::CallActivityMethod(std::string_view method, const BridgeArgs& args) {
  JNIEnv* env = Env();
  if (!env) return std::nullopt;
  // One reference per argument plus eight for the class, the results and exception handling: three
  // arguments ask for 11.
  LocalFrame frame(env, static_cast<jint>(8 + args.size()));
  if (!frame.ok()) return std::nullopt;
  jclass cls = env->GetObjectClass(activity_);
  return Invoke(env, activity_, cls, false, method, args, ReturnTypeOf(method));
}

std::optional<BridgeValue> JniAndroidBridge::CallStaticMethod(std::string_view className, std::string_view method,
                                                              const BridgeArgs& args) {
  JNIEnv* env = Env();
  if (!env) return std::nullopt;
  LocalFrame frame(env, static_cast<jint>(8 + args.size()));
  if (!frame.ok()) return std::nullopt;
  const std::u16string dotted = ToUtf16(DottedName(className));
  jstring name = env->NewString(reinterpret_cast<const jchar*>(dotted.data()), static_cast<jsize>(dotted.size()));
  auto cls = static_cast<jclass>(env->CallObjectMethod(classLoader_, loadClass_, name));
  if (CheckException(env, "loading " + std::string(className)) || !cls) return std::nullopt;
  // The return type is fixed to 'V', so only static void methods are found; ReturnTypeOf has no
  // say here.
  return Invoke(env, nullptr, cls, true, method, args, 'V');
}

// Runs on whichever thread Java calls from, so it only copies the strings and queues them;
// receivers run later, from DispatchMessages. A static native carries no C++ object, hence
// receivingBridge.
void JNICALL JniAndroidBridge::NativeSendMessage(JNIEnv* env, jclass, jstring objectName, jstring method,
                                                 jstring payload) {
  JniAndroidBridge* bridge = receivingBridge.load();
  if (!bridge) return;
  std::string object, name, text;
  if (!ReadString(env, objectName, kMaxName, object) || !ReadString(env, method, kMaxName, name) ||
      !ReadString(env, payload, kMaxPayload, text)) {
    Log::Warning("AndroidBridge (JNI): an oversized message from the Java side was dropped");
    return;
  }
  bridge->SendMessage(std::move(object), std::move(name), std::move(text));
}

}  // namespace engine

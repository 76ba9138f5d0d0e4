// The JNI bridge against a real Java virtual machine: the JDK's JVM is started
// through the invocation API and runs a stand-in activity compiled by the build.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/platform/jni_android_bridge.h"

using namespace engine;

namespace {

#ifndef DD_JNI_TEST_CLASSES
#define DD_JNI_TEST_CLASSES ""
#endif
#ifndef DD_JVM_LIBRARY
#define DD_JVM_LIBRARY ""
#endif

// One virtual machine per process: it cannot be started again once destroyed.
JavaVM* StartJvm(std::string& why) {
  // The three statics keep the outcome of the one attempt. Later tests get the same machine, or
  // the same reason for skipping, without trying again.
  static JavaVM* vm = nullptr;
  static std::string failure;
  static bool tried = false;
  if (tried) {
    why = failure;
    return vm;
  }
  tried = true;
  // If either setting is empty, nothing is loaded and the caller gets a null machine with a
  // reason, which SetUp turns into a skip.
  if (std::string(DD_JVM_LIBRARY).empty() || std::string(DD_JNI_TEST_CLASSES).empty()) {
    failure = "no JDK was found when the build was configured (tools/install-deps installs one)";
  } else if (void* library = dlopen(DD_JVM_LIBRARY, RTLD_NOW | RTLD_GLOBAL); !library) {
    failure = std::string("the JVM library cannot be loaded: ") + dlerror();
  } else {
    using CreateJavaVM = jint (*)(JavaVM**, void**, void*);
    // Looked up at run time, so the test binary does not have to link against the JVM library. A
    // missing symbol gives null, which is tested before the call below.
    auto create = reinterpret_cast<CreateJavaVM>(dlsym(library, "JNI_CreateJavaVM"));
    // Needs a named string: the option below stores only a pointer into it, which must stay valid
    // until the machine has been created.
    std::string classPath = std::string("-Djava.class.path=") + DD_JNI_TEST_CLASSES;
    // -Xrs reduces the JVM's own use of operating system signals, which the test process shares
    // with it. The other two options keep the heap at 64 MB or less and choose the single-threaded
    // collector.
    JavaVMOption options[] = {{classPath.data(), nullptr},
                              {const_cast<char*>("-Xrs"), nullptr},
                              {const_cast<char*>("-Xmx64m"), nullptr},
                              {const_cast<char*>("-XX:+UseSerialGC"), nullptr}};
    JavaVMInitArgs args{};
    args.version = JNI_VERSION_1_8;
    // Must match the number of entries in options, as the JVM has no other way to know where the
    // array ends.
    args.nOptions = 4;
    args.options = options;
    JNIEnv* env = nullptr;
    if (!create || create(&vm, reinterpret_cast<void**>(&env), &args) != JNI_OK) {
      // Reset so that a failed start is seen as null, whatever the call may have written there.
      vm = nullptr;
      failure = "the JVM did not start";
    }
  }
  why = failure;
  return vm;
}

class JniBridgeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    vm = StartJvm(why);
    if (!vm) GTEST_SKIP() << "JNI bridge test skipped: " << why;
    // GetEnv finds an environment only on an attached thread. The thread that created the machine
    // is attached by that call, and the tests run on the same one.
    vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6);
    ASSERT_NE(env, nullptr);
    activityClass = env->FindClass("com/morvanta/dappledash/StandInActivity");
    ASSERT_NE(activityClass, nullptr) << "the stand-in activity was not compiled into " DD_JNI_TEST_CLASSES;
    jmethodID make = env->GetMethodID(activityClass, "<init>", "()V");
    jobject activity = env->NewObject(activityClass, make);
    bridge = JniAndroidBridge::Create(vm, activity);
    // The local reference goes away at once, so the bridge must hold its own reference to the
    // activity for the later calls to work.
    env->DeleteLocalRef(activity);
    ASSERT_NE(bridge, nullptr);
    // The Java record is reached through a static method and outlives a single activity, so it is
    // emptied here to let each test start with no calls.
    TakeCalls();
  }
  void TearDown() override {
    bridge.reset();
    // GoogleTest runs TearDown even after SetUp has skipped or failed, when these may still be
    // null.
    if (env && activityClass) env->DeleteLocalRef(activityClass);
  }
  // What the Java side recorded since the last look.
  std::vector<std::string> TakeCalls() {
    jmethodID take = env->GetStaticMethodID(activityClass, "takeCalls", "()Ljava/lang/String;");
    auto text = static_cast<jstring>(env->CallStaticObjectMethod(activityClass, take));
    // The length counts UTF-16 units, not bytes, and the buffer is sized to match. Going through
    // ToUtf8 avoids JNI's modified UTF-8, which would encode an emoji as two three-byte
    // surrogates.
    const jsize length = env->GetStringLength(text);
    std::u16string units(static_cast<size_t>(length), u'\0');
    env->GetStringRegion(text, 0, length, reinterpret_cast<jchar*>(units.data()));
    env->DeleteLocalRef(text);
    std::vector<std::string> lines;
    std::stringstream all(JniAndroidBridge::ToUtf8(units));
    for (std::string line; std::getline(all, line);) lines.push_back(line);
    return lines;
  }

  JavaVM* vm = nullptr;
  JNIEnv* env = nullptr;
  jclass activityClass = nullptr;
  std::unique_ptr<JniAndroidBridge> bridge;
};

TEST_F(JniBridgeTest, EveryCallReachesTheActivityWithItsJavaTypes) {
  const std::string s = "SdkConfig";
  const std::string cls = "com.morvantasdk.sdkbridge.config.SdkConfig";
  // Covers text, double and 64-bit arguments. The value 1 << 40 is 1099511627776, which does not
  // fit in 32 bits, so a narrowed argument would show in the record.
  const std::vector<std::pair<std::string, BridgeArgs>> calls = {
      {"initSdk", {}},
      {"login", {std::string("l")}},
      {"logout", {std::string("o")}},
      {"switchUser", {std::string("s")}},
      {"logConsumnVirtualProduct", {std::string("p"), std::string("n"), std::string("3")}},
      {"logBuyVirtualProduct", {std::string("p"), std::string("n"), std::string("4")}},
      {"logPay", {std::string("o1"), std::string("p"), std::string("n"), 6.5, std::string("c"), std::string("e")}},
      {"logEvent", {std::string("cat"), std::string("act"), std::string("lab"), int64_t{1} << 40}},
      {"showAd", {std::string("VIDEO"), std::string("")}},
      {"loadAd", {std::string("BANNER"), std::string("x")}},
      {"checkOrder", {std::string("o2"), std::string("")}},
      {"confirmOrder", {std::string("o3"), std::string("")}},
      {"requestOrder", {std::string("castle"), std::string("castle"), std::string("100"), std::string("0"),
                        std::string("321")}},
      {"restoreAllOrders", {std::string("r")}},
      {"exit", {}},
      {"share", {std::string("Dapple Dash 很好玩 🎲"), std::string("/data/shot.png"), std::string("")}},
  };
  // An empty result is what a void method gives, but a failed call gives it too. The proof that
  // these calls arrived is the comparison with the Java record at the end.
  for (const auto& [method, args] : calls) EXPECT_EQ(bridge->CallActivityMethod(method, args), std::nullopt);
  EXPECT_EQ(bridge->CallActivityMethod("canShowAd", {std::string("VIDEO"), std::string("")}), BridgeValue(true));
  // A false that was really returned differs from an empty result, so this check cannot pass on a
  // call that failed.
  EXPECT_EQ(bridge->CallActivityMethod("canShowAd", {std::string("INTERSTITIAL"), std::string("")}),
            BridgeValue(false));
  EXPECT_EQ(bridge->CallActivityMethod("getPrice", {std::string("castle")}), BridgeValue(std::string("¥6.00")));
  // The class name is given with dots here, whereas FindClass itself expects slashes.
  bridge->CallStaticMethod(cls, "syncConfig", {std::string("cn"), std::string("ci"), std::string("pn"),
                                               std::string("si")});
  bridge->CallStaticMethod(cls, "syncConfigPair", {std::string("k"), std::string("v")});
  bridge->CallStaticMethod(cls, "syncUrl", {std::string("r"), std::string("q"), std::string("c")});
  bridge->CallStaticMethod(cls, "syncServiceInfo", {std::string("help")});
  const std::vector<std::string> expected = {
      "initSdk()",
      "login(l)",
      "logout(o)",
      "switchUser(s)",
      "logConsumnVirtualProduct(p,n,3)",
      "logBuyVirtualProduct(p,n,4)",
      "logPay(o1,p,n,6.5,c,e)",
      "logEvent(cat,act,lab,1099511627776)",
      "showAd(VIDEO,)",
      "loadAd(BANNER,x)",
      "checkOrder(o2,)",
      "confirmOrder(o3,)",
      "requestOrder(castle,castle,100,0,321)",
      "restoreAllOrders(r)",
      "exit()",
      "share(Dapple Dash 很好玩 🎲,/data/shot.png,)",
      "canShowAd(VIDEO,)",
      "canShowAd(INTERSTITIAL,)",
      "getPrice(castle)",
      "SdkConfig.syncConfig(cn,ci,pn,si)",
      "SdkConfig.syncConfigPair(k,v)",
      "SdkConfig.syncUrl(r,q,c)",
      "SdkConfig.syncServiceInfo(help)",
  };
  EXPECT_EQ(TakeCalls(), expected);
}

TEST_F(JniBridgeTest, MissingMethodsClassesAndJavaExceptionsAreReportedNotThrown) {
  LogCapture log;
  EXPECT_EQ(bridge->CallActivityMethod("noSuchMethod", {std::string("x")}), std::nullopt);
  // A bool argument yields a signature with Z where the method takes a string, so the lookup finds
  // no match.
  EXPECT_EQ(bridge->CallActivityMethod("login", {true}), std::nullopt);  // wrong argument type
  EXPECT_EQ(bridge->CallActivityMethod("fail", {std::string("on purpose")}), std::nullopt);
  EXPECT_EQ(bridge->CallStaticMethod("com.example.Missing", "syncUrl", {}), std::nullopt);
  // One error for each of the four failures above: unknown method, wrong argument type, Java
  // exception and unknown class.
  EXPECT_EQ(log.Count(LogLevel::Error), 4u);
  EXPECT_TRUE(log.Contains("on purpose"));
  // Most JNI functions must not be called while an exception is pending, so the bridge has to
  // clear it before it returns.
  EXPECT_FALSE(env->ExceptionCheck());
  // The bridge still works afterwards.
  bridge->CallActivityMethod("login", {std::string("again")});
  EXPECT_EQ(TakeCalls(), std::vector<std::string>{"login(again)"});
}

TEST_F(JniBridgeTest, EveryMessageComesBackThroughTheQueueOnTheGameThread) {
  std::vector<std::string> received;
  bridge->RegisterReceiver("SdkManager", [&received](const std::string& method, const std::string& payload) {
    received.push_back(method + ":" + payload);
  });
  bridge->CallActivityMethod("sendEveryMessage", {});
  // There is no wait after this call, so the worker's message must already be queued when it
  // returns; otherwise the count below would be short.
  bridge->CallActivityMethod("sendFromAnotherThread", {std::string("{\"from\":\"worker\",\"名\":\"🎲\"}")});
  // Nothing is delivered until the game thread dispatches.
  EXPECT_TRUE(received.empty());
  // Eleven messages come from sendEveryMessage and one from the worker thread, delivered in the
  // order they were queued.
  EXPECT_EQ(bridge->DispatchMessages(), 12u);
  const std::vector<std::string> expected = {
      R"(onLogin:{"uid":"7"})",   "onLogout:{}",          R"(onSwitchUser:{"uid":"8"})",
      "onPayFail:castle",         "onPayCheckSuccess:A-1;castle", "onRestoreOrders:A-2;10105917",
      "onAdShow:VIDEO",           "onAdClick:BANNER",     "onAdClose:INTERSTITIAL",
      "onAdComplete:VIDEO",       "doExit:",              R"(onLogin:{"from":"worker","名":"🎲"})",
  };
  EXPECT_EQ(received, expected);
}

TEST(JniTextTest, ConvertsBetweenUtf8AndJavaStrings) {
  // The explicit length 10 keeps the zero byte and the text after it, so the conversions must go
  // by length and not stop at a terminator.
  for (const std::string& text : {std::string(), std::string("plain"), std::string("价格 ¥6"), std::string("🎲 dice"),
                                  std::string("mixed\0zero", 10)}) {
    EXPECT_EQ(JniAndroidBridge::ToUtf8(JniAndroidBridge::ToUtf16(text)), text);
  }
  // The character lies above U+FFFF, so Java stores it as a surrogate pair.
  EXPECT_EQ(JniAndroidBridge::ToUtf16("🎲").size(), 2u);
  // The byte FF never occurs in UTF-8 and becomes the replacement character U+FFFD. The literal is
  // split because a following b would be read as part of the hex escape.
  EXPECT_EQ(JniAndroidBridge::ToUtf16("a\xff" "b"), u"a\uFFFDb");
  // A high surrogate without its partner is replaced as well; EF BF BD is U+FFFD in UTF-8.
  EXPECT_EQ(JniAndroidBridge::ToUtf8(u"\xD800x"), "\xEF\xBF\xBDx");
  // Integers and doubles are passed as boxed Long and Double objects, while a bool stays the
  // primitive Z. The second argument selects the return type.
  EXPECT_EQ(JniAndroidBridge::Signature({std::string("a"), int64_t{1}, 2.0, true}, 'Z'),
            "(Ljava/lang/String;Ljava/lang/Long;Ljava/lang/Double;Z)Z");
  // Here 'S' selects a String result, unlike in JNI's own notation, where S means short.
  EXPECT_EQ(JniAndroidBridge::Signature({}, 'S'), "()Ljava/lang/String;");
}

}  // namespace

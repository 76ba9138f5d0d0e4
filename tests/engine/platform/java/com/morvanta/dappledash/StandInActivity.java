// A stand-in for the game's Android activity: it records every call the game
// makes, in the argument types the real one declares, and sends the game's
// messages back through the native entry the bridge registers.
package com.morvanta.dappledash;

import java.util.ArrayList;
import java.util.List;

public class StandInActivity {
  private static final List<String> calls = new ArrayList<>();

  static native void sendMessageToGame(String objectName, String method, String payload);

  public static synchronized void record(String call) { calls.add(call); }

  // Everything recorded since the last call, one line each.
  public static synchronized String takeCalls() {
    String all = String.join("\n", calls);
    calls.clear();
    return all;
  }

  public void initSdk() { record("initSdk()"); }
  public void login(String extra) { record("login(" + extra + ")"); }
  public void logout(String extra) { record("logout(" + extra + ")"); }
  public void switchUser(String extra) { record("switchUser(" + extra + ")"); }
  public void logConsumnVirtualProduct(String productId, String productName, String value) {
    record("logConsumnVirtualProduct(" + productId + "," + productName + "," + value + ")");
  }
  public void logBuyVirtualProduct(String productId, String productName, String value) {
    record("logBuyVirtualProduct(" + productId + "," + productName + "," + value + ")");
  }
  public void logPay(String orderId, String productId, String productName, Double cny, String channel, String extra) {
    record("logPay(" + orderId + "," + productId + "," + productName + "," + cny + "," + channel + "," + extra + ")");
  }
  public void logEvent(String category, String action, String label, Long value) {
    record("logEvent(" + category + "," + action + "," + label + "," + value + ")");
  }
  public void showAd(String adTag, String extra) { record("showAd(" + adTag + "," + extra + ")"); }
  public void loadAd(String adTag, String extra) { record("loadAd(" + adTag + "," + extra + ")"); }
  public boolean canShowAd(String adTag, String extra) {
    record("canShowAd(" + adTag + "," + extra + ")");
    return "VIDEO".equals(adTag);
  }
  public void checkOrder(String orderId, String extra) { record("checkOrder(" + orderId + "," + extra + ")"); }
  public void confirmOrder(String orderId, String extra) { record("confirmOrder(" + orderId + "," + extra + ")"); }
  public void requestOrder(String productId, String productName, String price, String payChannel, String extra) {
    record("requestOrder(" + productId + "," + productName + "," + price + "," + payChannel + "," + extra + ")");
  }
  public void restoreAllOrders(String extra) { record("restoreAllOrders(" + extra + ")"); }
  public void exit() { record("exit()"); }
  public String getPrice(String productId) {
    record("getPrice(" + productId + ")");
    return "¥" + productId.length() + ".00";
  }
  // The share sheet helper: the real one builds the Intent and the Uri.
  public void share(String text, String imagePath, String subject) {
    record("share(" + text + "," + imagePath + "," + subject + ")");
  }
  public void fail(String why) { throw new IllegalStateException(why); }

  // Every message of the game's table, from this thread.
  public void sendEveryMessage() {
    String[][] messages = {
      {"onLogin", "{\"uid\":\"7\"}"}, {"onLogout", "{}"}, {"onSwitchUser", "{\"uid\":\"8\"}"},
      {"onPayFail", "castle"}, {"onPayCheckSuccess", "A-1;castle"}, {"onRestoreOrders", "A-2;10105917"},
      {"onAdShow", "VIDEO"}, {"onAdClick", "BANNER"}, {"onAdClose", "INTERSTITIAL"},
      {"onAdComplete", "VIDEO"}, {"doExit", ""},
    };
    for (String[] m : messages) sendMessageToGame("SdkManager", m[0], m[1]);
  }

  // One message from a thread of the Java side's own, as the publisher's SDK answers.
  public void sendFromAnotherThread(String payload) throws InterruptedException {
    Thread worker = new Thread(() -> sendMessageToGame("SdkManager", "onLogin", payload));
    worker.start();
    worker.join();
  }
}

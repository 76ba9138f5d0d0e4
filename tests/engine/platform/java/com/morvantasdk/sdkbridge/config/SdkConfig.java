// A stand-in for the publisher's configuration class: it records what it is given.
package com.morvantasdk.sdkbridge.config;

import com.morvanta.dappledash.StandInActivity;

public class SdkConfig {
  private static void record(String call) { StandInActivity.record("SdkConfig." + call); }

  public static void syncConfig(String channelName, String channelId, String packageName, String statisticsId) {
    record("syncConfig(" + channelName + "," + channelId + "," + packageName + "," + statisticsId + ")");
  }
  public static void syncConfigPair(String key, String value) { record("syncConfigPair(" + key + "," + value + ")"); }
  public static void syncUrl(String requestOrderUrl, String queryOrderUrl, String confirmOrderUrl) {
    record("syncUrl(" + requestOrderUrl + "," + queryOrderUrl + "," + confirmOrderUrl + ")");
  }
  public static void syncServiceInfo(String serviceInfo) { record("syncServiceInfo(" + serviceInfo + ")"); }
}

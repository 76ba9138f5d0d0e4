// The Android half of the game's native share: the game calls its activity's
// share(text, imagePath, subject), which hands over to this helper, because
// the share sheet needs Intent and Uri objects the game's bridge does not pass.
package com.morvanta.dappledash;

import android.app.Activity;
import android.content.Intent;
import android.net.Uri;

public final class NativeShareHelper {
  private NativeShareHelper() {}

  public static void share(Activity activity, String text, String imagePath, String subject) {
    Intent intent = new Intent();
    intent.setAction(Intent.ACTION_SEND);
    Uri picture = Uri.parse("file://" + imagePath);
    intent.putExtra(Intent.EXTRA_STREAM, picture);
    intent.setType("image/*");
    intent.putExtra(Intent.EXTRA_TEXT, text);
    Intent chooser = Intent.createChooser(intent, subject);
    activity.startActivity(chooser);
  }
}

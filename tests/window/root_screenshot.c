/* Saves the whole X screen as a PNG: root_screenshot <file.png>.
 * The window tests use it because WebDriver's own screenshot does not
 * answer while the web view draws without GPU compositing. */
#include <gtk/gtk.h>
#include <stdio.h>

int main(int argc, char** argv) {
  if (argc != 2) {
    fputs("usage: root_screenshot <file.png>\n", stderr);
    return 2;
  }
  if (!gtk_init_check(NULL, NULL)) {
    fputs("root_screenshot: no display\n", stderr);
    return 1;
  }
  GdkWindow* root = gdk_get_default_root_window();
  GdkPixbuf* picture = gdk_pixbuf_get_from_window(root, 0, 0, gdk_window_get_width(root),
                                                  gdk_window_get_height(root));
  GError* error = NULL;
  if (picture == NULL || !gdk_pixbuf_save(picture, argv[1], "png", &error, NULL)) {
    fprintf(stderr, "root_screenshot: %s\n", error ? error->message : "cannot read the screen");
    return 1;
  }
  g_object_unref(picture);
  return 0;
}

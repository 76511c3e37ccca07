/* Saves the X screen as a PNG: root_screenshot <file.png> [width height],
 * the whole screen or its top-left width x height. The window tests use it
 * because WebDriver's own screenshot does not answer while the web view
 * draws without GPU compositing. */
#include <gtk/gtk.h>
#include <stdio.h>
#include <stdlib.h>

/* A size of 1 to the screen's own, else 0. */
static int size_within(const char* text, int screen) {
  char* end = NULL;
  long value = strtol(text, &end, 10);
  return (end != text && *end == '\0' && value > 0 && value <= screen) ? (int)value : 0;
}

int main(int argc, char** argv) {
  if (argc != 2 && argc != 4) {
    fputs("usage: root_screenshot <file.png> [width height]\n", stderr);
    return 2;
  }
  if (!gtk_init_check(NULL, NULL)) {
    fputs("root_screenshot: no display\n", stderr);
    return 1;
  }
  GdkWindow* root = gdk_get_default_root_window();
  int width = gdk_window_get_width(root);
  int height = gdk_window_get_height(root);
  if (argc == 4) {
    width = size_within(argv[2], width);
    height = size_within(argv[3], height);
    if (width == 0 || height == 0) {
      fputs("root_screenshot: the size must lie within the screen\n", stderr);
      return 2;
    }
  }
  GdkPixbuf* picture = gdk_pixbuf_get_from_window(root, 0, 0, width, height);
  GError* error = NULL;
  if (picture == NULL || !gdk_pixbuf_save(picture, argv[1], "png", &error, NULL)) {
    fprintf(stderr, "root_screenshot: %s\n", error ? error->message : "cannot read the screen");
    return 1;
  }
  g_object_unref(picture);
  return 0;
}

// x11_probe: what the window tests ask of the X server directly, through Xlib.
//   x11_probe wait TITLE            waits (at most 10 s, polling) until a mapped window of that title
//                                   exists, and prints its id
//   x11_probe grab TITLE FILE.png   writes the window's contents as the X server holds them
//   x11_probe match TITLE FILE.png  waits (at most 10 s, polling) until the window shows the picture
//                                   scaled by the largest whole number that fits, centred
//   x11_probe close TITLE           asks the window to close, as a window manager's close button does
//   x11_probe see TITLE X0 Y0 X1 Y1 RRGGBB TOLERANCE COUNT SECONDS
//                                   waits (at most SECONDS, polling) until at least COUNT pixels of
//                                   the console's screen in the box X0..X1, Y0..Y1 (exclusive) are
//                                   within TOLERANCE of the colour in each channel, the screen found
//                                   in the window scaled and centred as the window shows it
//   x11_probe gone TITLE ...        the same arguments: waits until fewer than COUNT pixels are
// Exit status 0 on success, 1 when the window is not there, 2 on bad use.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <png.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Windows may come and go while the tree is walked: an error on one is no reason to stop.
int ignoreError(Display*, XErrorEvent*) { return 0; }

// The first viewable window under `root` (depth first) whose name is `title`.
Window findWindow(Display* dpy, Window root, const char* title) {
  Window parent, *children = nullptr;
  unsigned count = 0;
  if (!XQueryTree(dpy, root, &root, &parent, &children, &count)) return 0;
  Window found = 0;
  for (unsigned i = 0; i < count && !found; ++i) {
    char* name = nullptr;
    XWindowAttributes attributes;
    if (XFetchName(dpy, children[i], &name) && name && std::strcmp(name, title) == 0 &&
        XGetWindowAttributes(dpy, children[i], &attributes) && attributes.map_state == IsViewable)
      found = children[i];
    if (name) XFree(name);
    if (!found) found = findWindow(dpy, children[i], title);
  }
  if (children) XFree(children);
  return found;
}

Window waitWindow(Display* dpy, const char* title) {
  constexpr int kPolls = 200;         // 200 x 50 ms: 10 s at most
  constexpr useconds_t kPollUs = 50000;
  for (int i = 0; i < kPolls; ++i) {
    if (Window w = findWindow(dpy, DefaultRootWindow(dpy), title)) return w;
    usleep(kPollUs);
  }
  return 0;
}

struct Picture {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;
};

// The window's contents as the X server holds them, 8-bit RGB: all of it, or the part from (x, y)
// of the given size (clipped to the window).
Picture contents(Display* dpy, Window w, int x = 0, int y = 0, int width = -1, int height = -1) {
  Picture p;
  XWindowAttributes a;
  if (!XGetWindowAttributes(dpy, w, &a)) return p;
  if (width < 0) width = a.width, height = a.height;
  width = std::min(width, a.width - x), height = std::min(height, a.height - y);
  if (x < 0 || y < 0 || width <= 0 || height <= 0) return p;
  XImage* image = XGetImage(dpy, w, x, y, unsigned(width), unsigned(height), AllPlanes, ZPixmap);
  if (!image) return p;
  p.width = width;
  p.height = height;
  p.rgb.resize(size_t(width) * height * 3);
  for (int row = 0; row < height; ++row)
    for (int col = 0; col < width; ++col) {
      unsigned long v = XGetPixel(image, col, row);
      uint8_t* d = &p.rgb[(size_t(row) * width + col) * 3];
      d[0] = uint8_t((v & image->red_mask) >> __builtin_ctzl(image->red_mask));
      d[1] = uint8_t((v & image->green_mask) >> __builtin_ctzl(image->green_mask));
      d[2] = uint8_t((v & image->blue_mask) >> __builtin_ctzl(image->blue_mask));
    }
  XDestroyImage(image);
  return p;
}

int grab(Display* dpy, Window w, const char* file) {
  Picture p = contents(dpy, w);
  if (p.rgb.empty()) return 1;
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  png.width = unsigned(p.width);
  png.height = unsigned(p.height);
  png.format = PNG_FORMAT_RGB;
  return png_image_write_to_file(&png, file, 0, p.rgb.data(), 0, nullptr) ? 0 : 1;
}

Picture readPng(const char* file) {
  Picture p;
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, file)) return p;
  png.format = PNG_FORMAT_RGB;
  p.rgb.resize(PNG_IMAGE_SIZE(png));
  if (!png_image_finish_read(&png, nullptr, p.rgb.data(), 0, nullptr)) return Picture{};
  p.width = int(png.width);
  p.height = int(png.height);
  return p;
}

// True when `shown` holds `picture` scaled by the largest whole number that fits, centred.
bool showsScaled(const Picture& shown, const Picture& picture) {
  if (picture.width == 0 || shown.width < picture.width || shown.height < picture.height) return false;
  const int scale = std::min(shown.width / picture.width, shown.height / picture.height);
  const int left = (shown.width - picture.width * scale) / 2, top = (shown.height - picture.height * scale) / 2;
  for (int y = 0; y < picture.height * scale; ++y)
    for (int x = 0; x < picture.width * scale; ++x)
      if (std::memcmp(&shown.rgb[(size_t(top + y) * shown.width + left + x) * 3],
                      &picture.rgb[(size_t(y / scale) * picture.width + x / scale) * 3], 3) != 0)
        return false;
  return true;
}

int match(Display* dpy, Window w, const char* file) {
  const Picture picture = readPng(file);
  if (picture.rgb.empty()) {
    std::fprintf(stderr, "x11_probe: cannot read %s\n", file);
    return 2;
  }
  constexpr int kPolls = 200;  // 200 x 50 ms: 10 s at most
  for (int i = 0; i < kPolls; ++i) {
    if (showsScaled(contents(dpy, w), picture)) return 0;
    usleep(50000);
  }
  std::fprintf(stderr, "x11_probe: the window never showed %s\n", file);
  return 1;
}

struct Sight {
  int x0, y0, x1, y1;
  uint8_t rgb[3];
  int tolerance, count;
};

// Console pixels of the box within the tolerance, each read at the top-left of its scaled block;
// only the box is read from the X server, so that polling stays cheap.
int seen(Display* dpy, Window w, const Sight& s) {
  XWindowAttributes a;
  if (!XGetWindowAttributes(dpy, w, &a)) return 0;
  const int scale = std::max(1, std::min(a.width / 480, a.height / 272));
  const int left = (a.width - 480 * scale) / 2 + s.x0 * scale, top = (a.height - 272 * scale) / 2 + s.y0 * scale;
  const Picture box = contents(dpy, w, left, top, (s.x1 - s.x0) * scale, (s.y1 - s.y0) * scale);
  int n = 0;
  for (int y = 0; y * scale < box.height; ++y)
    for (int x = 0; x * scale < box.width; ++x) {
      const uint8_t* p = &box.rgb[(size_t(y * scale) * box.width + x * scale) * 3];
      bool near = true;
      for (int c = 0; c < 3; ++c) near = near && std::abs(p[c] - s.rgb[c]) <= s.tolerance;
      n += near;
    }
  return n;
}

// Waits until the box holds at least (or, with `gone`, fewer than) the count of pixels near the colour.
int see(Display* dpy, Window w, char** args, bool gone) {
  Sight s{std::atoi(args[0]), std::atoi(args[1]), std::atoi(args[2]), std::atoi(args[3]), {}, std::atoi(args[5]),
          std::atoi(args[6])};
  const unsigned long colour = std::strtoul(args[4], nullptr, 16);
  for (int c = 0; c < 3; ++c) s.rgb[c] = uint8_t(colour >> (16 - 8 * c));
  const int polls = std::max(1, int(std::atof(args[7]) * 20));  // 50 ms each
  int n = 0;
  for (int i = 0; i < polls; ++i) {
    n = seen(dpy, w, s);
    if ((n >= s.count) != gone) return 0;
    usleep(50000);
  }
  std::fprintf(stderr, "x11_probe: %d pixels near %s in the box, %s %d\n", n, args[4], gone ? "not fewer than" : "not",
               s.count);
  return 1;
}

int close(Display* dpy, Window w) {
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = w;
  e.xclient.message_type = XInternAtom(dpy, "WM_PROTOCOLS", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = long(XInternAtom(dpy, "WM_DELETE_WINDOW", False));
  e.xclient.data.l[1] = CurrentTime;
  XSendEvent(dpy, w, False, NoEventMask, &e);
  XSync(dpy, False);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string command = argc >= 3 ? argv[1] : "";
  if (!(command == "wait" || command == "close" || ((command == "grab" || command == "match") && argc == 4) ||
        ((command == "see" || command == "gone") && argc == 11))) {
    std::fprintf(stderr,
                 "usage: x11_probe wait|close TITLE, x11_probe grab|match TITLE FILE.png,\n"
                 "       x11_probe see|gone TITLE X0 Y0 X1 Y1 RRGGBB TOLERANCE COUNT SECONDS\n");
    return 2;
  }
  Display* dpy = XOpenDisplay(nullptr);
  if (!dpy) {
    std::fprintf(stderr, "x11_probe: no display\n");
    return 1;
  }
  XSetErrorHandler(ignoreError);
  Window w = waitWindow(dpy, argv[2]);
  int result = 1;
  if (!w) {
    std::fprintf(stderr, "x11_probe: no window \"%s\"\n", argv[2]);
  } else if (command == "wait") {
    std::printf("%lu\n", w);
    result = 0;
  } else if (command == "grab") {
    result = grab(dpy, w, argv[3]);
  } else if (command == "match") {
    result = match(dpy, w, argv[3]);
  } else if (command == "see" || command == "gone") {
    result = see(dpy, w, argv + 3, command == "gone");
  } else {
    result = close(dpy, w);
  }
  XCloseDisplay(dpy);
  return result;
}

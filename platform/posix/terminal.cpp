// The user's terminal as the PC's text screen and keyboard.
//
// terminfo (ncursesw) says how this terminal is driven: how to place the
// cursor, set colours, hide the cursor, switch to the alternate screen and
// keypad mode, and which bytes its keys send.  Nothing of curses' own
// screen handling is used: the caller's grid is the single source of truth,
// and the Painter sends only the cells that changed since the last Present.
//
// The terminal is in raw mode while the screen is open: no echo, no line
// editing, and of the keyboard's signals only the suspend key (Ctrl+Z) is
// left to the terminal; the interrupt key (Ctrl+C) comes in as
// kInterruptKey, for the program to stop in its own way, and the quit key
// as a plain key.  Every way out gives the terminal back as it was: the
// destructor, exit() (through atexit, for programs that end deep in a
// call), and the signals that end or stop a program; a stopped program
// takes the screen back when it goes on, and a resized terminal is redrawn
// at once, centred, or replaced by a note while it is too small.
#include <fcntl.h>
#include <locale.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>
#include <wchar.h>
#include <langinfo.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/term/cp437.h"
#include "platform/term/keys.h"
#include "platform/term/painter.h"
#include "platform/term/textscreen.h"

// terminfo's header defines a macro for every capability name; it comes
// last and its names are not used below.
#include <term.h>

namespace plat {
namespace {

// ---- State that the signal handlers read: plain bytes, set up before the
// handlers are installed.

struct SavedTerminal {
  int in = -1, out = -1;
  termios cooked{};  // as we found it
  termios raw{};
  char enter[1024] = {};  // alternate screen, keypad mode, cleared
  std::size_t enter_len = 0;
  char leave[1024] = {};  // the reverse
  std::size_t leave_len = 0;
};

SavedTerminal g_saved;
volatile sig_atomic_t g_raw_active = 0;  // the terminal is ours
volatile sig_atomic_t g_repaint = 0;     // resized or continued: measure and draw it all again

constexpr int kFatalSignals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGABRT,
                                 SIGSEGV, SIGBUS, SIGFPE, SIGILL};
constexpr int kOtherSignals[] = {SIGTSTP, SIGCONT, SIGWINCH};
struct sigaction g_old_action[NSIG];
bool g_installed[NSIG] = {};

void WriteRaw(int fd, const char* p, std::size_t n) {
  while (n > 0) {
    ssize_t w = write(fd, p, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN) {
        pollfd pfd{fd, POLLOUT, 0};
        poll(&pfd, 1, 100);
        continue;
      }
      return;  // the terminal is gone; nothing more can be shown
    }
    p += w;
    n -= static_cast<std::size_t>(w);
  }
}

// Async-signal-safe: the terminal back in the state we found it in.
void GiveBack() {
  WriteRaw(g_saved.out, g_saved.leave, g_saved.leave_len);
  tcsetattr(g_saved.in, TCSADRAIN, &g_saved.cooked);
}

// Async-signal-safe: the terminal ours again, to be redrawn.
void TakeBack() {
  tcsetattr(g_saved.in, TCSADRAIN, &g_saved.raw);
  WriteRaw(g_saved.out, g_saved.enter, g_saved.enter_len);
  g_repaint = 1;
}

void OnFatalSignal(int sig, siginfo_t* info, void*) {
  int saved_errno = errno;
  if (g_raw_active) {
    g_raw_active = 0;
    GiveBack();
  }
  sigaction(sig, &g_old_action[sig], nullptr);
  g_installed[sig] = false;
  // A fault of the program itself strikes again on return, now under the
  // old action; a signal that was sent is sent again.
  bool sent = info == nullptr || info->si_code <= 0;
  bool fault = sig == SIGSEGV || sig == SIGBUS || sig == SIGFPE || sig == SIGILL;
  if (sent || !fault) raise(sig);
  errno = saved_errno;
}

void OnOtherSignal(int sig, siginfo_t*, void*) {
  int saved_errno = errno;
  if (sig == SIGWINCH) {
    g_repaint = 1;
  } else if (sig == SIGTSTP) {
    if (g_raw_active) GiveBack();
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    struct sigaction ours {};
    sigaction(SIGTSTP, &dfl, &ours);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTSTP);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
    raise(SIGTSTP);  // stops here; SIGCONT takes the terminal back
    sigaction(SIGTSTP, &ours, nullptr);
  } else if (sig == SIGCONT) {
    if (g_raw_active) TakeBack();
  }
  errno = saved_errno;
}

void InstallHandlers() {
  auto install = [](int sig, void (*handler)(int, siginfo_t*, void*)) {
    struct sigaction old {};
    sigaction(sig, nullptr, &old);
    // A signal ignored by whoever started us (nohup) stays ignored.
    if (!(old.sa_flags & SA_SIGINFO) && old.sa_handler == SIG_IGN) return;
    struct sigaction sa {};
    sa.sa_sigaction = handler;
    sa.sa_flags = SA_SIGINFO;  // no SA_RESTART: a wait for a key wakes up
    sigemptyset(&sa.sa_mask);
    sigaction(sig, &sa, &g_old_action[sig]);
    g_installed[sig] = true;
  };
  for (int sig : kFatalSignals) install(sig, OnFatalSignal);
  for (int sig : kOtherSignals) install(sig, OnOtherSignal);
}

void RemoveHandlers() {
  for (int sig = 1; sig < NSIG; ++sig) {
    if (g_installed[sig]) sigaction(sig, &g_old_action[sig], nullptr);
    g_installed[sig] = false;
  }
}

// ---- terminfo.

// A string capability, or "" when the terminal has none.
std::string Cap(const char* name) {
  char* s = tigetstr(name);
  if (s == nullptr || s == reinterpret_cast<char*>(-1)) return {};
  return s;
}

std::string* g_sink = nullptr;
int SinkChar(int c) {
  g_sink->push_back(static_cast<char>(c));
  return c;
}

// A capability string as it is sent: padding taken out by tputs.
std::string Out(const std::string& cap) {
  std::string out;
  if (cap.empty()) return out;
  g_sink = &out;
  tputs(cap.c_str(), 1, SinkChar);
  g_sink = nullptr;
  return out;
}

std::string Out1(const std::string& cap, int p1) {
  if (cap.empty()) return {};
  return Out(tiparm(cap.c_str(), p1));
}

// Is the character type of the user's locale UTF-8?  The program's own
// locale is left as it was.  Also says which glyphs are one column wide.
bool LocaleIsUtf8(std::array<bool, 256>& narrow) {
  std::string before = setlocale(LC_CTYPE, nullptr);
  bool utf8 = setlocale(LC_CTYPE, "") != nullptr && std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
  for (int b = 0; b < 256; ++b)
    narrow[static_cast<std::size_t>(b)] =
        utf8 && wcwidth(static_cast<wchar_t>(Cp437ToUnicode(static_cast<unsigned char>(b)))) == 1;
  setlocale(LC_CTYPE, before.c_str());
  return utf8;
}

void Keep(char (&buf)[1024], std::size_t& len, const std::string& s) {
  len = std::min(s.size(), sizeof buf);
  std::memcpy(buf, s.data(), len);
}

int EscDelayMs() {
  // As curses reads it; a short wait is enough on any local terminal.
  if (const char* env = std::getenv("ESCDELAY")) {
    int ms = std::atoi(env);
    if (ms > 0 && ms <= 10000) return ms;
  }
  return 100;
}

long NowMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1000L + ts.tv_nsec / 1000000L;
}

// The terminal's size: from the terminal itself, else from terminfo.
void TerminalSize(int fd, int& cols, int& rows) {
  winsize ws{};
  if (ioctl(fd, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0) {
    cols = ws.ws_col;
    rows = ws.ws_row;
  } else {
    cols = tigetnum("cols");
    rows = tigetnum("lines");
  }
}

class TerminalScreen;
TerminalScreen* g_screen = nullptr;

class TerminalScreen final : public TextScreen {
 public:
  TerminalScreen(PaintCodes codes, KeyDecoder decoder, std::string bell_bytes, std::string clear_bytes,
                 int interrupt_char, int cols, int rows)
      : glyph_(codes.glyph),
        move_(codes.move),
        hide_(codes.cursor_hidden),
        painter_(std::move(codes), cols, rows),
        decoder_(std::move(decoder)),
        bell_(std::move(bell_bytes)),
        clear_(std::move(clear_bytes)),
        interrupt_char_(interrupt_char),
        cols_(cols),
        rows_(rows),
        esc_delay_ms_(EscDelayMs()) {}
  ~TerminalScreen() override { Close(); }

  void Present(const Grid& grid, int col, int row, CursorShape shape) override {
    if (g_screen != this) return;  // given back already
    last_ = grid;
    last_col_ = col;
    last_row_ = row;
    last_shape_ = shape;
    have_last_ = true;
    if (g_repaint) {
      g_repaint = 0;
      TerminalSize(g_saved.out, cols_, rows_);
      painter_.SetTerminalSize(cols_, rows_);
      Send(clear_);
      if (!Painter::Fits(cols_, rows_)) {  // a note in place of the screen until it fits again
        std::string note = hide_;
        int r = 0;
        for (const std::string& line : WrapWords(TooSmallMessage(cols_, rows_), cols_)) {
          if (r >= rows_) break;
          note += move_(r++, 0) + line;
        }
        painter_.Invalidate();
        Send(note);
      }
    }
    if (Painter::Fits(cols_, rows_)) Send(painter_.Paint(grid, col, row, shape));
  }

  int ReadKey() override {
    for (;;) {
      if (!keys_.empty()) {
        int key = keys_.front();
        keys_.pop_front();
        return key;
      }
      if (!pending_.empty()) {  // the start of a sequence, maybe
        if (!eof_ && WaitForInput(esc_delay_ms_)) {
          ReadInput();
          Decode(false);
        } else {
          Decode(true);
        }
        continue;
      }
      if (eof_) return 27;
      if (WaitForInput(-1)) {
        ReadInput();
        Decode(false);
      }
    }
  }

  bool KeyWaiting() override {
    if (keys_.empty() && !eof_) {
      // A short rest when nothing is there, so that a program that waits
      // in a loop on KeyWaiting does not keep the processor busy.
      if (WaitForInput(pending_.empty() ? 10 : esc_delay_ms_)) ReadInput();
      Decode(false);
      while (keys_.empty() && !pending_.empty()) {
        if (!eof_ && WaitForInput(esc_delay_ms_)) {
          ReadInput();
          Decode(false);
        } else {
          Decode(true);
        }
      }
    }
    return !keys_.empty();
  }

  void Bell() override {
    if (g_screen == this) Send(bell_.empty() ? std::string("\a") : bell_);
  }

  void KeepTextAtExit(bool keep) override { keep_text_ = keep; }

  // Gives the terminal back; idempotent.
  void Close() {
    if (g_screen != this) return;
    g_screen = nullptr;
    if (g_raw_active) {
      g_raw_active = 0;
      GiveBack();
    }
    RemoveHandlers();
    if (keep_text_ && have_last_) WriteText();
    if (cur_term != nullptr) del_curterm(cur_term);
  }

 private:
  // The last grid's characters as lines on the user's own screen, up to the
  // last row that is not blank, each without its trailing blanks.
  void WriteText() {
    int last = kScreenRows - 1;
    auto blank = [](const Cell& c) { return c.ch == ' ' || c.ch == 0 || c.ch == 255; };
    while (last >= 0) {
      bool empty = true;
      for (const Cell& c : last_[static_cast<std::size_t>(last)]) empty = empty && blank(c);
      if (!empty) break;
      --last;
    }
    std::string text;
    for (std::size_t r = 0; r <= static_cast<std::size_t>(last); ++r) {
      std::size_t end = kScreenCols;
      while (end > 0 && blank(last_[r][end - 1])) --end;
      for (std::size_t c = 0; c < end; ++c) text += glyph_[last_[r][c].ch];
      text += '\n';
    }
    WriteRaw(g_saved.out, text.data(), text.size());
  }

  void Send(const std::string& bytes) { WriteRaw(g_saved.out, bytes.data(), bytes.size()); }

  // Waits up to timeout_ms (-1: for ever) for input or its end; redraws the
  // screen when a resize or a continue asks for it.
  bool WaitForInput(int timeout_ms) {
    long deadline = NowMs() + timeout_ms;
    for (;;) {
      if (g_repaint && have_last_) Present(last_, last_col_, last_row_, last_shape_);
      pollfd pfd{g_saved.in, POLLIN, 0};
      int wait = timeout_ms < 0 ? -1 : static_cast<int>(std::max(0L, deadline - NowMs()));
      int n = poll(&pfd, 1, wait);
      if (n > 0) return true;
      if (n == 0) return false;
      if (errno != EINTR) {
        eof_ = true;
        return false;
      }
    }
  }

  void ReadInput() {
    char buf[256];
    ssize_t n = read(g_saved.in, buf, sizeof buf);
    if (n > 0) {
      pending_.append(buf, static_cast<std::size_t>(n));
    } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
      eof_ = true;  // the terminal hung up
    }
  }

  void Decode(bool timed_out) {
    while (!pending_.empty()) {
      KeyDecoder::Result r = decoder_.Decode(pending_, timed_out);
      if (r.used == 0) return;
      if (r.key.count == 1 && r.key.code[0] == interrupt_char_)
        keys_.push_back(kInterruptKey);
      else
        for (int i = 0; i < r.key.count; ++i) keys_.push_back(r.key.code[static_cast<std::size_t>(i)]);
      pending_.erase(0, r.used);
    }
  }

  std::array<std::string, 256> glyph_;
  std::function<std::string(int, int)> move_;
  std::string hide_;  // the cursor hidden
  Painter painter_;
  KeyDecoder decoder_;
  std::string bell_, clear_;
  int interrupt_char_;  // the terminal's interrupt key (Ctrl+C), or -1
  int cols_, rows_;     // the terminal's size when last measured
  int esc_delay_ms_;
  std::string pending_;   // bytes read, not yet a whole key
  std::deque<int> keys_;  // DOS codes decoded (and kInterruptKey), not yet read
  bool eof_ = false;
  bool keep_text_ = false;
  Grid last_{};
  int last_col_ = 1, last_row_ = 1;
  CursorShape last_shape_ = CursorShape::Hidden;
  bool have_last_ = false;
};

void CloseAtExit() {
  if (g_screen != nullptr) g_screen->Close();
}

// The key sequences of the terminal's terminfo entry.
void AddTerminfoKeys(KeyDecoder& decoder) {
  struct {
    const char* cap;
    KeyCodes key;
  } const keys[] = {
      {"kcuu1", KeyCodes::Extended(scan::kUp)},    {"kcud1", KeyCodes::Extended(scan::kDown)},
      {"kcub1", KeyCodes::Extended(scan::kLeft)},  {"kcuf1", KeyCodes::Extended(scan::kRight)},
      {"khome", KeyCodes::Extended(scan::kHome)},  {"kend", KeyCodes::Extended(scan::kEnd)},
      {"kpp", KeyCodes::Extended(scan::kPgUp)},    {"knp", KeyCodes::Extended(scan::kPgDn)},
      {"kich1", KeyCodes::Extended(scan::kIns)},   {"kdch1", KeyCodes::Extended(scan::kDel)},
      {"kcbt", KeyCodes::Extended(scan::kBackTab)}, {"kent", KeyCodes::Char('\r')},
      {"kf11", KeyCodes::Extended(scan::kF11)},    {"kf12", KeyCodes::Extended(scan::kF12)},
  };
  for (const auto& k : keys) decoder.Add(Cap(k.cap), k.key);
  for (int i = 1; i <= 10; ++i) {
    std::string name = "kf" + std::to_string(i);
    decoder.Add(Cap(name.c_str()), KeyCodes::Extended(static_cast<unsigned char>(scan::kF1 + i - 1)));
  }
}

PaintCodes MakePaintCodes(bool utf8, const std::array<bool, 256>& narrow) {
  PaintCodes codes;
  std::string cup = Cap("cup");
  codes.move = [cup](int row, int col) { return Out(tiparm(cup.c_str(), row, col)); };

  ColourCaps caps;
  caps.colours = tigetnum("colors");
  caps.sgr0 = Out(Cap("sgr0"));
  caps.bold = Out(Cap("bold"));
  caps.rev = Out(Cap("rev"));
  auto param = [](const char* name) -> std::function<std::string(int)> {
    std::string cap = Cap(name);
    if (cap.empty()) return nullptr;
    return [cap](int n) { return Out1(cap, n); };
  };
  caps.setaf = param("setaf");
  caps.setab = param("setab");
  caps.setf = param("setf");
  caps.setb = param("setb");
  for (int bg = 0; bg < 8; ++bg)
    for (int fg = 0; fg < 16; ++fg) codes.attr[static_cast<std::size_t>(bg * 16 + fg)] = ColourCodes(caps, fg, bg);

  for (int b = 0; b < 256; ++b) {
    auto byte = static_cast<unsigned char>(b);
    std::size_t i = byte;
    codes.glyph[i] = utf8 && narrow[i] ? Utf8(Cp437ToUnicode(byte)) : std::string(1, Cp437ToAscii(byte));
  }

  codes.cursor_hidden = Out(Cap("civis"));
  // The PC's cursor is a blinking underline; where the terminal can be
  // told the shape (and told to forget it again), it gets that too.
  codes.cursor_underline = Out(Cap("cnorm"));
  if (!Cap("Ss").empty() && !Cap("Se").empty()) codes.cursor_underline += Out1(Cap("Ss"), 3);
  codes.avoid_last_cell = tigetflag("am") > 0 && tigetflag("xenl") <= 0;
  return codes;
}

}  // namespace

std::unique_ptr<TextScreen> OpenTerminalScreen(std::string& error) {
  if (g_screen != nullptr) {
    error = "the terminal screen is open already";
    return nullptr;
  }
  const int in = STDIN_FILENO, out = STDOUT_FILENO;
  if (!isatty(in) || !isatty(out)) {
    error = "this program draws a full screen and needs a terminal: standard input and output "
            "are not one";
    return nullptr;
  }
  const char* term = std::getenv("TERM");
  if (term == nullptr || *term == '\0') {
    error = "TERM is not set, so the kind of terminal is not known";
    return nullptr;
  }
  int status = 0;
  if (setupterm(nullptr, out, &status) != 0) {
    error = std::string("there is no terminfo description of the terminal type '") + term + "'";
    return nullptr;
  }
  auto fail = [&](std::string message) {
    error = std::move(message);
    del_curterm(cur_term);
    return nullptr;
  };
  if (Cap("cup").empty())
    return fail(std::string("the terminal type '") + term + "' cannot place the cursor");

  int cols = 0, rows = 0;
  TerminalSize(out, cols, rows);
  if (!Painter::Fits(cols, rows)) return fail(TooSmallMessage(cols, rows));

  termios cooked{};
  if (tcgetattr(in, &cooked) != 0)
    return fail(std::string("cannot read the terminal's settings: ") + std::strerror(errno));

  std::array<bool, 256> narrow{};
  bool utf8 = LocaleIsUtf8(narrow);
  KeyDecoder decoder;
  decoder.SetUtf8(utf8);
  AddTerminfoKeys(decoder);
  PaintCodes codes = MakePaintCodes(utf8, narrow);

  std::string smcup = Cap("smcup"), rmcup = Cap("rmcup");
  std::string clear = Out(Cap("clear"));
  if (clear.empty()) clear = Out(Cap("home")) + Out(Cap("ed"));
  std::string enter = Out(smcup) + Out(Cap("smkx")) + Out(Cap("sgr0")) + clear;
  // CAN first: a signal may cut a sequence of ours in half, and the
  // terminal must not read the start of this one as its end.
  std::string leave = "\x18" + Out(Cap("sgr0"));
  if (rmcup.empty()) leave += clear;  // no alternate screen: at least no drawing left behind
  if (!Cap("Ss").empty() && !Cap("Se").empty()) leave += Out(Cap("Se"));
  leave += Out(Cap("cnorm")) + Out(Cap("rmkx")) + Out(rmcup);

  g_saved.in = in;
  g_saved.out = out;
  g_saved.cooked = cooked;
  termios raw = cooked;
  raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | IEXTEN);
  // The suspend key stays the terminal's (a stop that gives the terminal
  // back, see OnOtherSignal); the interrupt and quit keys come in as keys.
  const int interrupt_char = cooked.c_cc[VINTR] == _POSIX_VDISABLE ? -1 : cooked.c_cc[VINTR];
  raw.c_cc[VINTR] = _POSIX_VDISABLE;
  raw.c_cc[VQUIT] = _POSIX_VDISABLE;
  raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  raw.c_cflag |= CS8;
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  g_saved.raw = raw;
  Keep(g_saved.enter, g_saved.enter_len, enter);
  Keep(g_saved.leave, g_saved.leave_len, leave);

  // Cleared in the terminal's own colours: what lies around a centred
  // screen stays as the terminal shows an empty page.
  auto screen = std::make_unique<TerminalScreen>(std::move(codes), std::move(decoder), Out(Cap("bel")),
                                                 Out(Cap("sgr0")) + clear,
                                                 interrupt_char, cols, rows);
  static bool at_exit_registered = false;
  if (!at_exit_registered) {
    std::atexit(CloseAtExit);
    at_exit_registered = true;
  }
  g_screen = screen.get();
  InstallHandlers();
  if (tcsetattr(in, TCSADRAIN, &raw) != 0) {
    error = std::string("cannot put the terminal in raw mode: ") + std::strerror(errno);
    RemoveHandlers();
    g_screen = nullptr;
    del_curterm(cur_term);
    return nullptr;
  }
  g_raw_active = 1;
  WriteRaw(out, g_saved.enter, g_saved.enter_len);
  return screen;
}

int TerminalColumns() {
  winsize ws{};
  if (!isatty(STDOUT_FILENO) || ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) != 0) return 0;
  return ws.ws_col;
}

}  // namespace plat

// The text-mode screen and keyboard of a PC, as the programs see them: an
// 80 x 25 grid of code page 437 cells with colours, a cursor, and key reads
// that give DOS key codes.  A TextScreen only presents a grid that its caller
// keeps and hands over; the caller's grid is the single source of truth.
#pragma once

#include <array>
#include <memory>
#include <string>

namespace plat {

inline constexpr int kScreenCols = 80;
inline constexpr int kScreenRows = 25;

struct Cell {
  unsigned char ch = ' ';  // code page 437 byte
  unsigned char fg = 7;    // 0-15
  unsigned char bg = 0;    // 0-7
  friend bool operator==(const Cell&, const Cell&) = default;
};

// grid[row][col], both from 0.
using Grid = std::array<std::array<Cell, kScreenCols>, kScreenRows>;

enum class CursorShape { Hidden, Underline };

// What ReadKey gives for the terminal's interrupt key (Ctrl+C): no key for
// a field, but the user asking the program to stop.
inline constexpr int kInterruptKey = -1;

class TextScreen {
 public:
  virtual ~TextScreen() = default;
  // Shows grid with the cursor on (col, row), both 1-based screen positions.
  virtual void Present(const Grid& grid, int col, int row, CursorShape shape) = 0;
  // Waits for one key and gives its DOS code 0-255; an extended key gives 0
  // and then its scan code on the next call; Ctrl+C gives kInterruptKey.
  // At the end of input: 27 (Esc).
  virtual int ReadKey() = 0;
  // Is a key (or an interrupt) waiting to be read?
  virtual bool KeyWaiting() = 0;
  virtual void Bell() = 0;
  // When the screen is given back at the end of a normal run (its owner
  // going away, or exit()), also write the characters of the last grid shown
  // to the user's own screen as plain lines, so that a program's last words
  // (the installer's summary or error) stay readable after it ends, as they
  // did on DOS.  Off unless asked for; never done on a signal.
  virtual void KeepTextAtExit(bool keep) { (void)keep; }
};

// The user's terminal on standard input and output, in raw mode for as long
// as the returned object lives; the terminal is restored when it goes, on
// exit(), and on SIGTERM, SIGHUP, SIGINT and the other signals that end a
// program, and while the program is stopped (Ctrl+Z).  A terminal of 80
// columns and 24 rows shows rows 1 to 24 (2 to 25 while the cursor is shown
// on row 25); a larger one shows the screen centred.  nullptr, with error
// filled, when there is no terminal or it is smaller than 80 x 24.  One at
// a time.
std::unique_ptr<TextScreen> OpenTerminalScreen(std::string& error);

// The width of the terminal on standard output, or 0 when it is none.
int TerminalColumns();

}  // namespace plat

// The screen kit on the real terminal, for the end-to-end test: draws the
// installer's frame, edits a text field and a number field, shows what came
// back, and waits for one more key.  The results also go to the file named
// by the first argument, one "name=value" a line.
#include <cstdio>
#include <string>

#include "platform/term/textscreen.h"
#include "screen/field.h"
#include "screen/frame.h"

int main(int argc, char** argv) {
  std::string error;
  std::unique_ptr<plat::TextScreen> terminal = plat::OpenTerminalScreen(error);
  if (!terminal) {
    std::fprintf(stderr, "screen_demo: %s\n", error.c_str());
    return 1;
  }
  screen::Console con(*terminal);
  con.SetCursorType(screen::CursorShape::Hidden);
  screen::DrawBackdrop(con);
  screen::DrawBox(con, 7, 73, 5, 20, screen::BLUE);
  screen::TitleBar(con, "Tavrin Install 1.10");

  con.TextBackground(screen::BLUE);
  con.TextColor(screen::WHITE);
  con.GotoXY(10, 7);
  con.CPrintf("Name:");
  char name[9] = "SPLIT";
  const std::int16_t name_code = screen::EditText(con, 11, 8, 8, name);
  con.GotoXY(10, 10);
  con.CPrintf("Number:");
  std::int16_t number = 42;
  const std::int16_t number_code = screen::EditNumber(con, 11, 11, 5, number);
  con.GotoXY(10, 13);
  con.CPrintf("Got [%s] %d and %d %d: press a key", name, name_code, number, number_code);
  int key = con.GetCh();
  int scan_code = key == 0 ? con.GetCh() : -1;
  con.GotoXY(10, 14);
  con.CPrintf("Key %d %d", key, scan_code);
  con.Flush();

  if (argc > 1) {
    if (FILE* out = std::fopen(argv[1], "w")) {
      std::fprintf(out, "name=%s\nname_code=%d\nnumber=%d\nnumber_code=%d\nkey=%d\nscan=%d\n", name,
                   name_code, number, number_code, key, scan_code);
      std::fclose(out);
    }
  }
  terminal->KeepTextAtExit(argc > 2 && std::string(argv[2]) == "keep");
  return 0;
}

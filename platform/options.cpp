/*
 * Parses a program's arguments into the help and version flags, its options with their values, and
 * its operands, or into one error text. Help and version are placed ahead of the program's own
 * options, so lookups find them first. Options are read until "--", the first operand or the first
 * error. The remaining arguments become operands, up to rules.max_operands. RefusalText words the
 * message for a refused command line.
 */
#include "platform/options.h"

namespace plat {
namespace {

constexpr Option kHelp{'h', "help"};
constexpr Option kVersion{'V', "version"};

// Help and version first: a program's own list cannot take their letters.
std::vector<Option> AllOptions(std::span<const Option> own) {
  std::vector<Option> all{kHelp, kVersion};
  all.insert(all.end(), own.begin(), own.end());
  return all;
}

// The option that a long name (without its dashes) stands for: the one so
// named, else the only one whose name starts so (two spellings of one
// option count once).  nullptr when none; ambiguous is set when several.
const Option* FindLong(const std::vector<Option>& all, std::string_view name, bool& ambiguous) {
  // A name that is exactly some option's returns at once. Otherwise "ver" against "version" and
  // "verbose" with different codes is ambiguous, while two long names sharing one code still yield
  // a single answer.
  ambiguous = false;
  const Option* found = nullptr;
  for (const Option& o : all) {
    if (o.long_name == nullptr) continue;
    std::string_view full = o.long_name;
    if (full == name) return &o;
    // An empty name, as in "--=x", matches no prefix and is reported as unknown.
    if (!name.empty() && full.starts_with(name)) {
      if (found != nullptr && found->code != o.code) ambiguous = true;
      found = &o;
    }
  }
  return ambiguous ? nullptr : found;
}

const Option* FindShort(const std::vector<Option>& all, char code) {
  for (const Option& o : all)
    if (o.short_form && o.code == code) return &o;
  return nullptr;
}

// Help and version only set flags; every other option is kept with its value, in command-line
// order and with repeats.
void Take(const Option& o, std::string value, ParsedCommandLine& cl) {
  if (o.code == kHelp.code)
    cl.help = true;
  else if (o.code == kVersion.code)
    cl.version = true;
  else
    cl.options.push_back({o.code, std::move(value)});
}

}  // namespace

ParsedCommandLine ReadCommandLine(const std::vector<std::string>& args, std::span<const Option> options,
                                  const CommandLineRules& rules) {
  const std::vector<Option> all = AllOptions(options);
  ParsedCommandLine cl;
  std::size_t i = 0;
  // Consumes the next argument as a value by moving i past it, so the main loop does not read it
  // again as an option.
  auto next_value = [&](std::string& value) {
    if (i + 1 >= args.size()) return false;
    value = args[++i];
    return true;
  };
  for (; i < args.size() && cl.error.empty(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--") {
      // The break skips the loop's own increment, so i is moved here past "--"; every later
      // argument, "-x" included, is an operand.
      ++i;
      break;
    }
    if (rules.slash_help && arg == "/?") {
      cl.help = true;
      continue;
    }
    // A lone "-" or any argument without a leading dash ends option parsing with i on it.
    if (arg.size() < 2 || arg[0] != '-') break;  // the first operand
    if (arg[1] == '-') {
      std::string_view body = std::string_view(arg).substr(2);
      std::size_t eq = body.find('=');
      std::string_view name = body.substr(0, eq);
      bool ambiguous = false;
      const Option* o = FindLong(all, name, ambiguous);
      std::string shown = "--" + std::string(name);
      if (ambiguous) {
        cl.error = "option '" + shown + "' is ambiguous";
      } else if (o == nullptr) {
        cl.error = "unknown option '" + shown + "'";
      } else if (!o->takes_value && eq != std::string_view::npos) {
        cl.error = "option '--" + std::string(o->long_name) + "' takes no value";
      } else {
        std::string value;
        if (eq != std::string_view::npos)
          value = std::string(body.substr(eq + 1));
        else if (o->takes_value && !next_value(value))
          cl.error = "option '--" + std::string(o->long_name) + "' needs a value";
        if (cl.error.empty()) Take(*o, std::move(value), cl);
      }
      continue;
    }
    // A cluster such as "-ab" takes each letter in turn. An option that takes a value uses the
    // rest of the argument ("-ofile") or else the next argument, and it ends the cluster.
    for (std::size_t k = 1; k < arg.size(); ++k) {
      const Option* o = FindShort(all, arg[k]);
      if (o == nullptr) {
        cl.error = "unknown option '-" + std::string(1, arg[k]) + "'";
        break;
      }
      std::string value;
      if (o->takes_value) {
        if (k + 1 < arg.size())
          value = arg.substr(k + 1);
        else if (!next_value(value))
          cl.error = "option '-" + std::string(1, o->code) + "' needs a value";
        if (cl.error.empty()) Take(*o, std::move(value), cl);
        break;
      }
      Take(*o, {}, cl);
    }
  }
  if (!cl.error.empty()) return cl;
  for (; i < args.size(); ++i) {
    // Operands past max_operands are dropped when extra_ignored is set, and are otherwise refused
    // at the first one.
    if (cl.operands.size() < rules.max_operands) {
      cl.operands.push_back(args[i]);
    } else if (!rules.extra_ignored) {
      cl.error = "extra operand '" + args[i] + "'";
      break;
    }
  }
  return cl;
}

// For program "x" and why "bad", gives "x: bad", a newline, then "Try 'x --help'." and a closing
// newline.
std::string RefusalText(std::string_view program, std::string_view why) {
  std::string p(program);
  return p + ": " + std::string(why) + "\nTry '" + p + " --help'.\n";
}

}  // namespace plat

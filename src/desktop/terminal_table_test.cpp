/*
 * Pins the exact argument vectors that terminal_argv builds, the choice of a form by program name,
 * and the quoting of a command as text. The first two tests compare whole vectors, program
 * included, so an option that changes its spelling or its place fails. The last one has a real
 * /bin/sh split the quoted text and write down the words it saw, so it needs a working shell and a
 * writable temporary folder.
 */
#include "desktop/terminal_table.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

#include "testing/test_app.hpp"

namespace vesk::desktop {
namespace {

using Argv = std::vector<std::string>;

TEST(TerminalTable, EachTerminalGetsFolderTitleAndCommandItsOwnWay) {
  // "sh" comes twice: the second is the $0 of the -c script and "claude" its first argument, so a
  // form that merged or dropped words would show.
  const Argv command{"sh", "-c", "run", "sh", "claude"};
  struct Case {
    std::string program;
    Argv full;  // folder, title and command
    Argv bare;  // folder only
  };
  // An empty `bare` marks a terminal without a folder option. wezterm is the row whose `full` has
  // no title, and tilix the one whose command is a single quoted argument.
  const Case cases[] = {
      {"x-terminal-emulator", {"-T", "T", "-e", "sh", "-c", "run", "sh", "claude"}, {}},
      {"gnome-terminal",
       {"--working-directory=/w", "--title=T", "--", "sh", "-c", "run", "sh", "claude"},
       {"--working-directory=/w"}},
      {"kgx",
       {"--working-directory=/w", "--title=T", "--", "sh", "-c", "run", "sh", "claude"},
       {"--working-directory=/w"}},
      {"ptyxis",
       {"--new-window", "--working-directory=/w", "--title=T", "--", "sh", "-c", "run", "sh", "claude"},
       {"--new-window", "--working-directory=/w"}},
      {"konsole",
       {"--workdir", "/w", "-p", "tabtitle=T", "-e", "sh", "-c", "run", "sh", "claude"},
       {"--workdir", "/w"}},
      {"kitty",
       {"--directory", "/w", "--title", "T", "sh", "-c", "run", "sh", "claude"},
       {"--directory", "/w"}},
      {"alacritty",
       {"--working-directory", "/w", "--title", "T", "-e", "sh", "-c", "run", "sh", "claude"},
       {"--working-directory", "/w"}},
      {"wezterm",
       {"start", "--cwd", "/w", "--", "sh", "-c", "run", "sh", "claude"},
       {"start", "--cwd", "/w"}},
      {"ghostty",
       {"--working-directory=/w", "--title=T", "-e", "sh", "-c", "run", "sh", "claude"},
       {"--working-directory=/w"}},
      {"foot",
       {"--working-directory=/w", "--title=T", "sh", "-c", "run", "sh", "claude"},
       {"--working-directory=/w"}},
      {"xfce4-terminal",
       {"--working-directory=/w", "--title=T", "-x", "sh", "-c", "run", "sh", "claude"},
       {"--working-directory=/w"}},
      {"tilix",
       {"--working-directory=/w", "--title=T", "-e", "'sh' '-c' 'run' 'sh' 'claude'"},
       {"--working-directory=/w"}},
      {"terminator",
       {"--working-directory=/w", "--title=T", "-x", "sh", "-c", "run", "sh", "claude"},
       {"--working-directory=/w"}},
      {"xterm", {"-T", "T", "-e", "sh", "-c", "run", "sh", "claude"}, {}},
  };
  // A form added to the table fails here until it gets a row of its own.
  ASSERT_EQ(std::size(cases), terminal_forms().size());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.program);
    // With a full path the form has to be found by the last component, while the path itself stays
    // the first argument.
    const std::string path = "/usr/bin/" + c.program;
    Argv full{path};
    full.insert(full.end(), c.full.begin(), c.full.end());
    Argv bare{path};
    bare.insert(bare.end(), c.bare.begin(), c.bare.end());
    EXPECT_EQ(terminal_argv(path, "/w", "T", command), full);
    EXPECT_EQ(terminal_argv(path, "/w", std::nullopt, std::nullopt), bare);
    EXPECT_EQ(terminal_argv(path, "/w", "", std::vector<std::string>{}), bare);  // empty means none
  }
}

TEST(TerminalTable, AnUnknownTerminalGetsTheDebianForm) {
  // "/w" is missing from the expected vector because this form has no folder option.
  EXPECT_EQ(terminal_argv("/opt/myterm", "/w", "T", Argv{"claude"}),
            (Argv{"/opt/myterm", "-T", "T", "-e", "claude"}));
  // Names match whole: neither the prefix in "kitty-wrapper" nor, on the next line, the folder
  // "kitty.app" decides the form.
  EXPECT_EQ(terminal_form("kitty-wrapper").name, "x-terminal-emulator");
  EXPECT_EQ(terminal_form("/home/me/.local/kitty.app/bin/kitty").name, "kitty");
  // The title is one argument whatever it holds.
  EXPECT_EQ(terminal_argv("foot", "/a b", "x --y", std::nullopt),
            (Argv{"foot", "--working-directory=/a b", "--title=x --y"}));
}

TEST(TerminalTable, CommandTextSplitsBackIntoTheSameWords) {
  // The words hold what a split could spoil: double quotes, a "$", an inner single quote, an empty
  // word and a space.
  const Argv words{"sh", "-c", "\"$@\"; exec \"${SHELL:-sh}\"", "sh", "it's", "", "a b"};
  const std::string text = quoted_command_text(words);
  EXPECT_EQ(text, R"('sh' '-c' '"$@"; exec "${SHELL:-sh}"' 'sh' 'it'\''s' '' 'a b')");
  // The shell reads it back word for word.
  vesk::testing::TempDir dir;
  const std::string out = (dir / "words").string();
  // The "|" after each word makes the empty one visible, as "||" in the output.
  const std::string script = "for w in " + text + "; do printf '%s|' \"$w\"; done > '" + out + "'";
  // Quoting the script again nests the quotes: the shell of std::system removes the outer layer,
  // the inner sh the other.
  ASSERT_EQ(std::system(("/bin/sh -c " + quoted_command_text({script})).c_str()), 0);
  EXPECT_EQ(vesk::testing::read_file(out), "sh|-c|\"$@\"; exec \"${SHELL:-sh}\"|sh|it's||a b|");
}

}  // namespace
}  // namespace vesk::desktop

// SPDX-License-Identifier: MIT
#include "app/browser_options.h"
#include "loading/picture_types.h"

#include <fstream>
#include <iterator>

#include "platform/host_io.h"
#include "batch/batch.h"

namespace app {

// A raw string: backslashes and quotes stand as they are printed, and the text begins with a line
// break. A closing parenthesis followed directly by a double quote would end it early. The options
// of the other commands are described here too, though parseOptions passes over them, so a change
// to an option has to be made both in this text and where it is read.
const char* const kHelp = R"(
A picture browser, viewer and converter for the pictures of CGA, EGA and VGA
PCs.

  qel                     the browser on the root of the current drive
  qel build/samples/      the browser on a folder (a host path, or a DOS name
  qel 'C:\PICS\'          ending in a backslash)
  qel CAT.PCX             one picture, shown until a key is pressed
  qel A.PCX B.BMP PICS/   each in turn: a key shows the next, Backspace or PgUp
                          the previous, ESC ends; a folder is browsed, and
                          leaving its browser goes on to the next

Host paths become DOS names: C: is the host's /, the current folder the host's.

Options:
  --frontend KIND         window, terminal or headless. The default is the
                          window where a display opens, else the terminal
                          when standard input and output are one; --keys or
                          --clock alone choose headless
  --scale HOW             (window) integer: whole multiples of the picture's
                          width, 4:3 kept; fit: the largest 4:3 picture that
                          fits, kept sharp (default: integer in a window, fit
                          in full screen)
  --fullscreen            (window) start in full screen
  --keys SCRIPT           (headless) the keys to type: characters, {Enter}
                          {Esc} {Tab} {Backspace} {Up} {Down} {Left} {Right}
                          {Home} {End} {PgUp} {PgDn} {Ins} {Del} {F1}..{F12}
                          {Ctrl+X} {Alt+X} {Shift+Tab}, {{ and }} for braces;
                          {Shot:FILE.png} and {Text:FILE.txt} write the screen
                          once the program has settled; {Now} hands the next
                          key over at once
  --keys-file FILE        (headless) the same script read from a file, for
                          scripts longer than a command line holds
  --clock TIME            (headless) the clock starts at TIME (local) and moves
                          only by pauses, which return at once
  --screenshot FILE.png   write the screen as the program ends, at its own
                          pixels, their shape on a 4:3 screen recorded
  --drive X=DIR           mount a host folder as drive X: (repeatable)
  --tmp DIR               keep the program's own files of C:\TMP in DIR, a
                          folder of yours with mode 0700, not a link (default:
                          the emulated PC's RAM disk of 64 MiB, in memory)
  --palette FILE.PAL      the colours, from a Dr. Halo palette file, of the
                          pictures that hold none of their own (CUT, and PIC
                          and CLP without one), in place of their mode's
  --type TYPE             read every picture as TYPE (pcx, bmp, png, ...),
                          whatever its name says
  --page N                show page N (from 1) of a picture of pages (DCX)
                          instead of the first, in a view or a thumbnail
  --save TYPE FILE...     convert pictures without a screen (qel --save --help)
  --thumbnail SIZE PICTURE OUTPUT.png
                          write the picture as shown, 4:3, at most SIZE pixels
                          on its long side, without a screen (for file
                          managers); status 1 and no file when it cannot
  --print PICTURE...      write each picture into the terminal's scroll-back at
                          its width, 4:3, with the best graphics it has
                          (sixel, kitty, half blocks), and end; standard output
                          must be a terminal
  --summary REPORT...     merge the reports of batch runs: the counts by status
                          and the failures (qel --summary --help)
  --sheet OUT.png FILE... a contact sheet of the pictures (and of the pictures
                          of each FOLDER among them), as shown, labelled
                          (qel --sheet --help)
  --gallery DIR FILE...   a page in DIR to browse them offline, in a web
                          browser, with the keyboard
  -h, --help              show this help and end
  --version               show the version, the licence and the libraries
                          built in, and end

Keys of the window and the terminal, which the program never sees:
  F12                     save what is shown as a 4:3 PNG in the current
                          folder, named by the date and time (Print Screen too,
                          in the window)
  Shift+F12               save a contact sheet of the folder listed, beside
                          the folder, named as F12 names its shots
  Alt+Enter               (window) full screen and back

Examples:
  qel ~/pictures/                        browse a folder
  qel --frontend terminal CAT.PCX        view one picture in the terminal
  qel --drive D=$HOME/pics 'D:\'         browse a folder as drive D:
  qel --frontend headless --keys '{Down}{Enter}{Shot:cat.png}{Esc}' pics/
                                         run without a screen, from a script

Options may come before, between or after the arguments; "--" ends them.
Exit status: 0 normally, 1 after a fatal error, 2 for a bad command line or a
front-end that cannot start, 3 when the key script runs out while the program
waits, 128 + the signal when one ends it (130 for Ctrl+C, 143 for TERM, 129
for HUP).
)";

// Turns the word after --type into the extension that PictureTypeNamed finds for it. An empty
// answer means the word is no known type, and becomes a UsageError that lists the accepted names.
std::string GivenType(const std::string& name) {
    std::string extension = PictureTypeNamed(name);
    if (extension.empty()) {
        throw UsageError{"--type takes a picture type (" + PictureTypeNames() + "), not \"" + name + "\""};
    }
    return extension;
}

// Goes through the items once, in the order typed, and throws UsageError at the first one it
// cannot accept, so no half-filled Options reaches the caller. An option given twice keeps its
// last value, except --drive, which adds up.
Options parseOptions(const std::vector<pc::CommandLineItem>& items) {
    using Kind = pc::CommandLineItem::Kind;
    Options options;
    for (const pc::CommandLineItem& item : items) {
        // Arguments are collected in their order wherever they stand among the options; the
        // continue keeps them away from the option tests below.
        if (item.kind == Kind::Argument) {
            options.arguments.push_back(item.text);
            continue;
        }
        // Has to come before the branches: they dereference item.value with no test of their own,
        // and so rely on faultText to have reported an option that lacks its value.
        if (std::string fault = pc::faultText(item); !fault.empty()) throw UsageError{fault};
        if (pc::names(item, "help")) {
            // Only sets a flag, and the loop goes on: --help followed by --scale big still throws
            // for the bad scale. --version behaves the same way.
            options.help = true;
        } else if (pc::names(item, "version")) {
            options.version = true;
        } else if (pc::names(item, "fullscreen")) {
            options.window.fullScreen = true;
        } else if (pc::names(item, "frontend")) {
            const std::string& value = *item.value;
            // The comparison is exact, so "Window" is refused. A new front-end needs its word
            // here, in the message and in kHelp.
            if (value != "window" && value != "terminal" && value != "headless") {
                throw UsageError{"--frontend takes window, terminal or headless, not \"" + value + "\""};
            }
            options.frontend = value;
        } else if (pc::names(item, "scale")) {
            const std::string& value = *item.value;
            if (value != "integer" && value != "fit") {
                throw UsageError{"--scale takes integer or fit, not \"" + value + "\""};
            }
            // The test above leaves just two words, so whatever is not "fit" is "integer".
            options.window.scale = value == "fit" ? pc::WindowScale::Fit : pc::WindowScale::Integer;
        } else if (pc::names(item, "keys")) {
            // The script is stored as typed; its braces are not examined here. --keys-file fills
            // the same field, so of the two the one given last counts.
            options.keys = *item.value;
        } else if (pc::names(item, "keys-file")) {
            // Binary mode hands over the bytes unchanged. The whole file becomes the script, a
            // line break at its end included.
            std::ifstream file(*item.value, std::ios::binary);
            // Tells only whether the file could be opened; an empty file passes and gives an empty
            // script.
            if (!file) throw UsageError{"--keys-file: cannot read \"" + *item.value + "\""};
            // The empty braces stand for the end-of-stream iterator, so the string takes every
            // byte up to the end of the file, white space too.
            options.keys = std::string(std::istreambuf_iterator<char>(file), {});
        } else if (pc::names(item, "clock")) {
            // Kept as text; a time that makes no sense is not noticed at this point.
            options.clock = *item.value;
        } else if (pc::names(item, "screenshot")) {
            // Catches an empty value, as in --screenshot "", while the command line is still being
            // read, not when the program ends and the picture is due.
            if (item.value->empty()) throw UsageError{"--screenshot needs a file name"};
            options.screenshot = *item.value;
        } else if (pc::names(item, "drive")) {
            const std::string& value = *item.value;
            // Three characters are the least that can hold a letter, the equals sign and a folder:
            // "D=" is too short, and "DD=/x" has its sign in the wrong place. The size is tested
            // first, so value[1] exists when it is read. Neither the letter nor the folder is
            // checked.
            if (value.size() < 3 || value[1] != '=') throw UsageError{"--drive takes X=DIR, not \"" + value + "\""};
            // "D=/pics" is stored as 'D' and "/pics". Only the first sign divides, so a folder may
            // hold one itself: "D=a=b" gives "a=b". The pairs keep the order typed, and a letter
            // given twice appears twice.
            options.drives.emplace_back(value[0], value.substr(2));
        } else if (pc::names(item, "tmp")) {
            // The conditions that the help sets for this folder (owner, mode, no link) are not
            // tested here.
            options.tmp = *item.value;
        } else if (pc::names(item, "palette")) {
            // An unreadable palette is thus a command-line error, reported before any picture is
            // opened. Only the path is kept, and the contents are not looked at.
            if (!pc::readableFile(*item.value)) throw UsageError{"--palette: cannot read \"" + *item.value + "\""};
            options.palette = *item.value;
        } else if (pc::names(item, "type")) {
            // Holds the extension that GivenType returns, not the word typed.
            options.type = GivenType(*item.value);
        } else if (pc::names(item, "page")) {
            // An empty optional means the text is no page number. Both the test and the message
            // come from batch, so the rule and its wording are kept in one place.
            std::optional<int16_t> page = batch::pageNumber(*item.value);
            if (!page) throw UsageError{batch::pageNumberError(*item.value)};
            options.page = *page;
        }
        // The options of the other commands ask for them, and are never read here.
    }
    // Options are checked one by one and never against each other: --keys together with --frontend
    // window gets through this function.
    return options;
}

}  // namespace app

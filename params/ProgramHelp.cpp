/*
 * Builds the programs' help texts as data. helpText turns a ProgramHelp into what --help prints.
 * The section builders supply the shared Environment and Files sections and the window's complete
 * help. windowHelp puts its sections in printing order and adds, to a copy of the shared
 * environment section, the display variables only the window reads. A change to environmentHelp or
 * filesHelp therefore reaches every program's help and manual page alike.
 */
#include "params/ProgramHelp.h"

namespace vk {

// Each section's text ends in a newline, so the single "\n" put between two sections makes the
// blank line that separates them. A section with an empty heading (the synopsis) starts directly
// with its text. Example: {"", "usage: x\n"} and {"Options", "  -e  y\n"} give "usage:
// x\n\nOptions:\n  -e  y\n".
std::string helpText(const ProgramHelp& help) {
    std::string text;
    for (const HelpSection& section : help.sections) {
        // The separator is added only once something has been written, so the output never begins
        // with a blank line, even when the first sections are empty.
        if (!text.empty())
            text += "\n";
        if (!section.heading.empty())
            text += section.heading + ":\n";
        text += section.text;
    }
    return text;
}

HelpSection environmentHelp() {
    // Each item keeps the layout that HelpSection describes: the name indented by two blanks and
    // its description aligned in one column. A name too long for that column, such as
    // XDG_DOCUMENTS_DIR, puts its description on the next line, indented to the same column.
    return {"Environment",
            "  velmarkodoc       the documents folder (a -d switch overrides it)\n"
            "  velmarkoconf      the configuration folder, or the ini file's path, as -i\n"
            "  homedrive         with homepath, the default configuration folder: homedrive +\n"
            "                    homepath + \"Velmarko/\"; where both are unset, HOME takes\n"
            "                    their place\n"
            "  homepath          see homedrive\n"
            "  HOME              the user's home folder\n"
            "  XDG_DOCUMENTS_DIR\n"
            "                    the user's documents folder (else the one that\n"
            "                    ~/.config/user-dirs.dirs names, else ~/Documents)\n"
            "  VELMARKO_HID_SIM  a JSON file of virtual USB boards that replace the machine's USB\n"
            "                    HID devices; the file is watched, so writing it again plugs\n"
            "                    and unplugs boards (the window, and velmarko's devices, read,\n"
            "                    write, verify and station)\n"};
}

// The package's installed files are listed only in builds other than Windows. The preprocessor
// drops those string pieces, and the adjacent literals still join into one text either way.
HelpSection filesHelp() {
    return {"Files",
            "  DOCS/             the documents folder: the folder -d or velmarkodoc names, else\n"
            "                    the user's documents folder followed by \"Velmarko/\" (created)\n"
            "  DOCS/velmarkoset.log\n"
            "                    one line per request and answer of each read and write, of the\n"
            "                    window and of velmarko alike; at 1 MB it moves to\n"
            "                    velmarkoset.log.old and a new log starts\n"
            "  DOCS/format.vkf   the window's working copy of the format file, with its backups\n"
            "                    format.old and format.old1 to format.old9; a format.vkf in the\n"
            "                    folder the window starts in that is newer replaces it\n"
            "  CONF/velmarko.ini\n"
            "                    the window's options, with its backup velmarko.old; CONF is the\n"
            "                    folder -i or velmarkoconf names, else $HOME/Velmarko/\n"
#ifndef _WIN32
            // What the Linux package installs beside the programs.
            "  /usr/lib/udev/rules.d/70-velmarko.rules\n"
            "                    gives the logged-in user read and write access to the board's\n"
            "                    hidraw nodes (vendor 04d8), without root\n"
            "  /usr/share/velmarkoset/examples/\n"
            "                    example format files (motor.vkf, minimal.vkf) and a file of\n"
            "                    virtual boards for VELMARKO_HID_SIM (virtual-boards.json)\n"
#endif
    };
}

ProgramHelp windowHelp() {
    // A copy of the shared section is extended, so the window's display variables come after the
    // shared ones while environmentHelp keeps giving other programs the shared text alone.
    HelpSection windowEnvironment = environmentHelp();
    windowEnvironment.text +=
        "  DISPLAY           the X display; without it, WAYLAND_DISPLAY or QT_QPA_PLATFORM\n"
        "                    the window does not start and says how to run it instead\n"
        "  WAYLAND_DISPLAY   the Wayland display\n"
        "  QT_QPA_PLATFORM   Qt's platform (offscreen: no window on any screen)\n";
    // Sections appear in the order --help prints them: synopsis without heading, Options,
    // Environment, Files, Exit status. The name and summary go to the manual page's NAME line;
    // helpText does not read them.
    return {
        "velmarkoset",
        "desktop settings tool for the Velmarko2 controller board",
        {
            {"", "usage: velmarkoset [-e] [-fNAME.vkf] [-dFOLDER] [-iPATH] [Qt options]\n"
                 "       velmarkoset --screenshot FILE.png [-e] [-fNAME.vkf] [-dFOLDER] [-iPATH]\n"
                 "       velmarkoset --station SNAPSHOT.fmc [--record FILE] [-fNAME.vkf] [-dFOLDER]\n"
                 "                   [-iPATH]\n"
                 "       velmarkoset --version | --help\n"
                 "\n"
                 "The desktop settings tool of the Velmarko2 controller board. It reads a format\n"
                 "description file (\".vkf\"), builds a settings form from it, reads the board's\n"
                 "blocks over USB HID or TCP, checks the values against their ranges, writes them\n"
                 "back, and saves and loads snapshot files (\".fmc\"). velmarko(1) does the same\n"
                 "without a window.\n"},
            {"Options",
             "  -e                show the list of format files and the \"Edit format\" button\n"
             "  -fNAME.vkf        use the format file NAME.vkf of the documents folder (else\n"
             "                    \"format.vkf\")\n"
             "  -dFOLDER          the documents folder\n"
             "  -iPATH            the configuration folder, and optionally the ini file's name\n"
             "                    (-i/etc/vk/site.ini)\n"
             "  --screenshot FILE.png\n"
             "                    run the start-up, save a picture of the window as FILE.png and\n"
             "                    exit; without a display it uses Qt's offscreen platform\n"
             "  --station SNAPSHOT.fmc\n"
             "                    open the production station view (View > Production\n"
             "                    station...) with this snapshot chosen: Start configures every\n"
             "                    board plugged in with it, as \"velmarko station\" does\n"
             "  --record FILE     with --station: the station's record, one line per board\n"
             "  --version         print the version and exit\n"
             "  --help            print the help and exit\n"
             "\n"
             "A switch takes its value without a blank (-d/home/me/boards). Qt's own options\n"
             "(-platform NAME, -style NAME) are taken as well.\n"},
            windowEnvironment,
            filesHelp(),
            {"Exit status", "  0  the window was closed\n"
                            "  1  (--screenshot) the picture could not be written\n"
                            "  2  a switch that cannot be read, or no display\n"},
        }};
}

} // namespace vk

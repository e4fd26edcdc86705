// A second game's records code in a process of its own, for the tests that
// need two programs on one records file or a process killed while it saves.
// Works in the current folder; each command answers on one line of stdout.
//   load               Load and print "ok" or "error <code>"
//   save               Save the defaults and print "ok" or "error <code>"
//   enter NAME SCORE   Load, print "loaded", wait for a line on stdin, then enter
//                      the result as a winner's Enter does and print "rank <r>"
//   hold               Begin saving, print "writing", and wait for a line on stdin
#include "EInOutError.h"
#include "TPlayerList.h"
#include "TextFile.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

namespace {

template <class F> int Answer(F&& Call)
{
    try {
        Call();
    } catch (const EInOutError& e) {
        std::printf("error %d\n", e.ErrorCode);
        return 0;
    }
    return -1;
}

void WaitForLine()
{
    std::string line;
    std::getline(std::cin, line);
}

} // namespace

int main(int argc, char** argv)
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const std::string command = argc > 1 ? argv[1] : "";
    TPlayerList list;
    if (command == "load" || command == "save") {
        if (command == "save") list.SetDefaults();
        if (Answer([&] { command == "load" ? list.Load() : list.Save(); }) < 0) std::puts("ok");
        return 0;
    }
    if (command == "enter" && argc == 4) {
        if (Answer([&] { list.Load(); }) == 0) return 1;
        std::puts("loaded");
        WaitForLine();
        int rank = 0;
        if (Answer([&] { rank = list.SaveResult(argv[2], std::atoi(argv[3])); }) < 0)
            std::printf("rank %d\n", rank);
        return 0;
    }
    if (command == "hold") {
        TTextWriter writer;
        writer.Rewrite(RecordsFileName);
        writer.Write(std::string(10000, 'x'));
        std::puts("writing");
        WaitForLine();
        return 0;
    }
    std::fprintf(stderr, "usage: records_helper load|save|enter NAME SCORE|hold\n");
    return 2;
}

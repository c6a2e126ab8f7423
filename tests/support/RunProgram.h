#pragma once

#include <string>
#include <vector>

namespace pelmora::test {

struct ProgramResult {
    int exitStatus = -1; // -1 when the program did not exit normally
    std::string out;
    std::string err;
};

// Runs a program to its end with standard input from `input` (by default /dev/null: no
// terminal), and returns its exit status and what it wrote. The environment is this process's.
// A program still running after two minutes is stopped (exit status -1) and the test fails.
ProgramResult RunProgram(const std::string &path, const std::vector<std::string> &args,
                         const std::string &input = "/dev/null");

// Where the built pelmora-cli is.
const char *CliPath();

// Runs the built pelmora-cli.
ProgramResult RunCli(const std::vector<std::string> &args, const std::string &input = "/dev/null");
// Runs the built pelmora-sim.
ProgramResult RunSim(const std::vector<std::string> &args);

} // namespace pelmora::test
